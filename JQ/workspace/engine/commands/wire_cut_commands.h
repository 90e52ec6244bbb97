#pragma once
// The wire-cut commands of the main view: generating code from traced
// contours, handing it to the link program, code files, tool-setting points,
// repeated machining, the path's visibility and points along a contour. They
// are step machines of the view's command framework.

#include <cstdint>
#include <string>
#include <string_view>

#include "JQ/workspace/engine/command_ids.h"
#include "JQ/workspace/engine/command_registry.h"

namespace jq {

class CJQWedmView;

namespace command_id {
inline constexpr std::int32_t kSaveCode = 32805;
inline constexpr std::int32_t kDropLastStep = 32804;
inline constexpr std::int32_t kSimulatePath = 32807;
inline constexpr std::int32_t kStartToolPoint = 32808;
inline constexpr std::int32_t kEndToolPoint = 32809;
inline constexpr std::int32_t kRotateCode = 32810;
inline constexpr std::int32_t kArrayCode = 32811;
inline constexpr std::int32_t kLoadCode = 32814;
inline constexpr std::int32_t kFreeArray = 32815;
inline constexpr std::int32_t kMirrorCode = 32818;
inline constexpr std::int32_t kShowCodeResult = 32820;
inline constexpr std::int32_t kPathPoint = 32981;
inline constexpr std::int32_t kPathDivide = 32984;
inline constexpr std::int32_t kCancelOldPath = 33816;
}  // namespace command_id

// Every command of this family, with its menu text, keys and handler.
void RegisterWireCutCommands(CommandRegistry& registry);
void RegisterGenerateCodeCommands(CommandRegistry& registry);
void RegisterCodeHandoffCommand(CommandRegistry& registry);
void RegisterCodeFileCommands(CommandRegistry& registry);
void RegisterToolSettingCommands(CommandRegistry& registry);
void RegisterTracePointCommands(CommandRegistry& registry);

// ---- services the commands share ----

// Shows the code options dialog after clearing the options it does not set;
// true on OK, with the path picking reset.
bool RunCodeOptions(CJQWedmView& view);
void ResetPathPicking(CJQWedmView& view);
// True when no layer asks for its own compensation (a query: nothing changes).
bool HasNoCompensation(const CJQWedmView& view);
// The side of the direction arrow at the code list's pick direction that
// (x, y) lies on becomes the compensation side.
void PickOffsetSide(CJQWedmView& view, double x, double y);
// Reports a generation result on the talk pane (0: the code's summary).
void ReportCodeResult(CJQWedmView& view, int code);
// Shows the machining path when it is hidden.
void ShowPathIfHidden(CJQWedmView& view);
// The step prompt with a new input mask.
void PromptFor(CJQWedmView& view, std::u16string_view text, std::uint32_t mask);

// Texts of the reports.
inline constexpr std::u16string_view kPromptStartPoint = u"加工起始点 <X,Y> = ";
inline constexpr std::u16string_view kPromptCutIn = u"加工切入点 <X,Y> = ";
inline constexpr std::u16string_view kPromptYesNo = u"<Y / N  ?> ";
inline constexpr std::u16string_view kPromptSide = u"补偿方向(请点击所要选择的补偿方向箭头) ?";
inline constexpr std::u16string_view kOpenFigureNotice =
    u"未封闭图形，将跳过对间隙补偿和尖点圆弧的处理。";
inline constexpr std::u16string_view kContinueNotice = u"成功生成加工代码，请继续选择下一起始点";

void SaveCode(CJQWedmView& view);
void LoadCode(CJQWedmView& view);

// Menu text of the path-visibility switch.
std::u16string HidePathMenuText(const CJQWedmView& view);

// printf-style numbers for the report texts, zeros without a sign.
std::u16string FormatNumber(const char* format, double value);

}  // namespace jq
