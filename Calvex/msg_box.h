#pragma once
// The suite's message box: caption, an icon by the type, the text and one to three buttons,
// sized to the text. The exported entry is MsgBox in wedm/calvex.h.

#include <QDialog>
#include <QString>

#include <cstdint>

class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace wedm {

class CDlgMsg : public QDialog {
  public:
    // Control ids, also the object names of the controls.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdNo = 7;
    static constexpr int kIdIcon = 2021;
    static constexpr int kIdText = 2023;

    CDlgMsg(const QString& text, int32_t type);

    // The number of the button that ended the box.
    int32_t result() const { return result_; }

  protected:
    // Esc and the close box act as button 2.
    void reject() override;
    void showEvent(QShowEvent* event) override;
    // A button's underlined letter answers the box with or without Alt.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SetUpIcon();
    void FitToText();
    void PlaceButtons();
    void EndWith(int32_t id);

    int32_t result_ = kIdCancel;
    int32_t type_;
    QString text_;
    QLabel* icon_;
    QLabel* label_;
    QPushButton* ok_;
    QPushButton* no_;
    QPushButton* cancel_;
};

}  // namespace wedm
