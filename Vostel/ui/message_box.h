#pragma once
// The link program's message box: its own caption, the icon and the buttons the type asks
// for, the text shown as it stands.

#include <QString>

#include "wedm/notifier.h"

namespace vostel {

inline constexpr char16_t kVostelCaption[] = u"线切割传码通";

class VostelNotifier : public wedm::Notifier {
  public:
    int32_t Show(std::u16string_view text, int32_t type) override;
};

}  // namespace vostel
