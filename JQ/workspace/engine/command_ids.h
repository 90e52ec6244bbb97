#pragma once
// Command ids, private window messages, input-mask bits and picked-kind codes
// that the framework and the commands share.

#include <cstdint>

namespace jq {

// Private messages (direct calls or signals here; the numbers stay for reference).
inline constexpr std::uint32_t WM_SETCURRENTLAYER = 0x467;
inline constexpr std::uint32_t WM_ACTIVECOMMAND = 0x46A;
inline constexpr std::uint32_t WM_SHOWSTATUSBAR = 0x46B;
inline constexpr std::uint32_t WM_OPENDRAWINGFILE = 0x46D;

namespace command_id {
inline constexpr std::int32_t kNewLayer = 29290;
inline constexpr std::int32_t kLayerControl = 29291;
inline constexpr std::int32_t kDelete = 29502;
inline constexpr std::int32_t kTwoPointLine = 29532;
inline constexpr std::int32_t kDimensionText = 29580;
inline constexpr std::int32_t kQueryProperties = 29650;
inline constexpr std::int32_t kZoomToFit = 29681;
inline constexpr std::int32_t kGenerateCode = 32802;
inline constexpr std::int32_t kHideCodePath = 32816;
inline constexpr std::int32_t kRefresh = 32864;
inline constexpr std::int32_t kShowDimensions = 33000;
inline constexpr std::int32_t kSendCodeToConsole = 33100;
inline constexpr std::int32_t kRepeatLastCommand = 33170;
inline constexpr std::int32_t kUndo = 57643;
inline constexpr std::int32_t kRedo = 57644;
}  // namespace command_id

// What the current step accepts.
namespace input_mask {
inline constexpr std::uint32_t kTyped = 0x1;
inline constexpr std::uint32_t kFreePoint = 0x2;
inline constexpr std::uint32_t kTypedPoint = 0x4;
inline constexpr std::uint32_t kSnapAny = 0x1F;
inline constexpr std::uint32_t kPickBits = 0x1E;
inline constexpr std::uint32_t kClick = 0x20;
inline constexpr std::uint32_t kLine = 0x40;
inline constexpr std::uint32_t kRefer = 0x80;
inline constexpr std::uint32_t kCircle = 0x100;
inline constexpr std::uint32_t kArc = 0x200;
inline constexpr std::uint32_t kLetter = 0x400;
inline constexpr std::uint32_t kWindow = 0x1000;
inline constexpr std::uint32_t kPan = 0x2000;
inline constexpr std::uint32_t kEnterAnswersX = 0x4000;
inline constexpr std::uint32_t kYesNo = 0x8000;
inline constexpr std::uint32_t kTrackMoves = 0x10000;
inline constexpr std::uint32_t kMark = 0x20000;
inline constexpr std::uint32_t kDimensionBand = 0x40000;
inline constexpr std::uint32_t kCircleBand = 0x80000;
inline constexpr std::uint32_t kLineBand = 0x100000;
// Typed input is text taken as it is, never read as a number; when the step takes nothing
// else, an empty line is an answer too.
inline constexpr std::uint32_t kText = 0x200000;
// Masks commands ask for by name.
inline constexpr std::uint32_t kPoint = kSnapAny;             // a snapped, typed or free point
inline constexpr std::uint32_t kYesNoKey = kYesNo | kLetter;  // Y or N, a click for Y
}  // namespace input_mask

// What the last accepted input was.
namespace pick_kind {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kPoint = 9;
inline constexpr std::int32_t kClick = 10;
inline constexpr std::int32_t kLine = 20;
inline constexpr std::int32_t kCircle = 21;
inline constexpr std::int32_t kArc = 22;
inline constexpr std::int32_t kRefer = 23;
inline constexpr std::int32_t kMark = 27;
inline constexpr std::int32_t kTyped = 70;
// Set by the broken-contour report: the timer blinks a cross at the input point.
inline constexpr std::int32_t kBreakPoint = 1000;
}  // namespace pick_kind

// Steps every command knows. A command names its own steps (an enum in its
// file, counting from 0) and tells with `CJQWedmView::ExpectInputAt` which of
// them takes the next input when that is not simply the following one.
namespace command_step {
inline constexpr std::int32_t kStart = 0;       // the command was chosen
inline constexpr std::int32_t kFirstInput = 1;  // its first input came
inline constexpr std::int32_t kCancelled = 100;
inline constexpr std::int32_t kPreempted = 101;
}  // namespace command_step

// Mouse message flags and virtual keys, with the platform's values.
namespace mouse_flag {
inline constexpr std::uint32_t kLeftButton = 0x1;
inline constexpr std::uint32_t kRightButton = 0x2;
inline constexpr std::uint32_t kShift = 0x4;
inline constexpr std::uint32_t kControl = 0x8;
}  // namespace mouse_flag

namespace virtual_key {
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kEscape = 0x1B;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kF1 = 0x70;
inline constexpr int kF3 = 0x72;
inline constexpr int kF4 = 0x73;
inline constexpr int kF5 = 0x74;
inline constexpr int kF8 = 0x77;
inline constexpr int kF10 = 0x79;
inline constexpr int kF11 = 0x7A;
inline constexpr int kF12 = 0x7B;
}  // namespace virtual_key

// Key flags of a system key: ALT was held.
inline constexpr std::uint32_t kKeyFlagAltHeld = 0x2000;

}  // namespace jq
