#pragma once
// Editing the received code before a transfer: a typed 3B/4B or ISO line becomes a record,
// and the list commands that switch records off and on, start or end at a line, or insert
// a pause.

#include <string>
#include <vector>

#include "Vostel/code_list.h"

namespace vostel {

// Parses a typed 3B/4B line ("B x B y B J G<X|Y> <kind>", optionally "L3 v " or "L4 v " in
// front, or a D4B line with a fourth B value) into record. False leaves record as it was.
bool ParseCodeText(std::u16string_view text, CBCode& record);

// Parses a typed ISO line ("G01 X.. Y..", "G02/G03 X.. Y.. I.. J..") with the list's ISO
// settings, at the list's current position. False leaves record as it was.
bool ParseIsoText(const CBCodeList& list, std::u16string_view text, CBCode& record);

// The list box line of each record: an ISO list has its start line first.
inline size_t FirstRecordLine(const CBCodeList& list) {
    return list.codeKind == wedm::handoff::kIsoKind ? 1 : 0;
}

// The record of a list box line, or null for the ISO start line or a line past the end.
CBCode* RecordOfLine(CBCodeList& list, size_t line);

// "传输时跳过" and "恢复传输" on the records of the given lines.
void SwitchLines(CBCodeList& list, const std::vector<size_t>& lines, bool on);
// "从本条开始传输": every record before the line is switched off.
void StartAtLine(CBCodeList& list, size_t line);
// "传输到本条终止": every record after the line is switched off, except the end record.
void EndAtLine(CBCodeList& list, size_t line);
// "插入暂停": a pause record before the record of the line; false when the line has none.
bool InsertPauseAt(CBCodeList& list, size_t line);

// The list's current position walked from its start point up to (not including) record.
void WalkTo(CBCodeList& list, const CBCode* record);

}  // namespace vostel
