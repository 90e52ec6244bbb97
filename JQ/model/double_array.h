#pragma once
// Growable array of doubles (spline knots and control points of the DXF reader)
// with explicit capacity management and a byte serialisation of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace jq {

class CDoubleArray {
  public:
    CDoubleArray() = default;
    CDoubleArray(const CDoubleArray&) = delete;
    CDoubleArray& operator=(const CDoubleArray&) = delete;

    // n = 0 frees the data. Growth beyond the capacity allocates
    // max(n, capacity + step) elements; new elements are zero.
    void SetSize(std::size_t n);
    void SetGrowBy(std::size_t growBy) { growBy_ = growBy; }
    void Add(double value);

    std::size_t GetSize() const { return size_; }
    std::size_t GetCapacity() const { return capacity_; }
    double& operator[](std::size_t i) { return data_[i]; }
    double operator[](std::size_t i) const { return data_[i]; }
    const double* GetData() const { return data_.get(); }

    // Element count in the count encoding (16-bit, escaped to 32 and 64 bits),
    // then the raw little-endian doubles.
    void Store(std::vector<std::uint8_t>& out) const;
    // Reads what Store wrote from bytes[offset..size); advances offset. False,
    // with the array unchanged, when the bytes are short.
    bool Load(const std::uint8_t* bytes, std::size_t size, std::size_t& offset);

  private:
    std::unique_ptr<double[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t growBy_ = 0;
};

}  // namespace jq
