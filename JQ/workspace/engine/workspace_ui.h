#pragma once
// What the workspace engine asks of the user interface around it: the main
// window's message boxes, repaints, cursors, the main frame's notices and the
// polling of Esc and the right button during long loops. The Qt view
// implements it; tests record the calls.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wedm/notifier.h"

namespace jq {

class CBCodeList;
class CLayer;
class CLayerList;

enum class PrintMode;
struct PrintWindowBox;

class WorkspaceUi {
  public:
    virtual ~WorkspaceUi() = default;

    // Message boxes of the main window.
    virtual wedm::Notifier& Notifier() = 0;

    // The whole view is redrawn from the drawing (back buffer rebuilt).
    virtual void Repaint() {}
    // Only the overlay marks changed: the back buffer is copied and the marks
    // painted again.
    virtual void RepaintOverlays() {}
    // Cursor over the drawing (0 to 4); the wait cursor on top of it.
    virtual void SetCursor(std::int32_t /*kind*/) {}
    virtual void ShowWaitCursor(bool /*on*/) {}
    virtual void TakeFocus() {}

    // Main frame notices: the running command (lParam 1 while it runs, 0 when
    // it ended) and changes of the layer list.
    virtual void ActiveCommand(std::int32_t /*id*/, std::int32_t /*running*/) {}
    virtual void LayerListChanged(CLayer* /*layer*/, int /*change*/) {}
    // A character typed while no command runs goes to the main frame, which
    // offers it to the screen menu.
    virtual void ForwardCharacter(char16_t /*character*/) {}
    // Quick menu at a client point.
    virtual void ShowQuickMenu(int /*x*/, int /*y*/) {}
    // The printer, the page set-up and the batch conversion belong to the program around the
    // engine: one print job (its dialog or preview included), the print settings dialog and
    // the conversion of a chosen folder.
    virtual void RunPrintJob(PrintMode /*mode*/, const PrintWindowBox& /*window*/) {}
    virtual void RunPrintSetup() {}
    virtual void RunBatchConversion() {}
    // The job-fee dialog on the view's drawing and code, modal.
    virtual void RunFeeDialog() {}
    // Main frame's message line and progress of long operations.
    virtual void SetStatusText(std::u16string_view /*text*/) {}
    virtual void ShowProgress(long long /*done*/, long long /*total*/) {}

    // A warning shown once the current event is over (the pane's one-shot
    // timer); here at once unless the window defers it.
    virtual void ShowWarningLater(std::u16string_view text) {
        Notifier().Show(text, wedm::kMbIconExclamation);
    }

    // The new-layer dialog with a proposed name: true on OK with the entered
    // name, pen width and colour.
    virtual bool RunNewLayerDialog(std::u16string& /*name*/, std::int32_t& /*penWidth*/,
                                   std::int32_t& /*colour*/) {
        return false;
    }
    // The layer-control dialog on the drawing: true on OK with the layer it
    // leaves current.
    virtual bool RunLayerControlDialog(CLayerList& /*layers*/, CLayer*& /*current*/) {
        return false;
    }

    // A command id the registry does not hold was sent: a programming error
    // (a menu, key or command naming a command nobody registered).
    virtual void UnknownCommand(std::int32_t id) {
        std::fprintf(stderr, "JQ: unknown command id %d\n", static_cast<int>(id));
        std::abort();
    }

    // A command of the main window (file, settings, listing) chosen through the
    // registry; without a window it is unknown here.
    virtual void RunFrameCommand(std::int32_t id) { UnknownCommand(id); }

    // Takes one pending input event, if any, and drops it: true when it was
    // Esc, a right-button press or a request to quit.
    virtual bool PollStop() { return false; }
    // Waits between mouse moves before a drag pans (anti-skid).
    virtual void Delay(int /*milliseconds*/) {}

    // ---- wire-cut commands ----

    // The file dialog (mode 1 open, 0 save as) in the view's current folder
    // with a filter such as "text|*.3b||"; `path` gives the proposed name and
    // receives the chosen path. 1 when a file was chosen, else 0.
    virtual std::int32_t RunFileDialog(std::int32_t /*mode*/, std::u16string_view /*filter*/,
                                       std::u16string& /*path*/) {
        return 0;
    }
    // The code options dialog on the drawing and the code: true on OK.
    virtual bool RunCodeOptionsDialog(CLayerList& /*layers*/, CBCodeList& /*code*/) {
        return false;
    }
    // Starts a program of the program folder, detached, with that folder as
    // its working folder and one parameter; nothing is waited for.
    virtual void StartProgram(std::u16string_view /*program*/, std::u16string_view /*parameter*/) {}
    // The talk pane's second message line.
    virtual void SetTalkStatusLine(std::u16string_view /*text*/) {}
    // The view's timers (1: the blinking break point).
    virtual void StartViewTimer(int /*id*/, int /*milliseconds*/) {}
    virtual void StopViewTimer(int /*id*/) {}
};

}  // namespace jq
