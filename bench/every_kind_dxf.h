/*
 * Builds DXF text in memory. MakeEveryKindDxf writes a fixed header naming AC1015 and opens the
 * ENTITIES section. It then calls AddEntity with a rising index until the text reaches the
 * requested size, and closes the section and the file. AddEntity derives each entity's grid place,
 * layer and varied sizes from that index alone, so the same size and kind give the same text on
 * every run. Every group goes through the Group helpers of large_dxf.h, which put the code and the
 * value on separate CRLF-ended lines.
 */
#pragma once
// A generated R2000 DXF of the entity kinds a shop's drawings hold, for weighing the memory an
// open takes for each byte of a file: LINE, ARC, CIRCLE, POINT, POLYLINE with VERTEX entities,
// bulged LWPOLYLINE, ELLIPSE and cubic SPLINE, in turn ("mixed") or one kind alone, about
// `bytes` long, on a few layers.

#include <cstdio>
#include <string>
#include <string_view>

#include "bench/large_dxf.h"

namespace bench_dxf {

// The order here fixes the rotation of "mixed": index i gets kEveryKind[i % 8], so i = 9 gives
// ARC.
inline constexpr const char* kEveryKind[] = {"LINE",     "ARC",        "CIRCLE",  "POINT",
                                             "POLYLINE", "LWPOLYLINE", "ELLIPSE", "SPLINE"};

// Any kind not matched by the branches below, an unknown name included, falls through to the
// SPLINE branch.
inline void AddEntity(std::string& text, std::string_view kind, std::size_t i) {
    static const char* const layers[] = {"0", "CUT", "HOLES", "MARKS"};
    const char* layer = layers[i % 4];
    // Places entity i on a 12-unit grid of 1000 columns: i = 2345 gives x = 345 * 12 = 4140, y = 2
    // * 12 = 24 and layer CUT (2345 % 4 = 1).
    const double x = static_cast<double>(i % 1000) * 12.0;
    const double y = static_cast<double>(i / 1000) * 12.0;
    // Every entity, and also each VERTEX and the SEQEND of a POLYLINE, begins with its type (group
    // 0) and its layer (group 8).
    const auto start = [&](const char* name) {
        Group(text, "  0", name);
        Group(text, "  8", layer);
    };
    if (kind == "LINE") {
        start("LINE");
        Group(text, " 10", x);
        Group(text, " 20", y);
        Group(text, " 30", 0.0);
        Group(text, " 11", x + 8.5);
        Group(text, " 21", y + 3.25);
        Group(text, " 31", 0.0);
    } else if (kind == "ARC") {
        start("ARC");
        Group(text, " 10", x);
        Group(text, " 20", y);
        Group(text, " 30", 0.0);
        // The radius cycles from 2.5 to 8.5, and the start and end angles cycle with different
        // periods (11 and 5), so neighbouring arcs differ.
        Group(text, " 40", 2.5 + static_cast<double>(i % 7));
        Group(text, " 50", 15.0 + static_cast<double>(i % 11) * 10.0);
        Group(text, " 51", 200.0 + static_cast<double>(i % 5) * 20.0);
    } else if (kind == "CIRCLE") {
        start("CIRCLE");
        Group(text, " 10", x);
        Group(text, " 20", y);
        Group(text, " 30", 0.0);
        Group(text, " 40", 1.5 + static_cast<double>(i % 5));
    } else if (kind == "POINT") {
        start("POINT");
        Group(text, " 10", x + 0.5);
        Group(text, " 20", y + 0.5);
        Group(text, " 30", 0.0);
    } else if (kind == "POLYLINE") {
        start("POLYLINE");
        // Group 66 set to 1 announces that VERTEX entities follow, so the run must end with
        // SEQEND; the POLYLINE's own point is zero, and flag 70 = 1 closes it.
        Group(text, " 66", "1");
        Group(text, " 10", 0.0);
        Group(text, " 20", 0.0);
        Group(text, " 30", 0.0);
        Group(text, " 70", "1");
        const double corners[4][2] = {{0.2, 0.2}, {9.8, 0.2}, {9.8, 9.8}, {0.2, 9.8}};
        for (int v = 0; v < 4; ++v) {
            start("VERTEX");
            Group(text, " 10", x + corners[v][0]);
            Group(text, " 20", y + corners[v][1]);
            Group(text, " 30", 0.0);
            // Only the second vertex carries a bulge, which turns one edge of the 9.6-unit square
            // into an arc.
            if (v == 1) {
                Group(text, " 42", 0.3);
            }
        }
        start("SEQEND");
    } else if (kind == "LWPOLYLINE") {
        start("LWPOLYLINE");
        // The count in group 90 must match the six 10/20/42 triples written below; vertices 0 and
        // 3 get bulge 0.4.
        Group(text, " 90", "6");
        Group(text, " 70", "1");
        for (int v = 0; v < 6; ++v) {
            Group(text, " 10", x + v * 2.0);
            Group(text, " 20", y + (v % 2) * 1.5);
            Group(text, " 42", v % 3 == 0 ? 0.4 : 0.0);
        }
    } else if (kind == "ELLIPSE") {
        start("ELLIPSE");
        Group(text, " 10", x + 5.0);
        Group(text, " 20", y + 5.0);
        Group(text, " 30", 0.0);
        Group(text, " 11", 4.0 + static_cast<double>(i % 3));
        Group(text, " 21", 1.0);
        Group(text, " 31", 0.0);
        Group(text, " 40", 0.4 + static_cast<double>(i % 4) * 0.1);
        Group(text, " 41", 0.0);
        Group(text, " 42", i % 2 == 0 ? 6.283185307179586 : 3.5);
    } else {
        start("SPLINE");
        // The knots must number control points + degree + 1 = 6 + 3 + 1 = 10; the four repeated
        // knots at each end clamp the curve to its first and last control points.
        Group(text, " 70", "8");
        Group(text, " 71", "3");
        Group(text, " 72", "10");
        Group(text, " 73", "6");
        for (double knot : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 3.0, 3.0}) {
            Group(text, " 40", knot);
        }
        for (int v = 0; v < 6; ++v) {
            Group(text, " 10", x + v * 2.0);
            Group(text, " 20", y + (v % 2 == 1 ? 4.0 : 0.0));
            Group(text, " 30", 0.0);
        }
    }
}

// `kind` one of kEveryKind, or "mixed": each kind in turn.
inline std::string MakeEveryKindDxf(std::size_t bytes, std::string_view kind) {
    std::string text =
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n"
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    // Leaves headroom past `bytes` for the entity that crosses the limit and for the trailer, so
    // the loop does not reallocate.
    text.reserve(bytes + (1 << 20));
    constexpr std::size_t kKinds = sizeof kEveryKind / sizeof kEveryKind[0];
    // The size is checked before each entity, so the text ends past `bytes` by up to one entity
    // plus the trailer.
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        // "mixed" cycles the eight names by index; any other string is passed to AddEntity
        // unchanged.
        AddEntity(text, kind == "mixed" ? std::string_view(kEveryKind[i % kKinds]) : kind, i);
    }
    text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return text;
}

}  // namespace bench_dxf
