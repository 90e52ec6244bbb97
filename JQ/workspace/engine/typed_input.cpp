/*
 * Turns what the operator types on the command line into numbers for the running command.
 * SubstituteLastResult puts the last result in place of each "?". TypedInputComplete decides
 * whether the text may be parsed yet. ReadTypedPoint and ReadTypedValue pass the text through
 * EvaluatorText, strip one leading form or prefix character and send each part to Evaluate. After
 * each part they read the shared evalError, then scale the result to millimetres or apply it from
 * the reference point. Both readers return 1 on success and 0 on failure.
 */
#include "JQ/workspace/engine/typed_input.h"

#include <cmath>

#include "JQ/model/geometry.h"
#include "JQ/workspace/engine/evaluator.h"
#include "wedm/number_text.h"

namespace jq {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// Degrees to radians: an angle of 90 times kDegree is pi/2.
constexpr double kDegree = kPi / 180.0;
// Stands in for characters outside ASCII; the evaluator refuses it.
constexpr char kForeign = '\x01';

char16_t Upper(char16_t c) {
    // Only ASCII a to z change, so letters of other scripts pass through as they are.
    return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

}  // namespace

std::u16string SubstituteLastResult(std::u16string_view typed, double lastResult) {
    // The number is formatted once and reused for every "?", so "?+?" with 2.5 becomes
    // "2.500000+2.500000".
    const std::u16string number = wedm::FixedText16(lastResult, 6);
    std::u16string out;
    for (char16_t c : typed) {
        if (c == u'?') {
            out += number;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool TypedInputComplete(std::u16string_view typed, bool pointExpected) {
    if (typed.empty()) {
        return false;
    }
    // The size test comes first, so a text of only "AL" does not count as ALL and falls through to
    // the remaining tests.
    const bool all = typed.size() >= 3 && Upper(typed[0]) == u'A' && Upper(typed[1]) == u'L' &&
                     Upper(typed[2]) == u'L';
    // With a point expected, "12" gives false and "12," or "o" gives true; without one, any
    // non-empty text is complete.
    return all || Upper(typed[0]) == u'O' || !pointExpected ||
           typed.find(u',') != std::u16string_view::npos;
}

std::string EvaluatorText(std::u16string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (char16_t c : typed) {
        // Below 0x80 the upper-cased character fits one byte unchanged; anything wider becomes
        // kForeign rather than a truncated byte the evaluator could misread.
        out.push_back(c < 0x80 ? static_cast<char>(Upper(c)) : kForeign);
    }
    return out;
}

int ReadTypedPoint(std::u16string_view typed, double referenceX, double referenceY, double& x,
                   double& y) {
    // Zeroing first means every failing return leaves the point at 0,0.
    x = y = 0.0;
    std::string text = EvaluatorText(typed);
    if (text.empty()) {
        // Empty text fails without resetting evalError, so that variable keeps whatever an earlier
        // call left in it.
        return 0;
    }
    const char form = text.front();
    if (form == 'O') {
        // The rest of the text is ignored, so "O5" also gives the origin.
        return 1;
    }
    if (form == 'I' || form == '@' || form == '<') {
        text.erase(0, 1);
    }
    // Cleared here so that an error seen below comes from this call only.
    evalError = eval_error::kNone;
    // Only the first comma splits: "1,2,3" sends "2,3" to the evaluator as the second part.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        evalError = eval_error::kMissingPart;
        return 0;
    }
    const std::string_view first = std::string_view(text).substr(0, comma);
    const std::string_view second = std::string_view(text).substr(comma + 1);
    // An empty part is never evaluated, so it cannot set evalError.
    const double a = first.empty() ? 0.0 : Evaluate(first);
    if (evalError != 0) {
        return 0;
    }
    const double b = second.empty() ? 0.0 : Evaluate(second);
    if (evalError != 0) {
        return 0;
    }
    // Offsets and polar parts left out are 0; absolute parts left out keep
    // the reference point's coordinate, already in millimetres.
    if (form == '@') {
        x = referenceX + a;
        y = referenceY + b;
    } else if (form == '<') {
        // From reference (5,5), "<90,10" gives a point near (5,15): the angle a turns and the
        // length b is measured along it.
        x = referenceX + b * std::cos(a * kDegree);
        y = referenceY + b * std::sin(a * kDegree);
    } else {
        const double scale = form == 'I' ? kMillimetresPerInch : 1.0;
        // "I2," from reference (3,4) gives x = 50.8 and y = 4, because the kept reference
        // coordinate is not scaled.
        x = first.empty() ? referenceX : a * scale;
        y = second.empty() ? referenceY : b * scale;
    }
    return 1;
}

int ReadTypedValue(std::u16string_view typed, ValuePrefixes prefixes, double& v,
                   bool& equalsTyped) {
    v = 0.0;
    equalsTyped = false;
    std::string text = EvaluatorText(typed);
    if (text.empty()) {
        return 0;
    }
    bool inches = false;
    bool diameter = false;
    if (text.front() == 'I') {
        inches = true;
        text.erase(0, 1);
    } else if (text.front() == 'D' && prefixes.diameterAllowed) {
        diameter = true;
        text.erase(0, 1);
    } else if (text.front() == '=' && prefixes.equalsAllowed) {
        equalsTyped = true;
        text.erase(0, 1);
    } else if (text.starts_with("//") && prefixes.equalsAllowed) {
        equalsTyped = true;
        text.erase(0, 2);
    }
    v = Evaluate(text);
    if (evalError != 0) {
        return 0;
    }
    if (diameter) {
        // A diameter becomes a radius: "D10" gives 5.
        v *= 0.5;
    }
    if (inches) {
        // "I2" gives 50.8.
        v *= kMillimetresPerInch;
    }
    return 1;
}

}  // namespace jq
