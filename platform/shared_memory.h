#pragma once
// Named shared memory between the programs of one user (the code hand-off, the fee hand-off,
// the block clipboard). A hand-off object is a system-wide shared memory object named by the
// given name plus the user id, which the programs it starts can open by name, or, for a writer
// that finds that name taken, a file of the user's private runtime folder; a held object (the
// block clipboard) is always such a file, where no one else can name it. Either is made with mode
// 0600, and an opener refuses an object that is not a regular file of the user's with that
// mode, or is smaller than it needs. Readers still bounds-check what they read.
//
// Every page of a mapping has its room in the file system before the mapping is made: a write
// through a mapping to a page the file system cannot back would end the process. Where there is
// no room the object is not mapped.
//
// A held object lives only while some process holds it: each holder keeps a shared lock on a
// lock file beside it, which the system lets go when the process ends, however it ends. The
// last holder to let go removes the object, and an object found with no holder alive was left
// by one that crashed: it is removed, never used.
//
// Contents are rewritten in place while another program may be reading them. Writers replace
// them under the object's write lock (WriteLock, WriteWhole) and copies are taken under its
// read lock (CopyWhole, CopyHeld), so a copy never holds part of one write and part of
// another, in any process or thread.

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
    // The creator, and the last holder, removes the name; the mapping of an opener stays valid
    // until it is destroyed.
    ~SharedMemory();

    // Where a hand-off object lives: under its system-wide name, or as the file HeldPath names
    // in the user's runtime folder, which serves where another user has taken the name.
    enum class Where { kSystem, kRuntimeFolder };

    // Creates the hand-off object, or takes over one of the same name the user left behind
    // (made anew when it is not private, grown to size when smaller). Null when the name is
    // taken by another user, or the object cannot be made or has no room (errno ENOSPC).
    static std::unique_ptr<SharedMemory> Create(std::string_view name, size_t size,
                                                Where where = Where::kSystem);
    // Opens an existing hand-off object of at least minSize bytes; null when missing, too
    // small, not the user's own private object, or without room for all its pages.
    static std::unique_ptr<SharedMemory> Open(std::string_view name, size_t minSize);
    enum class CopyResult {
        kCopied,
        kMissing,  // no such object, or not the user's private one
        kBusy,     // a writer held it all the while a reader waits
    };
    // Tells from the first bytes of an object (as many as it has, up to kHeadSize) how many
    // of its bytes a copy takes.
    static constexpr size_t kHeadSize = 16;
    using Extent = std::function<size_t(std::span<const uint8_t> head)>;
    // Copies up to maxSize bytes of an existing hand-off object through its descriptor, never a
    // mapping: an object that another process shrinks meanwhile gives a shorter copy, not a bus
    // error. The copy is taken while no writer holds the write lock; `waits`, when given,
    // counts the times it had to wait for one.
    static CopyResult CopyWhole(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes,
                                std::atomic<int>* waits = nullptr, Where where = Where::kSystem);
    // CopyWhole that only tells whether a copy was made.
    static bool ReadCopy(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes,
                         Where where = Where::kSystem);
    // Joins the holders of the held object and maps it: the holders' own, or, when no holder
    // is alive, one made anew. Null when the runtime folder is refused, or the object cannot be
    // made or has no room, or what is there is not the user's private object of at least size
    // bytes.
    static std::unique_ptr<SharedMemory> Hold(std::string_view name, size_t size);
    // Copies a held object without joining its holders, as CopyWhole copies, up to maxSize
    // bytes or as many as `extent` asks for. kMissing when nobody holds it.
    static CopyResult CopyHeld(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes,
                               const Extent& extent = {}, std::atomic<int>* waits = nullptr);
    // Removes the hand-off object's name; true when it existed.
    static bool Remove(std::string_view name);
    // The system-wide name used for name ("/JQVER333_CODE.1000"); under a test runner's
    // WEDM_SHM_SCOPE the scope follows ("/JQVER333_CODE.1000.<scope>").
    static std::string SystemName(std::string_view name);
    // The file of a held object, or of a hand-off object in the runtime folder
    // ("JQ_CLIPBOARD_DATA.1000" there, the scope following as in SystemName); a held object's
    // holders' lock file adds ".holders". Empty when the runtime folder is refused.
    static std::filesystem::path HeldPath(std::string_view name);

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

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    // path: the system-wide name of a hand-off object, or the object's file.
    SharedMemory(std::string path, bool file, int fd, uint8_t* data, size_t size, bool creator);
    // Gives the first size bytes of the object their room, growing it to size when smaller,
    // and maps them; takes over fd, closing it on failure.
    static std::unique_ptr<SharedMemory> Map(std::string path, bool file, int fd, size_t size,
                                             bool creator);

    std::string path_;
    bool file_;
    int fd_;
    uint8_t* data_;
    size_t size_;
    bool creator_;
    // The lock file held as one of the holders; -1 when not held.
    int holderFd_ = -1;
};

}  // namespace wedm
