#include "platform/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

}  // namespace wedm
