/*
 * Reads and writes dialog values in the host profile, each doing nothing when the host is null, so
 * a value keeps what it held. Doubles go through the wedm helpers, integers through the host's own
 * calls.
 */
#include "Curves/curve_profile.h"

#include <cstring>
#include <memory>

#include "wedm/entity_stream.h"
#include "wedm/profile_as_read.h"
#include "wedm/profile_host.h"
#include "wedm/profile_values.h"

namespace curves {

void ReadProfileDouble(CProfileHost* host, const char16_t* section, const char16_t* entry,
                       double& value) {
    if (host == nullptr) {
        return;
    }
    wedm::ReadProfileDouble(*host, section, entry, value);
}

void ReadProfileDouble(wedm::ProfileAsRead* host, const char16_t* section, const char16_t* entry,
                       double& value) {
    if (host != nullptr) {
        host->ReadDouble(section, entry, value);
    }
}

void WriteProfileDouble(CProfileHost* host, const char16_t* section, const char16_t* entry,
                        double value) {
    if (host == nullptr) {
        return;
    }
    wedm::WriteProfileDouble(*host, section, entry, value);
}

void ReadProfileInt(CProfileHost* host, const char16_t* section, const char16_t* entry,
                    int32_t& value) {
    if (host != nullptr) {
        // The current value is the default, so a missing entry leaves it unchanged.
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
