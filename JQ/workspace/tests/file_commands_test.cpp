// New, open, save and save as of the view, with the question about unsaved
// changes, read-only files and files that cannot be opened.

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <tuple>

#include "JQ/workspace/tests/frame_fixture.h"
#include "platform/testing/file_events.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::FrameFixture;
using testing::Q;
using testing::VisibleLines;
using wedm::OpensDuring;
using wedm::WritesDuring;

// The text the notifier must show when New meets a drawing with unsaved changes; the test below
// compares the first shown message against it, along with its yes/no/cancel and exclamation style.
constexpr char16_t kSaveQuestion[] = u"文件未保存，要现在保存吗？";

// Adds nothing to FrameFixture, so the plain tests share its folder, notifier, queued dialog
// answers, settings and profile.
class FileCommands : public FrameFixture {};

// One answer to the save question and what must follow from it: linesAfter is the count of visible
// lines after New, and written tells whether kept.jq exists afterwards.
struct UnsavedCase {
    const char* name;
    int answer;
    bool saveAsChosen;  // the Save As dialog of a "yes" names a file
    int linesAfter;
    bool written;
};

// Each instance is named by its case's name field, through the lambda passed at instantiation.
class UnsavedDrawing : public FrameFixture, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(UnsavedDrawing, NewGoesOnOnlyAfterTheAnswerAllowsIt) {
    const UnsavedCase& c = GetParam();
    // Two drawn lines mark the drawing as modified; the assert makes sure it counts as unsaved
    // before New is tried.
    DrawLines(2);
    ASSERT_EQ(settings.modified, 1);
    const fs::path target = folder / "kept.jq";
    // The queued answer goes to the save question; the path, or an empty name as when the dialog
    // is cancelled, goes to the Save As dialog that a "yes" opens.
    notifier.Answer({c.answer});
    dialogAnswers.push_back(c.saveAsChosen ? Q(target) : QString());

    frame->View().OnFileNew();

    ASSERT_FALSE(notifier.shown.empty());
    EXPECT_EQ(notifier.shown.front().first, kSaveQuestion);
    EXPECT_EQ(notifier.shown.front().second, wedm::kMbYesNoCancel | wedm::kMbIconExclamation);
    EXPECT_EQ(VisibleLines(View().layers), c.linesAfter);
    EXPECT_EQ(fs::exists(target), c.written);
    // Only when New went ahead must the title fall back to the untitled one and the modified flag
    // clear.
    if (c.linesAfter == 0) {
        EXPECT_EQ(frame->Document().Title(), QStringLiteral("无标题"));
        EXPECT_EQ(settings.modified, 0);
    }
}

// "Cancel" keeps both lines and writes nothing, "no" discards them, "yes" with a named file writes
// kept.jq and then clears, and "yes" whose Save As names nothing keeps the drawing: New goes on
// only once the save has happened.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnsavedDrawing,
    ::testing::Values(UnsavedCase{"cancel_keeps", wedm::kIdCancel, false, 2, false},
                      UnsavedCase{"no_discards", wedm::kIdNo, false, 0, false},
                      UnsavedCase{"yes_saves_first", wedm::kIdYes, true, 0, true},
                      UnsavedCase{"yes_but_save_cancelled_keeps", wedm::kIdYes, false, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawing read from DXF has no native path, so Save must go through the dialog in save mode and
// then adopt the chosen path as both the layer path and the title.
TEST_F(FileCommands, SaveOfANonNativeDrawingGoesToSaveAsAndTakesTheChosenPath) {
    const fs::path dxf = folder / "part.dxf";
    DrawLines(1);
    ASSERT_EQ(View().layers.WriteDxfFile(dxf.u16string()), 1);
    // The view holds an unsaved line, so opening may ask about saving; "no" lets the open go on
    // without writing.
    notifier.Answer({wedm::kIdNo});
    frame->View().OpenDrawingFile(Q(dxf));
    ASSERT_EQ(VisibleLines(View().layers), 1);

    const fs::path chosen = folder / "Part.jq";
    dialogAnswers.push_back(Q(chosen));
    EXPECT_TRUE(frame->View().OnFileSave());
    ASSERT_EQ(dialogCalls.size(), 1u);
    EXPECT_EQ(dialogCalls[0].mode, CJQWedmViewWidget::kSaveMode);
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_EQ(View().layers.path, chosen.u16string());
    EXPECT_EQ(frame->Document().Title(), Q(chosen));

    // Now native: saved in place without a dialog.
    DrawLines(1);
    EXPECT_TRUE(frame->View().OnFileSave());
    // The count stays at one: the second save used no dialog.
    EXPECT_EQ(dialogCalls.size(), 1u);
    EXPECT_EQ(settings.modified, 0);
}

// The reader measures a DXF drawing as it reads it; the view is fitted to
// exactly what measuring the opened drawing gives.
TEST_F(FileCommands, AnOpenedDxfDrawingIsFittedAsZoomToFitFitsIt) {
    const fs::path dxf = folder / "fitted.dxf";
    DrawLines(3);
    CLayer& layer = *View().currentLayer;
    // The span 0.3 to 2.0 holds π/2 ≈ 1.571, so the arc reaches its top quadrant at 12.5 + 30 =
    // 42.5, past every line end; the last check needs the window to cover it.
    NewArcByAngles(0, 30.0, 0.3, 2.0, layer.arcs, -70.0, 12.5);  // top from its quadrant
    NewCircle(0, 4.0, layer.circles, 90.0, -20.0);
    NewDot(layer.dots, -5.0, -44.0, 0);
    ASSERT_EQ(View().layers.WriteDxfFile(dxf.u16string()), 1);
    notifier.Answer({wedm::kIdNo});
    frame->View().OpenDrawingFile(Q(dxf));
    ASSERT_EQ(VisibleLines(View().layers), 3);
    // Origin, far corner and scale are gathered in a tuple so that the whole window compares in
    // one expectation.
    const auto window = [&] {
        return std::make_tuple(View().originX, View().originY, View().farX, View().farY,
                               View().scale);
    };
    const auto opened = window();
    View().ZoomToFit();
    EXPECT_EQ(opened, window());
    EXPECT_GT(View().farY, 12.5 + 30.0);
}

TEST_F(FileCommands, AFileThatCannotBeOpenedKeepsTheDrawingAndItsTitle) {
    const fs::path file = folder / "shown.jq";
    testing::WriteDrawing(file, 2);
    // Clears the flag so the open that follows meets no unsaved changes and asks nothing.
    settings.modified = 0;
    frame->View().OpenDrawingFile(Q(file));
    ASSERT_EQ(VisibleLines(View().layers), 2);

    // The Open dialog answers with a path that was never created.
    dialogAnswers.push_back(Q(folder / "missing.jq"));
    frame->View().OnFileOpen();

    // A missing file is told as missing, with its name.
    EXPECT_EQ(notifier.LastText(),
              u"文件不存在，请检查所给的文件名是否正确。\n" + (folder / "missing.jq").u16string());
    EXPECT_EQ(VisibleLines(View().layers), 2);
    EXPECT_EQ(frame->Document().Title(), Q(file));
}

TEST_F(FileCommands, AFileTheReaderRefusesKeepsTheDrawingAndItsTitle) {
    const fs::path file = folder / "shown.jq";
    testing::WriteDrawing(file, 2);
    settings.modified = 0;
    frame->View().OpenDrawingFile(Q(file));
    ASSERT_EQ(VisibleLines(View().layers), 2);

    // A DXF with a NUL byte in it is refused by its reader.
    const fs::path refused = folder / "broken.dxf";
    {
        // sizeof counts both the written NUL inside the value of group code 10 and the string's
        // closing NUL, so both reach the file.
        std::FILE* out = std::fopen(refused.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const char bytes[] = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\0\n";
        std::fwrite(bytes, 1, sizeof bytes, out);
        std::fclose(out);
    }
    dialogAnswers.push_back(Q(refused));
    frame->View().OnFileOpen();

    // Only checks that some message was shown; its wording is not fixed here.
    EXPECT_FALSE(notifier.LastText().empty());
    EXPECT_EQ(VisibleLines(View().layers), 2);
    EXPECT_EQ(frame->Document().Title(), Q(file));
}

TEST_F(FileCommands, AnAutopDrawingEndingInAnotherLineOpensWithItsRecords) {
    const fs::path file = folder / "ended.dat";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        // Records with CRLF line ends closed by END; sizeof text - 1 leaves out the closing NUL,
        // so the file ends right after END's line end.
        const char text[] = "L 1=0,0,30,0\r\nL 2=30,0,30,20\r\nEND\r\n";
        std::fwrite(text, 1, sizeof text - 1, out);
        std::fclose(out);
    }
    dialogAnswers.push_back(Q(file));
    frame->View().OnFileOpen();

    // Streams the last message text into the failure output if anything was shown.
    EXPECT_TRUE(notifier.shown.empty())
        << QString::fromStdU16String(notifier.LastText()).toStdString();
    EXPECT_EQ(VisibleLines(View().layers), 2);
    EXPECT_EQ(frame->Document().Title(), Q(file));
}

TEST_F(FileCommands, AReadOnlyDrawingIsTitledSoAndSavedThroughSaveAs) {
    const fs::path file = folder / "locked.jq";
    testing::WriteDrawing(file, 1);
    settings.modified = 0;
    // Every write bit is removed, so the opened drawing must be titled with the read-only mark.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    frame->View().OpenDrawingFile(Q(file));
    EXPECT_EQ(frame->Document().Title(), Q(file) + QStringLiteral(" (只读)"));

    // Saving over it asks to overwrite, then about the attribute; "no" writes
    // nothing.
    dialogAnswers.push_back(Q(file));
    // The first answer is to the overwrite question and the second to the read-only one; "no"
    // there must leave the save failing and the owner write bit still cleared.
    notifier.Answer({wedm::kIdYes, wedm::kIdNo});
    EXPECT_FALSE(frame->View().OnFileSave());
    EXPECT_EQ(notifier.LastText(), u"文件已设置只读，你确定要取消只读、继续保存吗？");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);

    // "Yes" clears the attribute and saves.
    dialogAnswers.push_back(Q(file));
    // A second Save As answer is queued because each save of this drawing goes through the dialog
    // again.
    notifier.Answer({wedm::kIdYes, wedm::kIdYes});
    EXPECT_TRUE(frame->View().OnFileSave());
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
}

struct OverwriteCase {
    const char* name;
    int answer;
    bool replaced;
};

class SaveAsOverAFile : public FrameFixture, public ::testing::WithParamInterface<OverwriteCase> {};

// existing.jq holds five lines while the view holds two unsaved ones, so the line count read back
// from disk shows which drawing won.
TEST_P(SaveAsOverAFile, AsksBeforeReplacingItAndKeepsItOnNo) {
    const fs::path existing = folder / "existing.jq";
    testing::WriteDrawing(existing, 5);
    settings.modified = 0;
    DrawLines(2);
    dialogAnswers.push_back(Q(existing));
    notifier.Answer({GetParam().answer});
    EXPECT_EQ(frame->View().OnFileSaveAs(), GetParam().replaced);
    // Exactly one question is asked, even when the answer lets the file be replaced.
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, u"文件已存在，要覆盖原文件吗？");
    EXPECT_EQ(notifier.shown[0].second, wedm::kMbYesNo | wedm::kMbIconQuestion);
    EXPECT_EQ(settings.modified, GetParam().replaced ? 0 : 1);
    CLayerList reread;
    // A fresh layer list reads the file independently of the view, so the count reflects what is
    // on disk.
    reread.OpenDrawingByType(existing.u16string(), reread.AddLayer(u"0", 1, 0xFFFFFF, 0));
    EXPECT_EQ(VisibleLines(reread), GetParam().replaced ? 2 : 5);
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveAsOverAFile,
                         ::testing::Values(OverwriteCase{"no_keeps_the_file", wedm::kIdNo, false},
                                           OverwriteCase{"yes_replaces_it", wedm::kIdYes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The filter index picks the type: the instances map 0, 1 and 2 to .jq, .dat and .dxf.
struct ExtensionCase {
    const char* name;
    int filter;  // the chosen type of the Save As dialog
    const char* typed;
    const char* saved;
};

class TypedName : public FrameFixture, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(TypedName, WithoutExtensionGetsTheChosenTypes) {
    DrawLines(1);
    dialogFilter = GetParam().filter;
    dialogAnswers.push_back(Q(folder / GetParam().typed));
    EXPECT_TRUE(frame->View().OnFileSaveAs());
    // No message is expected: an extension is added or kept silently.
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_TRUE(fs::exists(folder / GetParam().saved));
    EXPECT_EQ(View().layers.path, (folder / GetParam().saved).u16string());
}

// The last case types its own .dxf while filter 0 is chosen, and that extension is kept.
INSTANTIATE_TEST_SUITE_P(Types, TypedName,
                         ::testing::Values(ExtensionCase{"drawing", 0, "plate1", "plate1.jq"},
                                           ExtensionCase{"autop", 1, "plate1", "plate1.dat"},
                                           ExtensionCase{"dxf", 2, "plate1", "plate1.dxf"},
                                           ExtensionCase{"own_extension_kept", 0, "plate1.dxf",
                                                         "plate1.dxf"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommands, OpeningADrawingReadsTheFileOnce) {
    // Both the native and the DXF reader must open the file once and leave layer "0" current, the
    // path set and the flag clear.
    for (const char* name : {"once.jq", "once.dxf"}) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        testing::WriteDrawing(file, 4);
        settings.modified = 0;
        EXPECT_EQ(OpensDuring(file, [&] { frame->View().OpenDrawingFile(Q(file)); }), 1);
        EXPECT_EQ(VisibleLines(View().layers), 4);
        EXPECT_EQ(View().currentLayer->name, u"0");
        EXPECT_EQ(View().layers.path, file.u16string());
        EXPECT_EQ(settings.modified, 0);
    }
}

// Runs the event loop until it has waited once, as it does when the program is idle.
void RunUntilIdle() {
    // The single-shot timer quits the loop after 20 ms, so exec handles queued events and then
    // waits, giving work that waits for an idle loop its turn.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(FileCommands, OpenedDrawingsJoinTheRecentFilesKeptInTheProfile) {
    std::vector<QString> opened;
    // With N = kRecentFileCount, N + 1 opens push recent0 off the list; reopening recent3 must
    // move it to the top instead of listing it twice.
    for (int i = 0; i < CJQWedmDoc::kRecentFileCount + 1; ++i) {
        const fs::path file = folder / ("recent" + std::to_string(i) + ".jq");
        testing::WriteDrawing(file, 1);
        settings.modified = 0;
        frame->View().OpenDrawingFile(Q(file));
        opened.push_back(Q(file));
    }
    // Reopening moves a file to the top instead of listing it twice.
    frame->View().OpenDrawingFile(opened[3]);
    RunUntilIdle();

    // A new document built on the same profile reads what was stored, so the checks cover the
    // written list rather than the one in memory.
    const CJQWedmDoc reloaded(&profile);
    ASSERT_EQ(reloaded.RecentFiles().size(), CJQWedmDoc::kRecentFileCount);
    EXPECT_EQ(reloaded.RecentFiles().front(), opened[3]);
    EXPECT_EQ(reloaded.RecentFiles()[1], opened.back());
    EXPECT_FALSE(reloaded.RecentFiles().contains(opened[0]));
}

// A list the event loop has not written yet is written when the window goes.
TEST_F(FileCommands, ARecentFileNotYetWrittenIsWrittenAtClose) {
    const fs::path file = folder / "last.jq";
    testing::WriteDrawing(file, 1);
    settings.modified = 0;
    frame->View().OpenDrawingFile(Q(file));
    ASSERT_EQ(frame->Document().RecentFiles().front(), Q(file));
    // Destroying the window without running the loop idle must still write the pending list.
    frame.reset();
    const CJQWedmDoc reloaded(&profile);
    ASSERT_FALSE(reloaded.RecentFiles().empty());
    EXPECT_EQ(reloaded.RecentFiles().front(), Q(file));
}

// The whole recent-file list reaches the profile file in one write, once the
// event loop waits after the open: the drawing is painted first.
TEST_F(FileCommands, OpeningADrawingWritesTheProfileOnce) {
    const fs::path profileFile = wedm::ProfileStore::FilePath("JQ");
    std::vector<QString> opened;
    for (int i = 0; i < CJQWedmDoc::kRecentFileCount + 2; ++i) {
        SCOPED_TRACE(i);
        const fs::path file = folder / ("written" + std::to_string(i) + ".jq");
        testing::WriteDrawing(file, 1);
        settings.modified = 0;
        // Nothing while events remain (the picture among them), one write once the loop waits.
        EXPECT_EQ(WritesDuring(profileFile,
                               [&] {
                                   frame->View().OpenDrawingFile(Q(file));
                                   // processEvents handles the pending events but does not wait,
                                   // so no write may happen yet.
                                   QCoreApplication::processEvents();
                               }),
                  0);
        EXPECT_EQ(WritesDuring(profileFile, [&] { RunUntilIdle(); }), 1);
        // The expected list, newest first and cut to kRecentFileCount entries.
        opened.insert(opened.begin(), Q(file));
        opened.resize(std::min<std::size_t>(opened.size(), CJQWedmDoc::kRecentFileCount));
        // Read as text: another store in this process would share the first one's memory.
        QFile ini(QString::fromStdString(profileFile.string()));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        for (std::size_t k = 0; k < opened.size(); ++k) {
            // Entry k is stored as File{k+1}= followed by its path and a line end, so the keys
            // start at File1.
            EXPECT_TRUE(text.contains(QStringLiteral("File%1=").arg(k + 1) + opened[k] + u'\n'))
                << k;
        }
    }
}

TEST_F(FileCommands, AMergedFileIsOneEditStepThatOneUndoTakesBack) {
    const fs::path file = folder / "added.jq";
    testing::WriteDrawing(file, 2);
    View().NewDrawing();
    DrawLines(2);
    dialogAnswers.push_back(Q(file));

    frame->View().OnFileMerge();

    EXPECT_EQ(VisibleLines(View().layers), 4);
    // Merging also sets the current folder to the merged file's folder, including its trailing
    // slash.
    EXPECT_EQ(View().currentFolder, folder.u16string() + u"/");
    // The four lines came from two draws and one merge; a single undo must take back the two
    // merged ones together.
    View().OnUndo();
    EXPECT_EQ(VisibleLines(View().layers), 2);
}

TEST_F(FileCommands, TheCurrentFolderIsThePathUpToItsLastSeparator) {
    struct Case {
        const char16_t* path;
        const char16_t* folder;
    };
    // A path with '/' gives everything up to and including the last one, a bare name gives an
    // empty folder, and a file at the root gives "/"; the two drive-letter forms leave the folder
    // as it was.
    const Case cases[] = {
        {u"/home/op/parts/a.jq", u"/home/op/parts/"},
        {u"b.jq", u""},
        {u"/c.dxf", u"/"},
        {u"A:\\floppy\\d.jq", u"/kept/"},
        {u"b:e.jq", u"/kept/"},
    };
    for (const Case& c : cases) {
        // Reset before each case, so a path that changes nothing shows as "/kept/".
        View().currentFolder = u"/kept/";
        frame->View().SetCurrentFolder(c.path);
        EXPECT_EQ(View().currentFolder, c.folder);
    }
}

TEST(DialogFilter, BarSeparatedFiltersBecomeNameFilters) {
    // Each description keeps its text and gains its patterns in parentheses, with ';' turned into
    // spaces; entries are joined by ";;" and the closing "||" adds no empty entry.
    EXPECT_EQ(DialogFilterOf(QStringLiteral("JQ 图形文件(*.jq)|*.jq|代码(*.3b,*.4b)|*.3b;*.4b||")),
              QStringLiteral("JQ 图形文件(*.jq) (*.jq);;代码(*.3b,*.4b) (*.3b *.4b)"));
}

}  // namespace
}  // namespace jq
