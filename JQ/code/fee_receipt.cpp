/*
 * Builds HTML receipt pages from a template split into head, row and tail, and keeps them as files
 * in the runtime folder. Compose adds one row to the page body it holds between calls, then closes
 * the page with a tail filled from the latest values, so the tail always covers every row so far.
 * Write wraps Compose: it saves the page state, writes the picture and the page, and restores that
 * state when either write fails. Each written page goes to files_ with its pictures.
 */
#include "JQ/code/fee_receipt.h"

#include "platform/folders.h"
#include "wedm/fee_arithmetic.h"
#include "wedm/fee_page.h"

namespace jq {
namespace {

using wedm::fee::HtmlEscape;
using wedm::fee::PageText;
using wedm::fee::Placeholder;
using wedm::fee::Widen;

// Number of file names tried for each new page or picture before giving up.
constexpr int kNameAttempts = 1000;

// Pads a date part to two digits: 7 gives "07", 12 stays "12".
std::u16string TwoDigits(int v) {
    return (v < 10 ? u"0" : u"") + Widen(std::to_string(v));
}

}  // namespace

void FeeReceipts::StartNew() {
    pageBody_.clear();
    page_.clear();
    total_ = 0.0;
    method_ = -1;
}

std::u16string FeeReceipts::Compose(std::u16string_view templateText, int method,
                                    const ReceiptValues& v,
                                    const std::function<std::u16string()>& picture) {
    const wedm::fee::TemplateParts parts = wedm::fee::SplitTemplate(templateText);
    // A page goes on only with the same method and a row block to add.
    if (method != method_ || parts.row.empty())
        StartNew();
    method_ = method;
    // Tested after the possible reset, so the head is filled once per page.
    const bool appending = !pageBody_.empty();
    // Added before the words are filled, so idTotal includes this receipt: 2 copies at 15 and then
    // 1 at 20 on the same page show 30, then 50.
    total_ += static_cast<double>(v.copies) * v.fee;
    // Each placeholder value is a thunk; the picture's thunk holds picture by reference, so it is
    // only valid while Compose runs.
    auto text = [](std::u16string s) { return [s] { return s; }; };
    auto ascii = [](std::string s) { return [s] { return Widen(s); }; };
    const std::vector<Placeholder> words = {
        {wedm::fee::kPictureName, [&picture] { return PageText(picture()); }},
        {u"idYear", text(Widen(std::to_string(v.year)))},
        {u"idMonth", text(TwoDigits(v.month))},
        {u"idDay", text(TwoDigits(v.day))},
        {u"idThick", text(HtmlEscape(v.thickness))},
        {u"idArea", text(HtmlEscape(v.area))},
        {u"idTime", text(HtmlEscape(v.hours))},
        {u"idHole", text(HtmlEscape(v.holes))},
        {u"idUnit2", text(HtmlEscape(v.piecePrice))},
        {u"idUnit", text(HtmlEscape(v.unitPrice))},
        {u"idOther", text(HtmlEscape(v.other))},
        {u"idDeduct", text(HtmlEscape(v.deduct))},
        {u"idCustomer", text(PageText(v.customer))},
        {u"idName", text(PageText(v.partName))},
        {u"idMatter", text(PageText(v.material))},
        {u"idOperator", text(PageText(v.issuer))},
        {u"idMark2", text(PageText(v.otherText))},
        {u"idMark", text(PageText(v.remark))},
        {u"idCopies", text(HtmlEscape(v.copiesText))},
        {u"idLength", ascii(wedm::fee::Fixed(v.cutLength, 2))},
        {u"idCost2", ascii(wedm::fee::Fixed(static_cast<double>(v.copies) * v.fee, 2))},
        {u"idCost", ascii(wedm::fee::Fixed(v.fee, 2))},
        {u"idTotal", text(wedm::fee::CapitalAmount(total_))},
    };
    if (!appending)
        pageBody_ = wedm::fee::FillTemplate(parts.head, words);
    pageBody_ += wedm::fee::FillTemplate(parts.row, words);
    // The tail is filled on every call and never stored, so each receipt's page shows the newest
    // total.
    return pageBody_ + wedm::fee::FillTemplate(parts.tail, words);
}

std::filesystem::path FeeReceipts::Write(std::u16string_view templateText, int method,
                                         const ReceiptValues& values,
                                         const wedm::fee::Thumb& thumb) {
    // The page state before this receipt, put back if the picture or the page cannot be written.
    const std::u16string bodyBefore = pageBody_;
    const std::filesystem::path pageBefore = page_;
    const double totalBefore = total_;
    const int methodBefore = method_;
    wedm::fee::PagePictures pictures;
    // Each picture gets a fresh .bmp name counted by nextPicture_; pictures records the file and
    // any failure.
    auto picture = [this, &thumb, &pictures] {
        return pictures.Take(wedm::WriteNewRuntimeFile(".bmp", nextPicture_, kNameAttempts,
                                                       wedm::fee::ThumbBmp(thumb)));
    };
    const std::u16string page = Compose(templateText, method, values, picture);
    const std::vector<uint8_t> bytes = wedm::fee::PageBytes(page);
    if (!pictures.failed) {
        // A page already on disk is rewritten in place; a first page, or one that cannot be
        // rewritten, gets a new .htm name counted by nextPage_.
        if (page_.empty() || !wedm::RewriteRuntimeFile(page_, bytes))
            page_ = wedm::WriteNewRuntimeFile(".htm", nextPage_, kNameAttempts, bytes);
    }
    if (pictures.failed || page_.empty()) {
        // The receipt is not counted; the page before it stays as it was.
        wedm::fee::PageFiles::Remove(pictures.files);
        pageBody_ = bodyBefore;
        page_ = pageBefore;
        total_ = totalBefore;
        method_ = methodBefore;
        return {};
    }
    // Only a receipt that was written reaches files_, together with its pictures.
    files_.Keep(page_, std::move(pictures.files));
    return page_;
}

FeeReceipts& TheFeeReceipts() {
    static FeeReceipts receipts;
    return receipts;
}

}  // namespace jq
