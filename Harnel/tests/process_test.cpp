// The installer as its own process on a virtual X display, driven by the keys a user presses:
// the windows it shows are found, focused and typed into as a user does.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "Harnel/registry_items.h"
#include "harnel_fixture.h"
#include "platform/testing/display_process.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

namespace fs = std::filesystem;
using namespace harnel::testing;
using Clock = std::chrono::steady_clock;
using wedm::DisplayWindows;
using wedm::OnPath;
using wedm::Pointers;
using wedm::VirtualDisplay;

fs::path BinFolder() {
    const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
    return bin != nullptr ? fs::path(bin) : fs::path();
}

// The installer started from its distribution folder, as its user; as root the run takes the
// unprivileged user "nobody", since root installs for every user into the system's folders.
class InstallerProcess {
  public:
    InstallerProcess(const fs::path& program, const std::vector<std::string>& env, uid_t uid,
                     gid_t gid)
        : InstallerProcess({program.string()}, program.parent_path(), env, uid, gid) {}
    // Any program (a full path in args[0]) with its arguments, started in that folder.
    InstallerProcess(std::vector<std::string> args, const fs::path& in,
                     const std::vector<std::string>& env, uid_t uid, gid_t gid) {
        std::vector<char*> argv = Pointers(args);
        std::vector<std::string> envCopy = env;
        std::vector<char*> envp = Pointers(envCopy);
        const std::string folder = in.string();
        const bool drop = geteuid() == 0;
        pid_ = fork();
        if (pid_ == 0) {
            // A group of its own: all it starts ends with it.
            setpgid(0, 0);
            if (drop && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                _exit(126);
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~InstallerProcess() {
        if (pid_ > 0)
            kill(-pid_, SIGKILL);
        if (Running())
            waitpid(pid_, nullptr, 0);
    }
    bool Running() {
        if (pid_ <= 0 || exited_)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return true;
        exited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    // Waits for the end; the exit code, or -1 when it did not end (or ended by a signal).
    int WaitForExit(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Running() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return exited_ ? exitCode_ : -1;
    }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
};

// One run of the installer on its own display, in a home of its own.
class InstallerRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("Xvfb"))
            GTEST_SKIP() << "no Xvfb";
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            uid_ = nobody != nullptr ? nobody->pw_uid : 65534;
            gid_ = nobody != nullptr ? nobody->pw_gid : 65534;
            char pattern[] = "/tmp/harnel-process-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            root_ = pattern;
            removeRoot_ = true;
            fs::permissions(root_, fs::perms(0755));
        } else {
            uid_ = getuid();
            gid_ = getgid();
            root_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        }
        // Xvfb keeps its screen there, where the test sees the pages the program shows.
        fs::create_directories(root_ / "screen");
        display_ = std::make_unique<VirtualDisplay>(root_ / "screen");
        if (display_->Name().empty())
            GTEST_SKIP() << "Xvfb did not start";
        windows_ = std::make_unique<DisplayWindows>(display_->Name());
        ASSERT_TRUE(windows_->Connected());
        home_ = root_ / "home";
        dist_ = root_ / "dist";
        MakeDistribution();
        // A stand-in for the desktop's opener, which marks what it was asked to open.
        WriteBytes(root_ / "bin/xdg-open", "#!/bin/sh\necho \"help $1\" >> \"$HOME/started\"\n");
        fs::permissions(root_ / "bin/xdg-open", fs::perms(0755));
        for (const fs::path& folder : {home_ / ".local/share", home_ / ".config", home_ / "run"})
            fs::create_directories(folder);
        fs::permissions(home_ / "run", fs::perms(0700));
        if (geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(root_))
                ASSERT_EQ(lchown(entry.path().c_str(), uid_, gid_), 0);
        }
        const char* path = std::getenv("PATH");
        env_ = wedm::DisplayEnvironment(
            display_->Name(),
            {{"HOME", home_.string()},
             {"XDG_CONFIG_HOME", (home_ / ".config").string()},
             {"XDG_DATA_HOME", (home_ / ".local/share").string()},
             {"XDG_CACHE_HOME", (home_ / ".cache").string()},
             {"XDG_RUNTIME_DIR", (home_ / "run").string()},
             {"TMPDIR", home_.string()},
             {"PATH", (root_ / "bin").string() + ":" + (path ? path : "/usr/bin")}});
    }
    void TearDown() override {
        installer_.reset();
        // Nothing the programs started outlives the test, a bus of their own neither.
        if (!home_.empty()) {
            EXPECT_EQ(wedm::LeftRunning("HOME=" + home_.string()), std::vector<pid_t>{});
        }
        windows_.reset();
        display_.reset();
        if (removeRoot_) {
            std::error_code ignored;
            fs::remove_all(root_, ignored);
        }
    }

    // The list of the distribution: the program, its help, the record and two menu entries.
    static std::vector<std::u16string> DistributionList() {
        return {u"[APPNAME]",
                u"JQ",
                u"[INSTPATH]",
                u"$P$\\JQ",
                u"[APPEXE]",
                u"JQ",
                u"[HELPFILE]",
                u"说明.txt",
                u"[PROFILE]",
                u"线切割编程系统。",
                u"[FILES]",
                u"$$$\\FILES\\JQ",
                u"$$$\\FILES\\说明.txt",
                u"$#$\\Setup.LST",
                u"$#$\\Uninstall.exe",
                u"###",
                u"[FILELINK]",
                u"SRC=$$$\\JQ",
                u"DES=$M$\\线切割\\锥度计算.lnk",
                u"WORKDIR=$$$",
                u"###",
                u"[FILELINK]",
                u"SRC=$$$\\说明.txt",
                u"DES=$M$\\线切割\\说明.lnk",
                u"###"};
    }

    void MakeDistribution() {
        WriteList(dist_ / "Setup.LST", DistributionList());
        WriteList(dist_ / "License.txt", {u"许可证协议正文"});
        // The installed program marks each start.
        WriteBytes(dist_ / "FILES/JQ", "#!/bin/sh\necho program >> \"$HOME/started\"\n");
        fs::permissions(dist_ / "FILES/JQ", fs::perms(0755));
        WriteBytes(dist_ / "FILES/说明.txt", "说明");
        fs::copy_file(BinFolder() / "Harnel", dist_ / "Harnel");
        fs::permissions(dist_ / "Harnel", fs::perms(0755));
    }

    void Start(const fs::path& program = {}) {
        installer_ = std::make_unique<InstallerProcess>(
            program.empty() ? dist_ / "Harnel" : program, env_, uid_, gid_);
    }

    // The installer's windows that are on the screen, bottom to top.
    std::vector<std::string> VisibleWindows() { return windows_->WithClass(windowClass_); }
    std::string Name(const std::string& window) { return windows_->Name(window); }

    // Waits until the windows on the screen are such that want accepts them; them, or empty
    // when they were not by the limit or the program ended.
    std::vector<std::string> WaitForWindows(
        const std::function<bool(const std::vector<std::string>&)>& want) {
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < end && installer_->Running()) {
            const std::vector<std::string> shown = VisibleWindows();
            if (want(shown))
                return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }
    // Waits until exactly one window is on the screen and want accepts it; its id, or empty.
    std::string WaitForWindow(const std::function<bool(const std::string&)>& want) {
        const std::vector<std::string> shown = WaitForWindows(
            [&](const std::vector<std::string>& all) { return all.size() == 1 && want(all[0]); });
        return shown.empty() ? std::string() : shown[0];
    }

    // A key typed on the window once the program has dealt with all that came before, so
    // that the window is there to take it; whether it went.
    bool Press(const std::string& window, const std::string& keys) {
        return windows_->Answers(window) && windows_->Press(window, keys);
    }

    // What the dialog shows above its buttons, its page, as painted once the program has
    // dealt with all that came before; empty when the window is gone.
    std::vector<std::uint32_t> Page(const std::string& window) {
        if (!windows_->Answers(window))
            return {};
        const std::vector<int> at = windows_->Geometry(window);
        if (at.size() != 4)
            return {};
        return display_->Pixels(at[0], at[1], at[2], std::min(at[3], kPageHeight));
    }
    // The page once two looks in a row see the same.
    std::vector<std::uint32_t> SettledPage(const std::string& window) {
        std::vector<std::uint32_t> page = Page(window);
        for (int look = 0; look < 100; ++look) {
            std::vector<std::uint32_t> again = Page(window);
            if (again == page)
                break;
            page = std::move(again);
        }
        return page;
    }
    // Waits until the dialog shows another page than `before`, painted whole: more has
    // changed on the settled page than a focus frame that moved. False when it did not by the
    // limit.
    bool WaitForNewPage(const std::string& window, const std::vector<std::uint32_t>& before) {
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < end && installer_->Running()) {
            const std::vector<std::uint32_t> now = SettledPage(window);
            if (now.size() == before.size() &&
                std::inner_product(now.begin(), now.end(), before.begin(), std::size_t{0},
                                   std::plus<>(), std::not_equal_to<>()) > kFocusFramePixels)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // With the installer started: waits for its welcome page and opens the wizard from it; the
    // ids of both windows. The welcome page as it showed is kept in welcomePage_.
    void OpenWizard(std::string& welcome, std::string& wizard) {
        welcome = WaitForWindow([](const std::string&) { return true; });
        ASSERT_FALSE(welcome.empty());
        welcomePage_ = SettledPage(welcome);
        ASSERT_TRUE(Press(welcome, "Return"));
        wizard = WaitForWindow([&](const std::string& window) { return window != welcome; });
        ASSERT_FALSE(wizard.empty());
    }

    // With the installer started: the install from its welcome page, the wizard's first
    // button pressed with `accept` on the licence page and with `next` on the folder page,
    // each key once the page it is meant for is up. The welcome dialog comes back as the
    // finish page; its id once the page is made (its button alive), or empty.
    std::string InstallWithKeys(const std::string& accept, const std::string& next) {
        std::string welcome;
        std::string wizard;
        OpenWizard(welcome, wizard);
        if (::testing::Test::HasFatalFailure())
            return {};
        const std::vector<std::uint32_t> licence = SettledPage(wizard);
        EXPECT_TRUE(Press(wizard, accept));
        if (!WaitForNewPage(wizard, licence)) {
            ADD_FAILURE() << "the folder page did not come";
            return {};
        }
        EXPECT_TRUE(Press(wizard, next));
        // The install runs, with no message box, and the wizard goes.
        const std::vector<std::string> shown =
            WaitForWindows([&](const std::vector<std::string>& all) {
                return all == std::vector<std::string>{welcome} ||
                       std::any_of(all.begin(), all.end(),
                                   [&](const std::string& w) { return Name(w) == kBoxName; });
            });
        if (shown != std::vector<std::string>{welcome}) {
            ADD_FAILURE() << (shown.empty() ? "the wizard did not go" : "a message box came");
            return {};
        }
        // The finish page replaces the welcome page's texts once it is made.
        if (!WaitForNewPage(welcome, welcomePage_)) {
            ADD_FAILURE() << "the finish page was not made";
            return {};
        }
        return welcome;
    }

    std::string Started() { return ReadBytes(home_ / "started"); }

    // Answers each message box of the program as it comes on top with its key, once, until
    // the program ends; how many there were.
    int AnswerBoxesUntilTheEnd() {
        std::set<std::string> answered;
        const auto end = Clock::now() + std::chrono::seconds(120);
        while (installer_->Running() && Clock::now() < end) {
            const std::vector<std::string> shown = VisibleWindows();
            if (!shown.empty() && Name(shown.back()) == kBoxName &&
                answered.insert(shown.back()).second) {
                EXPECT_TRUE(Press(shown.back(), "Return"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return static_cast<int>(answered.size());
    }

    // With the uninstaller started: "开始" on its welcome page, then its boxes answered until
    // it ends; how many there were.
    int UninstallWithKeys() {
        const std::string removal = WaitForWindow([](const std::string&) { return true; });
        if (removal.empty()) {
            ADD_FAILURE() << "no uninstall page";
            return -1;
        }
        EXPECT_EQ(Name(removal), "卸载 " + product_);
        EXPECT_TRUE(Press(removal, "Return"));
        return AnswerBoxesUntilTheEnd();
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<DisplayWindows> windows_;
    std::unique_ptr<InstallerProcess> installer_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    fs::path root_;
    fs::path home_;
    fs::path dist_;
    bool removeRoot_ = false;
    std::vector<std::string> env_;
    // The windows' class is the program file's name.
    std::string windowClass_ = "Harnel";
    // The product the distribution installs.
    std::string product_ = "JQ";
    std::vector<std::uint32_t> welcomePage_;

    // The caption of the program's message boxes.
    static constexpr char kBoxName[] = "安装程序";
    // The pages of the installer's dialogs lie above their buttons.
    static constexpr int kPageHeight = 314;
    // More than a focus frame that moves changes on a page: a few hundred pixels, where the
    // finish page changes some thousands.
    static constexpr std::size_t kFocusFramePixels = 2000;
};

TEST_F(InstallerRun, KeysInstallAndTheFinishPageWaitsForItsButton) {
    Start();
    // "我接受(&A)", then "下一步(&N) >>" on the folder page: the install runs. A button's key
    // clicks it a moment later, as a click is shown first, so the second key waits for the
    // folder page.
    const std::string finish = InstallWithKeys("alt+a", "alt+n");
    ASSERT_FALSE(finish.empty());
    EXPECT_EQ(Name(finish), "安装 JQ");
    const fs::path prefix = home_ / ".local/opt/JQ";
    EXPECT_TRUE(fs::exists(prefix / "JQ"));
    EXPECT_TRUE(fs::exists(prefix / "Uninstall/Uninstall.exe"));
    // Once it has dealt with all that came before, the finish page still waits.
    EXPECT_TRUE(windows_->Answers(finish));
    EXPECT_TRUE(installer_->Running());
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{finish});
    EXPECT_EQ(Started(), "");

    // "完成" with "运行JQ" and "阅读帮助主题" checked: the help opens, the program starts and
    // the installer ends.
    ASSERT_TRUE(Press(finish, "Return"));
    EXPECT_EQ(installer_->WaitForExit(std::chrono::seconds(30)), 0);
    const auto started = Clock::now();
    while (Started().find("program") == std::string::npos &&
           Clock::now() - started < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string marks = Started();
    EXPECT_TRUE(marks.starts_with("help file://" + prefix.string() + "/")) << marks;
    EXPECT_TRUE(marks.ends_with("\nprogram\n")) << marks;

    // The menu entries of the sub-menu, the document's opened by the desktop's opener.
    const fs::path menu = home_ / ".local/share/applications/线切割";
    for (const fs::path& entry :
         {menu / "锥度计算.desktop", menu / "说明.desktop",
          home_ / ".local/share/desktop-directories/trevan-线切割.directory"})
        EXPECT_EQ(ValidateDesktopFile(entry), 0) << entry;
    EXPECT_NE(ReadBytes(menu / "说明.desktop").find("Exec=xdg-open \"" + prefix.string()),
              std::string::npos);
    EXPECT_TRUE(fs::exists(home_ / ".config/menus/applications-merged/trevan-线切割-说明.menu"));
}

// Key names are spelled as the lists spell them, matched without regard to letter case; the
// uninstaller deletes the keys its list names with their sub-keys one level down.
TEST_F(InstallerRun, RegistryItemsOfKeysOfEveryLengthAreStoredAndTheUninstallerRemovesThem) {
    std::vector<std::u16string> list = DistributionList();
    // The product's bit, which each welcome adds to "and".
    ASSERT_EQ(list[1], u"JQ");
    list[1] = u"JQ|8";
    for (const auto& [key, name, data] :
         {std::tuple{u"Software\\trevan", u"Suite", u"$$$"},
          std::tuple{u"Software\\trevan\\试装", u"Path", u"$$$"},
          std::tuple{u"Software\\trevan\\试装\\Settings", u"Capture", u"31|D"},
          std::tuple{u"Software\\trevan\\试装\\Tools\\Taper", u"Name", u"锥度"},
          std::tuple{u"SOFTWARE\\TREVAN\\试装\\settings", u"Shown", u"1|D"},
          // The welcome has written "and" (9) under "Software\trevan" before.
          std::tuple{u"SOFTWARE\\TREVAN", u"and", u"6|D"},
          std::tuple{u"SOFTWARE\\Vendor\\Thing", u"Where", u"$$$"},
          std::tuple{u"Software\\trevan\\丙\\Settings", u"Kept", u"0|D"},
          std::tuple{u"Software\\trevan\\丙\\Tree", u"Own", u"1|D"},
          std::tuple{u"Software\\trevan\\丙\\Tree\\Side", u"Own", u"2|D"},
          std::tuple{u"Software\\trevan\\丙\\Tree\\Mid\\Leaf", u"Own", u"3|D"}}) {
        list.insert(list.end(), {u"[REGITEM]", u"HKEY=2", u"KEYNAME=" + std::u16string(key),
                                 u"VALNAME=" + std::u16string(name),
                                 u"VALDATA=" + std::u16string(data), u"###"});
    }
    list.insert(list.end(),
                {u"[UNREG]", u"2|software\\TREVAN\\试装\\TOOLS", u"2|Software\\trevan\\试装",
                 u"2|Software\\vendor\\THING", u"2|Software\\trevan\\丙\\settings",
                 u"2|Software\\trevan\\丙\\Tree", u"###"});
    WriteList(dist_ / "Setup.LST", list);

    Start();
    const std::string finish = InstallWithKeys("alt+a", "alt+n");
    ASSERT_FALSE(finish.empty());
    const fs::path prefix = home_ / ".local/opt/JQ";
    ASSERT_TRUE(fs::exists(prefix / "Uninstall/Uninstall.exe"));

    // Two parts: the installer's profile; three: the top of the product's profile, its
    // general section; more: the product's sections.
    const fs::path profiles = home_ / ".config/trevan";
    IniProfileSpace space(profiles);
    const std::u16string folder = prefix.u16string();
    EXPECT_EQ(ReadRegString(space, u"Software\\trevan", u"Suite").value_or(u"-"), folder);
    EXPECT_EQ(ReadRegString(space, u"Software\\trevan\\试装", u"Path").value_or(u"-"), folder);
    EXPECT_EQ(ReadRegNumber(space, u"Software\\trevan\\试装\\Settings", u"Capture"), 31);
    EXPECT_EQ(ReadRegString(space, u"Software\\trevan\\试装\\Tools\\Taper", u"Name").value_or(u"-"),
              u"锥度");
    const std::string product = ReadBytes(profiles / "试装.ini");
    EXPECT_NE(product.find("[General]\nPath=" + prefix.string() + "\n"), std::string::npos)
        << product;
    // One key whatever the spelling, spelled as first written.
    EXPECT_NE(product.find("[Settings]\nCapture=31\nShown=1\n"), std::string::npos) << product;
    EXPECT_EQ(ReadRegNumber(space, u"software\\trevan\\试装\\SETTINGS", u"Capture"), 31);
    EXPECT_EQ(ReadRegNumber(space, u"Software\\trevan", u"and"), 6);
    EXPECT_EQ(ReadRegString(space, u"software\\vendor\\thing", u"Where").value_or(u"-"), folder);
    const std::string installer = ReadBytes(profiles / "Harnel.ini");
    EXPECT_EQ(installer.find("[SOFTWARE]\nTREVAN"), std::string::npos) << installer;

    // "完成" ends the installer; the program it starts marks it.
    ASSERT_TRUE(Press(finish, "Return"));
    ASSERT_EQ(installer_->WaitForExit(std::chrono::seconds(30)), 0);

    // The uninstaller from the install record, as its own process: "开始", then its report.
    windowClass_ = "Uninstall";
    Start(prefix / "Uninstall/Uninstall.exe");
    EXPECT_EQ(UninstallWithKeys(), 1) << "only the report that the product was removed";
    EXPECT_EQ(installer_->WaitForExit(std::chrono::seconds(30)), 0);
    EXPECT_FALSE(fs::exists(profiles / "试装.ini"));
    EXPECT_FALSE(ReadRegString(space, u"Software\\trevan\\试装", u"Path"));
    EXPECT_EQ(ReadRegString(space, u"Software\\trevan", u"Suite").value_or(u"-"), folder);
    EXPECT_FALSE(ReadRegString(space, u"SOFTWARE\\Vendor\\Thing", u"Where"));
    // The uninstaller's welcome read "and" as the list wrote it and added the product's bit.
    EXPECT_EQ(ReadRegNumber(space, u"SOFTWARE\\TREVAN", u"and"), 14);
    // "Tree" keeps "Mid", which has a sub-key of its own, and so its own values too.
    EXPECT_FALSE(ReadRegString(space, u"Software\\trevan\\丙\\Settings", u"Kept"));
    EXPECT_FALSE(ReadRegString(space, u"Software\\trevan\\丙\\Tree\\Side", u"Own"));
    EXPECT_EQ(ReadRegNumber(space, u"Software\\trevan\\丙\\Tree\\Mid\\Leaf", u"Own"), 3);
    EXPECT_EQ(ReadRegNumber(space, u"Software\\trevan\\丙\\Tree", u"Own"), 1);
}

TEST_F(InstallerRun, BackOnTheLicencePageShowsTheWelcomePageAgain) {
    Start();
    std::string welcome;
    std::string wizard;
    ASSERT_NO_FATAL_FAILURE(OpenWizard(welcome, wizard));

    // "<< 上一步(&P)" on the licence page: the welcome page again, and the program runs on.
    ASSERT_TRUE(Press(wizard, "alt+p"));
    ASSERT_FALSE(
        WaitForWindow([&](const std::string& window) { return window == welcome; }).empty());
    EXPECT_TRUE(windows_->Answers(welcome));
    EXPECT_TRUE(installer_->Running());
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{welcome});

    // Its button opens the wizard again; cancelling that ends the program, nothing installed.
    ASSERT_TRUE(Press(welcome, "Return"));
    const std::string again =
        WaitForWindow([&](const std::string& window) { return window != welcome; });
    ASSERT_FALSE(again.empty());
    ASSERT_TRUE(Press(again, "Escape"));
    EXPECT_EQ(installer_->WaitForExit(std::chrono::seconds(30)), 0);
    EXPECT_FALSE(fs::exists(home_ / ".local/opt/JQ"));
    EXPECT_EQ(Started(), "");
}

// The installer section of the README, followed word for word from a copy of the clone as a new
// user would: every shell block of it run in order (its build commands by a stand-in cmake that
// notes the targets; the programs are this build's), each window that waits for the user
// answered with the key of its default button. The sample is installed, its payload added, and the
// uninstall leaves nothing of either behind.
TEST_F(InstallerRun, TheReadmesInstallerSectionWorksWordForWord) {
    std::ifstream readme(fs::path(WEDM_SOURCE_DIR) / "README.md");
    ASSERT_TRUE(readme.good());
    std::vector<std::string> blocks;
    bool inSection = false;
    bool inBlock = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## "))
            inSection = line == "## Installing with Harnel";
        else if (inSection && !inBlock && line == "```sh")
            inBlock = true, blocks.emplace_back();
        else if (inBlock && line == "```")
            inBlock = false;
        else if (inBlock)
            blocks.back() += line + "\n";
    }
    ASSERT_EQ(blocks.size(), 3u) << "build and install, the payload, the uninstall";

    // The clone: its samples, and the programs where a release build puts them.
    const fs::path clone = root_ / "clone";
    fs::create_directories(clone);
    fs::copy(fs::path(WEDM_SOURCE_DIR) / "samples", clone / "samples", fs::copy_options::recursive);
    fs::create_directories(clone / "build/release/bin");
    for (const char* program : {"Harnel", "harnel_pack", "Dresk"})
        fs::copy_file(BinFolder() / program, clone / "build/release/bin" / program);
    WriteBytes(root_ / "bin/cmake", "#!/bin/sh\necho \"$*\" >> \"$HOME/cmake.log\"\n");
    fs::permissions(root_ / "bin/cmake", fs::perms(0755));
    if (geteuid() == 0) {
        for (const fs::path& path : {clone, root_ / "bin/cmake"})
            ASSERT_EQ(lchown(path.c_str(), uid_, gid_), 0);
        for (const auto& entry : fs::recursive_directory_iterator(clone))
            ASSERT_EQ(lchown(entry.path().c_str(), uid_, gid_), 0);
    }
    const std::vector<fs::path> before = Contents(home_);

    // Runs one block to its end, its windows answered by `answer`; how many message boxes
    // they were.
    windowClass_ = "Harnel|Uninstall";
    product_ = "Sample";
    auto follow = [&](const std::string& block, const std::function<int()>& answer) {
        installer_ = std::make_unique<InstallerProcess>(
            std::vector<std::string>{"/bin/sh", "-e", "-c", block}, clone, env_, uid_, gid_);
        const int boxes = answer();
        EXPECT_EQ(installer_->WaitForExit(std::chrono::seconds(60)), 0) << block;
        return boxes;
    };
    const fs::path prefix = home_ / ".local/opt/Sample";
    const fs::path menu = home_ / ".local/share/applications";

    // Built, packed, installed without a warning; the payload waits in the record folder.
    // Return on the welcome page, the licence and folder pages and the finish page.
    EXPECT_EQ(follow(blocks[0],
                     [&] {
                         const std::string finish = InstallWithKeys("Return", "Return");
                         if (finish.empty())
                             return -1;
                         EXPECT_TRUE(Press(finish, "Return"));
                         return AnswerBoxesUntilTheEnd();
                     }),
              0);
    EXPECT_TRUE(fs::exists(prefix / "doc/readme.txt"));
    EXPECT_TRUE(fs::exists(prefix / "Uninstall/Uninstall.exe"));
    EXPECT_TRUE(fs::exists(prefix / "Uninstall/PlugDat.bin"));
    EXPECT_EQ(ValidateDesktopFile(menu / "Sample 说明.desktop"), 0);
    // The stand-in build was asked for every program the section runs from the build.
    std::istringstream built(ReadBytes(home_ / "cmake.log"));
    const std::set<std::string> words{std::istream_iterator<std::string>(built), {}};
    for (const char* program : {"Harnel", "harnel_pack", "Dresk"})
        EXPECT_EQ(words.count(program), 1u) << program;

    // The payload, installed by itself: its success the one message, Dresk and its menu
    // entry in place.
    EXPECT_EQ(follow(blocks[1], [&] { return AnswerBoxesUntilTheEnd(); }), 1);
    EXPECT_EQ(ReadBytes(prefix / "Taper/Dresk"), ReadBytes(BinFolder() / "Dresk"));
    EXPECT_FALSE(fs::exists(prefix / "Uninstall/PlugDat.bin"));
    EXPECT_EQ(ValidateDesktopFile(menu / "Dresk.desktop"), 0);
    // The record keeps every line of the distribution's list but the one naming the archive.
    std::vector<std::u16string> listed;
    std::vector<std::u16string> record;
    std::u16string error;
    ASSERT_TRUE(ReadAllLines(clone / "build/sample/dist/Setup.LST", listed, error));
    ASSERT_TRUE(ReadAllLines(prefix / "Uninstall/Setup.LST", record, error));
    for (const std::u16string& line : listed) {
        if (line != u"$#$\\PlugDat.bin") {
            EXPECT_NE(std::find(record.begin(), record.end(), line), record.end())
                << wedm::Utf16ToUtf8(line);
        }
    }

    // The uninstall: its success the one message; of all the example added only the
    // installer's note of the products it has seen stays, beside the user's empty folders of
    // programs and menu entries and the locks of the run-time folder.
    EXPECT_EQ(follow(blocks[2], [&] { return UninstallWithKeys(); }), 1);
    EXPECT_FALSE(fs::exists(prefix));
    std::string added;
    for (const fs::path& path : Contents(home_)) {
        const bool kept = path == "cmake.log" || path == ".config/trevan" ||
                          path == ".config/trevan/Harnel.ini" || path.begin()->string() == "run" ||
                          ((path == ".local/opt" || path == ".local/share/applications") &&
                           fs::is_empty(home_ / path));
        if (!kept && std::find(before.begin(), before.end(), path) == before.end())
            added += path.string() + "\n";
    }
    EXPECT_EQ(added, "");
}

}  // namespace
}  // namespace harnel
