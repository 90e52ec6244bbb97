#pragma once
// The suite's open and save-as dialog: folder combo and tool bar above the file list, name
// and type below it, and on the right a preview of the selected drawing with its drawing
// information, or the drawing search.

#include <QDialog>
#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Dorvel/dir_tree.h"
#include "Dorvel/dorvel_core.h"
#include "Dorvel/ui/answer_post.h"
#include "wedm/dorvel.h"
#include "wedm/pikmor.h"

class CProfileHost;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;

namespace wedm {
class Notifier;
}

namespace dorvel {

class CDirCB;
class CDlgFind;
class CDlgInfo;
class CDlgTool;
class CFileList;

// The preview library's entries; all null when it is not there.
struct PikmorEntries {
    ThumbDDXFunction ddx = nullptr;
    ThumbDrawFunction draw = nullptr;
    ThumbZoomFunction zoom = nullptr;
};
PikmorEntries LoadPikmor();

// The places of this computer: desktop, home, documents, mounted drives and shares.
Places CurrentPlaces();
void CurrentMounts(std::vector<Mount>& drives, std::vector<Mount>& shares);

struct DialogRequest {
    bool openMode = true;
    std::u16string folder;
    std::u16string filter;
    std::u16string name;           // save mode: the proposed name
    std::size_t capacity = 260;    // the caller's buffer, terminator included
    CProfileHost* host = nullptr;  // profile values; none keeps nothing
    wedm::DrawingInfoTexts* info = nullptr;
};

class CDlgFile : public QDialog {
    Q_OBJECT

  public:
    CDlgFile(const DialogRequest& request, wedm::Notifier& notifier, const PikmorEntries& pikmor,
             const Places& places, QWidget* parent = nullptr);
    ~CDlgFile() override;

    const std::u16string& ChosenPath() const { return chosen_; }
    void GoToFolder(const std::u16string& folder, const std::u16string& pattern,
                    bool record = true);
    void Back();
    void Up();
    void NewFolder();
    void RefreshList();
    void ChooseType(int index);
    void OnItemSelected(QTreeWidgetItem* item);
    // A click (or the list's menu) chooses the entry, also the one chosen already: a name
    // typed over it gives way to the entry's.
    void OnItemClicked(QTreeWidgetItem* item);
    // A double click: the entry is chosen and opened (or saved to), whatever was typed.
    void OpenEntry(QTreeWidgetItem* item);
    Q_INVOKABLE void AddOrRemoveFavourite();
    void GoToFavourite(std::size_t index);
    // A drive or share came or went: the combo and a listed pseudo-folder follow.
    void MountsChanged(const std::vector<Mount>& drives, const std::vector<Mount>& shares);
    // Waits for the newest preview to be drawn and shown (tests); false when it never was.
    bool WaitForPreview();

    CFileList* List() const { return list_; }
    CDirCB* FolderCombo() const { return combo_; }
    CDlgInfo* Info() const { return info_; }
    CDlgFind* Find() const { return find_; }
    CDlgTool* Tools() const { return tool_; }
    QLineEdit* NameField() const { return nameField_; }
    QComboBox* TypeCombo() const { return types_; }
    QTabWidget* Tabs() const { return tabs_; }
    QWidget* Preview() const { return previewHolder_; }
    const std::vector<std::u16string>& Favourites() const { return favourites_; }
    bool FavouritesChanged() const { return favouritesChanged_; }
    const std::vector<std::u16string>& BackHistory() const { return history_; }
    const std::u16string& Folder() const { return folder_; }

  public slots:
    void accept() override;
    void reject() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // OK or Cancel: the search ends, the folder's watch pauses and the preview is left.
    void StopAll();
    void StartPreview(const std::u16string& path);
    void BlankPreview();
    void ShowNoFile();
    bool IsChosen(const QTreeWidgetItem* item) const;
    // The entry last chosen while it is still selected: the one OK acts on.
    QTreeWidgetItem* ChosenItem() const;
    void NameInField(const QTreeWidgetItem* item);
    // OK in two steps: what it acts on is taken now and looked up on the disk by a worker;
    // the answer is decided on here, unless the operator went past it meanwhile.
    OkQuestion OkAsked() const;
    void TakeOkAnswer(unsigned generation, const OkQuestion& question, const OkFacts& facts);
    // The list's readings when OK was pressed, and whether one was under way.
    unsigned okListings_ = 0;
    bool okWhileReading_ = false;
    void DecideOk(const OkQuestion& question, const OkFacts& facts);
    // The operator did something else while OK's answer was awaited: it is left when it comes.
    void LeaveOkAnswer();
    void EndOkWait();
    void NewFolderMade(const std::u16string& folder, const std::optional<std::u16string>& made);
    void SelectionChanged(const QItemSelection& added);
    void EnterFolder(const std::u16string& folder);
    void GoToComboFolder();
    void ChosenEntryLeft();
    void Reload(bool keepNameField);
    // The list's folder came, or could not be read.
    void FolderRead();
    void FolderNotRead(int error);
    void ShowAgain();
    void ShowFavouritesMenu();
    void EnableUp();

    DialogRequest request_;
    wedm::Notifier& notifier_;
    PikmorEntries pikmor_;
    Places places_;
    wedm::PicBoxHead* box_ = nullptr;
    // The box is one per process: a later dialog takes it over, and it goes with its holder.
    QPointer<QWidget> boxWidget_;
    CDirCB* combo_;
    CFileList* list_;
    QTabWidget* tabs_;
    QComboBox* types_;
    CDlgFind* find_;
    CDlgTool* tool_;
    CDlgInfo* info_;
    QWidget* previewHolder_;
    QLineEdit* nameField_;
    QPushButton* ok_;
    QLabel* status_;
    std::u16string pattern_;
    std::u16string folder_;
    std::u16string name_;
    std::u16string chosen_;
    std::vector<std::u16string> history_;
    // The folder left for the one being read, recorded in the history once that is read.
    std::u16string leaving_;
    // The folder the dialog started in while it is read: when it is not there, the documents.
    std::u16string startFolder_;
    // A favourite gone to: when it is not there it goes from the favourites.
    std::u16string favouriteTried_;
    // What is done once the list's folder is read: the entry named chosen (again), and the name
    // field named.
    struct AfterRead {
        bool select = false;
        bool chosen = false;
        bool keepNameField = false;
        std::u16string nameField;
    };
    AfterRead afterRead_;
    std::vector<std::u16string> favourites_;
    bool favouritesChanged_ = false;
    // Saving: the info panel shows a previewed file's texts instead of those being saved.
    bool infoShowsFile_ = false;
    // The entry last chosen; it follows its row through a sort and ends when the row goes.
    QPersistentModelIndex lastSelected_;
    // The selected entries in the order they were chosen, the latest last: taking the chosen
    // one out of the selection chooses the one chosen before it.
    std::vector<QPersistentModelIndex> chosenOrder_;
    // The name the operator typed, or the one proposed for saving: the field shows it again
    // when no file is chosen in its place.
    std::u16string ownName_;
    // The operator typed into the name field after choosing an entry: OK acts on the name,
    // not on a folder chosen before it.
    bool nameTypedLast_ = false;
    // Set while a reload chooses the chosen entry again: the name field is the operator's.
    bool keepNameField_ = false;
    // Set while the list, read again, chooses by itself the entry chosen before: that is no
    // choice of the operator's.
    bool listChoosing_ = false;
    // Counts OKs and what goes past them; an answer of an older count is left.
    unsigned okGeneration_ = 0;
    bool okAwaited_ = false;
    // The entry the awaited OK acts on, by its path; none when it acts on a typed name.
    std::optional<std::u16string> okEntry_;
    // A slow answer is told on the status line.
    QTimer okSlow_;
    QString statusBeforeWait_;
    // Drives and shares come and go: the mounts are compared now and then.
    QTimer mountTimer_;
    std::vector<std::u16string> mountPaths_;

    // The preview worker draws the newest requested path; a request made while it draws
    // is taken up when that drawing ends. The worker owns what it touches: a drawing stuck on
    // a drive that stopped answering holds up neither the window nor the dialog's closing, and
    // the worker ends by itself once the drive answers. One worker at most draws at a time.
    struct PreviewWork {
        std::mutex mutex;
        std::u16string path;
        bool pending = false;
        bool busy = false;
        // Counts blankings (a folder shown or chosen, a stop): a preview begun before the
        // latest one is not shown.
        unsigned generation = 0;
        ThumbDrawFunction draw = nullptr;
        wedm::PicBoxHead* box = nullptr;
    };
    // The texts of the last drawing a worker drew, unless another was asked for meanwhile.
    struct PreviewDrawn {
        bool shown = false;
        unsigned generation = 0;
        wedm::DrawingInfoTexts texts;
    };
    static PreviewDrawn DrawPending(const std::shared_ptr<PreviewWork>& work);
    void ShowDrawn(const PreviewDrawn& drawn);
    std::shared_ptr<PreviewWork> preview_;
    // Preview workers whose answer is still to come.
    int previewsUnanswered_ = 0;
    // The dialog's own disk work (a new folder, OK's questions) answers through this.
    AnswerPost answers_{this};
};

// Runs the dialog modally; 1 with the chosen path, 0 when cancelled.
int RunDialog(const DialogRequest& request, wedm::Notifier& notifier, std::u16string& chosen);

}  // namespace dorvel
