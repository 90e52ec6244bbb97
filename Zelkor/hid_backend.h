#pragma once
// The HID layer under the pin library: hidapi on the system, a simulated board in tests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define ZELKOR_EXPORT __attribute__((visibility("default")))

namespace zelkor {

inline constexpr uint16_t kVendorId = 0x09FB;
inline constexpr uint16_t kProductId = 0xFD01;
inline constexpr int kMaxInterfaces = 256;

class HidDevice {
  public:
    virtual ~HidDevice() = default;
    // False once the board has been unplugged.
    virtual bool StillPresent() = 0;
    // Feature reports begin with the report id; both return the bytes moved or -1.
    virtual int SendFeatureReport(const uint8_t* data, size_t length) = 0;
    virtual int GetFeatureReport(uint8_t* data, size_t length) = 0;
    // Length of a feature report with its id byte.
    virtual size_t FeatureReportLength() = 0;
};

class HidBackend {
  public:
    virtual ~HidBackend() = default;
    // Paths of the present boards, in the system's order, at most limit of them.
    virtual std::vector<std::string> MatchingPaths(int limit) = 0;
    virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
};

// Makes the library use backend (not owned) from now on; null goes back to hidapi.
ZELKOR_EXPORT void UseHidBackend(HidBackend* backend);

}  // namespace zelkor
