/*
 * Keeps a count of doubles in a heap buffer that may be larger than the count, and grows it by a
 * step when it runs out. Add and Load both size the array through SetSize, so every allocation
 * follows its rules. Store writes the count with an escape code, then the values as little-endian
 * doubles. Load reads the same layout back, and it checks the byte length before it touches the
 * array.
 */
#include "JQ/model/double_array.h"

#include <algorithm>

#include "wedm/entity_stream.h"

namespace jq {

void CDoubleArray::SetSize(std::size_t n) {
    if (n == 0) {
        data_.reset();
        size_ = capacity_ = 0;
        return;
    }
    if (!data_) {
        // make_unique for an array value-initialises, so a first allocation starts as n zeros.
        data_ = std::make_unique<double[]>(n);
        size_ = capacity_ = n;
        return;
    }
    // Shrinking keeps the buffer. Growing again inside the capacity zeroes the gap, because it may
    // still hold values from before the shrink.
    if (n <= capacity_) {
        if (n > size_) {
            std::fill(data_.get() + size_, data_.get() + n, 0.0);
        }
        size_ = n;
        return;
    }
    // For example, with growBy_ 0, size_ 100 and capacity_ 100, the step is 100 / 8 = 12, which
    // lies within [4, 1024]. SetSize(101) then allocates max(101, 112) = 112.
    const std::size_t step = growBy_ != 0 ? growBy_ : std::clamp<std::size_t>(size_ / 8, 4, 1024);
    const std::size_t capacity = std::max(n, capacity_ + step);
    auto grown = std::make_unique<double[]>(capacity);
    std::copy(data_.get(), data_.get() + size_, grown.get());
    data_ = std::move(grown);
    size_ = n;
    capacity_ = capacity;
}

void CDoubleArray::Add(double value) {
    SetSize(size_ + 1);
    data_[size_ - 1] = value;
}

void CDoubleArray::Store(std::vector<std::uint8_t>& out) const {
    const auto put = [&out](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    // 0xFFFF itself is the escape marker, so a count of exactly 0xFFFF takes the longer form. A
    // count of 70000, for instance, is written as FF FF followed by four count bytes.
    if (size_ < 0xFFFF) {
        put(size_, 2);
    } else if (size_ < 0xFFFFFFFFu) {
        put(0xFFFF, 2);
        put(size_, 4);
    } else {
        put(0xFFFF, 2);
        put(0xFFFFFFFFu, 4);
        put(size_, 8);
    }
    const std::size_t at = out.size();
    out.resize(at + 8 * size_);
    for (std::size_t i = 0; i < size_; ++i) {
        wedm::PutDoubleLe(out.data() + at + 8 * i, data_[i]);
    }
}

bool CDoubleArray::Load(const std::uint8_t* bytes, std::size_t size, std::size_t& offset) {
    std::size_t at = offset;
    const auto get = [&](int width, std::uint64_t& v) {
        // Checking at > size first keeps size - at from wrapping when the offset starts past the
        // end.
        if (at > size || size - at < static_cast<std::size_t>(width)) {
            return false;
        }
        v = 0;
        for (int i = 0; i < width; ++i) {
            v |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
        }
        at += width;
        return true;
    };
    std::uint64_t count = 0;
    if (!get(2, count)) {
        return false;
    }
    if (count == 0xFFFF && (!get(4, count) || (count == 0xFFFFFFFFu && !get(8, count)))) {
        return false;
    }
    // Dividing the remaining bytes, instead of multiplying count by 8, avoids overflow. This check
    // runs before any change, so short input leaves the array as it was.
    if (count > (size - at) / 8) {
        return false;
    }
    // Freeing first makes SetSize(count) allocate a fresh zeroed buffer of exactly count, so no
    // old contents are copied.
    SetSize(0);
    SetSize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        data_[i] = wedm::GetDoubleLe(bytes + at + 8 * i);
    }
    offset = at + 8 * count;
    return true;
}

}  // namespace jq
