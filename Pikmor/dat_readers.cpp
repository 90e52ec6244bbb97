// Preview of .dat drawings: Autop text records, or, when the file is no such text, the
// binary YH pair of a .CRS point file and a .DAT element file.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Pikmor/binary_fields.h"
#include "Pikmor/readers.h"
#include "Pikmor/text_file.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "wedm/dat_record.h"
#include "wedm/drawable.h"

namespace pikmor {

namespace {

namespace fs = std::filesystem;

// A YH record and the extension that follows one of more than six pairs.
constexpr std::size_t kRecordSize = 50;
constexpr std::size_t kExtensionSize = 1602;
constexpr std::size_t kPairsInRecord = 6;
// Pairs the extension holds from its second byte.
constexpr std::size_t kMaxPairs = (kExtensionSize - 2) / 4;
constexpr std::size_t kPointRecordSize = 20;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file beside `path` with the same name and the other extension, found without
// regard to case; the name as asked for when no such file is there.
fs::path Companion(const std::u16string& path, const char* extension) {
    const fs::path own(wedm::Utf16ToUtf8(path));
    fs::path wanted = own;
    wanted.replace_extension(extension);
    std::error_code error;
    if (fs::exists(wanted, error)) {
        return wanted;
    }
    const std::string name = Lower(wanted.filename().string());
    const fs::path folder = own.has_parent_path() ? own.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (Lower(it->path().filename().string()) == name) {
            return it->path();
        }
    }
    return wanted;
}

// One Autop record after its "="; a record whose values cannot all be read or drawn adds
// nothing, as opening the file leaves it out.
void AddAutopRecord(char16_t kind, std::u16string_view values, PreviewModel& model) {
    wedm::dat::RecordValues record;
    if (!wedm::dat::ReadRecordValues(kind, values, record) ||
        !wedm::AllDrawable(record.v, static_cast<std::size_t>(wedm::dat::ValueCount(kind)))) {
        return;
    }
    const double* v = record.v;
    switch (kind) {
        case u'A':
            if (record.counterClockwise) {
                AddArcByCentrePoints(model.arcs, v[0], v[1], v[2], v[3], v[4], v[5]);
            } else {
                AddArcByCentrePoints(model.arcs, v[0], v[1], v[4], v[5], v[2], v[3]);
            }
            return;
        case u'C':
            AddArcByAngles(model.arcs, v[0], v[1], v[2], 0.0, kTwoPi);
            return;
        default:
            AddLine(model.lines, v[0], v[1], v[2], v[3]);
            return;
    }
}

using binary::FloatAt;
using binary::U16At;

std::vector<CDot> ReadYhPoints(wedm::FileReader& file, const StopRequest& stop) {
    std::vector<CDot> points;
    std::uint8_t record[kPointRecordSize];
    if (!file.Seek(2)) {
        return points;
    }
    while (!stop()) {
        const std::size_t got = file.Read(record, sizeof record);
        if (got < 8) {
            break;
        }
        points.push_back({binary::PointCoordinate(FloatAt(record)),
                          binary::PointCoordinate(FloatAt(record + 4))});
        if (got < sizeof record) {
            break;
        }
    }
    return points;
}

void AddYhRecord(const std::uint8_t* record, const std::uint8_t* pairs, std::size_t pairCount,
                 const std::vector<CDot>& points, PreviewModel& model) {
    const std::uint16_t kind = U16At(record);
    double v[5];
    for (int i = 0; i < 5; ++i) {
        v[i] = FloatAt(record + 6 + 4 * i);
    }
    const bool straight = kind == 0 || (v[3] > 0 && v[4] > 0);
    // Only the values the record draws with must be drawable: a line by its own values takes
    // four, a circle three, and lines between points none (arcs between them the centre).
    const int used = pairCount > 0 ? (straight ? 0 : 2) : (straight ? 4 : 3);
    if (!wedm::AllDrawable(v, static_cast<std::size_t>(used))) {
        return;
    }
    if (pairCount == 0) {
        if (straight) {
            AddLine(model.lines, v[0], v[1], v[2], v[3]);
        } else {
            AddArcByAngles(model.arcs, v[0], v[1], v[2], 0.0, kTwoPi);
        }
        return;
    }
    for (std::size_t i = 0; i < pairCount && !points.empty(); ++i) {
        const CDot& a = points[std::min<std::size_t>(U16At(pairs + 4 * i), points.size() - 1)];
        const CDot& b = points[std::min<std::size_t>(U16At(pairs + 4 * i + 2), points.size() - 1)];
        if (!wedm::AllDrawable({a.x, a.y, b.x, b.y})) {
            continue;
        }
        if (straight) {
            AddLine(model.lines, a.x, a.y, b.x, b.y);
        } else {
            AddArcByCentrePoints(model.arcs, v[0], v[1], a.x, a.y, b.x, b.y);
        }
    }
}

}  // namespace

void ReadAutopFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    CTextFile file;
    if (!file.Open(path)) {
        return;
    }
    bool text = false;
    bool binary = false;
    while (!stop() && file.ReadLine() >= 0) {
        const std::u16string& line = file.Line();
        const char16_t kind = line.front();
        if (kind == u'P') {
            continue;
        }
        if (kind != u'A' && kind != u'C' && kind != u'L') {
            binary = true;
            break;
        }
        text = true;
        const std::size_t equals = line.find(u'=');
        if (equals != std::u16string::npos) {
            AddAutopRecord(kind, std::u16string_view(line).substr(equals + 1), model);
        }
    }
    if (binary || !text) {
        ReadYhFiles(wedm::Utf8ToUtf16(Companion(path, ".CRS").string()), model, stop);
    }
}

bool ReadYhFiles(const std::u16string& crsPath, PreviewModel& model, const StopRequest& stop) {
    wedm::FileReader crs;
    if (!crs.Open(wedm::Utf16ToUtf8(crsPath))) {
        return false;
    }
    std::vector<CDot> points;
    if (!stop()) {
        points = ReadYhPoints(crs, stop);
    }
    crs.Close();
    wedm::FileReader elements;
    if (!elements.Open(Companion(crsPath, ".DAT"))) {
        return false;
    }
    std::uint8_t record[kRecordSize + kExtensionSize];
    while (!stop()) {
        const std::size_t got = elements.Read(record, kRecordSize);
        if (got == 0) {
            break;
        }
        std::memset(record + got, 0, kRecordSize - got);
        const std::size_t n = U16At(record + 2);
        const std::uint8_t* pairs = record + 26;
        std::size_t pairCount = std::min(n, kPairsInRecord);
        if (n > kPairsInRecord) {
            // The pairs lie in the extension; the count is bounded by what it can hold
            // and by what the file has of it.
            const std::size_t extension = elements.Read(record + kRecordSize, kExtensionSize);
            pairs = record + kRecordSize + 2;
            pairCount = std::min({n, kMaxPairs, extension >= 2 ? (extension - 2) / 4 : 0});
        }
        AddYhRecord(record, pairs, pairCount, points, model);
        if (got < kRecordSize) {
            break;
        }
    }
    model.fileType = 3;
    return true;
}

}  // namespace pikmor
