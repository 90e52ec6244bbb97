#pragma once
// The thumbnail bit block and the monochrome .bmp that the preview library makes of its
// box: both hold W x H pixels, one bit each, 1 for a pixel that is not black. The block
// travels inside the fee hand-off block and the fee program reads it back; the .bmp is
// the bill picture. Little-endian.
//
// Bit block: int32 n (bytes of rows), uint8 W, uint8 H, then H rows top row first, each
// ceil(W / 16) x 2 bytes, the leftmost pixel in the most significant bit, the padding at
// the end of a row set to 1.
// .bmp: the 62-byte head (file and information header, black and white palette), then H
// rows bottom row first, each ceil(W / 32) x 4 bytes, bits as in the block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace wedm::thumb {

inline constexpr std::size_t kHeadSize = 6;
inline constexpr std::size_t kBmpHeadSize = 62;
// The block keeps W and H in one byte each.
inline constexpr std::uint32_t kLargestSide = 255;

inline std::size_t BlockRowBytes(std::uint32_t width) {
    return (width + 15) / 16 * 2;
}
inline std::size_t BlockBitBytes(std::uint32_t width, std::uint32_t height) {
    return BlockRowBytes(width) * height;
}
inline std::size_t BlockSize(std::uint32_t width, std::uint32_t height) {
    return BlockBitBytes(width, height) + kHeadSize;
}
inline std::size_t BmpRowBytes(std::uint32_t width) {
    return (width + 31) / 32 * 4;
}
inline std::size_t BmpSize(std::uint32_t width, std::uint32_t height) {
    return BmpRowBytes(width) * height + kBmpHeadSize;
}

namespace detail {

inline void PutLe(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// One row of `rowBytes`, pixel x set from !black(x, y) while x < width, 1 beyond.
template <class IsBlack>
void PackRow(std::uint8_t* out, std::size_t rowBytes, std::uint32_t width, std::uint32_t y,
             IsBlack& black) {
    for (std::size_t byte = 0; byte < rowBytes; ++byte) {
        std::uint8_t bits = 0;
        for (std::uint32_t bit = 0; bit < 8; ++bit) {
            const std::uint32_t x = static_cast<std::uint32_t>(byte * 8 + bit);
            const bool set = x >= width || !black(x, y);
            bits = static_cast<std::uint8_t>(bits | (set ? 0x80u >> bit : 0u));
        }
        out[byte] = bits;
    }
}

}  // namespace detail

// Writes the block of a W x H picture, `black(x, y)` telling the black pixels, into `out`
// of `capacity` bytes. Returns its size, or 0 with nothing written when it does not fit or
// W or H is 0 or above kLargestSide.
template <class IsBlack>
std::size_t WriteBlock(std::uint32_t width, std::uint32_t height, IsBlack black, std::uint8_t* out,
                       std::size_t capacity) {
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        out == nullptr || BlockSize(width, height) > capacity) {
        return 0;
    }
    const std::size_t rowBytes = BlockRowBytes(width);
    detail::PutLe(out, static_cast<std::uint32_t>(BlockBitBytes(width, height)), 4);
    out[4] = static_cast<std::uint8_t>(width);
    out[5] = static_cast<std::uint8_t>(height);
    for (std::uint32_t y = 0; y < height; ++y) {
        detail::PackRow(out + kHeadSize + y * rowBytes, rowBytes, width, y, black);
    }
    return BlockSize(width, height);
}

// The .bmp file's bytes of a W x H picture.
template <class IsBlack>
std::vector<std::uint8_t> MakeBmp(std::uint32_t width, std::uint32_t height, IsBlack black) {
    const std::size_t rowBytes = BmpRowBytes(width);
    const std::size_t imageBytes = rowBytes * height;
    std::vector<std::uint8_t> out(kBmpHeadSize + imageBytes, 0);
    std::uint8_t* head = out.data();
    head[0] = 'B';
    head[1] = 'M';
    detail::PutLe(head + 2, static_cast<std::uint32_t>(imageBytes + kBmpHeadSize), 4);
    detail::PutLe(head + 10, kBmpHeadSize, 4);
    detail::PutLe(head + 14, 40, 4);
    detail::PutLe(head + 18, width, 4);
    detail::PutLe(head + 22, height, 4);
    detail::PutLe(head + 26, 1, 2);
    detail::PutLe(head + 28, 1, 2);
    detail::PutLe(head + 34, static_cast<std::uint32_t>(imageBytes), 4);
    // Colour 0 black (already zero), colour 1 white.
    head[58] = head[59] = head[60] = 0xFF;
    for (std::uint32_t row = 0; row < height; ++row) {
        detail::PackRow(out.data() + kBmpHeadSize + row * rowBytes, rowBytes, width,
                        height - 1 - row, black);
    }
    return out;
}

// A block read back, bounds-checked.
struct Block {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bits;

    // Pixel (x, y) is not black.
    bool Set(std::uint32_t x, std::uint32_t y) const {
        const std::size_t index = y * BlockRowBytes(width) + x / 8;
        return index < bits.size() && (bits[index] & (0x80u >> (x % 8))) != 0;
    }
};

// False when the bytes end early or n does not match W and H. `used` receives the
// block's whole size.
inline bool ReadBlock(const std::uint8_t* data, std::size_t size, Block& block,
                      std::size_t* used = nullptr) {
    if (data == nullptr || size < kHeadSize) {
        return false;
    }
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) {
        n = n << 8 | data[i];
    }
    const std::uint32_t width = data[4];
    const std::uint32_t height = data[5];
    if (n != BlockBitBytes(width, height) || n > size - kHeadSize) {
        return false;
    }
    block.width = width;
    block.height = height;
    block.bits.assign(data + kHeadSize, data + kHeadSize + n);
    if (used) {
        *used = kHeadSize + n;
    }
    return true;
}

}  // namespace wedm::thumb
