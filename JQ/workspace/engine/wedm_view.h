#pragma once
// The workspace engine's view: the drawing, the wire path, the world window,
// the command state of the interactive command framework, the edit-step
// counters and the overlay marks. The Qt view forwards its window events to
// the handlers below and paints what this object holds.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "JQ/code/arrow.h"
#include "JQ/code/bcode.h"
#include "JQ/code/track_list.h"
#include "JQ/model/each_list.h"
#include "JQ/model/element_list.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/mark.h"
#include "JQ/model/view_pos.h"
#include "JQ/model/workspace_services.h"
#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/command_ids.h"
#include "JQ/workspace/engine/command_line_pane.h"
#include "JQ/workspace/engine/command_registry.h"
#include "JQ/workspace/engine/pick_service.h"
#include "JQ/workspace/engine/view_overlays.h"
#include "JQ/workspace/engine/workspace_ui.h"
#include "wedm/line_pixels.h"
#include "wedm/profile_host.h"

namespace jq {

class DisplayList;
class ListMemory;
class SpatialIndex;

struct ClientRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The view's timers: the one that blinks a queried element or the point
// where a contour breaks, and the one that frees replaced drawings.
inline constexpr int kBlinkTimer = 1;
inline constexpr int kRetiredLayersTimer = 2;

class CJQWedmView : public WorkspaceServices {
  public:
    // Installs itself as the model's workspace for its lifetime.
    CJQWedmView(CSysSettings& settings, WorkspaceUi& ui, CommandLinePane& talkPane,
                CommandRegistry& registry = CommandRegistry::Global());
    ~CJQWedmView() override;
    CJQWedmView(const CJQWedmView&) = delete;
    CJQWedmView& operator=(const CJQWedmView&) = delete;

    // ---- window events (the Qt view forwards them) ----

    // Takes the folder, the snap word and the 1:1 display ratio from the
    // profile, keeps the profile for the commands and starts a new drawing (the
    // caller then opens a file named on the command line).
    void OnInitialUpdate(CProfileHost& profile);
    // Keeps the folder and the snap word in the profile, each only when it changed here:
    // another run of the program may have stored its own meanwhile.
    void OnDestroy(CProfileHost& profile);
    // First showing: the back buffer exists from now on.
    void OnShowWindow(bool shown);
    void OnSize(int cx, int cy);
    void OnLButtonDown(std::uint32_t flags, int x, int y);
    void OnLButtonUp(std::uint32_t flags, int x, int y);
    void OnMouseMove(std::uint32_t flags, int x, int y);
    void OnRButtonUp(int x, int y);
    void OnContextMenu(int x, int y);
    void OnMouseWheel(std::uint32_t flags, int delta, int x, int y);
    void OnChar(char16_t character);
    void OnKeyDown(int key);
    void OnKeyUp(int key);
    void OnSysKeyDown(int key, std::uint32_t keyFlags);
    // The view's timers: blinks the element or point of the query and break
    // reports; frees replaced drawings.
    void OnTimer(int id);
    // The blink slot of a picked kind holds an element.
    bool BlinkSlotSet(std::int32_t kind) const;
    // WM_SETCURRENTLAYER.
    void SetCurrentLayer(CLayer* layer);

    // ---- command framework ----

    // A command chosen by the operator (menu, toolbar, accelerator, screen
    // menu). Choosing the running command again changes nothing.
    void OnCommand(std::int32_t id);
    // Runs the handler of a command id at the view's step, as re-sending
    // WM_COMMAND does. An id the registry does not hold is a programming
    // error, reported to the user interface (`WorkspaceUi::UnknownCommand`).
    void SendCommand(std::int32_t id);
    // Whether the registry holds the id (callers of optional commands ask first).
    bool HasCommand(std::int32_t id) const { return registry.Find(id) != nullptr; }
    void BeginCommand(std::int32_t id);
    void SetActiveCommand(std::int32_t id);
    void AdvanceStep(std::int32_t count);
    // The running command's step `next` takes the next input (each input
    // re-enters the command one step further).
    void ExpectInputAt(std::int32_t next) { step = next - 1; }
    void ReenterCommand(std::int32_t newStep, std::int32_t id);
    void CancelCommand();
    void FailCommand(std::uint32_t mask, std::u16string_view prompt);
    void EndCommand();
    // The prompt of a step: stored anew while the mask is still 0, otherwise
    // after moving the previous answer to the message line.
    void ShowStepPrompt(std::u16string_view text);
    // Mode 0 sets the point; mode -1 toggles the cross (blinking).
    void SetReferencePoint(double x, double y, int mode = 0);
    // Mode 2 erases the pick mark; otherwise it moves to the pixel (x, y).
    void DrawPickMark(int mode, int x, int y);

    // Keys that run no command (stepped zoom, key pan) call what is registered
    // for them here; keys of commands come from the registry's accelerators.
    void SetKeyAction(int key, std::function<void(CJQWedmView&)> action);
    void SetPickService(PickService* service) { pickService_ = service; }
    PickService& Picker() { return *pickService_; }

    // ---- edit steps ----

    void CommitEditStep();
    void OnUndo();
    void OnRedo();

    // ---- drawing and view ----

    // Elements went away (a new drawing, a deleted layer): nothing stays picked
    // or blinking.
    void ForgetPickedElements();
    void NewDrawing();
    // Follows the contour from the end of the code list's path while exactly
    // one way goes on: 0 when it closed, came to a dead end or was stopped
    // (status 100), otherwise the number of ways where it stopped.
    std::int32_t TraceClosedContour();
    void ZoomToFit();
    // The same to a box measured already: that of a drawing just read.
    void ZoomToFit(const ExtentsBox& measured);
    // The world point under pixel (px, py) stays where it is.
    void ZoomAbout(double factor, int px, int py);
    void OnRepeatLastCommand();
    // "新建图层" and "图层控制".
    void OnNewLayer();
    void OnLayerControl();
    // Menu text of "重做上一命令"; `enabled` tells whether it can run.
    std::u16string RepeatLastCommandText(bool& enabled) const;

    // ---- mapping ----

    double WorldX(int px) const { return px / scale + originX; }
    double WorldY(int py) const { return (clientHeight - py) / scale + originY; }
    // Any world point has a pixel: one far off is held far outside the client area.
    int PixelX(double wx) const { return wedm::ClampedPixel((wx - originX) * scale); }
    int PixelY(double wy) const {
        return wedm::ClampedPixel(clientHeight - (wy - originY) * scale);
    }
    bool InClient(int px, int py) const;

    // Message box of the main window (text, wedm::MessageType).
    std::int32_t MessageBox(std::u16string_view text, std::int32_t type);

    // ---- WorkspaceServices ----

    std::int32_t CurrentEditStep() const override { return editStep; }
    std::int32_t CtrlKeyHeld() const override { return settings.ctrlHeld; }
    std::int32_t CopyMode() const override { return settings.copyMode; }
    void SetDrawingModifiedFlag(std::int32_t modified) override { settings.modified = modified; }
    std::int32_t DrawingModifiedFlag() const override { return settings.modified; }
    void SetMessageLine(std::u16string_view text) override;
    void ShowProgress(long long done, long long total) override;
    double CurveFitPrecision() const override { return settings.cp; }
    std::int32_t CadBreakStyle() const override { return settings.cd; }
    CodeSettings CurrentCodeSettings() const override { return settings.CodeSettingsInEffect(); }
    void LayerListChanged(CLayer* layer, int change) override;
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t type) override;
    void ShowSaveResult(std::int32_t saved, std::u16string_view text) override;

    // ---- members ----

    CSysSettings& settings;
    WorkspaceUi& ui;
    CommandLinePane& talkPane;
    CommandRegistry& registry;

    CLayerList layers;
    CBCodeList codeList;
    CTrackList workPath;
    CDotList scratchDots;
    CArrow workArrow;
    CEachList transforms;
    CViewPosList viewHistory;
    CMark scratchMark;
    CLayer* currentLayer = nullptr;
    std::u16string currentFolder;
    std::int32_t snapMask = 31;
    // The program's profile, from the initial update on (null before).
    CProfileHost* profile = nullptr;
    // The snapper's index, which every painted scene refreshes.
    SpatialIndex* snapIndex = nullptr;
    // Lists a repaint draws large layers into, and the memory they fill, kept
    // for the next repaint so that it is not asked for again.
    std::unique_ptr<ListMemory> paintMemory;
    std::vector<std::unique_ptr<DisplayList>> paintLists;
    // Layers of replaced drawings: a large drawing is freed a slice at a time
    // by the view's timer once its successor shows, not before.
    std::vector<std::unique_ptr<CLayer>> retiredLayers;

    ClientRect clientRect;
    std::int32_t clientHeight = 0;
    double originX = 0.0;
    double originY = 0.0;
    double farX = 0.0;
    double farY = 0.0;
    double scale = 1.0;
    std::int32_t backBufferReady = 0;

    std::int32_t editStep = 0;
    std::int32_t undoPosition = 0;
    std::int32_t redoLimit = 0;
    std::int32_t afterUndo = 0;
    std::int32_t axesShown = 0;

    std::int32_t command = 0;
    std::int32_t lastCommand = 0;
    std::int32_t step = 0;
    std::int32_t savedStep = 0;
    std::uint32_t inputMask = 0;
    std::int32_t pickKind = 0;
    std::uint16_t keyLetter = 0;
    double inputX = 0.0;
    double inputY = 0.0;
    CLine* pickedLine = nullptr;
    CCircle* pickedCircle = nullptr;
    CArc* pickedArc = nullptr;
    CRefer* pickedRefer = nullptr;
    CMark* pickedMark = nullptr;
    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    std::int32_t dragging = 0;
    std::int32_t dragMoves = 0;
    double pickRadius = 10.0;
    std::int32_t cursorKind = 0;
    // Id last reported to the main frame as running.
    std::int32_t activeCommandShown = 0;

    double candidates[65] = {};
    // Set by "延长相交" so that the line and arc extensions hand back to it.
    std::int32_t extendReturn = 0;

    // Elements of the query commands that blink, and the phase (1 or 2).
    CLine* blinkLine = nullptr;
    CCircle* blinkCircle = nullptr;
    CArc* blinkArc = nullptr;
    CRefer* blinkRefer = nullptr;
    std::int32_t blinkPhase = 1;

    ViewOverlays overlays;

  private:
    void FitWindow(const ExtentsBox* measured);
    InteractiveCommand* HandlerFor(std::int32_t id);
    void OnEnter();
    // Mouse flags of the modifier keys held now (for clicks made by Enter).
    std::uint32_t HeldKeyFlags() const;
    bool PickAt(std::uint32_t flags, double wx, double wy);
    void AcceptPoint(double x, double y);
    void PanByDrag();
    void EraseBandOfMask();
    // The red highlight of a picked element lasts until the next input.
    void ErasePickHighlight();

    PickService defaultPickService_;
    PickService* pickService_ = &defaultPickService_;
    std::map<std::int32_t, std::unique_ptr<InteractiveCommand>> handlers_;
    std::map<int, std::function<void(CJQWedmView&)>> keyActions_;
    WorkspaceServices* previousServices_ = nullptr;
    // The folder and the snap word as the profile gave them.
    std::u16string storedFolder_;
    std::int32_t storedSnapMask_ = 31;
};

}  // namespace jq
