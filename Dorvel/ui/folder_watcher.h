#pragma once
// Folder watches for the window's thread: each folder whose contents changed is told. The
// watches are set on workers, so no drive is asked on the window's thread.

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <functional>
#include <memory>

#include "Dorvel/ui/answer_post.h"
#include "platform/folder_watch.h"

namespace dorvel {

class FolderWatcher : public QObject {
    Q_OBJECT

  public:
    explicit FolderWatcher(QObject* parent = nullptr) : QObject(parent), answers_(this) {}
    ~FolderWatcher() override { answers_.Close(); }
    // Watches the folders too once a worker has set the watches; then Set tells them, for
    // what changed there before to be looked at.
    void Add(const QStringList& folders);
    // The work that sets the watches, for a worker to run before it reads the folders.
    std::function<void()> Adding(const QStringList& folders);
    void Clear();

  signals:
    void directoryChanged(const QString& folder);
    void Set(const QStringList& folders);

  private:
    AnswerPost answers_;
    wedm::FolderWatch watch_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace dorvel
