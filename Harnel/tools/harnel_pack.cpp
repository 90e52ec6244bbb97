// harnel_pack <folder> <archive>: writes the payload archive of a folder (its "Setup2.LST"
// first, then every file below it), the one format the installer unpacks.

#include <cstdio>
#include <string>
#include <vector>

#include "Harnel/payload_archive.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "用法：harnel_pack <文件夹> <安装包>\n");
        return 2;
    }
    std::string archive;
    std::u16string error;
    std::vector<std::u16string> skipped;
    const bool packed = harnel::PackFolder(argv[1], archive, error, skipped);
    for (const std::u16string& line : skipped)
        std::fprintf(stderr, "harnel_pack: %s\n", wedm::Utf16ToUtf8(line).c_str());
    if (!packed) {
        std::fprintf(stderr, "harnel_pack: 无法打包：%s\n", wedm::Utf16ToUtf8(error).c_str());
        return 1;
    }
    wedm::SafeFileWriter writer;
    if (!writer.Open(argv[2]) || !writer.Write(archive.data(), archive.size()) ||
        !writer.Commit()) {
        std::fprintf(stderr, "harnel_pack: 无法写入%s\n", argv[2]);
        return 1;
    }
    return 0;
}
