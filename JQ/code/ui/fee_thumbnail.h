#pragma once
// The fee dialog's picture of the job, drawn by the preview library from the code's lines and
// arcs, and the thumbnail bit block made of it for receipts and the fee program. Without the
// library the picture stays empty and the block has no rows.

#include <QWidget>

#include <memory>

#include "wedm/fee_handoff.h"

namespace jq {

class CBCodeList;

class FeeThumbnail {
  public:
    virtual ~FeeThumbnail() = default;
    // Binds the picture to the dialog's placeholder of that id.
    virtual void Bind(QWidget* dialog, int controlId) = 0;
    // Draws the code into it, fitted.
    virtual void Draw(const CBCodeList& code) = 0;
    // The picture as a thumbnail bit block.
    virtual wedm::fee::Thumb Block() = 0;
};

// The preview library's picture when the library is in the program folder.
std::unique_ptr<FeeThumbnail> MakeFeeThumbnail();

}  // namespace jq
