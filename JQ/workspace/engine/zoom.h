#pragma once
// Zoom and pan of the view's world window: stepped zoom by key, key pan, the
// previous view, reset window, and the zoom, window, ratio and move commands.

#include <cstdint>

class CProfileHost;

namespace jq {

class CJQWedmView;
class CommandRegistry;

namespace zoom_command {
inline constexpr std::int32_t kResetWindow = 32881;
inline constexpr std::int32_t kZoomIn = 32882;
inline constexpr std::int32_t kZoomOut = 32883;
inline constexpr std::int32_t kPreviousView = 32886;
inline constexpr std::int32_t kWindowZoom = 29680;
inline constexpr std::int32_t kRatioZoom = 29682;
inline constexpr std::int32_t kMoveView = 29700;
}  // namespace zoom_command

// Page Up / Page Down with the held modifiers; other keys do nothing.
void StepZoom(CJQWedmView& view, int key);
// Zoom factor of Page Up and Page Down for the held TAB, SHIFT and CTRL.
double StepZoomFactor(int key, bool tab, bool shift, bool ctrl);
// Arrow keys move the window by pick radii (more with CTRL, SHIFT, TAB).
void PanByKey(CJQWedmView& view, int key);
void OnPreviousView(CJQWedmView& view);
void OnResetWindow(CJQWedmView& view);
// Sets the scale to `ratio` times the base ratio about the client centre;
// with `setBase` the product becomes the base ratio (at least 1) first.
void ApplyRatioZoom(CJQWedmView& view, double ratio, bool setBase, CProfileHost* profile);

// A typed ratio may start with = or // (which then sets the base ratio itself,
// kept in the view's profile); the view's own pane (the settings' `talkPane`)
// says whether it did.
void RegisterZoomCommands(CommandRegistry& registry);
// Page Up, Page Down and the arrow keys on the view.
void InstallZoomKeys(CJQWedmView& view);

}  // namespace jq
