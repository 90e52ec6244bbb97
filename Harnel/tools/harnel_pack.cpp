// harnel_pack <folder> <archive>: writes the payload archive of a folder (its "Setup2.LST"
// first, then every file below it), the one format the installer unpacks.

#include <cstdio>
#include <string>

#include "Harnel/payload_archive.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: harnel_pack <folder> <archive>\n");
        return 2;
    }
    std::string archive;
    std::u16string error;
    if (!harnel::PackFolder(argv[1], archive, error)) {
        std::fprintf(stderr, "harnel_pack: cannot pack %s\n", wedm::Utf16ToUtf8(error).c_str());
        return 1;
    }
    wedm::SafeFileWriter writer;
    if (!writer.Open(argv[2]) || !writer.Write(archive.data(), archive.size()) ||
        !writer.Commit()) {
        std::fprintf(stderr, "harnel_pack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
