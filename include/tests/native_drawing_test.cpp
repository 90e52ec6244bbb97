// The one reading of a native drawing: what each file hands its reader, whole or damaged.

#include "wedm/native_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "include/testing/drawing_file_bytes.h"
#include "include/testing/recording_sink.h"

namespace {

using wedm::native::InfoField;
using wedm::testing::RecordingSink;
using wedm::testing::WithNumbers;

using Bytes = wedm::testing::DrawingFileBytes;

// Everything the reader hands, written down in order as short lines: what it tells the
// visitor, and the elements and left-out records in their places among them.
class Record : public wedm::native::Visitor {
  public:
    // Every layer gets this one sink back, so all layers' elements land in a single list; `Seen`
    // and `Note` copy them into `seen_` in their place among the visitor calls.
    RecordingSink elements;

    void Info(InfoField field, std::string_view raw) override {
        std::string text;
        // Each NUL byte is dropped, so padding and wide-character zero bytes never reach the note,
        // and an ASCII title reads the same in both versions.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\0') {
                text += raw[i];
            }
        }
        Note("info" + std::to_string(static_cast<int>(field)) + " " + text);
    }
    void Mark(const wedm::native::MarkRecord& mark) override {
        // One star per byte of the mark's text: the wide "ab" of the newest version gives four
        // stars, the ANSI "ab" of the oldest gives two.
        Note(WithNumbers("mark", {double(mark.kind), mark.value[0], mark.value[6]}) + " " +
             std::string(mark.text.size(), '*'));
    }
    wedm::ElementSink& Layer(const wedm::native::LayerFields& f) override {
        // The name's size counts bytes in the same way: "0" gives 2 in the newest version and 1 in
        // the oldest. The correction appears only when the file carries one.
        Note("layer " + std::to_string(f.name.size()) +
             WithNumbers("", {double(f.penWidth), double(f.colour)}) +
             (f.hasCorrection ? WithNumbers(" c", {f.correction}) : ""));
        return elements;
    }
    void Refer(double x, double y, double a) override { Note(WithNumbers("R", {x, y, a})); }

    // Flushes first, so elements given after the last visitor call still count.
    std::vector<std::string> Seen() {
        TakeElements();
        return seen_;
    }

  private:
    // Flushing before each note keeps elements ahead of any visitor call that came after them.
    void Note(const std::string& text) {
        TakeElements();
        seen_.push_back(text);
    }
    void TakeElements() {
        // `taken_` counts the elements already copied, so each one is written down exactly once.
        for (; taken_ < elements.given.size(); ++taken_) {
            seen_.push_back(elements.given[taken_].Text());
        }
    }
    std::vector<std::string> seen_;
    std::size_t taken_ = 0;
};

// A drawing of the newest version: texts, a text mark and one layer "0" with an element of
// each kind; `arc` is the arc's first value, `radius` the circle's.
Bytes Newest(double arc = 5, const std::u16string& title = u"T", double radius = 3) {
    Bytes b;
    b.Tag("*.JQ333").Open();
    // The title plus four more texts, all written with the flag `true`. The oldest version writes
    // them with `false`.
    for (const std::u16string& text : {title, std::u16string(u"W"), std::u16string(u"C"),
                                       std::u16string(u"M"), std::u16string(u"R")}) {
        b.Text(text, true);
    }
    b.Close().Open();
    // Mark kind 9, then nine values 1 to 9. The text length is 6, which is "ab" and its NUL at two
    // bytes each, where the oldest version gives 2.
    b.I32(9);
    for (int i = 0; i < 9; ++i) {
        b.F64(i + 1);
    }
    b.I32(6).Text(u"ab", true);
    // These 28 bytes are the reserved block counted in `layerAt`.
    b.Close().Raw(std::string(28, '\0'));
    // Layer "0", its three fields, and a correction of 0.5. The five sections after it come back
    // in order as P, L, C, B and R in `kNewestSeen`.
    b.Open().Text(u"0", true).Close().I32(1).I32(2).I32(255).F64(0.5);
    b.Open().F64(1).F64(2).Close();
    b.Open().F64(0).F64(0).F64(10).F64(0).Close();
    b.Open().F64(0).F64(0).F64(radius).Close();
    b.Open().F64(arc).F64(0).F64(6).F64(0).F64(5).F64(1).Close();
    b.Open().F64(0).F64(0).F64(0.25).Close();
    return b;
}

// What a whole newest drawing hands over, in order. Several cases below are this list with one
// entry removed or swapped.
const std::vector<std::string> kNewestSeen = {"info0 T",
                                              "info1 W",
                                              "info2 C",
                                              "info3 M",
                                              "info4 R",
                                              "mark 9 1 3 ****",
                                              "layer 2 2 255 c 0.5",
                                              "P 1 2",
                                              "L 0 0 10 0",
                                              "C 0 0 3",
                                              "B 5 0 6 0 5 1",
                                              "R 0 0 0.25"};

// The oldest version: ANSI texts, a byte after the title, four texts, a text length without
// its NUL, no reserved block, no correction.
std::string Oldest(const std::string& tag, std::int32_t markKind) {
    Bytes b;
    // The single 'x' is the byte the oldest version keeps after the title.
    b.Tag(tag).Open().Text(u"T", false).Raw(std::string(1, 'x'));
    b.Text(u"W", false).Text(u"C", false).Text(u"R", false);
    b.Close().Open().I32(markKind);
    for (int i = 0; i < 9; ++i) {
        b.F64(i + 1);
    }
    // Text length 2, the length without its NUL.
    b.I32(2).Text(u"ab", false).Close();
    b.Open().Text(u"0", false).Close().I32(1).I32(1).I32(7);
    // An empty points section, one line, then three empty sections, so only "L 0 0 1 1" follows
    // the layer.
    b.Open().Close();
    b.Open().F64(0).F64(0).F64(1).F64(1).Close();
    b.Open().Close().Open().Close().Open().Close();
    return b.Bytes();
}

const std::vector<std::string> kOldestSeen = {"info0 T",       "info1 W",     "info2 C",  "info4 R",
                                              "mark 9 1 3 **", "layer 1 1 7", "L 0 0 1 1"};

// Copies `value` in host byte order over four bytes at `at`. The cases use it to make an end
// offset point before its own field.
std::string WithAt(std::string bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
}

std::vector<std::string> Without(std::vector<std::string> seen, const std::string& gone) {
    std::erase(seen, gone);
    return seen;
}

std::vector<std::string> Instead(std::vector<std::string> seen, const std::string& gone,
                                 const std::string& instead) {
    std::replace(seen.begin(), seen.end(), gone, instead);
    return seen;
}

// Keeps entries up to and including `last`. If `last` never occurs, the whole list is kept.
std::vector<std::string> Upto(const std::vector<std::string>& seen, const std::string& last) {
    std::vector<std::string> kept;
    for (const std::string& s : seen) {
        kept.push_back(s);
        if (s == last) {
            break;
        }
    }
    return kept;
}

TEST(NativeDrawing, EachFileHandsWhatItHoldsWholeAndTellsTheRest) {
    const std::string newest = Newest().Bytes();
    const std::string longTitle(300, 'x');
    // Where the newest drawing's points section begins: tag 8, texts 24, marks 90, reserved 28,
    // layer name 8, layer fields 20.
    constexpr std::size_t layerAt = 178;
    const struct {
        const char* name;
        std::string bytes;
        int version;  // 0: refused
        bool damaged;
        std::vector<std::string> seen;
    } cases[] = {
        {"whole", newest, 103, false, kNewestSeen},
        {"JQ2 reads as JQ3", Oldest("JQ2", 9), 3, false, kOldestSeen},
        {"JQ3", Oldest("JQ3", 9), 3, false, kOldestSeen},
        {"unknown tag", Oldest("JQ9", 9), 0, false, {}},
        {"tag without its NUL in 8 bytes", "*.JQ3333" + newest.substr(8), 0, false, {}},
        {"empty file", "", 0, false, {}},
        {"an unknown mark kind ends only the marks", Oldest("JQ3", 7), 3, false,
         Without(kOldestSeen, "mark 9 1 3 **")},
        {"a long title is read whole",
         Newest(5, std::u16string(longTitle.begin(), longTitle.end())).Bytes(), 103, false,
         [&] {
             // The 300-byte title replaces only the first expected note. Everything after it must
             // still read as in a drawing with a short title.
             auto seen = kNewestSeen;
             seen[0] = "info0 " + longTitle;
             return seen;
         }()},
        {"a number no drawing holds leaves its record out", Newest(1e300).Bytes(), 103, false,
         Instead(kNewestSeen, "B 5 0 6 0 5 1", "-")},
        // Degenerate circles and arcs are told, as in every format.
        {"a circle too small to cut", Newest(5, u"T", 0.0005).Bytes(), 103, false,
         Instead(kNewestSeen, "C 0 0 3", "-")},
        {"a circle of negative radius", Newest(5, u"T", -3).Bytes(), 103, false,
         Instead(kNewestSeen, "C 0 0 3", "-")},
        {"an arc about its own start", Newest(6).Bytes(), 103, false,
         Instead(kNewestSeen, "B 5 0 6 0 5 1", "-")},
        {"cut inside the last record", Newest().Cut(4), 103, true,
         Without(kNewestSeen, "R 0 0 0.25")},
        {"cut inside the arc", Newest().Cut(24 + 4 + 20), 103, true, Upto(kNewestSeen, "C 0 0 3")},
        {"cut after the layer's fields", newest.substr(0, layerAt), 103, true,
         Upto(kNewestSeen, "layer 2 2 255 c 0.5")},
        {"cut inside the title", newest.substr(0, 14), 103, true, {}},
        {"an information end before its field", WithAt(newest, 8, 4), 103, true, {}},
        {"a points end before its field", WithAt(newest, layerAt, 0), 103, true,
         Upto(kNewestSeen, "layer 2 2 255 c 0.5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        const wedm::native::ReadResult result = wedm::native::ReadDrawing(c.bytes, record);
        // A refused file has no version and counts as 0 here.
        EXPECT_EQ(result.version ? result.version->number : 0, c.version);
        EXPECT_EQ(result.damaged, c.damaged);
        EXPECT_EQ(record.Seen(), c.seen);
    }
}

TEST(NativeDrawing, ASinkThatStopsEndsTheReadingUndamaged) {
    Bytes b = Newest();
    // A second layer "1" with a point at 7,7 and four empty sections. None of it may appear,
    // because the sink stops first.
    b.Open().Text(u"1", true).Close().I32(1).I32(1).I32(1).F64(0);
    b.Open().F64(7).F64(7).Close();
    for (int i = 0; i < 4; ++i) {
        b.Open().Close();
    }
    Record record;
    // The sink stops after two elements, the point and the line. Reading must end there without
    // being called damaged.
    record.elements.stopAfter = 2;
    const auto result = wedm::native::ReadDrawing(b.Bytes(), record);
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(record.Seen(), Upto(kNewestSeen, "L 0 0 10 0"));
}

}  // namespace
