// Autop/YH drawings: the text form (numbered P, L, C and A records, read and
// written), the binary pair of a .CRS point file and a binary .DAT element
// file (read), and the export of the drawing's points in the text form.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/text_file.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "wedm/dat_record.h"
#include "wedm/lodrin.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

namespace fs = std::filesystem;
using namespace import_support;

// ---- text records ----

template <typename... Values>
std::u16string FormatLine(const char* format, Values... values) {
    return wedm::NumberText16(format, values...);
}

bool WriteLine(const std::u16string& line) {
    return WriteTxtFile(line.c_str()) != 0;
}

// The list's shown elements from the newest to the oldest, numbered from 1.
template <class List, class Format>
bool WriteRecords(const List& list, Format format) {
    bool ok = true;
    int number = 1;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!(*it)->hidden) {
            ok = WriteLine(format(**it, number++)) && ok;
        }
    }
    return ok;
}

// One record line of the text form (kind A, C, L or P); false, adding nothing, when its values
// cannot all be read or cannot be drawn.
bool AddTextRecord(CLayer& layer, char16_t kind, std::u16string_view values, std::int32_t step) {
    wedm::dat::RecordValues record;
    if (!wedm::dat::ReadRecordValues(kind, values, record)) {
        return false;
    }
    const double* v = record.v;
    if (!AllUsable(v, static_cast<std::size_t>(wedm::dat::ValueCount(kind)))) {
        return false;
    }
    switch (kind) {
        case u'L':
            NewLine(step, v[2], v[3], layer.lines, v[0], v[1]);
            break;
        case u'C':
            NewArcByAngles(step, v[2], 0.0, kTwoPi, layer.arcs, v[0], v[1]);
            break;
        case u'A':
            if (record.counterClockwise) {
                NewArcByPoints(step, v[2], v[3], v[4], v[5], layer.arcs, v[0], v[1]);
            } else {
                NewArcByPoints(step, v[4], v[5], v[2], v[3], layer.arcs, v[0], v[1]);
            }
            break;
        default:
            NewDot(layer.dots, SnapNearZero(v[0]), SnapNearZero(v[1]), step);
            break;
    }
    return true;
}

// ---- binary pair ----

constexpr std::int64_t kCrsFirstPoint = 2;
constexpr std::size_t kCrsPointSize = 20;
constexpr std::size_t kRecordHeadSize = 6;
constexpr std::size_t kRecordValuesSize = 20;
constexpr std::int64_t kShortRecordSize = 50;
constexpr std::int64_t kShortPairsAt = 26;
constexpr std::int64_t kLongRecordSize = 1652;
constexpr std::int64_t kLongPairsAt = 52;
constexpr std::uint16_t kShortRecordPairs = 6;

struct Point {
    double x;
    double y;
};

// The file of the same name with another extension, found without regard to
// case in its folder; the name as built when there is none.
fs::path Companion(const std::u16string& path, const char* extension) {
    const fs::path given = FsPath(path);
    fs::path folder = given.parent_path();
    const std::string name = given.stem().string() + extension;
    if (auto found = wedm::FindFileNoCase(folder.empty() ? fs::path(".") : folder, name)) {
        return folder.empty() ? fs::path(found->filename()) : *found;
    }
    return folder / name;
}

std::vector<Point> ReadCrsPoints(wedm::FileReader& in) {
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, in.Size() / kCrsPointSize)));
    in.Seek(kCrsFirstPoint);
    std::uint8_t record[kCrsPointSize];
    while (in.ReadExact(record, sizeof record)) {
        points.push_back(
            {SnapNearZero(GetFloat32Le(record)), SnapNearZero(GetFloat32Le(record + 4))});
    }
    return points;
}

struct ElementRecord {
    std::uint16_t type;
    std::uint16_t count;
    double x, y, a, b, angle;

    bool Straight() const { return type == 0 || (b > 0.0 && angle > 0.0); }
};

// The elements of the record's point pairs; how many of them hold numbers that cannot be
// drawn.
std::size_t AddPairs(CLayer& layer, wedm::FileReader& in, const ElementRecord& record,
                     const std::vector<Point>& points, std::int32_t step) {
    if (points.empty()) {
        return 0;
    }
    const bool straight = record.Straight();
    // Lines join the points alone: only the round kind turns about the centre.
    const bool centreUsable = straight || (Usable(record.x) && Usable(record.y));
    std::size_t undrawable = 0;
    std::uint8_t pair[4];
    for (std::uint16_t i = 0; i < record.count && in.ReadExact(pair, sizeof pair); ++i) {
        const Point& p = points[std::min<std::size_t>(GetU16Le(pair), points.size() - 1)];
        const Point& q = points[std::min<std::size_t>(GetU16Le(pair + 2), points.size() - 1)];
        if (!centreUsable || !Usable(p.x) || !Usable(p.y) || !Usable(q.x) || !Usable(q.y)) {
            ++undrawable;
        } else if (straight) {
            NewLine(step, q.x, q.y, layer.lines, p.x, p.y);
        } else {
            NewArcByPoints(step, p.x, p.y, q.x, q.y, layer.arcs, record.x, record.y);
        }
    }
    return undrawable;
}

// The record's elements; how many of them hold numbers that cannot be drawn.
std::size_t AddElementRecord(CLayer& layer, wedm::FileReader& in, const ElementRecord& record,
                             const std::vector<Point>& points, std::int32_t step) {
    if (record.count > 0) {
        return AddPairs(layer, in, record, points, step);
    }
    const bool straight = record.Straight();
    if (!Usable(record.x) || !Usable(record.y) || !Usable(record.a) ||
        (straight && !Usable(record.b))) {
        return 1;
    }
    if (straight) {
        NewLine(step, record.a, record.b, layer.lines, record.x, record.y);
    } else {
        NewCircle(step, record.a, layer.circles, record.x, record.y);
    }
    return 0;
}

std::size_t ReadElementRecords(CLayer& layer, wedm::FileReader& in,
                               const std::vector<Point>& points, std::int32_t step) {
    std::uint8_t head[kRecordHeadSize];
    std::uint8_t values[kRecordValuesSize];
    std::int64_t start = 0;
    std::size_t undrawable = 0;
    while (in.ReadExact(head, sizeof head) && in.ReadExact(values, sizeof values)) {
        ElementRecord record{GetU16Le(head),           GetU16Le(head + 2),
                             GetFloat32Le(values),     GetFloat32Le(values + 4),
                             GetFloat32Le(values + 8), GetFloat32Le(values + 12),
                             GetFloat32Le(values + 16)};
        const bool isShort = record.count <= kShortRecordPairs;
        const std::int64_t pairsAt = isShort ? kShortPairsAt : kLongPairsAt;
        const std::int64_t size = isShort ? kShortRecordSize : kLongRecordSize;
        // The record's size bounds its pairs, whatever the count says.
        record.count =
            static_cast<std::uint16_t>(std::min<std::int64_t>(record.count, (size - pairsAt) / 4));
        in.Seek(start + pairsAt);
        undrawable += AddElementRecord(layer, in, record, points, step);
        start += size;
        in.Seek(start);
    }
    return undrawable;
}

// The binary pair of the point file and the element file; 0 when either cannot be opened.
// The elements left out for numbers that cannot be drawn are counted into `undrawable`.
int ReadBinaryPair(CLayer& layer, const std::u16string& crsPath, std::int32_t step,
                   std::u16string* why, std::size_t& undrawable) {
    SetWhy(why, u"");
    wedm::FileReader crs;
    if (!crs.Open(FsPath(crsPath))) {
        SetWhy(why, kCannotOpen);
        return 0;
    }
    const std::vector<Point> points = ReadCrsPoints(crs);
    crs.Close();
    wedm::FileReader elements;
    if (!elements.Open(Companion(crsPath, ".DAT"))) {
        SetWhy(why, kCannotOpen);
        return 0;
    }
    undrawable += ReadElementRecords(layer, elements, points, step);
    return 1;
}

}  // namespace

int CLayerList::WriteDatFile(const std::u16string& path) {
    if (!OpenTxtFile(path.c_str())) {
        return 0;
    }
    bool ok = true;
    for (const auto& layer : *this) {
        ok = WriteRecords(layer->lines,
                          [](const CLine& l, int number) {
                              return FormatLine("L %3d=%10.5lf,%10.5lf,%10.5lf,%10.5lf", number,
                                                l.x1, l.y1, l.x2, l.y2);
                          }) &&
             ok;
        ok = WriteRecords(layer->circles,
                          [](const CCircle& c, int number) {
                              return FormatLine("C %3d=%10.5lf,%10.5lf,%10.5lf", number, c.cx, c.cy,
                                                c.r);
                          }) &&
             ok;
        ok = WriteRecords(layer->arcs,
                          [](const CArc& a, int number) {
                              return FormatLine("A %3d=%10.5f,%10.5f,%10.5f,%10.5f,%10.5f,%10.5f,N",
                                                number, a.cx, a.cy, a.x1, a.y1, a.x2, a.y2);
                          }) &&
             ok;
    }
    // A write that failed makes the close keep the old file; that is no save.
    return CloseTxtFile() != 0 && ok ? 1 : 0;
}

int CLayerList::ExportIsolatedPoints(const std::u16string& path) {
    if (!OpenTxtFile(path.c_str())) {
        return 0;
    }
    bool ok = WriteLine(u"P   0=   0.00000,   0.00000");
    for (const auto& layer : *this) {
        ok = WriteRecords(layer->dots,
                          [](const CDot& d, int number) {
                              return FormatLine("P %3d=%10.5lf,%10.5lf", number, d.x, d.y);
                          }) &&
             ok;
    }
    return CloseTxtFile() != 0 && ok ? 1 : 0;
}

int CLayer::ReadDatFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    SetWhy(why, u"");
    CTextFile file;
    if (!file.Open(FsPath(path), CTextFile::modeRead)) {
        SetWhy(why, kCannotOpen);
        return 0;
    }
    std::u16string line;
    bool textRecords = true;
    bool anyLine = false;
    bool recordsRead = false;
    std::size_t undrawable = 0;
    while (file.ReadString(line)) {
        anyLine = true;
        const char16_t kind = line[0];
        if (kind != u'A' && kind != u'C' && kind != u'L' && kind != u'P') {
            textRecords = false;
            break;
        }
        recordsRead = true;
        // A record line without "=" holds no values.
        const std::size_t equals = line.find(u'=');
        if (equals != std::u16string::npos &&
            !AddTextRecord(*this, kind, std::u16string_view(line).substr(equals + 1), step)) {
            ++undrawable;
        }
    }
    if (textRecords && anyLine) {
        TellElementsLeftOut(undrawable);
        return 1;
    }
    file.Close();
    if (ReadBinaryPair(*this, wedm::Utf8ToUtf16(Companion(path, ".CRS").string()), step, why,
                       undrawable) == 0) {
        // A text drawing that ends in a line of another kind, without a point file
        // beside it, is the records read before that line.
        if (!recordsRead) {
            return 0;
        }
        SetWhy(why, u"");
    }
    TellElementsLeftOut(undrawable);
    return 1;
}

int CLayer::ReadCrsFile(const std::u16string& crsPath, std::int32_t step, std::u16string* why) {
    std::size_t undrawable = 0;
    const int read = ReadBinaryPair(*this, crsPath, step, why, undrawable);
    TellElementsLeftOut(undrawable);
    return read;
}

}  // namespace jq
