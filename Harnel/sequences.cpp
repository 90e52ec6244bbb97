#include "Harnel/sequences.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "Harnel/desktop_entry.h"
#include "Harnel/path_rules.h"
#include "Harnel/payload_archive.h"
#include "Harnel/texts.h"
#include "platform/file_io.h"

namespace harnel {
namespace {

constexpr std::u16string_view kKeepMarker = u" -I";

// Reads a list for one purpose; on an overlong line warns with its name and line number.
bool ReadList(const std::filesystem::path& path, ListPurpose purpose, const RunPlace& place,
              ParsedList& list, RunServices& services) {
    CListFile file;
    if (!file.Open(path))
        return true;  // a missing list leaves every part empty
    RunLogLines log;
    const bool whole = ParseList(file, purpose, place.folders, list, log);
    FlushLog(log, services.view);
    if (!whole)
        Warn(services, file.Error());
    return whole;
}

void Advance(RunServices& services) {
    services.view.SetPosition(services.view.Position() + 1);
}

void RunRegItems(const std::vector<CRegItem>& items, RunServices& services) {
    RunLogLines log;
    for (const CRegItem& item : items) {
        if (RunRegItem(item, services.profiles, log) == 0)
            Warn(services, std::u16string(kRegistryFailed));
        FlushLog(log, services.view);
        Advance(services);
    }
}

void CreateLinks(const std::vector<CLinkItem>& links, const SystemFolders& folders,
                 RunServices& services) {
    RunLogLines log;
    for (const CLinkItem& link : links) {
        if (!CreateLink(link, folders, log))
            Warn(services, std::u16string(kLinkFailed));
        FlushLog(log, services.view);
        Advance(services);
    }
}

std::u16string WithoutMarker(std::u16string line, bool& keep) {
    keep = line.find(kKeepMarker) != std::u16string::npos;
    return ReplaceAll(std::move(line), kKeepMarker, u"");
}

// A file line's place below the install folder; the log says why when it has none.
std::optional<std::filesystem::path> FileLineTarget(const std::u16string& line,
                                                    const SystemFolders& folders,
                                                    RunLogLines& log) {
    const std::optional<std::u16string> path = ExpandMacros(line, folders, log);
    if (!path)
        return std::nullopt;
    std::optional<std::filesystem::path> relative = RelativeInside(*path, folders.installFolder);
    if (!relative)
        log.push_back(Format(kLogRefused, *path));
    return relative;
}

// Copies source into the tree with its mode (0755 when it may run) and last-write time.
bool CopyOne(const std::filesystem::path& source, SafeTree& tree,
             const std::filesystem::path& relative, RunLogLines& log) {
    struct stat from {};
    wedm::FileReader reader;
    if (stat(source.c_str(), &from) != 0 || !S_ISREG(from.st_mode) || !reader.Open(source))
        return false;
    SafeTree::Result why = SafeTree::Result::Failed;
    const int fd = tree.CreateFile(relative, (from.st_mode & 0111) != 0 ? 0755 : 0644, why);
    if (fd < 0) {
        if (why == SafeTree::Result::NotPlain)
            log.push_back(Format(kLogNotPlain, (tree.Root() / relative).u16string()));
        return false;
    }
    bool ok = true;
    char block[65536];
    for (size_t count; ok && (count = reader.Read(block, sizeof block)) > 0;)
        ok = write(fd, block, count) == static_cast<ssize_t>(count);
    ok = ok && !reader.Failed();
    const timespec times[2] = {{0, UTIME_OMIT}, from.st_mtim};
    ok = futimens(fd, times) == 0 && ok;
    struct stat to {};
    ok = fstat(fd, &to) == 0 && ok && to.st_size == from.st_size &&
         to.st_mtim.tv_sec == from.st_mtim.tv_sec && to.st_mtim.tv_nsec == from.st_mtim.tv_nsec;
    return close(fd) == 0 && ok;
}

void CopyFiles(const std::vector<std::u16string>& lines, const RunPlace& place,
               RunServices& services) {
    SafeTree tree;
    const bool open = tree.Open(place.folders.installFolder, true);
    int k = 1;
    RunLogLines log;
    for (const std::u16string& raw : lines) {
        bool keep = false;
        const std::u16string line = WithoutMarker(raw, keep);
        const std::optional<std::filesystem::path> relative =
            FileLineTarget(line, place.folders, log);
        std::u16string sourceText = line.size() > 4 ? line.substr(4) : std::u16string();
        for (char16_t& c : sourceText)
            c = c == u'\\' ? u'/' : c;
        const std::optional<std::filesystem::path> sourceRelative = CleanRelative(sourceText);
        services.view.SetStatus(Format(kStatusCopying, sourceText));
        FlushLog(log, services.view);
        if (!relative)
            continue;  // a line that names no place below the install folder copies nothing
        services.view.AddLine((tree.Root() / *relative).u16string());
        if (keep && tree.ExistsPlain(*relative))
            continue;
        const std::filesystem::path source = NamesInstaller(sourceText) ? place.installerProgram
                                             : sourceRelative
                                                 ? place.installerFolder / *sourceRelative
                                                 : std::filesystem::path();
        if (!open || source.empty() || !CopyOne(source, tree, *relative, log))
            Warn(services, Format(kCopyFailed, sourceText));
        FlushLog(log, services.view);
        services.view.SetPosition(k++);
    }
}

// As root the record must be root's and writable by no one else, or it could name anything.
bool RecordTrusted(const std::filesystem::path& record) {
    for (const std::filesystem::path& path : {record.parent_path(), record}) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || st.st_uid != 0 || (st.st_mode & 022) != 0 ||
            S_ISLNK(st.st_mode))
            return false;
    }
    return true;
}

void DeleteFiles(const std::vector<std::u16string>& lines, const RunPlace& place,
                 RunServices& services) {
    SafeTree tree;
    const bool open = tree.Open(place.folders.installFolder, false);
    int k = 1;
    RunLogLines log;
    for (const std::u16string& line : lines) {
        const std::optional<std::filesystem::path> relative =
            line.find(kKeepMarker) == std::u16string::npos
                ? FileLineTarget(line, place.folders, log)
                : std::nullopt;
        services.view.SetStatus(
            Format(kStatusDeletingFile, line.size() > 4 ? line.substr(4) : u""));
        if (relative) {
            services.view.AddLine((tree.Root() / *relative).u16string());
            if (open)
                tree.RemoveFile(*relative);
        }
        FlushLog(log, services.view);
        services.view.SetPosition(k++);
    }
}

void RemoveFolders(const std::vector<std::u16string>& lines, const RunPlace& place,
                   RunServices& services) {
    SafeTree tree;
    const bool open = tree.Open(place.folders.installFolder, false);
    RunLogLines log;
    for (const std::u16string& line : lines) {
        const std::optional<std::u16string> path = ExpandMacros(line, place.folders, log);
        services.view.SetStatus(
            Format(kStatusDeletingFolder, line.size() > 4 ? line.substr(4) : u""));
        // The install folder itself goes last, below.
        if (path && *path != place.folders.installFolder) {
            services.view.AddLine(*path);
            const std::optional<std::filesystem::path> relative =
                RelativeInside(*path, place.folders.installFolder);
            if (!relative)
                log.push_back(Format(kLogRefused, *path));
            else if (open)
                tree.RemoveFolder(*relative);
        }
        FlushLog(log, services.view);
        Advance(services);
    }
}

// What Windows leaves to the next restart goes now: the uninstaller, the record and the two
// folders when they are empty.
void RemoveInstallRecord(const RunPlace& place) {
    SafeTree tree;
    if (!tree.Open(place.folders.installFolder, false))
        return;
    tree.RemoveFile(std::filesystem::path("Uninstall") / kUninstaller);
    tree.RemoveFile(std::filesystem::path("Uninstall") / kSetupList);
    tree.RemoveFolder("Uninstall");
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(place.folders.installFolder), ignored);
}

bool BrokenArchive(RunServices& services, const std::u16string& reason) {
    Warn(services, Format(kArchiveBroken, std::u16string_view(u"PlugDat.bin"), reason));
    return false;
}

// Writes the entries after the first into the install folder, in archive order.
bool UnpackFiles(wedm::FileReader& archive, const std::vector<PayloadEntry>& entries,
                 const RunPlace& place, std::vector<std::u16string>& installed,
                 RunServices& services) {
    SafeTree tree;
    if (!tree.Open(place.folders.installFolder, true))
        return BrokenArchive(services, Format(kArchiveWriteFailed, place.folders.installFolder));
    for (size_t i = 1; i < entries.size(); ++i) {
        const PayloadEntry& entry = entries[i];
        const std::filesystem::path output = tree.Root() / entry.relative;
        services.view.SetStatus(Format(kStatusUnpacking, entry.name));
        services.view.AddLine(output.u16string());
        PayloadEntry head = entry;
        head.dataEnd = std::min(entry.dataEnd, entry.dataStart + 4);
        std::string start;
        SafeTree::Result why = SafeTree::Result::Failed;
        const int fd = ReadEntryData(archive, head, start)
                           ? tree.CreateFile(entry.relative, ModeForContents(start), why)
                           : -1;
        bool written = fd >= 0 && CopyEntryData(archive, entry, fd) &&
                       SetWriteTime(fd, SecondsOfTimeHigh(entry.timeHigh));
        if (fd >= 0)
            written = close(fd) == 0 && written;
        if (!written) {
            if (why == SafeTree::Result::NotPlain)
                services.view.AddLine(Format(kLogNotPlain, output.u16string()));
            return BrokenArchive(services, Format(kArchiveWriteFailed, output.u16string()));
        }
        installed.push_back(u"$$$\\" + entry.name);
        if (i < 10)
            services.view.SetPosition(static_cast<int>(i));
    }
    return true;
}

}  // namespace

void RunList(const std::vector<std::u16string>& lines, const SystemFolders& folders,
             RunServices& services) {
    RunLogLines log;
    for (const std::u16string& line : lines) {
        if (const std::optional<std::u16string> program = ExpandMacros(line, folders, log))
            services.starter.Start(*program, {});
        FlushLog(log, services.view);
    }
}

bool RunInstallSequence(const RunPlace& place, RunServices& services) {
    ParsedList list;
    if (!ReadList(place.installerFolder / kSetupList, ListPurpose::Install, place, list, services))
        return false;
    services.view.SetRange(
        static_cast<int>(list.files.size() + list.regItems.size() + list.links.size()));
    services.view.SetPosition(1);
    RunList(list.runFirst, place.folders, services);
    CopyFiles(list.files, place, services);
    services.view.SetStatus(std::u16string(kStatusRegistry));
    RunRegItems(list.regItems, services);
    // The installed program starts with its default window layout.
    RunLogLines log;
    RunRegItem({2, 0, 1, u"Software\\trevan\\" + place.product + u"\\Workspace", {}, {}},
               services.profiles, log);
    services.view.SetStatus(std::u16string(kStatusLinks));
    CreateLinks(list.links, place.folders, services);
    RunList(list.runLast, place.folders, services);
    return true;
}

bool RunUnpackSequence(const RunPlace& place, RunServices& services) {
    services.view.SetRange(12);
    services.view.SetPosition(0);
    const std::filesystem::path archivePath = place.installerFolder / kPayloadArchive;
    wedm::FileReader archive;
    std::vector<std::u16string> installed;
    if (archive.Open(archivePath)) {
        std::vector<PayloadEntry> entries;
        std::u16string reason;
        if (!IndexPayload(archive, entries, reason))
            return BrokenArchive(services, reason);
        std::string setup2;
        wedm::SafeFileWriter writer;
        if (entries.empty() || !ReadEntryData(archive, entries[0], setup2) ||
            !writer.Open(place.installerFolder / kPayloadList) ||
            !writer.Write(setup2.data(), setup2.size()) || !writer.Commit())
            return BrokenArchive(services,
                                 Format(kArchiveWriteFailed, std::u16string(u"Setup2.LST")));
        if (!UnpackFiles(archive, entries, place, installed, services))
            return false;
        archive.Close();
    }
    services.view.SetPosition(10);
    ParsedList list;
    if (!ReadList(place.installerFolder / kPayloadList, ListPurpose::Payload, place, list,
                  services))
        return false;
    services.view.SetStatus(std::u16string(kStatusLinks));
    CreateLinks(list.links, place.folders, services);
    services.view.SetStatus(std::u16string(kStatusRegistry));
    RunRegItems(list.regItems, services);

    std::vector<std::u16string> setup;
    std::vector<std::u16string> setup2;
    std::u16string error;
    const std::filesystem::path setupPath = place.installerFolder / kSetupList;
    const std::filesystem::path setup2Path = place.installerFolder / kPayloadList;
    std::error_code ignored;
    if (ReadAllLines(setupPath, setup, error)) {
        ReadAllLines(setup2Path, setup2, error);
        if (CListFile::Write(setupPath, MergeSetupLists(setup, setup2, installed)))
            std::filesystem::remove(setup2Path, ignored);
    } else if (!error.empty()) {
        Warn(services, error);
    }
    std::filesystem::remove(archivePath, ignored);
    services.notifier.Show(Format(kInstalled, place.product),
                           wedm::kMbOk | wedm::kMbIconInformation | wedm::kMbTopmost);
    return true;
}

bool RunUninstallSequence(const RunPlace& place, RunServices& services) {
    const std::filesystem::path record = place.installerFolder / kSetupList;
    if (place.folders.systemWide && !RecordTrusted(record)) {
        Warn(services, std::u16string(kRecordNotTrusted));
        return false;
    }
    ParsedList list;
    if (!ReadList(record, ListPurpose::Uninstall, place, list, services))
        return false;
    services.view.SetRange(static_cast<int>(list.folders.size() + list.regItems.size() +
                                            list.links.size() + list.files.size()));
    services.view.SetPosition(1);
    RunList(list.runFirst, place.folders, services);
    DeleteFiles(list.files, place, services);
    services.view.SetStatus(std::u16string(kStatusDeletingKeys));
    RunRegItems(list.regItems, services);
    services.view.SetStatus(std::u16string(kStatusDeletingLinks));
    RunLogLines log;
    for (const CLinkItem& link : list.links) {
        DeleteLink(link, place.folders, log);
        FlushLog(log, services.view);
        Advance(services);
    }
    RemoveFolders(list.folders, place, services);
    services.notifier.Show(Format(kUninstalled, place.product),
                           wedm::kMbOk | wedm::kMbIconInformation | wedm::kMbTopmost);
    RemoveInstallRecord(place);
    return true;
}

std::vector<std::u16string> MergeSetupLists(const std::vector<std::u16string>& setup,
                                            const std::vector<std::u16string>& setup2,
                                            const std::vector<std::u16string>& installed) {
    std::vector<std::u16string> out;
    size_t cursor = 0;
    for (const std::u16string& line : setup) {
        if (line.find(u"PlugDat.bin") != std::u16string::npos) {
            out.insert(out.end(), installed.begin(), installed.end());
            continue;
        }
        if (cursor < setup2.size() && line == setup2[cursor]) {
            do {
                out.push_back(setup2[cursor++]);
            } while (cursor < setup2.size() &&
                     !(setup2[cursor].starts_with(u"[") && setup2[cursor] != line));
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace harnel
