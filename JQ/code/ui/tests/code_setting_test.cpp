/*
 * Tests the code-settings page against a settings record, a test table "st2" and a scripted
 * notifier that records each message instead of showing it. SetUp fills the record with known
 * values. Page() builds the page lazily, so a test can change the record or stored rows first.
 * After SaveSettings the tests check three things: what reached the record, what reached the table
 * and which messages were shown. The folder tests replace the folder chooser, and TearDown clears
 * it again.
 */
#include "JQ/code/ui/code_setting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "JQ/code/ui/folder_chooser.h"
#include "JQ/code/ui/tests/ui_test_support.h"
#include "JQ/settings/sys_settings.h"
#include "platform/testing/scripted_notifier.h"

namespace jq {
namespace {

using test::Control;

class CodeSettingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(data_.opened);
        record_.loadedTables = settings_tables::kAll;
        record_.mr = 800.0;
        record_.mrf = 9000.0;
        record_.dp = 0.002;
        record_.de = 5.0;
        record_.f = 1;
        record_.zeroField = 1;
        record_.tmp = 0;
        record_.od = u"N%4d";
        record_.dir = u"/home/op/code";
    }
    // SetFolderChooser is a free function, so a scripted chooser would outlive the test unless
    // cleared here.
    void TearDown() override { SetFolderChooser({}); }

    CCodeSetting& Page() {
        if (!page_) {
            page_ = std::make_unique<CCodeSetting>(record_, data_.db, notifier_);
        }
        return *page_;
    }
    // Sets the edit's text as if the operator had typed it.
    void Type(int id, const char16_t* text) {
        Control<QLineEdit>(Page(), id)->setText(QString::fromStdU16String(text));
    }

    test::SettingsDatabase data_;
    CSysSettings record_;
    wedm::ScriptedNotifier notifier_;
    std::unique_ptr<CCodeSetting> page_;
};

TEST_F(CodeSettingTest, ShowsTheRecordAndStartsUnchanged) {
    CCodeSetting& page = Page();
    // The record's de of 5.0 shows as 0.005: the page shows de in thousandths. Further down, the
    // defaults' 6.0 shows as "0.006" and a typed "0.0091" stores 9.1.
    EXPECT_EQ(Control<QLineEdit>(page, 1158)->text(), "0.005");
    EXPECT_EQ(Control<QLineEdit>(page, 1141)->text(), "800");
    EXPECT_EQ(Control<QLineEdit>(page, 1130)->text(), "0.002");
    EXPECT_EQ(Control<QLineEdit>(page, 1179)->text(), "9000");
    EXPECT_EQ(Control<QLineEdit>(page, 1111)->text(), "N%4d");
    EXPECT_EQ(Control<QLineEdit>(page, 1106)->text(), "/home/op/code");
    EXPECT_TRUE(Control<QLineEdit>(page, 1106)->isReadOnly());
    // f of 1 selects combo index 1, zeroField 1 checks box 3008, and tmp 0 leaves box 1264 clear.
    EXPECT_EQ(Control<QComboBox>(page, 1225)->currentIndex(), 1);
    EXPECT_TRUE(Control<QCheckBox>(page, 3008)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(page, 1264)->isChecked());
    EXPECT_EQ(page.ready, 1);
    EXPECT_EQ(page.changed, 0);
}

TEST_F(CodeSettingTest, PrecisionsOutsideTheirRangesAreRefusedOneByOne) {
    struct Case {
        const char16_t* dp;
        const char16_t* de;
        double storedDp;
        double storedDe;
        int messages;
    };
    // A refused precision keeps what the record held before (dp 0.001, de 6.0) and adds one
    // information message. For example, "0.0009" with "0.0095" refuses both, giving two messages
    // with dp staying 0.001 and de staying 6.0. "0.00099" is accepted as 0.99, while "0.0009" is
    // refused.
    const Case cases[] = {
        {u"0.02", u"0.006", 0.02, 6.0, 0},     {u"0.001", u"0.00099", 0.001, 0.99, 0},
        {u"0.005", u"0.0091", 0.005, 9.1, 0},  {u"0.021", u"0.006", 0.001, 6.0, 1},
        {u"0.0009", u"0.0095", 0.001, 6.0, 2}, {u"0.01", u"0.0009", 0.01, 6.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.dp).toStdString() + " " +
                     QString::fromStdU16String(c.de).toStdString());
        // Table and record are reset to dp 0.001 and de 6.0 before each case, so a refused value
        // can be seen to fall back to them.
        data_.Store(u"st2", u"dp", 0.001);
        data_.Store(u"st2", u"de", 6.0);
        record_.dp = 0.001;
        record_.de = 6.0;
        page_.reset();
        notifier_.shown.clear();
        Type(1130, c.dp);
        Type(1158, c.de);
        Type(1141, u"1234.5");
        // A refused precision is only told: SaveSettings still succeeds and stores the other
        // fields.
        ASSERT_TRUE(Page().SaveSettings());
        EXPECT_DOUBLE_EQ(record_.dp, c.storedDp);
        EXPECT_DOUBLE_EQ(record_.de, c.storedDe);
        EXPECT_DOUBLE_EQ(data_.Stored(u"st2", u"dp").ToDouble(), c.storedDp);
        EXPECT_DOUBLE_EQ(data_.Stored(u"st2", u"de").ToDouble(), c.storedDe);
        // The other values are stored all the same.
        EXPECT_EQ(data_.Stored(u"st2", u"mr").ToDouble(), 1234.5);
        ASSERT_EQ(static_cast<int>(notifier_.shown.size()), c.messages);
        for (const auto& [text, type] : notifier_.shown) {
            EXPECT_EQ(type, wedm::kMbIconInformation);
        }
    }
}

TEST_F(CodeSettingTest, RefusalMessagesNameTheRanges) {
    Type(1158, u"0.02");
    Type(1130, u"0.5");
    ASSERT_TRUE(Page().SaveSettings());
    // The message for edit 1158 comes before the one for edit 1130, and each names its suggested
    // range.
    ASSERT_EQ(notifier_.shown.size(), 2u);
    EXPECT_EQ(notifier_.shown[0].first, u"代码优化精度建议取0.001至0.009之间的值");
    EXPECT_EQ(notifier_.shown[1].first, u"代码拟合精度建议取0.001至0.02之间的值");
}

TEST_F(CodeSettingTest, AllValuesReachRecordAndTable) {
    CCodeSetting& page = Page();
    Type(1141, u"500");
    Type(1179, u"20000");
    Type(1111, u"n%03d ");
    // Index 0 stores f 0. Clicking 3008 clears zeroField, which lands in column "0", and clicking
    // 1264 sets tmp. The format keeps its trailing space.
    Control<QComboBox>(page, 1225)->setCurrentIndex(0);
    Control<QCheckBox>(page, 3008)->click();
    Control<QCheckBox>(page, 1264)->click();
    ASSERT_TRUE(page.SaveSettings());
    EXPECT_EQ(record_.mr, 500.0);
    EXPECT_EQ(record_.mrf, 20000.0);
    EXPECT_EQ(record_.f, 0);
    EXPECT_EQ(record_.zeroField, 0);
    EXPECT_EQ(record_.tmp, 1);
    EXPECT_EQ(record_.od, u"n%03d ");
    EXPECT_EQ(data_.Stored(u"st2", u"mr").ToDouble(), 500.0);
    EXPECT_EQ(data_.Stored(u"st2", u"mrf").ToDouble(), 20000.0);
    // Once the page changed, unchanged fields are written too: dp 0.002, de 5.0 and the folder.
    EXPECT_EQ(data_.Stored(u"st2", u"dp").ToDouble(), 0.002);
    EXPECT_EQ(data_.Stored(u"st2", u"de").ToDouble(), 5.0);
    EXPECT_EQ(data_.Stored(u"st2", u"f").ToLong(), 0);
    EXPECT_FALSE(data_.Stored(u"st2", u"0").ToBool());
    EXPECT_TRUE(data_.Stored(u"st2", u"tmp").ToBool());
    EXPECT_EQ(data_.Stored(u"st2", u"od").ToText(), u"n%03d ");
    EXPECT_EQ(data_.Stored(u"st2", u"dir").ToText(), u"/home/op/code");
    EXPECT_TRUE(notifier_.shown.empty());
}

TEST_F(CodeSettingTest, UnchangedPageWritesNothing) {
    data_.Store(u"st2", u"mr", 77.0);
    // Nothing was edited, so the table's mr of 77 stays and the record keeps 800.
    ASSERT_TRUE(Page().SaveSettings());
    EXPECT_EQ(data_.Stored(u"st2", u"mr").ToDouble(), 77.0);
    EXPECT_EQ(record_.mr, 800.0);
}

TEST_F(CodeSettingTest, DefaultsChangeTheRecordAtOnceAndKeepTheStoredFolder) {
    CCodeSetting& page = Page();
    // Defaults go into the record immediately, not on OK, and mark the page changed. The record's
    // folder becomes empty.
    page.SetDefaults();
    // The record holds the defaults before any OK.
    EXPECT_EQ(record_.mr, 1000.0);
    EXPECT_EQ(record_.de, 6.0);
    EXPECT_EQ(record_.mrf, 10000.0);
    EXPECT_EQ(record_.dp, 0.001);
    EXPECT_EQ(record_.f, 0);
    EXPECT_EQ(record_.zeroField, 0);
    EXPECT_EQ(record_.tmp, 0);
    EXPECT_EQ(record_.dir, u"");
    EXPECT_EQ(Control<QLineEdit>(page, 1158)->text(), "0.006");
    EXPECT_EQ(Control<QLineEdit>(page, 1141)->text(), "1000");
    EXPECT_EQ(Control<QLineEdit>(page, 1179)->text(), "10000");
    EXPECT_EQ(Control<QLineEdit>(page, 1130)->text(), "0.001");
    EXPECT_EQ(Control<QLineEdit>(page, 1111)->text(), "N%5d:");
    EXPECT_EQ(Control<QLineEdit>(page, 1106)->text(), "");
    EXPECT_FALSE(Control<QCheckBox>(page, 3008)->isChecked());
    EXPECT_EQ(Control<QComboBox>(page, 1225)->currentIndex(), 0);
    EXPECT_EQ(page.changed, 1);

    // Saving after defaults writes the other values but keeps the folder already stored in the
    // table instead of the empty one.
    data_.Store(u"st2", u"dir", u"/srv/stored");
    ASSERT_TRUE(page.SaveSettings());
    EXPECT_EQ(record_.dir, u"");
    EXPECT_EQ(data_.Stored(u"st2", u"dir").ToText(), u"/srv/stored");
    EXPECT_EQ(data_.Stored(u"st2", u"od").ToText(), u"N%5d:");
    EXPECT_EQ(data_.Stored(u"st2", u"mr").ToDouble(), 1000.0);
}

TEST_F(CodeSettingTest, ChosenFolderIsShownAndMarksTheChange) {
    struct Case {
        const char* chosen;
        const char* shown;
        int changed;
    };
    // An empty answer from the chooser is a cancel: the edit keeps the record's folder and the
    // page stays unchanged. A chosen folder is shown and marks the change.
    const Case cases[] = {{"/work/jobs", "/work/jobs", 1}, {"", "/home/op/code", 0}};
    for (const Case& c : cases) {
        page_.reset();
        QString title;
        SetFolderChooser([&](QWidget*, const QString& t) {
            title = t;
            return QString::fromUtf8(c.chosen);
        });
        Control<QPushButton>(Page(), 1151)->click();
        EXPECT_EQ(title, QString::fromUtf16(u"设置代码保存默认文件夹"));
        EXPECT_EQ(Control<QLineEdit>(Page(), 1106)->text(), c.shown);
        EXPECT_EQ(Page().changed, c.changed);
    }
}

TEST_F(CodeSettingTest, EntriesThatAreNoNumberOrTooLongStoreNothing) {
    data_.Store(u"st2", u"mr", 77.0);
    Type(1141, u"12");
    Type(1179, u"abc");
    // One field that is no number fails the whole save with the number message. Nothing is stored,
    // not even the valid mr of 12.
    EXPECT_FALSE(Page().SaveSettings());
    EXPECT_EQ(notifier_.LastText(), u"请输入一个数字。");
    EXPECT_EQ(record_.mr, 800.0);
    EXPECT_EQ(data_.Stored(u"st2", u"mr").ToDouble(), 77.0);

    // A format longer than the setting holds is kept whole in the edit and told on OK, not cut.
    Type(1141, u"800");
    Type(1179, u"9000");
    notifier_.shown.clear();
    // Twenty characters (N%5d:, 14 dashes, =) are refused with a message naming 19. The next
    // entry, with 13 dashes, is 19 characters and is stored.
    Type(1111, u"N%5d:--------------=");
    EXPECT_EQ(Control<QLineEdit>(Page(), 1111)->text(), "N%5d:--------------=");
    EXPECT_FALSE(Page().SaveSettings());
    ASSERT_EQ(notifier_.shown.size(), 1u);
    EXPECT_EQ(notifier_.shown[0].first, u"代码序号格式请输入不超过 19 个字符。");
    EXPECT_EQ(record_.od, u"N%4d");
    Type(1111, u"N%5d:-------------=");
    EXPECT_TRUE(Page().SaveSettings());
    EXPECT_EQ(record_.od, u"N%5d:-------------=");
}

// The page stores only a line-number format the code file writer uses: text around one integer
// conversion with flags and a width, whose numbers the code reader cannot take for part of a
// record. Any other is refused with what is wrong with it, and nothing is stored.
TEST_F(CodeSettingTest, LineNumberFormatsTheWriterWouldNotUseAreRefused) {
    // Shown when the text around the number breaks the format rules the message lists.
    const std::u16string noNumber =
        u"代码序号格式须为文字加一个整数序号，如 N%5d:。\n"
        u"序号只能写作 %d，\n"
        u"可带 -、+、0 或空格及不超过 20 的宽度；\n"
        u"文字中的 % 写作 %%。";
    // Shown when the page judges that a line number written with this format would be read back as
    // part of a record.
    const std::u16string readsAsCode =
        u"这个代码序号格式写出的行号会被当作代码的一部分，\n"
        u"存盘的代码将无法读回。\n"
        u"请改用其他格式（例如 N%5d:）。";
    // Accepted formats have one %d or %u, optional -, +, 0 or space flags, a width up to 20 and %%
    // for a literal percent. Formats such as "B%d" or "%d B" get readsAsCode. The noNumber refusal
    // covers several cases: no conversion, two conversions, a non-integer or length-modified
    // conversion, a precision, '#', a width over 20, a lone trailing %, a tab and a character
    // outside the basic plane.
    const struct {
        const char16_t* format;
        const std::u16string* refusal;  // null: stored
    } cases[] = {
        {u"N%5d:", nullptr},    {u"%04d", nullptr},        {u"%d:", nullptr},
        {u"n%3d:", nullptr},    {u"[%d]", nullptr},        {u"%-6d|", nullptr},
        {u"N %d :", nullptr},   {u"N%%%d:", nullptr},      {u"N%20d:", nullptr},
        {u"No.%u", nullptr},    {u"L%03d ", &readsAsCode}, {u"B%d", &readsAsCode},
        {u"%dD", &readsAsCode}, {u"N%dL", &readsAsCode},   {u"%d B", &readsAsCode},
        {u"D%d", &readsAsCode}, {u"", &noNumber},          {u"N:", &noNumber},
        {u"%%", &noNumber},     {u"%s", &noNumber},        {u"%n", &noNumber},
        {u"%x", &noNumber},     {u"%5.2f", &noNumber},     {u"%.3d", &noNumber},
        {u"%d%d", &noNumber},   {u"%1000000d", &noNumber}, {u"N%21d:", &noNumber},
        {u"%#d", &noNumber},    {u"No.%hd", &noNumber},    {u"No.%ld", &noNumber},
        {u"N%5d:%", &noNumber}, {u"N\t%d", &noNumber},     {u"\U0001F600%d", &noNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.format).toStdString());
        page_.reset();
        notifier_.shown.clear();
        record_.od = u"N%4d";
        data_.Store(u"st2", u"od", std::u16string(u"N%4d"));
        Type(1111, c.format);
        // Forces the page to count as changed, so SaveSettings checks the format instead of
        // skipping an unchanged page.
        Page().changed = 1;
        ASSERT_EQ(Page().SaveSettings(), c.refusal == nullptr);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(notifier_.shown.empty());
            EXPECT_EQ(record_.od, c.format);
            continue;
        }
        ASSERT_EQ(notifier_.shown.size(), 1u);
        EXPECT_EQ(notifier_.shown[0].first, *c.refusal);
        // A refused format leaves both the record and the table at "N%4d".
        EXPECT_EQ(record_.od, u"N%4d");
        EXPECT_EQ(data_.Stored(u"st2", u"od").ToText(), u"N%4d");
    }
}

TEST(FolderChooser, CancelEmptiesThePath) {
    test::App();
    struct Case {
        const char* chosen;
        int result;
        std::u16string path;
    };
    const Case cases[] = {{"/tmp/a b", 1, u"/tmp/a b"}, {"", 0, u""}};
    for (const Case& c : cases) {
        SetFolderChooser([&](QWidget*, const QString&) { return QString::fromUtf8(c.chosen); });
        std::u16string path = u"/old";
        // A chosen folder returns 1 and replaces the path. An empty answer returns 0 and empties
        // the path rather than keeping "/old".
        EXPECT_EQ(BrowseForFolder(path, u"t", nullptr), c.result);
        EXPECT_EQ(path, c.path);
    }
    SetFolderChooser({});
    std::u16string folder;
    // With the chooser cleared, the program folder is non-empty and ends in '/', ready for a file
    // name to be appended.
    GetProgramFolder(folder);
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
}

}  // namespace
}  // namespace jq
