#pragma once
// A generated R12 DXF of a shop's large mixed drawing: `kMixedCells` cells in rows, each
// with a LINE, an ARC, a CIRCLE and a closed POLYLINE of four VERTEX entities; about 60 MB.
// Arcs and circles reach over many cells, so that seen whole they are some pixels across
// (5 to 20) and cross one another.

#include <cstdio>
#include <string>

namespace bench_dxf {

inline constexpr int kMixedCells = 95000;
inline constexpr int kMixedColumns = 380;

inline void MixedGroup(std::string& out, const char* code, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s\r\n%.6f\r\n", code, value);
    out += buffer;
}

inline void MixedGroup(std::string& out, const char* code, const char* value) {
    out += code;
    out += "\r\n";
    out += value;
    out += "\r\n";
}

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
        MixedGroup(text, "  0", "LINE");
        MixedGroup(text, "  8", layer);
        MixedGroup(text, " 10", x);
        MixedGroup(text, " 20", y);
        MixedGroup(text, " 11", x + 2.5);
        MixedGroup(text, " 21", y + 0.75);

        MixedGroup(text, "  0", "ARC");
        MixedGroup(text, "  8", layer);
        MixedGroup(text, " 10", x + 1.5);
        MixedGroup(text, " 20", y + 1.5);
        MixedGroup(text, " 40", 10.0 + (i % 7) * 2.5);
        MixedGroup(text, " 50", 15.0 + (i % 11) * 10.0);
        MixedGroup(text, " 51", 200.0 + (i % 5) * 20.0);

        MixedGroup(text, "  0", "CIRCLE");
        MixedGroup(text, "  8", layer);
        MixedGroup(text, " 10", x + 1.5);
        MixedGroup(text, " 20", y + 1.5);
        MixedGroup(text, " 40", 5.0 + (i % 5) * 2.0);

        MixedGroup(text, "  0", "POLYLINE");
        MixedGroup(text, "  8", layer);
        MixedGroup(text, " 66", "1");
        MixedGroup(text, " 10", 0.0);
        MixedGroup(text, " 20", 0.0);
        MixedGroup(text, " 70", "1");
        const double corners[4][2] = {{0.2, 0.2}, {2.8, 0.2}, {2.8, 2.8}, {0.2, 2.8}};
        for (const auto& corner : corners) {
            MixedGroup(text, "  0", "VERTEX");
            MixedGroup(text, "  8", layer);
            MixedGroup(text, " 10", x + corner[0]);
            MixedGroup(text, " 20", y + corner[1]);
        }
        MixedGroup(text, "  0", "SEQEND");
        MixedGroup(text, "  8", layer);
    }
    text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return text;
}

}  // namespace bench_dxf
