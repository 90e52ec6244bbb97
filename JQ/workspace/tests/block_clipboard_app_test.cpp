// The block clipboard between programs: JQ started as its main starts it, in processes of its
// own that copy and paste through the 图块 menu at its pixels. The clipboard lives while a
// program that copied into it runs, ends with the last of them, however it ends, and is the
// user's own: an object of its name that another user owns, or anyone may read, is never
// pasted.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "JQ/model/block_clipboard.h"
#include "JQ/workspace/talk_pane_widget.h"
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
    static void Reply(const std::string& text) { std::cout << "reply: " << text << std::endl; }
};

TEST_F(ClipboardInstance, DISABLED_AnswersItsParent) {
    Reply("ready");
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "circle") {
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
        } else if (command == "exit") {
            Exit();
            Reply("bye");
            return;
        }
    }
}

// The parent's side: a JQ process and the lines it answers.
class JqProcess {
  public:
    explicit JqProcess(const char* role) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));
        process_.setProcessEnvironment(environment);
        process_.start(testing::Q(fs::read_symlink("/proc/self/exe")),
                       {QStringLiteral("--gtest_filter=ClipboardInstance.*"),
                        QStringLiteral("--gtest_also_run_disabled_tests")});
        ready_ = NextReply() == "ready";
    }
    ~JqProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool ready() const { return ready_; }

    std::string Ask(const std::string& line) {
        process_.write((line + "\n").c_str());
        process_.waitForBytesWritten();
        return NextReply();
    }
    // Ends as the operator ends it; true when the program ended well.
    bool Exit() {
        return Ask("exit") == "bye" && process_.waitForFinished(60000) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    void Kill() {
        process_.kill();
        process_.waitForFinished();
    }

  private:
    // The next line the program answered, skipping the test runner's own lines.
    std::string NextReply() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            while (process_.canReadLine()) {
                const std::string line = process_.readLine().trimmed().toStdString();
                if (line.rfind("reply: ", 0) == 0) {
                    return line.substr(7);
                }
            }
            if (!process_.waitForReadyRead(1000) && process_.state() == QProcess::NotRunning) {
                break;
            }
        }
        return "no answer; " + process_.readAllStandardError().toStdString();
    }

    QProcess process_;
    bool ready_ = false;
};

bool ClipboardExists() {
    const std::string name = wedm::SharedMemory::SystemName(kClipboardName);
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd >= 0) {
        close(fd);
    }
    return fd >= 0;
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

// Puts an object of the clipboard's name with a line from (0,0) to (40,0) in the clipboard's
// place, with that owner and mode.
void PlantClipboard(uid_t owner, mode_t mode) {
    const std::string name = wedm::SharedMemory::SystemName(kClipboardName);
    shm_unlink(name.c_str());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    wedm::EntityWriter w;
    w.Line(0, 0, 40, 0);
    w.Finish();
    const std::vector<std::uint8_t>& bytes = w.bytes();
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(kClipboardSize)), 0);
    EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(fchmod(fd, mode), 0);
    if (owner != geteuid()) {
        EXPECT_EQ(fchown(fd, owner, static_cast<gid_t>(-1)), 0);
    }
    close(fd);
}

class BlockClipboardInTheProgram : public ClipboardProgram {
  protected:
    BlockClipboardInTheProgram() : ClipboardProgram("clipboard_") {}
};

// What an earlier run left, as a program killed while it held the clipboard leaves it.
TEST_F(BlockClipboardInTheProgram, ABlockFromAnEarlierRunIsNotPasted) {
    PlantClipboard(geteuid(), 0600);
    Paste();
    EXPECT_EQ(Prompt(), kEmpty);
    EXPECT_EQ(Drawing(), "");
    EXPECT_FALSE(ClipboardExists());
}

// While this program holds the clipboard, another object is put in its place.
TEST_F(BlockClipboardInTheProgram, AnotherUsersOrAnOpenObjectIsNeverPasted) {
    const struct {
        const char* label;
        uid_t owner;
        mode_t mode;
    } cases[] = {
        {"another user's", geteuid() + 1, 0600},
        {"readable by all", geteuid(), 0644},
        {"writable by the group", geteuid(), 0620},
    };
    DrawCircle(30, 0, 5);
    CopyAll();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.owner != geteuid() && geteuid() != 0) {
            continue;  // only the system's administrator can give an object away
        }
        PlantClipboard(c.owner, c.mode);
        Paste();
        EXPECT_EQ(Prompt(), kEmpty);
        EXPECT_EQ(Drawing(), "C 30,0,5;");
    }
    wedm::SharedMemory::Remove(kClipboardName);
}

}  // namespace
}  // namespace jq
