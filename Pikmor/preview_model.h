#pragma once
// What one preview shows: the drawing-info texts and the lines and arcs of a file, with
// the measures that fit it into a box. A loader builds a model whole before anyone draws
// it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Pikmor/preview_geometry.h"
#include "Pikmor/stop_request.h"

namespace pikmor {

// Extent and total length of the lines and arcs. An empty drawing (total below 1e-6)
// collapses to a box of no size.
struct Extents {
    double minX = 1e10;
    double minY = 1e10;
    double maxX = -1e10;
    double maxY = -1e10;
    double total = 0.0;
};

struct PreviewModel {
    std::u16string title;
    std::u16string writer;
    std::u16string user;
    std::u16string material;
    std::u16string remark;
    CLineList lines;
    CArcList arcs;
    // What the reader gave that draws nothing: points, and records it left out. Kept as counts,
    // as the open keeps the points and tells how many records it left out.
    std::size_t points = 0;
    std::size_t leftOut = 0;
    // The file type read (Part of the type table in file_type.h); a .dat file read as a
    // YH drawing turns it from 2 to 3.
    int fileType = 0;
    // Measure's result, when a reader worked it out while it read (the DXF reader measures
    // the pieces it reads). Whoever changes the lists afterwards clears it.
    std::optional<Extents> measured;
    // Why the file was not read (too large, memory ran out, changed while read): shown in the
    // status line in place of the drawing's size. The model then holds nothing read of it.
    std::u16string refusal;
};

// Takes back all that was read of the file into the model and gives the reason.
void RefuseFile(PreviewModel& model, std::u16string refusal);

// A large model is measured by up to `threads` threads.
Extents Measure(const PreviewModel& model, const StopRequest& stop = {}, unsigned threads = 1);

// Measure in parts: each part's extents, then the parts' joined in the order of the
// elements.
Extents MeasurePart(const CLine* lines, std::size_t lineCount, const CArc* arcs,
                    std::size_t arcCount, const StopRequest& stop = {});
Extents JoinParts(const std::vector<Extents>& parts);
// MeasurePart going on from the extents of the elements before these.
void ExtendExtents(Extents& extents, const CLine* lines, std::size_t lineCount, const CArc* arcs,
                   std::size_t arcCount, const StopRequest& stop = {});

// Pixels per millimetre and the world point at the bottom left of a box.
struct Fit {
    double scale = 1.0;
    double xOrigin = 0.0;
    double yOrigin = 0.0;
};

// A 5-pixel margin on the tighter side, centred on the other. A drawing of no width and
// no height gets scale 1, centred.
Fit FitExtents(const Extents& extents, int width, int height);

// "%1.2lf*%1.2lf" of width and height, "%1.2lf" of the total, and the status line.
std::u16string SizeText(const Extents& extents);
std::u16string LengthText(const Extents& extents);
std::u16string StatusText(const std::u16string& sizeText, const std::u16string& lengthText);

}  // namespace pikmor
