// DXF imports as a whole process, for comparing builds (compare_dxf_import.py): started on files,
// it imports each into a drawing of its own, one after the other, and prints how many were read,
// the elements, the wall time of the imports and the peak memory of the process.
// `--write <file> [bytes]` writes a generated drawing (large_dxf.h; 60 MB unless told) there;
// `--write-kind <file> <bytes> <kind>` one of every entity kind, or of one kind
// (every_kind_dxf.h); without arguments it imports the 60 MB drawing from the temporary folder.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "bench/every_kind_dxf.h"
#include "bench/large_dxf.h"
#include "platform/text_codec.h"

int main(int argc, char** argv) {
    const bool everyKind = argc >= 5 && std::strcmp(argv[1], "--write-kind") == 0;
    if (everyKind || (argc >= 3 && std::strcmp(argv[1], "--write") == 0)) {
        const std::string text =
            everyKind ? bench_dxf::MakeEveryKindDxf(std::strtoull(argv[3], nullptr, 10), argv[4])
                      : bench_dxf::MakeDxf(argc >= 4 ? std::strtoull(argv[3], nullptr, 10)
                                                     : bench_dxf::kTargetBytes);
        std::FILE* file = std::fopen(argv[2], "wb");
        const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        return file && std::fclose(file) == 0 && written ? 0 : 1;
    }
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty()) {
        paths.push_back(bench_dxf::DxfPath());
    }
    int read = 0;
    std::size_t elements = 0;
    double seconds = 0.0;
    for (const std::string& path : paths) {
        jq::CLayerList drawing;
        drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        const auto start = std::chrono::steady_clock::now();
        read += drawing.ReadDxfFile(wedm::Utf8ToUtf16(path), 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& layer : drawing) {
            elements +=
                layer->lines.GetCount() + layer->arcs.GetCount() + layer->circles.GetCount();
        }
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("read %d elements %zu seconds %.3f peak_rss_mib %.1f\n", read, elements, seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return read == static_cast<int>(paths.size()) ? 0 : 1;
}
