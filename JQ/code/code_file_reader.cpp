// Reading .3b/.4b code files by the one 3B/4B record rule (wedm/code_elements.h): the lines this
// program writes and the usual variants of other 3B/4B files (line numbers, L4B prefixes, D4B
// fourth values, pauses).

#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "JQ/code/bcode.h"
#include "platform/decoded_lines.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "wedm/code_elements.h"
#include "wedm/code_segment.h"

namespace jq {

namespace {

// What the report keeps of a damaged line: enough to find it in the file.
constexpr std::size_t kShownLineChars = 80;

std::u16string ShownLine(std::u16string_view line) {
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t'))
        line.remove_suffix(1);
    std::u16string shown(line.substr(0, kShownLineChars));
    if (line.size() > kShownLineChars)
        shown += u"…";
    return shown;
}

// Counts the line (numbered from 1) among the damaged ones, and names it among the first.
void TellDamaged(CodeFileReport& report, std::size_t number, std::u16string_view line) {
    ++report.damaged;
    if (report.firstDamaged.size() < CodeFileReport::kLinesNamed)
        report.firstDamaged.push_back({number, ShownLine(line)});
}

}  // namespace

CodeFileReport CBCodeList::ReadCodeFile(const std::u16string& path) {
    const double radius = CornerRadius, offset = Offset;
    const std::uint8_t codeType = CodeType;
    CodeFileReport report;
    // Memory running out while the file is read is told as the drawing readers tell it.
    try {
        report = ReadCodeText(path);
    } catch (const std::bad_alloc&) {
        report = {};
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(wedm::Utf16ToFileName(path), error);
        report.refusal = wedm::OutOfMemoryText(error ? 0 : size);
    }
    // A file refused part way through keeps nothing of what was read before.
    if (!report.refusal.empty()) {
        ClearCode();
        CornerRadius = radius;
        Offset = offset;
        CodeType = codeType;
    }
    return report;
}

CodeFileReport CBCodeList::ReadCodeText(const std::u16string& path) {
    ClearCode();
    CodeFileReport report;
    // The drawing readers' size rule: a file whose reading would not fit the memory left is
    // refused before anything is read.
    wedm::FileBytes bytes;
    switch (bytes.Read(std::filesystem::path(wedm::Utf16ToFileName(path)))) {
        case wedm::FileBytes::Result::kRead:
            break;
        case wedm::FileBytes::Result::kCannotOpen:
            report.refusal = wedm::kCannotOpenText;
            return report;
        case wedm::FileBytes::Result::kReadError:
            report.refusal = wedm::kReadErrorText;
            return report;
        case wedm::FileBytes::Result::kTooLarge:
        case wedm::FileBytes::Result::kNoMemory:
            report.refusal = bytes.RefusalText();
            return report;
    }
    CodeType = 3;
    // Decoded a piece at a time, each piece's bytes given back: no second copy of the file.
    wedm::DecodedLines lines(bytes);
    std::u16string_view line;
    for (std::size_t number = 1; lines.Next(line); ++number) {
        wedm::code3b::Record r;
        switch (wedm::code3b::ReadCodeLine(line, r)) {
            case wedm::code3b::Holds::kNothing:
                // The header's size line gives back the corner radius and the offset.
                wedm::code3b::ReadHeaderMeasures(line, CornerRadius, Offset);
                continue;
            case wedm::code3b::Holds::kEnd:
                continue;
            case wedm::code3b::Holds::kDamaged:
                TellDamaged(report, number, line);
                continue;
            case wedm::code3b::Holds::kPause:
                AddPause(r.stepPause ? 1 : 0);
                continue;
            case wedm::code3b::Holds::kSegment:
                break;
        }
        // A record that reads whole but cannot be cut as written is told as a damaged line is:
        // keeping the rest would cut it from another point than the file says.
        CBCode record;
        record.Bx = r.x;
        record.By = r.y;
        record.BJ = r.j;
        record.G = static_cast<char16_t>(r.count);
        record.Z = wedm::SegmentKind(r.kind, r.quadrant - '0');
        const wedm::code3b::Cut cut = Decode(record);
        if (cut == wedm::code3b::Cut::kPause) {
            AddPause(0);
            continue;
        }
        if (cut != wedm::code3b::Cut::kSegment) {
            TellDamaged(report, number, line);
            continue;
        }
        if (r.fourBForm != 0)
            CodeType = static_cast<std::uint8_t>(r.fourBForm);
        // An axis-parallel line written without its B values: the count is its length.
        if (r.kind == 'L' && record.Bx == 0 && record.By == 0) {
            if (r.count == 'X')
                record.Bx = r.j;
            else
                record.By = r.j;
        }
        CBCode& kept = *Append(record);
        kept.R4B = r.fourB;
        kept.Signed4B = r.reversed ? -r.fourB : r.fourB;
        kept.IsLead = r.lead ? 1 : 0;
    }
    if (bytes.Damaged()) {
        report = {};
        report.refusal = wedm::kReadErrorText;
        return report;
    }
    CodeFileName = path;
    Changed = 0;
    return report;
}

std::u16string DamagedLinesText(const CodeFileReport& report) {
    const auto number = [](std::size_t n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    std::u16string text = u"代码文件中有" + number(report.damaged) + u"行代码无法完整读入：";
    for (const auto& [line, shown] : report.firstDamaged)
        text += u"\n第" + number(line) + u"行：" + shown;
    if (report.damaged > report.firstDamaged.size())
        text += u"\n……";
    text += u"\n\n这些行不会载入，其后的代码将从错误的位置切割。\n仍然载入其余的代码吗？";
    return text;
}

std::u16string CodeSaveFilter(std::uint8_t codeType) {
    return codeType == 3 ? u"线切割加工代码(*.3b)|*.3b||" : u"线切割加工代码(*.4b)|*.4b||";
}

void CBCodeList::DropCodeForLoad() {
    ClearCode();
    CornerRadius = 0.0;
    Offset = 0.0;
    ContourCount = 0;
    OffsetSide = 1.0;
    CodeType = 0;
    StartPt = {};
}

CodeFileReport CBCodeList::LoadCodeFile(const std::u16string& path) {
    ClearPaths();
    StartPt = {};
    CodeFileReport report = ReadCodeFile(path);
    Changed = 0;
    GenStatus = 0;
    return report;
}

}  // namespace jq
