/*
 * Opens a help file named by the caller from the program folder with the desktop's viewer; a
 * missing file or a failed opening is reported through the notifier instead.
 */
#include "platform/qt/help_file.h"

#include <QFileInfo>
#include <QString>

#include <filesystem>

#include "platform/folders.h"
#include "platform/qt/url_opener.h"

namespace wedm {

void OpenHelpFile(std::string_view fileName, Notifier& notifier) {
    const QString path = QString::fromStdU16String((ProgramFolder() / fileName).u16string());
    // Checked first, so a missing file gets its own information message rather than the viewer
    // warning.
    if (!QFileInfo::exists(path)) {
        notifier.Show(u"本系统不附带帮助文件，程序文件夹中没有 " + path.toStdU16String(),
                      kMbIconInformation);
        return;
    }
    if (!OpenDocument(path))
        notifier.Show(u"没有能打开帮助文件的程序：" + path.toStdU16String(), kMbIconExclamation);
}

}  // namespace wedm
