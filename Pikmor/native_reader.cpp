// Preview of native drawing files: the drawing-info texts and the lines, circles and arcs
// of every layer, reached through the section offsets the file stores. Every offset must
// lie ahead of where it was read; the first that does not ends the reading there. One past
// the file's end is a file cut short: its section is read up to the end, as the import
// keeps every record that came whole.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Pikmor/binary_fields.h"
#include "Pikmor/preview_element_sink.h"
#include "Pikmor/readers.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "wedm/drawable.h"

namespace pikmor {

namespace {

struct Version {
    const char* tag;
    int number;
    bool utf16;
};

// "JQ2" reads as "JQ3", as the main program reads it.
constexpr Version kVersions[] = {
    {"JQ2", 3, false},      {"JQ3", 3, false},      {"JQ4", 4, false},      {"JQ5", 5, true},
    {"JQ6", 6, false},      {"JQ7", 7, true},       {"JQ8", 8, false},      {"Ulmix0", 7, true},
    {"Ulmix00", 100, true}, {"Ulmix01", 101, true}, {"*.JQ330", 102, true}, {"*.JQ333", 103, true},
};

// Bytes of a text that the reader looks at.
constexpr std::size_t kTextWindow = 260;

class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Position() const { return position_; }
    void Seek(std::size_t position) { position_ = std::min(position, bytes_.size()); }
    bool Skip(std::size_t count) {
        if (bytes_.size() - position_ < count) {
            return false;
        }
        position_ += count;
        return true;
    }
    bool Read(void* out, std::size_t count) {
        if (bytes_.size() - position_ < count) {
            return false;
        }
        std::memcpy(out, bytes_.data() + position_, count);
        position_ += count;
        return true;
    }
    // An offset that lies ahead of the field; one past the file's end is its end.
    bool ReadOffset(std::size_t& offset) {
        std::uint32_t value = 0;
        if (!Read(&value, sizeof value) || value < position_) {
            return false;
        }
        offset = std::min<std::size_t>(value, bytes_.size());
        return true;
    }
    // A text ended by its terminator; what does not fit the reader's 260 bytes is cut,
    // and the position moves past the terminator wherever it lies before `limit`.
    std::u16string Text(bool utf16, std::size_t limit) {
        limit = std::min(limit, bytes_.size());
        const std::size_t unit = utf16 ? 2 : 1;
        std::size_t end = position_;
        while (end + unit <= limit && !(bytes_[end] == 0 && (unit == 1 || bytes_[end + 1] == 0))) {
            end += unit;
        }
        const std::size_t keep = std::min(end - position_, kTextWindow - unit);
        const std::string_view raw = bytes_.substr(position_, keep - keep % unit);
        position_ = std::min(end + unit, limit);
        return utf16 ? wedm::Utf16LeToUtf16(raw) : wedm::AnsiToUtf16(raw);
    }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

const Version* FindVersion(std::string_view bytes) {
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

void ReadTexts(Cursor& in, const Version& version, std::size_t end, PreviewModel& model) {
    const bool byteAfterTitle = version.number == 3 || version.number == 4 || version.number == 6;
    model.title = in.Text(version.utf16, end);
    if (byteAfterTitle) {
        in.Skip(1);
    }
    model.writer = in.Text(version.utf16, end);
    model.user = in.Text(version.utf16, end);
    if (version.number > 6) {
        model.material = in.Text(version.utf16, end);
    }
    model.remark = in.Text(version.utf16, end);
}

std::size_t ReservedAfterMarks(int version) {
    switch (version) {
        case 100:
            return 5;
        case 101:
            return 13;
        case 102:
            return 17;
        case 103:
            return 28;
        default:
            return 0;
    }
}

// Records of N doubles from the position up to `end`.
template <std::size_t N, class Make>
void ReadRecords(Cursor& in, std::size_t end, const StopRequest& stop, Make make) {
    double v[N];
    while (in.Position() + sizeof v <= end && !stop()) {
        in.Read(v, sizeof v);
        // Numbers no drawing holds leave their record out, as the main program's reader does.
        if (wedm::AllDrawable(v, N)) {
            make(v);
        }
    }
}

// One layer; false when the file ends or an offset is out of place.
bool ReadLayer(Cursor& in, const Version& version, PreviewElementSink& sink,
               const StopRequest& stop) {
    std::size_t fieldsEnd = 0;
    std::size_t pointsEnd = 0;
    std::size_t linesEnd = 0;
    std::size_t circlesEnd = 0;
    std::size_t arcsEnd = 0;
    std::size_t next = 0;
    if (!in.ReadOffset(fieldsEnd)) {
        return false;
    }
    in.Seek(fieldsEnd);
    if (!in.Skip(version.number >= 101 ? 20 : 12) || !in.ReadOffset(pointsEnd)) {
        return false;
    }
    in.Seek(pointsEnd);
    if (!in.ReadOffset(linesEnd)) {
        return false;
    }
    ReadRecords<4>(in, linesEnd, stop, [&](const double* v) { sink.Line(v[0], v[1], v[2], v[3]); });
    in.Seek(linesEnd);
    if (stop() || !in.ReadOffset(circlesEnd)) {
        return false;
    }
    ReadRecords<3>(in, circlesEnd, stop, [&](const double* v) { sink.Circle(v[0], v[1], v[2]); });
    in.Seek(circlesEnd);
    if (stop() || !in.ReadOffset(arcsEnd)) {
        return false;
    }
    ReadRecords<6>(in, arcsEnd, stop,
                   [&](const double* v) { sink.ArcByPoints(v[0], v[1], v[2], v[3], v[4], v[5]); });
    in.Seek(arcsEnd);
    if (!in.ReadOffset(next)) {
        return false;
    }
    in.Seek(next);
    return true;
}

}  // namespace

void ReadNativeFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    const auto bytes = wedm::FileReader::ReadWholeFile(wedm::Utf16ToUtf8(path));
    if (!bytes) {
        return;
    }
    const Version* version = FindVersion(*bytes);
    if (!version) {
        return;
    }
    Cursor in(*bytes);
    in.Seek(std::strlen(version->tag) + 1);
    std::size_t headerEnd = 0;
    std::size_t marksEnd = 0;
    if (!in.ReadOffset(headerEnd)) {
        return;
    }
    ReadTexts(in, *version, headerEnd, model);
    in.Seek(headerEnd);
    if (!in.ReadOffset(marksEnd)) {
        return;
    }
    in.Seek(marksEnd);
    if (!in.Skip(ReservedAfterMarks(version->number))) {
        return;
    }
    PreviewElementSink sink(model, stop);
    while (!stop() && ReadLayer(in, *version, sink, stop)) {
    }
}

}  // namespace pikmor
