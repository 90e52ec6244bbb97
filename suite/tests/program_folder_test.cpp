// The program folder as it ships: it holds every program and library the programs start or load
// by name and the data files they read; each program and library looks for the suite's
// libraries in its own folder only, so a copy of the folder elsewhere starts every program on
// the copy's own libraries.

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "JQ/workspace/engine/commands/code_handoff_command.h"
#include "JQ/workspace/engine/commands/special_curve_commands.h"
#include "platform/qt/testing/window_pictures.h"
#include "wedm/code_handoff.h"
#include "wedm/dorvel.h"
#include "wedm/fee_handoff.h"
#include "wedm/pikmor.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path BinFolder() {
    const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
    return bin != nullptr ? fs::path(bin) : fs::path();
}

std::string Utf8(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text)).toStdString();
}

struct Program {
    std::string name;
    std::vector<std::string> arguments;  // what makes it show a window
};

// The programs of the suite, by the names they are started with.
std::vector<Program> Programs() {
    return {{"JQ", {}},
            {Utf8(jq::kLinkProgram),
             {Utf8(wedm::handoff::MakeParameter(wedm::handoff::Source::kNone, ""))}},
            {Utf8(wedm::fee::kFeeProgram), {Utf8(wedm::fee::kBrowseParameter)}},
            {"Dresk", {}},
            {"Harnel", {}}};
}

// The libraries the programs load at run time by name.
std::vector<std::string> LoadedLibraries() {
    return {std::string(jq::kCurvesLibrary), std::string(jq::kChainLibrary), wedm::kPikmorLibrary,
            wedm::kDorvelLibrary};
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the dynamic section of a 64-bit ELF file names.
struct Dynamic {
    bool elf = false;
    std::vector<std::string> needed;
    std::vector<std::string> runpath;
    std::vector<std::string> rpath;
};

bool ReadAt(int fd, void* to, size_t size, uint64_t offset) {
    return pread(fd, to, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

Dynamic ReadDynamic(const fs::path& file) {
    Dynamic out;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    Elf64_Ehdr head{};
    if (ReadAt(fd, &head, sizeof(head), 0) && std::memcmp(head.e_ident, ELFMAG, SELFMAG) == 0 &&
        head.e_ident[EI_CLASS] == ELFCLASS64 && head.e_shentsize == sizeof(Elf64_Shdr)) {
        out.elf = true;
        std::vector<Elf64_Shdr> sections(head.e_shnum);
        if (!ReadAt(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), head.e_shoff))
            sections.clear();
        for (const Elf64_Shdr& section : sections) {
            if (section.sh_type != SHT_DYNAMIC || section.sh_link >= sections.size())
                continue;
            const Elf64_Shdr& strings = sections[section.sh_link];
            std::string table(strings.sh_size, '\0');
            std::vector<Elf64_Dyn> entries(section.sh_size / sizeof(Elf64_Dyn));
            if (!ReadAt(fd, table.data(), table.size(), strings.sh_offset) ||
                !ReadAt(fd, entries.data(), entries.size() * sizeof(Elf64_Dyn), section.sh_offset))
                continue;
            for (const Elf64_Dyn& entry : entries) {
                if (entry.d_un.d_val >= table.size())
                    continue;
                const std::string text = table.c_str() + entry.d_un.d_val;
                if (entry.d_tag == DT_NEEDED)
                    out.needed.push_back(text);
                else if (entry.d_tag == DT_RUNPATH)
                    out.runpath.push_back(text);
                else if (entry.d_tag == DT_RPATH)
                    out.rpath.push_back(text);
            }
        }
    }
    close(fd);
    return out;
}

// The names of the regular files directly in a folder.
std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    }
    return names;
}

std::vector<fs::path> ElfFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const std::string& name : FileNames(folder)) {
        if (ReadDynamic(folder / name).elf)
            files.push_back(folder / name);
    }
    return files;
}

bool Inside(const fs::path& file, const fs::path& folder) {
    const std::string text = file.lexically_normal().string();
    const std::string root = folder.lexically_normal().string() + "/";
    return text.rfind(root, 0) == 0;
}

TEST(ProgramFolder, HoldsEveryProgramLibraryAndDataFileTheProgramsName) {
    const fs::path bin = BinFolder();
    for (const Program& program : Programs()) {
        struct stat st {};
        EXPECT_TRUE(stat((bin / program.name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                    (st.st_mode & S_IXUSR) != 0)
            << program.name << " is not a program in " << bin;
        EXPECT_TRUE(ReadDynamic(bin / program.name).elf) << program.name;
    }
    for (const std::string& library : LoadedLibraries())
        EXPECT_TRUE(ReadDynamic(bin / library).elf) << library << " is not in " << bin;
    EXPECT_GT(fs::file_size(bin / "info.mdb"), 0u);
    // The fee program's templates, each as its source holds it.
    const fs::path templates = WEDM_TEMPLATES_DIR;
    ASSERT_FALSE(FileNames(templates).empty());
    for (const std::string& name : FileNames(templates)) {
        EXPECT_EQ(ReadAll(bin / "Grand" / name), ReadAll(templates / name))
            << (bin / "Grand" / name);
    }
}

TEST(ProgramFolder, EveryProgramAndLibraryLooksForTheSuitesLibrariesInItsOwnFolderOnly) {
    const fs::path bin = BinFolder();
    const std::set<std::string> names = FileNames(bin);
    const std::vector<fs::path> files = ElfFiles(bin);
    ASSERT_GE(files.size(), Programs().size() + LoadedLibraries().size());
    for (const fs::path& file : files) {
        const Dynamic dynamic = ReadDynamic(file);
        EXPECT_TRUE(dynamic.rpath.empty()) << file << " has an RPATH";
        EXPECT_TRUE(dynamic.runpath.empty() ||
                    dynamic.runpath == std::vector<std::string>{"$ORIGIN"})
            << file << " looks for libraries in " << ::testing::PrintToString(dynamic.runpath);
        for (const std::string& needed : dynamic.needed) {
            if (names.count(needed) != 0) {
                EXPECT_EQ(dynamic.runpath, std::vector<std::string>{"$ORIGIN"})
                    << file << " needs " << needed << " from its folder";
            }
        }
    }
}

// The lines `ldd` gives for a file: the libraries it needs and where each is found.
std::string Ldd(const fs::path& file) {
    const std::string command = "ldd '" + file.string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// The files a running process has mapped, from /proc.
std::set<fs::path> MappedFiles(pid_t pid) {
    std::set<fs::path> files;
    std::istringstream maps(ReadAll("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos)
            files.insert(line.substr(slash));
    }
    return files;
}

// A program of the folder started by itself, with no display: Qt keeps the pictures of its
// windows in the folder it runs in.
class StartedProgram {
  public:
    StartedProgram(const fs::path& file, const std::vector<std::string>& arguments,
                   const fs::path& folder)
        : folder_(folder) {
        fs::create_directories(folder);
        std::vector<std::string> words = {file.string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string variable = *e;
            const std::string name = variable.substr(0, variable.find('='));
            if (name != "QT_QPA_PLATFORM" && name != "QT_DEBUG_BACKINGSTORE" &&
                name != "WEDM_PROGRAM_DIR" && name != "LD_LIBRARY_PATH" && name != "LD_PRELOAD")
                variables.push_back(variable);
        }
        variables.push_back("QT_QPA_PLATFORM=minimal");
        variables.push_back("QT_DEBUG_BACKINGSTORE=1");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        // The child goes into its folder before it runs the program.
        const std::string log = (folder / "log.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, file.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~StartedProgram() { End(); }

    bool Started() const { return pid_ != 0; }

    bool Running() {
        if (pid_ == 0 || ended_)
            return false;
        ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
        return !ended_;
    }

    QImage FirstPicture() {
        return wedm::test::FirstWholePicture(folder_, [this] { return Running(); });
    }

    pid_t Pid() const { return pid_; }

    // Ends the program as a session's end does; its status.
    int End() {
        if (pid_ != 0 && !ended_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, &status_, 0);
            ended_ = true;
        }
        return status_;
    }

    std::string Log() const { return ReadAll(folder_ / "log.txt"); }

  private:
    fs::path folder_;
    pid_t pid_ = 0;
    bool ended_ = false;
    int status_ = 0;
};

// The regular files and folders below from, copied; a file that goes while it is copied (a
// program of another test writing beside itself) is left out.
void CopyFolder(const fs::path& from, const fs::path& to) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / entry.path().lexically_relative(from);
        std::error_code error;
        if (entry.is_directory(error))
            fs::create_directories(target);
        else if (entry.is_regular_file(error))
            fs::copy_file(entry.path(), target, error);
    }
}

TEST(ProgramFolder, ACopyElsewhereStartsEveryProgramOnItsOwnLibraries) {
    const fs::path bin = BinFolder();
    fs::path copy = fs::temp_directory_path() / "copied programs" / "JQ";
    fs::remove_all(copy.parent_path());
    fs::create_directories(copy);
    CopyFolder(bin, copy);
    // As the system names the files a process has mapped.
    copy = fs::canonical(copy);
    const std::set<std::string> names = FileNames(copy);

    // Every library each program and library of the copy needs is found, those of the suite in
    // the copy.
    for (const fs::path& file : ElfFiles(copy)) {
        std::istringstream lines(Ldd(file));
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.find("not found"), std::string::npos) << file << ": " << line;
            const size_t arrow = line.find(" => ");
            if (arrow == std::string::npos)
                continue;
            const std::string name = line.substr(0, arrow).substr(line.find_first_not_of(" \t"));
            const std::string found = line.substr(arrow + 4, line.rfind(" (") - arrow - 4);
            if (names.count(name) != 0) {
                EXPECT_TRUE(Inside(found, copy)) << file << " finds " << name << " at " << found;
            }
        }
    }

    // Each program started from the copy shows its window with the copy's libraries and Qt's
    // Chinese texts loaded.
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.name);
        StartedProgram started(copy / program.name, program.arguments,
                               fs::temp_directory_path() / "runs" / program.name);
        ASSERT_TRUE(started.Started());
        const QImage picture = started.FirstPicture();
        ASSERT_FALSE(picture.isNull()) << "no window shown; its output:\n" << started.Log();
        EXPECT_GT(picture.width(), 100);
        EXPECT_GT(picture.height(), 50);
        const std::set<fs::path> mapped = MappedFiles(started.Pid());
        EXPECT_TRUE(mapped.count(copy / program.name) != 0);
        for (const fs::path& file : mapped) {
            if (names.count(file.filename().string()) != 0) {
                EXPECT_TRUE(Inside(file, copy)) << "loaded " << file;
            }
        }
        // Qt's own texts of its dialogs and edits are Chinese in every program.
        EXPECT_TRUE(std::any_of(mapped.begin(), mapped.end(), [](const fs::path& file) {
            return file.filename() == "qtbase_zh_CN.qm";
        })) << "Qt's Chinese catalogue not loaded";
        for (const std::string& needed : ReadDynamic(copy / program.name).needed) {
            if (names.count(needed) != 0) {
                EXPECT_TRUE(mapped.count(copy / needed) != 0) << "did not load " << needed;
            }
        }
        const int status = started.End();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
            << "ended by itself; its output:\n"
            << started.Log();
    }
}

}  // namespace
