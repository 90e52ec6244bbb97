#pragma once
// The code hand-off block: the main program writes one job's machining code into the
// shared memory "JQVER333_CODE" (or the file JQ.TMP) and starts the link program, which
// reads it back. Little-endian, no padding. The mapping form ends the sender path with a
// zero character; the file form puts the path's byte length in front of it instead.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wedm::handoff {

inline constexpr char kCodeMappingName[] = "JQVER333_CODE";
inline constexpr char kCodeTempFileName[] = "JQ.TMP";
inline constexpr size_t kCodeMappingSize = 515258;
inline constexpr uint8_t kIsoKind = 6;
inline constexpr uint8_t kMarkByte = 49;
inline constexpr uint8_t kStatusByte = 1;
// Longest sender path a reader accepts, in UTF-16 units without the terminator.
inline constexpr size_t kMaxSenderPath = 4096;

enum class Form { kMapping, kFile };

// Each main-program window hands its code over under a key of its own (its process id and a
// number of the window, "4711.2"), so that the link program a window starts reads that
// window's job and closing one window leaves another's hand-off alone. The link program's
// parameter is '#', the form ('#' mapping, '*' file, ':' no code) and the key.
inline constexpr size_t kMaxHandoffKey = 40;

inline bool ValidHandoffKey(std::string_view key) {
    if (key.size() > kMaxHandoffKey)
        return false;
    for (char c : key)
        if ((c < '0' || c > '9') && c != '.')
            return false;
    return true;
}

// "JQVER333_CODE" for no key, else "JQVER333_CODE.<key>".
inline std::string CodeMappingName(std::string_view key) {
    std::string name = kCodeMappingName;
    if (!key.empty())
        name.append(".").append(key);
    return name;
}

// "JQ.TMP" for no key, else "JQ.<key>.TMP".
inline std::string CodeTempFileName(std::string_view key) {
    if (key.empty())
        return kCodeTempFileName;
    return "JQ." + std::string(key) + ".TMP";
}

enum class Source { kMapping, kFile, kNone, kInvalid };

struct Parameter {
    Source source = Source::kInvalid;
    std::string key;
};

inline std::u16string MakeParameter(Source source, std::string_view key) {
    std::u16string text = u"#";
    text.push_back(source == Source::kMapping ? u'#' : source == Source::kFile ? u'*' : u':');
    if (source != Source::kNone)
        text.append(key.begin(), key.end());
    return text;
}

// The link program's command line parameter; kInvalid for anything of another form.
inline Parameter ParseParameter(std::u16string_view text) {
    Parameter p;
    if (text.size() < 2)
        return p;
    std::string key;
    for (char16_t c : text.substr(2)) {
        if (c > 0x7f)
            return p;
        key.push_back(static_cast<char>(c));
    }
    if (!ValidHandoffKey(key))
        return p;
    switch (text[1]) {
        case u'#':
            p.source = Source::kMapping;
            break;
        case u'*':
            p.source = Source::kFile;
            break;
        case u':':
            p.source = Source::kNone;
            break;
        default:
            return p;
    }
    p.key = std::move(key);
    return p;
}

struct Record {
    uint8_t letter = 0;  // 'X', 'Y', 'D', 'E', 'A', 'R'
    int32_t kind = 0;    // 'L', 'N' or 'S' x 256 + quadrant digit; 0 without a segment
    // Integer form (every kind but ISO, and ISO 'R' records): micrometres and the 4B value.
    int32_t bx = 0, by = 0, bj = 0, v = 0;
    // ISO form: start point relative to the arc centre and displacement, millimetres.
    double startX = 0, startY = 0, dx = 0, dy = 0;
};

struct Block {
    std::u16string senderPath;
    uint8_t codeKind = 3;
    int32_t keepAxis = 0;
    double startX = 0, startY = 0;  // ISO only
    std::vector<Record> records;
};

inline bool UsesIsoRecord(uint8_t codeKind, uint8_t letter) {
    return codeKind == kIsoKind && letter != 'R';
}

inline size_t RecordSize(uint8_t codeKind, uint8_t letter) {
    return UsesIsoRecord(codeKind, letter) ? 37 : 21;
}

// Bytes the block takes in the given form.
inline size_t BlockSize(const Block& block, Form form) {
    size_t size = (block.senderPath.size() + 1) * 2 + 11;
    if (form == Form::kFile)
        size += 4;
    if (block.codeKind == kIsoKind)
        size += 16;
    for (const Record& r : block.records)
        size += RecordSize(block.codeKind, r.letter);
    return size;
}

namespace detail {

inline void PutBytes(std::vector<uint8_t>& out, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}

template <typename T>
void PutLe(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // The suite runs on little-endian machines only; the layout is little-endian.
    static_assert(std::endian::native == std::endian::little);
    PutBytes(out, bytes, sizeof(T));
}

}  // namespace detail

// The block as the main program writes it.
inline std::vector<uint8_t> WriteBlock(const Block& block, Form form) {
    std::vector<uint8_t> out;
    out.reserve(BlockSize(block, form));
    const uint32_t pathBytes = static_cast<uint32_t>((block.senderPath.size() + 1) * 2);
    if (form == Form::kFile)
        detail::PutLe<int32_t>(out, static_cast<int32_t>(pathBytes));
    for (char16_t c : block.senderPath)
        detail::PutLe<uint16_t>(out, c);
    detail::PutLe<uint16_t>(out, 0);
    detail::PutLe<int32_t>(out, static_cast<int32_t>(block.records.size()));
    detail::PutLe<uint8_t>(out, block.codeKind);
    detail::PutLe<int32_t>(out, block.keepAxis);
    detail::PutLe<uint8_t>(out, kMarkByte);
    detail::PutLe<uint8_t>(out, kStatusByte);
    if (block.codeKind == kIsoKind) {
        detail::PutLe<double>(out, block.startX);
        detail::PutLe<double>(out, block.startY);
    }
    for (const Record& r : block.records) {
        detail::PutLe<uint8_t>(out, r.letter);
        detail::PutLe<int32_t>(out, r.kind);
        if (UsesIsoRecord(block.codeKind, r.letter)) {
            detail::PutLe<double>(out, r.startX);
            detail::PutLe<double>(out, r.startY);
            detail::PutLe<double>(out, r.dx);
            detail::PutLe<double>(out, r.dy);
        } else {
            detail::PutLe<int32_t>(out, r.bx);
            detail::PutLe<int32_t>(out, r.by);
            detail::PutLe<int32_t>(out, r.bj);
            detail::PutLe<int32_t>(out, r.v);
        }
    }
    return out;
}

// Bounds-checked reading of a block. Every field is checked against the bytes present;
// the record count is checked against what the remaining bytes can hold.
class BlockReader {
  public:
    BlockReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // False with a reason in error when the block is malformed; block is then unspecified.
    bool Read(Form form, Block& block, std::string& error) {
        block = Block{};
        if (!ReadSenderPath(form, block.senderPath, error))
            return false;
        int32_t count = 0;
        if (!Get(count) || !Get(block.codeKind) || !Get(block.keepAxis)) {
            error = "header cut short";
            return false;
        }
        uint8_t passed[2];
        if (!GetBytes(passed, 2)) {
            error = "header cut short";
            return false;
        }
        if (block.codeKind == kIsoKind && (!Get(block.startX) || !Get(block.startY))) {
            error = "start point cut short";
            return false;
        }
        if (count < 0 || static_cast<size_t>(count) > (size_ - pos_) / 21) {
            error = "record count exceeds the block";
            return false;
        }
        block.records.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            Record r;
            if (!ReadRecord(block.codeKind, r)) {
                error = "record " + std::to_string(i) + " cut short";
                return false;
            }
            block.records.push_back(r);
        }
        return true;
    }

    size_t Position() const { return pos_; }

  private:
    bool GetBytes(void* out, size_t n) {
        if (n > size_ - pos_)
            return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }

    template <typename T>
    bool Get(T& value) {
        return GetBytes(&value, sizeof(T));
    }

    bool ReadSenderPath(Form form, std::u16string& path, std::string& error) {
        if (form == Form::kFile) {
            int32_t bytes = 0;
            if (!Get(bytes) || bytes < 0 || bytes % 2 != 0 ||
                static_cast<size_t>(bytes) > (kMaxSenderPath + 1) * 2 ||
                static_cast<size_t>(bytes) > size_ - pos_) {
                error = "bad sender path length";
                return false;
            }
            bool ended = false;
            for (int32_t i = 0; i < bytes / 2; ++i) {
                uint16_t c = 0;
                Get(c);
                if (c == 0)
                    ended = true;
                if (!ended)
                    path.push_back(static_cast<char16_t>(c));
            }
            return true;
        }
        for (;;) {
            uint16_t c = 0;
            if (!Get(c)) {
                error = "sender path not terminated";
                return false;
            }
            if (c == 0)
                return true;
            if (path.size() >= kMaxSenderPath) {
                error = "sender path too long";
                return false;
            }
            path.push_back(static_cast<char16_t>(c));
        }
    }

    bool ReadRecord(uint8_t codeKind, Record& r) {
        if (!Get(r.letter) || !Get(r.kind))
            return false;
        if (UsesIsoRecord(codeKind, r.letter)) {
            return Get(r.startX) && Get(r.startY) && Get(r.dx) && Get(r.dy);
        }
        return Get(r.bx) && Get(r.by) && Get(r.bj) && Get(r.v);
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace wedm::handoff
