#include "Fendra/fendra_app.h"

#include "Fendra/dlg_add.h"
#include "Fendra/dlg_user.h"
#include "Fendra/fendra_dlg.h"
#include "platform/folders.h"

namespace fendra {
namespace {

constexpr char16_t kSection[] = u"Setting";
// The database password is a setting; an SQLite file does not use it, an encrypted build
// would. It is never shown or written to a log.
constexpr char16_t kPasswordEntry[] = u"DatabasePassword";
constexpr char16_t kDefaultPassword[] = u"vorbant.ex";
constexpr int kPasswordCapacity = 256;

}  // namespace

CFendraApp::CFendraApp(std::vector<std::u16string> arguments)
    : commandLine(ParseCommandLine(arguments)) {}

std::unique_ptr<FeeStore> CFendraApp::OpenDatabase() {
    char16_t password[kPasswordCapacity] = {};
    profile.GetProfileString(kSection, kPasswordEntry, kDefaultPassword, password,
                             kPasswordCapacity);
    return FeeStore::Open(wedm::DataFilePath(kDatabaseName), password);
}

int CFendraApp::InitInstance() {
    if (commandLine.mode == CommandLine::kNothing)
        return 0;
    const std::unique_ptr<FeeStore> store = OpenDatabase();
    if (!store)
        return 1;
    if (commandLine.mode == CommandLine::kAdd) {
        CDlgAdd add(*store, commandLine.sequence);
        add.exec();
        return add.outcome == AddOutcome::kAdded ? 0 : 1;
    }
    CDlgUser users(*store, profile);
    if (users.exec() != QDialog::Accepted || !users.chosen)
        return 0;
    CFendraDlg list(*store, *users.chosen, commandLine.browser, profile);
    list.exec();
    return 0;
}

}  // namespace fendra
