// The batch conversion dialog offscreen: the lists, the refusals before anything is touched,
// the question for an existing target, the progress bar and the end message.

#include "JQ/workspace/batch_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "JQ/code/ui/folder_chooser.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "platform/testing/scripted_notifier.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::Q;

class BatchDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApp();
        // Each test gets its own fresh folder named after the test, so files left by one test
        // never show up in another's lists or targets.
        root =
            testing::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        source = root / "源图";
        target = root / "target";
        fs::create_directories(source);
        fs::create_directories(target);
        testing::WriteDrawing(source / "b.dxf", 2);
        testing::WriteDrawing(source / "A.DXF", 3);
        testing::WriteDrawing(source / "c.dxf", 1);
        testing::WriteDrawing(source / "d.jq", 1);
        // This file holds plain text and not a drawing, so converting it fails; the conversion
        // test below counts it as the one failure and expects its name in the end message.
        std::ofstream(source / "broken.dxf") << "garbage";
        // The dialog is opened on the source folder, with the scripted notifier answering and
        // recording every message box it shows.
        dialog = std::make_unique<CDlgBat>(Q(source), notifier);
        dialog->show();
    }
    // The folder chooser is reset after each test, so the cancelling chooser set in
    // RefusalsTouchNothing does not answer in later tests.
    void TearDown() override { SetFolderChooser({}); }

    // Widgets are found by an object name equal to their id in decimal; a wrong id gives a null
    // pointer and the test crashes on it.
    template <typename Widget>
    Widget* Get(int id) {
        return dialog->findChild<Widget*>(QString::number(id));
    }
    // Returns the item texts in the order the list shows them.
    QStringList Names(int id) {
        QStringList names;
        auto* list = Get<QListWidget>(id);
        for (int i = 0; i < list->count(); ++i) {
            names.append(list->item(i)->text());
        }
        return names;
    }
    void Click(int id) { Get<QPushButton>(id)->click(); }

    fs::path root, source, target;
    wedm::ScriptedNotifier notifier;
    std::unique_ptr<CDlgBat> dialog;
};

TEST_F(BatchDialogTest, ListsBySourceTypeAndMovesChosenFiles) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("批转换"));
    EXPECT_EQ(Get<QComboBox>(CDlgBat::kIdSourceType)->currentIndex(), 0);
    EXPECT_EQ(Get<QComboBox>(CDlgBat::kIdTargetType)->currentText(),
              QStringLiteral("CAD 图形交换文件(*.dxf)"));
    EXPECT_EQ(Get<QLineEdit>(CDlgBat::kIdSourceFolder)->text(), Q(source));
    EXPECT_FALSE(Get<QLineEdit>(CDlgBat::kIdSourceFolder)->isEnabled());
    // With source type index 0, only the .jq file is listed; none of the .dxf files are.
    EXPECT_EQ(Names(CDlgBat::kIdSourceList), QStringList{QStringLiteral("d.jq")});

    // Switching to source type index 1 refills the list with the four .dxf files in either case of
    // extension, broken.dxf among them.
    Get<QComboBox>(CDlgBat::kIdSourceType)->setCurrentIndex(1);
    EXPECT_EQ(Names(CDlgBat::kIdSourceList),
              (QStringList{QStringLiteral("A.DXF"), QStringLiteral("b.dxf"),
                           QStringLiteral("broken.dxf"), QStringLiteral("c.dxf")}));
    auto* list = Get<QListWidget>(CDlgBat::kIdSourceList);
    // Items 3 and 0 are c.dxf and A.DXF; adding them moves both out of the source list, so only
    // b.dxf and broken.dxf remain.
    list->item(3)->setSelected(true);
    list->item(0)->setSelected(true);
    Click(CDlgBat::kIdAdd);
    EXPECT_EQ(Names(CDlgBat::kIdConvertList).size(), 2);
    EXPECT_EQ(Names(CDlgBat::kIdSourceList),
              (QStringList{QStringLiteral("b.dxf"), QStringLiteral("broken.dxf")}));
    Get<QListWidget>(CDlgBat::kIdConvertList)->item(0)->setSelected(true);
    Get<QListWidget>(CDlgBat::kIdConvertList)->item(1)->setSelected(true);
    // Removing both chosen files puts them back into the source list, A.DXF first again and four
    // files in all.
    Click(CDlgBat::kIdRemove);
    EXPECT_TRUE(Names(CDlgBat::kIdConvertList).isEmpty());
    EXPECT_EQ(Names(CDlgBat::kIdSourceList).front(), QStringLiteral("A.DXF"));
    EXPECT_EQ(Names(CDlgBat::kIdSourceList).size(), 4);
    dialog->grab().save(Q(root / "batch_dialog.png"));
}

TEST_F(BatchDialogTest, RefusalsTouchNothing) {
    // Same type on both sides.
    Get<QComboBox>(CDlgBat::kIdTargetType)->setCurrentIndex(0);
    // Both type boxes are at index 0 here, so the dialog refuses with a message before it looks at
    // any folder.
    Click(CDlgBat::kIdConvertAll);
    EXPECT_EQ(notifier.LastText(), u"源文件类型与目标文件类型相同，操作没有改变！ ");
    Get<QComboBox>(CDlgBat::kIdSourceType)->setCurrentIndex(1);
    Get<QComboBox>(CDlgBat::kIdTargetType)->setCurrentIndex(0);

    // No target folder and the chooser cancelled: nothing said, nothing done.
    QString asked;
    // The stubbed chooser records its title and returns an empty string, as a cancel does; the
    // unchanged message count shows that nothing was said.
    SetFolderChooser([&](QWidget*, const QString& title) {
        asked = title;
        return QString();
    });
    const std::size_t boxes = notifier.shown.size();
    Click(CDlgBat::kIdConvertAll);
    EXPECT_EQ(asked, QStringLiteral("选择批转换保存目标文件夹"));
    EXPECT_EQ(notifier.shown.size(), boxes);

    Get<QLineEdit>(CDlgBat::kIdTargetFolder)->setText(Q(root / "missing"));
    Click(CDlgBat::kIdConvertAll);
    EXPECT_EQ(notifier.LastText(), u"文件夹不存在！ ");

    // The source folder by another path.
    fs::create_directory_symlink(source, root / "link");
    Get<QLineEdit>(CDlgBat::kIdTargetFolder)->setText(Q(root / "link"));
    Click(CDlgBat::kIdConvertAll);
    EXPECT_EQ(notifier.LastText(), u"请选择一个与源文件夹不同的目标文件夹！ ");
    EXPECT_TRUE(Get<QLineEdit>(CDlgBat::kIdTargetFolder)->text().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(BatchDialogTest, ConvertsAskingForExistingTargetsAndCounts) {
    Get<QComboBox>(CDlgBat::kIdSourceType)->setCurrentIndex(1);
    Get<QComboBox>(CDlgBat::kIdTargetType)->setCurrentIndex(0);
    Get<QLineEdit>(CDlgBat::kIdTargetFolder)->setText(Q(target));
    // An existing b.jq and a No answer make b the one skipped file. A.DXF and c.dxf are converted
    // and broken.dxf fails, which gives the counts of 2, 1 and 1 checked below.
    std::ofstream(target / "b.jq") << "old";
    notifier.Answer({wedm::kIdNo});  // keep b.jq
    Click(CDlgBat::kIdConvertAll);

    // Exactly two boxes appear: the overwrite question for b.jq, then the end summary.
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[0].first,
              u"目标文件" + (target / "b.jq").u16string() + u"已存在，要覆盖它吗？");
    EXPECT_EQ(notifier.shown[0].second, wedm::kMbYesNo | wedm::kMbIconInformation);
    const std::u16string& end = notifier.shown[1].first;
    EXPECT_EQ(end.rfind(u"转换结束：已转换 2 个文件，1 个失败，跳过 1 个。", 0), 0u);
    EXPECT_NE(end.find(u"broken.dxf: "), std::u16string::npos);
    EXPECT_EQ(notifier.shown[1].second, wedm::kMbIconExclamation);
    EXPECT_TRUE(fs::exists(target / "A.JQ"));
    EXPECT_TRUE(fs::exists(target / "c.JQ"));
    EXPECT_FALSE(fs::exists(target / "broken.JQ"));
    std::ifstream kept(target / "b.jq");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "old");
    // The bar reaches 4, one step for each of the four listed files, including the skipped and the
    // failed one.
    EXPECT_EQ(Get<QProgressBar>(CDlgBat::kIdProgress)->value(), 4);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(BatchDialogTest, WithoutQuestionsEveryChosenFileIsOverwritten) {
    Get<QComboBox>(CDlgBat::kIdSourceType)->setCurrentIndex(1);
    Get<QComboBox>(CDlgBat::kIdTargetType)->setCurrentIndex(2);
    Get<QLineEdit>(CDlgBat::kIdTargetFolder)->setText(Q(target));
    // With overwrite checked, no question is asked, so the only box shown is the end message.
    Get<QCheckBox>(CDlgBat::kIdOverwrite)->setChecked(true);
    std::ofstream(target / "c.DAT") << "old";
    Get<QListWidget>(CDlgBat::kIdSourceList)->item(3)->setSelected(true);  // c.dxf
    Click(CDlgBat::kIdAdd);
    // The button named 1 converts only the file moved into the convert list; A.DAT staying absent
    // shows that the other listed files are left alone.
    Click(1);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.LastText(), u"转换完成！已转换 1 个文件。");
    EXPECT_EQ(notifier.shown[0].second, wedm::kMbIconInformation);
    // The old c.DAT held only 3 bytes, so a larger file shows it was replaced.
    EXPECT_GT(fs::file_size(target / "c.DAT"), 3u);
    EXPECT_FALSE(fs::exists(target / "A.DAT"));
}

// The stop button between files: the operator presses it while the first file's question is
// open; that file is still converted, the rest are not.
TEST_F(BatchDialogTest, StopButtonEndsTheRunAfterTheCurrentFile) {
    // Answers Yes to every box and clicks the stop button whenever it is enabled, so the click
    // lands while the first file's question is open.
    class StoppingNotifier : public wedm::Notifier {
      public:
        int32_t Show(std::u16string_view text, int32_t) override {
            shown.emplace_back(text);
            if (stop != nullptr && stop->isEnabled()) {
                stop->click();
            }
            return wedm::kIdYes;
        }
        QPushButton* stop = nullptr;
        std::vector<std::u16string> shown;
    } stopping;
    CDlgBat batch(Q(source), stopping);
    batch.show();
    stopping.stop = batch.findChild<QPushButton*>(QStringLiteral("stop"));
    ASSERT_NE(stopping.stop, nullptr);
    EXPECT_FALSE(stopping.stop->isEnabled());
    batch.findChild<QComboBox*>(QStringLiteral("1182"))->setCurrentIndex(1);
    batch.findChild<QComboBox*>(QStringLiteral("1183"))->setCurrentIndex(0);
    batch.findChild<QLineEdit*>(QStringLiteral("1191"))->setText(Q(target));
    // An existing A.jq makes the first converted file raise a question, and that question is where
    // the notifier presses stop.
    std::ofstream(target / "A.jq") << "old";
    batch.findChild<QPushButton*>(QStringLiteral("1188"))->click();

    // Two boxes appear: the question for A.jq, then the stopped message. A.jq is still
    // overwritten, and b is never written.
    ASSERT_EQ(stopping.shown.size(), 2u);
    EXPECT_EQ(stopping.shown[1], u"转换已停止：已转换 1 个文件，0 个失败。");
    EXPECT_GT(fs::file_size(target / "A.jq"), 3u);
    EXPECT_FALSE(fs::exists(target / "b.JQ"));
    // The stop button is disabled again once the run has ended.
    EXPECT_FALSE(stopping.stop->isEnabled());
}

}  // namespace
}  // namespace jq
