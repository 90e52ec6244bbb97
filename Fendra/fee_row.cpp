/*
 * Turns a fee record into the list's 13 column texts according to the fee method, shrinks a
 * thumbnail by four for the list's picture, and puts the checked total into a window title.
 * Columns 0 and 2 stay empty because the model fills them with a check box and a picture. kByArea
 * selects the area layout; any other method value gets the hours layout.
 */
#include "Fendra/fee_row.h"

#include <algorithm>

namespace fendra {
namespace {

using wedm::fee::Fixed;
using wedm::fee::Short;
using wedm::fee::Widen;

std::u16string Number(uint32_t v) {
    return Widen(std::to_string(v));
}

}  // namespace

std::array<std::u16string_view, kColumnCount> ColumnHeaders(int method) {
    if (method == wedm::fee::kByArea)
        return {u"",     u"日期", u"",     u"名称", u"面积计价", u"小孔计价", u"辅工",
                u"数量", u"价格", u"出单", u"材料", u"备注",     u"其它"};
    return {u"",     u"日期", u"",     u"名称", u"面积", u"工时计价", u"穿丝计价",
            u"数量", u"价格", u"出单", u"材料", u"备注", u"其它"};
}

// Only the first ten characters are scanned and only their digits kept, so "YYYY-MM-DD hh:mm"
// gives "YYYYMMDD"; a shorter string is scanned whole.
std::u16string DateDigits(const std::string& added) {
    std::u16string out;
    for (char c : added.substr(0, 10)) {
        if (c >= '0' && c <= '9')
            out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

std::array<std::u16string, kColumnCount> RowTexts(const FeeRecord& r, int method) {
    const wedm::fee::FeeTerms t = r.Terms(method);
    std::array<std::u16string, kColumnCount> texts;
    texts[1] = DateDigits(r.added);
    texts[3] = r.partName;
    if (method == wedm::fee::kByArea) {
        // By area, column 4 is area*unit price, column 5 deduct*piece price and column 6 the other
        // amount.
        texts[4] = Widen(Short(wedm::fee::Area(t)) + "*" + Short(r.unitPrice));
        texts[5] = Number(r.deduct) + u"*" + Widen(Short(r.piecePrice));
        texts[6] = Widen(Short(r.other));
    } else {
        texts[4] = Widen(Short(wedm::fee::Area(t)));
        // By hours, column 6 bills the threadings less the deduction: threadings 5 and deduct 1
        // give "(5-1)*" followed by the piece price.
        texts[5] = Widen(Short(wedm::fee::Hours(t)) + "*" + Short(r.unitPrice));
        texts[6] = u"(" + Number(r.threadings) + u"-" + Number(r.deduct) + u")*" +
                   Widen(Short(r.piecePrice));
    }
    texts[7] = Number(r.copies);
    // The price is shown with three decimals, while the other amounts use Short's form.
    texts[8] = Widen(Fixed(wedm::fee::Price(t), 3));
    texts[9] = r.issuer;
    texts[10] = r.material;
    texts[11] = r.remark;
    texts[12] = r.otherText;
    return texts;
}

wedm::fee::Thumb ReduceThumbnail(const wedm::fee::Thumb& thumb) {
    wedm::fee::Thumb picture;
    const uint32_t w = thumb.width;
    const uint32_t h = thumb.height;
    // A zero height or a bit count that does not match the dimensions gives the empty thumbnail,
    // which ThumbnailPicture shows as a blank square.
    if (h == 0 || thumb.bits.size() != wedm::fee::ThumbBitBytes(w, h))
        return picture;
    const size_t sourceRow = thumb.bits.size() / h;
    // Leftover edge pixels are dropped: a 10 by 9 thumbnail gives 2 by 2, and one under four
    // pixels either way gives an empty picture.
    const uint32_t W = w / 4;
    const uint32_t H = h / 4;
    picture.width = static_cast<uint8_t>(W);
    picture.height = static_cast<uint8_t>(H);
    const size_t pictureRow = wedm::fee::ThumbBitBytes(W, 1);
    picture.bits.assign(pictureRow * H, 0);
    auto white = [&](uint32_t x, uint32_t y) {
        const uint8_t byte = thumb.bits[y * sourceRow + x / 8];
        // A set bit is white, with the first pixel in the top bit: pixel 10 of a row is bit 5 of
        // byte 1.
        return (byte >> (7 - x % 8)) & 1;
    };
    for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x) {
            bool all = true;
            // The scan stops at the first black pixel, since one is enough to make the picture
            // pixel black.
            for (uint32_t dy = 0; dy < 4 && all; ++dy) {
                for (uint32_t dx = 0; dx < 4 && all; ++dx)
                    all = white(4 * x + dx, 4 * y + dy) != 0;
            }
            if (all)
                picture.bits[y * pictureRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return picture;
}

std::u16string TitleWithTotal(std::u16string_view title, double total) {
    const size_t bracket = title.find(u'[');
    std::u16string out(title);
    // A title without '[', or one that starts with it, gets " [total]" appended even when the
    // total is 0.
    if (title.empty() || bracket == std::u16string_view::npos || bracket == 0)
        return out + u" [" + Widen(Fixed(total, 3)) + u"]";
    out = std::u16string(title.substr(0, bracket));
    // Below 0.01 the bracket part is dropped and the spaces around the rest are trimmed: "Fees
    // [12.500]" with a total of 0 gives "Fees". With 3.25 it gives "Fees [3.250]", because the
    // space before the bracket is kept.
    if (total < 0.01) {
        const size_t first = out.find_first_not_of(u' ');
        const size_t last = out.find_last_not_of(u' ');
        return first == std::u16string::npos ? std::u16string()
                                             : out.substr(first, last - first + 1);
    }
    return out + u"[" + Widen(Fixed(total, 3)) + u"]";
}

}  // namespace fendra
