/*
 * Writes DXF text for the import benchmarks. The two Group overloads each append one group code
 * and its value. MakeDxf builds a header and an ENTITIES section from a repeating pattern of
 * entities until a byte target is passed. DxfPath writes that text once to a per-process file in
 * the temporary folder, and callers take the file from it. The other DXF builders shown here use
 * Group directly.
 */
#pragma once
// A generated DXF file of about `kTargetBytes` for the import benchmarks:
// lines, arcs, bulged LWPOLYLINEs and cubic splines on a few layers, written
// once per process to the temporary folder and removed at exit.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_dxf {

// 60 MiB: 60 << 20 = 62,914,560 bytes.
inline constexpr std::size_t kTargetBytes = 60u << 20;

// Doubles are always printed with six decimals, so 1.25 becomes "1.250000" and 0.0 becomes
// "0.000000".
inline void Group(std::string& out, const char* code, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s\r\n%.6f\r\n", code, value);
    out += buffer;
}

// Writes the value text as given, for entity names, layers and integer groups already in text
// form.
inline void Group(std::string& out, const char* code, const char* value) {
    out += code;
    out += "\r\n";
    out += value;
    out += "\r\n";
}

// Lines, arcs, bulged LWPOLYLINEs and cubic splines on a few layers, about `bytes` long.
inline std::string MakeDxf(std::size_t bytes = kTargetBytes) {
    std::string text =
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n"
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    const char* layers[] = {"0", "CUT", "HOLES", "MARKS"};
    // The size is checked before each entity, so the text passes `bytes` by less than one entity
    // before the trailer is added.
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        const double x = static_cast<double>(i % 1000);
        const double y = static_cast<double>(i / 1000);
        const char* layer = layers[i % 4];
        // Of every ten entities, indices 0-3 are lines, 4-6 arcs, 7-8 LWPOLYLINEs and 9 a spline.
        // For example, i = 27 gives an LWPOLYLINE at x = 27, y = 0 on layer MARKS.
        switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                Group(text, "  0", "LINE");
                Group(text, "  8", layer);
                Group(text, " 10", x);
                Group(text, " 20", y);
                Group(text, " 30", 0.0);
                Group(text, " 11", x + 3.5);
                Group(text, " 21", y + 1.25);
                Group(text, " 31", 0.0);
                break;
            case 4:
            case 5:
            case 6:
                Group(text, "  0", "ARC");
                Group(text, "  8", layer);
                Group(text, " 10", x);
                Group(text, " 20", y);
                Group(text, " 30", 0.0);
                Group(text, " 40", 2.5);
                Group(text, " 50", 15.0);
                Group(text, " 51", 200.0);
                break;
            case 7:
            case 8: {
                Group(text, "  0", "LWPOLYLINE");
                Group(text, "  8", layer);
                Group(text, " 90", 6.0);
                Group(text, " 70", "1");
                for (int v = 0; v < 6; ++v) {
                    Group(text, " 10", x + v * 2.0);
                    Group(text, " 20", y + (v % 2) * 1.5);
                    Group(text, " 42", v % 3 == 0 ? 0.4 : 0.0);
                }
                break;
            }
            default: {
                Group(text, "  0", "SPLINE");
                Group(text, "  8", layer);
                Group(text, " 70", "8");
                Group(text, " 71", "3");
                // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots; four zeros and then
                // four ones make a single Bezier span.
                Group(text, " 72", "8");
                Group(text, " 73", "4");
                for (double knot : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
                    Group(text, " 40", knot);
                }
                for (int v = 0; v < 4; ++v) {
                    Group(text, " 10", x + v * 3.0);
                    Group(text, " 20", y + (v == 1 ? 4.0 : v == 2 ? -4.0 : 0.0));
                }
                break;
            }
        }
    }
    text += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return text;
}

inline const std::string& DxfPath() {
    // Runs once, on the first call, even when several threads call at the same time; the whole
    // text is generated in memory before it is written.
    static const std::string path = [] {
        // The process id in the name keeps concurrent benchmark processes from sharing one file.
        const std::string name = (std::filesystem::temp_directory_path() /
                                  ("wedm_dxf_bench_" + std::to_string(getpid()) + ".dxf"))
                                     .string();
        const std::string text = MakeDxf();
        std::FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return name;
    }();
    // Registered once the path is whole, so the removal runs before the path is destroyed.
    static const int removal = std::atexit([] { std::filesystem::remove(path); });
    (void)removal;
    return path;
}

}  // namespace bench_dxf
