#pragma once
// The explanatory picture on the left of a curve dialog: white lines and labels on black,
// drawn by the dialog's own painter function.

#include <QWidget>
#include <functional>

class QPainter;

namespace curves {

class CurvePicture : public QWidget {
    Q_OBJECT

  public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;

    CurvePicture(Painter painter, QWidget* parent);

    QSize sizeHint() const override { return {220, 190}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Painter painter_;
};

}  // namespace curves
