// Bills: head, one row block per checked record, tail; texts as text; odd templates.

#include "Fendra/bill_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "platform/file_io.h"
#include "platform/folders.h"
#include "wedm/fee_page.h"

namespace fendra {
namespace {

FeeRecord Job(std::u16string name, double cutLength, uint32_t copies) {
    FeeRecord r;
    r.added = "2026-01-02 03:04:05";
    r.partName = std::move(name);
    r.cutLength = cutLength;
    r.thickness = 10.0;
    r.time = 1000;
    r.unitPrice = 10.0;
    r.copies = copies;
    return r;
}

BillInput Input() {
    BillInput in;
    in.method = 0;
    in.customer = u"<b>O'Brien & 张</b>";
    // 100 mm × 10 mm = 1000 mm², 1 hour at 10: 10 a part.
    in.checked = {Job(u"A", 100, 1), Job(u"C", 200, 2)};
    in.last = Job(u"D", 300, 1);
    in.today = {2026, 12, 3};
    in.writePicture = [](const wedm::fee::Thumb& t) {
        return u"pic" + wedm::fee::Widen(std::to_string(t.height)) + u".bmp";
    };
    return in;
}

TEST(BillPage, HeadRowsAndTail) {
    const std::u16string page = BuildBill(
        u"<html>idCustomer idYear-idMonth-idDay idName idTotal|"
        u"<div id=\"jq356\">idName idCost2 idCost idYear idTotal road.bmp</div>"
        u"|idName idTotal</html>trailing",
        Input());
    EXPECT_EQ(page,
              u"<html>&lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt; 2026-12-03 A 零元零角零分(￥0.00)|"
              u"<div id=\"jq356\">A 10.00 10.00 2026 壹拾零元零角零分(￥10.00) pic0.bmp</div>"
              u"<div id=\"jq356\">C 40.00 20.00 2026 伍拾零元零角零分(￥50.00) pic0.bmp</div>"
              u"|D 伍拾零元零角零分(￥50.00)</html>");
}

TEST(BillPage, OddTemplatesAndRecords) {
    BillInput in = Input();
    // No markers at all: the template filled once is the page.
    EXPECT_EQ(BuildBill(u"<html>idCustomer</html>", in),
              u"<html>&lt;b&gt;O&#39;Brien &amp; 张&lt;/b&gt;</html>");
    // No placeholders: head, one row block per checked record, tail.
    EXPECT_EQ(BuildBill(u"h<div id=\"jq356\">r</div>t</html>", in),
              u"h<div id=\"jq356\">r</div><div id=\"jq356\">r</div>t</html>");
    // Empty texts show a blank, no copies cost nothing per part.
    in.customer.clear();
    in.checked = {Job(u"", 100, 0)};
    EXPECT_EQ(BuildBill(u"idCustomer|idName|idCost2|idCost", in), u"&nbsp;|&nbsp;|0.00|0.00");
    // Nothing checked: no page.
    in.checked.clear();
    EXPECT_TRUE(BuildBill(u"<html></html>", in).empty());
}

std::set<std::filesystem::path> BillFilesInTheRuntimeFolder() {
    std::set<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(wedm::RuntimeFolder())) {
        if (entry.path().extension() == ".htm" || entry.path().extension() == ".bmp")
            found.insert(entry.path());
    }
    return found;
}

// Two runs of the program side by side, each with its bills in the one runtime folder: their
// files never share a name, and one run's end takes only its own; the other's bill stays whole
// for the browser and the run goes on making bills.
TEST(BillFiles, TwoRunsKeepTheirOwnBills) {
    const std::u16string withPicture =
        u"<html><div id=\"jq356\"><img src=\"road.bmp\">idName</div></html>";
    const std::set<std::filesystem::path> before = BillFilesInTheRuntimeFolder();
    auto first = std::make_unique<BillFiles>();
    BillFiles second;
    const std::filesystem::path ofFirst = first->Write(withPicture, Input());
    const std::filesystem::path ofSecond = second.Write(withPicture, Input());
    ASSERT_FALSE(ofFirst.empty());
    ASSERT_FALSE(ofSecond.empty());
    EXPECT_NE(ofFirst, ofSecond);
    // A page and a picture for each of the two checked records, in each run.
    const std::set<std::filesystem::path> withBoth = BillFilesInTheRuntimeFolder();
    EXPECT_EQ(withBoth.size(), before.size() + 6);

    const auto bill = [&ofSecond] {
        const auto bytes = wedm::FileReader::ReadWholeFile(ofSecond);
        return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
    };
    const std::vector<uint8_t> secondBill = bill();
    ASSERT_FALSE(secondBill.empty());
    first.reset();
    const std::set<std::filesystem::path> afterFirst = BillFilesInTheRuntimeFolder();
    EXPECT_EQ(afterFirst.size(), before.size() + 3);
    EXPECT_EQ(afterFirst.count(ofFirst), 0u);
    EXPECT_EQ(bill(), secondBill);
    const std::u16string page = wedm::fee::TemplateText(secondBill);
    for (std::size_t at = page.find(u"src=\""); at != std::u16string::npos;
         at = page.find(u"src=\"", at + 1)) {
        const std::size_t end = page.find(u'"', at + 5);
        const std::u16string picture = page.substr(at + 5, end - at - 5);
        EXPECT_EQ(afterFirst.count(wedm::RuntimeFolder() / std::filesystem::path(picture)), 1u);
    }
    EXPECT_FALSE(second.Write(withPicture, Input()).empty());
}

}  // namespace
}  // namespace fendra
