#pragma once
// The main program's settings record, loaded at start-up from the settings database and read
// directly by every part of the program, and the print settings block kept beside it.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/workspace_services.h"
#include "Tessik/field_value.h"

class CAdoDatabase;

namespace jq {

class CJQTalkPane;

// Print settings, edited in place by the print-settings dialog; the layout is shared with it.
struct PRINTINFO {
    int32_t flags = 0;
    int32_t ll = 0;  // margins in millimetres
    int32_t rr = 0;
    int32_t tt = 0;
    int32_t bb = 0;
    int32_t lw = 0;  // line width in device pixels
    int32_t fs = 0;  // font size in points
    double z = 0.0;  // printed size = z x true size
    double h = 0.0;  // fixed drawing height in millimetres
};
static_assert(sizeof(PRINTINFO) == 48);

// Bits of PRINTINFO::flags.
namespace print_flags {
constexpr int32_t kLoaded = 0x0001;
constexpr int32_t kPoints = 0x0004;
constexpr int32_t kDrawing = 0x0008;
constexpr int32_t kCodeGraphics = 0x0010;
constexpr int32_t kDimensions = 0x0020;
constexpr int32_t kCodeListing = 0x0040;
constexpr int32_t kDocumentInfo = 0x0080;
constexpr int32_t kFitPage = 0x0100;
constexpr int32_t kConstructionLines = 0x0200;
constexpr int32_t kTitleBand = 0x0400;
constexpr int32_t kAllBlack = 0x0800;
constexpr int32_t kWindowPrint = 0x1000;
constexpr int32_t kFitWidth = 0x2000;
constexpr int32_t kFixedHeight = 0x4000;
}  // namespace print_flags

// Pages of the print-settings dialog, as the bits of its changed-pages byte, and the table
// each one is stored in.
namespace print_pages {
constexpr int kScale = 0x1;    // pn1
constexpr int kContent = 0x2;  // pn2
constexpr int kMargins = 0x4;  // pn3
constexpr int kOther = 0x8;    // pn4
constexpr int kAll = 0xF;
}  // namespace print_pages

// The settings tables of info.mdb, as bits of CSysSettings::loadedTables.
namespace settings_tables {
constexpr int kSt1 = 0x01;
constexpr int kSt2 = 0x02;
constexpr int kSt3 = 0x04;
constexpr int kPn1 = 0x08;
constexpr int kPn2 = 0x10;
constexpr int kPn3 = 0x20;
constexpr int kPn4 = 0x40;
constexpr int kAll = 0x7F;
}  // namespace settings_tables

// Shown when a settings page cannot be stored (read-only, locked or damaged info.mdb).
inline constexpr char16_t kSettingsNotSaved[] =
    u"设置未能保存：设置数据库 info.mdb 只读、被占用或已损坏。";

// The accepted ranges of the curve-fit precision and the chord precision.
constexpr double kCurveFitPrecisionMin = 0.001;
constexpr double kCurveFitPrecisionMax = 0.05;
constexpr double kChordPrecisionMin = 0.001;
constexpr double kChordPrecisionMax = 0.02;

class CSysSettings {
  public:
    int32_t ms = 20;         // anti-skid click moves, 0-30
    int32_t tg = 0;          // pick-box size in pixels, 2-18
    int32_t hd = 0;          // interface style 0-3
    double baseRatio = 1.0;  // 1:1 display base ratio (profile "1s1")
    double dp = 0.0;         // chord precision of arcs in code
    double cp = 0.0;         // curve-fit precision
    double mr = 0.0;         // largest arc radius in code
    double de = 0.0;         // code optimisation precision x 1000
    double mrf = 0.0;        // largest 4B compensation radius
    int32_t f = 0;           // code file format: 0 full, 1 concise
    int32_t au = 0;
    int32_t rm = 0;  // right-click quick menu enabled
    int32_t codeLineOptions[3] = {0, 0, 1};
    int32_t zeroField = 0;  // table field "0": keep BX, BY of axis-parallel lines
    int32_t p = 0;          // pause lines get no line number
    int32_t cd = 0;         // CAD break style
    int32_t offsetCorrection = 0;
    int32_t tmp = 0;     // hand code over through the temporary file
    int32_t rm1 = 0;     // opening a screen-menu sub-menu starts its first command
    std::u16string mnu;  // quick-menu letters
    std::u16string dir;  // default code folder
    std::u16string codeFileName;
    std::u16string od;  // line-number format
    int32_t modified = 0;
    int32_t showEndPoints = 1;
    int32_t copyMode = 1;
    int32_t showAxes = 1;
    int32_t shiftHeld = 0;
    int32_t ctrlHeld = 0;
    int32_t tabHeld = 0;
    CJQTalkPane* talkPane = nullptr;
    std::u16string programFolder;  // ends with '/'
    int32_t linkParameterChar = 0;
    // The print settings block beside the record, once Open has been given it.
    PRINTINFO* printBlock = nullptr;
    // settings_tables bits of the tables whose values came from the database; only those
    // are ever written back.
    int32_t loadedTables = 0;

    // Start-up: records the program folder, opens the settings database through db and loads
    // the record. 1 when both succeeded; otherwise the print flags lose their loaded bit.
    // databasePath is the writable copy, wedm::DataFilePath("info.mdb").
    int Open(CAdoDatabase& db, PRINTINFO& printInfo, const std::u16string& programFolder,
             const std::u16string& databasePath);
    // Reads st1, st2, st3, pn1 to pn4, each table on its own. A missing or empty table gets
    // its default record back; a table that still cannot be read, and a field without a value,
    // give the default record's values without being marked loaded. 1 when every table was
    // read from the database. The precisions end within their ranges whatever the file held.
    int Load(CAdoDatabase& db, PRINTINFO& printInfo);

    // Writers of the settings pages: each stores in its table's one record the values that
    // differ from those this record last read or stored there, so what another run stored
    // meanwhile in the others stays. 0, writing nothing, when the table's values were not
    // loaded from the database or it cannot be opened; 0 when a value is refused or the record
    // cannot be stored (read-only, locked, damaged file).
    int SaveGeneral(CAdoDatabase& db);       // st1
    int SaveCodeSettings(CAdoDatabase& db);  // st2; empty texts keep the stored ones
    int SaveQuickMenu(CAdoDatabase& db);     // st3; an empty string keeps the stored one

    // The code settings as the record holds them now; an unset (zero) limit or an empty
    // line-number format keeps the code's default.
    CodeSettings CodeSettingsInEffect() const;

  private:
    using Field = std::pair<const char16_t*, wedm::FieldValue>;

    void ClampPrecisions();
    // Puts the fields whose values differ from those last read or stored; every one even after
    // a refusal, so one bad value costs only its own field.
    bool PutChanged(CAdoDatabase& db, const std::vector<Field>& fields) const;
    // Puts the changed fields, stores the record in edit mode and closes the set; once
    // stored, the fields are what the table holds as far as this record knows.
    int StoreChanged(CAdoDatabase& db, const std::vector<Field>& fields);
    void Remember(const std::vector<Field>& fields);
    // The fields of st1, st2 and st3 as the record holds them now.
    std::vector<Field> GeneralFields() const;
    std::vector<Field> CodeFields() const;
    std::vector<Field> QuickMenuFields() const;

    // The st1 to st3 values as this record last read or stored them, by field name.
    std::map<std::u16string, wedm::FieldValue> stored_;
};

// Stores the print settings of the given pages (print_pages bits) in pn1 to pn4, in that
// order, each value only where it differs from `before` (the block as the page opened with it),
// so what another run stored meanwhile stays; a table that cannot be opened ends the writing
// with 0. A page whose table is not among loadedTables (settings_tables bits) is not written
// and makes the result 0.
int SavePrintInfo(CAdoDatabase& db, const PRINTINFO& printInfo, const PRINTINFO& before, int pages,
                  int loadedTables);

}  // namespace jq
