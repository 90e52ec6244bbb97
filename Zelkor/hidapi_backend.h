#pragma once
// The system's HID devices through hidapi (hidraw).

#include "Zelkor/hid_backend.h"

namespace zelkor {

HidBackend& SystemHidBackend();

}  // namespace zelkor
