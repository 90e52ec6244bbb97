#pragma once
// One named layer of the drawing with its own element lists.

#include <cstddef>
#include <cstdint>
#include <string>

#include "JQ/model/element_list.h"

namespace jq {

class CTrackList;

class CLayer {
  public:
    // Empty name and lists; the arc list is paired with the circle list.
    CLayer();
    // Deletes construction lines, then arcs, circles, lines and points.
    ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // Adds the two axes: construction lines through the origin at 0 and pi/2,
    // created step -1, axis flag 1.
    void AddAxes();

    // Entity record buffer (int32 total length counting itself, then tagged
    // records): adds its elements at `step`. `size` bounds what is read.
    int ReadEntityBuffer(const std::uint8_t* buffer, std::size_t size, std::int32_t step);
    // Entity stream file (tagged records without a length field).
    int ReadEntityStream(const std::string& path, std::int32_t step);

    // One segment of a DXF polyline from (x[0], y[0]) to (x[1], y[1]) with its
    // bulge (a line when the bulge is below 1e-6), at `step`.
    void AddBulgeArc(const double x[2], const double y[2], std::int32_t step, double bulge,
                     double extrusionZ);

    // Adds the lines and arcs of a wire path at `step`.
    void AddTrackElements(const CTrackList& path, std::int32_t step);

    // ---- single-layer drawing files ----
    // Each reader adds the file's elements to this layer; a file that cannot be
    // read adds nothing and, when `why` is given, says why there.

    // Autop/YH text drawing; a file that is not such text is read as the binary
    // pair of its .CRS point file and binary .DAT element file.
    int ReadDatFile(const std::u16string& path, std::int32_t step, std::u16string* why = nullptr);
    // The binary pair: 1 when the element file was opened and read.
    int ReadCrsFile(const std::u16string& crsPath, std::int32_t step,
                    std::u16string* why = nullptr);
    // PM-A95 drawing: 1 when read, 0 when it could not be opened or is too short.
    int ReadGraFile(const std::u16string& path, std::int32_t step, std::u16string* why = nullptr);
    // The lines and arcs of a 3B/4B code file, chained from the origin, at
    // edit step 0: 1 when read, 0 when it could not be opened.
    int ReadCodeAsDrawing(const std::u16string& path, std::u16string* why = nullptr);

    std::u16string name;
    std::int32_t on = 0;
    std::int32_t unlisted = 0;
    std::int32_t colour = 0;  // 0x00BBGGRR
    std::int32_t penWidth = 1;
    double correction = 0.0;
    CDotList dots;
    CLineList lines;
    CCircleList circles;
    CArcList arcs;
    CReferList refers;
};

}  // namespace jq
