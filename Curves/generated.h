#pragma once
// What a generator's confirmation step did.

#include <string_view>

namespace curves {

struct Generated {
    // The curve is in the preview layer and the dialog may close.
    bool built = false;
    // Why nothing was built; empty when the refusal shows no message.
    std::u16string_view message;

    static Generated Built() { return {true, {}}; }
    static Generated Refused(std::u16string_view text) { return {false, text}; }
};

}  // namespace curves
