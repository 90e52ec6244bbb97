// Leaving the link program with settings that have no name: "是" saves them first and
// leaves only once they are saved, "否" leaves without saving, "取消" stays; the questions
// come in the link program's own message box.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "Vostel/ui/link_pages.h"
#include "Vostel/ui/message_box.h"
#include "Vostel/ui/tests/app_harness.h"

namespace vostel {
namespace {

using namespace apptest;

struct Window {
    Link link;
    std::unique_ptr<VostelProgram> program;

    explicit Window(bool realBoxes = false) {
        if (realBoxes)
            link.services.notifier = nullptr;
        program = StartVostel({"Vostel", "#:"}, link.services);
        ShowActive(Dialog());
        // The operator's own handshake level: no preset has it.
        Dialog().answerPage->handshakeLevel->button(0)->click();
        EXPECT_EQ(Dialog().presetField->text(), QString::fromUtf16(u"未命名设置"));
    }
    CVostelDlg& Dialog() { return *program->dialog; }
    void Leave() { QTest::mouseClick(Dialog().cancelButton, Qt::LeftButton); }
    bool Saved(const char16_t* name) {
        LinkPresets again(program->database);
        again.LoadPresets();
        return again.FindPresetItem(name) != 0;
    }
};

TEST(ExitTest, YesSavesBeforeLeavingNoLeavesCancelStays) {
    Window w;
    wedm::ScriptedNotifier& boxes = w.link.notifier;

    boxes.Answer({wedm::kIdCancel});
    w.Leave();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kSaveQuestion);
    EXPECT_EQ(boxes.shown[0].second, wedm::kMbYesNoCancel | wedm::kMbIconInformation);
    EXPECT_TRUE(w.Dialog().isVisible());

    // Yes, then the name dialog cancelled: nothing saved, the window stays.
    boxes.Answer({wedm::kIdYes});
    NameThePreset({});
    w.Leave();
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(w.Dialog().isVisible());

    // Esc asks the same; Yes and a name: saved, then gone.
    boxes.Answer({wedm::kIdYes});
    NameThePreset(QString::fromUtf16(u"低电平应答"));
    QTest::keyClick(&w.Dialog(), Qt::Key_Escape);
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_FALSE(w.Dialog().isVisible());
    EXPECT_TRUE(w.Saved(u"低电平应答"));
    w.program->presets->DeletePreset(u"低电平应答");
}

TEST(ExitTest, NoLeavesWithoutSaving) {
    Window w;
    w.link.notifier.Answer({wedm::kIdNo});
    // The close box asks as the exit button does.
    w.Dialog().close();
    EXPECT_EQ(w.link.notifier.shown.size(), 1u);
    EXPECT_FALSE(w.Dialog().isVisible());
    LinkPresets again(w.program->database);
    again.LoadPresets();
    EXPECT_EQ(again.Items().size(), w.program->presets->Items().size());
}

// The program's own boxes: its caption, Chinese buttons, the answer as clicked.
TEST(ExitTest, QuestionComesInTheLinkProgramsOwnBox) {
    Window w(true);
    for (const char16_t* clicked : {u"取消", u"否(&N)"}) {
        QString caption, text;
        QStringList buttons;
        OnModal([&](QWidget& box) {
            auto* message = qobject_cast<QMessageBox*>(&box);
            ASSERT_NE(message, nullptr);
            caption = message->windowTitle();
            text = message->text();
            buttons.clear();
            for (QAbstractButton* button : message->buttons())
                buttons << button->text();
            Screenshot(box, "vostel_exit_question");
            for (QAbstractButton* button : message->buttons())
                if (button->text() == QString::fromUtf16(clicked))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        w.Leave();
        EXPECT_EQ(caption, QString::fromUtf16(kVostelCaption));
        EXPECT_EQ(text, QString::fromUtf16(kSaveQuestion));
        buttons.sort();
        QStringList expected = {QString::fromUtf16(u"是(&Y)"), QString::fromUtf16(u"否(&N)"),
                                QString::fromUtf16(u"取消")};
        expected.sort();
        EXPECT_EQ(buttons, expected);
        EXPECT_EQ(w.Dialog().isVisible(), clicked == std::u16string_view(u"取消"));
    }
}

}  // namespace
}  // namespace vostel
