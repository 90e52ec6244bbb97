// The native drawing file (.jq): written in the newest version through
// Lodrin's bookmarks, read in every version ever written.

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "wedm/lodrin.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

constexpr char16_t kUnknownVersion[] = u"无法识别的JQ高版本文件格式,请改用更高版本的JQ再尝试打开!";
constexpr char16_t kCannotOpen[] = u"无法打开文件！";
constexpr char16_t kDamaged[] = u"文件已损坏，只读入了损坏处之前的内容！";

constexpr char kNewestTag[8] = {'*', '.', 'J', 'Q', '3', '3', '3', '\0'};
constexpr std::size_t kReservedBlockSize = 28;

// ---- writing ----

class SectionBuffer {
  public:
    void Int(std::int32_t value) { Raw(&value, sizeof value); }
    void Double(double value) { Raw(&value, sizeof value); }
    void Raw(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), bytes, bytes + size);
    }
    std::size_t Size() const { return bytes_.size(); }
    // Hands the bytes to Lodrin; false when it refused them.
    bool Flush() {
        const bool ok = bytes_.empty() ||
                        WriteStdFile(bytes_.data(), static_cast<std::uint32_t>(bytes_.size())) != 0;
        bytes_.clear();
        return ok;
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

template <class T, class Record>
bool WriteVisible(const OwningList<T>& list, SectionBuffer& out, Record record) {
    for (const auto& element : list) {
        if (element->hidden) {
            continue;
        }
        record(*element, out);
        if (out.Size() >= (1u << 20) && !out.Flush()) {
            return false;
        }
    }
    return out.Flush();
}

bool WriteMarks(const CMarkList& marks) {
    SectionBuffer out;
    for (const auto& mark : marks) {
        if (mark->hidden) {
            continue;
        }
        out.Int(mark->kind);
        for (int index : {0, 1, 6, 2, 3, 4, 5, 7, 8}) {
            out.Double(mark->value[index]);
        }
        out.Int(static_cast<std::int32_t>(2 * mark->text.size() + 2));
        if (!out.Flush() || WriteStdText(mark->text.c_str()) == 0) {
            return false;
        }
    }
    return true;
}

bool WriteLayer(const CLayer& layer) {
    SectionBuffer out;
    bool ok = BookMark(0) && WriteStdText(layer.name.c_str()) && BookMark(1);
    out.Int(layer.on);
    out.Int(layer.penWidth);
    out.Int(layer.colour);
    out.Double(layer.correction);
    ok = ok && out.Flush() && BookMark(0);
    ok = ok && WriteVisible(layer.dots, out, [](const CDot& d, SectionBuffer& o) {
             o.Double(d.x);
             o.Double(d.y);
         });
    ok = ok && BookMark(2) && WriteVisible(layer.lines, out, [](const CLine& l, SectionBuffer& o) {
             o.Double(l.x1);
             o.Double(l.y1);
             o.Double(l.x2);
             o.Double(l.y2);
         });
    ok = ok && BookMark(2) &&
         WriteVisible(layer.circles, out, [](const CCircle& c, SectionBuffer& o) {
             o.Double(c.cx);
             o.Double(c.cy);
             o.Double(c.r);
         });
    ok = ok && BookMark(2) && WriteVisible(layer.arcs, out, [](const CArc& a, SectionBuffer& o) {
             o.Double(a.cx);
             o.Double(a.cy);
             o.Double(a.x1);
             o.Double(a.y1);
             o.Double(a.x2);
             o.Double(a.y2);
         });
    ok = ok && BookMark(2);
    for (const auto& refer : layer.refers) {
        if (!refer->hidden && !refer->axis) {
            out.Double(refer->x);
            out.Double(refer->y);
            out.Double(refer->angle);
        }
    }
    return ok && out.Flush() && BookMark(1);
}

// ---- reading ----

struct Version {
    const char* tag;
    int number;
    bool utf16;
    bool material;
    bool byteAfterTitle;
    bool markLengthWithNul;
    std::size_t reserved;
    bool correction;
};

constexpr Version kVersions[] = {
    {"JQ2", 3, false, false, true, false, 0, false},
    {"JQ3", 3, false, false, true, false, 0, false},
    {"JQ4", 4, false, false, true, false, 0, false},
    {"JQ5", 5, true, false, false, true, 0, false},
    {"JQ6", 6, false, false, true, true, 0, false},
    {"JQ7", 7, true, true, false, true, 0, false},
    {"Ulmix0", 7, true, true, false, true, 0, false},
    {"JQ8", 8, false, true, false, true, 0, false},
    {"Ulmix00", 100, true, true, false, true, 5, false},
    {"Ulmix01", 101, true, true, false, true, 13, true},
    {"*.JQ330", 102, true, true, false, true, 17, true},
    {"*.JQ333", 103, true, true, false, true, 28, true},
};

// Bounds-checked little-endian reading of the whole file.
class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Position() const { return position_; }
    std::size_t Size() const { return bytes_.size(); }
    void Seek(std::size_t position) { position_ = std::min(position, bytes_.size()); }
    bool Has(std::size_t count) const { return bytes_.size() - position_ >= count; }
    template <class T>
    bool Read(T& value) {
        if (!Has(sizeof(T))) {
            return false;
        }
        std::memcpy(&value, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return true;
    }
    // A section's end offset: it must lie after the offset field, or the file is damaged there
    // and nothing after it can be found. An end beyond the file's end is taken as the file's
    // end: a file cut short keeps the records of its last section that came whole.
    bool ReadEnd(std::size_t& end) {
        std::uint32_t value = 0;
        if (!Read(value)) {
            // The file ending inside the offset field ends it before its declared end.
            damaged_ = damaged_ || Has(1);
            return false;
        }
        if (value < position_) {
            damaged_ = true;
            return false;
        }
        if (value > bytes_.size()) {
            damaged_ = true;
            end = bytes_.size();
            return true;
        }
        end = value;
        return true;
    }
    // A string ended by its terminator, read no further than `limit`. `cut` tells whether the
    // file ended before its terminator.
    std::u16string String(bool utf16, std::size_t limit, bool* cut = nullptr) {
        limit = std::min(limit, bytes_.size());
        std::u16string text;
        bool ended = false;
        if (utf16) {
            std::string raw;
            while (position_ + 2 <= limit) {
                const char low = bytes_[position_];
                const char high = bytes_[position_ + 1];
                position_ += 2;
                if (low == 0 && high == 0) {
                    ended = true;
                    break;
                }
                raw.push_back(low);
                raw.push_back(high);
            }
            text = wedm::Utf16LeToUtf16(raw);
        } else {
            std::size_t stop = position_;
            while (stop < limit && bytes_[stop] != '\0') {
                ++stop;
            }
            ended = stop < limit;
            text = wedm::AnsiToUtf16(bytes_.substr(position_, stop - position_));
            position_ = std::min(stop + 1, limit);
        }
        if (cut) {
            *cut = !ended && limit == bytes_.size();
        }
        return text;
    }
    bool Damaged() const { return damaged_; }
    // The section just read ended before its declared end (or ran past it).
    void MarkDamaged() { damaged_ = true; }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    bool damaged_ = false;
};

const Version* FindVersion(std::string_view head) {
    const std::size_t nul = head.find('\0');
    const std::string_view tag = head.substr(0, nul);
    for (const Version& version : kVersions) {
        if (tag == version.tag && nul != std::string_view::npos) {
            return &version;
        }
    }
    return nullptr;
}

void ReadInfo(Cursor& in, const Version& version, std::size_t end, DrawingInfo& info) {
    std::u16string* fields[] = {&info.title, &info.writer, &info.customer, &info.material,
                                &info.remark};
    for (std::u16string* field : fields) {
        if (field == &info.material && !version.material) {
            continue;
        }
        if (in.Position() >= end) {
            return;
        }
        bool cut = false;
        std::u16string text = in.String(version.utf16, end, &cut);
        if (cut) {
            return;
        }
        *field = std::move(text);
        if (field == &info.title && version.byteAfterTitle) {
            in.Seek(in.Position() + 1);
        }
    }
}

// Values of the mark record that its kind builds from (v[i] is value i + 1): only these
// need be usable, whatever the others hold.
bool UsableValues(const double* v, std::initializer_list<int> used) {
    for (int i : used) {
        if (!import_support::Usable(v[i])) {
            return false;
        }
    }
    return true;
}

enum class MarkRead { kMade, kRefused, kEndsSection };

// Creates the mark of one record.
MarkRead CreateMark(CMarkList& marks, std::int32_t kind, double v[10], const std::u16string& text,
                    int version, std::int32_t step) {
    // v[i] is value i + 1.
    switch (kind) {
        case 4:
        case mark_kind::kCoordinate:
            if (!UsableValues(v, {0, 1, 2, 3})) {
                return MarkRead::kRefused;
            }
            NewCoordinateMark(step, v[2], v[3], marks, v[0], v[1]);
            return MarkRead::kMade;
        case mark_kind::kText:
            if (!UsableValues(v, {2, 3})) {
                return MarkRead::kRefused;
            }
            NewTextMark(marks, v[2], v[3], text, step);
            return MarkRead::kMade;
        case 3:
        case mark_kind::kAngle:
            if (!UsableValues(v, {0, 1, 6, 7, 8})) {
                return MarkRead::kRefused;
            }
            NewAngleMark(step, v[6], v[7], v[8], marks, v[0], v[1]);
            return MarkRead::kMade;
        case 0:
            v[0] = v[2];
            v[1] = v[3];
            v[6] = v[4];
            v[8] = v[5];
            [[fallthrough]];
        case mark_kind::kDistance:
            if (!UsableValues(v, {0, 1, 2, 3, 4, 5, 6, 8})) {
                return MarkRead::kRefused;
            }
            LoadDistanceMark(step, v[4], v[5], v[0], v[1], v[6], v[8], marks, v[2], v[3]);
            return MarkRead::kMade;
        case 1:
        case mark_kind::kOldRadius:
        case mark_kind::kRadius: {
            if (!UsableValues(v, {0, 1, 4, 5, 6})) {
                return MarkRead::kRefused;
            }
            CMark* mark = NewRadiusMark(step, v[6], v[4], v[5], marks, v[0], v[1]);
            if (mark && kind != mark_kind::kRadius) {
                mark->kind = mark_kind::kOldRadius;
            }
            return MarkRead::kMade;
        }
        case 2:
        case mark_kind::kDiameter:
            if (version == 3) {
                if (!UsableValues(v, {0, 1, 4, 5, 6})) {
                    return MarkRead::kRefused;
                }
                NewDiameterMark(step, v[6], v[4], v[5], marks, v[0], v[1]);
            } else {
                if (!UsableValues(v, {0, 1, 2, 3, 4, 5, 6})) {
                    return MarkRead::kRefused;
                }
                LoadDiameterMark(step, v[4], v[5], v[0], v[1], v[6], marks, v[2], v[3]);
            }
            return MarkRead::kMade;
        default:
            return MarkRead::kEndsSection;
    }
}

// Marks whose numbers no drawing holds are left out and counted into `refused`.
void ReadMarks(Cursor& in, const Version& version, std::size_t end, CMarkList& marks,
               std::int32_t step, std::size_t& refused) {
    // A record that does not fit before the section's end: the file is damaged there.
    constexpr std::size_t kRecordBytes = 4 + 9 * sizeof(double);
    while (in.Position() < end) {
        std::int32_t kind = 0;
        double stored[9] = {};
        if (end - in.Position() < kRecordBytes) {
            in.MarkDamaged();
            return;
        }
        in.Read(kind);
        for (double& value : stored) {
            in.Read(value);
        }
        if (kind != 0 && kind != 1 && kind != 2 && kind != 3 && kind != 4 &&
            kind != mark_kind::kCoordinate && kind != mark_kind::kText &&
            kind != mark_kind::kAngle && kind != mark_kind::kDistance &&
            kind != mark_kind::kRadius && kind != mark_kind::kOldRadius &&
            kind != mark_kind::kDiameter) {
            return;
        }
        std::int32_t length = 0;
        if (end - in.Position() < sizeof length) {
            in.MarkDamaged();
            return;
        }
        in.Read(length);
        std::u16string text;
        // Versions that count the text without its NUL store the NUL of an empty text too;
        // at the section's end it may be missing.
        if (length > 0 || (length == 0 && !version.markLengthWithNul && in.Position() < end)) {
            const std::size_t bytes =
                static_cast<std::size_t>(length) + (version.markLengthWithNul ? 0 : 1);
            if (bytes > end - std::min(end, in.Position())) {
                in.MarkDamaged();
                return;
            }
            const std::size_t textEnd = in.Position() + bytes;
            text = in.String(version.utf16, textEnd);
            in.Seek(textEnd);
        }
        double v[10] = {};
        const int order[9] = {0, 1, 6, 2, 3, 4, 5, 7, 8};
        for (int i = 0; i < 9; ++i) {
            v[order[i]] = stored[i];
        }
        if (CreateMark(marks, kind, v, text, version.number, step) == MarkRead::kRefused) {
            ++refused;
        }
    }
}

// Reads fixed-size records of `count` doubles while they fit before `end`. A record with a
// number no drawing holds (beyond the bound of every import, or not finite) is counted into
// `refused` instead: it would only overflow the geometry and the drawing of it.
template <std::size_t Count, class Make>
void ReadRecords(Cursor& in, std::size_t end, std::size_t& refused, Make make) {
    double values[Count] = {};
    while (in.Position() + Count * sizeof(double) <= end) {
        for (double& value : values) {
            if (!in.Read(value)) {
                in.MarkDamaged();
                return;
            }
        }
        if (import_support::AllUsable(values, Count)) {
            make(values);
        } else {
            ++refused;
        }
    }
    // Bytes of a record cut short: the section ended before its declared end.
    if (in.Position() != end) {
        in.MarkDamaged();
    }
}

// The rest of a layer entry after its name section's end offset; false when the file ends
// inside it.
bool ReadLayerRest(Cursor& in, const Version& version, CLayerList& drawing, std::int32_t step,
                   std::size_t end, std::size_t& refused) {
    const std::u16string name = in.String(version.utf16, end);
    in.Seek(end);
    std::int32_t on = 0;
    std::int32_t penWidth = 0;
    std::int32_t colour = 0;
    if (!in.Read(on) || !in.Read(penWidth) || !in.Read(colour)) {
        return false;
    }
    CLayer* layer = drawing.AddLayer(name, penWidth, colour, 0);
    if (version.number >= 101) {
        double correction = 0.0;
        if (!in.Read(correction)) {
            return false;
        }
        if (layer && import_support::Usable(correction)) {
            layer->correction = correction;
        }
    }
    // Without a layer to take them (an empty name in an empty drawing) the
    // entry's elements are passed over.
    CLayer discarded;
    if (!layer) {
        layer = &discarded;
    }
    if (!in.ReadEnd(end)) {
        return false;
    }
    ReadRecords<2>(in, end, refused,
                   [&](const double* v) { NewDot(layer->dots, v[0], v[1], step); });
    in.Seek(end);
    if (!in.ReadEnd(end)) {
        return false;
    }
    ReadRecords<4>(in, end, refused,
                   [&](const double* v) { NewLine(step, v[2], v[3], layer->lines, v[0], v[1]); });
    in.Seek(end);
    if (!in.ReadEnd(end)) {
        return false;
    }
    ReadRecords<3>(in, end, refused,
                   [&](const double* v) { NewCircle(step, v[2], layer->circles, v[0], v[1]); });
    in.Seek(end);
    if (!in.ReadEnd(end)) {
        return false;
    }
    ReadRecords<6>(in, end, refused, [&](const double* v) {
        NewArcByPoints(step, v[2], v[3], v[4], v[5], layer->arcs, v[0], v[1]);
    });
    in.Seek(end);
    if (!in.ReadEnd(end)) {
        return false;
    }
    ReadRecords<3>(in, end, refused,
                   [&](const double* v) { NewRefer(layer->refers, v[0], v[1], v[2], step); });
    in.Seek(end);
    return true;
}

// One layer entry; false when the file ends or is damaged before it. Once the entry began,
// a file that ends inside it is damaged.
bool ReadLayer(Cursor& in, const Version& version, CLayerList& drawing, std::int32_t step,
               std::size_t& refused) {
    std::size_t end = 0;
    if (!in.ReadEnd(end)) {
        return false;
    }
    if (!ReadLayerRest(in, version, drawing, step, end, refused)) {
        in.MarkDamaged();
        return false;
    }
    return true;
}

}  // namespace

int CLayerList::WriteDrawingFile(const std::u16string& path) {
    if (OpenStdFile(path.c_str()) == 0) {
        return 0;
    }
    bool ok = WriteStdFile(kNewestTag, sizeof kNewestTag) && BookMark(0);
    for (const std::u16string* text :
         {&info.title, &info.writer, &info.customer, &info.material, &info.remark}) {
        ok = ok && WriteStdText(text->c_str());
    }
    ok = ok && BookMark(2) && WriteMarks(marks) && BookMark(1);
    const std::uint8_t reserved[kReservedBlockSize] = {};
    ok = ok && WriteStdFile(reserved, sizeof reserved);
    for (const auto& layer : *this) {
        ok = ok && WriteLayer(*layer);
    }
    // A failed write makes the close discard the file and keep the old one.
    return CloseStdFile() != 0 && ok ? 1 : 0;
}

int CLayerList::ReadDrawingFile(const std::u16string& path, std::int32_t step,
                                std::u16string* why) {
    const auto bytes = wedm::FileReader::ReadWholeFile(wedm::Utf16ToFileName(path));
    if (!bytes) {
        if (why) {
            *why = kCannotOpen;
        }
        return 0;
    }
    const Version* version =
        FindVersion(std::string_view(*bytes).substr(0, std::min<std::size_t>(8, bytes->size())));
    if (!version) {
        // The refusal is shown here, so the caller has nothing more to say.
        if (!bytes->empty()) {
            Workspace().ShowMessage(kUnknownVersion, wedm::kMbIconInformation);
        }
        if (why) {
            why->clear();
        }
        return 0;
    }
    Cursor in(*bytes);
    in.Seek(std::strlen(version->tag) + 1);
    std::size_t infoEnd = 0;
    std::size_t marksEnd = 0;
    std::size_t refused = 0;
    // The information and mark sections are in every file: a file ending before them is cut.
    if (!in.ReadEnd(infoEnd)) {
        in.MarkDamaged();
    } else {
        ReadInfo(in, *version, infoEnd, info);
        in.Seek(infoEnd);
        if (!in.ReadEnd(marksEnd)) {
            in.MarkDamaged();
        } else {
            ReadMarks(in, *version, marksEnd, marks, step, refused);
            if (bytes->size() < marksEnd + version->reserved) {
                in.MarkDamaged();
            }
            in.Seek(marksEnd + version->reserved);
            while (ReadLayer(in, *version, *this, step, refused)) {
            }
        }
    }
    if (why) {
        why->clear();
    }
    // Told once, the damage first.
    std::u16string told;
    if (in.Damaged()) {
        readDamaged = true;
        told = kDamaged;
    }
    if (refused > 0) {
        told += (told.empty() ? u"" : u"\n") + import_support::SkippedElementsText(refused);
    }
    if (!told.empty()) {
        Workspace().ShowMessage(told, wedm::kMbIconInformation);
    }
    return 1;
}

}  // namespace jq
