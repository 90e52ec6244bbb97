#pragma once
// Reading what the operator types on the command line: the check that a point
// has both parts, typed points in their five forms and typed values with their
// prefixes. Numbers are read and written the same way in every locale.
//
// Points (after upper-casing, the first character picks the form):
//   O        the origin
//   x,y      absolute millimetres; an empty part keeps the reference point's
//   Ix,y     absolute inches; an empty part keeps the reference point's
//   @dx,dy   relative to the reference point; an empty part moves nothing
//   <a,r     polar from the reference point, angle in degrees then length;
//            an empty part is 0
// Each part may be an expression; "?" stands for the last query result.

#include <cstdint>
#include <string>
#include <string_view>

namespace jq {

// Every "?" replaced by the value written with six decimals.
std::u16string SubstituteLastResult(std::u16string_view typed, double lastResult);

// True when the typed text can go to the parser: it begins with ALL (any
// case) or with O, no point is expected, or it has a comma. False when a
// point still lacks its y part (the caller then adds the comma).
bool TypedInputComplete(std::u16string_view typed, bool pointExpected);

// Upper-case ASCII for the evaluator; any other character becomes one the
// evaluator refuses.
std::string EvaluatorText(std::u16string_view typed);

// The point of a non-empty typed text: 1 with x, y set; 0 with evalError set
// (10 without a comma, or the error of either part).
int ReadTypedPoint(std::u16string_view typed, double referenceX, double referenceY, double& x,
                   double& y);

struct ValuePrefixes {
    bool diameterAllowed = false;  // D halves the value
    bool equalsAllowed = false;    // = or // may lead; noted in equalsTyped
};

// The value of a non-empty typed text: 1 with v set; 0 with evalError set.
// An "I" prefix is inches; a prefix that is not allowed reaches the evaluator.
int ReadTypedValue(std::u16string_view typed, ValuePrefixes prefixes, double& v, bool& equalsTyped);

}  // namespace jq
