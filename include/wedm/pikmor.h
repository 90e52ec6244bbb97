#pragma once
// Pikmor, the drawing preview library: one process-wide preview box that a host dialog
// binds to one of its placeholder widgets with ThumbDDX and then drives through the other
// exports. Hosts load libPikmor.so by absolute path from the program folder and bind the
// exports by name. The box's first members (PicBoxHead) are read and written by the
// hosts directly through the pointer ThumbDDX returns.

#include <atomic>
#include <cstdint>
#include <string>

class QWidget;
class QPainter;

namespace wedm {

inline constexpr char kPikmorLibrary[] = "libPikmor.so";

// Box modes.
inline constexpr std::int32_t kBoxGeometry = 0;        // status texts go to the host dialog
inline constexpr std::int32_t kBoxGeometrySilent = 1;  // no texts
inline constexpr std::int32_t kBoxPicture = 2;
inline constexpr std::int32_t kBoxPickSample = 3;
inline constexpr std::int32_t kBoxEmpty = 255;

// Controls of the host dialog that a box that is not silent writes.
inline constexpr int kIdcPreviewSize = 3034;
inline constexpr int kIdcPreviewType = 3035;
inline constexpr int kIdcPreviewDate = 3036;

// ThumbLine types besides the segment kinds ('L' x 256 + '1'..'4', 'N' .., 'S' ..).
inline constexpr std::int32_t kThumbClear = 1;
inline constexpr std::int32_t kThumbFit = 2;

struct PicBoxHead {
    // Pick-box sample size in mode 3, 0 to 22.
    std::uint8_t sampleSize = 0;
    std::atomic<std::int32_t> mode{kBoxEmpty};
    // 1: write no texts into the host dialog.
    std::atomic<std::int32_t> silent{1};
    // 0 while a ThumbDraw load is in progress.
    std::atomic<std::int32_t> idle{1};
    // Nonzero asks every load, fit and drawing to end at its next element.
    std::atomic<std::int32_t> stop{0};
    // Drawing information of the last preview; read once idle is 1.
    std::u16string title;
    std::u16string writer;
    std::u16string user;
    std::u16string material;
    std::u16string remark;
    std::u16string dateText;
    std::u16string sizeText;
    std::u16string lengthText;
    std::u16string typeText;
    // The box's own widget, for the host to repaint or switch updates.
    QWidget* widget = nullptr;
};

}  // namespace wedm

extern "C" {

// Binds the box to the child of `dialog` whose object name is the control id (the dialog
// itself when there is none) and empties it.
using ThumbDDXFunction = wedm::PicBoxHead* (*)(QWidget* dialog, std::int32_t controlId);
// Loads the file into the box; call from a preview thread, never the user-interface
// thread. 1 when this request got past its settling wait, 0 when a newer request or the
// stop flag ended it first.
using ThumbDrawFunction = std::int32_t (*)(const char16_t* path);
// Fits the box to its widget's present size.
using ThumbZoomFunction = void (*)();
// The segment feed: type 1 clears, 2 fits and repaints, a segment kind adds a line
// (a, b)-(d, e) or the counter-clockwise arc about (a, b) of radius c from angle d to e.
using ThumbLineFunction = std::int32_t (*)(double a, double b, double c, double d, double e,
                                           std::int32_t type);
// Renders the box in black and white: with a path writes the .bmp there (1 written, 0 not);
// without one writes the thumbnail bit block into `buffer` of `capacity` bytes and returns
// its size, or 0 with nothing written when it does not fit.
using ThumbBMPFunction = std::int32_t (*)(const char16_t* path, std::uint8_t* buffer,
                                          std::int32_t capacity);
// A second box as a hidden child of `parent`; returns the address of the pointer to it.
using ThumbCreateFunction = void* (*)(std::int32_t left, std::int32_t top, std::int32_t right,
                                      std::int32_t bottom, QWidget* parent);
using ThumbFileFunction = std::int32_t (*)(const char16_t* path);
using ThumbImageFunction = void (*)(QPainter* painter);
using ThumbSupportFunction = std::int32_t (*)(const char16_t* path);
}
