#pragma once
// The curve dialogs' values in the host's profile: integers as profile integers, every other
// value as an 8-byte binary holding one double.

#include <cstdint>

class CProfileHost;

namespace wedm {
class ProfileAsRead;
}

namespace curves {

// Replaces value only when exactly 8 bytes come back.
void ReadProfileDouble(CProfileHost* host, const char16_t* section, const char16_t* entry,
                       double& value);
// The same, and a write of the value as it then is goes nowhere.
void ReadProfileDouble(wedm::ProfileAsRead* host, const char16_t* section, const char16_t* entry,
                       double& value);
void WriteProfileDouble(CProfileHost* host, const char16_t* section, const char16_t* entry,
                        double value);

// The stored integer, or value itself when there is none.
void ReadProfileInt(CProfileHost* host, const char16_t* section, const char16_t* entry,
                    int32_t& value);
void WriteProfileInt(CProfileHost* host, const char16_t* section, const char16_t* entry,
                     int32_t value);

}  // namespace curves
