#pragma once
// The thin document: the window title (the drawing's path) with its
// read-only state and whether the drawing is only what came whole of that
// file, and the recent-file list. The drawing itself belongs to the view.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class CProfileHost;

namespace jq {

class CJQWedmDoc : public QObject {
    Q_OBJECT

  public:
    static constexpr int kRecentFileCount = 6;

    // The recent files are kept in the profile when one is given.
    explicit CJQWedmDoc(CProfileHost* profile = nullptr, QObject* parent = nullptr);
    // A list not yet written is written now.
    ~CJQWedmDoc() override;

    // The full path of a drawing, or a plain title. An existing file joins the
    // recent-file list (written to the profile once the event loop runs again,
    // so an opened drawing is not kept off the screen by the profile file's
    // disk write) and, when it cannot be written, the title gets
    // " (只读)" and the document becomes read-only; a title that names no file
    // is taken as it is and the read-only flag keeps its value.
    void SetTitle(const QString& title);
    const QString& Title() const { return title_; }
    bool ReadOnly() const { return readOnly != 0; }
    const QStringList& RecentFiles() const { return recentFiles_; }
    // Takes in the files another run of the program has put in the profile's list since.
    void RefreshRecentFiles();

    std::int32_t readOnly = 0;
    // The drawing is what came whole of a damaged file: it is not that file yet, so it is
    // saved through Save As, where replacing the file needs the operator's word, until it
    // has been saved somewhere.
    bool partialRead = false;

  signals:
    void TitleChanged(const QString& title);
    void RecentFilesChanged();

  private:
    void AddRecentFile(const QString& path);
    QStringList StoredRecentFiles() const;
    void MergeRecentFiles();
    void SaveRecentFiles() const;
    void WritePendingRecentFiles();

    CProfileHost* profile_;
    bool recentFilesPending_ = false;
    QString title_;
    QStringList recentFiles_;
    // Opened since the list was last written, newest first: these go on top of the list
    // another run may have written meanwhile.
    QStringList unwrittenFiles_;
};

}  // namespace jq
