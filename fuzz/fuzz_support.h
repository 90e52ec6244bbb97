#pragma once
// What every reader target shares: the input as a file in a private scratch
// folder (the readers take paths), and the check that nothing unusable got
// into the drawing.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "platform/text_codec.h"

namespace fuzz {

// Removed when the run ends (a run stopped by a finding keeps it, with the input in it).
inline const char* ScratchFolder() {
    // Never destroyed: it still names the folder when the folder is removed at exit.
    static char name[] = "/tmp/wedm_fuzz_XXXXXX";
    static const bool made = [] {
        if (!mkdtemp(name)) {
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
        return true;
    }();
    (void)made;
    return name;
}

// The path of `name` in the scratch folder as the model takes it.
inline std::u16string ScratchPath(const char* name) {
    return wedm::Utf8ToUtf16(std::string(ScratchFolder()) + "/" + name);
}

// Writes the bytes to `name` in the scratch folder and returns the path as the
// model takes it.
inline std::u16string WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::string path = std::string(ScratchFolder()) + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
    return wedm::Utf8ToUtf16(path);
}

// A YH pair from one input: the first byte says how many 20-byte points follow the point
// file's 2-byte head; the rest is the element file. Writes both and returns the point file's
// path, or nothing for an empty input.
inline std::optional<std::u16string> WritePair(const char* pointName, const char* elementName,
                                               const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return std::nullopt;
    }
    const std::size_t rest = size - 1;
    const std::size_t pointBytes = std::min<std::size_t>(rest, std::size_t{data[0]} * 20 + 2);
    std::u16string points = WriteInput(pointName, data + 1, pointBytes);
    WriteInput(elementName, data + 1 + pointBytes, rest - pointBytes);
    return points;
}

inline void RequireFinite(double v) {
    if (!std::isfinite(v)) {
        __builtin_trap();
    }
}

// Every element a reader made has finite numbers and arcs that run forward by
// at most one turn.
inline void CheckLayer(const jq::CLayer& layer) {
    for (const auto& d : layer.dots) {
        RequireFinite(d->x);
        RequireFinite(d->y);
    }
    for (const auto& l : layer.lines) {
        for (double v : {l->x1, l->y1, l->x2, l->y2, l->angle, l->length}) {
            RequireFinite(v);
        }
    }
    for (const auto& c : layer.circles) {
        for (double v : {c->cx, c->cy, c->r}) {
            RequireFinite(v);
        }
    }
    for (const auto& a : layer.arcs) {
        for (double v : {a->x1, a->y1, a->x2, a->y2, a->a1, a->a2, a->cx, a->cy, a->r}) {
            RequireFinite(v);
        }
        if (!(a->a1 <= a->a2) || a->a2 - a->a1 > 2.0 * 3.14159265358979323846 + 1e-6) {
            __builtin_trap();
        }
    }
}

inline void CheckDrawing(const jq::CLayerList& drawing) {
    for (const auto& layer : drawing) {
        CheckLayer(*layer);
    }
}

}  // namespace fuzz
