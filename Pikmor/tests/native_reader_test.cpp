// Native drawing files: written by the drawing model's own writer in the newest version,
// and built by hand in the older ones.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "JQ/model/element_factory.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "reader_test_support.h"

namespace pikmor {
namespace {

using testing::FileBuilder;

// Each test gets its own workspace and scratch folder; files are written into the folder and
// loaded back.
class NativeReaderTest : public ::testing::Test {
  protected:
    jq::testing::FakeWorkspace workspace;
    testing::ScratchFolder folder;
};

TEST_F(NativeReaderTest, NewestFileFromTheWriterShowsItsTextsAndElements) {
    jq::CLayerList drawing;
    jq::CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    jq::CLayer* second = drawing.AddLayer(u"切割", 2, 0x00FF00, 0);
    drawing.info = {u"法兰", u"张工", u"客户甲", u"钢", u"备注"};
    jq::NewLine(1, 10, 0, first->lines, 0, 0);
    jq::NewDot(first->dots, 7, 7, 1);
    jq::NewRefer(first->refers, 1, 1, 0.5, 1);
    jq::NewCircle(1, 5, second->circles, 20, 30);
    jq::NewArcByPoints(1, 10, 0, 0, 10, second->arcs, 0, 0);
    const std::u16string path = folder.PathText("part.jq");
    ASSERT_EQ(drawing.WriteDrawingFile(path), 1);

    const PreviewModel model = testing::Load(path);
    // The five info texts come back in the order they were set, as title, writer, user, material
    // and remark.
    EXPECT_EQ(model.title, u"法兰");
    EXPECT_EQ(model.writer, u"张工");
    EXPECT_EQ(model.user, u"客户甲");
    EXPECT_EQ(model.material, u"钢");
    EXPECT_EQ(model.remark, u"备注");
    // Points and construction lines are not previewed.
    ASSERT_EQ(model.lines.size(), 1u);
    EXPECT_EQ(model.lines[0].x2, 10.0);
    EXPECT_EQ(model.lines[0].angle, 0.0);
    ASSERT_EQ(model.arcs.size(), 2u);
    const CArc& circle = model.arcs[0];
    EXPECT_EQ(circle.cx, 20.0);
    EXPECT_EQ(circle.r, 5.0);
    // A full circle is an arc from 0 to 2π whose start point lies on the x axis at cx + r: 20 + 5
    // = 25.
    EXPECT_EQ(circle.a1, 0.0);
    EXPECT_EQ(circle.a2, kTwoPi);
    EXPECT_EQ(circle.x1, 25.0);
    const CArc& arc = model.arcs[1];
    EXPECT_EQ(arc.r, 10.0);
    EXPECT_NEAR(arc.a1, 0.0, 1e-12);
    EXPECT_NEAR(arc.a2, kPi / 2, 1e-12);
}

// One layer with a line, a circle, a too small circle, an arc and a closed arc, in the
// layout of versions 3 to 8.
std::string OldFile(const std::string& tag, bool utf16, bool extraByte, bool material) {
    FileBuilder b;
    b.Tag(tag).Open();
    auto text = [&](const std::u16string& t) { b.Text(t, utf16); };
    text(u"标题");
    // The byte after the title, set for JQ3 and JQ6 in the cases below, has to be passed over by
    // those versions' readers, or every later text would shift by one.
    if (extraByte) {
        b.Raw(std::string(1, '\x7F'));
    }
    text(u"writer");
    text(u"user");
    if (material) {
        text(u"steel");
    }
    text(u"remark");
    b.Close().Open().I32(9).Close();  // marks, passed over
    b.Open();
    text(u"layer");
    b.Close().I32(1).I32(1).I32(0);  // on, pen, colour
    // One point, (3,4), which adds nothing to the preview's lines or arcs.
    b.Open().F64(3).F64(4).Close();  // points
    b.Open().F64(0).F64(0).F64(0).F64(10).Close();
    // Circles as centre and radius: (1,1) with r 2 is shown; (1,1) with r 0.0001 is too small and
    // left out.
    b.Open().F64(1).F64(1).F64(2).F64(1).F64(1).F64(0.0001).Close();
    // Arcs as centre, start and end: (0,0), (5,0), (0,5) is the quarter ending at π/2; the next
    // one starts and ends at (5,0) and is left out.
    b.Open().F64(0).F64(0).F64(5).F64(0).F64(0).F64(5);
    b.F64(0).F64(0).F64(5).F64(0).F64(5).F64(0).Close();
    b.Open().F64(0).F64(0).F64(1).Close();  // construction lines
    return b.Bytes();
}

TEST_F(NativeReaderTest, OlderVersionsReadTheirTextsByTheirOwnRules) {
    const struct {
        std::string tag;
        bool utf16;
        bool extraByte;
        bool material;
    } cases[] = {
        {"JQ3", false, true, false}, {"JQ5", true, false, false}, {"JQ6", false, true, false},
        {"JQ7", true, false, true},  {"JQ8", false, false, true}, {"Ulmix0", true, false, true},
    };
    // Texts are ANSI or UTF-16 according to the version, and material is present only from JQ7 on
    // and in Ulmix0, so a wrong rule for any tag would show up as shifted or garbled texts.
    for (const auto& c : cases) {
        const PreviewModel model =
            testing::Load(folder.Write("old.jq", OldFile(c.tag, c.utf16, c.extraByte, c.material)));
        EXPECT_EQ(model.title, u"标题") << c.tag;
        EXPECT_EQ(model.writer, u"writer") << c.tag;
        EXPECT_EQ(model.user, u"user") << c.tag;
        EXPECT_EQ(model.material, c.material ? u"steel" : u"") << c.tag;
        EXPECT_EQ(model.remark, u"remark") << c.tag;
        ASSERT_EQ(model.lines.size(), 1u) << c.tag;
        EXPECT_EQ(model.lines[0].y2, 10.0);
        // The circle of radius 0.0001 and the arc that ends where it starts are not shown.
        ASSERT_EQ(model.arcs.size(), 2u) << c.tag;
        EXPECT_EQ(model.arcs[0].r, 2.0);
        EXPECT_NEAR(model.arcs[1].a2, kPi / 2, 1e-12);
    }
}

TEST_F(NativeReaderTest, UnknownTagsKeepTheFileNameAsTitle) {
    // Empty, an unknown version, a known tag in lower case, and a known tag with nothing after it:
    // none of them yields texts or elements, so the title stays the file's name.
    for (const std::string& bytes : {std::string(""), std::string("JQ9\0\0\0\0\0", 8),
                                     std::string("jq3\0\0\0\0\0", 8), std::string("JQ3")}) {
        const PreviewModel model = testing::Load(folder.Write("plain.jq", bytes));
        EXPECT_EQ(model.title, u"plain.jq");
        EXPECT_TRUE(model.lines.empty() && model.arcs.empty());
    }
}

TEST_F(NativeReaderTest, OffsetsThatPointBackOrPastTheEndEndTheReading) {
    std::string file = OldFile("JQ8", false, false, true);
    // The first layer's own end offset: after the tag, header, texts and marks.
    const std::size_t layerOffset = file.find("layer") - 4;
    // 0 and the layer's own offset point back, size + 1 and 0xFFFFFFFF point past the end; each
    // stops the reading after the header texts, so the title is kept and no line is read.
    for (std::uint32_t bad : {0u, static_cast<std::uint32_t>(layerOffset),
                              static_cast<std::uint32_t>(file.size() + 1), 0xFFFFFFFFu}) {
        std::string damaged = file;
        std::memcpy(&damaged[layerOffset], &bad, 4);
        const PreviewModel model = testing::Load(folder.Write("bad.jq", damaged));
        EXPECT_EQ(model.title, u"标题");
        EXPECT_TRUE(model.lines.empty()) << bad;
    }
    // A layer whose next-layer offset points back at itself does not loop.
    std::string looping = file;
    const std::uint32_t back = static_cast<std::uint32_t>(layerOffset);
    // The last block begins 28 bytes from the end, and its three F64 values take 24 of them; those
    // four bytes, read as the next-layer offset, are set to point back at the first layer, and the
    // one line still comes only once.
    std::memcpy(&looping[file.size() - 28], &back, 4);
    const PreviewModel model = testing::Load(folder.Write("loop.jq", looping));
    EXPECT_EQ(model.lines.size(), 1u);
}

TEST_F(NativeReaderTest, EveryTruncationKeepsWhatWasReadAndNothingElse) {
    const std::string file = OldFile("JQ7", true, false, true);
    // Every prefix from empty to whole is loaded; none may give more than the full file's one line
    // and two arcs.
    for (std::size_t size = 0; size <= file.size(); ++size) {
        const PreviewModel model = testing::Load(folder.Write("cut.jq", file.substr(0, size)));
        testing::ExpectSound(model);
        EXPECT_LE(model.lines.size(), 1u);
        EXPECT_LE(model.arcs.size(), 2u);
    }
}

// The preview of a cut drawing shows what opening it keeps: every record that came whole.
TEST_F(NativeReaderTest, ACutDrawingPreviewsWhatTheImportKeeps) {
    // A real sample drawing taken from the folder named by PIKMOR_SAMPLES_DIR.
    std::ifstream in(std::filesystem::path(PIKMOR_SAMPLES_DIR) / "plate.jq", std::ios::binary);
    const std::string plate{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(plate.empty());
    for (std::size_t size = 0; size <= plate.size(); ++size) {
        const std::u16string path = folder.Write("cut.jq", plate.substr(0, size));
        jq::CLayerList drawing;
        // The import's counts for this prefix serve as the reference; its circles and arcs
        // together must match the preview's arcs, because the preview holds circles as arcs.
        drawing.ReadDrawingFile(path, 0);
        std::size_t lines = 0;
        std::size_t arcs = 0;
        for (const auto& layer : drawing) {
            lines += layer->lines.GetCount();
            arcs += layer->circles.GetCount() + layer->arcs.GetCount();
        }
        const PreviewModel model = testing::Load(path);
        EXPECT_EQ(model.lines.size(), lines) << size;
        EXPECT_EQ(model.arcs.size(), arcs) << size;
    }
}

}  // namespace
}  // namespace pikmor
