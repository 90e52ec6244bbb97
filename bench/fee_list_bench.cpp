// The fee list of a customer with 1,000 and with 100,000 records: opening it (the ids in
// list order and the rows of the first screen) and sorting it by price. The list reads its
// records lazily, so 100,000 records should open well under 300 ms; the ratios to 1,000
// records are printed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Fendra/fee_list_model.h"
#include "Fendra/fee_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenRows = 30;

struct Book {
    fs::path path;
    std::unique_ptr<fendra::FeeStore> store;
    int64_t customer = 0;
};

// A database with one customer of `count` records, made once per size.
Book& BookOf(int count) {
    static std::map<int, Book> books;
    Book& book = books[count];
    if (book.store)
        return book;
    const fs::path folder =
        fs::temp_directory_path() / ("fee_list_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    book.path = folder / ("User" + std::to_string(count) + ".mdb");
    fs::remove(book.path);
    book.store = fendra::FeeStore::Open(book.path, u"");
    fendra::FeeRecord r;
    r.added = "2026-12-13 10:00:00";
    r.cutLength = 120.0;
    r.thickness = 20.0;
    r.time = 1500;
    r.unitPrice = 9.0;
    r.piecePrice = 10.0;
    r.threadings = 3;
    r.deduct = 1;
    r.copies = 1;
    r.partName = u"垫片";
    r.thumb.width = 84;
    r.thumb.height = 84;
    r.thumb.bits.assign(wedm::fee::ThumbBitBytes(84, 84), 0xF7);
    book.store->AddRecord(u"甲公司", 0, r, nullptr);
    book.customer = book.store->FindCustomer(u"甲公司")->id;
    // The rest copied from the first with varied lengths, copies and names, in one go.
    sqlite3* db = nullptr;
    sqlite3_open(book.path.c_str(), &db);
    const std::string sql =
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(count) +
        ") INSERT INTO fee(customer, thumb, copies, threadings, deduct, time, leadl, cut_length, "
        "thickness, unit_price, piece_price, other, added, part_name, material, issuer, remark, "
        "other_text) SELECT customer, thumb, 1 + i % 7, threadings, deduct, time, leadl, "
        "cut_length + (i * 7919) % 1000, thickness, unit_price, piece_price, other, added, "
        "'件' || ((i * 104729) % 100000), material, issuer, remark, other_text FROM n, fee "
        "WHERE fee.id = 1";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return book;
}

// What the window shows first: every cell of the first screen of rows.
void ShowFirstScreen(fendra::FeeListModel& model) {
    for (int row = 0; row < kScreenRows && row < model.rowCount(); ++row) {
        for (int column = 0; column < fendra::kColumnCount; ++column) {
            benchmark::DoNotOptimize(model.index(row, column).data(Qt::DisplayRole));
            benchmark::DoNotOptimize(model.index(row, column).data(Qt::DecorationRole));
        }
    }
}

void BM_OpenList(benchmark::State& state) {
    Book& book = BookOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fendra::FeeListModel model(*book.store, book.customer, 0);
        ShowFirstScreen(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["records"] = static_cast<double>(book.store->CountFees(book.customer));
}
BENCHMARK(BM_OpenList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortByPrice(benchmark::State& state) {
    Book& book = BookOf(static_cast<int>(state.range(0)));
    fendra::FeeListModel model(*book.store, book.customer, 0);
    for (auto _ : state) {
        model.SortByColumn(8);
        ShowFirstScreen(model);
    }
}
BENCHMARK(BM_SortByPrice)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration to print the ratios of the sizes.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* name : {"BM_OpenList", "BM_SortByPrice"}) {
            const std::string small = std::string(name) + "/1000";
            const std::string large = std::string(name) + "/100000";
            if (times_.count(small) && times_.count(large) && times_[small] > 0) {
                std::printf("%s: 100000 records %.1f ms, 1000 records %.2f ms, ratio %.1f\n", name,
                            times_[large], times_[small], times_[large] / times_[small]);
            }
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::remove_all(fs::temp_directory_path() / ("fee_list_bench_" + std::to_string(getpid())));
    return 0;
}
