#pragma once
// The main window's message boxes until the suite's own box is linked in: a
// platform message box with the suite's caption, buttons and icon by type.

#include "wedm/notifier.h"

class QWidget;

namespace jq {

class MessageBoxNotifier : public wedm::Notifier {
  public:
    explicit MessageBoxNotifier(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }
    int32_t Show(std::u16string_view text, int32_t type) override;

  private:
    QWidget* owner_;
};

}  // namespace jq
