// A 3B/4B machining-code file read back as a drawing, by the reader the preview shares
// (wedm/code_elements.h): every line and arc record becomes an element of one layer at edit
// step 0, chained from the origin.

#include <string>

#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_element_sink.h"
#include "platform/text_codec.h"
#include "wedm/code_elements.h"

namespace jq {

using namespace import_support;

int CLayer::ReadCodeAsDrawing(const std::u16string& path, std::u16string* why) {
    SetWhy(why, u"");
    wedm::FileBytes bytes;
    if (!ReadFileBytes(bytes, FsPath(path), why)) {
        return 0;
    }
    LayerElementSink sink(*this, 0);
    wedm::code3b::ReadCodeText(wedm::DecodeText(bytes.View()), sink);
    if (bytes.Damaged()) {
        SetWhy(why, kReadError);
        return 0;
    }
    TellElementsLeftOut(sink.LeftOutCount());
    return 1;
}

}  // namespace jq
