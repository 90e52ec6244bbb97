/*
 * Shows each link message under the program's fixed caption, with the text and type passed on
 * unchanged.
 */
#include "Vostel/ui/message_box.h"

#include "platform/qt/message_box.h"
#include "platform/qt/qt_text.h"

namespace vostel {

int32_t VostelNotifier::Show(std::u16string_view text, int32_t type) {
    return wedm::ShowMessageBox(wedm::Q(kVostelCaption), text, type);
}

}  // namespace vostel
