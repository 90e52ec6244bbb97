/*
 * Test doubles and a driver for the engine. RecordingUi answers dialogs from preset fields and
 * records what it was asked. ShippedSettings loads the settings database once per process.
 * EngineHarness wires a copy of those settings, the recording UI and a command registry into an
 * assembly, and sizes the view to 800 by 600. It then turns world coordinates into pixel mouse,
 * key and wheel events, and every input method calls Settle first so a pending redraw happens
 * before the event.
 */
#include "JQ/workspace/engine/testing/engine_harness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "JQ/workspace/engine/raster_canvas.h"
#include "JQ/workspace/engine/scene_renderer.h"
#include "JQ/workspace/engine/tests/recording_canvas.h"
#include "Tessik/ado_database.h"
#include "platform/folders.h"

namespace jq::testing {

// Stops only on the call whose zero-based count equals stopAfter; for example, stopAfter 2 gives
// false, false, true, then false again. A negative value never stops.
bool RecordingUi::PollStop() {
    const bool stop = stopAfter >= 0 && polls == stopAfter;
    ++polls;
    return stop;
}

// The proposed name is always recorded. An empty newLayerName acts as a cancelled dialog and
// leaves the outputs unchanged.
bool RecordingUi::RunNewLayerDialog(std::u16string& name, std::int32_t& penWidth,
                                    std::int32_t& colour) {
    proposedLayerName = name;
    if (newLayerName.empty()) {
        return false;
    }
    name = newLayerName;
    penWidth = newLayerPenWidth;
    colour = newLayerColour;
    return true;
}

// A null choice acts as a cancel and leaves current unchanged.
bool RecordingUi::RunLayerControlDialog(CLayerList& /*layers*/, CLayer*& current) {
    if (layerControlChoice == nullptr) {
        return false;
    }
    current = layerControlChoice;
    return true;
}

// optionRuns counts cancelled runs as well as accepted ones.
bool RecordingUi::RunCodeOptionsDialog(CLayerList& /*layers*/, CBCodeList& code) {
    ++optionRuns;
    if (!optionsOk) {
        return false;
    }
    code.CodeType = codeType;
    code.Offset = offset;
    code.CornerRadius = cornerRadius;
    code.OverCut = overCut;
    code.ContinueBuild = continueBuild;
    return true;
}

// Each call is logged with the path it was given before the answer; an empty chosenPath returns 0
// and leaves path unchanged.
std::int32_t RecordingUi::RunFileDialog(std::int32_t mode, std::u16string_view filter,
                                        std::u16string& path) {
    dialogs.push_back({mode, std::u16string(filter), path});
    if (chosenPath.empty()) {
        return 0;
    }
    path = chosenPath;
    return 1;
}

// Resets only what was recorded; the preset answers stay as they are.
void RecordingUi::Clear() {
    notifier.shown.clear();
    repaints = 0;
    overlayRepaints = 0;
    activeNotices.clear();
    layerNotices.clear();
    forwarded.clear();
    quickMenus.clear();
    delays.clear();
    polls = 0;
}

const CSysSettings& ShippedSettings() {
    // Built once, on the first call, and kept for the rest of the process.
    static const CSysSettings shipped = [] {
        // Tests are told the program folder; benchmarks find it beside their own.
        namespace fs = std::filesystem;
        const char* folder = std::getenv("WEDM_TEST_BIN_DIR");
        const fs::path own = wedm::ProgramFolder();
        // When WEDM_TEST_BIN_DIR is set, only that folder's info.mdb is used. Otherwise the
        // harness tries bin beside the program folder's parent, then the program folder, and if
        // neither exists it falls back to a bare relative info.mdb.
        fs::path database = fs::path(folder != nullptr ? folder : "") / "info.mdb";
        for (const fs::path& candidate :
             {own.parent_path() / "bin" / "info.mdb", own / "info.mdb"}) {
            if (folder == nullptr && fs::exists(candidate)) {
                database = candidate;
                break;
            }
        }
        CSysSettings loaded;
        PRINTINFO printInfo;
        CAdoDatabase db;
        const int opened =
            loaded.Open(db, printInfo, database.parent_path().u16string(), database.u16string());
        db.Close();
        // Any result other than 1 ends the process with a message naming the database path.
        if (opened != 1) {
            std::fprintf(stderr, "the shipped settings database %s cannot be read\n",
                         database.c_str());
            std::abort();
        }
        return loaded;
    }();
    return shipped;
}

// settings is the harness's own copy, so a test can change it without touching the shared one. The
// pane is set and the view is shown and sized before Start; ui.Clear then discards whatever
// startup recorded.
EngineHarness::EngineHarness(CommandRegistry& registry)
    : settings(ShippedSettings()), assembly(settings, ui, paneInput, registry) {
    settings.talkPane = &pane;
    view.OnShowWindow(true);
    view.OnSize(800, 600);
    assembly.Start(profile);
    SetWindow(-400.0, -300.0, 1.0);
    ui.Clear();
}

void EngineHarness::Settle() {
    if (!ui.sceneDirty) {
        return;
    }
    RecordingCanvas canvas;
    SceneRenderer(view, canvas).DrawScene();
    ui.sceneDirty = false;
}

void EngineHarness::SetWindow(double originX, double originY, double scale) {
    view.originX = originX;
    view.originY = originY;
    view.scale = scale;
    view.farX = originX + view.clientRect.right / scale;
    view.farY = originY + view.clientHeight / scale;
    view.pickRadius = settings.tg / scale;
    ui.sceneDirty = true;
}

// Button-down carries the caller's flags plus the left button; button-up carries only the caller's
// flags.
void EngineHarness::Click(double x, double y, std::uint32_t flags) {
    Settle();
    const int px = PixelX(x);
    const int py = PixelY(y);
    view.OnLButtonDown(flags | mouse_flag::kLeftButton, px, py);
    view.OnLButtonUp(flags, px, py);
}

void EngineHarness::Move(double x, double y, std::uint32_t flags) {
    Settle();
    view.OnMouseMove(flags, PixelX(x), PixelY(y));
}

void EngineHarness::Drag(double x1, double y1, double x2, double y2, int moves) {
    // The hand moves over the screen: the pixels are fixed before the view
    // starts to pan.
    const int px1 = PixelX(x1);
    const int py1 = PixelY(y1);
    const int px2 = PixelX(x2);
    const int py2 = PixelY(y2);
    Settle();
    view.OnLButtonDown(mouse_flag::kLeftButton, px1, py1);
    // Intermediate pixels use integer division, and the last step, where i equals moves, lands
    // exactly on the end pixel.
    for (int i = 1; i <= moves; ++i) {
        view.OnMouseMove(mouse_flag::kLeftButton, px1 + (px2 - px1) * i / moves,
                         py1 + (py2 - py1) * i / moves);
    }
    view.OnLButtonUp(0, px2, py2);
}

void EngineHarness::Type(std::u16string_view text) {
    Settle();
    for (char16_t c : text) {
        view.OnChar(c);
    }
}

// RightClick and Wheel act at the last mouse position the view stored.
void EngineHarness::RightClick() {
    Settle();
    view.OnRButtonUp(view.mouseX, view.mouseY);
}

void EngineHarness::Wheel(int delta) {
    Settle();
    view.OnMouseWheel(0, delta, view.mouseX, view.mouseY);
}

// The buffer is width times height with a row stride of width; the result is whatever DrawScene
// returns.
bool EngineHarness::DrawScenePixels(bool oneThread, std::vector<std::uint32_t>& bits) {
    const int width = view.clientRect.right;
    const int height = view.clientHeight;
    bits.assign(static_cast<std::size_t>(width * height), 0);
    RasterCanvas canvas(PixelBuffer{bits.data(), width, height, width}, nullptr);
    SceneRenderer renderer(view, canvas);
    if (oneThread) {
        renderer.DrawInOneThread();
    }
    return renderer.DrawScene();
}

}  // namespace jq::testing
