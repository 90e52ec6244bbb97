// The customer and fee database: made when missing, customers and records by id, texts that
// are never read as SQL, changes in one transaction, the list orders.

#include "Fendra/fee_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fendra {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder named from the process id and the test's name, and a store
// opened there with the second argument u"secret".
class FeeStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("fendra_store_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // remove_all first clears anything left under the same name by an earlier run.
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / kDatabaseName;
        store = FeeStore::Open(path, u"secret");
        ASSERT_NE(store, nullptr);
    }
    void TearDown() override {
        // The store is closed before its folder is deleted.
        store.reset();
        fs::remove_all(folder);
    }

    // Priced by hours, a part costs cutLength × 10 (thickness) / 1000 (time) × 10 (unit price) +
    // (2 − 1) × 5. A cut length of 100 gives 10 + 5 = 15.
    static FeeRecord Record(std::u16string name, double cutLength, uint32_t copies = 1) {
        FeeRecord r;
        r.partName = std::move(name);
        r.cutLength = cutLength;
        r.thickness = 10.0;
        r.time = 1000;
        r.unitPrice = 10.0;
        r.piecePrice = 5.0;
        r.threadings = 2;
        r.deduct = 1;
        r.copies = copies;
        r.added = "2026-12-13 10:00:00";
        return r;
    }

    // The callback answers the question AddRecord asks when a customer's method would change, and
    // it always returns confirm.
    AddResult Add(const std::u16string& customer, int method, const FeeRecord& r,
                  bool confirm = false) {
        return store->AddRecord(customer, method, r, [confirm] { return confirm; });
    }

    fs::path folder;
    fs::path path;
    std::unique_ptr<FeeStore> store;
};

// Two runs of the program on the one database: what one stores the other lists at once, and
// one run's end takes nothing from the other, which goes on storing.
TEST_F(FeeStoreTest, TwoRunsShareTheDatabase) {
    // The test runs twice, once with each of the two stores closing first.
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst);
        // The fixture's store is closed and its file removed, so both runs meet on a database made
        // anew.
        store.reset();
        fs::remove(path);
        auto first = FeeStore::Open(path, u"secret");
        auto second = FeeStore::Open(path, u"secret");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const auto add = [](FeeStore& run, const std::u16string& name) {
            return run.AddRecord(u"甲公司", 0, Record(name, 100), [] { return false; });
        };
        ASSERT_EQ(add(*first, u"A"), AddResult::kStored);
        ASSERT_EQ(add(*second, u"B"), AddResult::kStored);
        const std::optional<Customer> customer = second->FindCustomer(u"甲公司");
        ASSERT_TRUE(customer);
        // first counts the record that second stored without being reopened.
        EXPECT_EQ(first->CountFees(customer->id), 2);

        std::unique_ptr<FeeStore>& ending = firstEndsFirst ? first : second;
        std::unique_ptr<FeeStore>& staying = firstEndsFirst ? second : first;
        // Closing one run leaves the other able to count and to store.
        ending.reset();
        EXPECT_EQ(staying->CountFees(customer->id), 2);
        ASSERT_EQ(add(*staying, u"C"), AddResult::kStored);
        staying.reset();

        // Reopened after both closed, the records come back in the order they were stored: A, B,
        // C.
        store = FeeStore::Open(path, u"secret");
        ASSERT_NE(store, nullptr);
        std::vector<std::u16string> names;
        for (const FeeRecord& r :
             store->LoadFees(store->FeeIds(customer->id, 0, SortColumn::kNone, true), false))
            names.push_back(r.partName);
        EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"B", u"C"}));
    }
}

TEST_F(FeeStoreTest, MadePrivateWithItsTables) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The database file is made with mode 0600, readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(store->Customers().empty());
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"a", 100)), AddResult::kStored);
    // Opened again, the records are there.
    store = FeeStore::Open(path, u"secret");
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->Customers().size(), 1u);
    EXPECT_EQ(store->CountFees(store->Customers()[0].id), 1);
}

TEST_F(FeeStoreTest, CustomersAndTheirMethods) {
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"a", 100)), AddResult::kStored);
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"b", 100)), AddResult::kStored);
    auto customer = store->FindCustomer(u"甲公司");
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->method, 0);
    EXPECT_EQ(store->CountFees(customer->id), 2);
    EXPECT_EQ(store->Customers().size(), 1u);

    // Another method, answered No: nothing changes.
    EXPECT_EQ(Add(u"甲公司", 1, Record(u"c", 100), false), AddResult::kMethodRefused);
    // A refused change keeps both the customer's method and its two records.
    EXPECT_EQ(store->FindCustomer(u"甲公司")->method, 0);
    EXPECT_EQ(store->CountFees(customer->id), 2);
    // Answered Yes: the old records go, the new one stays alone.
    EXPECT_EQ(Add(u"甲公司", 1, Record(u"c", 100), true), AddResult::kStored);
    // Once confirmed, the method is 1 and only the new record remains.
    EXPECT_EQ(store->FindCustomer(u"甲公司")->method, 1);
    ASSERT_EQ(store->CountFees(customer->id), 1);
    const auto ids = store->FeeIds(customer->id, 1, SortColumn::kNone, true);
    EXPECT_EQ(store->LoadFees(ids, false)[0].partName, u"c");

    // A one-character name and an empty one give kNameTooShort, and no customer is made.
    EXPECT_EQ(Add(u"乙", 0, Record(u"x", 1)), AddResult::kNameTooShort);
    EXPECT_EQ(Add(u"", 0, Record(u"x", 1)), AddResult::kNameTooShort);
    EXPECT_FALSE(store->FindCustomer(u"乙"));
}

TEST_F(FeeStoreTest, TextsStayTexts) {
    // Quotes, ampersands and SQL text must come back exactly as given. "0", one UTF-16 unit long,
    // is the only name refused.
    const std::u16string names[] = {u"O'Brien & 张", u"x'); DROP TABLE fee; --", u"\"0\"", u"0"};
    for (const auto& name : names) {
        FeeRecord r = Record(u"it's '; --", 10);
        r.remark = name;
        const AddResult expected = name.size() < 2 ? AddResult::kNameTooShort : AddResult::kStored;
        ASSERT_EQ(Add(name, 0, r), expected);
    }
    const auto customers = store->Customers();
    // Three of the four names make customers, each with one record whose remark repeats the name.
    ASSERT_EQ(customers.size(), 3u);  // "0" is too short
    for (const auto& c : customers) {
        const auto fees = store->LoadFees(store->FeeIds(c.id, 0, SortColumn::kNone, true), false);
        ASSERT_EQ(fees.size(), 1u);
        EXPECT_EQ(fees[0].remark, c.name);
        EXPECT_EQ(fees[0].partName, u"it's '; --");
    }
}

TEST_F(FeeStoreTest, DeletingTouchesOnlyWhatIsNamed) {
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"a", 100)), AddResult::kStored);
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"b", 200)), AddResult::kStored);
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"c", 300)), AddResult::kStored);
    ASSERT_EQ(Add(u"乙公司", 0, Record(u"z", 300)), AddResult::kStored);
    const int64_t a = store->FindCustomer(u"甲公司")->id;
    const int64_t b = store->FindCustomer(u"乙公司")->id;
    auto ids = store->FeeIds(a, 0, SortColumn::kNone, true);
    const auto other = store->FeeIds(b, 0, SortColumn::kNone, true);
    // The first and the other customer's record: only the first goes.
    const int64_t drop[] = {ids[0], other[0]};
    // The list mixes one of a's ids with one of b's, and the delete is scoped to a, so only a's
    // record goes.
    ASSERT_TRUE(store->DeleteFees(a, drop));
    const auto left = store->LoadFees(store->FeeIds(a, 0, SortColumn::kNone, true), false);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].partName, u"b");
    EXPECT_EQ(left[1].partName, u"c");
    EXPECT_EQ(store->CountFees(b), 1);

    // Deleting a customer takes its records too.
    ASSERT_TRUE(store->DeleteCustomer(a));
    EXPECT_FALSE(store->FindCustomer(u"甲公司"));
    EXPECT_EQ(store->CountFees(a), 0);
    // A second delete of the same customer returns false.
    EXPECT_FALSE(store->DeleteCustomer(a));
    EXPECT_EQ(store->CountFees(b), 1);
}

TEST_F(FeeStoreTest, OrdersAndTotals) {
    // Prices by hours: area × 10 / 1000 × 10 + (2 - 1) × 5, times copies.
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"\uFF21", 100, 1)), AddResult::kStored);      // 15
    // With 300 and two copies: (30 + 5) × 2 = 70. With 200 and one copy: 20 + 5 = 25.
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"\U0001F600", 300, 2)), AddResult::kStored);  // 70
    ASSERT_EQ(Add(u"甲公司", 0, Record(u"b", 200, 1)), AddResult::kStored);           // 25
    const int64_t id = store->FindCustomer(u"甲公司")->id;
    auto names = [&](SortColumn column, bool ascending) {
        std::u16string out;
        for (const auto& r : store->LoadFees(store->FeeIds(id, 0, column, ascending), false))
            out += r.partName;
        return out;
    };
    // SortColumn::kNone gives the order of storing.
    EXPECT_EQ(names(SortColumn::kNone, true), u"\uFF21\U0001F600b");
    // Ascending by price: 15, 25, 70.
    EXPECT_EQ(names(SortColumn::kPrice, true), u"\uFF21b\U0001F600");
    EXPECT_EQ(names(SortColumn::kPrice, false), u"\U0001F600b\uFF21");
    // Descending by copies: the 2-copy record first, then the two 1-copy ones in stored order.
    EXPECT_EQ(names(SortColumn::kCopies, false), u"\U0001F600\uFF21b");
    // UTF-16 code units: the surrogate pair (D83D) before U+FF21.
    EXPECT_EQ(names(SortColumn::kName, true), u"b\U0001F600\uFF21");
    // TotalPrice for method 0 sums the copies-weighted prices: 15 + 70 + 25.
    EXPECT_NEAR(store->TotalPrice(id, 0), 15 + 70 + 25, 1e-9);

    // With method 1 passed, the total matches the sum of wedm::fee::Price over each record's
    // method-1 terms, even though the customer's own method is 0.
    double sum = 0;
    for (const auto& r : store->LoadFees(store->FeeIds(id, 1, SortColumn::kNone, true), false))
        sum += wedm::fee::Price(r.Terms(1));
    EXPECT_NEAR(store->TotalPrice(id, 1), sum, 1e-9);
}

// Thumbnail sizes and bits come back byte for byte. A record stored without a thumbnail returns
// height 0 and no bits.
TEST_F(FeeStoreTest, ThumbnailsKeptWhole) {
    FeeRecord r = Record(u"a", 1);
    r.thumb.width = 20;
    r.thumb.height = 2;
    r.thumb.bits = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(Add(u"甲公司", 0, r), AddResult::kStored);
    FeeRecord empty = Record(u"b", 1);
    ASSERT_EQ(Add(u"甲公司", 0, empty), AddResult::kStored);
    const int64_t id = store->FindCustomer(u"甲公司")->id;
    const auto fees = store->LoadFees(store->FeeIds(id, 0, SortColumn::kNone, true), true);
    ASSERT_EQ(fees.size(), 2u);
    EXPECT_EQ(fees[0].thumb.width, 20);
    EXPECT_EQ(fees[0].thumb.height, 2);
    EXPECT_EQ(fees[0].thumb.bits, r.thumb.bits);
    EXPECT_EQ(fees[1].thumb.height, 0);
    EXPECT_TRUE(fees[1].thumb.bits.empty());
}

}  // namespace
}  // namespace fendra
