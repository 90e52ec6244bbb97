#pragma once
// The dialog's picture and the program icon, drawn rather than loaded.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace dresk {

// The two guide wheels, the inclined wire and the workpiece with the dimensions A, H, h, D, M.
QPixmap TaperDrawing(QSize size);
QIcon TaperIcon();

}  // namespace dresk
