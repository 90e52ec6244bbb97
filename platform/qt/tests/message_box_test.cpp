// The programs' message box: the icon, buttons and answers the message type asks for.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/message_box.h"
#include "platform/qt/test_application.h"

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

}  // namespace
}  // namespace wedm
