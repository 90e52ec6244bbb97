/*
 * Provides the hidapi-based HidBackend that the pin library falls back to when no other backend is
 * installed. HidapiBackend lists boards by vendor and product id and opens one by path. Each open
 * handle is wrapped in a HidapiDevice, which owns it and checks that the board is still present by
 * testing whether the path still exists. SystemHidBackend hands out a single shared instance.
 */
#include "Zelkor/hidapi_backend.h"

#include <hidapi/hidapi.h>
#include <unistd.h>

namespace zelkor {
namespace {

// The board's feature reports are the 8 bytes the library builds.
constexpr size_t kFeatureReportLength = 8;

class HidapiDevice : public HidDevice {
  public:
    HidapiDevice(hid_device* device, std::string path) : device_(device), path_(std::move(path)) {}
    // The wrapper owns the hidapi handle, so deleting the HidDevice is what closes the board.
    ~HidapiDevice() override { hid_close(device_); }

    // Presence is judged only by the device node still existing, without any HID traffic.
    bool StillPresent() override { return access(path_.c_str(), F_OK) == 0; }
    int SendFeatureReport(const uint8_t* data, size_t length) override {
        return hid_send_feature_report(device_, data, length);
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        return hid_get_feature_report(device_, data, length);
    }
    size_t FeatureReportLength() override { return kFeatureReportLength; }

  private:
    hid_device* device_;
    std::string path_;
};

class HidapiBackend : public HidBackend {
  public:
    // Runs once, because the only instance is the function-local static below.
    HidapiBackend() { hid_init(); }

    std::vector<std::string> MatchingPaths(int limit) override {
        std::vector<std::string> paths;
        hid_device_info* list = hid_enumerate(kVendorId, kProductId);
        // Stops as soon as limit paths are collected, so later boards in the system's order are
        // never seen.
        for (hid_device_info* d = list; d && static_cast<int>(paths.size()) < limit; d = d->next) {
            // Entries without a path are skipped and do not count toward limit.
            if (d->path)
                paths.emplace_back(d->path);
        }
        // The paths were copied into strings, so freeing the enumeration here leaves them valid.
        hid_free_enumeration(list);
        return paths;
    }

    std::unique_ptr<HidDevice> Open(const std::string& path) override {
        hid_device* device = hid_open_path(path.c_str());
        if (!device)
            return nullptr;
        return std::make_unique<HidapiDevice>(device, path);
    }
};

}  // namespace

HidBackend& SystemHidBackend() {
    // Built on first use, which is also when hid_init runs.
    static HidapiBackend backend;
    return backend;
}

}  // namespace zelkor
