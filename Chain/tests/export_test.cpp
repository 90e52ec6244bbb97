// The library's exports as the host program calls them.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Chain/tests/fake_profile.h"

namespace {

using GeneratorExport = int32_t (*)(int32_t, double, double, double, CProfileHost*);
using CopyExport = int32_t (*)(uint8_t*, CProfileHost*);

// Both pointers are filled once per suite from the loaded library, and their signatures must match
// the exports as the host calls them.
GeneratorExport DChain = nullptr;
CopyExport CopyCurveResult = nullptr;

class ChainExport : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "chain_export_test";
        static char* argv[] = {name, nullptr};
        // The shown dialog wants a private runtime folder.
        if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
            std::filesystem::create_directories(run);
            std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        }
        static QApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        const char* folder = std::getenv("WEDM_TEST_BIN_DIR");
        ASSERT_NE(folder, nullptr);
        const std::string path = std::string(folder) + "/libChain.so";
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
        // dlerror's text rather than inside a test.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        DChain = reinterpret_cast<GeneratorExport>(dlsym(library, "DChain"));
        CopyCurveResult = reinterpret_cast<CopyExport>(dlsym(library, "CopyCurveResult"));
        ASSERT_NE(DChain, nullptr);
        ASSERT_NE(CopyCurveResult, nullptr);
    }

    // If loading failed in SetUpTestSuite, each test stops here.
    void SetUp() override { ASSERT_NE(DChain, nullptr); }

    // Answers the dialog the export is about to run.
    static void AnswerNextDialog(bool confirm) {
        // The timer fires once the export's modal dialog runs its event loop, which makes that
        // dialog the active modal widget.
        QTimer::singleShot(0, [confirm] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            confirm ? dialog->accept() : dialog->reject();
        });
    }

    // Records are packed, so a double may sit at any offset; memcpy reads it whatever its
    // alignment.
    static double ReadDouble(const uint8_t* at) {
        double value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    FakeProfile profile;
};

TEST_F(ChainExport, ResultBufferHoldsLinesThenArcsAroundTheOrigin) {
    AnswerNextDialog(true);
    // Origin (100, -40) and tolerance 0.02; the default 20 gaps give 40 line records of 33 bytes
    // and 120 arc records of 49 bytes.
    const int32_t size = DChain(7, 100, 0.02, -40, &profile);
    EXPECT_EQ(size, 40 * 33 + 120 * 49);

    std::vector<uint8_t> buffer(static_cast<std::size_t>(size) + 20, 0);
    EXPECT_EQ(CopyCurveResult(buffer.data(), &profile), 1);
    int32_t length;
    std::memcpy(&length, buffer.data(), 4);
    // The leading length counts its own four bytes as well as the records.
    EXPECT_EQ(length, size + 4);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(buffer[4 + 33 * i], 'L');
    }
    const std::size_t arcs = 4 + 33 * 40;
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(buffer[arcs + 49 * i], 'A');
    }
    // The first arc is the seat of the first gap: its centre is the pitch point on +x.
    EXPECT_NEAR(ReadDouble(&buffer[arcs + 1]), 100 + 25.5698, 1e-4);
    EXPECT_NEAR(ReadDouble(&buffer[arcs + 9]), -40, 1e-9);
    // The first line starts at c of the first gap.
    EXPECT_NEAR(ReadDouble(&buffer[5]), 100 + 25.9519, 1e-4);
    EXPECT_NEAR(ReadDouble(&buffer[13]), -40 + 3.0921, 1e-4);
}

TEST_F(ChainExport, EveryCallStartsFromAnEmptyLayer) {
    AnswerNextDialog(true);
    const int32_t first = DChain(0, 0, 0.02, 0, &profile);
    AnswerNextDialog(true);
    // The size matches the first call, so the layer was emptied rather than added to, and a
    // tolerance of -1 does not change the count.
    EXPECT_EQ(DChain(0, 5, -1, 5, &profile), first);
    AnswerNextDialog(false);
    // A cancelled dialog reports 0 and leaves an empty layer, so the copied buffer holds only its
    // four-byte length.
    EXPECT_EQ(DChain(0, 0, 0.02, 0, &profile), 0);
    std::vector<uint8_t> buffer(8, 0);
    EXPECT_EQ(CopyCurveResult(buffer.data(), nullptr), 1);
    int32_t length;
    std::memcpy(&length, buffer.data(), 4);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(CopyCurveResult(nullptr, nullptr), 0);
}

}  // namespace
