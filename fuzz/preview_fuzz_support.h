#pragma once
// What the preview reader targets share: the input as a file of the reader's type, read
// as the box loads it, and the check that the preview holds only usable numbers.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Pikmor/file_type.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

inline void CheckPreview(const pikmor::PreviewModel& model) {
    for (const pikmor::CLine& l : model.lines) {
        for (double v : {l.x1, l.y1, l.x2, l.y2, l.angle}) {
            RequireFinite(v);
        }
    }
    for (const pikmor::CArc& a : model.arcs) {
        // Angles as the file gives them: an arc may even run backwards, which draws
        // nothing; only the numbers must be usable.
        for (double v : {a.x1, a.y1, a.x2, a.y2, a.a1, a.a2, a.cx, a.cy, a.r}) {
            RequireFinite(v);
        }
    }
    // Measuring and fitting must cope with whatever was read.
    const pikmor::Fit fit = pikmor::FitExtents(pikmor::Measure(model), 106, 56);
    if (std::isnan(fit.scale)) {
        __builtin_trap();
    }
}

inline void PreviewInput(const char* name, const std::uint8_t* data, std::size_t size) {
    pikmor::PreviewModel model;
    pikmor::LoadDrawingFile(WriteInput(name, data, size), model, {});
    CheckPreview(model);
}

}  // namespace fuzz
