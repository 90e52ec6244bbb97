#pragma once
// The file dialog's smaller parts: the folder combo, the tool bar, the drawing-info panel
// and the drawing-search form.

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "Dorvel/dir_tree.h"
#include "Dorvel/dorvel_core.h"
#include "Dorvel/ui/answer_post.h"

class CProfileHost;
class QCheckBox;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace dorvel {

class CFileList;

// "查找范围(&I)": the places and the chain down to the shown folder, indented.
class CDirCB : public QComboBox {
    Q_OBJECT

  public:
    explicit CDirCB(QWidget* parent = nullptr);
    void FillRoots(const Places& places);
    int SelectPath(const std::u16string& path);
    void GoUp();
    void RefreshMounts(const std::vector<Mount>& drives, const std::vector<Mount>& shares);
    std::u16string SelectedPath() const { return tree_.PathAt(tree_.Selected()); }
    const DirTree& Tree() const { return tree_; }

  signals:
    void FolderChosen();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Rebuild();
    DirTree tree_;
    bool rebuilding_ = false;
};

class CDlgTool : public QWidget {
    Q_OBJECT

  public:
    explicit CDlgTool(QWidget* parent = nullptr);
    QToolButton* back = nullptr;
    QToolButton* up = nullptr;
    QToolButton* newFolder = nullptr;
    QToolButton* byName = nullptr;
    QToolButton* byTime = nullptr;
    QToolButton* favourites = nullptr;
    void ShowSort(int mode);
};

class CDlgInfo : public QWidget {
    Q_OBJECT

  public:
    explicit CDlgInfo(QWidget* parent = nullptr);
    void SetHost(CProfileHost* host, wedm::DrawingInfoTexts* info) {
        host_ = host;
        info_ = info;
    }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }
    void ShowTexts(const wedm::DrawingInfoTexts& texts);
    void ShowGivenInfo();
    void StoreInfo();
    wedm::DrawingInfoTexts Texts() const;
    bool Modified() const { return modified_; }

  private:
    void LoadHistory(const char16_t* key, QComboBox* combo);
    void SaveHistory(const char16_t* key, QComboBox* combo);
    void Edited() {
        if (initialised_) {
            modified_ = true;
        }
    }

    QLineEdit* title_;
    QComboBox* writer_;
    QComboBox* user_;
    QComboBox* material_;
    QLineEdit* remark_;
    CProfileHost* host_ = nullptr;
    wedm::DrawingInfoTexts* info_ = nullptr;
    bool readOnly_ = true;
    bool initialised_ = false;
    bool modified_ = false;
};

// The search form on the dialog's second tab; the search runs on a worker thread and its
// results go into the file list as they are found.
class CDlgFind : public QWidget {
    Q_OBJECT

  public:
    CDlgFind(CFileList& list, QWidget* parent = nullptr);
    ~CDlgFind() override;
    void SetNativeType(bool native);
    // Starts a search, or stops the running one.
    void OnSearchButton();
    bool Searching() const { return active_; }
    // Ends the search here at once, the form left as it was (the dialog is closing); its worker
    // ends at its next entry, or once its drive answers.
    void Abort();
    // The dialog stays open after all: a search it stopped ends as a stopped search does.
    void EndAbortedSearch();

    QLineEdit* name = nullptr;
    QLineEdit* writer = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* material = nullptr;
    QCheckBox* subfolders = nullptr;
    QPushButton* button = nullptr;
    QProgressBar* progress = nullptr;

  signals:
    void SearchStarted();
    void SearchEnded();
    void CancelRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // What a search's worker shares, owned by it too: a search stuck on a drive that stopped
    // answering is left behind, and ends by itself once the drive answers.
    struct SearchWork {
        std::atomic<int> stop{0};
        std::atomic<int> done{0};
        std::atomic<int> folders{0};
        std::mutex mutex;
        std::vector<FoundFile> pending;
    };

    // The found files come into the list, and the end of the search once its worker is done.
    void Drain();
    void TakeFound();
    // The search ends here: shown ended, or (the dialog closing) with the form as it was.
    void End(bool shown);
    void ShowEnded();

    CFileList& list_;
    std::vector<std::u16string> starts_;
    bool active_ = false;
    // Stopped by the dialog's closing, with the form left as it was.
    bool aborted_ = false;
    std::shared_ptr<SearchWork> work_;
    QTimer drainTimer_;
    AnswerPost answers_{this};
};

}  // namespace dorvel
