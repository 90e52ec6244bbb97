#pragma once
// Drives the workspace engine headless the way an operator does: start a
// command, click or move at world points (with SHIFT or CTRL), type text,
// Enter, Esc, right click, wheel and keys; then read the prompt, the message
// line, the message boxes and what the main frame was told.

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JQ/settings/sys_settings.h"
#include "JQ/workspace/engine/command_line.h"
#include "JQ/workspace/engine/talk_pane_adapter.h"
#include "JQ/workspace/engine/wedm_view.h"
#include "JQ/workspace/engine/workspace_assembly.h"
#include "platform/memory_profile.h"
#include "platform/testing/scripted_notifier.h"

namespace jq::testing {

// The settings record as the shipped info.mdb of the program folder holds it;
// every harness starts from it, as the program does.
const CSysSettings& ShippedSettings();

class RecordingUi : public WorkspaceUi, public TalkPaneHost {
  public:
    wedm::Notifier& Notifier() override { return notifier; }
    // The scene is painted before the next input, as the window's paint
    // event comes before it (`EngineHarness::Settle`).
    void Repaint() override {
        ++repaints;
        sceneDirty = true;
    }
    void RepaintOverlays() override { ++overlayRepaints; }
    void SetCursor(std::int32_t kind) override { cursor = kind; }
    void ShowWaitCursor(bool on) override { waitCursor = on; }
    void ActiveCommand(std::int32_t id, std::int32_t running) override {
        activeNotices.emplace_back(id, running);
    }
    void LayerListChanged(CLayer* layer, int change) override {
        layerNotices.emplace_back(layer, change);
    }
    void ForwardCharacter(char16_t character) override { forwarded.push_back(character); }
    void ShowQuickMenu(int x, int y) override { quickMenus.emplace_back(x, y); }
    void SetStatusText(std::u16string_view text) override { statusText = text; }
    // The new-layer dialog records the proposed name and answers OK with
    // `newLayerName` when that is not empty.
    bool RunNewLayerDialog(std::u16string& name, std::int32_t& penWidth,
                           std::int32_t& colour) override;
    // The layer-control dialog answers OK with `layerControlChoice` when set.
    bool RunLayerControlDialog(CLayerList& layers, CLayer*& current) override;
    // Answers from `stopAfter`: the poll that many calls from now reports a stop.
    bool PollStop() override;
    // Forgets what was recorded so far.
    void Clear();
    void Delay(int milliseconds) override { delays.push_back(milliseconds); }
    // An unknown command id fails the test that sent it.
    void UnknownCommand(std::int32_t id) override {
        throw std::logic_error("unknown command id " + std::to_string(id));
    }
    // The code options dialog answers with the values below when `optionsOk`.
    bool RunCodeOptionsDialog(CLayerList& layers, CBCodeList& code) override;
    // The file dialog records its call and answers with `chosenPath` when set.
    std::int32_t RunFileDialog(std::int32_t mode, std::u16string_view filter,
                               std::u16string& path) override;
    void StartProgram(std::u16string_view program, std::u16string_view parameter) override {
        started.emplace_back(program, parameter);
    }
    void SetTalkStatusLine(std::u16string_view text) override { talkStatus = text; }
    void StartViewTimer(int id, int milliseconds) override {
        timers.emplace_back(id, milliseconds);
    }
    void StopViewTimer(int id) override { timers.emplace_back(id, 0); }
    void AllowTextInput(bool on) override { textInput = on; }
    // The fee dialog counts its runs and does what the test gives it.
    void RunFeeDialog() override {
        ++feeDialogs;
        if (onFeeDialog) {
            onFeeDialog();
        }
    }

    wedm::ScriptedNotifier notifier;
    int repaints = 0;
    bool sceneDirty = true;
    int overlayRepaints = 0;
    std::int32_t cursor = 0;
    bool waitCursor = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> activeNotices;
    std::vector<std::pair<CLayer*, int>> layerNotices;
    std::u16string forwarded;
    std::vector<std::pair<int, int>> quickMenus;
    std::u16string statusText;
    std::vector<int> delays;
    std::u16string proposedLayerName;
    std::u16string newLayerName;
    std::int32_t newLayerPenWidth = 1;
    std::int32_t newLayerColour = 0xFFFFFF;
    CLayer* layerControlChoice = nullptr;
    int polls = 0;
    int stopAfter = -1;  // negative: never

    struct Dialog {
        std::int32_t mode;
        std::u16string filter;
        std::u16string proposed;
    };
    bool optionsOk = true;
    std::uint8_t codeType = 3;
    double offset = 0.0;
    double cornerRadius = 0.0;
    double overCut = 0.0;
    std::int32_t continueBuild = 0;
    int optionRuns = 0;
    std::u16string chosenPath;
    std::vector<Dialog> dialogs;
    std::vector<std::pair<std::u16string, std::u16string>> started;
    std::u16string talkStatus;
    std::vector<std::pair<int, int>> timers;
    bool textInput = false;
    int feeDialogs = 0;
    std::function<void()> onFeeDialog;
};

class EngineHarness {
  public:
    // A fresh drawing in an 800 x 600 client area, started as the program
    // starts its view (the view's wiring, the profile's values, the fit to the
    // window), then set to 1 pixel per millimetre with the world origin at the
    // centre. The registry is the program's unless another is given.
    explicit EngineHarness(CommandRegistry& registry = CommandRegistry::Global());

    void SetWindow(double originX, double originY, double scale);
    // Paints the scene when a repaint is pending, as the window does between
    // two inputs: the elements' render state and the snap index follow it.
    // Every input below settles first.
    void Settle();

    void Start(std::int32_t id) {
        Settle();
        view.OnCommand(id);
    }
    // Press and release at a world point; `flags` adds mouse_flag::kShift or
    // kControl.
    void Click(double x, double y, std::uint32_t flags = 0);
    void Move(double x, double y, std::uint32_t flags = 0);
    // A drag with the left button from one world point to another in `moves`
    // mouse moves.
    void Drag(double x1, double y1, double x2, double y2, int moves);
    void Type(std::u16string_view text);
    void Enter() { Key(virtual_key::kReturn); }
    void Esc() { Key(virtual_key::kEscape); }
    void RightClick();
    void Wheel(int delta);
    void Key(int key) {
        Settle();
        view.OnKeyDown(key);
    }
    void Hold(int key) { Key(key); }
    void Release(int key) { view.OnKeyUp(key); }
    void Alt(char16_t key) {
        Settle();
        view.OnSysKeyDown(key, kKeyFlagAltHeld);
    }

    const std::u16string& Prompt() const { return pane.promptLabel.text; }
    const std::u16string& Message() const { return pane.messageLine.text; }
    const std::u16string& LastBox() const { return ui.notifier.LastText(); }

    // The scene painted on a raster canvas of the client area's size into `bits`, by the
    // painting threads or (`oneThread`) the calling thread alone; false when nothing was drawn.
    bool DrawScenePixels(bool oneThread, std::vector<std::uint32_t>& bits);

    // The pixel of a world point as the view maps it.
    int PixelX(double x) const { return view.PixelX(x); }
    int PixelY(double y) const { return view.PixelY(y); }

    CSysSettings settings;
    RecordingUi ui;
    CJQTalkPane pane{settings, ui};
    TalkPaneAdapter paneInput{pane};
    wedm::MemoryProfile profile;
    WorkspaceAssembly assembly;
    CJQWedmView& view = assembly.view;
};

}  // namespace jq::testing
