// The main program rewrites its window's hand-off (F8 again) while a link program reads it:
// the reader gets one job whole each time, the one before or the one after, never a mix.

#include <QListWidget>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "JQ/code/code_handoff.h"
#include "Vostel/code_handoff_reader.h"
#include "Vostel/ui/tests/app_harness.h"
#include "platform/folders.h"
#include "platform/shared_memory.h"

namespace vostel {
namespace {

using namespace apptest;
using wedm::handoff::Block;

// Two jobs that differ in kind, count and every record: 3B lines, and 4B arcs and pauses.
Block JobA() {
    Block block;
    block.senderPath = u"/opt/trevan/JQ";
    block.codeKind = 3;
    for (int i = 0; i < 3000; ++i) {
        wedm::handoff::Record r;
        r.letter = 'X';
        r.kind = SegmentKind('L', 1 + i % 4);
        r.bx = 1000 + i;
        r.by = 7;
        r.bj = 1000 + i;
        r.v = 0;
        block.records.push_back(r);
    }
    return block;
}

Block JobB() {
    Block block;
    block.senderPath = u"/opt/trevan/JQ";
    block.codeKind = 4;
    for (int i = 0; i < 2000; ++i) {
        wedm::handoff::Record r;
        if (i % 50 == 49) {
            r.letter = 'D';
        } else {
            r.letter = 'Y';
            r.kind = SegmentKind('N', 1);
            r.bx = 20000;
            r.by = 0;
            r.bj = 3 + i % 40;
            r.v = -20000;
        }
        block.records.push_back(r);
    }
    return block;
}

// Whether the list read holds exactly that job, its end record last.
bool Holds(const CBCodeList& list, const Block& job) {
    if (list.codeKind != job.codeKind || list.records.size() != job.records.size() + 1)
        return false;
    for (size_t i = 0; i < job.records.size(); ++i) {
        const CBCode& got = *list.records[i];
        const wedm::handoff::Record& want = job.records[i];
        if (got.letter != want.letter || got.kind != want.kind || got.x != want.bx ||
            got.y != want.by || got.J != want.bj || got.v != want.v)
            return false;
    }
    return list.records.back()->letter == u'E';
}

// The main program's side: its window's shared memory written with one job after the other
// until told to stop.
struct Rewriter {
    std::unique_ptr<wedm::SharedMemory> mapping;
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread thread;

    explicit Rewriter(const std::string& name)
        : mapping(wedm::SharedMemory::Hold(name, wedm::handoff::kCodeMappingSize,
                                           wedm::SharedMemory::Where::kSystem)) {}

    void Start(const Block& a, const Block& b) {
        thread = std::thread([this, &a, &b] {
            while (!stop) {
                jq::WriteCodeHandoffMapping(*mapping, writes % 2 == 0 ? a : b);
                ++writes;
            }
        });
    }
    ~Rewriter() {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

TEST(HandoffRewriteTest, ReaderOfTheSharedMemoryNeverTakesAMixOfTwoJobs) {
    const Block a = JobA(), b = JobB();
    const std::string name = wedm::handoff::CodeMappingName(std::to_string(getpid()) + ".1");
    Rewriter writer(name);
    ASSERT_NE(writer.mapping, nullptr);
    ASSERT_TRUE(jq::WriteCodeHandoffMapping(*writer.mapping, a));
    writer.Start(a, b);
    int ofA = 0, ofB = 0, mixed = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        CBCodeList list;
        wedm::ScriptedNotifier notifier;
        if (!ReadSharedCode(list, false, &notifier, name)) {
            // A reader that gives up says so.
            ++refused;
            EXPECT_EQ(notifier.shown.size(), 1u);
            continue;
        }
        EXPECT_TRUE(notifier.shown.empty());
        if (Holds(list, a))
            ++ofA;
        else if (Holds(list, b))
            ++ofB;
        else
            ++mixed;
    }
    writer.stop = true;
    writer.thread.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(refused, 0);
    EXPECT_GT(ofA, 0);
    EXPECT_GT(ofB, 0);
    EXPECT_GT(writer.writes, 100);
}

// The file form: each hand-off renamed into place whole, so a reader opening it meanwhile
// finds the one before or the one after.
TEST(HandoffRewriteTest, ReaderOfTheFileNeverTakesHalfAJob) {
    const Block a = JobA(), b = JobB();
    const std::string name = wedm::handoff::CodeTempFileName(std::to_string(getpid()) + ".2");
    ASSERT_TRUE(jq::WriteCodeHandoffFile(name, a));
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        while (!stop) {
            EXPECT_TRUE(jq::WriteCodeHandoffFile(name, writes % 2 == 0 ? b : a));
            ++writes;
        }
    });
    int ofA = 0, ofB = 0, other = 0;
    for (int i = 0; i < 2000; ++i) {
        CBCodeList list;
        wedm::ScriptedNotifier notifier;
        const bool read = ReadCodeTempFile(list, false, &notifier, name);
        if (read && Holds(list, a))
            ++ofA;
        else if (read && Holds(list, b))
            ++ofB;
        else
            ++other;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(other, 0);
    EXPECT_GT(ofA + ofB, 0);
    EXPECT_GT(writes, 50);
    // Nothing is left beside the file.
    for (const auto& entry : std::filesystem::directory_iterator(wedm::RuntimeFolder()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos);
}

// The window as the program starts it, on the window's key, while the main program writes
// its hand-off again and again: its list is one of the two jobs, line for line.
TEST(HandoffRewriteTest, LinkWindowStartedDuringRewritesListsOneJob) {
    Link link;
    const Block a = JobA(), b = JobB();
    const std::string key = std::to_string(getpid()) + ".3";
    const std::string name = wedm::handoff::CodeMappingName(key);
    const QString parameter = QString("##") + QString::fromStdString(key);

    // The lists of a window given each job alone.
    std::vector<QStringList> alone;
    for (const Block* job : {&a, &b}) {
        auto mapping = wedm::SharedMemory::Hold(name, wedm::handoff::kCodeMappingSize,
                                                wedm::SharedMemory::Where::kSystem);
        ASSERT_TRUE(jq::WriteCodeHandoffMapping(*mapping, *job));
        auto program = StartVostel({"Vostel", parameter}, link.services);
        ASSERT_NE(program, nullptr);
        QStringList lines;
        for (int i = 0; i < program->dialog->codeListBox->count(); ++i)
            lines << program->dialog->codeListBox->item(i)->text();
        alone.push_back(lines);
    }
    ASSERT_NE(alone[0], alone[1]);

    Rewriter writer(name);
    ASSERT_TRUE(jq::WriteCodeHandoffMapping(*writer.mapping, a));
    writer.Start(a, b);
    int seen[2] = {0, 0};
    for (int start = 0; start < 12; ++start) {
        auto program = StartVostel({"Vostel", parameter}, link.services);
        ASSERT_NE(program, nullptr);
        QStringList lines;
        for (int i = 0; i < program->dialog->codeListBox->count(); ++i)
            lines << program->dialog->codeListBox->item(i)->text();
        const int which = lines == alone[0] ? 0 : lines == alone[1] ? 1 : -1;
        EXPECT_NE(which, -1) << "start " << start << ": a list of " << lines.size() << " lines";
        if (which >= 0)
            ++seen[which];
        if (start == 0) {
            program->dialog->show();
            Screenshot(*program->dialog, "vostel_during_rewrites");
        }
    }
    EXPECT_TRUE(link.notifier.shown.empty());
    EXPECT_EQ(seen[0] + seen[1], 12);
}

}  // namespace
}  // namespace vostel
