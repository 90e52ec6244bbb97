#pragma once
// The one reading of a native drawing (.jq) for the main program's open and the preview alike:
// the version tag, the drawing information texts, the marks and the layer entries, each section
// found through the end offset stored in front of it. Each side only puts what it is handed into
// its own model, so both see the very same elements of a file.
//
// Texts are handed as their raw bytes (ANSI or UTF-16 little-endian, by the version): turning
// them into text is the platform's business.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "wedm/drawable.h"
#include "wedm/element_sink.h"

namespace wedm::native {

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

// "JQ2" reads as "JQ3".
inline constexpr Version kVersions[] = {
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

// The version whose tag ends with its NUL within the file's first 8 bytes; null for none.
inline const Version* FindVersion(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, 8);
    const std::size_t nul = head.find('\0');
    if (nul == std::string_view::npos) {
        return nullptr;
    }
    for (const Version& version : kVersions) {
        if (head.substr(0, nul) == version.tag) {
            return &version;
        }
    }
    return nullptr;
}

// The drawing information texts in file order; a version without material holds no kMaterial.
enum class InfoField { kTitle, kWriter, kCustomer, kMaterial, kRemark };

// Kinds a mark record may hold; any other ends the marks section.
inline bool KnownMarkKind(std::int32_t kind) {
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 9:
        case 10:
        case 20:
        case 33:
        case 35:
        case 48:
            return true;
        default:
            return false;
    }
}

struct MarkRecord {
    std::int32_t kind = 0;
    double value[10] = {};  // value[i] is the mark's value i + 1; the tenth is not stored
    std::string_view text;  // raw, without its terminator
};

struct LayerFields {
    std::string_view name;  // raw, without its terminator
    std::int32_t on = 0;
    std::int32_t penWidth = 0;
    std::int32_t colour = 0;
    bool hasCorrection = false;  // versions that store it
    double correction = 0.0;
};

// What a side takes of the file. Only the layer is required: the preview ignores the rest.
class Visitor {
  public:
    virtual ~Visitor() = default;
    // A text the file holds whole; a text the file ends inside is not handed.
    virtual void Info(InfoField, std::string_view /*raw*/) {}
    virtual void Mark(const MarkRecord&) {}
    // A layer entry begins; its points, lines, circles and arcs go to the sink returned, and so
    // does every record of the entry left out.
    virtual ElementSink& Layer(const LayerFields&) = 0;
    // A construction line of the layer begun last.
    virtual void Refer(double /*x*/, double /*y*/, double /*angle*/) {}
};

struct ReadResult {
    const Version* version = nullptr;  // null: an unknown tag, nothing read
    // The file ended before a section's end or an offset was out of place: what came before
    // the damage was read.
    bool damaged = false;
};

namespace detail {

class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Position() const { return position_; }
    void Seek(std::size_t position) {
        position_ = position < bytes_.size() ? position : bytes_.size();
    }
    template <class T>
    bool Read(T& value) {
        if (bytes_.size() - position_ < sizeof(T)) {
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
            damaged = damaged || position_ < bytes_.size();
            return false;
        }
        if (value < position_) {
            damaged = true;
            return false;
        }
        if (value > bytes_.size()) {
            damaged = true;
            end = bytes_.size();
            return true;
        }
        end = value;
        return true;
    }
    // A text up to its terminator, read no further than `limit`; the position moves past the
    // terminator. `cut` tells whether the file ended before the terminator.
    std::string_view Text(bool utf16, std::size_t limit, bool* cut = nullptr) {
        limit = limit < bytes_.size() ? limit : bytes_.size();
        const std::size_t unit = utf16 ? 2 : 1;
        const std::size_t start = position_;
        std::size_t stop = start;
        bool ended = false;
        while (stop + unit <= limit) {
            if (bytes_[stop] == 0 && (unit == 1 || bytes_[stop + 1] == 0)) {
                ended = true;
                break;
            }
            stop += unit;
        }
        position_ = ended ? stop + unit : (utf16 ? stop : limit);
        if (cut) {
            *cut = !ended && limit == bytes_.size();
        }
        return bytes_.substr(start, stop - start);
    }

    bool damaged = false;

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

inline void ReadInfo(Cursor& in, const Version& version, std::size_t end, Visitor& visitor) {
    for (const InfoField field : {InfoField::kTitle, InfoField::kWriter, InfoField::kCustomer,
                                  InfoField::kMaterial, InfoField::kRemark}) {
        if (field == InfoField::kMaterial && !version.material) {
            continue;
        }
        if (in.Position() >= end) {
            return;
        }
        bool cut = false;
        const std::string_view text = in.Text(version.utf16, end, &cut);
        if (cut) {
            return;
        }
        visitor.Info(field, text);
        if (field == InfoField::kTitle && version.byteAfterTitle) {
            in.Seek(in.Position() + 1);
        }
    }
}

inline void ReadMarks(Cursor& in, const Version& version, std::size_t end, Visitor& visitor) {
    // A record that does not fit before the section's end: the file is damaged there.
    constexpr std::size_t kRecordBytes = 4 + 9 * sizeof(double);
    // Where each stored value goes among the mark's ten.
    constexpr int kOrder[9] = {0, 1, 6, 2, 3, 4, 5, 7, 8};
    while (in.Position() < end) {
        if (end - in.Position() < kRecordBytes) {
            in.damaged = true;
            return;
        }
        MarkRecord mark;
        in.Read(mark.kind);
        for (const int index : kOrder) {
            in.Read(mark.value[index]);
        }
        if (!KnownMarkKind(mark.kind)) {
            return;
        }
        std::int32_t length = 0;
        if (end - in.Position() < sizeof length) {
            in.damaged = true;
            return;
        }
        in.Read(length);
        // Versions that count the text without its NUL store the NUL of an empty text too;
        // at the section's end it may be missing.
        if (length > 0 || (length == 0 && !version.markLengthWithNul && in.Position() < end)) {
            const std::size_t bytes =
                static_cast<std::size_t>(length) + (version.markLengthWithNul ? 0 : 1);
            if (bytes > end - in.Position()) {
                in.damaged = true;
                return;
            }
            const std::size_t textEnd = in.Position() + bytes;
            mark.text = in.Text(version.utf16, textEnd);
            in.Seek(textEnd);
        }
        visitor.Mark(mark);
    }
}

// Fixed-size records of `Count` doubles while they fit before `end`. A record with a number no
// drawing holds is left out and told to the sink.
template <std::size_t Count, class Make>
void ReadRecords(Cursor& in, std::size_t end, ElementSink& sink, Make make) {
    double values[Count];
    while (end - in.Position() >= sizeof values) {
        if (sink.Stop()) {
            return;
        }
        in.Read(values);
        if (AllDrawable(values, Count)) {
            make(values);
        } else {
            sink.LeftOut();
        }
    }
    // Bytes of a record cut short: the section ended before its declared end. The damage tells
    // it, with all the file lost from there.
    if (in.Position() != end) {
        in.damaged = true;
    }
}

enum class LayerRead { kWhole, kCut, kStopped };

// The rest of a layer entry after its name section's end offset.
inline LayerRead ReadLayerRest(Cursor& in, const Version& version, std::size_t end,
                               Visitor& visitor) {
    LayerFields fields;
    fields.name = in.Text(version.utf16, end);
    in.Seek(end);
    if (!in.Read(fields.on) || !in.Read(fields.penWidth) || !in.Read(fields.colour)) {
        return LayerRead::kCut;
    }
    fields.hasCorrection = version.correction && in.Read(fields.correction);
    ElementSink& sink = visitor.Layer(fields);
    if (version.correction && !fields.hasCorrection) {
        return LayerRead::kCut;
    }
    // Each section: its end offset, then its records.
    const auto section = [&](auto read) {
        if (!in.ReadEnd(end)) {
            return LayerRead::kCut;
        }
        read();
        in.Seek(end);
        return sink.Stop() ? LayerRead::kStopped : LayerRead::kWhole;
    };
    LayerRead read = section(
        [&] { ReadRecords<2>(in, end, sink, [&](const double* v) { sink.Point(v[0], v[1]); }); });
    if (read == LayerRead::kWhole) {
        read = section([&] {
            ReadRecords<4>(in, end, sink,
                           [&](const double* v) { sink.Line(v[0], v[1], v[2], v[3]); });
        });
    }
    if (read == LayerRead::kWhole) {
        read = section([&] {
            ReadRecords<3>(in, end, sink,
                           [&](const double* v) { GiveCircle(sink, v[0], v[1], v[2]); });
        });
    }
    if (read == LayerRead::kWhole) {
        read = section([&] {
            ReadRecords<6>(in, end, sink, [&](const double* v) {
                GiveArcByPoints(sink, v[0], v[1], v[2], v[3], v[4], v[5]);
            });
        });
    }
    if (read == LayerRead::kWhole) {
        read = section([&] {
            ReadRecords<3>(in, end, sink,
                           [&](const double* v) { visitor.Refer(v[0], v[1], v[2]); });
        });
    }
    return read;
}

}  // namespace detail

// Reads the whole file. Layer entries follow one another to the file's end; once an entry began,
// a file that ends inside it is damaged. A sink asking to stop ends the reading, undamaged.
inline ReadResult ReadDrawing(std::string_view bytes, Visitor& visitor) {
    ReadResult result;
    result.version = FindVersion(bytes);
    if (!result.version) {
        return result;
    }
    const Version& version = *result.version;
    detail::Cursor in(bytes);
    in.Seek(std::strlen(version.tag) + 1);
    std::size_t infoEnd = 0;
    std::size_t marksEnd = 0;
    // The information and mark sections are in every file: a file ending before them is cut.
    if (!in.ReadEnd(infoEnd)) {
        result.damaged = true;
        return result;
    }
    detail::ReadInfo(in, version, infoEnd, visitor);
    in.Seek(infoEnd);
    if (!in.ReadEnd(marksEnd)) {
        result.damaged = true;
        return result;
    }
    detail::ReadMarks(in, version, marksEnd, visitor);
    if (bytes.size() - marksEnd < version.reserved) {
        result.damaged = true;
        return result;
    }
    in.Seek(marksEnd + version.reserved);
    std::size_t end = 0;
    while (in.ReadEnd(end)) {
        const detail::LayerRead read = detail::ReadLayerRest(in, version, end, visitor);
        if (read == detail::LayerRead::kCut) {
            in.damaged = true;
        }
        if (read != detail::LayerRead::kWhole) {
            break;
        }
    }
    result.damaged = result.damaged || in.damaged;
    return result;
}

}  // namespace wedm::native
