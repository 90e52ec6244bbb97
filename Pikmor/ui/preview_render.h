#pragma once
// Rendering a box's content with QPainter: on the box's widget, or offscreen into a
// QImage on any thread (the loading thread renders the finished preview this way).

#include <QColor>
#include <QImage>
#include <QSize>

#include "Pikmor/preview_drawing.h"

class QPainter;

namespace pikmor {

// What one rendering of a box needs; nothing in it belongs to a widget.
struct RenderInput {
    int mode = 255;
    QSize size;
    QColor face;
    const PreviewModel* model = nullptr;
    Fit fit;
    const QImage* picture = nullptr;
    int sampleSize = 0;
    // Threads that may share out the drawing of a large preview.
    unsigned threads = 1;
};

void RenderBox(QPainter& painter, const RenderInput& input, const StopRequest& stop = {});
QImage RenderBoxImage(const RenderInput& input, const StopRequest& stop = {});

}  // namespace pikmor
