// The library as the main program uses it: loaded by path, its exports found by name, a
// dialog run modally and the result fetched into the caller's buffer.

#include <dlfcn.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "wedm/entity_stream.h"

namespace curves {
namespace {

using Generator = int32_t (*)(int32_t, double, double, double, CProfileHost*);
using Copier = int32_t (*)(uint8_t*, CProfileHost*);

// Shares one library handle across the suite, loaded once before its first test; each test gets
// its own FakeProfile, handed to every generator as its host.
class CurvesLibraryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testing::LoadCurvesLibrary(library); }

    // Looks the name up in the loaded library and casts the address to the function type F; dlsym
    // gives null for a name the library lacks.
    template <typename F>
    static F Export(const char* name) {
        return reinterpret_cast<F>(dlsym(library, name));
    }

    // Runs the generator with the operator's part played by act on the modal dialog.
    int32_t Run(const char* name, double x, double tol, double y,
                std::function<void(QDialog&)> act) {
        auto generator = Export<Generator>(name);
        // A missing export fails the test and returns -1, which matches neither 0 nor any expected
        // size.
        if (generator == nullptr) {
            ADD_FAILURE() << name << " is not exported";
            return -1;
        }
        // The generator blocks inside the dialog's modal loop, so a parentless timer polling every
        // 5 ms is what reaches the dialog from within that loop; until the dialog shows, there is
        // no active modal widget and the timer keeps polling.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr) {
                // Stopping first makes act run once; the accept or reject in act ends the modal
                // loop, so the generator call below returns.
                timer->stop();
                timer->deleteLater();
                act(*dialog);
            }
        });
        timer->start(5);
        return generator(339, x, tol, y, &profile);
    }

    static std::vector<uint8_t> Fetch(int32_t size) {
        // Room for the returned size plus 20 zeroed bytes; CopyCurveResult is called with a null
        // host and must report 1.
        std::vector<uint8_t> buffer(static_cast<std::size_t>(size) + 20, 0);
        EXPECT_EQ(Export<Copier>("CopyCurveResult")(buffer.data(), nullptr), 1);
        return buffer;
    }

    static inline void* library = nullptr;
    testing::FakeProfile profile;
};

// Every generator and the result copier must resolve by name in the loaded library.
TEST_F(CurvesLibraryTest, ExportsAreFoundByName) {
    for (const char* name : {"DEllipse", "DParabola", "DSpiral", "DPolygon", "CopyCurveResult"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
}

TEST_F(CurvesLibraryTest, EveryGeneratorReturnsItsRecordsOrZeroOnCancel) {
    // Expected records with the initial values: the polygon's five sides, the others fitted.
    const struct {
        const char* name;
        int32_t size;
    } cases[] = {{"DEllipse", -1}, {"DParabola", -1}, {"DSpiral", -1}, {"DPolygon", 5 * 33}};
    // A size of -1 leaves the count unchecked; the polygon's 165 is five line records of 33 bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.name, 1, 0.02, 2, [](QDialog& d) { d.reject(); }), 0) << c.name;
        const int32_t size = Run(c.name, 1, 0.02, 2, [](QDialog& d) { d.accept(); });
        if (c.size >= 0) {
            EXPECT_EQ(size, c.size) << c.name;
        }
        // A size of 10 or less leaves nothing to fetch, so the case stops here.
        ASSERT_GT(size, 10) << c.name;
        const std::vector<uint8_t> buffer = Fetch(size);
        std::size_t total = 0;
        ASSERT_EQ(wedm::CheckEntityBuffer(buffer.data(), buffer.size(), total),
                  wedm::EntityBufferCheck::kValid);
        EXPECT_EQ(total, static_cast<std::size_t>(size) + 4) << c.name;
        wedm::EntityReader reader = wedm::EntityBufferRecords(buffer.data(), total);
        wedm::EntityRecord record;
        std::size_t bytes = 0;
        while (reader.Next(record) == wedm::EntityReadResult::kRecord) {
            // Lines count 33 bytes and arcs 49, so the summed record sizes must give back the
            // returned size, e.g. 5 × 33 = 165 for the polygon.
            bytes += record.tag == 'L' ? 33 : 49;
            EXPECT_TRUE(record.tag == 'L' || record.tag == 'A');
        }
        EXPECT_EQ(bytes, static_cast<std::size_t>(size)) << c.name;
    }
}

TEST_F(CurvesLibraryTest, ConfirmedEllipseArrivesAtTheOrigin) {
    // With x 10 and y 20 passed in, edit1000 is set to 0 before confirming; the profile's Ellipse
    // angle must then read 0.
    const int32_t size = Run("DEllipse", 10, 0.02, 20, [](QDialog& d) {
        d.findChild<QLineEdit*>("edit1000")->setText("0");
        d.accept();
    });
    ASSERT_GT(size, 10);
    const std::vector<uint8_t> buffer = Fetch(size);
    std::size_t total = 0;
    ASSERT_EQ(wedm::CheckEntityBuffer(buffer.data(), buffer.size(), total),
              wedm::EntityBufferCheck::kValid);
    EXPECT_EQ(total, static_cast<std::size_t>(size) + 4);
    wedm::EntityReader reader = wedm::EntityBufferRecords(buffer.data(), total);
    wedm::EntityRecord record;
    double minX = 1e9;
    double maxX = -1e9;
    while (reader.Next(record) == wedm::EntityReadResult::kRecord) {
        // Lines carry their end x in values 0 and 2; arcs skip the centre at 0 and take start and
        // end x at 2 and 4, since only ends lie on the curve.
        const int n = record.tag == 'L' ? 4 : 6;
        for (int i = record.tag == 'L' ? 0 : 2; i < n; i += 2) {
            minX = std::min(minX, record.values[i]);
            maxX = std::max(maxX, record.values[i]);
        }
    }
    EXPECT_EQ(reader.offset(), total - 4);
    // Element ends lie on the ellipse near, not at, its vertices.
    EXPECT_NEAR(minX, 10 - 100, 0.05);
    // Both ends of the x extent sit 100 from the x passed in, 10, so the records carry the
    // generator's origin; the reader stopped 4 bytes short of total.
    EXPECT_NEAR(maxX, 10 + 100, 0.05);
    EXPECT_EQ(profile.Double(u"Ellipse", u"angle"), 0);
}

// Two confirmed runs with identical input must give equal sizes, and a later reject still 0, so
// nothing from one call carries into the next.
TEST_F(CurvesLibraryTest, EachCallStartsClean) {
    const auto confirm = [](QDialog& d) { d.accept(); };
    const int32_t first = Run("DEllipse", 0, 0.02, 0, confirm);
    const int32_t second = Run("DEllipse", 0, 0.02, 0, confirm);
    EXPECT_GT(first, 10);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Run("DEllipse", 0, 0.02, 0, [](QDialog& d) { d.reject(); }), 0);
}

}  // namespace
}  // namespace curves
