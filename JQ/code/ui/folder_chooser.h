#pragma once
// Shell services of the settings dialogs: the folder chooser and the program folder.

#include <functional>
#include <string>

class QString;
class QWidget;

namespace jq {

// Asks for a folder with the title; 1 with its path in `path`, 0 with `path` emptied when
// the chooser was cancelled.
int BrowseForFolder(std::u16string& path, const std::u16string& title, QWidget* owner);

// The chooser behind BrowseForFolder: the owner and title in, the chosen folder out (empty
// when cancelled). Tests put a scripted one in place of the system dialog; an empty function
// restores the system dialog.
using FolderChooser = std::function<QString(QWidget* owner, const QString& title)>;
void SetFolderChooser(FolderChooser chooser);

// The folder of the running program with a trailing '/'.
void GetProgramFolder(std::u16string& path);

}  // namespace jq
