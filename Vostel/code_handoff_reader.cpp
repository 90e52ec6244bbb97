#include "Vostel/code_handoff_reader.h"

#include <string>

namespace vostel {

bool LoadHandoffBytes(const uint8_t* data, size_t size, wedm::handoff::Form form, CBCodeList& list,
                      bool jumpPause, wedm::Notifier* notifier) {
    list.Clear();
    wedm::handoff::Block block;
    std::string error;
    wedm::handoff::BlockReader reader(data, size);
    if (!reader.Read(form, block, error)) {
        if (notifier)
            notifier->Show(kBadHandoffText, wedm::kMbOk | wedm::kMbIconExclamation);
        return false;
    }
    list.LoadBlock(block, jumpPause);
    return true;
}

}  // namespace vostel
