// Preview of .dat drawings: Autop text records, or, when the file is no such text, the
// binary YH pair of a .CRS point file and a .DAT element file. The records become elements
// as opening the file makes them (wedm/dat_elements.h).

#include <optional>
#include <string>

#include "Pikmor/preview_element_sink.h"
#include "Pikmor/readers.h"
#include "platform/file_io.h"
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
    const std::optional<std::string> bytes = wedm::FileReader::ReadWholeFile(FilePath(path));
    if (!bytes) {
        return;
    }
    PreviewElementSink sink(model, stop);
    const wedm::dat::TextReading text =
        wedm::dat::ReadTextRecords(*bytes, &wedm::DecodeTextLine, sink);
    if (text.TakenAsYh() &&
        !ReadYhFiles(wedm::FileNameToUtf16(wedm::CompanionFile(FilePath(path), ".CRS").string()),
                     model, stop)) {
        text.ReadWithoutPoints(sink);
    }
}

bool ReadYhFiles(const std::u16string& crsPath, PreviewModel& model, const StopRequest& stop) {
    const std::optional<std::string> points = wedm::FileReader::ReadWholeFile(FilePath(crsPath));
    const std::optional<std::string> elements =
        points ? wedm::FileReader::ReadWholeFile(wedm::CompanionFile(FilePath(crsPath), ".DAT"))
               : std::nullopt;
    if (!elements) {
        return false;
    }
    PreviewElementSink sink(model, stop);
    wedm::dat::ReadYhPair(*points, *elements, sink);
    model.fileType = 3;
    return true;
}

}  // namespace pikmor
