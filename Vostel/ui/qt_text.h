#pragma once
// UTF-16 texts of the link engine as Qt strings.

#include "platform/qt/qt_text.h"

namespace vostel {

using wedm::Q;

}  // namespace vostel
