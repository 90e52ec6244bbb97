// Preview of .dat drawings: Autop text records, or, when the file is no such text, the
// binary YH pair of a .CRS point file and a .DAT element file. The records become elements
// as opening the file makes them (wedm/dat_elements.h).

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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

// The points of the point file `crs` and the records of the element file's bytes
// `elements`; false when the point file cannot be read, the model's refusal then saying why, as
// the open says it.
bool ReadPointsAndElements(const std::filesystem::path& crs, const wedm::FileBytes& elements,
                           PreviewModel& model, const StopRequest& stop) {
    using Result = wedm::FileBytes::Result;
    wedm::FileBytes points;
    const Result read = points.Read(crs);
    if (read != Result::kRead) {
        model.refusal = read == Result::kCannotOpen  ? std::u16string(wedm::kCannotOpenText)
                        : read == Result::kReadError ? std::u16string(wedm::kReadErrorText)
                                                     : points.RefusalText();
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
    // The records are those of the file chosen, as the open reads them.
    const std::filesystem::path crs = wedm::CompanionFile(FilePath(path), ".CRS");
    if (!text.TakenAsYh() || ReadPointsAndElements(crs, bytes, model, stop)) {
        return;
    }
    if (text.ReadWithoutPoints(sink)) {
        // A text drawing: what kept its point file from being read is none of its business.
        model.refusal.clear();
        return;
    }
    // An element file without its point file: refused as the open refuses it, naming the point
    // file that is missing, or saying why the one there could not be read.
    std::error_code error;
    RefuseFile(model, std::filesystem::exists(crs, error)
                          ? std::move(model.refusal)
                          : wedm::dat::MissingPointFileText(
                                wedm::FileNameToUtf16(crs.filename().string())));
}

bool ReadYhFiles(const std::u16string& crsPath, PreviewModel& model, const StopRequest& stop) {
    wedm::FileBytes elements;
    return ReadFileBytes(
               elements,
               wedm::FileNameToUtf16(wedm::CompanionFile(FilePath(crsPath), ".DAT").string()),
               model) &&
           ReadPointsAndElements(FilePath(crsPath), elements, model, stop);
}

}  // namespace pikmor
