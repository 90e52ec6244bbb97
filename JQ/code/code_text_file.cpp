// The job's code as a .3b/.4b text file, written through the one-file writer.

#include <cstdio>
#include <string>

#include "JQ/code/bcode.h"
#include "wedm/calvex.h"
#include "wedm/lodrin.h"

namespace jq {

namespace {

std::u16string Ascii(const char* text) {
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<unsigned char>(*text));
    return out;
}

std::u16string Fixed2(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.2lf", v);
    return Ascii(buffer);
}

}  // namespace

int CBCodeList::WriteCodeFile(const std::u16string& path) {
    if (!OpenTxtFile(path.c_str()))
        return 0;
    const bool full = settings.f == 0;
    bool ok = true;
    if (full && CodeType != wedm::code_kind::kIso) {
        const std::u16string stars(51, u'*');
        ok = WriteTxtFile(stars.c_str()) && ok;
        ok = WriteTxtFile((u"JQ_Full  " + path).c_str()) && ok;
        const std::u16string size = u"Round=" + Fixed2(CornerRadius) + u",Offset=" +
                                    Fixed2(Offset) + u";Size=" + Fixed2(SizeX) + u"×" +
                                    Fixed2(SizeY) + u";EffLen=" + Fixed2(EffLen);
        ok = WriteTxtFile(size.c_str()) && ok;
        ok = WriteTxtFile(stars.c_str()) && ok;
        ok = WriteTxtFile(GetHeadString(CodeType, 0.0, 0.0, u"")) && ok;
    }
    const std::uint32_t flags = (full ? 1u : 0u) | (settings.keepZeros ? 1u : 0u) << 2 | 1u << 6;
    int counter = 1;
    double x = 0.0, y = 0.0;
    std::u16string prefix;
    const bool annotated = full && CodeType != wedm::code_kind::kIso;
    for (const CBCode& record : records) {
        FormatCodeLineNumber(prefix, full ? 1 : 0, record, counter);
        std::u16string line = GetMainString(&record, CodeType & 63, flags, &x, &y, prefix.c_str());
        // What the machine fields cannot hold rides at the end of the annotated line, as the
        // lead mark does, so the file loads back into the same records.
        if (annotated && record.G == u'D' && record.Z == 1) {
            line += kStepPauseMark;
        } else if (annotated && record.R4B != 0 && record.Signed4B == -record.R4B) {
            line += kReversedDirectionMark;
        }
        ok = WriteTxtFile(line.c_str()) && ok;
    }
    ok = WriteTxtFile(GetEndString(CodeType, nullptr)) && ok;
    // A failed write discards the new file on close; the old one stays.
    if (!CloseTxtFile() || !ok)
        return 0;
    Changed = 0;
    CodeFileName = path;
    return 1;
}

}  // namespace jq
