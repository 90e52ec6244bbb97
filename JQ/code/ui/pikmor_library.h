#pragma once
// The preview library libPikmor.so, loaded once by path from the program folder and kept
// loaded (Qt code is not unloaded).

namespace jq {

// The library's handle; null when it is missing.
void* PikmorLibrary();

// An export of the library bound by name; null when the library or the export is missing.
template <class Function>
Function PikmorExport(const char* name);

void* PikmorSymbol(const char* name);

template <class Function>
Function PikmorExport(const char* name) {
    return reinterpret_cast<Function>(PikmorSymbol(name));
}

}  // namespace jq
