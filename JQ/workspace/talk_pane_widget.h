#pragma once
// The command-line pane's widget: draws the labels of the pane's model and
// hands it clicks and size changes.

#include <QWidget>

#include <functional>

#include "JQ/workspace/engine/command_line.h"
#include "JQ/workspace/engine/talk_pane_adapter.h"

namespace jq {

class CJQTalkPaneWidget : public QWidget, public TalkPaneHost {
    Q_OBJECT

  public:
    CJQTalkPaneWidget(CSysSettings& settings, wedm::Notifier& notifier, QWidget* parent = nullptr);

    CJQTalkPane& Pane() { return pane_; }
    CommandLinePane& Input() { return input_; }
    // Called when a toggle asks for the active view to be drawn again.
    void SetRepaintView(std::function<void()> repaint) { repaintView_ = std::move(repaint); }

    // TalkPaneHost
    wedm::Notifier& Notifier() override { return notifier_; }
    void RepaintActiveView() override;
    void PaneChanged() override { update(); }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void DrawLabel(QPainter& painter, const CStaticEx& label, const PaneRect& rect,
                   bool maximised) const;

    wedm::Notifier& notifier_;
    CJQTalkPane pane_;
    TalkPaneAdapter input_{pane_};
    std::function<void()> repaintView_;
};

}  // namespace jq
