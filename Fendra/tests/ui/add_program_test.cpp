// The add mode as its own process, while another process of the user cuts the hand-off
// object short as the fee program waits for the block's "being written" mark to clear: the
// program refuses the block and stays with its failure window; it never dies of the cut.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QProcess>
#include <QTest>
#include <cstring>
#include <fstream>

#include "Fendra/fee_store.h"
#include "Fendra/tests/ui/fendra_test_support.h"
#include "platform/shared_memory.h"

namespace fendra {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSequence = 41;

// A sound block of the sequence, with the mark that says it is still being written.
std::unique_ptr<wedm::SharedMemory> BlockBeingWritten() {
    auto mapping = wedm::SharedMemory::Hold(wedm::fee::kFeeMappingName, wedm::fee::kFeeMappingSize,
                                            wedm::SharedMemory::Where::kSystem);
    if (!mapping)
        return nullptr;
    wedm::fee::Block block;
    block.customer = u"甲公司";
    block.partName = u"垫片";
    block.sequence = kSequence;
    const auto bytes = wedm::fee::WriteBlock(block);
    std::memcpy(mapping->data(), bytes.data(), bytes.size());
    const int32_t mark = wedm::fee::kBlockBeingWritten;
    std::memcpy(mapping->data(), &mark, sizeof mark);
    return mapping;
}

// Whether the program's main thread sleeps: between its looks at the mark, it does.
bool Sleeping(qint64 pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    syscall >> number;
    return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

// Starts the program in add mode for the block, with a database in folder; returns once the
// program has opened that database and waits for the mark to clear.
void StartAdding(QProcess& fendra, const fs::path& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WEDM_PROGRAM_DIR", QString::fromStdString(folder.string()));
    fendra.setProcessEnvironment(environment);
    fendra.start(QString::fromStdString((test::BinFolder() / "Fendra").string()),
                 {"/add", QString::number(kSequence)});
    ASSERT_TRUE(fendra.waitForStarted(20000));
    const fs::path database = folder / kDatabaseName;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::error_code error;
            return fs::file_size(database, error) > 0 && !error;
        },
        20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sleeping(fendra.processId()); }, 20000));
}

// Another process's view of the object: cut it to size bytes.
bool CutShort(off_t size) {
    const int fd = shm_open(wedm::SharedMemory::SystemName(wedm::fee::kFeeMappingName).c_str(),
                            O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool cut = ftruncate(fd, size) == 0;
    close(fd);
    return cut;
}

TEST(FendraAddProgram, AHandOffCutShortWhileWaitedForIsABadBlock) {
    test::App();
    // 0: nothing left; 2: not even the fee method; 50: the mark still set, the block cut inside.
    for (const off_t size : {off_t{0}, off_t{2}, off_t{50}}) {
        const fs::path program = test::FreshFolder("add_cut_" + std::to_string(size));
        const auto mapping = BlockBeingWritten();
        ASSERT_NE(mapping, nullptr);

        QProcess fendra;
        StartAdding(fendra, program);
        ASSERT_TRUE(CutShort(size));

        // Long past its wait for the mark the program still shows its failure window.
        EXPECT_FALSE(fendra.waitForFinished(2500)) << size;
        EXPECT_EQ(fendra.state(), QProcess::Running) << size;
        const QByteArray errors = fendra.readAllStandardError();
        EXPECT_FALSE(errors.contains("BUS")) << errors.toStdString();
        fendra.kill();
        fendra.waitForFinished(20000);

        const auto store = FeeStore::Open(program / kDatabaseName, u"");
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->FindCustomer(u"甲公司")) << size;
        fs::remove_all(program);
    }
}

TEST(FendraAddProgram, ABlockWaitedForIsStoredOnceItsMarkClears) {
    test::App();
    const fs::path program = test::FreshFolder("add_waited");
    const auto mapping = BlockBeingWritten();
    ASSERT_NE(mapping, nullptr);
    QProcess fendra;
    StartAdding(fendra, program);
    const int32_t method = 0;
    std::memcpy(mapping->data(), &method, sizeof method);
    // Stored: the window closes itself and the program ends well.
    ASSERT_TRUE(fendra.waitForFinished(20000));
    EXPECT_EQ(fendra.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fendra.exitCode(), 0) << fendra.readAllStandardError().toStdString();
    const auto store = FeeStore::Open(program / kDatabaseName, u"");
    ASSERT_NE(store, nullptr);
    const auto customer = store->FindCustomer(u"甲公司");
    ASSERT_TRUE(customer);
    EXPECT_EQ(store->CountFees(customer->id), 1);
    fs::remove_all(program);
}

}  // namespace
}  // namespace fendra
