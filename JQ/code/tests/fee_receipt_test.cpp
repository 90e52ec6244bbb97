// Receipts: one page per run of receipts of one method, a running total, escaped texts,
// files made in the private runtime folder.

#include "JQ/code/fee_receipt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "platform/file_io.h"
#include "platform/folders.h"
#include "wedm/fee_page.h"

namespace jq {
namespace {

// The row block is the div with id jq356 between the two bars. The expected pages repeat it once
// per receipt on a page, fill idName, idCost2 and idTotal in each row, and drop everything after
// </html>.
constexpr char16_t kTemplate[] =
    u"<html>H idCustomer idYear-idMonth-idDay|<div id=\"jq356\">idName idCost2 idTotal</div>"
    u"|T idName idTotal</html>ignored";

// Every job has the same customer, full of characters that HTML escapes, and the same date, so the
// expected pages check the escaping and the zero-padded 2026-01-05.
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

// This picture source fails the test when called: no template used with it has an img, so Compose
// must not ask for a picture.
std::u16string NoPicture() {
    ADD_FAILURE() << "no picture asked for";
    return {};
}

TEST(FeeReceipts, AppendsWhileTheMethodStays) {
    FeeReceipts receipts;
    // 0.25 × 2 copies gives idCost2 0.50, and idTotal writes the running total in capital figures
    // followed by ￥0.50.
    const std::u16string first = receipts.Compose(kTemplate, 0, Job(u"A", 0.25, 2), NoPicture);
    EXPECT_EQ(
        first,
        u"<html>H &lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt; 2026-01-05|"
        u"<div id=\"jq356\">A 0.50 零元伍角零分(￥0.50)</div>|T A 零元伍角零分(￥0.50)</html>");
    // Same method 0, so A's row stays and B's row is added with its own 10.00 and the running
    // total 10.50. The tail after the row block shows only the newest receipt.
    const std::u16string second = receipts.Compose(kTemplate, 0, Job(u"B", 10, 1), NoPicture);
    EXPECT_EQ(second,
              u"<html>H &lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt; 2026-01-05|"
              u"<div id=\"jq356\">A 0.50 零元伍角零分(￥0.50)</div>"
              u"<div id=\"jq356\">B 10.00 壹拾零元伍角零分(￥10.50)</div>"
              u"|T B 壹拾零元伍角零分(￥10.50)</html>");
    EXPECT_DOUBLE_EQ(receipts.Total(), 10.5);

    // Another method starts a page with a new total; so does "新票据".
    const std::u16string other = receipts.Compose(kTemplate, 1, Job(u"C", 1, 1), NoPicture);
    // Method 1 after method 0 starts a page without A's row, and the total restarts at C's 1.00.
    EXPECT_EQ(other.find(u">A "), std::u16string::npos);
    EXPECT_DOUBLE_EQ(receipts.Total(), 1.0);
    // StartNew also restarts the total, even though the method stays 1.
    receipts.StartNew();
    receipts.Compose(kTemplate, 1, Job(u"D", 2, 1), NoPicture);
    EXPECT_DOUBLE_EQ(receipts.Total(), 2.0);

    // A template without a row block makes a page of its own each time.
    FeeReceipts plain;
    // The whole template is the page, and an empty part name becomes &nbsp;. idTotal holds 3.00,
    // then 4.00 on the next page rather than 7.00.
    EXPECT_EQ(
        plain.Compose(u"<html>idName idCustomer idTotal</html>", 0, Job(u"", 3, 1), NoPicture),
        u"<html>&nbsp; &lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt; 叁元零角零分(￥3.00)</html>");
    EXPECT_EQ(plain.Compose(u"<html>idTotal</html>", 0, Job(u"", 4, 1), NoPicture),
              u"<html>肆元零角零分(￥4.00)</html>");
}

TEST(FeeReceipts, PagesAndPicturesInTheRuntimeFolder) {
    const std::filesystem::path folder = wedm::RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    // Counts the .bmp files in the runtime folder; comparing with the count taken before keeps
    // files already there out of the result.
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
    // kTemplate has no img, so the first receipt writes no picture.
    EXPECT_EQ(pictures(), before);
    // The second receipt rewrites the same page.
    const std::u16string withPicture =
        u"<html><div id=\"jq356\"><img src=\"road.bmp\">idName</div></html>";
    // Same method and no StartNew, so the path is the first page's. B's row with its img adds
    // exactly one picture file.
    const std::filesystem::path second = receipts.Write(withPicture, 0, Job(u"B", 1, 1), thumb);
    EXPECT_EQ(second, first);
    EXPECT_EQ(pictures(), before + 1);
    const auto bytes = wedm::FileReader::ReadWholeFile(first);
    ASSERT_TRUE(bytes);
    // The page is read back through TemplateText. It holds both A's row and B's row, and B's img
    // src now names a .bmp file.
    const std::u16string page =
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    EXPECT_NE(page.find(u">A 1.00"), std::u16string::npos);
    EXPECT_NE(page.find(u".bmp\">B</div>"), std::u16string::npos);
    // "新票据": a new page file.
    receipts.StartNew();
    // After StartNew the receipt goes to a different file.
    EXPECT_NE(receipts.Write(kTemplate, 0, Job(u"C", 1, 1), thumb), first);
}

// Collects every page (.htm) and picture (.bmp) now in the runtime folder. Tests compare against a
// set taken earlier, so files from other runs don't count.
std::set<std::filesystem::path> PageFiles() {
    std::set<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(wedm::RuntimeFolder())) {
        if (entry.path().extension() == ".htm" || entry.path().extension() == ".bmp")
            found.insert(entry.path());
    }
    return found;
}

// Its row block holds an img, so each receipt written also writes a picture.
constexpr char16_t kPictureTemplate[] =
    u"<html><div id=\"jq356\"><img src=\"road.bmp\">idName idTotal</div></html>";

TEST(FeeReceipts, OnlyTheNewestPagesStayAndNoneAfterTheRun) {
    const std::set<std::filesystem::path> before = PageFiles();
    const wedm::fee::Thumb thumb{20, 2, std::vector<uint8_t>(8, 0xF0)};
    {
        FeeReceipts receipts;
        std::filesystem::path page;
        // Thirty single-receipt pages, each started with StartNew and each with one picture.
        for (int i = 0; i < 30; ++i) {
            receipts.StartNew();
            page = receipts.Write(kPictureTemplate, 0, Job(u"A", 1, 1), thumb);
            ASSERT_FALSE(page.empty()) << i;
        }
        // Receipts added to the newest page keep it and its pictures.
        EXPECT_EQ(receipts.Write(kPictureTemplate, 0, Job(u"B", 1, 1), thumb), page);
        std::set<std::filesystem::path> made;
        for (const auto& file : PageFiles()) {
            if (before.count(file) == 0)
                made.insert(file);
        }
        // kKeptPages pages with one picture each, plus the extra picture from B on the newest
        // page.
        EXPECT_EQ(made.size(), FeeReceipts::kKeptPages * 2 + 1);
        EXPECT_EQ(made.count(page), 1u);
    }
    // Once the FeeReceipts is destroyed, every file it made is gone.
    EXPECT_EQ(PageFiles(), before);
}

TEST(FeeReceipts, AReceiptThatCannotBeWrittenIsNotCounted) {
    FeeReceipts receipts;
    const wedm::fee::Thumb thumb{20, 2, std::vector<uint8_t>(8, 0xF0)};
    const std::filesystem::path page = receipts.Write(kTemplate, 0, Job(u"A", 2, 1), thumb);
    ASSERT_FALSE(page.empty());
    const auto pageBefore = wedm::FileReader::ReadWholeFile(page);
    // Every picture name the search tries is someone else's.
    const std::filesystem::path runtime = wedm::RuntimeFolder();
    std::vector<std::filesystem::path> blockers;
    for (int n = 0; n <= 1000; ++n) {
        blockers.push_back(runtime / (std::to_string(n) + ".bmp"));
        std::ofstream(blockers.back()) << "taken";
    }
    const std::set<std::filesystem::path> before = PageFiles();
    // The picture can't be written, so Write returns an empty path and the receipt leaves no
    // trace.
    EXPECT_TRUE(receipts.Write(kPictureTemplate, 0, Job(u"B", 5, 1), thumb).empty());
    // B's 5 is not added: the total is still A's 2, and the page file stays byte for byte as it
    // was.
    EXPECT_DOUBLE_EQ(receipts.Total(), 2.0);
    EXPECT_EQ(receipts.Page(), page);
    EXPECT_EQ(wedm::FileReader::ReadWholeFile(page), pageBefore);
    EXPECT_EQ(PageFiles(), before);
    for (const auto& blocker : blockers)
        std::filesystem::remove(blocker);
    // The next receipt goes on where the page stood.
    EXPECT_EQ(receipts.Write(kTemplate, 0, Job(u"C", 1, 1), thumb), page);
    // 2 from A plus 1 from C; B was never counted.
    EXPECT_DOUBLE_EQ(receipts.Total(), 3.0);
}

// Two runs of the program side by side, each with its receipts in the one runtime folder: their
// files never share a name, one run's end takes only its own, and the other's page stays whole
// and takes its next receipt.
TEST(FeeReceipts, TwoRunsKeepTheirOwnPages) {
    const wedm::fee::Thumb thumb{20, 2, std::vector<uint8_t>(8, 0xF0)};
    const std::set<std::filesystem::path> before = PageFiles();
    // Returns the files that appeared since the given set, so each run's own files can be told
    // apart.
    const auto madeSince = [](const std::set<std::filesystem::path>& earlier) {
        std::set<std::filesystem::path> made;
        for (const auto& file : PageFiles()) {
            if (earlier.count(file) == 0)
                made.insert(file);
        }
        return made;
    };
    auto first = std::make_unique<FeeReceipts>();
    FeeReceipts second;
    const std::filesystem::path ofFirst = first->Write(kPictureTemplate, 0, Job(u"A", 1, 1), thumb);
    const std::set<std::filesystem::path> firstFiles = madeSince(before);
    std::set<std::filesystem::path> withFirst = before;
    withFirst.insert(firstFiles.begin(), firstFiles.end());
    const std::filesystem::path ofSecond =
        second.Write(kPictureTemplate, 0, Job(u"B", 2, 1), thumb);
    const std::set<std::filesystem::path> secondFiles = madeSince(withFirst);
    ASSERT_FALSE(ofFirst.empty());
    ASSERT_FALSE(ofSecond.empty());
    // Each run writes its own page and its own picture, under names the other run doesn't use.
    EXPECT_NE(ofFirst, ofSecond);
    EXPECT_EQ(firstFiles.size(), 2u);  // the page and its picture
    EXPECT_EQ(secondFiles.size(), 2u);

    // Destroying the first run's receipts removes only its own page and picture.
    first.reset();
    std::set<std::filesystem::path> withSecond = before;
    withSecond.insert(secondFiles.begin(), secondFiles.end());
    EXPECT_EQ(PageFiles(), withSecond);
    // The second run's page still takes receipts: C goes onto the same page, after B.
    EXPECT_EQ(second.Write(kPictureTemplate, 0, Job(u"C", 3, 1), thumb), ofSecond);
    const auto bytes = wedm::FileReader::ReadWholeFile(ofSecond);
    ASSERT_TRUE(bytes);
    const std::u16string page =
        wedm::fee::TemplateText(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    EXPECT_NE(page.find(u".bmp\">B "), std::u16string::npos);
    EXPECT_NE(page.find(u".bmp\">C "), std::u16string::npos);
    for (const auto& file : secondFiles)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

}  // namespace
}  // namespace jq
