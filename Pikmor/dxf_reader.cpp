// Preview of DXF drawings: the entities of the ENTITIES sections, read by the reader the open
// reads them with (wedm/dxf_entity_reader.h), drawn without layers and points. A large file is
// cut into pieces at entity starts, read by several threads at once, and the pieces' elements
// joined in file order, as one reader would have made them.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <memory>

#include "Pikmor/dxf_pieces.h"
#include "Pikmor/parallel_parts.h"
#include "Pikmor/preview_element_sink.h"
#include "Pikmor/readers.h"
#include "platform/processors.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"
#include "wedm/drawable.h"
#include "wedm/dxf_curves.h"
#include "wedm/dxf_entity_elements.h"
#include "wedm/dxf_entity_reader.h"
#include "wedm/dxf_tokens.h"
#include "wedm/dxf_values.h"
#include "wedm/fit_point_spline.h"

namespace pikmor {

namespace {

constexpr int kSamplesPerSpan = 50;
// Samples of a spline through fit points at most.
constexpr std::size_t kMostFitSamples = 970 * kSamplesPerSpan;
using wedm::dxf::kMaxSplineDegree;

class DxfPreviewReader {
  public:
    // `bytes` hold piece number `piece` of the file from its first ENTITIES section on;
    // `endsAtEntity` when they end where the next piece begins, at a group 0. `eofPiece`,
    // where given, is the first piece known to hold the file's EOF: a later piece stops, as
    // nothing of it is read.
    DxfPreviewReader(std::string_view bytes, bool endsAtEntity, PreviewModel& model,
                     const StopRequest& stop, const std::atomic<std::size_t>* eofPiece = nullptr,
                     std::size_t piece = 0)
        : file_(bytes, endsAtEntity),
          model_(model),
          stop_(stop),
          eofPiece_(eofPiece),
          piece_(piece) {}

    // Entity by entity up to the group 0 EOF or the end of the bytes, which begin at a group
    // code, read as the open reads them. Until the bytes name a section of their own, they are
    // read as the entities of the section they began in.
    void Run() { eofMet_ = wedm::dxf::WalkEntities(file_, *this) == wedm::dxf::WalkEnd::kEof; }

    // A code line that is no integer, or a NUL byte, was met: nothing of the file can be
    // trusted.
    bool Unreadable() const { return file_.Unreadable(); }
    // The group 0 EOF was met: nothing after it is read.
    bool EofMet() const { return eofMet_; }
    // Whether the bytes named a section of their own, the elements drawn before that and
    // after, with their extents, and whether they ended in an ENTITIES section.
    bool NamedASection() const { return namedSection_; }
    std::size_t LinesBefore() const { return namedSection_ ? linesBefore_ : model_.lines.size(); }
    std::size_t ArcsBefore() const { return namedSection_ ? arcsBefore_ : model_.arcs.size(); }
    std::size_t PointsBefore() const { return namedSection_ ? pointsBefore_ : model_.points; }
    std::size_t LeftOutBefore() const { return namedSection_ ? leftOutBefore_ : model_.leftOut; }
    // The entities read before the bytes named a section: not read when they lie in a section of
    // a damaged name.
    std::size_t EntitiesBefore() const { return entitiesBefore_; }
    const Extents& MeasuredBefore() const { return measuredBefore_; }
    const Extents& MeasuredAfter() const { return measuredAfter_; }
    bool EndInEntities() const { return in_ == wedm::dxf::SectionKind::kEntities; }
    bool EndInUnknown() const { return in_ == wedm::dxf::SectionKind::kUnknown; }

    // What the walk over the entities calls.
    wedm::dxf::EntityBatch& Batch() { return batch_; }
    // The entity just read is drawn when it is part of the drawing, and measured while its
    // elements are at hand.
    bool Entity(wedm::dxf::EntityBatch& batch) {
        const wedm::dxf::Entity& entity = batch.entities.back();
        // An orphan vertex is none in a section of a damaged name either.
        CountBefore(entity.kind != 'K');
        if (entity.Drawn()) {
            Draw(entity, batch.Numbers(entity));
        } else if (!entity.paperSpace) {
            // Read but not whole, or named by no layer: left out, as the open leaves it out.
            ++model_.leftOut;
        }
        batch.Clear();
        MeasureNew();
        return true;
    }
    void OtherKind(std::string&& kind, bool) { CountBefore(wedm::dxf::IsEntityOfItsOwn(kind)); }
    void UnreadEntity() { ++model_.leftOut; }
    void Section(wedm::dxf::SectionKind kind) {
        if (!namedSection_) {
            namedSection_ = true;
            linesBefore_ = model_.lines.size();
            arcsBefore_ = model_.arcs.size();
            pointsBefore_ = model_.points;
            leftOutBefore_ = model_.leftOut;
        }
        in_ = kind;
    }
    bool Stop() const {
        return stop_() ||
               (eofPiece_ != nullptr && eofPiece_->load(std::memory_order_relaxed) < piece_);
    }

  private:
    void CountBefore(bool entity) {
        if (!namedSection_ && entity) {
            ++entitiesBefore_;
        }
    }

    // The elements of the entity just read are measured while they are at hand, into the
    // extents of what came before the bytes named a section, or after.
    void MeasureNew() {
        const std::size_t lines = model_.lines.size();
        const std::size_t arcs = model_.arcs.size();
        ExtendExtents(namedSection_ ? measuredAfter_ : measuredBefore_,
                      model_.lines.data() + measuredLines_, lines - measuredLines_,
                      model_.arcs.data() + measuredArcs_, arcs - measuredArcs_);
        measuredLines_ = lines;
        measuredArcs_ = arcs;
    }

    // The numbers of each kind are those the reader keeps (dxf_entity_record.h): the plain
    // entities drawn as the open draws them, the curves sampled.
    void Draw(const wedm::dxf::Entity& entity, const double* v) {
        if (wedm::dxf::IsPlainKind(entity.kind)) {
            PreviewElementSink sink(model_, stop_);
            wedm::dxf::DrawPlainEntity(entity, v, sink);
            return;
        }
        const std::size_t lines = model_.lines.size();
        const std::size_t arcs = model_.arcs.size();
        if (entity.kind == 'C') {
            Ellipse(v);
        } else if (entity.kind == 'J') {
            Spline(entity, v);
        } else {
            return;
        }
        // A curve that gave nothing to draw is left out, as the open leaves it out.
        if (model_.lines.size() == lines && model_.arcs.size() == arcs) {
            ++model_.leftOut;
        }
    }

    void Ellipse(const double* v) {
        wedm::dxf::EllipseArc e{};
        if (wedm::dxf::EllipseOf(v, e)) {
            AddEllipseArcs(model_.arcs, e.cx, e.cy, e.a, e.b, e.axisAngle, e.t1, e.t2);
        }
    }

    void JoinPoints(const std::vector<CDot>& points) {
        for (std::size_t i = 0; i + 1 < points.size() && !stop_(); ++i) {
            AddLine(model_.lines, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
        }
    }

    // Control points and knots as one whole B-spline, as the reader took them, else the
    // points it passes through.
    void Spline(const wedm::dxf::Entity& entity, const double* v) {
        const std::size_t n = entity.controlCount;
        const bool closed = (entity.flags & 1) != 0;
        if (entity.fitPoints) {
            JoinPoints(SampleFitPoints(v, v + n, n, wedm::dxf::FitTangentsOf(entity, v), closed));
            return;
        }
        knots_.assign(v, v + entity.knotCount);
        const double* x = v + entity.knotCount;
        const double* y = x + n;
        controls_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            controls_.push_back({x[i], y[i]});
        }
        rational_ = entity.rational;
        if (rational_) {
            weights_.assign(y + n, y + 2 * n);
        } else {
            weights_.assign(n, 1.0);
        }
        JoinPoints(SampleSpline(entity, knots_, controls_));
    }

    // The curve through the fit points as drawing programs draw it, at 50 points a span as
    // the control-point splines are sampled (fewer on a curve of very many points), and its
    // end.
    const std::vector<CDot>& SampleFitPoints(const double* x, const double* y, std::size_t count,
                                             const wedm::dxf::SplineTangents& tangents,
                                             bool closed) {
        std::vector<CDot>& points = points_;
        points.clear();
        if (!fitSpline_.Build(x, y, count, tangents, closed)) {
            return points;
        }
        // A curve through very many points gets fewer samples a span.
        const std::size_t spans = fitSpline_.Spans();
        const int perSpan =
            static_cast<int>(std::clamp<std::size_t>(kMostFitSamples / spans, 1, kSamplesPerSpan));
        for (std::size_t span = 0; span < spans && !stop_(); ++span) {
            for (int s = 0; s < perSpan; ++s) {
                const wedm::dxf::SplinePoint p =
                    fitSpline_.At(span, static_cast<double>(s) / perSpan);
                points.push_back({p.x, p.y});
            }
        }
        const wedm::dxf::SplinePoint& last = fitSpline_.Points().back();
        points.push_back({last.x, last.y});
        return points;
    }

    // 50 points per knot span of nonzero length from the degree-th knot to the n-th, clamped
    // or not, then the curve's end; a closed one back to its start. Nothing when a point
    // lies beyond what a drawing holds.
    const std::vector<CDot>& SampleSpline(const wedm::dxf::Entity& entity,
                                          const std::vector<double>& knots,
                                          const std::vector<CDot>& controls) {
        std::vector<CDot>& points = points_;
        points.clear();
        const int order = entity.degree + 1;
        // The samples' spans and basis values depend on the knots alone, and a drawing's
        // splines often share their knots: they are worked out once for all of them.
        if (!basis_.Matches(knots, order, controls.size())) {
            FillBasis(knots, order, controls.size());
        }
        const double* bases = basis_.bases.data();
        const auto add = [&](double x, double y) {
            points.push_back({wedm::SnapNearZero(x), wedm::SnapNearZero(y)});
            return wedm::AllDrawable({x, y});
        };
        bool usable = true;
        for (const SampleBasis& sample : basis_.samples) {
            if (stop_()) {
                break;
            }
            const std::size_t first = sample.span + 1 - static_cast<std::size_t>(order);
            double x = 0.0;
            double y = 0.0;
            double w = 0.0;
            for (int r = 0; r < order; ++r) {
                const double b = bases[r] * weights_[first + r];
                x += b * controls[first + r].x;
                y += b * controls[first + r].y;
                w += b;
            }
            bases += order;
            usable = (rational_ ? add(x / w, y / w) : add(x, y)) && usable;
        }
        if (!basis_.samples.empty()) {
            const std::size_t first =
                basis_.samples.back().span + 1 - static_cast<std::size_t>(order);
            double x = 0.0;
            double y = 0.0;
            double w = 0.0;
            for (int r = 0; r < order; ++r) {
                const double b = basis_.end[r] * weights_[first + r];
                x += b * controls[first + r].x;
                y += b * controls[first + r].y;
                w += b;
            }
            usable = (rational_ ? add(x / w, y / w) : add(x, y)) && usable;
            wedm::dxf::CloseSplineSamples(entity, points);
        }
        if (!usable) {
            points.clear();
        }
        return points;
    }

    // One sample of the spline walk: its span and parameter.
    struct SampleBasis {
        std::size_t span;
        double t;
    };
    struct BasisTable {
        std::vector<double> knots;
        int order = 0;
        std::size_t controls = 0;
        bool valid = false;
        std::vector<SampleBasis> samples;
        std::vector<double> bases;              // `order` values for each sample
        double end[kMaxSplineDegree + 1] = {};  // at the end of the last span sampled

        bool Matches(const std::vector<double>& other, int k, std::size_t c) const {
            // Bitwise, so signed zeros count as the values they are.
            return valid && order == k && controls == c && knots.size() == other.size() &&
                   (other.empty() ||
                    std::memcmp(knots.data(), other.data(), other.size() * sizeof(double)) == 0);
        }
    };

    // The knots are n + order of them, never decreasing (the reader checked).
    void FillBasis(const std::vector<double>& knots, int order, std::size_t controls) {
        BasisTable& table = basis_;
        table.knots = knots;
        table.order = order;
        table.controls = controls;
        table.valid = true;
        table.samples.clear();
        table.bases.clear();
        double bases[kMaxSplineDegree + 1];
        for (std::size_t i = static_cast<std::size_t>(order) - 1; i < controls; ++i) {
            const double from = knots[i];
            const double length = knots[i + 1] - from;
            if (!(length > 0.0)) {
                continue;
            }
            for (int s = 0; s < kSamplesPerSpan; ++s) {
                const double t = from + length * s / kSamplesPerSpan;
                BSplineBases(knots.data(), knots.size(), i, t, order, bases);
                table.samples.push_back({i, t});
                table.bases.insert(table.bases.end(), bases, bases + order);
            }
        }
        if (!table.samples.empty()) {
            const std::size_t last = table.samples.back().span;
            BSplineBases(knots.data(), knots.size(), last, knots[last + 1], order, table.end);
        }
    }

    wedm::dxf::EntityTokens file_;
    wedm::dxf::EntityBatch batch_;
    bool eofMet_ = false;
    // The section the bytes are in, once they name one.
    bool namedSection_ = false;
    wedm::dxf::SectionKind in_ = wedm::dxf::SectionKind::kEntities;
    std::size_t entitiesBefore_ = 0;
    std::size_t linesBefore_ = 0;
    std::size_t arcsBefore_ = 0;
    std::size_t pointsBefore_ = 0;
    std::size_t leftOutBefore_ = 0;
    Extents measuredBefore_;
    Extents measuredAfter_;
    std::size_t measuredLines_ = 0;
    std::size_t measuredArcs_ = 0;
    PreviewModel& model_;
    const StopRequest& stop_;
    const std::atomic<std::size_t>* eofPiece_;
    const std::size_t piece_;
    std::vector<double> knots_;
    std::vector<CDot> controls_;
    std::vector<CDot> points_;
    BasisTable basis_;
    // Weights of the control points of the spline being drawn (all 1 when the file gives none).
    std::vector<double> weights_;
    bool rational_ = false;
    wedm::dxf::FitPointSpline fitSpline_;
};

// Below this a file is read by one thread: starting more costs more than it saves.
constexpr std::size_t kBytesPerPiece = 1u << 20;
// Two pieces a thread even out pieces that take longer than others.
constexpr unsigned kMaxPieces = 32;
// Sampled splines, the densest entities, give a line for every 25 bytes or so.
constexpr std::size_t kBytesPerLine = 16;

}  // namespace

void ReadDxfEntities(std::string_view bytes, PreviewModel& model, const StopRequest& stop,
                     unsigned threads) {
    const wedm::dxf::Sections sections = wedm::dxf::FindSections(bytes);
    if (const char16_t* refusal = wedm::dxf::StartRefusal(sections.start)) {
        model.refusal = refusal;
    }
    if (sections.start != wedm::dxf::Start::kEntities || stop()) {
        return;
    }
    bytes = sections.text;
    const std::size_t entities = sections.entities;
    const unsigned parts = static_cast<unsigned>(std::clamp<std::size_t>(
        (bytes.size() - entities) / kBytesPerPiece, 1, std::min(2 * threads, kMaxPieces)));
    const std::vector<std::size_t> starts = SplitEntities(bytes, entities, parts);
    std::vector<PreviewModel> pieces(starts.size());
    // What each piece met, and where its elements of the section it began in end; each part
    // is measured by the thread that read it, while its elements are at hand.
    struct PieceRead {
        bool unreadable = false;
        bool eof = false;
        bool namedSection = false;
        bool endInEntities = false;
        bool endInUnknown = false;
        std::size_t entitiesBefore = 0;
        std::size_t linesBefore = 0;
        std::size_t arcsBefore = 0;
        std::size_t pointsBefore = 0;
        std::size_t leftOutBefore = 0;
        Extents before;
        Extents after;
    };
    std::vector<PieceRead> read(starts.size());
    // The first piece known to hold the file's EOF: nothing after it is read.
    std::atomic<std::size_t> eofPiece{starts.size()};
    auto readPiece = [&](std::size_t i) {
        const bool last = i + 1 == starts.size();
        const std::size_t end = last ? bytes.size() : starts[i + 1];
        PreviewModel& piece = pieces[i];
        // Room for the most lines such text usually makes, so the list is not copied
        // as it grows; what stays unused is never touched.
        piece.lines.reserve((end - starts[i]) / kBytesPerLine);
        DxfPreviewReader reader(bytes.substr(starts[i], end - starts[i]), !last, piece, stop,
                                &eofPiece, i);
        reader.Run();
        PieceRead& got = read[i];
        got.unreadable = reader.Unreadable();
        got.eof = reader.EofMet();
        got.namedSection = reader.NamedASection();
        got.endInEntities = reader.EndInEntities();
        got.endInUnknown = reader.EndInUnknown();
        got.entitiesBefore = reader.EntitiesBefore();
        got.linesBefore = reader.LinesBefore();
        got.arcsBefore = reader.ArcsBefore();
        got.pointsBefore = reader.PointsBefore();
        got.leftOutBefore = reader.LeftOutBefore();
        if (got.eof) {
            std::size_t first = eofPiece.load();
            while (i < first && !eofPiece.compare_exchange_weak(first, i)) {
            }
        }
        got.before = reader.MeasuredBefore();
        got.after = reader.MeasuredAfter();
    };
    RunInParts(starts.size(), readPiece);
    // In file order up to the piece that holds the EOF: the elements of each piece, but for
    // those it drew before it named a section when it began outside the ENTITIES sections;
    // nothing when a piece found the file unreadable.
    std::vector<std::size_t> lineFrom(pieces.size(), 0);
    std::vector<std::size_t> arcFrom(pieces.size(), 0);
    std::vector<std::size_t> pointFrom(pieces.size(), 0);
    std::vector<std::size_t> leftOutFrom(pieces.size(), 0);
    std::vector<Extents> measured;
    bool inEntities = true;
    bool inUnknown = false;
    // The entities of a section of a damaged name that pieces began in.
    std::size_t unread = 0;
    std::size_t count = 0;
    while (count < pieces.size()) {
        const PieceRead& got = read[count];
        if (got.unreadable) {
            return;
        }
        if (inEntities) {
            measured.push_back(got.before);
        } else {
            lineFrom[count] = got.linesBefore;
            arcFrom[count] = got.arcsBefore;
            pointFrom[count] = got.pointsBefore;
            leftOutFrom[count] = got.leftOutBefore;
            unread += inUnknown ? got.entitiesBefore : 0;
        }
        measured.push_back(got.after);
        if (got.namedSection) {
            inEntities = got.endInEntities;
            inUnknown = got.endInUnknown;
        }
        ++count;
        if (got.eof) {
            break;
        }
    }
    pieces.resize(count);
    // The pieces' elements in file order after what the model held, each piece copied by
    // a thread of its own.
    const bool wasEmpty = model.lines.empty() && model.arcs.empty();
    std::vector<std::size_t> lineAt(pieces.size() + 1, model.lines.size());
    std::vector<std::size_t> arcAt(pieces.size() + 1, model.arcs.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        lineAt[i + 1] = lineAt[i] + pieces[i].lines.size() - lineFrom[i];
        arcAt[i + 1] = arcAt[i] + pieces[i].arcs.size() - arcFrom[i];
        model.points += pieces[i].points - pointFrom[i];
        model.leftOut += pieces[i].leftOut - leftOutFrom[i];
    }
    // The entities of the sections of a damaged name, before the first piece and in the pieces.
    model.leftOut += sections.leftOut + unread;
    model.lines.resize(lineAt.back());
    model.arcs.resize(arcAt.back());
    auto joinPiece = [&](std::size_t i) {
        std::copy(pieces[i].lines.begin() + lineFrom[i], pieces[i].lines.end(),
                  model.lines.begin() + lineAt[i]);
        std::copy(pieces[i].arcs.begin() + arcFrom[i], pieces[i].arcs.end(),
                  model.arcs.begin() + arcAt[i]);
        pieces[i] = PreviewModel();
    };
    RunInParts(pieces.size(), joinPiece);
    if (wasEmpty && !stop()) {
        model.measured = JoinParts(measured);
    } else {
        model.measured.reset();
    }
}

void ReadDxfFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    wedm::FileBytes bytes;
    if (!ReadFileBytes(bytes, path, model) || stop()) {
        return;
    }
    ReadDxfEntities(bytes.View(), model, stop, wedm::UsableProcessorCount());
    KeptWhole(bytes, model);
}

}  // namespace pikmor
