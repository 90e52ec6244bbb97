#pragma once
// Buffered binary file reading and writing. Every save goes through SafeFileWriter: the data
// is written to a temporary file in the target's folder, flushed to disk and renamed over the
// target, so a save that fails at any point leaves the old file whole. The temporary of a save
// that was killed is removed by the next save of the same target.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wedm {

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, which kills the program with
// its unsaved work. Every program that saves files calls this first: such writes then fail
// with EFBIG, and the save reports its failure like any other.
void IgnoreFileSizeSignal();

class FileReader {
  public:
    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Size of the file when it was opened; -1 when no file is open.
    int64_t Size() const { return size_; }
    // Reads up to count bytes; fewer at the end of the file, 0 at the end or on an error.
    size_t Read(void* out, size_t count);
    // Reads exactly count bytes or fails.
    bool ReadExact(void* out, size_t count);
    // The next bytes straight from the reader's own buffer (at most its size, which follows
    // the file's: at least 4 KiB, at most 64 KiB), valid until the next read; empty at the end
    // or on an error.
    std::string_view ReadChunk();
    // Everything from the current position to the end.
    bool ReadAll(std::string& out);
    bool Seek(int64_t position);
    int64_t Tell() const { return position_; }
    bool AtEnd() const { return position_ >= size_; }
    // A read error happened (as opposed to reaching the end).
    bool Failed() const { return failed_; }

    static std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

  private:
    bool Fill();

    int fd_ = -1;
    int64_t size_ = -1;
    int64_t position_ = 0;     // logical position of the next byte handed out
    int64_t bufferStart_ = 0;  // file offset of buffer_[0]
    std::vector<uint8_t> buffer_;
    size_t bufferLength_ = 0;
    bool failed_ = false;
};

class SafeFileWriter {
  public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    // Without a successful Commit the temporary file is removed and the target stays as it was.
    ~SafeFileWriter();

    // Fails when the target is a folder, exists but cannot be written, or no temporary file
    // can be made beside it.
    bool Open(const std::filesystem::path& target);
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const void* data, size_t count);
    int64_t Tell() const { return IsOpen() ? position_ : -1; }
    // Any position up to the end of what has been written.
    bool Seek(int64_t position);
    // Flushes, syncs and renames the temporary file over the target. Fails, leaving the target
    // untouched, when any earlier write or seek failed.
    bool Commit();
    // Drops the temporary file.
    void Discard();
    bool Failed() const { return failed_; }
    const std::filesystem::path& Target() const { return target_; }

  private:
    bool Flush();
    void WriteBehind(int64_t end);

    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int64_t position_ = 0;       // logical write position
    int64_t bufferStart_ = 0;    // file offset where buffer_ goes
    int64_t end_ = 0;            // logical end of the file
    int64_t writtenBehind_ = 0;  // the disk was asked to write the file up to here
    std::vector<uint8_t> buffer_;
    bool failed_ = false;
    unsigned mode_ = 0644;
};

// True when something other than a regular file stands at the path (links followed): a FIFO,
// a device or a folder, which a settings file must never be, and whose opening or reading can
// block for ever.
bool ExistsButNotRegular(const std::filesystem::path& path);

// The temporaries of saves and copies: "." + the target's name + ".trevan-" + six letters or
// digits, in the target's folder. Hidden, and never a drawing to list or to find.
bool IsTemporaryName(std::string_view name);
// A new temporary file for the target, made with owner-only permissions and locked for as long
// as the descriptor is open, the mark of a save or copy that is not stale; the stale ones of the
// same target, left by a save or copy that was killed or cut short, are removed first. The
// descriptor, or -1 with errno set.
int MakeTemporaryFile(const std::filesystem::path& target, std::filesystem::path& temporary);
// The same for a folder: the descriptor is the new folder's, opened and locked; a stale folder
// goes with what it holds.
int MakeTemporaryFolder(const std::filesystem::path& target, std::filesystem::path& temporary);

// Reads up to count bytes of the open descriptor from its start; fewer when it ends sooner
// (or shrinks meanwhile) or a read fails. Returns how many were read.
size_t ReadFromStart(int fd, void* out, size_t count);

}  // namespace wedm
