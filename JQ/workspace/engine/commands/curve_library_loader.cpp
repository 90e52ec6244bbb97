#include "JQ/workspace/engine/commands/curve_library_loader.h"

#include <dlfcn.h>

#include <string>

#include "platform/folders.h"

namespace jq {

FolderCurveLibraryLoader::FolderCurveLibraryLoader(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

bool FolderCurveLibraryLoader::Bind(std::string_view library, std::string_view generator,
                                    CurveExports& exports) {
    exports = {};
    // A plain file name only: the folder decides where the library comes from.
    if (library.empty() || library.find('/') != std::string_view::npos || folder_.empty()) {
        return false;
    }
    const std::filesystem::path path = std::filesystem::absolute(folder_ / library);
    // dlopen counts references, so a second load hands back the same library.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    const std::string generatorName(generator);
    exports.generator =
        reinterpret_cast<CurveGeneratorExport>(dlsym(handle, generatorName.c_str()));
    exports.copyResult = reinterpret_cast<CopyCurveResultExport>(dlsym(handle, "CopyCurveResult"));
    if (exports.generator == nullptr || exports.copyResult == nullptr) {
        exports = {};
        return false;
    }
    return true;
}

CurveLibraryLoader& ProgramCurveLibraries() {
    static FolderCurveLibraryLoader loader(wedm::ProgramFolder());
    return loader;
}

}  // namespace jq
