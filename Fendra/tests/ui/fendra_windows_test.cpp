// The fee program's windows driven as the operator would: the customer choice, the fee list
// with its checks, total, sorting and deleting, and bills from the shipped templates.

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <cstring>
#include <fstream>
#include <set>

#include "Fendra/bill_page.h"
#include "Fendra/combo_list.h"
#include "Fendra/dlg_add.h"
#include "Fendra/dlg_user.h"
#include "Fendra/fee_list_model.h"
#include "Fendra/fendra_dlg.h"
#include "Fendra/tests/ui/fendra_test_support.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/qt/page_opener.h"
#include "platform/qt/profile_store.h"
#include "platform/shared_memory.h"
#include "wedm/fee_page.h"

namespace fendra {
namespace {

using test::App;
using test::Job;

// Each test gets its own database folder named after the test. WEDM_PROGRAM_DIR points at the
// build folder so the shipped templates are found, and a page opener records pages instead of
// starting a browser.
class FendraWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        folder = test::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("WEDM_PROGRAM_DIR", test::BinFolder().c_str(), 1);
        store = FeeStore::Open(folder / kDatabaseName, u"");
        ASSERT_NE(store, nullptr);
        // The opener records every page and browser name it is given and reports success, so
        // WriteBill carries on as if a browser had shown the page.
        wedm::SetPageOpener([this](const std::filesystem::path& page, std::u16string_view browser) {
            opened.push_back(page);
            browsers.emplace_back(browser);
            return true;
        });
    }
    void TearDown() override {
        // The opener is reset first so no later call reaches a fixture that is gone; the store is
        // released before its folder is removed.
        wedm::SetPageOpener(nullptr);
        store.reset();
        std::filesystem::remove_all(folder);
    }
    // The callback given to AddRecord answers false to any question it is asked.
    void Add(const std::u16string& customer, int method, const FeeRecord& r) {
        ASSERT_EQ(store->AddRecord(customer, method, r, [] { return false; }), AddResult::kStored);
    }
    void ClickRow(CComboList& list, int row) {
        // Clicking the centre of column 3 toggles that record's check, and with it the total in
        // the window title.
        const QRect cell = list.visualRect(list.model()->index(row, 3));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    }

    std::filesystem::path folder;
    std::unique_ptr<FeeStore> store;
    wedm::ProfileStore profile{"FendraTest"};
    // Pages and browser names are kept in the order WriteBill handed them to the opener.
    std::vector<std::filesystem::path> opened;
    std::vector<std::u16string> browsers;
};

TEST_F(FendraWindows, CustomerChoice) {
    // Two of the customers differ only in case: the list keeps both spellings and orders Alpha
    // before alpha.
    Add(u"beta 厂", 0, Job(u"a", 10, 1));
    Add(u"Alpha", 1, Job(u"b", 10, 1));
    Add(u"alpha", 0, Job(u"c", 10, 1));
    profile.WriteProfileString(u"Setting", u"user", u"ALPHA");
    CDlgUser dialog(*store, profile);
    dialog.show();
    QListWidget& list = dialog.List();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), "Alpha");
    EXPECT_EQ(list.item(1)->text(), "alpha");
    EXPECT_EQ(list.item(2)->text(), QString::fromUtf16(u"beta 厂"));
    // The remembered customer matches the first of the two spellings.
    EXPECT_EQ(list.currentRow(), 0);
    test::Shoot(dialog, "fendra_customers.png");

    list.setCurrentRow(2);
    // Button 1 accepts the choice: chosen is filled from row 2, and the name is written back under
    // Setting/user.
    QTest::mouseClick(test::Control<QPushButton>(dialog, "1"), Qt::LeftButton);
    ASSERT_TRUE(dialog.chosen);
    EXPECT_EQ(dialog.chosen->name, u"beta 厂");
    EXPECT_EQ(dialog.chosen->method, 0);
    char16_t remembered[64] = {};
    profile.GetProfileString(u"Setting", u"user", u"", remembered, 64);
    EXPECT_EQ(std::u16string(remembered), u"beta 厂");

    // Deleting a customer takes its records along, without a question.
    CDlgUser again(*store, profile);
    again.List().setCurrentRow(0);
    // Button 1002 deletes the current row, Alpha, which leaves alpha and the third customer.
    QTest::mouseClick(test::Control<QPushButton>(again, "1002"), Qt::LeftButton);
    EXPECT_EQ(again.List().count(), 2);
    EXPECT_FALSE(store->FindCustomer(u"Alpha"));
}

TEST_F(FendraWindows, FeeListChecksSortsAndDeletes) {
    // 34.4 a part: 120 mm, 20 mm thick, 1.6 h at 9, two threadings at 10.
    Add(u"甲公司", 0, Job(u"垫片", 120, 1));
    Add(u"甲公司", 0, Job(u"凸模", 240, 2));  // 2 × (28.8 + 20) = 97.6
    Add(u"甲公司", 0, Job(u"凹模", 60, 3));   // 3 × (7.2 + 20) = 81.6
    const Customer customer = *store->FindCustomer(u"甲公司");
    CFendraDlg window(*store, customer, u"", profile);
    window.show();
    QApplication::processEvents();
    CComboList& list = window.List();
    FeeListModel& model = window.Model();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 3).data().toString(), QString::fromUtf16(u"垫片"));
    EXPECT_EQ(model.index(0, 1).data().toString(), "20261213");
    EXPECT_EQ(model.index(0, 5).data().toString(), "1.6*9");
    // Column 6 writes the threading charge as (threadings - deduct) * piecePrice, here (3-1)*10 =
    // 20.
    EXPECT_EQ(model.index(0, 6).data().toString(), "(3-1)*10");
    // The price is shown to three decimals: 1.6*9 = 14.4, plus 20, gives 34.400.
    EXPECT_EQ(model.index(0, 8).data().toString(), "34.400");
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromUtf16(u"面积"));
    EXPECT_FALSE(model.index(0, 2).data(Qt::DecorationRole).value<QPixmap>().isNull());

    // Checking rows 0 and 1 makes the title total 34.4 + 97.6 = 132.000; unchecking both drops the
    // bracket.
    ClickRow(list, 0);
    ClickRow(list, 1);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"加工费结算记录 [132.000]"));
    test::Shoot(window, "fendra_list.png");
    ClickRow(list, 0);
    ClickRow(list, 1);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"加工费结算记录"));

    // Price header: ascending, then descending; the checks stay with their records.
    ClickRow(list, 2);
    auto* header = list.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(8) + 5, header->height() / 2));
    EXPECT_EQ(model.index(0, 3).data().toString(), QString::fromUtf16(u"垫片"));
    EXPECT_EQ(model.index(2, 3).data().toString(), QString::fromUtf16(u"凸模"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(8) + 5, header->height() / 2));
    EXPECT_EQ(model.index(0, 3).data().toString(), QString::fromUtf16(u"凸模"));
    EXPECT_TRUE(model.IsChecked(1));
    // The thumbnail column does not sort.
    model.SortByColumn(kThumbColumn);
    EXPECT_EQ(model.index(0, 3).data().toString(), QString::fromUtf16(u"凸模"));

    // All rows, then one unchecked clears the box.
    auto* all = test::Control<QCheckBox>(window, "1004");
    // Checking all gives 34.4 + 97.6 + 81.6 = 213.6. Clicking row 0, the 97.6 record in descending
    // order, unchecks it and leaves 116.0.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"加工费结算记录 [213.600]"));
    ClickRow(list, 0);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"加工费结算记录 [116.000]"));

    // Delete the two checked (sorted) rows: only the unchecked record stays.
    QTest::mouseClick(test::Control<QPushButton>(window, "1002"), Qt::LeftButton);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 3).data().toString(), QString::fromUtf16(u"凸模"));
    EXPECT_EQ(store->CountFees(customer.id), 1);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"加工费结算记录"));
}

TEST_F(FendraWindows, AddWindowSaysWhatHappened) {
    // A mapping named after the process id keeps this test's hand-off apart from kFeeMappingName
    // and from other runs.
    const std::string name = "fendra_add_test_" + std::to_string(getpid());
    auto mapping = wedm::SharedMemory::Hold(name, wedm::fee::kFeeMappingSize,
                                            wedm::SharedMemory::Where::kSystem);
    ASSERT_NE(mapping, nullptr);
    // handOver writes a whole block over the start of the mapping; each dialog below is built with
    // the sequence it should find there.
    auto handOver = [&mapping](std::u16string customer, int method, uint32_t sequence) {
        wedm::fee::Block block;
        block.feeMethod = method;
        block.customer = std::move(customer);
        block.partName = u"垫片";
        block.sequence = sequence;
        const auto bytes = wedm::fee::WriteBlock(block);
        std::memcpy(mapping->data(), bytes.data(), bytes.size());
    };
    auto text = [](CDlgAdd& dialog) { return test::Control<QLabel>(dialog, "1000")->text(); };

    handOver(u"甲公司", 0, 5);
    // outcome and the label are checked before show, so the dialog has done its work once it is
    // constructed.
    CDlgAdd added(
        *store, 5, [] { return false; }, nullptr, name);
    EXPECT_EQ(added.outcome, AddOutcome::kAdded);
    EXPECT_EQ(text(added), QString::fromUtf16(kAddedText));
    added.show();
    test::Shoot(added, "fendra_add.png");
    // It closes itself 900 ms later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !added.isVisible(); }, 30000));

    // Another method for a known customer, answered No: nothing stored, the failure stays.
    handOver(u"甲公司", 1, 6);
    // This is sequence 6 with method 1 for a customer stored with method 0. The callback answers
    // false, so nothing is stored and the customer keeps method 0.
    CDlgAdd refused(
        *store, 6, [] { return false; }, nullptr, name);
    EXPECT_EQ(text(refused), QString::fromUtf16(kAddFailedText));
    EXPECT_EQ(store->FindCustomer(u"甲公司")->method, 0);
    // A one-character customer.
    handOver(u"甲", 0, 7);
    CDlgAdd tooShort(
        *store, 7, [] { return false; }, nullptr, name);
    EXPECT_EQ(text(tooShort), QString::fromUtf16(kNameMissingText));
    // Started for an earlier hand-off than the one in the shared memory.
    CDlgAdd stale(
        *store, 6, [] { return true; }, nullptr, name);
    EXPECT_EQ(stale.outcome, AddOutcome::kFailed);
    EXPECT_EQ(store->CountFees(store->FindCustomer(u"甲公司")->id), 1);
}

// The page as a browser would show it, drawn by Qt's rich-text engine.
QImage RenderPage(const std::filesystem::path& page) {
    const auto bytes = wedm::FileReader::ReadWholeFile(page);
    EXPECT_TRUE(bytes.has_value());
    // TemplateText turns the page bytes back into text before Qt lays the page out.
    std::u16string text =
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    QTextDocument document;
    // The page itself is the base URL, so relative picture names resolve in its folder.
    document.setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    document.setHtml(QString::fromStdU16String(text));
    document.setTextWidth(700);
    // The image is 700 pixels wide and as tall as the laid-out document plus 10 pixels.
    QImage image(700, static_cast<int>(document.size().height()) + 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    return image;
}

QString PagePlainHtml(const std::filesystem::path& page) {
    const auto bytes = wedm::FileReader::ReadWholeFile(page);
    // A page that cannot be read gives an empty string, and PicturesOf then finds no pictures.
    if (!bytes)
        return {};
    return QString::fromStdU16String(
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end())));
}

QString PagePlainText(const std::filesystem::path& page) {
    const auto bytes = wedm::FileReader::ReadWholeFile(page);
    QTextDocument document;
    document.setHtml(QString::fromStdU16String(
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end()))));
    // Going through QTextDocument turns markup into plain text, so a name that was written escaped
    // shows its angle brackets as ordinary characters.
    return document.toPlainText();
}

TEST_F(FendraWindows, BillsFromTemplates) {
    // The name is full of markup and quote characters, which the bill must escape.
    const std::u16string customer = u"<b>O'Brien & 张</b>";
    Add(customer, 0, Job(u"垫片", 120, 1));
    Add(customer, 0, Job(u"凸模", 240, 2));
    Add(customer, 0, Job(u"凹模", 60, 3));
    CFendraDlg window(*store, *store->FindCustomer(customer), u"firefox", profile);
    window.show();
    const auto templates = window.Templates();
    // Exactly one template, the one shipped in the build folder, is found.
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].filename().string(), "加工单.0");
    // Nothing checked: no bill.
    EXPECT_TRUE(window.WriteBill(templates[0]).empty());

    // Rows 0 and 2 are the 34.4 and 81.6 records; row 1 must stay out of the bill.
    ClickRow(window.List(), 0);
    ClickRow(window.List(), 2);
    // WriteBill hands the page to the recording opener once, with the browser name the window was
    // built with.
    const std::filesystem::path page = window.WriteBill(templates[0]);
    ASSERT_FALSE(page.empty());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], page);
    EXPECT_EQ(browsers[0], u"firefox");
    const QString text = PagePlainText(page);
    // The name is shown as the text it is, never as markup.
    EXPECT_TRUE(text.contains(QString::fromUtf16(u"用户单位：<b>O'Brien & 张</b>")));
    EXPECT_TRUE(text.contains(QString::fromUtf16(u"凹模")));
    EXPECT_FALSE(text.contains(QString::fromUtf16(u"凸模")));
    // 34.4 + 81.6
    EXPECT_TRUE(text.contains(QString::fromUtf16(u"合计金额：壹佰壹拾陆元零角零分(￥116.00)")));
    const QImage picture = RenderPage(page);
    EXPECT_TRUE(picture.save(
        QString::fromStdString((test::ScreenshotFolder() / "fendra_bill.png").string()), "PNG"));

    // A template without any marker still makes a page.
    const std::filesystem::path plain = folder / "plain.0";
    const std::u16string plainText = u"<html><body>账单 idCustomer idTotal</body></html>";
    const auto plainBytes = wedm::fee::PageBytes(plainText);
    QFile file(QString::fromStdString(plain.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(plainBytes.data()),
               static_cast<qint64>(plainBytes.size()));
    file.close();
    // The expected text shows idCustomer and idTotal replaced by the escaped name and by an amount
    // in words and figures.
    const std::filesystem::path plainPage = window.WriteBill(plain);
    ASSERT_FALSE(plainPage.empty());
    EXPECT_EQ(PagePlainText(plainPage),
              QString::fromUtf16(u"账单 <b>O'Brien & 张</b> 零元零角零分(￥0.00)"));
}

TEST_F(FendraWindows, UncheckingAllUnchecksEveryRow) {
    Add(u"甲公司", 0, Job(u"垫片", 120, 1));
    Add(u"甲公司", 0, Job(u"凸模", 240, 2));
    Add(u"甲公司", 0, Job(u"凹模", 60, 3));
    CFendraDlg window(*store, *store->FindCustomer(u"甲公司"), u"", profile);
    window.show();
    QApplication::processEvents();
    // Box 1004 checks every row; clicking it a second time must clear every row's check, not only
    // the box.
    auto* all = test::Control<QCheckBox>(window, "1004");
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(window.Model().CheckedCount(), 3);
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(window.Model().CheckedCount(), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(window.Model().IsChecked(row)) << row;
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"加工费结算记录"));
    test::Shoot(window, "fendra_all_unchecked.png");
    // The total starts again from the rows checked afterwards.
    ClickRow(window.List(), 0);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf16(u"加工费结算记录 [34.400]"));
}

// The bills' pages and pictures in the runtime folder.
std::set<std::filesystem::path> PageFiles() {
    std::set<std::filesystem::path> found;
    // Only the top level of the runtime folder is listed.
    for (const auto& entry : std::filesystem::directory_iterator(wedm::RuntimeFolder())) {
        const auto extension = entry.path().extension();
        if (extension == ".htm" || extension == ".bmp")
            found.insert(entry.path());
    }
    return found;
}

// The pictures a page shows, as the page names them.
std::vector<std::filesystem::path> PicturesOf(const std::filesystem::path& page) {
    // Pictures are read from the page's img src attributes and taken relative to the page's
    // folder, as a browser would take them.
    const QString text = PagePlainHtml(page);
    std::vector<std::filesystem::path> pictures;
    const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]*)\""));
    for (auto it = picture.globalMatch(text); it.hasNext();)
        pictures.push_back(page.parent_path() / it.next().captured(1).toStdString());
    return pictures;
}

TEST_F(FendraWindows, BillsKeepTheNewestFewWhileTheWindowIsOpenAndNoneAfter) {
    Add(u"甲公司", 0, Job(u"垫片", 120, 1));
    Add(u"甲公司", 0, Job(u"凸模", 240, 2));
    Add(u"甲公司", 0, Job(u"凹模", 60, 3));
    // Each page is whole, pictures and all, when it is opened.
    int whole = 0;
    // Each page is checked as it is opened: it must exist and name exactly two pictures, each more
    // than 62 bytes on disk; whole counts the pages that pass.
    wedm::SetPageOpener([&](const std::filesystem::path& page, std::u16string_view) {
        const auto pictures = PicturesOf(page);
        bool ok = std::filesystem::exists(page) && pictures.size() == 2;
        for (const auto& picture : pictures)
            ok = ok && std::filesystem::file_size(picture) > 62;
        whole += ok;
        return true;
    });
    // The files are collected first, so those already in the runtime folder are not counted as
    // made here.
    const std::set<std::filesystem::path> before = PageFiles();
    {
        // The window lives only in this block, and its end is what must remove every page it kept.
        CFendraDlg window(*store, *store->FindCustomer(u"甲公司"), u"", profile);
        window.show();
        ClickRow(window.List(), 0);
        ClickRow(window.List(), 2);
        const auto templates = window.Templates();
        ASSERT_EQ(templates.size(), 1u);
        std::filesystem::path last;
        // Forty bills, far more than are kept, are made from the same checked rows.
        for (int i = 0; i < 40; ++i) {
            last = window.WriteBill(templates[0]);
            ASSERT_FALSE(last.empty()) << i;
        }
        EXPECT_EQ(whole, 40);
        std::set<std::filesystem::path> made;
        for (const auto& file : PageFiles()) {
            if (before.count(file) == 0)
                made.insert(file);
        }
        // The newest five bills, two pictures each.
        EXPECT_EQ(made.size(), BillFiles::kKeptBills * 3);
        // The newest page and both of its pictures must be among the files kept.
        EXPECT_EQ(made.count(last), 1u);
        for (const auto& picture : PicturesOf(last))
            EXPECT_EQ(made.count(picture), 1u);
    }
    // With the window gone, the runtime folder holds exactly what it held before.
    EXPECT_EQ(PageFiles(), before);
}

TEST_F(FendraWindows, ABillThatCannotBeWrittenSaysSoAndLeavesNothing) {
    Add(u"甲公司", 0, Job(u"垫片", 120, 1));
    CFendraDlg window(*store, *store->FindCustomer(u"甲公司"), u"", profile);
    window.show();
    ClickRow(window.List(), 0);
    const auto templates = window.Templates();
    ASSERT_EQ(templates.size(), 1u);
    const std::filesystem::path runtime = wedm::RuntimeFolder();
    // %1 is filled with the path of the runtime folder the bill could not be written to.
    const QString message = QString::fromUtf16(u"票据无法写入%1，没有生成票据！")
                                .arg(QString::fromStdString(runtime.string()));
    // Every picture name the search tries is taken, then every page name.
    for (const char* taken : {".bmp", ".htm"}) {
        // The bmp pass blocks only the pictures and the htm pass only the pages; each set of
        // blockers is removed before the next pass.
        std::vector<std::filesystem::path> blockers;
        for (int n = 0; n <= 1000; ++n) {
            blockers.push_back(runtime / (std::to_string(n) + taken));
            std::ofstream(blockers.back()) << "someone else's";
        }
        // before is taken after the blockers exist, so the later comparison shows WriteBill left
        // nothing of its own, not even a picture written before the page failed.
        const std::set<std::filesystem::path> before = PageFiles();
        // Each message box is answered and photographed; exactly one, naming the runtime folder,
        // must appear in each pass.
        auto boxes = test::AnsweredBoxes(std::string("fendra_bill_not_written") + taken + ".png");
        EXPECT_TRUE(window.WriteBill(templates[0]).empty()) << taken;
        ASSERT_EQ(boxes.texts.size(), 1u) << taken;
        EXPECT_EQ(boxes.texts[0], message);
        EXPECT_EQ(PageFiles(), before) << taken;
        // No page reached the opener in either pass.
        EXPECT_TRUE(opened.empty());
        for (const auto& blocker : blockers)
            std::filesystem::remove(blocker);
    }
}

TEST_F(FendraWindows, ABillNoBrowserCanShowSaysWhereItWasWritten) {
    Add(u"甲公司", 0, Job(u"垫片", 120, 1));
    // The opener reports failure for every page, so the page is written but never shown.
    wedm::SetPageOpener([](const std::filesystem::path&, std::u16string_view) { return false; });
    CFendraDlg window(*store, *store->FindCustomer(u"甲公司"), u"no-such-browser", profile);
    window.show();
    ClickRow(window.List(), 0);
    auto boxes = test::AnsweredBoxes("fendra_bill_not_shown.png");
    const std::filesystem::path page = window.WriteBill(window.Templates().at(0));
    ASSERT_FALSE(page.empty());
    EXPECT_TRUE(std::filesystem::exists(page));
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The message ends with the full path of the page, which stays on disk.
    EXPECT_EQ(boxes.texts[0],
              QString::fromUtf16(u"没有能打开票据的浏览器，票据未能显示。\n票据已写入：") +
                  QString::fromStdString(page.string()));
}

}  // namespace
}  // namespace fendra
