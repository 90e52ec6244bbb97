#pragma once
// The folder browser of the programs' dialogs: a tree of the file system's folders that opens at
// the desktop, with the given title above it and the selected folder's path in a status line
// under the title. Every text in it is the program's own.

class QString;
class QWidget;

namespace wedm {

// Object names of the browser's parts, for those that look for them.
inline constexpr char kFolderBrowserName[] = "FolderBrowser";
inline constexpr char kFolderBrowserTitle[] = "title";
inline constexpr char kFolderBrowserStatus[] = "status";
inline constexpr char kFolderBrowserTree[] = "folders";
inline constexpr char kFolderBrowserOk[] = "ok";

// The folder the browser opens at: the user's desktop folder, or the home folder when there is
// no desktop folder.
QString DesktopFolder();

// Asks for a folder; its path, or empty when the browser was cancelled.
QString BrowseFolder(QWidget* owner, const QString& title);

}  // namespace wedm
