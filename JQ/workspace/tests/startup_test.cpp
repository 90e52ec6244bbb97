// Start-up of JQ: with and without the settings database, and with a drawing
// named on the command line.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "JQ/model/drawing_read_ahead.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "JQ/model/tests/dxf_test_support.h"
#include "JQ/workspace/engine/print_commands.h"
#include "JQ/workspace/jq_wedm_app.h"
#include "JQ/workspace/jq_wedm_doc.h"
#include "JQ/workspace/main_frame.h"
#include "JQ/workspace/menu_layout.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "JQ/workspace/wedm_view_widget.h"
#include "Tessik/ado_database.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"

extern char** environ;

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
    // The argument's bytes, in a folder "my drawings" of the test's own.
    std::string file;
};

// The name of a file the way the program keeps it (bytes that are no UTF-8 kept aside).
QString Shown(const fs::path& file) {
    return QString::fromStdU16String(wedm::FileNameToUtf16(file.native()));
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// The argument is one whole name, opened as given (blanks and quotes are part of it, bytes
// that are no UTF-8 too), and a save writes into that very file.
TEST_P(CommandLine, OpensTheDrawingItNames) {
    TestApp();
    testing::ModalWatchdog watchdog;
    const fs::path folder = PrepareProgramFolder(std::string("cmd_") + GetParam().name, true);
    const fs::path drawings = folder / "my drawings";
    fs::create_directories(drawings);
    const fs::path file = drawings / GetParam().file;
    const fs::path extension = file.extension();
    // Written under a plain name first: the fixture's writer takes names as text.
    testing::WriteDrawing(drawings / ("written" + extension.string()), 3);
    fs::rename(drawings / ("written" + extension.string()), file);
    // A drawing of another name beside it, as the name without its quotes.
    std::string unquoted = GetParam().file;
    std::erase(unquoted, '"');
    if (unquoted != GetParam().file) {
        testing::WriteDrawing(drawings / unquoted, 1);
    }
    // As main hands over its arguments.
    std::string program = "JQ";
    std::string argument = file.native();
    char* argv[] = {program.data(), argument.data(), nullptr};
    CJQWedmApp app(CommandLineOf(2, argv));
    ASSERT_TRUE(app.InitInstance());

    CMainFrame& frame = *app.MainFrame();
    CJQWedmView& view = frame.View().View();
    EXPECT_EQ(testing::VisibleLines(view.layers), 3);
    EXPECT_EQ(frame.Document().Title(), Shown(file));
    EXPECT_EQ(view.currentFolder, drawings.u16string() + u"/");
    EXPECT_EQ(app.settings.modified, 0);
    // The loaded elements are never undone.
    view.OnUndo();
    EXPECT_EQ(testing::VisibleLines(view.layers), 3);

    if (extension == ".jq") {
        // A fourth line, saved: the file named grows, no other file appears.
        NewLine(0, 50.0, 40.0, view.currentLayer->lines, 0.0, 40.0);
        app.settings.modified = 1;
        frame.Action(frame_command::kFileSave)->trigger();
        EXPECT_EQ(app.settings.modified, 0);
        CLayerList reread;
        reread.OpenDrawingByType(wedm::FileNameToUtf16(file.native()),
                                 reread.AddLayer(u"0", 1, 0xFFFFFF, 0));
        EXPECT_EQ(testing::VisibleLines(reread), 4);
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(drawings)) {
            files += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(files, unquoted != GetParam().file ? 2u : 1u);
    }
    // The reading above reports to the running program as any reading does.
    app.settings.modified = 0;
    frame.close();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CommandLine,
    ::testing::Values(CommandLineCase{"bare", "part.jq"}, CommandLineCase{"blanks", "a part.jq"},
                      CommandLineCase{"quotes", "x\"y.jq"},
                      CommandLineCase{"quoted", "\"part\".jq"},
                      // GBK bytes of 图层, as archives from other systems hold them.
                      CommandLineCase{"gbk", "\xCD\xBC\xB2\xE3.jq"},
                      CommandLineCase{"gbk_dxf", "\xCD\xBC\xB2\xE3.dxf"},
                      CommandLineCase{"dxf", "part.DXF"}, CommandLineCase{"dat", "part.dat"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without an argument nothing is opened; only the first argument names the drawing.
TEST(CommandLineArguments, FirstArgumentIsTheName) {
    std::string program = "JQ";
    std::string first = "a b.jq";
    std::string second = "c.jq";
    char* none[] = {program.data(), nullptr};
    EXPECT_EQ(CommandLineOf(1, none), u"");
    char* two[] = {program.data(), first.data(), second.data(), nullptr};
    EXPECT_EQ(CommandLineOf(3, two), u"a b.jq");
    std::string gbk = "\xB2\xE3.jq";
    char* bytes[] = {program.data(), gbk.data(), nullptr};
    EXPECT_EQ(wedm::Utf16ToFileName(CommandLineOf(2, bytes)), gbk);
}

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
    CJQWedmApp app(named.u16string());
    ASSERT_TRUE(app.InitInstance());
    // A missing file is told as missing, with its name; anything else as a failed open.
    const std::string expected = GetParam().kind == Bad::kMissing
                                     ? "文件不存在，请检查所给的文件名是否正确。\n" + named.string()
                                     : std::string("未知错误，打开文件失败！");
    EXPECT_NE(shown.find(expected), std::string::npos) << shown;
    CMainFrame& frame = *app.MainFrame();
    EXPECT_EQ(testing::VisibleLines(frame.View().View().layers), 0);
    EXPECT_EQ(frame.Document().Title(), QString());
    frame.close();
}

// A drawing named at the start that leaves the window no memory (read while the window is
// built, it can take all there is) is dropped: the program starts empty and says why.
TEST(CommandLineDrawing, ThatLeavesTheWindowNoMemoryIsDroppedAndTheProgramStartsEmpty) {
    TestApp();
    const fs::path folder = PrepareProgramFolder("no_memory_for_the_window", true);
    const fs::path file = folder / "plate.jq";
    fs::copy_file(fs::path(JQ_SAMPLES_DIR) / "plate.jq", file);
    std::string shown;
    testing::WhenModal([&shown](QWidget* dialog) {
        shown = testing::DialogTexts(dialog);
        dialog->close();
    });
    static int starts;
    starts = 0;
    windowStartFault = [] {
        if (starts++ == 0) {
            throw std::bad_alloc();
        }
    };
    CJQWedmApp app(file.u16string());
    const bool started = app.InitInstance();
    windowStartFault = nullptr;
    ASSERT_TRUE(started);
    EXPECT_NE(shown.find(wedm::Utf16ToUtf8(wedm::OutOfMemoryText(fs::file_size(file)))),
              std::string::npos)
        << shown;
    CMainFrame& frame = *app.MainFrame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(testing::VisibleLines(frame.View().View().layers), 0);
    EXPECT_EQ(frame.Document().Title(), QString());
    // The program goes on: the drawing opens from its menu now.
    frame.View().OpenDrawingFile(Q(file));
    EXPECT_GT(testing::VisibleLines(frame.View().View().layers), 0);
    EXPECT_EQ(frame.Document().Title(), Q(file));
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

// A new start of the program: the first entry of its recent-file menu names `file`, and
// clicked, opens it (a drawing of 3 lines).
void OpensFromTheFirstRecentEntry(const fs::path& file) {
    CJQWedmApp app(u"");
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.MainFrame();
    frame.resize(1024, 720);
    testing::LetEventsRun();
    auto* recent = frame.findChild<QMenu*>(QStringLiteral("recentFiles"));
    ASSERT_NE(recent, nullptr);
    recent->popup(frame.mapToGlobal(QPoint(40, 40)));
    testing::LetEventsRun();
    ASSERT_FALSE(recent->actions().isEmpty());
    QAction* entry = recent->actions().front();
    EXPECT_TRUE(entry->text().endsWith(Shown(file))) << entry->text().toStdString();
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(entry).center());
    testing::LetEventsRun();
    EXPECT_EQ(testing::VisibleLines(frame.View().View().layers), 3);
    EXPECT_EQ(frame.Document().Title(), Shown(file));
    app.settings.modified = 0;
    frame.close();
}

// A drawing whose name is no UTF-8 (GBK bytes) opened at one start is in the recent-file menu
// of the next, and its entry, clicked, opens that very file.
TEST(RecentFiles, ANameThatIsNoUtf8OpensFromTheMenuOfTheNextStart) {
    TestApp();
    const fs::path folder = PrepareProgramFolder("recent_gbk", true);
    const fs::path profile = fs::path(std::getenv("XDG_CONFIG_HOME")) / "trevan" / "JQ.ini";
    fs::remove(profile);
    // GBK bytes of 图层.
    const fs::path file = folder / "\xCD\xBC\xB2\xE3.jq";
    testing::WriteDrawing(folder / "written.jq", 3);
    fs::rename(folder / "written.jq", file);
    {
        std::string program = "JQ";
        std::string argument = file.native();
        char* argv[] = {program.data(), argument.data(), nullptr};
        CJQWedmApp first(CommandLineOf(2, argv));
        ASSERT_TRUE(first.InitInstance());
        testing::LetEventsRun();
        ASSERT_EQ(testing::VisibleLines(first.MainFrame()->View().View().layers), 3);
        first.MainFrame()->close();
    }
    OpensFromTheFirstRecentEntry(file);
}

// The program run as its own process with LANG=C.UTF-8 and no other locale variable
// (as a desktop session may start it) on `drawing`; ends once the drawing is among the
// recent files of its profile.
void RunProgramUnderCUtf8(const fs::path& drawing, const fs::path& profile) {
    const fs::path program = fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "JQ";
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string variable = *e;
        if (variable.rfind("LANG", 0) != 0 && variable.rfind("LC_", 0) != 0 &&
            variable.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            variables.push_back(variable);
        }
    }
    variables.push_back("LANG=C.UTF-8");
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string name = program.string();
    std::string argument = drawing.native();
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(profile, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find("File1=") != std::string::npos) {
            break;
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "JQ ended early, status " << status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

// A drawing in a folder whose name is no UTF-8 either, opened by the program under
// LANG=C.UTF-8: its recent-file entry keeps the name's bytes, and chosen from the recent-file
// menu of the next start it opens that very file.
TEST(RecentFiles, ANameThatIsNoUtf8KeptByTheProgramUnderCUtf8OpensFromTheMenu) {
    TestApp();
    const fs::path folder = PrepareProgramFolder("recent_c_utf8", true);
    const fs::path profile = fs::path(std::getenv("XDG_CONFIG_HOME")) / "trevan" / "JQ.ini";
    fs::remove(profile);
    // GBK bytes of 图层 and 层.
    const fs::path drawings = folder / "\xCD\xBC\xB2\xE3";
    fs::create_directories(drawings);
    const fs::path file = drawings / "\xB2\xE3.jq";
    testing::WriteDrawing(folder / "written.jq", 3);
    fs::rename(folder / "written.jq", file);
    RunProgramUnderCUtf8(file, profile);
    std::ifstream in(profile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;

    OpensFromTheFirstRecentEntry(file);
}

// The drawing named on the command line is read while the window is built: it comes up as
// the open command reads it, with the settings of the program, and what the reader says is
// said once the window is there, once each, in the reader's order.
TEST(CommandLineDrawing, ReadWhileTheWindowIsBuiltAsTheOpenCommandReadsIt) {
    TestApp();
    const fs::path folder = PrepareProgramFolder("read_ahead", true);
    const fs::path file = folder / "talk.dxf";
    std::ofstream(file, std::ios::binary) << testing::ReaderMessagesDxf();

    std::string program = "JQ";
    std::string argument = file.native();
    char* argv[] = {program.data(), argument.data(), nullptr};
    CJQWedmApp app(CommandLineOf(2, argv));
    // Each box that comes up: its texts, and whether the main window stood behind it.
    std::vector<std::string> texts;
    std::vector<bool> windowShown;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        texts.push_back(testing::DialogTexts(box));
        windowShown.push_back(app.MainFrame() != nullptr && app.MainFrame()->isVisible());
        box->close();
    });
    boxes.start(5);
    ASSERT_TRUE(app.InitInstance());
    testing::LetEventsRun();
    ASSERT_EQ(texts.size(), 2u) << (texts.empty() ? "" : texts.back());
    EXPECT_NE(texts[0].find("DIMENSION"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("图层数太大"), std::string::npos) << texts[1];
    EXPECT_EQ(windowShown, std::vector<bool>({true, true}));

    CMainFrame& frame = *app.MainFrame();
    CJQWedmView& view = frame.View().View();
    EXPECT_EQ(view.layers.GetCount(), 32u);
    EXPECT_EQ(frame.Document().Title(), Q(file));
    EXPECT_EQ(app.settings.modified, 0);
    // The same file read now, by the open command's reader on this thread with the program's
    // settings (quietly), fits the ellipse with as many arcs.
    PlainWorkspaceServices quiet;
    quiet.curveFitPrecision = app.settings.cp;
    quiet.cadBreakStyle = app.settings.cd;
    WorkspaceServices* before = InstallThreadWorkspace(&quiet);
    CLayerList again;
    ReadDrawingAside(again, file.u16string());
    InstallThreadWorkspace(before);
    const auto arcs = [](const CLayerList& drawing) {
        std::size_t count = 0;
        for (const auto& layer : drawing) {
            count += layer->arcs.GetCount();
        }
        return count;
    };
    EXPECT_GT(arcs(view.layers), 8u);
    EXPECT_EQ(arcs(view.layers), arcs(again));
    EXPECT_EQ(testing::VisibleLines(view.layers), testing::VisibleLines(again));
    EXPECT_GE(testing::VisibleLines(view.layers), 33);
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
