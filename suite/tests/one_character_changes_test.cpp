// Every line "代码存盘" writes, of every code kind and setting, with any one character replaced by
// a printable ASCII character, deleted or inserted, or a line end inserted anywhere in it; and
// every two lines it writes one after the other with the line end between them lost or made a
// blank: no reader takes it as other code in silence. A line is told as damaged, or the lines
// read as the records they held, or one line as another record that differs only in what no
// reader can doubt (a number, the count axis, the arc's direction, the direction of its 4B
// value), or as nothing: a line only commented out, the end line, a concise pause "D" made
// another letter or doubled into the end line. And the four readers take it alike: "载入代码",
// the open, the preview, and the link program's typed line.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/testing/fake_workspace.h"
#include "Vostel/code_edit.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "suite/testing/preview_matches_open.h"
#include "suite/testing/written_code_files.h"
#include "wedm/code_elements.h"

namespace suite::testing {
namespace {

namespace code3b = wedm::code3b;

// Settings whose lines differ in form: every code kind concise and full, pauses numbered and
// blank, axis values kept or not; and the other line-number formats.
struct Representative {
    WrittenCodeSettings settings;
    // Lines taken of the file: all of its kinds, or only a line and a pause: only the line
    // number differs from the same kind's other files.
    bool every;
};

std::vector<Representative> RepresentativeSettings() {
    std::vector<Representative> all;
    for (const std::uint8_t kind : {wedm::code_kind::k3B, wedm::code_kind::kL4B,
                                    wedm::code_kind::kD4B, wedm::code_kind::kD4BHang}) {
        all.push_back({{kind, 1}, true});
        all.push_back({{kind, 0, 0, 0}, true});
        all.push_back({{kind, 0, 1, 1}, true});
        if (kind == wedm::code_kind::k3B || kind == wedm::code_kind::kD4B) {
            for (const std::u16string& format : WrittenLineNumberFormats()) {
                all.push_back({{kind, 0, 0, 0, format}, false});
            }
        }
    }
    return all;
}

// The same line but for its numbers and the width of its blanks.
std::u16string Shape(std::u16string_view line) {
    std::u16string shape;
    for (const char16_t c : line) {
        const char16_t kept = c >= u'0' && c <= u'9' ? u'0' : c == u'\t' ? u' ' : c;
        if (shape.empty() || kept != shape.back() || (kept != u'0' && kept != u' ')) {
            shape.push_back(kept);
        }
    }
    return shape;
}

// The lines of the written files, one of each shape, and every two lines written one after the
// other, one of each pair of shapes: the header block and head line, the first two rounds of
// records (lines and arcs with and without 4B values, a lead, a value cut on the other side, a
// pause and a step pause) and the end line.
struct WrittenLines {
    std::vector<std::u16string> lines;
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
};

WrittenLines RepresentativeLines(jq::PlainWorkspaceServices& workspace,
                                 const std::filesystem::path& folder) {
    constexpr std::size_t kFirstRound = 11;
    WrittenLines written;
    std::set<std::u16string> shapes;
    std::set<std::u16string> pairShapes;
    for (const auto& [s, every] : RepresentativeSettings()) {
        const std::u16string path = WriteCodeFile(workspace, s, folder);
        wedm::FileBytes bytes;
        if (path.empty() || bytes.Read(std::filesystem::path(wedm::Utf16ToFileName(path))) !=
                                wedm::FileBytes::Result::kRead) {
            ADD_FAILURE() << "not written: " << s.Name();
            continue;
        }
        const std::u16string text = wedm::DecodeText(bytes.View());
        std::vector<std::u16string> all;
        for (std::u16string_view rest = text; !rest.empty();) {
            all.emplace_back(code3b::NextCodeLine(rest));
        }
        const std::size_t head = s.concise ? 0 : 5;
        std::vector<std::size_t> taken = {head, head + kFirstRound - 1};
        if (every) {
            taken.clear();
            for (std::size_t i = 0; i < head + 2 * kFirstRound; ++i) {
                taken.push_back(i);
            }
            taken.push_back(all.size() - 1);
        }
        for (const std::size_t i : taken) {
            if (i < all.size() && shapes.insert(Shape(all[i])).second) {
                written.lines.push_back(all[i]);
            }
        }
        std::vector<std::size_t> firsts;
        for (std::size_t i = 0; i < head + 2 * kFirstRound; ++i) {
            firsts.push_back(i);
        }
        firsts.push_back(all.size() - 2);
        for (const std::size_t i : firsts) {
            if (i + 1 < all.size() &&
                pairShapes.insert(Shape(all[i]) + u"\n" + Shape(all[i + 1])).second) {
                written.pairs.emplace_back(all[i], all[i + 1]);
            }
        }
    }
    return written;
}

enum class Outcome { kTold, kSame, kValues, kNothing, kOther };

struct Reading {
    code3b::Holds holds;
    code3b::Record record;

    bool operator==(const Reading&) const = default;
};

Reading Read(std::u16string_view line) {
    Reading r;
    r.holds = code3b::ReadCodeLine(line, r.record);
    return r;
}

// The lines of a changed text, split as every reader splits them.
std::vector<std::u16string_view> LinesOf(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    do {
        lines.push_back(code3b::NextCodeLine(text));
    } while (!text.empty());
    return lines;
}

// What no reader can doubt: the numbers, the count axis, the arc's direction, the direction of
// the 4B value. Everything else of the record is as written.
bool DiffersOnlyInValues(code3b::Record a, code3b::Record b) {
    const bool arcs = (a.kind == 'N' || a.kind == 'S') && (b.kind == 'N' || b.kind == 'S');
    for (code3b::Record* r : {&a, &b}) {
        r->x = r->y = r->j = r->fourB = 0;
        r->count = r->quadrant = 0;
        if (arcs) {
            r->kind = 'N';
        }
    }
    return a == b;
}

// A line holds nothing only commented out.
bool IsComment(std::u16string_view line) {
    const std::size_t first = line.find_first_not_of(u" \t");
    return first != std::u16string_view::npos &&
           (line.substr(first).starts_with(u';') || line.substr(first).starts_with(u"//"));
}

// The text of a line without the blanks around it.
std::u16string_view Trimmed(std::u16string_view line) {
    const std::size_t first = line.find_first_not_of(u" \t");
    if (first == std::u16string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(u" \t") + 1 - first);
}

// The concise format's pause: one letter, which no reader can doubt lost when it is made a blank
// line or another letter.
bool IsConcisePause(std::u16string_view line) {
    return Trimmed(line) == u"D";
}

// The link program's typed line: a record read whole is taken as the rule reads it, anything
// else refused.
struct Typed {
    bool taken = false;
    vostel::CBCode record;
};

Typed Type(std::u16string_view line) {
    Typed typed;
    typed.taken = vostel::ParseCodeText(line, typed.record);
    return typed;
}

// Lines as written, one or two, and what they hold.
struct Written {
    std::vector<std::u16string> lines;
    // What they hold but nothing.
    std::vector<Reading> readings;
    // The one record among them, as the link program takes it typed.
    Typed typed;

    explicit Written(std::vector<std::u16string> written) : lines(std::move(written)) {
        std::size_t segments = 0;
        for (const std::u16string& line : lines) {
            const Reading r = Read(line);
            EXPECT_NE(r.holds, code3b::Holds::kDamaged) << wedm::Utf16ToUtf8(line);
            if (r.holds != code3b::Holds::kNothing) {
                readings.push_back(r);
            }
            if (r.holds == code3b::Holds::kSegment && ++segments == 1) {
                typed = Type(line);
            }
        }
        if (segments != 1) {
            typed = {};
        }
    }
};

// One change of the written lines: `damaged` of its lines are damaged.
Outcome OutcomeOf(const Written& written, std::u16string_view text, std::size_t& damaged) {
    const std::vector<std::u16string_view> lines = LinesOf(text);
    std::vector<Reading> readings;
    damaged = 0;
    for (const std::u16string_view line : lines) {
        const Reading r = Read(line);
        if (r.holds == code3b::Holds::kDamaged) {
            ++damaged;
        } else if (r.holds != code3b::Holds::kNothing) {
            readings.push_back(r);
        }
    }
    if (damaged > 0) {
        return Outcome::kTold;
    }
    if (readings == written.readings) {
        return Outcome::kSame;
    }
    if (lines.size() != 1 || written.lines.size() != 1) {
        return Outcome::kOther;
    }
    // One line changed, and read otherwise.
    const std::u16string_view line = lines.front();
    const std::u16string& was = written.lines.front();
    const Reading changed = Read(line);
    const code3b::Holds held =
        written.readings.empty() ? code3b::Holds::kNothing : written.readings.front().holds;
    if (changed.holds == code3b::Holds::kNothing) {
        return held == code3b::Holds::kEnd || IsComment(line) ||
                       (IsConcisePause(was) && Trimmed(line).size() <= 1)
                   ? Outcome::kNothing
                   : Outcome::kOther;
    }
    if (changed.holds == code3b::Holds::kEnd && IsConcisePause(was)) {
        return Outcome::kNothing;
    }
    if (changed.holds == code3b::Holds::kSegment && held == code3b::Holds::kSegment &&
        DiffersOnlyInValues(changed.record, written.readings.front().record)) {
        return Outcome::kValues;
    }
    return Outcome::kOther;
}

// The link program takes the changed text typed as one line (a line end inserted stays in it)
// as the rule reads it: the written record, other numbers, or refused.
std::string TypedOtherwise(std::u16string_view text, const Written& written) {
    const Reading reading = Read(text);
    const bool oneRecord =
        written.readings.size() == 1 && written.readings.front().holds == code3b::Holds::kSegment;
    if (oneRecord && reading.holds == code3b::Holds::kSegment &&
        !(reading.record == written.readings.front().record) &&
        DiffersOnlyInValues(reading.record, written.readings.front().record)) {
        return {};
    }
    vostel::CBCode typed;
    const bool taken = vostel::ParseCodeText(text, typed);
    const vostel::CBCode& expected = written.typed.record;
    const bool expectTaken = reading.holds == code3b::Holds::kSegment && written.typed.taken;
    if (taken == expectTaken &&
        (!taken || (typed.x == expected.x && typed.y == expected.y && typed.J == expected.J &&
                    typed.v == expected.v && typed.letter == expected.letter &&
                    typed.kind == expected.kind))) {
        return {};
    }
    return "  typed " + wedm::Utf16ToUtf8(text) + (taken ? ": taken\n" : ": refused\n");
}

// Every line one character away: each position replaced by each printable ASCII character,
// deleted, and each printable ASCII character inserted before each position and at the end.
std::vector<std::u16string> OneCharacterChanged(const std::vector<std::u16string>& written) {
    const std::u16string& line = written.front();
    std::vector<std::u16string> changes;
    for (std::size_t at = 0; at <= line.size(); ++at) {
        for (char16_t c = 0x20; c < 0x7F; ++c) {
            if (at < line.size() && c != line[at]) {
                std::u16string changed = line;
                changed[at] = c;
                changes.push_back(std::move(changed));
            }
            changes.push_back(line.substr(0, at) + c + line.substr(at));
        }
        if (at < line.size()) {
            changes.push_back(line.substr(0, at) + line.substr(at + 1));
        }
    }
    return changes;
}

// A line end inserted at each position of one line; or the line end between two lines lost
// (CR LF, or LF alone), or made a blank.
std::vector<std::u16string> LineEndChanged(const std::vector<std::u16string>& written) {
    std::vector<std::u16string> changes;
    if (written.size() == 1) {
        const std::u16string& line = written.front();
        for (std::size_t at = 0; at <= line.size(); ++at) {
            changes.push_back(line.substr(0, at) + u'\n' + line.substr(at));
        }
        return changes;
    }
    for (const std::u16string_view between : {u"", u"\r", u" "}) {
        changes.push_back(written[0] + std::u16string(between) + written[1]);
    }
    return changes;
}

// A code file as the writer writes it, each text ended by CR LF.
std::u16string WriteLines(const std::filesystem::path& file,
                          const std::vector<std::u16string_view>& lines) {
    std::string bytes;
    for (const std::u16string_view line : lines) {
        wedm::AppendAnsi(line, bytes);
        bytes += "\r\n";
    }
    std::ofstream(file, std::ios::binary) << bytes;
    return wedm::Utf8ToUtf16(file.string());
}

// What "载入代码" keeps of a record.
using Kept = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, char16_t,
                        std::int32_t, std::int32_t, std::int32_t>;

struct FileReadings {
    std::size_t loaderTold = 0;
    std::vector<Kept> loaded;
    BothReads both;
};

void ReadEveryWay(const std::u16string& path, FileReadings& read) {
    jq::CBCodeList code;
    const jq::CodeFileReport report = code.ReadCodeFile(path);
    EXPECT_TRUE(report.refusal.empty());
    read.loaderTold = report.damaged;
    for (const jq::CBCode& r : code.records) {
        read.loaded.emplace_back(r.Bx, r.By, r.BJ, r.R4B, r.G, r.Z, r.IsLead, r.Signed4B);
    }
    ReadBoth(path, read.both);
}

// The changes of one outcome, as the three readers of files take them.
struct Change {
    std::u16string text;
    // The lines as written, among the test's.
    std::size_t written;
    std::size_t damaged;
};

class WrittenCodeChanges : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("suite_one_character_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The first `count` changes of the batch in one file, read by the loader, the open and the
    // preview: its damaged lines told, and read otherwise as the lines as written (a change that
    // reads the same), as nothing, or as the lines of the changes that are not damaged.
    bool ReadAlike(Outcome outcome, const std::vector<Change>& batch, std::size_t count) {
        std::vector<std::u16string_view> changedLines;
        std::vector<std::u16string_view> expectedLines;
        std::size_t damaged = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Change& change = batch[i];
            damaged += change.damaged;
            changedLines.push_back(change.text);
            if (outcome == Outcome::kSame) {
                for (const std::u16string& line : written_[change.written].lines) {
                    expectedLines.push_back(line);
                }
            } else if (outcome == Outcome::kTold) {
                for (const std::u16string_view line : LinesOf(change.text)) {
                    if (Read(line).holds != code3b::Holds::kDamaged) {
                        expectedLines.push_back(line);
                    }
                }
            }
        }
        FileReadings changed;
        ReadEveryWay(WriteLines(folder_ / "changed.3b", changedLines), changed);
        FileReadings expected;
        ReadEveryWay(WriteLines(folder_ / "expected.3b", expectedLines), expected);
        return changed.loaderTold == expected.loaderTold + damaged &&
               changed.both.told == expected.both.told + damaged &&
               changed.both.model.leftOut == expected.both.model.leftOut + damaged &&
               changed.loaded == expected.loaded &&
               ElementsThatDiffer(PreviewElements(changed.both.model),
                                  PreviewElements(expected.both.model))
                   .empty() &&
               ElementsThatDiffer(OpenedElements(changed.both.drawing),
                                  OpenedElements(expected.both.drawing))
                   .empty();
    }

    // All changes of one outcome in one file; when the readers differ, the first change they
    // take otherwise, found by halving.
    void ExpectFileReadersAlike(Outcome outcome, const std::vector<Change>& batch) {
        if (batch.empty() || ReadAlike(outcome, batch, batch.size())) {
            return;
        }
        std::size_t alike = 0;
        std::size_t differs = batch.size();
        while (differs - alike > 1) {
            const std::size_t middle = alike + (differs - alike) / 2;
            (ReadAlike(outcome, batch, middle) ? alike : differs) = middle;
        }
        ADD_FAILURE() << "the readers of files take otherwise: "
                      << wedm::Utf16ToUtf8(batch[alike].text);
    }

    // Every change `changes` makes of each group of written lines: told or read as written, or
    // as what no reader can doubt, by the rule and by every reader alike.
    std::map<Outcome, std::size_t> ExpectToldOrAsWritten(
        const std::function<std::vector<std::u16string>(const std::vector<std::u16string>&)>&
            changes) {
        std::map<Outcome, std::vector<Change>> batches;
        std::map<Outcome, std::size_t> counts;
        for (std::size_t w = 0; w < written_.size(); ++w) {
            const Written& written = written_[w];
            SCOPED_TRACE(wedm::Utf16ToUtf8(written.lines.front()));
            std::string otherCode;
            std::string typedOtherwise;
            for (std::u16string& text : changes(written.lines)) {
                std::size_t damaged = 0;
                const Outcome outcome = OutcomeOf(written, text, damaged);
                ++counts[outcome];
                if (outcome == Outcome::kOther && otherCode.size() < 2000) {
                    otherCode += "  " + wedm::Utf16ToUtf8(text) + "\n";
                }
                if (typedOtherwise.size() < 2000) {
                    typedOtherwise += TypedOtherwise(text, written);
                }
                if (outcome != Outcome::kOther && outcome != Outcome::kValues) {
                    batches[outcome].push_back({std::move(text), w, damaged});
                }
            }
            EXPECT_TRUE(otherCode.empty()) << "read as other code:\n" << otherCode;
            EXPECT_TRUE(typedOtherwise.empty()) << typedOtherwise;
        }
        for (const auto& [outcome, batch] : batches) {
            ExpectFileReadersAlike(outcome, batch);
        }
        return counts;
    }

    jq::testing::FakeWorkspace workspace_;
    std::filesystem::path folder_;
    std::vector<Written> written_;
};

TEST_F(WrittenCodeChanges, OneCharacterChangedIsToldOrReadAsWrittenAlikeByEveryReader) {
    const std::vector<std::u16string> lines = RepresentativeLines(workspace_, folder_).lines;
    ASSERT_GT(lines.size(), 40u);
    for (const std::u16string& line : lines) {
        written_.emplace_back(std::vector<std::u16string>{line});
    }
    std::map<Outcome, std::size_t> counts = ExpectToldOrAsWritten(OneCharacterChanged);
    std::size_t changesMade = 0;
    for (const auto& [outcome, count] : counts) {
        changesMade += count;
    }
    // Most changes break the form; some are only other numbers.
    EXPECT_GT(counts[Outcome::kTold], changesMade / 2);
    EXPECT_GT(counts[Outcome::kValues], 0u);
    RecordProperty("changes", std::to_string(changesMade));
}

TEST_F(WrittenCodeChanges, ALineEndLostOrAddedIsToldOrReadAsWrittenAlikeByEveryReader) {
    const WrittenLines lines = RepresentativeLines(workspace_, folder_);
    ASSERT_GT(lines.pairs.size(), 40u);
    for (const std::u16string& line : lines.lines) {
        written_.emplace_back(std::vector<std::u16string>{line});
    }
    for (const auto& [first, second] : lines.pairs) {
        written_.emplace_back(std::vector<std::u16string>{first, second});
    }
    std::map<Outcome, std::size_t> counts = ExpectToldOrAsWritten(LineEndChanged);
    // Two lines run together are told; a line end inserted mostly breaks a line.
    EXPECT_GT(counts[Outcome::kTold], 3 * lines.pairs.size());
    EXPECT_GT(counts[Outcome::kSame], 0u);
}

}  // namespace
}  // namespace suite::testing
