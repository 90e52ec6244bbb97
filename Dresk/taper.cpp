/*
 * Validates, computes, formats, parses and stores the taper calculator's three inputs.
 * ComputeTaper and SaveDouble both go through RefusedTaperInput, so an input the dialog refuses to
 * compute with is never written either. The offsets are H·tan A and h·tan A, with A in degrees.
 * FormatTaperInput and ParseTaperValue form a round trip, so a stored input shows as a text that
 * parses back to the same double. Each input is kept in the profile's "Settings" section as the
 * eight bytes of its double.
 */
#include "Dresk/taper.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "wedm/number_text.h"
#include "wedm/profile_values.h"
#include "wedm/real_text.h"

namespace dresk {
namespace {

constexpr const char16_t* kSection = u"Settings";

struct InputName {
    const char16_t* entry;    // in the profile
    const char16_t* invalid;  // the message for a value that is not a finite number
};

// The default case is kHeight2, the only enumerator not named above.
InputName NameOf(TaperInput which) {
    switch (which) {
        case TaperInput::kAngle:
            return {u"Angle", u"单边斜度A不是有效的数值，无法计算。"};
        case TaperInput::kHeight:
            return {u"Height", u"上下导轮中心距H不是有效的数值，无法计算。"};
        default:
            return {u"Height2", u"下导轮中心到工件底面距离h不是有效的数值，无法计算。"};
    }
}

double LoadDouble(CProfileHost& profile, const char16_t* entry, double fallback) {
    double stored = 0.0;
    // A missing entry, a failed read or a non-finite stored value all give the fallback.
    return wedm::ReadProfileDouble(profile, kSection, entry, stored) && std::isfinite(stored)
               ? stored
               : fallback;
}

bool SaveDouble(CProfileHost& profile, TaperInput which, double value) {
    // A refused value counts as success: nothing is written and the earlier stored value is kept.
    if (!RefusedTaperInput(which, value).empty())
        return true;  // the stored value stays
    uint8_t bytes[sizeof(double)];
    // The double's own bytes in host order make up the stored entry.
    std::memcpy(bytes, &value, sizeof bytes);
    return profile.WriteProfileBinary(kSection, NameOf(which).entry, bytes, sizeof bytes) != 0;
}

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Only spaces and tabs are trimmed; " 200 " gives first 1 and last 3, so "200".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::u16string RefusedTaperInput(TaperInput which, double value) {
    if (!std::isfinite(value))
        return NameOf(which).invalid;
    // 89.9999 passes; 90, -90, 135 and 720 are refused even where the tangent itself would be
    // finite.
    if (which == TaperInput::kAngle && std::abs(value) >= 90.0)
        return u"单边斜度A的绝对值必须小于90度：斜度达到90度时钼丝成水平，"
               u"导轮偏移量为无穷大，无法计算。";
    return {};
}

TaperOutcome ComputeTaper(const TaperInputs& in) {
    // Checked in the order A, H, h; only the first refusal is reported.
    for (const auto& [which, value] :
         {std::pair{TaperInput::kAngle, in.A}, std::pair{TaperInput::kHeight, in.H},
          std::pair{TaperInput::kHeight2, in.h}}) {
        std::u16string why = RefusedTaperInput(which, value);
        if (!why.empty())
            return {{}, std::move(why)};
    }
    // Degrees to radians: A = 1 gives t ≈ 0.017455, so H = 300 gives D ≈ 5.237 and h = 80 gives M
    // ≈ 1.396.
    const double t = std::tan(in.A * kPi / 180.0);
    const TaperResult result{in.H * t, in.h * t};
    // Inputs that are each finite can still overflow, e.g. H = 1e308 with A = 89 makes D infinite.
    if (!std::isfinite(result.D) || !std::isfinite(result.M))
        return {{}, u"计算结果超出数值范围，请检查输入的数值。"};
    return {result, {}};
}

std::string FormatTaperValue(double value) {
    return wedm::NumberText("%1.3lf", value);
}

std::string FormatTaperInput(double value) {
    std::string text = FormatTaperValue(value);
    // The three-decimal form is kept when it reads back exactly: 2.5 shows as "2.500".
    if (ParseTaperValue(text) == value)
        return text;
    // Plain decimals while they stay short, else the exponent form.
    char shortest[64];
    std::to_chars_result written =
        std::to_chars(shortest, shortest + 24, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        written = std::to_chars(shortest, shortest + sizeof shortest, value);
    // If neither conversion fits, the three-decimal text is returned after all.
    return written.ec == std::errc() ? std::string(shortest, written.ptr) : text;
}

std::optional<double> ParseTaperValue(std::string_view text) {
    const std::string_view number = TrimBlanks(text);
    double value = 0.0;
    // ReadReal's count must cover the whole trimmed text, so "12abc" and "8 0" give nothing.
    if (number.empty() || wedm::ReadReal(number, value) != number.size())
        return std::nullopt;
    return value;
}

TaperInputs LoadTaperInputs(CProfileHost& profile) {
    const TaperInputs defaults;
    // Each input falls back separately to its own TaperInputs default.
    return {LoadDouble(profile, NameOf(TaperInput::kAngle).entry, defaults.A),
            LoadDouble(profile, NameOf(TaperInput::kHeight).entry, defaults.H),
            LoadDouble(profile, NameOf(TaperInput::kHeight2).entry, defaults.h)};
}

bool SaveTaperInputs(CProfileHost& profile, const TaperInputs& in) {
    const bool angle = SaveDouble(profile, TaperInput::kAngle, in.A);
    const bool height = SaveDouble(profile, TaperInput::kHeight, in.H);
    // All three writes are made before the results are combined, so one failure does not skip the
    // others.
    return SaveDouble(profile, TaperInput::kHeight2, in.h) && angle && height;
}

bool SaveChangedTaperInputs(CProfileHost& profile, const TaperInputs& in,
                            const TaperInputs& loaded) {
    bool saved = true;
    const auto save = [&](TaperInput which, double value, double was) {
        // Compared exactly: typing back the loaded value writes nothing, while a NaN always
        // differs and goes to SaveDouble, which refuses it.
        if (value != was) {
            // SaveDouble is called before saved is tested, so an earlier failure does not skip
            // this write.
            saved = SaveDouble(profile, which, value) && saved;
        }
    };
    save(TaperInput::kAngle, in.A, loaded.A);
    save(TaperInput::kHeight, in.H, loaded.H);
    save(TaperInput::kHeight2, in.h, loaded.h);
    return saved;
}

}  // namespace dresk
