// The native drawing file (.jq): written in the newest version through
// Lodrin's bookmarks, read in every version ever written.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer_element_sink.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "wedm/drawable.h"
#include "wedm/lodrin.h"
#include "wedm/native_drawing.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

constexpr char16_t kUnknownVersion[] = u"无法识别的JQ高版本文件格式,请改用更高版本的JQ再尝试打开!";
constexpr char16_t kDamaged[] = u"文件已损坏，只读入了损坏处之前的内容！";

// Written in the newest version only: its tag fills the 8 bytes read for it.
constexpr const wedm::native::Version& kNewest =
    wedm::native::kVersions[std::size(wedm::native::kVersions) - 1];
constexpr std::size_t kTagSize = 8;

// ---- writing ----

class SectionBuffer {
  public:
    void Int(std::int32_t value) { Raw(&value, sizeof value); }
    void Double(double value) { Raw(&value, sizeof value); }
    void Raw(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), bytes, bytes + size);
    }
    std::size_t Size() const { return bytes_.size(); }
    // Hands the bytes to Lodrin; false when it refused them.
    bool Flush() {
        const bool ok = bytes_.empty() ||
                        WriteStdFile(bytes_.data(), static_cast<std::uint32_t>(bytes_.size())) != 0;
        bytes_.clear();
        return ok;
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

template <class T, class Record>
bool WriteVisible(const OwningList<T>& list, SectionBuffer& out, Record record) {
    for (const auto& element : list) {
        if (element->hidden) {
            continue;
        }
        record(*element, out);
        if (out.Size() >= (1u << 20) && !out.Flush()) {
            return false;
        }
    }
    return out.Flush();
}

bool WriteMarks(const CMarkList& marks) {
    SectionBuffer out;
    for (const auto& mark : marks) {
        if (mark->hidden) {
            continue;
        }
        out.Int(mark->kind);
        for (int index : {0, 1, 6, 2, 3, 4, 5, 7, 8}) {
            out.Double(mark->value[index]);
        }
        out.Int(static_cast<std::int32_t>(2 * mark->text.size() + 2));
        if (!out.Flush() || WriteStdText(mark->text.c_str()) == 0) {
            return false;
        }
    }
    return true;
}

// The file holds an arc by its ends, counter-clockwise from the start to the end: an arc of a
// turn or more would come back as what lies beyond its last turn, a sliver or nothing. Such an
// arc is written as pieces of at most half a turn, end to end, so that it keeps its whole sweep
// (up to a bound far beyond any drawing's arcs, which keeps the file's size in hand).
void WriteArc(const CArc& a, SectionBuffer& o) {
    constexpr double kMostPieces = 4096;
    const double sweep = a.a2 - a.a1;
    const int pieces =
        sweep >= kTwoPi ? static_cast<int>(std::min(std::ceil(sweep / kPi), kMostPieces)) : 1;
    double sx = a.x1;
    double sy = a.y1;
    for (int i = 1; i <= pieces; ++i) {
        double ex = a.x2;
        double ey = a.y2;
        if (i < pieces) {
            const double angle = a.a1 + sweep * i / pieces;
            ex = a.cx + a.r * std::cos(angle);
            ey = a.cy + a.r * std::sin(angle);
        }
        o.Double(a.cx);
        o.Double(a.cy);
        o.Double(sx);
        o.Double(sy);
        o.Double(ex);
        o.Double(ey);
        sx = ex;
        sy = ey;
    }
}

bool WriteLayer(const CLayer& layer) {
    SectionBuffer out;
    bool ok = BookMark(0) && WriteStdText(layer.name.c_str()) && BookMark(1);
    out.Int(layer.on);
    out.Int(layer.penWidth);
    out.Int(layer.colour);
    out.Double(layer.correction);
    ok = ok && out.Flush() && BookMark(0);
    ok = ok && WriteVisible(layer.dots, out, [](const CDot& d, SectionBuffer& o) {
             o.Double(d.x);
             o.Double(d.y);
         });
    ok = ok && BookMark(2) && WriteVisible(layer.lines, out, [](const CLine& l, SectionBuffer& o) {
             o.Double(l.x1);
             o.Double(l.y1);
             o.Double(l.x2);
             o.Double(l.y2);
         });
    ok = ok && BookMark(2) &&
         WriteVisible(layer.circles, out, [](const CCircle& c, SectionBuffer& o) {
             o.Double(c.cx);
             o.Double(c.cy);
             o.Double(c.r);
         });
    ok = ok && BookMark(2) && WriteVisible(layer.arcs, out, WriteArc);
    ok = ok && BookMark(2);
    for (const auto& refer : layer.refers) {
        if (!refer->hidden && !refer->axis) {
            out.Double(refer->x);
            out.Double(refer->y);
            out.Double(refer->angle);
        }
    }
    return ok && out.Flush() && BookMark(1);
}

// ---- reading ----

using wedm::native::InfoField;

// A text of the file in its version's strings.
std::u16string TextOf(std::string_view raw, const wedm::native::Version& version) {
    return version.utf16 ? wedm::Utf16LeToUtf16(raw) : wedm::AnsiToUtf16(raw);
}

// Values of the mark record that its kind builds from (v[i] is value i + 1): only these
// need be usable, whatever the others hold.
bool UsableValues(const double* v, std::initializer_list<int> used) {
    for (int i : used) {
        if (!wedm::Drawable(v[i])) {
            return false;
        }
    }
    return true;
}

// Creates the mark of one record; false when its numbers are refused.
bool CreateMark(CMarkList& marks, std::int32_t kind, double v[10], const std::u16string& text,
                int version, std::int32_t step) {
    // v[i] is value i + 1.
    switch (kind) {
        case 4:
        case mark_kind::kCoordinate:
            if (!UsableValues(v, {0, 1, 2, 3})) {
                return false;
            }
            NewCoordinateMark(step, v[2], v[3], marks, v[0], v[1]);
            return true;
        case mark_kind::kText:
            if (!UsableValues(v, {2, 3})) {
                return false;
            }
            NewTextMark(marks, v[2], v[3], text, step);
            return true;
        case 3:
        case mark_kind::kAngle:
            if (!UsableValues(v, {0, 1, 6, 7, 8})) {
                return false;
            }
            NewAngleMark(step, v[6], v[7], v[8], marks, v[0], v[1]);
            return true;
        case 0:
            v[0] = v[2];
            v[1] = v[3];
            v[6] = v[4];
            v[8] = v[5];
            [[fallthrough]];
        case mark_kind::kDistance:
            if (!UsableValues(v, {0, 1, 2, 3, 4, 5, 6, 8})) {
                return false;
            }
            LoadDistanceMark(step, v[4], v[5], v[0], v[1], v[6], v[8], marks, v[2], v[3]);
            return true;
        case 1:
        case mark_kind::kOldRadius:
        case mark_kind::kRadius: {
            if (!UsableValues(v, {0, 1, 4, 5, 6})) {
                return false;
            }
            CMark* mark = NewRadiusMark(step, v[6], v[4], v[5], marks, v[0], v[1]);
            if (mark && kind != mark_kind::kRadius) {
                mark->kind = mark_kind::kOldRadius;
            }
            return true;
        }
        case 2:
        case mark_kind::kDiameter:
            if (version == 3) {
                if (!UsableValues(v, {0, 1, 4, 5, 6})) {
                    return false;
                }
                NewDiameterMark(step, v[6], v[4], v[5], marks, v[0], v[1]);
            } else {
                if (!UsableValues(v, {0, 1, 2, 3, 4, 5, 6})) {
                    return false;
                }
                LoadDiameterMark(step, v[4], v[5], v[0], v[1], v[6], marks, v[2], v[3]);
            }
            return true;
        default:
            // Not reached: the reader ends the marks at any other kind.
            return true;
    }
}

// Puts what the one reading of the file hands into the drawing at the edit step; marks and
// records whose numbers no drawing holds are left out and counted.
class DrawingReader : public wedm::native::Visitor {
  public:
    DrawingReader(CLayerList& drawing, const wedm::native::Version& version, std::int32_t step)
        : drawing_(drawing), version_(version), step_(step) {}

    void Info(InfoField field, std::string_view raw) override {
        DrawingInfo& info = drawing_.info;
        std::u16string* fields[] = {&info.title, &info.writer, &info.customer, &info.material,
                                    &info.remark};
        *fields[static_cast<int>(field)] = TextOf(raw, version_);
    }

    void Mark(const wedm::native::MarkRecord& record) override {
        double v[10];
        std::copy(std::begin(record.value), std::end(record.value), v);
        if (!CreateMark(drawing_.marks, record.kind, v, TextOf(record.text, version_),
                        version_.number, step_)) {
            ++leftOut_;
        }
    }

    wedm::ElementSink& Layer(const wedm::native::LayerFields& fields) override {
        CLayer* layer =
            drawing_.AddLayer(TextOf(fields.name, version_), fields.penWidth, fields.colour, 0);
        if (layer && fields.hasCorrection && wedm::Drawable(fields.correction)) {
            layer->correction = fields.correction;
        }
        // Without a layer to take them (an empty name in an empty drawing) the entry's elements
        // are passed over.
        if (!layer) {
            discarded_.emplace_back(std::make_unique<CLayer>());
            layer = discarded_.back().get();
        }
        CountLayer();
        layer_ = layer;
        sink_.emplace(*layer, step_);
        return *sink_;
    }

    void Refer(double x, double y, double angle) override {
        NewRefer(layer_->refers, x, y, angle, step_);
    }

    // Everything left out so far.
    std::size_t LeftOut() {
        CountLayer();
        return leftOut_;
    }

  private:
    void CountLayer() {
        if (sink_) {
            leftOut_ += sink_->LeftOutCount();
            sink_.reset();
        }
    }

    CLayerList& drawing_;
    const wedm::native::Version& version_;
    std::int32_t step_;
    CLayer* layer_ = nullptr;
    std::optional<LayerElementSink> sink_;
    std::vector<std::unique_ptr<CLayer>> discarded_;
    std::size_t leftOut_ = 0;
};

}  // namespace

int CLayerList::WriteDrawingFile(const std::u16string& path) {
    if (OpenStdFile(path.c_str()) == 0) {
        return 0;
    }
    bool ok = WriteStdFile(kNewest.tag, kTagSize) && BookMark(0);
    for (const std::u16string* text :
         {&info.title, &info.writer, &info.customer, &info.material, &info.remark}) {
        ok = ok && WriteStdText(text->c_str());
    }
    ok = ok && BookMark(2) && WriteMarks(marks) && BookMark(1);
    const std::uint8_t reserved[kNewest.reserved] = {};
    ok = ok && WriteStdFile(reserved, sizeof reserved);
    for (const auto& layer : *this) {
        ok = ok && WriteLayer(*layer);
        if (drawingWriteFault != nullptr) {
            drawingWriteFault();
        }
    }
    // A failed write makes the close discard the file and keep the old one.
    return CloseStdFile() != 0 && ok ? 1 : 0;
}

int CLayerList::ReadDrawingFile(const std::u16string& path, std::int32_t step,
                                std::u16string* why) {
    wedm::FileBytes bytes;
    if (!import_support::ReadFileBytes(bytes, import_support::FsPath(path), why)) {
        return 0;
    }
    const wedm::native::Version* version = wedm::native::FindVersion(bytes.View());
    if (!version) {
        if (bytes.Damaged()) {
            import_support::SetWhy(why, import_support::kReadError);
            return 0;
        }
        // The refusal is shown here, so the caller has nothing more to say.
        if (!bytes.View().empty()) {
            Workspace().ShowMessage(kUnknownVersion, wedm::kMbIconInformation);
        }
        if (why) {
            why->clear();
        }
        return 0;
    }
    DrawingReader reader(*this, *version, step);
    const bool damaged = wedm::native::ReadDrawing(bytes.View(), reader).damaged;
    const std::size_t refused = reader.LeftOut();
    // The file changed under the reading: what was read is taken back.
    if (bytes.Damaged()) {
        import_support::SetWhy(why, import_support::kReadError);
        return 0;
    }
    if (why) {
        why->clear();
    }
    // Told once, the damage first.
    std::u16string told;
    if (damaged) {
        readDamaged = true;
        told = kDamaged;
    }
    if (refused > 0) {
        told += (told.empty() ? u"" : u"\n") + import_support::SkippedElementsText(refused);
    }
    if (!told.empty()) {
        Workspace().ShowMessage(told, wedm::kMbIconInformation);
    }
    return 1;
}

}  // namespace jq
