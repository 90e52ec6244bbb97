// The tests' answers to the suite's dialogs fail the test that gave them when the dialog never
// takes them: an answer that went nowhere does not pass in silence.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include "JQ/workspace/tests/program_fixture.h"

namespace jq {
namespace {

// A file dialog that does not take its answer, as one whose disk never answers OK's question:
// OK leaves it open.
class DeafFileDialog : public QDialog {
  public:
    DeafFileDialog() {
        setObjectName(QStringLiteral("3000"));
        (new QLineEdit(this))->setObjectName(QStringLiteral("3037"));
    }
    void accept() override {}
};

TEST(AnswersToDialogs, AFileDialogThatNeverTakesItsAnswerFailsTheTest) {
    testing::TestApp();
    DeafFileDialog dialog;
    bool then = false;
    EXPECT_NONFATAL_FAILURE(
        {
            testing::AnswerFileDialog(QStringLiteral("/nowhere/plate.jq"),
                                      [&then] { then = true; });
            dialog.exec();
        },
        "the file dialog did not take /nowhere/plate.jq");
    EXPECT_FALSE(then);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace jq
