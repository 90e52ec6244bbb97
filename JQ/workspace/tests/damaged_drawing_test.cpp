// A drawing file cut short, opened in the running program every way a file is opened: from
// File > Open, from the recent files, named on the command line, merged, and converted in a
// batch. What came whole is shown, titled with the path, and the message says the file is
// damaged; a file the reader refuses leaves the drawing on screen as it was. What came whole
// is not the file: Save, New and Exit save it through Save As, and the damaged file is
// replaced only once the operator has said so. A drawing whose records hold values that cannot
// be drawn is whole, in every outside format: what can be drawn is shown and the elements left
// out are counted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "JQ/code/ui/folder_chooser.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/testing/damaged_drawings.h"
#include "JQ/model/testing/damaged_dxf.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "JQ/workspace/batch_dialog.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::AnswerFileDialog;
using testing::AutopPlate;
using testing::GraPlate;
using testing::InkNear;
using testing::LetEventsRun;
using testing::MessageBoxWatch;
using testing::Q;
using testing::YhPlate;

constexpr char kDamaged[] = "文件已损坏，只读入了损坏处之前的内容！";
constexpr char kSaveQuestion[] = "文件未保存，要现在保存吗？";
constexpr char kReplaceQuestion[] = "文件已存在，要覆盖原文件吗？";
constexpr char16_t kTitleEnd[] = u" - JQ线切割编程系统";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The sample plate cut to 60 % of its bytes: its four sides and four mounting holes came whole;
// the bore and the slot did not.
std::string CutPlate() {
    const std::string plate = ReadAll(fs::path(JQ_SAMPLES_DIR) / "plate.jq");
    return plate.substr(0, plate.size() * 6 / 10);
}

// World points of the plate where a picture of what came whole shows ink, and where it must not.
const std::vector<std::pair<double, double>> kKeptInk = {{0, -60},   {0, 60},  {100, 0}, {-100, 0},
                                                         {-80, -45}, {90, 45}, {85, 50}};
const std::vector<std::pair<double, double>> kLostBlank = {{15, -10}, {0, 25}, {0, 35}, {0, 5}};

struct Counts {
    std::size_t lines = 0, circles = 0, arcs = 0;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(const CLayerList& drawing) {
    Counts counts;
    for (const auto& layer : drawing) {
        for (const auto& line : layer->lines) {
            counts.lines += line->hidden == 0 ? 1 : 0;
        }
        for (const auto& circle : layer->circles) {
            counts.circles += circle->hidden == 0 ? 1 : 0;
        }
        for (const auto& arc : layer->arcs) {
            counts.arcs += arc->hidden == 0 ? 1 : 0;
        }
    }
    return counts;
}

// What the window showed while a message box was up.
struct Told {
    QString text;
    QString windowTitle;
    QImage view;
};

class DamagedDrawing : public testing::ProgramFixture {
  protected:
    DamagedDrawing() : ProgramFixture("damaged_") {}

    static fs::path Shots() {
        const fs::path shots =
            fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
        fs::create_directories(shots);
        return shots;
    }

    // Answers every message box with its first button, keeping its text, the window's title and
    // the view's picture of that moment; `shot` names the picture of the window with the box.
    std::unique_ptr<MessageBoxWatch> Boxes(std::vector<Told>& told, const std::string& shot) {
        return std::make_unique<MessageBoxWatch>(
            [this, &told, shot](QWidget* box, const QString& text) {
                LetEventsRun();
                told.push_back({text, frame->windowTitle(), Widget().grab().toImage()});
                if (!shot.empty()) {
                    QImage picture = frame->grab().toImage();
                    QPainter painter(&picture);
                    painter.drawPixmap(box->mapToGlobal(QPoint()) - frame->mapToGlobal(QPoint()),
                                       box->grab());
                    painter.end();
                    picture.save(Q(Shots() / (shot + ".png")));
                }
            });
    }

    // The view's picture shows the plate's elements that came whole and none of the others.
    void ExpectKeptPlate(const QImage& picture) {
        for (const auto& [x, y] : kKeptInk) {
            EXPECT_GT(InkNear(picture, Pixel(x, y)), 0) << x << ", " << y;
        }
        for (const auto& [x, y] : kLostBlank) {
            EXPECT_EQ(InkNear(picture, Pixel(x, y)), 0) << x << ", " << y;
        }
    }

    // `bytes` written to `path` and opened from File > Open: what the message boxes told.
    std::vector<Told> OpenTelling(const fs::path& path, const std::string& bytes,
                                  const std::string& shot) {
        WriteAll(path, bytes);
        std::vector<Told> told;
        auto boxes = Boxes(told, shot);
        ChooseFile(QStringLiteral("打开(&O)..."), path);
        return told;
    }

    // The picture shows ink at each world point of `ink` and none at those of `blank`.
    void ExpectInk(const QImage& picture, const std::vector<std::pair<double, double>>& ink,
                   const std::vector<std::pair<double, double>>& blank) {
        for (const auto& [x, y] : ink) {
            EXPECT_GT(InkNear(picture, Pixel(x, y)), 0) << x << ", " << y;
        }
        for (const auto& [x, y] : blank) {
            EXPECT_EQ(InkNear(picture, Pixel(x, y)), 0) << x << ", " << y;
        }
    }

    // File > the item `text`, each clicked at its pixel, answering the file dialog with `path`.
    void ChooseFile(const QString& text, const fs::path& path) {
        AnswerFileDialog(Q(path));
        ChooseFromMenu(QStringLiteral("文件(&F)"), text);
        LetEventsRun();
    }

    // File > 最近的文件 > the entry of `path`, each clicked at its pixel.
    void ChooseRecent(const fs::path& path) {
        QMenuBar* bar = frame->menuBar();
        QAction* fileTitle = bar->actions().front();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileTitle).center());
        LetEventsRun();
        QMenu* fileMenu = fileTitle->menu();
        ASSERT_TRUE(fileMenu->isVisible());
        auto* recent = frame->findChild<QMenu*>(QStringLiteral("recentFiles"));
        ASSERT_NE(recent, nullptr);
        const QPoint at = fileMenu->actionGeometry(recent->menuAction()).center();
        QTest::mouseMove(fileMenu, at);
        QTest::mouseClick(fileMenu, Qt::LeftButton, {}, at);
        for (int i = 0; i < 100 && !recent->isVisible(); ++i) {
            QTest::qWait(10);
        }
        ASSERT_TRUE(recent->isVisible());
        QAction* entry = nullptr;
        for (QAction* action : recent->actions()) {
            if (action->text().endsWith(Q(path))) {
                entry = action;
            }
        }
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(entry).center());
        LetEventsRun();
    }

    // The drawing is the cut plate, titled with its path, and the box said it is damaged while
    // the window already showed what came whole under that title.
    void ExpectOpenedCutPlate(const fs::path& cut, const std::vector<Told>& told) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text, QString::fromUtf8(kDamaged));
        EXPECT_EQ(told[0].windowTitle, Q(cut) + Q(kTitleEnd));
        ExpectKeptPlate(told[0].view);
        EXPECT_EQ(frame->Document().Title(), Q(cut));
        EXPECT_EQ(frame->windowTitle(), Q(cut) + Q(kTitleEnd));
        EXPECT_EQ(CountsOf(View().layers), (Counts{4, 4, 0}));
        EXPECT_EQ(app->settings.modified, 0);
        EXPECT_EQ(frame->Document().RecentFiles().front(), Q(cut));
        LetEventsRun();
        ExpectKeptPlate(Widget().grab().toImage());
    }

    // How the operator answers a Save As dialog: cancels it; or accepts the name it offers and
    // says no to replacing the file, then cancels; or says yes.
    enum class SaveAs { kCancel, kKeepTheFile, kReplaceTheFile };

    // What a Save As dialog offered.
    struct Offered {
        QString title;
        QString name;
        QStringList listed;
    };

    // Clicks the button `id` of a message box; its text.
    static QString Answer(QWidget* box, int id) {
        auto* text = box->findChild<QLabel*>(QStringLiteral("2023"));
        auto* button = box->findChild<QPushButton*>(QString::number(id));
        if (box->objectName() != QStringLiteral("CDlgMsg") || text == nullptr ||
            button == nullptr || !button->isVisible()) {
            ADD_FAILURE() << "not a message box with button " << id << ": "
                          << testing::DialogTexts(box);
            box->close();
            return {};
        }
        const QString said = text->text();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return said;
    }

    // The window with the modal widgets over it at their places, kept as the picture `name`.
    void Shoot(const std::string& name, std::initializer_list<QWidget*> over) {
        QImage picture = frame->grab().toImage();
        QPainter painter(&picture);
        for (QWidget* widget : over) {
            painter.drawPixmap(widget->mapToGlobal(QPoint()) - frame->mapToGlobal(QPoint()),
                               widget->grab());
        }
        painter.end();
        picture.save(Q(Shots() / (name + ".png")));
    }

    // Runs `act` on the next modal dialog named `name` while this test lives; an answer left
    // over by a failed test leaves the dialogs of the tests after it to their own answers.
    void WhenModal(const QString& name, std::function<void(QWidget*)> act) {
        testing::WhenModal(
            [alive = std::weak_ptr<bool>(alive_), act](QWidget* dialog) {
                if (!alive.expired()) {
                    act(dialog);
                }
            },
            name);
    }

    // Answers the next dialog, which must be the suite's file dialog, as `answer` says, keeping
    // what it offered and what the operator was asked meanwhile; `shot` names its picture.
    void AnswerSaveAs(SaveAs answer, const std::string& shot = {}) {
        WhenModal(QStringLiteral("3000"), [this, answer, shot](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
            auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("3026"));
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("1"));
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("2"));
            if (dialog->objectName() != QStringLiteral("3000") || name == nullptr ||
                list == nullptr || ok == nullptr || cancel == nullptr) {
                ADD_FAILURE() << "not the file dialog: " << testing::DialogTexts(dialog);
                dialog->close();
                return;
            }
            // The folder's files are listed on the side.
            static_cast<void>(
                QTest::qWaitFor([list] { return list->topLevelItemCount() > 0; }, 5000));
            Offered seen{dialog->windowTitle(), name->text(), {}};
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                seen.listed.append(list->topLevelItem(i)->text(0));
            }
            offered.push_back(seen);
            if (!shot.empty()) {
                Shoot(shot, {dialog});
            }
            if (answer != SaveAs::kCancel) {
                WhenModal(QStringLiteral("CDlgMsg"), [this, answer, dialog, shot](QWidget* box) {
                    if (!shot.empty()) {
                        Shoot(shot + "_replace", {dialog, box});
                    }
                    asked.push_back(Answer(
                        box, answer == SaveAs::kReplaceTheFile ? wedm::kIdYes : wedm::kIdNo));
                });
                const std::size_t before = asked.size();
                QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
                // A busy list may put the dialog's answer off to the next turn of its loop.
                static_cast<void>(QTest::qWaitFor(
                    [&] { return asked.size() != before || !dialog->isVisible(); }, 10000));
            }
            if (dialog->isVisible()) {
                QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
            }
        });
    }

    // Answers the next message box with the button `id` and then, when it comes up, the Save As
    // dialog as `answer` says.
    void AnswerBoxThenSaveAs(int id, SaveAs answer) {
        WhenModal(QStringLiteral("CDlgMsg"), [this, id, answer](QWidget* box) {
            if (id == wedm::kIdYes) {
                AnswerSaveAs(answer);
            }
            asked.push_back(Answer(box, id));
        });
    }

    // Ctrl+S on the view, its window active as the operator's keys find it.
    void PressSave() {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        Widget().setFocus();
        LetEventsRun();
        QTest::keyClick(&Widget(), Qt::Key_S, Qt::ControlModifier);
        LetEventsRun();
    }

    // Opens the cut plate from File > Open at the menu's pixels, its damage told and answered.
    void OpenCutPlate(const fs::path& cut) {
        WriteAll(cut, CutPlate());
        std::vector<Told> told;
        {
            auto boxes = Boxes(told, "");
            ChooseFile(QStringLiteral("打开(&O)..."), cut);
        }
        ASSERT_EQ(told.size(), 1u);
        ASSERT_EQ(told[0].text, QString::fromUtf8(kDamaged));
        ASSERT_EQ(frame->Document().Title(), Q(cut));
    }

    // A line drawn into the drawing, which marks it modified.
    void DrawALine() {
        NewLine(View().editStep, 30.0, 0.0, View().currentLayer->lines, -30.0, 0.0);
        View().CommitEditStep();
        ASSERT_NE(app->settings.modified, 0);
    }

    std::vector<Offered> offered;
    std::vector<QString> asked;

  private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

TEST_F(DamagedDrawing, OpenFromTheMenuShowsWhatCameWholeTitledWithThePath) {
    const fs::path cut = folder / "cut plate.jq";
    WriteAll(cut, CutPlate());
    std::vector<Told> told;
    auto boxes = Boxes(told, "damaged_open");
    ChooseFile(QStringLiteral("打开(&O)..."), cut);
    ExpectOpenedCutPlate(cut, told);
}

// The same plate in each outside format (damaged_drawings.h), with elements whose values no
// drawing can hold.

// Each such drawing opened from File > Open: the elements that can be drawn are shown, titled
// with the path, and the box counts those left out, once. Nothing of the file is missing, so
// the read is whole.
TEST_F(DamagedDrawing, OutsideDrawingsTellTheElementsTheyCannotDraw) {
    const auto [yhElements, yhPoints] = YhPlate();
    WriteAll(folder / "plate pair.CRS", yhPoints);
    // Autop and YH files damaged in their structure.
    const auto [cutPointElements, cutPoints] = testing::YhPlateCutPoint();
    WriteAll(folder / "cut point.CRS", cutPoints);
    const auto [cutRecordElements, cutRecordPoints] = testing::YhPlateCutRecord();
    WriteAll(folder / "cut record.CRS", cutRecordPoints);
    const auto [negativeElements, negativePoints] = testing::YhPlateNegativeCircle();
    WriteAll(folder / "negative circle.CRS", negativePoints);
    const struct {
        const char* shot;
        fs::path path;
        std::string bytes;
        const char* told;
    } cases[] = {
        {"dat_values_open", folder / "plate values.dat", AutopPlate(),
         "有3个图元不完整、倾斜或数值无效，未能读入。"},
        // Values that are more than a number are told with them, never read as their front.
        {"dat_partial_values_open", folder / "plate partial values.dat",
         testing::AutopPlatePartialValues(), "有3个图元不完整、倾斜或数值无效，未能读入。"},
        {"crs_pair_values_open", folder / "plate pair.dat", yhElements,
         "有1个图元不完整、倾斜或数值无效，未能读入。"},
        // Autop and YH files damaged in their structure: the records after empty lines are
        // read; a point or a record cut at the end of its file, and a point the .CRS does not
        // hold, are told with the elements that cannot be drawn, never drawn to.
        {"dat_empty_lines_open", folder / "plate empty lines.dat",
         testing::AutopPlateWithEmptyLines(), "有3个图元不完整、倾斜或数值无效，未能读入。"},
        {"crs_cut_point_open", folder / "cut point.dat", cutPointElements,
         "有3个图元不完整、倾斜或数值无效，未能读入。"},
        {"crs_cut_record_open", folder / "cut record.dat", cutRecordElements,
         "有3个图元不完整、倾斜或数值无效，未能读入。"},
        {"gra_values_open", folder / "plate values.gra", GraPlate(),
         "有4个图元不完整、倾斜或数值无效，未能读入。"},
        // Blank lines and records led by blanks end nothing; a line of another kind with no
        // .CRS beside it loses the record after it, told; degenerate circles and arcs and a
        // record without its "=" are told; the UTF-8 mark leads a text drawing like any other.
        {"dat_blank_lines_open", folder / "plate blank lines.dat",
         testing::AutopPlateWithBlankLines(), "有3个图元不完整、倾斜或数值无效，未能读入。"},
        {"dat_gbk_line_open", folder / "plate gbk line.dat",
         testing::AutopPlateThenOtherLine("\xD7\xA2\xCA\xCD"),
         "有4个图元不完整、倾斜或数值无效，未能读入。"},
        {"dat_utf8_line_open", folder / "plate utf8 line.dat",
         testing::AutopPlateThenOtherLine("\xE6\xB3\xA8\xE9\x87\x8A"),
         "有4个图元不完整、倾斜或数值无效，未能读入。"},
        {"dat_other_letter_open", folder / "plate other letter.dat",
         testing::AutopPlateThenOtherLine("X   1=0.00000,0.00000,1.00000,1.00000"),
         "有4个图元不完整、倾斜或数值无效，未能读入。"},
        {"dat_degenerate_open", folder / "plate degenerate.dat", testing::AutopPlateDegenerate(),
         "有7个图元不完整、倾斜或数值无效，未能读入。"},
        {"dat_marked_open", folder / "plate marked.dat", testing::AutopPlateMarked(),
         "有3个图元不完整、倾斜或数值无效，未能读入。"},
        // Two marked files joined: the mark before the second is passed over as the first is.
        {"dat_joined_marked_open", folder / "plate joined marked.dat",
         testing::AutopPlateJoinedMarked(), "有3个图元不完整、倾斜或数值无效，未能读入。"},
        // A UTF-8 and a UTF-16 file joined, each read in its own units; a mark behind blanks
        // passed over; a UTF-16 part without its mark, which nothing can read, told.
        {"dat_joined_utf16_open", folder / "plate joined utf16.dat",
         testing::AutopPlateJoinedUtf16(), "有3个图元不完整、倾斜或数值无效，未能读入。"},
        {"dat_mark_behind_blanks_open", folder / "plate mark behind blanks.dat",
         testing::AutopPlateMarkBehindBlanks(), "有3个图元不完整、倾斜或数值无效，未能读入。"},
        {"dat_unmarked_utf16_open", folder / "plate unmarked utf16.dat",
         testing::AutopPlateThenUnmarkedUtf16(), "有4个图元不完整、倾斜或数值无效，未能读入。"},
        {"crs_negative_circle_open", folder / "negative circle.dat", negativeElements,
         "有2个图元不完整、倾斜或数值无效，未能读入。"},
        // A circle or arc of no radius is told; a point count the records do not bear out is
        // told once and the points read where the records say they lie.
        {"gra_degenerate_open", folder / "plate degenerate.gra", testing::GraPlateDegenerate(),
         "有6个图元不完整、倾斜或数值无效，未能读入。"},
        {"gra_more_points_open", folder / "plate more points.gra", testing::GraPlateMiscounted(9),
         "有5个图元不完整、倾斜或数值无效，未能读入。"},
        {"gra_fewer_points_open", folder / "plate fewer points.gra", testing::GraPlateMiscounted(3),
         "有5个图元不完整、倾斜或数值无效，未能读入。"},
        // An outline with a vertex missing its y and a line missing its end's y beside a group
        // that came twice: told, never drawn across the middle.
        {"dxf_missing_groups_open", folder / "plate missing groups.dxf",
         testing::DxfPlateMissingGroups(), "有2个图元不完整、倾斜或数值无效，未能读入。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        const std::vector<Told> told = OpenTelling(c.path, c.bytes, c.shot);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text, QString::fromUtf8(c.told));
        EXPECT_EQ(told[0].windowTitle, Q(c.path) + Q(kTitleEnd));
        EXPECT_EQ(frame->Document().Title(), Q(c.path));
        EXPECT_FALSE(frame->Document().partialRead);
        EXPECT_EQ(app->settings.modified, 0);
        EXPECT_EQ(CountsOf(View().layers), (Counts{4, 1, 1}));
        LetEventsRun();
        // The frame's sides, the circle and the arc; nothing along the line through the middle.
        for (const QImage& picture : {told[0].view, Widget().grab().toImage()}) {
            ExpectInk(picture,
                      {{0, -60}, {100, 0}, {0, 60}, {-100, 0}, {-25, 0}, {0, 25}, {57.07, 7.07}},
                      {{-60, 0}, {0, 0}, {80, 0}, {40, -5}});
        }
    }
}

// A PM-A95 drawing whose lines name points it does not hold, opened from File > Open: each such
// line is told with the others left out, never drawn to another point, and what follows it is
// drawn: the frame's sides, the circle and the arc, or without a point table the circle and the
// arc alone. Likewise code read as a drawing: a line that begins as a record but cannot be read
// is told and the code goes on from where the last record ended, and the UTF-8 mark before the
// code leaves its first record whole; and a native circle too small to cut is told.
TEST_F(DamagedDrawing, EachFormatTellsWhatItCannotReadAndDrawsWhatFollows) {
    using Points = std::vector<std::pair<double, double>>;
    const struct {
        const char* shot;
        fs::path path;
        std::string bytes;
        const char* told;
        Counts drawn;
        Points ink, blank;
    } cases[] = {
        {"gra_missing_points_open",
         folder / "missing points.gra",
         testing::GraMissingPoints(),
         "有1个图元不完整、倾斜或数值无效，未能读入。",
         Counts{4, 1, 1},
         {{0, -60}, {100, 0}, {0, 60}, {-100, 0}, {-25, 0}, {0, 25}, {57.07, 7.07}},
         // Along the line from (100, -60) to the last point, (-100, 60).
         {{0, 0}, {50, -30}, {-50, 30}}},
        {"gra_without_points_open",
         folder / "without points.gra",
         testing::GraWithoutPoints(),
         "有4个图元不完整、倾斜或数值无效，未能读入。",
         Counts{0, 1, 1},
         {{-25, 0}, {0, 25}, {0, -25}, {57.07, 7.07}},
         {{0, 0}, {40, -20}, {-10, 10}}},
        {"code_unreadable_open",
         folder / "unreadable.3b",
         testing::Code3BUnreadableRecords(),
         "有3个图元不完整、倾斜或数值无效，未能读入。",
         Counts{3, 0, 0},
         {{5, 0}, {10, 5}, {5, 10}},
         // The square's left side is no record's, and the code did not wander off it.
         {{0, 5}, {5, 5}}},
        // Characters between a record's numbers and its G: each such record is told, never
        // read from the digits before them, and the code goes on from the last read record.
        {"code_stray_characters_open",
         folder / "stray characters.3b",
         testing::Code3BStrayCharacters(),
         "有3个图元不完整、倾斜或数值无效，未能读入。",
         Counts{3, 0, 0},
         {{5, 0}, {10, 5}, {5, 10}},
         {{0, 5}, {5, 5}}},
        // An element count of three before six records: the three after them are told.
        {"gra_undercounted_open",
         folder / "undercounted.gra",
         testing::GraFrameUndercounted(3),
         "有3个图元不完整、倾斜或数值无效，未能读入。",
         Counts{3, 0, 0},
         {{0, -60}, {100, 0}, {0, 60}},
         {{-100, 0}, {-25, 0}, {57.07, 7.07}}},
        {"code_marked_open",
         folder / "marked.3b",
         testing::Code3BPlateMarked(),
         "有1个图元不完整、倾斜或数值无效，未能读入。",
         Counts{1, 0, 1},
         {{5, 0}},
         {}},
        // The eleven elements between two sections of a damaged name: the line through the
        // middle in each is told, never drawn.
        {"dxf_damaged_section_name_open",
         folder / "damaged section name.dxf",
         testing::DxfBesideSectionsOfADamagedName(),
         "有2个图元不完整、倾斜或数值无效，未能读入。",
         Counts{9, 1, 1},
         {{0, -60}, {100, 0}, {0, 60}, {-100, 0}},
         {{-60, 0}, {80, 0}}},
        {"native_tiny_circle_open",
         folder / "tiny circle.jq",
         testing::TinyCircleDrawing(),
         "有1个图元不完整、倾斜或数值无效，未能读入。",
         Counts{1, 1, 0},
         {{-5, 0}, {0, 5}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        const std::vector<Told> told = OpenTelling(c.path, c.bytes, c.shot);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text, QString::fromUtf8(c.told));
        EXPECT_EQ(frame->Document().Title(), Q(c.path));
        EXPECT_FALSE(frame->Document().partialRead);
        EXPECT_EQ(CountsOf(View().layers), c.drawn);
        LetEventsRun();
        for (const QImage& picture : {told[0].view, Widget().grab().toImage()}) {
            ExpectInk(picture, c.ink, c.blank);
        }
    }
}

// A DXF drawing seen from below and with bulges, opened from File > Open: the mirrored arc and
// circle and the polylines' sides are drawn; the arc too small to draw, the polyline whose bulge
// puts its centre beyond any drawing and the circle of no drawable extrusion are told together.
TEST_F(DamagedDrawing, ADxfDrawingSeenFromBelowTellsWhatItCannotDraw) {
    const fs::path path = folder / "mirrored.dxf";
    const std::vector<Told> told =
        OpenTelling(path, testing::DxfMirroredAndBulged(), "dxf_mirrored_open");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, QString::fromUtf8("有3个图元不完整、倾斜或数值无效，未能读入。"));
    EXPECT_EQ(frame->Document().Title(), Q(path));
    EXPECT_EQ(CountsOf(View().layers), (Counts{2, 1, 4}));
    LetEventsRun();
    for (const QImage& picture : {told[0].view, Widget().grab().toImage()}) {
        // The arc about (-30, 5) from 80 to 170 degrees, the circle about (-5, -5), the half
        // circle below the square's first side, its right side; nothing where the circle about
        // the origin would be.
        ExpectInk(picture, {{-35.74, 13.19}, {-1, -5}, {5, -5}, {10, 5}}, {{-5, 0}, {0, -5}});
    }
}

// A DXF drawing naming kinds no reader reads by words of 600,000 letters, opened from File >
// Open: the box tells the kinds by their beginnings and fits the screen, its OK on it; the
// eleven elements are drawn.
TEST_F(DamagedDrawing, LongKindNamesAreToldInABoxThatFitsTheScreen) {
    const fs::path path = folder / "long kinds.dxf";
    WriteAll(path, testing::DxfLongKindNames());
    std::vector<QRect> boxes;
    std::vector<QRect> oks;
    std::vector<QString> texts;
    QRect screen;
    {
        auto watch = std::make_unique<MessageBoxWatch>([&](QWidget* box, const QString& text) {
            LetEventsRun();
            boxes.push_back(box->frameGeometry());
            auto* ok = box->findChild<QPushButton*>(QStringLiteral("1"));
            oks.push_back(QRect(ok->mapToGlobal(QPoint()), ok->size()));
            texts.push_back(text);
            screen = box->screen()->availableGeometry();
        });
        ChooseFile(QStringLiteral("打开(&O)..."), path);
    }
    ASSERT_EQ(texts.size(), 1u);
    const QString w32(32, QLatin1Char('W'));
    EXPECT_EQ(texts[0], QStringLiteral("以下图元未读入：\n") + w32 + QStringLiteral("...  2个"));
    EXPECT_LE(boxes[0].width(), screen.width());
    EXPECT_TRUE(screen.contains(oks[0])) << oks[0].x() << " " << oks[0].width();
    EXPECT_EQ(CountsOf(View().layers), (Counts{9, 1, 1}));
}

TEST_F(DamagedDrawing, OpenFromTheRecentFilesShowsWhatCameWhole) {
    const fs::path part = folder / "part.jq";
    const fs::path other = folder / "other.jq";
    fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", part);
    testing::WriteDrawing(other, 3);
    app->settings.modified = 0;
    Widget().OpenDrawingFile(Q(part));
    Widget().OpenDrawingFile(Q(other));
    ASSERT_EQ(frame->Document().Title(), Q(other));
    // The part is damaged since it was last opened.
    WriteAll(part, CutPlate());
    std::vector<Told> told;
    auto boxes = Boxes(told, "damaged_recent");
    ChooseRecent(part);
    ExpectOpenedCutPlate(part, told);
}

// Ctrl+S after a partial read goes to Save As, which offers the damaged file's folder and
// name; the file keeps its bytes while the operator cancels or says no to replacing it, and
// is replaced once he says yes. From then on the drawing is the file and saves at once.
TEST_F(DamagedDrawing, SaveAfterAPartialReadReplacesTheFileOnlyWithTheOperatorsWord) {
    const fs::path cut = folder / "cut plate.jq";
    OpenCutPlate(cut);
    const std::string damaged = ReadAll(cut);

    AnswerSaveAs(SaveAs::kCancel, "damaged_save_as");
    PressSave();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].title, QStringLiteral("另存为"));
    EXPECT_EQ(offered[0].name, QStringLiteral("cut plate"));
    EXPECT_EQ(offered[0].listed, QStringList({QStringLiteral("cut plate.jq")}));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ReadAll(cut), damaged);

    AnswerSaveAs(SaveAs::kKeepTheFile, "damaged_save");
    PressSave();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1].name, QStringLiteral("cut plate"));
    EXPECT_EQ(asked, std::vector<QString>({QString::fromUtf8(kReplaceQuestion)}));
    EXPECT_EQ(ReadAll(cut), damaged);
    EXPECT_EQ(frame->Document().Title(), Q(cut));

    AnswerSaveAs(SaveAs::kReplaceTheFile);
    PressSave();
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(ReadAll(cut), damaged);
    CLayerList saved;
    EXPECT_EQ(saved.OpenDrawingByType(cut.u16string(), saved.AddLayer(u"0", 1, 0xFFFFFF, 0)),
              FileRead::kWhole);
    EXPECT_EQ(CountsOf(saved), (Counts{4, 4, 0}));
    EXPECT_EQ(frame->Document().Title(), Q(cut));

    // Saved once, the drawing is the file: Ctrl+S writes it without a dialog.
    DrawALine();
    PressSave();
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_EQ(app->settings.modified, 0);
    CLayerList again;
    again.OpenDrawingByType(cut.u16string(), again.AddLayer(u"0", 1, 0xFFFFFF, 0));
    EXPECT_EQ(CountsOf(again), (Counts{5, 4, 0}));
}

// A whole file saves over itself at once, as ever, also when a damaged one was open before it.
TEST_F(DamagedDrawing, SaveAfterAWholeReadWritesTheFileAtOnce) {
    OpenCutPlate(folder / "cut plate.jq");
    const fs::path whole = folder / "plate.jq";
    fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", whole);
    ChooseFile(QStringLiteral("打开(&O)..."), whole);
    ASSERT_EQ(frame->Document().Title(), Q(whole));
    DrawALine();
    PressSave();
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(app->settings.modified, 0);
    CLayerList saved;
    saved.OpenDrawingByType(whole.u16string(), saved.AddLayer(u"0", 1, 0xFFFFFF, 0));
    EXPECT_EQ(CountsOf(saved), (Counts{5, 5, 4}));
}

// New and Exit from the File menu over a modified partial read: "yes" to saving goes to Save
// As; cancelled there, the drawing and the window stay and the damaged file keeps its bytes.
// Said yes to replacing it, Exit saves and the window goes.
TEST_F(DamagedDrawing, NewAndExitAfterAPartialReadSaveThroughSaveAs) {
    const fs::path cut = folder / "cut plate.jq";
    OpenCutPlate(cut);
    const std::string damaged = ReadAll(cut);
    DrawALine();

    AnswerBoxThenSaveAs(wedm::kIdYes, SaveAs::kCancel);
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("新建(&N)"));
    EXPECT_EQ(asked, std::vector<QString>({QString::fromUtf8(kSaveQuestion)}));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].name, QStringLiteral("cut plate"));
    EXPECT_EQ(CountsOf(View().layers), (Counts{5, 4, 0}));
    EXPECT_EQ(frame->Document().Title(), Q(cut));
    EXPECT_EQ(ReadAll(cut), damaged);

    AnswerBoxThenSaveAs(wedm::kIdYes, SaveAs::kKeepTheFile);
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("退出(&X)"));
    EXPECT_EQ(asked, std::vector<QString>({QString::fromUtf8(kSaveQuestion),
                                           QString::fromUtf8(kSaveQuestion),
                                           QString::fromUtf8(kReplaceQuestion)}));
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(ReadAll(cut), damaged);

    AnswerBoxThenSaveAs(wedm::kIdYes, SaveAs::kReplaceTheFile);
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("退出(&X)"));
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_FALSE(frame->isVisible());
    CLayerList saved;
    saved.OpenDrawingByType(cut.u16string(), saved.AddLayer(u"0", 1, 0xFFFFFF, 0));
    EXPECT_EQ(CountsOf(saved), (Counts{5, 4, 0}));
}

// Started on the cut file as main starts the program on its command line: the drawing is read
// while the window is built, shown, and then told as damaged.
TEST_F(DamagedDrawing, NamedOnTheCommandLineShowsWhatCameWhole) {
    frame->close();
    frame = nullptr;
    app.reset();
    PrepareFolder();
    const fs::path cut = folder / "cut plate.jq";
    WriteAll(cut, CutPlate());
    std::vector<Told> told;
    auto boxes = std::make_unique<MessageBoxWatch>([&](QWidget*, const QString& text) {
        LetEventsRun();
        CMainFrame* shown = app->MainFrame();
        told.push_back({text, shown->windowTitle(), shown->View().grab().toImage()});
    });
    app = std::make_unique<CJQWedmApp>(cut.u16string());
    ASSERT_TRUE(app->InitInstance());
    frame = app->MainFrame();
    LetEventsRun();
    ExpectOpenedCutPlate(cut, told);
}

// A YH drawing beside another spelling of its name, both beside one .CRS, opened from File >
// Open: the records of the file chosen are drawn, the frame of y.dat or the diagonal of y.DAT.
TEST_F(DamagedDrawing, AYhDrawingIsReadFromTheElementFileChosen) {
    WriteAll(folder / "y.CRS", testing::YhPoints({{-100, -60}, {100, -60}, {100, 60}, {-100, 60}}));
    testing::LittleEndianWriter frame4;
    for (std::uint16_t i = 0; i < 4; ++i) {
        testing::YhRecord(frame4, 0, {0, 0, 0, 0, 0},
                          {{i, static_cast<std::uint16_t>((i + 1) % 4)}});
    }
    testing::LittleEndianWriter diagonal;
    testing::YhRecord(diagonal, 0, {0, 0, 0, 0, 0}, {{0, 2}});
    WriteAll(folder / "y.dat", testing::BytesOf(frame4));
    WriteAll(folder / "y.DAT", testing::BytesOf(diagonal));
    const std::vector<std::pair<double, double>> sides = {{0, -60}, {100, 0}, {0, 60}, {-100, 0}};
    const std::vector<std::pair<double, double>> across = {{50, 30}, {-50, -30}};
    for (const auto& [name, lines, ink, blank] :
         {std::tuple{"y.dat", 4u, sides, across}, std::tuple{"y.DAT", 1u, across, sides}}) {
        SCOPED_TRACE(name);
        std::vector<Told> told;
        auto boxes = Boxes(told, "");
        ChooseFile(QStringLiteral("打开(&O)..."), folder / name);
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(frame->Document().Title(), Q(folder / name));
        EXPECT_EQ(CountsOf(View().layers), (Counts{lines, 0, 0}));
        LetEventsRun();
        ExpectInk(Widget().grab().toImage(), ink, blank);
    }
}

// Files the readers refuse, opened over a drawing: the box says why and the drawing, its title
// and its picture stay as they were.
TEST_F(DamagedDrawing, ARefusedFileLeavesTheDrawingOnScreenAsItWas) {
    const fs::path shown = folder / "plate.jq";
    fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", shown);
    ChooseFile(QStringLiteral("打开(&O)..."), shown);
    ASSERT_EQ(frame->Document().Title(), Q(shown));
    const Counts whole = CountsOf(View().layers);
    ASSERT_EQ(whole, (Counts{4, 5, 4}));
    LetEventsRun();
    const QImage before = Widget().grab().toImage();

    struct Case {
        const char* name;
        std::string bytes;
        const char* told;
    };
    const char binary[] = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\0\n";
    const Case cases[] = {
        {"future.jq", "JQ9" + std::string(40, '\0'), "无法识别的JQ高版本文件格式"},
        {"binary.dxf", std::string(binary, sizeof binary - 1), "文件不是文本格式的DXF文件"},
        {"short.gra", "GRA", "文件格式错误，无法读取！"},
        {"notes.txt", "L 1=0,0,1,1\r\n", "未知格式图形文件！"},
        {"damaged section.dxf", testing::DxfDamagedSectionWord(),
         "文件中找不到图元段（ENTITIES），未读入任何内容！"},
        // A YH element file whose bytes hold a line led by C, without its point file.
        {"lonely.dat", testing::YhPlate().first + "\r\nC 1=0,0,5\r\n",
         "缺少点文件“lonely.CRS”，未读入任何内容！"},
        // One whose point file is a folder.
        {"taken.dat", testing::YhPlate().first, "无法打开文件！"},
    };
    fs::create_directory(folder / "taken.CRS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        WriteAll(file, c.bytes);
        std::vector<Told> told;
        auto boxes = Boxes(told, "");
        if (fs::path(c.name).extension() == ".txt") {
            // The file dialog lists drawings only: such a name comes from the recent files.
            Widget().OpenDrawingFile(Q(file));
        } else {
            ChooseFile(QStringLiteral("打开(&O)..."), file);
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].text.startsWith(QString::fromUtf8(c.told)))
            << told[0].text.toStdString();
        EXPECT_EQ(frame->Document().Title(), Q(shown));
        EXPECT_EQ(frame->windowTitle(), Q(shown) + Q(kTitleEnd));
        EXPECT_EQ(CountsOf(View().layers), whole);
        LetEventsRun();
        EXPECT_EQ(Widget().grab().toImage(), before);
    }
}

// An empty native file holds nothing to refuse: it opens as an empty drawing under its name.
TEST_F(DamagedDrawing, AnEmptyNativeFileOpensAsAnEmptyDrawing) {
    const fs::path shown = folder / "plate.jq";
    fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", shown);
    Widget().OpenDrawingFile(Q(shown));
    ASSERT_EQ(CountsOf(View().layers), (Counts{4, 5, 4}));
    const fs::path empty = folder / "new part.jq";
    WriteAll(empty, "");
    std::vector<Told> told;
    auto boxes = Boxes(told, "");
    ChooseFile(QStringLiteral("打开(&O)..."), empty);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(frame->Document().Title(), Q(empty));
    EXPECT_EQ(CountsOf(View().layers), (Counts{}));
}

// Merged into a drawing: what came whole joins it as one step that one undo takes back, shown
// when the box says the file is damaged; a refused file changes nothing.
TEST_F(DamagedDrawing, MergeKeepsWhatCameWholeAndARefusalChangesNothing) {
    const fs::path shown = folder / "shown.jq";
    testing::WriteDrawing(shown, 2);  // lines at y = 0 and 10 from x = 0 to 50, a circle
    app->settings.modified = 0;
    Widget().OpenDrawingFile(Q(shown));
    const Counts before = CountsOf(View().layers);
    const fs::path cut = folder / "cut plate.jq";
    WriteAll(cut, CutPlate());

    std::vector<Told> told;
    {
        auto boxes = Boxes(told, "damaged_merge");
        ChooseFile(QStringLiteral("并入文件..."), cut);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, QString::fromUtf8(kDamaged));
    ExpectKeptPlate(told[0].view);
    EXPECT_EQ(CountsOf(View().layers), (Counts{before.lines + 4, before.circles + 4, 0}));
    EXPECT_EQ(frame->Document().Title(), Q(shown));
    View().OnUndo();
    EXPECT_EQ(CountsOf(View().layers), before);
    View().OnRedo();
    LetEventsRun();
    const QImage merged = Widget().grab().toImage();

    const fs::path future = folder / "future.jq";
    WriteAll(future, "JQ9" + std::string(40, '\0'));
    told.clear();
    {
        auto boxes = Boxes(told, "");
        ChooseFile(QStringLiteral("并入文件..."), future);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].text.startsWith(QStringLiteral("无法识别的JQ高版本文件格式")));
    EXPECT_EQ(CountsOf(View().layers), (Counts{before.lines + 4, before.circles + 4, 0}));
    LetEventsRun();
    EXPECT_EQ(Widget().grab().toImage(), merged);
    // The merge before is still the step that undo takes back.
    View().OnUndo();
    EXPECT_EQ(CountsOf(View().layers), before);
}

// The batch conversion from its menu item: the cut file is converted as read and named in the
// end message, the refused one is reported, and the drawing on screen is not touched.
TEST_F(DamagedDrawing, BatchConvertsADamagedSourceAsReadAndNamesIt) {
    const fs::path source = folder / "源图";
    const fs::path target = folder / "target";
    fs::create_directories(source);
    fs::create_directories(target);
    fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", source / "whole.jq");
    WriteAll(source / "cut.jq", CutPlate());
    WriteAll(source / "future.jq", "JQ9" + std::string(40, '\0'));
    testing::WriteDrawing(folder / "shown.jq", 2);
    app->settings.modified = 0;
    Widget().OpenDrawingFile(Q(folder / "shown.jq"));
    const Counts shown = CountsOf(View().layers);

    SetFolderChooser([&](QWidget*, const QString&) { return Q(source); });
    std::vector<QString> ended;
    testing::WhenModal([&](QWidget* dialog) {
        ASSERT_EQ(dialog->windowTitle(), QStringLiteral("批转换"));
        // JQ to DXF, as the dialog starts.
        EXPECT_EQ(
            dialog->findChild<QComboBox*>(QString::number(CDlgBat::kIdSourceType))->currentIndex(),
            0);
        EXPECT_EQ(
            dialog->findChild<QComboBox*>(QString::number(CDlgBat::kIdTargetType))->currentIndex(),
            1);
        auto* folderEdit = dialog->findChild<QLineEdit*>(QString::number(CDlgBat::kIdTargetFolder));
        QTest::mouseClick(folderEdit, Qt::LeftButton, {}, folderEdit->rect().center());
        QTest::keyClicks(folderEdit, Q(target));
        auto boxes = std::make_unique<MessageBoxWatch>([&](QWidget* box, const QString& text) {
            ended.push_back(text);
            box->grab().save(Q(Shots() / "damaged_batch_end.png"));
        });
        auto* all = dialog->findChild<QPushButton*>(QString::number(CDlgBat::kIdConvertAll));
        QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
        for (int i = 0; i < 200 && ended.empty(); ++i) {
            QTest::qWait(10);
        }
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("批转换..."));
    SetFolderChooser({});

    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], QStringLiteral("转换结束：已转换 2 个文件，1 个失败。\n"
                                       "future.jq: 无法识别的JQ高版本文件格式,请改用更高版本的JQ"
                                       "再尝试打开!\n"
                                       "1 个源文件已损坏，只转换了损坏处之前的内容：\ncut.jq"));
    EXPECT_FALSE(fs::exists(target / "future.DXF"));
    CLayerList converted;
    EXPECT_EQ(converted.OpenDrawingByType((target / "cut.DXF").u16string(),
                                          converted.AddLayer(u"0", 1, 0xFFFFFF, 0)),
              FileRead::kWhole);
    EXPECT_EQ(CountsOf(converted), (Counts{4, 4, 0}));
    CLayerList whole;
    whole.OpenDrawingByType((target / "whole.DXF").u16string(),
                            whole.AddLayer(u"0", 1, 0xFFFFFF, 0));
    EXPECT_EQ(CountsOf(whole), (Counts{4, 5, 4}));
    EXPECT_EQ(CountsOf(View().layers), shown);
    EXPECT_EQ(frame->Document().Title(), Q(folder / "shown.jq"));
}

}  // namespace
}  // namespace jq
