#pragma once
// The special curves of the Draw menu's Curves sub-menu: each command asks for
// the placement point, runs the generator library's parameter dialog and adds
// the curve's lines and arcs to the current layer as one edit step.

#include <cstdint>
#include <string_view>

#include "JQ/workspace/engine/command_registry.h"

class CProfileHost;

namespace jq {

class CJQWedmView;
class CurveLibraryLoader;

namespace command_id {
inline constexpr std::int32_t kEllipse = 32730;
inline constexpr std::int32_t kPolygon = 32731;
inline constexpr std::int32_t kParabola = 32733;
inline constexpr std::int32_t kSpiral = 32735;
inline constexpr std::int32_t kInvolute = 32736;
inline constexpr std::int32_t kGear = 32737;
inline constexpr std::int32_t kUnusedCurve = 32738;
inline constexpr std::int32_t kChain = 32739;
inline constexpr std::int32_t kRack = 32740;
}  // namespace command_id

inline constexpr std::string_view kCurvesLibrary = "libCurves.so";
inline constexpr std::string_view kChainLibrary = "libChain.so";
// The code every generator call passes.
inline constexpr std::int32_t kCurveCallCode = 339;

inline constexpr std::u16string_view kBrokenComponentText =
    u"运行程序所必需的组件被破坏，请重新安装软件\n或将此问题提交给软件开发商!";
inline constexpr std::u16string_view kAllocationFailedText = u"定位内存时失败!";

// Where the commands find the libraries and the profile the dialogs keep their
// last parameters in (null: the view's profile).
struct SpecialCurveServices {
    CurveLibraryLoader* libraries = nullptr;  // null: the program folder's libraries
    CProfileHost* host = nullptr;
};

void RegisterSpecialCurveCommands(CommandRegistry& registry, SpecialCurveServices services = {});

// Runs one generator with the origin (x, y) and adds what it made to the
// current layer; nothing changes when the dialog was cancelled.
void RunSpecialCurve(CJQWedmView& view, const SpecialCurveServices& services,
                     std::string_view library, std::string_view generator, double x, double y);

}  // namespace jq
