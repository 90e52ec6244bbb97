#pragma once
// The one reading of a DXF file's entities, for the main program's open and the preview alike:
// the groups of each entity it reads into a record (dxf_entity_record.h), and the walk over the
// ENTITIES sections that decides where reading stops, which entity is whole and what is passed
// over. Each side turns the records into its own elements.
//
// It reads through `Tokens`, the caller's reader of code and value lines:
//   bool ReadCode(std::int32_t& code)  the next code line as the integer it spells; false at the
//                                      end and at a line that is no integer
//   int ReadValue()                    the value line after it: its length, -1 at the end
//   std::string_view Token() const     the value line just read
//   bool Real(double& out) const       the value when it is wholly a number (ParseReal)
//   void Unread()                      the next ReadValue gives the value just read once more
//   bool ZeroValueNext() const         the last code was 0, and its value (a name) comes next or
//                                      is held
//   bool LastLineUnended() const       the last line read ended with the bytes
//   bool SawNul() const                a line read held a NUL byte: the file is no text

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "wedm/ascii_case.h"
#include "wedm/drawable.h"
#include "wedm/dxf_entity_record.h"
#include "wedm/dxf_values.h"

namespace wedm::dxf {

namespace reading {

// The value just read when it is wholly a number a drawing can hold; false, leaving `out` as it
// was, for anything else: the entity is then left out, never drawn from half a number.
template <class Tokens>
bool Real(const Tokens& file, double& out) {
    double parsed = 0.0;
    if (!file.Real(parsed) || !Drawable(parsed)) {
        return false;
    }
    out = parsed;
    return true;
}

// Collects one entity's group 8 values and numbers into the batch.
template <class Tokens>
class Record {
  public:
    Record(EntityBatch& batch, const Tokens& file, int kind) : batch_(batch), file_(file) {
        entity_.kind = kind;
        entity_.firstName = static_cast<std::uint32_t>(batch.nameEnds.size());
        entity_.firstNumber = static_cast<std::uint32_t>(batch.numbers.size());
    }

    // The group 8 value just read names the entity's layer.
    void NameLayer() {
        // An empty name names no layer: the entity is left out, never put on another layer.
        // Blanks a writer padded the name with are no part of it.
        const std::string_view name = NameOf(file_.Token());
        namedNone_ = namedNone_ || name.empty();
        batch_.nameBytes.append(name);
        batch_.nameEnds.push_back(static_cast<std::uint32_t>(batch_.nameBytes.size()));
    }
    // The group 67 value just read tells in which space the entity lies.
    void TakeSpace(std::string_view value) { entity_.paperSpace = InPaperSpace(value); }
    void Add(double value) { batch_.numbers.push_back(value); }
    void Add(const double* values, std::size_t count) {
        batch_.numbers.insert(batch_.numbers.end(), values, values + count);
    }
    Entity& Kept() { return entity_; }

    // A layer without name leaves the entity out.
    void Finish(bool build) {
        entity_.build = build && !namedNone_;
        entity_.nameCount = static_cast<std::uint32_t>(batch_.nameEnds.size()) - entity_.firstName;
        entity_.numberCount =
            static_cast<std::uint32_t>(batch_.numbers.size()) - entity_.firstNumber;
        batch_.entities.push_back(entity_);
    }

  private:
    EntityBatch& batch_;
    const Tokens& file_;
    Entity entity_;
    bool namedNone_ = false;
};

// The group loop of the entity readers: a group code 0 (whatever name follows it), the end of
// the bytes or a code that is no integer ends the entity before its value. Words such as ENDSEC
// in any other group are values like any other. Every group but the space is handed on: an
// entity always ends at the group 0 after it.
template <class Tokens, class Handler>
void Groups(Tokens& file, Record<Tokens>& record, Handler handle) {
    for (;;) {
        std::int32_t code = 0;
        if (!file.ReadCode(code) || code == 0 || file.ReadValue() < 0) {
            return;
        }
        if (code == kSpaceCode) {
            record.TakeSpace(file.Token());
        } else {
            handle(code, file.Token());
        }
    }
}

// An entity whose needed groups are its layer and one real number for each code: complete when
// each needed group came once. A group missing is missing even when another came twice, and a
// group repeated leaves the entity out: which of its values was meant is unknown. With an
// extrusion, its z follows the values.
template <class Tokens, std::size_t N>
void ReadFixed(Tokens& file, Record<Tokens>& record, const std::int32_t (&codes)[N],
               bool withExtrusion) {
    double values[N] = {};
    // How often each code came, the layer's last.
    unsigned seen[N + 1] = {};
    bool usable = true;
    Extrusion extrusion;
    Groups(file, record, [&](std::int32_t code, std::string_view value) {
        if (code == 8) {
            record.NameLayer();
            ++seen[N];
            return;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (code == codes[i]) {
                usable = Real(file, values[i]) && usable;
                ++seen[i];
                return;
            }
        }
        if (withExtrusion) {
            extrusion.Read(code, value);
        }
    });
    record.Add(values, N);
    bool complete = usable && std::all_of(std::begin(seen), std::end(seen),
                                          [](unsigned count) { return count == 1; });
    if (withExtrusion) {
        record.Add(extrusion.z);
        complete = complete && extrusion.InPlane();
    }
    record.Finish(complete);
}

// Vertices of the polyline being read, kept from polyline to polyline so that their memory is.
inline std::vector<double>& PolylineVertices() {
    thread_local std::vector<double> vertices;
    return vertices;
}

// The groups LWPOLYLINE and POLYLINE share: layer, vertices with their bulges, extrusion.
template <class Tokens>
class Polyline {
  public:
    Polyline(Tokens& file, Record<Tokens>& record) : file_(file), record_(record) {
        vertices_.clear();
    }

    void Read(std::int32_t code, std::string_view value) {
        if (code == 8) {
            record_.NameLayer();
        } else if (code == 10) {
            // A vertex whose x came without its y is missing its y.
            usable_ = !xPending_ && Real(file_, pendingX_) && usable_;
            xPending_ = true;
        } else if (code == 20) {
            double y = 0.0;
            usable_ = xPending_ && Real(file_, y) && usable_;
            xPending_ = false;
            vertices_.insert(vertices_.end(), {pendingX_, y, 0.0, 0.0});
        } else if (code == 42) {
            if (!vertices_.empty()) {
                usable_ = Real(file_, vertices_[vertices_.size() - 2]) && usable_;
                vertices_.back() = 1.0;
            }
        } else {
            extrusion_.Read(code, value);
        }
    }

    // Where the next vertex starts, and dropping the vertices from there on.
    std::size_t Mark() const { return vertices_.size(); }
    void DropFrom(std::size_t mark) { vertices_.resize(mark); }

    void Finish(bool closed, bool build) {
        record_.Add(extrusion_.z);
        record_.Add(vertices_.data(), vertices_.size());
        record_.Kept().flags = closed ? 1 : 0;
        // A vertex without its y, or one without its x, leaves the whole outline out: drawn
        // without that corner it would be another shape.
        record_.Finish(build && usable_ && !xPending_ && extrusion_.InPlane() &&
                       !vertices_.empty());
    }

  private:
    Tokens& file_;
    Record<Tokens>& record_;
    // x, y, bulge, bulge given (0 or 1) per vertex.
    std::vector<double>& vertices_ = PolylineVertices();
    double pendingX_ = 0.0;
    // A group 10 came that its group 20 has not followed yet.
    bool xPending_ = false;
    bool usable_ = true;
    Extrusion extrusion_;
};

template <class Tokens>
void ReadLwPolyline(Tokens& file, Record<Tokens>& record) {
    Polyline<Tokens> polyline(file, record);
    std::int32_t flags = 0;
    bool flagsRead = true;
    Groups(file, record, [&](std::int32_t code, std::string_view value) {
        if (code == 70) {
            flagsRead = ParseInt(value, flags) && flagsRead;
        } else {
            polyline.Read(code, value);
        }
    });
    // Bit 1 closes it, whatever other bits are set (128: linetype generation).
    polyline.Finish((flags & 1) != 0, flagsRead);
}

// A POLYLINE with the VERTEX entities that follow it up to SEQEND, read as LWPOLYLINE reads its
// vertices: bulges, and the closing segment when the flag word has bit 1 set. The header's own
// point is no vertex; its layer and space are those of every side, whatever its vertices say.
// The frame of a spline-fitted polyline and the faces of a mesh are no corners, and a mesh is
// no outline. Another entity's name ends the polyline and is left to the walk.
template <class Tokens>
void ReadPolyline(Tokens& file, Record<Tokens>& record) {
    constexpr std::int32_t kFrameVertex = 16;
    constexpr std::int32_t kFaceRecord = 128;
    constexpr std::int32_t kMeshFlags = 16 | 64;
    Polyline<Tokens> polyline(file, record);
    std::int32_t flags = 0;
    bool inVertex = false;
    std::size_t vertexStart = 0;
    std::int32_t vertexFlags = 0;
    bool flagsRead = true;
    const auto endVertex = [&] {
        if (inVertex && (vertexFlags & (kFrameVertex | kFaceRecord))) {
            polyline.DropFrom(vertexStart);
        }
        inVertex = false;
    };
    for (;;) {
        std::int32_t code = 0;
        if (!file.ReadCode(code) || file.ReadValue() < 0) {
            break;
        }
        if (code == 0) {
            if (EqualNoCase(NameOf(file.Token()), "VERTEX")) {
                endVertex();
                inVertex = true;
                vertexStart = polyline.Mark();
                vertexFlags = 0;
                continue;
            }
            // SEQEND, the section's end or the next entity: the walk reads it.
            file.Unread();
            break;
        }
        const std::string_view value = file.Token();
        if (code == 70) {
            flagsRead = ParseInt(value, inVertex ? vertexFlags : flags) && flagsRead;
        } else if (code == 8 || code == kSpaceCode) {
            if (inVertex) {
                continue;
            }
            if (code == 8) {
                record.NameLayer();
            } else {
                record.TakeSpace(value);
            }
        } else if (inVertex || (code != 10 && code != 20 && code != 42)) {
            polyline.Read(code, value);
        }
    }
    endVertex();
    polyline.Finish((flags & 1) != 0, flagsRead && (flags & kMeshFlags) == 0);
}

// A VERTEX that follows no POLYLINE (a writer's fault): its groups are passed over and it is
// left out, an entity that could not be built.
template <class Tokens>
void ReadOrphanVertex(Tokens& file, Record<Tokens>& record) {
    Groups(file, record, [](std::int32_t, std::string_view) {});
    record.Finish(false);
}

template <class Tokens>
void ReadSpline(Tokens& file, Record<Tokens>& record) {
    // Scratch kept from spline to spline so their buffers are not reallocated.
    thread_local std::vector<double> knots;
    thread_local std::vector<double> controlX;
    thread_local std::vector<double> controlY;
    thread_local std::vector<double> fitX;
    thread_local std::vector<double> fitY;
    thread_local std::vector<double> weights;
    knots.clear();
    controlX.clear();
    controlY.clear();
    fitX.clear();
    fitY.clear();
    weights.clear();
    std::int32_t flags = 0;
    std::int32_t degree = 4;
    std::int32_t controlCount = 0;
    bool usable = true;
    // Start and end tangents (x, y each), where the file stores them.
    double tangents[4] = {};
    std::uint32_t tangentsGiven = 0;
    Groups(file, record, [&](std::int32_t code, std::string_view value) {
        double number = 0.0;
        const auto read = [&](std::vector<double>& into) {
            usable = Real(file, number) && usable;
            into.push_back(number);
        };
        const auto tangent = [&](int index, std::uint32_t end) {
            usable = Real(file, tangents[index]) && usable;
            tangentsGiven |= end;
        };
        switch (code) {
            case 8:
                record.NameLayer();
                break;
            case 10:
                read(controlX);
                break;
            case 20:
                read(controlY);
                break;
            case 11:
                read(fitX);
                break;
            case 21:
                read(fitY);
                break;
            case 12:
                tangent(0, kStartTangent);
                break;
            case 22:
                tangent(1, kStartTangent);
                break;
            case 13:
                tangent(2, kEndTangent);
                break;
            case 23:
                tangent(3, kEndTangent);
                break;
            case 40:
                read(knots);
                break;
            case 41:
                read(weights);
                break;
            case 70:
                usable = ParseInt(value, flags) && usable;
                break;
            case 71:
                usable = ParseInt(value, degree) && usable;
                break;
            case 73:
                usable = ParseInt(value, controlCount) && usable;
                break;
            default:
                break;
        }
    });
    // A point with one coordinate and not the other is missing one.
    usable = usable && controlX.size() == controlY.size() && fitX.size() == fitY.size();
    RaiseKnotsRoundedBack(knots);
    // The control points and knots are taken only as one whole B-spline: n points, n + degree + 1
    // knots that never decrease, and weights, where given, one for each point and positive.
    // Clamped or not, the curve runs over the knots from the degree-th to the n-th.
    const std::size_t n = controlX.size();
    const bool weighted = weights.size() == n && std::all_of(weights.begin(), weights.end(),
                                                             [](double w) { return w > 0.0; });
    const bool build = controlCount > 2 && degree >= 1 && degree <= kMaxSplineDegree &&
                       controlY.size() == n && n >= static_cast<std::size_t>(degree) + 1 &&
                       knots.size() == n + static_cast<std::size_t>(degree) + 1 &&
                       std::is_sorted(knots.begin(), knots.end()) && (weights.empty() || weighted);
    Entity& entity = record.Kept();
    entity.flags = flags;
    entity.degree = degree;
    // Without usable control points a spline given by its fit points is drawn through them.
    const std::size_t fits = fitX.size() == fitY.size() ? fitX.size() : 0;
    if (build) {
        entity.knotCount = static_cast<std::uint32_t>(knots.size());
        entity.controlCount = static_cast<std::uint32_t>(n);
        record.Add(knots.data(), knots.size());
        record.Add(controlX.data(), n);
        record.Add(controlY.data(), n);
        if (weighted && std::any_of(weights.begin(), weights.end(),
                                    [&](double w) { return w != weights.front(); })) {
            entity.rational = true;
            record.Add(weights.data(), n);
        }
    } else if (fits >= 2) {
        entity.fitPoints = true;
        entity.controlCount = static_cast<std::uint32_t>(fits);
        entity.tangents = tangentsGiven;
        record.Add(fitX.data(), fits);
        record.Add(fitY.data(), fits);
        record.Add(tangents, 4);
    }
    record.Finish((build || fits >= 2) && usable);
}

// Passes over the groups of an entity no reader reads, up to the group 0 after it; whether it
// lies on the sheet of a layout.
template <class Tokens>
bool PassOver(Tokens& file) {
    bool sheet = false;
    for (;;) {
        std::int32_t code = 0;
        if (!file.ReadCode(code) || code == 0 || file.ReadValue() < 0) {
            return sheet;
        }
        if (code == kSpaceCode) {
            sheet = InPaperSpace(file.Token());
        }
    }
}

}  // namespace reading

// Reads one entity after its name into the batch; false for a name that is no entity of the
// reader (`keyword` 0). The entity ends at the group 0 after it, or where the bytes end.
template <class Tokens>
bool ReadEntity(Tokens& file, int keyword, EntityBatch& batch) {
    using namespace reading;
    Record<Tokens> record(batch, file, keyword);
    switch (keyword) {
        case 'C':
            ReadFixed(file, record, {10, 20, 11, 21, 40, 41, 42}, true);
            return true;
        case 'D':
            ReadFixed(file, record, {10, 20}, false);
            return true;
        case 'E':
            ReadPolyline(file, record);
            return true;
        case 'F':
            ReadFixed(file, record, {10, 20, 11, 21}, false);
            return true;
        case 'G':
            ReadLwPolyline(file, record);
            return true;
        case 'H':
            ReadFixed(file, record, {10, 20, 40}, true);
            return true;
        case 'I':
            ReadFixed(file, record, {10, 20, 40, 50, 51}, true);
            return true;
        case 'J':
            ReadSpline(file, record);
            return true;
        case 'K':
            ReadOrphanVertex(file, record);
            return true;
        default:
            return false;
    }
}

// How a walk over the entities ended.
enum class WalkEnd {
    kEof,      // at the file's group 0 EOF
    kEnded,    // the bytes ended first, the file was cut inside a name, or they are no text
    kStopped,  // the caller stopped it
};

// Walks the entities from a group code on (right after the ENTITIES that names a section, or
// where an entity begins) up to the file's EOF. Code and value lines are read in pairs, so that
// only the value of a group 0 starts an entity or ends a section, not a text, a layer or an
// empty line that reads like one; only the entities of ENTITIES sections are read, never a
// block's, and those of a section of a damaged name are counted. Comments are passed over wherever
// they stand, also between a section and its name. An entity is whole only once the group 0 after
// it came: the one the bytes end in is taken back out of the batch. `walker` gets:
//   EntityBatch& Batch()              the batch the next entity goes into
//   bool Entity(EntityBatch&)         an entity was read whole into it; false stops
//   void OtherKind(std::string&& kind, bool sheet)   an entity of a kind no reader reads, whole
//                                     (SEQEND among them), and whether it lies on a layout's sheet
//   void Section(SectionKind kind)    a section began or ended: what the walk is in now (kOther
//                                     between sections)
//   void UnreadEntity()               an entity of a section of a damaged name, not read
//   bool Stop()                       polled at every group 0; true stops
template <class Tokens, class Walker>
WalkEnd WalkEntities(Tokens& file, Walker& walker) {
    // A group code comes first.
    bool nameNext = false;
    SectionKind in = SectionKind::kEntities;
    // The last pair was 0 SECTION: a group 2 names the section.
    bool sectionHead = false;
    for (;;) {
        std::int32_t code = 0;
        if (!nameNext && !file.ReadCode(code)) {
            return WalkEnd::kEnded;
        }
        nameNext = false;
        if (file.ReadValue() < 0 || file.SawNul()) {
            return WalkEnd::kEnded;
        }
        if (code == kCommentCode) {
            continue;
        }
        const std::string_view value = NameOf(file.Token());
        if (sectionHead) {
            sectionHead = false;
            in = SectionKindOf(code, value);
            walker.Section(in);
            if (code == 2) {
                continue;
            }
        }
        if (code != 0) {
            continue;
        }
        if (EqualNoCase(value, "EOF")) {
            return WalkEnd::kEof;
        }
        if (IsCutName(file.Token(), file.LastLineUnended())) {
            return WalkEnd::kEnded;
        }
        if (walker.Stop()) {
            return WalkEnd::kStopped;
        }
        if (EqualNoCase(value, "SECTION")) {
            sectionHead = true;
            in = SectionKind::kOther;
            walker.Section(in);
            continue;
        }
        if (EqualNoCase(value, "ENDSEC")) {
            in = SectionKind::kOther;
            walker.Section(in);
            continue;
        }
        if (in != SectionKind::kEntities) {
            if (in == SectionKind::kUnknown && IsEntityOfItsOwn(value)) {
                walker.UnreadEntity();
            }
            continue;
        }
        const int keyword = Keyword(value);
        EntityBatch& batch = walker.Batch();
        if (!ReadEntity(file, keyword, batch)) {
            // Told by its name once all of it came.
            std::string kind(value);
            const bool sheet = reading::PassOver(file);
            if (!file.ZeroValueNext()) {
                return WalkEnd::kEnded;
            }
            walker.OtherKind(std::move(kind), sheet);
            nameNext = true;
            continue;
        }
        // The reader ended at a group 0, whose value (the next name) comes next or is held. One
        // that ran into the end of the bytes is the entity they were cut in, and so is a
        // polyline whose vertices a cut name may have gone on with.
        if (!file.ZeroValueNext() ||
            (keyword == 'E' && IsCutName(file.Token(), file.LastLineUnended()))) {
            batch.DropLast();
            return WalkEnd::kEnded;
        }
        nameNext = true;
        if (!walker.Entity(batch)) {
            return WalkEnd::kStopped;
        }
    }
}

}  // namespace wedm::dxf
