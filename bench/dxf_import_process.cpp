// One DXF import as a whole process, for comparing builds (compare_dxf_import.py): started on a
// file, it imports it once and prints the elements read, the wall time and the peak memory of
// the process. `--write <file>` writes the generated 60 MB drawing (large_dxf.h) there; without
// arguments it imports that drawing from the temporary folder.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "bench/large_dxf.h"
#include "platform/text_codec.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        const std::string text = bench_dxf::MakeDxf();
        std::FILE* file = std::fopen(argv[2], "wb");
        const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        return file && std::fclose(file) == 0 && written ? 0 : 1;
    }
    const std::string path = argc == 2 ? std::string(argv[1]) : bench_dxf::DxfPath();
    jq::CLayerList drawing;
    drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
    const auto start = std::chrono::steady_clock::now();
    const int read = drawing.ReadDxfFile(wedm::Utf8ToUtf16(path), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t elements = 0;
    for (const auto& layer : drawing) {
        elements += layer->lines.GetCount() + layer->arcs.GetCount() + layer->circles.GetCount();
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("read %d elements %zu seconds %.3f peak_rss_mib %.1f\n", read, elements, seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return read == 1 ? 0 : 1;
}
