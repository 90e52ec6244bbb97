// Numbers as the operator meets them in the running program: expressions typed on the command
// line during a command, DXF values read by the open command and written by Save As, and the
// code of a closed contour saved to a code file.

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/workspace/engine/commands/drawing_commands.h"
#include "JQ/workspace/engine/commands/wire_cut_commands.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "JQ/workspace/tests/qt_test_support.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::AnswerFileDialog;
using testing::LetEventsRun;
using testing::Q;
using testing::WhenModal;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Group code and value lines of a DXF file.
void WriteDxf(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) {
        out << line << "\r\n";
    }
}

class NumbersInTheProgram : public testing::ProgramFixture {
  protected:
    NumbersInTheProgram() : ProgramFixture("numbers_") {}

    void TypeLine(const char* text) {
        QTest::keyClicks(&Widget(), text);
        QTest::keyClick(&Widget(), Qt::Key_Return);
        LetEventsRun();
    }
    // Opens the file through the open command; the message it tells, if any.
    std::string Open(const fs::path& path) {
        std::string told;
        AnswerFileDialog(Q(path), [&] {
            WhenModal([&](QWidget* box) {
                told = testing::DialogTexts(box);
                box->grab().save(Q(folder / (path.stem().string() + "_told.png")));
                box->close();
            });
        });
        Choose(frame_command::kFileOpen);
        return told;
    }
};

// "1 + 2" and "1E5" are numbers on the command line: blanks around numbers, operators and
// brackets, and exponents; text after a number is still refused.
TEST_F(NumbersInTheProgram, TypedExpressionsWithBlanksAndExponents) {
    Choose(command_id::kTwoPointLine);
    TypeLine("0,0");
    TypeLine("1E1 + 5 , 2 * ( 3 + 1 )");
    std::string told;
    WhenModal([&](QWidget* box) {
        told = testing::DialogTexts(box);
        box->close();
    });
    TypeLine("1X,0");
    EXPECT_NE(told.find("错误，非法字符！"), std::string::npos) << told;
    TypeLine("15 , 2.5E-3");
    QTest::keyClick(&Widget(), Qt::Key_Escape);
    LetEventsRun();
    ASSERT_EQ(View().currentLayer->lines.GetCount(), 2);
    const CLine& first = *View().currentLayer->lines.GetHead();
    EXPECT_DOUBLE_EQ(first.x2, 15.0);
    EXPECT_DOUBLE_EQ(first.y2, 8.0);
    const CLine& second = **std::next(View().currentLayer->lines.begin());
    EXPECT_DOUBLE_EQ(second.x2, 15.0);
    EXPECT_DOUBLE_EQ(second.y2, 0.0025);
}

// A circle by its centre and a typed point it passes through is drawn down to the smallest
// radius a drawing holds, 0.001, and not below it.
TEST_F(NumbersInTheProgram, CentreAndTangentDrawsTheSmallestCircleADrawingHolds) {
    Choose(command_id::kCircleCentreTangent);
    TypeLine("0,0");
    TypeLine("0.001,0");
    TypeLine("5,5");
    TypeLine("5.0009,5");
    QTest::keyClick(&Widget(), Qt::Key_Escape);
    LetEventsRun();
    ASSERT_EQ(View().currentLayer->circles.GetCount(), 1);
    EXPECT_EQ(View().currentLayer->circles.GetHead()->r, 0.001);
}

// A DXF written with decimal commas opens as no square of the wrong size: every entity with
// such a value is left out and told.
TEST_F(NumbersInTheProgram, ADxfWithDecimalCommasIsToldNotShrunk) {
    const fs::path file = folder / "commas.dxf";
    std::vector<std::string> lines = {"0", "SECTION", "2", "ENTITIES"};
    const char* corners[][2] = {{"0,1", "0,1"}, {"2,5", "0,1"}, {"2,5", "2,5"}, {"0,1", "2,5"}};
    for (int i = 0; i < 4; ++i) {
        const auto& from = corners[i];
        const auto& to = corners[(i + 1) % 4];
        lines.insert(lines.end(), {"0", "LINE", "8", "0", "10", from[0], "20", from[1], "11", to[0],
                                   "21", to[1]});
    }
    lines.insert(lines.end(), {"0", "ENDSEC", "0", "EOF"});
    WriteDxf(file, lines);
    const std::string told = Open(file);
    EXPECT_NE(told.find("有4个图元不完整、倾斜或数值无效，未能读入。"), std::string::npos) << told;
    EXPECT_EQ(testing::VisibleLines(View().layers), 0);
}

// One arc among eight dimensions: the dimensions are told, nothing as incomplete.
TEST_F(NumbersInTheProgram, AnArcAmongDimensionsIsNotToldIncomplete) {
    const fs::path file = folder / "dimensions.dxf";
    std::vector<std::string> lines = {"0",  "SECTION", "2",  "ENTITIES", "0",  "ARC",
                                      "8",  "0",       "10", "10",       "20", "0",
                                      "40", "5",       "50", "0",        "51", "90"};
    for (int i = 1; i <= 8; ++i) {
        lines.insert(lines.end(), {"0", "DIMENSION", "8", "0", "2", "*D" + std::to_string(i), "10",
                                   "0", "20", "0", "70", "32", "1", i == 1 ? "POINT" : "<>", "1001",
                                   "ACAD", "1000", i == 2 ? "LINE" : "DSTYLE"});
    }
    lines.insert(lines.end(), {"0", "ENDSEC", "0", "EOF"});
    WriteDxf(file, lines);
    const std::string told = Open(file);
    EXPECT_NE(told.find("以下图元未读入：\n尺寸标注 DIMENSION  8个"), std::string::npos) << told;
    EXPECT_EQ(told.find("不完整"), std::string::npos) << told;
    EXPECT_EQ(View().currentLayer->arcs.GetCount(), 1);
}

// Save As DXF writes arc angles within 0 to 360: an arc across the zero direction ends at
// 29.744881 degrees, not 389.744881.
TEST_F(NumbersInTheProgram, SavedDxfArcAnglesLieWithinATurn) {
    NewArcByAngles(0, 10, 300 * kPi / 180, 389.744881 * kPi / 180, View().currentLayer->arcs, 0, 0);
    const fs::path saved = folder / "arc.dxf";
    Widget().SetFileDialogRunner(
        [&saved](int, const QString&, const QString&, QString& path, int& filter) {
            path = Q(saved);
            filter = 2;
            return true;
        });
    Choose(frame_command::kFileSaveAs);
    ASSERT_TRUE(fs::exists(saved));
    const std::vector<std::string> lines = LinesOf(ReadAll(saved));
    std::vector<std::string> angles;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == " 50" || lines[i] == " 51") {
            angles.push_back(lines[i + 1]);
        }
    }
    EXPECT_EQ(angles, (std::vector<std::string>{"300.000000", "29.744881"}));
}

// An ellipse from a DXF (semi-axes 100 and 50, centre off the micrometre grid) cut with a
// lead line: the saved code's moves add up to nothing, the wire comes back to its start.
TEST_F(NumbersInTheProgram, CodeOfAClosedEllipseSavedClosesExactly) {
    const fs::path file = folder / "ellipse.dxf";
    WriteDxf(
        file,
        {"0",  "SECTION",           "2",  "ENTITIES", "0",  "ELLIPSE", "8",  "0",   "10", "0.00037",
         "20", "-0.00071",          "11", "100",      "21", "0",       "40", "0.5", "41", "0",
         "42", "6.283185307179586", "0",  "ENDSEC",   "0",  "EOF"});
    AnswerFileDialog(Q(file));
    Choose(frame_command::kFileOpen);
    ASSERT_GT(View().currentLayer->arcs.GetCount(), 20);

    // No gap compensation: a gap of 0 typed into the code options.
    testing::AnswerCodeOptions(QStringLiteral("0"));
    Choose(command_id::kGenerateCode);
    ASSERT_EQ(View().command, command_id::kGenerateCode);
    EXPECT_EQ(View().codeList.Offset, 0.0);
    TypeLine("110,0");               // the start point, outside
    TypeLine("100.00037,-0.00071");  // the cut-in point: the ellipse's end of its major axis
    QTest::keyClicks(&Widget(), "Y");
    LetEventsRun();
    // Without compensation no side is asked: the code is made at once.
    EXPECT_EQ(View().command, 0);
    ASSERT_FALSE(View().codeList.records.empty());

    const fs::path saved = folder / "ellipse.3b";
    AnswerFileDialog(Q(saved));
    Choose(command_id::kSaveCode);
    ASSERT_TRUE(fs::exists(saved));

    // The file read back: the moves of its records sum to zero in both axes.
    CBCodeList reread;
    reread.ReadCodeFile(saved.u16string());
    ASSERT_GT(reread.records.size(), 20u);
    long long x = 0, y = 0;
    int arcs = 0;
    for (const CBCode& record : reread.records) {
        x += std::llround(record.Dx * 1000);
        y += std::llround(record.Dy * 1000);
        arcs += (record.Z >> 8) == 'N' || (record.Z >> 8) == 'S' ? 1 : 0;
    }
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_GT(arcs, 20);
}

}  // namespace
}  // namespace jq
