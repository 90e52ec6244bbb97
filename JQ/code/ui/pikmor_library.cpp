/*
 * Opens the preview library once per process and looks up its exports by name.
 */
#include "JQ/code/ui/pikmor_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/folders.h"
#include "wedm/pikmor.h"

namespace jq {

void* PikmorLibrary() {
    // Loaded on the first call only; a failed load stays null and is not tried again.
    static void* library = [] {
        const std::string path = (wedm::ProgramFolder() / wedm::kPikmorLibrary).string();
        return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    return library;
}

void* PikmorSymbol(const char* name) {
    void* library = PikmorLibrary();
    return library == nullptr ? nullptr : dlsym(library, name);
}

}  // namespace jq
