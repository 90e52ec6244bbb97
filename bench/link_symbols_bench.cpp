// How closely Delay keeps short strobe times on this machine, and how fast records become
// symbols on a port that costs nothing.

#include <benchmark/benchmark.h>

#include "Vostel/symbol_transfer.h"

namespace {

// Returns zero on every read and discards writes, so the timing leaves out any hardware. Each
// written byte still goes through DoNotOptimize, so the compiler cannot drop computing it.
class NullPort : public vostel::ParallelIo {
  public:
    uint8_t Read(unsigned) override { return 0; }
    void Write(unsigned, uint8_t value) override { benchmark::DoNotOptimize(value); }
};

// Answers every message with kIdOk without showing anything, so a message raised while sending
// cannot wait for input.
class NullNotifier : public wedm::Notifier {
  public:
    int32_t Show(std::u16string_view, int32_t) override { return wedm::kIdOk; }
};

void BM_DelayOvershoot(benchmark::State& state) {
    vostel::SystemLinkClock clock;
    const int n = static_cast<int>(state.range(0));
    int64_t overshoot = 0;
    for (auto _ : state) {
        const int64_t start = clock.NowNs();
        vostel::Delay(clock, n);
        // Adds up the time beyond DelayNs(n); the kAvgIterations counter divides that total by the
        // iteration count, giving the mean overshoot per Delay.
        overshoot += clock.NowNs() - start - vostel::DelayNs(n);
    }
    state.counters["overshoot_ns"] =
        benchmark::Counter(static_cast<double>(overshoot), benchmark::Counter::kAvgIterations);
}
// Uses real time because Delay waits on the wall clock rather than using the CPU.
BENCHMARK(BM_DelayOvershoot)->Arg(5)->Arg(50)->Arg(500)->UseRealTime();

void BM_SynchronousRecord(benchmark::State& state) {
    NullPort port;
    NullNotifier notifier;
    vostel::SystemLinkClock clock;
    vostel::LinkSettings settings;
    settings.type = vostel::kSynchronousMode;
    settings.mode = vostel::kCaxa;
    settings.line = 32;
    settings.port = 0x378;
    vostel::LinkParameters parameters;
    vostel::TransferState transfer;
    vostel::SymbolTransfer symbols(settings, parameters, transfer, {&port, nullptr}, clock,
                                   notifier);
    symbols.SetSender(vostel::SenderKind::kParallelSync);
    vostel::CBCode record;
    record.letter = u'X';
    record.kind = vostel::SegmentKind('N', 2);
    record.x = 123456;
    record.y = 654321;
    record.J = 777777;
    for (auto _ : state)
        benchmark::DoNotOptimize(symbols.SendRecord(record, 3));
}
BENCHMARK(BM_SynchronousRecord);

}  // namespace

BENCHMARK_MAIN();
