// The code list's menu in the operator's hands: the right button on a line, the menu key and
// Shift+F10 open it at that line, and each command acts on the line chosen; what the menu
// left switched on, and what it inserted, is exactly what reaches the controller.

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>

#include "Vostel/ui/tests/app_harness.h"

namespace vostel {
namespace {

using namespace apptest;

struct Job {
    MainProgram jq{3};
    Link link;
    std::unique_ptr<VostelProgram> program;

    Job() {
        program = StartVostel({"Vostel", jq.parameter}, link.services);
        ShowActive(Dialog());
    }
    CVostelDlg& Dialog() { return *program->dialog; }
    QListWidget& List() { return *program->dialog->codeListBox; }
    QString Line(int row) { return List().item(row)->text(); }
    bool Off(int row) { return Line(row).startsWith('*'); }
};

// A popup opens with a corner at the point asked, the corner that keeps it on the screen.
bool OpensAt(const QMenu& menu, const QPoint& point) {
    const QRect r = menu.geometry();
    for (const QPoint corner : {r.topLeft(), r.topRight() + QPoint(1, 0),
                                r.bottomLeft() + QPoint(0, 1), r.bottomRight() + QPoint(1, 1)})
        if ((corner - point).manhattanLength() <= 2)
            return true;
    return false;
}

std::vector<int> SelectedRows(QListWidget& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

TEST(CodeListMenuTest, RightButtonOpensTheMenuAtTheLineUnderThePointer) {
    Job job;
    QListWidget& list = job.List();
    ASSERT_GT(list.count(), 6);
    ClickLine(job.Dialog(), 1);

    // Every command of the list, in its place, with the states the selection gives.
    const QPoint at = list.visualItemRect(list.item(3)).center();
    bool opened = false;
    RightClickLine(job.Dialog(), 3, [&](QMenu& menu) {
        opened = true;
        const std::vector<std::pair<int, const char16_t*>> expected = {
            {command::kSkip, u"传输时跳过"},
            {command::kResume, u"恢复传输"},
            {command::kInsertPause, u"插入暂停"},
            {command::kStartHere, u"从本条开始传输"},
            {command::kEndHere, u"传输到本条终止"},
            {command::kEditLine, u"编辑"},
            {command::kInsertLine, u"插入新代码"},
            {command::kShowPauseNumbers, u"显示暂停码条号"},
            {command::kHidePauseNumbers, u"隐藏暂停码条号"}};
        std::vector<std::pair<int, QString>> items;
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                items.emplace_back(action->objectName().toInt(), action->text());
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(items[i].first, expected[i].first) << i;
            EXPECT_EQ(items[i].second, QString::fromUtf16(expected[i].second)) << i;
        }
        EXPECT_TRUE(MenuItem(menu, command::kSkip)->isEnabled());
        EXPECT_FALSE(MenuItem(menu, command::kResume)->isEnabled());
        EXPECT_TRUE(MenuItem(menu, command::kEndHere)->isEnabled());
        // Pause numbers are shown (the shipped setting): only hiding them is offered.
        EXPECT_FALSE(MenuItem(menu, command::kShowPauseNumbers)->isEnabled());
        EXPECT_TRUE(MenuItem(menu, command::kHidePauseNumbers)->isEnabled());
        // The menu opens where the pointer is.
        EXPECT_TRUE(OpensAt(menu, list.viewport()->mapToGlobal(at)));
        ScreenshotWithMenu(job.Dialog(), menu, "vostel_code_menu");
    });
    EXPECT_TRUE(opened);
    // The line under the pointer became the line the commands act on.
    EXPECT_EQ(list.currentRow(), 3);
    EXPECT_EQ(SelectedRows(list), std::vector<int>{3});

    // On a line inside a selection of several the selection stays: the skip and the end
    // here are offered as two lines allow.
    ClickLine(job.Dialog(), 4, Qt::ControlModifier);
    RightClickLine(job.Dialog(), 4, [](QMenu& menu) {
        EXPECT_TRUE(MenuItem(menu, command::kSkip)->isEnabled());
        EXPECT_FALSE(MenuItem(menu, command::kEndHere)->isEnabled());
    });
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{3, 4}));
    EXPECT_EQ(list.currentRow(), 4);
}

TEST(CodeListMenuTest, MenuKeyAndShiftF10OpenTheMenuAtTheCaretLine) {
    Job job;
    QListWidget& list = job.List();
    ClickLine(job.Dialog(), 2);
    const QPoint caret =
        list.viewport()->mapToGlobal(list.visualItemRect(list.item(2)).bottomLeft());
    // The window system turns the menu key into a keyboard context-menu request.
    bool opened = false;
    OnMenu([&](QMenu& menu) {
        opened = true;
        EXPECT_TRUE(OpensAt(menu, caret));
        ClickMenuItem(menu, command::kSkip);
    });
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1),
                          list.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&list, &key);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(job.Off(2));

    opened = false;
    list.setFocus();
    OnMenu([&](QMenu& menu) {
        opened = true;
        EXPECT_TRUE(OpensAt(menu, caret));
        ClickMenuItem(menu, command::kResume);
    });
    QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(job.Off(2));
}

TEST(CodeListMenuTest, EachCommandActsOnTheLineChosen) {
    Job job;
    CVostelDlg& dialog = job.Dialog();
    QListWidget& list = job.List();
    CBCodeList& records = dialog.CodeList();
    const int lines = list.count();

    // Skip and resume: the chosen line, then two lines selected together.
    ClickLine(dialog, 1);
    ChooseOnLine(dialog, 3, command::kSkip);
    EXPECT_FALSE(job.Off(1));
    EXPECT_TRUE(job.Off(3));
    EXPECT_EQ(records.records[3]->enabled, 0);
    ClickLine(dialog, 4);
    ClickLine(dialog, 5, Qt::ControlModifier);
    ChooseOnLine(dialog, 5, command::kSkip);
    EXPECT_TRUE(job.Off(4) && job.Off(5));
    ChooseOnLine(dialog, 3, command::kResume);
    EXPECT_TRUE(job.Line(3).startsWith("N   4")) << job.Line(3).toStdString();
    EXPECT_EQ(records.records[3]->enabled, 1);
    EXPECT_TRUE(job.Off(4) && job.Off(5));
    ClickLine(dialog, 4);
    ClickLine(dialog, 5, Qt::ControlModifier);
    ChooseOnLine(dialog, 4, command::kResume);
    EXPECT_FALSE(job.Off(4) || job.Off(5));

    // Start here and end here.
    ChooseOnLine(dialog, 2, command::kStartHere);
    EXPECT_TRUE(job.Off(0) && job.Off(1));
    EXPECT_FALSE(job.Off(2));
    ChooseOnLine(dialog, lines - 3, command::kEndHere);
    EXPECT_FALSE(job.Off(lines - 3));
    EXPECT_TRUE(job.Off(lines - 2));
    EXPECT_FALSE(job.Off(lines - 1));  // the end line
    ClickLine(dialog, 0);
    ClickLine(dialog, 1, Qt::ControlModifier);
    ClickLine(dialog, lines - 2, Qt::ControlModifier);
    ChooseOnLine(dialog, lines - 2, command::kResume);
    for (int row = 0; row < lines; ++row)
        EXPECT_FALSE(job.Off(row)) << row;

    // A pause before line 3 takes number 3 and the later lines move on by one.
    const QString third = job.Line(2);
    ChooseOnLine(dialog, 2, command::kInsertPause);
    ASSERT_EQ(list.count(), lines + 1);
    EXPECT_EQ(job.Line(2),
              QString::fromUtf16(u"N   3 D      ////本条暂停，请在此执行完必要的辅助操作"));
    EXPECT_EQ(records.records[2]->letter, u'D');
    EXPECT_EQ(job.Line(3).mid(6), third.mid(6));
    EXPECT_TRUE(job.Line(3).startsWith("N   4"));
    // Pause numbers hidden: the pause gives its number back.
    ChooseOnLine(dialog, 0, command::kHidePauseNumbers);
    EXPECT_TRUE(job.Line(2).startsWith("     D")) << job.Line(2).toStdString();
    EXPECT_TRUE(job.Line(3).startsWith("N   3"));
    RightClickLine(dialog, 0, [](QMenu& menu) {
        EXPECT_FALSE(MenuItem(menu, command::kHidePauseNumbers)->isEnabled());
        ClickMenuItem(menu, command::kShowPauseNumbers);
    });
    EXPECT_TRUE(job.Line(3).startsWith("N   4"));

    // Edit the chosen line; insert a new one before another.
    TypeIntoCodeEdit("B7000 B0 B7000 GX L3");
    ChooseOnLine(dialog, 1, command::kEditLine);
    EXPECT_TRUE(job.Line(1).contains("7000")) << job.Line(1).toStdString();
    EXPECT_EQ(records.records[1]->J, 7000);
    TypeIntoCodeEdit("B0 B2500 B2500 GY L4");
    ChooseOnLine(dialog, 5, command::kInsertLine);
    ASSERT_EQ(list.count(), lines + 2);
    EXPECT_EQ(records.records[5]->J, 2500);
    EXPECT_EQ(records.records[5]->kind, SegmentKind('L', 4));
    EXPECT_TRUE(job.Line(5).startsWith("N   6")) << job.Line(5).toStdString();
    EXPECT_TRUE(job.link.notifier.shown.empty());
}

// 编辑 from the menu refuses a written line with one character changed, as the code loader
// tells it, a line with junk or a second record after its kind, and two written lines joined:
// the line and its record stay as they were.
TEST(CodeListMenuTest, EditRefusesALineOfNoRecordForm) {
    Job job;
    CVostelDlg& dialog = job.Dialog();
    CBCodeList& records = dialog.CodeList();
    const QString before = job.Line(1);
    const int32_t count = records.records[1]->J;
    const char16_t* typed[] = {
        u"X       0 B       0 B   20100 B   20099  GY DD  L2",
        u"B       0 B   20100 B   20099  GY DD  L2",
        u"B       0 B       0 B  -20100 B   20099  GY DD  L2",
        u"; 1 B       0 B       0 B   20100 B   20099  GY DD  L2",
        u"B7000 B0 B7000 GX L3 x",
        u"B7000 B0 B7000 GX L3 B7000 B0 B7000 GX L3",
        // Two written lines joined, the line end lost or made a blank.
        u"N    2: B       0 B       0 B   20100 B   20099  GY DD  L2  ;   0.000,  20.100"
        u"N    3: B    7000 B       0 B    7000            GX     L3  ;  -7.000,  20.100",
        u"N    2: B       0 B       0 B   20100 B   20099  GY DD  L2  ;   0.000,  20.100 "
        u"N    3: D      ////本条暂停，请在此执行完必要的辅助操作",
    };
    for (const char16_t* text : typed) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        job.link.notifier.shown.clear();
        TypeIntoCodeEdit(QString::fromUtf16(text));
        ChooseOnLine(dialog, 1, command::kEditLine);
        ASSERT_EQ(job.link.notifier.shown.size(), 1u);
        EXPECT_EQ(job.link.notifier.shown[0].first, u"代码格式错误！ ");
        EXPECT_EQ(job.Line(1), before);
        EXPECT_EQ(records.records[1]->J, count);
    }
}

// Over a serial line, as a controller reads it: the line skipped from the menu does not
// arrive, the line inserted from the menu arrives in its place, nothing else changes.
TEST(CodeListMenuTest, SkippedAndInsertedLinesAreExactlyWhatArrives) {
    // A line with its runs of blanks as one.
    const auto words = [](const std::string& line) {
        std::string out;
        for (char c : line)
            if (c != ' ' || out.empty() || out.back() != ' ')
                out.push_back(c);
        return out;
    };
    std::vector<std::string> whole;
    {
        SerialJob job(3);
        ASSERT_TRUE(RunTransfer(*job.program->dialog));
        whole = Lines(job.line.Received(), "\r\n");
    }
    ASSERT_GT(whole.size(), 8u);

    SerialJob job(3);
    CVostelDlg& dialog = *job.program->dialog;
    ChooseOnLine(dialog, 3, command::kSkip);
    TypeIntoCodeEdit("B0 B2500 B2500 GY L4");
    ChooseOnLine(dialog, 5, command::kInsertLine);
    ASSERT_TRUE(RunTransfer(dialog));
    EXPECT_TRUE(job.link.notifier.shown.empty());
    const std::vector<std::string> got = Lines(job.line.Received(), "\r\n");

    std::vector<std::string> expected = whole;
    expected.erase(expected.begin() + 3);
    // Inserted before the fifth record of the job, which now stands fourth on the wire.
    expected.insert(expected.begin() + 4, "B 0 B 0 B 2500 GY L4");
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(words(got[i]), words(expected[i])) << i;
}

}  // namespace
}  // namespace vostel
