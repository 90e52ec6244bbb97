// The program's message box answers to the underlined letters of its buttons without Alt: with
// a modified drawing, 文件 → 新建 asks "文件未保存，要现在保存吗？"; N drops the drawing, Y goes to
// saving it, and a letter no button carries leaves the question open.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "platform/qt/testing/message_box_keys.h"

namespace jq {
namespace {

using testing::LetEventsRun;
using testing::VisibleLines;
using testing::WhenModal;

struct LetterCase {
    wedm::testing::LetterKey key;
    bool answers;      // the box closes on the key
    bool savingAsked;  // the file dialog of Save As comes up
    bool dropped;      // the drawing is gone afterwards
};

// What the operator saw while answering.
struct Seen {
    QString asked;
    bool took = false;
    bool stayedOpen = false;
    bool savingAsked = false;
};

class MessageBoxLetters : public testing::ProgramFixture {
  protected:
    MessageBoxLetters() : ProgramFixture("box_letters_") {}

    void DrawALine() {
        NewLine(View().editStep, 30.0, 0.0, View().currentLayer->lines, -30.0, 0.0);
        View().CommitEditStep();
    }
};

TEST_F(MessageBoxLetters, NewAnsweredByTheLettersOfTheButtons) {
    const LetterCase cases[] = {
        {{'n', 'n', Qt::NoModifier}, true, false, true},
        {{'y', 'Y', Qt::ShiftModifier}, true, true, false},
        {{'c', 'c', Qt::NoModifier}, false, false, false},
        {{'y', 'y', Qt::NoModifier}, true, true, false},
    };
    for (const LetterCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.key.typed));
        DrawALine();
        ASSERT_NE(app->settings.modified, 0);
        const int lines = VisibleLines(View().layers);
        // Shared with the answers, which outlive this turn when a dialog does not come.
        const auto seen = std::make_shared<Seen>();
        if (c.savingAsked) {
            // Save As of the untitled drawing: the operator cancels it.
            WhenModal(
                [seen](QWidget* dialog) {
                    seen->savingAsked = true;
                    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("2")),
                                      Qt::LeftButton);
                },
                QStringLiteral("3000"));
        }
        WhenModal(
            [seen, key = c.key](QWidget* box) {
                if (auto* text = box->findChild<QLabel*>(QStringLiteral("2023"))) {
                    seen->asked = text->text();
                }
                seen->took = wedm::testing::TypeOnBox(box, key);
                if (!seen->took) {
                    seen->stayedOpen = box->isVisible();
                    QTest::keyClick(box, Qt::Key_Escape);
                }
            },
            QStringLiteral("CDlgMsg"));
        ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("新建(&N)"));
        LetEventsRun();

        EXPECT_EQ(seen->asked.toStdString(), "文件未保存，要现在保存吗？");
        EXPECT_EQ(seen->took, c.answers);
        EXPECT_EQ(seen->stayedOpen, !c.answers);
        EXPECT_EQ(seen->savingAsked, c.savingAsked);
        EXPECT_EQ(VisibleLines(View().layers), c.dropped ? 0 : lines);
        if (c.dropped) {
            EXPECT_EQ(frame->Document().Title().toStdString(), "无标题");
            EXPECT_EQ(app->settings.modified, 0);
        }
    }
}

}  // namespace
}  // namespace jq
