/*
 * Loads the ISO settings from the current record of the table "iso", on top of the defaults. A
 * format text is kept only when the checked formatter accepts it with the argument list that slot
 * is given, for example two doubles for a line or nine integers for the multi-cut text. Plain
 * texts are kept as read. ApplyIsoSettings then copies the result into a code list.
 */
#include "Vostel/iso_settings.h"

#include <vector>

#include "Tessik/ado_database.h"
#include "wedm/checked_format.h"

namespace vostel {
namespace {

constexpr char16_t kTable[] = u"iso";

// A format slot and the values it is always given.
struct FormatSlot {
    const char16_t* field;
    std::u16string IsoTexts::*text;
    int doubles;
    int integers;
};

constexpr FormatSlot kFormats[] = {
    {u"sl", &IsoTexts::startLine, 2, 0}, {u"g1", &IsoTexts::line, 2, 0},
    {u"g2", &IsoTexts::clockwise, 4, 0}, {u"g3", &IsoTexts::counterClockwise, 4, 0},
    {u"rf", &IsoTexts::multiCut, 0, 9},  {u"dh", &IsoTexts::dateHeader, 0, 6},
};

// Plain texts, sent as they stand.
struct TextSlot {
    const char16_t* field;
    std::u16string IsoTexts::*text;
};

constexpr TextSlot kTexts[] = {
    {u"ps", &IsoTexts::pause},   {u"ed", &IsoTexts::end},      {u"m1", &IsoTexts::marker1},
    {u"m2", &IsoTexts::marker2}, {u"jl", &IsoTexts::jumpLine},
};

// A trial run with zero values, the doubles first and then the integers.
bool Accepted(const std::u16string& format, const FormatSlot& slot) {
    std::vector<wedm::FormatArg> args(static_cast<size_t>(slot.doubles),
                                      wedm::FormatArg::Double(0));
    args.resize(args.size() + static_cast<size_t>(slot.integers), wedm::FormatArg::Int(0));
    std::u16string out;
    return wedm::FormatChecked(format, args, out);
}

}  // namespace

IsoSettings DefaultIsoSettings() {
    IsoSettings s;
    IsoTexts& t = s.texts;
    t.startLine = u"G92 X%lf Y%lf";
    t.line = u"G01 X%lf Y%lf";
    t.clockwise = u"G02 X%lf Y%lf I%lf J%lf";
    t.counterClockwise = u"G03 X%lf Y%lf I%lf J%lf";
    t.pause = u"M00";
    t.end = u"M02";
    t.multiCut = u"(R%d)";
    t.dateHeader = u"(%04d-%02d-%02d %02d:%02d:%02d)";
    t.jumpLine = u"G00";
    return s;
}

IsoSettings ReadIsoSettings(CAdoDatabase& db) {
    IsoSettings s = DefaultIsoSettings();
    // An empty table leaves its set open for adding; nothing is read from it.
    if (!db.OpenSet(kTable)) {
        db.CloseSet();
        return s;
    }
    const auto flag = [&db](const char16_t* field, int& value) {
        const wedm::FieldValue v = db.GetCollect(field);
        if (!v.IsNull())
            value = v.ToBool() ? 1 : 0;
    };
    const wedm::FieldValue mode = db.GetCollect(u"cm");
    // Only 0 to 2 is taken; any other mode keeps the default.
    if (!mode.IsNull() && mode.ToLong() >= 0 && mode.ToLong() <= 2)
        s.coordinateMode = mode.ToLong();
    flag(u"nw", s.numbered);
    flag(u"inc", s.incremental);
    flag(u"fl", s.floatValues);
    for (const FormatSlot& slot : kFormats) {
        const wedm::FieldValue v = db.GetCollect(slot.field);
        // A null or non-text field, or a refused format, keeps the default.
        if (v.IsText() && Accepted(v.ToText(), slot))
            s.texts.*slot.text = v.ToText();
    }
    for (const TextSlot& slot : kTexts) {
        const wedm::FieldValue v = db.GetCollect(slot.field);
        if (v.IsText())
            s.texts.*slot.text = v.ToText();
    }
    db.CloseSet();
    return s;
}

// MarkPauseFrames reads the marker texts during LoadBlock, so these settings must be applied
// before the block is loaded for markers to appear.
void ApplyIsoSettings(const IsoSettings& settings, CBCodeList& list) {
    list.isoCoordinateMode = settings.coordinateMode;
    list.isoNumbered = settings.numbered;
    list.isoIncremental = settings.incremental;
    list.isoFloat = settings.floatValues;
    list.iso = settings.texts;
}

}  // namespace vostel
