/*
 * Tests of the system settings dialog over a settings record, a settings database and a notifier
 * that records messages instead of showing them. SetUp fills the record with values that differ
 * from the defaults, so a test can tell loaded values from defaults. Controls are found by numeric
 * id, and each check looks at one of three places: the control, the in-memory record, or the
 * stored st1/st2/st3 tables. Some edits reach the record at once, such as the curve-fit precision
 * and the pick-box size. Other edits reach the record and database only on accept. Cancel stores
 * nothing, and a refused entry or a failed store leaves the dialog open on the page concerned.
 */
#include "JQ/code/ui/system_setting.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <fstream>

#include "JQ/code/ui/code_setting.h"
#include "JQ/code/ui/tests/ui_test_support.h"
#include "JQ/settings/sys_settings.h"
#include "platform/testing/scripted_notifier.h"

namespace jq {
namespace {

using test::Control;

QStringList Texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->text();
    }
    return out;
}

// Splits on spaces and skips empty parts, so an expected list can be written as one string.
QStringList Split(const char16_t* texts) {
    return QString::fromUtf16(texts).split(u' ', Qt::SkipEmptyParts);
}

class SystemSettingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(data_.opened);
        record_.tg = 10;
        record_.ms = 5;
        record_.hd = 2;
        record_.cp = 0.01;
        record_.cd = 0;
        record_.rm1 = 1;
        record_.rm = 0;
        record_.mnu = u"BAJ";
        record_.loadedTables = settings_tables::kAll;
        record_.mr = 1000.0;
        record_.mrf = 10000.0;
        record_.dp = 0.001;
        record_.de = 6.0;
        record_.od = u"N%5d:";
        // The dialog takes its control values from the record when it is built, so it is created
        // after every field is set.
        dialog_ = std::make_unique<CSetting>(record_, data_.db, notifier_);
    }

    test::SettingsDatabase data_;
    CSysSettings record_;
    wedm::ScriptedNotifier notifier_;
    std::unique_ptr<CSetting> dialog_;
};

TEST_F(SystemSettingTest, HostsThreePagesAndRendersItsTexts) {
    CSetting& d = *dialog_;
    EXPECT_EQ(d.windowTitle(), QString::fromUtf16(u"系统设置"));
    auto* tab = Control<QTabWidget>(d, 1223);
    ASSERT_EQ(tab->count(), 3);
    EXPECT_EQ(tab->tabText(0), QString::fromUtf16(u"常规      "));
    EXPECT_EQ(tab->tabText(1), QString::fromUtf16(u"代码生成  "));
    EXPECT_EQ(tab->tabText(2), QString::fromUtf16(u"快捷菜单   "));
    EXPECT_EQ(Control<QPushButton>(d, 1142)->text(), QString::fromUtf16(u"缺省值"));
    // The slider shows tg 10, combo index 2 is hd 2, and edit 1289 shows ms 5.
    EXPECT_EQ(Control<QSlider>(d, 1129)->value(), 10);
    EXPECT_EQ(Control<QComboBox>(d, 1165)->currentIndex(), 2);
    EXPECT_EQ(Control<QLineEdit>(d, 1172)->text(), "0.01");
    EXPECT_EQ(Control<QLineEdit>(d, 1289)->text(), "5");
    // Each letter of mnu gives one entry in the chosen list. "BAJ" gives three entries, and A
    // shows as the "------" separator.
    EXPECT_EQ(Texts(Control<QListWidget>(d, 1185)), Split(u"交点 ------ 等距偏移"));

    tab->setCurrentIndex(1);
    d.resize(520, 420);
    d.show();
    const QPixmap shot = d.grab();
    EXPECT_TRUE(shot.save(QStringLiteral(JQ_CODE_UI_SHOT_DIR "/system_settings_code_page.png")));
    d.hide();
}

TEST_F(SystemSettingTest, DefaultsResetEveryPage) {
    // The defaults reach the controls and the record at once and raise no message. The database is
    // written only on the accept below.
    dialog_->OnDefaults();
    CSetting& d = *dialog_;
    EXPECT_EQ(Texts(Control<QListWidget>(d, 1185)),
              Split(u"交点 打断 删除 ------ 尖点变圆弧 ------ 直线平移 十字参照线 ------ 延长相交 "
                    u"------ 上一屏图形"));
    EXPECT_EQ(Texts(Control<QListWidget>(d, 1184)), Split(u"------ 等距偏移"));
    EXPECT_TRUE(Control<QCheckBox>(d, 1232)->isChecked());
    EXPECT_EQ(Control<QSlider>(d, 1129)->value(), 6);
    EXPECT_EQ(Control<QLineEdit>(d, 1289)->text(), "20");
    EXPECT_EQ(Control<QLineEdit>(d, 1172)->text(), "0.02");
    EXPECT_TRUE(Control<QCheckBox>(d, 1266)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(d, 1261)->isChecked());
    EXPECT_EQ(record_.tg, 6);
    EXPECT_EQ(record_.ms, 20);
    EXPECT_EQ(record_.cp, 0.02);
    EXPECT_EQ(record_.cd, 1);
    EXPECT_EQ(record_.hd, 0);
    EXPECT_EQ(record_.rm1, 0);
    EXPECT_EQ(record_.mr, 1000.0);
    EXPECT_TRUE(notifier_.shown.empty());

    dialog_->accept();
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    // The twelve letters match the twelve entries checked above, with A at each "------".
    EXPECT_EQ(record_.mnu, u"BCDAEAIFAGAH");
    EXPECT_EQ(data_.Stored(u"st3", u"mnu").ToText(), u"BCDAEAIFAGAH");
    EXPECT_EQ(data_.Stored(u"st1", u"ms").ToLong(), 20);
    EXPECT_EQ(data_.Stored(u"st2", u"od").ToText(), u"N%5d:");
}

TEST_F(SystemSettingTest, GeneralEntriesOutOfRangeAreCorrectedOnTheSpot) {
    struct Case {
        int id;
        const char16_t* typed;
        const char16_t* message;  // null: accepted
        const char* shown;
        double cp;
    };
    const Case cases[] = {
        {1289, u"31", u"单击防滑参数建议取值0--30之间。", "20", 0.01},
        {1289, u"30", nullptr, "30", 0.01},
        {1172, u"0.06", u"曲线拟合精度建议取0.001至0.05之间的值", "0.01", 0.01},
        {1172, u"0.0005", u"曲线拟合精度建议取0.001至0.05之间的值", "0.01", 0.01},
        {1172, u"0.05", nullptr, "0.05", 0.05},
    };
    for (const Case& c : cases) {
        // Rebuilds the record and dialog so that each case starts from the loaded values.
        SetUp();
        notifier_.shown.clear();
        // Per the cases: 31 is shown as 20, an out-of-range precision is put back to 0.01, and the
        // bounds 30 and 0.05 are accepted without a message.
        Control<QLineEdit>(*dialog_, c.id)->setText(QString::fromStdU16String(c.typed));
        EXPECT_EQ(Control<QLineEdit>(*dialog_, c.id)->text(), c.shown);
        if (c.message) {
            ASSERT_EQ(notifier_.shown.size(), 1u);
            EXPECT_EQ(notifier_.shown[0].first, c.message);
            EXPECT_EQ(notifier_.shown[0].second, wedm::kMbIconInformation);
        } else {
            EXPECT_TRUE(notifier_.shown.empty());
        }
        // The curve-fit precision reaches the record at once, even before OK.
        EXPECT_EQ(record_.cp, c.cp);
    }
}

TEST_F(SystemSettingTest, ReleasedSliderSetsThePickBoxAtOnce) {
    auto* slider = Control<QSlider>(*dialog_, 1129);
    EXPECT_EQ(slider->minimum(), 2);
    EXPECT_EQ(slider->maximum(), 18);
    // setValue alone leaves the record as it was; only the release copies the value.
    slider->setValue(14);
    EXPECT_EQ(record_.tg, 10);
    emit slider->sliderReleased();
    EXPECT_EQ(record_.tg, 14);
    // Kept in the record after Cancel, not stored.
    dialog_->reject();
    EXPECT_EQ(record_.tg, 14);
    EXPECT_NE(data_.Stored(u"st1", u"tg").ToLong(), 14);
}

// A slider moved by keys has no drag to let go: each key sets the pick box as it moves it.
TEST_F(SystemSettingTest, SliderMovedByKeysSetsThePickBoxAtOnce) {
    dialog_->show();
    auto* slider = Control<QSlider>(*dialog_, 1129);
    slider->setFocus();
    struct Case {
        Qt::Key key;
        int tg;
    };
    // End moves to the maximum 18, Left steps down to 17, and Home moves to the minimum 2.
    for (const Case c : {Case{Qt::Key_End, 18}, Case{Qt::Key_Left, 17}, Case{Qt::Key_Home, 2}}) {
        QTest::keyClick(slider, c.key);
        EXPECT_EQ(slider->value(), c.tg);
        EXPECT_EQ(record_.tg, c.tg);
    }
    EXPECT_EQ(dialog_->GeneralPage().modified, 1);
    dialog_->reject();
}

// The half side of the pick box drawn in the sample: the distance from the centre column
// to the leftmost dark pixel of the row just above the centre.
int DrawnHalfSide(QWidget* box) {
    const QImage image = box->grab().toImage();
    const int cx = image.width() / 2;
    const int y = image.height() / 2 - 2;
    for (int x = 0; x < cx; ++x) {
        // A gray level below 64 counts as dark. If no dark pixel is found left of centre, the
        // result is 0.
        if (qGray(image.pixel(x, y)) < 64) {
            return cx - x;
        }
    }
    return 0;
}

TEST_F(SystemSettingTest, PickBoxSampleFollowsTheSlider) {
    const std::string library = std::string(std::getenv("WEDM_TEST_BIN_DIR")) + "/libPikmor.so";
    // RTLD_NOW resolves every symbol of the library at load, so a missing one fails here rather
    // than at the first call.
    void* pikmor = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pikmor, nullptr) << dlerror();
    auto ddx = reinterpret_cast<ThumbDDXFunction>(dlsym(pikmor, "ThumbDDX"));
    // The ThumbDDX entry from the library is handed to the dialog.
    dialog_ = std::make_unique<CSetting>(record_, data_.db, notifier_, nullptr, ddx);
    dialog_->show();
    QApplication::processEvents();
    wedm::PicBoxHead* box = dialog_->GeneralPage().SampleBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mode, wedm::kBoxPickSample);
    EXPECT_EQ(box->sampleSize, 10);
    const auto expected = [&](int size) {
        const int half = std::min(box->widget->width(), box->widget->height()) / 2;
        // The box is scaled with 22 as the full half side. For example, a half of 40 pixels with
        // size 10 gives 10 × 40 / 22 = 18.2, which rounds to 18.
        return static_cast<int>(std::lround(size * half / 22.0));
    };
    EXPECT_EQ(DrawnHalfSide(box->widget), expected(10));
    auto* slider = Control<QSlider>(*dialog_, 1129);
    slider->setValue(18);
    emit slider->sliderReleased();
    EXPECT_EQ(box->sampleSize, 18);
    EXPECT_EQ(DrawnHalfSide(box->widget), expected(18));
    dialog_->grab().save(QStringLiteral(JQ_CODE_UI_SHOT_DIR "/system_setting_pick_box.png"));
    dialog_->OnDefaults();
    // The defaults reset the sample to tg 6 at once.
    EXPECT_EQ(box->sampleSize, 6);
    dialog_.reset();
}

TEST_F(SystemSettingTest, CancelStoresNothing) {
    Control<QLineEdit>(*dialog_, 1289)->setText("12");
    Control<QLineEdit>(*dialog_, 1141)->setText("300");
    dialog_->reject();
    // The database still holds its own ms 20 and mr 1000. The record keeps ms 5, because edit 1289
    // reaches the record only on OK.
    EXPECT_EQ(data_.Stored(u"st1", u"ms").ToLong(), 20);
    EXPECT_EQ(data_.Stored(u"st2", u"mr").ToDouble(), 1000.0);
    EXPECT_EQ(record_.ms, 5);
}

TEST_F(SystemSettingTest, OkStoresTheGeneralPage) {
    CSetting& d = *dialog_;
    Control<QLineEdit>(d, 1289)->setText("12");
    // Combo index 3 becomes hd 3. The checkbox starts unchecked since cd is 0, so the click makes
    // cd 1.
    Control<QComboBox>(d, 1165)->setCurrentIndex(3);
    Control<QCheckBox>(d, 1266)->click();
    d.accept();
    EXPECT_EQ(record_.ms, 12);
    EXPECT_EQ(record_.hd, 3);
    EXPECT_EQ(record_.cd, 1);
    EXPECT_EQ(data_.Stored(u"st1", u"ms").ToLong(), 12);
    EXPECT_EQ(data_.Stored(u"st1", u"hd").ToLong(), 3);
    EXPECT_TRUE(data_.Stored(u"st1", u"cd").ToBool());
    EXPECT_EQ(data_.Stored(u"st1", u"tg").ToLong(), 10);
}

TEST_F(SystemSettingTest, RefusedCodeEntryKeepsTheDialogOpen) {
    Control<QLineEdit>(*dialog_, 1141)->setText("x");
    // -1 serves as a marker: if accept sets no result, the dialog is still open.
    dialog_->setResult(-1);
    dialog_->accept();
    EXPECT_EQ(dialog_->result(), -1);
    // The refused entry is on the code page, so the tab switches to index 1.
    EXPECT_EQ(Control<QTabWidget>(*dialog_, 1223)->currentIndex(), 1);
}

TEST_F(SystemSettingTest, FailedStoreIsToldAndKeepsTheDialogOpen) {
    // info.mdb with st1 emptied, then marked as written by a newer format: SQLite opens it
    // read-only, as a write-protected file.
    ASSERT_EQ(data_.db.OpenSet(u"st1"), 1);
    ASSERT_EQ(data_.db.Delete(1), 1);
    data_.db.Close();
    {
        std::fstream file(data_.Path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(18);
        file.put(3);
    }
    ASSERT_EQ(data_.db.Open(data_.Path().u16string().c_str(), u""), 1);
    CSysSettings record;
    PRINTINFO print;
    // Load fails with 0, yet the record holds defaults rather than zeros.
    EXPECT_EQ(record.Load(data_.db, print), 0);
    EXPECT_EQ(record.tg, 6);  // defaults, not zeros

    // One change per page. Each OK fails to store, shows kSettingsNotSaved once, and stays on the
    // page that was edited.
    for (const int page : {0, 1, 2}) {
        notifier_.shown.clear();
        dialog_ = std::make_unique<CSetting>(record, data_.db, notifier_);
        CSetting& d = *dialog_;
        if (page == 0) {
            Control<QLineEdit>(d, 1289)->setText("12");
        } else if (page == 1) {
            Control<QLineEdit>(d, 1141)->setText("300");
        } else {
            Control<QListWidget>(d, 1185)->item(0)->setSelected(true);
            Control<QPushButton>(d, 1187)->click();
        }
        d.setResult(-1);
        d.accept();
        EXPECT_EQ(d.result(), -1) << page;
        EXPECT_EQ(Control<QTabWidget>(d, 1223)->currentIndex(), page);
        ASSERT_EQ(notifier_.shown.size(), 1u) << page;
        EXPECT_EQ(notifier_.LastText(), kSettingsNotSaved);
    }
    // Nothing reached st2.
    EXPECT_EQ(data_.Stored(u"st2", u"mr").ToDouble(), 1000.0);
}

TEST_F(SystemSettingTest, QuickMenuButtonsEditTheChosenList) {
    struct Case {
        const char16_t* menu;
        std::vector<int> availableSelection;  // rows to select before ">>"
        std::vector<int> chosenSelection;     // rows selected before the button
        int button;
        const char16_t* stored;  // st3 mnu after OK
    };
    const Case cases[] = {
        {u"BCD", {}, {1, 2}, 1152, u"CDB"}, {u"BCD", {}, {0, 1}, 1153, u"DBC"},
        {u"BCD", {}, {0}, 1152, u"BCD"},    {u"BAC", {}, {1, 2}, 1187, u"B"},
        {u"B", {0}, {}, 1186, u"BA"},       {u"B", {2}, {}, 1186, u"BD"},
    };
    for (const Case& c : cases) {
        record_.mnu = c.menu;
        dialog_ = std::make_unique<CSetting>(record_, data_.db, notifier_);
        auto* available = Control<QListWidget>(*dialog_, 1184);
        auto* chosen = Control<QListWidget>(*dialog_, 1185);
        for (int row : c.availableSelection) {
            available->item(row)->setSelected(true);
        }
        for (int row : c.chosenSelection) {
            chosen->item(row)->setSelected(true);
        }
        Control<QPushButton>(*dialog_, c.button)->click();
        dialog_->accept();
        EXPECT_EQ(record_.mnu, c.stored) << c.button;
        EXPECT_EQ(data_.Stored(u"st3", u"mnu").ToText(), c.stored);
    }
}

TEST_F(SystemSettingTest, EmptiedQuickMenuKeepsTheStoredLetters) {
    record_.mnu = u"BC";
    dialog_ = std::make_unique<CSetting>(record_, data_.db, notifier_);
    auto* chosen = Control<QListWidget>(*dialog_, 1185);
    // Row 0 is selected each time because removing the first entry moves the next one up to row 0.
    for (int i = 0; i < 2; ++i) {
        chosen->item(0)->setSelected(true);
        Control<QPushButton>(*dialog_, 1187)->click();
    }
    EXPECT_EQ(chosen->count(), 0);
    // The ten entries not chosen are all offered again.
    EXPECT_EQ(Control<QListWidget>(*dialog_, 1184)->count(), 10);
    dialog_->accept();
    EXPECT_EQ(record_.mnu, u"");
    // The record becomes empty, while the stored text is the default letters, not the empty one.
    EXPECT_EQ(data_.Stored(u"st3", u"mnu").ToText(), u"BCDAEAIFAGAH");
}

}  // namespace
}  // namespace jq
