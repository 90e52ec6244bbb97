#pragma once
// Builders of drawing file bytes for tests and fuzzing seeds: a little-endian byte writer for
// binary fixtures, a builder of native drawings, and native drawings outside sources send. Plain
// C++: no test framework.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "include/testing/drawing_file_bytes.h"
#include "platform/text_codec.h"

namespace jq::testing {

class LittleEndianWriter {
  public:
    LittleEndianWriter& U16(std::uint16_t v) { return Uint(v, 2); }
    LittleEndianWriter& F32(float v) { return Uint(std::bit_cast<std::uint32_t>(v), 4); }
    LittleEndianWriter& F64(double v) { return Uint(std::bit_cast<std::uint64_t>(v), 8); }
    LittleEndianWriter& Zeros(std::size_t count) {
        // Grown, not filled by insert: GCC 12 misreads the insert into an empty vector as
        // writing out of bounds.
        bytes_.resize(bytes_.size() + count);
        return *this;
    }
    LittleEndianWriter& Bytes(std::initializer_list<std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    std::size_t Size() const { return bytes_.size(); }
    // Cuts the bytes to `size`; never adds any.
    void Truncate(std::size_t size) {
        bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes_.size())),
                     bytes_.end());
    }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }

  private:
    LittleEndianWriter& Uint(std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// Native drawings with their ANSI texts in the system code page.
class FileBuilder : public wedm::testing::DrawingFileBytes {
  public:
    FileBuilder() : DrawingFileBytes(&wedm::Utf16ToAnsi) {}
};

// The newest version's head with empty texts and no marks, then the fields of a layer "0":
// its element sections follow.
inline void NewestHeadAndLayer(FileBuilder& f) {
    f.Tag("*.JQ333").Open();
    for (int i = 0; i < 5; ++i) {
        f.Text(u"", true);
    }
    f.Close().Open().Close().Raw(std::string(28, '\0'));
    f.Open().Text(u"0", true).Close().I32(1).I32(1).I32(0xFFFFFF).F64(0);
}

// A native drawing of 182 bytes as an outside source may send it: one layer "0" with a
// chord and an arc whose centre lies 1e20 away and whose sweep is a few rounding units of its
// angle. Fitted into any view, the arc's radius comes to some 1e17 pixels and a step of one
// pixel of arc no longer moves its angle.
inline std::string FrozenViewDrawing() {
    constexpr double kRadius = 1e20;
    constexpr double kSweep = 1e-15;
    const double endX = -kRadius * std::sin(kSweep);
    const double endY = kRadius * std::cos(kSweep) - kRadius;
    FileBuilder f;
    NewestHeadAndLayer(f);
    f.Open().Close();
    f.Open().F64(0).F64(0).F64(endX).F64(endY).Close();
    f.Open().Close();
    f.Open().F64(0).F64(-kRadius).F64(0).F64(0).F64(endX).F64(endY).Close();
    f.Open().Close();
    return f.Bytes();
}

// A native drawing of one layer "0" with an arc of radius 8e8 about the origin that falls short
// of a whole turn by 2e-12 of its angle: its ends lie 1.6e-3 apart, an arc and no circle.
inline std::string NearlyWholeArcDrawing() {
    constexpr double kRadius = 8e8;
    constexpr double kShort = 2e-12;
    FileBuilder f;
    NewestHeadAndLayer(f);
    f.Open().Close();
    f.Open().Close();
    f.Open().Close();
    f.Open().F64(0).F64(0).F64(kRadius).F64(0).F64(kRadius * std::cos(-kShort));
    f.F64(kRadius * std::sin(-kShort)).Close();
    f.Open().Close();
    return f.Bytes();
}

// A native drawing of one layer "0" with a line from (-10, 0) to (10, 0), a circle of radius
// 0.0005 about the origin, too small to cut, and one of radius 5.
inline std::string TinyCircleDrawing() {
    FileBuilder f;
    NewestHeadAndLayer(f);
    f.Open().Close();
    f.Open().F64(-10).F64(0).F64(10).F64(0).Close();
    f.Open().F64(0).F64(0).F64(0.0005).F64(0).F64(0).F64(5).Close();
    f.Open().Close();
    f.Open().Close();
    return f.Bytes();
}

// A native drawing of the oldest version, tagged "JQ2" (read as "JQ3": ANSI texts, a byte after
// the title, no reserved block, 12 bytes of layer fields): one layer "0" with the plate's bottom
// edge, the circle of radius 25 about the origin and the arc about (50, 0).
inline std::string OldestNativeDrawing() {
    FileBuilder f;
    f.Tag("JQ2").Open().Text(u"", false).Raw(std::string(1, '\0'));
    for (int i = 0; i < 3; ++i) {
        f.Text(u"", false);
    }
    f.Close().Open().Close();
    f.Open().Text(u"0", false).Close().I32(1).I32(1).I32(0xFFFFFF);
    f.Open().Close();
    f.Open().F64(-100).F64(-60).F64(100).F64(-60).Close();
    f.Open().F64(0).F64(0).F64(25).Close();
    f.Open().F64(50).F64(0).F64(60).F64(0).F64(50).F64(10).Close();
    f.Open().Close();
    return f.Bytes();
}

// A native drawing of the newest version whose title is 200 characters long, more than a
// 260-byte window holds, with one line.
inline std::string LongTitleDrawing() {
    FileBuilder f;
    f.Tag("*.JQ333").Open().Text(std::u16string(200, u'题'), true);
    for (int i = 0; i < 4; ++i) {
        f.Text(u"", true);
    }
    f.Close().Open().Close().Raw(std::string(28, '\0'));
    f.Open().Text(u"0", true).Close().I32(1).I32(1).I32(0xFFFFFF).F64(0);
    f.Open().Close();
    f.Open().F64(0).F64(0).F64(40).F64(0).Close();
    for (int i = 0; i < 3; ++i) {
        f.Open().Close();
    }
    return f.Bytes();
}

// A native drawing of the newest version cut inside its writer's name, after its whole title.
inline std::string CutInsideItsInfoDrawing() {
    FileBuilder f;
    f.Tag("*.JQ333").Open().Text(u"法兰", true).Text(u"张三丰", true);
    for (int i = 0; i < 3; ++i) {
        f.Text(u"", true);
    }
    f.Close().Open().Close().Raw(std::string(28, '\0'));
    // Tag 8, offset 4, title 6, and one character of the writer.
    return f.Bytes().substr(0, 20);
}

}  // namespace jq::testing
