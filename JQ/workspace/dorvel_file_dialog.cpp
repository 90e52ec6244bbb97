#include "JQ/workspace/dorvel_file_dialog.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>

#include "JQ/model/layer_list.h"
#include "platform/folders.h"
#include "wedm/dorvel.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

constexpr char16_t kOpenFailed[] = u"未知错误，打开文件失败！";
// The dialog's path buffer, terminator included.
constexpr std::size_t kPathCapacity = 260;

std::string LibraryPath() {
    return (wedm::ProgramFolder() / wedm::kDorvelLibrary).string();
}

}  // namespace

int RunDorvelFileDialog(int mode, const std::u16string& folder, const std::u16string& filter,
                        std::u16string& path, CProfileHost* host, DrawingInfo& info,
                        wedm::Notifier& notifier) {
    // Loaded by path from the program folder and kept loaded: Qt code is not unloaded.
    const std::string library = LibraryPath();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        notifier.Show(kOpenFailed, wedm::kMbIconExclamation);
        return 0;
    }
    const auto run = reinterpret_cast<OpenFileDialogFunction>(dlsym(handle, "OpenFileDialog"));
    if (run == nullptr) {
        return 0;
    }
    std::array<char16_t, kPathCapacity> buffer{};
    const std::size_t proposed = std::min(path.size(), kPathCapacity - 1);
    std::copy_n(path.begin(), proposed, buffer.begin());
    wedm::DrawingInfoTexts texts{info.title, info.writer, info.customer, info.material,
                                 info.remark};
    const int chosen = run(mode, folder.c_str(), filter.c_str(), buffer.data(),
                           static_cast<std::uint32_t>(buffer.size()), host, &texts);
    if (chosen == 0) {
        return 0;
    }
    path.assign(buffer.data());
    // Only a save hands back texts the operator may have edited.
    if (mode == 0) {
        info = {texts.title, texts.writer, texts.user, texts.material, texts.remark};
    }
    return 1;
}

bool DorvelFileJobsRunning() {
    // Only a library the program loaded can have begun a job; it is not loaded here for that.
    const std::string library = LibraryPath();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    const auto running =
        reinterpret_cast<DorvelFileJobsRunningFunction>(dlsym(handle, "DorvelFileJobsRunning"));
    const bool runs = running != nullptr && running() != 0;
    // Kept loaded as when it was loaded: this only drops the count the look-up added.
    dlclose(handle);
    return runs;
}

}  // namespace jq
