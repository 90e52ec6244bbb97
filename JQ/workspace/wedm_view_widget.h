#pragma once
// The main view's window: owns the workspace engine's view, translates the
// window's mouse, key and wheel events into its handlers, paints its scene
// through a back buffer and runs the file commands that need dialogs.

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "JQ/model/drawing_read_ahead.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "JQ/workspace/engine/workspace_assembly.h"
#include "JQ/workspace/engine/workspace_ui.h"

class CProfileHost;
class QTimer;

namespace wedm {
class OperationPump;
}

namespace jq {

class CJQWedmDoc;

// The path of the drawing named on the command line (`commandLine` taken whole, made absolute
// on its bytes), or empty when none is named.
std::u16string CommandLineDrawingPath(const std::u16string& commandLine);

class CJQWedmViewWidget : public QWidget, public WorkspaceUi {
    Q_OBJECT

  public:
    static constexpr int kOpenMode = 1;
    static constexpr int kSaveMode = 0;
    // The layer-list change that asks to read all layers again.
    static constexpr int kLayersRebuilt = 10;

    // The file dialog: mode, starting folder, filter in the "text|pattern|"
    // form, and the proposed name on entry, the chosen path and the index of
    // the chosen filter on return; true when a file was chosen.
    using FileDialogRunner = std::function<bool(
        int mode, const QString& folder, const QString& filter, QString& path, int& chosenFilter)>;

    CJQWedmViewWidget(CSysSettings& settings, wedm::Notifier& notifier, CommandLinePane& talkPane,
                      CJQWedmDoc& document, CommandRegistry& registry = CommandRegistry::Global(),
                      QWidget* parent = nullptr);
    ~CJQWedmViewWidget() override;

    CJQWedmView& View() { return *view_; }
    CJQWedmDoc& Document() { return document_; }
    const QImage& BackBuffer() const { return backBuffer_; }

    // Initial update: the profile values, a new drawing, then the drawing
    // named on the command line; `ahead`, when given, is that drawing being read already.
    void OnInitialUpdate(CProfileHost& profile, const std::u16string& commandLine,
                         std::unique_ptr<DrawingReadAhead> ahead = nullptr);
    // Keeps the view's profile values (the window is going away).
    void OnDestroy(CProfileHost& profile);

    // ---- file commands ----

    void OnFileNew();
    void OnFileOpen();
    // Adds a drawing file to the drawing as one edit step.
    void OnFileMerge();
    // True when the drawing was saved.
    bool OnFileSave();
    bool OnFileSaveAs();
    // The open-document message: a path from the recent-file list or the
    // application.
    void OpenDrawingFile(const QString& path);
    bool OpenFromCommandLine(const std::u16string& commandLine,
                             std::unique_ptr<DrawingReadAhead> ahead = nullptr);
    void SetCurrentFolder(const std::u16string& path);
    // 1 when a file was chosen (and, when saving, may be written), else 0.
    // A name saved without extension gets the chosen type's; an existing file
    // is overwritten only after the operator agreed.
    int RunFileDialog(int mode, const QString& filter, QString& path);
    void SetFileDialogRunner(FileDialogRunner runner) { fileDialog_ = std::move(runner); }

    // ---- WorkspaceUi ----

    wedm::Notifier& Notifier() override { return notifier_; }
    void Repaint() override;
    void RepaintOverlays() override { update(); }
    void SetCursor(std::int32_t kind) override;
    void ShowWaitCursor(bool on) override;
    void TakeFocus() override { setFocus(); }
    void ActiveCommand(std::int32_t id, std::int32_t running) override {
        emit CommandActivity(id, running);
    }
    void LayerListChanged(CLayer* layer, int change) override {
        emit LayerListChange(layer, change);
    }
    void ForwardCharacter(char16_t character) override { emit CharacterForwarded(character); }
    void SetStatusText(std::u16string_view text) override {
        emit StatusText(QString::fromStdU16String(std::u16string(text)));
    }
    void ShowWarningLater(std::u16string_view text) override;
    void ShowProgress(long long done, long long total) override { emit Progress(done, total); }
    // The pane's line under the prompt.
    void SetTalkStatusLine(std::u16string_view text) override {
        view_->talkPane.SetMessageLine(text);
    }
    // "重做上一命令", a separator and the commands of the settings' letters.
    void ShowQuickMenu(int x, int y) override;
    // Lets pending events through, at most every 30 ms, swallowing input: true
    // for Esc, a right-button press or a request to close.
    bool PollStop() override;
    void Delay(int milliseconds) override;
    std::int32_t RunFileDialog(std::int32_t mode, std::u16string_view filter,
                               std::u16string& path) override;
    void StartProgram(std::u16string_view program, std::u16string_view parameter) override;
    bool RunCodeOptionsDialog(CLayerList& layers, CBCodeList& code) override;
    void RunPrintJob(PrintMode mode, const PrintWindowBox& window) override;
    void RunPrintSetup() override;
    void RunBatchConversion() override;
    void RunFeeDialog() override;
    bool RunNewLayerDialog(std::u16string& name, std::int32_t& penWidth,
                           std::int32_t& colour) override;
    bool RunLayerControlDialog(CLayerList& layers, CLayer*& current) override;
    void StartViewTimer(int id, int milliseconds) override;
    void StopViewTimer(int id) override;
    void AllowTextInput(bool on) override;
    // Logged, and counted for the tests that walk every menu and key.
    void UnknownCommand(std::int32_t id) override;
    void RunFrameCommand(std::int32_t id) override { emit FrameCommand(id); }
    int unknownCommands = 0;
    // Scenes painted into the back buffer so far (the benchmark waits for one).
    int scenesPainted = 0;

  signals:
    void CommandActivity(int id, int running);
    void FrameCommand(int id);
    void LayerListChange(CLayer* layer, int change);
    void CharacterForwarded(char16_t character);
    void StatusText(const QString& text);
    void Progress(long long done, long long total);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Committed input-method text arrives as typed characters.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // CTRL and SHIFT read again: a dialog that had the keyboard kept their release.
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    // The held CTRL and SHIFT, with the command line's label and the model's state, made
    // those of `held` where they differ.
    void FollowHeldKeys(Qt::KeyboardModifiers held);
    // Asks to save a modified drawing: true to go on (saved or discarded).
    bool SaveModifiedFirst();
    // Reads a drawing file into a new drawing, or takes it from `ahead` where that read it
    // with the settings in force. A file that cannot be read keeps the drawing shown.
    bool LoadDrawing(const std::u16string& path, DrawingReadAhead* ahead = nullptr);
    void RebuildBackBuffer();
    void StampFirstIdle();

    CSysSettings& settings_;
    wedm::Notifier& notifier_;
    CJQWedmDoc& document_;
    // The view with its wiring, shared with the engine's tests.
    std::unique_ptr<WorkspaceAssembly> assembly_;
    CJQWedmView* view_ = nullptr;
    QImage backBuffer_;
    bool sceneDirty_ = true;
    // The last picture could not be drawn whole for want of memory; said once until one is.
    bool paintShort_ = false;
    int waitCursors_ = 0;
    FileDialogRunner fileDialog_;
    std::map<int, QTimer*> timers_;
    std::unique_ptr<wedm::OperationPump> pump_;
};

// "text|pattern|text|pattern||" as a file dialog's name filters.
QString DialogFilterOf(const QString& filter);

}  // namespace jq
