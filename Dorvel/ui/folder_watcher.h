#pragma once
// Folder watches for the window's thread: each folder whose contents changed is told. The
// watches are set on workers, so no drive is asked on the window's thread.

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/folder_watch.h"

namespace dorvel {

class FolderWatcher : public QObject {
    Q_OBJECT

  public:
    explicit FolderWatcher(QObject* parent = nullptr) : QObject(parent) {}
    void Add(const QStringList& folders);
    // The work that sets the watches, for a worker to run before it reads the folders.
    std::function<void()> Adding(const QStringList& folders);
    void Clear();

  signals:
    void directoryChanged(const QString& folder);

  private:
    wedm::FolderWatch watch_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace dorvel
