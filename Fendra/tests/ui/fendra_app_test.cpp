// The fee program started as its main starts it, in browse mode with a browser that only
// records what it was asked to open: bills one after another through the window's button and
// its template menu, each opened whole, and only the newest few left behind. The suite makes
// 60 bills; a trial of a long day sets FENDRA_TRIAL_BILLS (1100 were made under xvfb).

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "Fendra/bill_page.h"
#include "Fendra/combo_list.h"
#include "Fendra/dlg_add.h"
#include "Fendra/dlg_user.h"
#include "Fendra/fendra_app.h"
#include "Fendra/fendra_dlg.h"
#include "Fendra/tests/ui/fendra_test_support.h"
#include "platform/folders.h"
#include "platform/qt/profile_store.h"
#include "platform/shared_memory.h"

namespace fendra {
namespace {

namespace fs = std::filesystem;

// Runs act on the next visible modal dialog of that class.
template <typename Dialog>
void WhenModalOf(std::function<void(Dialog*)> act) {
    // The timer polls every 5 ms because the dialog only becomes the active modal widget once its
    // own event loop runs, and that starts after the caller has opened it. The timer has no parent
    // and is freed through deleteLater once it has matched.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // A dialog of another class, or one not yet shown, is passed over, and polling goes on.
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // The timer is stopped before act runs because act usually opens a further modal dialog.
        // That dialog's nested event loop would otherwise keep firing this timer and call act a
        // second time on the same dialog.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// A browser that writes one line per page it is asked to open: "whole" when the page and
// every picture it shows are there, then the number of pictures and the page.
fs::path WriteRecordingBrowser(const fs::path& folder) {
    const fs::path script = folder / "browser.sh";
    // The script gets the page path as $1. It marks the line missing if the page is empty or
    // absent. It then converts the page from UTF-16LE so grep can pull out each src value, counts
    // the pictures and checks that each is a non-empty file beside the page. Finally it appends
    // the state, the count and the path, such as whole 2 and then the page.
    std::ofstream(script) << "#!/bin/sh\n"
                             "page=\"$1\"\n"
                             "state=whole\n"
                             "[ -s \"$page\" ] || state=missing\n"
                             "n=0\n"
                             "for p in $(iconv -f UTF-16LE -t UTF-8 \"$page\" | "
                             "grep -o 'src=\"[^\"]*\"' | sed 's/^src=\"//; s/\"$//'); do\n"
                             "  n=$((n + 1))\n"
                             "  [ -s \"$(dirname \"$page\")/$p\" ] || state=missing\n"
                             "done\n"
                             "echo \"$state $n $page\" >> \"" +
                                 (folder / "opened.log").string() + "\"\n";
    // owner_all gives the owner read, write and execute, so the program can start the script
    // directly.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::vector<std::string> Lines(const fs::path& file) {
    // A log not yet written opens as a failed stream and gives an empty list; the wait for the
    // first bill relies on this.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::set<fs::path> PageFiles() {
    std::set<fs::path> found;
    for (const auto& entry : fs::directory_iterator(wedm::RuntimeFolder())) {
        if (entry.path().extension() == ".htm" || entry.path().extension() == ".bmp")
            found.insert(entry.path());
    }
    return found;
}

TEST(FendraProgram, BillAfterBillOpensWholeAndOnlyTheNewestStay) {
    const char* trial = std::getenv("FENDRA_TRIAL_BILLS");
    // Without the variable the test makes 60 bills; a value atoi cannot read gives 0, and the loop
    // then makes none.
    const int bills = trial != nullptr ? std::atoi(trial) : 60;
    test::App();
    const fs::path program = test::FreshFolder("program");
    // The Grand entry of the build folder is copied into the fresh program folder, which
    // WEDM_PROGRAM_DIR then names for the program.
    fs::copy(test::BinFolder() / "Grand", program / "Grand");
    setenv("WEDM_PROGRAM_DIR", program.c_str(), 1);
    {
        // The store sits in its own block so it is closed before the program opens the same
        // database file.
        auto store = FeeStore::Open(program / kDatabaseName, u"");
        ASSERT_NE(store, nullptr);
        for (const FeeRecord& job : {test::Job(u"垫片", 120, 1), test::Job(u"凸模", 240, 2)})
            ASSERT_EQ(store->AddRecord(u"甲公司", 0, job, [] { return false; }),
                      AddResult::kStored);
    }
    const fs::path browser = WriteRecordingBrowser(program);
    const fs::path log = program / "opened.log";
    // Files already in the runtime folder are noted so that only the bills made here are counted
    // later.
    const std::set<fs::path> before = PageFiles();

    CFendraApp app({u"/mdb -" + browser.u16string()});
    std::set<fs::path> keptWhileOpen;
    // The two waits nest in the order the program opens its dialogs: the customer list first, then
    // the fee window, which opens only after the list's button 1 is clicked.
    WhenModalOf<CDlgUser>([&](CDlgUser* users) {
        users->List().setCurrentRow(0);
        WhenModalOf<CFendraDlg>([&](CFendraDlg* window) {
            CComboList& list = window->List();
            // Clicking column 3 of rows 0 and 1 checks both records, so every bill is made from
            // the same two rows.
            for (int row : {0, 1}) {
                const QRect cell = list.visualRect(list.model()->index(row, 3));
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
            }
            // The chooser lives until this callback ends, across every click of the bill button.
            wedm::FirstMenuEntry chooser;
            auto* bill = test::Control<QPushButton>(*window, "1");
            for (int i = 0; i < bills; ++i) {
                QTest::mouseClick(bill, Qt::LeftButton);
                // Bill i counts as opened once the log has i + 1 lines. A bill that never appears
                // ends the loop, so the later checks still run and report the shortfall.
                if (!QTest::qWaitFor([&] { return Lines(log).size() > size_t(i); }, 20000)) {
                    ADD_FAILURE() << "bill " << i + 1 << " was not opened";
                    break;
                }
            }
            // The files are collected while the window is still open, because by the end of the
            // program none of them may remain.
            for (const fs::path& file : PageFiles()) {
                if (before.count(file) == 0)
                    keptWhileOpen.insert(file);
            }
            test::Shoot(*window, "fendra_program_bills.png");
            QTest::mouseClick(test::Control<QPushButton>(*window, "2"), Qt::LeftButton);
        });
        // Clicking OK on the customer list opens the fee window modally; this click returns only
        // after the inner callback has closed that window with button 2.
        QTest::mouseClick(test::Control<QPushButton>(*users, "1"), Qt::LeftButton);
    });
    EXPECT_EQ(app.InitInstance(), 0);

    const std::vector<std::string> opened = Lines(log);
    ASSERT_EQ(opened.size(), size_t(bills));
    std::set<std::string> pages;
    for (const std::string& line : opened) {
        // The prefix whole 2 means the page was present and non-empty and both its pictures were
        // non-empty files when the browser was called. Cutting its 8 characters leaves the page
        // path.
        EXPECT_TRUE(line.starts_with("whole 2 ")) << line;
        pages.insert(line.substr(8));
    }
    EXPECT_EQ(pages.size(), size_t(bills));  // every bill its own page
    // While the window was open: the newest five bills, a page and two pictures each.
    EXPECT_EQ(keptWhileOpen.size(), BillFiles::kKeptBills * 3);
    // The last page opened must be among the files kept.
    EXPECT_EQ(keptWhileOpen.count(opened.back().substr(8)), 1u);
    // After the program: none.
    EXPECT_EQ(PageFiles(), before);
    fs::remove_all(program);
}

TEST(FendraProgram, AddModeTakesABlockOfValuesNoFeeCanHaveAsABadBlock) {
    test::App();
    const fs::path program = test::FreshFolder("add_values");
    setenv("WEDM_PROGRAM_DIR", program.c_str(), 1);
    // The hand-off object is created under the name the program reads, so each block written below
    // is the one the started program finds.
    auto mapping = wedm::SharedMemory::Hold(wedm::fee::kFeeMappingName, wedm::fee::kFeeMappingSize,
                                            wedm::SharedMemory::Where::kSystem);
    ASSERT_NE(mapping, nullptr);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // stored says whether the program must accept the block. If it does, InitInstance returns 0
    // and the label shows kAddedText; otherwise it returns 1 and shows kAddFailedText.
    struct Case {
        const char* name;
        double cutLength, thickness, unitPrice, piecePrice, other;
        bool stored;
        const char* shot = nullptr;
    };
    // The largest and a thousand million cases bracket the accepted range: 999999999.99 in every
    // field is stored, while a piece price of 1e9 is refused, as are infinity, NaN and negative
    // values.
    const Case cases[] = {
        {"a job", 120.0, 20.0, 9.0, 10.0, 0.0, true},
        {"nothing to pay", 0.0, 0.0, 0.0, 0.0, 0.0, true},
        {"largest", 999999999.99, 999999999.99, 999999999.99, 999999999.99, 999999999.99, true},
        {"infinite unit price", 120.0, 20.0, kInf, 10.0, 0.0, false, "fendra_add_refused.png"},
        {"prices of 1e308", 120.0, 20.0, 1e308, 1e308, 1e308, false},
        {"a thousand million", 120.0, 20.0, 9.0, 1e9, 0.0, false},
        {"no number", 120.0, std::numeric_limits<double>::quiet_NaN(), 9.0, 10.0, 0.0, false},
        {"negative length", -120.0, 20.0, 9.0, 10.0, 0.0, false},
        {"negative thickness", 120.0, -20.0, 9.0, 10.0, 0.0, false},
        {"negative other fee", 120.0, 20.0, 0.006, 10.0, -5.0, false},
    };
    // The counter is pre-incremented, so the first block carries 101, and each app is started for
    // the sequence of the block just written.
    uint32_t sequence = 100;
    std::vector<const Case*> stored;
    for (const Case& c : cases) {
        // The block as the main program hands it over.
        wedm::fee::Block block;
        block.customer = u"乙公司";
        // The case name doubles as the part name, which is how stored records are matched back to
        // their cases.
        block.partName = QString::fromUtf8(c.name).toStdU16String();
        block.cutLength = c.cutLength;
        block.thickness = c.thickness;
        block.unitPrice = c.unitPrice;
        block.piecePrice = c.piecePrice;
        block.other = c.other;
        block.sequence = ++sequence;
        const auto bytes = wedm::fee::WriteBlock(block);
        std::memcpy(mapping->data(), bytes.data(), bytes.size());

        CFendraApp app({u"/add", QString::number(sequence).toStdU16String()});
        QString said;
        // said is read before a failure window is closed. A successful window closes itself, so
        // closing it here is skipped.
        WhenModalOf<CDlgAdd>([&](CDlgAdd* dialog) {
            said = test::Control<QLabel>(*dialog, "1000")->text();
            if (c.shot != nullptr)
                test::Shoot(*dialog, c.shot);
            // A success closes by itself; a failure waits for its close box.
            if (dialog->outcome != AddOutcome::kAdded)
                dialog->close();
        });
        EXPECT_EQ(app.InitInstance(), c.stored ? 0 : 1) << c.name;
        EXPECT_EQ(said, QString::fromUtf16(c.stored ? kAddedText : kAddFailedText)) << c.name;
        if (c.stored)
            stored.push_back(&c);
    }

    // The database must hold only the stored cases, all under one customer, each with its five
    // values unchanged.
    const auto store = FeeStore::Open(program / kDatabaseName, u"");
    ASSERT_NE(store, nullptr);
    const auto customer = store->FindCustomer(u"乙公司");
    ASSERT_TRUE(customer);
    const std::vector<int64_t> ids = store->FeeIds(customer->id, 0, SortColumn::kDate, true);
    const std::vector<FeeRecord> records = store->LoadFees(ids, false);
    ASSERT_EQ(records.size(), stored.size());
    for (const FeeRecord& r : records) {
        // Records are matched by part name, since the query order need not follow the order of the
        // cases.
        const auto c = std::find_if(stored.begin(), stored.end(), [&](const Case* c) {
            return QString::fromUtf8(c->name).toStdU16String() == r.partName;
        });
        ASSERT_NE(c, stored.end());
        // The comparison is exact: every value must come back unrounded, 999999999.99 included.
        EXPECT_EQ(r.cutLength, (*c)->cutLength);
        EXPECT_EQ(r.thickness, (*c)->thickness);
        EXPECT_EQ(r.unitPrice, (*c)->unitPrice);
        EXPECT_EQ(r.piecePrice, (*c)->piecePrice);
        EXPECT_EQ(r.other, (*c)->other);
    }
    fs::remove_all(program);
}

// Pixels of a row's empty right end, as drawn, that are not the list's own background: a row
// marked as chosen or current is drawn on a coloured or framed background.
int MarkedPixels(QListWidget& list, int row) {
    // Only the last 40 pixels of the row are grabbed, at the row's right end away from its text,
    // so an unmarked row is plain background there.
    const QRect rect = list.visualItemRect(list.item(row));
    const QImage picture =
        list.viewport()->grab(QRect(rect.right() - 40, rect.top(), 40, rect.height())).toImage();
    // Every pixel that differs from the Active Base colour adds one, whether it comes from a
    // selection fill or a focus frame; 0 means the row looks unmarked.
    const QRgb base = list.palette().color(QPalette::Active, QPalette::Base).rgb();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) != base ? 1 : 0;
    }
    return count;
}

// Without a customer remembered no row looks chosen, and "确定" asks for one; a row clicked is
// chosen and marked. The fee list opens with its stored size, which it leaves as it is; the
// operator's sizes after it are stored. Both windows carry the program's icon.
TEST(FendraProgram, ACustomerIsChosenByAClickAndTheFeeListStoresOnlyLaterSizes) {
    test::App();
    const fs::path program = test::FreshFolder("choose");
    setenv("WEDM_PROGRAM_DIR", program.c_str(), 1);
    {
        auto store = FeeStore::Open(program / kDatabaseName, u"");
        ASSERT_NE(store, nullptr);
        for (const char16_t* customer : {u"甲公司", u"乙公司"})
            ASSERT_EQ(
                store->AddRecord(customer, 0, test::Job(u"垫片", 120, 1), [] { return false; }),
                AddResult::kStored);
    }
    // The program's profile file, named after kAppTitle, is removed so no customer is remembered
    // and the list opens with no row chosen.
    fs::remove(wedm::ProfileStore::FilePath(QString::fromUtf16(kAppTitle).toStdString()));

    CFendraApp app({u"/mdb -"});
    std::vector<QString> told;
    // These start at -1 so a callback that never ran fails the later checks.
    int markedBefore = -1;
    int markedChosen = -1;
    bool chosenRow = false;
    std::vector<int> stored;
    WhenModalOf<CDlgUser>([&](CDlgUser* users) {
        EXPECT_FALSE(users->windowIcon().isNull());
        QListWidget& list = users->List();
        // Focus and one pass of events let the list draw its focus and current-row state before
        // the pixels are counted.
        list.setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(list.selectedItems().isEmpty());
        markedBefore = MarkedPixels(list, 0) + MarkedPixels(list, 1);
        test::Shoot(*users, "fendra_customers_none.png");
        {
            // boxes collects the text of every message box while it is in scope; an OK click with
            // nothing chosen must raise exactly one.
            wedm::MessageBoxes boxes;
            QTest::mouseClick(test::Control<QPushButton>(*users, "1"), Qt::LeftButton);
            told = boxes.texts;
        }
        EXPECT_TRUE(users->isVisible());
        const QRect row = list.visualItemRect(list.item(1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
        chosenRow = list.item(1)->isSelected();
        markedChosen = MarkedPixels(list, 1);
        test::Shoot(*users, "fendra_customers_chosen.png");
        WhenModalOf<CFendraDlg>([&](CFendraDlg* window) {
            EXPECT_FALSE(window->windowIcon().isNull());
            QApplication::processEvents();
            // This is read before any resize. Getting -1, the default given, shows that opening
            // the window stored no size.
            stored.push_back(app.profile.GetProfileInt(u"Setting", u"cx", -1));
            // processEvents after each resize lets the window's resize handling write cx and cy
            // before they are read back.
            window->resize(900, 650);
            QApplication::processEvents();
            stored.push_back(app.profile.GetProfileInt(u"Setting", u"cx", -1));
            stored.push_back(app.profile.GetProfileInt(u"Setting", u"cy", -1));
            window->resize(700, 500);
            QApplication::processEvents();
            stored.push_back(app.profile.GetProfileInt(u"Setting", u"cx", -1));
            stored.push_back(app.profile.GetProfileInt(u"Setting", u"cy", -1));
            QTest::mouseClick(test::Control<QPushButton>(*window, "2"), Qt::LeftButton);
        });
        QTest::mouseClick(test::Control<QPushButton>(*users, "1"), Qt::LeftButton);
    });
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(markedBefore, 0);
    EXPECT_EQ(told, std::vector<QString>{QString::fromUtf16(u"必须选中一个用户单位选项！  ")});
    EXPECT_TRUE(chosenRow);
    EXPECT_GT(markedChosen, 0);
    // The expected values are -1 at first, then 900 by 650, then 700 by 500, following the two
    // resizes.
    EXPECT_EQ(stored, (std::vector<int>{-1, 900, 650, 700, 500}));
    fs::remove_all(program);
}

}  // namespace
}  // namespace fendra
