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

constexpr int kNameAttempts = 1000;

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
    const bool appending = !pageBody_.empty();
    total_ += static_cast<double>(v.copies) * v.fee;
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
    return pageBody_ + wedm::fee::FillTemplate(parts.tail, words);
}

std::filesystem::path FeeReceipts::Write(std::u16string_view templateText, int method,
                                         const ReceiptValues& values,
                                         const wedm::fee::Thumb& thumb) {
    static int nextPage = 1;
    static int nextPicture = 0;
    auto picture = [&thumb] {
        const std::filesystem::path path = wedm::WriteNewRuntimeFile(
            ".bmp", nextPicture, kNameAttempts, wedm::fee::ThumbBmp(thumb));
        return path.filename().u16string();
    };
    const std::u16string page = Compose(templateText, method, values, picture);
    const std::vector<uint8_t> bytes = wedm::fee::PageBytes(page);
    if (!page_.empty() && wedm::RewriteRuntimeFile(page_, bytes))
        return page_;
    page_ = wedm::WriteNewRuntimeFile(".htm", nextPage, kNameAttempts, bytes);
    return page_;
}

}  // namespace jq
