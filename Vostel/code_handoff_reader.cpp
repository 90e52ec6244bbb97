/*
 * Loads a CBCodeList from a code hand-off: a named shared memory object or a file in the runtime
 * folder, chosen by ReadHandoff from the parameter's source and key. Every path clears the list
 * first, so a false return leaves it empty. The bytes end in LoadHandoffBytes, which parses one
 * block with BlockReader and loads it. A missing object or file fails quietly; other failures show
 * kBadHandoffText when a notifier is given.
 */
#include "Vostel/code_handoff_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/shared_memory.h"

namespace vostel {

bool LoadHandoffBytes(const uint8_t* data, size_t size, wedm::handoff::Form form, CBCodeList& list,
                      bool jumpPause, wedm::Notifier* notifier) {
    list.Clear();
    wedm::handoff::Block block;
    std::string error;
    wedm::handoff::BlockReader reader(data, size);
    // form tells the reader whether the bytes have the mapping layout or the file layout.
    if (!reader.Read(form, block, error)) {
        if (notifier)
            notifier->Show(kBadHandoffText, wedm::kMbOk | wedm::kMbIconExclamation);
        return false;
    }
    list.LoadBlock(block, jumpPause);
    return true;
}

namespace {

// A code file far beyond any job is refused rather than read into memory.
constexpr off_t kMaxCodeFileSize = 64 * 1024 * 1024;

}  // namespace

bool ReadSharedCode(CBCodeList& list, bool jumpPause, wedm::Notifier* notifier,
                    std::string_view name) {
    list.Clear();
    // A copy, never a mapping: the sender may shrink or replace the object while we read.
    // The copy waits while the sender rewrites the block, so it holds one job whole.
    std::vector<uint8_t> bytes;
    // The copy is bounded by kCodeMappingSize.
    switch (wedm::SharedMemory::CopyWhole(name, wedm::handoff::kCodeMappingSize, bytes,
                                          wedm::SharedMemory::Where::kSystem)) {
        case wedm::SharedMemory::CopyResult::kCopied:
            break;
        case wedm::SharedMemory::CopyResult::kMissing:
            return false;
        // A busy object is reported with the same notice as unreadable data.
        case wedm::SharedMemory::CopyResult::kBusy:
            if (notifier)
                notifier->Show(kBadHandoffText, wedm::kMbOk | wedm::kMbIconExclamation);
            return false;
    }
    return LoadHandoffBytes(bytes.data(), bytes.size(), wedm::handoff::Form::kMapping, list,
                            jumpPause, notifier);
}

bool ReadCodeFile(const std::filesystem::path& path, CBCodeList& list, bool jumpPause,
                  wedm::Notifier* notifier) {
    list.Clear();
    // Not blocking: a FIFO planted in the file's place must not hold the program in open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A missing file means no hand-off and fails without a notice; any other open failure,
        // including a symbolic link refused by O_NOFOLLOW, is reported.
        if (errno != ENOENT && notifier)
            notifier->Show(kBadHandoffText, wedm::kMbOk | wedm::kMbIconExclamation);
        return false;
    }
    struct stat st {};
    std::vector<uint8_t> bytes;
    // Only a regular file owned by the current user and at most 64 MiB is read.
    bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
                  st.st_size <= kMaxCodeFileSize;
    if (usable) {
        bytes.resize(static_cast<size_t>(st.st_size));
        const size_t done = wedm::ReadFromStart(fd, bytes.data(), bytes.size());
        // ReadFromStart may return fewer bytes than the size fstat gave; the buffer is cut so the
        // parser sees only bytes that were read.
        bytes.resize(done);
    }
    // The descriptor is closed on both paths before any notice is shown.
    close(fd);
    if (!usable) {
        if (notifier)
            notifier->Show(kBadHandoffText, wedm::kMbOk | wedm::kMbIconExclamation);
        return false;
    }
    return LoadHandoffBytes(bytes.data(), bytes.size(), wedm::handoff::Form::kFile, list, jumpPause,
                            notifier);
}

bool ReadCodeTempFile(CBCodeList& list, bool jumpPause, wedm::Notifier* notifier,
                      std::string_view fileName) {
    const std::filesystem::path folder = wedm::RuntimeFolder();
    // With no runtime folder there is no file to read, and no notice is shown.
    if (folder.empty()) {
        list.Clear();
        return false;
    }
    return ReadCodeFile(folder / std::string(fileName), list, jumpPause, notifier);
}

bool ReadHandoff(const wedm::handoff::Parameter& parameter, CBCodeList& list, bool jumpPause,
                 wedm::Notifier* notifier) {
    switch (parameter.source) {
        case wedm::handoff::Source::kMapping:
            return ReadSharedCode(list, jumpPause, notifier,
                                  wedm::handoff::CodeMappingName(parameter.key));
        case wedm::handoff::Source::kFile:
            return ReadCodeTempFile(list, jumpPause, notifier,
                                    wedm::handoff::CodeTempFileName(parameter.key));
        // An unknown source clears the list and fails.
        default:
            list.Clear();
            return false;
    }
}

}  // namespace vostel
