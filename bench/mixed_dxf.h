#pragma once
// A generated R12 DXF of a shop's large mixed drawing: `kMixedCells` cells in rows, each
// with a LINE, an ARC, a CIRCLE and a closed POLYLINE of four VERTEX entities; about 60 MB.
// Arcs and circles reach over many cells, so that seen whole they are some pixels across
// (5 to 20) and cross one another.

#include <cstdio>
#include <string>

#include "bench/large_dxf.h"

namespace bench_dxf {

inline constexpr int kMixedCells = 95000;
inline constexpr int kMixedColumns = 380;

inline std::string MakeMixedDxf() {
    std::string text =
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    text.reserve(64u << 20);
    const char* layers[] = {"0", "CUT", "HOLES", "MARKS"};
    constexpr double kPitch = 3.0;
    for (int i = 0; i < kMixedCells; ++i) {
        const double x = (i % kMixedColumns) * kPitch;
        const double y = (i / kMixedColumns) * kPitch;
        const char* layer = layers[i % 4];
        Group(text, "  0", "LINE");
        Group(text, "  8", layer);
        Group(text, " 10", x);
        Group(text, " 20", y);
        Group(text, " 11", x + 2.5);
        Group(text, " 21", y + 0.75);

        Group(text, "  0", "ARC");
        Group(text, "  8", layer);
        Group(text, " 10", x + 1.5);
        Group(text, " 20", y + 1.5);
        Group(text, " 40", 10.0 + (i % 7) * 2.5);
        Group(text, " 50", 15.0 + (i % 11) * 10.0);
        Group(text, " 51", 200.0 + (i % 5) * 20.0);

        Group(text, "  0", "CIRCLE");
        Group(text, "  8", layer);
        Group(text, " 10", x + 1.5);
        Group(text, " 20", y + 1.5);
        Group(text, " 40", 5.0 + (i % 5) * 2.0);

        Group(text, "  0", "POLYLINE");
        Group(text, "  8", layer);
        Group(text, " 66", "1");
        Group(text, " 10", 0.0);
        Group(text, " 20", 0.0);
        Group(text, " 70", "1");
        const double corners[4][2] = {{0.2, 0.2}, {2.8, 0.2}, {2.8, 2.8}, {0.2, 2.8}};
        for (const auto& corner : corners) {
            Group(text, "  0", "VERTEX");
            Group(text, "  8", layer);
            Group(text, " 10", x + corner[0]);
            Group(text, " 20", y + corner[1]);
        }
        Group(text, "  0", "SEQEND");
        Group(text, "  8", layer);
    }
    text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return text;
}

}  // namespace bench_dxf
