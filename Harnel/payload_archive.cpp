/*
 * Packs a folder into one payload and reads payloads back. Each entry holds its end offset and a
 * time value as little-endian 32-bit numbers. Every entry after the first then holds a NUL-ended
 * ANSI name. The data follows, XOR-ed byte by byte with kScrambleKey. PackFolder gathers
 * Setup2.LST and the folder's regular files for BuildPayload. IndexPayload walks the end offsets,
 * and CopyEntryData or ReadEntryData then unscrambles one entry's data.
 */
#include "Harnel/payload_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Harnel/path_rules.h"
#include "Harnel/texts.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

// 100 ns ticks between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochSeconds = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// XOR with one key byte is its own inverse, so the same function scrambles when packing and
// unscrambles when reading.
void Scramble(char* data, size_t count) {
    for (size_t i = 0; i < count; ++i)
        data[i] = static_cast<char>(static_cast<uint8_t>(data[i]) ^ kScrambleKey);
}

void AppendEntry(std::string& out, const std::string* ansiName, const PayloadFile& file) {
    const size_t start = out.size();
    // The end offset is absolute. A first entry of 100 data bytes at offset 0 ends at 108. An
    // entry named "a.txt" with 10 bytes starting there ends at 108 + 8 + 6 + 10 = 132. Only the
    // data is scrambled.
    const size_t length = 8 + (ansiName != nullptr ? ansiName->size() + 1 : 0) + file.data.size();
    PutU32(out, static_cast<uint32_t>(start + length));
    PutU32(out, file.timeHigh);
    if (ansiName != nullptr) {
        out += *ansiName;
        out.push_back('\0');
    }
    const size_t dataStart = out.size();
    out += file.data;
    Scramble(out.data() + dataStart, file.data.size());
}

// Puts the entry's 1-based index into reason and returns false, so a check can end with return
// Refuse(...).
bool Refuse(std::u16string& reason, std::u16string_view text, int index) {
    reason = Format(text, index);
    return false;
}

}  // namespace

uint32_t TimeHighOf(std::time_t seconds) {
    // Keeps the upper 32 bits of the 100 ns tick count, so one unit is 2^32 ticks, about 429.5
    // seconds. A count that is not positive gives 0.
    const int64_t ticks = (static_cast<int64_t>(seconds) + kEpochSeconds) * kTicksPerSecond;
    return ticks <= 0 ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
}

std::time_t SecondsOfTimeHigh(uint32_t high) {
    const uint64_t ticks = static_cast<uint64_t>(high) << 32;
    // Rounds down to the start of that step, so a round trip through TimeHighOf can lose up to
    // about 430 seconds.
    return static_cast<std::time_t>(static_cast<int64_t>(ticks / kTicksPerSecond) - kEpochSeconds);
}

bool BuildPayload(const PayloadFile& setup2, const std::vector<PayloadFile>& files,
                  std::string& out, std::u16string& error) {
    out.clear();
    error.clear();
    AppendEntry(out, nullptr, setup2);
    for (const PayloadFile& file : files) {
        std::u16string stored(file.name);
        std::replace(stored.begin(), stored.end(), u'/', u'\\');
        // The name is stored with '\' separators in the ANSI code page. It must convert back to
        // the same text, so no character is lost, and it must fit in kMaxEntryName bytes, the size
        // IndexPayload accepts.
        const std::string ansi = wedm::Utf16ToAnsi(stored);
        if (!CleanArchiveName(stored))
            error = Format(kPackBadName, file.name);
        else if (wedm::AnsiToUtf16(ansi) != stored)
            error = Format(kPackNameNotAnsi, file.name);
        else if (ansi.size() > kMaxEntryName)
            error = Format(kPackNameTooLong, file.name, static_cast<int>(ansi.size()));
        if (!error.empty())
            return false;
        AppendEntry(out, &ansi, file);
        // End offsets are 32-bit, so the payload may not pass UINT32_MAX bytes. The test runs
        // after each entry.
        if (out.size() > UINT32_MAX) {
            error = Format(kPackTooLarge, file.name);
            return false;
        }
    }
    return true;
}

bool IndexPayload(wedm::FileReader& archive, std::vector<PayloadEntry>& entries,
                  std::u16string& reason) {
    entries.clear();
    const int64_t size = archive.Size();
    int64_t start = 0;
    for (int index = 1; start < size; ++index) {
        uint8_t header[8];
        if (size - start < 8 || !archive.Seek(start) || !archive.ReadExact(header, 8))
            return Refuse(reason, kArchiveHeaderCut, index);
        PayloadEntry entry;
        entry.dataEnd = GetU32(header);
        entry.timeHigh = GetU32(header + 4);
        entry.dataStart = start + 8;
        // An end before the entry's own data start is refused. Since the end is then at least
        // start + 8, each step moves forward, and the walk ends exactly at the file size.
        if (entry.dataEnd < entry.dataStart)
            return Refuse(reason, kArchiveEndNotIncreasing, index);
        if (entry.dataEnd > size)
            return Refuse(reason, kArchiveEndPastFile, index);
        if (index > 1) {
            char name[kMaxEntryName + 1];
            // The name is read only within this entry's bytes, at most kMaxEntryName + 1, so it
            // cannot run into the next entry and a missing NUL is caught.
            const size_t window = static_cast<size_t>(
                std::min<int64_t>(entry.dataEnd - entry.dataStart, sizeof name));
            if (!archive.ReadExact(name, window))
                return Refuse(reason, kArchiveHeaderCut, index);
            const void* zero = std::memchr(name, '\0', window);
            if (zero == nullptr)
                return Refuse(reason, kArchiveNameUnended, index);
            const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - name);
            entry.name = wedm::AnsiToUtf16(std::string_view(name, length));
            const std::optional<std::filesystem::path> relative = CleanArchiveName(entry.name);
            if (!relative)
                return Refuse(reason, kArchiveBadName, index);
            entry.relative = *relative;
            // The data starts past the name's NUL. The NUL lies inside the window, so dataStart
            // never passes dataEnd.
            entry.dataStart += static_cast<int64_t>(length) + 1;
        }
        entries.push_back(entry);
        start = entry.dataEnd;
    }
    return true;
}

bool CopyEntryData(wedm::FileReader& archive, const PayloadEntry& entry, int fd) {
    if (!archive.Seek(entry.dataStart))
        return false;
    // Data is copied in 64 KiB blocks. Each block is unscrambled and written fully, with writes
    // cut short by signals retried.
    char block[65536];
    for (int64_t left = entry.dataEnd - entry.dataStart; left > 0;) {
        const size_t count = static_cast<size_t>(std::min<int64_t>(left, sizeof block));
        if (!archive.ReadExact(block, count))
            return false;
        Scramble(block, count);
        for (size_t done = 0; done < count;) {
            const ssize_t written = write(fd, block + done, count - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += static_cast<size_t>(written);
        }
        left -= static_cast<int64_t>(count);
    }
    return true;
}

bool ReadEntryData(wedm::FileReader& archive, const PayloadEntry& entry, std::string& out) {
    out.assign(static_cast<size_t>(entry.dataEnd - entry.dataStart), '\0');
    if (!archive.Seek(entry.dataStart) || !archive.ReadExact(out.data(), out.size()))
        return false;
    Scramble(out.data(), out.size());
    return true;
}

unsigned ModeForContents(std::string_view head) {
    // Files that start with the ELF signature or "#!" get 0755, and all others get 0644.
    return head.starts_with(
               "\x7F"
               "ELF") ||
                   head.starts_with("#!")
               ? 0755
               : 0644;
}

}  // namespace harnel

namespace harnel {
namespace {

bool ReadPackedFile(const std::filesystem::path& path, std::u16string name, PayloadFile& file) {
    struct stat st {};
    const std::optional<std::string> data = wedm::FileReader::ReadWholeFile(path);
    // The time is the file's modification time in seconds, and nanoseconds are dropped.
    if (stat(path.c_str(), &st) != 0 || !data)
        return false;
    file.name = std::move(name);
    file.timeHigh = TimeHighOf(st.st_mtim.tv_sec);
    file.data = *data;
    return true;
}

}  // namespace

bool PackFolder(const std::filesystem::path& folder, std::string& out, std::u16string& error,
                std::vector<std::u16string>& skipped) {
    skipped.clear();
    PayloadFile setup2;
    if (!ReadPackedFile(folder / "Setup2.LST", u"", setup2)) {
        error = Format(kPackMissingList, (folder / "Setup2.LST").u16string());
        return false;
    }
    std::vector<std::filesystem::path> paths;
    std::error_code walkError;
    // The walk does not follow directory links. Links and special files are reported in skipped
    // and left out, and folders are walked but not packed. Only the top-level Setup2.LST is
    // excluded, because it is already the first entry.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, walkError);
         !walkError && it != std::filesystem::recursive_directory_iterator();
         it.increment(walkError)) {
        std::error_code ignored;
        const std::filesystem::file_status status = it->symlink_status(ignored);
        if (std::filesystem::is_symlink(status))
            skipped.push_back(Format(kPackSkippedLink, it->path().u16string()));
        else if (!std::filesystem::is_regular_file(status) &&
                 !std::filesystem::is_directory(status))
            skipped.push_back(Format(kPackSkippedOther, it->path().u16string()));
        else if (std::filesystem::is_regular_file(status) && it->path() != folder / "Setup2.LST")
            paths.push_back(it->path());
    }
    if (walkError) {
        error = Format(kPackUnreadable, folder.u16string());
        return false;
    }
    // Sorting makes the entry order depend only on the paths, not on the order the folder is read.
    std::sort(paths.begin(), paths.end());
    std::vector<PayloadFile> files(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::u16string name = paths[i].lexically_relative(folder).u16string();
        if (!ReadPackedFile(paths[i], name, files[i])) {
            error = Format(kPackUnreadable, paths[i].u16string());
            return false;
        }
    }
    return BuildPayload(setup2, files, out, error);
}

}  // namespace harnel
