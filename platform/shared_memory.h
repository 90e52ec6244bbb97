#pragma once
// Named shared memory between the programs of one user (the code hand-off, the fee hand-off,
// the block clipboard). The object's name is the given name plus the user id; it is made with
// mode 0600, and an opener refuses an object of another owner, with another mode, or smaller
// than it needs. Readers still bounds-check what they read.
//
// A held object (the block clipboard) lives only while some process holds it: each holder keeps
// a shared lock on a lock file of the user's runtime folder, which the system lets go when the
// process ends, however it ends. The last holder to let go removes the name, and an object
// found with no holder alive was left by one that crashed: it is removed, never used.
//
// A hand-off is rewritten in place while a program it started may be reading it. Writers
// replace the contents under the object's write lock (WriteLock) and ReadCopy copies under
// its read lock, so a copy never holds part of one write and part of another, in any process
// or thread.

#include <cstddef>
#include <cstdint>
#include <memory>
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

    // Creates the object, or takes over one of the same name the user left behind (growing it
    // to size when smaller). Null when the name is taken by another user or cannot be made.
    static std::unique_ptr<SharedMemory> Create(std::string_view name, size_t size);
    // Opens an existing object of at least minSize bytes; null when missing, too small, or
    // not the user's own private object.
    static std::unique_ptr<SharedMemory> Open(std::string_view name, size_t minSize);
    enum class CopyResult {
        kCopied,
        kMissing,  // no such object, or not the user's private one
        kBusy,     // a writer held it all the while a reader waits
    };
    // Copies up to maxSize bytes of an existing private object of the user's through its
    // descriptor, never a mapping: an object that another process shrinks meanwhile gives a
    // shorter copy, not a bus error. The copy is taken while no writer holds the write lock;
    // `waits`, when given, counts the times it had to wait for one.
    static CopyResult CopyWhole(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes,
                                int* waits = nullptr);
    // CopyWhole that only tells whether a copy was made.
    static bool ReadCopy(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes);
    // Joins the holders of the object and maps it: the holders' own, or, when no holder is
    // alive, one made anew. Null when it cannot be made, or the name is taken by an object
    // that is not the user's private one of at least size bytes.
    static std::unique_ptr<SharedMemory> Hold(std::string_view name, size_t size);
    // Maps a held object of at least minSize bytes without joining its holders. Null when it
    // is missing, unfit (as for Open), or held by nobody.
    static std::unique_ptr<SharedMemory> OpenHeld(std::string_view name, size_t minSize);
    // Removes the name; true when it existed.
    static bool Remove(std::string_view name);
    // The system-wide name used for name ("/JQVER333_CODE.1000"); under a test runner's
    // WEDM_SHM_SCOPE the scope follows ("/JQVER333_CODE.1000.<scope>").
    static std::string SystemName(std::string_view name);

    // Held while the contents are rewritten; readers of CopyWhole wait meanwhile. A reader
    // that keeps its read lock longer than a writer waits leaves the lock not held.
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
    SharedMemory(std::string systemName, int fd, uint8_t* data, size_t size, bool creator);
    // Maps the whole object; takes over fd, closing it on failure.
    static std::unique_ptr<SharedMemory> Map(const std::string& systemName, int fd, size_t size,
                                             bool creator);
    // Opens the user's private object of at least minSize bytes, mapping the whole of it.
    static std::unique_ptr<SharedMemory> OpenPrivate(const std::string& systemName, size_t minSize);
    // Makes a new private object; null when the name is taken.
    static std::unique_ptr<SharedMemory> CreateNew(const std::string& systemName, size_t size);
    // Hold (join) or OpenHeld: looks for the holders while no one else joins or leaves.
    static std::unique_ptr<SharedMemory> MeetHolders(std::string_view name, size_t size, bool join);

    std::string systemName_;
    int fd_;
    uint8_t* data_;
    size_t size_;
    bool creator_;
    // The lock file held as one of the holders; -1 when not held.
    int holderFd_ = -1;
};

}  // namespace wedm
