// Autop/YH drawings: the text form (numbered P, L, C and A records, read and
// written), the binary pair of a .CRS point file and a binary .DAT element
// file (read), and the export of the drawing's points in the text form.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_element_sink.h"
#include "JQ/model/layer_list.h"
#include "platform/file_bytes.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "wedm/dat_elements.h"
#include "wedm/lodrin.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

namespace fs = std::filesystem;
using namespace import_support;

// ---- text records ----

template <typename... Values>
std::u16string FormatLine(const char* format, Values... values) {
    return wedm::NumberText16(format, values...);
}

bool WriteLine(const std::u16string& line) {
    return WriteTxtFile(line.c_str()) != 0;
}

// The list's shown elements from the newest to the oldest, numbered from 1.
template <class List, class Format>
bool WriteRecords(const List& list, Format format) {
    bool ok = true;
    int number = 1;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!(*it)->hidden) {
            ok = WriteLine(format(**it, number++)) && ok;
        }
    }
    return ok;
}

// ---- binary pair ----

// The points of the point file `crs` and the records of the element file's bytes `elements`
// into `sink`; 0 when the point file cannot be read.
int ReadPointsAndElements(LayerElementSink& sink, const fs::path& crs,
                          const wedm::FileBytes& elements, std::u16string* why) {
    SetWhy(why, u"");
    wedm::FileBytes points;
    if (!ReadFileBytes(points, crs, why)) {
        return 0;
    }
    wedm::dat::ReadYhPair(points.View(), elements.View(), sink);
    if (points.Damaged() || elements.Damaged()) {
        SetWhy(why, kReadError);
        return 0;
    }
    return 1;
}

}  // namespace

int CLayerList::WriteDatFile(const std::u16string& path) {
    if (!OpenTxtFile(path.c_str())) {
        return 0;
    }
    bool ok = true;
    for (const auto& layer : *this) {
        ok = WriteRecords(layer->lines,
                          [](const CLine& l, int number) {
                              return FormatLine("L %3d=%10.5lf,%10.5lf,%10.5lf,%10.5lf", number,
                                                l.x1, l.y1, l.x2, l.y2);
                          }) &&
             ok;
        ok = WriteRecords(layer->circles,
                          [](const CCircle& c, int number) {
                              return FormatLine("C %3d=%10.5lf,%10.5lf,%10.5lf", number, c.cx, c.cy,
                                                c.r);
                          }) &&
             ok;
        ok = WriteRecords(layer->arcs,
                          [](const CArc& a, int number) {
                              return FormatLine("A %3d=%10.5f,%10.5f,%10.5f,%10.5f,%10.5f,%10.5f,N",
                                                number, a.cx, a.cy, a.x1, a.y1, a.x2, a.y2);
                          }) &&
             ok;
        if (drawingWriteFault != nullptr) {
            drawingWriteFault();
        }
    }
    // A write that failed makes the close keep the old file; that is no save.
    return CloseTxtFile() != 0 && ok ? 1 : 0;
}

int CLayerList::ExportIsolatedPoints(const std::u16string& path) {
    if (!OpenTxtFile(path.c_str())) {
        return 0;
    }
    bool ok = WriteLine(u"P   0=   0.00000,   0.00000");
    for (const auto& layer : *this) {
        ok = WriteRecords(layer->dots,
                          [](const CDot& d, int number) {
                              return FormatLine("P %3d=%10.5lf,%10.5lf", number, d.x, d.y);
                          }) &&
             ok;
    }
    return CloseTxtFile() != 0 && ok ? 1 : 0;
}

int CLayer::ReadDatFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    SetWhy(why, u"");
    wedm::FileBytes bytes;
    if (!ReadFileBytes(bytes, FsPath(path), why)) {
        return 0;
    }
    LayerElementSink sink(*this, step);
    const wedm::dat::TextReading text =
        wedm::dat::ReadTextRecords(bytes.View(), &wedm::DecodeTextLine, sink);
    if (bytes.Damaged()) {
        SetWhy(why, kReadError);
        return 0;
    }
    // The records are those of the file chosen, whatever other spelling of its name the
    // folder holds beside it.
    const fs::path crs = wedm::CompanionFile(FsPath(path), ".CRS");
    if (text.TakenAsYh() && ReadPointsAndElements(sink, crs, bytes, why) == 0) {
        // A text drawing that holds a line of another kind, without a point file beside it,
        // is the records read before that line; those after it are told. An element file
        // without its point file is refused, naming the file that is missing.
        if (!text.ReadWithoutPoints(sink)) {
            std::error_code error;
            if (!fs::exists(crs, error)) {
                SetWhy(why, wedm::dat::MissingPointFileText(
                                wedm::FileNameToUtf16(crs.filename().string())));
            }
            return 0;
        }
        SetWhy(why, u"");
    }
    TellElementsLeftOut(sink.LeftOutCount());
    return 1;
}

int CLayer::ReadCrsFile(const std::u16string& crsPath, std::int32_t step, std::u16string* why) {
    SetWhy(why, u"");
    wedm::FileBytes elements;
    const fs::path crs = FsPath(crsPath);
    if (!ReadFileBytes(elements, wedm::CompanionFile(crs, ".DAT"), why)) {
        return 0;
    }
    LayerElementSink sink(*this, step);
    const int read = ReadPointsAndElements(sink, crs, elements, why);
    TellElementsLeftOut(sink.LeftOutCount());
    return read;
}

}  // namespace jq
