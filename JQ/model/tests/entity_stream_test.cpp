/*
 * Checks CLayer::ReadEntityBuffer and ReadEntityStream on byte buffers built by
 * wedm::EntityWriter. A buffer starts with a four-byte little-endian length, followed by tagged
 * records; a continuation may hand reading over to a stream file or a named file in the runtime
 * folder. A read returns 1 when accepted and 0 when refused. The parameterized table pairs each
 * built buffer with the result and the element counts it should add to a fresh layer. The fixed
 * tests check field layout, angle normalisation, truncated and scrambled input, and out-of-range
 * numbers. They also check that only regular files inside the runtime folder are followed.
 */
#include "wedm/entity_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace jq {
namespace {

namespace fs = std::filesystem;

// Element counts of one layer, compared as a whole so one mismatch message shows all four lists.
struct Counts {
    std::size_t dots, lines, circles, arcs;
    bool operator==(const Counts&) const = default;
};

Counts CountsOf(const CLayer& layer) {
    return {layer.dots.GetCount(), layer.lines.GetCount(), layer.circles.GetCount(),
            layer.arcs.GetCount()};
}

// Lets gtest print a Counts in failure messages.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << c.dots << " dots, " << c.lines << " lines, " << c.circles << " circles, " << c.arcs
              << " arcs";
}

// Creates the XDG runtime folder when that variable is set and limits it to its owner before
// asking wedm::RuntimeFolder for the path, so file cases can write there.
fs::path Runtime() {
    // The test's private runtime folder may not exist yet.
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR")) {
        fs::create_directories(dir);
        ::chmod(dir, 0700);
    }
    return wedm::RuntimeFolder();
}

// Replaces any earlier file of that name, so cases sharing "$$$.tmp" do not see each other's
// bytes.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Records of a stream file: one line and one circle.
std::vector<std::uint8_t> StreamFileBytes() {
    // Stream form: the records are written without the buffer's length field.
    wedm::EntityWriter w(wedm::EntityWriter::Form::kStream);
    w.Line(0, 0, 5, 0);
    w.RawByte('N');  // no continuation inside a stream file
    w.Circle(1, 1, 2);
    return w.bytes();
}

// One table row: a name that becomes the test name, a builder run at test time (so files are
// written just before the read), the expected return value and the expected added counts.
struct BufferCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> build;
    int result;
    Counts added;
};

// Finish writes the length field, so every builder that uses this gets a buffer with a consistent
// header.
std::vector<std::uint8_t> Finished(wedm::EntityWriter& w) {
    w.Finish();
    return w.bytes();
}

const double kNan = std::numeric_limits<double>::quiet_NaN();

const BufferCase kBufferCases[] = {
    {"PointAndArc",
     [] {
         // A point and a quarter arc built from centre, start and end points.
         wedm::EntityWriter w;
         w.Point(1, 2);
         w.ArcByPoints(0, 0, 1, 0, 0, 1);
         return Finished(w);
     },
     1,
     {1, 0, 0, 1}},
    {"TooShortLineIsSkipped",
     [] {
         wedm::EntityWriter w;
         w.Line(0, 0, 0.001, 0);
         w.Point(3, 3);
         return Finished(w);
     },
     1,
     {1, 0, 0, 0}},
    {"StrayByteBetweenRecords",
     [] {
         wedm::EntityWriter w;
         w.Point(1, 1);
         // A zero byte where a tag would be is skipped.
         w.RawByte(0);
         w.Point(2, 2);
         return Finished(w);
     },
     1,
     {2, 0, 0, 0}},
    {"FullTurnByAnglesIsACircle",
     [] {
         wedm::EntityWriter w;
         // A sweep of exactly 2pi becomes a circle, not an arc.
         w.ArcByAngles(0, 0, 5, 0, kTwoPi);
         return Finished(w);
     },
     1,
     {0, 0, 1, 0}},
    {"EmptyBuffer",
     [] {
         // The header alone, with no records, is accepted.
         wedm::EntityWriter w;
         return Finished(w);
     },
     1,
     {0, 0, 0, 0}},
    {"LengthZero", [] { return std::vector<std::uint8_t>(8, 0); }, 0, {0, 0, 0, 0}},
    {"LengthBeyondTheMemory",
     [] {
         wedm::EntityWriter w;
         w.Point(1, 1);
         std::vector<std::uint8_t> b = Finished(w);
         // Overwrites the length with one more than the bytes there are; the buffer is refused
         // with nothing added.
         wedm::PutInt32Le(b.data(), static_cast<std::int32_t>(b.size() + 1));
         return b;
     },
     0,
     {0, 0, 0, 0}},
    {"NegativeLength",
     [] {
         std::vector<std::uint8_t> b(8, 0);
         // A negative length is refused before any record is read.
         wedm::PutInt32Le(b.data(), -4);
         return b;
     },
     0,
     {0, 0, 0, 0}},
    {"RecordCutShortByTheLength",
     [] {
         wedm::EntityWriter w;
         w.Point(1, 1);
         w.Line(0, 0, 5, 5);
         std::vector<std::uint8_t> b = Finished(w);
         // One byte short cuts the line record, and the point before it is not kept either.
         wedm::PutInt32Le(b.data(), static_cast<std::int32_t>(b.size() - 1));
         return b;
     },
     0,
     {0, 0, 0, 0}},
    {"NotANumber",
     [] {
         wedm::EntityWriter w;
         w.Point(1, 1);
         // One NaN value refuses the whole buffer, including the point before it. Huge finite
         // values are instead dropped one by one (see the test of out-of-range numbers).
         w.Circle(0, 0, kNan);
         return Finished(w);
     },
     0,
     {0, 0, 0, 0}},
    {"NamedFileOutsideTheRuntimeFolder",
     [] {
         wedm::EntityWriter w;
         w.Point(1, 1);
         // A named file with an absolute path outside the runtime folder is refused.
         w.NamedFileContinuation(u"/etc/passwd");
         return Finished(w);
     },
     0,
     {0, 0, 0, 0}},
    {"NamedFileWithoutItsEnd",
     [] {
         wedm::EntityWriter w;
         w.Point(1, 1);
         // A named-file tag followed by name bytes but no end is refused.
         w.RawByte('F');
         w.RawByte('a');
         return Finished(w);
     },
     0,
     {0, 0, 0, 0}},
    {"StreamFileRecordsFollowTwoPoints",
     [] {
         // The stream file adds one line and one circle. The 'N' written inside it does not stop
         // it, and the point after the continuation in the buffer is never reached: 2 + 1 + 1
         // elements.
         WriteFile(Runtime() / "$$$.tmp", StreamFileBytes());
         wedm::EntityWriter w;
         w.Point(1, 1);
         w.Point(2, 2);
         w.StreamFileContinuation();
         w.Point(3, 3);  // never read
         return Finished(w);
     },
     1,
     {2, 1, 1, 0}},
    {"MissingStreamFileKeepsTheRecordsBefore",
     [] {
         // Without the stream file the read returns 0, but the two points before the continuation
         // stay.
         fs::remove(Runtime() / "$$$.tmp");
         wedm::EntityWriter w;
         w.Point(1, 1);
         w.Point(2, 2);
         w.StreamFileContinuation();
         return Finished(w);
     },
     0,
     {2, 0, 0, 0}},
    {"MalformedStreamFileAddsNothing",
     [] {
         std::vector<std::uint8_t> file = StreamFileBytes();
         // Dropping the file's last byte cuts the circle record, and the point read before the
         // continuation is removed as well.
         file.pop_back();
         WriteFile(Runtime() / "$$$.tmp", file);
         wedm::EntityWriter w;
         w.Point(1, 1);
         w.StreamFileContinuation();
         return Finished(w);
     },
     0,
     {0, 0, 0, 0}},
    {"NamedFileInTheRuntimeFolder",
     [] {
         const fs::path file = Runtime() / "block.tmp";
         WriteFile(file, StreamFileBytes());
         wedm::EntityWriter w;
         w.NamedFileContinuation(wedm::Utf8ToUtf16(file.string()));
         return Finished(w);
     },
     1,
     {0, 1, 1, 0}},
    {"NamedLinkOutOfTheRuntimeFolder",
     [] {
         // A symbolic link inside the runtime folder that points outside it is refused.
         const fs::path outside = fs::path(std::getenv("HOME")) / "elsewhere.tmp";
         WriteFile(outside, StreamFileBytes());
         const fs::path link = Runtime() / "link.tmp";
         fs::remove(link);
         // The link is removed first because create_symlink fails if the name exists.
         fs::create_symlink(outside, link);
         wedm::EntityWriter w;
         w.NamedFileContinuation(wedm::Utf8ToUtf16(link.string()));
         return Finished(w);
     },
     0,
     {0, 0, 0, 0}},
    {"NamedPathClimbingOut",
     [] {
         // A ".." step out of the runtime folder is refused even though the file exists.
         WriteFile(Runtime().parent_path() / "elsewhere.tmp", StreamFileBytes());
         wedm::EntityWriter w;
         w.NamedFileContinuation(wedm::Utf8ToUtf16((Runtime() / ".." / "elsewhere.tmp").string()));
         return Finished(w);
     },
     0,
     {0, 0, 0, 0}},
};

// Each test gets a fake workspace and a drawing with one layer, "0", that all reads go into.
class EntityBuffer : public ::testing::TestWithParam<BufferCase> {
  protected:
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1);
};

TEST_P(EntityBuffer, Read) {
    const BufferCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = c.build();
    // Step 7 is passed, and every dot read must carry it.
    EXPECT_EQ(layer->ReadEntityBuffer(bytes.data(), bytes.size(), 7), c.result);
    EXPECT_EQ(CountsOf(*layer), c.added);
    for (const auto& dot : layer->dots) {
        EXPECT_EQ(dot->createdStep, 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EntityBuffer, ::testing::ValuesIn(kBufferCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EntityRecords : public ::testing::Test {
  protected:
    testing::FakeWorkspace workspace;
    CLayerList drawing;
    CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 1);
};

TEST_F(EntityRecords, ValuesLandWhereTheLayoutPutsThem) {
    wedm::EntityWriter w;
    w.Point(1e-7, 2);
    w.Line(1, 2, 3, 4);
    w.Circle(5, 6, 7);
    w.ArcByPoints(0, 0, 2, 0, 0, 2);
    w.ArcByAngles(1, 1, 3, 0.5, 1.5);
    EXPECT_EQ(w.Finish(), 4 + 17 + 33 + 25 + 49 + 41);
    EXPECT_EQ(layer->ReadEntityBuffer(w.bytes().data(), w.bytes().size(), 3), 1);
    const CDot& d = *layer->dots.GetHead();
    EXPECT_EQ(d.x, 0.0);  // snapped
    EXPECT_EQ(d.y, 2.0);
    const CLine& l = *layer->lines.GetHead();
    EXPECT_EQ(l.x1, 1);
    EXPECT_EQ(l.y2, 4);
    const CCircle& c = *layer->circles.GetHead();
    EXPECT_EQ(c.cx, 5);
    EXPECT_EQ(c.r, 7);
    ASSERT_EQ(layer->arcs.GetCount(), 2u);
    const CArc& byPoints = *layer->arcs.GetHead();
    EXPECT_NEAR(byPoints.a1, 0.0, 1e-12);
    EXPECT_NEAR(byPoints.a2, kHalfPi, 1e-12);
    const CArc& byAngles = *layer->arcs.GetTail();
    EXPECT_EQ(byAngles.a1, 0.5);
    EXPECT_EQ(byAngles.a2, 1.5);
    EXPECT_EQ(byAngles.r, 3);
    // A whole accepted buffer marks the drawing as modified once.
    EXPECT_EQ(workspace.drawingModified, 1);
}

TEST_F(EntityRecords, ArcByAnglesEndingBelowItsStartRunsOnToItsEnd) {
    wedm::EntityWriter w;
    // An end angle below the start is raised by 2pi, so the arc runs counter-clockwise from 1.5 to
    // 0.5 + 2pi.
    w.ArcByAngles(0, 0, 2, 1.5, 0.5);
    w.Finish();
    EXPECT_EQ(layer->ReadEntityBuffer(w.bytes().data(), w.bytes().size(), 3), 1);
    const CArc& a = *layer->arcs.GetHead();
    EXPECT_EQ(a.a1, 1.5);
    EXPECT_NEAR(a.a2, 0.5 + kTwoPi, 1e-12);
}

TEST_F(EntityRecords, ArcByAnglesEndingTurnsAboveItsStartRunsAtMostOneTurn) {
    wedm::EntityWriter w;
    // The end is 3 turns past the start; it is brought back to within one turn, giving 0.5 to 1.5.
    w.ArcByAngles(0, 0, 2, 0.5, 1.5 + 3 * kTwoPi);
    w.ArcByAngles(0, 0, 2, -5.96e8, -2.85e6);
    // Four whole turns are read as a circle, so two arcs and one circle result.
    w.ArcByAngles(0, 0, 3, 0, 4 * kTwoPi);
    w.Finish();
    EXPECT_EQ(layer->ReadEntityBuffer(w.bytes().data(), w.bytes().size(), 3), 1);
    ASSERT_EQ(layer->arcs.GetCount(), 2u);
    const CArc& a = *layer->arcs.GetHead();
    EXPECT_EQ(a.a1, 0.5);
    EXPECT_NEAR(a.a2, 1.5, 1e-9);
    for (const auto& arc : layer->arcs) {
        EXPECT_LE(arc->a2 - arc->a1, kTwoPi);
    }
    ASSERT_EQ(layer->circles.GetCount(), 1u);
    EXPECT_EQ(layer->circles.GetHead()->r, 3.0);
}

TEST_F(EntityRecords, CutAndScrambledBuffersAreNeverReadPastTheirMemory) {
    wedm::EntityWriter w;
    w.Point(1, 1);
    w.Line(0, 0, 5, 5);
    w.ArcByAngles(0, 0, 2, 0, 1);
    w.NamedFileContinuation(u"x");
    w.Finish();
    const std::vector<std::uint8_t> whole = w.bytes();
    // Fixed seed, so each run tries the same 2000 cuts and overwrites.
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        // The memory ends where the cut falls; the length field may claim more.
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + rng() % (whole.size() + 1));
        for (std::size_t flips = rng() % 4; flips > 0 && !cut.empty(); --flips) {
            cut[rng() % cut.size()] = static_cast<std::uint8_t>(rng());
        }
        // The layer keeps what earlier rounds added, so the check compares counts before and after
        // this read.
        const std::size_t before = layer->dots.GetCount() + layer->lines.GetCount();
        const int result = layer->ReadEntityBuffer(cut.data(), cut.size(), 2);
        // A refused buffer adds nothing (a missing stream file behind an 'N'
        // keeps what came before it).
        const bool streamFile = std::find(cut.begin(), cut.end(), 'N') != cut.end();
        if (result == 0 && !streamFile) {
            EXPECT_EQ(layer->dots.GetCount() + layer->lines.GetCount(), before);
        }
    }
}

TEST_F(EntityRecords, StreamFileThatCannotBeOpened) {
    EXPECT_EQ(layer->ReadEntityStream("/nonexistent/$$$.tmp", 1), 0);
}

// A pasted block or a generated curve with numbers no drawing holds: those records are left
// out and the paste says once how many; the others are added.
TEST_F(EntityRecords, HostileNumbersAreRefusedCountedAndToldOnce) {
    // Finite but beyond any drawing. Seven records use such numbers (or overflow a length); only
    // the point (1, 1), the short line and the last arc are added.
    constexpr double kHuge = 1e307;
    wedm::EntityWriter w;
    w.Point(1, 1);
    w.Point(kHuge, 0);
    w.Line(0, 0, 5, 5);
    w.Line(-kHuge, -kHuge, kHuge, kHuge);
    w.Line(-1.7e308, 0, 1.7e308, 0);  // its length overflows
    w.Circle(0, 0, kHuge);
    w.ArcByPoints(0, 0, kHuge, 0, 0, kHuge);
    w.ArcByAngles(0, 0, 2, kHuge, kHuge + 1);
    w.ArcByAngles(0, 0, kHuge, 0, 1);
    w.ArcByAngles(1, 1, 3, 0.5, 1.5);
    w.Finish();
    EXPECT_EQ(layer->ReadEntityBuffer(w.bytes().data(), w.bytes().size(), 3), 1);
    EXPECT_EQ(CountsOf(*layer), (Counts{1, 1, 0, 1}));
    // Exactly one message for all the dropped records, not one per record.
    ASSERT_EQ(workspace.shownMessages.size(), 1u);
    EXPECT_EQ(workspace.shownMessages[0].first, u"有7个图元不完整、倾斜或数值无效，未能读入。");
}

// Only a regular file continues a buffer: a FIFO in the stream file's place is refused at once.
TEST_F(EntityRecords, StreamFileThatIsAFifoIsRefused) {
    const fs::path fifo = Runtime() / "$$$.tmp";
    fs::remove(fifo);
    // Without a writer, opening a FIFO for reading blocks, so the read must turn it down before
    // opening. The buffer form keeps its point, as for a missing file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(layer->ReadEntityStream(fifo.string(), 1), 0);
    wedm::EntityWriter w;
    w.Point(1, 1);
    w.StreamFileContinuation();
    w.Finish();
    EXPECT_EQ(layer->ReadEntityBuffer(w.bytes().data(), w.bytes().size(), 3), 0);
    EXPECT_EQ(CountsOf(*layer), (Counts{1, 0, 0, 0}));
    fs::remove(fifo);
}

}  // namespace
}  // namespace jq
