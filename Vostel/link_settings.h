#pragma once
// The parameters of one controller link, and the background settings the engine reads.

#include <cstdint>
#include <string>

namespace vostel {

enum LinkMode : uint8_t { kAnswerMode = 0, kSynchronousMode = 1, kSerialMode = 2 };
enum HandshakeStandard : uint8_t { kAutop = 0, kCaxa = 1, kTowedm = 2, kJnElec = 3 };

// Field names follow the presets table's columns.
struct LinkSettings {
    std::u16string pause2;  // custom pause command text
    std::u16string stop2;   // custom stop command text
    uint8_t type = kAnswerMode;
    uint8_t zero = 0;      // column "0": skip zero BX and BY values
    uint8_t realTime = 0;  // column "true"
    uint8_t date = 1;      // data level: 1 high-active, 0 low-active (serial: parity choice)
    uint8_t mode = kAutop;
    int32_t pause = 0;
    int32_t stop = 0;
    int32_t fill = 0;
    int32_t count = 0;
    int32_t line = 64;
    int32_t idle = 0;
    int32_t d = 0;
    int32_t cn = 0;
    int32_t an = 0;
    int32_t timeout = 0;
    uint8_t answer = 1;  // handshake level: 1 high-active, 0 low-active
    int32_t width = 0;
    int32_t space = 0;
    int32_t port = 888;  // the parallel or USB port
    // The serial link's device, by its name: the device list changes as adapters come and go.
    std::string comDevice;
};

// Custom command texts keep their first 18 characters.
inline constexpr size_t kCustomCommandLength = 18;

// Background settings (registry section "Setting") with their start values.
struct LinkParameters {
    std::u16string mutip = u"B%d B0 B0 GX L1";
    bool jumpPause = false;
    int pauseInItem = 1;
    bool autoPort = true;
    bool endExit = false;
    bool disablePicture = false;
    bool minimize = false;
    int waitTime = 8;
};

}  // namespace vostel
