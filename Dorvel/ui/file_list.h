#pragma once
// The file dialog's list of folders and files: a folder or one of the pseudo-folders (the
// computer's drives, the network's shares, the desktop with its places), sorted by name or
// time, with rename, delete, copy, cut, paste and properties, reloaded when the folder
// changes on disk; the drawing search shows its results in it. A folder shows as a list of
// names in columns; search results as a report with the name and the folder of each file.
// The two views are pages of one stack: only the one shown is on screen, and only its
// entries are offered to assistive tools.

#include <QCollator>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dorvel/dir_tree.h"
#include "Dorvel/dorvel_core.h"
#include "Dorvel/folder_reading.h"
#include "Dorvel/ui/answer_post.h"
#include "Dorvel/ui/file_job_turns.h"
#include "Dorvel/ui/folder_watcher.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace wedm {
class Notifier;
}

namespace dorvel {

struct EntryStep;
struct FileJob;
struct PasteJob;
struct DeleteJob;
struct RenameJob;
struct DropJob;

// Roles of the item data.
inline constexpr int kFolderRole = Qt::UserRole;
inline constexpr int kPathRole = Qt::UserRole + 1;
inline constexpr int kTimeRole = Qt::UserRole + 2;

class CFileList : public QTreeWidget {
    Q_OBJECT

  public:
    CFileList(wedm::Notifier& notifier, QWidget* parent = nullptr);

    ~CFileList() override;
    void SetPlaces(const Places& places) { places_ = places; }
    void SetFavourites(const std::vector<std::u16string>& favourites) { favourites_ = favourites; }
    // Shows the folder: its entries are read on a worker and fill the list when they come
    // (Loaded, or ReadFailed); until then the list is empty and, after a moment, says that it
    // is reading. A pseudo-folder is filled at once.
    void LoadFolder(const std::u16string& folder, const std::u16string& patterns);
    // The folder's entries are still to come.
    bool Reading() const { return reading_; }
    // Counts the folder readings begun and ended: rows the list replaced by itself.
    unsigned Listings() const { return listings_; }
    // The list shows a folder that was read (no pseudo-folder, none that failed).
    bool ShowsReadFolder() const { return readFolder_; }
    // Of the last read: the folder shown before was this one by another spelling or path, and
    // which favourite is this folder (-1: none).
    bool SameAsBefore() const { return sameAsBefore_; }
    int ShownFavourite() const { return shownFavourite_; }
    void SetShownFavourite(int index) { shownFavourite_ = index; }
    int SelectByName(const std::u16string& name);
    void SetStatusText(const QString* text);
    void SortBy(int mode);
    void FindAsYouType(const QString& typed);

    // The drawing search's side of the list.
    void BeginSearch();
    void AddFound(const std::vector<FoundFile>& files);
    void EndSearch() { searching_ = false; }
    // No search is filling the list.
    bool Idle() const { return !searching_; }
    // The list shows the search's results, not a folder.
    bool ShowsSearchResults() const { return searchResults_; }
    // The status line tells how many found files are listed.
    void ShowFoundCount();
    // Found files in that folder that another program removed leave the results soon.
    void RecheckFoundIn(const QString& folder);

    bool IsFolderItem(const QTreeWidgetItem* item) const;
    std::u16string PathOf(const QTreeWidgetItem* item) const;
    QModelIndex IndexOf(const QTreeWidgetItem* item) const { return indexFromItem(item); }
    const std::u16string& Folder() const { return folder_; }
    const std::u16string& Pattern() const { return pattern_; }
    int SortMode() const { return sortMode_; }
    int FolderCount() const { return folderCount_; }
    QString StatusText() const { return status_; }
    std::vector<std::u16string> SelectedPaths() const;
    // The stack whose pages are the two views, which the dialog lays out in the list's place.
    QWidget* Pages() const;
    // The view the entries are shown in now: the names' list, or the report of search
    // results (the list itself); an entry's rectangle in its viewport.
    QAbstractItemView* ShownView() const;
    QRect EntryRect(const QTreeWidgetItem* item) const;

    // File operations of the list's menu. Paste, delete and rename ask the disk on workers,
    // one entry at a time, and their questions when the answers come; the list goes on
    // answering meanwhile, its pointer busy. A list gone ends them after the entry under way.
    // One asked for while another runs, of this list or any other, waits for it.
    void CopySelectionToClipboard(bool cut);
    void Paste();
    void StartRename();
    void DeleteSelection();
    void ShowProperties();
    void StopWatching();
    void ResumeWatching();

  signals:
    void StatusChanged(const QString& text);
    void RefreshRequested();
    void SortChanged(int mode);
    // The folder's entries came and are listed; or the folder could not be read (errno value).
    void Loaded();
    void ReadFailed(int error);
    // The entry double-clicked, or 选定 from its menu; none: the dialog's OK as it stands.
    void OpenRequested(QTreeWidgetItem* item);
    void ItemChosen(QTreeWidgetItem* item);
    // An entry was renamed on disk; its label and path are the new ones.
    void Renamed(QTreeWidgetItem* item);
    // A found file gone from the disk is about to be taken out of the search results.
    void EntryLeaving(QTreeWidgetItem* item);
    // Another folder is to be shown while a search fills the list: the search is to end now,
    // as its stop ends it.
    void SearchEndAsked();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    class Entry;
    bool SortsBefore(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;
    // The rows whose paths pass the test, asked on a worker, leave the results when the
    // answer comes, those still there.
    void DropWhere(const std::vector<QTreeWidgetItem*>& items,
                   const std::function<bool(const std::u16string&)>& test);
    void DropGone(const std::vector<QTreeWidgetItem*>& items);
    // The found files' rows leave the results.
    void Drop(const std::vector<QTreeWidgetItem*>& items);
    void DropGoneInChangedFolders();
    void ForgetFoundFolders();
    QTreeWidgetItem* MakeEntry(bool folder, const std::u16string& path, const std::u16string& name,
                               qint64 time, const QIcon& icon);
    QTreeWidgetItem* AddEntry(bool folder, const std::u16string& path, const std::u16string& name,
                              qint64 time, const QIcon& icon);
    void StopReading();
    void StartReading(const std::u16string& folder, const std::u16string& patterns);
    void TakeListing(unsigned generation, const FolderListing& listing);
    void FillEnded();
    void ShowAsList(bool list);
    void ScrollTo(const QTreeWidgetItem* item, QAbstractItemView::ScrollHint hint);
    void ShowMenu(QAbstractItemView* view, QContextMenuEvent* event);
    void SortEntries();
    void EmptyHiddenReport();
    void Rename(QTreeWidgetItem* item, const QString& text);
    void RenameAnswered(RenameJob* job, const EntryStep& step, bool replaced);
    void PasteNext(PasteJob* job);
    void PasteAnswered(PasteJob* job, const std::u16string& source, const std::u16string& target,
                       const EntryStep& step);
    void DeleteNext(DeleteJob* job);
    void DeleteAnswered(DeleteJob* job, const std::u16string& path, const EntryStep& step);
    // A job is the list's from its start to its end: what it holds of the list ends on the
    // window's thread, with the list at the latest.
    template <class Job>
    Job* Keep(std::unique_ptr<Job> job);
    // Paste, delete and rename begin when no such job of any list runs (`go` on the window's
    // thread); each step of theirs on a worker holds their turn until it ends.
    template <class Job, class Go>
    void WhenTurnComes(Job* job, const Go& go);
    template <class Work, class Done>
    void RunStep(const FileJob* job, const Work& work, const Done& done);
    // Call last: the reload held for the jobs may come now.
    void Finish(const FileJob* job);
    // The pointer over the list is busy while its folder is read or a job runs.
    void ShowBusy();
    bool Ask(const std::u16string& text);

    // Of the window's thread only.
    bool searching_ = false;
    bool searchResults_ = false;
    // Where the workers asking the disk hand their answers over.
    AnswerPost answers_;
    std::vector<std::unique_ptr<FileJob>> jobs_;
    // The folder changed on disk while jobs ran: it is read again when they end.
    bool refreshHeld_ = false;
    std::shared_ptr<std::atomic<int>> readStop_;
    unsigned readGeneration_ = 0;
    bool reading_ = false;
    unsigned listings_ = 0;
    bool readFolder_ = false;
    bool sameAsBefore_ = false;
    int shownFavourite_ = -1;
    std::vector<std::u16string> favourites_;
    QLabel* readingPage_;
    QTimer readingTimer_;

    wedm::Notifier& notifier_;
    Places places_;
    std::u16string folder_;
    std::u16string pattern_;
    int folderCount_ = 0;
    int sortMode_ = 0;
    QString status_;
    FolderWatcher watcher_;
    QTimer refreshTimer_;
    // Over search results the folders of the found files are watched; a change there sends
    // the files found in it to be looked at, a moment later, all at once.
    FolderWatcher foundWatcher_;
    QSet<QString> foundFolders_;
    QSet<QString> changedFolders_;
    QTimer foundTimer_;
    bool watchingPaused_ = false;
    bool changedWhilePaused_ = false;
    QCollator collator_;
    QStackedWidget* stack_;
    // The names' view shares the report's entries and selection while it is shown, and
    // holds no entries while the report is.
    QListView* names_;
    QTreeWidgetItem* renaming_ = nullptr;
    QString renamingLabel_;
};

}  // namespace dorvel
