#include "Dorvel/dorvel_core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "platform/system_error_text.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"
#include "wedm/profile_host.h"

namespace dorvel {

namespace fs = std::filesystem;

namespace {

char16_t Fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

fs::path PathOf(const std::u16string& text) {
    return fs::path(wedm::Utf16ToFileName(text));
}

std::u16string TextOf(const fs::path& path) {
    return wedm::FileNameToUtf16(path.native());
}

bool MatchFrom(std::u16string_view name, std::u16string_view pattern) {
    // Iterative wildcard match with one back-track point for the last "*".
    std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

constexpr std::array<std::string_view, 4> kSearchTags = {"Ulmix00", "Ulmix01", "*.JQ330",
                                                         "*.JQ333"};
constexpr std::size_t kHeaderWindow = 16384;

bool EqualsWanted(const std::u16string& have, const std::u16string& wanted) {
    return wanted.empty() || EqualNoCase(have, wanted);
}

std::int64_t SecondsOf(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

}  // namespace

std::vector<FileType> ParseFilter(std::u16string_view filter) {
    std::vector<FileType> types;
    std::size_t at = 0;
    while (true) {
        const std::size_t mark = filter.find(u"|*.", at);
        if (mark == std::u16string_view::npos) {
            break;
        }
        const std::size_t end = filter.find(u'|', mark + 1);
        FileType type;
        type.description = std::u16string(filter.substr(at, mark - at));
        type.patterns = std::u16string(filter.substr(mark + 1, end == std::u16string_view::npos
                                                                   ? std::u16string_view::npos
                                                                   : end - mark - 1));
        types.push_back(std::move(type));
        if (end == std::u16string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return types;
}

std::vector<std::u16string> SplitPatterns(std::u16string_view patterns) {
    std::vector<std::u16string> parts;
    std::size_t at = 0;
    while (at <= patterns.size()) {
        const std::size_t end = std::min(patterns.find(u';', at), patterns.size());
        if (end > at) {
            parts.emplace_back(patterns.substr(at, end - at));
        }
        at = end + 1;
    }
    return parts;
}

std::u16string ExtensionsOf(std::u16string_view patterns) {
    std::u16string extensions;
    for (const char16_t c : patterns) {
        if (c != u'*') {
            extensions.push_back(c);
        }
    }
    return extensions;
}

bool IsNativePattern(std::u16string_view patterns) {
    for (const auto& pattern : SplitPatterns(patterns)) {
        if (EqualNoCase(pattern, u"*.jq")) {
            return true;
        }
    }
    return false;
}

bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
    // "*.*" stands for every name, with or without a dot.
    if (pattern == u"*.*" || pattern == u"*") {
        return true;
    }
    return MatchFrom(name, pattern);
}

bool MatchesAny(std::u16string_view name, const std::vector<std::u16string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::u16string& p) { return MatchesPattern(name, p); });
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == u'/' ? folder + name : folder + u'/' + name;
}

std::u16string FileNameOf(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string ParentOf(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos) {
        return {};
    }
    return slash == 0 ? u"/" : path.substr(0, slash);
}

bool SameFile(const std::u16string& a, const std::u16string& b) {
    if (a == b) {
        return true;
    }
    if (a.empty() || b.empty() || a[0] != u'/' || b[0] != u'/') {
        return false;
    }
    return wedm::SameFile(wedm::Utf16ToFileName(a), wedm::Utf16ToFileName(b));
}

bool IsFolderPath(const std::u16string& path) {
    std::error_code error;
    return !path.empty() && path[0] == u'/' && fs::is_directory(wedm::Utf16ToFileName(path), error);
}

bool PathExists(const std::u16string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(wedm::Utf16ToFileName(path), error);
}

bool EntryGone(const std::u16string& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(wedm::Utf16ToFileName(path), error);
    return !path.empty() && status.type() == fs::file_type::not_found;
}

std::u16string ChosenPathFor(bool openMode, const std::u16string& folder,
                             const std::u16string& name, std::u16string_view patterns,
                             const std::function<bool(const std::u16string&)>& exists) {
    const std::u16string extensions = ExtensionsOf(patterns);
    if (openMode) {
        std::u16string chosen = JoinPath(folder, name);
        if (exists(chosen)) {
            return chosen;
        }
        for (const auto& extension : SplitPatterns(extensions)) {
            chosen = JoinPath(folder, name + extension);
            if (exists(chosen)) {
                break;
            }
        }
        return chosen;
    }
    std::u16string base = name;
    const std::size_t dot = base.find_last_of(u'.');
    if (dot != std::u16string::npos && dot > 0 &&
        EqualNoCase(std::u16string_view(base).substr(dot), extensions)) {
        base.erase(dot);
    }
    return JoinPath(folder, base + extensions);
}

OkFacts AskDiskForOk(const OkQuestion& question) {
    OkFacts facts;
    const std::u16string& name = question.name;
    if (question.hasEntry) {
        facts.namesEntry =
            name == question.entryLabel ||
            (name.find(u'/') == std::u16string::npos &&
             SameFile(JoinPath(ParentOf(question.entryPath), name), question.entryPath));
        if (facts.namesEntry) {
            // The list tells whether the entry is a folder; a folder is entered, not looked at.
            facts.chosen = question.entryPath;
            facts.chosenIsFolder = question.entryIsFolder;
            facts.chosenExists = !question.entryIsFolder && PathExists(facts.chosen);
            return facts;
        }
    }
    std::u16string typed =
        name.empty() || name[0] == u'/'
            ? name
            : JoinPath(IsFolderPath(question.folder) ? question.folder : question.currentFolder,
                       name);
    while (typed.size() > 1 && typed.back() == u'/') {
        typed.pop_back();
    }
    facts.chosen = PathExists(typed)
                       ? typed
                       : ChosenPathFor(question.openMode, ParentOf(typed), FileNameOf(typed),
                                       question.patterns,
                                       [](const std::u16string& p) { return PathExists(p); });
    // A name that names a folder, as given or with the type's extension, enters it.
    facts.chosenIsFolder = IsFolderPath(facts.chosen);
    facts.chosenExists = facts.chosenIsFolder || PathExists(facts.chosen);
    return facts;
}

bool ReadDrawingHeader(const fs::path& path, wedm::DrawingInfoTexts& info) {
    // The reader refuses a FIFO or a device, which would hold the search up for good.
    wedm::FileReader in;
    if (!in.Open(path)) {
        return false;
    }
    std::array<char, kHeaderWindow> bytes{};
    const std::size_t size = in.Read(bytes.data(), bytes.size());
    if (size < 12) {
        return false;
    }
    const std::string_view tag(bytes.data(), 8);
    const bool known = std::any_of(kSearchTags.begin(), kSearchTags.end(), [&](auto t) {
        return tag.substr(0, t.size()) == t &&
               tag.find_first_not_of('\0', t.size()) == std::string_view::npos;
    });
    if (!known) {
        return false;
    }
    std::size_t at = 12;
    for (std::u16string* field :
         {&info.title, &info.writer, &info.user, &info.material, &info.remark}) {
        field->clear();
        while (at + 1 < size) {
            const char16_t c =
                static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
            at += 2;
            if (c == 0) {
                break;
            }
            field->push_back(c);
        }
    }
    return true;
}

FindData MakeFindData(std::u16string writer, std::u16string user, std::u16string material,
                      bool includeSubfolders) {
    FindData data;
    data.hasInfo = !writer.empty() || !user.empty() || !material.empty();
    data.includeSubfolders = includeSubfolders;
    data.writer = std::move(writer);
    data.user = std::move(user);
    data.material = std::move(material);
    return data;
}

int MatchDrawingHeader(const fs::path& path, const FindData& criteria) {
    wedm::DrawingInfoTexts info;
    if (!ReadDrawingHeader(path, info)) {
        return 0;
    }
    return EqualsWanted(info.writer, criteria.writer) && EqualsWanted(info.user, criteria.user) &&
                   EqualsWanted(info.material, criteria.material)
               ? 1
               : 0;
}

std::u16string SearchPatterns(std::u16string name, std::u16string_view typePatterns) {
    if (name.empty()) {
        name = u"*";
    } else if (name.find_first_of(u"*?") == std::u16string::npos) {
        name.insert(name.begin(), u'*');
    }
    if (name.find(u'.') != std::u16string::npos) {
        return name;
    }
    std::u16string combined;
    for (const auto& pattern : SplitPatterns(typePatterns)) {
        if (!combined.empty()) {
            combined.push_back(u';');
        }
        combined += name + pattern;
    }
    return combined.empty() ? name : combined;
}

std::size_t SearchFolders(const std::vector<std::u16string>& starts, std::u16string_view patterns,
                          const FindData& criteria, const std::atomic<int>& stop,
                          const std::function<void(FoundFile&&)>& found,
                          const std::function<void(const std::u16string&)>& folderEntered) {
    const std::vector<std::u16string> wanted = SplitPatterns(patterns);
    std::set<fs::path> visited;
    std::vector<fs::path> pending;
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        pending.push_back(PathOf(*it));
    }
    std::size_t count = 0;
    while (!pending.empty() && stop.load() == 0) {
        const fs::path folder = pending.back();
        pending.pop_back();
        std::error_code error;
        const fs::path canonical = fs::canonical(folder, error);
        if (error || !visited.insert(canonical).second) {
            continue;
        }
        const std::u16string folderText = TextOf(folder);
        if (folderEntered) {
            folderEntered(folderText);
        }
        std::vector<fs::path> subfolders;
        fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied,
                                       error);
        for (; !error && entries != fs::directory_iterator() && stop.load() == 0;
             entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            // A save or copy that is not whole, or was cut short, is no drawing to find.
            if (wedm::IsTemporaryName(entry.path().filename().native())) {
                continue;
            }
            std::error_code statError;
            // Links to folders are followed: is_directory looks through them.
            if (entry.is_directory(statError)) {
                // What was deleted is no drawing to find.
                if (criteria.includeSubfolders && !wedm::IsTrashFolder(entry.path())) {
                    subfolders.push_back(entry.path());
                }
                continue;
            }
            const std::u16string name = TextOf(entry.path().filename());
            if (!MatchesAny(name, wanted)) {
                continue;
            }
            if (criteria.hasInfo && MatchDrawingHeader(entry.path(), criteria) == 0) {
                continue;
            }
            FoundFile file;
            file.path = TextOf(entry.path());
            file.name = name;
            file.folder = folderText;
            const auto time = entry.last_write_time(statError);
            file.modified = statError ? 0 : SecondsOf(time);
            found(std::move(file));
            ++count;
        }
        std::sort(subfolders.begin(), subfolders.end());
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    return count;
}

std::vector<std::u16string> SplitHistory(std::u16string_view value) {
    std::vector<std::u16string> parts;
    std::size_t at = 0;
    while (parts.size() < kHistoryRead && at < value.size()) {
        const std::size_t end = std::min(value.find(u'|', at), value.size());
        if (end == at) {
            break;
        }
        parts.emplace_back(value.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::u16string JoinHistory(const std::u16string& text, const std::vector<std::u16string>& entries) {
    std::u16string value = text;
    std::size_t kept = 1;
    for (const auto& entry : entries) {
        if (entry.empty()) {
            break;
        }
        if (kept >= kHistoryKept) {
            break;
        }
        if (EqualNoCase(entry, text)) {
            continue;
        }
        value += u'|' + entry;
        ++kept;
    }
    return value;
}

std::u16string ReadProfileString(CProfileHost& host, const char16_t* entry) {
    std::vector<char16_t> buffer(4096);
    host.GetProfileString(kProfileSection, entry, u"", buffer.data(),
                          static_cast<std::uint32_t>(buffer.size()));
    return std::u16string(buffer.data());
}

std::vector<std::u16string> ReadFavourites(CProfileHost& host) {
    std::vector<std::u16string> favourites;
    for (std::size_t i = 0; i < kMaxFavourites; ++i) {
        const char16_t entry[2] = {static_cast<char16_t>(u'A' + i), 0};
        const std::u16string value = ReadProfileString(host, entry);
        if (value.empty()) {
            break;
        }
        favourites.push_back(wedm::FileNameFromProfileText(value));
    }
    return favourites;
}

void WriteFavourites(CProfileHost& host, const std::vector<std::u16string>& favourites) {
    std::size_t letter = 0;
    for (const auto& favourite : favourites) {
        if (favourite.empty() || letter >= kMaxFavourites) {
            continue;
        }
        const char16_t entry[2] = {static_cast<char16_t>(u'A' + letter++), 0};
        host.WriteProfileString(kProfileSection, entry,
                                wedm::FileNameToProfileText(favourite).c_str());
    }
    // An empty value after the last keeps a removed favourite from coming back.
    if (letter < kMaxFavourites) {
        const char16_t entry[2] = {static_cast<char16_t>(u'A' + letter), 0};
        host.WriteProfileString(kProfileSection, entry, u"");
    }
}

std::optional<std::u16string> MakeNewFolder(const std::u16string& folder, int attempts) {
    for (int n = 1; n <= attempts; ++n) {
        const std::u16string name = u"新文件夹 (" + wedm::Utf8ToUtf16(std::to_string(n)) + u")";
        std::error_code error;
        if (fs::create_directory(PathOf(JoinPath(folder, name)), error)) {
            return name;
        }
        // Anything but a taken name (read-only medium, missing folder) will not get better.
        if (error && error != std::errc::file_exists) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::u16string> PasteDestination(const std::u16string& folder,
                                               const std::u16string& source) {
    std::u16string trimmed = source;
    while (trimmed.size() > 1 && trimmed.back() == u'/') {
        trimmed.pop_back();
    }
    const std::u16string name = FileNameOf(trimmed);
    if (name.empty() || name == u"." || name == u".." || folder.empty()) {
        return std::nullopt;
    }
    return JoinPath(folder, name);
}

namespace {

// The folder is `from` or one of the folders above it, as the file system tells folders apart.
bool AtOrAbove(fs::path from, const fs::path& folder) {
    while (true) {
        if (wedm::SameFile(from, folder)) {
            return true;
        }
        if (!from.has_relative_path()) {
            return false;
        }
        from = from.parent_path();
    }
}

std::u16string Trimmed(std::u16string path) {
    while (path.size() > 1 && path.back() == u'/') {
        path.pop_back();
    }
    return path;
}

bool Absolute(const std::u16string& path) {
    return !path.empty() && path[0] == u'/';
}

}  // namespace

bool FolderHolds(const std::u16string& folder, const std::u16string& path) {
    if (!Absolute(folder) || !Absolute(path)) {
        return false;
    }
    // The real folders above the entry: the kernel's answer, never the path's text.
    return AtOrAbove(wedm::RealFileSystem().Resolved(PathOf(ParentOf(Trimmed(path)))),
                     PathOf(folder));
}

bool LeadsInto(const std::u16string& folder, const std::u16string& path) {
    if (!Absolute(folder) || !Absolute(path)) {
        return false;
    }
    const fs::path link = PathOf(Trimmed(path));
    struct stat st {};
    if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return false;
    }
    // Every link on the way followed, as far as something is there.
    return AtOrAbove(wedm::RealFileSystem().Resolved(link), PathOf(folder));
}

bool PastesOntoItself(const std::u16string& source, const std::u16string& target) {
    if (SameFile(source, target)) {
        return true;
    }
    std::error_code error;
    const fs::path from = PathOf(source);
    if (!fs::is_symlink(from, error)) {
        return false;
    }
    const fs::path leadsTo = fs::canonical(from, error);
    return !error && wedm::SameFile(leadsTo, PathOf(target));
}

namespace {

std::u16string WhyNot(const std::error_code& error) {
    return wedm::SystemErrorText(error.value());
}

std::u16string WhyNot(int error) {
    return wedm::SystemErrorText(error);
}

bool Listed(const fs::path& folder, const std::string& name) {
    const auto names = wedm::RealFileSystem().List(folder);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Moves what a folder holds into a new folder, entry by entry, and removes the emptied one:
// where a drive cannot rename the folder itself. What fails midway leaves each entry whole in
// one of the two folders. 0, else the error number.
int MoveFolderByEntries(const fs::path& from, const fs::path& to);

// Moves what a folder holds into the empty folder `to`, and removes the emptied one.
int MoveEntriesInto(const fs::path& from, const fs::path& to) {
    for (const std::string& name : wedm::RealFileSystem().List(from)) {
        struct stat st {};
        if (::lstat((from / name).c_str(), &st) != 0) {
            return errno;
        }
        const int error =
            S_ISDIR(st.st_mode)
                ? MoveFolderByEntries(from / name, to / name)
                : (std::rename((from / name).c_str(), (to / name).c_str()) == 0 ? 0 : errno);
        if (error != 0) {
            return error;
        }
    }
    return ::rmdir(from.c_str()) == 0 ? 0 : errno;
}

int MoveFolderByEntries(const fs::path& from, const fs::path& to) {
    if (::mkdir(to.c_str(), 0777) != 0) {
        return errno;
    }
    return MoveEntriesInto(from, to);
}

int Relabel(const fs::path& from, const fs::path& to, bool folder) {
    if (folder) {
        return MoveFolderByEntries(from, to);
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// One file under a name the file system takes for it: the entry spelled another way on a drive
// that ignores case gets that spelling, through a free name where the drive keeps the old one
// or refuses. A folder the drive refuses to rename so is not renamed at all (FUSE FAT empties
// a folder it renames): its entries move one by one. Of two hard links of one file, the old
// goes.
std::u16string RenameOneFile(const fs::path& from, const fs::path& to) {
    const auto entryFrom = wedm::ListedEntryName(from.parent_path(), from.filename().native());
    const auto entryTo = wedm::ListedEntryName(to.parent_path(), to.filename().native());
    const bool oneEntry = entryFrom && entryTo && *entryFrom == *entryTo &&
                          wedm::SameFile(from.parent_path(), to.parent_path());
    if (!oneEntry) {
        if (::unlink(from.c_str()) != 0) {
            return WhyNot(errno);
        }
        return {};
    }
    const std::string wanted = to.filename().native();
    if (*entryFrom == wanted) {
        return {};
    }
    const fs::path folder = from.parent_path();
    const fs::path listed = folder / *entryFrom;
    struct stat st {};
    const bool isFolder = ::lstat(listed.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (std::rename(listed.c_str(), (folder / wanted).c_str()) == 0 && Listed(folder, wanted)) {
        return {};
    }
    for (int n = 1; n < 1000; ++n) {
        const fs::path free = folder / (wanted + ".~" + std::to_string(n));
        if (wedm::RealFileSystem().Look(free).exists) {
            continue;
        }
        if (const int error = Relabel(listed, free, isFolder); error != 0) {
            return WhyNot(error);
        }
        if (const int error = Relabel(free, folder / wanted, isFolder); error != 0) {
            Relabel(free, listed, isFolder);
            return WhyNot(error);
        }
        return {};
    }
    return WhyNot(EEXIST);
}

}  // namespace

namespace {

// FUSE FAT empties a folder it renames, wherever to: on a FUSE drive a folder moves entry by
// entry.
bool RenamesFolders(const fs::path& folder) {
    constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
    struct statfs facts {};
    return ::statfs(folder.c_str(), &facts) != 0 || facts.f_type != kFuseMagic;
}

// Gives an entry a new name, never over another entry there. 0, else the error number.
int PlaceNew(const fs::path& from, const fs::path& to, bool folder, bool copy = false) {
    if (folder && !RenamesFolders(to.parent_path())) {
        // A taken name refuses the new folder.
        if (::mkdir(to.c_str(), 0777) != 0) {
            return errno;
        }
        const int error = MoveEntriesInto(from, to);
        // A copy's folder that stopped halfway: what it moved is its own and goes, as the rest
        // goes with its temporary.
        if (error != 0 && copy) {
            std::error_code ignored;
            fs::remove_all(to, ignored);
        }
        return error;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A drive that cannot be asked so: a second link never replaces; where there are no links,
    // the name is looked at first.
    if (!folder) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return 0;
        }
        if (errno == EEXIST) {
            return EEXIST;
        }
    }
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A free name beside the target for the old entry while the new one takes its place. It is no
// temporary of ours: a replace killed midway leaves the old entry there, and no later save or
// copy may take it for a stale temporary and remove it. -1 with errno, else 0.
int FreeAsideName(const fs::path& to, fs::path& aside) {
    const std::string name = to.filename().string();
    std::string pattern =
        (to.parent_path() / ("." + name.substr(0, 200) + ".trevan-old-XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    ::unlink(pattern.c_str());
    ::close(fd);
    aside = pattern;
    return 0;
}

// Gives an entry the name of another, which goes: a file over a file in one step. Where a
// folder takes part, the two trade names in one step where the drive can, and the old entry
// goes after; elsewhere the old entry steps aside first, and comes back when the new one cannot
// take its place. 0, else the error number; `aside` names the old entry when it could not come
// back.
int PlaceOver(const fs::path& from, const fs::path& to, fs::path& aside, bool copy = false) {
    struct stat newFacts {};
    struct stat oldFacts {};
    if (::lstat(from.c_str(), &newFacts) != 0) {
        return errno;
    }
    if (::lstat(to.c_str(), &oldFacts) != 0) {
        return errno == ENOENT ? PlaceNew(from, to, S_ISDIR(newFacts.st_mode), copy) : errno;
    }
    if (!S_ISDIR(newFacts.st_mode) && !S_ISDIR(oldFacts.st_mode)) {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    // A copy's temporary and the old entry trade names: the old one then stands under the
    // temporary's name, which a clean-up may take, as the new one is whole under its own.
    if (copy && RenamesFolders(to.parent_path()) &&
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        std::error_code ignored;
        fs::remove_all(from, ignored);
        return 0;
    }
    fs::path free;
    if (FreeAsideName(to, free) != 0) {
        return errno;
    }
    if (const int error = PlaceNew(to, free, S_ISDIR(oldFacts.st_mode)); error != 0) {
        return error;
    }
    if (const int error = PlaceNew(from, to, S_ISDIR(newFacts.st_mode), copy); error != 0) {
        if (PlaceNew(free, to, S_ISDIR(oldFacts.st_mode)) != 0) {
            aside = free;
        }
        return error;
    }
    std::error_code ignored;
    fs::remove_all(free, ignored);
    return 0;
}

// A file's bytes into the open new file, given the mode as far as the drive keeps it: FAT keeps
// none (fusefat refuses to be asked, the kernel's driver refuses what its mount does not give),
// and the copy is whole all the same. 0, else the error.
int CopyFileBytes(const fs::path& from, int out, mode_t mode) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return errno;
    }
    std::vector<char> buffer(64 * 1024);
    int error = 0;
    while (error == 0) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        if (got < 0) {
            error = errno != EINTR ? errno : 0;
            continue;
        }
        for (ssize_t done = 0; done < got && error == 0;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put >= 0) {
                done += put;
            } else if (errno != EINTR) {
                error = errno;
            }
        }
    }
    ::close(in);
    // The umask, or the temporary's own making, took its part of the mode.
    static_cast<void>(::fchmod(out, mode));
    return error;
}

// Copies one entry as lstat found it to a new name: a link as a link (a loop of links, or a link
// to a folder above, is no tree to walk), a folder with what it holds. The new entries are
// made only inside a folder the copy made itself. Empty, else why, naming the entry inside the
// copied folder that failed.
std::u16string CopyInto(const fs::path& from, const fs::path& to, const struct stat& st,
                        const fs::path& top, bool made = false) {
    const auto failed = [&](const fs::path& at, const std::u16string& why) {
        return at == top ? why : u"复制" + TextOf(at) + u"时出错：" + why;
    };
    if (S_ISLNK(st.st_mode)) {
        std::error_code error;
        const fs::path leadsTo = fs::read_symlink(from, error);
        if (!error) {
            fs::create_symlink(leadsTo, to, error);
        }
        return error ? failed(from, WhyNot(error)) : std::u16string();
    }
    if (S_ISREG(st.st_mode)) {
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        int error = out < 0 ? errno : CopyFileBytes(from, out, st.st_mode & 07777);
        if (out >= 0 && ::close(out) != 0 && error == 0) {
            error = errno;
        }
        return error != 0 ? failed(from, WhyNot(error)) : std::u16string();
    }
    if (!S_ISDIR(st.st_mode)) {
        return failed(from, u"不能复制设备或管道等特殊文件。");
    }
    // Writable by its owner while it is filled; its own permissions come last.
    if (!made && ::mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) {
        return failed(from, WhyNot(errno));
    }
    std::u16string why;
    std::error_code error;
    fs::directory_iterator entries(from, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path entry = entries->path();
        struct stat inner {};
        if (::lstat(entry.c_str(), &inner) != 0) {
            return failed(entry, WhyNot(errno));
        }
        why = CopyInto(entry, to / entry.filename(), inner, top);
        if (!why.empty()) {
            return why;
        }
    }
    if (error) {
        return failed(from, WhyNot(error));
    }
    ::chmod(to.c_str(), st.st_mode & 07777);
    return {};
}

// Copies the entry, whole, to a temporary of the target's, which stands beside the target
// hidden; its descriptor stays open and locked until the caller closes `held`, so that no other
// copy's clean-up takes it for stale. Empty, else why; a temporary that failed is removed.
std::u16string CopyToTemporary(const fs::path& from, const fs::path& to, const struct stat& st,
                               fs::path& temporary, int& held) {
    if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        return u"不能复制设备或管道等特殊文件。";
    }
    const bool folder = S_ISDIR(st.st_mode);
    held =
        folder ? wedm::MakeTemporaryFolder(to, temporary) : wedm::MakeTemporaryFile(to, temporary);
    if (held < 0) {
        return WhyNot(errno);
    }
    std::u16string why;
    if (folder) {
        why = CopyInto(from, temporary, st, from, true);
        // Left writable until it is in place: a drive that moves a folder entry by entry takes
        // them out of it.
        ::chmod(temporary.c_str(), (st.st_mode & 07777) | S_IRWXU);
    } else if (S_ISLNK(st.st_mode)) {
        // The name is kept free for the link, which is whole as it is made.
        ::unlink(temporary.c_str());
        why = CopyInto(from, temporary, st, from);
    } else {
        int error = CopyFileBytes(from, held, st.st_mode & 07777);
        // A drive that writes behind tells its failure here.
        if (error == 0 && ::fsync(held) != 0 && errno != EINVAL) {
            error = errno;
        }
        why = error != 0 ? WhyNot(error) : std::u16string();
    }
    if (!why.empty()) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        ::close(held);
        held = -1;
    }
    return why;
}

std::u16string Exists(int error) {
    return error == EEXIST || error == ENOTEMPTY ? u"目标已存在。" : WhyNot(error);
}

// What a replace that failed left at the target: the old entry, under its name or the one it
// stepped aside to.
std::u16string Kept(const fs::path& target, const fs::path& aside) {
    if (!aside.empty()) {
        return u"\n原有的" + TextOf(target) + u"未能放回，现名为" + TextOf(aside) + u"。";
    }
    return u"\n" + TextOf(target) + u"未被替换，原有的文件仍在。";
}

bool OnOneDrive(const fs::path& from, const fs::path& to) {
    struct stat a {};
    struct stat b {};
    return ::lstat(from.c_str(), &a) == 0 && ::stat(to.parent_path().c_str(), &b) == 0 &&
           a.st_dev == b.st_dev;
}

// The source copied, whole, over the target; on `replace` what is there goes once the copy is
// whole, else a name taken meanwhile refuses it.
std::u16string CopyWhole(const std::u16string& from, const std::u16string& to, bool replace,
                         fs::path& aside) {
    const fs::path target = PathOf(to);
    const fs::path source = PathOf(from);
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
        return WhyNot(errno);
    }
    // A folder copied into itself would never end; a link is copied alone, wherever it leads.
    if (S_ISDIR(st.st_mode) && FolderHolds(from, to)) {
        return u"不能把文件夹复制到它自己里面。";
    }
    fs::path temporary;
    int held = -1;
    std::u16string why = CopyToTemporary(source, target, st, temporary, held);
    if (!why.empty()) {
        return why;
    }
    const int error = replace ? PlaceOver(temporary, target, aside, true)
                              : PlaceNew(temporary, target, S_ISDIR(st.st_mode), true);
    ::close(held);
    if (error != 0) {
        // Another job or program took the name meanwhile: what it made stays.
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        return replace ? WhyNot(error) : Exists(error);
    }
    if (S_ISDIR(st.st_mode)) {
        ::chmod(target.c_str(), st.st_mode & 07777);
    }
    return {};
}

}  // namespace

std::u16string CopyEntry(const std::u16string& from, const std::u16string& to) {
    struct stat st {};
    // A link there, even one that leads nowhere, is something there.
    if (::lstat(PathOf(to).c_str(), &st) == 0) {
        return u"目标已存在。";
    }
    fs::path aside;
    return CopyWhole(from, to, false, aside);
}

std::u16string MoveEntry(const std::u16string& from, const std::u16string& to) {
    const fs::path target = PathOf(to);
    const fs::path source = PathOf(from);
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!SameFile(from, to)) {
            return u"目标已存在。";
        }
        return RenameOneFile(source, target);
    }
    if (::lstat(source.c_str(), &st) != 0) {
        return WhyNot(errno);
    }
    if (OnOneDrive(source, target)) {
        const int error = PlaceNew(source, target, S_ISDIR(st.st_mode));
        if (error != EXDEV) {
            return error != 0 ? Exists(error) : std::u16string();
        }
    }
    fs::path aside;
    std::u16string why = CopyWhole(from, to, false, aside);
    if (why.empty()) {
        std::error_code error;
        fs::remove_all(source, error);
        if (error) {
            why = WhyNot(error);
        }
    }
    return why;
}

std::u16string CopyOver(const std::u16string& from, const std::u16string& to) {
    fs::path aside;
    const std::u16string why = CopyWhole(from, to, true, aside);
    return why.empty() ? why : why + Kept(PathOf(to), aside);
}

std::u16string MoveOver(const std::u16string& from, const std::u16string& to) {
    const fs::path target = PathOf(to);
    const fs::path source = PathOf(from);
    if (OnOneDrive(source, target)) {
        fs::path aside;
        const int error = PlaceOver(source, target, aside);
        if (error == 0) {
            return {};
        }
        if (error != EXDEV) {
            return WhyNot(error) + Kept(target, aside);
        }
    }
    fs::path aside;
    std::u16string why = CopyWhole(from, to, true, aside);
    if (!why.empty()) {
        return why + Kept(target, aside);
    }
    std::error_code error;
    fs::remove_all(source, error);
    return error ? u"已替换" + to + u"，但无法删除源文件：" + WhyNot(error) : std::u16string();
}

std::size_t ExtensionStart(const std::u16string& label) {
    const std::size_t dot = label.find_last_of(u'.');
    return dot == std::u16string::npos || dot == 0 ? label.size() : dot;
}

bool RenameKeepsExtension(const std::u16string& oldLabel, const std::u16string& newLabel) {
    const std::size_t dot = ExtensionStart(oldLabel);
    if (dot == oldLabel.size()) {
        return true;
    }
    const std::u16string_view extension = std::u16string_view(oldLabel).substr(dot);
    return newLabel.size() >= extension.size() &&
           EqualNoCase(std::u16string_view(newLabel).substr(newLabel.size() - extension.size()),
                       extension);
}

}  // namespace dorvel
