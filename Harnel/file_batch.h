#pragma once
// Files written into a folder all or none: each is first written beside its place under a
// temporary name, and only when every one is written are they moved into place. A batch that
// is not finished puts back what it replaced and removes what it made, folders too.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Harnel/path_rules.h"

namespace harnel {

class FileBatch {
  public:
    explicit FileBatch(SafeTree& tree) : tree_(tree) {}
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch() { Undo(); }

    // Writes one file under a temporary name beside its place, with exactly mode; fill writes
    // the contents to the descriptor. False when it cannot be made or filled.
    bool Stage(const std::filesystem::path& relative, mode_t mode,
               const std::function<bool(int fd)>& fill);
    // Moves every staged file into place, in order. False, with everything put back, when one
    // cannot be moved; failed then names it.
    bool Commit(std::filesystem::path& failed);
    // Keeps what was committed: the replaced files go for good.
    void Finish();
    // Puts back what was replaced and removes what was made.
    void Undo();

  private:
    struct Staged {
        std::filesystem::path relative;
        std::string temporary;  // name in the place's folder
        std::string backup;     // the replaced file's name meanwhile, or empty
        bool placed = false;
    };

    std::string NextName(const char* suffix);
    void RemoveName(const std::filesystem::path& relative, const std::string& name);

    SafeTree& tree_;
    std::vector<Staged> staged_;
    std::vector<std::filesystem::path> createdFolders_;
    int counter_ = 0;
};

}  // namespace harnel
