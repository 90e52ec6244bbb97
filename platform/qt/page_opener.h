#pragma once
// Showing a receipt or bill page: with the browser program the settings name, started with
// the page as its one argument and never through a shell, or else with the desktop's
// default browser.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QString;
class QWidget;

namespace wedm {

// An empty browser, or one that cannot be started, leaves the page to the desktop.
bool OpenPage(const std::filesystem::path& page, std::u16string_view browser);
// Opens the page; when nothing can show it, says so and where the page was written.
bool ShowPage(QWidget* owner, const QString& caption, const std::filesystem::path& page,
              std::u16string_view browser);
// Says that a page could not be written into the runtime folder.
void TellPageNotWritten(QWidget* owner, const QString& caption);

// Offers the templates' titles in a menu whose bottom edge is at the button's top; the
// chosen template, or empty.
std::filesystem::path ChooseTemplate(QWidget* button,
                                     const std::vector<std::filesystem::path>& templates);
// A template's UTF-16LE text; nothing when it cannot be read.
std::optional<std::u16string> ReadPageTemplate(const std::filesystem::path& path);

// Tests look at the pages instead of opening them; null restores the real opening.
using PageOpener = std::function<bool(const std::filesystem::path&, std::u16string_view)>;
void SetPageOpener(PageOpener opener);

}  // namespace wedm
