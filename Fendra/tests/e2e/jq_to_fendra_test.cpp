// From the main program to the fee program: code generated for the sample plate, priced in
// the fee dialog, a receipt, the job handed over and stored by the Fendra program, and the
// record shown in Fendra's fee list.

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <cstdlib>
#include <filesystem>

#include "Fendra/add_record.h"
#include "Fendra/combo_list.h"
#include "Fendra/fee_list_model.h"
#include "Fendra/fendra_dlg.h"
#include "Fendra/tests/ui/fendra_test_support.h"
#include "JQ/code/ui/fee_dialog.h"
#include "JQ/code/ui/tests/thumbnail_probe.h"
#include "JQ/workspace/engine/commands/tests/wire_cut_harness.h"
#include "platform/file_io.h"
#include "platform/memory_profile.h"
#include "platform/qt/page_opener.h"
#include "wedm/fee_page.h"

namespace {

namespace fs = std::filesystem;
using jq::testing::WireCutHarness;

bool GoesDown(const jq::CArrow& a) {
    return a.IsLine() && a.TravelEnd().y < a.TravelStart().y - 1;
}

// The plate's outline from (-105, 0) downwards, then its bore anticlockwise.
void GeneratePlateCode(WireCutHarness& h) {
    ASSERT_EQ(h.view.layers.ReadDrawingFile((fs::path(JQ_SAMPLES_DIR) / "plate.jq").u16string(), 0),
              1);
    h.ui.continueBuild = 1;
    h.Start(jq::command_id::kGenerateCode);
    h.Point(-105, 0);
    h.Point(-100, 0);
    ASSERT_TRUE(h.Choose(GoesDown));
    h.Point(0, -10);
    h.Point(-15, -10);
    ASSERT_TRUE(h.Choose([](const jq::CArrow& a) { return a.IsArc() && a.kind == 'N'; }));
    h.Esc();
    ASSERT_EQ(h.view.command, 0);
}

void SaveRendering(const fs::path& page, const std::string& name) {
    const auto bytes = wedm::FileReader::ReadWholeFile(page);
    ASSERT_TRUE(bytes);
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    document.setHtml(QString::fromStdU16String(
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end()))));
    document.setTextWidth(700);
    QImage image(700, static_cast<int>(document.size().height()) + 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    painter.end();
    EXPECT_TRUE(image.save(
        QString::fromStdString((fendra::test::ScreenshotFolder() / name).string()), "PNG"));
}

TEST(JqToFendra, PlatePricedHandedOverStoredAndListed) {
    fendra::test::App();
    // JQ runs from the program folder with its templates and preview library; the fee
    // program keeps its User.mdb in a folder of this test's own.
    setenv("WEDM_PROGRAM_DIR", fendra::test::BinFolder().c_str(), 1);
    const fs::path program = fendra::test::FreshFolder("jq_to_fendra");
    std::vector<fs::path> pages;
    wedm::SetPageOpener([&pages](const fs::path& page, std::u16string_view) {
        pages.push_back(page);
        return true;
    });

    WireCutHarness h;
    GeneratePlateCode(h);
    h.view.layers.info.customer = u"O'Brien & 张";

    wedm::MemoryProfile profile;
    profile.WriteProfileInt(u"Code", u"LeadL", 0);
    jq::test::ThumbnailProbe thumbnail;
    jq::CDlgCost dialog(&h.view.layers, h.view.codeList, profile, thumbnail.Make());
    std::vector<std::vector<std::u16string>> starts;
    dialog.SetProgramStarter([&starts](std::u16string_view, const std::vector<std::u16string>& a) {
        starts.push_back(a);
        return true;
    });
    dialog.show();
    ASSERT_TRUE(thumbnail.WaitDrawn());
    auto* thickness = dialog.findChild<QLineEdit*>("1114");
    ASSERT_NE(thickness, nullptr);
    thickness->setText("20");
    dialog.findChild<QLineEdit*>("3007")->setText(QString::fromUtf16(u"底板"));
    // Outline 640 mm and bore 2π × 15 mm, leads left out: two contours, one deducted.
    const double cut = 640.0 + 2 * 3.14159265358979 * 15.0;
    jq::FeeCalculation& fee = dialog.Calculation();
    EXPECT_NEAR(fee.CutLength(), cut, 0.01);
    EXPECT_EQ(fee.Contours(), 2);
    EXPECT_NEAR(fee.Fee, cut * 20.0 / 1500.0 * 9.0 + 10.0, 0.01);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1243")->text().toStdString(),
              wedm::fee::Fixed(fee.Total(), 2));
    fendra::test::Shoot(dialog, "fee_dialog.png");

    // A receipt from the shipped template.
    const auto templates = dialog.Templates();
    ASSERT_EQ(templates.size(), 1u);
    const fs::path receipt = dialog.WriteReceipt(templates[0]);
    ASSERT_FALSE(receipt.empty());
    ASSERT_EQ(pages.size(), 1u);
    SaveRendering(receipt, "fee_receipt.png");

    // The job goes to the fee program, which stores it in User.mdb.
    const uint32_t sequence = dialog.AddRecord();
    ASSERT_NE(sequence, 0u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0],
              (std::vector<std::u16string>{u"/add", wedm::fee::Widen(std::to_string(sequence))}));
    QProcess fendraProgram;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WEDM_PROGRAM_DIR", QString::fromStdString(program.string()));
    fendraProgram.setProcessEnvironment(environment);
    fendraProgram.start(
        QString::fromStdString((fendra::test::BinFolder() / "Fendra").string()),
        {QString::fromStdU16String(starts[0][0]), QString::fromStdU16String(starts[0][1])});
    ASSERT_TRUE(fendraProgram.waitForFinished(20000));
    EXPECT_EQ(fendraProgram.exitCode(), 0) << fendraProgram.readAllStandardError().toStdString();

    auto store = fendra::FeeStore::Open(program / fendra::kDatabaseName, u"");
    ASSERT_NE(store, nullptr);
    const auto customer = store->FindCustomer(u"O'Brien & 张");
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->method, 0);
    const auto ids = store->FeeIds(customer->id, 0, fendra::SortColumn::kNone, true);
    ASSERT_EQ(ids.size(), 1u);
    const auto stored = store->LoadFees(ids, true);
    EXPECT_NEAR(stored[0].cutLength, cut, 0.01);
    EXPECT_DOUBLE_EQ(stored[0].thickness, 20.0);
    EXPECT_EQ(stored[0].partName, u"底板");
    EXPECT_EQ(stored[0].copies, 1u);
    EXPECT_EQ(stored[0].threadings, 2u);
    EXPECT_EQ(stored[0].deduct, 1u);
    // The preview library's picture of the code: 84 × 84 pixels inside the 90-pixel box,
    // with black pixels where the outline runs.
    EXPECT_EQ(stored[0].thumb.width, 84);
    EXPECT_EQ(stored[0].thumb.height, 84);
    ASSERT_EQ(stored[0].thumb.bits.size(), wedm::fee::ThumbBitBytes(84, 84));
    int black = 0;
    for (uint8_t byte : stored[0].thumb.bits)
        black += 8 - __builtin_popcount(byte);
    EXPECT_GT(black, 100);

    // Two quick presses: the program started for the first block finds the second one
    // there and stores nothing; the one started for the second stores it.
    const uint32_t first = dialog.AddRecord();
    const uint32_t second = dialog.AddRecord();
    EXPECT_EQ(fendra::AddHandedOverJob(*store, first, [] { return false; }),
              fendra::AddOutcome::kFailed);
    EXPECT_EQ(fendra::AddHandedOverJob(*store, second, [] { return false; }),
              fendra::AddOutcome::kAdded);
    EXPECT_EQ(store->CountFees(customer->id), 2);

    // Fendra's list shows the records.
    wedm::MemoryProfile fendraProfile;
    fendra::CFendraDlg list(*store, *customer, u"", fendraProfile);
    list.show();
    QApplication::processEvents();
    ASSERT_EQ(list.Model().rowCount(), 2);
    EXPECT_EQ(list.Model().index(0, 3).data().toString(), QString::fromUtf16(u"底板"));
    EXPECT_EQ(list.Model().index(0, 8).data().toString().toStdString(),
              wedm::fee::Fixed(fee.Total(), 3));
    fendra::test::Shoot(list, "fendra_list_from_jq.png");
    wedm::SetPageOpener(nullptr);
    dialog.close();
}

}  // namespace
