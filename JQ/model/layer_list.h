#pragma once
// The drawing database: the ordered layers with their elements, the
// drawing-wide marks, the drawing information, the file path bookkeeping, the
// world window drawn last and the DXF reader's scratch storage.
//
// Edit operations live in several source files as members of this class; each
// group is declared below under its own heading.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JQ/model/double_array.h"
#include "JQ/model/element_list.h"
#include "JQ/model/extents_box.h"
#include "JQ/model/layer.h"
#include "JQ/model/mark.h"
#include "JQ/model/owning_list.h"
#include "JQ/model/prev_line.h"

namespace jq {

class CTextFile;

class CBCodeList;

// Five texts kept with the drawing.
struct DrawingInfo {
    std::u16string title;
    std::u16string writer;
    std::u16string customer;
    std::u16string material;
    std::u16string remark;
};

// Importers put at most this many layers into a drawing.
inline constexpr std::size_t kImportLayerLimit = 32;

// What a drawing file gave the drawing.
enum class FileRead {
    kRefused,  // nothing: the drawing is as it was
    kPartial,  // what came before a damage or a cut in the file; the reader has said so
    kWhole,
};

class CLayerList : public OwningList<CLayer> {
  public:
    CLayerList();
    ~CLayerList();

    // ---- layers and the drawing ----

    // The layer of that name (case ignored), unchanged, or a new one with its
    // axes, reported to the workspace before it joins the list. An empty name
    // gives the first layer (null without layers).
    CLayer* AddLayer(std::u16string_view name, std::int32_t penWidth, std::int32_t colour,
                     int select);
    // For importers: a name in the system code page; from the 32nd layer on
    // every name gives the first layer and sets `layerOverflow`.
    CLayer* AddLayerMultiByte(std::string_view ansiName);
    void DeleteLayer(Position position);
    void ClearDrawing();
    // Empties the drawing as ClearDrawing does, but hands the layers over
    // with their elements for the caller to free when it suits.
    std::vector<std::unique_ptr<CLayer>> RetireLayers();
    void ResetInfo();
    void NextLayerName(std::u16string& name) const;
    void SetPathName(std::u16string_view pathName);
    void GetBaseFileName(std::u16string_view folder, std::u16string& name) const;
    // 1 with the box of the visible drawing; 0 with (-150, -100)-(150, 100)
    // when there is nothing usable.
    int GetDrawingExtents(double& minX, double& minY, double& maxX, double& maxY) const;

    // ---- undo and redo by edit step ----

    // Inverts the hidden flag of every element and mark made or deleted at `step`.
    void ToggleStep(std::int32_t step);
    // Renumbers the history so that `step` becomes 1 and everything else 0, and
    // frees what can no longer come back.
    void PurgeStep(std::int32_t step);

    // ---- junction candidates of the wire path ----

    // Offers every way out of the path's end point as an arrow; returns the
    // number of arrows (0 for a null code list).
    int CollectArrows(CBCodeList* codeList);

    // ---- entity stream and block clipboard ----

    int GetClipboardSize() const;
    int CopyBlockToClipboard();

    // ---- break points ----

    int GetLineBreakPoints(const CLine& line, double& p1x, double& p1y, double& p2x, double& p2y,
                           double clickX, double clickY);
    int GetCircleBreakPoints(const CCircle& circle, double& p1x, double& p1y, double& p2x,
                             double& p2y, double clickX, double clickY);
    int GetArcBreakPoints(const CArc& arc, double& p1x, double& p1y, double& p2x, double& p2y,
                          double clickX, double clickY);

    // ---- relative transforms of the whole drawing ----

    void MoveAll(double dx, double dy);
    void RotateAll(double angle);
    void MirrorAll(char axis);

    // ---- drawing files ----

    // Native drawing file, written in the newest version: 1 written, 0 when
    // the file could not be opened.
    int WriteDrawingFile(const std::u16string& path);
    // Adds the file's layers, elements and marks at `step`: 1 read, 0 when it
    // could not be opened or its tag is unknown (`why` says which). A damaged
    // file keeps every record that came whole before the damage, sets
    // `readDamaged` and says so.
    int ReadDrawingFile(const std::u16string& path, std::int32_t step,
                        std::u16string* why = nullptr);
    // DXF: 1 read, 0 when the file could not be opened or is not a text DXF
    // file. What a refused file added, or one that ran out of memory
    // (std::bad_alloc), stays: OpenDrawingByType and MergeDrawingByType take it
    // back.
    int ReadDxfFile(const std::u16string& path, std::int32_t step, std::u16string* why = nullptr);
    int WriteDxfFile(const std::u16string& path);

    // ---- Autop/YH drawings and the isolated-point export ----

    // Every layer's lines, circles and arcs as text records, without layers:
    // 1 written, 0 when the file could not be written.
    int WriteDatFile(const std::u16string& path);
    // The drawing's points as text point records after a point at the origin.
    int ExportIsolatedPoints(const std::u16string& path);

    // ---- drawing files by extension ----

    // The writer of the path's extension (.JQ, .DAT, .DXF): 1 saved, 0 not
    // saved (also for any other extension).
    int SaveDrawingByType(const std::u16string& path);
    // Reads a drawing file into the drawing; `layer` receives the elements of
    // the single-layer formats (.DAT, .GRA, .3B, .4B). A refused file leaves
    // `why` saying why, for the caller to show, when the reader has not said
    // it itself.
    FileRead OpenDrawingByType(const std::u16string& path, CLayer* layer,
                               std::u16string* why = nullptr);
    // Adds a drawing file (no code files) at `step`, as Open reads it.
    FileRead MergeDrawingByType(const std::u16string& path, CLayer* layer, std::int32_t step,
                                std::u16string* why = nullptr);

    // ---- tilting about an axis ----

    void TiltDrawing(double angle, char axis, std::int32_t step);

    // ---- block selection ----

    void SelectInWindow(double x1, double y1, double x2, double y2);
    void SetSelection(int flag);
    void InvertSelection();

    // ---- block delete and block transforms ----

    int DeleteSelection(std::int32_t step);
    int MoveSelection(int copies, std::int32_t step, int keep, double dx, double dy);
    int RotateSelection(int copies, std::int32_t step, int keep, double cx, double cy,
                        double angle);
    int MirrorSelection(std::int32_t step, int keep, double mx, double my, double angle);
    int ScaleSelection(double factor, std::int32_t step, int keep);

    // ---- overlap removal ----

    int RemoveOverlaps();
    int MergeLine(CLine* line);
    int AbsorbOnCircle(CCircle* circle);
    int MergeArc(CArc* arc);

    // ---- state ----

    DrawingInfo info;
    CMarkList marks;
    std::int32_t MarksShown = 1;
    std::int32_t AxesShown = 1;
    std::u16string formatPath;
    std::u16string path;
    std::u16string fileName;
    // Area drawn last, in drawing units: first corner, opposite corner.
    double windowX1 = 0.0;
    double windowY1 = 0.0;
    double windowX2 = 0.0;
    double windowY2 = 0.0;
    // Working storage of the DXF reader, empty between readings.
    CDotList scratchDots;
    CPrevLineList polylineVertices;
    CDoubleArray splineKnots;
    CDoubleArray splineControlX;
    CDoubleArray splineControlY;
    std::int32_t layerOverflow = 0;
    // Set by a reader that kept only what came before a damage or a cut in its
    // file, and has said so; cleared by the open and merge operations.
    bool readDamaged = false;
    // The box of what the last DXF read added, measured as it was added (none
    // after a refused read): a drawing just read into an empty list is fitted
    // to the view without being measured again.
    std::optional<ExtentsBox> addedExtents;
    // Shared memory of the block clipboard, kept once a copy has made it.
    std::shared_ptr<void> clipboardMapping;
};

// For tests: called when set by each drawing writer after every layer it wrote; throwing
// std::bad_alloc from it plays a save that runs out of memory. Null in the program.
inline void (*drawingWriteFault)() = nullptr;

// Case-insensitive comparison of layer names.
bool SameLayerName(std::u16string_view a, std::u16string_view b);

}  // namespace jq
