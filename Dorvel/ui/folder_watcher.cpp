/*
 * Sets folder watches and tells the window's thread which watched folders changed. Adding turns
 * the folders into file names, gets from the watch the work that sets them, and puts a socket
 * notifier on the watch's descriptor whose wake-ups emit directoryChanged for each changed folder.
 * Add runs that work on a worker through the answer post and emits Set once it has run.
 */
#include "Dorvel/ui/folder_watcher.h"

#include <string>
#include <vector>

#include "Dorvel/ui/qt_text.h"
#include "platform/text_codec.h"

namespace dorvel {

void FolderWatcher::Add(const QStringList& folders) {
    const std::function<void()> set = Adding(folders);
    // When Adding hands back no work, no worker is started and Set is not emitted.
    if (!set) {
        return;
    }
    answers_.Run(
        [set] {
            set();
            return true;
        },
        [this, folders](bool) { emit Set(folders); });
}

std::function<void()> FolderWatcher::Adding(const QStringList& folders) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(folders.size()));
    for (const QString& folder : folders) {
        names.push_back(wedm::Utf16ToFileName(U(folder)));
    }
    std::function<void()> set = watch_.Adding(names);
    const int descriptor = watch_.Descriptor();
    // A notifier is made only for a valid descriptor that differs from the one already waited on,
    // so repeated adds keep a single connection.
    if (descriptor >= 0 && !(notifier_ && notifier_->socket() == descriptor)) {
        notifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
            for (const std::string& folder : watch_.TakeChanged()) {
                emit directoryChanged(Q(wedm::FileNameToUtf16(folder)));
            }
        });
    }
    return set;
}

void FolderWatcher::Clear() {
    // The notifier goes before the descriptor it waits on is closed.
    notifier_.reset();
    watch_.Clear();
}

}  // namespace dorvel
