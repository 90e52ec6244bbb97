#include "JQ/settings/sys_settings.h"

#include <cmath>
#include <initializer_list>

#include "Tessik/ado_database.h"

namespace jq {

namespace {

using wedm::FieldValue;

struct FlagField {
    const char16_t* field;
    int32_t mask;
};

constexpr FlagField kScaleFlags[] = {
    {u"sh", print_flags::kFixedHeight},
    {u"a", print_flags::kFitWidth},
    {u"f", print_flags::kFitPage},
};
constexpr FlagField kContentFlags[] = {
    {u"d", print_flags::kDrawing},           {u"t", print_flags::kCodeGraphics},
    {u"c", print_flags::kCodeListing},       {u"m", print_flags::kDimensions},
    {u"r", print_flags::kConstructionLines}, {u"p", print_flags::kPoints},
    {u"l", print_flags::kTitleBand},         {u"i", print_flags::kDocumentInfo},
};
constexpr FlagField kOtherFlags[] = {{u"b", print_flags::kAllBlack}};

int32_t ReadLong(CAdoDatabase& db, const char16_t* field) {
    return db.GetCollect(field).ToLong();
}
double ReadDouble(CAdoDatabase& db, const char16_t* field) {
    return db.GetCollect(field).ToDouble();
}
int32_t ReadFlag(CAdoDatabase& db, const char16_t* field) {
    return db.GetCollect(field).ToBool() ? 1 : 0;
}

template <size_t N>
void ReadFlags(CAdoDatabase& db, const FlagField (&fields)[N], int32_t& flags) {
    for (const FlagField& f : fields) {
        flags = ReadFlag(db, f.field) ? (flags | f.mask) : (flags & ~f.mask);
    }
}

template <size_t N>
bool PutFlags(CAdoDatabase& db, const FlagField (&fields)[N], int32_t flags) {
    bool ok = true;
    for (const FlagField& f : fields) {
        ok = db.PutCollect(f.field, uint8_t((flags & f.mask) ? 255 : 0)) && ok;
    }
    return ok;
}

uint8_t Byte(int32_t flag) {
    return flag ? 1 : 0;
}

struct Put {
    const char16_t* field;
    FieldValue value;
};

// Puts every value even after a refusal, so one bad value costs only its own field.
bool PutAll(CAdoDatabase& db, std::initializer_list<Put> puts) {
    bool ok = true;
    for (const Put& put : puts) {
        ok = db.PutCollect(put.field, put.value) && ok;
    }
    return ok;
}

// A precision outside its range, or no number at all, is brought to the nearest end.
double Clamp(double value, double low, double high) {
    if (!(value >= low)) {
        return low;
    }
    return value > high ? high : value;
}

// Stores the record in edit mode and closes the set; ok carries the puts' results.
int Finish(CAdoDatabase& db, bool ok) {
    const int updated = db.Update();
    db.CloseSet();
    return ok && updated ? 1 : 0;
}

}  // namespace

int CSysSettings::Open(CAdoDatabase& db, PRINTINFO& printInfo, const std::u16string& folder,
                       const std::u16string& databasePath) {
    programFolder = folder;
    printBlock = &printInfo;
    if (!programFolder.empty() && programFolder.back() != u'/') {
        programFolder.push_back(u'/');
    }
    linkParameterChar = 0x30;
    const int opened = db.Open(databasePath.c_str(), u"");
    const int loaded = opened ? Load(db, printInfo) : 0;
    if (!opened) {
        ClampPrecisions();
    }
    if (opened && loaded) {
        return 1;
    }
    printInfo.flags &= ~print_flags::kLoaded;
    return 0;
}

int CSysSettings::Load(CAdoDatabase& db, PRINTINFO& printInfo) {
    struct Clamper {
        CSysSettings& settings;
        ~Clamper() { settings.ClampPrecisions(); }
    } clamper{*this};

    if (!db.OpenSet(u"st1")) {
        return 0;
    }
    tg = ReadLong(db, u"tg");
    ms = ReadLong(db, u"ms");
    hd = ReadLong(db, u"hd");
    cp = ReadDouble(db, u"cp");
    cd = ReadFlag(db, u"cd");
    rm1 = ReadFlag(db, u"rm1");
    au = 0;

    if (!db.OpenSet(u"st2")) {
        return 0;
    }
    dir = db.GetCollectString(u"dir");
    mr = ReadDouble(db, u"mr");
    mrf = ReadDouble(db, u"mrf");
    dp = ReadDouble(db, u"dp");
    de = ReadDouble(db, u"de");
    f = ReadLong(db, u"f");
    od = db.GetCollectString(u"od");
    zeroField = ReadFlag(db, u"0");
    p = ReadFlag(db, u"p");
    tmp = ReadFlag(db, u"tmp");

    if (!db.OpenSet(u"st3")) {
        return 0;
    }
    rm = ReadFlag(db, u"rm");
    mnu = db.GetCollectString(u"mnu");
    printInfo.flags |= print_flags::kLoaded;

    if (!db.OpenSet(u"pn1")) {
        return 0;
    }
    printInfo.z = ReadDouble(db, u"z");
    printInfo.h = ReadDouble(db, u"h");
    ReadFlags(db, kScaleFlags, printInfo.flags);

    if (!db.OpenSet(u"pn2")) {
        return 0;
    }
    ReadFlags(db, kContentFlags, printInfo.flags);

    if (!db.OpenSet(u"pn3")) {
        return 0;
    }
    printInfo.ll = ReadLong(db, u"ll");
    printInfo.rr = ReadLong(db, u"rr");
    printInfo.tt = ReadLong(db, u"tt");
    printInfo.bb = ReadLong(db, u"bb");

    if (!db.OpenSet(u"pn4")) {
        return 0;
    }
    printInfo.lw = ReadLong(db, u"lw");
    printInfo.fs = ReadLong(db, u"fs");
    ReadFlags(db, kOtherFlags, printInfo.flags);
    return 1;
}

void CSysSettings::ClampPrecisions() {
    cp = Clamp(cp, kCurveFitPrecisionMin, kCurveFitPrecisionMax);
    dp = Clamp(dp, kChordPrecisionMin, kChordPrecisionMax);
}

int CSysSettings::SaveGeneral(CAdoDatabase& db) const {
    if (!db.OpenSet(u"st1")) {
        return 0;
    }
    return Finish(db, PutAll(db, {{u"tg", tg},
                                  {u"ms", ms},
                                  {u"hd", hd},
                                  {u"cp", cp},
                                  {u"cd", Byte(cd)},
                                  {u"rm1", Byte(rm1)},
                                  {u"au", Byte(au)}}));
}

int CSysSettings::SaveCodeSettings(CAdoDatabase& db) const {
    if (!db.OpenSet(u"st2")) {
        return 0;
    }
    bool ok = PutAll(db, {{u"mr", mr},
                          {u"mrf", mrf},
                          {u"dp", dp},
                          {u"de", de},
                          {u"f", f},
                          {u"0", Byte(zeroField)},
                          {u"tmp", Byte(tmp)}});
    if (!od.empty()) {
        ok = db.PutCollect(u"od", od) && ok;
    }
    if (!dir.empty()) {
        ok = db.PutCollect(u"dir", dir) && ok;
    }
    return Finish(db, ok);
}

int CSysSettings::SaveQuickMenu(CAdoDatabase& db) const {
    if (!db.OpenSet(u"st3")) {
        return 0;
    }
    bool ok = db.PutCollect(u"rm", Byte(rm));
    if (!mnu.empty()) {
        ok = db.PutCollect(u"mnu", mnu) && ok;
    }
    return Finish(db, ok);
}

int SavePrintInfo(CAdoDatabase& db, const PRINTINFO& printInfo, int pages) {
    const int32_t flags = printInfo.flags;
    bool ok = true;
    if (pages & print_pages::kScale) {
        if (!db.OpenSet(u"pn1")) {
            return 0;
        }
        const bool put = PutAll(db, {{u"z", printInfo.z}, {u"h", printInfo.h}});
        ok = Finish(db, PutFlags(db, kScaleFlags, flags) && put) && ok;
    }
    if (pages & print_pages::kContent) {
        if (!db.OpenSet(u"pn2")) {
            return 0;
        }
        ok = Finish(db, PutFlags(db, kContentFlags, flags)) && ok;
    }
    if (pages & print_pages::kMargins) {
        if (!db.OpenSet(u"pn3")) {
            return 0;
        }
        ok = Finish(db, PutAll(db, {{u"ll", printInfo.ll},
                                    {u"rr", printInfo.rr},
                                    {u"tt", printInfo.tt},
                                    {u"bb", printInfo.bb}})) &&
             ok;
    }
    if (pages & print_pages::kOther) {
        if (!db.OpenSet(u"pn4")) {
            return 0;
        }
        const bool put = PutAll(db, {{u"lw", printInfo.lw}, {u"fs", printInfo.fs}});
        ok = Finish(db, PutFlags(db, kOtherFlags, flags) && put) && ok;
    }
    return ok ? 1 : 0;
}

}  // namespace jq
