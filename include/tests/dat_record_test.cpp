// The values of an Autop text record: each the whole of its field, blanks aside.

#include "wedm/dat_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace {

using wedm::dat::ReadRecordValues;
using wedm::dat::RecordValues;

TEST(DatRecord, EachValueIsTheWholeOfItsField) {
    const struct {
        char16_t kind;
        std::u16string_view text;
        bool read;
        double last;  // the record's last value, when read
    } cases[] = {
        {u'L', u"0,0,50,0", true, 0},
        {u'L', u"  1 , 2 ,3,  4 \r", true, 4},
        {u'L', u"0,0,50,0,7", true, 0},
        {u'L', u"0,0,50,0x1p5", false, 0},
        {u'L', u"1.5e,0,1,1", false, 0},
        {u'L', u"+-1,0,1,1", false, 0},
        {u'L', u"0,0,1 2,1", false, 0},
        {u'L', u"0,,1,1", false, 0},
        {u'L', u"0,0,1", false, 0},
        {u'L', u"0,0,1,\u4e00", false, 0},
        {u'C', u"0,0,+5", true, 5},
        {u'C', u"0,0,5mm", false, 0},
        {u'P', u"1e-400,2", true, 2},
        {u'P', u"1,2;", false, 0},
        // Numbers that cannot be drawn are still wholly numbers: whether they can be drawn is
        // the reader's question.
        {u'P', u"inf,1e400", true, INFINITY},
        {u'A', u"0,0,5,0,0,5,N", true, 5},
        {u'X', u"0,0", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        RecordValues values;
        ASSERT_EQ(ReadRecordValues(c.kind, c.text, values), c.read);
        if (c.read) {
            EXPECT_EQ(values.v[wedm::dat::ValueCount(c.kind) - 1], c.last);
        }
    }
}

TEST(DatRecord, AnArcRunsCounterClockwiseUnlessItsLetterSaysOtherwise) {
    const struct {
        std::u16string_view text;
        bool counterClockwise;
    } cases[] = {
        {u"0,0,5,0,0,5,N", true},   {u"0,0,5,0,0,5", true},    {u"0,0,5,0,0,5, ", true},
        {u"0,0,5,0,0,5, S", false}, {u"0,0,5,0,0,5,n", false},
    };
    for (const auto& c : cases) {
        RecordValues values;
        ASSERT_TRUE(ReadRecordValues(u'A', c.text, values));
        EXPECT_EQ(values.counterClockwise, c.counterClockwise);
    }
}

}  // namespace
