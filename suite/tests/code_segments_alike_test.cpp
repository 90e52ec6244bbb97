// A record becomes one segment by one rule: the decoding gives the segment or says why it cannot
// be cut, "载入代码" keeps that segment or names the line in its box, and opening or previewing
// the same file draws the very segment or tells it left out, bit for bit alike.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/testing/fake_workspace.h"
#include "platform/text_codec.h"
#include "suite/testing/code_load_matches_open.h"
#include "wedm/code_segment.h"

namespace suite::testing {
namespace {

using wedm::code3b::Cut;

constexpr double kPi = std::numbers::pi;
constexpr std::int32_t kMax = 2147483647;

class CodeSegmentsAlike : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("suite_code_segments_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::u16string Write(const std::string& bytes) {
        const std::filesystem::path file = folder_ / "code.3b";
        std::ofstream(file, std::ios::binary) << bytes;
        return wedm::Utf8ToUtf16(file.string());
    }

    jq::testing::FakeWorkspace workspace_;
    std::filesystem::path folder_;
};

struct Fields {
    std::int32_t x, y, j;
    char count, kind, quadrant;

    std::string Line() const {
        return "B" + std::to_string(x) + "B" + std::to_string(y) + "B" + std::to_string(j) + "G" +
               count + (kind == 'L' ? std::string("L") : std::string(1, kind) + "R") + quadrant;
    }
};

// Worked by hand: where each record ends (micrometres from its start) and how far an arc turns.
TEST_F(CodeSegmentsAlike, EveryRecordIsOneSegmentOrToldByAll) {
    const struct {
        const char* what;
        Fields f;
        Cut cut;
        std::int64_t moveX = 0, moveY = 0;
        double sweep = 0.0;
    } cases[] = {
        {"a quarter NR1 counted along y",
         {10000, 0, 10000, 'Y', 'N', '1'},
         Cut::kSegment,
         -10000,
         10000,
         kPi / 2},
        {"a clockwise quarter SR1",
         {10000, 0, 10000, 'Y', 'S', '1'},
         Cut::kSegment,
         -10000,
         -10000,
         kPi / 2},
        {"a clockwise half SR2", {5000, 0, 10000, 'Y', 'S', '2'}, Cut::kSegment, 10000, 0, kPi},
        {"a start on +x taken as NR4",
         {5000, 0, 5000, 'Y', 'N', '4'},
         Cut::kSegment,
         -5000,
         5000,
         kPi / 2},
        {"a full turn", {1000, 0, 4000, 'Y', 'N', '1'}, Cut::kSegment, 0, 0, 2 * kPi},
        {"a full turn from off the axes",
         {3000, 4000, 20000, 'X', 'N', '1'},
         Cut::kSegment,
         0,
         0,
         2 * kPi},
        // Off the whole-micrometre circle within rounding of an axis: still back at the start.
        {"a full turn from 0.1 mm off the top",
         {100, 10000, 40000, 'Y', 'N', '1'},
         Cut::kSegment,
         0,
         0,
         2 * kPi},
        {"a full turn of 5 mm from 5 µm off the bottom",
         {5, 5000, 20000, 'Y', 'N', '3'},
         Cut::kSegment,
         0,
         0,
         2 * kPi},
        // The writer makes this one: a start on the +y axis belongs to the second quadrant.
        {"a start on +y counter-clockwise, counted along y",
         {0, 1000, 500, 'Y', 'N', '2'},
         Cut::kSegment,
         -866,
         -500,
         std::atan2(500.0, -866.0) - kPi / 2},
        {"a turn and 8 µm", {1000, 0, 4008, 'Y', 'N', '1'}, Cut::kBeyondTurn},
        {"a turn and 1 µm", {3000, 4000, 20001, 'X', 'N', '1'}, Cut::kBeyondTurn},
        {"count 0, the start off its whole-µm circle",
         {120, 10000, 0, 'Y', 'N', '1'},
         Cut::kCountZero},
        {"count 0, the start on its circle", {10000, 0, 0, 'Y', 'N', '1'}, Cut::kCountZero},
        {"a line of count 0", {1000, 0, 0, 'X', 'L', '1'}, Cut::kCountZero},
        {"all three values 0: a pause", {0, 0, 0, 'X', 'L', '1'}, Cut::kPause},
        {"a line of 2.4 km", {2, 1, kMax, 'X', 'L', '1'}, Cut::kOutOfRange},
        {"the longest line", {kMax, 0, kMax, 'X', 'L', '1'}, Cut::kSegment, kMax, 0, 0},
        {"a radius past the 32-bit values", {kMax, kMax, 1, 'X', 'N', '1'}, Cut::kOutOfRange},
        {"a count along an axis with no run", {0, 5000, 5000, 'X', 'L', '2'}, Cut::kCountAxis},
        {"an arc about its start", {0, 0, 100, 'Y', 'N', '1'}, Cut::kZeroRadius},
        {"a sign", {-1000, 0, 1000, 'X', 'L', '1'}, Cut::kSign},
        // The shortest segments are cut: a line of 1 µm (too short to draw, passed in silence by
        // the drawing), an arc of radius 1 µm.
        {"a line of 1 µm", {1, 0, 1, 'X', 'L', '1'}, Cut::kSegment, 1, 0, 0},
        {"a quarter of radius 1 µm", {1, 0, 1, 'Y', 'N', '1'}, Cut::kSegment, -1, 1, kPi / 2},
        {"three quarters of radius 1 µm",
         {1, 0, 3, 'Y', 'N', '1'},
         Cut::kSegment,
         -1,
         -1,
         1.5 * kPi},
        // From (0, 2) 1 µm along x to (-1, 2), off the 2 µm circle: 0.46 rad, 0.93 µm of arc.
        {"an arc shorter than 1 µm", {0, 2, 1, 'X', 'N', '1'}, Cut::kTooShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wedm::code3b::Segment s;
        ASSERT_EQ(
            wedm::code3b::DecodeSegment(c.f.x, c.f.y, c.f.j, c.f.count, c.f.kind, c.f.quadrant, s),
            c.cut);
        if (c.cut == Cut::kSegment) {
            EXPECT_EQ(s.moveX, c.moveX);
            EXPECT_EQ(s.moveY, c.moveY);
            EXPECT_NEAR(s.sweep, c.sweep, 1e-12);
        }

        const std::string record = c.f.Line();
        const std::u16string path =
            Write("B10000B0B10000GXL1\r\n" + record + "\r\nB0B5000B5000GYL2\r\n");
        jq::CBCodeList loaded;
        const jq::CodeFileReport report = loaded.ReadCodeFile(path);
        const bool told = c.cut != Cut::kSegment && c.cut != Cut::kPause;
        EXPECT_EQ(report.damaged, told ? 1u : 0u);
        ASSERT_EQ(loaded.records.size(), told ? 2u : 3u);
        if (told) {
            ASSERT_EQ(report.firstDamaged.size(), 1u);
            EXPECT_EQ(report.firstDamaged[0].first, 2u);
            EXPECT_EQ(report.firstDamaged[0].second, wedm::Utf8ToUtf16(record));
        } else {
            const jq::CBCode& second = *std::next(loaded.records.begin());
            EXPECT_EQ(second.G == u'D', c.cut == Cut::kPause);
            EXPECT_EQ(second.Dx, c.moveX / 1000.0);
            EXPECT_EQ(second.Dy, c.moveY / 1000.0);
        }
        for (const std::string& difference : LoadAndOpenDiffer(path)) {
            ADD_FAILURE() << difference;
        }
        // The preview draws what the open draws and leaves out what it tells.
        for (const std::string& difference : DrawingsThatDiffer(path)) {
            ADD_FAILURE() << difference;
        }
        BothReads both;
        ReadBoth(path, both);
        EXPECT_EQ(both.model.leftOut, told ? 1u : 0u);
        EXPECT_TRUE(workspace_.shownMessages.empty());
    }
}

// A count of four radii is one whole turn back to the start, wherever the start lies: on the
// whole-micrometre circle or off it, on an axis or a few micrometres from it, in every quadrant,
// counted along either axis, both ways. A count short of it stays short of a turn; one beyond it
// is told.
TEST(CodeSegmentsDecoding, FourRadiiAreOneTurnWhereverTheStartLies) {
    // Starts on an axis and up to 6 µm off it, on, inside and outside the whole-µm circle.
    std::vector<std::pair<std::int32_t, std::int32_t>> starts;
    for (const std::int32_t radius : {3, 1000, 5000, 10000, 123457}) {
        for (std::int32_t off = 0; off <= 6; ++off) {
            for (const std::int32_t along : {radius - 1, radius, radius + 1}) {
                starts.emplace_back(off, along);
                starts.emplace_back(along, off);
            }
        }
    }
    for (const auto& [x, y] : starts) {
        const auto j = static_cast<std::int32_t>(
            4 * std::int64_t(std::hypot(static_cast<double>(x), static_cast<double>(y)) + 0.5));
        for (const char kind : {'N', 'S'}) {
            for (const char count : {'X', 'Y'}) {
                for (const char quadrant : {'1', '2', '3', '4'}) {
                    const Fields f{x, y, j, count, kind, quadrant};
                    SCOPED_TRACE(f.Line());
                    wedm::code3b::Segment s;
                    ASSERT_EQ(wedm::code3b::DecodeSegment(x, y, j, count, kind, quadrant, s),
                              Cut::kSegment);
                    EXPECT_EQ(s.moveX, 0);
                    EXPECT_EQ(s.moveY, 0);
                    EXPECT_EQ(s.endX, s.startX);
                    EXPECT_EQ(s.endY, s.startY);
                    EXPECT_EQ(s.sweep, 2 * kPi);
                    EXPECT_EQ(s.clockwise, kind == 'S');
                    for (std::int32_t shorter = 1; shorter <= 3 && shorter < j; ++shorter) {
                        if (wedm::code3b::DecodeSegment(x, y, j - shorter, count, kind, quadrant,
                                                        s) == Cut::kSegment) {
                            EXPECT_LT(s.sweep, 2 * kPi) << "4R less " << shorter;
                        }
                    }
                    EXPECT_EQ(wedm::code3b::DecodeSegment(x, y, j + 1, count, kind, quadrant, s),
                              Cut::kBeyondTurn);
                }
            }
        }
    }
}

}  // namespace
}  // namespace suite::testing
