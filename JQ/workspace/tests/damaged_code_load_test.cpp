// "载入代码" of a code file with a line it cannot read whole, in the program as it starts, reached
// through the menu: one box names the line by number and text, and the operator decides whether
// the rest is loaded; nothing of the damaged line reaches the code list.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/file_bytes.h"
#include "wedm/notifier.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;
using testing::Q;
using testing::WhenModal;

class DamagedCodeLoad : public testing::ProgramFixture {
  protected:
    DamagedCodeLoad() : ProgramFixture("damaged_code_load_") {}

    static fs::path Shots() {
        const fs::path shots =
            fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
        fs::create_directories(shots);
        return shots;
    }

    // A 10 mm square whose third record is `third` (by default, with a letter inside its count).
    fs::path WriteDamagedSquare(const char* third = "B10000B0B100x0GXL3") {
        const fs::path path = folder / "square.3b";
        std::ofstream out(path, std::ios::binary);
        out << "B10000B0B10000GXL1\r\n"
            << "B0B10000B10000GYL2\r\n"
            << third << "\r\n"
            << "B0B10000B10000GYL4\r\n"
            << "DD\r\n";
        return path;
    }

    // "载入代码" from the menu, the file typed into the file dialog; the box that follows is
    // answered with the button `answer` (kIdOk is also the first of a yes/no box) and its text
    // returned.
    QString Load(const fs::path& path, int answer, const std::string& shot) {
        QString told;
        testing::AnswerFileDialog(Q(path), [this, &told, answer, shot] {
            WhenModal(
                [this, &told, answer, shot](QWidget* box) {
                    LetEventsRun();
                    auto* text = box->findChild<QLabel*>(QStringLiteral("2023"));
                    auto* button = box->findChild<QPushButton*>(QString::number(answer));
                    if (text == nullptr || button == nullptr || !button->isVisible()) {
                        ADD_FAILURE() << "not the question: " << testing::DialogTexts(box);
                        box->close();
                        return;
                    }
                    told = text->text();
                    if (!shot.empty()) {
                        QImage picture = frame->grab().toImage();
                        QPainter painter(&picture);
                        painter.drawPixmap(
                            box->mapToGlobal(QPoint()) - frame->mapToGlobal(QPoint()), box->grab());
                        painter.end();
                        picture.save(Q(Shots() / (shot + ".png")));
                    }
                    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                },
                QStringLiteral("CDlgMsg"));
        });
        ChooseFromMenu(QStringLiteral("加工(&M)"), QStringLiteral("载入代码"));
        return told;
    }
};

TEST_F(DamagedCodeLoad, TheBoxNamesTheLineAndTheOperatorDecides) {
    const fs::path path = WriteDamagedSquare();
    const struct {
        const char* what;
        int answer;
        std::size_t records;
    } cases[] = {
        {"the rest loaded", wedm::kIdYes, 3},
        {"nothing loaded", wedm::kIdNo, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View().codeList.DropCodeForLoad();
        const std::u16string before = View().codeList.CodeFileName;
        const QString told =
            Load(path, c.answer, c.answer == wedm::kIdYes ? "damaged_code_load" : "");
        EXPECT_TRUE(told.contains(QStringLiteral("代码文件中有1行代码无法完整读入")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("第3行：B10000B0B100x0GXL3")))
            << told.toStdString();
        const CBCodeList& code = View().codeList;
        ASSERT_EQ(code.records.size(), c.records);
        // Nothing of the damaged line is taken: the square stays open by its third side.
        for (const CBCode& record : code.records) {
            EXPECT_NE(record.BJ, 100);
        }
        EXPECT_EQ(code.CodeFileName, c.records > 0 ? fs::path(path).u16string() : before);
    }
}

// A record that reads whole but cannot be cut as written is no per-line error beside a load that
// goes on: the same box names it, and the operator decides.
TEST_F(DamagedCodeLoad, ARecordThatCannotBeCutIsNamedInTheBox) {
    const struct {
        const char* record;
        int answer;
        std::size_t records;
    } cases[] = {
        {"B120B10000B0GYNR1", wedm::kIdYes, 3},  // an arc of count 0
        {"B1000B0B4008GYNR1", wedm::kIdNo, 0},   // an arc beyond a full turn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        View().codeList.DropCodeForLoad();
        const QString told = Load(WriteDamagedSquare(c.record), c.answer,
                                  c.answer == wedm::kIdYes ? "uncuttable_code_load" : "");
        EXPECT_TRUE(told.contains(QStringLiteral("代码文件中有1行代码无法完整读入")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("第3行：") + QString::fromUtf8(c.record)))
            << told.toStdString();
        EXPECT_EQ(View().codeList.records.size(), c.records);
        for (const CBCode& record : View().codeList.records) {
            EXPECT_NE(wedm::SegmentLetter(record.Z), 'N');
        }
    }
}

// A code file larger than the memory the program can still get (a real start, then a hole: a
// sparse file) is refused before it is read, as the drawing readers refuse one, and nothing is
// loaded.
TEST_F(DamagedCodeLoad, ACodeFileTooLargeForTheMemoryIsRefusedUnread) {
    const fs::path path = folder / "huge.3b";
    std::ofstream(path, std::ios::binary) << "B10000B0B10000GXL1\r\n";
    const std::uint64_t size = 2 * wedm::MemoryLeft() + (std::uint64_t{1} << 30);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    View().codeList.DropCodeForLoad();
    const QString told = Load(path, wedm::kIdOk, "");
    const std::u16string start = wedm::FileTooLargeText(size, 0);
    EXPECT_TRUE(told.startsWith(QString::fromStdU16String(start.substr(0, start.find(u"仅") + 1))))
        << told.toStdString();
    EXPECT_TRUE(View().codeList.records.empty());
    fs::remove(path);
}

}  // namespace
}  // namespace jq
