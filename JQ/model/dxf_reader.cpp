// Reading the geometry of a DXF file into the drawing. The reader is
// forgiving: it looks for the ENTITIES keyword, reads only the group codes it
// knows and builds an entity only when it got all of them. Reading, geometry
// and adding to the drawing run on threads of their own (dxf_entities.h).

#include "JQ/model/dxf_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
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
#include "JQ/model/layer_list.h"
#include "JQ/model/stage_queue.h"
#include "JQ/model/text_file.h"
#include "JQ/model/workspace_services.h"
#include "platform/processors.h"
#include "platform/text_codec.h"
#include "wedm/dxf_values.h"

namespace jq {

namespace {

constexpr char16_t kCannotOpen[] = u"无法打开文件！";
constexpr char16_t kNotText[] = u"文件不是文本格式的DXF文件，未读入任何内容！";
constexpr char16_t kReadError[] = u"读文件出错，未读入任何内容！";

constexpr std::int32_t kGroup8 = PackGroupCode("8");
constexpr std::int32_t kGroup10 = PackGroupCode("10");
constexpr std::int32_t kGroup20 = PackGroupCode("20");
constexpr std::int32_t kGroup11 = PackGroupCode("11");
constexpr std::int32_t kGroup21 = PackGroupCode("21");
constexpr std::int32_t kGroup40 = PackGroupCode("40");
constexpr std::int32_t kGroup41 = PackGroupCode("41");
constexpr std::int32_t kGroup42 = PackGroupCode("42");
constexpr std::int32_t kGroup50 = PackGroupCode("50");
constexpr std::int32_t kGroup51 = PackGroupCode("51");
constexpr std::int32_t kGroup70 = PackGroupCode("70");
constexpr std::int32_t kGroup71 = PackGroupCode("71");
constexpr std::int32_t kGroup73 = PackGroupCode("73");
constexpr std::int32_t kGroup1 = PackGroupCode("1");
constexpr std::int32_t kGroup3 = PackGroupCode("3");

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
               return upper(x) == upper(y);
           });
}

using wedm::dxf::ParseInt;

// The group loop of the entity readers: a group code 0 or the end of the file
// ends the entity before its value, a value ENDSEC or SEQEND after it. The
// handler returns false to end the entity at once.
template <class Handler>
void ReadGroups(CTextFile& file, Handler handle) {
    for (;;) {
        const std::int32_t code = file.ReadGroupCode(1);
        if (code == 0) {
            return;
        }
        if (file.ReadToken() < 0) {
            return;
        }
        const std::string_view value = file.TokenView();
        if (EqualNoCase(value, "ENDSEC") || EqualNoCase(value, "SEQEND")) {
            return;
        }
        if (!handle(code, value)) {
            return;
        }
    }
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
        batch_.nameBytes.append(file_.TokenView());
        batch_.nameEnds.push_back(static_cast<std::uint32_t>(batch_.nameBytes.size()));
    }
    void Add(double value) { batch_.numbers.push_back(value); }
    void Add(const double* values, std::size_t count) {
        batch_.numbers.insert(batch_.numbers.end(), values, values + count);
    }
    DxfEntity& Entity() { return entity_; }

    void Finish(bool build) {
        entity_.build = build;
        entity_.nameCount = static_cast<std::uint32_t>(batch_.nameEnds.size()) - entity_.firstName;
        entity_.numberCount =
            static_cast<std::uint32_t>(batch_.numbers.size()) - entity_.firstNumber;
        batch_.entities.push_back(entity_);
    }

  private:
    DxfBatch& batch_;
    const CTextFile& file_;
    DxfEntity entity_;
};

using Extrusion = wedm::dxf::Extrusion;

// An entity whose needed groups are its layer and one real number for each
// code: complete when every needed group came and none twice (counted
// together, as the format's readers always have).
template <std::size_t N>
void ReadFixedEntity(CTextFile& file, EntityRecord& record, const std::int32_t (&codes)[N],
                     Extrusion* extrusion) {
    double values[N] = {};
    std::size_t count = 0;
    ReadGroups(file, [&](std::int32_t code, std::string_view value) {
        if (code == kGroup8) {
            record.NameLayer();
            ++count;
            return true;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (code == codes[i]) {
                ParseDxfReal(value, values[i]);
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
    bool complete = count == N + 1;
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
            ParseDxfReal(value, pendingX_);
        } else if (code == kGroup20) {
            double y = 0.0;
            ParseDxfReal(value, y);
            vertices_.insert(vertices_.end(), {pendingX_, y, 0.0, 0.0});
        } else if (code == kGroup42) {
            if (!vertices_.empty()) {
                ParseDxfReal(value, vertices_[vertices_.size() - 2]);
                vertices_.back() = 1.0;
            }
        } else {
            extrusion_.Read(code, value);
        }
    }

    void Finish(bool closed, bool build) {
        record_.Add(extrusion_.z);
        record_.Add(vertices_.data(), vertices_.size());
        record_.Entity().flags = closed ? 1 : 0;
        record_.Finish(build && extrusion_.InPlane() && !vertices_.empty());
    }

  private:
    EntityRecord& record_;
    // x, y, bulge, bulge given (0 or 1) per vertex.
    std::vector<double> vertices_;
    double pendingX_ = 0.0;
    Extrusion extrusion_;
};

void ReadDxfLwPolyline(CTextFile& file, EntityRecord& record) {
    PolylineReader polyline(record);
    std::int32_t flags = 0;
    ReadGroups(file, [&](std::int32_t code, std::string_view value) {
        if (code == kGroup70) {
            ParseInt(value, flags);
        } else {
            polyline.Read(code, value);
        }
        return true;
    });
    polyline.Finish(flags == 1, true);
}

void ReadDxfPolyline(CTextFile& file, EntityRecord& record) {
    PolylineReader polyline(record);
    bool cut = false;
    ReadGroups(file, [&](std::int32_t code, std::string_view value) {
        // A vertex keyword after another group ends the header at once.
        if (EqualNoCase(value, "VERTEX")) {
            cut = true;
            return false;
        }
        polyline.Read(code, value);
        return true;
    });
    polyline.Finish(false, !cut);
}

void ReadDxfVertices(CTextFile& file, EntityRecord& record) {
    double pendingX = 0.0;
    for (;;) {
        const std::int32_t code = file.ReadGroupCode(1);
        if (file.EndReached() || file.ReadToken() < 0) {
            break;
        }
        const std::string_view value = file.TokenView();
        if (EqualNoCase(value, "SEQEND") || EqualNoCase(value, "ENDSEC")) {
            break;
        }
        if (code == kGroup8) {
            record.NameLayer();
        } else if (code == kGroup10) {
            ParseDxfReal(value, pendingX);
        } else if (code == kGroup20) {
            double y = 0.0;
            ParseDxfReal(value, y);
            record.Add(std::fabs(pendingX) < kSnapToZero ? 0.0 : pendingX);
            record.Add(std::fabs(y) < kSnapToZero ? 0.0 : y);
        }
    }
    record.Finish(true);
}

void ReadDxfSpline(CTextFile& file, EntityRecord& record) {
    // Scratch kept from spline to spline so their buffers are not reallocated.
    thread_local std::vector<double> knots;
    thread_local std::vector<double> controlX;
    thread_local std::vector<double> controlY;
    knots.clear();
    controlX.clear();
    controlY.clear();
    std::int32_t flags = 0;
    std::int32_t degree = 4;
    std::int32_t controlCount = 0;
    ReadGroups(file, [&](std::int32_t code, std::string_view value) {
        double number = 0.0;
        if (code == kGroup8) {
            record.NameLayer();
        } else if (code == kGroup10) {
            ParseDxfReal(value, number);
            controlX.push_back(number);
        } else if (code == kGroup20) {
            ParseDxfReal(value, number);
            controlY.push_back(number);
        } else if (code == kGroup40) {
            ParseDxfReal(value, number);
            knots.push_back(number);
        } else if (code == kGroup70) {
            ParseInt(value, flags);
        } else if (code == kGroup71) {
            ParseInt(value, degree);
        } else if (code == kGroup73) {
            ParseInt(value, controlCount);
        }
        return true;
    });
    // The walk stays inside what the file gave, whatever its counts say.
    const std::size_t n = std::min(controlX.size(), controlY.size());
    const bool build = controlCount > 2 && degree >= 1 && degree <= kMaxSplineDegree &&
                       n >= static_cast<std::size_t>(degree) + 1 &&
                       knots.size() >= static_cast<std::size_t>(degree) + 2;
    DxfEntity& entity = record.Entity();
    entity.flags = flags;
    entity.degree = degree;
    if (build) {
        entity.knotCount = static_cast<std::uint32_t>(knots.size());
        entity.controlCount = static_cast<std::uint32_t>(n);
        record.Add(knots.data(), knots.size());
        record.Add(controlX.data(), n);
        record.Add(controlY.data(), n);
    }
    record.Finish(build);
}

}  // namespace

bool ReadDxfEntity(CTextFile& file, int keyword, DxfBatch& batch) {
    EntityRecord record(batch, file, keyword);
    switch (keyword) {
        case 'C':
            ReadFixedEntity(file, record,
                            {kGroup10, kGroup20, kGroup11, kGroup21, kGroup40, kGroup41, kGroup42},
                            nullptr);
            return true;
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
            ReadDxfVertices(file, record);
            return true;
        default:
            return false;
    }
}

void ParseDxfReal(std::string_view value, double& out) {
    wedm::dxf::ParseReal(value, out);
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
        CLayer* layer = drawing_.AddLayer(file_.Decode(raw), 1, 0xFFFFFF, 0);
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

void AddBatch(const DxfBatch& batch, LayerNames& names) {
    for (const DxfEntity& entity : batch.entities) {
        CLayer* layer = nullptr;
        for (std::uint32_t i = 0; i < entity.nameCount; ++i) {
            layer = names.Find(batch.Name(entity.firstName + i));
        }
        if (!entity.build || layer == nullptr) {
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
}

// A batch on its way: read, then built by one of the geometry threads, then
// added by the calling thread in the order the batches were read.
struct PendingBatch {
    enum State { kWaiting, kBuilt, kFailed };
    DxfBatch batch;
    State state = kWaiting;  // guarded by the import's mutex
};

using BatchQueue = StageQueue<std::shared_ptr<PendingBatch>>;

// Reads the entities up to the end of the file (or a NUL byte) into batches:
// `take` gives an empty batch, `deliver` takes each full one and the last,
// and returns false to stop the reading.
template <class Take, class Deliver>
void ReadEntities(CTextFile& file, Take take, Deliver deliver) {
    std::shared_ptr<PendingBatch> pending = take();
    for (;;) {
        const int keyword = file.ReadDxfKeyword();
        if (keyword == 'Z' || file.SawNulByte()) {
            break;
        }
        if (ReadDxfEntity(file, keyword, pending->batch) && pending->batch.Full()) {
            if (!deliver(std::move(pending))) {
                return;
            }
            pending = take();
        }
    }
    if (!pending->batch.entities.empty()) {
        deliver(std::move(pending));
    }
}

// All stages on the calling thread, one batch at a time.
void ImportOnThisThread(CLayerList& drawing, CTextFile& file, std::int32_t step, double tolerance) {
    LayerNames names(drawing, file);
    const auto only = std::make_shared<PendingBatch>();
    ReadEntities(
        file, [&] { return only; },
        [&](std::shared_ptr<PendingBatch> pending) {
            BuildDxfElements(pending->batch, step, tolerance);
            AddBatch(pending->batch, names);
            pending->batch.Clear();
            return true;
        });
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
    ThreadedImport(CLayerList& drawing, CTextFile& file, std::int32_t step, double tolerance)
        : drawing_(drawing),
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
                threads_.emplace_back([this] { BuildBatches(); });
            }
            threads_.emplace_back([this] { ReadBatches(); });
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
            ReadEntities(file_, take, [this](std::shared_ptr<PendingBatch> pending) {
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
            AddBatch(next.batch, names);
            next.batch.Clear();
            spare_.TryPush(std::move(*pending));
        }
    }

    CLayerList& drawing_;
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
};

}  // namespace

void ImportDxfEntities(CLayerList& drawing, CTextFile& file, std::int32_t step, bool oneThread) {
    const double tolerance = Workspace().CurveFitPrecision();
    if (oneThread || !ThreadedImport(drawing, file, step, tolerance).Run()) {
        ImportOnThisThread(drawing, file, step, tolerance);
    }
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
    return "CP" + std::string(number);
}

// Files of version AC1021 and later hold their text in UTF-8.
bool IsUtf8Version(std::string_view version) {
    if (version.size() < 6 || !EqualNoCase(version.substr(0, 2), "AC")) {
        return false;
    }
    int number = 0;
    std::from_chars(version.data() + 2, version.data() + version.size(), number);
    return number >= 1021;
}

// Reads the HEADER variables that decide how text is decoded, up to ENTITIES;
// false when the file ends first.
bool FindEntities(CTextFile& file) {
    std::string codePageEncoding;
    bool utf8 = false;
    for (;;) {
        const int keyword = file.ReadDxfKeyword();
        if (keyword == 'Z') {
            return false;
        }
        if (keyword == 'A') {
            break;
        }
        const std::string_view token = file.TokenView();
        const bool isVersion = token == "$ACADVER";
        if (!isVersion && token != "$DWGCODEPAGE") {
            continue;
        }
        const std::int32_t code = file.ReadGroupCode(1);
        if ((code != kGroup1 && code != kGroup3) || file.ReadToken() < 0) {
            continue;
        }
        if (isVersion) {
            utf8 = IsUtf8Version(file.TokenView());
        } else {
            codePageEncoding = EncodingOfCodePage(file.TokenView());
        }
    }
    if (utf8) {
        file.SetTextEncoding("UTF-8");
    } else if (!codePageEncoding.empty()) {
        file.SetTextEncoding(codePageEncoding);
    }
    return true;
}

}  // namespace

int CLayerList::ReadDxfFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    CTextFile file;
    if (!file.Open(wedm::Utf16ToUtf8(path), CTextFile::modeRead)) {
        if (why) {
            *why = kCannotOpen;
        }
        return 0;
    }
    DrawingSnapshot before(*this);
    if (FindEntities(file)) {
        ImportDxfEntities(*this, file, step);
    }
    const char16_t* refusal = file.SawNulByte()   ? kNotText
                              : file.ReadFailed() ? kReadError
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
    return 1;
}

}  // namespace jq
