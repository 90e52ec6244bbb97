// PM-A95 drawings, read by the reader the preview shares (wedm/gra_elements.h) into one layer.

#include <string>

#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_element_sink.h"
#include "wedm/gra_elements.h"

namespace jq {

using namespace import_support;

int CLayer::ReadGraFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    // Cleared first, so a successful read leaves `why` empty.
    SetWhy(why, u"");
    wedm::FileBytes bytes;
    // At most kLongestFile bytes are read; on failure ReadFileBytes has already filled `why`.
    if (!ReadFileBytes(bytes, FsPath(path), why, wedm::gra::kLongestFile)) {
        return 0;
    }
    LayerElementSink sink(*this, step);
    const bool read = wedm::gra::ReadGraElements(bytes.View(), sink);
    // Damaged bytes count as a read error even when the parse succeeded, and this check comes
    // before the parse result.
    if (bytes.Damaged()) {
        SetWhy(why, kReadError);
        return 0;
    }
    if (!read) {
        SetWhy(why, kNotReadable);
        return 0;
    }
    TellElementsLeftOut(sink.LeftOutCount());
    return 1;
}

}  // namespace jq
