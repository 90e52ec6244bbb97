#pragma once
// What the reader tests share: files in a scratch folder, loading them as the box does,
// and a little builder of binary files with back-patched offsets.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "JQ/model/tests/drawing_file_fixture.h"
#include "Pikmor/file_type.h"
#include "platform/text_codec.h"

namespace pikmor::testing {

using jq::testing::LittleEndianWriter;
using jq::testing::ScratchFolder;

inline PreviewModel Load(const std::u16string& path) {
    PreviewModel model;
    LoadDrawingFile(path, model, {});
    return model;
}

// Bytes with offsets written later: Open() leaves a placeholder, Close() fills it with
// the present size.
class OffsetBuilder {
  public:
    OffsetBuilder& Raw(const std::string& bytes) {
        bytes_ += bytes;
        return *this;
    }
    OffsetBuilder& I32(std::int32_t v) { return Put(&v, 4); }
    OffsetBuilder& F64(double v) { return Put(&v, 8); }
    OffsetBuilder& Ansi(const std::u16string& text) {
        return Raw(wedm::Utf16ToAnsi(text) + std::string(1, '\0'));
    }
    OffsetBuilder& Wide(const std::u16string& text) {
        return Raw(wedm::Utf16ToUtf16Le(text, false) + std::string(2, '\0'));
    }
    OffsetBuilder& Open() {
        open_.push_back(bytes_.size());
        return I32(0);
    }
    OffsetBuilder& Close() {
        const std::uint32_t end = static_cast<std::uint32_t>(bytes_.size());
        std::memcpy(&bytes_[open_.back()], &end, 4);
        open_.pop_back();
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

  private:
    OffsetBuilder& Put(const void* data, std::size_t size) {
        bytes_.append(static_cast<const char*>(data), size);
        return *this;
    }
    std::string bytes_;
    std::vector<std::size_t> open_;
};

inline bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Every element has finite numbers and every arc runs forward.
inline void ExpectSound(const PreviewModel& model) {
    for (const CLine& l : model.lines) {
        for (double v : {l.x1, l.y1, l.x2, l.y2, l.angle}) {
            ASSERT_TRUE(std::isfinite(v));
        }
    }
    for (const CArc& a : model.arcs) {
        for (double v : {a.x1, a.y1, a.x2, a.y2, a.a1, a.a2, a.cx, a.cy, a.r}) {
            ASSERT_TRUE(std::isfinite(v));
        }
        ASSERT_LE(a.a1, a.a2);
    }
}

}  // namespace pikmor::testing
