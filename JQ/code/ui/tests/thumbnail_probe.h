#pragma once
// The fee dialog's thumbnail as the tests give it: the preview library's picture, telling
// when the dialog's timer has drawn it, so that a test waits for that and not for a time.

#include <QTest>

#include <memory>

#include "JQ/code/ui/fee_thumbnail.h"

namespace jq::test {

class ThumbnailProbe {
  public:
    // The thumbnail of the next dialog; WaitDrawn then waits for this one.
    std::unique_ptr<FeeThumbnail> Make() {
        drawn_ = std::make_shared<bool>(false);
        return std::make_unique<Probed>(MakeFeeThumbnail(), drawn_);
    }
    // True once the thumbnail was drawn; the bound is only there for a hung dialog.
    [[nodiscard]] bool WaitDrawn() {
        return QTest::qWaitFor([this] { return *drawn_; }, 30000);
    }

  private:
    class Probed : public FeeThumbnail {
      public:
        Probed(std::unique_ptr<FeeThumbnail> inner, std::shared_ptr<bool> drawn)
            : inner_(std::move(inner)), drawn_(std::move(drawn)) {}
        void Bind(QWidget* dialog, int controlId) override { inner_->Bind(dialog, controlId); }
        void Draw(const CBCodeList& code) override {
            inner_->Draw(code);
            *drawn_ = true;
        }
        wedm::fee::Thumb Block() override { return inner_->Block(); }

      private:
        std::unique_ptr<FeeThumbnail> inner_;
        std::shared_ptr<bool> drawn_;
    };

    std::shared_ptr<bool> drawn_ = std::make_shared<bool>(false);
};

}  // namespace jq::test
