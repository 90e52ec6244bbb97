#pragma once
// The Notifier of the Qt programs: every message goes to Calvex's MsgBox.

#include <string>
#include <string_view>

#include "wedm/calvex.h"
#include "wedm/notifier.h"

namespace wedm {

class CalvexNotifier : public Notifier {
  public:
    int32_t Show(std::u16string_view text, int32_t type) override {
        const std::u16string copy(text);
        return MsgBox(copy.c_str(), type);
    }
};

}  // namespace wedm
