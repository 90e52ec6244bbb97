// Overlap removal: collinear overlapping lines merge, duplicate circles and the
// arcs lying on a circle go, overlapping arcs of one circle merge. What is
// absorbed is deleted for good (deleted step -1), so undo never brings it back.
//
// The pass looks at the other elements through indexes; each index query gives
// a superset of what the exact tests accept, and the candidates are tested in
// the order of a whole-drawing walk, so the survivors and their shapes are
// those of a plain scan.

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "JQ/model/geometry.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/overlap_index.h"
#include "JQ/model/workspace_services.h"

namespace jq {

namespace {

constexpr double kParallel = 1e-7;
constexpr double kOnLine = 0.001;
constexpr double kSameCircle = 0.001;
constexpr std::int32_t kDeletedForGood = -1;

enum class Outcome { kNext, kAbsorbed, kExtended };

template <class Element>
void DeleteForGood(Element& e) {
    e.deletedStep = kDeletedForGood;
    e.hidden = 1;
}

// Elements holding values that are no numbers take no part: the angle
// arithmetic of the arc merge would never settle on them.
bool Finite(const CLine& l) {
    return std::isfinite(l.x1) && std::isfinite(l.y1) && std::isfinite(l.x2) &&
           std::isfinite(l.y2) && std::isfinite(l.angle) && std::isfinite(l.length);
}
bool Finite(const CCircle& c) {
    return std::isfinite(c.cx) && std::isfinite(c.cy) && std::isfinite(c.r);
}
bool Finite(const CArc& a) {
    return std::isfinite(a.x1) && std::isfinite(a.y1) && std::isfinite(a.x2) &&
           std::isfinite(a.y2) && std::isfinite(a.a1) && std::isfinite(a.a2) &&
           std::isfinite(a.cx) && std::isfinite(a.cy) && std::isfinite(a.r) &&
           std::isfinite(a.length);
}

// ---- the exact tests ----

struct LineReach {
    double mx, my, h;
};

LineReach ReachOf(const CLine& l) {
    return {(l.x1 + l.x2) / 2.0, (l.y1 + l.y2) / 2.0, l.length / 2.0 + 0.002};
}

// `line` takes over (px, py) as the end it lies beyond.
void TakeOver(CLine& line, double px, double py) {
    if (std::hypot(px - line.x2, py - line.y2) > std::hypot(px - line.x1, py - line.y1)) {
        line.x1 = px, line.y1 = py;
    } else {
        line.x2 = px, line.y2 = py;
    }
    line.length = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
}

Outcome LineAgainst(CLine& line, const CLine& other, const LineReach& r) {
    const double turn = std::fabs(line.angle - other.angle);
    if (!(turn <= kParallel || std::fabs(turn - kPi) <= kParallel)) {
        return Outcome::kNext;
    }
    if (std::hypot(other.x1 - r.mx, other.y1 - r.my) < r.h) {
        if (PointToLineDistance(line, other.x1, other.y1) > kOnLine) {
            return Outcome::kNext;
        }
        if (std::hypot(other.x2 - r.mx, other.y2 - r.my) < r.h) {
            return Outcome::kAbsorbed;
        }
        TakeOver(line, other.x2, other.y2);
        return Outcome::kExtended;
    }
    if (std::hypot(other.x2 - r.mx, other.y2 - r.my) <= r.h &&
        PointToLineDistance(line, other.x2, other.y2) <= kOnLine) {
        TakeOver(line, other.x1, other.y1);
        return Outcome::kExtended;
    }
    return Outcome::kNext;
}

// Circles and arcs alike: centre and radius each within the tolerance.
template <class Round>
bool OnCircleOf(double cx, double cy, double r, const Round& e) {
    return std::fabs(e.r - r) < kSameCircle && std::fabs(e.cx - cx) < kSameCircle &&
           std::fabs(e.cy - cy) < kSameCircle;
}

double Turn(double a) {
    return std::fmod(a, kTwoPi);
}

// `a`, one turn on when it lies below `from`.
double NotBelow(double from, double a) {
    return from > a ? a + kTwoPi : a;
}

Outcome ArcAgainst(CArc& arc, const CArc& other) {
    if (!(std::fabs(other.r - arc.r) <= kSameCircle &&
          std::fabs(other.cx - arc.cx) <= kSameCircle &&
          std::fabs(other.cy - arc.cy) <= kSameCircle)) {
        return Outcome::kNext;
    }
    const double s = Turn(other.a1);
    if (PointOnArc(arc, other.x1, other.y1) == 1) {
        const double e = NotBelow(s, Turn(other.a2));
        const double t = NotBelow(s, Turn(arc.a2));
        if (t - s >= e - s) {
            return Outcome::kAbsorbed;
        }
        // Forwards over the other's end.
        arc.x2 = other.x2, arc.y2 = other.y2;
        const double u = Turn(arc.a2);
        arc.a2 += NotBelow(u, Turn(other.a2)) - u;
        arc.length = (arc.a2 - arc.a1) * arc.r;
        return Outcome::kExtended;
    }
    if (PointOnArc(arc, other.x2, other.y2) == 1) {
        const double e = Turn(other.a2);
        const double t = Turn(arc.a1);
        if (NotBelow(t, e) - t >= NotBelow(s, e) - s) {
            return Outcome::kAbsorbed;
        }
        // Backwards over the other's start.
        arc.x1 = other.x1, arc.y1 = other.y1;
        const double w = Turn(other.a1);
        arc.a1 -= NotBelow(w, Turn(arc.a1)) - w;
        if (arc.a1 < 0.0) {
            arc.a1 += kTwoPi;
            arc.a2 += kTwoPi;
        }
        arc.length = (arc.a2 - arc.a1) * arc.r;
        return Outcome::kExtended;
    }
    return Outcome::kNext;
}

bool SameArcState(const CArc& a, const CArc& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.a1 == b.a1 &&
           a.a2 == b.a2 && a.length == b.length;
}

// Elements of the layers that are on, layer by layer in list order and each
// list from its tail: the order of every walk of the pass. The pass works on
// packed copies, which keeps its memory small and in walk order, and writes
// them back at the end; nothing else looks at the elements meanwhile.
template <class Element>
class Walk {
  public:
    template <class ListOf>
    Walk(CLayerList& drawing, ListOf listOf) {
        for (auto& layer : drawing) {
            if (layer->on == 0) {
                continue;
            }
            layerStart_.push_back(sources_.size());
            auto& list = listOf(*layer);
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                Element* e = it->get();
                if (e->hidden == 0 && Finite(*e)) {
                    sources_.push_back(e);
                }
            }
        }
        layerStart_.push_back(sources_.size());
        copies_.reserve(sources_.size());
        for (const Element* e : sources_) {
            copies_.push_back(*e);
        }
    }

    std::size_t size() const { return copies_.size(); }
    Element& operator[](std::size_t i) { return copies_[i]; }
    std::size_t Layers() const { return layerStart_.size() - 1; }
    std::size_t LayerBegin(std::size_t layer) const { return layerStart_[layer]; }
    std::size_t LayerEnd(std::size_t layer) const { return layerStart_[layer + 1]; }

    void WriteBack() const {
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            *sources_[i] = copies_[i];
        }
    }

  private:
    std::vector<Element*> sources_;
    std::vector<Element> copies_;
    std::vector<std::size_t> layerStart_;  // first item of each layer that is on, plus the end
};

void AllOf(std::size_t count, std::vector<std::size_t>& out) {
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = i;
    }
}

class OverlapPass {
  public:
    explicit OverlapPass(CLayerList& drawing)
        : lines_(drawing, [](CLayer& l) -> CLineList& { return l.lines; }),
          circles_(drawing, [](CLayer& l) -> CCircleList& { return l.circles; }),
          arcs_(drawing, [](CLayer& l) -> CArcList& { return l.arcs; }) {
        lineIndex_.Reserve(lines_.size());
        circleIndex_.Reserve(circles_.size());
        arcIndex_.Reserve(arcs_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            lineIndex_.Insert(i, lines_[i]);
        }
        for (std::size_t i = 0; i < circles_.size(); ++i) {
            const CCircle& c = circles_[i];
            circleIndex_.Insert(i, c.cx, c.cy, c.r);
        }
        for (std::size_t i = 0; i < arcs_.size(); ++i) {
            const CArc& a = arcs_[i];
            arcIndex_.Insert(i, a.cx, a.cy, a.r);
        }
        lineIndex_.Build();
        circleIndex_.Build();
        arcIndex_.Build();
    }

    int Run() {
        const std::size_t layers = lines_.Layers();
        for (std::size_t layer = 0; layer < layers; ++layer) {
            for (std::size_t i = lines_.LayerBegin(layer); i < lines_.LayerEnd(layer); ++i) {
                if (lines_[i].hidden != 0) {
                    continue;
                }
                while (MergeLine(i) == 1) {
                    std::this_thread::yield();
                }
            }
            for (std::size_t i = circles_.LayerBegin(layer); i < circles_.LayerEnd(layer); ++i) {
                if (circles_[i].hidden == 0) {
                    AbsorbOnCircle(i);
                }
            }
            for (std::size_t i = arcs_.LayerBegin(layer); i < arcs_.LayerEnd(layer); ++i) {
                if (arcs_[i].hidden != 0) {
                    continue;
                }
                while (MergeArcChanged(i)) {
                    std::this_thread::yield();
                }
            }
        }
        lines_.WriteBack();
        circles_.WriteBack();
        arcs_.WriteBack();
        return deleted_ ? 1 : 0;
    }

  private:
    int MergeLine(std::size_t id) {
        CLine& line = lines_[id];
        const LineReach reach = ReachOf(line);
        if (!lineIndex_.Query(line, reach.mx, reach.my, reach.h, candidates_)) {
            AllOf(lines_.size(), candidates_);
        }
        for (std::size_t other : candidates_) {
            CLine& q = lines_[other];
            if (other == id || q.hidden != 0) {
                continue;
            }
            const Outcome outcome = LineAgainst(line, q, reach);
            if (outcome == Outcome::kNext) {
                continue;
            }
            DeleteLine(other);
            if (outcome == Outcome::kExtended) {
                lineIndex_.Insert(id, line);
                return 1;
            }
        }
        return 0;
    }

    void DeleteLine(std::size_t id) {
        DeleteForGood(lines_[id]);
        lineIndex_.Remove(id);
        deleted_ = true;
    }

    void AbsorbOnCircle(std::size_t id) {
        const CCircle& circle = circles_[id];
        if (!circleIndex_.Query(circle.cx, circle.cy, circle.r, candidates_)) {
            AllOf(circles_.size(), candidates_);
        }
        for (std::size_t other : candidates_) {
            CCircle& q = circles_[other];
            if (other != id && q.hidden == 0 && OnCircleOf(circle.cx, circle.cy, circle.r, q)) {
                DeleteForGood(q), deleted_ = true;
            }
        }
        if (!arcIndex_.Query(circle.cx, circle.cy, circle.r, candidates_)) {
            AllOf(arcs_.size(), candidates_);
        }
        for (std::size_t other : candidates_) {
            CArc& q = arcs_[other];
            if (q.hidden == 0 && OnCircleOf(circle.cx, circle.cy, circle.r, q)) {
                DeleteForGood(q), deleted_ = true;
            }
        }
    }

    // One merge step of the arc; true when another step is due. A step that
    // reports an extension but changed nothing would repeat itself forever.
    bool MergeArcChanged(std::size_t id) {
        CArc& arc = arcs_[id];
        const CArc before = arc;
        deletedThisStep_ = false;
        if (MergeArc(id) == 0) {
            return false;
        }
        return deletedThisStep_ || !SameArcState(before, arc);
    }

    int MergeArc(std::size_t id) {
        CArc& arc = arcs_[id];
        if (!arcIndex_.Query(arc.cx, arc.cy, arc.r, candidates_)) {
            AllOf(arcs_.size(), candidates_);
        }
        for (std::size_t other : candidates_) {
            CArc& q = arcs_[other];
            if (other == id || q.hidden != 0) {
                continue;
            }
            const Outcome outcome = ArcAgainst(arc, q);
            if (outcome == Outcome::kAbsorbed) {
                DeleteForGood(q);
                deleted_ = deletedThisStep_ = true;
            } else if (outcome == Outcome::kExtended) {
                return 1;
            }
        }
        return 0;
    }

    Walk<CLine> lines_;
    Walk<CCircle> circles_;
    Walk<CArc> arcs_;
    CollinearLineIndex lineIndex_;
    ConcentricIndex circleIndex_;
    ConcentricIndex arcIndex_;
    std::vector<std::size_t> candidates_;
    bool deleted_ = false;
    bool deletedThisStep_ = false;
};

}  // namespace

int CLayerList::RemoveOverlaps() {
    const int result = OverlapPass(*this).Run();
    if (result != 0) {
        // The drawing differs from its file now.
        MarkDrawingModified();
    }
    return result;
}

// The single steps below scan the whole drawing; the pass above gives the same
// results through its indexes.

int CLayerList::MergeLine(CLine* line) {
    if (line == nullptr || !Finite(*line)) {
        return 0;
    }
    const LineReach reach = ReachOf(*line);
    for (auto& layer : *this) {
        if (layer->on == 0) {
            continue;
        }
        for (auto it = layer->lines.rbegin(); it != layer->lines.rend(); ++it) {
            CLine& q = **it;
            if (&q == line || q.hidden != 0) {
                continue;
            }
            const Outcome outcome = LineAgainst(*line, q, reach);
            if (outcome == Outcome::kNext) {
                continue;
            }
            DeleteForGood(q);
            if (outcome == Outcome::kExtended) {
                return 1;
            }
        }
    }
    return 0;
}

int CLayerList::AbsorbOnCircle(CCircle* circle) {
    if (circle == nullptr) {
        return 0;
    }
    const double cx = circle->cx, cy = circle->cy, r = circle->r;
    for (auto& layer : *this) {
        if (layer->on == 0) {
            continue;
        }
        for (auto& q : layer->circles) {
            if (q.get() != circle && q->hidden == 0 && OnCircleOf(cx, cy, r, *q)) {
                DeleteForGood(*q);
            }
        }
        for (auto& q : layer->arcs) {
            if (q->hidden == 0 && OnCircleOf(cx, cy, r, *q)) {
                DeleteForGood(*q);
            }
        }
    }
    return 0;
}

int CLayerList::MergeArc(CArc* arc) {
    if (arc == nullptr || !Finite(*arc)) {
        return 0;
    }
    for (auto& layer : *this) {
        if (layer->on == 0) {
            continue;
        }
        for (auto it = layer->arcs.rbegin(); it != layer->arcs.rend(); ++it) {
            CArc& q = **it;
            if (&q == arc || q.hidden != 0) {
                continue;
            }
            const Outcome outcome = ArcAgainst(*arc, q);
            if (outcome == Outcome::kAbsorbed) {
                DeleteForGood(q);
            } else if (outcome == Outcome::kExtended) {
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace jq
