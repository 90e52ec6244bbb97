// Templates of receipts and bills: escaping, splitting, one-pass filling, thumbnail pictures.

#include "wedm/fee_page.h"

#include <gtest/gtest.h>

namespace wedm::fee {
namespace {

TEST(FeePage, EscapesOperatorText) {
    EXPECT_EQ(HtmlEscape(u"<b>O'Brien & 张</b>"), u"&lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt;");
    EXPECT_EQ(HtmlEscape(u"\"x\""), u"&quot;x&quot;");
    EXPECT_EQ(PageText(u""), u"&nbsp;");
    EXPECT_EQ(PageText(u"A&B"), u"A&amp;B");
}

TEST(FeePage, SplitsHeadRowAndTail) {
    struct Case {
        const char16_t* text;
        const char16_t* head;
        const char16_t* row;
        const char16_t* tail;
    };
    const Case cases[] = {
        {u"<html>H<div id=\"jq356\">R</div>T</html>rest", u"<html>H", u"<div id=\"jq356\">R</div>",
         u"T</html>"},
        // No row block: all head, cut after </html>.
        {u"<html>plain</html>\r\n", u"<html>plain</html>", u"", u""},
        // No </html>: the whole end is kept.
        {u"A<div id=\"jq356\">R</div>T", u"A", u"<div id=\"jq356\">R</div>", u"T"},
        // No </div>: the row block runs to the end.
        {u"A<div id=\"jq356\">R", u"A", u"<div id=\"jq356\">R", u""},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        const TemplateParts parts = SplitTemplate(c.text);
        EXPECT_EQ(parts.head, c.head);
        EXPECT_EQ(parts.row, c.row);
        EXPECT_EQ(parts.tail, c.tail);
    }
}

TEST(FeePage, FillsInOnePassLongestWordFirst) {
    int pictures = 0;
    std::vector<Placeholder> words = {
        {u"idCost", [] { return std::u16string(u"5.00"); }},
        {u"idCost2", [] { return std::u16string(u"10.00"); }},
        {u"idCustomer", [] { return PageText(u"idCost & idTotal"); }},
        {u"idTotal", [] { return std::u16string(u"T"); }},
        {kPictureName,
         [&pictures] {
             ++pictures;
             return std::u16string(u"7.bmp");
         }},
    };
    EXPECT_EQ(FillTemplate(u"idCost2|idCost|idCustomer|idTotal", words),
              u"10.00|5.00|idCost &amp; idTotal|T");
    EXPECT_EQ(pictures, 0);
    // The picture is made once however often its name appears.
    EXPECT_EQ(FillTemplate(u"<img src=\"road.bmp\">road.bmp", words), u"<img src=\"7.bmp\">7.bmp");
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(FillTemplate(u"none here", words), u"none here");
}

TEST(FeePage, Utf16BytesRoundTrip) {
    const std::u16string text = u"\uFEFF<html>张</html>";
    const std::vector<uint8_t> bytes = PageBytes(text);
    ASSERT_EQ(bytes.size(), text.size() * 2);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(TemplateText(bytes), text);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(FeePage, ThumbnailBitmap) {
    // 20 × 3 pixels: rows of 4 block bytes (two 16-pixel words), padded to 32 pixels = 4 bytes.
    Thumb thumb;
    thumb.width = 20;
    thumb.height = 3;
    thumb.bits = {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34};
    const std::vector<uint8_t> bmp = ThumbBmp(thumb);
    ASSERT_EQ(bmp.size(), 62u + 12u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), 74u);
    EXPECT_EQ(U32(bmp, 10), 62u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 20u);
    EXPECT_EQ(U32(bmp, 22), 3u);
    EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 1);
    EXPECT_EQ(U32(bmp, 34), 12u);
    EXPECT_EQ(U32(bmp, 54), 0u);
    EXPECT_EQ(U32(bmp, 58), 0x00FFFFFFu);
    // Bottom row first.
    const std::vector<uint8_t> rows(bmp.begin() + 62, bmp.end());
    EXPECT_EQ(rows, (std::vector<uint8_t>{0x31, 0x32, 0x33, 0x34, 0x21, 0x22, 0x23, 0x24, 0x11,
                                          0x12, 0x13, 0x14}));

    // 40 pixels: 6 block bytes a row, 8 in the picture, the rest zero.
    Thumb wide;
    wide.width = 40;
    wide.height = 1;
    wide.bits = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> wideBmp = ThumbBmp(wide);
    EXPECT_EQ(std::vector<uint8_t>(wideBmp.begin() + 62, wideBmp.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0}));

    // An empty thumbnail still makes a well-formed picture.
    Thumb empty;
    empty.width = 84;
    const std::vector<uint8_t> none = ThumbBmp(empty);
    EXPECT_EQ(none.size(), 62u);
    EXPECT_EQ(U32(none, 2), 62u);
    EXPECT_EQ(U32(none, 22), 0u);
}

}  // namespace
}  // namespace wedm::fee
