// "载入代码" of a code file with a line it cannot read whole, in the program as it starts, reached
// through the menu: one box names the line by number and text, and the operator decides whether
// the rest is loaded; nothing of the damaged line reaches the code list.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "platform/decoded_lines.h"
#include "platform/file_bytes.h"
#include "wedm/calvex.h"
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

// Code written by "代码存盘" (D4B, full format) with one character changed, as a slip of the hand
// makes it: the first B of a record made X, which once read the rest of the line as a shorter
// record. The box names the line; with 否 nothing is loaded and the code file is again the one
// written before, not the changed one.
TEST_F(DamagedCodeLoad, AWrittenLineWithOneCharacterChangedIsNamed) {
    CBCodeList& code = View().codeList;
    code.DropCodeForLoad();
    code.CodeType = 5;
    code.AddCodeWith4B(10000, 0, 10000, 0, u'X', wedm::SegmentKind('L', 1));
    code.AddCodeWith4B(0, 0, 20100, 20099, u'Y', wedm::SegmentKind('L', 2));
    code.AddCodeWith4B(10000, 0, 10000, 0, u'X', wedm::SegmentKind('L', 3));
    const fs::path written = folder / "written.4b";
    testing::AnswerFileDialog(Q(written));
    ChooseFromMenu(QStringLiteral("加工(&M)"), QStringLiteral("代码存盘"));
    ASSERT_EQ(code.CodeFileName, written.u16string());

    std::string bytes;
    {
        std::ifstream in(written, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string record = "B       0 B       0 B   20100 B   20099  GY DD  L2";
    const std::size_t at = bytes.find(record);
    ASSERT_NE(at, std::string::npos) << bytes;
    bytes[at] = 'X';
    const std::size_t lineStart = bytes.rfind('\n', at) + 1;
    const std::string changedLine = bytes.substr(lineStart, bytes.find('\r', at) - lineStart);
    const std::size_t lineNumber =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + at, '\n')) + 1;
    const fs::path changed = folder / "changed.4b";
    std::ofstream(changed, std::ios::binary) << bytes;

    code.DropCodeForLoad();
    const QString told = Load(changed, wedm::kIdNo, "");
    EXPECT_TRUE(told.contains(QStringLiteral("代码文件中有1行代码无法完整读入")))
        << told.toStdString();
    const QString named = QStringLiteral("第%1行：%2")
                              .arg(lineNumber)
                              .arg(QString::fromStdString(changedLine).trimmed());
    EXPECT_TRUE(told.contains(named)) << told.toStdString() << "\n" << named.toStdString();
    EXPECT_TRUE(code.records.empty());
    EXPECT_EQ(code.CodeFileName, written.u16string());
}

// Code written by "代码存盘" (D4B, full format) with the line end after a record, or after a
// pause's note, lost: the next record runs on behind the writer's note, and was once passed over
// with it. The box names the joined line once; 否 loads nothing, 是 every record but the two.
TEST_F(DamagedCodeLoad, TwoWrittenLinesJoinedAreNamed) {
    CBCodeList& code = View().codeList;
    code.DropCodeForLoad();
    code.CodeType = 5;
    code.AddCodeWith4B(10000, 0, 10000, 0, u'X', wedm::SegmentKind('L', 1));
    code.AddCodeWith4B(0, 0, 20100, 20099, u'Y', wedm::SegmentKind('L', 2));
    code.AddPause(0);
    code.AddCodeWith4B(10000, 0, 10000, 0, u'X', wedm::SegmentKind('L', 3));
    code.AddCodeWith4B(0, 0, 20100, -20099, u'Y', wedm::SegmentKind('L', 4));
    const std::size_t written = code.records.size();
    const fs::path path = folder / "written.4b";
    testing::AnswerFileDialog(Q(path));
    ChooseFromMenu(QStringLiteral("加工(&M)"), QStringLiteral("代码存盘"));
    ASSERT_EQ(code.CodeFileName, path.u16string());
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const struct {
        const char* line;  // how the line whose end is lost begins after its number
        const char* lineEnd;
        int answer;
        std::size_t records;
    } cases[] = {
        {"B       0 B       0 B   20100 B   20099  GY DD  L2", "", wedm::kIdNo, 0},
        {"B       0 B       0 B   20100 B   20099  GY DD  L2", " ", wedm::kIdYes, written - 2},
        {"D      ////", "", wedm::kIdYes, written - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + "|" + c.lineEnd + "|");
        const std::size_t at = bytes.find(c.line);
        ASSERT_NE(at, std::string::npos) << bytes;
        const std::size_t lineStart = bytes.rfind('\n', at) + 1;
        const std::size_t end = bytes.find("\r\n", at);
        std::string joined = bytes;
        joined.replace(end, 2, c.lineEnd);
        const std::size_t lineNumber =
            static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + at, '\n')) + 1;
        const fs::path changed = folder / "joined.4b";
        std::ofstream(changed, std::ios::binary) << joined;

        code.DropCodeForLoad();
        const QString told = Load(changed, c.answer, &c == cases ? "joined_code_load" : "");
        EXPECT_TRUE(told.contains(QStringLiteral("代码文件中有1行代码无法完整读入")))
            << told.toStdString();
        const QString named =
            QStringLiteral("第%1行：%2")
                .arg(lineNumber)
                .arg(QString::fromStdString(bytes.substr(lineStart, at - lineStart) + c.line));
        EXPECT_TRUE(told.contains(named)) << told.toStdString() << "\n" << named.toStdString();
        EXPECT_EQ(code.records.size(), c.records);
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

// A code file the program cannot have whole is refused with the drawing readers' message, and
// nothing of it is kept: not the records read before memory ran out part way through, nor those
// read before another program cut the file, nor the corner radius and offset of its header, nor
// the code kind of its lines; the code file named before stays named.
TEST_F(DamagedCodeLoad, ACodeFileNotHadWholeIsRefusedAndNothingOfItIsKept) {
    // Written by the program in its full format, over several pieces of the reading.
    const fs::path path = folder / "long.3b";
    {
        CBCodeList written;
        written.CodeType = wedm::code_kind::kL4B;
        written.CornerRadius = 0.5;
        written.Offset = 0.1;
        while (written.records.size() < 12000) {
            ASSERT_NE(written.AddCodeWith4B(10000, 0, 10000, 250, u'X', wedm::SegmentKind('L', 1)),
                      nullptr);
            ASSERT_NE(written.AddCode(0, 10000, 10000, u'Y', wedm::SegmentKind('L', 2)), nullptr);
        }
        ASSERT_EQ(written.WriteCodeFile(path.u16string()), 1);
    }
    const std::uintmax_t size = fs::file_size(path);
    ASSERT_GT(size, 3 * wedm::DecodedLines::kPieceBytes);
    static fs::path cut;
    static int pieces = 0;
    struct Case {
        const char* what;
        void (**fault)();
        void (*act)();
        std::u16string told;
    };
    const Case cases[] = {
        {"memory runs out at the second piece", &wedm::decodedPieceFault,
         [] {
             if (++pieces == 2) {
                 throw std::bad_alloc();
             }
         },
         wedm::OutOfMemoryText(size)},
        {"the file cut while it is read", &wedm::fileBytesReadFault,
         [] { ASSERT_EQ(truncate(cut.c_str(), 5000), 0); }, wedm::kReadErrorText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cut = folder / "cut.3b";
        fs::copy_file(path, cut, fs::copy_options::overwrite_existing);
        pieces = 0;
        CBCodeList& code = View().codeList;
        code.DropCodeForLoad();
        code.CodeFileName = (folder / "earlier.3b").u16string();
        *c.fault = c.act;
        const QString told = Load(cut, wedm::kIdOk, "");
        *c.fault = nullptr;
        EXPECT_EQ(told, QString::fromStdU16String(c.told));
        EXPECT_TRUE(code.records.empty());
        EXPECT_EQ(code.CornerRadius, 0.0);
        EXPECT_EQ(code.Offset, 0.0);
        EXPECT_EQ(code.CodeType, 0);
        EXPECT_EQ(code.CodeFileName, (folder / "earlier.3b").u16string());
    }
}

}  // namespace
}  // namespace jq
