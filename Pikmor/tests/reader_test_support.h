#pragma once
// What the reader tests share: files in a scratch folder and loading them as the box does.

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

using jq::testing::FileBuilder;
using jq::testing::LittleEndianWriter;
using jq::testing::ScratchFolder;

inline PreviewModel Load(const std::u16string& path) {
    PreviewModel model;
    LoadDrawingFile(path, model, {});
    return model;
}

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
