// Printing the view: a drawing with its code printed to PDF, its pages and text read back with
// poppler's tools and page 1 rendered to an image; "打印窗口图形" dragging a window and
// previewing it.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/workspace/engine/print_commands.h"
#include "JQ/workspace/engine/print_job.h"
#include "JQ/workspace/print_view.h"
#include "JQ/workspace/tests/frame_fixture.h"
#include "wedm/calvex.h"

namespace jq {
namespace {

using namespace print_flags;

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed";
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& pdf) {
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return 0;
}

// pdftotext reads some CJK glyphs of the font back as radical forms (⼯ for 工, ⻚ for 页).
QString WithoutBlanks(QString text) {
    text = text.normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x2EDA), QChar(0x9875));
    text.remove(u' ');
    text.remove(u'\t');
    return text;
}

PRINTINFO Settings(int32_t flags) {
    PRINTINFO info;
    info.flags = kLoaded | flags;
    info.ll = info.rr = info.tt = info.bb = 10;
    info.lw = 3;
    info.fs = 12;
    info.z = 1.0;
    info.h = 100.0;
    return info;
}

class PrintingTest : public testing::FrameFixture {
  protected:
    // An 80 x 40 plate with a hole, on a white layer, and its code: a lead-in and 60 short
    // steps around, each with other numbers, so that every listing line is its own.
    void MakePartWithCode() {
        CLayer* layer = View().currentLayer;
        layer->colour = 0xFFFFFF;
        NewLine(0, 80, 0, layer->lines, 0, 0);
        NewLine(0, 80, 40, layer->lines, 80, 0);
        NewLine(0, 0, 40, layer->lines, 80, 40);
        NewLine(0, 0, 0, layer->lines, 0, 40);
        NewCircle(0, 10, layer->circles, 40, 20);
        DrawingInfo& about = View().layers.info;
        about.title = u"测试零件";
        about.writer = u"张工";
        about.customer = u"甲厂";
        about.material = u"Cr12";
        about.remark = u"试切";
        CBCodeList& code = View().codeList;
        code.CodeType = wedm::code_kind::k3B;
        code.StartPt = {-5.0, -5.0};
        code.AddCode(5000, 0, 5000, u'X', wedm::SegmentKind('L', 1));
        for (int i = 1; i <= 60; ++i) {
            code.AddCode(1000 + i, 0, 1000 + i, u'X', wedm::SegmentKind('L', 1));
        }
        code.PathShown = 1;
        View().ZoomToFit();
    }

    QString PdfPath(const char* name) { return QString::fromStdString((folder / name).string()); }
};

TEST_F(PrintingTest, DrawingWithItsCodeToPdf) {
    MakePartWithCode();
    const double originX = View().originX;
    const double scale = View().scale;
    PRINTINFO info = Settings(kDrawing | kCodeGraphics | kCodeListing | kDocumentInfo | kTitleBand |
                              kDimensions | kFitWidth);
    const QString pdf = PdfPath("part.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(PrintViewOn(printer, View(), info, {}, QStringLiteral("零件 - JQ线切割编程系统")));
    // The screen's window is back.
    EXPECT_EQ(View().originX, originX);
    EXPECT_EQ(View().scale, scale);

    const int pages = PdfPages(pdf);
    // 3 information lines and a blank, summary, blank, head, 61 records and the end line
    // below a drawing as wide as the page: more than one page.
    EXPECT_GE(pages, 2);
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QString flat = WithoutBlanks(text);
    // Every page has its title band with its number, and no page more.
    for (int page = 1; page <= pages; ++page) {
        EXPECT_TRUE(flat.contains(QStringLiteral("第%1页").arg(page))) << page;
    }
    EXPECT_FALSE(flat.contains(QStringLiteral("第%1页").arg(pages + 1)));
    EXPECT_EQ(text.count(QStringLiteral("JQ线切割编程系统")), pages);
    for (const char16_t* expected : {u"图名测试零件", u"制图张工", u"甲厂", u"材料Cr12",
                                     u"备注试切", u"基准补偿=0.00,尖点圆弧=0.00"}) {
        EXPECT_TRUE(flat.contains(QString::fromUtf16(expected)))
            << QString::fromUtf16(expected).toStdString();
    }
    // Every line of the listing, as the code-line texts make it, is on some page.
    double x = 0.0;
    double y = 0.0;
    int counter = 1;
    std::u16string prefix;
    int found = 0;
    const CBCodeList& code = View().codeList;
    for (const CBCode& record : code.records) {
        code.FormatCodeLineNumber(prefix, 1, record, counter);
        const QString line = QString::fromUtf16(GetMainString(
            &record, code.CodeType, wedm::code_flags::kAnnotate | wedm::code_flags::kMillimetres,
            &x, &y, prefix.c_str()));
        found += flat.contains(WithoutBlanks(line)) ? 1 : 0;
    }
    EXPECT_EQ(found, 61);
    EXPECT_TRUE(
        flat.contains(WithoutBlanks(QString::fromUtf16(GetEndString(code.CodeType, nullptr)))));

    // Page 1 as an image: the white layer printed dark on white paper.
    const QString stem = PdfPath("page");
    RunTool(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
    QImage image(stem + QStringLiteral("-1.png"));
    if (image.isNull()) {
        image.load(stem + QStringLiteral("-01.png"));
    }
    ASSERT_FALSE(image.isNull());
    image.save(PdfPath("print_page1.png"));
    int dark = 0;
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            dark += qGray(image.pixel(column, row)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 500);
    EXPECT_EQ(qGray(image.pixel(2, 2)), 255);  // paper in the margin
}

// The ink of each printed line of a page image: rows with dark pixels, one run per line.
struct InkRun {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

std::vector<InkRun> InkRuns(const QImage& page) {
    std::vector<InkRun> runs;
    bool inRun = false;
    for (int row = 0; row < page.height(); ++row) {
        int left = -1;
        int right = -1;
        for (int column = 0; column < page.width(); ++column) {
            if (qGray(page.pixel(column, row)) < 160) {
                left = left < 0 ? column : left;
                right = column;
            }
        }
        if (left < 0) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            runs.push_back({row, row, left, right});
            inRun = true;
        }
        InkRun& run = runs.back();
        run.bottom = row;
        run.left = std::min(run.left, left);
        run.right = std::max(run.right, right);
    }
    return runs;
}

// The listing printed in a small and a large font: every line of page 1, rendered at 300 dpi,
// holds the whole ink of its text, as high as its glyphs are and as wide (a line wider than the
// page narrowed to the page), never cut at the bottom of the line or at the right margin.
TEST_F(PrintingTest, ListingCharactersArePrintedWhole) {
    MakePartWithCode();
    CBCodeList& code = View().codeList;
    // Lines with descenders and dots throughout, and one arc line with its radius.
    code.AddCode(0, 10000, 10000, u'Y', wedm::SegmentKind('S', 2));
    for (const int fontSize : {12, 24}) {
        SCOPED_TRACE(fontSize);
        PRINTINFO info = Settings(kCodeListing);
        info.fs = fontSize;
        const QString pdf = PdfPath("whole.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(PrintViewOn(printer, View(), info, {}, QString()));
        const QString stem = PdfPath("whole");
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), pdf, stem});
        QImage page(stem + QStringLiteral("-1.png"));
        if (page.isNull()) {
            page.load(stem + QStringLiteral("-01.png"));
        }
        ASSERT_FALSE(page.isNull());
        if (fontSize == 12) {
            page.save(PdfPath("listing_page_300dpi.png"));
        }

        // The job's own lines and measures, on the printer the PDF was made for.
        ViewPrintJob job(View(), info);
        job.OnPreparePrinting();
        std::vector<QString> lines;
        for (const std::u16string& line : job.TextLines()) {
            if (QString::fromStdU16String(line).trimmed().size() > 0) {
                lines.push_back(QString::fromStdU16String(line));
            }
        }
        job.OnEndPrinting();
        QPrinter same(QPrinter::HighResolution);
        same.setOutputFormat(QPrinter::PdfFormat);
        const double pxPerMm = same.logicalDpiY() / 25.4;
        const int textH = static_cast<int>(info.fs * pxPerMm * 254 / 720);
        const QFont font = PrintFont(textH, &same);
        const QFontMetricsF metrics(font, &same);
        const double toPage = 300.0 / same.logicalDpiY();
        const int left = static_cast<int>(info.ll * pxPerMm);
        const int right = same.width() - static_cast<int>(info.rr * pxPerMm);
        // The printable area's place on the sheet, which the rendered page shows whole.
        const int sheetLeft = same.pageLayout().paintRectPixels(same.resolution()).left();

        const std::vector<InkRun> runs = InkRuns(page);
        ASSERT_GE(runs.size(), 10u);
        ASSERT_LE(runs.size(), lines.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const QRectF ink = metrics.tightBoundingRect(lines[i]);
            const double advance = metrics.horizontalAdvance(lines[i]);
            const double shown = advance > right - left ? (right - left) / advance : 1.0;
            const InkRun& run = runs[i];
            EXPECT_NEAR(run.bottom - run.top + 1, ink.height() * toPage, 3.0)
                << lines[i].toStdString();
            EXPECT_NEAR(run.right - run.left + 1, ink.width() * shown * toPage, 4.0)
                << lines[i].toStdString();
            EXPECT_LE(run.right, (sheetLeft + right) * toPage + 1) << lines[i].toStdString();
        }
    }
}

TEST_F(PrintingTest, TextOnlyWhenNothingGraphicalIsChosen) {
    MakePartWithCode();
    PRINTINFO info = Settings(kCodeListing);
    const QString pdf = PdfPath("listing.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(PrintViewOn(printer, View(), info, {}, QString()));
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The summary line opens page 1.
    EXPECT_TRUE(text.trimmed().startsWith(QStringLiteral("基准补偿=")));
    EXPECT_FALSE(text.contains(QStringLiteral("图名")));
}

TEST_F(PrintingTest, PrintWindowDragsAWindowAndPreviewsIt) {
    MakePartWithCode();
    PRINTINFO info = Settings(kDrawing | kFitPage);
    settings.printBlock = &info;
    CJQWedmViewWidget& widget = frame->View();

    bool previewed = false;
    QTimer robot;
    robot.setInterval(20);
    QObject::connect(&robot, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
            if (preview != nullptr && preview->isVisible()) {
                EXPECT_NE(info.flags & kWindowPrint, 0);
                EXPECT_EQ(View().step, print_command::kPreviewRunning);
                // A second start while it runs does nothing.
                View().OnCommand(print_command::kPrintWindow);
                EXPECT_EQ(View().step, print_command::kPreviewRunning);
                // A drawing without text takes one sheet.
                auto* pages = preview->findChild<QPrintPreviewWidget*>();
                ASSERT_NE(pages, nullptr);
                EXPECT_EQ(pages->pageCount(), 1);
                previewed = true;
                preview->grab().save(PdfPath("print_preview.png"));
                preview->reject();
            }
        }
    });
    robot.start();
    View().OnCommand(print_command::kPrintWindow);
    EXPECT_EQ(View().command, print_command::kPrintWindow);
    // The hole's window, corner to corner.
    const QPoint a(View().PixelX(25), View().PixelY(35));
    const QPoint b(View().PixelX(55), View().PixelY(5));
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(&widget, b);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, b);
    robot.stop();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(info.flags & kWindowPrint, 0);
    EXPECT_EQ(View().command, 0);
    settings.printBlock = nullptr;
}

}  // namespace
}  // namespace jq
