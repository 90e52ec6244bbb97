// The message box: buttons, icons and answers by type, the buttons' letters, sizing to the
// text, and the refusal without an application.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/testing/message_box_keys.h"
#include "platform/qt/testing/test_application.h"
#include "wedm/calvex.h"
#include "wedm/calvex_notifier.h"

namespace {

// The ways a test ends an open box. kOk, kNo and kCancel click the buttons whose object names are
// "1", "7" and "2".
enum class Action { kEsc, kClose, kOk, kNo, kCancel };

// What the box showed while it was open.
struct Seen {
    QString caption;
    std::vector<QString> buttons;  // visible captions, left to right
    std::vector<QRect> places;     // their geometries
    QImage icon;
    QString text;
    QRect label;
    QRect box;
    bool topmost = false;
};

// Builds the shared test application on first use. Every showing helper calls it, because MsgBox
// answers 0 when there is no application.
QApplication& App() {
    return wedm::TestApplication();
}

// Finds the box among the top-level widgets by the object name "CDlgMsg". Hidden widgets are
// skipped so that a box left over from an earlier case is not picked.
QDialog* FindBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("CDlgMsg") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    }
    return nullptr;
}

// Reads the widgets by object name. The buttons are taken in the order "1", "7", "2" and only when
// visible, which gives the left-to-right captions the type table expects. The icon label "2021"
// and the text label "2023" are dereferenced without a check, so a box lacking either crashes the
// test.
Seen Look(QDialog* box) {
    Seen seen;
    seen.caption = box->windowTitle();
    for (const char* id : {"1", "7", "2"}) {
        auto* button = box->findChild<QPushButton*>(QLatin1String(id));
        if (button && button->isVisible()) {
            seen.buttons.push_back(button->text());
            seen.places.push_back(button->geometry());
        }
    }
    seen.icon = box->findChild<QLabel*>(QStringLiteral("2021"))->pixmap().toImage();
    auto* label = box->findChild<QLabel*>(QStringLiteral("2023"));
    seen.text = label->text();
    seen.label = label->geometry();
    seen.box = box->geometry();
    seen.topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    return seen;
}

void Act(QDialog* box, Action action) {
    const auto click = [box](const char* id) {
        box->findChild<QPushButton*>(QLatin1String(id))->click();
    };
    switch (action) {
        case Action::kEsc: {
            // Escape is sent straight to the box as a key event, so the box's own Escape handling
            // picks the answer: 2 in the type table, even when there is no cancel button.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
            break;
        }
        case Action::kClose:
            box->close();
            break;
        case Action::kOk:
            click("1");
            break;
        case Action::kNo:
            click("7");
            break;
        case Action::kCancel:
            click("2");
            break;
    }
}

// Shows a box, looks at it once it is up, then ends it by `action`.
int32_t ShowAndEnd(const std::function<int32_t()>& show, Action action, Seen* seen,
                   const std::function<void(QDialog*)>& extra = {}) {
    // The zero-delay timer fires only once show() is running the box's event loop, so by then the
    // box is up. The seen copy is taken before the box is ended.
    App();
    QTimer::singleShot(0, [=] {
        QDialog* box = FindBox();
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        *seen = Look(box);
        if (extra)
            extra(box);
        Act(box, action);
    });
    // show() blocks until the box closes, and its return value is the answer being tested.
    return show();
}

int32_t ShowAndEnd(const QString& text, int32_t type, Action action, Seen* seen,
                   const std::function<void(QDialog*)>& extra = {}) {
    // The text is copied into a u16string that outlives the MsgBox call, because MsgBox takes a
    // bare char16_t pointer.
    const std::u16string copy(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return ShowAndEnd([&] { return MsgBox(copy.c_str(), type); }, action, seen, extra);
}

// The style's standard icon at 32×32. The box's icon pixmap must equal it exactly.
QImage Standard(QStyle::StandardPixmap which) {
    return App().style()->standardIcon(which).pixmap(32, 32).toImage();
}

// Meaningful only when it runs before any test has built the application; otherwise it is skipped.
TEST(MsgBoxWithoutApplication, ReturnsZero) {
    // Runs before any test builds the application.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "application already built";
    EXPECT_EQ(MsgBox(u"无窗口", 0), 0);
}

TEST(MsgBoxWithoutApplication, OtherThreadReturnsZero) {
    App();
    int32_t answer = -1;
    // The call is made from a thread other than the application's, with the application built, and
    // must still answer 0 without showing anything.
    std::thread([&] { answer = MsgBox(u"线程", 0x40); }).join();
    EXPECT_EQ(answer, 0);
}

struct TypeCase {
    int32_t type;
    Action action;
    int32_t answer;
    std::vector<QString> buttons;
    QStyle::StandardPixmap icon;
    bool topmost;
};

TEST(MsgBox, ButtonsIconsAndAnswersByType) {
    const QString ok = QStringLiteral("确定"), yes = QStringLiteral("是(&Y)"),
                  no = QStringLiteral("否(&N)"), cancel = QStringLiteral("取消");
    const auto question = QStyle::SP_MessageBoxQuestion;
    const auto warning = QStyle::SP_MessageBoxWarning;
    const auto info = QStyle::SP_MessageBoxInformation;
    // Read from the table: the low digit picks the buttons (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4
    // Yes/No). 0x30 gives the warning icon, 0x20 the question icon, and 0x40 or none the
    // information icon. 0x1000 makes the box topmost. The answers are 1 for button "1", 7 for "7",
    // and 2 for Cancel, Escape or close.
    const TypeCase cases[] = {
        {0x24, Action::kEsc, 2, {yes, no}, question, false},
        {0x24, Action::kOk, 1, {yes, no}, question, false},
        {0x34, Action::kNo, 7, {yes, no}, warning, false},
        {0x44, Action::kClose, 2, {yes, no}, info, false},
        {0x33, Action::kCancel, 2, {yes, no, cancel}, warning, false},
        {0x33, Action::kNo, 7, {yes, no, cancel}, warning, false},
        {0x33, Action::kOk, 1, {yes, no, cancel}, warning, false},
        {0x01, Action::kCancel, 2, {ok, cancel}, info, false},
        {0x1030, Action::kOk, 1, {ok}, warning, true},
        {0x1030, Action::kEsc, 2, {ok}, warning, true},
        {0x30, Action::kOk, 1, {ok}, warning, false},
        {0x40, Action::kOk, 1, {ok}, info, false},
        {0x00, Action::kClose, 2, {ok}, info, false},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
        Seen seen;
        EXPECT_EQ(ShowAndEnd(QStringLiteral("要保存吗？"), c.type, c.action, &seen), c.answer);
        EXPECT_EQ(seen.caption, QStringLiteral("JQ线切割编程系统"));
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_TRUE(seen.icon == Standard(c.icon));
        EXPECT_EQ(seen.topmost, c.topmost);
    }
}

// "是(&Y)" and "否(&N)" answer to Y and N typed plain, with Shift or with Alt; no other letter
// answers, and a box without them takes no letter.
TEST(MsgBox, ButtonLettersAnswerWithOrWithoutAlt) {
    const struct {
        int32_t type;
        int32_t onY;
        int32_t onN;
    } types[] = {{0x00, 0, 0}, {0x01, 0, 0}, {0x24, 1, 7}, {0x34, 1, 7}, {0x33, 1, 7}};
    App();
    for (const auto& t : types) {
        // Each type is tried with every key LetterKeys returns: letters typed plain, with Shift
        // and with Alt.
        for (const wedm::testing::LetterKey& key : wedm::testing::LetterKeys()) {
            SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << t.type << " key "
                                            << key.typed << " modifiers " << key.modifiers.toInt());
            const int32_t expected = key.letter == 'y' ? t.onY : key.letter == 'n' ? t.onN : 0;
            bool took = false;
            QTimer::singleShot(0, [&] {
                QDialog* box = FindBox();
                if (!box) {
                    ADD_FAILURE() << "no message box";
                    return;
                }
                took = wedm::testing::TypeOnBox(box, key);
                // A key the box did not take leaves it open, so Escape ends it and the expected
                // answer becomes 2.
                if (!took)
                    Act(box, Action::kEsc);
            });
            const int32_t answer = MsgBox(u"要保存吗？", t.type);
            EXPECT_EQ(took, expected != 0);
            EXPECT_EQ(answer, expected != 0 ? expected : 2);
        }
    }
}

struct PlaceCase {
    int32_t type;
    std::vector<std::pair<int, int>> extents;  // left, right around c
};

// Extents are measured from box width / 2 - 1. For example, a 300-pixel box gives a centre at 149.
// One button is 84 wide, two are 73 each with a 4-pixel gap, and three are 63, 66 and 63 with
// 4-pixel gaps.
TEST(MsgBox, ButtonsSitAroundTheCentre) {
    const PlaceCase cases[] = {
        {0x40, {{-42, 42}}},
        {0x01, {{-75, -2}, {2, 75}}},
        {0x24, {{-75, -2}, {2, 75}}},
        {0x33, {{-100, -37}, {-33, 33}, {37, 100}}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
        Seen seen;
        ShowAndEnd(QStringLiteral("按钮的位置"), c.type, Action::kEsc, &seen);
        const int centre = seen.box.width() / 2 - 1;
        ASSERT_EQ(seen.places.size(), c.extents.size());
        for (size_t i = 0; i < c.extents.size(); ++i) {
            EXPECT_EQ(seen.places[i].left(), centre + c.extents[i].first);
            EXPECT_EQ(seen.places[i].left() + seen.places[i].width(), centre + c.extents[i].second);
            EXPECT_GT(seen.places[i].left(), 0);
            EXPECT_LT(seen.places[i].right(), seen.box.width());
        }
    }
}

struct TextCase {
    QString text;
    int parts;
    QString widest;
};

// The label must be exactly as wide as its widest line and at most 3 pixels taller than the sum of
// its line heights.
TEST(MsgBox, TextControlFitsTheLines) {
    const TextCase cases[] = {
        {QStringLiteral("一行"), 1, QStringLiteral("一行")},
        {QStringLiteral("第一行\n第二行较长\n三"), 3, QStringLiteral("第二行较长")},
        {QStringLiteral("结尾换行\n"), 2, QStringLiteral("结尾换行")},
        {QStringLiteral("100% 完成 <b>粗</b>"), 1, QStringLiteral("100% 完成 <b>粗</b>")},
        {QString(), 0, QString()},
        // Chinese lines stand taller than Latin ones: the last line is not the measure.
        {QStringLiteral("转换结束：\n1 个源文件已损坏：\ncut.jq\nb.dxf"), 4,
         QStringLiteral("1 个源文件已损坏：")},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Seen seen;
        ShowAndEnd(c.text, 0x40, Action::kOk, &seen);
        const QFontMetrics metrics(App().font());
        int lines = 0;
        if (!c.text.isEmpty()) {
            for (const QString& part : c.text.split(QLatin1Char('\n'))) {
                // Each line is measured on its own, because lines of different scripts differ in
                // height.
                lines += metrics.size(0, part).height();
            }
        }
        // Checks the table against the text: the newline count plus one, so a trailing newline
        // counts as an empty last line ("结尾换行\n" gives 2).
        EXPECT_EQ(c.text.isEmpty() ? 0 : c.text.count(QLatin1Char('\n')) + 1, c.parts);
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.label.width(), metrics.size(0, c.widest).width());
        EXPECT_GE(seen.label.height(), lines);
        EXPECT_LE(seen.label.height(), lines + 3);
    }
}

// Both texts must leave the box centred on the available screen area within 1 pixel. The box width
// minus the label width must stay the same within 1 pixel, so the box grows by the text's width.
// The two texts fall on either side of 320 pixels.
TEST(MsgBox, BoxWidensAndNarrowsAroundItsCentre) {
    const QPoint centre = App().primaryScreen()->availableGeometry().center();
    const QString narrow = QStringLiteral("短句");
    const QString wide = QStringLiteral("这是一句很长很长的提示文字，比对话框原来的文字区域宽得多");
    const QFontMetrics metrics(App().font());
    std::vector<int> widths, margins;
    for (const QString& text : {narrow, wide}) {
        Seen seen;
        ShowAndEnd(text, 0x40, Action::kOk, &seen);
        EXPECT_LE(std::abs(seen.box.center().x() - centre.x()), 1);
        EXPECT_LE(std::abs(seen.box.center().y() - centre.y()), 1);
        EXPECT_EQ(seen.label.width(), metrics.size(0, text).width());
        widths.push_back(seen.box.width());
        margins.push_back(seen.box.width() - seen.label.width());
    }
    // The room around the text stays as it was.
    EXPECT_LE(std::abs(margins[0] - margins[1]), 1);
    EXPECT_LT(widths[0], 320);
    EXPECT_GT(widths[1], 320);
}

TEST(MsgBox, NarrowTextKeepsAllButtonsInside) {
    // A one-character text with three buttons: the buttons, not the text, must set the width, so
    // the outer two stay inside the box.
    Seen seen;
    ShowAndEnd(QStringLiteral("是"), 0x33, Action::kEsc, &seen);
    ASSERT_EQ(seen.places.size(), 3u);
    EXPECT_GT(seen.places.front().left(), 0);
    EXPECT_LT(seen.places.back().right(), seen.box.width());
}

TEST(MsgBox, TallTextPushesTheButtonsDown) {
    // Twelve lines of text; the single button must sit below the label and still inside the box.
    QString text = QStringLiteral("第1行");
    for (int i = 2; i <= 12; ++i)
        text += QStringLiteral("\n第%1行").arg(i);
    Seen seen;
    ShowAndEnd(text, 0x40, Action::kOk, &seen);
    EXPECT_GT(seen.label.top(), 0);
    ASSERT_EQ(seen.places.size(), 1u);
    EXPECT_GT(seen.places[0].top(), seen.label.bottom());
    EXPECT_LT(seen.places[0].bottom(), seen.box.height());
}

TEST(MsgBox, NotifierShowsThroughTheBox) {
    // The notifier's Show must reach the same box: its text is shown as given, and clicking No
    // returns 7.
    wedm::CalvexNotifier notifier;
    Seen seen;
    const std::u16string text = u"删除选中的图形？";
    const int32_t answer =
        ShowAndEnd([&] { return notifier.Show(text, 0x24); }, Action::kNo, &seen);
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(seen.text, QString::fromStdU16String(text));
}

TEST(MsgBox, ChineseTextRenders) {
    Seen seen;
    // The grabbed picture is saved to the working directory for a person to look at; the test
    // checks only that the file was written.
    const QString path = QStringLiteral("msg_box_chinese.png");
    ShowAndEnd(QStringLiteral("当前图形已修改，是否保存？\n保存后可继续编辑。"), 0x33, Action::kEsc,
               &seen, [&](QDialog* box) { EXPECT_TRUE(box->grab().save(path)); });
    EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
