#pragma once
// The presets button: drawn by the program itself. While it can be used its text blinks red
// and black once a second; disabled, the text stands engraved in the highlight and shadow
// colours.

#include <QBasicTimer>
#include <QColor>
#include <QPushButton>

namespace vostel {

class CButtonEx : public QPushButton {
  public:
    explicit CButtonEx(const QString& text, QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void Blink(bool on);

    // All such buttons blink together.
    static bool blinkSet_;
    QBasicTimer blink_;
    QColor colour_ = Qt::red;
};

}  // namespace vostel
