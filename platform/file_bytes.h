#pragma once
// The bytes of a drawing file, read once for every reader of it, the open and the preview
// alike: a regular file is mapped read-only and handed out as one view; where the file system
// refuses a mapping, and for a small file, it is read whole into one buffer of its size. Its
// size is checked before anything is read: a file whose drawing would not fit the memory the
// program can still get is refused.
//
// A mapped file that shrinks while it is read (another program cuts it) or whose device goes
// away would raise SIGBUS: the rest of the mapping then reads as zeros and the reading is marked
// damaged, which the caller tells as a read error. A cut inside the last page raises nothing (the
// page stays, its cut part reads as zeros): a file whose size or change time is no longer what
// it was when opened is a damaged reading too.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace wedm {

// The memory this program can still get: the least of the memory the system still has available,
// what this program's memory limit (its control group) leaves, and what its address-space and
// data-size limits leave.
uint64_t MemoryLeft();

// What the memory limits of the control group `group` ("/a/b", as /proc/self/cgroup names it)
// and of those above it leave, their file system mounted at `root`; the most a uint64_t holds
// when none is set. The page cache the kernel takes back from a group on demand is room.
uint64_t CgroupMemoryRoom(const std::string& root, const std::string& group);

// Told when the bytes changed under the reading (the file was cut, its device failed).
inline constexpr char16_t kReadErrorText[] = u"读文件出错，未读入任何内容！";
// Told of a file that cannot be opened or is no regular file.
inline constexpr char16_t kCannotOpenText[] = u"无法打开文件！";

// "文件太大（40.0 GB），需内存320.0 GB，可用仅11.2 GB。": what reading the file takes
// beside what is left; short enough for the preview's status line.
std::u16string FileTooLargeText(uint64_t size, uint64_t limit);
// Told when memory ran out while a file of `size` bytes was read.
std::u16string OutOfMemoryText(uint64_t size);

// For tests: called when a reading has got its bytes; throwing std::bad_alloc from it plays a
// reading that runs out of memory.
inline void (*fileBytesReadFault)() = nullptr;
// For tests: the SIGBUS handler's mapping of zeros over the cut part of a file fails.
inline bool fileBytesZerosFault = false;

// A file is read only when the memory left (MemoryLeft) holds what a drawing read from it
// takes, up to eight times its size; a file of a few MiB is always read.
class FileBytes {
  public:
    enum class Result { kRead, kCannotOpen, kReadError, kTooLarge, kNoMemory };

    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    // Reads the file, or its first `most` bytes. Only a regular file is read.
    Result Read(const std::filesystem::path& path,
                size_t most = std::numeric_limits<size_t>::max());
    std::string_view View() const { return {data_, length_}; }
    // The file's size when it was opened (also of a file refused for its size).
    uint64_t FileSize() const { return fileSize_; }
    // The refusal of the last Read told to the operator: the texts above for kTooLarge and
    // kNoMemory, empty otherwise.
    std::u16string RefusalText() const;

    // A reader going through the bytes in order is done with those before `end`: their memory
    // is given back (in steps of a few MiB). They stay readable (a mapped page comes back from the
    // file).
    void Release(const char* end);
    // The file changed (was cut, written) or its device failed since it was opened: the bytes
    // handed out are not the file's. Asked once the reading is done.
    bool Damaged() const;

  private:
    void Clear();

    const char* data_ = nullptr;
    size_t length_ = 0;
    uint64_t fileSize_ = 0;
    uint64_t limit_ = 0;
    Result result_ = Result::kCannotOpen;
    // Set for a mapping: its slot in the table the SIGBUS handler looks in.
    int slot_ = -1;
    size_t mapped_ = 0;
    size_t released_ = 0;
    char* buffer_ = nullptr;
    // Kept open while the bytes are handed out, to see whether the file changed meanwhile.
    int fd_ = -1;
    int64_t changeSeconds_ = 0;
    long changeNanoseconds_ = 0;
};

}  // namespace wedm
