#pragma once
// Binding of the special-curve generator libraries: a generator export and the
// library's CopyCurveResult. The program's own libraries come from the program
// folder; tests bind fakes through the same interface.

#include <cstdint>
#include <filesystem>
#include <string_view>

class CProfileHost;

namespace jq {

// (code, origin x, fit precision, origin y, host) -> byte size of the records.
using CurveGeneratorExport = std::int32_t (*)(std::int32_t code, double originX, double precision,
                                              double originY, CProfileHost* host);
// Writes the last generated curve into the caller's buffer.
using CopyCurveResultExport = std::int32_t (*)(std::uint8_t* buffer, CProfileHost* host);

struct CurveExports {
    CurveGeneratorExport generator = nullptr;
    CopyCurveResultExport copyResult = nullptr;
};

class CurveLibraryLoader {
  public:
    virtual ~CurveLibraryLoader() = default;
    // False when the library does not load or lacks either export.
    virtual bool Bind(std::string_view library, std::string_view generator,
                      CurveExports& exports) = 0;
};

// Loads by absolute path from one folder, so no search path can put another
// library in its place. Loaded libraries stay loaded: unloading Qt code that
// has shown a dialog is not safe.
class FolderCurveLibraryLoader : public CurveLibraryLoader {
  public:
    explicit FolderCurveLibraryLoader(std::filesystem::path folder);
    bool Bind(std::string_view library, std::string_view generator, CurveExports& exports) override;

  private:
    std::filesystem::path folder_;
};

// The loader of the program folder, made on first use.
CurveLibraryLoader& ProgramCurveLibraries();

}  // namespace jq
