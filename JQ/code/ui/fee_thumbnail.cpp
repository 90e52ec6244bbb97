#include "JQ/code/ui/fee_thumbnail.h"

namespace jq {
namespace {

// No preview library: an empty picture the width of the placeholder and no rows.
class EmptyThumbnail : public FeeThumbnail {
  public:
    void Bind(QWidget* dialog, int controlId) override {
        if (QWidget* box = dialog->findChild<QWidget*>(QString::number(controlId)))
            width_ = box->width() > 6 ? box->width() - 6 : 0;
    }
    void Draw(const CBCodeList&) override {}
    wedm::fee::Thumb Block() override {
        wedm::fee::Thumb thumb;
        thumb.width = static_cast<uint8_t>(width_ > 255 ? 255 : width_);
        return thumb;
    }

  private:
    int width_ = 0;
};

}  // namespace

std::unique_ptr<FeeThumbnail> MakeFeeThumbnail() {
    return std::make_unique<EmptyThumbnail>();
}

}  // namespace jq
