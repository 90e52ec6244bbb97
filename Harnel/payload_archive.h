#pragma once
// The payload archive "PlugDat.bin": entries from offset 0, no header, numbers little-endian.
// Each entry: uint32 end offset (just past its data), uint32 high half of the last-write time,
// then for every entry but the first a file name in the ANSI code page with its zero byte
// (at most 63 bytes before it), then the data, every byte XOR-ed with one key byte. The first
// entry carries "Setup2.LST" and no name.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace harnel {

inline constexpr uint8_t kScrambleKey = 0xA7;
inline constexpr size_t kMaxEntryName = 63;

// The stored high half of a last-write time and back (the low half is 0).
uint32_t TimeHighOf(std::time_t seconds);
std::time_t SecondsOfTimeHigh(uint32_t high);

struct PayloadFile {
    std::u16string name;  // relative, '\' or '/' between folders
    uint32_t timeHigh = 0;
    std::string data;
};

// The archive bytes. False, with error naming the file and why, when a name breaks the
// entry-name rules or its ANSI form is longer than 63 bytes or does not hold it.
bool BuildPayload(const PayloadFile& setup2, const std::vector<PayloadFile>& files,
                  std::string& out, std::u16string& error);

struct PayloadEntry {
    std::filesystem::path relative;  // empty for the first entry
    std::u16string name;
    uint32_t timeHigh = 0;
    int64_t dataStart = 0;
    int64_t dataEnd = 0;
};

// Reads the layout of the whole archive before anything is written. False, with the reason,
// when an end offset does not move on or passes the end of the file, a header or a name is
// cut short, or a name is refused.
bool IndexPayload(wedm::FileReader& archive, std::vector<PayloadEntry>& entries,
                  std::u16string& reason);

// Copies an entry's data, unscrambled, to a descriptor.
bool CopyEntryData(wedm::FileReader& archive, const PayloadEntry& entry, int fd);
// The unscrambled data as a string (for the small setup list).
bool ReadEntryData(wedm::FileReader& archive, const PayloadEntry& entry, std::string& out);

// 0755 for a program (ELF or a script), else 0644.
unsigned ModeForContents(std::string_view head);

}  // namespace harnel

namespace harnel {

// The archive of a folder: its "Setup2.LST" first, then every other regular file below it in
// name order, named by its path with '\' between folders. Links and other files that are not
// regular are left out, each named in skipped with why. False, with error naming the file and
// why, when the list is missing or a file cannot be read or named.
bool PackFolder(const std::filesystem::path& folder, std::string& out, std::u16string& error,
                std::vector<std::u16string>& skipped);

}  // namespace harnel
