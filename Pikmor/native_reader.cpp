// Preview of native drawing files: the drawing-info texts and the lines, circles and arcs of
// every layer, through the one reading of the format that opening the file uses too. Points,
// construction lines, marks and layer fields are read past; a file cut short or damaged keeps
// what came before the damage, as the open keeps it.

#include <string>
#include <string_view>

#include "Pikmor/preview_element_sink.h"
#include "Pikmor/readers.h"
#include "platform/text_codec.h"
#include "wedm/native_drawing.h"

namespace pikmor {

namespace {

// The texts go to the info panel; the layers' elements to the preview.
class PreviewReader : public wedm::native::Visitor {
  public:
    PreviewReader(PreviewModel& model, const StopRequest& stop, bool utf16)
        : model_(model), sink_(model, stop), utf16_(utf16) {}

    void Info(wedm::native::InfoField field, std::string_view raw) override {
        std::u16string* texts[] = {&model_.title, &model_.writer, &model_.user, &model_.material,
                                   &model_.remark};
        *texts[static_cast<int>(field)] =
            utf16_ ? wedm::Utf16LeToUtf16(raw) : wedm::AnsiToUtf16(raw);
    }
    wedm::ElementSink& Layer(const wedm::native::LayerFields&) override { return sink_; }

  private:
    PreviewModel& model_;
    PreviewElementSink sink_;
    bool utf16_;
};

}  // namespace

void ReadNativeFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    wedm::FileBytes bytes;
    if (!ReadFileBytes(bytes, path, model)) {
        return;
    }
    const wedm::native::Version* version = wedm::native::FindVersion(bytes.View());
    if (version) {
        PreviewReader reader(model, stop, version->utf16);
        wedm::native::ReadDrawing(bytes.View(), reader);
    }
    KeptWhole(bytes, model);
}

}  // namespace pikmor
