// Reading the geometry of a DXF file into the drawing, with the entity reader the preview reads
// with too (wedm/dxf_entity_reader.h): it follows the file's sections by their group 0 and
// group 2 values, reads only the group codes it knows and builds an entity only when it got all
// of them. Reading, geometry and adding to the drawing run on threads of their own
// (dxf_entities.h).

#include "JQ/model/dxf_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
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
#include "JQ/model/workspace_services.h"
#include "platform/address_space.h"
#include "platform/file_bytes.h"
#include "platform/processors.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"
#include "wedm/dxf_entity_reader.h"
#include "wedm/dxf_tokens.h"
#include "wedm/dxf_values.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

using import_support::kReadError;
constexpr char16_t kCutShort[] = u"文件不完整，只读入了中断处之前的内容！";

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

using wedm::EqualNoCase;
using wedm::dxf::ParseInt;

}  // namespace

void DxfLeftOut::Count(std::string_view kind) {
    // Only so many kinds are told by name; a file of garbage names cannot grow the list.
    constexpr std::size_t kMostKinds = 24;
    // A name is told as far as a message box can show it: the kinds anyone writes are shorter.
    constexpr std::size_t kLongestName = 32;
    std::string name(kind.substr(0, kLongestName));
    for (char& c : name) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        // A name of other bytes is no kind anyone writes.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            ++otherKinds;
            return;
        }
    }
    if (kind.size() > kLongestName) {
        name += "...";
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

namespace {

// ---- the calling thread: layers and elements ----

// Layer of a group 8 value: found or added while the drawing holds fewer than
// the import limit, the first layer after that.
// While one file is imported its layers only grow, so the same group 8 bytes
// always name the same layer: the answers are kept to spare the decoding and
// the search by name.
class LayerNames {
  public:
    LayerNames(CLayerList& drawing, const std::string& encoding)
        : drawing_(drawing), text_(encoding) {}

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
            drawing_.AddLayer(wedm::dxf::DecodeUnicodeEscapes(text_.Decode(raw)), 1, 0xFFFFFF, 0);
        // Bounded like the layers themselves (names that differ only in case or
        // decode alike still count once each).
        if (known_.size() < 4 * kImportLayerLimit) {
            known_.emplace_back(std::string(raw), layer);
        }
        return layer;
    }

  private:
    CLayerList& drawing_;
    const wedm::CodePageDecoder text_;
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
    const wedm::dxf::EntityBatch& read = batch.read;
    for (std::size_t e = 0; e < read.entities.size(); ++e) {
        const wedm::dxf::Entity& entity = read.entities[e];
        const DxfBuilt& built = batch.built[e];
        if (entity.paperSpace) {
            ++leftOut.paperSpace;
            continue;
        }
        CLayer* layer = nullptr;
        for (std::uint32_t i = 0; i < entity.nameCount; ++i) {
            layer = names.Find(read.Name(entity.firstName + i));
        }
        // A curve that made nothing at all (a spline whose knots give no sample) is left out
        // too; lines and polyline segments too small to draw are the factories' refusal, not
        // the reader's.
        const bool curve = entity.kind == 'J' || entity.kind == 'C';
        if (!entity.build || built.refused || layer == nullptr ||
            (curve && built.elementCount == 0 && !built.marksModified)) {
            ++skipped;
            continue;
        }
        for (std::uint32_t i = 0; i < built.elementCount; ++i) {
            const DxfElement& element = batch.elements[built.firstElement + i];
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
        if (built.elementCount > 0 || built.marksModified) {
            MarkDrawingModified();
        }
    }
    added.Merge(batch.added);
}

// The box of the elements AddBatch will add: those of every entity that is part of the drawing.
// Measured by the thread that built the batch.
void MeasureBatch(DxfBatch& batch) {
    batch.added = ExtentsBox{};
    for (std::size_t e = 0; e < batch.read.entities.size(); ++e) {
        const DxfBuilt& built = batch.built[e];
        if (!batch.read.entities[e].Drawn() || built.refused) {
            continue;
        }
        for (std::uint32_t i = 0; i < built.elementCount; ++i) {
            std::visit([&](const auto& element) { batch.added.Add(element); },
                       batch.elements[built.firstElement + i]);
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

// An entity of another kind on the sheet: counted with the sheet's entities, in file order.
void AddSheetEntity(wedm::dxf::EntityBatch& batch) {
    wedm::dxf::Entity entity;
    entity.paperSpace = true;
    entity.firstName = static_cast<std::uint32_t>(batch.nameEnds.size());
    entity.firstNumber = static_cast<std::uint32_t>(batch.numbers.size());
    batch.entities.push_back(entity);
}

// Reads the entities up to the file's EOF (or a NUL byte, or a group code that is no
// integer) into batches: `take` gives an empty batch, `deliver` takes each full one and the
// last, and returns false to stop the reading. Entities of other kinds are counted into
// `leftOut`.
// The bytes read before a full batch go back to `file`: the batch holds what it needs of them.
template <class Take, class Deliver>
void ReadEntities(std::string_view entities, DxfLeftOut& leftOut, Take take, Deliver deliver,
                  wedm::FileBytes* file) {
    wedm::dxf::EntityTokens tokens(entities);
    struct Walker {
        DxfLeftOut& leftOut;
        Take& take;
        Deliver& deliver;
        const wedm::dxf::EntityTokens& tokens;
        wedm::FileBytes* file;
        std::shared_ptr<PendingBatch> pending;

        wedm::dxf::EntityBatch& Batch() { return pending->batch.read; }
        bool Entity(wedm::dxf::EntityBatch& batch) {
            if (!batch.Full()) {
                return true;
            }
            if (file) {
                file->Release(tokens.Token().data());
            }
            if (!deliver(std::move(pending))) {
                return false;
            }
            pending = take();
            return true;
        }
        // SEQEND ends a polyline already read.
        void OtherKind(std::string&& kind, bool sheet) {
            if (sheet) {
                AddSheetEntity(pending->batch.read);
            } else if (!EqualNoCase(kind, "SEQEND")) {
                leftOut.Count(kind);
            }
        }
        void Section(wedm::dxf::SectionKind) {}
        void UnreadEntity() { ++leftOut.incomplete; }
        bool Stop() { return false; }
    } walker{leftOut, take, deliver, tokens, file, take()};
    const wedm::dxf::WalkEnd end = wedm::dxf::WalkEntities(tokens, walker);
    leftOut.badCode = tokens.BadCode();
    leftOut.notText = tokens.SawNul();
    if (end == wedm::dxf::WalkEnd::kStopped) {
        return;
    }
    leftOut.cutShort = end != wedm::dxf::WalkEnd::kEof;
    if (file) {
        file->Release(entities.data() + entities.size());
    }
    if (!walker.pending->batch.read.entities.empty()) {
        deliver(std::move(walker.pending));
    }
}

// All stages on the calling thread, one batch at a time.
DxfLeftOut ImportOnThisThread(CLayerList& drawing, std::string_view entities,
                              const std::string& encoding, std::int32_t step, double tolerance,
                              ExtentsBox& added, wedm::FileBytes* file) {
    LayerNames names(drawing, encoding);
    DxfLeftOut leftOut;
    const auto only = std::make_shared<PendingBatch>();
    ReadEntities(
        entities, leftOut, [&] { return only; },
        [&](std::shared_ptr<PendingBatch> pending) {
            BuildDxfElements(pending->batch, step, tolerance);
            MeasureBatch(pending->batch);
            AddBatch(pending->batch, names, leftOut, added);
            pending->batch.Clear();
            return true;
        },
        file);
    return leftOut;
}

// Geometry threads besides the reader and the calling thread, which builds
// too; none when those two already have a processor each.
unsigned GeometryThreads() {
    // The reader and the calling thread count among what the address space affords.
    const unsigned cores = wedm::AffordableThreads(wedm::UsableProcessorCount());
    return cores > 2 ? std::min(cores - 2, 3u) : 0u;
}

// The reader, the geometry threads and the calling thread, linked by queues.
// An exception of any of them stops the others and is passed on to the
// caller.
class ThreadedImport {
  public:
    ThreadedImport(CLayerList& drawing, std::string_view entities, const std::string& encoding,
                   std::int32_t step, double tolerance, ExtentsBox& added, wedm::FileBytes* file)
        : drawing_(drawing),
          added_(added),
          entities_(entities),
          file_(file),
          encoding_(encoding),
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
            ReadEntities(
                entities_, leftOut_, take,
                [this](std::shared_ptr<PendingBatch> pending) {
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
                },
                file_);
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
        LayerNames names(drawing_, encoding_);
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
    const std::string_view entities_;
    wedm::FileBytes* const file_;
    const std::string& encoding_;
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

DxfLeftOut ImportDxfEntities(CLayerList& drawing, std::string_view entities,
                             const std::string& encoding, std::int32_t step, ExtentsBox& added,
                             bool oneThread, wedm::FileBytes* file) {
    const double tolerance = Workspace().CurveFitPrecision();
    if (!oneThread) {
        ThreadedImport threaded(drawing, entities, encoding, step, tolerance, added, file);
        if (threaded.Run()) {
            return threaded.LeftOut();
        }
    }
    return ImportOnThisThread(drawing, entities, encoding, step, tolerance, added, file);
}

namespace {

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
    // Read as the ANSI code page GBK is: as GB18030, which holds all of it, with CP936's euro.
    if (number == "936") {
        return "GBK";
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

// The encoding of the file's text values as its header gives it: UTF-8 from version AC1021 on,
// else its code page; empty for the system code page.
std::string EncodingOf(const wedm::dxf::Sections& sections) {
    return IsUtf8Version(sections.version) ? std::string("UTF-8")
                                           : EncodingOfCodePage(sections.codePage);
}

}  // namespace

namespace {

// A file smaller than this holds fewer entities than one batch: the import's threads would only
// hand that one batch round, and starting them costs more than reading it.
constexpr std::size_t kOneBatchBytes = 64 * 1024;

}  // namespace

int CLayerList::ReadDxfFile(const std::u16string& path, std::int32_t step, std::u16string* why) {
    addedExtents.reset();
    wedm::FileBytes bytes;
    if (!import_support::ReadFileBytes(bytes, import_support::FsPath(path), why)) {
        return 0;
    }
    DxfLeftOut leftOut;
    bool failed = false;
    ExtentsBox added;
    const wedm::dxf::Sections sections = wedm::dxf::FindSections(bytes.View());
    using wedm::dxf::Start;
    try {
        if (sections.start == Start::kEntities) {
            // The header and tables are read: only the entities are read on.
            bytes.Release(sections.Entities().data());
            leftOut = ImportDxfEntities(*this, sections.Entities(), EncodingOf(sections), step,
                                        added, bytes.View().size() < kOneBatchBytes, &bytes);
            leftOut.incomplete += sections.leftOut;
        }
        leftOut.cutShort = leftOut.cutShort || sections.start == Start::kCutShort;
    } catch (const std::bad_alloc&) {
        // Told by the caller, which takes the drawing back.
        throw;
    } catch (...) {
        // A stage that failed leaves a half-read drawing: it is refused, and so taken back.
        failed = true;
    }
    // A code that is no integer leaves nothing to trust after it, nor the file's end unknown.
    // Bytes that changed under the reading (the file was cut) are no file's: a read error.
    const char16_t* refusal = wedm::dxf::StartRefusal(sections.start);
    if (bytes.Damaged()) {
        refusal = kReadError;
    } else if (refusal == nullptr) {
        refusal = leftOut.notText   ? wedm::dxf::kNotTextRefusal
                  : failed          ? kReadError
                  : leftOut.badCode ? wedm::dxf::kBadCodeRefusal
                                    : nullptr;
    }
    if (refusal) {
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
