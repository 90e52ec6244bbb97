// Preview of .dat drawings: Autop text records, or, when the file is no such text, the
// binary YH pair of a .CRS point file and a .DAT element file. The records become elements
// as opening the file makes them (wedm/dat_elements.h).

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "Pikmor/preview_element_sink.h"
#include "Pikmor/readers.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "wedm/dat_elements.h"

namespace pikmor {

namespace {

std::filesystem::path FilePath(const std::u16string& path) {
    return wedm::Utf16ToFileName(path);
}

}  // namespace

void ReadAutopFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    wedm::FileBytes bytes;
    if (!ReadFileBytes(bytes, path, model)) {
        return;
    }
    PreviewElementSink sink(model, stop);
    const wedm::dat::TextReading text =
        wedm::dat::ReadTextRecords(bytes.View(), &wedm::DecodeTextLine, sink);
    if (!KeptWhole(bytes, model)) {
        return;
    }
    const std::filesystem::path crs = wedm::CompanionFile(FilePath(path), ".CRS");
    if (text.TakenAsYh() && !ReadYhFiles(wedm::FileNameToUtf16(crs.string()), model, stop) &&
        !text.ReadWithoutPoints(sink)) {
        // An element file without its point file: told as the open tells it.
        std::error_code error;
        if (!std::filesystem::exists(crs, error)) {
            model.refusal =
                wedm::dat::MissingPointFileText(wedm::FileNameToUtf16(crs.filename().string()));
        }
    }
}

bool ReadYhFiles(const std::u16string& crsPath, PreviewModel& model, const StopRequest& stop) {
    wedm::FileBytes points;
    wedm::FileBytes elements;
    if (!ReadFileBytes(points, crsPath, model) ||
        !ReadFileBytes(
            elements,
            wedm::FileNameToUtf16(wedm::CompanionFile(FilePath(crsPath), ".DAT").string()),
            model)) {
        return false;
    }
    PreviewElementSink sink(model, stop);
    wedm::dat::ReadYhPair(points.View(), elements.View(), sink);
    model.fileType = 3;
    if (KeptWhole(points, model)) {
        KeptWhole(elements, model);
    }
    return true;
}

}  // namespace pikmor
