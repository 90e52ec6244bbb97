// The programs' message box: the icon, buttons and answers the message type asks for, and the
// buttons' letters.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/message_box.h"
#include "platform/qt/testing/message_box_keys.h"
#include "platform/qt/testing/test_application.h"

namespace wedm {
namespace {

struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Shows the box, records what it shows and ends it by pressing the key, or clicking the
// button of that caption.
int32_t ShowAndAnswer(int32_t type, const QString& answer, Seen& seen) {
    WhenModal([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        if (answer == QStringLiteral("Esc")) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == answer)
                b->click();
    });
    return ShowMessageBox(QStringLiteral("标题"), u"<b>文字</b>", type);
}

TEST(MessageBox, IconButtonsAndAnswersFollowTheType) {
    TestApplication();
    const struct {
        int32_t type;
        const char16_t* answer;
        QMessageBox::Icon icon;
        int buttons;
        int32_t result;
    } cases[] = {
        {kMbOk, u"确定", QMessageBox::NoIcon, 1, kIdOk},
        {kMbOk | kMbIconInformation, u"Esc", QMessageBox::Information, 1, kIdOk},
        {kMbYesNo | kMbIconQuestion, u"否(&N)", QMessageBox::Question, 2, kIdNo},
        {kMbYesNo | kMbIconQuestion, u"Esc", QMessageBox::Question, 2, kIdNo},
        {kMbYesNoCancel | kMbIconExclamation, u"是(&Y)", QMessageBox::Warning, 3, kIdYes},
        {kMbYesNoCancel | kMbIconExclamation, u"Esc", QMessageBox::Warning, 3, kIdCancel},
        {kMbOkCancel, u"取消", QMessageBox::NoIcon, 2, kIdCancel},
    };
    for (const auto& c : cases) {
        Seen seen;
        EXPECT_EQ(ShowAndAnswer(c.type, QString::fromUtf16(c.answer), seen), c.result) << c.type;
        EXPECT_EQ(seen.title, QStringLiteral("标题"));
        EXPECT_EQ(seen.text, QStringLiteral("<b>文字</b>"));
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.icon, c.icon) << c.type;
        EXPECT_EQ(seen.buttons.size(), c.buttons) << c.type;
    }
}

// "是(&Y)" and "否(&N)" answer to Y and N typed plain, with Shift or with Alt; no other letter
// answers, and a box without them takes no letter.
TEST(MessageBox, ButtonLettersAnswerWithOrWithoutAlt) {
    TestApplication();
    // The answer of Esc, which ends a box no letter answered.
    const struct {
        int32_t type;
        int32_t onY;
        int32_t onN;
        int32_t onEsc;
    } types[] = {{kMbOk, 0, 0, kIdOk},
                 {kMbOkCancel, 0, 0, kIdCancel},
                 {kMbYesNo | kMbIconQuestion, kIdYes, kIdNo, kIdNo},
                 {kMbYesNoCancel | kMbIconExclamation, kIdYes, kIdNo, kIdCancel}};
    for (const auto& t : types) {
        for (const testing::LetterKey& key : testing::LetterKeys()) {
            SCOPED_TRACE(::testing::Message() << "type " << t.type << " key " << key.typed
                                              << " modifiers " << key.modifiers.toInt());
            const int32_t expected = key.letter == 'y' ? t.onY : key.letter == 'n' ? t.onN : 0;
            bool took = false;
            WhenModal([&](QWidget* box) {
                took = testing::TypeOnBox(box, key);
                if (!took) {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(box, &esc);
                }
            });
            const int32_t answer = ShowMessageBox(QStringLiteral("标题"), u"要保存吗？", t.type);
            EXPECT_EQ(took, expected != 0);
            EXPECT_EQ(answer, expected != 0 ? expected : t.onEsc);
        }
    }
}

}  // namespace
}  // namespace wedm
