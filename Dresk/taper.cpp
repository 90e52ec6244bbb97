#include "Dresk/taper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wedm/number_text.h"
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
    if (!std::isfinite(value))
        return true;  // the stored value stays
    uint8_t bytes[sizeof(double)];
    std::memcpy(bytes, &value, sizeof bytes);
    return profile.WriteProfileBinary(kSection, entry, bytes, sizeof bytes) != 0;
}

}  // namespace

TaperOutcome ComputeTaper(const TaperInputs& in) {
    if (!std::isfinite(in.A))
        return {{}, u"单边斜度A不是有效的数值，无法计算。"};
    if (!std::isfinite(in.H))
        return {{}, u"上下导轮中心距H不是有效的数值，无法计算。"};
    if (!std::isfinite(in.h))
        return {{}, u"下导轮中心到工件底面距离h不是有效的数值，无法计算。"};
    if (std::abs(in.A) >= 90.0)
        return {{},
                u"单边斜度A的绝对值必须小于90度：斜度达到90度时钼丝成水平，"
                u"导轮偏移量为无穷大，无法计算。"};
    const double t = std::tan(in.A * kPi / 180.0);
    const TaperResult result{in.H * t, in.h * t};
    if (!std::isfinite(result.D) || !std::isfinite(result.M))
        return {{}, u"计算结果超出数值范围，请检查输入的数值。"};
    return {result, {}};
}

std::string FormatTaperValue(double value) {
    return wedm::NumberText("%1.3lf", value);
}

std::optional<double> ParseTaperValue(std::string_view text) {
    const std::string copy(text);
    double value = 0.0;
    if (std::sscanf(copy.c_str(), "%lf", &value) != 1)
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
