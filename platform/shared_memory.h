#pragma once
// Named shared memory between the programs of one user (the code hand-off, the fee hand-off,
// the block clipboard). A hand-off object is a system-wide shared memory object named by the
// given name plus the user id, which the programs it starts can open by name, or, for a writer
// that finds that name taken, a file of the user's private runtime folder; the block clipboard
// is always such a file, where no one else can name it. Either is made with mode 0600, and an
// opener refuses an object that is not a regular file of the user's with that mode, or is
// smaller than it needs. Readers still bounds-check what they read.
//
// Every page of a mapping has its room in the file system before the mapping is made: a write
// through a mapping to a page the file system cannot back would end the process. Where there is
// no room the object is not mapped.
//
// An object lives only while some process holds it, as a named mapping lives while any handle
// to it is open: each holder keeps a shared lock on a lock file beside it, which the system
// lets go when the process ends, however it ends. The last holder to let go removes the object
// and the lock file, so one program's exit never takes the object from another that still
// holds it. An object found with no holder alive was left by one that crashed: it is removed,
// never used.
//
// Contents are rewritten in place while another program may be reading them. Writers replace
// them under the object's write lock (WriteLock, WriteWhole) and copies are taken under its
// read lock (CopyWhole), so a copy never holds part of one write and part of another, in any
// process or thread.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wedm {

class SharedMemory {
  public:
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    // The last holder to let go removes the object.
    ~SharedMemory();

    // Where an object lives: under its system-wide name, or as the file FilePath names in the
    // user's runtime folder, which serves where another user has taken the name.
    enum class Where { kSystem, kRuntimeFolder };

    // Joins the holders of the object and maps its first size bytes: the holders' own, or,
    // when no holder is alive, one made anew. Null when the name is taken by another user, the
    // runtime folder is refused, the object cannot be made or has no room (errno ENOSPC), or
    // what the holders share is not the user's private object of at least size bytes.
    static std::unique_ptr<SharedMemory> Hold(std::string_view name, size_t size, Where where);

    enum class CopyResult {
        kCopied,
        kMissing,  // nobody holds such an object, or it is not the user's private one
        kBusy,     // a writer held it all the while a reader waits
    };
    // Tells from the first bytes of an object (as many as it has, up to kHeadSize) how many
    // of its bytes a copy takes.
    static constexpr size_t kHeadSize = 16;
    using Extent = std::function<size_t(std::span<const uint8_t> head)>;
    // Copies up to maxSize bytes of a held object, or as many as `extent` asks for, without
    // joining its holders, through its descriptor, never a mapping: an object that another
    // process shrinks meanwhile gives a shorter copy, not a bus error. The copy is taken while
    // no writer holds the write lock; `waits`, when given, counts the times it had to wait.
    static CopyResult CopyWhole(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes,
                                Where where, const Extent& extent = {},
                                std::atomic<int>* waits = nullptr);
    // The system-wide name used for name ("/JQVER333_CODE.1000"); under a test runner's
    // WEDM_SHM_SCOPE the scope follows ("/JQVER333_CODE.1000.<scope>").
    static std::string SystemName(std::string_view name);
    // The file of an object that lives in the runtime folder ("JQ_CLIPBOARD_DATA.1000" there,
    // the scope following as in SystemName). Empty when the runtime folder is refused.
    static std::filesystem::path FilePath(std::string_view name);
    // What stands beside an object's place, named by adding this: its holders' lock file.
    static constexpr char kHoldersSuffix[] = ".holders";

    // Held while the contents are rewritten; copies wait meanwhile. A reader that keeps its
    // read lock longer than a writer waits leaves the lock not held.
    class WriteLock {
      public:
        explicit WriteLock(SharedMemory& memory);
        ~WriteLock();
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;
        bool held() const { return held_; }

      private:
        int fd_;
        bool held_;
    };

    // Replaces the first bytes of the object under the write lock. False, with nothing
    // written, when they do not fit or the lock was not had (errno EWOULDBLOCK).
    bool WriteWhole(const uint8_t* bytes, size_t count);

    // Whether the object and its holders' lock file still have their names. Another program or
    // the system (at the user's last logout) may remove either; what is written then reaches no
    // reader, which finds an object by both, so a writer holds anew.
    bool StillNamed() const;

    // Removes the user's objects named name, or name and a key ("JQVER333_CODE.4711.1"), with
    // their lock files, where no holder is alive: those left by programs that ended without
    // letting go, whatever key they were made under. Only this run's scope is looked at.
    static void RemoveUnheld(std::string_view name, Where where);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    // path: the system-wide name of the object, or its file.
    SharedMemory(std::string path, bool file, int fd, uint8_t* data, size_t size, int holders);
    // Gives the first size bytes of the object their room, growing it to size when smaller,
    // and maps them; takes over fd, closing it on failure.
    static std::unique_ptr<SharedMemory> Map(std::string path, bool file, int fd, size_t size);

    std::string path_;
    bool file_;
    int fd_;
    uint8_t* data_;
    size_t size_;
    // The holders' lock file, on which this holder keeps its shared lock.
    int holderFd_;
    // The process that holds it; a child forked from it holds nothing of its own.
    pid_t holderPid_;
};

}  // namespace wedm
