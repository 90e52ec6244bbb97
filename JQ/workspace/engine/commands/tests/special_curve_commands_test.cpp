// The special-curve commands: the clicked origin goes to the generator, its
// lines and arcs join the current layer as one edit step, a cancelled dialog
// changes nothing and a missing library or export is reported.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/layer.h"
#include "JQ/workspace/engine/commands/curve_library_loader.h"
#include "JQ/workspace/engine/commands/special_curve_commands.h"
#include "JQ/workspace/engine/testing/engine_harness.h"
#include "platform/memory_profile.h"
#include "wedm/entity_stream.h"

namespace jq {
namespace {

using testing::EngineHarness;

// What the fake generator was asked and what it hands back. The exports are
// plain functions, so they share this one record.
struct FakeGeneratorState {
    // Value FakeGenerator returns as the result size; kCurveSize means a full curve, and the
    // no-curve cases set 0, 10 or -1.
    std::int32_t size = 0;
    // Length field written into the buffer; negative: the true length.
    std::int32_t lengthField = -1;
    // Every code the generator was called with, in call order, so tests can tell how many runs
    // took place.
    std::vector<std::int32_t> codes;
    double x = 0.0;
    double precision = 0.0;
    double y = 0.0;
    // Compared with the fixture's profile, to check which host the command passes.
    CProfileHost* host = nullptr;
    // Counts calls to the copy export; the no-curve cases check whether it was reached.
    int copies = 0;
};

// Shared by every test; the fixture constructor resets it, so no test sees an earlier test's
// calls.
FakeGeneratorState fake;

// The line runs from x - 5 to x + 5 and the arc has radius 5, so the expected coordinates follow
// from the clicked origin.
constexpr double kHalfWidth = 5.0;
// One line and one arc around the origin.
constexpr std::int32_t kCurveSize = 33 + 49;

// Records the call's arguments and returns the configured size; it draws nothing itself.
std::int32_t FakeGenerator(std::int32_t code, double x, double precision, double y,
                           CProfileHost* host) {
    fake.codes.push_back(code);
    fake.x = x;
    fake.precision = precision;
    fake.y = y;
    fake.host = host;
    return fake.size;
}

// Writes a line record and an arc record built around the origin of the last generator call,
// behind a length field. For a click at (30, -20) the line runs from (25, -20) to (35, -20) and
// the arc points are (30, -20), (35, -20) and (30, -15).
std::int32_t FakeCopyCurveResult(std::uint8_t* buffer, CProfileHost*) {
    ++fake.copies;
    const double x = fake.x;
    const double y = fake.y;
    const double line[] = {x - kHalfWidth, y, x + kHalfWidth, y};
    const double arc[] = {x, y, x + kHalfWidth, y, x, y + kHalfWidth};
    // Records start after the space kept for the length field.
    std::size_t at = wedm::kEntityLengthFieldSize;
    at += wedm::WriteEntityRecord(buffer + at, wedm::entity_tag::kLine, line);
    at += wedm::WriteEntityRecord(buffer + at, wedm::entity_tag::kArcByPoints, arc);
    // The length is written last, once the record sizes are known, unless a test forces a field
    // beyond the buffer.
    wedm::PutInt32Le(buffer,
                     fake.lengthField < 0 ? static_cast<std::int32_t>(at) : fake.lengthField);
    return 1;
}

// Records each bind request and fails for any library not in present; a library that is present
// always gets both fake exports.
class FakeLibraries : public CurveLibraryLoader {
  public:
    bool Bind(std::string_view library, std::string_view generator,
              CurveExports& exports) override {
        binds.emplace_back(library, generator);
        if (present.count(std::string(library)) == 0) {
            return false;
        }
        exports = {FakeGenerator, FakeCopyCurveResult};
        return true;
    }

    // Both libraries are present by default; a test removes one to simulate a missing library.
    std::set<std::string> present{std::string(kCurvesLibrary), std::string(kChainLibrary)};
    std::vector<std::pair<std::string, std::string>> binds;
};

class SpecialCurveTest : public ::testing::Test {
  protected:
    // Clears the shared fake record and sets a full curve size before any command runs. When no
    // loader is passed, the fixture's own libraries_ are used, so binds can be checked. The cp
    // setting of 0.004 is what the commands must pass as precision.
    explicit SpecialCurveTest(CurveLibraryLoader* libraries = nullptr) {
        fake = {};
        fake.size = kCurveSize;
        RegisterFrameworkCommands(registry);
        RegisterSpecialCurveCommands(registry,
                                     {libraries != nullptr ? libraries : &libraries_, &profile});
        h.settings.cp = 0.004;
    }

    // Starts the command and answers its only prompt with a click at the origin.
    void Draw(std::int32_t id, double x, double y) {
        h.Start(id);
        h.Click(x, y);
    }

    // Only lines with hidden == 0 count, so an undo shows up in this count.
    int ShownLines() const {
        int n = 0;
        for (const auto& line : h.view.currentLayer->lines) {
            n += line->hidden == 0 ? 1 : 0;
        }
        return n;
    }
    int ShownArcs() const {
        int n = 0;
        for (const auto& arc : h.view.currentLayer->arcs) {
            n += arc->hidden == 0 ? 1 : 0;
        }
        return n;
    }

    // Members are built in declaration order, so registry exists before h takes a reference to it.
    wedm::MemoryProfile profile;
    FakeLibraries libraries_;
    CommandRegistry registry;
    EngineHarness h{registry};
};

struct CurveCase {
    const char* name;
    std::int32_t id;
    std::u16string_view prompt;
    std::string_view library;
    std::string_view generator;
};

// Each command with the prompt it shows and the library and export it must bind; only the chain
// binds the second library.
const CurveCase kCurveCases[] = {
    {"ellipse", 32730, u"椭圆中心 <X,Y> = ", "libCurves.so", "DEllipse"},
    {"gear", 32737, u"齿轮中心 <X,Y> = ", "libCurves.so", "DGear"},
    {"spiral", 32735, u"螺线基点 <X,Y> = ", "libCurves.so", "DSpiral"},
    {"polygon", 32731, u"多边形中心 <X,Y> = ", "libCurves.so", "DPolygon"},
    {"involute", 32736, u"渐开线中心 <X,Y> = ", "libCurves.so", "DInvolute"},
    {"parabola", 32733, u"抛物线原点 <X,Y> = ", "libCurves.so", "DParabola"},
    {"chain", 32739, u"链轮中心 <X,Y> = ", "libChain.so", "DChain"},
    {"rack", 32740, u"齿条起点 <X,Y> = ", "libCurves.so", "DRack"},
};

class SpecialCurveCaseTest : public SpecialCurveTest,
                             public ::testing::WithParamInterface<CurveCase> {};

TEST_P(SpecialCurveCaseTest, CurveLandsAtTheClickedOriginAsOneEditStep) {
    const CurveCase& c = GetParam();
    h.Start(c.id);
    EXPECT_EQ(h.Prompt(), c.prompt);
    // The first prompt accepts any snap.
    EXPECT_EQ(h.view.inputMask, input_mask::kSnapAny);

    h.Click(30, -20);
    // Exactly one click binds once and runs the generator once.
    ASSERT_EQ(libraries_.binds.size(), 1u);
    EXPECT_EQ(libraries_.binds[0].first, c.library);
    EXPECT_EQ(libraries_.binds[0].second, c.generator);
    EXPECT_EQ(fake.codes, std::vector<std::int32_t>{339});
    EXPECT_DOUBLE_EQ(fake.x, 30.0);
    EXPECT_DOUBLE_EQ(fake.y, -20.0);
    EXPECT_DOUBLE_EQ(fake.precision, 0.004);
    EXPECT_EQ(fake.host, &profile);

    ASSERT_EQ(ShownLines(), 1);
    ASSERT_EQ(ShownArcs(), 1);
    const CLine& line = *h.view.currentLayer->lines.GetHead();
    EXPECT_DOUBLE_EQ(line.x1, 25.0);
    EXPECT_DOUBLE_EQ(line.x2, 35.0);
    EXPECT_DOUBLE_EQ(line.y1, -20.0);
    const CArc& arc = *h.view.currentLayer->arcs.GetHead();
    EXPECT_DOUBLE_EQ(arc.cx, 30.0);
    EXPECT_DOUBLE_EQ(arc.cy, -20.0);
    EXPECT_DOUBLE_EQ(arc.r, kHalfWidth);
    // Both elements carry step 0 and the edit step advances by one, so the whole curve is one edit
    // step.
    EXPECT_EQ(line.createdStep, 0);
    EXPECT_EQ(arc.createdStep, 0);
    EXPECT_EQ(h.view.editStep, 1);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_TRUE(h.ui.notifier.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, SpecialCurveCaseTest, ::testing::ValuesIn(kCurveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ellipse and gear each add one line and one arc, 4 in all. One undo hides only the gear's pair,
// leaving the ellipse arc centred at x -100; redo restores all 4.
TEST_F(SpecialCurveTest, OneUndoTakesBackTheWholeCurve) {
    Draw(command_id::kEllipse, -100, 50);
    Draw(command_id::kGear, 100, 50);
    ASSERT_EQ(ShownLines() + ShownArcs(), 4);

    h.Start(command_id::kUndo);
    EXPECT_EQ(ShownLines(), 1);
    EXPECT_EQ(ShownArcs(), 1);
    EXPECT_DOUBLE_EQ(h.view.currentLayer->arcs.GetHead()->cx, -100.0);

    h.Start(command_id::kRedo);
    EXPECT_EQ(ShownLines() + ShownArcs(), 4);
}

TEST_F(SpecialCurveTest, TypedPointIsTheOrigin) {
    h.Start(command_id::kSpiral);
    // A typed point answers the prompt in the same way as a click.
    h.Type(u"12.5,-7");
    h.Enter();
    EXPECT_DOUBLE_EQ(fake.x, 12.5);
    EXPECT_DOUBLE_EQ(fake.y, -7.0);
    EXPECT_EQ(ShownLines() + ShownArcs(), 2);
    EXPECT_EQ(h.view.command, 0);
}

TEST_F(SpecialCurveTest, EscBeforeThePointRunsNoGenerator) {
    h.Start(command_id::kPolygon);
    h.Esc();
    EXPECT_EQ(h.view.command, 0);
    // Nothing is bound until a point is given, so Esc first leaves the libraries untouched.
    EXPECT_TRUE(libraries_.binds.empty());
    EXPECT_TRUE(fake.codes.empty());
}

struct NoCurveCase {
    const char* name;
    // Value the generator returns as the result size.
    std::int32_t size;
    std::int32_t lengthField;
    // How many times the copy export must be called.
    int copies;
};

// The first three sizes never reach the copy export; only a full size with a bad length field
// does.
const NoCurveCase kNoCurveCases[] = {
    {"cancelled", 0, -1, 0},
    {"largest_size_of_no_curve", 10, -1, 0},
    {"negative_size", -1, -1, 0},
    // A length field past the buffer: the reader refuses the whole result.
    {"length_beyond_buffer", kCurveSize, kCurveSize + 100, 1},
};

class NoCurveTest : public SpecialCurveTest, public ::testing::WithParamInterface<NoCurveCase> {};

TEST_P(NoCurveTest, DrawingAndEditStepsStayAsTheyWere) {
    const NoCurveCase& c = GetParam();
    // One good curve first, so its two elements and the undo counters give a baseline the failed
    // run must not change.
    Draw(command_id::kEllipse, -100, 50);
    const std::int32_t editStep = h.view.editStep;
    const std::int32_t undoPosition = h.view.undoPosition;
    const std::int32_t redoLimit = h.view.redoLimit;
    fake.size = c.size;
    fake.lengthField = c.lengthField;
    fake.copies = 0;

    Draw(command_id::kEllipse, 100, 50);
    EXPECT_EQ(fake.copies, c.copies);
    EXPECT_EQ(ShownLines() + ShownArcs(), 2);
    EXPECT_EQ(h.view.editStep, editStep);
    EXPECT_EQ(h.view.undoPosition, undoPosition);
    EXPECT_EQ(h.view.redoLimit, redoLimit);
    EXPECT_EQ(h.view.command, 0);
    EXPECT_TRUE(h.ui.notifier.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Results, NoCurveTest, ::testing::ValuesIn(kNoCurveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpecialCurveTest, MissingChainLibraryIsReportedWhileCurvesStillWork) {
    // Only the curve library stays present, so binding the chain fails.
    libraries_.present = {std::string(kCurvesLibrary)};
    Draw(command_id::kChain, 0, 0);
    ASSERT_EQ(h.ui.notifier.shown.size(), 1u);
    EXPECT_EQ(h.ui.notifier.shown[0].first, kBrokenComponentText);
    // The message text and flag must be the same as when a library is broken on disk.
    EXPECT_EQ(h.ui.notifier.shown[0].second, 0x40);
    // The failure happens before any generator call.
    EXPECT_TRUE(fake.codes.empty());
    EXPECT_EQ(ShownLines() + ShownArcs(), 0);
    EXPECT_EQ(h.view.editStep, 0);
    EXPECT_EQ(h.view.command, 0);

    // The rack uses the remaining library, so it draws its two elements and no second message is
    // shown.
    Draw(command_id::kRack, 0, 0);
    EXPECT_EQ(h.ui.notifier.shown.size(), 1u);
    EXPECT_EQ(ShownLines() + ShownArcs(), 2);
}

// Built under HOME, or /tmp when HOME is unset; any earlier contents are removed so a run never
// finds files from a previous one.
std::filesystem::path EmptyFolder(const char* name) {
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder =
        std::filesystem::path(home != nullptr ? home : "/tmp") / "curve_libraries" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A real library that lacks the curve exports stands in for a damaged one.
std::filesystem::path FolderWithForeignLibraries() {
    const std::filesystem::path folder = EmptyFolder("foreign");
    const std::filesystem::path foreign = "/lib/x86_64-linux-gnu/libm.so.6";
    // Where the system math library is absent, the folder stays empty and this case behaves like
    // library_missing.
    if (std::filesystem::exists(foreign)) {
        for (std::string_view name : {kCurvesLibrary, kChainLibrary}) {
            std::filesystem::copy_file(foreign, folder / name);
        }
    }
    return folder;
}

struct BrokenFolderCase {
    const char* name;
    // A function rather than a path, so the folder is built when the test runs.
    std::filesystem::path (*folder)();
};

const BrokenFolderCase kBrokenFolders[] = {
    {"library_missing", [] { return EmptyFolder("missing"); }},
    {"exports_missing", FolderWithForeignLibraries},
};

class BrokenLibraryTest : public ::testing::TestWithParam<BrokenFolderCase> {};

TEST_P(BrokenLibraryTest, ComponentMessageAndNoChange) {
    // A real folder loader replaces the fake, and no profile host is given.
    FolderCurveLibraryLoader loader(GetParam().folder());
    CommandRegistry registry;
    RegisterFrameworkCommands(registry);
    RegisterSpecialCurveCommands(registry, {&loader, nullptr});
    EngineHarness h{registry};
    for (std::int32_t id : {command_id::kEllipse, command_id::kChain}) {
        // Cleared before each command, so every command must show exactly one message of its own.
        h.ui.notifier.shown.clear();
        h.Start(id);
        h.Click(10, 10);
        ASSERT_EQ(h.ui.notifier.shown.size(), 1u);
        EXPECT_EQ(h.ui.notifier.shown[0].first, kBrokenComponentText);
        EXPECT_EQ(h.ui.notifier.shown[0].second, 0x40);
        EXPECT_EQ(h.view.command, 0);
    }
    // Neither failed command adds elements or edit steps.
    EXPECT_TRUE(h.view.currentLayer->lines.IsEmpty());
    EXPECT_TRUE(h.view.currentLayer->arcs.IsEmpty());
    EXPECT_EQ(h.view.editStep, 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, BrokenLibraryTest, ::testing::ValuesIn(kBrokenFolders),
                         [](const auto& info) { return std::string(info.param.name); });

// A name with a folder part, relative or absolute, is refused even though the file it names
// exists.
TEST(CurveLibraryLoaderTest, NameWithAFolderIsRefused) {
    FolderCurveLibraryLoader loader(FolderWithForeignLibraries());
    CurveExports exports;
    EXPECT_FALSE(loader.Bind("../foreign/libCurves.so", "DEllipse", exports));
    EXPECT_FALSE(loader.Bind("/lib/x86_64-linux-gnu/libm.so.6", "cos", exports));
    // A refused bind leaves the default generator export empty.
    EXPECT_EQ(exports.generator, nullptr);
}

// The program's own libraries carry every export the commands bind.
TEST(CurveLibraryLoaderTest, ProgramLibrariesCarryEveryExport) {
    const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
    // Skipped when the variable is unset or either library is absent from that folder.
    if (bin == nullptr || !std::filesystem::exists(std::filesystem::path(bin) / kCurvesLibrary) ||
        !std::filesystem::exists(std::filesystem::path(bin) / kChainLibrary)) {
        GTEST_SKIP() << "the curve libraries are not built";
    }
    FolderCurveLibraryLoader loader(bin);
    // Binds every library and export the command table names.
    for (const CurveCase& c : kCurveCases) {
        CurveExports exports;
        EXPECT_TRUE(loader.Bind(c.library, c.generator, exports)) << c.generator;
        EXPECT_NE(exports.generator, nullptr);
        EXPECT_NE(exports.copyResult, nullptr);
    }
}

}  // namespace
}  // namespace jq
