/*
 * Builds a bill page from a template split into head, row and tail parts. Each part is filled
 * through placeholders whose values come from lambdas run at fill time. The head uses the first
 * checked record, each row uses its own record, and the tail uses the list's last record. A
 * running total shared by reference gives each part the sum reached so far. BillFiles writes each
 * thumbnail through the writePicture callback, then the page, and keeps them together.
 */
#include "Fendra/bill_page.h"

#include <ctime>

#include "platform/folders.h"
#include "wedm/fee_page.h"

namespace fendra {
namespace {

using wedm::fee::Fixed;
using wedm::fee::PageText;
using wedm::fee::Placeholder;
using wedm::fee::Short;
using wedm::fee::Widen;

// The search for a free name is bounded.
constexpr int kNameAttempts = 1000;

std::u16string Number(long long v) {
    return Widen(std::to_string(v));
}

// 7 gives "07"; values of 10 and up are unchanged.
std::u16string TwoDigits(int v) {
    return (v < 10 ? u"0" : u"") + Number(v);
}

// Expects the year at positions 0–3, the month at 5–6 and the day at 8–9. A text shorter than ten
// characters leaves all three zero, and atoi yields 0 for any part that is not digits.
LocalDate DateOf(const std::string& added) {
    LocalDate d;
    if (added.size() >= 10) {
        d.year = std::atoi(added.substr(0, 4).c_str());
        d.month = std::atoi(added.substr(5, 2).c_str());
        d.day = std::atoi(added.substr(8, 2).c_str());
    }
    return d;
}

// total is taken by reference, so idTotal reads the sum when the part is filled, not when the list
// is built. The picture placeholder calls writePicture each time it is filled.
std::vector<Placeholder> RowPlaceholders(const BillInput& in, const FeeRecord& r,
                                         const LocalDate& date, const double& total) {
    const wedm::fee::FeeTerms t = r.Terms(in.method);
    auto text = [](std::u16string v) { return [v] { return v; }; };
    auto ascii = [](std::string v) { return [v] { return Widen(v); }; };
    return {
        {wedm::fee::kPictureName, [&in, &r] { return PageText(in.writePicture(r.thumb)); }},
        {u"idYear", text(Number(date.year))},
        {u"idMonth", text(TwoDigits(date.month))},
        {u"idDay", text(TwoDigits(date.day))},
        {u"idLength", ascii(Fixed(r.cutLength, 3))},
        {u"idThick", ascii(Short(r.thickness))},
        {u"idArea", ascii(Fixed(wedm::fee::Area(t), 3))},
        {u"idTime", ascii(Fixed(wedm::fee::Hours(t), 3))},
        {u"idHole", text(Number(r.threadings))},
        {u"idUnit2", ascii(Short(r.piecePrice))},
        {u"idUnit", ascii(Short(r.unitPrice))},
        {u"idOther", ascii(Short(r.other))},
        {u"idDeduct", text(Number(r.deduct))},
        {u"idCustomer", text(PageText(in.customer))},
        {u"idName", text(PageText(r.partName))},
        {u"idMatter", text(PageText(r.material))},
        {u"idOperator", text(PageText(r.issuer))},
        {u"idMark2", text(PageText(r.otherText))},
        {u"idMark", text(PageText(r.remark))},
        {u"idCopies", text(Number(r.copies))},
        {u"idCost2", ascii(Fixed(wedm::fee::Price(t), 2))},
        {u"idCost", ascii(Fixed(wedm::fee::PricePerPart(t), 2))},
        {u"idTotal", [&total] { return wedm::fee::CapitalAmount(total); }},
    };
}

}  // namespace

LocalDate Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r counts years from 1900 and months from 0, hence the adjustments.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::u16string BuildBill(std::u16string_view templateText, const BillInput& in) {
    if (in.checked.empty())
        return {};
    const wedm::fee::TemplateParts parts = wedm::fee::SplitTemplate(templateText);
    double total = 0.0;
    std::u16string page = wedm::fee::FillTemplate(
        parts.head, RowPlaceholders(in, in.checked.front(), in.today, total));
    for (const FeeRecord& r : in.checked) {
        // The price is added before the row is filled, so each row shows the total including
        // itself. The sum is still kept when the template has no row part, so the tail sees the
        // full amount.
        total += wedm::fee::Price(r.Terms(in.method));
        if (!parts.row.empty())
            page +=
                wedm::fee::FillTemplate(parts.row, RowPlaceholders(in, r, DateOf(r.added), total));
    }
    page += wedm::fee::FillTemplate(parts.tail,
                                    RowPlaceholders(in, in.last, DateOf(in.last.added), total));
    return page;
}

std::filesystem::path BillFiles::Write(std::u16string_view templateText, BillInput input) {
    wedm::fee::PagePictures pictures;
    // The callback captures pictures by reference and is only run inside BuildBill during this
    // call. Picture numbers come from nextPicture_, which grows through the run.
    input.writePicture = [this, &pictures](const wedm::fee::Thumb& thumb) {
        return pictures.Take(wedm::WriteNewRuntimeFile(".bmp", nextPicture_, kNameAttempts,
                                                       wedm::fee::ThumbBmp(thumb)));
    };
    const std::u16string page = BuildBill(templateText, input);
    if (page.empty())
        return {};
    const std::filesystem::path path =
        pictures.failed ? std::filesystem::path()
                        : wedm::WriteNewRuntimeFile(".htm", nextPage_, kNameAttempts,
                                                    wedm::fee::PageBytes(page));
    // When a picture or the page could not be written, the pictures already written for this bill
    // are removed, so nothing of it is kept.
    if (path.empty()) {
        wedm::fee::PageFiles::Remove(pictures.files);
        return {};
    }
    files_.Keep(path, std::move(pictures.files));
    return path;
}

}  // namespace fendra
