#pragma once
// The folder combo's entries without the widget: the fixed places (desktop, home,
// documents, the computer with its mounted drives, the network with its mounted network
// file systems, the desktop's folders) and the chain of folders down to the shown one.

#include <cstdint>
#include <string>
#include <vector>

namespace dorvel {

inline constexpr char16_t kComputerPath[] = u"\\^-PC";
inline constexpr char16_t kNetworkPath[] = u"\\^-NET";

enum class PlaceKind { Desktop, Home, Documents, Computer, Drive, Network, Share, Folder };

struct DirItem {
    bool root = true;  // false for the chain of the shown folder
    int indent = 0;
    PlaceKind kind = PlaceKind::Folder;
    std::u16string name;
    std::u16string path;
};

struct Mount {
    std::u16string name;
    std::u16string path;
};

struct Places {
    std::u16string desktop;
    std::u16string home;
    std::u16string documents;
    std::vector<Mount> drives;
    std::vector<Mount> shares;
    std::vector<std::u16string> desktopFolders;  // full paths
};

// A mounted file system: a network one (NFS, SMB, SSH and the like), a drive (a block
// device), or neither (kernel and memory file systems).
bool IsNetworkFileSystem(const std::string& type);
bool IsDriveMount(const std::string& device, const std::string& type, const std::string& root);

// A line of the kernel's mount table (/proc/self/mountinfo): where a file system is mounted,
// its type and its source, the kernel's escapes ("\040" for a blank) undone.
struct MountLine {
    std::string device;
    std::string type;
    std::string root;
};
// Read as text alone: nothing is asked of the mounted file systems, so one that stops
// answering (a hung FUSE process, a lost network folder) holds nothing up.
std::vector<MountLine> ParseMountTable(const std::string& table);

class DirTree {
  public:
    void FillRoots(const Places& places);
    const std::vector<DirItem>& Items() const { return items_; }
    int Selected() const { return selected_; }
    void Select(int index) { selected_ = index; }
    std::u16string PathAt(int index) const;

    // Selects the path's entry, inserting the chain of folders from its nearest listed
    // ancestor; -1 when the path is neither listed nor a folder below a listed one.
    int SelectPath(const std::u16string& path, bool isFolder);
    // Selects the nearest preceding entry with a smaller indent.
    void GoUp();
    // Brings the drive and share entries in line with the present mounts.
    void RefreshMounts(const std::vector<Mount>& drives, const std::vector<Mount>& shares);

  private:
    int Find(const std::u16string& path) const;
    void ReplaceGroup(PlaceKind parent, PlaceKind child, const std::vector<Mount>& mounts);

    std::vector<DirItem> items_;
    int selected_ = -1;
};

}  // namespace dorvel
