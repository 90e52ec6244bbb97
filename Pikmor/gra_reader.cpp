// Preview of PM-A95 drawings, by the reader the main program's open shares
// (wedm/gra_elements.h).

#include <string>

#include "Pikmor/preview_element_sink.h"
#include "Pikmor/readers.h"
#include "platform/text_codec.h"
#include "wedm/gra_elements.h"

namespace pikmor {

void ReadGraFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    wedm::FileBytes bytes;
    if (!ReadFileBytes(bytes, path, model, wedm::gra::kLongestFile)) {
        return;
    }
    PreviewElementSink sink(model, stop);
    wedm::gra::ReadGraElements(bytes.View(), sink);
    KeptWhole(bytes, model);
}

}  // namespace pikmor
