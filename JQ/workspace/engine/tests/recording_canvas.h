/*
 * Implements every Canvas drawing call by appending a CanvasCall record to a public list instead
 * of drawing, so a test can read back what a renderer drew and in which order. SetPen stores the
 * pen, and each later record copies it, so every segment, polyline, dot, fill and text carries the
 * pen that was current when it was drawn. Of, Strokes and Texts filter the list after drawing, and
 * Clear empties it between scenes. Text measurement is fixed, so text layout comes out the same on
 * any machine.
 */
#pragma once
// A canvas that keeps every call, for the drawing tests.

#include <string>
#include <vector>

#include "JQ/workspace/engine/canvas.h"

namespace jq::testing {

// One recorded drawing call. Fields that a kind does not use are left value-initialised: empty
// points, a default rect and empty text.
struct CanvasCall {
    enum Kind { kPen, kSegment, kPolyline, kDot, kFill, kText } kind;
    CanvasPen pen;                    // the pen in force
    std::vector<CanvasPoint> points;  // segment ends, polyline points, dot
    CanvasRect rect;                  // fill and text boxes
    std::u16string text;
};

class RecordingCanvas : public Canvas {
  public:
    void SetPen(const CanvasPen& p) override {
        pen = p;
        // The pen change is itself a record, so Of(kPen) lists each pen switch in order.
        calls.push_back({CanvasCall::kPen, pen, {}, {}, {}});
    }
    void Segment(int x1, int y1, int x2, int y2) override {
        calls.push_back({CanvasCall::kSegment, pen, {{x1, y1}, {x2, y2}}, {}, {}});
    }
    void Polyline(const CanvasPoint* p, std::size_t n) override {
        // Copies the n points out of the caller's array, so the record does not depend on the
        // caller's buffer after the call.
        calls.push_back({CanvasCall::kPolyline, pen, {p, p + n}, {}, {}});
    }
    void Dot(int x, int y) override { calls.push_back({CanvasCall::kDot, pen, {{x, y}}, {}, {}}); }
    // The fill colour argument is dropped; only the rect and the current pen are kept.
    void FillRect(const CanvasRect& r, std::uint32_t) override {
        calls.push_back({CanvasCall::kFill, pen, {}, r, {}});
    }
    void Text(const CanvasRect& box, std::u16string_view t) override {
        calls.push_back({CanvasCall::kText, pen, {}, box, std::u16string(t)});
    }
    // Seven pixels a character, sixteen high.
    TextExtent TextSize(std::u16string_view t) override {
        // For example, u"ABCD" measures 4 * 7 = 28 by 16.
        return {static_cast<int>(t.size()) * 7, 16};
    }

    // Returns copies of the matching records, in call order.
    std::vector<CanvasCall> Of(CanvasCall::Kind kind) const {
        std::vector<CanvasCall> out;
        for (const CanvasCall& c : calls) {
            if (c.kind == kind) {
                out.push_back(c);
            }
        }
        return out;
    }
    // Segments and polyline pieces drawn with pens of one colour.
    std::vector<std::pair<CanvasPoint, CanvasPoint>> Strokes(std::uint32_t colour) const {
        std::vector<std::pair<CanvasPoint, CanvasPoint>> out;
        for (const CanvasCall& c : calls) {
            if ((c.kind == CanvasCall::kSegment || c.kind == CanvasCall::kPolyline) &&
                c.pen.colour == colour) {
                // A segment gives one pair, and a polyline of n points gives n-1 consecutive
                // pairs: three points p0, p1, p2 yield (p0,p1) and (p1,p2). Pen width and style
                // are not compared.
                for (std::size_t i = 1; i < c.points.size(); ++i) {
                    out.emplace_back(c.points[i - 1], c.points[i]);
                }
            }
        }
        return out;
    }
    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> out;
        for (const CanvasCall& c : calls) {
            if (c.kind == CanvasCall::kText) {
                out.push_back(c.text);
            }
        }
        return out;
    }
    // The pen is left as it was, so records made after Clear still carry the last SetPen.
    void Clear() { calls.clear(); }

    // Starts default-constructed, so any call made before the first SetPen records this default
    // pen.
    CanvasPen pen;
    std::vector<CanvasCall> calls;
};

}  // namespace jq::testing
