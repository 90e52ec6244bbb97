#pragma once
// Text lines of received code records: the numbered line of the on-screen list and the
// plain line of the serial wire.

#include <string>
#include <vector>

#include "Vostel/code_list.h"

namespace vostel {

struct LineTextContext {
    int pauseChoice = 0;                        // LinkSettings pause
    std::u16string mutip = u"B%d B0 B0 GX L1";  // the multi-cut format
};

// The nine packed arguments of an 'R' record: each field's remainder and quotient by 65536,
// then the segment kind.
std::u16string FormatMultiCut(std::u16string_view format, const CBCode& record);

// Kinds 3-5. May set an axis-parallel line's along-axis coordinate to 0 (keep-axis off).
int FormatCodeLine(const CBCodeList& list, const LineTextContext& context, CBCode& record,
                   std::u16string& text, bool numbered, int& counter);
// Kind 6; 0 for a record without a line.
int FormatIsoLine(const CBCodeList& list, CBCode& record, std::u16string& text, bool numbered,
                  int& counter);
// Kind 6 start line from the list's start point.
std::u16string FormatIsoStartLine(const CBCodeList& list);

// The numbered lines of the whole list, one per record (after an ISO start line), walking
// the current position from the start point; sets the list's line count.
std::vector<std::u16string> MakeCodeLines(CBCodeList& list, const LineTextContext& context);

}  // namespace vostel
