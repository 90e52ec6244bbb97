// The Vostel program started as its own process while the main program's window writes its
// hand-off again and again (F8 pressed again): what the started program lists is one job,
// the one before or the one after, as a Vostel given that job alone lists it.

#include <QImage>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "JQ/code/code_handoff.h"
#include "JQ/workspace/tests/qt_test_support.h"
#include "Vostel/tests/e2e/vostel_pictures.h"
#include "platform/shared_memory.h"
#include "wedm/code_handoff.h"

namespace {

namespace fs = std::filesystem;
using wedm::handoff::Block;

// Two jobs that differ in kind, count and every record, each short enough to be listed
// whole in the window: a mix of them shows as neither.
Block Job(bool second) {
    Block block;
    block.senderPath = u"/opt/trevan/JQ";
    block.codeKind = second ? 4 : 3;
    const int count = second ? 31 : 38;
    for (int i = 0; i < count; ++i) {
        wedm::handoff::Record r;
        r.letter = second ? 'Y' : 'X';
        r.kind = (second ? 'N' : 'L') * 256 + '1' + i % 4;
        r.bx = second ? 20000 : 1000 + i;
        r.by = second ? 0 : 7;
        r.bj = second ? 5 + i : 1000 + i;
        r.v = second ? -20000 : 0;
        block.records.push_back(r);
    }
    return block;
}

// The window of a Vostel process started on the shared memory of `key`, pictured in folder.
QImage PictureOfVostel(const fs::path& program, const std::string& key, const fs::path& folder) {
    return vostel::e2e::PictureOfVostelProcess(
        program, wedm::handoff::MakeParameter(wedm::handoff::Source::kMapping, key), folder);
}

TEST(HandoffRewriteProcess, VostelStartedWhileTheJobIsRewrittenListsOneJob) {
    jq::testing::TestApp();
    const fs::path program = jq::testing::PrepareProgramFolder("handoff_rewrite_process", true);
    const fs::path built = fs::path(std::getenv("WEDM_TEST_BIN_DIR")) / "Vostel";
    ASSERT_TRUE(fs::exists(built));
    fs::create_symlink(built, program / "Vostel");
    const Block jobs[2] = {Job(false), Job(true)};
    const std::string key = std::to_string(getpid()) + ".1";
    auto mapping = wedm::SharedMemory::Hold(wedm::handoff::CodeMappingName(key),
                                            wedm::handoff::kCodeMappingSize,
                                            wedm::SharedMemory::Where::kSystem);
    ASSERT_NE(mapping, nullptr);

    // What a Vostel given each job alone shows.
    QImage alone[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(jq::WriteCodeHandoffMapping(*mapping, jobs[i]));
        alone[i] = PictureOfVostel(program, key, program / ("alone" + std::to_string(i)));
        ASSERT_FALSE(alone[i].isNull());
    }
    ASSERT_FALSE(alone[0] == alone[1]);

    // The window writes its hand-off over and over while Vostel processes start, each block
    // a piece at a time as a slow writer would, under the lock the window's writer takes: a
    // reader that came in between two pieces would list a mix.
    const std::vector<uint8_t> bytes[2] = {
        wedm::handoff::WriteBlock(jobs[0], wedm::handoff::Form::kMapping),
        wedm::handoff::WriteBlock(jobs[1], wedm::handoff::Form::kMapping)};
    std::atomic<bool> stop{false};
    std::atomic<long> writes{0};
    std::thread writer([&] {
        while (!stop) {
            const std::vector<uint8_t>& block = bytes[writes % 2];
            {
                wedm::SharedMemory::WriteLock lock(*mapping);
                if (!lock.held())
                    ADD_FAILURE() << "lock not had";
                for (size_t at = 0; at < block.size(); at += 64) {
                    std::memcpy(mapping->data() + at, block.data() + at,
                                std::min<size_t>(64, block.size() - at));
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
            ++writes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int seen[2] = {0, 0};
    for (int start = 0; start < 12; ++start) {
        const QImage shown =
            PictureOfVostel(program, key, program / ("start" + std::to_string(start)));
        ASSERT_FALSE(shown.isNull()) << start;
        const int which = shown == alone[0] ? 0 : shown == alone[1] ? 1 : -1;
        EXPECT_NE(which, -1) << "start " << start << " lists neither job";
        if (which >= 0)
            ++seen[which];
        if (start == 0) {
            if (const char* shots = std::getenv("WEDM_SCREENSHOT_DIR"))
                shown.save(QString(shots) + "/vostel_process_during_rewrites.png");
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(seen[0] + seen[1], 12);
    EXPECT_GT(writes, 12);
}

}  // namespace
