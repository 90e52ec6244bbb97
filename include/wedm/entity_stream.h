#pragma once
// Entity stream: tagged geometry records, each a tag byte followed by packed
// little-endian binary64 values. An entity record buffer puts an int32 total
// length (counting its own 4 bytes) in front of the records; a stream file holds
// records only. Writers append to a byte vector; readers never look past the
// bytes they are given.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wedm {

namespace entity_tag {
inline constexpr std::uint8_t kPoint = 'P';        // x, y
inline constexpr std::uint8_t kLine = 'L';         // x1, y1, x2, y2
inline constexpr std::uint8_t kCircle = 'C';       // centre x, centre y, radius
inline constexpr std::uint8_t kArcByPoints = 'A';  // centre, start, end; counter-clockwise
inline constexpr std::uint8_t kArcByAngles = 'R';  // centre, radius, start, end angle
inline constexpr std::uint8_t kStreamFile = 'N';   // rest is in "$$$.tmp"
inline constexpr std::uint8_t kNamedFile = 'F';    // NUL-terminated UTF-16 path follows
}  // namespace entity_tag

inline constexpr std::size_t kEntityLengthFieldSize = 4;

// Number of doubles a geometry record carries; 0 for any other tag.
constexpr int EntityValueCount(std::uint8_t tag) {
    switch (tag) {
        case entity_tag::kPoint:
            return 2;
        case entity_tag::kLine:
            return 4;
        case entity_tag::kCircle:
            return 3;
        case entity_tag::kArcByPoints:
            return 6;
        case entity_tag::kArcByAngles:
            return 5;
        default:
            return 0;
    }
}

// Whole record size including the tag byte; 0 for tags that are not geometry.
constexpr std::size_t EntityRecordSize(std::uint8_t tag) {
    const int n = EntityValueCount(tag);
    return n == 0 ? 0 : 1 + 8 * static_cast<std::size_t>(n);
}

static_assert(EntityRecordSize(entity_tag::kPoint) == 17);
static_assert(EntityRecordSize(entity_tag::kLine) == 33);
static_assert(EntityRecordSize(entity_tag::kCircle) == 25);
static_assert(EntityRecordSize(entity_tag::kArcByPoints) == 49);
static_assert(EntityRecordSize(entity_tag::kArcByAngles) == 41);

// ---- little-endian primitives ----

inline void PutUint32Le(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

inline std::uint32_t GetUint32Le(const std::uint8_t* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    }
    return v;
}

inline void PutInt32Le(std::uint8_t* out, std::int32_t v) {
    PutUint32Le(out, static_cast<std::uint32_t>(v));
}

inline std::int32_t GetInt32Le(const std::uint8_t* in) {
    return static_cast<std::int32_t>(GetUint32Le(in));
}

inline void PutDoubleLe(std::uint8_t* out, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

inline double GetDoubleLe(const std::uint8_t* in) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

// ---- writer ----

// Appends records to a byte vector. As a buffer writer it reserves the length
// field first; Finish() stores the total and returns it.
class EntityWriter {
  public:
    enum class Form { kBuffer, kStream };

    explicit EntityWriter(Form form = Form::kBuffer) : form_(form) {
        if (form_ == Form::kBuffer) {
            bytes_.resize(kEntityLengthFieldSize, 0);
        }
    }

    void Point(double x, double y) { Record(entity_tag::kPoint, {x, y}); }
    void Line(double x1, double y1, double x2, double y2) {
        Record(entity_tag::kLine, {x1, y1, x2, y2});
    }
    void Circle(double cx, double cy, double r) { Record(entity_tag::kCircle, {cx, cy, r}); }
    void ArcByPoints(double cx, double cy, double sx, double sy, double ex, double ey) {
        Record(entity_tag::kArcByPoints, {cx, cy, sx, sy, ex, ey});
    }
    void ArcByAngles(double cx, double cy, double r, double start, double end) {
        Record(entity_tag::kArcByAngles, {cx, cy, r, start, end});
    }
    void StreamFileContinuation() { bytes_.push_back(entity_tag::kStreamFile); }
    void NamedFileContinuation(const std::u16string& path) {
        bytes_.push_back(entity_tag::kNamedFile);
        for (char16_t c : path) {
            bytes_.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes_.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        bytes_.push_back(0);
        bytes_.push_back(0);
    }
    // Any byte as it stands (a stray byte the readers skip).
    void RawByte(std::uint8_t b) { bytes_.push_back(b); }

    // Bytes of records written so far, the length field not counted.
    std::size_t RecordBytes() const {
        return bytes_.size() - (form_ == Form::kBuffer ? kEntityLengthFieldSize : 0);
    }

    // Stores the total length in a buffer's length field; returns the total.
    std::int32_t Finish() {
        const auto total = static_cast<std::int32_t>(bytes_.size());
        if (form_ == Form::kBuffer) {
            PutInt32Le(bytes_.data(), total);
        }
        return total;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

  private:
    template <std::size_t N>
    void Record(std::uint8_t tag, const double (&values)[N]) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 1 + 8 * N);
        bytes_[at] = tag;
        for (std::size_t i = 0; i < N; ++i) {
            PutDoubleLe(bytes_.data() + at + 1 + 8 * i, values[i]);
        }
    }

    Form form_;
    std::vector<std::uint8_t> bytes_;
};

// Writes one geometry record at out (which must hold EntityRecordSize(tag)
// bytes); returns the bytes written, 0 for a tag that is not geometry.
inline std::size_t WriteEntityRecord(std::uint8_t* out, std::uint8_t tag, const double* values) {
    const int n = EntityValueCount(tag);
    if (n == 0) {
        return 0;
    }
    out[0] = tag;
    for (int i = 0; i < n; ++i) {
        PutDoubleLe(out + 1 + 8 * i, values[i]);
    }
    return EntityRecordSize(tag);
}

// ---- reader ----

struct EntityRecord {
    std::uint8_t tag = 0;
    double values[6] = {};
    std::u16string path;  // 'F' only
};

enum class EntityReadResult {
    kRecord,      // a geometry record is in the out parameter
    kStreamFile,  // 'N': the rest is in "$$$.tmp"
    kNamedFile,   // 'F': the rest is in the file whose path is in the record
    kSkipped,     // a byte that is no tag; one byte consumed
    kEnd,         // no bytes left
    kTruncated,   // a record runs past the end; nothing consumed
    kNonFinite,   // a record holds NaN or infinity; the record is consumed
};

// Reads records from [data, data + size) and never past it. In a stream file
// (continuations false) 'N' and 'F' are bytes like any other that is no tag.
class EntityReader {
  public:
    EntityReader(const std::uint8_t* data, std::size_t size, bool continuations = true)
        : data_(data), size_(size), continuations_(continuations) {}

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return size_ - offset_; }

    EntityReadResult Next(EntityRecord& out) {
        if (offset_ >= size_) {
            return EntityReadResult::kEnd;
        }
        const std::uint8_t tag = data_[offset_];
        out.tag = tag;
        out.path.clear();
        if (!continuations_ && (tag == entity_tag::kStreamFile || tag == entity_tag::kNamedFile)) {
            ++offset_;
            return EntityReadResult::kSkipped;
        }
        if (tag == entity_tag::kStreamFile) {
            ++offset_;
            return EntityReadResult::kStreamFile;
        }
        if (tag == entity_tag::kNamedFile) {
            return ReadPath(out);
        }
        const std::size_t size = EntityRecordSize(tag);
        if (size == 0) {
            ++offset_;
            return EntityReadResult::kSkipped;
        }
        if (size > remaining()) {
            return EntityReadResult::kTruncated;
        }
        bool finite = true;
        const int n = EntityValueCount(tag);
        for (int i = 0; i < n; ++i) {
            out.values[i] = GetDoubleLe(data_ + offset_ + 1 + 8 * i);
            finite = finite && std::isfinite(out.values[i]);
        }
        offset_ += size;
        return finite ? EntityReadResult::kRecord : EntityReadResult::kNonFinite;
    }

  private:
    EntityReadResult ReadPath(EntityRecord& out) {
        std::size_t at = offset_ + 1;
        while (at + 2 <= size_) {
            const auto c = static_cast<char16_t>(data_[at] | (data_[at + 1] << 8));
            at += 2;
            if (c == 0) {
                offset_ = at;
                return EntityReadResult::kNamedFile;
            }
            out.path.push_back(c);
        }
        out.path.clear();
        return EntityReadResult::kTruncated;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    bool continuations_;
    std::size_t offset_ = 0;
};

enum class EntityBufferCheck {
    kEmpty,     // length field 0
    kValid,     // records span [4, total)
    kBadLength  // length below 4 (but not 0), or beyond the memory that holds the buffer
};

// Checks a buffer's length field against the memory that holds it; on kValid,
// total receives the length, so records are read from data + 4 to data + total.
inline EntityBufferCheck CheckEntityBuffer(const std::uint8_t* data, std::size_t memory_size,
                                           std::size_t& total) {
    total = 0;
    if (memory_size < kEntityLengthFieldSize) {
        return EntityBufferCheck::kBadLength;
    }
    const std::int32_t length = GetInt32Le(data);
    if (length == 0) {
        return EntityBufferCheck::kEmpty;
    }
    if (length < static_cast<std::int32_t>(kEntityLengthFieldSize) ||
        static_cast<std::size_t>(length) > memory_size) {
        return EntityBufferCheck::kBadLength;
    }
    total = static_cast<std::size_t>(length);
    return EntityBufferCheck::kValid;
}

// A reader over the records of a checked buffer.
inline EntityReader EntityBufferRecords(const std::uint8_t* data, std::size_t total) {
    return EntityReader(data + kEntityLengthFieldSize, total - kEntityLengthFieldSize);
}

}  // namespace wedm
