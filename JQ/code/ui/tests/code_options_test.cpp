/*
 * Tests the code-generation options dialog against an in-memory profile, a layer list and a code
 * list. Each test builds the dialog through Dialog(), drives its controls by numeric id on the cut
 * page or the offset page, then calls accept or reject. It then checks what reached the code list,
 * the layers and the profile's "Code" section. Profile values written before Dialog() are what the
 * dialog opens with. Values written after it show that OK writes only the entries this dialog
 * changed.
 */
#include "JQ/code/ui/code_options.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstring>

#include "JQ/code/bcode.h"
#include "JQ/code/track.h"
#include "JQ/code/ui/tests/ui_test_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "platform/memory_profile.h"

namespace jq {
namespace {

using test::Control;

// Reads a double stored as raw bytes under "Code". Returns -1.0 when the entry is missing or its
// size is not exactly that of a double, so a test can tell "not written" from any stored value.
// The buffer is released with delete[] on every path; when nothing was handed out it is still
// null, and deleting null does nothing.
double StoredDouble(wedm::MemoryProfile& profile, const char16_t* entry) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    double value = -1.0;
    if (profile.GetProfileBinary(u"Code", entry, &data, &size) && size == sizeof value) {
        std::memcpy(&value, data, sizeof value);
    }
    delete[] data;
    return value;
}

class CodeOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::App();
        // Three layers, of which "hidden" is unlisted. The layer test expects only "0" and "die"
        // in the tree, showing their corrections 0.01 and -0.02.
        layers_.AddLayer(u"0", 1, 0xFFFFFF, 1)->correction = 0.01;
        layers_.AddLayer(u"hidden", 1, 0xFF, 0)->unlisted = 1;
        layers_.AddLayer(u"die", 1, 0xFF00, 0)->correction = -0.02;
    }
    // Built on first use so a test can seed the profile, layers or globals before the dialog reads
    // them; resetting dialog_ forces a fresh build.
    CDlgCodeInit& Dialog() {
        if (!dialog_) {
            dialog_ = std::make_unique<CDlgCodeInit>(code_, layers_, profile_);
        }
        return *dialog_;
    }
    template <typename T>
    T* Cut(int id) {
        return Control<T>(Dialog().CutPage(), id);
    }
    template <typename T>
    T* Layers(int id) {
        return Control<T>(Dialog().OffsetPage(), id);
    }
    // One pause and one code record, so a test can see whether OK cleared the list; the assertion
    // stops the test if either add did not append.
    void AddRecords() {
        code_.AddPause(0);
        code_.AddCode(1000, 0, 1000, u'X', 1);
        ASSERT_EQ(code_.records.size(), 2u);
    }

    wedm::MemoryProfile profile_;
    CLayerList layers_;
    CBCodeList code_;
    std::unique_ptr<CDlgCodeInit> dialog_;
};

TEST_F(CodeOptionsTest, OpensWithTheDefaultsAndUntouchedOkWritesNothing) {
    CDlgCodeInit& d = Dialog();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf16(u"生成加工代码"));
    auto* tab = Control<QTabWidget>(d, 1219);
    EXPECT_EQ(tab->tabText(0), QString::fromUtf16(u"常规      "));
    EXPECT_EQ(tab->tabText(1), QString::fromUtf16(u" 分层补偿    "));
    EXPECT_TRUE(Cut<QRadioButton>(1065)->isChecked());
    EXPECT_TRUE(Cut<QRadioButton>(1077)->isChecked());
    EXPECT_FALSE(Cut<QGroupBox>(1197)->isEnabled());
    EXPECT_EQ(Cut<QLineEdit>(1068)->text(), "0.1");
    EXPECT_EQ(Cut<QLineEdit>(1069)->text(), "0");
    // OK with nothing touched writes no profile entry, yet still copies the shown defaults into
    // the code list: type 3, offset 0.1 and start side 1.
    d.accept();
    EXPECT_TRUE(profile_.values().empty());
    EXPECT_EQ(code_.CodeType, 3);
    EXPECT_EQ(code_.Offset, 0.1);
    EXPECT_EQ(code_.StartSide, 1);
    EXPECT_EQ(code_.PauseBeforeClose, 0);
}

TEST_F(CodeOptionsTest, StoredOptionsAreShownAndApplied) {
    profile_.WriteProfileInt(u"Code", u"Type", 5);
    profile_.WriteProfileInt(u"Code", u"StartPoint", 2);
    profile_.WriteProfileInt(u"Code", u"Complex", 1);
    profile_.SetDouble(u"Code", u"Offset", 0.12);
    profile_.SetDouble(u"Code", u"Round", 0.25);
    profile_.SetDouble(u"Code", u"Over", 0.03);
    profile_.SetDouble(u"Code", u"Pause", 2.5);
    CDlgCodeInit& d = Dialog();
    EXPECT_TRUE(Cut<QRadioButton>(1067)->isChecked());
    EXPECT_TRUE(Cut<QRadioButton>(1078)->isChecked());
    EXPECT_TRUE(Cut<QGroupBox>(1197)->isEnabled());
    EXPECT_TRUE(Cut<QCheckBox>(1298)->isChecked());
    EXPECT_EQ(Cut<QLineEdit>(1068)->text(), "0.12");
    EXPECT_EQ(Cut<QLineEdit>(1069)->text(), "0.25");
    EXPECT_EQ(Cut<QLineEdit>(1105)->text(), "0.03");
    EXPECT_EQ(Cut<QLineEdit>(1281)->text(), "2.5");
    d.accept();
    EXPECT_EQ(code_.CodeType, 5);
    EXPECT_EQ(code_.StartSide, 2);
    EXPECT_EQ(code_.Complex, 1);
    EXPECT_EQ(code_.Offset, 0.12);
    EXPECT_EQ(code_.CornerRadius, 0.25);
    EXPECT_EQ(code_.OverCut, 0.03);
    EXPECT_EQ(code_.PauseLength, 2.5);
    // Set because the stored pause 2.5 is above 0.1; see the threshold test below.
    EXPECT_EQ(code_.PauseBeforeClose, 1);
}

TEST_F(CodeOptionsTest, ChangesAreStoredInTheProfile) {
    Dialog();
    // A leading space and a trailing unit are tolerated: the stored Offset is 0.15.
    Cut<QLineEdit>(1068)->setText(" 0.15mm");
    Cut<QLineEdit>(1069)->setText("0.2");
    Cut<QLineEdit>(1105)->setText("x");  // no number: the value stays
    Cut<QRadioButton>(1195)->click();
    Cut<QRadioButton>(1078)->click();
    Cut<QCheckBox>(1163)->click();
    Dialog().accept();
    EXPECT_EQ(StoredDouble(profile_, u"Offset"), 0.15);
    EXPECT_EQ(StoredDouble(profile_, u"Round"), 0.2);
    // Clicking radio 1195 stores type 7.
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"Type", -1), 7);
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"StartPoint", -1), 2);
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"Continue Build", -1), 1);
    // What the dialog left as it opened is not written.
    EXPECT_EQ(StoredDouble(profile_, u"Over"), -1.0);
    EXPECT_EQ(StoredDouble(profile_, u"Pause"), -1.0);
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"ClearOldCode", -1), -1);
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"Complex", -1), -1);
    EXPECT_EQ(code_.CodeType, 7);
    EXPECT_EQ(code_.ContinueBuild, 1);
}

// Another run stores its options while this dialog is open: OK writes only what this dialog
// changed, so the other run's values stay, also where this dialog shows an older one.
TEST_F(CodeOptionsTest, OkWritesOnlyWhatThisDialogChanged) {
    profile_.SetDouble(u"Code", u"Offset", 0.2);
    profile_.WriteProfileInt(u"Code", u"Type", 4);
    Dialog();
    // Written after the dialog has read the profile, as another run would. Offset and Type are
    // changed under the dialog, while Pause and Complex are new.
    profile_.SetDouble(u"Code", u"Offset", 0.37);
    profile_.SetDouble(u"Code", u"Pause", 3.0);
    profile_.WriteProfileInt(u"Code", u"Type", 5);
    profile_.WriteProfileInt(u"Code", u"Complex", 1);
    Cut<QLineEdit>(1069)->setText("0.12");
    Cut<QCheckBox>(1070)->click();
    Dialog().accept();
    // Only Round and ClearOldCode were touched here, so only they are written. The other run's
    // Offset 0.37, Pause 3.0, Type 5 and Complex 1 survive OK.
    EXPECT_EQ(StoredDouble(profile_, u"Round"), 0.12);
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"ClearOldCode", -1), 1);
    EXPECT_EQ(StoredDouble(profile_, u"Offset"), 0.37);
    EXPECT_EQ(StoredDouble(profile_, u"Pause"), 3.0);
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"Type", -1), 5);
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"Complex", -1), 1);
    // The job is made with what the operator saw and confirmed.
    EXPECT_EQ(code_.Offset, 0.2);
    EXPECT_EQ(code_.CodeType, 4);
    EXPECT_EQ(code_.CornerRadius, 0.12);
}

TEST_F(CodeOptionsTest, PauseBeforeCloseOnlyAboveOneTenth) {
    const struct {
        const char* pause;
        int expected;
    } cases[] = {{"0.1", 0}, {"0.05", 0}, {"0.1001", 1}, {"3", 1}};
    for (const auto& c : cases) {
        // Each case rebuilds the dialog and clears PauseBeforeClose, so one case's result cannot
        // carry into the next.
        dialog_.reset();
        code_.PauseBeforeClose = 0;
        Dialog();
        Cut<QLineEdit>(1281)->setText(c.pause);
        Dialog().accept();
        EXPECT_EQ(code_.PauseBeforeClose, c.expected) << c.pause;
    }
}

TEST_F(CodeOptionsTest, ClearOldCodeExcludesContinuingAndClearsTheCode) {
    profile_.WriteProfileInt(u"Code", u"ClearOldCode", 1);
    profile_.WriteProfileInt(u"Code", u"Continue Build", 1);
    AddRecords();
    Dialog();
    // Both stored as 1: the continue box shows checked but disabled, and on OK clearing wins. The
    // records are emptied and ContinueBuild becomes 0.
    EXPECT_TRUE(Cut<QCheckBox>(1070)->isChecked());
    EXPECT_TRUE(Cut<QCheckBox>(1163)->isChecked());
    EXPECT_FALSE(Cut<QCheckBox>(1163)->isEnabled());
    Dialog().accept();
    EXPECT_TRUE(code_.records.empty());
    EXPECT_EQ(code_.ContinueBuild, 0);
}

TEST_F(CodeOptionsTest, ClearAndContinueUncheckEachOther) {
    Dialog();
    // Checking either box unchecks the other. With clear left unchecked at the end, OK keeps both
    // records.
    Cut<QCheckBox>(1163)->click();
    Cut<QCheckBox>(1070)->click();
    EXPECT_FALSE(Cut<QCheckBox>(1163)->isChecked());
    Cut<QCheckBox>(1163)->click();
    EXPECT_FALSE(Cut<QCheckBox>(1070)->isChecked());
    AddRecords();
    Dialog().accept();
    EXPECT_EQ(code_.records.size(), 2u);
}

TEST_F(CodeOptionsTest, StartSideMattersOnlyFor4B) {
    Dialog();
    const struct {
        int button;
        bool enabled;
    } clicks[] = {{1066, true}, {1065, false}, {1195, true}, {1067, true}, {1065, false}};
    for (const auto& c : clicks) {
        Cut<QRadioButton>(c.button)->click();
        EXPECT_EQ(Cut<QGroupBox>(1197)->isEnabled(), c.enabled) << c.button;
        EXPECT_EQ(Cut<QRadioButton>(1077)->isEnabled(), c.enabled);
    }
}

TEST_F(CodeOptionsTest, StoredIsoTypeStaysIso) {
    profile_.WriteProfileInt(u"Code", u"Type", 6);
    Dialog();
    // A stored type 6 matches none of the four radios, so none is checked. OK keeps 6 in both the
    // code list and the profile, even after another field is edited.
    for (int id : {1065, 1066, 1067, 1195}) {
        EXPECT_FALSE(Cut<QRadioButton>(id)->isChecked()) << id;
    }
    EXPECT_FALSE(Cut<QGroupBox>(1197)->isEnabled());
    Cut<QLineEdit>(1068)->setText("0.11");
    Dialog().accept();
    EXPECT_EQ(code_.CodeType, 6);
    EXPECT_EQ(profile_.GetProfileInt(u"Code", u"Type", -1), 6);
}

TEST_F(CodeOptionsTest, LayerCorrectionsAreEditedInPlace) {
    // PerLayerCompensation is a global. Opening the dialog sets it to 0, and the checkbox 1262
    // sets it back to 1.
    PerLayerCompensation = 1;
    Dialog();
    EXPECT_EQ(PerLayerCompensation, 0);
    auto* list = Layers<QTreeWidget>(1038);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "0");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "0.01");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "die");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "-0.02");
    // The layer tree, the correction edit and the apply button start disabled while per-layer
    // compensation is off.
    for (int id : {1038, 1068, 1296}) {
        EXPECT_FALSE(Layers<QWidget>(id)->isEnabled()) << id;
    }
    Layers<QCheckBox>(1262)->click();
    EXPECT_EQ(PerLayerCompensation, 1);
    EXPECT_TRUE(Layers<QPushButton>(1296)->isEnabled());

    // Selecting a row copies its correction into edit 1068. The apply button then writes the edit
    // back to both the row and the layer.
    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(Layers<QLineEdit>(1068)->text(), "-0.02");
    Layers<QLineEdit>(1068)->setText("0.005");
    Layers<QPushButton>(1296)->click();
    EXPECT_EQ(list->topLevelItem(1)->text(1), "0.005");
    // Kept even when the dialog is cancelled.
    Dialog().reject();
    // The layer is looked up by name because layers_ also holds the unlisted layer.
    CLayer* die = nullptr;
    for (auto it = layers_.begin(); it != layers_.end(); ++it) {
        if ((*it)->name == u"die") {
            die = it->get();
        }
    }
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->correction, 0.005);
    // Cancelling still writes nothing to the profile.
    EXPECT_TRUE(profile_.values().empty());
    // Restored so later tests start with the global at 0.
    PerLayerCompensation = 0;
}

}  // namespace
}  // namespace jq
