#pragma once
// Showing a receipt or bill page: with the browser program the settings name, started with
// the page as its one argument and never through a shell, or else with the desktop's
// default browser.

#include <filesystem>
#include <functional>
#include <string_view>

namespace wedm {

// An empty browser, or one that cannot be started, leaves the page to the desktop.
bool OpenPage(const std::filesystem::path& page, std::u16string_view browser);

// Tests look at the pages instead of opening them; null restores the real opening.
using PageOpener = std::function<bool(const std::filesystem::path&, std::u16string_view)>;
void SetPageOpener(PageOpener opener);

}  // namespace wedm
