#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "platform/text_codec.h"

namespace jq {
namespace {

using testing::FileBuilder;

constexpr char16_t kDamaged[] = u"文件已损坏，只读入了损坏处之前的内容！";

struct VersionCase {
    std::string tag;
    bool utf16;
    bool material;
    bool byteAfterTitle;
    bool lengthWithNul;
    std::size_t reserved;
    bool correction;
};

const VersionCase kVersions[] = {
    {"JQ2", false, false, true, false, 0, false},   {"JQ3", false, false, true, false, 0, false},
    {"JQ4", false, false, true, false, 0, false},   {"JQ5", true, false, false, true, 0, false},
    {"JQ6", false, false, true, true, 0, false},    {"JQ7", true, true, false, true, 0, false},
    {"Ulmix0", true, true, false, true, 0, false},  {"JQ8", false, true, false, true, 0, false},
    {"Ulmix00", true, true, false, true, 5, false}, {"Ulmix01", true, true, false, true, 13, true},
    {"*.JQ330", true, true, false, true, 17, true}, {"*.JQ333", true, true, false, true, 28, true},
};

// One file of a version: a text mark, a distance mark, and one layer "切割"
// holding one element of each kind.
std::string VersionFile(const VersionCase& v) {
    FileBuilder f;
    f.Tag(v.tag).Open().Text(u"标题", v.utf16);
    if (v.byteAfterTitle) {
        f.Raw(std::string(1, 'x'));
    }
    f.Text(u"writer", v.utf16).Text(u"customer", v.utf16);
    if (v.material) {
        f.Text(u"steel", v.utf16);
    }
    f.Text(u"remark", v.utf16).Close().Open();
    auto mark = [&](std::int32_t kind, const double values[9], const std::u16string& text) {
        f.I32(kind);
        for (int i = 0; i < 9; ++i) {
            f.F64(values[i]);
        }
        const std::string bytes = v.utf16 ? wedm::Utf16ToUtf16Le(text, false) + std::string(2, '\0')
                                          : wedm::Utf16ToAnsi(text) + std::string(1, '\0');
        f.I32(static_cast<std::int32_t>(bytes.size() - (v.lengthWithNul ? 0 : 1))).Raw(bytes);
    };
    const double textValues[9] = {0, 0, 0, 7, 8, 0, 0, 0, 0};
    mark(9, textValues, u"注释");
    const double distance[9] = {0, 0, 0, 1, 1, 11, 1, 0, 0};
    mark(0, distance, u"");
    f.Close().Raw(std::string(v.reserved, '\0'));
    f.Open().Text(u"切割", v.utf16).Close().I32(1).I32(2).I32(0x00FF00);
    if (v.correction) {
        f.F64(0.25);
    }
    f.Open().F64(1).F64(2).Close();
    f.Open().F64(0).F64(0).F64(10).F64(0).Close();
    f.Open().F64(5).F64(5).F64(3).Close();
    f.Open().F64(0).F64(0).F64(4).F64(0).F64(0).F64(4).Close();
    f.Open().F64(1).F64(1).F64(0.5).Close();
    return f.Bytes();
}

class NativeFileTest : public ::testing::Test {
  protected:
    std::u16string Path(const std::string& name) { return scratch_.PathText(name); }
    std::u16string Write(const std::string& name, const std::string& bytes) {
        const std::u16string path = Path(name);
        std::ofstream(wedm::Utf16ToUtf8(path), std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::u16string& path) {
        std::ifstream in(wedm::Utf16ToUtf8(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Records the message boxes the reader shows.
    class Workspace : public testing::FakeWorkspace {
      public:
        explicit Workspace(std::vector<std::u16string>& shown) : shown_(shown) {}
        std::int32_t ShowMessage(std::u16string_view text, std::int32_t) override {
            shown_.emplace_back(text);
            return 1;
        }

      private:
        std::vector<std::u16string>& shown_;
    };
    testing::ScratchFolder scratch_;
    std::vector<std::u16string> messages;
    Workspace workspace{messages};
};

TEST_F(NativeFileTest, ReadsEveryVersion) {
    for (const VersionCase& v : kVersions) {
        CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        drawing.info.material = u"kept";
        ASSERT_EQ(drawing.ReadDrawingFile(Write("v.jq", VersionFile(v)), 3), 1) << v.tag;
        EXPECT_EQ(drawing.info.title, u"标题") << v.tag;
        EXPECT_EQ(drawing.info.writer, u"writer") << v.tag;
        EXPECT_EQ(drawing.info.remark, u"remark") << v.tag;
        EXPECT_EQ(drawing.info.material, v.material ? u"steel" : u"kept") << v.tag;
        ASSERT_EQ(drawing.marks.GetCount(), 2u) << v.tag;
        const CMark& text = *drawing.marks.GetHead();
        EXPECT_EQ(text.kind, mark_kind::kText);
        EXPECT_EQ(text.text, u"注释") << v.tag;
        EXPECT_EQ(text.createdStep, 3);
        const CMark& distance = *drawing.marks.GetTail();
        EXPECT_EQ(distance.kind, mark_kind::kDistance);
        ASSERT_EQ(drawing.GetCount(), 2u);
        const CLayer& layer = *drawing.GetTail();
        EXPECT_EQ(layer.name, u"切割") << v.tag;
        EXPECT_EQ(layer.penWidth, 2);
        EXPECT_EQ(layer.colour, 0x00FF00);
        EXPECT_EQ(layer.on, 1);
        EXPECT_EQ(layer.correction, v.correction ? 0.25 : 0.0) << v.tag;
        ASSERT_EQ(layer.dots.GetCount(), 1u) << v.tag;
        EXPECT_EQ(layer.dots.GetHead()->y, 2.0);
        ASSERT_EQ(layer.lines.GetCount(), 1u) << v.tag;
        EXPECT_EQ(layer.lines.GetHead()->length, 10.0);
        ASSERT_EQ(layer.circles.GetCount(), 1u) << v.tag;
        ASSERT_EQ(layer.arcs.GetCount(), 1u) << v.tag;
        EXPECT_NEAR(layer.arcs.GetHead()->a2 - layer.arcs.GetHead()->a1, kHalfPi, 1e-12);
        ASSERT_EQ(layer.refers.GetCount(), 3u) << v.tag;
        EXPECT_EQ(layer.refers.GetTail()->axis, 0);
        EXPECT_EQ(layer.refers.GetTail()->createdStep, 3);
    }
}

TEST_F(NativeFileTest, UnknownOrMissingFilesChangeNothing) {
    struct Case {
        std::string bytes;
        bool message;
    };
    const Case cases[] = {{"", false},
                          {"JQ9" + std::string(20, '\0'), true},
                          {"JQ", true},
                          {"jq3" + std::string(20, '\0'), true}};
    for (const Case& c : cases) {
        CLayerList drawing;
        std::u16string why = u"stale";
        const std::size_t shown = messages.size();
        EXPECT_EQ(drawing.ReadDrawingFile(Write("bad.jq", c.bytes), 0, &why), 0);
        // The reader shows the refusal itself; nothing is left for the caller.
        EXPECT_TRUE(why.empty());
        EXPECT_EQ(messages.size() - shown, c.message ? 1u : 0u);
        EXPECT_TRUE(drawing.IsEmpty());
    }
    CLayerList drawing;
    std::u16string why;
    EXPECT_EQ(drawing.ReadDrawingFile(Path("missing.jq"), 0, &why), 0);
    EXPECT_FALSE(why.empty());
}

TEST_F(NativeFileTest, EmptyDrawingHasTheDocumentedLayout) {
    CLayerList drawing;
    drawing.AddLayer(u"", 1, 0, 0);
    drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    const std::u16string path = Path("empty.jq");
    ASSERT_EQ(drawing.WriteDrawingFile(path), 1);
    FileBuilder expected;
    expected.Tag("*.JQ333").Open();
    for (int i = 0; i < 5; ++i) {
        expected.Text(u"", true);
    }
    expected.Close().Open().Close().Raw(std::string(28, '\0'));
    expected.Open().Text(u"0", true).Close().I32(1).I32(1).I32(0xFFFFFF).F64(0.0);
    for (int i = 0; i < 5; ++i) {
        expected.Open().Close();
    }
    const std::string bytes = Read(path);
    EXPECT_EQ(bytes, expected.Bytes());
    std::uint32_t infoEnd = 0;
    std::memcpy(&infoEnd, bytes.data() + 8, 4);
    EXPECT_EQ(infoEnd, 22u);
}

TEST_F(NativeFileTest, WrittenDrawingReadsBackAsItWas) {
    CLayerList source;
    source.info = {u"t", u"w", u"c", u"m", u"r"};
    CLayer* first = source.AddLayer(u"0", 1, 0xFFFFFF, 0);
    CLayer* second = source.AddLayer(u"孔", 3, 0x0000FF, 0);
    second->on = 0;
    second->correction = -0.125;
    NewDot(first->dots, 1.5, -2.5, 0);
    NewLine(0, 10, 5, first->lines, 0, 0);
    NewCircle(0, 3, first->circles, 4, 4);
    NewArcByAngles(0, 5, 6.0, 7.0, second->arcs, 1, 1);
    NewRefer(second->refers, 2, 3, 0.75, 0);
    CLine* deleted = NewLine(0, 20, 20, second->lines, 0, 0);
    deleted->hidden = 1;
    NewCoordinateMark(0, 5, 6, source.marks, 1, 2);
    NewTextMark(source.marks, 3, 4, u"文字", 0);
    NewAngleMark(0, 5, 0.5, 1.5, source.marks, 0, 0);
    LoadDistanceMark(0, 10, 0, 0, 3, 10, 3, source.marks, 0, 0);
    NewRadiusMark(0, 5, 8, 8, source.marks, 1, 1);
    NewDiameterMark(0, 5, 8, 8, source.marks, 1, 1);
    CMark* old = NewRadiusMark(0, 4, 7, 7, source.marks, 1, 1);
    old->kind = mark_kind::kOldRadius;
    NewTextMark(source.marks, 0, 0, u"gone", 0)->hidden = 1;

    const std::u16string path = Path("round.jq");
    ASSERT_EQ(source.WriteDrawingFile(path), 1);
    CLayerList copy;
    ASSERT_EQ(copy.ReadDrawingFile(path, 0), 1);

    EXPECT_EQ(copy.info.material, u"m");
    ASSERT_EQ(copy.marks.GetCount(), 7u);
    auto mark = copy.marks.begin();
    for (const auto& original : source.marks) {
        if (original->hidden) {
            continue;
        }
        EXPECT_EQ((*mark)->kind, original->kind);
        EXPECT_EQ((*mark)->text, original->text);
        // Values 8 and 9 are stored for every kind but rebuilt only by angles.
        const int used = original->kind == mark_kind::kAngle ? 9 : 7;
        for (int i = 0; i < used; ++i) {
            EXPECT_NEAR((*mark)->value[i], original->value[i], 1e-9) << original->kind << " " << i;
        }
        ++mark;
    }
    ASSERT_EQ(copy.GetCount(), 2u);
    const CLayer& a = *copy.GetHead();
    const CLayer& b = *copy.GetTail();
    EXPECT_EQ(b.name, u"孔");
    EXPECT_EQ(b.on, 1);
    EXPECT_EQ(b.penWidth, 3);
    EXPECT_EQ(b.correction, -0.125);
    EXPECT_EQ(a.dots.GetHead()->x, 1.5);
    EXPECT_EQ(a.lines.GetCount(), 1u);
    EXPECT_EQ(a.circles.GetHead()->r, 3.0);
    EXPECT_EQ(b.lines.GetCount(), 0u);
    ASSERT_EQ(b.arcs.GetCount(), 1u);
    EXPECT_NEAR(b.arcs.GetHead()->a1, 6.0, 1e-9);
    EXPECT_NEAR(b.arcs.GetHead()->a2, 7.0, 1e-9);
    ASSERT_EQ(b.refers.GetCount(), 3u);
    EXPECT_EQ(b.refers.GetTail()->angle, 0.75);
}

// The file holds an arc by its centre and ends, counter-clockwise from start to end; every arc
// the drawing can hold comes back with its whole sweep, from the shortest to more than a turn,
// starting anywhere: one record, or pieces of one that end to end sweep as far from the same
// start.
TEST_F(NativeFileTest, EveryArcKeepsItsSweep) {
    constexpr double kPi = 3.14159265358979323846;
    struct Case {
        double r, sweep;
        // Made by the factory at half the sweep, then given its end: the factory makes no arc
        // of exactly a turn, but an arc can come to one.
        bool stretched = false;
    };
    const Case cases[] = {
        {10, 0.0002},
        {10, 0.01},
        {0.5, 0.01},
        {10, kPi - 1e-9},
        {10, kPi},
        {10, kPi + 1e-9},
        {10, 2 * kPi - 0.0003},
        {10, 2 * kPi - 0.01},
        {0.0015, 2 * kPi - 3},
        {10, 2 * kPi + 0.0003},
        {10, 2 * kPi + 0.01},
        {0.0015, 2 * kPi + 3},
        {10, 3 * kPi},
        {10, 4 * kPi - 0.01},
        {10, 4 * kPi + 0.01},
        {1000, 2 * kPi + 1e-5},
        {10, 7 * kPi},
        {10, 2 * kPi, true},
    };
    for (const Case& c : cases) {
        for (const double a1 : {0.0, 1.0, kPi / 2, 5.5, -1.0}) {
            SCOPED_TRACE("radius " + std::to_string(c.r) + " sweep " + std::to_string(c.sweep) +
                         " from " + std::to_string(a1));
            CLayerList source;
            CLayer* layer = source.AddLayer(u"0", 1, 0xFFFFFF, 0);
            CArc* made = NewArcByAngles(0, c.r, a1, a1 + c.sweep / (c.stretched ? 2 : 1),
                                        layer->arcs, 3, -4);
            if (made != nullptr && c.stretched) {
                made->a2 = a1 + c.sweep;
                made->x2 = made->x1;
                made->y2 = made->y1;
            }
            if (made == nullptr) {
                ADD_FAILURE() << "no arc";
                continue;
            }
            const std::u16string path = Path("sweep.jq");
            ASSERT_EQ(source.WriteDrawingFile(path), 1);
            CLayerList copy;
            ASSERT_EQ(copy.ReadDrawingFile(path, 0), 1);
            const CLayer& read = *copy.GetHead();
            EXPECT_EQ(read.circles.GetCount(), 0u);
            if (read.arcs.GetCount() == 0) {
                ADD_FAILURE() << "no arc read";
                continue;
            }
            double swept = 0.0;
            const CArc* previous = nullptr;
            for (const auto& arc : read.arcs) {
                EXPECT_NEAR(arc->cx, 3, 1e-9);
                EXPECT_NEAR(arc->cy, -4, 1e-9);
                EXPECT_NEAR(arc->r, c.r, 1e-9);
                EXPECT_LT(arc->a2 - arc->a1, 2 * kPi);
                if (previous != nullptr) {
                    EXPECT_EQ(arc->x1, previous->x2);
                    EXPECT_EQ(arc->y1, previous->y2);
                }
                swept += arc->a2 - arc->a1;
                previous = arc.get();
            }
            // An end within 1e-6 of an axis through the centre takes the axis's angle.
            EXPECT_NEAR(swept, c.sweep, 2e-6 / c.r);
            EXPECT_EQ(read.arcs.GetHead()->x1, made->x1);
            EXPECT_EQ(read.arcs.GetHead()->y1, made->y1);
            EXPECT_EQ(read.arcs.GetTail()->x2, made->x2);
            EXPECT_EQ(read.arcs.GetTail()->y2, made->y2);
        }
    }
}

TEST_F(NativeFileTest, DamagedSectionsKeepWhatCameBefore) {
    const std::string good = VersionFile(kVersions[11]);
    struct Case {
        const char* name;
        std::size_t cut;      // bytes kept, 0 for all
        std::size_t patchAt;  // offset field to overwrite, 0 for none
        std::uint32_t patchTo;
        std::size_t marks;
        std::size_t layers;
    };
    // The marks section starts right after the information section.
    std::uint32_t infoEnd = 0;
    std::memcpy(&infoEnd, good.data() + 8, 4);
    std::uint32_t marksEnd = 0;
    std::memcpy(&marksEnd, good.data() + infoEnd, 4);
    const std::size_t layerAt = marksEnd + 28;
    const Case cases[] = {
        {"whole", 0, 0, 0, 2, 1},
        {"cut in the points", layerAt + 60, 0, 0, 2, 1},
        {"marks end before itself", 0, infoEnd, 4, 0, 0},
        // Taken as a cut: the marks are read up to the file's end; no layer can be found.
        {"marks end past the file", 0, infoEnd, 0xFFFFFFF0u, 2, 0},
        {"layer name end backwards", 0, layerAt, 2, 2, 0},
        {"mark kind 7 stops the marks", 0, infoEnd + 4, 7, 0, 1},
    };
    for (const Case& c : cases) {
        std::string bytes = c.cut ? good.substr(0, c.cut) : good;
        if (c.patchAt) {
            std::memcpy(&bytes[c.patchAt], &c.patchTo, 4);
        }
        CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0, 0);
        EXPECT_EQ(drawing.ReadDrawingFile(Write("d.jq", bytes), 0), 1) << c.name;
        EXPECT_EQ(drawing.marks.GetCount(), c.marks) << c.name;
        EXPECT_EQ(drawing.GetCount() - 1, c.layers) << c.name;
    }
}

TEST_F(NativeFileTest, EmptyNameGoesToTheFirstLayerAndMergeKeepsLayerLooks) {
    FileBuilder f;
    f.Tag("*.JQ333").Open();
    for (int i = 0; i < 5; ++i) {
        f.Text(u"", true);
    }
    f.Close().Open().Close().Raw(std::string(28, '\0'));
    for (const char16_t* name : {u"", u"CUT"}) {
        f.Open().Text(name, true).Close().I32(1).I32(9).I32(0x123456).F64(0);
        f.Open().F64(1).F64(1).Close();
        for (int i = 0; i < 4; ++i) {
            f.Open().Close();
        }
    }
    CLayerList drawing;
    CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    CLayer* cut = drawing.AddLayer(u"cut", 2, 0xFF, 0);
    ASSERT_EQ(drawing.ReadDrawingFile(Write("m.jq", f.Bytes()), 6), 1);
    EXPECT_EQ(drawing.GetCount(), 2u);
    EXPECT_EQ(first->dots.GetCount(), 1u);
    EXPECT_EQ(cut->dots.GetCount(), 1u);
    EXPECT_EQ(cut->penWidth, 2);
    EXPECT_EQ(cut->colour, 0xFF);
    EXPECT_EQ(cut->dots.GetHead()->createdStep, 6);
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

// What a copy of the file yields: its marks and each element kind of its layers, with every
// value read compared with the one written.
struct Yield {
    std::size_t marks = 0, dots = 0, lines = 0, circles = 0, arcs = 0, refers = 0;
    std::size_t Total() const { return marks + dots + lines + circles + arcs + refers; }
};

// Counts what the drawing holds beyond its first layer; false when a value differs from the one
// VersionFile wrote (a damaged file may lose elements, never bend them).
bool YieldOf(CLayerList& drawing, Yield& y) {
    y.marks = drawing.marks.GetCount();
    bool same = true;
    bool firstLayer = true;
    for (const auto& layer : drawing) {
        if (firstLayer) {
            firstLayer = false;
            continue;
        }
        same = same && layer->name == u"切割";
        for (const auto& dot : layer->dots) {
            same = same && dot->x == 1 && dot->y == 2;
        }
        for (const auto& line : layer->lines) {
            same = same && line->x1 == 0 && line->y1 == 0 && line->x2 == 10 && line->y2 == 0;
        }
        for (const auto& circle : layer->circles) {
            same = same && circle->cx == 5 && circle->cy == 5 && circle->r == 3;
        }
        for (const auto& arc : layer->arcs) {
            same = same && arc->cx == 0 && arc->cy == 0 && std::fabs(arc->r - 4) < 1e-12;
        }
        std::size_t refers = 0;
        for (const auto& refer : layer->refers) {
            if (refer->x == 0 && refer->y == 0) {
                continue;  // the layer's own axes
            }
            same = same && refer->x == 1 && refer->y == 1;
            ++refers;
        }
        y.dots += layer->dots.GetCount();
        y.lines += layer->lines.GetCount();
        y.circles += layer->circles.GetCount();
        y.arcs += layer->arcs.GetCount();
        y.refers += refers;
    }
    return same;
}

// Where VersionFile's layer entry starts: after the marks section and the reserved block.
std::size_t LayerStart(const VersionCase& v, const std::string& file) {
    std::uint32_t infoEnd = 0;
    std::memcpy(&infoEnd, file.data() + v.tag.size() + 1, 4);
    std::uint32_t marksEnd = 0;
    std::memcpy(&marksEnd, file.data() + infoEnd, 4);
    return marksEnd + v.reserved;
}

// A file cut anywhere keeps what came before the cut and says it is damaged; the only cut that
// cannot be seen is one between two layer entries (here: before the only one).
TEST_F(NativeFileTest, EveryCutKeepsWhatCameBeforeAndIsTold) {
    for (const VersionCase& v : kVersions) {
        SCOPED_TRACE(v.tag);
        const std::string good = VersionFile(v);
        const std::size_t layerAt = LayerStart(v, good);
        std::size_t before = 0;
        for (std::size_t cut = v.tag.size() + 1; cut < good.size(); ++cut) {
            CLayerList drawing;
            drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
            std::u16string why = u"x";
            messages.clear();
            ASSERT_EQ(drawing.ReadDrawingFile(Write("cut.jq", good.substr(0, cut)), 0, &why), 1);
            Yield y;
            ASSERT_TRUE(YieldOf(drawing, y)) << cut;
            // Nothing read before the cut is lost to a longer piece of the file.
            EXPECT_GE(y.Total(), before) << cut;
            before = y.Total();
            // A partial read, no refusal: told by the reader.
            EXPECT_EQ(why, u"") << cut;
            EXPECT_EQ(drawing.readDamaged, cut != layerAt) << cut;
            EXPECT_EQ(messages, cut == layerAt ? std::vector<std::u16string>{}
                                               : std::vector<std::u16string>{kDamaged})
                << cut;
        }
        Yield whole;
        CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        std::u16string why = u"x";
        messages.clear();
        ASSERT_EQ(drawing.ReadDrawingFile(Write("whole.jq", good), 0, &why), 1);
        ASSERT_TRUE(YieldOf(drawing, whole));
        EXPECT_EQ(why, u"");
        EXPECT_FALSE(drawing.readDamaged);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(whole.Total(), 7u);
        EXPECT_GE(whole.Total(), before);
    }
}

// Damaged copies of a file of every version read without harm and never bend what they keep:
// every element read is one the file holds, with its values, and the file says it is damaged
// whenever it yields less than a whole drawing.
TEST_F(NativeFileTest, DamagedFilesNeverCrash) {
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const VersionCase& v : kVersions) {
        const std::string good = VersionFile(v);
        for (int round = 0; round < 60; ++round) {
            std::string bytes = good;
            bool cut = false;
            bool changed = false;
            for (int e = 0; e < 3; ++e) {
                const std::size_t at = 8 + next() % (bytes.size() - 8);
                if (next() % 4 == 0) {
                    bytes.resize(at);
                    cut = true;
                    break;
                }
                bytes[at] = static_cast<char>(next());
                changed = true;
            }
            CLayerList drawing;
            drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
            std::u16string why;
            messages.clear();
            const int read = drawing.ReadDrawingFile(Write("fuzz.jq", bytes), 0, &why);
            if (read == 0) {
                continue;  // a damaged tag: refused as an unknown version
            }
            EXPECT_TRUE(why.empty());
            // Told once at most, the damage first.
            EXPECT_LE(messages.size(), 1u);
            EXPECT_EQ(drawing.readDamaged,
                      !messages.empty() && messages[0].rfind(kDamaged, 0) == 0);
            for (const auto& layer : drawing) {
                for (const auto& arc : layer->arcs) {
                    ASSERT_TRUE(std::isfinite(arc->cx) && std::isfinite(arc->r));
                }
                for (const auto& line : layer->lines) {
                    ASSERT_TRUE(std::isfinite(line->x1) && std::isfinite(line->x2));
                }
            }
            if (cut && !changed) {
                // Only cut, never changed: what it keeps is the file's own.
                Yield y;
                EXPECT_TRUE(YieldOf(drawing, y)) << v.tag << " round " << round;
                if (y.Total() < 7 && bytes.size() != LayerStart(v, good)) {
                    EXPECT_TRUE(drawing.readDamaged) << v.tag << " round " << round;
                }
            }
        }
    }
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

// Legacy mark kinds become today's marks.
TEST_F(NativeFileTest, LegacyMarkKindsAreRebuilt) {
    struct Case {
        std::int32_t stored;
        std::string tag;
        std::int32_t kind;
    };
    const Case cases[] = {
        {1, "JQ7", mark_kind::kOldRadius}, {2, "JQ7", mark_kind::kDiameter},
        {3, "JQ7", mark_kind::kAngle},     {4, "JQ7", mark_kind::kCoordinate},
        {48, "JQ3", mark_kind::kDiameter}, {35, "*.JQ333", mark_kind::kOldRadius}};
    for (const Case& c : cases) {
        const bool utf16 = c.tag != "JQ3";
        FileBuilder f;
        f.Tag(c.tag).Open();
        for (int i = 0; i < 5; ++i) {
            f.Text(u"", utf16);
        }
        if (!utf16) {
            f.Raw(std::string(1, '\0'));
        }
        f.Close().Open().I32(c.stored);
        // Centre (1, 2), radius 5, direction point (9, 2), angles 0.5 and 1.
        for (double value : {1.0, 2.0, 5.0, 6.0, 2.0, 9.0, 2.0, 0.5, 1.0}) {
            f.F64(value);
        }
        f.I32(0).Close().Raw(std::string(c.tag == "*.JQ333" ? 28 : 0, '\0'));
        CLayerList drawing;
        ASSERT_EQ(drawing.ReadDrawingFile(Write("legacy.jq", f.Bytes()), 0), 1) << c.stored;
        ASSERT_EQ(drawing.marks.GetCount(), 1u) << c.stored;
        const CMark& mark = *drawing.marks.GetHead();
        EXPECT_EQ(mark.kind, c.kind) << c.stored;
        // The old diameter is rebuilt from centre, radius and direction: its
        // first point lies on the circle then.
        const double expectedX = c.tag == "JQ3" ? 9.0 : 1.0;
        EXPECT_NEAR(mark.value[0], expectedX, 1e-9) << c.stored;
        EXPECT_NEAR(mark.value[1], 2.0, 1e-9) << c.stored;
    }
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

// Numbers no drawing holds (beyond the bound of every import, not finite, or a length that
// overflows) leave their element out; the read says once how many were left out.
TEST_F(NativeFileTest, HostileNumbersAreRefusedCountedAndToldOnce) {
    constexpr double kHuge = 1e307;
    constexpr double kMax = 1.7e308;
    const double nan = std::nan("");
    FileBuilder f;
    f.Tag("*.JQ333").Open();
    for (int i = 0; i < 5; ++i) {
        f.Text(u"", true);
    }
    f.Close().Open();
    // A coordinate mark far off (refused) and a text mark whose unused values hold garbage
    // (kept: only the values a kind is made from count).
    f.I32(mark_kind::kCoordinate);
    for (double v : {kHuge, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0}) {
        f.F64(v);
    }
    f.I32(2).Raw(std::string(2, '\0'));
    f.I32(mark_kind::kText);
    for (double v : {-6.2774385622041925e66, kHuge, 0.0, 3.0, 4.0, kHuge, 0.0, 0.0, 0.0}) {
        f.F64(v);
    }
    f.I32(4).Raw(std::string("A\0\0\0", 4));
    f.Close().Raw(std::string(28, '\0'));
    f.Open().Text(u"0", true).Close().I32(1).I32(1).I32(0xFFFFFF).F64(kHuge);
    f.Open().F64(1).F64(2).F64(kHuge).F64(0).Close();
    f.Open();
    f.F64(0).F64(0).F64(10).F64(0);
    f.F64(-kHuge).F64(-kHuge).F64(kHuge).F64(kHuge);
    f.F64(-kMax).F64(0).F64(kMax).F64(0);  // its length overflows
    f.F64(0).F64(nan).F64(1).F64(1);
    f.Close();
    f.Open().F64(5).F64(5).F64(3).F64(0).F64(0).F64(kHuge).F64(0).F64(0).F64(1e10).Close();
    f.Open().F64(0).F64(0).F64(4).F64(0).F64(0).F64(4);
    f.F64(0).F64(0).F64(kHuge).F64(0).F64(0).F64(kHuge).Close();
    f.Open().F64(1).F64(1).F64(0.5).F64(1).F64(1).F64(kHuge).Close();

    CLayerList drawing;
    ASSERT_EQ(drawing.ReadDrawingFile(Write("hostile.jq", f.Bytes()), 0), 1);
    ASSERT_EQ(drawing.GetCount(), 1u);
    const CLayer& layer = *drawing.GetHead();
    EXPECT_EQ(layer.dots.GetCount(), 1u);
    EXPECT_EQ(layer.lines.GetCount(), 1u);
    EXPECT_EQ(layer.circles.GetCount(), 1u);
    EXPECT_EQ(layer.arcs.GetCount(), 1u);
    EXPECT_EQ(layer.refers.GetCount(), 3u);  // the two axes and the usable one
    EXPECT_EQ(layer.correction, 0.0);
    ASSERT_EQ(drawing.marks.GetCount(), 1u);
    EXPECT_EQ(drawing.marks.GetHead()->kind, mark_kind::kText);
    // 1 mark, 1 point, 3 lines, 2 circles, 1 arc, 1 construction line.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"有9个图元不完整、倾斜或数值无效，未能读入。");

    // The drawing that froze the view: its arc is left out, its chord kept, and it is told.
    messages.clear();
    const std::string frozen = testing::FrozenViewDrawing();
    EXPECT_EQ(frozen.size(), 182u);
    CLayerList opened;
    ASSERT_EQ(opened.ReadDrawingFile(Write("frozen.jq", frozen), 0), 1);
    EXPECT_EQ(opened.GetHead()->lines.GetCount(), 1u);
    EXPECT_TRUE(opened.GetHead()->arcs.IsEmpty());
    EXPECT_EQ(messages,
              std::vector<std::u16string>{u"有1个图元不完整、倾斜或数值无效，未能读入。"});

    // A drawing without such numbers reads without a word.
    messages.clear();
    CLayerList plain;
    ASSERT_EQ(plain.ReadDrawingFile(Write("plain.jq", VersionFile(kVersions[11])), 0), 1);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace jq

namespace jq {
namespace {

// Where each record of a newest-version file ends, found through the file's end offsets.
struct RecordEnds {
    std::vector<std::size_t> marks;
    struct Layer {
        std::size_t start = 0;             // the entry's first byte
        std::vector<std::size_t> ends[5];  // points, lines, circles, arcs, construction lines
    };
    std::vector<Layer> layers;
};

RecordEnds WalkNewestFile(const std::string& file) {
    const auto u32 = [&file](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, file.data() + at, 4);
        return std::size_t{value};
    };
    RecordEnds ends;
    const std::size_t infoEnd = u32(8);
    const std::size_t marksEnd = u32(infoEnd);
    for (std::size_t at = infoEnd + 4; at < marksEnd;) {
        at += 4 + 9 * 8;
        at += 4 + u32(at);
        ends.marks.push_back(at);
    }
    constexpr std::size_t kRecordSize[5] = {16, 32, 24, 48, 24};
    for (std::size_t at = marksEnd + 28; at < file.size();) {
        RecordEnds::Layer layer;
        layer.start = at;
        at = u32(at) + 3 * 4 + 8;
        for (int kind = 0; kind < 5; ++kind) {
            const std::size_t end = u32(at);
            for (std::size_t record = at + 4; record + kRecordSize[kind] <= end;
                 record += kRecordSize[kind]) {
                layer.ends[kind].push_back(record + kRecordSize[kind]);
            }
            at = end;
        }
        ends.layers.push_back(layer);
    }
    return ends;
}

// The values of a layer's elements of each kind, in order; the axes left out.
using Values = std::vector<std::vector<double>>;
std::array<Values, 5> ValuesOf(const CLayer& layer) {
    std::array<Values, 5> values;
    for (const auto& d : layer.dots) {
        values[0].push_back({d->x, d->y});
    }
    for (const auto& l : layer.lines) {
        values[1].push_back({l->x1, l->y1, l->x2, l->y2});
    }
    for (const auto& c : layer.circles) {
        values[2].push_back({c->cx, c->cy, c->r});
    }
    for (const auto& a : layer.arcs) {
        values[3].push_back({a->cx, a->cy, a->x1, a->y1, a->x2, a->y2});
    }
    for (const auto& r : layer.refers) {
        if (!r->axis) {
            values[4].push_back({r->x, r->y, r->angle});
        }
    }
    return values;
}

std::vector<std::vector<double>> MarksOf(const CLayerList& drawing) {
    std::vector<std::vector<double>> marks;
    for (const auto& m : drawing.marks) {
        marks.push_back({static_cast<double>(m->kind), m->value[0], m->value[1], m->value[2],
                         m->value[3], static_cast<double>(m->text.size())});
    }
    return marks;
}

const CLayer* LayerNamed(const CLayerList& drawing, const std::u16string& name) {
    for (const auto& layer : drawing) {
        if (layer->name == name) {
            return layer.get();
        }
    }
    return nullptr;
}

std::string SampleBytes(const char* name) {
    std::ifstream in(std::filesystem::path(JQ_SAMPLES_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A drawing of the writer's with marks and two layers holding several elements of each kind.
std::string WrittenDrawing(const std::u16string& path) {
    CLayerList source;
    source.info = {u"盖板", u"w", u"c", u"steel", u"r"};
    CLayer* first = source.AddLayer(u"0", 1, 0xFFFFFF, 0);
    CLayer* second = source.AddLayer(u"孔", 3, 0x0000FF, 0);
    NewTextMark(source.marks, 3, 4, u"文字说明", 0);
    NewCoordinateMark(0, 5, 6, source.marks, 1, 2);
    NewTextMark(source.marks, 8, 9, u"", 0);
    for (CLayer* layer : {first, second}) {
        for (int i = 1; i <= 3; ++i) {
            NewDot(layer->dots, i, -i, 0);
            NewLine(0, 10.0 * i, 5, layer->lines, 0, i);
            NewCircle(0, i, layer->circles, 4 * i, 4);
            NewArcByAngles(0, 5 + i, 0.5, 2.0, layer->arcs, i, 1);
            NewRefer(layer->refers, i, 3, 0.25 * i, 0);
        }
    }
    source.WriteDrawingFile(path);
    std::ifstream in(wedm::Utf16ToUtf8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file cut at any length keeps, in order, every mark and element whose record came whole
// before the cut, and nothing else; it is told as damaged unless the cut fell between two
// layer entries, where nothing shows it.
TEST_F(NativeFileTest, ACutFileKeepsEveryRecordThatCameWhole) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"plate sample", SampleBytes("plate.jq")},
        {"written with marks and two layers", WrittenDrawing(Path("written.jq"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 100u);
        const RecordEnds ends = WalkNewestFile(c.bytes);
        CLayerList whole;
        whole.AddLayer(u"0", 1, 0xFFFFFF, 0);
        messages.clear();
        ASSERT_EQ(whole.ReadDrawingFile(Write("whole.jq", c.bytes), 0), 1);
        ASSERT_FALSE(whole.readDamaged);
        ASSERT_TRUE(messages.empty());
        ASSERT_EQ(whole.marks.GetCount(), ends.marks.size());
        ASSERT_EQ(whole.GetCount(), ends.layers.size());

        for (std::size_t cut = 8; cut < c.bytes.size(); ++cut) {
            CLayerList drawing;
            drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
            messages.clear();
            std::u16string why = u"x";
            ASSERT_EQ(drawing.ReadDrawingFile(Write("cut.jq", c.bytes.substr(0, cut)), 0, &why), 1)
                << cut;
            EXPECT_EQ(why, u"");
            const auto before = [cut](const std::vector<std::size_t>& recordEnds) {
                return static_cast<std::size_t>(
                    std::count_if(recordEnds.begin(), recordEnds.end(),
                                  [cut](std::size_t end) { return end <= cut; }));
            };
            auto marks = MarksOf(whole);
            marks.resize(before(ends.marks));
            EXPECT_EQ(MarksOf(drawing), marks) << cut;
            bool betweenEntries = false;
            std::size_t index = 0;
            for (const auto& layer : whole) {
                const RecordEnds::Layer& at = ends.layers[index++];
                betweenEntries = betweenEntries || cut == at.start;
                const CLayer* kept = LayerNamed(drawing, layer->name);
                const auto all = ValuesOf(*layer);
                for (int kind = 0; kind < 5; ++kind) {
                    Values expected = all[kind];
                    expected.resize(before(at.ends[kind]));
                    const Values got = kept ? ValuesOf(*kept)[kind] : Values{};
                    EXPECT_EQ(got, expected) << cut << " layer " << index << " kind " << kind;
                }
            }
            EXPECT_EQ(drawing.readDamaged, !betweenEntries) << cut;
            EXPECT_EQ(messages, betweenEntries ? std::vector<std::u16string>{}
                                               : std::vector<std::u16string>{kDamaged})
                << cut;
        }
    }
}

// The plate cut to 60 % and 80 % of its bytes: 8 and 10 of its 13 elements came whole.
TEST_F(NativeFileTest, ThePlateCutShortKeepsWhatCameWhole) {
    const std::string plate = SampleBytes("plate.jq");
    const std::pair<double, std::size_t> cases[] = {{0.6, 8}, {0.8, 10}, {1.0, 13}};
    for (const auto& [share, elements] : cases) {
        CLayerList drawing;
        CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        const auto size = static_cast<std::size_t>(share * static_cast<double>(plate.size()));
        ASSERT_EQ(drawing.ReadDrawingFile(Write("plate.jq", plate.substr(0, size)), 0), 1);
        EXPECT_EQ(first->lines.GetCount() + first->circles.GetCount() + first->arcs.GetCount(),
                  elements)
            << share;
    }
}

}  // namespace
}  // namespace jq
