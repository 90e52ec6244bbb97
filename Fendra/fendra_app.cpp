/*
 * Runs the program: sets the window icon, opens the database with the password from the settings,
 * then shows the add dialog or the customer chooser followed by that customer's fee list, as the
 * command-line mode says. The exit code reports whether it went through.
 */
#include "Fendra/fendra_app.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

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

// Drawn at run time on a transparent 32 by 32 pixmap, so no image file is needed.
QIcon FeeIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // A bill with its rows, and a coin on it.
    p.setPen(QPen(QColor(0x24, 0x46, 0x6b), 1.4));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(4.5, 2.5), QPointF(19.5, 2.5), QPointF(24.5, 7.5),
                             QPointF(24.5, 29.5), QPointF(4.5, 29.5)}));
    for (const double y : {9.5, 14.5, 19.5})
        p.drawLine(QPointF(8, y), QPointF(20, y));
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x00), 1.4));
    p.setBrush(QColor(0xf0, 0xc0, 0x30));
    p.drawEllipse(QPointF(22, 23), 7, 7);
    p.setPen(QPen(QColor(0xc8, 0x37, 0x2d), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19.5), QPointF(22, 23));
    p.drawLine(QPointF(25, 19.5), QPointF(22, 23));
    p.drawLine(QPointF(22, 23), QPointF(22, 27.5));
    p.drawLine(QPointF(19.5, 24), QPointF(24.5, 24));
    return QIcon(picture);
}

CFendraApp::CFendraApp(std::vector<std::u16string> arguments)
    : commandLine(ParseCommandLine(arguments)) {}

std::unique_ptr<FeeStore> CFendraApp::OpenDatabase() {
    // The zeroed buffer and its capacity bound the read; the default applies when the entry is
    // missing, and Open ignores the password.
    char16_t password[kPasswordCapacity] = {};
    profile.GetProfileString(kSection, kPasswordEntry, kDefaultPassword, password,
                             kPasswordCapacity);
    return FeeStore::Open(wedm::DataFilePath(kDatabaseName), password);
}

int CFendraApp::InitInstance() {
    if (commandLine.mode == CommandLine::kNothing)
        return 0;
    QApplication::setWindowIcon(FeeIcon());
    const std::unique_ptr<FeeStore> store = OpenDatabase();
    if (!store)
        return 1;
    if (commandLine.mode == CommandLine::kAdd) {
        // The dialogs hold *store by reference; store is declared earlier in this scope, so it
        // outlives them.
        CDlgAdd add(*store, commandLine.sequence);
        add.exec();
        // Exit 0 only when a record was added.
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
