// Receipts: one page per run of receipts of one method, a running total, escaped texts,
// files made in the private runtime folder.

#include "JQ/code/fee_receipt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_io.h"
#include "platform/folders.h"
#include "wedm/fee_page.h"

namespace jq {
namespace {

constexpr char16_t kTemplate[] =
    u"<html>H idCustomer idYear-idMonth-idDay|<div id=\"jq356\">idName idCost2 idTotal</div>"
    u"|T idName idTotal</html>ignored";

ReceiptValues Job(std::u16string name, double fee, uint32_t copies) {
    ReceiptValues v;
    v.customer = u"<b>O'Brien & 张</b>";
    v.partName = std::move(name);
    v.fee = fee;
    v.copies = copies;
    v.year = 2026;
    v.month = 1;
    v.day = 5;
    return v;
}

std::u16string NoPicture() {
    ADD_FAILURE() << "no picture asked for";
    return {};
}

TEST(FeeReceipts, AppendsWhileTheMethodStays) {
    FeeReceipts receipts;
    const std::u16string first = receipts.Compose(kTemplate, 0, Job(u"A", 0.25, 2), NoPicture);
    EXPECT_EQ(
        first,
        u"<html>H &lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt; 2026-01-05|"
        u"<div id=\"jq356\">A 0.50 零元伍角零分(￥0.50)</div>|T A 零元伍角零分(￥0.50)</html>");
    const std::u16string second = receipts.Compose(kTemplate, 0, Job(u"B", 10, 1), NoPicture);
    EXPECT_EQ(second,
              u"<html>H &lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt; 2026-01-05|"
              u"<div id=\"jq356\">A 0.50 零元伍角零分(￥0.50)</div>"
              u"<div id=\"jq356\">B 10.00 壹拾零元伍角零分(￥10.50)</div>"
              u"|T B 壹拾零元伍角零分(￥10.50)</html>");
    EXPECT_DOUBLE_EQ(receipts.Total(), 10.5);

    // Another method starts a page with a new total; so does "新票据".
    const std::u16string other = receipts.Compose(kTemplate, 1, Job(u"C", 1, 1), NoPicture);
    EXPECT_EQ(other.find(u">A "), std::u16string::npos);
    EXPECT_DOUBLE_EQ(receipts.Total(), 1.0);
    receipts.StartNew();
    receipts.Compose(kTemplate, 1, Job(u"D", 2, 1), NoPicture);
    EXPECT_DOUBLE_EQ(receipts.Total(), 2.0);

    // A template without a row block makes a page of its own each time.
    FeeReceipts plain;
    EXPECT_EQ(
        plain.Compose(u"<html>idName idCustomer idTotal</html>", 0, Job(u"", 3, 1), NoPicture),
        u"<html>&nbsp; &lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt; 叁元零角零分(￥3.00)</html>");
    EXPECT_EQ(plain.Compose(u"<html>idTotal</html>", 0, Job(u"", 4, 1), NoPicture),
              u"<html>肆元零角零分(￥4.00)</html>");
}

TEST(FeeReceipts, PagesAndPicturesInTheRuntimeFolder) {
    const std::filesystem::path folder = wedm::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    auto pictures = [&folder] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            n += entry.path().extension() == ".bmp";
        return n;
    };
    const int before = pictures();
    FeeReceipts receipts;
    const wedm::fee::Thumb thumb{20, 2, std::vector<uint8_t>(8, 0xF0)};
    const std::filesystem::path first = receipts.Write(kTemplate, 0, Job(u"A", 1, 1), thumb);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.parent_path(), folder);
    EXPECT_EQ(pictures(), before);
    // The second receipt rewrites the same page.
    const std::u16string withPicture =
        u"<html><div id=\"jq356\"><img src=\"road.bmp\">idName</div></html>";
    const std::filesystem::path second = receipts.Write(withPicture, 0, Job(u"B", 1, 1), thumb);
    EXPECT_EQ(second, first);
    EXPECT_EQ(pictures(), before + 1);
    const auto bytes = wedm::FileReader::ReadWholeFile(first);
    ASSERT_TRUE(bytes);
    const std::u16string page =
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    EXPECT_NE(page.find(u">A 1.00"), std::u16string::npos);
    EXPECT_NE(page.find(u".bmp\">B</div>"), std::u16string::npos);
    // "新票据": a new page file.
    receipts.StartNew();
    EXPECT_NE(receipts.Write(kTemplate, 0, Job(u"C", 1, 1), thumb), first);
}

}  // namespace
}  // namespace jq
