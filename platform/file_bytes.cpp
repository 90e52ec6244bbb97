#include "platform/file_bytes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/address_space.h"
#include "platform/text_codec.h"

namespace wedm {
namespace {

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

// Below this a file is read, not mapped: one read costs less than a mapping, its page faults and
// its removal (measured: a quarter of the time at 8 KiB, about the same at 256 KiB).
constexpr size_t kMappedFrom = 256 * 1024;
// The least a Release gives back at once.
constexpr size_t kReleaseStep = 1 << 20;
// The most memory a drawing read from a file takes for each byte of it, measured as JQ's peak
// on opening: a DXF drawing of 150 MB with the eight entity kinds in turn
// (bench/every_kind_dxf.h) takes 7.4 bytes for each, a 3B code file of 20-byte records 7.9, a DXF
// of lines alone 1.1. A drawing of ellipses or splines alone, each fitted with tens of arcs,
// takes far more; running out then is caught and told.
constexpr uint64_t kMemoryPerFileByte = 8;
// Files below this fit whatever memory is left; their size is not weighed (a failure to get
// memory while reading one is still caught and told).
constexpr uint64_t kWeighedFrom = 16 << 20;

// A "Key:   123 kB" line of a /proc file, in bytes.
uint64_t ProcKiloBytes(const char* file, const char* key) {
    FILE* in = std::fopen(file, "re");
    if (in == nullptr) {
        return kNoLimit;
    }
    uint64_t bytes = kNoLimit;
    char line[256];
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, in)) {
        unsigned long long kib = 0;
        if (std::strncmp(line, key, keyLength) == 0 &&
            std::sscanf(line + keyLength, " %llu", &kib) == 1) {
            bytes = static_cast<uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(in);
    return bytes;
}

// The number a control-group file holds; kNoLimit for "max" or when it cannot be read.
uint64_t CgroupNumber(const std::string& file) {
    FILE* in = std::fopen(file.c_str(), "re");
    if (in == nullptr) {
        return kNoLimit;
    }
    unsigned long long value = 0;
    const bool read = std::fscanf(in, "%llu", &value) == 1;
    std::fclose(in);
    return read ? static_cast<uint64_t>(value) : kNoLimit;
}

// A "key 123" line of a control group's memory.stat; 0 when it cannot be read.
uint64_t CgroupStat(const std::string& file, const char* key) {
    FILE* in = std::fopen(file.c_str(), "re");
    if (in == nullptr) {
        return 0;
    }
    uint64_t value = 0;
    char line[256];
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, in)) {
        unsigned long long number = 0;
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ' ' &&
            std::sscanf(line + keyLength, " %llu", &number) == 1) {
            value = static_cast<uint64_t>(number);
            break;
        }
    }
    std::fclose(in);
    return value;
}

// This program's control group, as /proc/self/cgroup names it ("/a/b"); empty outside one.
std::string OwnCgroup() {
    FILE* in = std::fopen("/proc/self/cgroup", "re");
    if (in == nullptr) {
        return {};
    }
    std::string group;
    char line[4096];
    while (std::fgets(line, sizeof line, in)) {
        if (std::strncmp(line, "0::", 3) == 0) {
            group = line + 3;
            while (!group.empty() && group.back() == '\n') {
                group.pop_back();
            }
        }
    }
    std::fclose(in);
    return group;
}

// What a resource limit leaves beyond `used`.
uint64_t RlimitRoom(int resource, uint64_t used) {
    struct rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || used == kNoLimit) {
        return kNoLimit;
    }
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

std::u16string SizeText(uint64_t bytes) {
    struct Unit {
        uint64_t size;
        const char* name;
    };
    static constexpr Unit kUnits[] = {{uint64_t{1} << 30, "GB"}, {1 << 20, "MB"}, {1 << 10, "KB"}};
    char text[64];
    std::snprintf(text, sizeof text, "%" PRIu64 " 字节", bytes);
    for (const Unit& unit : kUnits) {
        if (bytes >= unit.size) {
            std::snprintf(text, sizeof text, "%.1f %s",
                          static_cast<double>(bytes) / static_cast<double>(unit.size), unit.name);
            break;
        }
    }
    return Utf8ToUtf16(text);
}

// ---- the mappings the SIGBUS handler knows ----

struct MappedSlot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> damaged{false};
    std::atomic<bool> taken{false};
};

constexpr int kSlots = 64;
MappedSlot g_slots[kSlots];
struct sigaction g_previous {};
uintptr_t g_pageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (MappedSlot& slot : g_slots) {
        const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (info->si_code > 0 && begin != 0 && at >= begin && at < end) {
            // Zeros over the rest of the mapping: the read goes on to its end and is told.
            const uintptr_t page = at & ~(g_pageSize - 1);
            const long zeros = fileBytesZerosFault
                                   ? -1
                                   : syscall(SYS_mmap, page, end - page, PROT_READ,
                                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros != -1) {
                slot.damaged.store(true, std::memory_order_release);
                errno = savedErrno;
                return;
            }
            // Without the zeros the read would fault here for ever: the fault is not mended,
            // and ends the program as it would have without this handler.
            break;
        }
    }
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else {
        // Not a fault of ours: the program ends of it as it would have without this handler.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(SIGBUS, &fallback, nullptr);
        raise(SIGBUS);
    }
    errno = savedErrno;
}

void InstallBusErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

int TakeSlot(const char* data, size_t length) {
    for (int i = 0; i < kSlots; ++i) {
        bool free = false;
        if (g_slots[i].taken.compare_exchange_strong(free, true)) {
            g_slots[i].damaged.store(false);
            g_slots[i].end.store(reinterpret_cast<uintptr_t>(data) + length,
                                 std::memory_order_release);
            g_slots[i].begin.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void GiveBackSlot(int slot) {
    g_slots[slot].begin.store(0, std::memory_order_release);
    g_slots[slot].end.store(0, std::memory_order_release);
    g_slots[slot].taken.store(false, std::memory_order_release);
}

// Reads up to count bytes from the start of the descriptor; how many were read, or -1 on error.
int64_t ReadAt(int fd, char* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, out + done, count - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

}  // namespace

uint64_t CgroupMemoryRoom(const std::string& root, const std::string& group) {
    uint64_t room = kNoLimit;
    for (std::string folder = root + group;;) {
        const uint64_t most = CgroupNumber(folder + "/memory.max");
        const uint64_t used = CgroupNumber(folder + "/memory.current");
        if (most != kNoLimit && used != kNoLimit) {
            // The group's page cache counts as used, but the kernel takes back its inactive part
            // before the group runs out, as the system's MemAvailable counts it. The active part,
            // the files the group is working with, is left to it.
            const uint64_t cached = CgroupStat(folder + "/memory.stat", "inactive_file");
            const uint64_t taken = used - std::min(used, cached);
            room = std::min(room, most > taken ? most - taken : 0);
        }
        const size_t slash = folder.rfind('/');
        if (folder.size() <= root.size() || slash == std::string::npos || slash < root.size()) {
            break;
        }
        folder.resize(slash);
    }
    return room;
}

uint64_t MemoryLeft() {
    uint64_t limit = ProcKiloBytes("/proc/meminfo", "MemAvailable:");
    limit = std::min(limit, CgroupMemoryRoom("/sys/fs/cgroup", OwnCgroup()));
    limit = std::min(limit, AddressSpaceRoom());
    limit = std::min(limit, RlimitRoom(RLIMIT_DATA, ProcKiloBytes("/proc/self/status", "VmData:")));
    return limit;
}

std::u16string FileTooLargeText(uint64_t size, uint64_t limit) {
    const uint64_t needed =
        size > kNoLimit / kMemoryPerFileByte ? kNoLimit : size * kMemoryPerFileByte;
    return u"文件太大（" + SizeText(size) + u"），需内存" + SizeText(needed) + u"，可用仅" +
           SizeText(limit) + u"。";
}

std::u16string OutOfMemoryText(uint64_t size) {
    return u"内存不足，未能读入文件（" + SizeText(size) + u"）。";
}

FileBytes::~FileBytes() {
    Clear();
}

void FileBytes::Clear() {
    if (slot_ >= 0) {
        GiveBackSlot(slot_);
        slot_ = -1;
    }
    if (mapped_ > 0) {
        munmap(const_cast<char*>(data_), mapped_);
    }
    delete[] buffer_;
    buffer_ = nullptr;
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    data_ = nullptr;
    length_ = mapped_ = released_ = 0;
    fileSize_ = limit_ = 0;
    changeSeconds_ = changeNanoseconds_ = 0;
    result_ = Result::kCannotOpen;
}

FileBytes::Result FileBytes::Read(const std::filesystem::path& path, size_t most) {
    Clear();
    // Without O_NONBLOCK opening a FIFO waits for a writer, perhaps for ever; only a regular
    // file is read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return result_ = Result::kCannotOpen;
    }
    struct stat st {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return result_ = Result::kCannotOpen;
    }
    fileSize_ = static_cast<uint64_t>(st.st_size);
    changeSeconds_ = st.st_ctim.tv_sec;
    changeNanoseconds_ = st.st_ctim.tv_nsec;
    const uint64_t wanted = std::min<uint64_t>(fileSize_, most);
    if (wanted >= kWeighedFrom) {
        limit_ = MemoryLeft();
        if (wanted > limit_ / kMemoryPerFileByte) {
            close(fd);
            return result_ = Result::kTooLarge;
        }
    }
    const size_t length = static_cast<size_t>(wanted);
    result_ = Result::kRead;
    if (length >= kMappedFrom) {
        InstallBusErrorHandler();
        void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            data_ = static_cast<const char*>(mapped);
            length_ = length;
            mapped_ = length;
            slot_ = TakeSlot(data_, (length + g_pageSize - 1) & ~(g_pageSize - 1));
            if (slot_ < 0) {
                // Too many files read at once to guard this one: it is read instead.
                munmap(mapped, length);
                data_ = nullptr;
                length_ = mapped_ = 0;
            } else {
                madvise(mapped, length, MADV_SEQUENTIAL);
            }
        }
    }
    if (mapped_ == 0 && length > 0) {
        buffer_ = new (std::nothrow) char[length];
        if (buffer_ == nullptr) {
            close(fd);
            return result_ = Result::kNoMemory;
        }
        const int64_t got = ReadAt(fd, buffer_, length);
        if (got < 0) {
            close(fd);
            Clear();
            return result_ = Result::kReadError;
        }
        // A file that shrank while it was read is no longer of its size: Damaged tells it.
        data_ = buffer_;
        length_ = static_cast<size_t>(got);
    }
    fd_ = fd;
    if (fileBytesReadFault) {
        fileBytesReadFault();
    }
    return result_;
}

std::u16string FileBytes::RefusalText() const {
    switch (result_) {
        case Result::kTooLarge:
            return FileTooLargeText(fileSize_, limit_);
        case Result::kNoMemory:
            return OutOfMemoryText(fileSize_);
        default:
            return {};
    }
}

void FileBytes::Release(const char* end) {
    if (slot_ < 0 || end <= data_) {
        return;
    }
    const bool whole = end >= data_ + length_;
    const size_t upTo =
        whole ? length_ : static_cast<size_t>(end - data_) & ~static_cast<size_t>(g_pageSize - 1);
    // Given back in steps: each madvise stops every thread of the program a moment. The end is
    // given back whole, so nothing of the file stays while the drawing is built.
    if (upTo > released_ && (whole || upTo >= released_ + kReleaseStep)) {
        madvise(const_cast<char*>(data_) + released_, upTo - released_, MADV_DONTNEED);
        released_ = upTo;
    }
}

bool FileBytes::Damaged() const {
    if (slot_ >= 0 && g_slots[slot_].damaged.load(std::memory_order_acquire)) {
        return true;
    }
    if (fd_ < 0) {
        return false;
    }
    struct stat now {};
    return fstat(fd_, &now) != 0 || static_cast<uint64_t>(now.st_size) != fileSize_ ||
           now.st_ctim.tv_sec != changeSeconds_ || now.st_ctim.tv_nsec != changeNanoseconds_;
}

}  // namespace wedm
