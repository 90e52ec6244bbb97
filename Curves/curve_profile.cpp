#include "Curves/curve_profile.h"

#include <cstring>
#include <memory>

#include "wedm/entity_stream.h"
#include "wedm/profile_host.h"

namespace curves {

void ReadProfileDouble(CProfileHost* host, const char16_t* section, const char16_t* entry,
                       double& value) {
    if (host == nullptr) {
        return;
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    host->GetProfileBinary(section, entry, &data, &size);
    const std::unique_ptr<uint8_t[]> owned(data);
    if (data != nullptr && size == sizeof(double)) {
        value = wedm::GetDoubleLe(data);
    }
}

void WriteProfileDouble(CProfileHost* host, const char16_t* section, const char16_t* entry,
                        double value) {
    if (host == nullptr) {
        return;
    }
    uint8_t bytes[sizeof(double)];
    wedm::PutDoubleLe(bytes, value);
    host->WriteProfileBinary(section, entry, bytes, sizeof bytes);
}

void ReadProfileInt(CProfileHost* host, const char16_t* section, const char16_t* entry,
                    int32_t& value) {
    if (host != nullptr) {
        value = host->GetProfileInt(section, entry, value);
    }
}

void WriteProfileInt(CProfileHost* host, const char16_t* section, const char16_t* entry,
                     int32_t value) {
    if (host != nullptr) {
        host->WriteProfileInt(section, entry, value);
    }
}

}  // namespace curves
