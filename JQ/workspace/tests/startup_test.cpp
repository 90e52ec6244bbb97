// Start-up of JQ: with and without the settings database, and with a drawing
// named on the command line.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "JQ/model/tests/drawing_file_fixture.h"
#include "JQ/workspace/engine/print_commands.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "Tessik/ado_database.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::FreshFolder;
using testing::Q;
using testing::TestApp;

using testing::PrepareProgramFolder;

struct StartCase {
    const char* name;
    bool withDatabase;
    int opened;
};

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, ShowsTheMainWindowOnAnEmptyDrawing) {
    TestApp();
    PrepareProgramFolder(GetParam().name, GetParam().withDatabase);
    CJQWedmApp app(u"");
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.settingsOpened, GetParam().opened);
    EXPECT_EQ((app.printInfo.flags & print_flags::kLoaded) != 0, GetParam().opened == 1);

    CMainFrame& frame = *app.MainFrame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("无标题 - JQ线切割编程系统"));
    CJQWedmView& view = frame.View().View();
    ASSERT_NE(view.currentLayer, nullptr);
    EXPECT_EQ(view.currentLayer->name, u"0");
    EXPECT_GT(view.scale, 0.0);
    // Built commands can be chosen, the others are shown disabled.
    ASSERT_NE(frame.Action(57600), nullptr);
    EXPECT_TRUE(frame.Action(57600)->isEnabled());
    EXPECT_TRUE(frame.Action(command_id::kUndo)->isEnabled());
    EXPECT_TRUE(frame.Action(command_id::kGenerateCode)->isEnabled());
    ASSERT_NE(frame.Action(print_command::kBatchConvert), nullptr);
    EXPECT_TRUE(frame.Action(print_command::kBatchConvert)->isEnabled());
    EXPECT_TRUE(frame.Action(command_id::kNewLayer)->isEnabled());
    frame.close();
}

INSTANTIATE_TEST_SUITE_P(Database, StartUp,
                         ::testing::Values(StartCase{"with_database", true, 1},
                                           StartCase{"without_database", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CommandLineCase {
    const char* name;
    bool quoted;
    bool opens;
    const char* file = "part.jq";
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, OpensTheDrawingItNames) {
    TestApp();
    const fs::path folder = PrepareProgramFolder(std::string("cmd_") + GetParam().name, true);
    const fs::path drawings = folder / "my drawings";
    fs::create_directories(drawings);
    const fs::path file = drawings / GetParam().file;
    testing::WriteDrawing(file, 3);
    const std::u16string path =
        GetParam().opens ? file.u16string() : (drawings / "missing.jq").u16string();
    CJQWedmApp app(GetParam().quoted ? u"\"" + path + u"\"" : path);
    ASSERT_TRUE(app.InitInstance());

    CMainFrame& frame = *app.MainFrame();
    CJQWedmView& view = frame.View().View();
    if (GetParam().opens) {
        EXPECT_EQ(testing::VisibleLines(view.layers), 3);
        EXPECT_EQ(frame.Document().Title(), Q(file));
        EXPECT_EQ(view.currentFolder, drawings.u16string() + u"/");
        EXPECT_EQ(app.settings.modified, 0);
        // The loaded elements are never undone.
        view.OnUndo();
        EXPECT_EQ(testing::VisibleLines(view.layers), 3);
    } else {
        EXPECT_EQ(testing::VisibleLines(view.layers), 0);
        EXPECT_EQ(frame.Document().Title(), QString());
    }
    frame.close();
}

INSTANTIATE_TEST_SUITE_P(Paths, CommandLine,
                         ::testing::Values(CommandLineCase{"quoted", true, true},
                                           CommandLineCase{"bare", false, true},
                                           CommandLineCase{"dxf", true, true, "part.DXF"},
                                           CommandLineCase{"dat", false, true, "part.dat"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the command line may name that is no drawing file.
enum class Bad { kMissing, kFolder, kFifo, kDevice };

struct BadPathCase {
    const char* name;
    Bad kind;
};

class BadCommandLine : public ::testing::TestWithParam<BadPathCase> {};

TEST_P(BadCommandLine, SaysTheFileCannotBeOpenedAndStartsEmpty) {
    TestApp();
    const fs::path folder = PrepareProgramFolder(std::string("bad_") + GetParam().name, true);
    fs::path named = folder / "missing.jq";
    switch (GetParam().kind) {
        case Bad::kMissing:
            break;
        case Bad::kFolder:
            named = folder / "drawings.jq";
            fs::create_directories(named);
            break;
        case Bad::kFifo:
            named = folder / "pipe.jq";
            ASSERT_EQ(mkfifo(named.c_str(), 0600), 0);
            break;
        case Bad::kDevice:
            named = "/dev/null";
            break;
    }
    std::string shown;
    testing::WhenModal([&shown](QWidget* dialog) {
        shown = testing::DialogTexts(dialog);
        dialog->close();
    });
    CJQWedmApp app(u"\"" + named.u16string() + u"\"");
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(shown.find("未知错误，打开文件失败！"), std::string::npos) << shown;
    CMainFrame& frame = *app.MainFrame();
    EXPECT_EQ(testing::VisibleLines(frame.View().View().layers), 0);
    EXPECT_EQ(frame.Document().Title(), QString());
    frame.close();
}

// A native drawing of 182 bytes from outside, which froze the program for good: its arc of
// radius 1e20 is refused and told once, the chord shows, and the window goes on answering.
TEST(HostileDrawing, IsToldAndTheWindowGoesOnAnswering) {
    TestApp();
    const fs::path folder = PrepareProgramFolder("hostile_drawing", true);
    const fs::path file = folder / "frozen.jq";
    std::ofstream(file, std::ios::binary) << testing::FrozenViewDrawing();
    std::string shown;
    testing::WhenModal([&shown](QWidget* dialog) {
        shown = testing::DialogTexts(dialog);
        dialog->close();
    });
    CJQWedmApp app(file.u16string());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(shown.find("有1个图元不完整、倾斜或数值无效，未能读入。"), std::string::npos)
        << shown;
    CMainFrame& frame = *app.MainFrame();
    frame.resize(1024, 720);
    testing::LetEventsRun();
    EXPECT_EQ(testing::VisibleLines(frame.View().View().layers), 1);
    // The window answers: a zoom to the whole drawing paints it again.
    frame.Action(command_id::kZoomToFit)->trigger();
    frame.View().repaint();
    testing::LetEventsRun();
    const fs::path shots = fs::path(std::getenv("WEDM_TEST_BIN_DIR")).parent_path() / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(frame.grab().save(Q(shots / "hostile_drawing.png"), "PNG"));
    app.settings.modified = 0;
    frame.close();
}

// A FIFO where the profile or the settings database is expected: the start does not wait
// for a writer; the program starts on its default settings.
TEST(SettingsFiles, FifosInTheirPlaceDoNotHoldUpTheStart) {
    TestApp();
    const fs::path folder = PrepareProgramFolder("fifo_settings", false);
    const fs::path profile = fs::path(std::getenv("XDG_CONFIG_HOME")) / "trevan" / "JQ.ini";
    fs::create_directories(profile.parent_path());
    fs::remove(profile);
    ASSERT_EQ(mkfifo(profile.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder / "info.mdb").c_str(), 0600), 0);
    CJQWedmApp app(u"");
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.settingsOpened, 0);
    CMainFrame& frame = *app.MainFrame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(app.settings.ms, 20);
    frame.close();
    EXPECT_TRUE(fs::is_fifo(profile));
    fs::remove(profile);
}

INSTANTIATE_TEST_SUITE_P(Paths, BadCommandLine,
                         ::testing::Values(BadPathCase{"missing", Bad::kMissing},
                                           BadPathCase{"folder", Bad::kFolder},
                                           BadPathCase{"fifo", Bad::kFifo},
                                           BadPathCase{"device", Bad::kDevice}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jq
