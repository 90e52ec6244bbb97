#pragma once
// For tests that run a program as its own process on a virtual X display of their own: the
// environment and argument lists of posix_spawn, a program run to its end or started to run
// beside the test (with full folders where asked), Xvfb, whose screen
// can be kept in a file as an XWD image and read back, and the program's windows on it, found,
// named and typed into through an X connection of the test's own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/full_folders.h"
#include "platform/testing/started_processes.h"

extern char** environ;

namespace wedm {

// The pointers of the texts, ended by a null one.
inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

// The environment of this process with some variables replaced or added.
inline std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0) {
            out.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// Runs a program found on the path to its end; its standard output, and its exit status in
// `status` (-1 when it did not run or ended by a signal).
inline std::string Output(std::vector<std::string> args, const std::vector<std::string>& env,
                          int& status) {
    int ends[2];
    status = -1;
    if (pipe(ends) != 0) {
        return {};
    }
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> envCopy = env;
    std::vector<char*> envp = Pointers(envCopy);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    pid_t pid = -1;
    const bool spawned =
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string out;
    char block[256];
    for (ssize_t n; spawned && (n = read(ends[0], block, sizeof block)) > 0;) {
        out.append(block, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    int wait = 0;
    if (spawned && waitpid(pid, &wait, 0) == pid && WIFEXITED(wait)) {
        status = WEXITSTATUS(wait);
    }
    return out;
}

// Asks the process to end (SIGTERM) and waits for it; one that is still there after the grace
// (it ignores the signal, or lost it, as Xvfb does when it comes during a reset) is killed.
// Either way it has ended when this returns.
inline void EndProcess(pid_t pid, std::chrono::milliseconds grace) {
    kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + grace;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        poll(nullptr, 0, 20);
    }
}

// A program (args[0], a path) started as its own process with the environment, with the folders
// full where any are named, its output and error output to `output` where one is given; ended
// when this goes, if it still runs (EndProcess). `skipped` says why the folders could not be
// made full.
class StartedProgram {
  public:
    StartedProgram(std::vector<std::string> args, std::vector<std::string> env,
                   const std::vector<std::filesystem::path>& fullFolders = {}, int output = -1) {
        if (!fullFolders.empty()) {
            pid_ = StartWithFoldersFull(std::move(args), std::move(env), fullFolders, skipped);
            return;
        }
        std::vector<char*> argv = Pointers(args);
        std::vector<char*> envp = Pointers(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (output >= 0) {
            posix_spawn_file_actions_adddup2(&actions, output, 1);
            posix_spawn_file_actions_adddup2(&actions, output, 2);
        }
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~StartedProgram() {
        if (pid_ > 0) {
            EndProcess(pid_, endGrace);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Whether it still runs; once it has ended, how (Status, from waitpid).
    bool Running() {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = status;
        }
        return pid_ > 0;
    }
    pid_t Pid() const { return pid_; }
    int Status() const { return status_; }

    std::string skipped;
    // How long it is given to end on SIGTERM when this goes, before it is killed.
    std::chrono::milliseconds endGrace = std::chrono::seconds(30);

  private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// The environment of a program started on the display: this process's with the changes, drawn
// there by Qt's xcb platform, with no session bus. Without a bus libdbus would start one for the
// display where dbus-launch is installed, which outlives the test and leaves its address in the
// home; the programs need none.
inline std::vector<std::string> DisplayEnvironment(const std::string& display,
                                                   std::map<std::string, std::string> changes) {
    changes.insert({{"DISPLAY", display},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"WAYLAND_DISPLAY", ""},
                    {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                    // The programs' leaks are checked in-process by the other tests; here the
                    // exit code is the program's own.
                    {"ASAN_OPTIONS", "detect_leaks=0:intercept_tls_get_addr=0"}});
    return Environment(changes);
}

inline bool OnPath(const std::string& program) {
    int status = -1;
    Output({"sh", "-c", "command -v \"$0\"", program}, Environment({}), status);
    return status == 0;
}

// Polls until the condition holds or the limit passes; whether it held.
inline bool Eventually(const std::function<bool()>& holds,
                       std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        poll(nullptr, 0, 20);
    }
    return true;
}

// A virtual display of our own: Xvfb picks a free display number and writes it to a pipe once
// it accepts clients. Given a folder, Xvfb keeps its screen there. Xvfb does not reset when its
// last client leaves, and is killed when it does not end on being asked: a reset loses the
// SIGTERM that comes during it.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const std::filesystem::path& screenFolder = {}) {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(ends[1]),
                                         "-screen",   "0",          "1280x1024x24",
                                         "-nolisten", "tcp",        "-noreset"};
        if (!screenFolder.empty()) {
            args.insert(args.end(), {"-fbdir", screenFolder.string()});
            screen_ = screenFolder / "Xvfb_screen0";
        }
        std::vector<char*> argv = Pointers(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool spawned =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (spawned && poll(&ready, 1, 20000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            EndProcess(pid_, std::chrono::seconds(5));
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return name_; }

    // The kept screen's pixels (0xRRGGBB) in the rectangle, row by row; empty when the screen is
    // not kept or the rectangle lies outside it.
    std::vector<std::uint32_t> Pixels(int left, int top, int width, int height) const {
        std::vector<std::uint32_t> pixels;
        if (screen_.empty()) {
            return pixels;
        }
        std::ifstream in(screen_, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const auto field = [&file](std::size_t index) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4 && 4 * index + i < file.size(); ++i) {
                value = value << 8 | static_cast<std::uint8_t>(file[4 * index + i]);
            }
            return value;
        };
        // The XWD header, big-endian: its size, the screen's size, 32 bits a pixel, the row
        // length; the colour map lies between it and the pixels.
        const std::size_t start = field(0) + 12 * std::size_t{field(19)};
        const int screenWidth = static_cast<int>(field(4));
        const int screenHeight = static_cast<int>(field(5));
        const std::size_t row = field(12);
        if (field(11) != 32 || left < 0 || top < 0 || width < 0 || height < 0 ||
            left + width > screenWidth || top + height > screenHeight ||
            file.size() < start + row * static_cast<std::size_t>(screenHeight)) {
            return pixels;
        }
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                const char* at = file.data() + start + row * y + 4 * x;
                pixels.push_back(static_cast<std::uint32_t>(static_cast<std::uint8_t>(at[2]))
                                     << 16 |
                                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(at[1])) << 8 |
                                 static_cast<std::uint8_t>(at[0]));
            }
        }
        return pixels;
    }

  private:
    std::filesystem::path screen_;
    pid_t pid_ = -1;
    std::string name_;
};

// The top-level windows of the programs on one X display, seen and typed into as a user does,
// through a connection of the test's own. Without a window manager every window a program
// shows lies directly on the root, the last shown on top. A modal window takes the focus from
// the windows it blocks, and with it a key meant for them. So a key goes to a window only while
// no modal window blocks it, which the server, held for the moment, vouches for: a box that
// comes meanwhile is never answered by a key meant for the window below.
class DisplayWindows {
  public:
    explicit DisplayWindows(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_) != 0)
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Where Qt answers a ping.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        for (const char* name : {"_NET_WM_NAME", "UTF8_STRING", "WM_PROTOCOLS", "_NET_WM_PING",
                                 "_NET_WM_STATE", "_NET_WM_STATE_MODAL"})
            atoms_[name] = Atom(name);
    }
    ~DisplayWindows() { xcb_disconnect(connection_); }
    DisplayWindows(const DisplayWindows&) = delete;
    DisplayWindows& operator=(const DisplayWindows&) = delete;

    bool Connected() const { return root_ != 0; }

    // The windows on the screen, bottom to top, whose class (either word of WM_CLASS) contains
    // one of the words ("Harnel|Uninstall").
    std::vector<std::string> WithClass(const std::string& words) {
        return Shown([&](xcb_window_t window) {
            const std::string names = Property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            for (std::size_t start = 0; start <= words.size();) {
                const std::size_t end = std::min(words.find('|', start), words.size());
                if (names.find(words.substr(start, end - start)) != std::string::npos)
                    return true;
                start = end + 1;
            }
            return false;
        });
    }
    // Those whose name contains the text.
    std::vector<std::string> Named(const std::string& text) {
        return Shown(
            [&](xcb_window_t window) { return NameOf(window).find(text) != std::string::npos; });
    }

    std::string Name(const std::string& window) { return NameOf(Id(window)); }

    // The window's place on the screen: left, top, width, height; empty when it is gone.
    std::vector<int> Geometry(const std::string& window) {
        const xcb_window_t id = Id(window);
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr),
            &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(
                connection_, xcb_translate_coordinates(connection_, id, root_, 0, 0), nullptr),
            &std::free);
        if (!size || !at)
            return {};
        return {at->dst_x, at->dst_y, size->width, size->height};
    }

    // Types the keys ("Return", "Escape", "space", "Tab", "Down", "F8", a letter or digit, each
    // after "alt+" or "ctrl+") on the window when it is on the screen and no modal window blocks
    // it: no modal window lies over it and, unless it is modal itself, none is shown at all.
    // Whether they went.
    bool Press(const std::string& window, const std::string& keys) {
        const xcb_window_t id = Id(window);
        uint16_t state = 0;
        std::string key = keys;
        for (const auto& [prefix, modifier] :
             {std::pair<std::string, uint16_t>{"alt+", XCB_MOD_MASK_1},
              std::pair<std::string, uint16_t>{"ctrl+", XCB_MOD_MASK_CONTROL}}) {
            if (key.starts_with(prefix)) {
                key = key.substr(prefix.size());
                state |= modifier;
            }
        }
        const std::map<std::string, uint32_t> named = {{"Return", 0xff0d}, {"Escape", 0xff1b},
                                                       {"space", 0x20},    {"Tab", 0xff09},
                                                       {"Down", 0xff54},   {"F8", 0xffc5}};
        const uint32_t symbol = named.count(key) != 0 ? named.at(key)
                                : key.size() == 1     ? static_cast<uint8_t>(key[0])
                                                      : 0;
        const xcb_keycode_t code = KeyCode(symbol);
        if (code == 0)
            return false;
        xcb_grab_server(connection_);
        const std::vector<xcb_window_t> shown = Shown();
        const bool modal = Modal(id);
        bool seen = false;
        bool blocked = false;
        for (const xcb_window_t window : shown) {
            if (window == id)
                seen = true;
            else if (Modal(window) && (seen || !modal))
                blocked = true;
        }
        const bool free = seen && !blocked;
        if (free) {
            xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
            for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
                xcb_key_press_event_t event{};
                event.response_type = type;
                event.detail = code;
                event.time = XCB_CURRENT_TIME;
                event.root = root_;
                event.event = id;
                event.state = state;
                event.same_screen = 1;
                xcb_send_event(
                    connection_, 0, id,
                    type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                    reinterpret_cast<const char*>(&event));
            }
        }
        xcb_ungrab_server(connection_);
        Sync();
        return free;
    }

    // Waits until the program of the window has dealt with all that came before: it answers a
    // ping only from its event loop, after the tasks posted to it. False when it did not
    // answer within the limit.
    bool Answers(const std::string& window,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        const xcb_window_t id = Id(window);
        const uint32_t stamp = ++pings_;
        xcb_client_message_event_t ping{};
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = id;
        ping.type = atoms_["WM_PROTOCOLS"];
        ping.data.data32[0] = atoms_["_NET_WM_PING"];
        ping.data.data32[1] = stamp;
        ping.data.data32[2] = id;
        xcb_send_event(connection_, 0, id, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&ping));
        xcb_flush(connection_);
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
                xcb_poll_for_event(connection_), &std::free);
            if (!event) {
                if (xcb_connection_has_error(connection_) != 0)
                    return false;
                pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
                poll(&ready, 1, 20);
                continue;
            }
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                message->data.data32[0] == atoms_["_NET_WM_PING"] &&
                message->data.data32[1] == stamp)
                return true;
        }
        return false;
    }

  private:
    static xcb_window_t Id(const std::string& window) {
        return static_cast<xcb_window_t>(std::strtoul(window.c_str(), nullptr, 10));
    }

    xcb_atom_t Atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    std::string Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, window, property, type, 0, 4096),
                nullptr),
            &std::free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    std::string NameOf(xcb_window_t window) {
        std::string name = Property(window, atoms_["_NET_WM_NAME"], atoms_["UTF8_STRING"]);
        return name.empty() ? Property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY) : name;
    }

    bool Modal(xcb_window_t window) {
        const std::string states = Property(window, atoms_["_NET_WM_STATE"], XCB_ATOM_ATOM);
        for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= states.size();
             at += sizeof(xcb_atom_t)) {
            xcb_atom_t state = 0;
            std::memcpy(&state, states.data() + at, sizeof state);
            if (state == atoms_["_NET_WM_STATE_MODAL"])
                return true;
        }
        return false;
    }

    // The viewable windows on the root, bottom to top.
    std::vector<xcb_window_t> Shown() {
        std::vector<xcb_window_t> out;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr),
            &std::free);
        if (!tree)
            return out;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(
                    connection_, xcb_get_window_attributes(connection_, children[i]), nullptr),
                &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                out.push_back(children[i]);
        }
        return out;
    }
    std::vector<std::string> Shown(const std::function<bool(xcb_window_t)>& want) {
        std::vector<std::string> out;
        for (const xcb_window_t window : Shown()) {
            if (want(window))
                out.push_back(std::to_string(window));
        }
        return out;
    }

    xcb_keycode_t KeyCode(uint32_t symbol) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(
                connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count),
                nullptr),
            &std::free);
        if (!map || symbol == 0)
            return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
        const int perCode = map->keysyms_per_keycode;
        for (int i = 0; perCode > 0 && i < length; ++i) {
            if (symbols[i] == symbol)
                return static_cast<xcb_keycode_t>(setup->min_keycode + i / perCode);
        }
        return 0;
    }

    // Every request made so far has been carried out.
    void Sync() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
    uint32_t pings_ = 0;
};

}  // namespace wedm
