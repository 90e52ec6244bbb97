// What the settings dialog stores holds at once, in the program as it starts: a value of each
// kind typed, chosen or clicked on its page of "系统设置" (opened from its menu) and OK, then
// the command that uses it, run from its menu, key or button, works with the new value, where
// the same command before the change worked with the old one. No restart in between.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "JQ/code/ui/code_options.h"
#include "JQ/code/ui/code_setting.h"
#include "JQ/code/ui/code_view.h"
#include "JQ/code/ui/system_setting.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/code_handoff_command.h"
#include "JQ/workspace/engine/commands/edit_commands.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/frame_style.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/screen_menu_pane.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "platform/folders.h"
#include "platform/qt/testing/folder_browser_driver.h"
#include "wedm/code_handoff.h"
#include "wedm/notifier.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;
using testing::WhenModal;

// Pages of the settings dialog, as its tabs.
constexpr int kGeneralPage = 0;
constexpr int kCodePage = 1;
constexpr int kMenuPage = 2;

std::string TextOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
T* Field(QWidget* page, int id) {
    T* field = page->findChild<T*>(QString::number(id));
    EXPECT_NE(field, nullptr) << id;
    return field;
}

void ClickAt(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(widget, button, Qt::NoModifier, at);
}
void ClickMiddle(QWidget* widget) {
    ClickAt(widget, widget->rect().center());
}

// A check box or radio button clicked on its box, wherever its row ends.
void ClickBox(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const QRect box = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    ClickAt(button, box.center());
}

// ---- what the operator does on a page ----

using Entry = std::function<void(QWidget* page)>;

// Clicks into the edit, takes its whole text and types the new one.
Entry Type(int id, QString text) {
    return [id, text](QWidget* page) {
        auto* edit = Field<QLineEdit>(page, id);
        ClickMiddle(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        EXPECT_EQ(edit->text(), text) << id;
    };
}

// Clicks at the end of the edit's text, takes its last character and types over it.
Entry TypeOverLast(int id, QString character, QString result) {
    return [id, character, result](QWidget* page) {
        auto* edit = Field<QLineEdit>(page, id);
        ClickMiddle(edit);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClicks(edit, character);
        EXPECT_EQ(edit->text(), result) << id;
    };
}

Entry Click(int id) {
    return [id](QWidget* page) {
        auto* box = Field<QAbstractButton>(page, id);
        const bool checked = box->isChecked();
        ClickBox(box);
        EXPECT_NE(box->isChecked(), checked) << id;
    };
}

// Opens the combo box's list and clicks its entry.
Entry ChooseEntry(int id, int entry) {
    return [id, entry](QWidget* page) {
        auto* combo = Field<QComboBox>(page, id);
        ClickMiddle(combo);
        LetEventsRun();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible()) << id;
        // The list takes no click as quick as a double click after it opened.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        ClickAt(list->viewport(), list->visualRect(list->model()->index(entry, 0)).center());
        LetEventsRun();
        EXPECT_EQ(combo->currentIndex(), entry) << id;
    };
}

// Takes the slider's handle with a click and moves it by a key.
Entry SlideByKey(int id, Qt::Key key) {
    return [id, key](QWidget* page) {
        auto* slider = Field<QSlider>(page, id);
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                             QStyle::SC_SliderHandle, slider);
        ClickAt(slider, handle.center());
        QTest::keyClick(slider, key);
    };
}

// Clicks the row of a list, then the button.
Entry ClickRowThen(int list, int row, int button) {
    return [list, row, button](QWidget* page) {
        auto* items = Field<QListWidget>(page, list);
        ClickAt(items->viewport(), items->visualItemRect(items->item(row)).center());
        ClickMiddle(Field<QWidget>(page, button));
    };
}

// The folder of the program's test, where it keeps what it writes.
fs::path ProgramFolder() {
    return std::getenv("WEDM_PROGRAM_DIR");
}

// "..." of the default code folder, and the folder, in the program's folder, clicked in the
// chooser's tree: the chooser opens at the desktop and its status line follows the selection.
Entry ChooseFolder(std::string name) {
    return [name](QWidget* page) {
        const fs::path folder = ProgramFolder() / name;
        fs::create_directories(folder);
        WhenModal([folder](QWidget* dialog) {
            const wedm::testing::FolderBrowserParts chooser =
                wedm::testing::PartsOfFolderBrowser(dialog);
            if (!chooser.Complete()) {
                ADD_FAILURE() << "not the folder chooser: " << testing::DialogTexts(dialog);
                dialog->close();
                return;
            }
            EXPECT_EQ(chooser.title->text(), QStringLiteral("设置代码保存默认文件夹"));
            EXPECT_EQ(chooser.status->text(), wedm::DesktopFolder());
            EXPECT_TRUE(wedm::testing::ClickFolderRow(chooser, Q(folder)));
            EXPECT_EQ(chooser.status->text(), Q(folder));
            ClickMiddle(chooser.ok);
        });
        ClickMiddle(Field<QWidget>(page, CCodeSetting::kIdcBrowseFolder));
        EXPECT_EQ(Field<QLineEdit>(page, CCodeSetting::kIdcDefaultFolder)->text(), Q(folder));
    };
}

class SettingsTakeEffect;

struct Case {
    const char* name;
    int page;
    std::vector<Entry> entries;
    // Runs the command and checks that it used the old value (false) or the new one (true).
    void (SettingsTakeEffect::*use)(bool changed);
};

class SettingsTakeEffect : public testing::ProgramFixture,
                           public ::testing::WithParamInterface<Case> {
  protected:
    SettingsTakeEffect() : ProgramFixture("settings_take_effect_") {}

    void SetUp() override {
        ProgramFixture::SetUp();
        frame->resize(1024, 720);
        LetEventsRun();
    }

  public:
    // ---- the operator's ways into the program ----

    // "系统设置" from its menu: the page's tab clicked, the entries made, OK clicked.
    void ChangeSettings(int page, const std::vector<Entry>& entries) {
        OnSettingsPage(page, [&](QWidget* dialog, QWidget* shown, QPushButton* ok) {
            for (const Entry& entry : entries) {
                entry(shown);
            }
            dialog->grab().save(Q(folder / ("settings_page_" + std::to_string(page) + ".png")));
            ClickMiddle(ok);
        });
    }

    // "系统设置" from its menu and the page's tab clicked; `work` gets the dialog, the page and
    // the OK button and must close the dialog.
    void OnSettingsPage(int page,
                        const std::function<void(QWidget*, QWidget*, QPushButton*)>& work) {
        bool answered = false;
        WhenModal([&](QWidget* dialog) {
            answered = true;
            auto* tabs = dialog->findChild<QTabWidget*>(QString::number(CSetting::kIdcTab));
            auto* ok = dialog->findChild<QPushButton*>(QString::number(CSetting::kIdOk));
            if (dialog->objectName() != QString::number(CSetting::kIdd) || tabs == nullptr ||
                ok == nullptr) {
                ADD_FAILURE() << "not the settings dialog: " << testing::DialogTexts(dialog);
                dialog->close();
                return;
            }
            QTabBar* bar = tabs->tabBar();
            ClickAt(bar, bar->tabRect(page).center());
            EXPECT_EQ(tabs->currentIndex(), page);
            work(dialog, tabs->widget(page), ok);
        });
        FromMenu(frame_command::kSettings);
        ASSERT_TRUE(answered);
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog stayed open";
    }

    void DrawLine(const char* from, const char* to) {
        Choose(command_id::kTwoPointLine);
        Type(from);
        Type(to);
        Press(Qt::Key_Escape);
    }

    // The job's code, as a loaded code file gives it: a line along +X of 10 mm, a pause and
    // a counter-clockwise quarter arc of radius 20 from the positive X axis.
    void MakeJob() {
        CBCodeList& code = View().codeList;
        code.DropCodeForLoad();
        code.CodeType = wedm::code_kind::k3B;
        ASSERT_NE(code.AddCode(10000, 0, 10000, u'X', wedm::SegmentKind('L', 1)), nullptr);
        ASSERT_NE(code.AddPause(0), nullptr);
        ASSERT_NE(code.AddCode(20000, 0, 20000, u'X', wedm::SegmentKind('N', 1)), nullptr);
        const CBCode& arc = code.records.back();
        ASSERT_NEAR(arc.Dx, -20.0, 1e-9);
        ASSERT_NEAR(arc.Dy, 20.0, 1e-9);
    }

    // The records from `first` on: how many are arcs and how many lines.
    struct Kinds {
        int arcs = 0;
        int lines = 0;
    };
    Kinds KindsFrom(std::size_t first) {
        Kinds kinds;
        std::size_t i = 0;
        for (const CBCode& record : View().codeList.records) {
            if (i++ < first || record.BJ == 0 || !wedm::SegmentDigit(record.Z)) {
                continue;
            }
            const char letter = wedm::SegmentLetter(record.Z);
            kinds.arcs += letter == 'N' || letter == 'S' ? 1 : 0;
            kinds.lines += letter == 'L' ? 1 : 0;
        }
        return kinds;
    }

    // The file "代码存盘" writes, named in its file dialog.
    std::string SavedCode(const QString& name) {
        bool asked = false;
        testing::AnswerFileDialog(name, [&asked] { asked = true; });
        FromMenu(command_id::kSaveCode);
        EXPECT_TRUE(asked);
        return TextOf(fs::path(name.toStdU16String()));
    }

    // The entries of the right-click menu of the view, empty when none shows.
    QStringList QuickMenuAt(QPoint at) {
        QStringList entries;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&entries, &watch] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible()) {
                return;
            }
            watch.stop();
            for (const QAction* action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            menu->close();
        });
        watch.start();
        QTest::mouseMove(&Widget(), at);
        ClickAt(&Widget(), at, Qt::RightButton);
        LetEventsRun();
        return entries;
    }

    // ---- each value's command ----

    // 代码序号格式: the lines of "查看代码".
    void UseLineNumberFormat(bool changed) {
        MakeJob();
        QStringList lines;
        WhenModal([&lines, changed, this](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QString::number(CCodeView::kIdcList));
            if (list == nullptr) {
                ADD_FAILURE() << "not the code listing: " << testing::DialogTexts(dialog);
                dialog->close();
                return;
            }
            for (int i = 0; i < list->count(); ++i) {
                lines << list->item(i)->text();
            }
            if (changed) {
                dialog->grab().save(Q(folder / "code_listing_line_numbers.png"));
            }
            dialog->close();
        });
        FromMenu(frame_command::kShowCode);
        ASSERT_EQ(lines.size(), 5);
        const QStringList expected =
            changed ? QStringList{QStringLiteral("n001 "), "n002 ", "n003 "}
                    : QStringList{QStringLiteral("N    1: "), "N    2: ", "N    3: "};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(lines[i + 1].startsWith(expected[i])) << lines[i + 1].toStdString();
        }
    }

    // 最大圆弧半径: the arc of "对称加工" about a drawn line, chords beyond the radius.
    void UseMaxArcRadiusMirrored(bool changed) {
        MakeJob();
        if (testing::VisibleLines(View().layers) == 0) {
            DrawLine("50,-30", "50,30");
            Choose(command_id::kZoomToFit);
        }
        const std::size_t before = View().codeList.records.size();
        FromMenu(command_id::kMirrorCode);
        ASSERT_EQ(View().command, command_id::kMirrorCode);
        ClickView(Pixel(50, 10));
        Press(Qt::Key_Escape);
        const Kinds copies = KindsFrom(before);
        if (changed) {
            EXPECT_EQ(copies.arcs, 0);
            EXPECT_GT(copies.lines, 10);
        } else {
            EXPECT_EQ(copies.arcs, 1);
        }
        // The copy ends mirrored: (-10, 20) about x = 50.
        EXPECT_NEAR(View().codeList.CurPt.x, 110.0, 0.002);
        EXPECT_NEAR(View().codeList.CurPt.y, 20.0, 0.002);
    }

    // 最大圆弧半径 and 代码拟合精度: "旋转加工" by a quarter turn, the arc cut into chords of
    // the precision.
    void UseFitPrecisionRotated(bool changed) {
        MakeJob();
        const std::size_t before = View().codeList.records.size();
        FromMenu(command_id::kRotateCode);
        ASSERT_EQ(View().command, command_id::kRotateCode);
        Type("0,0");
        Type("90");
        Type("1");
        Press(Qt::Key_Escape);
        const Kinds copies = KindsFrom(before);
        if (!changed) {
            EXPECT_EQ(copies.arcs, 1);
            return;
        }
        EXPECT_EQ(copies.arcs, 0);
        // Chords of the quarter arc of radius 20 that stray at most 0.02 from it.
        const double step = 2 * std::acos((20 - 0.02) / 20);
        const double steps = (std::numbers::pi / 2) / step;
        EXPECT_GE(copies.lines, std::floor(steps) - 1);
        EXPECT_LE(copies.lines, std::ceil(steps) + 1);
    }

    // 4B最大补偿半径: the 4B values of a square's L4B code made by "生成代码".
    void UseMax4BRadius(bool changed) {
        std::size_t before = 0;
        if (testing::VisibleLines(View().layers) == 0) {
            Choose(command_id::kTwoPointLine);
            for (const char* point : {"0,0", "20,0", "20,20", "0,20", "0,0"}) {
                Type(point);
            }
            Press(Qt::Key_Escape);
            Choose(command_id::kZoomToFit);
        }
        WhenModal([](QWidget* dialog) {
            auto* l4b = dialog->findChild<QRadioButton*>(QString::number(CDlgCut::kIdcL4B));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (l4b == nullptr || buttons == nullptr) {
                ADD_FAILURE() << "not the code options: " << testing::DialogTexts(dialog);
                dialog->close();
                return;
            }
            ClickBox(l4b);
            EXPECT_TRUE(l4b->isChecked());
            ClickMiddle(buttons->button(QDialogButtonBox::Ok));
        });
        before = View().codeList.records.size();
        FromMenu(command_id::kGenerateCode);
        ASSERT_EQ(View().command, command_id::kGenerateCode);
        Type("10,0");
        for (int i = 0; i < 4 && View().command == command_id::kGenerateCode; ++i) {
            Press(Qt::Key_Return);
        }
        ASSERT_EQ(View().command, 0);
        const CBCodeList& code = View().codeList;
        ASSERT_EQ(code.CodeType, wedm::code_kind::kL4B);
        // The sides, 19.8 mm inside the gap, between right angles: 9.9 mm, beyond 5.
        int sides = 0;
        std::size_t i = 0;
        for (const CBCode& record : code.records) {
            if (i++ < before) {
                continue;
            }
            if (record.BJ >= 5000 && wedm::SegmentDigit(record.Z) &&
                wedm::SegmentLetter(record.Z) == 'L') {
                ++sides;
                EXPECT_EQ(record.R4B, changed ? 0 : 9899) << record.BJ;
            }
        }
        EXPECT_GE(sides, 4);
    }

    // 代码存盘格式: the file "代码存盘" writes.
    void UseFileFormat(bool changed) {
        MakeJob();
        const std::string text = SavedCode(Q(folder / (changed ? "concise.3b" : "full.3b")));
        EXPECT_EQ(text.find("JQ_Full") != std::string::npos, !changed) << text;
        EXPECT_EQ(text.find("N    1:") != std::string::npos, !changed) << text;
    }

    // BX、BY不全为零: the line along X in the file "代码存盘" writes.
    void UseKeepZeros(bool changed) {
        MakeJob();
        const std::string text = SavedCode(Q(folder / (changed ? "kept.3b" : "zeros.3b")));
        std::string squeezed;
        for (char c : text) {
            if (c != ' ') {
                squeezed.push_back(c);
            }
        }
        EXPECT_EQ(squeezed.find("B10000B0B10000GXL1") != std::string::npos, changed) << text;
    }

    // 用中间文件传递代码: where "代码送控制台" (F8) hands the code to the link program,
    // which stands in here as a program that writes down how it was started.
    void UseTempFileHandoff(bool changed) {
        MakeJob();
        const fs::path link = folder / fs::path(std::u16string(kLinkProgram));
        if (!fs::exists(link)) {
            fs::create_symlink(JQ_ARGV_RECORDER, link);
        }
        const fs::path argv = folder / "argv.txt";
        fs::remove(argv);
        Press(Qt::Key_F8);
        for (int i = 0; i < 400 && !fs::exists(argv); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            LetEventsRun();
        }
        ASSERT_TRUE(fs::exists(argv));
        std::string parameter = TextOf(argv);
        while (!parameter.empty() && parameter.back() == '\n') {
            parameter.pop_back();
        }
        const wedm::handoff::Parameter given =
            wedm::handoff::ParseParameter(std::u16string(parameter.begin(), parameter.end()));
        if (!changed) {
            EXPECT_EQ(given.source, wedm::handoff::Source::kMapping) << parameter;
            return;
        }
        ASSERT_EQ(given.source, wedm::handoff::Source::kFile) << parameter;
        const std::string bytes =
            TextOf(wedm::RuntimeFolder() / wedm::handoff::CodeTempFileName(given.key));
        wedm::handoff::Block block;
        std::string error;
        wedm::handoff::BlockReader reader(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size());
        ASSERT_TRUE(reader.Read(wedm::handoff::Form::kFile, block, error)) << error;
        EXPECT_EQ(block.records.size(), 3u);
        // "BX、BY不全为零" was checked with it.
        EXPECT_EQ(block.keepAxis, 1);
    }

    // 默认代码路径: where "代码存盘" puts a file named without a folder.
    void UseDefaultFolder(bool changed) {
        MakeJob();
        const fs::path chosen = folder / "codes";
        fs::create_directories(chosen);
        View().currentFolder = folder.u16string() + u"/";
        SavedCode(QStringLiteral("job"));
        EXPECT_EQ(fs::exists(chosen / "job.3b"), changed);
        EXPECT_EQ(fs::exists(folder / "job.3b"), !changed);
        fs::remove(folder / "job.3b");
    }

    // 代码优化精度, which no command uses: the page shows it again as stored.
    void UseOptimisePrecision(bool changed) {
        QString shown;
        WhenModal([&shown](QWidget* dialog) {
            if (auto* edit = dialog->findChild<QLineEdit*>(
                    QString::number(CCodeSetting::kIdcOptimisePrecision))) {
                shown = edit->text();
            }
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        FromMenu(frame_command::kSettings);
        EXPECT_EQ(shown, changed ? QStringLiteral("0.004") : QStringLiteral("0.006"));
        EXPECT_DOUBLE_EQ(app->settings.de, changed ? 4.0 : 6.0);
    }

    // 捕捉靶框: "删除" by a click 10 pixels beside a line.
    void UsePickBox(bool changed) {
        if (testing::VisibleLines(View().layers) == 0) {
            DrawLine("0,0", "60,0");
            DrawLine("0,40", "60,40");
            Choose(command_id::kZoomToFit);
        }
        const int lines = testing::VisibleLines(View().layers);
        FromMenu(command_id::kDelete);
        ClickView(Pixel(30, 0, 0, -10));
        Press(Qt::Key_Escape);
        EXPECT_EQ(testing::VisibleLines(View().layers), changed ? lines - 1 : lines);
    }

    // 单击防滑参数: a short drag with the left button on the empty view.
    void UseClickSlip(bool changed) {
        const double originX = View().originX;
        const QPoint start = Widget().rect().center();
        QTest::mousePress(&Widget(), Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= 5; ++i) {
            QTest::mouseMove(&Widget(), start + QPoint(10 * i, 0));
        }
        QTest::mouseRelease(&Widget(), Qt::LeftButton, Qt::NoModifier, start + QPoint(50, 0));
        LetEventsRun();
        EXPECT_EQ(View().originX != originX, changed) << originX << " " << View().originX;
    }

    // 界面风格: the colours of the main window.
    void UseStyle(bool changed) {
        const QPalette colours = FramePalette(changed ? 3 : 0);
        EXPECT_EQ(frame->palette().color(QPalette::Window), colours.color(QPalette::Window));
    }

    // 曲线拟合精度: the arcs "刀具（图形）绕X轴旋转" makes of an arc's ellipse, fewer for a
    // coarser precision.
    void UseCurveFitPrecision(bool changed) {
        CLayer& layer = *View().currentLayer;
        if (layer.arcs.GetCount() == 0) {
            NewArcByAngles(View().editStep, 30.0, 0.0, std::numbers::pi, layer.arcs, 0.0, 0.0);
            Choose(command_id::kZoomToFit);
        }
        const int before = static_cast<int>(layer.arcs.GetCount());
        FromMenu(command_id::kTiltAboutX);
        Type("60");
        const int made = static_cast<int>(layer.arcs.GetCount()) - before;
        EXPECT_GT(made, 1);
        if (!changed) {
            arcsAtFinerPrecision_ = made;
            Press(Qt::Key_Escape);
            FromMenu(command_id::kUndo);
        } else {
            EXPECT_LT(made, arcsAtFinerPrecision_);
        }
    }

    // 启用CAD打断风格: "打断" on a line crossed by another: crossings break it only then.
    void UseCadBreak(bool changed) {
        if (testing::VisibleLines(View().layers) == 0) {
            DrawLine("-50,0", "50,0");
            DrawLine("0,-50", "0,50");
            Choose(command_id::kZoomToFit);
        }
        FromMenu(command_id::kBreak);
        ClickView(Pixel(25, 0));
        Press(Qt::Key_Escape);
        // The shipped settings break at crossings: the left half stays. Without, all goes.
        EXPECT_EQ(testing::VisibleLines(View().layers), changed ? 1 : 2);
        FromMenu(command_id::kUndo);
    }

    // 选择右手层叠菜单时自动选中首个子菜单: the screen menu's "直线" button.
    void UseFirstSubItem(bool changed) {
        CJQMenuPane& pane = frame->MenuPane();
        ClickMiddle(pane.FixedButtons()[6]);
        LetEventsRun();
        EXPECT_EQ(View().command, changed ? pane.Slots().front()->Id() : 0);
        Press(Qt::Key_Escape);
    }

    // 启用右键快捷菜单: a right click on the empty view.
    void UseQuickMenuSwitch(bool changed) {
        const QStringList entries = QuickMenuAt(Widget().rect().center());
        EXPECT_EQ(entries.isEmpty(), changed) << entries.join(u',').toStdString();
    }

    // The chosen quick-menu items: the right-click menu's entries after its repeat entry.
    void UseQuickMenuItems(bool changed) {
        const QStringList entries = QuickMenuAt(Widget().rect().center());
        ASSERT_GE(entries.size(), 3);
        EXPECT_EQ(entries[1], QStringLiteral("-"));
        EXPECT_EQ(entries[2], changed ? QStringLiteral("打断") : QStringLiteral("交点"));
    }

  private:
    int arcsAtFinerPrecision_ = 0;
};

TEST_P(SettingsTakeEffect, FromTheNextCommandOn) {
    const Case& c = GetParam();
    (this->*c.use)(false);
    ChangeSettings(c.page, c.entries);
    (this->*c.use)(true);
}

// A line-number format the code file writer would not use, and one longer than the setting
// holds, are told on OK as they are typed, and the dialog stays open; the format then typed is
// stored and numbers the code from the next command on. The box leaves the dialog's OK and
// Cancel in sight.
TEST_F(SettingsTakeEffect, LineNumberFormatsTheWriterWouldNotUseAreToldAndTheDialogStaysOpen) {
    UseLineNumberFormat(false);
    QStringList told;
    OnSettingsPage(kCodePage, [&](QWidget* dialog, QWidget* page, QPushButton* ok) {
        auto* cancel = dialog->findChild<QPushButton*>(QString::number(CSetting::kIdCancel));
        ASSERT_NE(cancel, nullptr);
        int shot = 0;
        for (const QString& format : {QStringLiteral("%s"), QStringLiteral("B%d"),
                                      QStringLiteral("N%5d:--------------=")}) {
            SCOPED_TRACE(format.toStdString());
            jq::Type(CCodeSetting::kIdcLineNumberFormat, format)(page);
            WhenModal(
                [&told, &shot, dialog, ok, cancel](QWidget* box) {
                    auto* text = box->findChild<QLabel*>(QStringLiteral("2023"));
                    auto* answer = box->findChild<QPushButton*>(QString::number(wedm::kIdOk));
                    told << (text != nullptr ? text->text() : QString());
                    if (answer == nullptr) {
                        ADD_FAILURE() << "not a message: " << testing::DialogTexts(box);
                        box->close();
                        return;
                    }
                    LetEventsRun();
                    // The box stands in the middle of the screen, the dialog where its window
                    // is put: wherever that is in height, the box stays off the columns of the
                    // dialog's OK and Cancel.
                    const QRect boxArea = box->frameGeometry();
                    for (QPushButton* button : {ok, cancel}) {
                        const int left = button->mapToGlobal(QPoint()).x();
                        EXPECT_TRUE(boxArea.right() < left ||
                                    boxArea.left() > left + button->width() - 1)
                            << button->text().toStdString() << " under the box";
                    }
                    // The dialog and the box over it, where each stands on the screen.
                    const QRect dialogArea = dialog->frameGeometry();
                    const QRect both = dialogArea.united(boxArea);
                    QPixmap picture(both.size());
                    picture.fill(Qt::darkGray);
                    QPainter painter(&picture);
                    painter.drawPixmap(dialog->mapToGlobal(QPoint()) - both.topLeft(),
                                       dialog->grab());
                    painter.drawPixmap(box->mapToGlobal(QPoint()) - both.topLeft(), box->grab());
                    painter.end();
                    const fs::path shots =
                        fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
                    fs::create_directories(shots);
                    picture.save(
                        Q(shots / ("line_number_format_told_" + std::to_string(++shot) + ".png")));
                    ClickMiddle(answer);
                },
                QStringLiteral("CDlgMsg"));
            ClickMiddle(ok);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(Field<QLineEdit>(page, CCodeSetting::kIdcLineNumberFormat)->text(), format);
        }
        jq::Type(CCodeSetting::kIdcLineNumberFormat, QStringLiteral("n%03d"))(page);
        ClickMiddle(ok);
    });
    EXPECT_EQ(told, (QStringList{QStringLiteral("代码序号格式须为文字加一个整数序号，如 N%5d:。\n"
                                                "序号只能写作 %d，\n"
                                                "可带 -、+、0 或空格及不超过 20 的宽度；\n"
                                                "文字中的 % 写作 %%。"),
                                 QStringLiteral("这个代码序号格式写出的行号会被当作代码的一部分，\n"
                                                "存盘的代码将无法读回。\n"
                                                "请改用其他格式（例如 N%5d:）。"),
                                 QStringLiteral("代码序号格式请输入不超过 19 个字符。")}));
    EXPECT_EQ(app->settings.od, u"n%03d");
    UseLineNumberFormat(true);
}

const Case kCases[] = {
    {"line_number_format",
     kCodePage,
     {Type(CCodeSetting::kIdcLineNumberFormat, QStringLiteral("n%03d"))},
     &SettingsTakeEffect::UseLineNumberFormat},
    {"max_arc_radius_mirrored",
     kCodePage,
     {Type(CCodeSetting::kIdcMaxArcRadius, QStringLiteral("10"))},
     &SettingsTakeEffect::UseMaxArcRadiusMirrored},
    {"fit_precision_rotated",
     kCodePage,
     {Type(CCodeSetting::kIdcMaxArcRadius, QStringLiteral("10")),
      Type(CCodeSetting::kIdcFitPrecision, QStringLiteral("0.02"))},
     &SettingsTakeEffect::UseFitPrecisionRotated},
    {"max_4b_radius",
     kCodePage,
     {Type(CCodeSetting::kIdcMax4BRadius, QStringLiteral("5"))},
     &SettingsTakeEffect::UseMax4BRadius},
    {"file_format",
     kCodePage,
     {ChooseEntry(CCodeSetting::kIdcFileFormat, 1)},
     &SettingsTakeEffect::UseFileFormat},
    {"keep_zeros",
     kCodePage,
     {Click(CCodeSetting::kIdcKeepZeros)},
     &SettingsTakeEffect::UseKeepZeros},
    {"temp_file_handoff",
     kCodePage,
     {Click(CCodeSetting::kIdcTempFile), Click(CCodeSetting::kIdcKeepZeros)},
     &SettingsTakeEffect::UseTempFileHandoff},
    {"default_folder", kCodePage, {ChooseFolder("codes")}, &SettingsTakeEffect::UseDefaultFolder},
    {"optimise_precision",
     kCodePage,
     {Type(CCodeSetting::kIdcOptimisePrecision, QStringLiteral("0.004"))},
     &SettingsTakeEffect::UseOptimisePrecision},
    {"pick_box",
     kGeneralPage,
     {SlideByKey(CStdSetting::kIdcPickBox, Qt::Key_End)},
     &SettingsTakeEffect::UsePickBox},
    {"click_slip",
     kGeneralPage,
     {Type(CStdSetting::kIdcClickSlip, QStringLiteral("0"))},
     &SettingsTakeEffect::UseClickSlip},
    {"style",
     kGeneralPage,
     {ChooseEntry(CStdSetting::kIdcStyle, 3)},
     &SettingsTakeEffect::UseStyle},
    {"curve_fit_precision",
     kGeneralPage,
     {TypeOverLast(CStdSetting::kIdcCurveFit, QStringLiteral("5"), QStringLiteral("0.05"))},
     &SettingsTakeEffect::UseCurveFitPrecision},
    {"cad_break",
     kGeneralPage,
     {Click(CStdSetting::kIdcCadBreak)},
     &SettingsTakeEffect::UseCadBreak},
    {"first_sub_item",
     kGeneralPage,
     {Click(CStdSetting::kIdcFirstSubItem)},
     &SettingsTakeEffect::UseFirstSubItem},
    {"quick_menu_switch",
     kMenuPage,
     {Click(CRMenuSetting::kIdcEnabled)},
     &SettingsTakeEffect::UseQuickMenuSwitch},
    {"quick_menu_items",
     kMenuPage,
     {ClickRowThen(CRMenuSetting::kIdcChosen, 0, CRMenuSetting::kIdcRemove)},
     &SettingsTakeEffect::UseQuickMenuItems},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EachKindOfValue, SettingsTakeEffect, ::testing::ValuesIn(kCases),
                         CaseName);

}  // namespace
}  // namespace jq
