#pragma once
// The face shared by the progress page, the in-place install and the uninstall: a title, a
// line about the product, a status line, a progress bar and a list of every path handled.

#include <QWidget>

#include <functional>

#include "Harnel/run_services.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QVBoxLayout;

namespace harnel {

// Control ids, also the object names of the controls.
inline constexpr int kIdTitle = 1000;
inline constexpr int kIdIntro = 1001;
inline constexpr int kIdText = 1005;
inline constexpr int kIdStatus = 1013;
inline constexpr int kIdProgress = 1014;
inline constexpr int kIdList = 1016;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdIcon = 128;

// The installer's title font: 18 pixels high, heavy, fixed pitch.
QFont TitleFont(bool italic);
// "%%" in a page text replaced by the product.
QString WithProduct(std::u16string_view text, const std::u16string& product);
// The head of a page: its title in the upright title font over its text and, when asked for,
// the program's icon at the right.
void AddPageHead(QWidget* page, QVBoxLayout* layout, const QString& title, const QString& text,
                 bool withIcon);

class RunPanel : public QWidget, public RunView {
  public:
    RunPanel(const QString& title, const QString& text, bool withIcon, QWidget* parent);

    void SetStatus(const std::u16string& text) override;
    void AddLine(const std::u16string& line) override;
    void SetRange(int maximum) override;
    void SetPosition(int position) override;
    int Position() const override;
    void Finished() override;

    // What the finish does to the dialog around the panel; nothing when unset.
    std::function<void()> onFinished;

  private:
    QLabel* status_;
    QProgressBar* progress_;
    QListWidget* list_;
    int position_ = 0;
};

}  // namespace harnel
