// PM-A95 drawings, read by the reader the preview shares (wedm/gra_elements.h) into one layer.

#include <optional>
#include <string>

#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_element_sink.h"
#include "platform/file_io.h"
#include "wedm/gra_elements.h"

namespace jq {

using namespace import_support;

int CLayer::ReadGraFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    SetWhy(why, u"");
    const std::optional<std::string> bytes =
        wedm::FileReader::ReadFileStart(FsPath(path), wedm::gra::kLongestFile);
    if (!bytes) {
        SetWhy(why, kCannotOpen);
        return 0;
    }
    LayerElementSink sink(*this, step);
    if (!wedm::gra::ReadGraElements(*bytes, sink)) {
        SetWhy(why, kNotReadable);
        return 0;
    }
    TellElementsLeftOut(sink.LeftOutCount());
    return 1;
}

}  // namespace jq
