#pragma once
// The taper calculator's arithmetic: from the one-sided slope angle of the wire and the two
// machine distances, the offset between the guide wheel centres and the wire's offset at the
// workpiece's bottom face.

#include <optional>
#include <string>
#include <string_view>

#include "wedm/profile_host.h"

namespace dresk {

inline constexpr double kPi = 3.141592653589793;

struct TaperInputs {
    double A = 1.0;    // one-sided slope angle, degrees
    double H = 300.0;  // upper to lower guide wheel centre
    double h = 80.0;   // lower guide wheel centre to the workpiece's bottom face
};

struct TaperResult {
    double D = 0.0;  // offset between the guide wheel centres
    double M = 0.0;  // offset of the wire at the bottom face from the lower guide's vertical
};

enum class TaperInput { kAngle, kHeight, kHeight2 };

// Why an input cannot be computed with, or empty: not a finite number (an unreadable text
// stands as NaN), or a slope of 90 degrees or more either way (the wire would lie flat or
// beyond).
std::u16string RefusedTaperInput(TaperInput which, double value);

// The offsets, or why there are none: the first refused input, or offsets too large for a
// double.
struct TaperOutcome {
    TaperResult result;
    std::u16string why;  // the operator's message; empty when the offsets were computed
};
TaperOutcome ComputeTaper(const TaperInputs& in);

// The dialog's "%1.3lf" form; a value that rounds to zero shows no minus sign.
std::string FormatTaperValue(double value);

// An input as its field shows it: the "%1.3lf" form when that reads back as the same number,
// else the shortest text that does, in plain decimals while they are short (89.9999 stays
// "89.9999"), so that "计算" computes with what stands in the field.
std::string FormatTaperInput(double value);

// The number the whole text holds, blanks around it allowed: a decimal number with an
// optional sign, point and exponent ("inf", "nan" and numbers beyond the double's range read
// as non-finite). Nothing when the text is not wholly such a number ("2,5", "0x10", "12abc").
std::optional<double> ParseTaperValue(std::string_view text);

// Profile section "Settings": "Angle", "Height", "Height2", each an 8-byte binary double.
// A missing value, one of another length or a non-finite one reads as the default; a refused
// input is not written and the stored value stays.
TaperInputs LoadTaperInputs(CProfileHost& profile);
bool SaveTaperInputs(CProfileHost& profile, const TaperInputs& in);
// Writes only the inputs that differ from those loaded, so that a value another run of the
// program stored meanwhile stays unless this run changed it too.
bool SaveChangedTaperInputs(CProfileHost& profile, const TaperInputs& in,
                            const TaperInputs& loaded);

}  // namespace dresk
