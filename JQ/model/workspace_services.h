#pragma once
// What the drawing model and the code ask of the workspace: the current edit
// step, the Ctrl key, the copy/modify toggle, the drawing-modified flag, the main
// frame's message line and progress, the settings they read and the layer-list
// observer. The workspace installs its implementation once; until then (and in
// tools without a workspace) a plain in-memory one answers.

#include <cstdint>
#include <string>
#include <string_view>

namespace jq {

class CLayer;

// Layer-list change notice sent to the main window (as a direct call here).
inline constexpr std::uint32_t WM_LAYERLISTCHANGED = 0x469;

namespace layer_list_change {
inline constexpr int kAdded = 0;
inline constexpr int kAddedAndSelected = 1;
inline constexpr int kRemoving = 2;
inline constexpr int kRebuild = 10;
}  // namespace layer_list_change

// Code settings of table st2 that the code reads, as the settings record holds them now.
struct CodeSettings {
    double mr = 1000.0;            // largest arc radius written as an arc, mm
    double dp = 0.001;             // chord precision of longer arcs, mm
    double mrf = 10000.0;          // largest 4B compensation radius, mm
    std::int32_t f = 0;            // code file: 0 full, 1 concise
    std::int32_t keepZeros = 0;    // "BX、BY不全为零"
    std::int32_t p = 0;            // pause lines use up no line number
    std::u16string od = u"N%5d:";  // line-number format
};

inline constexpr std::u16string_view kDefaultLineNumberFormat = u"N%5d:";

class WorkspaceServices {
  public:
    virtual ~WorkspaceServices() = default;

    // Edit step with which new elements are stamped.
    virtual std::int32_t CurrentEditStep() const = 0;
    // Nonzero while the Ctrl key is held.
    virtual std::int32_t CtrlKeyHeld() const = 0;
    // 1 copy, 0 modify.
    virtual std::int32_t CopyMode() const = 0;

    virtual void SetDrawingModifiedFlag(std::int32_t modified) = 0;
    virtual std::int32_t DrawingModifiedFlag() const = 0;

    // Main frame message line; setting it repaints it.
    virtual void SetMessageLine(std::u16string_view text) = 0;
    // Progress of a long operation: `done` of `total` (total 0 when unknown).
    virtual void ShowProgress(long long done, long long total) = 0;

    // Settings record, table st1: curve-fit precision `cp` (mm) and the CAD
    // break style `cd`.
    virtual double CurveFitPrecision() const = 0;
    virtual std::int32_t CadBreakStyle() const = 0;
    // Settings record, table st2, read afresh by every use: a value the settings page
    // stores holds from the next use on.
    virtual CodeSettings CurrentCodeSettings() const = 0;

    // WM_LAYERLISTCHANGED with wParam = layer and lParam = change.
    virtual void LayerListChanged(CLayer* layer, int change) = 0;

    // Message box of the main window (text, wedm::MessageType); the answer, or
    // 0 when no box can be shown.
    virtual std::int32_t ShowMessage(std::u16string_view /*text*/, std::int32_t /*type*/) {
        return 0;
    }

    // Command-line pane after a drawing was saved by type: it clears its
    // message line; then, when saved, resets its typed input and shows `text`
    // on its status line, otherwise its one-shot 100 ms timer shows `text`
    // with the warning icon.
    virtual void ShowSaveResult(std::int32_t /*saved*/, std::u16string_view /*text*/) {}
};

// The services in effect: the installed ones, or the built-in plain ones.
WorkspaceServices& Workspace();

// Installs `services` (null restores the built-in ones) and returns the ones
// installed before.
WorkspaceServices* InstallWorkspace(WorkspaceServices* services);

// Installs `services` for the calling thread alone, ahead of the installed ones (null: none),
// and returns the ones this thread had before: a drawing read on a thread of its own keeps
// what it would say for the thread that takes the drawing.
WorkspaceServices* InstallThreadWorkspace(WorkspaceServices* services);

// Shorthand for the model's most frequent call.
inline void MarkDrawingModified() {
    Workspace().SetDrawingModifiedFlag(1);
}

// Plain services without a workspace: state kept in memory, messages dropped.
class PlainWorkspaceServices : public WorkspaceServices {
  public:
    std::int32_t CurrentEditStep() const override { return editStep; }
    std::int32_t CtrlKeyHeld() const override { return ctrlKeyHeld; }
    std::int32_t CopyMode() const override { return copyMode; }
    void SetDrawingModifiedFlag(std::int32_t modified) override { drawingModified = modified; }
    std::int32_t DrawingModifiedFlag() const override { return drawingModified; }
    void SetMessageLine(std::u16string_view text) override { messageLine = text; }
    void ShowProgress(long long, long long) override {}
    double CurveFitPrecision() const override { return curveFitPrecision; }
    std::int32_t CadBreakStyle() const override { return cadBreakStyle; }
    CodeSettings CurrentCodeSettings() const override { return codeSettings; }
    void LayerListChanged(CLayer*, int) override {}

    std::int32_t editStep = 2;
    std::int32_t ctrlKeyHeld = 0;
    std::int32_t copyMode = 1;
    std::int32_t drawingModified = 0;
    std::u16string messageLine;
    double curveFitPrecision = 0.02;
    std::int32_t cadBreakStyle = 0;
    CodeSettings codeSettings;
};

}  // namespace jq
