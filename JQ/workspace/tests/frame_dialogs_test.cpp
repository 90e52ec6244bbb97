// What the operator reads around the drawing, in the program as it starts: the held keys
// on the command line after a dialog, where the code listing opens, the count of a long
// job, the about box, the folder choosers of the batch conversion, the notice of a failed
// save and the help entry.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeView>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <system_error>

#include "Calvex/tests/icon_picture.h"
#include "JQ/code/ui/code_options.h"
#include "JQ/workspace/batch_dialog.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/engine/print_commands.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/qt/testing/folder_browser_driver.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;
using testing::WhenModal;

// Every text a dialog shows: its title, labels, buttons, edits' texts, combo items and the
// headers of its views.
QStringList ShownTexts(QWidget* dialog) {
    QStringList texts{dialog->windowTitle()};
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            texts << button->text() << button->toolTip();
        }
    }
    for (const QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        if (combo->isVisible()) {
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
        }
    }
    for (const QTreeView* view : dialog->findChildren<QTreeView*>()) {
        if (view->isVisible() && view->model() != nullptr) {
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                if (!view->header()->isSectionHidden(c)) {
                    texts << view->model()->headerData(c, Qt::Horizontal).toString();
                }
            }
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                for (int c = 1; c < view->model()->columnCount(); ++c) {
                    if (!view->header()->isSectionHidden(c)) {
                        texts << view->model()->index(r, c, view->rootIndex()).data().toString();
                    }
                }
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

class FrameDialogs : public testing::ProgramFixture {
  protected:
    FrameDialogs() : ProgramFixture("frame_dialogs_") {}

    void Type(const QString& text) {
        QTest::keyClicks(&Widget(), text);
        QTest::keyClick(&Widget(), Qt::Key_Return);
        LetEventsRun();
    }
    const CJQTalkPane& Pane() { return frame->TalkPane().Pane(); }
};

TEST_F(FrameDialogs, CtrlIsReadAgainWhenADialogGivesTheKeyboardBack) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    Widget().setFocus();
    LetEventsRun();
    QTest::keyPress(&Widget(), Qt::Key_Control);
    EXPECT_EQ(app->settings.ctrlHeld, 4);
    EXPECT_EQ(Pane().modifierLabel.text, u"CTRL");
    // Ctrl+O opens the file dialog; both keys come up while it has the keyboard.
    bool opened = false;
    WhenModal([&opened](QWidget* dialog) {
        opened = true;
        QTest::keyRelease(dialog, Qt::Key_O, Qt::ControlModifier);
        QTest::keyRelease(dialog, Qt::Key_Control);
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    QTest::keyPress(&Widget(), Qt::Key_O, Qt::ControlModifier);
    LetEventsRun();
    ASSERT_TRUE(opened);
    frame->activateWindow();
    Widget().setFocus();
    LetEventsRun();
    EXPECT_EQ(app->settings.ctrlHeld, 0);
    EXPECT_EQ(Pane().modifierLabel.text, u"");
}

TEST_F(FrameDialogs, CodeListingOpensOverTheMainWindow) {
    // The main window away from the screen's corner, as a window manager places it.
    const QRect screen = frame->screen()->availableGeometry();
    frame->setGeometry(screen.adjusted(40, 30, -40, -30));
    LetEventsRun();
    CBCodeList& code = View().codeList;
    code.CodeType = wedm::code_kind::k3B;
    code.AddCode(5000, 0, 5000, u'X', wedm::SegmentKind('L', 1));
    QRect listing;
    WhenModal([&listing](QWidget* dialog) {
        listing = dialog->frameGeometry();
        dialog->close();
    });
    Choose(frame_command::kShowCode);
    ASSERT_TRUE(listing.isValid());
    const QRect main = frame->frameGeometry();
    EXPECT_NE(listing.topLeft(), screen.topLeft());
    EXPECT_LE(std::abs(listing.center().x() - main.center().x()), 20)
        << listing.x() << "," << listing.y() << " over " << main.x() << "," << main.y();
    EXPECT_LE(std::abs(listing.center().y() - main.center().y()), 20)
        << listing.x() << "," << listing.y() << " over " << main.x() << "," << main.y();
}

// A code file whose moves add up to a hair below zero (0.3 - 0.1 - 0.2 in binary): the
// report after "载入代码" and the file "代码存盘" writes show zeros, never "-0.00".
TEST_F(FrameDialogs, ZerosAreShownAndWrittenWithoutASign) {
    const fs::path loaded = folder / "hair.3b";
    std::ofstream(loaded) << "B300B0B300GXL1\r\nB100B0B100GXL3\r\nB200B0B200GXL3\r\n";
    testing::AnswerFileDialog(Q(loaded));
    Choose(command_id::kLoadCode);
    ASSERT_EQ(View().codeList.records.size(), 3u);
    ASSERT_LT(View().codeList.EndOffset.x, 0.0);
    const QString report = QString::fromStdU16String(Pane().promptLabel.text);
    EXPECT_TRUE(report.contains(QStringLiteral("X校零=0.00,Y校零=0.00"))) << report.toStdString();

    const fs::path saved = folder / "hair_saved.3b";
    app->settings.f = 0;
    testing::AnswerFileDialog(Q(saved));
    Choose(command_id::kSaveCode);
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("   0.000,   0.000"), std::string::npos) << text;
    EXPECT_EQ(text.find("-0.0"), std::string::npos) << text;
}

// A 40-sided polygon of radius 30 about the origin, drawn with typed points, and its code
// generated from a corner: more records than the progress count steps by.
TEST_F(FrameDialogs, StatusBarEndsWithTheCountOfRecordsMade) {
    Choose(command_id::kTwoPointLine);
    for (int i = 0; i <= 40; ++i) {
        const double a = 2 * std::numbers::pi * (i % 40) / 40;
        Type(QStringLiteral("%1,%2")
                 .arg(30 * std::cos(a), 0, 'f', 6)
                 .arg(30 * std::sin(a), 0, 'f', 6));
    }
    QTest::keyClick(&Widget(), Qt::Key_Escape);
    Choose(command_id::kZoomToFit);
    WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->accept(); });
    Choose(command_id::kGenerateCode);
    ASSERT_EQ(View().command, command_id::kGenerateCode);
    Type(QStringLiteral("30,0"));
    // Yes to the way shown, as long as ways are asked.
    for (int i = 0; i < 4 && View().command == command_id::kGenerateCode; ++i) {
        QTest::keyClick(&Widget(), Qt::Key_Return);
        LetEventsRun();
    }
    ASSERT_EQ(View().command, 0);
    const int made = View().codeList.RecordCount;
    ASSERT_GE(made, 40);
    ASSERT_NE(made % 17, 0);
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              QStringLiteral("已处理加工代码条数 %1").arg(made));
}

// In a desktop font whose glyphs reach past their advance (an italic one), as well as in the
// plain one: every line of the box has room for all of its ink.
TEST_F(FrameDialogs, AboutBoxShowsItsTextsWhole) {
    const QFont plain = QApplication::font();
    // Unhinted at a fractional size, as many desktops set it: advances are not whole pixels.
    QFont slanted(QStringLiteral("DejaVu Serif"));
    slanted.setPointSizeF(13.3);
    slanted.setItalic(true);
    slanted.setHintingPreference(QFont::PreferNoHinting);
    for (const QFont& font : {plain, slanted}) {
        SCOPED_TRACE(font.toString().toStdString());
        QApplication::setFont(font);
        QString cut;
        WhenModal([&cut, this](QWidget* dialog) {
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                const QString text =
                    label->text().contains(u'<')
                        ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                        : label->text();
                if (!label->isVisible() || text.isEmpty()) {
                    continue;
                }
                const QFontMetricsF metrics(label->font());
                const double ink =
                    std::max(metrics.boundingRect(text).right(), metrics.horizontalAdvance(text));
                // A pixel to spare for the soft edge of the last glyph.
                if (label->contentsRect().width() < ink + 1 ||
                    label->geometry().right() >= dialog->width()) {
                    cut += text + u'\n';
                }
            }
            dialog->grab().save(Q(
                folder / (QApplication::font().italic() ? "about_slanted.png" : "about_box.png")));
            dialog->close();
        });
        Choose(frame_command::kAppAbout);
        EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
    }
    QApplication::setFont(plain);
}

// The program's icon stands on its main window and, from the help menu's about entry, inside
// the about box's frame.
TEST_F(FrameDialogs, AboutBoxShowsTheProgramsIconInsideItsFrame) {
    ASSERT_FALSE(frame->windowIcon().isNull());
    QRect icon;
    QRect group;
    WhenModal([&](QWidget* dialog) {
        const QGroupBox* frameBox = dialog->findChild<QGroupBox*>();
        ASSERT_NE(frameBox, nullptr);
        group = QRect(frameBox->mapTo(dialog, QPoint()), frameBox->size());
        const QPixmap picture = dialog->grab();
        picture.save(Q(folder / "about_icon.png"));
        icon = wedm::testing::FindIcon(picture.toImage(), frame->windowIcon());
        dialog->close();
    });
    ChooseFromMenu(QStringLiteral("帮助(&H)"), QStringLiteral("关于 JQ(&A)..."));
    ASSERT_FALSE(icon.isNull()) << "no icon in the about box";
    EXPECT_TRUE(group.contains(icon)) << icon.x() << "," << icon.y();
}

// Words of Latin letters would be English; names of files and folders are not texts.
bool HasLatinWord(const QString& text) {
    int run = 0;
    for (QChar c : text) {
        const bool latin = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        run = latin ? run + 1 : 0;
        if (run >= 2) {
            return true;
        }
    }
    return false;
}

// What the folder chooser showed, and the folder clicked in it.
struct ChooserSeen {
    QString title;
    QString startStatus;
    QString status;
    QStringList texts;
    bool clicked = false;
};

// Answers the folder chooser, when it opens, with a click on the folder's row and on 确定.
void ChooseInFolderChooser(const fs::path& chosen, const fs::path& shot, ChooserSeen& seen,
                           std::function<void()> then = {}) {
    WhenModal([&seen, chosen, shot, then](QWidget* dialog) {
        const wedm::testing::FolderBrowserParts chooser =
            wedm::testing::PartsOfFolderBrowser(dialog);
        if (!chooser.Complete()) {
            ADD_FAILURE() << "not the folder chooser: " << testing::DialogTexts(dialog);
            dialog->close();
            return;
        }
        seen.title = chooser.title->text();
        seen.startStatus = chooser.status->text();
        seen.texts = ShownTexts(dialog);
        seen.clicked = wedm::testing::ClickFolderRow(chooser, Q(chosen));
        seen.status = chooser.status->text();
        dialog->grab().save(Q(shot));
        if (then) {
            then();
        }
        QTest::mouseClick(chooser.ok, Qt::LeftButton);
    });
}

// "批转换..." from its menu asks for the source folder with the folder chooser; the dialog's
// "全部转换" with no target folder asks for that one. Each chooser opens at the desktop, shows
// the selected folder's path, speaks Chinese, and its choice lands whole in the dialog.
TEST_F(FrameDialogs, BatchConversionChoosesBothFoldersInTheFolderChooser) {
    const fs::path desktop = fs::path(std::getenv("HOME")) / "Desktop";
    fs::create_directories(desktop);
    const fs::path parts = folder / "parts";
    const fs::path out = folder / "out";
    fs::create_directories(parts);
    fs::create_directories(out);
    testing::WriteDrawing(parts / "part.dxf", 2);
    QStringList endTexts;

    ChooserSeen source;
    ChooserSeen target;
    QString sourceShown;
    QString targetShown;
    ChooseInFolderChooser(parts, folder / "source_chooser.png", source, [&] {
        WhenModal([&](QWidget* dialog) {
            auto field = [dialog](int id) {
                return dialog->findChild<QLineEdit*>(QString::number(id));
            };
            ASSERT_NE(field(CDlgBat::kIdSourceFolder), nullptr) << testing::DialogTexts(dialog);
            sourceShown = field(CDlgBat::kIdSourceFolder)->text();
            dialog->findChild<QComboBox*>(QString::number(CDlgBat::kIdSourceType))
                ->setCurrentIndex(1);
            dialog->findChild<QComboBox*>(QString::number(CDlgBat::kIdTargetType))
                ->setCurrentIndex(0);
            ChooseInFolderChooser(out, folder / "target_chooser.png", target);
            // The end message, answered with its button.
            QTimer ending;
            QObject::connect(&ending, &QTimer::timeout, [&, dialog] {
                QWidget* box = QApplication::activeModalWidget();
                if (box == nullptr || box == dialog || !box->isVisible() ||
                    box->objectName() == QLatin1String(wedm::kFolderBrowserName)) {
                    return;
                }
                ending.stop();
                for (const QLabel* label : box->findChildren<QLabel*>()) {
                    endTexts << label->text();
                }
                QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
            });
            ending.start(10);
            // The click returns once the files are converted and the dialog has closed.
            QTest::mouseClick(
                dialog->findChild<QAbstractButton*>(QString::number(CDlgBat::kIdConvertAll)),
                Qt::LeftButton);
            targetShown = field(CDlgBat::kIdTargetFolder)->text();
        });
    });
    ChooseFromMenu(QStringLiteral("文件(&F)"), frame->Action(print_command::kBatchConvert)->text());
    LetEventsRun();

    const QString home = Q(desktop);
    for (const ChooserSeen* seen : {&source, &target}) {
        EXPECT_EQ(seen->startStatus, home);
        EXPECT_TRUE(seen->clicked);
        for (const QString& text : seen->texts) {
            if (!text.contains(u'/')) {
                EXPECT_FALSE(HasLatinWord(text)) << text.toStdString();
            }
        }
    }
    EXPECT_EQ(source.title, QStringLiteral("选择批转换源文件夹"));
    EXPECT_EQ(source.status, Q(parts));
    EXPECT_EQ(sourceShown, Q(parts));
    EXPECT_EQ(target.title, QStringLiteral("选择批转换保存目标文件夹"));
    EXPECT_EQ(target.status, Q(out));
    EXPECT_EQ(targetShown, Q(out));
    EXPECT_TRUE(fs::exists(out / "part.JQ"));
    EXPECT_TRUE(endTexts.join(QString()).startsWith(QStringLiteral("转换完成！")))
        << endTexts.join(u'|').toStdString();
}

// Saved over a read-only file whose mode nobody may change, root included: the kernel keeps the
// modes of a process's own status file. The operator agrees to replace it and to clear its
// read-only mode; that fails, and the notice says so with one button.
TEST_F(FrameDialogs, AFailedSaveIsANoticeWithOneButton) {
    const fs::path target = "/proc/self/status";
    std::error_code error;
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, error);
    if (!error || !fs::exists(target) ||
        (fs::status(target).permissions() & fs::perms::owner_write) != fs::perms::none) {
        GTEST_SKIP() << target << " is missing here or its mode can be changed";
    }
    QStringList buttons;
    int questions = 0;
    std::function<void(QWidget*)> answer;
    const auto clickYes = [&answer](QWidget* dialog) {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text().startsWith(QStringLiteral("是"))) {
                WhenModal(answer);
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no yes button: " << testing::DialogTexts(dialog);
        dialog->close();
    };
    answer = [&](QWidget* dialog) {
        const QString texts = ShownTexts(dialog).join(u'|');
        if (dialog->objectName() == QStringLiteral("3000")) {
            WhenModal(answer);  // the file dialog still closing
        } else if (texts.contains(QStringLiteral("覆盖"))) {
            clickYes(dialog);
        } else if (texts.contains(QStringLiteral("只读"))) {
            ++questions;
            clickYes(dialog);
        } else {
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (button->isVisible()) {
                    buttons << button->text();
                }
            }
            EXPECT_TRUE(texts.contains(QStringLiteral("存盘失败，请检查存盘路径是否存在！")))
                << texts.toStdString();
            dialog->close();
        }
    };
    WhenModal([&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("3037"));
        ASSERT_NE(name, nullptr) << testing::DialogTexts(dialog);
        name->setText(Q(target));
        WhenModal(answer);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    Choose(frame_command::kFileSaveAs);
    LetEventsRun();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(buttons.size(), 1) << buttons.join(u'|').toStdString();
}

}  // namespace
}  // namespace jq
