#pragma once
// The ISO code settings the link program formats its ISO lines with: the main program's,
// kept in the table "iso" of the shared settings database.

#include "Vostel/code_list.h"

class CAdoDatabase;

namespace vostel {

struct IsoSettings {
    int coordinateMode = 0;  // 0 the arc centre itself, 1 from the start point, 2 the reverse
    int numbered = 0;
    int incremental = 0;
    int floatValues = 1;  // millimetres; else truncated micrometres
    IsoTexts texts;
};

// What the shipped settings database holds.
IsoSettings DefaultIsoSettings();

// The settings of the open database. A missing table, record or field keeps its default,
// and so does a format the checked formatter refuses for its arguments or a centre mode
// out of range.
IsoSettings ReadIsoSettings(CAdoDatabase& db);

void ApplyIsoSettings(const IsoSettings& settings, CBCodeList& list);

}  // namespace vostel
