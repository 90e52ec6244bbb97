#pragma once
// The job's machining code: one CBCode per 3B/4B code line, held by the one CBCodeList of
// the main view together with the generation options and the working wire paths. Records
// are appended at the end and removed from the end; every record starts where the one
// before it ended, so rounding to the micrometre grid never accumulates.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JQ/code/arrow.h"
#include "JQ/code/track.h"
#include "JQ/code/track_list.h"
#include "JQ/model/workspace_services.h"
#include "wedm/code_record.h"
#include "wedm/operation_control.h"

namespace wedm::code3b {
enum class Cut;
}

namespace jq {

class CBCode : public wedm::CodeRecord {};

// Marks at the end of a full-format code file line beside the lead mark "/J": the pause opens a
// generation step (Z 1); the directed 4B value is the negated 4B value.
inline constexpr char16_t kStepPauseMark[] = u"  /S";
inline constexpr char16_t kReversedDirectionMark[] = u"  /-";

// Result codes of generation and rotation.
namespace code_result {
inline constexpr int kOk = 0;
inline constexpr int kBadOffset = 1;     // the compensation value cannot be used
inline constexpr int kOffsetFailed = 2;  // the compensated path could not be built
inline constexpr int kOffsetBroken = 3;  // the compensated path breaks at a point
inline constexpr int kBroken = 9;        // the contour is broken at a point
inline constexpr int kStopped = 100;
inline constexpr int kEmptyPath = 101;
inline constexpr int kStepMade = 1000;
}  // namespace code_result

class JunctionIndex;

// What reading a code file found besides its records.
struct CodeFileReport {
    // The damaged lines named in the report at most.
    static constexpr std::size_t kLinesNamed = 5;

    // Not empty: why the file was not read (too large for the memory left, a read error); the
    // code list stays empty.
    std::u16string refusal;
    // Damaged lines (of no form a code line takes, with a piece of code in them), none of it
    // taken: how many, and the first of them by line number (from 1) and text.
    std::size_t damaged = 0;
    std::vector<std::pair<std::size_t, std::u16string>> firstDamaged;
};

// The damaged lines of a report as the load command tells them, ending in its question.
std::u16string DamagedLinesText(const CodeFileReport& report);

class CBCodeList {
  public:
    using Position = std::list<CBCode>::iterator;
    using ConstPosition = std::list<CBCode>::const_iterator;

    CBCodeList();
    ~CBCodeList();
    CBCodeList(const CBCodeList&) = delete;
    CBCodeList& operator=(const CBCodeList&) = delete;

    // ---- records ----

    // Appends a decoded record; null (after "未知错误009") when it is no valid record.
    CBCode* AddCode(std::int32_t bx, std::int32_t by, std::int32_t bj, char16_t g, std::int32_t z);
    CBCode* AddCodeWith4B(std::int32_t bx, std::int32_t by, std::int32_t bj, std::int32_t r,
                          char16_t g, std::int32_t z);
    CBCode* AddPause(std::int32_t z) { return AddCode(0, 0, 0, u'D', z); }
    // The geometry of a line or arc record by the one decoding every reader of code shares, or
    // why the record cannot be cut as written.
    static wedm::code3b::Cut Decode(CBCode& record);
    void ClearCode();
    void ClearPaths();
    void DropCompensation();
    void DropLastStep();

    // ---- encoding ----

    CBCode* AddLineCode(const TrackGeometry& element);
    CBCode* AddLineTo(double x, double y, int lead);
    // With `exactEnd` the record should end on the grid point of the element's travel end (the
    // point a closed contour comes back to): the search looks further for such a record and
    // takes it unless it strays farther from the arc than the best record and a closing line
    // would; the caller closes any gap left.
    CBCode* AddArcCode(TrackGeometry& element, bool exactEnd = false);
    CBCode* AddChordCode(const TrackGeometry& element);
    void PrepareArc(const TrackGeometry& element);
    std::int32_t ArcKind(char kind, std::int32_t& bx, std::int32_t& by) const;
    // `only`, when given, is the one end candidate (x, y) tried instead of the search's.
    int FitArcCount(std::int32_t bx, std::int32_t by, std::int32_t& bj, char16_t& g,
                    const long long* only = nullptr);

    // ---- generation ----

    int BuildCodeFromPath();
    void Assign4BValues(int last);
    std::int32_t Compensation4B(const CBCode& record, double a, double b) const;
    static double JunctionAngle(const CBCode& p, const CBCode& q);

    // ---- mirrored, rotated and repeated machining ----

    void MirrorCode(double x, double y, double angle);
    // 0 done; on a stop the copies made so far stay and the result is 1000 when a line or
    // arc had already been copied, else 0.
    int RotateCode(int n, double angle, double cx, double cy);
    void RepeatCodeAt(double x, double y, ConstPosition last);

    // ---- measures ----

    void GetCodeExtents(int init, double& minX, double& minY, double& maxX, double& maxY) const;
    int GetCutLength(double minLen, int keepLead);
    int FormatCodeLineNumber(std::u16string& buffer, int numbered, const CBCode& record,
                             int& counter) const;

    // ---- code files ----

    // 1 written; 0 when the file could not be written (an old file stays as it was).
    int WriteCodeFile(const std::u16string& path);
    // Replaces the records by those of a .3b/.4b file; a full-format file gives back its
    // header's corner radius and offset and the marks of its lines as well. The report says what
    // was not read; lines that hold a record that cannot be read whole are not taken.
    CodeFileReport ReadCodeFile(const std::u16string& path);
    // The load command's answer "yes" to dropping the old code: code, options and start
    // point back to their empty state.
    void DropCodeForLoad();
    // The load command with a chosen file: paths cleared, code read from the origin.
    CodeFileReport LoadCodeFile(const std::u16string& path);

    // ---- data ----

    std::list<CBCode> records;

    std::uint8_t CodeType = 0;
    std::int32_t StartSide = 0;
    std::int32_t PauseBeforeClose = 0;
    std::int32_t ContinueBuild = 0;
    std::int32_t Complex = 0;
    double CornerRadius = 0.0;
    double Offset = 0.0;
    double OffsetSide = 1.0;
    double OverCut = 0.0;
    double PauseLength = 0.0;
    double EffLen = 0.0;
    double SizeX = 0.0;
    double SizeY = 0.0;
    double LeadLen = 0.0;
    std::int32_t ContourCount = 0;
    TrackPoint StartPt;
    TrackPoint CurPt;
    TrackPoint EndOffset;
    CTrack WorkArc;
    std::int32_t RecordCount = 0;
    std::int32_t GenStatus = 0;
    CArrowList Arrows;
    CArrow RefArrow;
    CTrackList Path;
    CTrackList WorkPath;
    std::int32_t NeedsClosure = 0;
    std::int32_t PathShown = 0;
    std::int32_t Changed = 0;
    std::int32_t SideSign = 1;
    double FitDx = 0.0;
    double FitDy = 0.0;
    Position ContourFirst;  // records.end(): none
    Position ContourLast;
    char AxisHint = 0;
    double BestScore = 0.0;

    // The code settings in effect: the program's settings record, read at each use.
    static CodeSettings Settings() { return Workspace().CurrentCodeSettings(); }
    // Stop (Esc, right button, quit) and progress of generation and rotation.
    wedm::OperationControl control;
    // Path of the code file last saved or loaded.
    std::u16string CodeFileName;
    // Set while a contour is traced: the drawing's elements by place, for CollectArrows.
    const JunctionIndex* junctionIndex = nullptr;

    // Shown by the message line every 17 records.
    static std::u16string ProgressText(std::int32_t count);

  private:
    // ReadCodeFile's reading, which memory running out may end.
    CodeFileReport ReadCodeText(const std::u16string& path);
    CBCode* CopyArc(const CBCode& source, TrackPoint start, TrackPoint end, TrackPoint centre,
                    char kind);
    // Appends a decoded record and moves the code point to its end.
    CBCode* Append(const CBCode& decoded);
    // The move of the arc record (bx, by, bj, g, z) in micrometres; false when it decodes not.
    bool DecodedArcMove(std::int32_t bx, std::int32_t by, std::int32_t bj, char16_t g,
                        std::int32_t z, long long& moveX, long long& moveY) const;
    // How far, at most, the arc of a record whose start relative to its centre is (bx, by)
    // strays from the wanted arc of WorkArc (micrometres): its centre's distance from the
    // wanted one and its radius's difference from the wanted one.
    double ArcDeviation(std::int32_t bx, std::int32_t by) const;
};

// The line-number format: the one rule of the settings page and of the code file writer.
inline constexpr std::size_t kMaxLineNumberFormat = 19;
enum class LineNumberFormatCheck {
    kUsable,
    // Longer than the setting holds.
    kTooLong,
    // Not printable text around exactly one integer conversion with flags and a width
    // (wedm::FormatRules::lineNumberOnly; "%%" prints a percent sign), or text the code page
    // of the file cannot hold.
    kNoNumberFormat,
    // Some number it makes would be taken for part of the record after it: the code file could
    // not be read back.
    kReadsAsCode,
};
LineNumberFormatCheck CheckLineNumberFormat(std::u16string_view format);
// The line-number prefix the format makes of the counter, with its blank: the default format's
// when the format is not usable by CheckLineNumberFormat.
std::u16string LineNumberText(std::u16string_view format, int counter);

// File dialog filters of the save and load commands.
std::u16string CodeSaveFilter(std::uint8_t codeType);
inline constexpr std::u16string_view kCodeLoadFilter = u"线切割加工代码(*.3b;*.4b)|*.3b;*.4b||";

// Quadrant digit of a vector (1-4), 0 for the zero vector.
int QuadrantOf(double x, double y);
// Half away from zero, then truncation.
double RoundHalfAway(double v);

}  // namespace jq
