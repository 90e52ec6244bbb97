// The block clipboard between programs: JQ started as its main starts it, in processes of its
// own that copy and paste through the 图块 menu at its pixels and through the keys. The
// clipboard lives while a program that copied into it runs, ends with the last of them,
// however it ends, and is the user's own: an object in its place that another user owns, or
// anyone may read, is never pasted, nothing another user puts anywhere keeps the user from
// copying, a paste never takes parts of two copies, and a copy that fails says so.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "JQ/model/block_clipboard.h"
#include "JQ/workspace/talk_pane_widget.h"
#include "JQ/workspace/tests/instance_process.h"
#include "JQ/workspace/tests/program_fixture.h"
#include "platform/shared_memory.h"
#include "wedm/entity_stream.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LetEventsRun;

constexpr char kRoleVariable[] = "WEDM_CLIPBOARD_INSTANCE";
constexpr char16_t kEmpty[] = u"剪贴板为空!";

// What the operator does with the block clipboard of one running JQ.
class ClipboardProgram : public testing::ProgramFixture {
  protected:
    explicit ClipboardProgram(const std::string& prefix) : ProgramFixture(prefix) {}

    void DrawCircle(double x, double y, double r) {
        NewCircle(View().editStep, r, View().currentLayer->circles, x, y);
        View().CommitEditStep();
        Widget().update();
        LetEventsRun();
    }
    void CopyAll() {
        ChooseFromMenu(QStringLiteral("图块(&L)"), QStringLiteral("全部选定"));
        ChooseFromMenu(QStringLiteral("图块(&L)"), QStringLiteral("复制(&C)"));
    }
    void Paste() { ChooseFromMenu(QStringLiteral("图块(&L)"), QStringLiteral("粘贴(&P)")); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(&Widget(), key, modifiers);
        LetEventsRun();
    }
    std::u16string Prompt() { return frame->TalkPane().Pane().promptLabel.text; }
    // The shown circles and lines of the drawing, as "C x,y,r" and "L x1,y1,x2,y2".
    std::string Drawing() {
        std::ostringstream out;
        for (const auto& c : View().currentLayer->circles) {
            if (c->hidden == 0) {
                out << "C " << c->cx << ',' << c->cy << ',' << c->r << ';';
            }
        }
        for (const auto& l : View().currentLayer->lines) {
            if (l->hidden == 0) {
                out << "L " << l->x1 << ',' << l->y1 << ',' << l->x2 << ',' << l->y2 << ';';
            }
        }
        return out.str();
    }
    // The shown circles by radius.
    std::map<double, int> Radii() {
        std::map<double, int> radii;
        for (const auto& c : View().currentLayer->circles) {
            if (c->hidden == 0) {
                ++radii[c->r];
            }
        }
        return radii;
    }
    // Ends the program as the operator does, from the 文件 menu.
    void Exit() {
        app->settings.modified = 0;
        ChooseFromMenu(QStringLiteral("文件(&F)"), QStringLiteral("退出(&X)"));
        frame = nullptr;
        app.reset();
    }
};

// One JQ in a process of its own, answering the lines its parent writes: "circle x y r",
// "copy", "paste" and "exit". Run only by the tests below.
class ClipboardInstance : public ClipboardProgram {
  protected:
    ClipboardInstance() : ClipboardProgram(std::string("clipboard_") + Role() + "_") {}
    static const char* Role() {
        const char* role = std::getenv(kRoleVariable);
        return role != nullptr ? role : "none";
    }
    static void Reply(const std::string& text) { testing::ReplyToParent(text); }
    // Whether the parent has written "stop" (read without waiting).
    static bool ToldToStop() {
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0) {
            return false;
        }
        std::string line;
        return std::getline(std::cin, line) && line == "stop";
    }
};

TEST_F(ClipboardInstance, DISABLED_AnswersItsParent) {
    Reply("ready");
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "circles") {
            // n circles of radius r side by side
            double r = 0;
            int n = 0;
            words >> r >> n;
            for (int i = 0; i < n; ++i) {
                NewCircle(View().editStep, r, View().currentLayer->circles, i * 3 * r, 0);
            }
            View().CommitEditStep();
            Reply("drawn");
        } else if (command == "circle") {
            double x = 0, y = 0, r = 0;
            words >> x >> y >> r;
            DrawCircle(x, y, r);
            Reply(Drawing());
        } else if (command == "copy") {
            CopyAll();
            Reply(Prompt() == kEmpty ? "empty" : "copied");
        } else if (command == "paste") {
            Paste();
            Reply((Prompt() == kEmpty ? "empty|" : "|") + Drawing());
        } else if (command == "copyover") {
            // Copies the whole drawing by its key, and again and again until told to stop.
            ChooseFromMenu(QStringLiteral("图块(&L)"), QStringLiteral("全部选定"));
            Key(Qt::Key_C, Qt::ControlModifier);
            Reply("copying");
            while (!ToldToStop()) {
                Key(Qt::Key_C, Qt::ControlModifier);
            }
            // A copy that failed would have shown its message, which fails this test.
            Reply(HasFailure() ? "trouble" : "done");
        } else if (command == "pasteover") {
            // Pastes by its key n times, each time undone again; replies the radii and how
            // many circles of each every paste added, one paste's finding after another.
            int n = 0;
            words >> n;
            std::map<std::string, int> findings;
            for (int i = 0; i < n; ++i) {
                const std::map<double, int> before = Radii();
                Key(Qt::Key_V, Qt::ControlModifier);
                std::ostringstream finding;
                for (const auto& [r, count] : Radii()) {
                    const auto was = before.find(r);
                    const int added = count - (was != before.end() ? was->second : 0);
                    if (added != 0) {
                        finding << r << 'x' << added << ' ';
                    }
                }
                ++findings[finding.str()];
                Key(Qt::Key_Z, Qt::ControlModifier);
            }
            std::ostringstream all;
            for (const auto& [finding, times] : findings) {
                all << finding << "(" << times << ");";
            }
            Reply(all.str());
        } else if (command == "exit") {
            Exit();
            Reply("bye");
            return;
        }
    }
}

// The parent's side: a JQ process and the lines it answers.
class JqProcess : public testing::InstanceProcess {
  public:
    explicit JqProcess(const char* role)
        : InstanceProcess(QStringLiteral("ClipboardInstance.*"),
                          {{QString::fromLatin1(kRoleVariable), QString::fromLatin1(role)}}) {}
};

bool ClipboardExists() {
    return fs::exists(wedm::SharedMemory::FilePath(kClipboardName));
}

// Two programs copy in turn; the clipboard stays while either runs, and ends with the last.
TEST(BlockClipboardBetweenPrograms, ACopyLivesWhileAProgramThatCopiedRuns) {
    testing::TestApp();
    JqProcess first("a");
    ASSERT_TRUE(first.ready());
    EXPECT_EQ(first.Ask("circle 30 0 5"), "C 30,0,5;");
    EXPECT_EQ(first.Ask("copy"), "copied");
    JqProcess second("b");
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(second.Ask("paste"), "|C 30,0,5;");
    second.Ask("circle 1 2 3");
    EXPECT_EQ(second.Ask("copy"), "copied");
    EXPECT_TRUE(first.Exit());
    // The second program copied too: its block stays.
    JqProcess third("c");
    ASSERT_TRUE(third.ready());
    EXPECT_EQ(third.Ask("paste"), "|C 1,2,3;C 30,0,5;");
    EXPECT_TRUE(second.Exit());
    EXPECT_FALSE(ClipboardExists());
    // Neither a program that only pasted nor one started now finds a block.
    EXPECT_EQ(third.Ask("paste"), "empty|C 1,2,3;C 30,0,5;");
    JqProcess fourth("d");
    ASSERT_TRUE(fourth.ready());
    EXPECT_EQ(fourth.Ask("paste"), "empty|");
}

TEST(BlockClipboardBetweenPrograms, AKilledCopierLeavesNothingToPaste) {
    testing::TestApp();
    JqProcess copier("a");
    ASSERT_TRUE(copier.ready());
    copier.Ask("circle 30 0 5");
    EXPECT_EQ(copier.Ask("copy"), "copied");
    copier.Kill();
    // Its memory is still there, held by nobody.
    EXPECT_TRUE(ClipboardExists());
    JqProcess next("b");
    ASSERT_TRUE(next.ready());
    EXPECT_EQ(next.Ask("paste"), "empty|");
    EXPECT_FALSE(ClipboardExists());
    // Its own copy serves it and the next program.
    next.Ask("circle 1 2 3");
    EXPECT_EQ(next.Ask("copy"), "copied");
    JqProcess third("c");
    ASSERT_TRUE(third.ready());
    EXPECT_EQ(third.Ask("paste"), "|C 1,2,3;");
}

// Two programs copy their blocks by key over and over while a third pastes by key: every paste
// adds one whole block, never parts of both.
TEST(BlockClipboardBetweenPrograms, PastesWhileOthersCopyAreNeverAMix) {
    testing::TestApp();
    JqProcess small("a"), large("b"), paster("c");
    ASSERT_TRUE(small.ready() && large.ready() && paster.ready());
    small.Ask("circles 1 3000");
    large.Ask("circles 2 2000");
    EXPECT_EQ(small.Ask("copyover"), "copying");
    EXPECT_EQ(large.Ask("copyover"), "copying");
    const std::string pasted = paster.Ask("pasteover 60");
    small.Tell("stop");
    large.Tell("stop");
    EXPECT_EQ(small.NextReply(), "done");
    EXPECT_EQ(large.NextReply(), "done");
    // Only whole blocks, in whatever turn.
    std::istringstream findings(pasted);
    int pastes = 0;
    for (std::string finding; std::getline(findings, finding, ';');) {
        SCOPED_TRACE(finding);
        const auto times = finding.find(" (");
        ASSERT_NE(times, std::string::npos);
        const std::string block = finding.substr(0, times);
        EXPECT_TRUE(block == "1x3000" || block == "2x2000");
        pastes += std::stoi(finding.substr(times + 2));
    }
    EXPECT_EQ(pastes, 60) << pasted;
}

// Puts a file with a line from (0,0) to (40,0) in the clipboard's place, with that owner and
// mode; false when only the system's administrator could have given it away.
bool PlantClipboard(uid_t owner, mode_t mode) {
    const fs::path path = wedm::SharedMemory::FilePath(kClipboardName);
    fs::remove(path);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0);
    wedm::EntityWriter w;
    w.Line(0, 0, 40, 0);
    w.Finish();
    const std::vector<std::uint8_t>& bytes = w.bytes();
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(kClipboardSize)), 0);
    EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(fchmod(fd, mode), 0);
    const bool given = owner == geteuid() || fchown(fd, owner, static_cast<gid_t>(-1)) == 0;
    close(fd);
    return given;
}

class BlockClipboardInTheProgram : public ClipboardProgram {
  protected:
    BlockClipboardInTheProgram() : ClipboardProgram("clipboard_") {}
};

// What an earlier run left, as a program killed while it held the clipboard leaves it: its
// holders' lock file stays too, locked by no one.
TEST_F(BlockClipboardInTheProgram, ABlockFromAnEarlierRunIsNotPasted) {
    ASSERT_TRUE(PlantClipboard(geteuid(), 0600));
    const fs::path holders =
        wedm::SharedMemory::FilePath(kClipboardName).string() + wedm::SharedMemory::kHoldersSuffix;
    const int fd = open(holders.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    Paste();
    EXPECT_EQ(Prompt(), kEmpty);
    EXPECT_EQ(Drawing(), "");
    EXPECT_FALSE(ClipboardExists());
    EXPECT_FALSE(fs::exists(holders));
}

// The clipboard's file alone removed from outside while another program holds it, its lock
// file staying: the next copy, of a program that never copied and again of one that holds the
// clipboard since, stores the block in one made anew and says nothing, and the paste takes it.
TEST_F(BlockClipboardInTheProgram, AClipboardRemovedWhileHeldIsMadeAnewByTheNextCopy) {
    auto other = wedm::SharedMemory::Hold(kClipboardName, kClipboardSize,
                                          wedm::SharedMemory::Where::kRuntimeFolder);
    ASSERT_NE(other, nullptr);
    DrawCircle(30, 0, 5);
    for (const char* copier : {"never copied before", "holds it since its last copy"}) {
        SCOPED_TRACE(copier);
        ASSERT_TRUE(fs::remove(wedm::SharedMemory::FilePath(kClipboardName)));
        const int circles = Radii()[5];
        {
            wedm::MessageBoxes boxes;
            CopyAll();
            LetEventsRun();
            EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
        }
        EXPECT_TRUE(ClipboardExists());
        Paste();
        EXPECT_NE(Prompt(), kEmpty);
        // Every circle was copied, and is there twice now.
        EXPECT_EQ(Radii()[5], 2 * circles);
    }
    other.reset();
}

struct Planted {
    const char* label;
    bool otherOwner;
    mode_t mode;
};

void PrintTo(const Planted& planted, std::ostream* out) {
    *out << planted.label;
}

class PlantedClipboard : public ClipboardProgram, public ::testing::WithParamInterface<Planted> {
  protected:
    PlantedClipboard() : ClipboardProgram("clipboard_planted_") {}
    uid_t Owner() const { return GetParam().otherOwner ? geteuid() + 1 : geteuid(); }
};

// While this program holds the clipboard, another object is put in its place.
TEST_P(PlantedClipboard, IsNeverPasted) {
    DrawCircle(30, 0, 5);
    CopyAll();
    if (!PlantClipboard(Owner(), GetParam().mode)) {
        fs::remove(wedm::SharedMemory::FilePath(kClipboardName));
        GTEST_SKIP() << "only the system's administrator can give a file away";
    }
    Paste();
    EXPECT_EQ(Prompt(), kEmpty);
    EXPECT_EQ(Drawing(), "C 30,0,5;");
    fs::remove(wedm::SharedMemory::FilePath(kClipboardName));
}

// The same object put in the clipboard's place while another program holds it: this program's
// copy cannot store its block there, and says so, by the menu and by the key alike.
TEST_P(PlantedClipboard, KeepsACopyFromBeingStoredAndTheCopySaysSo) {
    auto other = wedm::SharedMemory::Hold(kClipboardName, kClipboardSize,
                                          wedm::SharedMemory::Where::kRuntimeFolder);
    ASSERT_NE(other, nullptr);
    if (!PlantClipboard(Owner(), GetParam().mode)) {
        GTEST_SKIP() << "only the system's administrator can give a file away";
    }
    DrawCircle(30, 0, 5);
    ChooseFromMenu(QStringLiteral("图块(&L)"), QStringLiteral("全部选定"));
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "by key" : "by menu");
        std::string shown;
        testing::WhenModal([&shown](QWidget* box) {
            shown = testing::DialogTexts(box);
            box->close();
        });
        if (byKey) {
            Key(Qt::Key_C, Qt::ControlModifier);
        } else {
            ChooseFromMenu(QStringLiteral("图块(&L)"), QStringLiteral("复制(&C)"));
        }
        EXPECT_TRUE(QTest::qWaitFor([&shown] { return !shown.empty(); }, 30000));
        EXPECT_NE(shown.find("复制失败，无法使用剪贴板！"), std::string::npos) << shown;
        EXPECT_NE(Prompt(), u"块未建立!");
    }
    other.reset();
    fs::remove(wedm::SharedMemory::FilePath(kClipboardName));
}

INSTANTIATE_TEST_SUITE_P(BlockClipboardInTheProgram, PlantedClipboard,
                         ::testing::Values(Planted{"AnotherUsers", true, 0600},
                                           Planted{"ReadableByAll", false, 0644},
                                           Planted{"WritableByTheGroup", false, 0620}),
                         [](const auto& info) { return std::string(info.param.label); });

// The user's runtime folder open to others: nothing of the clipboard is kept there, and the
// copy says it failed.
TEST_F(BlockClipboardInTheProgram, ACopyWithoutAPrivateFolderSaysSo) {
    const fs::path folder = wedm::SharedMemory::FilePath(kClipboardName).parent_path();
    ASSERT_FALSE(folder.empty());
    DrawCircle(30, 0, 5);
    ChooseFromMenu(QStringLiteral("图块(&L)"), QStringLiteral("全部选定"));
    fs::permissions(folder, fs::perms(0755));
    std::string shown;
    testing::WhenModal([&shown](QWidget* box) {
        shown = testing::DialogTexts(box);
        box->close();
    });
    Key(Qt::Key_C, Qt::ControlModifier);
    fs::permissions(folder, fs::perms(0700));
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return !shown.empty(); }, 30000));
    EXPECT_NE(shown.find("复制失败，无法使用剪贴板！"), std::string::npos) << shown;
    EXPECT_FALSE(ClipboardExists());
}

}  // namespace
}  // namespace jq
