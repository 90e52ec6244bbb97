// Every line "代码存盘" writes, of every code kind and setting, with any one character replaced by
// a printable ASCII character or deleted: no reader takes it as other code in silence. The line
// is told as damaged, or reads as the records it held, or as another record that differs only in
// what no reader can doubt (a number, the count axis, the arc's direction, the direction of its
// 4B value), or as nothing: a record only commented out, another line also with no piece of code
// left in it (a concise pause "D" made another letter). And the four readers take it alike:
// "载入代码", the open, the preview, and the link program's typed line.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// The lines of the written files, one of each shape: the header block and head line, the first
// round of records (lines and arcs with and without 4B values, a lead, a value cut on the other
// side, a pause and a step pause) and the end line.
std::vector<std::u16string> RepresentativeLines(jq::PlainWorkspaceServices& workspace,
                                                const std::filesystem::path& folder) {
    constexpr std::size_t kFirstRound = 11;
    std::vector<std::u16string> lines;
    std::set<std::u16string> shapes;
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
                lines.push_back(all[i]);
            }
        }
    }
    return lines;
}

enum class Outcome { kTold, kSame, kValues, kNothing, kOther };

struct Reading {
    code3b::Holds holds;
    code3b::Record record;
};

Reading Read(std::u16string_view line) {
    Reading r;
    r.holds = code3b::ReadCodeLine(line, r.record);
    return r;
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

// A record holds nothing only commented out.
bool IsComment(std::u16string_view line) {
    const std::size_t first = line.find_first_not_of(u" \t");
    return first != std::u16string_view::npos &&
           (line.substr(first).starts_with(u';') || line.substr(first).starts_with(u"//"));
}

Outcome OutcomeOf(const Reading& written, const std::u16string& line, const Reading& changed) {
    if (changed.holds == code3b::Holds::kDamaged) {
        return Outcome::kTold;
    }
    if (changed.holds == code3b::Holds::kNothing) {
        return written.holds != code3b::Holds::kSegment || IsComment(line) ? Outcome::kNothing
                                                                           : Outcome::kOther;
    }
    if (changed.holds == written.holds && changed.record == written.record) {
        return Outcome::kSame;
    }
    if (changed.holds == code3b::Holds::kSegment && written.holds == code3b::Holds::kSegment &&
        DiffersOnlyInValues(changed.record, written.record)) {
        return Outcome::kValues;
    }
    return Outcome::kOther;
}

// Every line one character away: each position replaced by each printable ASCII character, and
// deleted.
std::vector<std::u16string> Changes(const std::u16string& line) {
    std::vector<std::u16string> changes;
    for (std::size_t at = 0; at < line.size(); ++at) {
        for (char16_t c = 0x20; c < 0x7F; ++c) {
            if (c != line[at]) {
                std::u16string changed = line;
                changed[at] = c;
                changes.push_back(std::move(changed));
            }
        }
        changes.push_back(line.substr(0, at) + line.substr(at + 1));
    }
    return changes;
}

// A code file as the writer writes it, one line a text.
std::u16string WriteLines(const std::filesystem::path& file,
                          const std::vector<std::u16string>& lines) {
    std::string bytes;
    for (const std::u16string& line : lines) {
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

// The changes of one outcome as the three readers of files take them, beside the lines as
// written where they must read as those.
struct Batch {
    Outcome outcome;
    std::vector<std::u16string> changed;
    std::vector<std::u16string> written;
};

class OneCharacterChanges : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("suite_one_character_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The first `count` changes of the batch in one file, read by the loader, the open and the
    // preview: told as many as there are lines, or read as the lines as written, or nothing.
    bool ReadAlike(const Batch& batch, std::size_t count) {
        const auto first = [count](const std::vector<std::u16string>& lines) {
            return std::vector<std::u16string>(lines.begin(),
                                               lines.begin() + static_cast<std::ptrdiff_t>(count));
        };
        FileReadings changed;
        ReadEveryWay(WriteLines(folder_ / "changed.3b", first(batch.changed)), changed);
        FileReadings expected;
        if (batch.outcome == Outcome::kSame) {
            ReadEveryWay(WriteLines(folder_ / "written.3b", first(batch.written)), expected);
        }
        const std::size_t told = batch.outcome == Outcome::kTold ? count : 0;
        return changed.loaderTold == told && changed.both.told == told &&
               changed.both.model.leftOut == told && changed.loaded == expected.loaded &&
               ElementsThatDiffer(PreviewElements(changed.both.model),
                                  PreviewElements(expected.both.model))
                   .empty() &&
               ElementsThatDiffer(OpenedElements(changed.both.drawing),
                                  OpenedElements(expected.both.drawing))
                   .empty();
    }

    // All changes of one outcome in one file; when the readers differ, the first change they
    // take otherwise, found by halving.
    void ExpectFileReadersAlike(const Batch& batch) {
        if (batch.changed.empty() || ReadAlike(batch, batch.changed.size())) {
            return;
        }
        std::size_t alike = 0;
        std::size_t differs = batch.changed.size();
        while (differs - alike > 1) {
            const std::size_t middle = alike + (differs - alike) / 2;
            (ReadAlike(batch, middle) ? alike : differs) = middle;
        }
        ADD_FAILURE() << "the readers of files take otherwise: "
                      << wedm::Utf16ToUtf8(batch.changed[alike]);
    }

    jq::testing::FakeWorkspace workspace_;
    std::filesystem::path folder_;
};

// The link program's typed line: a record read whole is taken as the rule reads it, anything
// else refused.
struct Typed {
    bool taken = false;
    vostel::CBCode record;
};

Typed Type(const std::u16string& line) {
    Typed typed;
    typed.taken = vostel::ParseCodeText(line, typed.record);
    return typed;
}

std::string TypedOtherwise(const std::u16string& changed, const Reading& reading,
                           const Typed& written, Outcome outcome) {
    if (outcome == Outcome::kValues) {
        return {};
    }
    vostel::CBCode typed;
    const bool taken = vostel::ParseCodeText(changed, typed);
    const vostel::CBCode& expected = written.record;
    const bool expectTaken = reading.holds == code3b::Holds::kSegment && written.taken;
    if (taken == expectTaken &&
        (!taken || (typed.x == expected.x && typed.y == expected.y && typed.J == expected.J &&
                    typed.v == expected.v && typed.letter == expected.letter &&
                    typed.kind == expected.kind))) {
        return {};
    }
    return "  typed " + wedm::Utf16ToUtf8(changed) + (taken ? ": taken\n" : ": refused\n");
}

TEST_F(OneCharacterChanges, AreToldOrReadAsWrittenAlikeByEveryReader) {
    const std::vector<std::u16string> lines = RepresentativeLines(workspace_, folder_);
    ASSERT_GT(lines.size(), 40u);
    std::size_t changesMade = 0;
    std::map<Outcome, Batch> batches;
    for (const Outcome outcome : {Outcome::kTold, Outcome::kSame, Outcome::kNothing}) {
        batches[outcome].outcome = outcome;
    }
    std::size_t values = 0;
    for (const std::u16string& written : lines) {
        SCOPED_TRACE(wedm::Utf16ToUtf8(written));
        const Reading original = Read(written);
        const Typed typedAsWritten = Type(written);
        ASSERT_NE(original.holds, code3b::Holds::kDamaged);
        std::string otherCode;
        std::string typedOtherwise;
        for (std::u16string& changed : Changes(written)) {
            const Reading reading = Read(changed);
            const Outcome outcome = OutcomeOf(original, changed, reading);
            ++changesMade;
            if (outcome == Outcome::kOther && otherCode.size() < 2000) {
                otherCode += "  " + wedm::Utf16ToUtf8(changed) + "\n";
            }
            if (typedOtherwise.size() < 2000) {
                typedOtherwise += TypedOtherwise(changed, reading, typedAsWritten, outcome);
            }
            if (outcome == Outcome::kValues) {
                ++values;
            } else if (outcome != Outcome::kOther) {
                batches[outcome].changed.push_back(std::move(changed));
                batches[outcome].written.push_back(written);
            }
        }
        EXPECT_TRUE(otherCode.empty()) << "read as other code:\n" << otherCode;
        EXPECT_TRUE(typedOtherwise.empty()) << typedOtherwise;
    }
    for (const auto& [outcome, batch] : batches) {
        ExpectFileReadersAlike(batch);
    }
    // Most changes break the form; some are only other numbers.
    EXPECT_GT(batches[Outcome::kTold].changed.size(), changesMade / 2);
    EXPECT_GT(values, 0u);
    RecordProperty("changes", std::to_string(changesMade));
}

}  // namespace
}  // namespace suite::testing
