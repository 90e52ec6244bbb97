// Reading .3b/.4b code files: the lines this program writes and the usual variants of
// other 3B/4B files (line numbers, L4B prefixes, D4B fourth values, pauses).

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "JQ/code/bcode.h"
#include "JQ/model/text_file.h"
#include "JQ/model/workspace_services.h"
#include "platform/text_codec.h"
#include "wedm/real_text.h"

namespace jq {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

void TrimLeft(std::u16string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    s.erase(0, i);
}

// A whitespace-skipping signed decimal as scanf reads it; false when there is none or it
// leaves the int32 range.
bool ParseNumber(const std::u16string& s, size_t& pos, std::int32_t& value) {
    while (pos < s.size() && (IsBlank(s[pos]) || s[pos] == u'\r' || s[pos] == u'\n'))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        negative = s[pos] == u'-';
        ++pos;
    }
    if (pos >= s.size() || s[pos] < u'0' || s[pos] > u'9')
        return false;
    long long v = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        v = v * 10 + (s[pos] - u'0');
        if (v > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
        ++pos;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// "B %ld B %ld B %ld B %ld": how many values were read before the pattern failed; -1 when
// a number leaves the int32 range.
int ParseBValues(const std::u16string& s, std::int32_t values[4]) {
    size_t pos = 0;
    for (int n = 0; n < 4; ++n) {
        while (n > 0 && pos < s.size() && IsBlank(s[pos]))
            ++pos;
        if (pos >= s.size() || s[pos] != u'B')
            return n;
        ++pos;
        const size_t before = pos;
        std::int32_t v = 0;
        if (!ParseNumber(s, pos, v)) {
            size_t probe = before;
            while (probe < s.size() && IsBlank(s[probe]))
                ++probe;
            // Digits that do not fit: not a record at all.
            if (probe < s.size() &&
                ((s[probe] >= u'0' && s[probe] <= u'9') || s[probe] == u'-' || s[probe] == u'+'))
                return -1;
            return n;
        }
        values[n] = v;
    }
    return 4;
}

// A mark at the end of a line ("/J", "/S", "/-"), after its code fields.
bool Marked(const std::u16string& line, std::u16string_view mark) {
    const size_t at = line.rfind(mark);
    return at != std::u16string::npos && at > 0 && IsBlank(line[at - 1]);
}

// "Round=%1.2lf,Offset=%1.2lf;..." of the header: the value after `name`, or `fallback`.
double HeaderValue(const std::u16string& line, std::u16string_view name, double fallback) {
    const size_t at = line.find(name);
    if (at == std::u16string::npos)
        return fallback;
    std::string number;
    for (size_t i = at + name.size(); i < line.size() && number.size() < 32; ++i) {
        const char16_t c = line[i];
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+'))
            break;
        number.push_back(static_cast<char>(c));
    }
    double value = 0.0;
    return wedm::ReadReal(number, value) > 0 && std::isfinite(value) ? value : fallback;
}

}  // namespace

void CBCodeList::ReadHeaderMeasures(const std::u16string& line) {
    CornerRadius = HeaderValue(line, u"Round=", CornerRadius);
    Offset = HeaderValue(line, u"Offset=", Offset);
}

void CBCodeList::ReadCodeFile(const std::u16string& path) {
    ClearCode();
    CTextFile file;
    if (!file.Open(std::filesystem::path(wedm::Utf16ToFileName(path)), CTextFile::modeRead))
        return;
    CodeType = 3;
    std::u16string line;
    // Short lines ("D" of a concise file) are records too.
    while (file.ReadString(line)) {
        while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n'))
            line.pop_back();
        // Blank line-number prefixes of pauses come back as leading blanks.
        TrimLeft(line);
        if (line.empty())
            continue;
        // The header's size line gives back the corner radius and the offset.
        if (line.starts_with(u"Round=")) {
            ReadHeaderMeasures(line);
            continue;
        }
        if (line[0] == u'N') {
            size_t cut = line.find(u'B', 1);
            if (cut != std::u16string::npos) {
                const size_t l = line.find(u'L', 1);
                if (l != std::u16string::npos && l < cut)
                    cut = l;
            } else {
                cut = line.find(u'D', 1);
            }
            if (cut == std::u16string::npos)
                continue;
            line.erase(0, cut);
        }
        std::int32_t values[4] = {0, 0, 0, 0};
        std::int32_t r = 0;
        const bool lead = Marked(line, u"/J");
        const bool reversed = Marked(line, u"/-");
        if (line[0] == u'D') {
            if (line.size() < 2 || line[1] != u'D')
                AddPause(Marked(line, u"/S") ? 1 : 0);
            continue;
        }
        if (line[0] == u'L') {
            if (line.size() <= 2)
                continue;
            const char16_t c = line[1];
            size_t pos = 2;
            if (!ParseNumber(line, pos, r))
                continue;
            const size_t b = line.find(u'B', 2);
            if (b == std::u16string::npos)
                continue;
            line.erase(0, b);
            if (c == u'3')
                r = -r;
            else if (c != u'4')
                continue;
            CodeType = 4;
        }
        if (line[0] != u'B')
            continue;
        const int n = ParseBValues(line, values);
        if (n < 0) {
            // Numbers beyond the code grid make no record: refused as the code list refuses.
            Workspace().ShowMessage(u"未知错误009", 0);
            continue;
        }
        if (n < 3)
            continue;
        if (n == 4) {
            CodeType = 5;
            r = values[3];
            if (line.find(u"DD", 1) == std::u16string::npos)
                r = -r;
            std::erase(line, u'D');
        }
        size_t g = std::u16string::npos;
        for (size_t i = 3; i + 1 < line.size(); ++i) {
            if (line[i] == u'G' && (line[i + 1] == u'X' || line[i + 1] == u'Y')) {
                g = i;
                break;
            }
        }
        if (g == std::u16string::npos)
            continue;
        const char16_t axis = line[g + 1];
        line.erase(0, g + 2);
        TrimLeft(line);
        std::int32_t z = 0;
        if (line.size() >= 2 && line[0] == u'L' && line[1] >= u'1' && line[1] <= u'4') {
            z = wedm::SegmentKind('L', line[1] - u'0');
        } else if (line.size() >= 3 && (line[0] == u'N' || line[0] == u'S') && line[2] >= u'1' &&
                   line[2] <= u'4') {
            z = wedm::SegmentKind(static_cast<char>(line[0]), line[2] - u'0');
        } else {
            continue;
        }
        std::int32_t bx = values[0], by = values[1];
        const std::int32_t bj = values[2];
        if (wedm::SegmentLetter(z) == 'L' && bx == 0 && by == 0) {
            if (axis == u'X')
                bx = bj;
            else
                by = bj;
        }
        if (bx != 0 || by != 0 || bj != 0) {
            if (CBCode* record = AddCodeWith4B(bx, by, bj, r, axis, z)) {
                record->IsLead = lead ? 1 : 0;
                if (reversed)
                    record->Signed4B = -record->R4B;
            }
        } else {
            AddPause(0);
        }
    }
    CodeFileName = path;
    Changed = 0;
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

void CBCodeList::LoadCodeFile(const std::u16string& path) {
    ClearPaths();
    StartPt = {};
    ReadCodeFile(path);
    Changed = 0;
    GenStatus = 0;
}

}  // namespace jq
