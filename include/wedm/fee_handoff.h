#pragma once
// The fee hand-off block: the main program writes one priced job into the shared memory
// "VOVUR357_ODAV" (where another user has taken that name, into the same object in the user's
// runtime folder) and starts the fee settlement program with "/add", which reads it back.
// Little-endian, no padding; texts are UTF-16 units ended by one zero unit, cut to their
// longest length, so every field follows the one before it directly. The block ends with a
// sequence number that the fee program is also given on its command line: a block written
// over by a second quick hand-off is then refused instead of stored for the first job.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace wedm::fee {

inline constexpr char kFeeMappingName[] = "VOVUR357_ODAV";
inline constexpr char kFeeProgramParameter[] = "/add";
// The fee program, started from the program folder with "/add" and the block's sequence
// number, or with "/mdb -" followed by the browser that shows bills.
inline constexpr std::u16string_view kFeeProgram = u"Fendra";
inline constexpr std::u16string_view kFeeProgramParameterText = u"/add";
inline constexpr std::u16string_view kBrowseParameter = u"/mdb -";
inline constexpr size_t kCustomerChars = 50;
inline constexpr size_t kPartNameChars = 50;
inline constexpr size_t kMaterialChars = 50;
inline constexpr size_t kIssuerChars = 50;
inline constexpr size_t kRemarkChars = 100;
inline constexpr size_t kOtherTextChars = 100;
// Copies to LeadL as int32, then five doubles.
inline constexpr size_t kNumbersSize = 60;
// The receiver takes a thumbnail bit block of at most this many bytes.
inline constexpr size_t kMaxThumbBlock = 4096;
// The sequence number after the last text.
inline constexpr size_t kSequenceSize = 4;
// Stands in the fee method while a block is being written.
inline constexpr int32_t kBlockBeingWritten = -1;

// Thumbnail bit block: int32 n, uint8 width, uint8 height, n bytes of rows.
struct Thumb {
    uint8_t width = 0;
    uint8_t height = 0;
    std::vector<uint8_t> bits;

    size_t BlockSize() const { return bits.size() + 6; }
};

struct Block {
    int32_t feeMethod = 0;  // 0 hours and threadings, 1 area and small holes
    std::u16string customer;
    Thumb thumb;
    int32_t copies = 1;
    int32_t threadings = 0;
    int32_t deduct = 0;
    int32_t time = 0;
    int32_t leadL = 0;
    double cutLength = 0.0;
    double thickness = 0.0;
    double unitPrice = 0.0;
    double piecePrice = 0.0;
    double other = 0.0;
    std::u16string partName;
    std::u16string material;
    std::u16string issuer;
    std::u16string remark;
    std::u16string otherText;
    uint32_t sequence = 0;
};

// Bytes of the row data of a thumbnail w x h pixels (rows padded to 16 pixels).
inline size_t ThumbBitBytes(uint32_t width, uint32_t height) {
    return static_cast<size_t>(height) * 2 * ((width + 15) / 16);
}

// Size asked for when the mapping is created for a thumbnail static of w x h pixels.
inline size_t MappingRequestSize(uint32_t width, uint32_t height) {
    return ((width + 15) / 16) * height * 2 + 600;
}

// The largest block for that thumbnail: its bit block, the numbers and the longest texts.
inline size_t MappingSizeNeeded(uint32_t width, uint32_t height) {
    return ThumbBitBytes(width, height) + 6 + 4 + kNumbersSize +
           2 * (kCustomerChars + kPartNameChars + kMaterialChars + kIssuerChars + kRemarkChars +
                kOtherTextChars + 6) +
           kSequenceSize;
}

// The shared memory holds the largest block the receiver takes.
inline constexpr size_t kFeeMappingSize = 8192;
static_assert(kMaxThumbBlock + 4 + kNumbersSize + kSequenceSize +
                  2 * (kCustomerChars + kPartNameChars + kMaterialChars + kIssuerChars +
                       kRemarkChars + kOtherTextChars + 6) <=
              kFeeMappingSize);

namespace detail {

static_assert(std::endian::native == std::endian::little);

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

inline void PutText(std::vector<uint8_t>& out, const std::u16string& text, size_t limit) {
    const size_t n = text.size() < limit ? text.size() : limit;
    for (size_t i = 0; i < n; ++i)
        Put<uint16_t>(out, static_cast<uint16_t>(text[i]));
    Put<uint16_t>(out, 0);
}

}  // namespace detail

inline std::vector<uint8_t> WriteBlock(const Block& b) {
    std::vector<uint8_t> out;
    detail::Put<int32_t>(out, b.feeMethod);
    detail::PutText(out, b.customer, kCustomerChars);
    detail::Put<int32_t>(out, static_cast<int32_t>(b.thumb.bits.size()));
    detail::Put<uint8_t>(out, b.thumb.width);
    detail::Put<uint8_t>(out, b.thumb.height);
    out.insert(out.end(), b.thumb.bits.begin(), b.thumb.bits.end());
    detail::Put<int32_t>(out, b.copies);
    detail::Put<int32_t>(out, b.threadings);
    detail::Put<int32_t>(out, b.deduct);
    detail::Put<int32_t>(out, b.time);
    detail::Put<int32_t>(out, b.leadL);
    detail::Put<double>(out, b.cutLength);
    detail::Put<double>(out, b.thickness);
    detail::Put<double>(out, b.unitPrice);
    detail::Put<double>(out, b.piecePrice);
    detail::Put<double>(out, b.other);
    detail::PutText(out, b.partName, kPartNameChars);
    detail::PutText(out, b.material, kMaterialChars);
    detail::PutText(out, b.issuer, kIssuerChars);
    detail::PutText(out, b.remark, kRemarkChars);
    detail::PutText(out, b.otherText, kOtherTextChars);
    detail::Put<uint32_t>(out, b.sequence);
    return out;
}

// Bounds-checked reading; false when the bytes end early, a text runs past its longest
// length without its zero unit, or the thumbnail claims more bytes than are present.
class BlockReader {
  public:
    BlockReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Read(Block& b) {
        b = Block{};
        int32_t n = 0;
        if (!Get(b.feeMethod) || !Text(b.customer, kCustomerChars) || !Get(n) ||
            !Get(b.thumb.width) || !Get(b.thumb.height))
            return false;
        if (n < 0 || static_cast<size_t>(n) > size_ - pos_)
            return false;
        b.thumb.bits.assign(data_ + pos_, data_ + pos_ + n);
        pos_ += static_cast<size_t>(n);
        return Get(b.copies) && Get(b.threadings) && Get(b.deduct) && Get(b.time) && Get(b.leadL) &&
               Get(b.cutLength) && Get(b.thickness) && Get(b.unitPrice) && Get(b.piecePrice) &&
               Get(b.other) && Text(b.partName, kPartNameChars) &&
               Text(b.material, kMaterialChars) && Text(b.issuer, kIssuerChars) &&
               Text(b.remark, kRemarkChars) && Text(b.otherText, kOtherTextChars) &&
               Get(b.sequence);
    }

    size_t Position() const { return pos_; }

  private:
    template <typename T>
    bool Get(T& value) {
        if (sizeof(T) > size_ - pos_)
            return false;
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

    bool Text(std::u16string& text, size_t limit) {
        for (size_t i = 0; i <= limit; ++i) {
            uint16_t c = 0;
            if (!Get(c))
                return false;
            if (c == 0)
                return true;
            text.push_back(static_cast<char16_t>(c));
        }
        return false;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace wedm::fee
