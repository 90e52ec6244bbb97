#include "Dresk/taper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wedm/profile_values.h"

namespace dresk {
namespace {

constexpr const char16_t* kSection = u"Settings";

double LoadDouble(CProfileHost& profile, const char16_t* entry, double fallback) {
    double stored = 0.0;
    return wedm::ReadProfileDouble(profile, kSection, entry, stored) && std::isfinite(stored)
               ? stored
               : fallback;
}

bool SaveDouble(CProfileHost& profile, const char16_t* entry, double value) {
    uint8_t bytes[sizeof(double)];
    std::memcpy(bytes, &value, sizeof bytes);
    return profile.WriteProfileBinary(kSection, entry, bytes, sizeof bytes) != 0;
}

}  // namespace

std::optional<TaperResult> ComputeTaper(const TaperInputs& in) {
    if (!std::isfinite(in.A) || !std::isfinite(in.H) || !std::isfinite(in.h))
        return std::nullopt;
    const double t = std::tan(in.A * kPi / 180.0);
    return TaperResult{in.H * t, in.h * t};
}

std::string FormatTaperValue(double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%1.3lf", value);
    return text;
}

std::optional<double> ParseTaperValue(std::string_view text) {
    const std::string copy(text);
    double value = 0.0;
    if (std::sscanf(copy.c_str(), "%lf", &value) != 1 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TaperInputs LoadTaperInputs(CProfileHost& profile) {
    const TaperInputs defaults;
    return {LoadDouble(profile, u"Angle", defaults.A), LoadDouble(profile, u"Height", defaults.H),
            LoadDouble(profile, u"Height2", defaults.h)};
}

bool SaveTaperInputs(CProfileHost& profile, const TaperInputs& in) {
    const bool angle = SaveDouble(profile, u"Angle", in.A);
    const bool height = SaveDouble(profile, u"Height", in.H);
    return SaveDouble(profile, u"Height2", in.h) && angle && height;
}

}  // namespace dresk
