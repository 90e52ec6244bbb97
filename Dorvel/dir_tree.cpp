/*
 * Keeps a directory tree as a flat list of items, each with a root flag, an indent, a kind, a name
 * and a path. FillRoots lays out the fixed places and mounts as root items; SelectPath adds
 * non-root folders beneath the nearest listed ancestor of a chosen folder, and each new selection
 * or mount refresh drops those first. The free functions parse a mount table and tell drives from
 * network file systems. selected_ indexes the list, -1 for none, and FillRoots, SelectPath and
 * RefreshMounts reset it.
 */
#include "Dorvel/dir_tree.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "Dorvel/dorvel_core.h"

namespace dorvel {

bool IsNetworkFileSystem(const std::string& type) {
    static constexpr std::array<std::string_view, 10> kTypes = {
        "nfs",        "nfs4",  "cifs",  "smb3",        "smbfs",
        "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "afs"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

// Checks run in order: a network type never counts, the root mount always does, loop devices never
// do, and otherwise the device must be under /dev/ with a mount point not starting with /boot, so
// "/dev/sda1" on "/boot/efi" is not a drive.
bool IsDriveMount(const std::string& device, const std::string& type, const std::string& root) {
    if (IsNetworkFileSystem(type)) {
        return false;
    }
    if (root == "/") {
        return true;
    }
    // Snap and loop images are packages, not drives.
    if (device.rfind("/dev/loop", 0) == 0) {
        return false;
    }
    return device.rfind("/dev/", 0) == 0 && root.rfind("/boot", 0) != 0;
}

namespace {

// Turns each backslash followed by three octal digits into one byte, so "\040" gives 4 * 8 = 32, a
// space; a backslash without three such digits is kept as it is.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                             (field[i + 3] - '0')));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

}  // namespace

// Takes the fifth field before the "-" as the mount point and the two after it as type and device;
// lines with fewer than six leading fields, or no type and device, are skipped.
std::vector<MountLine> ParseMountTable(const std::string& table) {
    std::vector<MountLine> mounts;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> before;
        std::string field;
        // The mount's own fields, a variable number of optional ones, "-", then the file
        // system's type and source.
        while (fields >> field && field != "-") {
            before.push_back(field);
        }
        std::string type;
        std::string device;
        if (before.size() < 6 || !(fields >> type >> device)) {
            continue;
        }
        mounts.push_back({Unescaped(device), Unescaped(type), Unescaped(before[4])});
    }
    return mounts;
}

void DirTree::FillRoots(const Places& places) {
    items_.clear();
    // Desktop is the only item at indent 0; the other places sit at 1, with drives and shares at 2
    // directly below Computer and Network.
    items_.push_back({true, 0, PlaceKind::Desktop, u"桌面", places.desktop});
    items_.push_back({true, 1, PlaceKind::Home, u"主文件夹", places.home});
    items_.push_back({true, 1, PlaceKind::Documents, u"我的文档", places.documents});
    items_.push_back({true, 1, PlaceKind::Computer, u"我的电脑", kComputerPath});
    for (const Mount& drive : places.drives) {
        items_.push_back({true, 2, PlaceKind::Drive, drive.name, drive.path});
    }
    items_.push_back({true, 1, PlaceKind::Network, u"网上邻居", kNetworkPath});
    for (const Mount& share : places.shares) {
        items_.push_back({true, 2, PlaceKind::Share, share.name, share.path});
    }
    std::vector<std::u16string> folders = places.desktopFolders;
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        items_.push_back({true, 1, PlaceKind::Folder, FileNameOf(folder), folder});
    }
    selected_ = -1;
}

std::u16string DirTree::PathAt(int index) const {
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].path
                                                                 : std::u16string();
}

int DirTree::Find(const std::u16string& path) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].path == path) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int DirTree::SelectPath(const std::u16string& path, bool isFolder) {
    // Folders added by an earlier selection are dropped first, so only one expanded chain exists
    // at a time.
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [](const DirItem& item) { return !item.root; }),
                 items_.end());
    if (const int found = Find(path); found >= 0) {
        selected_ = found;
        return found;
    }
    // Only an absolute folder path is expanded; files and relative paths leave nothing selected.
    if (!isFolder || path.empty() || path[0] != u'/') {
        selected_ = -1;
        return -1;
    }
    // The folders from the path up to its nearest listed ancestor.
    std::vector<std::u16string> chain{path};
    int ancestor = -1;
    // Climbs with ParentOf until a listed item matches; an empty parent, or one equal to its
    // child, means no ancestor was found.
    while (ancestor < 0) {
        const std::u16string parent = ParentOf(chain.back());
        if (parent.empty() || parent == chain.back()) {
            selected_ = -1;
            return -1;
        }
        ancestor = Find(parent);
        if (ancestor < 0) {
            chain.push_back(parent);
        }
    }
    // Example: if the parents of "/home/u/a/b" are "/home/u/a" and then "/home/u", listed at index
    // 1 with indent 1, then "a" goes in at 2 with indent 2, "b" at 3 with indent 3, and 3 is
    // returned.
    int at = ancestor + 1;
    int indent = items_[ancestor].indent + 1;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it, ++at, ++indent) {
        items_.insert(items_.begin() + at,
                      {false, indent, PlaceKind::Folder, FileNameOf(*it), *it});
    }
    selected_ = at - 1;
    return selected_;
}

void DirTree::GoUp() {
    // With no selection or the first item selected nothing moves; otherwise the nearest earlier
    // item with a smaller indent is selected, and if none exists the selection stays.
    if (selected_ <= 0) {
        return;
    }
    const int indent = items_[selected_].indent;
    for (int i = selected_ - 1; i >= 0; --i) {
        if (items_[i].indent < indent) {
            selected_ = i;
            return;
        }
    }
}

// Removes every item of the child kind, then inserts the mounts at indent 2 right after the first
// parent item; with no parent item the mounts are only removed.
void DirTree::ReplaceGroup(PlaceKind parent, PlaceKind child, const std::vector<Mount>& mounts) {
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const DirItem& item) { return item.kind == child; }),
                 items_.end());
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [&](const DirItem& item) { return item.kind == parent; });
    if (at == items_.end()) {
        return;
    }
    std::vector<DirItem> entries;
    for (const Mount& mount : mounts) {
        entries.push_back({true, 2, child, mount.name, mount.path});
    }
    items_.insert(at + 1, entries.begin(), entries.end());
}

void DirTree::RefreshMounts(const std::vector<Mount>& drives, const std::vector<Mount>& shares) {
    // The selection is remembered by path and found again after the rebuild; a path inside the
    // dropped chain or a vanished mount leaves nothing selected.
    const std::u16string shown = PathAt(selected_);
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [](const DirItem& item) { return !item.root; }),
                 items_.end());
    ReplaceGroup(PlaceKind::Computer, PlaceKind::Drive, drives);
    ReplaceGroup(PlaceKind::Network, PlaceKind::Share, shares);
    selected_ = Find(shown);
}

}  // namespace dorvel
