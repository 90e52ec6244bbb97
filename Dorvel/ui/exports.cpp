// The library's export, bound by name by the main program.

#include <QApplication>

#include <algorithm>
#include <string>

#include "Dorvel/ui/dlg_file.h"
#include "Dorvel/ui/file_job_turns.h"
#include "wedm/calvex_notifier.h"
#include "wedm/dorvel.h"

#define DORVEL_EXPORT extern "C" __attribute__((visibility("default")))

// Runs the dialog and writes the chosen path back into the same buffer with its terminator;
// returns 1 then, else 0 with the buffer untouched.
DORVEL_EXPORT std::int32_t OpenFileDialog(std::int32_t openMode, const char16_t* folder,
                                          const char16_t* filter, char16_t* path,
                                          std::uint32_t capacity, CProfileHost* host,
                                          wedm::DrawingInfoTexts* info) {
    // No dialog can show without a Qt application, and a null or empty buffer has no room for an
    // answer.
    if (path == nullptr || capacity == 0 || QApplication::instance() == nullptr) {
        return 0;
    }
    dorvel::DialogRequest request;
    request.openMode = openMode != 0;
    request.folder = folder != nullptr ? folder : u"";
    request.filter = filter != nullptr ? filter : u"";
    request.capacity = capacity;
    request.host = host;
    request.info = info;
    if (!request.openMode) {
        // The proposed name is read within the caller's buffer only.
        const char16_t* end = std::find(path, path + capacity, u'\0');
        request.name.assign(path, static_cast<std::size_t>(end - path));
    }
    wedm::CalvexNotifier notifier;
    std::u16string chosen;
    // The path must fit with its terminator: with capacity 260, 259 characters fit, 260 are
    // refused.
    if (dorvel::RunDialog(request, notifier, chosen) == 0 || chosen.size() + 1 > capacity) {
        return 0;
    }
    std::copy(chosen.begin(), chosen.end(), path);
    path[chosen.size()] = u'\0';
    return 1;
}

// 1 while any file list's paste, delete or rename holds or awaits its turn, even after its dialog
// closed.
DORVEL_EXPORT std::int32_t DorvelFileJobsRunning() {
    return dorvel::FileJobTurns::Process().Running() ? 1 : 0;
}
