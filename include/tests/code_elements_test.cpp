// 3B/4B code read back as a drawing, as the open and the preview both read it.

#include "wedm/code_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "include/testing/recording_sink.h"

namespace {

using wedm::code3b::Holds;
using wedm::code3b::Pen;
using wedm::code3b::ReadCodeLine;
using wedm::code3b::ReadCodeText;
using wedm::code3b::ReadHeaderMeasures;
using wedm::code3b::Record;
using wedm::code3b::SegmentFrom3B;
using wedm::testing::Given;
using wedm::testing::RecordingSink;

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2;
constexpr double kTwoPi = 2 * kPi;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The table of forms: every line of code text, what it holds and the record with its 4B value
// and marks.
TEST(CodeElements, WhatEachLineHolds) {
    const Record line{1000, 0, 1000, 'X', 'L', '1'};
    const Record written{0, 0, 20100, 'Y', 'L', '2', 20099, 5};
    const auto with = [](Record r, auto change) {
        change(r);
        return r;
    };
    const Record stepPause = with(Record{}, [](Record& r) { r.stepPause = true; });
    const struct {
        std::u16string_view line;
        Holds holds;
        Record expected;
    } cases[] = {
        // Records, spelled as other programs spell them too.
        {u"B10000B0B10000GXL1", Holds::kSegment, {10000, 0, 10000, 'X', 'L', '1'}},
        {u"N    4: B       5000 B          0 B      10000    GY   NR1 ;   0.000,   5.000",
         Holds::kSegment,
         {5000, 0, 10000, 'Y', 'N', '1'}},
        // An arc's R may be left blank: "N 2" is NR2. Another letter there is no arc: a line's
        // kind behind a stray N is not read as one.
        {u"B0B10000B10000GYN 2", Holds::kSegment, {0, 10000, 10000, 'Y', 'N', '2'}},
        {u"B0B10000B10000GY SR3", Holds::kSegment, {0, 10000, 10000, 'Y', 'S', '3'}},
        {u"B0B10000B10000GY SW3", Holds::kDamaged, {}},
        {u"B0B10000B10000GY    NL2", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000   GX L1", Holds::kSegment, line},
        {u"B+1000B0B1000GXL1", Holds::kSegment, line},
        // Line numbers of every form a format makes, and the writer's blank prefixes.
        {u"N    1: B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"0001 B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"1: B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"n  1: B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"[12] B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"1     | B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"No.    1 B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"N 12 : B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"+5 B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"N0001B1000B0B1000GXL1", Holds::kSegment, line},
        {u"           B1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"\tB1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"\uFEFFB1000 B0 B1000 GX L1", Holds::kSegment, line},
        {u"\uFEFFN    1: B1000 B0 B1000 GX L1", Holds::kSegment, line},
        // A CR left inside a line is a blank.
        {u"N    1: B       0\r B       0 B   20100 B   20099  GY DD  L2", Holds::kSegment, written},
        // 4B values and their direction: D or DD after a fourth field, and only there.
        {u"N    1: L3     250 B    1000 B       0 B    1000    GX   L1 ", Holds::kSegment,
         with(line, [](Record& r) { r.fourB = -250, r.fourBForm = 4; })},
        {u"L4 7 B1000 B0 B1000 GX L1", Holds::kSegment,
         with(line, [](Record& r) { r.fourB = 7, r.fourBForm = 4; })},
        {u"B    1000 B       0 B    1000 B     250  GX DD  L1 ", Holds::kSegment,
         with(line, [](Record& r) { r.fourB = 250, r.fourBForm = 5; })},
        {u"B    1000 B       0 B    1000 B     250  GX D   L1 ", Holds::kSegment,
         with(line, [](Record& r) { r.fourB = -250, r.fourBForm = 5; })},
        {u"B       0 B       0 B   20100 B   20099  GY DD  L2", Holds::kSegment, written},
        // A D before the kind of a record of three fields, as other programs write it, where
        // nothing stands before the first B: a D4B line that lost its first B still has
        // something there.
        {u"B1000B0B1000GX D L1", Holds::kSegment, line},
        {u"B1000B0B1000GX DD L1", Holds::kDamaged, {}},
        {u"B10000B0B10000GYDNR1", Holds::kSegment, {10000, 0, 10000, 'Y', 'N', '1'}},
        {u" B1000B0B1000GX D L1", Holds::kDamaged, {}},
        {u"N    1: B1000B0B1000GX D L1", Holds::kDamaged, {}},
        {u"    1000 B       0 B    1000 B     250  GX D   L1", Holds::kDamaged, {}},
        {u"L3 250 B1000 B0 B1000 GX D L1", Holds::kDamaged, {}},
        // Three marks are none.
        {u"B0B0B20100B20099GYDDDL2", Holds::kDamaged, {}},
        {u"B1000B0B1000GX DDD L1", Holds::kDamaged, {}},
        {u"X       0 B       0 B   20100 B   20099  GY DD  L2", Holds::kDamaged, {}},
        {u"B10000B0B10000B5GXL1", Holds::kDamaged, {}},
        {u"B10000B0B10000B GX DD L1", Holds::kDamaged, {}},
        {u"B10000B0B10000B5x GX DD L1", Holds::kDamaged, {}},
        {u"B10000B0B10000B5B6GX DD L1", Holds::kDamaged, {}},
        {u"B1000 B0 B1000 GX DDD L1", Holds::kDamaged, {}},
        {u"L3 250 B1000 B0 B1000 B5 GX DD L1", Holds::kDamaged, {}},
        {u"L5 250 B1000 B0 B1000 GX L1", Holds::kDamaged, {}},
        {u"L3", Holds::kDamaged, {}},
        {u"L3 250 GX L1", Holds::kDamaged, {}},
        // The counts are unsigned.
        {u"B-1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"B    1000 B       0 B   -1000 GX L1", Holds::kDamaged, {}},
        {u"B1000 B0 B1000 B-5 GX D L1", Holds::kDamaged, {}},
        {u"L3 -250 B1000 B0 B1000 GX L1", Holds::kDamaged, {}},
        {u"B1000 B0 B1000 B-2147483648 GX D L1", Holds::kDamaged, {}},
        {u"B99999999999B0B1000GXL1", Holds::kDamaged, {}},
        // Between the numbers and G only blanks: a stray character is never passed over to
        // read the digits before it.
        {u"B10000B0B100x0GXL3", Holds::kDamaged, {}},
        {u"B0B1O000B10000GYL2", Holds::kDamaged, {}},
        {u"B10000B0x1B10000GXL1", Holds::kDamaged, {}},
        {u"B10000B0B10000xGXL1", Holds::kDamaged, {}},
        {u"B10000B0B10000 KEEP GXL1", Holds::kDamaged, {}},
        {u"B10000B0B10000 ;GXL1", Holds::kDamaged, {}},
        {u"B B B 2000 GY L2", Holds::kDamaged, {}},
        {u"B1000B0GXL1", Holds::kDamaged, {}},
        {u"B1000B0B1000GZL1", Holds::kDamaged, {}},
        {u"B1000B0B1000GXL5", Holds::kDamaged, {}},
        {u"B0B10000B10000GYQ2", Holds::kDamaged, {}},
        {u"B1000B0B1000GYNR", Holds::kDamaged, {}},
        // After the kind only blanks, the lead mark and a comment; the writer puts the mark of a
        // value cut on the other side behind its position note.
        {u"B1000B0B1000GXL1  /J ;  1.000,  0.000", Holds::kSegment,
         with(line, [](Record& r) { r.lead = true; })},
        {u"N    3: B 1000 B 0 B 1000 GX L1   /J ;   1.000,   0.000", Holds::kSegment,
         with(line, [](Record& r) { r.lead = true; })},
        {u"N    3: B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000  /-", Holds::kSegment,
         with(line, [](Record& r) { r.reversed = true; })},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000 R:   1.000  /-", Holds::kSegment,
         with(line, [](Record& r) { r.reversed = true; })},
        {u"B 1000 B 0 B 1000 GX L1 ; \u6CE8\u91CA Round=0.25,Offset=0.13", Holds::kSegment, line},
        {u"B 1000 B 0 B 1000 GX L1 ; \u6CE8\u91CA /-", Holds::kSegment,
         with(line, [](Record& r) { r.reversed = true; })},
        // After the writer's note only blanks and its mark: the next line run on, a mark with no
        // blank before it, any other text.
        {u"N    3: B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000N    4: B 1000 B 0 B 1000 GX L1",
         Holds::kDamaged,
         {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000 B 1000 B 0 B 1000 GX L1",
         Holds::kDamaged,
         {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000\rN 4: D", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000  x", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000/-", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000 x /-", Holds::kDamaged, {}},
        // A comment of another hand: its mark needs a blank before it; another mark there, or the
        // pause note, belongs to another line.
        {u"B 1000 B 0 B 1000 GX L1 ;note/-", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 ; \u6CE8\u91CA /S", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 ; \u6CE8\u91CA /J", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 ; a /- b /-", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 ; "
         u"\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C",
         Holds::kDamaged,
         {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000   -", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000  x-", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000  /", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000  /J", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 /-  ;   1.000,   0.000", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 /S", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 /X", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 J", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1;  /J ;   1.000,   0.000", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1   ;J ;   1.000,   0.000", Holds::kDamaged, {}},
        {u"B 1000 B 0 B 1000 GX L1 ; \u6CE8\u91CA ;   1.000,   0.000", Holds::kDamaged, {}},
        {u"B1000B0B1000GXL1B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"B1000B0B1000GXL1 B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"B1000B0B1000GYNR12", Holds::kDamaged, {}},
        // The words of a line number hold no digits: a stray character does not make a field's
        // number the line's.
        {u"0002 X          0 B          0 B      20100    GY   L2", Holds::kDamaged, {}},
        {u"0002            0 B          0 B      20100    GY   L2", Holds::kDamaged, {}},
        {u" 4     120 B    3000 B    4000 B    4000    GY   L2", Holds::kDamaged, {}},
        {u"X    3000 B    4000 B    4000 B     120  GY DD  L2", Holds::kDamaged, {}},
        {u"X B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"Line 3: B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"\u6CE8\u91CA B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"N1 N2 N3 B1000B0B1000GXL1", Holds::kDamaged, {}},
        // A UTF-8 mark read as ANSI: its last byte and the B behind it make one character.
        {u"\u9A9E\u7A42       0 B       0 B   20100 B   20099  GY DD  L2", Holds::kDamaged, {}},
        // Records in small letters are no records.
        {u"b1000b0b1000gxl1", Holds::kDamaged, {}},
        {u"n    1: b 1000 b 0 b 1000 gx l1", Holds::kDamaged, {}},
        {u"B1000B0B1000GXl1", Holds::kDamaged, {}},
        {u"B1000B0B1000gXL1", Holds::kDamaged, {}},
        // Pauses, a step pause, the end line.
        {u"D", Holds::kPause, {}},
        {u"N    2: D      ////\u672C\u6761\u6682\u505C", Holds::kPause, {}},
        {u"D//\u672C\u6761\u6682\u505C", Holds::kPause, {}},
        {u"D /S", Holds::kPause, stepPause},
        {u"        D      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C  /S",
         Holds::kPause, stepPause},
        {u"D // \u6CE8\u91CA /S", Holds::kPause, stepPause},
        {u"DD // \u5168\u90E8\u7A0B\u5E8F\u7ED3\u675F", Holds::kEnd, {}},
        {u"DD", Holds::kEnd, {}},
        {u"DD//", Holds::kEnd, {}},
        // A pause or end line of no form: told, not passed over or read as the other.
        {u"N    1D B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"D    2: B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"0012 D       0 B       0 B   20100 B   20099  GY DD  L2", Holds::kDamaged, {}},
        {u"Do B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"D      x///\u672C\u6761\u6682\u505C", Holds::kDamaged, {}},
        {u"        D      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C   S",
         Holds::kDamaged,
         {}},
        {u"D  // \u5168\u90E8\u7A0B\u5E8F\u7ED3\u675F", Holds::kDamaged, {}},
        {u"D      /S//\u672C\u6761\u6682\u505C", Holds::kDamaged, {}},
        // Nothing follows the pause's note but its mark: not the next line, not a second pause.
        {u"N   15: D      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5CN   16: B1000B0B1000GXL1",
         Holds::kDamaged,
         {}},
        {u"D      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5CD      "
         u"////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C  /S",
         Holds::kDamaged,
         {}},
        {u"D      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5Cx  /S",
         Holds::kDamaged,
         {}},
        {u"D      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C/S",
         Holds::kDamaged,
         {}},
        {u"D      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C  /-",
         Holds::kDamaged,
         {}},
        {u"D // \u6CE8\u91CA /-", Holds::kDamaged, {}},
        {u"D      //// /S\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C",
         Holds::kDamaged,
         {}},
        {u"DD // \u5168\u90E8\u7A0B\u5E8F\u7ED3\u675F /S", Holds::kDamaged, {}},
        // What is left of a pause is told: its note, its mark or its line number without it, a
        // D run into a letter or into the end line.
        {u"N    4:       ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C",
         Holds::kDamaged,
         {}},
        {u"0004 X      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C",
         Holds::kDamaged,
         {}},
        {u"N    4:DD      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C",
         Holds::kDamaged,
         {}},
        {u"////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C",
         Holds::kDamaged,
         {}},
        {u"\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C  /S",
         Holds::kDamaged,
         {}},
        {u"  /S", Holds::kDamaged, {}},
        {u"/J ;   5.000,   0.000", Holds::kDamaged, {}},
        {u"  /-", Holds::kDamaged, {}},
        {u"N    4:", Holds::kDamaged, {}},
        {u"0004 ", Holds::kDamaged, {}},
        {u"[12]", Holds::kDamaged, {}},
        {u"\u6CE8\u91CA 1000", Holds::kDamaged, {}},
        {u"Speed 5", Holds::kDamaged, {}},
        {u"XD", Holds::kDamaged, {}},
        {u"BD", Holds::kDamaged, {}},
        {u"Do", Holds::kDamaged, {}},
        {u"0004 DX", Holds::kDamaged, {}},
        {u"DDD // \u5168\u90E8\u7A0B\u5E8F\u7ED3\u675F", Holds::kDamaged, {}},
        // A pause, a record or the end line commented out holds nothing, marks and all.
        {u";        D      ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C  /S",
         Holds::kNothing,
         {}},
        {u"//D /S", Holds::kNothing, {}},
        {u"; N    3: B 1000 B 0 B 1000 GX L1  ;   1.000,   0.000  /-", Holds::kNothing, {}},
        {u";DD // \u5168\u90E8\u7A0B\u5E8F\u7ED3\u675F", Holds::kNothing, {}},
        {u"; \u6CE8\u91CA /-", Holds::kDamaged, {}},
        {u"DD     ////\u672C\u6761\u6682\u505C\uFF0C\u8BF7\u5728\u6B64\u6267\u884C\u5B8C"
         u"\u5FC5\u8981\u7684\u8F85\u52A9\u64CD\u4F5C",
         Holds::kDamaged,
         {}},
        {u"d", Holds::kDamaged, {}},
        {u"dd // \u5168\u90E8\u7A0B\u5E8F\u7ED3\u675F", Holds::kDamaged, {}},
        // The writer's header block and head line, whatever its path holds; a line that begins
        // as one of them and is not holds no record passed over as the header.
        {u"***************************************************", Holds::kNothing, {}},
        {u"JQ_Full  /home/Dora/B12 L3/LD 12.3b", Holds::kNothing, {}},
        {u"Round=0.25,Offset=-0.13;Size=10.00\u00D710.00;EffLen=40.00", Holds::kNothing, {}},
        {u"Start Point  =      0.000,      0.000  ;", Holds::kNothing, {}},
        {u"Round=0 B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"Round=0.25,Offset=0.13;Size=10.00\u00D710.00;EffLen=40.00 B1000B0B1000GXL1",
         Holds::kDamaged,
         {}},
        {u"JQ_FullB1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"**** B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"Start Point  =      0.000,      0.000  ; B1000B0B1000GXL1", Holds::kDamaged, {}},
        {u"Round=0.25,Offset=0.1x;Size=10.00\u00D710.00;EffLen=40.00", Holds::kNothing, {}},
        // Comments, a record commented out among them, and lines with no piece of code.
        {u"; B1000B0B1000GXL1", Holds::kNothing, {}},
        {u"  // B1000B0B1000GXL1", Holds::kNothing, {}},
        {u"; 1 B       0 B       0 B   20100 B   20099  GY DD  L2", Holds::kNothing, {}},
        {u"\u6CE8\u91CA \u957F 1000", Holds::kNothing, {}},
        {u"\u6CE8\u91CA B1000", Holds::kDamaged, {}},
        {u"Done", Holds::kNothing, {}},
        {u"Feed speed 5", Holds::kNothing, {}},
        {u"A", Holds::kNothing, {}},
        {u"   ", Holds::kNothing, {}},
        {u"", Holds::kNothing, {}},
        // A line of no form with a piece of code in it, in either case.
        {u"x GY", Holds::kDamaged, {}},
        {u"L2", Holds::kDamaged, {}},
        {u"SR4", Holds::kDamaged, {}},
        {u"nr1", Holds::kDamaged, {}},
        {u"b 12", Holds::kDamaged, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        Record r;
        ASSERT_EQ(ReadCodeLine(c.line, r), c.holds);
        if (c.holds != Holds::kDamaged) {
            EXPECT_EQ(r, c.expected);
        }
    }
}

TEST(CodeElements, HeaderMeasures) {
    double round = 1.0;
    double offset = 2.0;
    EXPECT_FALSE(ReadHeaderMeasures(u"N    1: B1000 B0 B1000 GX L1", round, offset));
    // Only the writer's size line: not a record's comment, not a line that begins like it.
    EXPECT_FALSE(ReadHeaderMeasures(u"B1000B0B1000GXL1 ;Round=0.5,Offset=0.5", round, offset));
    EXPECT_FALSE(ReadHeaderMeasures(u"Round=0.5,Offset=0.5", round, offset));
    EXPECT_EQ(round, 1.0);
    EXPECT_EQ(offset, 2.0);
    EXPECT_TRUE(
        ReadHeaderMeasures(u"Round=0.25,Offset=-0.13;Size=1.00\u00D72.00;EffLen=4", round, offset));
    EXPECT_EQ(round, 0.25);
    EXPECT_EQ(offset, -0.13);
}

TEST(CodeElements, LineRecordsMoveThePen) {
    const struct {
        std::int32_t bx, by, j;
        char count, quadrant;
        double dx, dy;
    } cases[] = {
        {3, 4, 3000, 'X', '3', -3, -4},  // slope 4/3 scaled to the count
        {3000, 4000, 3000, 'X', '2', -3, 4},
        {10000, 0, 10000, 'X', '1', 10, 0},
        {0, 5000, 5000, 'Y', '2', 0, 5},
        {2000, 1000, 1000, 'Y', '1', 2, 1},  // count along y
        // Axis-parallel lines written without their B values: the count is the move.
        {0, 0, 5000, 'Y', '4', 0, -5},
        {0, 0, 40200, 'X', '3', -40.2, 0},
        // Too short to be drawn: the sink refuses it, the pen still moves.
        {1, 1, 1, 'X', '1', 0.001, 0.001},
        {1500, 2500, 0, 'Z', '4', 1.5, -2.5},  // another letter: the B values are the move
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bx << " " << c.by << " " << c.j << c.count);
        Pen pen{1.0, 2.0};
        RecordingSink sink;
        SegmentFrom3B(pen, {c.bx, c.by, c.j, c.count, 'L', c.quadrant}, sink);
        EXPECT_NEAR(pen.x, 1.0 + c.dx, 1e-12);
        EXPECT_NEAR(pen.y, 2.0 + c.dy, 1e-12);
        EXPECT_EQ(sink.Count(Given::kLeftOut), 0u);
        ASSERT_EQ(sink.given.size(), 1u);
        EXPECT_EQ(sink.given[0].kind, Given::kLine);
        EXPECT_EQ(sink.given[0].v[0], 1.0);
        EXPECT_EQ(sink.given[0].v[1], 2.0);
        EXPECT_EQ(sink.given[0].v[2], pen.x);
        EXPECT_EQ(sink.given[0].v[3], pen.y);
    }
}

TEST(CodeElements, RefusedLineRecordsAreLeftOutAndLeaveThePenAlone) {
    const struct {
        std::int32_t bx, by, j;
        char count, quadrant;
    } cases[] = {
        {0, 5, 100, 'X', '1'},      // no run along the count axis
        {5, 0, 100, 'Y', '1'},      //
        {-1, 0, 100, 'X', '1'},     // negative counts
        {1, 0, -100, 'X', '1'},     //
        {1, kMax, kMax, 'X', '1'},  // the other side would overflow
        {100, 0, 100, 'X', '5'},    // no such quadrant
        {100, 0, 100, 'X', '0'},    //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bx << " " << c.by << " " << c.j << c.quadrant);
        Pen pen{1.0, 2.0};
        RecordingSink sink;
        SegmentFrom3B(pen, {c.bx, c.by, c.j, c.count, 'L', c.quadrant}, sink);
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"-"});
        EXPECT_EQ(pen.x, 1.0);
        EXPECT_EQ(pen.y, 2.0);
    }
}

TEST(CodeElements, ArcRecordsRebuildTheArc) {
    const struct {
        const char* what;
        std::int32_t bx, by, j;
        char count, direction, quadrant;
        // Arcs given, the centre relative to the start, the angles of the last arc, the move.
        std::size_t arcs;
        double cx, cy, a1, a2, dx, dy;
    } cases[] = {
        {"half circle NR1", 5000, 0, 10000, 'Y', 'N', '1', 1, -5, 0, 0, kPi, -10, 0},
        {"quarter NR1 by x", 5000, 0, 5000, 'X', 'N', '1', 1, -5, 0, 0, kHalfPi, -5, 5},
        {"quarter NR1 by y", 10000, 0, 10000, 'Y', 'N', '1', 1, -10, 0, 0, kHalfPi, -10, 10},
        {"full turn in halves", 5000, 0, 20000, 'Y', 'N', '1', 2, -5, 0, kPi, kTwoPi, 0, 0},
        {"clockwise quarter SR1 by x", 0, 5000, 5000, 'X', 'S', '1', 1, 0, -5, 0, kHalfPi, 5, -5},
        {"clockwise quarter SR1 by y, stored from its end", 10000, 0, 10000, 'Y', 'S', '1', 1, -10,
         0, 1.5 * kPi, kTwoPi, -10, -10},
        {"clockwise half SR2", 5000, 0, 10000, 'Y', 'S', '2', 1, 5, 0, 0, kPi, 10, 0},
        {"start on +x taken as NR4", 5000, 0, 5000, 'Y', 'N', '4', 1, -5, 0, 0, kHalfPi, -5, 5},
        {"three quadrants NR3", 0, 5000, 15000, 'X', 'N', '3', 1, 0, 5, 3 * kHalfPi, 3 * kPi, -5,
         5},
        {"three quadrants NR4", 0, 5000, 15000, 'X', 'N', '4', 1, 0, 5, 3 * kHalfPi, 3 * kPi, -5,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pen pen{10.0, 20.0};
        RecordingSink sink;
        SegmentFrom3B(pen, {c.bx, c.by, c.j, c.count, c.direction, c.quadrant}, sink);
        EXPECT_EQ(sink.Count(Given::kLeftOut), 0u);
        ASSERT_EQ(sink.given.size(), c.arcs);
        const Given& arc = sink.given.back();
        EXPECT_EQ(arc.kind, Given::kArc);
        EXPECT_NEAR(arc.v[0], 10.0 + c.cx, 1e-12);
        EXPECT_NEAR(arc.v[1], 20.0 + c.cy, 1e-12);
        EXPECT_NEAR(arc.v[2], std::hypot(c.bx, c.by) / 1000.0, 1e-12);
        EXPECT_NEAR(arc.v[3], c.a1, 1e-9);
        EXPECT_NEAR(arc.v[4], c.a2, 1e-9);
        EXPECT_NEAR(pen.x, 10.0 + c.dx, 1e-12);
        EXPECT_NEAR(pen.y, 20.0 + c.dy, 1e-12);
    }
}

TEST(CodeElements, ACountOfZeroIsNoSweep) {
    // The rounded end would lie a micrometre behind the start; it must not become a nearly full
    // circle. An arc of count 0 turns nowhere and is told.
    Pen pen;
    RecordingSink sink;
    SegmentFrom3B(pen, {3001, 4000, 0, 'Y', 'N', '1'}, sink);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"-"});
}

TEST(CodeElements, RefusedArcRecordsAreLeftOutAndLeaveThePenAlone) {
    const struct {
        const char* what;
        std::int32_t bx, by, j;
        char direction, quadrant;
    } cases[] = {
        {"zero radius", 0, 0, 100, 'N', '1'},    {"beyond one turn", 5000, 0, 20001, 'N', '1'},
        {"huge count", 1, 0, kMax, 'S', '1'},    {"negative", -5000, 0, 100, 'N', '1'},
        {"no quadrant", 5000, 0, 100, 'N', '0'}, {"no direction", 5000, 0, 100, 'R', '1'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pen pen{1.0, 2.0};
        RecordingSink sink;
        SegmentFrom3B(pen, {c.bx, c.by, c.j, 'X', c.direction, c.quadrant}, sink);
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"-"});
        EXPECT_EQ(pen.x, 1.0);
        EXPECT_EQ(pen.y, 2.0);
    }
}

TEST(CodeElements, LargestValuesStayFinite) {
    Pen pen;
    RecordingSink sink;
    SegmentFrom3B(pen, {kMax, kMax, kMax, 'Y', 'S', '3'}, sink);
    ASSERT_EQ(sink.given.size(), 1u);
    const Given& arc = sink.given[0];
    EXPECT_TRUE(std::isfinite(arc.v[3]) && std::isfinite(arc.v[4]) && std::isfinite(pen.x) &&
                std::isfinite(pen.y));
    EXPECT_LT(arc.v[4] - arc.v[3], kTwoPi);
}

TEST(CodeElements, TheCodeTextIsReadLineByLine) {
    const struct {
        const char* what;
        std::u16string text;
        std::size_t lines, arcs, leftOut;
        double endX;  // where the last element ends
    } cases[] = {
        {"head, pause, blank lines and the end line pass",
         u"Start Point  =      0.000,      0.000  ;\r\n"
         u"N    1: B          0 B          0 B      10000    GX   L1  ;\r\n"
         u"N    2: D      ////\u672C\u6761\u6682\u505C\r\n\r\n\n"
         u"N    3: B          0 B          0 B       5000    GY   L2\r\n"
         u"DD // \u5168\u90E8\u7A0B\u5E8F\u7ED3\u675F",
         2, 0, 0, 10},
        // A line ends at LF; a CR inside it ends nothing, it reads as a blank.
        {"a stray CR", u"B10000\rB0B10000GXL1\nB0B5000\rB5000GYL2\r\n", 2, 0, 0, 10},
        // A comment in Chinese is passed over like any other line that is no record.
        {"a comment in Chinese",
         u"B10000B0B10000GXL1\r\n\u6CE8\u91CA\r\nB0B5000B5000GYL2\r\nB10000B0B10000GXL1\r\n", 3, 0,
         0, 20},
        {"an arc spelled N 2", u"B0B10000B10000GYN 2\nB10000B0B10000GXL3\n", 1, 1, 0, -20},
        // What cannot be a line is left out; the next record goes on from where the pen was.
        {"a record that is no line", u"B10000B0B10000GXL1\nB0B5000B5000GXL2\nB1000B0B1000GXL1", 2,
         0, 1, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        ReadCodeText(c.text, sink);
        EXPECT_EQ(sink.Count(Given::kLine), c.lines);
        EXPECT_EQ(sink.Count(Given::kArc), c.arcs);
        EXPECT_EQ(sink.Count(Given::kLeftOut), c.leftOut);
        ASSERT_FALSE(sink.given.empty());
        EXPECT_NEAR(sink.given.back().kind == Given::kLine ? sink.given.back().v[2] : 0, c.endX,
                    1e-9);
    }
}

// A line that begins as a record (B, L or N, with B fields) but cannot be read is told; the pen
// stays where the last record took it. Head, end, pause and comment lines pass in silence.
TEST(CodeElements, LinesThatBeginAsRecordsButCannotBeReadAreTold) {
    const struct {
        const char* what;
        std::u16string line;
        std::size_t leftOut;
    } cases[] = {
        {"a number past 2^31", u"B2147483648B0B2147483648GXL1", 1},
        {"quadrant 0", u"B1000B0B1000GXL0", 1},
        {"quadrant 5", u"B1000B0B1000GXL5", 1},
        {"a count axis GZ", u"B1000B0B1000GZL1", 1},
        {"no G", u"B1000B0B1000L1", 1},
        {"two B fields", u"B1000B0GXL1", 1},
        {"a blank inside a number", u"B10 00B0B1000GXL1", 1},
        {"two records on one line", u"B1000B0B1000GXL1B1000B0B1000GXL1", 1},
        {"cut inside its fields", u"B1000B0B10", 1},
        {"cut after its count axis", u"N   2: B1000B0B1000GX", 1},
        {"an arc cut inside its kind", u"B1000B0B1000GXNR", 1},
        {"a 4B record cut short", u"L4      12 B       0 B  ", 1},
        {"a letter inside a number", u"B10000B0B100x0GXL1", 1},
        {"a fourth B field without its direction mark", u"B10000B0B10000B5GXL1", 1},
        {"a word between the numbers and G", u"N   2: B10000B0B10000 KEEP GXL1", 1},
        {"a pause", u"N    2: D      ////\u672C\u6761\u6682\u505C", 0},
        {"a short pause", u"D", 0},
        {"the end line", u"DD // \u5168\u90E8\u7A0B\u5E8F\u7ED3\u675F", 0},
        {"the start point", u"Start Point  =      0.000,      0.000  ;", 0},
        {"a comment", u"\u6CE8\u91CA \u957F 1000", 0},
        {"a lead", u"A", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        ReadCodeText(u"B10000B0B10000GXL1\n" + c.line + u"\nB0B5000B5000GYL2\n", sink);
        EXPECT_EQ(sink.Count(Given::kLeftOut), c.leftOut);
        ASSERT_EQ(sink.Count(Given::kLine), 2u);
        // The line after it starts where the first ended.
        EXPECT_EQ(sink.given.back().Text(), "L 10 0 10 5");
    }
}

// Code that runs the wire beyond any drawing: what lies there is left out, and counted.
TEST(CodeElements, ElementsBeyondAnyDrawingAreLeftOut) {
    std::u16string text;
    for (int i = 0; i < 470; ++i) {
        text += u"B0B0B2147483647GXL1\n";
    }
    RecordingSink sink;
    ReadCodeText(text, sink);
    // 2147483.647 mm a record: the 466th ends beyond 1e9.
    EXPECT_EQ(sink.given.size(), 470u);
    EXPECT_EQ(sink.Count(Given::kLine), 465u);
    EXPECT_EQ(sink.Count(Given::kLeftOut), 5u);
}

TEST(CodeElements, ReadingStopsWhenTheSinkAsks) {
    RecordingSink sink;
    sink.stopAfter = 1;
    ReadCodeText(u"B1000B0B1000GXL1\nB1000B0B1000GXL1\nB1000B0B1000GXL1\n", sink);
    EXPECT_EQ(sink.given.size(), 1u);
}

}  // namespace
