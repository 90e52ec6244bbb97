#include "platform/folders.h"

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>

#include "platform/file_io.h"
#include "wedm/ascii_case.h"

namespace wedm {
namespace {

std::string EnvPath(const char* name) {
    const char* value = std::getenv(name);
    // Relative values are ignored, as the XDG rules ask.
    return (value != nullptr && value[0] == '/') ? std::string(value) : std::string();
}

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

using wedm::EqualNoCase;

bool CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto data = FileReader::ReadWholeFile(from);
    if (!data)
        return false;
    SafeFileWriter writer;
    return writer.Open(to) && writer.Write(data->data(), data->size()) && writer.Commit();
}

// mkdir -p with mode 0700 for the folders it makes.
bool MakeFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat st {};
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

}  // namespace

std::filesystem::path ProgramFolder() {
    const char* overridden = std::getenv("WEDM_PROGRAM_DIR");
    if (overridden != nullptr && overridden[0] != '\0')
        return std::filesystem::path(overridden);
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path HomeFolder() {
    const std::string home = EnvPath("HOME");
    if (!home.empty())
        return home;
    // Started without HOME (a service, cron, env -i): the user database still knows it.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::filesystem::path DataFilePathFor(const std::filesystem::path& programFolder,
                                      bool programFolderWritable, std::string_view name) {
    if (!IsPlainName(name))
        return {};
    if (programFolderWritable)
        return programFolder / name;
    std::string base = EnvPath("XDG_DATA_HOME");
    if (base.empty()) {
        const std::filesystem::path home = HomeFolder();
        if (home.empty())
            return programFolder / name;
        base = (home / ".local/share").string();
    }
    const std::filesystem::path folder = std::filesystem::path(base) / "trevan";
    const std::filesystem::path file = folder / name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path seed = programFolder / name;
    if (!std::filesystem::exists(file, ec) && std::filesystem::is_regular_file(seed, ec)) {
        CopyFileSafely(seed, file);
    }
    return file;
}

std::filesystem::path DataFilePath(std::string_view name) {
    const std::filesystem::path folder = ProgramFolder();
    return DataFilePathFor(folder, access(folder.c_str(), W_OK) == 0, name);
}

std::filesystem::path RuntimeFolder() {
    const std::string runtime = EnvPath("XDG_RUNTIME_DIR");
    const std::filesystem::path folder =
        runtime.empty() ? std::filesystem::path("/tmp/trevan-" + std::to_string(geteuid()))
                        : std::filesystem::path(runtime) / "trevan";
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        if (!MakeFolders(folder.parent_path()))
            return {};
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
        // The umask may have narrowed the mode; it can never widen it.
        if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
            chmod(folder.c_str(), 0700);
        }
    }
    return IsPrivateFolder(folder) ? folder : std::filesystem::path();
}

int CreateRuntimeFileExclusive(std::string_view name) {
    if (!IsPlainName(name))
        return -1;
    const std::filesystem::path folder = RuntimeFolder();
    if (folder.empty())
        return -1;
    const std::filesystem::path file = folder / name;
    return open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

namespace {

bool WriteWhole(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAndClose(int fd, std::span<const uint8_t> bytes) {
    const bool written = WriteWhole(fd, bytes);
    return ::close(fd) == 0 && written;
}

}  // namespace

std::filesystem::path WriteNewRuntimeFile(std::string_view extension, int& next, int attempts,
                                          std::span<const uint8_t> bytes) {
    const std::filesystem::path folder = RuntimeFolder();
    if (folder.empty())
        return {};
    for (int i = 0; i < attempts; ++i) {
        const std::string name = std::to_string(next++) + std::string(extension);
        const int fd = CreateRuntimeFileExclusive(name);
        if (fd < 0)
            continue;
        if (WriteAndClose(fd, bytes))
            return folder / name;
        ::unlink((folder / name).c_str());
        return {};
    }
    return {};
}

bool RewriteRuntimeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 && WriteAndClose(fd, bytes);
}

bool ReplaceRuntimeFile(std::string_view name, std::span<const uint8_t> bytes) {
    const std::filesystem::path folder = RuntimeFolder();
    if (folder.empty() || !IsPlainName(name)) {
        errno = ENOENT;
        return false;
    }
    // One left by a write that was cut off goes first; the name is never written through a
    // link put in its place.
    const std::string part = std::string(name) + ".part";
    ::unlink((folder / part).c_str());
    const int fd = CreateRuntimeFileExclusive(part);
    if (fd < 0)
        return false;
    bool ok = WriteAndClose(fd, bytes);
    int error = ok ? 0 : errno;
    if (ok && std::rename((folder / part).c_str(), (folder / name).c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok)
        return true;
    ::unlink((folder / part).c_str());
    errno = error != 0 ? error : EIO;
    return false;
}

std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name) {
    std::error_code ec;
    std::vector<std::filesystem::path> matches;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (!EqualNoCase(candidate, name) || !it->is_regular_file(ec))
            continue;
        if (candidate == name)
            return it->path();
        matches.push_back(it->path());
    }
    if (matches.empty())
        return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

std::filesystem::path CompanionFile(const std::filesystem::path& path, std::string_view extension) {
    const std::filesystem::path folder = path.parent_path();
    const std::string name = path.stem().string() + std::string(extension);
    if (auto found = FindFileNoCase(folder.empty() ? std::filesystem::path(".") : folder, name)) {
        return folder.empty() ? found->filename() : *found;
    }
    return folder / name;
}

namespace {

class RealView : public FileSystemView {
  public:
    EntryFacts Look(const std::filesystem::path& path) const override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return {};
        return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    std::vector<std::string> List(const std::filesystem::path& folder) const override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            return names;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
        return names;
    }
    std::filesystem::path Resolved(const std::filesystem::path& path) const override {
        std::error_code ec;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
        return ec ? path.lexically_normal() : resolved;
    }
};

// The code points of a name; bytes that are no UTF-8 stand for themselves, above the
// characters' range.
std::vector<char32_t> CodePoints(std::string_view name) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const int length = byte < 0x80         ? 1
                           : (byte >> 5) == 6  ? 2
                           : (byte >> 4) == 14 ? 3
                           : (byte >> 3) == 30 ? 4
                                               : 0;
        char32_t point = length == 1   ? byte
                         : length == 2 ? byte & 0x1F
                         : length == 3 ? byte & 0x0F
                                       : byte & 0x07;
        bool valid = length > 0 && i + length <= name.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!valid) {
            points.push_back(0x110000 + byte);
            ++i;
            continue;
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

// Letters compared as a drive that ignores case compares them. FAT folds ASCII letters, exFAT
// every letter its up-case table holds (Unicode's simple case mappings); folding each through
// both mappings of the C.UTF-8 character classes takes in both. Only used for names the drive
// has already said are there.
bool FoldEqual(std::string_view a, std::string_view b) {
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    const auto fold = [](char32_t c) -> char32_t {
        if (c >= 0x110000)
            return c;
        if (unicode == locale_t(nullptr))
            return c < 0x80 ? AsciiLower(c) : c;
        return static_cast<char32_t>(
            ::towlower_l(::towupper_l(static_cast<wint_t>(c), unicode), unicode));
    };
    const std::vector<char32_t> left = CodePoints(a);
    const std::vector<char32_t> right = CodePoints(b);
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [&](char32_t x, char32_t y) { return x == y || fold(x) == fold(y); });
}

bool SameEntry(const std::filesystem::path& a, const std::filesystem::path& b,
               const FileSystemView& view) {
    if (a == b)
        return true;
    const EntryFacts left = view.Look(a);
    const EntryFacts right = view.Look(b);
    if (!left.exists || !right.exists || left.device != right.device)
        return false;
    if (left.inode == right.inode)
        return true;
    // Numbered apart, they are one entry only where the drive numbers each spelling apart: then
    // the names differ in case alone and reach one listed entry of one folder.
    if (!a.has_relative_path() || !b.has_relative_path() ||
        !FoldEqual(a.filename().native(), b.filename().native()))
        return false;
    if (!SameEntry(a.parent_path(), b.parent_path(), view))
        return false;
    const auto listedA = ListedEntryName(a.parent_path(), a.filename().native(), view);
    const auto listedB = ListedEntryName(b.parent_path(), b.filename().native(), view);
    return listedA && listedB && *listedA == *listedB;
}

// The entry a path names, as the kernel reaches it: everything before its last name resolved
// as given, links followed before a ".." steps out of them; the last name itself kept, as a
// link is an entry of its own. A path ending in a separator, "." or ".." names the folder it
// leads to.
std::filesystem::path EntryPath(const std::filesystem::path& path, const FileSystemView& view) {
    const std::string& text = path.native();
    const std::filesystem::path name = path.filename();
    if (!path.has_relative_path() || text.back() == '/' || name == "." || name == "..")
        return view.Resolved(path);
    const std::filesystem::path folder = path.parent_path();
    return view.Resolved(folder.empty() ? std::filesystem::path(".") : folder) / name;
}

}  // namespace

const FileSystemView& RealFileSystem() {
    static const RealView view;
    return view;
}

std::optional<std::string> ListedEntryName(const std::filesystem::path& folder,
                                           std::string_view name, const FileSystemView& view) {
    const std::vector<std::string> listed = view.List(folder);
    if (std::find(listed.begin(), listed.end(), name) != listed.end())
        return std::string(name);
    // Not listed so, yet there: the drive took it for another spelling of a listed name.
    const EntryFacts reached = view.Look(folder / name);
    if (!reached.exists)
        return std::nullopt;
    std::vector<std::string> spellings;
    for (const std::string& entry : listed) {
        if (FoldEqual(entry, name))
            spellings.push_back(entry);
    }
    if (spellings.size() == 1)
        return spellings.front();
    // A drive that tells one file by its inode number under every spelling (a name of other
    // Unicode normalisation on a drive that normalises): the entry of that number.
    std::vector<std::string> numbered;
    for (const std::string& entry : spellings.empty() ? listed : spellings) {
        const EntryFacts facts = view.Look(folder / entry);
        if (facts.exists && facts.device == reached.device && facts.inode == reached.inode)
            numbered.push_back(entry);
    }
    if (numbered.size() == 1)
        return numbered.front();
    return std::nullopt;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b,
              const FileSystemView& view) {
    if (a == b)
        return true;
    return SameEntry(EntryPath(a, view), EntryPath(b, view), view);
}

namespace {

// The top folder of a mounted drive, "/" too: where Windows makes its recycle bins on a stick.
bool IsDriveRoot(const std::filesystem::path& folder) {
    struct statx own {};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &own) != 0)
        return false;
    if ((own.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (own.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // A kernel that does not tell: the folder above is on another drive, or is the folder.
    struct stat self {};
    struct stat above {};
    if (::stat(folder.c_str(), &self) != 0 || ::stat((folder / "..").c_str(), &above) != 0)
        return false;
    return self.st_dev != above.st_dev || self.st_ino == above.st_ino;
}

}  // namespace

bool IsTrashFolder(const std::filesystem::path& folder) {
    std::filesystem::path path = folder;
    while (path.native().size() > 1 && path.native().back() == '/')
        path = path.native().substr(0, path.native().size() - 1);
    const std::string name = path.filename().string();
    if (name == ".Trash")
        return true;
    constexpr std::string_view kTopTrash = ".Trash-";
    if (name.size() > kTopTrash.size() && name.compare(0, kTopTrash.size(), kTopTrash) == 0 &&
        name.find_first_not_of("0123456789", kTopTrash.size()) == std::string::npos)
        return true;
    // Names a user may give a folder of drawings too: only the drive's own are bins.
    if (EqualNoCase(name, "$RECYCLE.BIN") || EqualNoCase(name, "RECYCLER") ||
        EqualNoCase(name, "RECYCLED")) {
        const std::filesystem::path above = path.parent_path();
        return IsDriveRoot(above.empty() ? std::filesystem::path(".") : above);
    }
    if (name != "Trash")
        return false;
    std::filesystem::path dataHome = EnvPath("XDG_DATA_HOME");
    if (dataHome.empty()) {
        const std::filesystem::path home = HomeFolder();
        if (home.empty())
            return false;
        dataHome = home / ".local/share";
    }
    return SameFile(path, dataHome / "Trash");
}

}  // namespace wedm
