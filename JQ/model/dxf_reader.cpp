// Reading the geometry of a DXF file into the drawing. The reader follows the
// file's sections by their group 0 and group 2 values, reads only the group codes it
// knows and builds an entity only when it got all of them. Reading, geometry
// and adding to the drawing run on threads of their own (dxf_entities.h).

#include "JQ/model/dxf_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "JQ/model/dxf_entities.h"
#include "JQ/model/element_factory.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/stage_queue.h"
#include "JQ/model/text_file.h"
#include "JQ/model/workspace_services.h"
#include "platform/processors.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"
#include "wedm/dxf_values.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

constexpr char16_t kCannotOpen[] = u"无法打开文件！";
constexpr char16_t kNotText[] = u"文件不是文本格式的DXF文件，未读入任何内容！";
constexpr char16_t kReadError[] = u"读文件出错，未读入任何内容！";
constexpr char16_t kNotDxf[] = u"文件不是DXF文件，未读入任何内容！";
constexpr char16_t kBadGroupCode[] = u"文件已损坏（组码不是整数），未读入任何内容！";
constexpr char16_t kCutShort[] = u"文件不完整，只读入了中断处之前的内容！";
constexpr char16_t kBinaryDxf[] = u"二进制DXF文件不能读入，未读入任何内容！";

std::u16string Number(std::size_t count) {
    const std::string number = std::to_string(count);
    return std::u16string(number.begin(), number.end());
}

// What the operator knows an entity kind by, for those drawings often hold.
struct KindName {
    std::string_view kind;
    std::u16string_view name;
};
constexpr KindName kKindNames[] = {
    {"INSERT", u"图块引用（块中的图形）"},
    {"TEXT", u"单行文字"},
    {"MTEXT", u"多行文字"},
    {"DIMENSION", u"尺寸标注"},
    {"HATCH", u"图案填充"},
    {"SOLID", u"实体填充"},
    {"TRACE", u"宽线"},
    {"LEADER", u"引线"},
    {"MULTILEADER", u"多重引线"},
    {"TOLERANCE", u"形位公差"},
    {"ATTRIB", u"属性"},
    {"ATTDEF", u"属性定义"},
    {"XLINE", u"构造线"},
    {"RAY", u"射线"},
    {"MLINE", u"多线"},
    {"REGION", u"面域"},
    {"3DFACE", u"三维面"},
    {"3DSOLID", u"三维实体"},
    {"IMAGE", u"光栅图像"},
    {"WIPEOUT", u"区域覆盖"},
    {"VIEWPORT", u"视口"},
    {"ACAD_TABLE", u"表格"},
};

// Told once after an import that left entities out: the kinds it does not read with their
// counts, then the entities it could not build and those on the sheet of a layout.
std::u16string LeftOutText(const DxfLeftOut& leftOut) {
    std::vector<std::u16string> notes;
    if (leftOut.incomplete > 0) {
        notes.push_back(import_support::SkippedElementsText(leftOut.incomplete));
    }
    if (leftOut.paperSpace > 0) {
        notes.push_back(u"有" + Number(leftOut.paperSpace) +
                        u"个图元在图纸空间（布局）中，未读入。");
    }
    std::u16string text;
    if (leftOut.kinds.empty() && leftOut.otherKinds == 0) {
        for (const std::u16string& note : notes) {
            text += (text.empty() ? u"" : u"\n") + note;
        }
        return text;
    }
    text = u"以下图元未读入：";
    for (const auto& [kind, count] : leftOut.kinds) {
        text += u"\n";
        for (const KindName& known : kKindNames) {
            if (known.kind == kind) {
                text += known.name;
                text += u' ';
                break;
            }
        }
        // Kind names are ASCII: the reader took them as keywords.
        text += std::u16string(kind.begin(), kind.end());
        text += u"  " + Number(count) + u"个";
    }
    if (leftOut.otherKinds > 0) {
        text += u"\n其他类型的图元 " + Number(leftOut.otherKinds) + u"个";
    }
    for (const std::u16string& note : notes) {
        text += u"\n另" + note;
    }
    return text;
}

constexpr std::int32_t kGroup8 = PackGroupCode("8");
constexpr std::int32_t kGroup10 = PackGroupCode("10");
constexpr std::int32_t kGroup20 = PackGroupCode("20");
constexpr std::int32_t kGroup11 = PackGroupCode("11");
constexpr std::int32_t kGroup21 = PackGroupCode("21");
constexpr std::int32_t kGroup12 = PackGroupCode("12");
constexpr std::int32_t kGroup22 = PackGroupCode("22");
constexpr std::int32_t kGroup13 = PackGroupCode("13");
constexpr std::int32_t kGroup23 = PackGroupCode("23");
constexpr std::int32_t kGroup40 = PackGroupCode("40");
constexpr std::int32_t kGroup41 = PackGroupCode("41");
constexpr std::int32_t kGroup42 = PackGroupCode("42");
constexpr std::int32_t kGroup50 = PackGroupCode("50");
constexpr std::int32_t kGroup51 = PackGroupCode("51");
constexpr std::int32_t kGroup70 = PackGroupCode("70");
constexpr std::int32_t kGroup71 = PackGroupCode("71");
constexpr std::int32_t kGroup73 = PackGroupCode("73");
constexpr std::int32_t kGroup90 = PackGroupCode("90");
constexpr std::int32_t kGroup1 = PackGroupCode("1");
constexpr std::int32_t kGroup2 = PackGroupCode("2");
constexpr std::int32_t kGroup9 = PackGroupCode("9");
constexpr std::int32_t kGroup3 = PackGroupCode("3");
constexpr std::int32_t kGroup210 = PackGroupCode("210");
constexpr std::int32_t kGroup220 = PackGroupCode("220");
constexpr std::int32_t kGroup230 = PackGroupCode("230");
constexpr std::int32_t kComment = wedm::dxf::PackGroupNumber(wedm::dxf::kCommentCode);
constexpr std::int32_t kSpace = wedm::dxf::PackGroupNumber(wedm::dxf::kSpaceCode);

using wedm::EqualNoCase;
using wedm::dxf::NameOf;
using wedm::dxf::ParseInt;

// The next group code of an entity, 0 for the group 0, at the end of the file and at a code
// that is no integer (the file's BadGroupCode then tells).
std::int32_t NextGroupCode(CTextFile& file) {
    std::int32_t code = 0;
    return file.ReadCode(code) ? code : 0;
}

// ---- entity readers: text to entity records ----

// Collects one entity's group 8 values and numbers into the batch.
class EntityRecord {
  public:
    EntityRecord(DxfBatch& batch, const CTextFile& file, int kind) : batch_(batch), file_(file) {
        entity_.kind = kind;
        entity_.firstName = static_cast<std::uint32_t>(batch.nameEnds.size());
        entity_.firstNumber = static_cast<std::uint32_t>(batch.numbers.size());
    }

    // The group 8 value just read names the entity's layer.
    void NameLayer() {
        // An empty name names no layer, nor does one too long to keep whole: the entity is left
        // out, never put on another layer.
        const std::string_view name = file_.ValueView();
        namedNone_ = namedNone_ || name.empty();
        batch_.nameBytes.append(name);
        batch_.nameEnds.push_back(static_cast<std::uint32_t>(batch_.nameBytes.size()));
    }
    // The group 67 value just read tells in which space the entity lies.
    void TakeSpace(std::string_view value) { entity_.paperSpace = wedm::dxf::InPaperSpace(value); }
    void Add(double value) { batch_.numbers.push_back(value); }
    void Add(const double* values, std::size_t count) {
        batch_.numbers.insert(batch_.numbers.end(), values, values + count);
    }
    DxfEntity& Entity() { return entity_; }

    // A layer without name leaves the entity out.
    void Finish(bool build) {
        entity_.build = build && !namedNone_;
        entity_.nameCount = static_cast<std::uint32_t>(batch_.nameEnds.size()) - entity_.firstName;
        entity_.numberCount =
            static_cast<std::uint32_t>(batch_.numbers.size()) - entity_.firstNumber;
        batch_.entities.push_back(entity_);
    }

  private:
    DxfBatch& batch_;
    const CTextFile& file_;
    DxfEntity entity_;
    bool namedNone_ = false;
};

// The group loop of the entity readers: a group code 0 (whatever name follows it), the end of
// the file or a code that is no integer ends the entity before its value. Words such as
// ENDSEC in any other group are values like any other. Every group but the space is handed on,
// its value as the readers may take it: an entity always ends at the group 0 after it.
template <class Handler>
void ReadGroups(CTextFile& file, EntityRecord& record, Handler handle) {
    for (;;) {
        const std::int32_t code = NextGroupCode(file);
        if (code == 0) {
            return;
        }
        if (file.ReadValue() < 0) {
            return;
        }
        if (code == kSpace) {
            record.TakeSpace(file.ValueView());
        } else {
            handle(code, file.ValueView());
        }
    }
}

// Extrusion direction of an entity; only entities in the drawing plane are built.
struct Extrusion {
    double x = 0.0;
    double y = 0.0;
    double z = 1.0;
    bool usable = true;
    bool Read(std::int32_t code, std::string_view value) {
        if (code == kGroup210) {
            usable = ParseDxfReal(value, x) && usable;
        } else if (code == kGroup220) {
            usable = ParseDxfReal(value, y) && usable;
        } else if (code == kGroup230) {
            usable = ParseDxfReal(value, z) && usable;
        } else {
            return false;
        }
        return true;
    }
    bool InPlane() const { return usable && wedm::dxf::AlongZ(x, y, z); }
};

// An entity whose needed groups are its layer and one real number for each
// code: complete when every needed group came and none twice (counted
// together, as the format's readers always have).
template <std::size_t N>
void ReadFixedEntity(CTextFile& file, EntityRecord& record, const std::int32_t (&codes)[N],
                     Extrusion* extrusion) {
    double values[N] = {};
    std::size_t count = 0;
    bool usable = true;
    ReadGroups(file, record, [&](std::int32_t code, std::string_view value) {
        if (code == kGroup8) {
            record.NameLayer();
            ++count;
            return true;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (code == codes[i]) {
                usable = ParseDxfReal(value, values[i]) && usable;
                ++count;
                return true;
            }
        }
        if (extrusion) {
            extrusion->Read(code, value);
        }
        return true;
    });
    record.Add(values, N);
    bool complete = count == N + 1 && usable;
    if (extrusion) {
        record.Add(extrusion->z);
        complete = complete && extrusion->InPlane();
    }
    record.Finish(complete);
}

// The groups LWPOLYLINE and POLYLINE share: layer, vertices with their
// bulges, extrusion.
class PolylineReader {
  public:
    explicit PolylineReader(EntityRecord& record) : record_(record) {}

    void Read(std::int32_t code, std::string_view value) {
        if (code == kGroup8) {
            record_.NameLayer();
        } else if (code == kGroup10) {
            usable_ = ParseDxfReal(value, pendingX_) && usable_;
        } else if (code == kGroup20) {
            double y = 0.0;
            usable_ = ParseDxfReal(value, y) && usable_;
            vertices_.insert(vertices_.end(), {pendingX_, y, 0.0, 0.0});
        } else if (code == kGroup42) {
            if (!vertices_.empty()) {
                usable_ = ParseDxfReal(value, vertices_[vertices_.size() - 2]) && usable_;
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
        record_.Entity().flags = closed ? 1 : 0;
        record_.Finish(build && usable_ && extrusion_.InPlane() && !vertices_.empty());
    }

  private:
    EntityRecord& record_;
    // x, y, bulge, bulge given (0 or 1) per vertex.
    std::vector<double> vertices_;
    double pendingX_ = 0.0;
    bool usable_ = true;
    Extrusion extrusion_;
};

void ReadDxfLwPolyline(CTextFile& file, EntityRecord& record) {
    PolylineReader polyline(record);
    std::int32_t flags = 0;
    bool flagsRead = true;
    ReadGroups(file, record, [&](std::int32_t code, std::string_view value) {
        if (code == kGroup70) {
            flagsRead = ParseInt(value, flags) && flagsRead;
        } else {
            polyline.Read(code, value);
        }
        return true;
    });
    // Bit 1 closes it, whatever other bits are set (128: linetype generation).
    polyline.Finish((flags & 1) != 0, flagsRead);
}

// Vertex flags of points that are no corner of the drawn polyline: the frame of a
// spline-fitted polyline, the face records of a polyface mesh.
constexpr std::int32_t kFrameVertex = 16;
constexpr std::int32_t kFaceRecord = 128;
// Polyline flags of meshes, which are no outline.
constexpr std::int32_t kMeshFlags = 16 | 64;

// A POLYLINE with the VERTEX entities that follow it up to SEQEND, read as LWPOLYLINE reads its
// vertices: bulges, and the closing segment when the flag word has bit 1 set. The header's own
// point is no vertex; its layer and space are those of every side, whatever its vertices say.
// Another entity's keyword ends the polyline and is left to the driver.
void ReadDxfPolyline(CTextFile& file, EntityRecord& record) {
    PolylineReader polyline(record);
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
    const auto startVertex = [&] {
        endVertex();
        inVertex = true;
        vertexStart = polyline.Mark();
        vertexFlags = 0;
    };
    for (;;) {
        std::int32_t code = 0;
        if (!file.ReadCode(code) || file.ReadValue() < 0) {
            break;
        }
        if (code == 0) {
            if (EqualNoCase(NameOf(file.TokenView()), "VERTEX")) {
                startVertex();
                continue;
            }
            // SEQEND, the section's end or the next entity: the driver reads it.
            file.UnreadToken();
            break;
        }
        const std::string_view value = file.ValueView();
        if (code == kGroup70) {
            flagsRead = ParseInt(value, inVertex ? vertexFlags : flags) && flagsRead;
        } else if (code == kGroup8 || code == kSpace) {
            if (inVertex) {
                continue;
            }
            if (code == kGroup8) {
                record.NameLayer();
            } else {
                record.TakeSpace(value);
            }
        } else if (inVertex || (code != kGroup10 && code != kGroup20 && code != kGroup42)) {
            polyline.Read(code, value);
        }
    }
    endVertex();
    polyline.Finish((flags & 1) != 0, flagsRead && (flags & kMeshFlags) == 0);
}

// A VERTEX that follows no POLYLINE (a writer's fault): its groups are passed over and it is
// left out, counted as an entity that could not be built.
void ReadOrphanVertex(CTextFile& file, EntityRecord& record) {
    ReadGroups(file, record, [](std::int32_t, std::string_view) { return true; });
    record.Finish(false);
}

void ReadDxfSpline(CTextFile& file, EntityRecord& record) {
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
    ReadGroups(file, record, [&](std::int32_t code, std::string_view value) {
        double number = 0.0;
        const auto read = [&](std::vector<double>& into) {
            usable = ParseDxfReal(value, number) && usable;
            into.push_back(number);
        };
        const auto tangent = [&](int index, std::uint32_t end) {
            usable = ParseDxfReal(value, tangents[index]) && usable;
            tangentsGiven |= end;
        };
        if (code == kGroup8) {
            record.NameLayer();
        } else if (code == kGroup10) {
            read(controlX);
        } else if (code == kGroup20) {
            read(controlY);
        } else if (code == kGroup11) {
            read(fitX);
        } else if (code == kGroup21) {
            read(fitY);
        } else if (code == kGroup12) {
            tangent(0, kStartTangent);
        } else if (code == kGroup22) {
            tangent(1, kStartTangent);
        } else if (code == kGroup13) {
            tangent(2, kEndTangent);
        } else if (code == kGroup23) {
            tangent(3, kEndTangent);
        } else if (code == kGroup40) {
            read(knots);
        } else if (code == kGroup41) {
            read(weights);
        } else if (code == kGroup70) {
            usable = ParseInt(value, flags) && usable;
        } else if (code == kGroup71) {
            usable = ParseInt(value, degree) && usable;
        } else if (code == kGroup73) {
            usable = ParseInt(value, controlCount) && usable;
        }
        return true;
    });
    wedm::dxf::RaiseKnotsRoundedBack(knots);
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
    DxfEntity& entity = record.Entity();
    entity.flags = flags;
    entity.degree = degree;
    // Without usable control points a spline given by its fit points is drawn through them.
    const std::size_t fits = std::min(fitX.size(), fitY.size());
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

}  // namespace

void DxfLeftOut::Count(std::string_view kind) {
    // Only so many kinds are told by name; a file of garbage names cannot grow the list.
    constexpr std::size_t kMostKinds = 24;
    std::string name(kind);
    for (char& c : name) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        // A name of other bytes is no kind anyone writes.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            ++otherKinds;
            return;
        }
    }
    for (auto& [known, count] : kinds) {
        if (known == name) {
            ++count;
            return;
        }
    }
    if (kinds.size() < kMostKinds) {
        kinds.emplace_back(std::move(name), 1);
    } else {
        ++otherKinds;
    }
}

bool ReadDxfEntity(CTextFile& file, int keyword, DxfBatch& batch) {
    EntityRecord record(batch, file, keyword);
    switch (keyword) {
        case 'C': {
            Extrusion extrusion;
            ReadFixedEntity(file, record,
                            {kGroup10, kGroup20, kGroup11, kGroup21, kGroup40, kGroup41, kGroup42},
                            &extrusion);
            return true;
        }
        case 'D':
            ReadFixedEntity(file, record, {kGroup10, kGroup20}, nullptr);
            return true;
        case 'E':
            ReadDxfPolyline(file, record);
            return true;
        case 'F':
            ReadFixedEntity(file, record, {kGroup10, kGroup20, kGroup11, kGroup21}, nullptr);
            return true;
        case 'G':
            ReadDxfLwPolyline(file, record);
            return true;
        case 'H': {
            Extrusion extrusion;
            ReadFixedEntity(file, record, {kGroup10, kGroup20, kGroup40}, &extrusion);
            return true;
        }
        case 'I': {
            Extrusion extrusion;
            ReadFixedEntity(file, record, {kGroup10, kGroup20, kGroup40, kGroup50, kGroup51},
                            &extrusion);
            return true;
        }
        case 'J':
            ReadDxfSpline(file, record);
            return true;
        case 'K':
            ReadOrphanVertex(file, record);
            return true;
        default:
            return false;
    }
}

bool ParseDxfReal(std::string_view value, double& out) {
    double parsed = 0.0;
    if (!wedm::dxf::ParseReal(value, parsed) || !import_support::Usable(parsed)) {
        return false;
    }
    out = parsed;
    return true;
}

namespace {

// ---- the calling thread: layers and elements ----

// Layer of a group 8 value: found or added while the drawing holds fewer than
// the import limit, the first layer after that.
// While one file is imported its layers only grow, so the same group 8 bytes
// always name the same layer: the answers are kept to spare the decoding and
// the search by name.
class LayerNames {
  public:
    LayerNames(CLayerList& drawing, const CTextFile& file) : drawing_(drawing), file_(file) {}

    CLayer* Find(std::string_view raw) {
        if (drawing_.GetCount() >= kImportLayerLimit) {
            drawing_.layerOverflow = 1;
            return drawing_.GetHead();
        }
        for (const auto& [bytes, layer] : known_) {
            if (bytes == raw) {
                return layer;
            }
        }
        CLayer* layer =
            drawing_.AddLayer(wedm::dxf::DecodeUnicodeEscapes(file_.Decode(raw)), 1, 0xFFFFFF, 0);
        // Bounded like the layers themselves (names that differ only in case or
        // decode alike still count once each).
        if (known_.size() < 4 * kImportLayerLimit) {
            known_.emplace_back(std::string(raw), layer);
        }
        return layer;
    }

  private:
    CLayerList& drawing_;
    const CTextFile& file_;
    std::vector<std::pair<std::string, CLayer*>> known_;
};

template <class T, class List>
void AddElement(List& list, const T& element) {
    list.AddTail(std::make_unique<T>(element));
}

// Adds the batch's elements, growing `added` by their box (measured when the
// batch was built); the entities left out are counted into `leftOut`. Those on the sheet of a
// layout name no layer of the drawing.
void AddBatch(const DxfBatch& batch, LayerNames& names, DxfLeftOut& leftOut, ExtentsBox& added) {
    std::size_t& skipped = leftOut.incomplete;
    for (const DxfEntity& entity : batch.entities) {
        if (entity.paperSpace) {
            ++leftOut.paperSpace;
            continue;
        }
        CLayer* layer = nullptr;
        for (std::uint32_t i = 0; i < entity.nameCount; ++i) {
            layer = names.Find(batch.Name(entity.firstName + i));
        }
        // A curve that made nothing at all (a spline whose knots give no sample) is left out
        // too; lines and polyline segments too small to draw are the factories' refusal, not
        // the reader's.
        const bool curve = entity.kind == 'J' || entity.kind == 'C';
        if (!entity.build || entity.refused || layer == nullptr ||
            (curve && entity.elementCount == 0 && !entity.marksModified)) {
            ++skipped;
            continue;
        }
        for (std::uint32_t i = 0; i < entity.elementCount; ++i) {
            const DxfElement& element = batch.elements[entity.firstElement + i];
            if (const CLine* line = std::get_if<CLine>(&element)) {
                AddElement(layer->lines, *line);
            } else if (const CArc* arc = std::get_if<CArc>(&element)) {
                AddElement(layer->arcs, *arc);
            } else if (const CCircle* circle = std::get_if<CCircle>(&element)) {
                AddElement(layer->circles, *circle);
            } else {
                AddElement(layer->dots, std::get<CDot>(element));
            }
        }
        if (entity.elementCount > 0 || entity.marksModified) {
            MarkDrawingModified();
        }
    }
    added.Merge(batch.added);
}

// The box of the elements AddBatch will add: those of every entity built and
// named by a layer. Measured by the thread that built the batch.
void MeasureBatch(DxfBatch& batch) {
    batch.added = ExtentsBox{};
    for (const DxfEntity& entity : batch.entities) {
        if (!entity.build || entity.refused || entity.nameCount == 0 || entity.paperSpace) {
            continue;
        }
        for (std::uint32_t i = 0; i < entity.elementCount; ++i) {
            std::visit([&](const auto& element) { batch.added.Add(element); },
                       batch.elements[entity.firstElement + i]);
        }
    }
}

// A batch on its way: read, then built by one of the geometry threads, then
// added by the calling thread in the order the batches were read.
struct PendingBatch {
    enum State { kWaiting, kBuilt, kFailed };
    DxfBatch batch;
    State state = kWaiting;  // guarded by the import's mutex
};

using BatchQueue = StageQueue<std::shared_ptr<PendingBatch>>;

// Passes over the groups of an entity the reader does not read, up to the group 0 after it;
// whether it lies on the sheet of a layout.
bool PassOverEntity(CTextFile& file) {
    bool sheet = false;
    for (std::int32_t code = NextGroupCode(file); code != 0 && file.ReadValue() >= 0;
         code = NextGroupCode(file)) {
        if (code == kSpace) {
            sheet = wedm::dxf::InPaperSpace(file.ValueView());
        }
    }
    return sheet;
}

// An entity of another kind on the sheet: counted with the sheet's entities, in file order.
void AddSheetEntity(DxfBatch& batch) {
    DxfEntity entity;
    entity.paperSpace = true;
    entity.firstName = static_cast<std::uint32_t>(batch.nameEnds.size());
    entity.firstNumber = static_cast<std::uint32_t>(batch.numbers.size());
    batch.entities.push_back(entity);
}

// The name just read is the front of a longer one the file was cut in.
bool NameCutOff(const CTextFile& file) {
    return wedm::dxf::IsCutName(file.TokenView(), file.LastLineUnended());
}

// Reads the entities up to the file's EOF (or a NUL byte, or a group code that is no
// integer) into batches: `take` gives an empty batch, `deliver` takes each full one and the
// last, and returns false to stop the reading. Entities of other kinds are counted into
// `leftOut`. Code and value lines are read in pairs, so that only the value of a group 0
// starts an entity or ends a section, not a text, a layer or an empty line that reads like
// one; only the entities of ENTITIES sections are read, never a block's. Comments are passed
// over wherever they stand, also between a section and its name.
template <class Take, class Deliver>
void ReadEntities(CTextFile& file, DxfLeftOut& leftOut, Take take, Deliver deliver) {
    std::shared_ptr<PendingBatch> pending = take();
    // The driver starts right after the ENTITIES value: a group code comes next.
    bool nameNext = false;
    bool inEntities = true;
    // The last pair was 0 SECTION: a group 2 names the section.
    bool sectionHead = false;
    bool ended = false;
    for (;;) {
        std::int32_t code = 0;
        if (!nameNext && !file.ReadCode(code)) {
            break;
        }
        nameNext = false;
        if (file.ReadValue() < 0 || file.SawNulByte()) {
            break;
        }
        if (code == kComment) {
            continue;
        }
        const std::string_view value = NameOf(file.TokenView());
        if (sectionHead) {
            sectionHead = false;
            if (code == kGroup2) {
                inEntities = EqualNoCase(value, "ENTITIES");
                continue;
            }
        }
        if (code != 0) {
            continue;
        }
        if (EqualNoCase(value, "EOF")) {
            ended = true;
            break;
        }
        if (NameCutOff(file)) {
            break;
        }
        if (EqualNoCase(value, "SECTION")) {
            sectionHead = true;
            inEntities = false;
            continue;
        }
        if (EqualNoCase(value, "ENDSEC")) {
            inEntities = false;
            continue;
        }
        if (!inEntities) {
            continue;
        }
        const int keyword = CTextFile::DxfKeyword(value);
        if (!ReadDxfEntity(file, keyword, pending->batch)) {
            // Another kind, told by its name once all of it came, or with the entities on the
            // sheet; SEQEND ends a polyline already read.
            const std::string kind(value);
            const bool sheet = PassOverEntity(file);
            if (!file.ZeroValueNext()) {
                break;
            }
            if (sheet) {
                AddSheetEntity(pending->batch);
            } else if (!EqualNoCase(kind, "SEQEND")) {
                leftOut.Count(kind);
            }
            nameNext = true;
            continue;
        }
        // A reader ends at a group 0, whose value (the next name) comes next or is held: an
        // entity is whole only once that group 0 came. One that ran into the end of the file is
        // the entity the file was cut in, and so is a polyline whose vertices a cut name may
        // have gone on with: no part of the drawing.
        if (!file.ZeroValueNext() || (keyword == 'E' && NameCutOff(file))) {
            pending->batch.DropLast();
            break;
        }
        nameNext = true;
        if (pending->batch.Full()) {
            if (!deliver(std::move(pending))) {
                return;
            }
            pending = take();
        }
    }
    leftOut.cutShort = !ended;
    if (!pending->batch.entities.empty()) {
        deliver(std::move(pending));
    }
}

// All stages on the calling thread, one batch at a time.
DxfLeftOut ImportOnThisThread(CLayerList& drawing, CTextFile& file, std::int32_t step,
                              double tolerance, ExtentsBox& added) {
    LayerNames names(drawing, file);
    DxfLeftOut leftOut;
    const auto only = std::make_shared<PendingBatch>();
    ReadEntities(
        file, leftOut, [&] { return only; },
        [&](std::shared_ptr<PendingBatch> pending) {
            BuildDxfElements(pending->batch, step, tolerance);
            MeasureBatch(pending->batch);
            AddBatch(pending->batch, names, leftOut, added);
            pending->batch.Clear();
            return true;
        });
    return leftOut;
}

// Geometry threads besides the reader and the calling thread, which builds
// too; none when those two already have a processor each.
unsigned GeometryThreads() {
    const unsigned cores = wedm::UsableProcessorCount();
    return cores > 2 ? std::min(cores - 2, 3u) : 0u;
}

// The reader, the geometry threads and the calling thread, linked by queues.
// An exception of any of them stops the others and is passed on to the
// caller.
class ThreadedImport {
  public:
    ThreadedImport(CLayerList& drawing, CTextFile& file, std::int32_t step, double tolerance,
                   ExtentsBox& added)
        : drawing_(drawing),
          added_(added),
          file_(file),
          step_(step),
          tolerance_(tolerance),
          builders_(GeometryThreads()),
          toBuild_(2 * builders_ + 2),
          toAdd_(4 * builders_ + 4),
          // Room for every batch that can be on its way at once.
          spare_(6 * builders_ + 8) {}

    ~ThreadedImport() { Stop(); }
    ThreadedImport(const ThreadedImport&) = delete;
    ThreadedImport& operator=(const ThreadedImport&) = delete;

    // What was left out, once Run has returned.
    const DxfLeftOut& LeftOut() const { return leftOut_; }

    // False, with nothing read, when the threads could not be had.
    bool Run() {
        if (!Start()) {
            Stop();
            return false;
        }
        try {
            AddBatches();
        } catch (...) {
            Fail();
        }
        Stop();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return true;
    }

  private:
    bool Start() {
        try {
            // The reader comes last: until it runs, nothing has been read.
            for (unsigned i = 0; i < builders_; ++i) {
                threads_.emplace_back([this] {
                    wedm::StartCleanVectorState();
                    BuildBatches();
                });
            }
            threads_.emplace_back([this] {
                wedm::StartCleanVectorState();
                ReadBatches();
            });
        } catch (...) {
            return false;
        }
        return true;
    }

    void Stop() {
        toBuild_.Cancel();
        toAdd_.Cancel();
        spare_.Cancel();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    void Fail() {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            stopped_ = true;
        }
        settled_.notify_all();
        toBuild_.Cancel();
        toAdd_.Cancel();
    }

    void Settle(PendingBatch& pending, PendingBatch::State state) {
        {
            std::lock_guard lock(mutex_);
            pending.state = state;
        }
        settled_.notify_all();
    }

    void ReadBatches() {
        try {
            // Batches the calling thread is done with come back with their memory.
            auto take = [this] {
                std::optional<std::shared_ptr<PendingBatch>> used = spare_.TryPop();
                return used ? std::move(*used) : std::make_shared<PendingBatch>();
            };
            ReadEntities(file_, leftOut_, take, [this](std::shared_ptr<PendingBatch> pending) {
                {
                    std::lock_guard lock(mutex_);
                    pending->state = PendingBatch::kWaiting;
                }
                // To be built first: a batch the calling thread finds in its
                // queue is then always built or waiting to be.
                if (!toBuild_.Push(pending) || !toAdd_.Push(pending)) {
                    return false;
                }
                // When the building falls behind, the reader lends a hand.
                if (std::optional<std::shared_ptr<PendingBatch>> waiting =
                        toBuild_.TryPopBeyond(1)) {
                    Build(**waiting);
                }
                return true;
            });
        } catch (...) {
            Fail();
        }
        toBuild_.Close();
        toAdd_.Close();
    }

    void Build(PendingBatch& pending) {
        try {
            BuildDxfElements(pending.batch, step_, tolerance_);
            MeasureBatch(pending.batch);
            Settle(pending, PendingBatch::kBuilt);
        } catch (...) {
            Settle(pending, PendingBatch::kFailed);
            Fail();
        }
    }

    void BuildBatches() {
        while (std::optional<std::shared_ptr<PendingBatch>> pending = toBuild_.Pop()) {
            Build(**pending);
        }
    }

    // Waits for the batch to be built, building waiting ones meanwhile (each
    // batch is built by whoever takes it from the queue); false when the
    // import stops.
    bool AwaitBuilt(PendingBatch& next) {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopped_ || next.state != PendingBatch::kWaiting) {
                    return next.state == PendingBatch::kBuilt;
                }
            }
            std::optional<std::shared_ptr<PendingBatch>> waiting = toBuild_.TryPop();
            if (!waiting) {
                break;
            }
            Build(**waiting);
        }
        // The batch is with a geometry thread.
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [&] { return stopped_ || next.state != PendingBatch::kWaiting; });
        return next.state == PendingBatch::kBuilt;
    }

    // In the order read, each batch once it is built.
    void AddBatches() {
        LayerNames names(drawing_, file_);
        while (std::optional<std::shared_ptr<PendingBatch>> pending = toAdd_.Pop()) {
            PendingBatch& next = **pending;
            if (!AwaitBuilt(next)) {
                return;
            }
            AddBatch(next.batch, names, leftOut_, added_);
            next.batch.Clear();
            spare_.TryPush(std::move(*pending));
        }
    }

    CLayerList& drawing_;
    ExtentsBox& added_;
    CTextFile& file_;
    const std::int32_t step_;
    const double tolerance_;
    const unsigned builders_;
    BatchQueue toBuild_;
    BatchQueue toAdd_;
    BatchQueue spare_;
    std::vector<std::thread> threads_;
    // Guards the batches' states, `stopped_` and `failure_`.
    std::mutex mutex_;
    std::condition_variable settled_;
    bool stopped_ = false;
    std::exception_ptr failure_;
    // Kinds passed over, counted by the reader; entities not built, by the calling thread.
    DxfLeftOut leftOut_;
};

}  // namespace

DxfLeftOut ImportDxfEntities(CLayerList& drawing, CTextFile& file, std::int32_t step,
                             ExtentsBox& added, bool oneThread) {
    const double tolerance = Workspace().CurveFitPrecision();
    if (!oneThread) {
        ThreadedImport threaded(drawing, file, step, tolerance, added);
        if (threaded.Run()) {
            return threaded.LeftOut();
        }
    }
    return ImportOnThisThread(drawing, file, step, tolerance, added);
}

namespace {

// Counts of each element list of every layer, to take a refused file back out.
class DrawingSnapshot {
  public:
    explicit DrawingSnapshot(CLayerList& drawing)
        : drawing_(drawing),
          modified_(Workspace().DrawingModifiedFlag()),
          overflow_(drawing.layerOverflow) {
        for (const auto& layer : drawing) {
            counts_.push_back({layer->dots.GetCount(), layer->lines.GetCount(),
                               layer->circles.GetCount(), layer->arcs.GetCount(),
                               layer->refers.GetCount()});
        }
    }

    void Restore() {
        while (drawing_.GetCount() > counts_.size()) {
            drawing_.DeleteLayer(std::prev(drawing_.end()));
        }
        std::size_t index = 0;
        for (const auto& layer : drawing_) {
            const auto& count = counts_[index++];
            Truncate(layer->dots, count[0]);
            Truncate(layer->lines, count[1]);
            Truncate(layer->circles, count[2]);
            Truncate(layer->arcs, count[3]);
            Truncate(layer->refers, count[4]);
        }
        drawing_.layerOverflow = overflow_;
        Workspace().SetDrawingModifiedFlag(modified_);
    }

  private:
    template <class T>
    static void Truncate(OwningList<T>& list, std::size_t count) {
        while (list.GetCount() > count) {
            list.Items().pop_back();
        }
    }

    CLayerList& drawing_;
    std::vector<std::array<std::size_t, 5>> counts_;
    std::int32_t modified_;
    std::int32_t overflow_;
};

// iconv name of a $DWGCODEPAGE value; empty for the system code page.
std::string EncodingOfCodePage(std::string_view codePage) {
    std::string upper(codePage);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    std::string_view number;
    if (upper.starts_with("ANSI_")) {
        number = std::string_view(upper).substr(5);
    } else if (upper.starts_with("DOS")) {
        number = std::string_view(upper).substr(3);
    }
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
        return {};
    }
    // GB18030 reads everything GBK (936) holds.
    if (number == "936") {
        return "GB18030";
    }
    if (number == "950") {
        return "BIG5";
    }
    if (number == "65001") {
        return "UTF-8";
    }
    return "CP" + std::string(number);
}

// Files of version AC1021 and later hold their text in UTF-8.
bool IsUtf8Version(std::string_view version) {
    if (version.size() < 6 || !EqualNoCase(version.substr(0, 2), "AC")) {
        return false;
    }
    // A version that is not wholly a number is ignored.
    std::int32_t number = 0;
    return ParseInt(version.substr(2), number) && number >= 1021;
}

// How the sections before the first ENTITIES section ended.
enum class DxfStart {
    kEntities,     // the entities come next
    kNoEntities,   // the file's EOF came first
    kCutShort,     // the file ended before its EOF
    kNoStructure,  // no section: no DXF at all
    kBadCode,      // a group code that is no integer
    kBinary,       // a binary DXF file
};

// Reads the file's sections by pairs of code and value up to the group 2 ENTITIES that names
// a section, taking the HEADER variables that decide how text is decoded.
DxfStart FindEntities(CTextFile& file) {
    std::string codePageEncoding;
    bool utf8 = false;
    bool sectionSeen = false;
    // The last pair was 0 SECTION; the last group 9 named the variable whose value follows.
    bool sectionHead = false;
    enum { kNone, kVersion, kCodePage } variable = kNone;
    DxfStart start = DxfStart::kNoStructure;
    for (bool first = true;; first = false) {
        std::int32_t code = 0;
        if (!file.ReadCode(code) || file.ReadValue() < 0 || file.SawNulByte()) {
            start = first && file.TokenView() == wedm::dxf::kBinaryDxfSentinel ? DxfStart::kBinary
                    : !sectionSeen        ? DxfStart::kNoStructure
                    : file.BadGroupCode() ? DxfStart::kBadCode
                                          : DxfStart::kCutShort;
            break;
        }
        if (code == kComment) {
            continue;
        }
        const std::string_view value = file.TokenView();
        const std::string_view name = NameOf(value);
        if (sectionHead) {
            sectionHead = false;
            if (code == kGroup2 && EqualNoCase(name, "ENTITIES")) {
                start = DxfStart::kEntities;
                break;
            }
        }
        if (code == 0) {
            variable = kNone;
            if (EqualNoCase(name, "SECTION")) {
                sectionSeen = true;
                sectionHead = true;
            } else if (EqualNoCase(name, "EOF")) {
                start = sectionSeen ? DxfStart::kNoEntities : DxfStart::kNoStructure;
                break;
            }
        } else if (code == kGroup9) {
            variable = value == "$ACADVER" ? kVersion : value == "$DWGCODEPAGE" ? kCodePage : kNone;
        } else if (variable != kNone && (code == kGroup1 || code == kGroup3)) {
            if (variable == kVersion) {
                utf8 = IsUtf8Version(value);
            } else {
                codePageEncoding = EncodingOfCodePage(value);
            }
            variable = kNone;
        }
    }
    if (utf8) {
        file.SetTextEncoding("UTF-8");
    } else if (!codePageEncoding.empty()) {
        file.SetTextEncoding(codePageEncoding);
    }
    return start;
}

}  // namespace

int CLayerList::ReadDxfFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    addedExtents.reset();
    CTextFile file;
    if (!file.Open(wedm::Utf16ToFileName(path), CTextFile::modeRead)) {
        if (why) {
            *why = kCannotOpen;
        }
        return 0;
    }
    DrawingSnapshot before(*this);
    DxfLeftOut leftOut;
    bool failed = false;
    ExtentsBox added;
    DxfStart start = DxfStart::kNoStructure;
    try {
        start = FindEntities(file);
        if (start == DxfStart::kEntities) {
            leftOut = ImportDxfEntities(*this, file, step, added);
        }
        leftOut.cutShort = leftOut.cutShort || start == DxfStart::kCutShort;
    } catch (...) {
        // A stage that failed (out of memory) leaves a half-read drawing: it is taken back
        // as a refused file is.
        failed = true;
    }
    // A code that is no integer leaves nothing to trust after it, nor the file's end unknown.
    const char16_t* refusal = start == DxfStart::kBinary        ? kBinaryDxf
                              : file.SawNulByte()               ? kNotText
                              : failed || file.ReadFailed()     ? kReadError
                              : start == DxfStart::kNoStructure ? kNotDxf
                              : file.BadGroupCode()             ? kBadGroupCode
                                                                : nullptr;
    if (refusal) {
        before.Restore();
        if (why) {
            *why = refusal;
        }
        return 0;
    }
    if (why) {
        why->clear();
    }
    addedExtents = added;
    // Told once, the file's end first.
    if (leftOut.cutShort) {
        readDamaged = true;
        std::u16string text = kCutShort;
        if (!leftOut.Empty()) {
            text += u"\n" + LeftOutText(leftOut);
        }
        Workspace().ShowMessage(text, wedm::kMbIconInformation);
    } else if (!leftOut.Empty()) {
        Workspace().ShowMessage(LeftOutText(leftOut), wedm::kMbIconInformation);
    }
    return 1;
}

}  // namespace jq
