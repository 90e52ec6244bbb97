/*
 * Tests of the code listing view over a three-record code list: two codes with a pause between
 * them. Open() builds a fresh CCodeView from that list, the settings record, the settings database
 * and an in-memory profile. Because of that, each test changes record_ or the profile first and
 * then opens, and the view reads those values at that moment. The checks cover the listed lines,
 * the pause-numbering checkbox and what it stores, the line-number format, the window size kept in
 * the profile, and an empty list.
 */
#include "JQ/code/ui/code_view.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPixmap>

#include "JQ/code/bcode.h"
#include "JQ/code/ui/tests/ui_test_support.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/settings/sys_settings.h"
#include "platform/memory_profile.h"

namespace jq {
namespace {

using test::Control;

// Returns the item texts in row order. Tests index them as the start line at 0, one line per
// record after it, and the end line last.
QStringList Lines(CCodeView& view) {
    QStringList out;
    for (int i = 0; i < view.List->count(); ++i) {
        out << view.List->item(i)->text();
    }
    return out;
}

// As in the program: the code reads its settings from the one record.
class RecordWorkspace : public testing::FakeWorkspace {
  public:
    explicit RecordWorkspace(const CSysSettings& record) : record_(record) {}
    // Reads record_ at every call, so edits a test makes to record_ are seen without rebuilding
    // the workspace.
    CodeSettings CurrentCodeSettings() const override { return record_.CodeSettingsInEffect(); }

  private:
    const CSysSettings& record_;
};

class CodeViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(data_.opened);
        code_.CodeType = 3;
        code_.StartPt = {1.5, -2.0};
        code_.AddCode(2000, 0, 2000, u'X', 1);
        code_.AddPause(0);
        code_.AddCode(0, 3000, 3000, u'Y', 2);
        // These three records give five listed lines: the start point, one line per record and the
        // end line.
        ASSERT_EQ(code_.records.size(), 3u);
    }
    std::unique_ptr<CCodeView> Open() {
        return std::make_unique<CCodeView>(code_, record_, data_.db, profile_);
    }

    test::SettingsDatabase data_;
    CSysSettings record_;
    // Must stay declared after record_, because it binds a reference to record_ when it is
    // constructed.
    RecordWorkspace workspace_{record_};
    wedm::MemoryProfile profile_;
    CBCodeList code_;
};

TEST_F(CodeViewTest, ListsStartRecordAndEndLines) {
    auto view = Open();
    EXPECT_EQ(view->windowTitle(), QString::fromUtf16(u"代码查看"));
    const QStringList lines = Lines(*view);
    // 5 = start line + 3 records + end line.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf16(u"加工起始点 <X,Y> = ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("1.500")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("-2.000"));
    // Spaces are removed so the check does not depend on column padding in the listing.
    EXPECT_TRUE(QString(lines[1]).remove(u' ').contains("B2000B0B2000GX"))
        << lines[1].toStdString();
    EXPECT_TRUE(QString(lines[3]).remove(u' ').contains("B0B3000B3000GY"))
        << lines[3].toStdString();
    EXPECT_EQ(lines[4], QString::fromUtf16(u"DD // 全部程序结束"));
    EXPECT_TRUE(view->List->font().fixedPitch());
    view->show();
    EXPECT_TRUE(view->grab().save(QStringLiteral(JQ_CODE_UI_SHOT_DIR "/code_listing.png")));
    view->hide();
}

TEST_F(CodeViewTest, PauseNumberingFollowsTheSettingAndIsStoredAtOnce) {
    struct Case {
        int p;  // before the click
        const char* before[3];
        const char* after[3];
    };
    // With p = 0 the pause line carries its own number, so the second code is N 3. With p = 1 the
    // pause is shown as an unnumbered "D", and the second code becomes N 2.
    const Case cases[] = {
        {0, {"N    1: ", "N    2: ", "N    3: "}, {"N    1: ", "        D", "N    2: "}},
        {1, {"N    1: ", "        D", "N    2: "}, {"N    1: ", "N    2: ", "N    3: "}},
    };
    for (const Case& c : cases) {
        record_.p = c.p;
        auto view = Open();
        auto* box = Control<QCheckBox>(*view, 1227);
        EXPECT_EQ(box->isChecked(), c.p != 0);
        const QStringList head = Lines(*view);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(head[i + 1].startsWith(c.before[i])) << head[i + 1].toStdString();
        }
        box->click();
        // The click flips p between 0 and 1 in the record. The next line checks that it is also
        // written to st2 before the view closes.
        EXPECT_EQ(record_.p, 1 - c.p);
        EXPECT_EQ(data_.Stored(u"st2", u"p").ToBool(), c.p == 0);
        const QStringList after = Lines(*view);
        ASSERT_EQ(after.size(), 5);
        // Relisting in place keeps the start and end lines unchanged.
        EXPECT_EQ(after.front(), head.front());
        EXPECT_EQ(after.back(), head.back());
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(after[i + 1].startsWith(c.after[i])) << after[i + 1].toStdString();
        }
    }
}

// Each opening numbers the lines as the record says at that moment.
TEST_F(CodeViewTest, LinesAreNumberedInTheFormatOfTheRecord) {
    struct Case {
        const char16_t* od;
        const char* first;
        const char* third;
    };
    const Case cases[] = {
        {u"n%03d", "n001 ", "n003 "},
        // Numbers a code file could not be read back with: the default ones, as the file gets.
        {u"L%03d", "N    1: ", "N    3: "},
        {u"N%5d:", "N    1: ", "N    3: "},
        {u"", "N    1: ", "N    3: "},  // no format: the default one
    };
    for (const Case& c : cases) {
        record_.od = c.od;
        auto view = Open();
        const QStringList lines = Lines(*view);
        ASSERT_EQ(lines.size(), 5);
        EXPECT_TRUE(lines[1].startsWith(c.first)) << lines[1].toStdString();
        EXPECT_TRUE(lines[3].startsWith(c.third)) << lines[3].toStdString();
    }
}

// The default 620x540 is not written to the profile just by showing and hiding. After a resize,
// the new size is in the profile once the view is gone.
TEST_F(CodeViewTest, SizeIsStoredOnlyAfterAResize) {
    {
        auto view = Open();
        EXPECT_EQ(view->size(), QSize(620, 540));
        view->show();
        view->hide();
    }
    EXPECT_TRUE(profile_.values().empty());

    profile_.WriteProfileInt(u"CodeView", u"Width", 700);
    profile_.WriteProfileInt(u"CodeView", u"Height", 300);
    {
        auto view = Open();
        EXPECT_EQ(view->size(), QSize(700, 300));
        view->show();
        view->resize(800, 450);
        // At 800x450 the list keeps a 10-pixel margin at the left and top. It leaves 11 pixels on
        // the right and 31 at the bottom.
        EXPECT_EQ(view->List->geometry(), QRect(10, 10, 779, 409));
        view->hide();
    }
    EXPECT_EQ(profile_.GetProfileInt(u"CodeView", u"Width", 0), 800);
    EXPECT_EQ(profile_.GetProfileInt(u"CodeView", u"Height", 0), 450);
}

TEST_F(CodeViewTest, NoRecordsShowNothing) {
    code_.ClearCode();
    // With no records, no view ends up sized, so the profile stays empty.
    ShowCodeView(code_, record_, data_.db, profile_, nullptr);
    EXPECT_TRUE(profile_.values().empty());
}

}  // namespace
}  // namespace jq
