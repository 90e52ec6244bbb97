#pragma once
// Receipts of the fee dialog: HTML pages made from the shop's templates in the runtime
// folder. While the fee method stays the same, each receipt is added to the page before, with
// a running total, in this fee dialog and the later ones; "新票据" starts a page.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "wedm/fee_handoff.h"
#include "wedm/fee_page.h"

namespace jq {

// What the dialog shows, as its controls show it.
struct ReceiptValues {
    std::u16string thickness;   // edit 1114
    std::u16string area;        // label 1208
    std::u16string hours;       // label 1290
    std::u16string holes;       // label 1228
    std::u16string piecePrice;  // page edit 1109
    std::u16string unitPrice;   // page edit 1037
    std::u16string other;       // page edit 1286
    std::u16string deduct;      // page edit 1229
    std::u16string copiesText;  // edit 1221
    std::u16string customer;
    std::u16string partName;
    std::u16string material;
    std::u16string issuer;
    std::u16string remark;
    std::u16string otherText;
    uint32_t copies = 1;
    double fee = 0.0;        // of one part
    double cutLength = 0.0;  // mm
    int year = 0;            // local date
    int month = 0;
    int day = 0;
};

class FeeReceipts {
  public:
    static constexpr size_t kKeptPages = 5;

    // The page of this receipt and those before it on the same page; its path, or empty
    // when the page or its picture could not be written (the receipt is then not counted).
    // The picture is written when the template names "road.bmp".
    std::filesystem::path Write(std::u16string_view templateText, int method,
                                const ReceiptValues& values, const wedm::fee::Thumb& thumb);
    // Builds the page text only (written by Write).
    std::u16string Compose(std::u16string_view templateText, int method,
                           const ReceiptValues& values,
                           const std::function<std::u16string()>& picture);
    // The next receipt starts a new page.
    void StartNew();

    double Total() const { return total_; }
    const std::filesystem::path& Page() const { return page_; }

  private:
    std::u16string pageBody_;  // head and receipt blocks so far
    std::filesystem::path page_;
    double total_ = 0.0;
    int method_ = -1;
    int nextPage_ = 1;
    int nextPicture_ = 0;
    wedm::fee::PageFiles files_{kKeptPages};
};

// The receipts of the program's run, shared by every fee dialog.
FeeReceipts& TheFeeReceipts();

}  // namespace jq
