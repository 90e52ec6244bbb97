/*
 * Provides the two FeeThumbnail kinds and picks one: PikmorThumbnail when the preview library
 * exports ThumbDDX, ThumbLine and ThumbBMP, otherwise EmptyThumbnail. The dialog calls Bind, then
 * Draw once the code is to be shown, and Block whenever a receipt or record needs the picture.
 * PikmorThumbnail falls back to an EmptyThumbnail block when the library yields no usable bitmap.
 */
#include "JQ/code/ui/fee_thumbnail.h"

#include <cstring>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/code/fee_calculation.h"
#include "JQ/code/ui/pikmor_library.h"
#include "wedm/pikmor.h"

namespace jq {
namespace {

// No preview library: an empty picture the width of the placeholder and no rows.
class EmptyThumbnail : public FeeThumbnail {
  public:
    // The width is the placeholder's width less 6, so 90 gives 84; a placeholder 6 pixels wide or
    // narrower, or none found, leaves 0.
    void Bind(QWidget* dialog, int controlId) override {
        if (QWidget* box = dialog->findChild<QWidget*>(QString::number(controlId)))
            width_ = box->width() > 6 ? box->width() - 6 : 0;
    }
    void Draw(const CBCodeList&) override {}
    wedm::fee::Thumb Block() override {
        wedm::fee::Thumb thumb;
        // Clamped to fit in a byte; height and bits keep their Thumb defaults.
        thumb.width = static_cast<uint8_t>(width_ > 255 ? 255 : width_);
        return thumb;
    }

  private:
    int width_ = 0;
};

// The preview library's box bound to the placeholder, fed the code's lines and arcs.
class PikmorThumbnail : public FeeThumbnail {
  public:
    PikmorThumbnail(ThumbDDXFunction ddx, ThumbLineFunction line, ThumbBMPFunction bmp)
        : ddx_(ddx), line_(line), bmp_(bmp) {}

    // The fallback is bound too, so its width is ready if Block has to fall back.
    void Bind(QWidget* dialog, int controlId) override {
        fallback_.Bind(dialog, controlId);
        box_ = ddx_(dialog, controlId);
        // Drawn once the code is in it.
        if (box_ != nullptr && box_->widget != nullptr)
            box_->widget->setUpdatesEnabled(false);
    }

    void Draw(const CBCodeList& code) override {
        if (box_ == nullptr)
            return;
        // Clears the box, sends each segment of the code, turns painting back on, then fits the
        // view.
        line_(0, 0, 0, 0, 0, wedm::kThumbClear);
        for (const ThumbSegment& s : ThumbSegmentsOf(code))
            line_(s.a, s.b, s.c, s.d, s.e, s.type);
        if (box_->widget != nullptr)
            box_->widget->setUpdatesEnabled(true);
        line_(0, 0, 0, 0, 0, wedm::kThumbFit);
    }

    wedm::fee::Thumb Block() override {
        std::vector<uint8_t> buffer(wedm::fee::kMaxThumbBlock);
        // The bitmap is laid out as a 4-byte length n, a width byte, a height byte and n bytes of
        // bits; a result under 6 bytes, or one whose n is not size minus 6, gives the fallback.
        // For example, size 106 with n 100 keeps 100 bytes.
        const int32_t size =
            box_ == nullptr ? 0 : bmp_(nullptr, buffer.data(), static_cast<int32_t>(buffer.size()));
        if (size < 6)
            return fallback_.Block();
        wedm::fee::Thumb thumb;
        uint32_t n = 0;
        std::memcpy(&n, buffer.data(), sizeof n);
        if (n + 6 != static_cast<uint32_t>(size))
            return fallback_.Block();
        thumb.width = buffer[4];
        thumb.height = buffer[5];
        thumb.bits.assign(buffer.begin() + 6, buffer.begin() + size);
        return thumb;
    }

  private:
    ThumbDDXFunction ddx_;
    ThumbLineFunction line_;
    ThumbBMPFunction bmp_;
    wedm::PicBoxHead* box_ = nullptr;
    EmptyThumbnail fallback_;
};

}  // namespace

std::unique_ptr<FeeThumbnail> MakeFeeThumbnail() {
    auto ddx = PikmorExport<ThumbDDXFunction>("ThumbDDX");
    auto line = PikmorExport<ThumbLineFunction>("ThumbLine");
    auto bmp = PikmorExport<ThumbBMPFunction>("ThumbBMP");
    // All three exports are needed; if any one is missing, the empty thumbnail is used.
    if (ddx != nullptr && line != nullptr && bmp != nullptr)
        return std::make_unique<PikmorThumbnail>(ddx, line, bmp);
    return std::make_unique<EmptyThumbnail>();
}

}  // namespace jq
