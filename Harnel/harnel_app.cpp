/*
 * Starts one installer run. MakeContext fills a HarnelContext from the program file, the arguments
 * and the services. InitInstance then reads the joined arguments and opens either the in-place
 * unpack dialog or the welcome dialog, and both dialogs share that context.
 */
#include "Harnel/harnel_app.h"

#include <QApplication>

#include "Harnel/qt_services.h"
#include "Harnel/run_dialogs.h"
#include "Harnel/sequences.h"
#include "Harnel/welcome_dlg.h"

namespace harnel {

HarnelContext MakeContext(const std::filesystem::path& programFile, const QStringList& arguments,
                          const SystemFolders& folders, wedm::Notifier& notifier,
                          ProgramStarter& starter) {
    HarnelContext context;
    context.notifier = &notifier;
    context.starter = &starter;
    context.mainProgramRunning = MainProgramRunning;
    context.folders = folders;
    context.programFile = programFile;
    context.arguments = arguments;
    // The context owns the profile space, but it only points to notifier and starter, so both must
    // outlive the context.
    context.profiles = std::make_unique<IniProfileSpace>(std::filesystem::path(folders.profiles));
    return context;
}

bool CHarnelApp::InitInstance() {
    QApplication::setWindowIcon(InstallerIcon());
    const QString line = context_.arguments.join(' ');
    if (line.startsWith(QStringLiteral("/I:"))) {
        // The rest of the line after "/I:" is the product, so "/I:Editor" gives "Editor". When the
        // archive is missing beside the program, nothing runs.
        context_.head.product = U(line.mid(3));
        if (!std::filesystem::exists(context_.InstallerFolder() / kPayloadArchive))
            return false;
        // An installer in an install record folder works on the installation above it.
        const std::u16string own = context_.InstallerFolder().u16string();
        context_.folders.installFolder = InstallFolderAbove(own).value_or(own);
        CUnpackDlg unpack(context_);
        unpack.exec();
        return false;
    }
    CWelcomeDlg welcome(context_);
    if (welcome.Ready())
        welcome.Run();
    return false;
}

}  // namespace harnel
