/*
 * Carries out the installer's three runs against RunServices, with no widgets of its own: the
 * list-driven install, the unpack of the payload archive and the uninstall. Each run reads a list
 * file into a ParsedList, sets the progress range, then walks the list's parts in an order set by
 * that run, sending status text, handled paths and log lines to the view and warnings to the
 * notifier. File work goes through a SafeTree opened on the install folder, so targets are paths
 * relative to it. The unpack also stages its files in a FileBatch that puts them in place
 * together. Log lines gathered by the helpers are moved to the list box with FlushLog after each
 * step.
 */
#include "Harnel/sequences.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "Harnel/desktop_entry.h"
#include "Harnel/file_batch.h"
#include "Harnel/path_rules.h"
#include "Harnel/payload_archive.h"
#include "Harnel/texts.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

// A file line carrying this marker is kept: the install copies it only when no plain file is at
// its place, and the uninstall never deletes it.
constexpr std::u16string_view kKeepMarker = u" -I";

// Reads a list for one purpose; on an overlong line warns with its name and line number.
bool ParseOpenList(CListFile& file, ListPurpose purpose, const RunPlace& place, ParsedList& list,
                   RunServices& services) {
    // Flushing before the warning puts the parse log in the list box ahead of the message.
    RunLogLines log;
    const bool whole = ParseList(file, purpose, place.folders, list, log);
    FlushLog(log, services.view);
    if (!whole)
        Warn(services, file.Error());
    return whole;
}

// False only when an existing list fails to parse, which stops the caller's run.
bool ReadList(const std::filesystem::path& path, ListPurpose purpose, const RunPlace& place,
              ParsedList& list, RunServices& services) {
    CListFile file;
    if (!file.Open(path))
        return true;  // a missing list leaves every part empty
    return ParseOpenList(file, purpose, place, list, services);
}

// Steps from the view's own stored position, which RunPanel keeps unclamped, so consecutive steps
// keep counting past what the bar can show.
void Advance(RunServices& services) {
    services.view.SetPosition(services.view.Position() + 1);
}

void RunRegItems(const std::vector<CRegItem>& items, RunServices& services) {
    RunLogLines log;
    for (const CRegItem& item : items) {
        // A zero result warns but does not stop the loop, so the remaining items still run and
        // each one advances the bar by one.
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
        // A failed link warns and the loop goes on to the next link.
        if (!CreateLink(link, folders, log))
            Warn(services, std::u16string(kLinkFailed));
        FlushLog(log, services.view);
        Advance(services);
    }
}

// Sets keep when the marker appears anywhere and removes every occurrence, e.g. "a.txt -I" gives
// keep true and "a.txt".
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
    // A path outside the install folder gives no relative path and is logged as refused, so
    // callers never act on it.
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
    // Only a regular source file is copied; a missing file, a folder or a device fails before
    // anything is created.
    if (stat(source.c_str(), &from) != 0 || !S_ISREG(from.st_mode) || !reader.Open(source))
        return false;
    SafeTree::Result why = SafeTree::Result::Failed;
    // Any execute bit on the source, e.g. mode 0700, gives 0755; otherwise 0644, so no other
    // source permission bits are carried over.
    const int fd = tree.CreateFile(relative, (from.st_mode & 0111) != 0 ? 0755 : 0644, why);
    if (fd < 0) {
        // Only the not-a-plain-file refusal is logged here; other failures are left to the
        // caller's warning.
        if (why == SafeTree::Result::NotPlain)
            log.push_back(Format(kLogNotPlain, (tree.Root() / relative).u16string()));
        return false;
    }
    bool ok = true;
    char block[65536];
    // The loop ends when Read returns zero or a write is short; a partial write counts as failure
    // and is not retried.
    for (size_t count; ok && (count = reader.Read(block, sizeof block)) > 0;)
        ok = write(fd, block, count) == static_cast<ssize_t>(count);
    // The loop alone cannot tell end of file from a read error, so Failed is checked as well.
    ok = ok && !reader.Failed();
    // UTIME_OMIT leaves the access time untouched while the modification time becomes the
    // source's, to the nanosecond.
    const timespec times[2] = {{0, UTIME_OMIT}, from.st_mtim};
    // The call comes first in the expression so it runs even when the copy already failed.
    ok = futimens(fd, times) == 0 && ok;
    struct stat to {};
    // The copy counts only when fstat on the written descriptor shows the source's size and
    // modification time.
    ok = fstat(fd, &to) == 0 && ok && to.st_size == from.st_size &&
         to.st_mtim.tv_sec == from.st_mtim.tv_sec && to.st_mtim.tv_nsec == from.st_mtim.tv_nsec;
    // close runs in every case, so the descriptor is released even after a failed copy.
    return close(fd) == 0 && ok;
}

void CopyFiles(const std::vector<std::u16string>& lines, const RunPlace& place,
               RunServices& services) {
    SafeTree tree;
    // When the tree does not open, every line still updates the status and list, but each copy is
    // reported as failed.
    const bool open = tree.Open(place.folders.installFolder, true);
    // k grows only for lines that reach the copy attempt; refused lines and kept files skip the
    // position update.
    int k = 1;
    RunLogLines log;
    for (const std::u16string& raw : lines) {
        bool keep = false;
        const std::u16string line = WithoutMarker(raw, keep);
        const std::optional<std::filesystem::path> relative =
            FileLineTarget(line, place.folders, log);
        // The first four characters are dropped to get the source, and backslashes become slashes,
        // e.g. "$$$\bin\a.so" gives "bin/a.so"; a line of four or fewer characters has no source.
        std::u16string sourceText = line.size() > 4 ? line.substr(4) : std::u16string();
        for (char16_t& c : sourceText)
            c = c == u'\\' ? u'/' : c;
        // Without a clean relative source, the copy below has no source unless the line names the
        // installer itself.
        const std::optional<std::filesystem::path> sourceRelative = CleanRelative(sourceText);
        services.view.SetStatus(Format(kStatusCopying, sourceText));
        FlushLog(log, services.view);
        if (!relative)
            continue;  // a line that names no place below the install folder copies nothing
        services.view.AddLine((tree.Root() / *relative).u16string());
        // An existing plain file under a kept line stays as it is; it is listed but neither copied
        // nor counted on the bar.
        if (keep && tree.ExistsPlain(*relative))
            continue;
        // A source naming the installer copies the installer program itself; any other source is
        // taken below the installer folder.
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
    // Both the record and its folder must be owned by root, have no group or other write bit (mode
    // & 022) and not be symbolic links; lstat checks a link itself. E.g. mode 0664 fails on its
    // 020 bit.
    for (const std::filesystem::path& path : {record.parent_path(), record}) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || st.st_uid != 0 || (st.st_mode & 022) != 0 ||
            S_ISLNK(st.st_mode))
            return false;
    }
    return true;
}

// What an uninstall could not remove.
using Leftovers = std::vector<std::u16string>;

// A file or folder already missing counts as removed, so it is not reported as left.
bool Gone(SafeTree::Result result) {
    return result == SafeTree::Result::Ok || result == SafeTree::Result::Missing;
}

void DeleteFiles(const std::vector<std::u16string>& lines, const RunPlace& place,
                 RunServices& services, Leftovers& left) {
    SafeTree tree;
    const bool open = tree.Open(place.folders.installFolder, false);
    int k = 1;
    RunLogLines log;
    for (const std::u16string& line : lines) {
        // A line with the keep marker gets no target, so it is neither listed nor deleted, though
        // it still moves the bar.
        const std::optional<std::filesystem::path> relative =
            line.find(kKeepMarker) == std::u16string::npos
                ? FileLineTarget(line, place.folders, log)
                : std::nullopt;
        // The status shows the line without its first four characters, or nothing for a line that
        // short.
        services.view.SetStatus(
            Format(kStatusDeletingFile, line.size() > 4 ? line.substr(4) : u""));
        if (relative) {
            const std::u16string path = (tree.Root() / *relative).u16string();
            services.view.AddLine(path);
            // When the tree did not open, nothing is removed and nothing is added to the leftovers
            // here.
            if (open && !Gone(tree.RemoveFile(*relative)))
                left.push_back(path);
        }
        FlushLog(log, services.view);
        services.view.SetPosition(k++);
    }
}

void RemoveFolders(const std::vector<std::u16string>& lines, const RunPlace& place,
                   RunServices& services, Leftovers& left) {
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
            // An expanded path outside the install folder is logged as refused and never removed.
            if (!relative)
                log.push_back(Format(kLogRefused, *path));
            else if (open && !Gone(tree.RemoveFolder(*relative)))
                left.push_back(*path);
        }
        FlushLog(log, services.view);
        // Each folder line advances the bar by one, whether or not it named a folder.
        Advance(services);
    }
}

// What Windows leaves to the next restart goes now: the uninstaller, the record and the two
// folders when they are empty. Whatever is still in the install folder then stayed.
void RemoveInstallRecord(const RunPlace& place, Leftovers& left) {
    SafeTree tree;
    // When the tree does not open, nothing here is removed and the install folder is not listed as
    // left.
    if (!tree.Open(place.folders.installFolder, false))
        return;
    // The uninstaller and the record go first so that the Uninstall folder can then be removed
    // when empty.
    tree.RemoveFile(std::filesystem::path("Uninstall") / kUninstaller);
    tree.RemoveFile(std::filesystem::path("Uninstall") / kSetupList);
    tree.RemoveFolder("Uninstall");
    const std::filesystem::path folder(place.folders.installFolder);
    std::error_code error;
    // std::filesystem::remove deletes only an empty folder; success, or a folder that is already
    // gone, ends here with nothing more to report.
    if (std::filesystem::remove(folder, error) || !std::filesystem::exists(folder, error))
        return;
    std::vector<std::u16string> inside;
    // Every file, link and other non-folder entry below is collected, with an error ending the
    // walk early; folders are not listed, since what they hold is.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory(error) || it->is_symlink(error))
            inside.push_back(it->path().u16string());
    }
    // The report is sorted into path order, and paths already in left from earlier steps are not
    // added twice.
    std::sort(inside.begin(), inside.end());
    for (const std::u16string& path : inside) {
        if (std::find(left.begin(), left.end(), path) == left.end())
            left.push_back(path);
    }
    // The surviving install folder itself always comes last.
    left.push_back(folder.u16string());
}

// The uninstall's last word: success, or the list of what stayed.
bool TellUninstalled(const RunPlace& place, const Leftovers& left, RunServices& services) {
    if (left.empty()) {
        services.notifier.Show(Format(kUninstalled, place.product),
                               wedm::kMbOk | wedm::kMbIconInformation | wedm::kMbTopmost);
        return true;
    }
    // At most 20 leftovers are shown: with 25, the list box and the warning name the first 20, and
    // kMoreLeft is formatted with the full count 25.
    constexpr size_t kShown = 20;
    std::u16string lines;
    for (size_t i = 0; i < left.size() && i < kShown; ++i) {
        services.view.AddLine(Format(kLogLeft, left[i]));
        lines += left[i] + u"\n";
    }
    if (left.size() > kShown)
        lines += Format(kMoreLeft, static_cast<int>(left.size()));
    Warn(services, Format(kUninstallIncomplete, place.product, lines));
    return false;
}

// Always false, so callers can return its result directly.
bool BrokenArchive(RunServices& services, const std::u16string& reason) {
    Warn(services, Format(kArchiveBroken, std::u16string_view(u"PlugDat.bin"), reason));
    return false;
}

// Why an archive that is there could not be opened.
std::u16string_view WhyUnreadable(const std::filesystem::path& path) {
    // Used once Open has failed: a failed stat or a readable regular file gives the general
    // reason, a folder or a special file its own, and a file the process may not read the
    // permission reason.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return kUnreadableFailed;
    if (S_ISDIR(st.st_mode))
        return kUnreadableFolder;
    if (!S_ISREG(st.st_mode))
        return kUnreadableNotFile;
    return access(path.c_str(), R_OK) != 0 ? kUnreadableNoPermission : kUnreadableFailed;
}

bool RefuseEntry(RunServices& services, size_t index, const PayloadEntry& entry,
                 const std::u16string& why) {
    // Entries are numbered from 1 counting the list at index 0, so the entry at index 3 is
    // reported as number 4.
    Warn(services, Format(kEntryRefused, std::u16string_view(u"PlugDat.bin"),
                          static_cast<int>(index + 1), entry.name, why));
    return false;
}

// The install record and the installer's own files are the installer's alone.
std::optional<std::u16string> ForbiddenPlace(const std::filesystem::path& relative,
                                             const RunPlace& place) {
    const std::filesystem::path root(place.folders.installFolder);
    // The first component is compared in upper case, so both "uninstall/x" and "Uninstall/x" are
    // refused as the record folder.
    if (UpperAscii(relative.begin()->u16string()) == u"UNINSTALL")
        return Format(kEntryRecordFolder, (root / *relative.begin()).u16string());
    // Only a target lying directly in the installer folder, after normalizing, is checked against
    // the installer's file names; anywhere else is allowed.
    const std::filesystem::path target = (root / relative).lexically_normal();
    if (target.parent_path() != place.installerFolder.lexically_normal())
        return std::nullopt;
    const std::u16string name = UpperAscii(target.filename().u16string());
    for (const std::filesystem::path& own :
         {std::filesystem::path(kSetupList), std::filesystem::path(kPayloadList),
          std::filesystem::path(kPayloadArchive), place.installerProgram.filename()}) {
        // Names compare in ASCII upper case, e.g. "setup.lst" matches "Setup.LST".
        if (name == UpperAscii(own.u16string()))
            return Format(kEntryInstallerFile, target.u16string());
    }
    return std::nullopt;
}

std::optional<std::u16string> Obstacle(SafeTree& tree, const std::filesystem::path& relative) {
    // The message names the place CheckPlace reports, joined to the root, rather than the entry's
    // own path.
    const SafeTree::Check check = tree.CheckPlace(relative);
    const std::u16string where = (tree.Root() / check.where).u16string();
    switch (check.obstacle) {
        case SafeTree::Obstacle::None:
            return std::nullopt;
        case SafeTree::Obstacle::Link:
            return Format(kEntryLink, where);
        case SafeTree::Obstacle::NotFolder:
            return Format(kEntryNotFolder, where);
        case SafeTree::Obstacle::Folder:
            return Format(kEntryFolder, where);
        case SafeTree::Obstacle::NotFile:
            return Format(kEntryNotFile, where);
    }
    return std::nullopt;
}

// Writes the entries after the first beside their places in the install folder, in archive
// order, once every place has been found free; nothing is in place before the batch commits.
bool StageFiles(wedm::FileReader& archive, const std::vector<PayloadEntry>& entries,
                const RunPlace& place, SafeTree& tree, FileBatch& batch,
                std::vector<std::u16string>& installed, RunServices& services) {
    // Every ancestor folder of every entry is gathered first, so an entry whose path is also
    // another entry's folder, such as "a" beside "a/b.txt", is refused.
    std::set<std::filesystem::path> folders;
    for (size_t i = 1; i < entries.size(); ++i) {
        for (std::filesystem::path up = entries[i].relative.parent_path(); !up.empty();
             up = up.parent_path())
            folders.insert(up);
    }
    // All entries are checked before any is written, so a refusal leaves the batch empty. The
    // checks go: forbidden place, then file-and-folder clash, then obstacle on disk.
    for (size_t i = 1; i < entries.size(); ++i) {
        std::optional<std::u16string> why = ForbiddenPlace(entries[i].relative, place);
        if (!why && folders.count(entries[i].relative) != 0)
            why = Format(kEntryFileAndFolder, (tree.Root() / entries[i].relative).u16string());
        if (!why)
            why = Obstacle(tree, entries[i].relative);
        if (why)
            return RefuseEntry(services, i, entries[i], *why);
    }
    for (size_t i = 1; i < entries.size(); ++i) {
        const PayloadEntry& entry = entries[i];
        const std::filesystem::path output = tree.Root() / entry.relative;
        services.view.SetStatus(Format(kStatusUnpacking, entry.name));
        services.view.AddLine(output.u16string());
        // Only the first bytes, up to four, are read to choose the mode, e.g. data from offset 500
        // to 600 reads 500 to 504, while a 2-byte entry reads both bytes.
        PayloadEntry head = entry;
        head.dataEnd = std::min(entry.dataEnd, entry.dataStart + 4);
        std::string start;
        const bool written = ReadEntryData(archive, head, start) &&
                             batch.Stage(entry.relative, ModeForContents(start), [&](int fd) {
                                 return CopyEntryData(archive, entry, fd) &&
                                        SetWriteTime(fd, SecondsOfTimeHigh(entry.timeHigh));
                             });
        if (!written) {
            // Undo drops everything staged so far before the refusal is reported.
            batch.Undo();
            return RefuseEntry(services, i, entry,
                               archive.Failed() ? std::u16string(kUnreadableFailed)
                                                : Format(kArchiveWriteFailed, output.u16string()));
        }
        // Each file is recorded as "$$$\" plus its archive name, the form that MergeSetupLists
        // writes into the record.
        installed.push_back(u"$$$\\" + entry.name);
        // The unpack's range is 12: entries move the bar up to 9, and the later steps set 10 and
        // advance from there.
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
        // A line whose expansion fails starts nothing; Start's result is ignored, so a failed
        // start neither warns nor stops the list.
        if (const std::optional<std::u16string> program = ExpandMacros(line, folders, log))
            services.starter.Start(*program, {});
        FlushLog(log, services.view);
    }
}

bool RunInstallSequence(const RunPlace& place, RunServices& services) {
    ParsedList list;
    // A missing list gives an install with every part empty that still returns true.
    if (!ReadList(place.installerFolder / kSetupList, ListPurpose::Install, place, list, services))
        return false;
    // The range counts files, registry items and links; programs run first or last add nothing to
    // it.
    services.view.SetRange(
        static_cast<int>(list.files.size() + list.regItems.size() + list.links.size()));
    services.view.SetPosition(1);
    RunList(list.runFirst, place.folders, services);
    CopyFiles(list.files, place, services);
    services.view.SetStatus(std::u16string(kStatusRegistry));
    RunRegItems(list.regItems, services);
    // The installed program starts with its default window layout.
    RunLogLines log;
    // Its result and log are dropped, so a failure here neither warns nor shows in the list box.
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
    const std::filesystem::path setupPath = place.installerFolder / kSetupList;
    const std::filesystem::path setup2Path = place.installerFolder / kPayloadList;
    std::vector<std::u16string> installed;
    SafeTree tree;
    FileBatch batch(tree);
    // The archive's own list; without an archive one left beside the installer.
    CListFile payloadList;
    bool payloadListOpen = false;
    struct stat st {};
    // lstat only tests that something is at the archive path, even a dangling link; from then on,
    // failing to open it is an error, not a fall back to the loose list.
    if (lstat(archivePath.c_str(), &st) == 0) {
        wedm::FileReader archive;
        if (!archive.Open(archivePath)) {
            Warn(services, Format(kArchiveUnreadable, std::u16string_view(u"PlugDat.bin"),
                                  WhyUnreadable(archivePath)));
            return false;
        }
        std::vector<PayloadEntry> entries;
        std::u16string reason;
        if (!IndexPayload(archive, entries, reason))
            return BrokenArchive(services, reason);
        std::string setup2;
        // Entry 0 is the archive's own list, so an archive with no entries counts as unreadable.
        if (entries.empty() || !ReadEntryData(archive, entries[0], setup2)) {
            Warn(services, Format(kArchiveUnreadable, std::u16string_view(u"PlugDat.bin"),
                                  kUnreadableFailed));
            return false;
        }
        // The first two bytes are dropped before the UTF-16LE text is decoded; an entry shorter
        // than that decodes as empty.
        payloadList.OpenText(wedm::Utf16LeToUtf16(std::string_view(setup2).substr(
                                 std::min<size_t>(2, setup2.size()))),
                             u"Setup2.LST");
        payloadListOpen = true;
        // The install folder is opened only once the archive and its list have been read.
        if (!tree.Open(place.folders.installFolder, true)) {
            Warn(services, Format(kUnpackNotWritten, place.folders.installFolder));
            return false;
        }
        if (!StageFiles(archive, entries, place, tree, batch, installed, services))
            return false;
    }
    // With no archive, the loose list beside the installer is read if it opens; with neither,
    // nothing is unpacked and every part of the list is empty.
    if (!payloadListOpen)
        payloadListOpen = payloadList.Open(setup2Path);
    services.view.SetPosition(10);
    ParsedList list;
    // The list is parsed before Commit, so a malformed list ends the run while the staged files
    // are still out of place.
    if (payloadListOpen && !ParseOpenList(payloadList, ListPurpose::Payload, place, list, services))
        return false;

    std::filesystem::path failed;
    // On failure, failed names the entry that could not be put in place, and the warning shows it
    // below the install folder.
    if (!batch.Commit(failed)) {
        Warn(services, Format(kUnpackNotWritten, (tree.Root() / failed).u16string()));
        return false;
    }
    // The record names what was unpacked, or the files go again.
    std::vector<std::u16string> setup;
    std::vector<std::u16string> setup2;
    std::u16string error;
    // When Setup.LST cannot be read, the merge is skipped: an empty error gives no warning, and
    // any other is shown while the run goes on.
    if (ReadAllLines(setupPath, setup, error)) {
        // Rewind starts the list again, since ParseOpenList has already read through it.
        payloadList.Rewind();
        for (std::u16string line; payloadList.ReadLine(line);)
            setup2.push_back(line);
        if (!CListFile::Write(setupPath, MergeSetupLists(setup, setup2, installed))) {
            // Undo takes the committed files back out, so the folder is left as it was before the
            // run.
            batch.Undo();
            Warn(services, Format(kRecordNotWritten, setupPath.u16string()));
            return false;
        }
    } else if (!error.empty()) {
        Warn(services, error);
    }
    // Finish comes only after the record is written, which lets the Undo above still reverse the
    // commit.
    batch.Finish();
    services.view.SetStatus(std::u16string(kStatusLinks));
    CreateLinks(list.links, place.folders, services);
    services.view.SetStatus(std::u16string(kStatusRegistry));
    RunRegItems(list.regItems, services);

    std::error_code ignored;
    // The archive and the loose list are removed only after success, and errors removing them are
    // ignored.
    std::filesystem::remove(setup2Path, ignored);
    std::filesystem::remove(archivePath, ignored);
    services.view.Finished();
    services.notifier.Show(Format(kInstalled, place.product),
                           wedm::kMbOk | wedm::kMbIconInformation | wedm::kMbTopmost);
    return true;
}

bool RunUninstallSequence(const RunPlace& place, RunServices& services) {
    const std::filesystem::path record = place.installerFolder / kSetupList;
    // The ownership check applies only to a system-wide install and comes before the record is
    // read.
    if (place.folders.systemWide && !RecordTrusted(record)) {
        Warn(services, std::u16string(kRecordNotTrusted));
        return false;
    }
    ParsedList list;
    if (!ReadList(record, ListPurpose::Uninstall, place, list, services))
        return false;
    // The range counts folders, registry items, links and files; programs run first add nothing to
    // it.
    services.view.SetRange(static_cast<int>(list.folders.size() + list.regItems.size() +
                                            list.links.size() + list.files.size()));
    services.view.SetPosition(1);
    RunList(list.runFirst, place.folders, services);
    Leftovers left;
    DeleteFiles(list.files, place, services, left);
    services.view.SetStatus(std::u16string(kStatusDeletingKeys));
    RunRegItems(list.regItems, services);
    services.view.SetStatus(std::u16string(kStatusDeletingLinks));
    RunLogLines log;
    for (const CLinkItem& link : list.links) {
        // A non-empty path returned for a link is added to the leftovers.
        const std::filesystem::path stayed = DeleteLink(link, place.folders, log);
        if (!stayed.empty())
            left.push_back(stayed.u16string());
        FlushLog(log, services.view);
        Advance(services);
    }
    RemoveFolders(list.folders, place, services, left);
    // The record goes only after everything else, and whatever it still finds in the install
    // folder joins the leftovers.
    RemoveInstallRecord(place, left);
    return TellUninstalled(place, left, services);
}

std::vector<std::u16string> MergeSetupLists(const std::vector<std::u16string>& setup,
                                            const std::vector<std::u16string>& setup2,
                                            const std::vector<std::u16string>& installed) {
    std::vector<std::u16string> out;
    size_t cursor = 0;
    for (const std::u16string& line : setup) {
        // Any line mentioning the archive is replaced by the installed entries, e.g. two unpacked
        // files give "$$$\a.so" and "$$$\b.so" in its place.
        if (line.find(u"PlugDat.bin") != std::u16string::npos) {
            out.insert(out.end(), installed.begin(), installed.end());
            continue;
        }
        // setup2 is read in order from cursor. When a Setup.LST line equals setup2's next unread
        // line, that line and what follows it are written until a header other than the matched
        // line, then the Setup.LST line itself. E.g. setup ["[A]","x"] with setup2
        // ["[A]","y","[B]"] gives ["[A]","y","[A]","x"].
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
