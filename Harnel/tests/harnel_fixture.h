/*
 * Sets up a scratch home for the installer tests and fills it. FreshFolder empties a folder,
 * FoldersIn maps every macro folder inside it, and MakeDistribution writes a list, payload files
 * and an installer program into dist. Harness holds a scripted notifier, an INI profile space
 * under the folders' profiles path, a recording view and a recording starter. Services passes
 * these four members to each run, and tests read what was recorded straight off them afterwards.
 * The file helpers then read back bytes, modes and folder contents, and RunCommand runs
 * desktop-file-validate on the entries a run generates.
 */
#pragma once
// What the installer's tests share: a scratch home with the folders the macros stand for,
// a recording dialog view, a program starter that only records, and small file helpers.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Harnel/ini_profile_space.h"
#include "Harnel/list_file.h"
#include "Harnel/run_services.h"
#include "Harnel/sequences.h"
#include "platform/testing/scripted_notifier.h"

extern "C" char** environ;

namespace harnel::testing {

namespace fs = std::filesystem;

// An empty folder of that name under the test's home.
inline fs::path FreshFolder(const std::string& name) {
    // Falls back to /tmp when HOME is unset, giving <home>/harnel/<name>. remove_all first wipes
    // anything an earlier run left there, so each test starts from an empty folder.
    const char* home = std::getenv("HOME");
    const fs::path folder = fs::path(home != nullptr ? home : "/tmp") / "harnel" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The macro folders of a user (or, with systemWide, of root) inside one scratch folder.
inline SystemFolders FoldersIn(const fs::path& root, bool systemWide) {
    SystemFolders folders;
    // Every macro folder lies under root: root /x gives programFiles /x/opt and menu
    // /x/share/applications. Contents checks on root can therefore see anything a run writes.
    folders.programFiles = (root / "opt").u16string();
    folders.menu = (root / "share/applications").u16string();
    folders.menuMerged = (root / "config/menus/applications-merged").u16string();
    folders.menuDirectories = (root / "share/desktop-directories").u16string();
    folders.documents = (root / "Documents").u16string();
    folders.desktop = (root / "Desktop").u16string();
    folders.profiles = (root / "profiles").u16string();
    folders.systemWide = systemWide;
    // The default install folder is <programFiles>/JQ. Callers that want the list or an earlier
    // record to choose it clear this field before reading the list head.
    folders.installFolder = folders.programFiles + u"/JQ";
    return folders;
}

// Keeps every status, log line, range and position a run reports so tests can assert on them;
// Position returns the last value passed to SetPosition.
class RecordingView : public RunView {
  public:
    void SetStatus(const std::u16string& text) override { statuses.push_back(text); }
    void AddLine(const std::u16string& line) override { lines.push_back(line); }
    void SetRange(int maximum) override { range = maximum; }
    void SetPosition(int value) override { position = value; }
    int Position() const override { return position; }
    void Finished() override { finished = true; }
    // Prefix match over every logged line, so a test need not repeat the path that follows a
    // message.
    bool HasLineStarting(std::u16string_view start) const {
        for (const std::u16string& line : lines) {
            if (line.starts_with(start))
                return true;
        }
        return false;
    }

    std::vector<std::u16string> statuses;
    std::vector<std::u16string> lines;
    int range = 0;
    int position = 0;
    bool finished = false;
};

class RecordingStarter : public ProgramStarter {
  public:
    // Records the program, ignores the arguments and always reports success, so no product program
    // actually runs during a test.
    bool Start(const std::u16string& program, const std::u16string&) override {
        started.push_back(program);
        return true;
    }
    std::vector<std::u16string> started;
};

// Everything a run needs, over the scratch folders.
struct Harness {
    // Only the profiles path of folders is used; the INI files are read and written below it.
    explicit Harness(const SystemFolders& folders) : profiles(folders.profiles) {}
    RunServices Services() { return {notifier, profiles, starter, view}; }

    wedm::ScriptedNotifier notifier;
    IniProfileSpace profiles;
    RecordingStarter starter;
    RecordingView view;
};

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    // Creates missing parent folders first, so one call can write a deep path such as
    // dist/FILES/Grand/bill.txt.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary; a missing file gives an empty string instead of an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteList(const fs::path& path, const std::vector<std::u16string>& lines) {
    fs::create_directories(path.parent_path());
    CListFile::Write(path, lines);
}

inline unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    // lstat rather than stat, so a symlink reports its own mode, not its target's. Only the
    // permission, setuid, setgid and sticky bits are kept (0100755 becomes 0755), and 0 means the
    // path could not be read.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every path below a folder, for "nothing left" and "nothing outside" checks.
inline std::vector<fs::path> Contents(const fs::path& folder) {
    std::vector<fs::path> out;
    // A missing folder counts as empty instead of letting the iterator throw.
    if (!fs::exists(folder))
        return out;
    // Paths come back relative to folder, so tests compare against short lists like {"victim"}.
    // The iterator does not descend through directory symlinks, and its order is unspecified, so
    // tests sort when several entries are expected.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        out.push_back(entry.path().lexically_relative(folder));
    return out;
}

inline bool ShownStarting(const wedm::ScriptedNotifier& notifier, std::u16string_view start) {
    // Looks at every message the notifier showed, not only the last one.
    for (const auto& [text, type] : notifier.shown) {
        if (text.starts_with(start))
            return true;
    }
    return false;
}

// Runs a program with its arguments (no shell) and gives its exit status, -1 when it cannot run.
inline int RunCommand(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The p variant searches PATH for argv[0], and environ passes on this process's environment.
    // If the spawn fails, -1 is returned before any wait.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its code; death by a signal also gives -1, the same value as failing to
    // start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int ValidateDesktopFile(const fs::path& file) {
    // A test expecting 0 therefore also fails when the tool cannot be started.
    return RunCommand({"desktop-file-validate", file.string()});
}

// A list that uses every kind of item the install and the uninstall carry out.
inline std::vector<std::u16string> SampleSetupList() {
    // Covers files with a subfolder, both record copies under $#$, items with HKEY 1, 2 and 3, two
    // links (one with a non-ASCII name and a percent sign), run-last and run-first programs, UNREG
    // and UNDIR. The tests below check these exact entries.
    return {
        u"[APPNAME]",
        u"JQ|4",
        u"[INSTPATH]",
        u"$P$\\JQ",
        u"[APPEXE]",
        u"JQ",
        u"[FILES]",
        u"$$$\\FILES\\JQ",
        u"$$$\\FILES\\jq.png",
        u"$$$\\FILES\\Grand\\bill.txt",
        u"$#$\\Setup.LST",
        u"$#$\\Uninstall.exe",
        u"###",
        u"[REGITEM]",
        u"HKEY=2",
        u"KEYNAME=Software\\trevan\\JQ\\Settings",
        u"VALNAME=Capture",
        u"VALDATA=31|D",
        u"###",
        u"[REGITEM]",
        u"HKEY=3",
        u"KEYNAME=SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\JQ",
        u"VALNAME=UninstallString",
        u"VALDATA=$#$\\Uninstall.exe",
        u"###",
        u"[REGITEM]",
        u"HKEY=1",
        u"KEYNAME=.jq",
        u"VALNAME=",
        u"VALDATA=JQ.Drawing",
        u"###",
        u"[FILELINK]",
        u"SRC=$$$\\JQ",
        u"DES=$M$\\线切割 JQ.lnk",
        u"WORKDIR=$$$",
        u"ICON=$$$\\jq.png",
        u"EXPLAIN=线切割编程 100%",
        u"###",
        u"[FILELINK]",
        u"SRC=$$$\\JQ",
        u"DES=$D$\\JQ.lnk",
        u"WORKDIR=$$$",
        u"ICON=$$$\\jq.png",
        u"EXPLAIN=JQ",
        u"###",
        u"[RUNLAST]",
        u"$$$\\JQ",
        u"###",
        u"[UNRUNFIRST]",
        u"$$$\\JQ",
        u"###",
        u"[UNREG]",
        u"2|Software\\trevan\\JQ",
        u"3|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\JQ",
        u"1|.jq",
        u"###",
        u"[UNDIR]",
        u"$$$\\Grand",
        u"###",
    };
}

// A distribution folder: the list, the files and the installer's own program.
inline fs::path MakeDistribution(const fs::path& root, const std::vector<std::u16string>& list,
                                 const std::string& installer =
                                     "\x7F"
                                     "ELF installer") {
    // FILES/JQ is a shell script marked 0755, so its mode can be checked after copying. Harnel
    // holds the installer bytes that the install later copies into the record folder as
    // Uninstall.exe.
    const fs::path dist = root / "dist";
    WriteList(dist / "Setup.LST", list);
    WriteBytes(dist / "FILES/JQ", "#!/bin/sh\nexit 0\n");
    fs::permissions(dist / "FILES/JQ", fs::perms(0755));
    WriteBytes(dist / "FILES/jq.png", "png");
    WriteBytes(dist / "FILES/Grand/bill.txt", "bill");
    WriteBytes(dist / "Harnel", installer);
    fs::permissions(dist / "Harnel", fs::perms(0755));
    return dist;
}

}  // namespace harnel::testing
