/*
 * Test helpers for the curve pictures. TextRecorder is a paint device whose engine throws every
 * stroke away but appends each text item's string to a list, so TextsPainted can render a widget
 * onto it and return the labels in paint order. IsInkedPicture sorts the pixels of a grabbed image
 * within a frame by grey level, then judges the picture from those counts.
 */
#pragma once
// Checks of a curve dialog's rendered picture, shared by the tests of the curve libraries:
// the ink of its strokes in the dialog's grab, and the labels it writes.

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace curves::testing {

// A paint device that keeps the texts drawn on it and nothing else.
class TextRecorder : public QPaintDevice {
  public:
    explicit TextRecorder(QSize size) : size_(size), engine_(this) {}

    // paintEngine is const but must return a usable engine, which is why engine_ is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& Texts() const { return texts_; }

  protected:
    // The metrics QPainter asks a device for. The 96 dpi values make point-sized fonts lay out as
    // on an ordinary screen. Any metric not listed gets 1000.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default:
                return 1000;
        }
    }

  private:
    class Engine : public QPaintEngine {
      public:
        // Advertising every feature stops QPainter from emulating operations itself, so text
        // arrives here as text items.
        explicit Engine(TextRecorder* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        // Each text item's string is appended in arrival order. Nothing else reaches the recorder.
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            owner_->texts_ << item.text();
        }
        Type type() const override { return User; }

      private:
        TextRecorder* owner_;
    };

    QSize size_;
    mutable Engine engine_;
    QStringList texts_;
};

// The texts the widget writes when it paints.
inline QStringList TextsPainted(QWidget& widget) {
    // The recorder is sized like the widget, so the widget's layout is not cut off while it
    // renders.
    TextRecorder recorder(widget.size());
    widget.render(&recorder);
    return recorder.Texts();
}

// The picture is black with white ink, and the ink reaches every quarter of the frame.
inline ::testing::AssertionResult IsInkedPicture(const QImage& grab, const QRect& frame) {
    // Frames under 100 pixels a side are rejected outright, since the fixed per-quarter minimum
    // would mean little on them.
    if (frame.width() < 100 || frame.height() < 100) {
        return ::testing::AssertionFailure()
               << "picture too small: " << frame.width() << "x" << frame.height();
    }
    int black = 0;
    int ink = 0;
    int quarters[4] = {0, 0, 0, 0};
    const QPoint centre = frame.center();
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        for (int x = frame.left(); x <= frame.right(); ++x) {
            // Grey below 20 counts as black and above 100 as ink. Antialiased edges between the
            // two count as neither.
            const int grey = qGray(grab.pixel(x, y));
            if (grey < 20) {
                ++black;
            } else if (grey > 100) {
                ++ink;
                // The index adds 1 for the right half and 2 for the lower half: 0 is top-left, 1
                // top-right, 2 bottom-left, 3 bottom-right.
                ++quarters[(x < centre.x() ? 0 : 1) + (y < centre.y() ? 0 : 2)];
            }
        }
    }
    const int area = frame.width() * frame.height();
    // At least 70 percent must be black. For a 204×174 frame (area 35496) that is 24847 pixels.
    if (black < area * 7 / 10) {
        return ::testing::AssertionFailure() << "not on black: " << black << " of " << area;
    }
    // At least 1/250 of the area must be ink, which is 141 pixels for that same 35496-pixel frame.
    if (ink < area / 250) {
        return ::testing::AssertionFailure() << "too little ink: " << ink << " of " << area;
    }
    for (int q = 0; q < 4; ++q) {
        // Each quarter needs 20 ink pixels, so a drawing crowded into one corner fails.
        if (quarters[q] < 20) {
            return ::testing::AssertionFailure() << "quarter " << q << " holds " << quarters[q];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace curves::testing
