// The job's code as a .3b/.4b text file, written through the one-file writer.

#include <string>

#include "JQ/code/bcode.h"
#include "wedm/calvex.h"
#include "wedm/lodrin.h"
#include "wedm/number_text.h"

namespace jq {

int CBCodeList::WriteCodeFile(const std::u16string& path) {
    if (!OpenTxtFile(path.c_str()))
        return 0;
    const CodeSettings settings = Settings();
    const bool full = settings.f == 0;
    bool ok = true;
    if (full && CodeType != wedm::code_kind::kIso) {
        const std::u16string stars(51, u'*');
        ok = WriteTxtFile(stars.c_str()) && ok;
        ok = WriteTxtFile((u"JQ_Full  " + path).c_str()) && ok;
        const std::u16string size =
            u"Round=" + wedm::FixedText16(CornerRadius, 2) + u",Offset=" +
            wedm::FixedText16(Offset, 2) + u";Size=" + wedm::FixedText16(SizeX, 2) + u"×" +
            wedm::FixedText16(SizeY, 2) + u";EffLen=" + wedm::FixedText16(EffLen, 2);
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
