// Preview of PM-A95 drawings, by the reader the main program's open shares
// (wedm/gra_elements.h).

#include <optional>
#include <string>

#include "Pikmor/preview_element_sink.h"
#include "Pikmor/readers.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "wedm/gra_elements.h"

namespace pikmor {

void ReadGraFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    const std::optional<std::string> bytes =
        wedm::FileReader::ReadFileStart(wedm::Utf16ToUtf8(path), wedm::gra::kLongestFile);
    if (!bytes) {
        return;
    }
    PreviewElementSink sink(model, stop);
    wedm::gra::ReadGraElements(*bytes, sink);
}

}  // namespace pikmor
