// JQ started as its main does, on a drawing named on the command line: the File menu's print,
// print preview, page set-up and batch conversion entries, with the real message boxes; drawings
// printed with Ctrl+P to PDF and their pages rendered, every element up to the extents on the
// page; the held CTRL after the print dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "JQ/code/ui/folder_chooser.h"
#include "JQ/model/element_factory.h"
#include "JQ/workspace/engine/print_job.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/print_view.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "Tessik/ado_database.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::Q;

// Acts on top-level windows as they appear, once each, by object name.
class Robot {
  public:
    Robot() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    void On(const QString& name, std::function<void(QWidget&)> act) {
        pending_[name] = std::move(act);
    }
    bool Done() const { return pending_.empty(); }

  private:
    void Look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const auto found = pending_.find(w->objectName());
            if (found != pending_.end() && w->isVisible()) {
                // Run outside the timer's slot: a modal loop there would stop the timer.
                QTimer::singleShot(0, w, [w, act = std::move(found->second)] { act(*w); });
                pending_.erase(found);
                return;
            }
        }
    }
    QTimer timer_;
    std::map<QString, std::function<void(QWidget&)>> pending_;
};

class PrintMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        folder = testing::FreshFolder("print_menu");
        fs::copy_file(fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "info.mdb", folder / "info.mdb");
        setenv("WEDM_PROGRAM_DIR", folder.c_str(), 1);
        TheDatabase().Close();
        drawing = folder / "plate.jq";
        testing::WriteDrawing(drawing, 4);
        // The batch conversion's folders, written before the program's workspace exists.
        fs::create_directories(folder / "old");
        fs::create_directories(folder / "new");
        testing::WriteDrawing(folder / "old" / "a.dxf", 2);
        testing::WriteDrawing(folder / "old" / "B.dxf", 3);
        std::ofstream(folder / "old" / "bad.dxf") << "0\nSECTION\n";
        app = std::make_unique<CJQWedmApp>(drawing.u16string());
        ASSERT_TRUE(app->InitInstance());
        frame = app->MainFrame();
    }
    void TearDown() override {
        SetPrintDialogRunner({});
        SetFolderChooser({});
        frame->close();
    }

    QAction& Entry(int id) {
        QAction* action = frame->Action(id);
        EXPECT_NE(action, nullptr) << id;
        return *action;
    }

    fs::path folder;
    fs::path drawing;
    std::unique_ptr<CJQWedmApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(PrintMenuTest, FileMenuEntriesPrintPreviewSetUpAndConvert) {
    EXPECT_EQ(Entry(57607).text(), QStringLiteral("打印(&P)..."));
    EXPECT_EQ(Entry(57607).shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(Entry(57609).text(), QStringLiteral("打印预览(&V)"));
    EXPECT_EQ(Entry(32797).text(), QStringLiteral("打印页面设置(&M)..."));
    EXPECT_EQ(Entry(32792).text(), QStringLiteral("批转换..."));
    for (int id : {57607, 57609, 32797, 32792}) {
        EXPECT_TRUE(Entry(id).isEnabled()) << id;
    }

    // Print: a cancelled dialog prints nothing; a confirmed one prints the drawing.
    const fs::path pdf = folder / "plate.pdf";
    bool confirm = false;
    SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(pdf));
        return confirm;
    });
    Entry(57607).trigger();
    EXPECT_FALSE(fs::exists(pdf));
    confirm = true;
    Entry(57607).trigger();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_GT(fs::file_size(pdf), 1000u);

    // Preview.
    Robot robot;
    bool previewed = false;
    robot.On(QStringLiteral("printPreview"), [&](QWidget& preview) {
        previewed = true;
        preview.grab().save(Q(folder / "preview.png"));
        qobject_cast<QDialog*>(&preview)->reject();
    });
    Entry(57609).trigger();
    EXPECT_TRUE(previewed);

    // Page set-up: a left margin of 15 mm, kept in the block and in pn3.
    robot.On(QStringLiteral("CDlgPrintSetting"), [this](QWidget& dialog) {
        dialog.findChild<QTabWidget*>(QStringLiteral("2218"))->setCurrentIndex(2);
        QLineEdit* left = dialog.findChild<QLineEdit*>(QStringLiteral("2187"));
        left->selectAll();
        QTest::keyClicks(left, QStringLiteral("15"));
        dialog.grab().save(Q(folder / "page_setup.png"));
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    Entry(32797).trigger();
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(app->printInfo.ll, 15);
    ASSERT_EQ(TheDatabase().OpenSet(u"pn3"), 1);
    EXPECT_EQ(TheDatabase().GetCollect(u"ll").ToLong(), 15);
    TheDatabase().CloseSet();

    // Batch conversion of a folder with an unreadable file, from the folder chooser to the
    // end message.
    const fs::path from = folder / "old";
    const fs::path to = folder / "new";
    std::vector<QString> titles;
    SetFolderChooser([&](QWidget*, const QString& title) {
        titles.push_back(title);
        return titles.size() == 1 ? Q(from) : Q(to);
    });
    QString endMessage;
    robot.On(QStringLiteral("CDlgBat"), [&](QWidget& dialog) {
        robot.On(QStringLiteral("CDlgMsg"), [&](QWidget& box) {
            endMessage = box.findChild<QLabel*>(QStringLiteral("2023"))->text();
            box.findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        dialog.findChild<QComboBox*>(QStringLiteral("1182"))->setCurrentIndex(1);
        dialog.findChild<QComboBox*>(QStringLiteral("1183"))->setCurrentIndex(0);
        dialog.findChild<QPushButton*>(QStringLiteral("1188"))->click();
    });
    Entry(32792).trigger();
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("选择批转换源文件夹"),
                                            QStringLiteral("选择批转换保存目标文件夹")}));
    EXPECT_TRUE(endMessage.startsWith(QStringLiteral("转换结束：已转换 2 个文件，1 个失败")))
        << endMessage.toStdString();
    EXPECT_TRUE(fs::exists(to / "a.JQ"));
    EXPECT_TRUE(fs::exists(to / "B.JQ"));
    EXPECT_FALSE(fs::exists(to / "bad.JQ"));
    // The drawing on screen is the one opened at the start.
    EXPECT_EQ(testing::VisibleLines(frame->View().View().layers), 4);
    EXPECT_EQ(app->settings.modified, 0);
}

constexpr double kPi = std::numbers::pi;

// A drawing to print: its elements on one white layer, or a sample file as shipped.
struct PrintedDrawing {
    const char* name;
    std::function<void(CLayer&)> fill;
    const char* sample = nullptr;
};

void Rectangle(CLayer& layer, double x, double y, double w, double h) {
    NewLine(0, x + w, y, layer.lines, x, y);
    NewLine(0, x + w, y + h, layer.lines, x + w, y);
    NewLine(0, x, y + h, layer.lines, x + w, y + h);
    NewLine(0, x, y, layer.lines, x, y + h);
}

const PrintedDrawing kDrawings[] = {
    {"plate_sample", nullptr, "plate.jq"},
    // As wide as the page: its left and right lines on the page's edges.
    {"wide_rectangle", [](CLayer& l) { Rectangle(l, 0, 0, 100, 50); }},
    // As high as the page's drawing area: its top and bottom lines on the edges.
    {"tall_rectangle_with_a_hole",
     [](CLayer& l) {
         Rectangle(l, 0, 0, 50, 100);
         NewCircle(0, 10, l.circles, 25, 50);
     }},
    {"far_from_the_origin", [](CLayer& l) { Rectangle(l, 10000.1, -5000.3, 100.7, 40.9); }},
    // Circles that make the extents, one on each side.
    {"circles_on_each_side",
     [](CLayer& l) {
         for (const auto& [x, y] : {std::pair{0, 25}, {100, 25}, {50, 0}, {50, 50}}) {
             NewCircle(0, 10, l.circles, x, y);
         }
     }},
    // Half arcs bulging out on each side, higher than wide.
    {"arcs_on_each_side",
     [](CLayer& l) {
         NewArcByAngles(0, 10, kPi / 2, 3 * kPi / 2, l.arcs, 0, 50);
         NewArcByAngles(0, 10, -kPi / 2, kPi / 2, l.arcs, 40, 50);
         NewArcByAngles(0, 10, 0, kPi, l.arcs, 20, 100);
         NewArcByAngles(0, 10, kPi, 2 * kPi, l.arcs, 20, 0);
     }},
};

QImage RenderedPage(const fs::path& pdf, int dpi) {
    const QString stem = Q(pdf.parent_path() / pdf.stem());
    QProcess::execute(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), Q(pdf), stem});
    QImage page(stem + QStringLiteral("-1.png"));
    if (page.isNull()) {
        page.load(stem + QStringLiteral("-01.png"));
    }
    return page;
}

// Any grey of the thin pens' lines, on white paper.
constexpr int kInk = 240;

bool InkNear(const QImage& page, QPointF at) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(static_cast<int>(std::lround(at.x())) + dx,
                           static_cast<int>(std::lround(at.y())) + dy);
            if (page.rect().contains(p) && qGray(page.pixel(p)) < kInk) {
                return true;
            }
        }
    }
    return false;
}

// Points along each shown element of the drawing, by element.
struct ElementPoints {
    std::string what;
    std::vector<QPointF> points;
};

std::vector<ElementPoints> PointsOf(const CLayerList& layers) {
    std::vector<ElementPoints> all;
    const auto arc = [&all](const std::string& what, double r, double a1, double a2, double cx,
                            double cy) {
        ElementPoints e{what, {}};
        for (int i = 0; i <= 16; ++i) {
            const double t = a1 + (a2 - a1) * i / 16;
            e.points.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t));
        }
        all.push_back(e);
    };
    for (const auto& layer : layers) {
        for (const auto& line : layer->lines) {
            ElementPoints e{"line from " + std::to_string(line->x1) + "," +
                                std::to_string(line->y1) + " to " + std::to_string(line->x2) + "," +
                                std::to_string(line->y2),
                            {}};
            for (int i = 0; i <= 16; ++i) {
                e.points.emplace_back(line->x1 + (line->x2 - line->x1) * i / 16,
                                      line->y1 + (line->y2 - line->y1) * i / 16);
            }
            all.push_back(e);
        }
        for (const auto& c : layer->circles) {
            arc("circle at " + std::to_string(c->cx) + "," + std::to_string(c->cy), c->r, 0,
                2 * kPi, c->cx, c->cy);
        }
        for (const auto& a : layer->arcs) {
            arc("arc at " + std::to_string(a->cx) + "," + std::to_string(a->cy), a->r, a->a1, a->a2,
                a->cx, a->cy);
        }
    }
    return all;
}

class PrintedPagesTest : public PrintMenuTest {
  protected:
    // The drawings' files, written before the program starts.
    void SetUp() override {
        drawings = testing::FreshFolder("printed_pages");
        for (const PrintedDrawing& drawing : kDrawings) {
            if (drawing.fill) {
                CLayerList written;
                drawing.fill(*written.AddLayer(u"0", 1, 0xFFFFFF, 0));
                written.SaveDrawingByType(
                    (drawings / (std::string(drawing.name) + ".jq")).u16string());
            }
        }
        PrintMenuTest::SetUp();
    }
    void Activate() {
        watchdog = std::make_unique<testing::ModalWatchdog>();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        frame->View().setFocus();
        QApplication::processEvents();
    }

    fs::path drawings;
    std::unique_ptr<testing::ModalWatchdog> watchdog;
};

// Each drawing opened, printed with Ctrl+P to PDF with the program's print settings, its page
// rendered: ink on every element, its sides on the page's edges included, and none beyond the
// drawing's extents.
TEST_F(PrintedPagesTest, EveryElementUpToTheExtentsIsOnThePage) {
    Activate();
    for (const PrintedDrawing& drawing : kDrawings) {
        SCOPED_TRACE(drawing.name);
        const fs::path file = drawing.sample != nullptr
                                  ? fs::path(JQ_SAMPLES_DIR) / drawing.sample
                                  : drawings / (std::string(drawing.name) + ".jq");
        frame->View().OpenDrawingFile(Q(file));
        ASSERT_EQ(frame->View().View().layers.path, file.u16string());
        CJQWedmView& view = frame->View().View();
        const fs::path pdf = folder / (std::string(drawing.name) + ".pdf");
        SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Q(pdf));
            return true;
        });
        QTest::keyClick(&frame->View(), Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(fs::exists(pdf));
        constexpr int kDpi = 150;
        const QImage page = RenderedPage(pdf, kDpi);
        ASSERT_FALSE(page.isNull());

        // The job's page on the printer the PDF was made for, and where it lies on the sheet.
        QPrinter same(QPrinter::HighResolution);
        same.setOutputFormat(QPrinter::PdfFormat);
        PrintDevice device;
        device.horzRes = same.width();
        device.vertRes = same.height();
        device.pxPerMm = same.logicalDpiY() / 25.4;
        const QPoint sheet = same.pageLayout().paintRectPixels(same.resolution()).topLeft();
        const double toPage = static_cast<double>(kDpi) / same.resolution();
        ViewPrintJob job(view, app->printInfo);
        job.OnPreparePrinting();
        job.OnBeginPrinting(device);
        const auto onPage = [&](QPointF world) {
            return QPointF(
                (sheet.x() + (world.x() - view.originX) * view.scale) * toPage,
                (sheet.y() + view.clientHeight - (world.y() - view.originY) * view.scale) * toPage);
        };
        double minX = 0;
        double minY = 0;
        double maxX = 0;
        double maxY = 0;
        ASSERT_NE(view.layers.GetDrawingExtents(minX, minY, maxX, maxY), 0);
        const QRectF extents = QRectF(onPage({minX, maxY}), onPage({maxX, minY}));
        const CanvasRect area = job.Layout().pageRect;
        const QRectF pageArea((sheet.x() + area.left) * toPage, (sheet.y() + area.top) * toPage,
                              (area.right - area.left) * toPage, (area.bottom - area.top) * toPage);
        int missing = 0;
        for (const ElementPoints& element : PointsOf(view.layers)) {
            int without = 0;
            for (const QPointF& point : element.points) {
                without += InkNear(page, onPage(point)) ? 0 : 1;
            }
            EXPECT_EQ(without, 0) << element.what;
            missing += without;
        }
        job.OnEndPrinting();
        // The drawing fills the page's drawing area across one way: two of its sides lie on
        // the area's edges.
        const bool acrossWidth = std::abs(extents.left() - pageArea.left()) < 1 &&
                                 std::abs(extents.right() - pageArea.right()) < 1;
        const bool acrossHeight = std::abs(extents.top() - pageArea.top()) < 1 &&
                                  std::abs(extents.bottom() - pageArea.bottom()) < 1;
        EXPECT_TRUE(acrossWidth || acrossHeight);
        // No ink beyond the extents (the pen's width aside).
        int beyond = 0;
        const QRectF inked = extents.adjusted(-3, -3, 3, 3);
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                beyond += qGray(page.pixel(x, y)) < kInk && !inked.contains(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(beyond, 0);
        page.save(Q(folder / (std::string(drawing.name) + "_page.png")));
    }
}

// The command line's CTRL label as the pane paints it.
QImage ModifierLabel(CJQTalkPaneWidget& pane) {
    const PaneRect& at = pane.Pane().layout.modifierLabel;
    pane.repaint();
    return pane.grab(QRect(at.x, at.y, at.width, at.height)).toImage();
}

// Ctrl+P with the real print dialog, CTRL let go while the dialog has the keyboard: once the
// dialog is closed neither the command line nor the model holds CTRL. A mouse over the view
// reports the keys held with it.
TEST_F(PrintedPagesTest, CtrlLetGoInThePrintDialogIsNotHeldAfterIt) {
    Activate();
    CJQTalkPaneWidget& pane = frame->TalkPane();
    CJQWedmViewWidget& widget = frame->View();
    // No key of an earlier test is down: the test platform keeps the modifiers of the last
    // key event, which for a key let go is still the key itself.
    QTest::keyRelease(&widget, Qt::Key_Control);
    ASSERT_EQ(pane.Pane().modifierLabel.text, u"");
    const QImage unheld = ModifierLabel(pane);
    QTest::keyPress(&widget, Qt::Key_Control);
    EXPECT_EQ(widget.View().CtrlKeyHeld(), 4);
    EXPECT_TRUE(ModifierLabel(pane) != unheld);

    bool printDialog = false;
    testing::WhenModal([&](QWidget* dialog) {
        printDialog = qobject_cast<QPrintDialog*>(dialog) != nullptr;
        QTest::keyRelease(dialog, Qt::Key_P, Qt::ControlModifier);
        QTest::keyRelease(dialog, Qt::Key_Control);
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    QTest::keyPress(&widget, Qt::Key_P, Qt::ControlModifier);
    testing::LetEventsRun();
    ASSERT_TRUE(printDialog);
    EXPECT_EQ(widget.View().CtrlKeyHeld(), 0);
    EXPECT_EQ(pane.Pane().modifierLabel.text, u"");
    EXPECT_TRUE(ModifierLabel(pane) == unheld);
    frame->grab().save(Q(folder / "after_print_dialog.png"));

    // CTRL held and let go where the view did not see it: the mouse's next move tells.
    QTest::mouseMove(&widget, QPoint(100, 100));
    QMouseEvent held(QEvent::MouseMove, QPointF(120, 100), widget.mapToGlobal(QPointF(120, 100)),
                     Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(&widget, &held);
    EXPECT_EQ(widget.View().CtrlKeyHeld(), 4);
    EXPECT_TRUE(ModifierLabel(pane) != unheld);
    QMouseEvent free(QEvent::MouseMove, QPointF(140, 100), widget.mapToGlobal(QPointF(140, 100)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &free);
    EXPECT_EQ(widget.View().CtrlKeyHeld(), 0);
    EXPECT_TRUE(ModifierLabel(pane) == unheld);
}

// On the screen too: the rectangle's left line a hair left of the view's left edge, as a
// window's rounding may put it, is painted in the first column.
TEST_F(PrintedPagesTest, ScreenPaintsALineAHairOutsideItsEdge) {
    CJQWedmViewWidget& widget = frame->View();
    widget.OpenDrawingFile(Q(drawings / "wide_rectangle.jq"));
    CJQWedmView& view = widget.View();
    view.originX = 1e-12;
    view.farX = (view.clientRect.right - 2) / view.scale + view.originX;
    ASSERT_LT(view.PixelX(0.0), 1);
    widget.repaint();
    const QImage shown = widget.grab().toImage();
    shown.save(Q(folder / "hair_left_on_screen.png"));
    const int top = view.PixelY(50.0);
    const int bottom = view.PixelY(0.0);
    int lit = 0;
    for (int y = top; y <= bottom; ++y) {
        // White, the layer's colour: not the green of the axis through the same column.
        const QColor pixel = shown.pixelColor(0, y);
        lit += pixel.red() > 200 && pixel.blue() > 200 ? 1 : 0;
    }
    EXPECT_GE(lit, (bottom - top) * 9 / 10);
}

}  // namespace
}  // namespace jq
