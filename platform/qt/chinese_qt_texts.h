#pragma once
// Qt's own texts (the buttons and menus of its standard dialogs and edits) in Chinese, whatever
// the desktop's language.

class QCoreApplication;

namespace wedm {

// Installs Qt's Chinese catalogues from the program's folder, where a distribution may carry
// them, or else from Qt's own translations folder; false when none was found.
bool InstallChineseQtTexts(QCoreApplication& application);

}  // namespace wedm
