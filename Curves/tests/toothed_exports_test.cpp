// DGear, DInvolute and DRack as the main program calls them: the library loaded by path, the
// dialog answered, the result fetched into the caller's buffer.

#include <dlfcn.h>

#include <QDialog>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curve_preview/plane_geometry.h"
#include "test_support.h"
#include "wedm/entity_stream.h"

namespace curves {
namespace {

using Generator = int32_t (*)(int32_t, double, double, double, CProfileHost*);
using Copier = int32_t (*)(uint8_t*, CProfileHost*);

// The library is loaded once per suite, and its handle is kept in the static library member for
// every test.
class ToothedExportsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::LoadCurvesLibrary(library); }

    // Runs the export with the operator's part played by the steps, one per modal round.
    int32_t Run(const char* name, double x, double tol, double y,
                std::vector<std::function<void(QDialog&)>> steps) {
        auto generator = reinterpret_cast<Generator>(dlsym(library, name));
        if (generator == nullptr) {
            ADD_FAILURE() << name << " is not exported";
            return -1;
        }
        auto* timer = new QTimer;
        // The step index lives in the mutable lambda. Each tick that finds a modal dialog runs the
        // next step, and the timer removes itself after the last one. Ticks with no modal dialog
        // wait.
        QObject::connect(timer, &QTimer::timeout, [timer, steps, at = std::size_t{0}]() mutable {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            steps[at++](*dialog);
            if (at == steps.size()) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(5);
        // The export blocks in its dialog's modal loop, and the timer fires inside that loop.
        return generator(0, x, tol, y, &profile);
    }

    // The records of the result, checked against the buffer layout.
    std::vector<wedm::EntityRecord> Fetch(int32_t size) {
        // The buffer is zero-filled and 20 bytes longer than the reported size, leaving room for
        // the extra bytes the copy writes.
        std::vector<uint8_t> buffer(static_cast<std::size_t>(size) + 20, 0);
        auto copy = reinterpret_cast<Copier>(dlsym(library, "CopyCurveResult"));
        // The host argument may be null; the copy returns 1.
        EXPECT_EQ(copy(buffer.data(), nullptr), 1);
        std::size_t total = 0;
        EXPECT_EQ(wedm::CheckEntityBuffer(buffer.data(), buffer.size(), total),
                  wedm::EntityBufferCheck::kValid);
        // The copied buffer is 4 bytes longer than the size the export reported.
        EXPECT_EQ(total, static_cast<std::size_t>(size) + 4);
        std::vector<wedm::EntityRecord> records;
        wedm::EntityReader reader = wedm::EntityBufferRecords(buffer.data(), total);
        wedm::EntityRecord record;
        while (reader.Next(record) == wedm::EntityReadResult::kRecord) {
            records.push_back(record);
        }
        return records;
    }

    static inline void* library = nullptr;
    testing::FakeProfile profile;
};

// Step actions: accept leads to the dialog's OnOK, reject closes it.
const auto kConfirm = [](QDialog& d) { d.accept(); };
const auto kCancel = [](QDialog& d) { d.reject(); };

TEST_F(ToothedExportsTest, InvoluteArrivesAtTheOrigin) {
    const int32_t size = Run("DInvolute", 5, 0.02, 7, {kConfirm});
    // A record takes 49 bytes for an arc and 33 for a line, so this is six arcs.
    ASSERT_EQ(size, 6 * 49);
    const std::vector<wedm::EntityRecord> records = Fetch(size);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records.front().tag, 'A');
    // For arcs, values 2 and 3 are the start point: 10 right of the origin (5, 7).
    EXPECT_NEAR(records.front().values[2], 15, 1e-12);
    EXPECT_NEAR(records.front().values[3], 7, 1e-12);
    // Values 4 and 5 are the last arc's end: (5 + 5π, 17).
    EXPECT_NEAR(records.back().values[4], 5 + 10 * pi / 2, 1e-9);
    EXPECT_NEAR(records.back().values[5], 17, 1e-9);
}

TEST_F(ToothedExportsTest, ToleranceOutsideItsRangeIsClamped) {
    const int32_t fine = Run("DInvolute", 0, 0.001, 0, {kConfirm});
    // A tolerance of 0 or below gives the same output size as 0.001, and 7 gives the same as 0.05.
    EXPECT_EQ(Run("DInvolute", 0, 0, 0, {kConfirm}), fine);
    EXPECT_EQ(Run("DInvolute", 0, -3, 0, {kConfirm}), fine);
    EXPECT_EQ(Run("DInvolute", 0, 7, 0, {kConfirm}), Run("DInvolute", 0, 0.05, 0, {kConfirm}));
}

TEST_F(ToothedExportsTest, RackStartsAtTheOrigin) {
    const int32_t size = Run("DRack", 3, 0.02, 4, {kConfirm});
    // 41 lines and 20 arcs, the same counts as the default rack in the rack tests.
    ASSERT_EQ(size, 41 * 33 + 20 * 49);
    const std::vector<wedm::EntityRecord> records = Fetch(size);
    EXPECT_EQ(records.front().tag, 'L');
    EXPECT_NEAR(records.front().values[0], 3, 1e-12);
    EXPECT_NEAR(records.front().values[1], 4, 1e-12);
    // A second call starts again from the origin the caller passes.
    EXPECT_EQ(Run("DRack", 3, 0.02, 4, {kConfirm}), size);
    EXPECT_NEAR(Fetch(size).front().values[0], 3, 1e-12);
}

TEST_F(ToothedExportsTest, GearThroughBothWizardPages) {
    // The gear dialog has two pages, so it needs two confirmations.
    const int32_t size = Run("DGear", -10, 0.02, 10, {kConfirm, kConfirm});
    ASSERT_GT(size, 10);
    double far = 0;
    for (const wedm::EntityRecord& r : Fetch(size)) {
        // This loops over the end points' coordinate pairs: indices 2 to 5 for arcs and 0 to 3 for
        // lines.
        for (int i = r.tag == 'A' ? 2 : 0; i < (r.tag == 'A' ? 6 : 4); i += 2) {
            far = std::max(far, std::hypot(r.values[i] + 10, r.values[i + 1] - 10));
        }
    }
    // The farthest end point lies 22 from the origin (-10, 10).
    EXPECT_NEAR(far, 22, 1e-9);
}

TEST_F(ToothedExportsTest, CancelReturnsZero) {
    // Cancelling on the gear's second page also returns 0.
    EXPECT_EQ(Run("DGear", 0, 0.02, 0, {kConfirm, kCancel}), 0);
    EXPECT_EQ(Run("DRack", 0, 0.02, 0, {kCancel}), 0);
    EXPECT_EQ(Run("DInvolute", 0, 0.02, 0, {kCancel}), 0);
}

}  // namespace
}  // namespace curves
