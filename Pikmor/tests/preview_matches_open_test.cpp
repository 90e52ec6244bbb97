// What the preview draws of a damaged drawing is what opening it in the main program draws: in
// every format the preview reads, the preview holds the very elements the open holds, gets as
// many points and leaves out as many records as the open tells of.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "JQ/model/layer_list.h"
#include "JQ/model/testing/damaged_drawings.h"
#include "JQ/model/testing/damaged_dxf.h"
#include "JQ/model/testing/fake_workspace.h"
#include "reader_test_support.h"
#include "suite/testing/preview_matches_open.h"

namespace pikmor {
namespace {

class PreviewMatchesOpenTest : public ::testing::Test {
  protected:
    jq::testing::FakeWorkspace workspace;
    testing::ScratchFolder folder;
};

TEST_F(PreviewMatchesOpenTest, DamagedDrawingsOfEveryFormat) {
    using namespace jq::testing;
    const auto yhPlate = YhPlate();
    const auto yhBad = YhBadPoints();
    // Autop and YH files damaged in their structure.
    const auto yhCutPoint = YhPlateCutPoint();
    const auto yhCutRecord = YhPlateCutRecord();
    const auto yhNegative = YhPlateNegativeCircle();
    // DXF text stretching the tokenizer's rules: eleven elements each, nine lines and two arcs.
    const auto alike = DxfTextsReadAlike();
    const struct {
        const char* name;
        std::string bytes;
        const char* companion = "";
        std::string companionBytes = {};
        // Drawn by the preview; the main program opens every format but ISO code.
        std::size_t lines, arcs;
        bool opened = true;
    } cases[] = {
        {"frozen.jq", FrozenViewDrawing(), "", {}, 1, 0},
        {"oldest.jq", OldestNativeDrawing(), "", {}, 1, 2},
        {"plate.dat", AutopPlate(), "", {}, 4, 2},
        {"partial.dat", AutopPlatePartialValues(), "", {}, 4, 2},
        {"overflow.dat", AutopOverflowingLine(), "", {}, 1, 1},
        {"yhplate.dat", yhPlate.first, "yhplate.CRS", yhPlate.second, 4, 2},
        {"yhbad.dat", yhBad.first, "yhbad.CRS", yhBad.second, 1, 0},
        // Autop and YH files damaged in their structure.
        {"emptylines.dat", AutopPlateWithEmptyLines(), "", {}, 4, 2},
        {"radii.dat", AutopArcRadiiDisagree(), "", {}, 1, 1},
        {"yhcutpoint.dat", yhCutPoint.first, "yhcutpoint.CRS", yhCutPoint.second, 4, 2},
        {"yhcutrecord.dat", yhCutRecord.first, "yhcutrecord.CRS", yhCutRecord.second, 4, 2},
        {"plate.gra", GraPlate(), "", {}, 4, 2},
        {"bad.gra", GraBadPoints(), "", {}, 1, 0},
        {"plate.dxf", DxfPlate(), "", {}, 1, 1},
        {"marked.dxf", DxfMarkedCode(), "", {}, 1, 1},
        // DXF seen from below, with bulges; curves, which each side approximates its own way.
        {"mirrored.dxf", DxfMirroredAndBulged(), "", {}, 2, 5},
        {"curves.dxf", DxfCurves(), "", {}, 16800, 29},
        {alike[0].first.c_str(), alike[0].second, "", {}, 9, 2},
        {alike[1].first.c_str(), alike[1].second, "", {}, 9, 2},
        {alike[2].first.c_str(), alike[2].second, "", {}, 9, 2},
        {alike[3].first.c_str(), alike[3].second, "", {}, 9, 2},
        {alike[4].first.c_str(), alike[4].second, "", {}, 9, 2},
        {alike[5].first.c_str(), alike[5].second, "", {}, 9, 2},
        {alike[6].first.c_str(), alike[6].second, "", {}, 9, 2},
        {alike[7].first.c_str(), alike[7].second, "", {}, 9, 2},
        {alike[8].first.c_str(), alike[8].second, "", {}, 9, 2},
        // An outline with a vertex missing its y and a line missing its end's y: neither drawn.
        {"missing groups.dxf", DxfPlateMissingGroups(), "", {}, 4, 2},
        {"flat ellipse.dxf", DxfFlatEllipse(), "", {}, 1, 0},
        {"plate.3b", Code3BPlate(), "", {}, 1, 1},
        // PM-A95 sweeps, points the file does not hold, a record cut short; 3B code with a
        // comment in Chinese and an arc spelled "N 2".
        {"sweeps.gra", GraSweeps(), "", {}, 0, 3},
        {"missing points.gra", GraMissingPoints(), "", {}, 4, 2},
        {"no points.gra", GraWithoutPoints(), "", {}, 0, 2},
        {"cut short.gra", GraCutShort(), "", {}, 4, 2},
        {"comment.3b", Code3BGbkComment(), "", {}, 3, 0},
        {"spelled apart.3b", Code3BArcSpelledApart(), "", {}, 2, 1},
        {"plate.iso", IsoPlate(), "", {}, 3, 0, false},
        // Native drawings: the information texts as the open reads them, whole or not at all.
        {"longtitle.jq", LongTitleDrawing(), "", {}, 1, 0},
        {"cutinfo.jq", CutInsideItsInfoDrawing(), "", {}, 0, 0},
        // An arc a rounding step short of a whole turn is an arc on both sides.
        {"nearly whole.jq", NearlyWholeArcDrawing(), "", {}, 0, 1},
        // Records every reader accounts for: blank lines, lines of another kind, degenerate
        // circles and arcs, miscounted points, code lines that cannot be read, byte order marks.
        {"blank lines.dat", AutopPlateWithBlankLines(), "", {}, 4, 2},
        {"gbk line.dat", AutopPlateThenOtherLine("\xD7\xA2\xCA\xCD"), "", {}, 4, 2},
        {"other letter.dat", AutopPlateThenOtherLine("X 1=0,0,1,1"), "", {}, 4, 2},
        {"degenerate.dat", AutopPlateDegenerate(), "", {}, 4, 2},
        {"marked.dat", AutopPlateMarked(), "", {}, 4, 2},
        {"negative.dat", yhNegative.first, "negative.CRS", yhNegative.second, 4, 2},
        {"degenerate.gra", GraPlateDegenerate(), "", {}, 4, 2},
        {"more points.gra", GraPlateMiscounted(9), "", {}, 4, 2},
        {"fewer points.gra", GraPlateMiscounted(3), "", {}, 4, 2},
        {"unreadable.3b", Code3BUnreadableRecords(), "", {}, 3, 0},
        {"marked.3b", Code3BPlateMarked(), "", {}, 1, 1},
        {"tiny circle.jq", TinyCircleDrawing(), "", {}, 1, 1},
        // Characters between a 3B record's numbers and its G, a UTF-8 mark before a later
        // record, element counts that disagree with the records after them, ellipses seen from
        // below and arcs whose ends meet, a file whose line ends were converted twice, kinds
        // named by long words.
        {"stray characters.3b", Code3BStrayCharacters(), "", {}, 3, 0},
        {"joined marked.dat", AutopPlateJoinedMarked(), "", {}, 4, 2},
        // Texts of both kinds joined, a mark behind blanks, UTF-16 without its mark.
        {"joined utf16.dat", AutopPlateJoinedUtf16(), "", {}, 4, 2},
        {"mark behind blanks.dat", AutopPlateMarkBehindBlanks(), "", {}, 4, 2},
        {"unmarked utf16.dat", AutopPlateThenUnmarkedUtf16(), "", {}, 4, 2},
        {"undercounted.gra", GraFrameUndercounted(3), "", {}, 3, 0},
        {"uncounted.gra", GraFrameUndercounted(0), "", {}, 0, 0},
        {"from below.dxf", DxfFromBelowAndClosedArcs(), "", {}, 1, 25},
        {"ended twice.dxf", DxfEllipseLinesEndedTwice(), "", {}, 1, 18},
        {"long kinds.dxf", DxfLongKindNames(), "", {}, 9, 2},
        // Sections of a damaged name before and after the entities: their lines told.
        {"damaged name.dxf", DxfBesideSectionsOfADamagedName(), "", {}, 9, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.companion != '\0') {
            folder.Write(c.companion, c.companionBytes);
        }
        const std::u16string path = folder.Write(c.name, c.bytes);
        const PreviewModel model = testing::Load(path);
        testing::ExpectSound(model);
        EXPECT_EQ(model.lines.size(), c.lines);
        EXPECT_EQ(model.arcs.size(), c.arcs);
        if (!c.opened) {
            continue;
        }
        jq::CLayerList drawing;
        ASSERT_TRUE(suite::testing::OpenAsMainProgram(path, drawing));
        const bool native = std::u16string_view(path).ends_with(u".jq");
        for (const std::string& difference : suite::testing::DrawingsThatDiffer(path, native)) {
            ADD_FAILURE() << difference;
        }
    }
}

// A YH element file beside another spelling of its name, both beside one .CRS (a folder that
// tells letter case apart): each side reads the records of the file chosen.
TEST_F(PreviewMatchesOpenTest, TheElementFileChosenIsReadNotAnotherSpellingOfIt) {
    using namespace jq::testing;
    folder.Write("y.CRS", YhPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    LittleEndianWriter four;
    for (std::uint16_t i = 0; i < 4; ++i) {
        YhRecord(four, 0, {0, 0, 0, 0, 0}, {{i, static_cast<std::uint16_t>((i + 1) % 4)}});
    }
    LittleEndianWriter one;
    YhRecord(one, 0, {0, 0, 0, 0, 0}, {{0, 2}});
    folder.Write("y.dat", BytesOf(four));
    folder.Write("y.DAT", BytesOf(one));
    for (const auto& [name, lines] : {std::pair{"y.dat", 4u}, std::pair{"y.DAT", 1u}}) {
        SCOPED_TRACE(name);
        const std::u16string path = folder.PathText(name);
        EXPECT_EQ(testing::Load(path).lines.size(), lines);
        jq::CLayerList drawing;
        ASSERT_TRUE(suite::testing::OpenAsMainProgram(path, drawing));
        EXPECT_EQ(drawing.GetHead()->lines.GetCount(), lines);
        for (const std::string& difference : suite::testing::DrawingsThatDiffer(path)) {
            ADD_FAILURE() << difference;
        }
    }
}

// A text drawing ending in a line of another kind beside a folder of its point file's name: a
// text drawing all the same, on both sides, the folder no reason to tell.
TEST_F(PreviewMatchesOpenTest, ATextDrawingBesideAFolderOfItsPointFilesNameIsRead) {
    std::filesystem::create_directory(folder.Path("text.CRS"));
    const std::u16string path =
        folder.Write("text.dat", jq::testing::AutopPlateThenOtherLine("X 1=0,0,1,1"));
    const PreviewModel model = testing::Load(path);
    EXPECT_EQ(model.refusal, u"");
    EXPECT_EQ(model.lines.size(), 4u);
    for (const std::string& difference : suite::testing::DrawingsThatDiffer(path)) {
        ADD_FAILURE() << difference;
    }
}

// Files the open refuses: the preview draws nothing of them and leaves nothing out, and tells
// on its status line what the open says it cannot read.
TEST_F(PreviewMatchesOpenTest, FilesTheOpenRefusesThePreviewDrawsNothingOf) {
    using namespace jq::testing;
    const struct {
        const char* name;
        std::string bytes;
        std::u16string why;
        const char* folderBeside = nullptr;
    } cases[] = {
        {"damaged section.dxf", DxfDamagedSectionWord(),
         u"文件中找不到图元段（ENTITIES），未读入任何内容！"},
        {"damaged entities.dxf", DxfSectionOf(DxfElevenEntities(), "SECTION", "ENT1TIES"),
         u"文件中找不到图元段（ENTITIES），未读入任何内容！"},
        // YH element files without their .CRS, one whose bytes hold a line led by C.
        {"lonely.dat", YhPlate().first, u"缺少点文件“lonely.CRS”，未读入任何内容！"},
        {"lonely c.dat", YhPlate().first + "\r\nC 1=0,0,5\r\n",
         u"缺少点文件“lonely c.CRS”，未读入任何内容！"},
        // One whose .CRS is a folder: there, but no file to read.
        {"taken.dat", YhPlate().first, u"无法打开文件！", "taken.CRS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folderBeside != nullptr) {
            std::filesystem::create_directory(folder.Path(c.folderBeside));
        }
        const std::u16string path = folder.Write(c.name, c.bytes);
        const PreviewModel model = testing::Load(path);
        EXPECT_TRUE(model.lines.empty());
        EXPECT_TRUE(model.arcs.empty());
        EXPECT_EQ(model.points, 0u);
        EXPECT_EQ(model.leftOut, 0u);
        workspace.shownMessages.clear();
        jq::CLayerList drawing;
        std::u16string why;
        EXPECT_EQ(drawing.OpenDrawingByType(path, drawing.AddLayer(u"0", 1, 0xFFFFFF, 0), &why),
                  jq::FileRead::kRefused);
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(workspace.shownMessages.empty());
        EXPECT_EQ(model.refusal, why);
    }
}

}  // namespace
}  // namespace pikmor
