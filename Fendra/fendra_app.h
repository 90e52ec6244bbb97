#pragma once
// The fee settlement program: opens User.mdb and runs the dialogs of the mode its command
// line names; the program ends when they close.

#include <QIcon>

#include <memory>
#include <string>
#include <vector>

#include "Fendra/fee_handoff_reader.h"
#include "Fendra/fee_store.h"
#include "platform/qt/profile_store.h"

namespace fendra {

inline constexpr char16_t kAppTitle[] = u"加工费结算管理";

// The program's icon on each of its windows: a bill and a coin.
QIcon FeeIcon();

class CFendraApp {
  public:
    explicit CFendraApp(std::vector<std::u16string> arguments);

    // The whole run; the exit code.
    int InitInstance();

    // The database the program uses, opened with the password of the settings; null when it
    // cannot be opened.
    std::unique_ptr<FeeStore> OpenDatabase();

    CommandLine commandLine;
    wedm::ProfileStore profile{std::u16string_view(kAppTitle)};
};

}  // namespace fendra
