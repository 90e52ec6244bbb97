/*
 * Checks an in-memory profile keyed by section and entry, where ints, strings and binary values
 * each keep their kind. Writes return 1 when stored. Reads give the default, or null and zero for
 * binary, when the entry is missing or of another kind. A null entry or value passed to
 * WriteProfileString removes things.
 */
#include "platform/memory_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace wedm {
namespace {

TEST(MemoryProfile, RoundTripsEachKind) {
    MemoryProfile p;
    EXPECT_EQ(p.GetProfileInt(u"Code", u"Type", 3), 3);
    ASSERT_EQ(p.WriteProfileInt(u"Code", u"Type", -7), 1);
    EXPECT_EQ(p.GetProfileInt(u"Code", u"Type", 3), -7);

    const double offset = 0.085;
    p.SetDouble(u"Code", u"Offset", offset);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // SetDouble stores the double's 8 bytes as a binary value, and the caller frees the buffer
    // with delete[].
    ASSERT_EQ(p.GetProfileBinary(u"Code", u"Offset", &data, &size), 1);
    std::unique_ptr<uint8_t[]> owned(data);
    ASSERT_EQ(size, 8u);
    double back = 0;
    std::memcpy(&back, data, 8);
    // Exact equality holds because the same bytes come back.
    EXPECT_EQ(back, offset);

    ASSERT_EQ(p.WriteProfileString(u"Settings", u"ie", u"firefox"), 1);
    char16_t out[16];
    // The count is of characters copied, without the terminator: "firefox" gives 7.
    EXPECT_EQ(p.GetProfileString(u"Settings", u"ie", u"IExplore.exe", out, 16), 7);
    EXPECT_EQ(std::u16string(out), u"firefox");
}

TEST(MemoryProfile, DefaultsAndKinds) {
    MemoryProfile p;
    p.WriteProfileInt(u"Chain", u"c", 12);
    char16_t out[8];
    // A value of another kind reads as missing.
    EXPECT_EQ(p.GetProfileString(u"Chain", u"c", u"none", out, 8), 4);
    EXPECT_EQ(std::u16string(out), u"none");
    // Set to non-null and 5 so the test sees that a miss resets both.
    uint8_t* data = reinterpret_cast<uint8_t*>(out);
    uint32_t size = 5;
    EXPECT_EQ(p.GetProfileBinary(u"Chain", u"c", &data, &size), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    // Strings are cut to the capacity, always terminated.
    EXPECT_EQ(p.GetProfileString(u"Settings", u"ie", u"IExplore.exe", out, 8), 7);
    EXPECT_EQ(std::u16string(out), u"IExplor");
    // With no capacity nothing is written and 0 is returned.
    EXPECT_EQ(p.GetProfileString(u"Settings", u"ie", u"x", out, 0), 0);
    EXPECT_EQ(p.GetProfileInt(nullptr, u"c", 5), 5);
}

TEST(MemoryProfile, NullEntryOrValueRemoves) {
    MemoryProfile p;
    p.WriteProfileInt(u"CodeView", u"cx", 1);
    p.WriteProfileInt(u"CodeView", u"cy", 2);
    p.WriteProfileInt(u"Code", u"Type", 3);
    // A null value removes only that entry, so cy stays.
    p.WriteProfileString(u"CodeView", u"cx", nullptr);
    EXPECT_EQ(p.GetProfileInt(u"CodeView", u"cx", -1), -1);
    EXPECT_EQ(p.GetProfileInt(u"CodeView", u"cy", -1), 2);
    // A null entry removes the whole section; Code is untouched.
    p.WriteProfileString(u"CodeView", nullptr, nullptr);
    EXPECT_EQ(p.GetProfileInt(u"CodeView", u"cy", -1), -1);
    EXPECT_EQ(p.GetProfileInt(u"Code", u"Type", -1), 3);
}

}  // namespace
}  // namespace wedm
