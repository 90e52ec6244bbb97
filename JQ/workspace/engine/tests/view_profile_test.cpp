// The view's profile values: folder, snap word and the 1:1 display ratio.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "JQ/workspace/engine/testing/engine_harness.h"

namespace jq {
namespace {

// Profile entries in memory, keyed by section and entry.
class MemoryProfile : public CProfileHost {
  public:
    // Looks the pair up under its joined section/entry key and returns the caller's default when
    // the pair was never written or seeded.
    int32_t GetProfileInt(const char16_t* s, const char16_t* e, int32_t def) override {
        const auto it = ints.find(Key(s, e));
        return it == ints.end() ? def : it->second;
    }
    // Overwrites any earlier value for the pair and always reports success with 1.
    int32_t WriteProfileInt(const char16_t* s, const char16_t* e, int32_t value) override {
        ints[Key(s, e)] = value;
        return 1;
    }
    // Outputs are cleared first, so a missing entry leaves a null buffer, size 0 and a return of
    // 0. A found entry is copied into a new[] array of at least one byte, so a stored empty vector
    // still yields a non-null buffer with size 0.
    int32_t GetProfileBinary(const char16_t* s, const char16_t* e, uint8_t** data,
                             uint32_t* size) override {
        *data = nullptr;
        *size = 0;
        const auto it = binaries.find(Key(s, e));
        if (it == binaries.end()) {
            return 0;
        }
        *size = static_cast<uint32_t>(it->second.size());
        *data = new uint8_t[*size == 0 ? 1 : *size];
        std::copy(it->second.begin(), it->second.end(), *data);
        return 1;
    }
    int32_t WriteProfileBinary(const char16_t*, const char16_t*, const uint8_t*,
                               uint32_t) override {
        return 0;
    }
    // Takes the stored string or, when absent, the default, then copies at most capacity - 1
    // characters and terminates them: a 10-character value with capacity 8 gives 7 characters,
    // out[7] = 0 and a return of 7.
    int32_t GetProfileString(const char16_t* s, const char16_t* e, const char16_t* def,
                             char16_t* out, uint32_t capacity) override {
        const auto it = strings.find(Key(s, e));
        const std::u16string value = it == strings.end() ? std::u16string(def) : it->second;
        const std::size_t n = std::min<std::size_t>(value.size(), capacity - 1);
        std::copy_n(value.begin(), n, out);
        out[n] = 0;
        return static_cast<int32_t>(n);
    }
    int32_t WriteProfileString(const char16_t* s, const char16_t* e,
                               const char16_t* value) override {
        strings[Key(s, e)] = value;
        return 1;
    }

    // Section u"Settings" and entry u"LastDir" become u"Settings/LastDir", the same form the tests
    // use when they seed or read the maps directly.
    static std::u16string Key(const char16_t* s, const char16_t* e) {
        return std::u16string(s) + u"/" + e;
    }

    // Public so tests can seed values before OnInitialUpdate and inspect what OnDestroy wrote.
    std::map<std::u16string, int32_t> ints;
    std::map<std::u16string, std::u16string> strings;
    std::map<std::u16string, std::vector<uint8_t>> binaries;
};

// Takes the double's bytes, then truncates or zero-pads them to count. Count 4 keeps only the
// first four bytes and count 16 appends zero bytes, which gives the wrong-sized entries the ratio
// cases need.
std::vector<uint8_t> BytesOf(double value, std::size_t count) {
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    bytes.resize(count);
    return bytes;
}

TEST(ViewProfileTest, MissingValuesGiveTheDefaults) {
    testing::EngineHarness h;
    MemoryProfile profile;
    // Non-default values are set first to show that OnInitialUpdate replaces them with the
    // defaults rather than leaving them as they were.
    h.view.snapMask = 3;
    h.view.currentFolder = u"/old";
    h.view.OnInitialUpdate(profile);
    EXPECT_EQ(h.view.snapMask, 31);
    EXPECT_EQ(h.view.currentFolder, u"");
    EXPECT_DOUBLE_EQ(h.settings.baseRatio, 1.0);
}

TEST(ViewProfileTest, StoredValuesComeBackAndAreKeptOnDestroy) {
    // Only an 8-byte positive number is a ratio; anything else keeps the default.
    const struct {
        // The double stored as the ratio entry, written ratioBytes long; ratio is the base ratio
        // expected after reading it.
        double stored;
        std::size_t ratioBytes;
        double ratio;
    } cases[] = {{1.25, 8, 1.25},
                 {1.25, 16, 1.0},
                 {1.25, 4, 1.0},
                 {0.0, 8, 1.0},
                 {-2.0, 8, 1.0},
                 {std::numeric_limits<double>::quiet_NaN(), 8, 1.0},
                 {std::numeric_limits<double>::infinity(), 8, 1.0}};
    for (const auto& c : cases) {
        // Each case gets its own harness and profile, so one case's writes cannot leak into the
        // next.
        testing::EngineHarness h;
        MemoryProfile profile;
        profile.strings[u"Settings/LastDir"] = u"/home/op/图纸";
        profile.ints[u"Settings/Capture"] = 9;
        // The ratio is read as raw bytes from the 1s1 entry of the Settings section.
        profile.binaries[u"Settings/1s1"] = BytesOf(c.stored, c.ratioBytes);
        h.view.OnInitialUpdate(profile);
        EXPECT_EQ(h.view.currentFolder, u"/home/op/图纸");
        EXPECT_EQ(h.view.snapMask, 9);
        EXPECT_DOUBLE_EQ(h.settings.baseRatio, c.ratio);
        ASSERT_NE(h.view.currentLayer, nullptr);

        // Changed after reading, so the values OnDestroy writes back can be told apart from the
        // ones it read.
        h.view.snapMask = 17;
        h.view.currentFolder = u"/tmp/x";
        h.view.OnDestroy(profile);
        EXPECT_EQ(profile.ints[u"Settings/Capture"], 17);
        EXPECT_EQ(profile.strings[u"Settings/LastDir"], u"/tmp/x");
    }
}

// Two runs of the program side by side on one profile: each keeps at its end only what it
// changed, so a value the other changed is not put back to the one this run started with; a
// value both changed is the one of the run that ended last.
TEST(ViewProfileTest, TwoRunsKeepWhatEachChanged) {
    // Sentinel in snapA and snapB meaning the snap word is left as read; the folder fields use
    // null for the same purpose.
    constexpr std::int32_t kSame = -1;
    const struct Case {
        const char* name;
        const char16_t* folderA;  // null: kept as read
        std::int32_t snapA;
        const char16_t* folderB;
        std::int32_t snapB;
        bool aEndsFirst;
        const char16_t* folder;  // stored once both ended
        std::int32_t snap;
    } cases[] = {
        {"neither changes", nullptr, kSame, nullptr, kSame, true, u"/start", 9},
        {"a changes, ends first", u"/a", 3, nullptr, kSame, true, u"/a", 3},
        {"a changes, ends last", u"/a", 3, nullptr, kSame, false, u"/a", 3},
        {"each changes one", nullptr, 3, u"/b", kSame, true, u"/b", 3},
        {"both change, b ends last", u"/a", 3, u"/b", 17, true, u"/b", 17},
        {"both change, a ends last", u"/a", 3, u"/b", 17, false, u"/a", 3},
        {"b ends on the values it read", u"/a", 3, u"/start", 9, true, u"/a", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryProfile profile;
        profile.strings[u"Settings/LastDir"] = u"/start";
        profile.ints[u"Settings/Capture"] = 9;
        testing::EngineHarness a;
        testing::EngineHarness b;
        // Both views read the profile before either ends, so each starts from /start and 9.
        a.view.OnInitialUpdate(profile);
        b.view.OnInitialUpdate(profile);
        const auto change = [](CJQWedmView& view, const char16_t* folder, std::int32_t snap) {
            if (folder != nullptr) {
                view.currentFolder = folder;
            }
            if (snap != kSame) {
                view.snapMask = snap;
            }
        };
        change(a.view, c.folderA, c.snapA);
        change(b.view, c.folderB, c.snapB);
        // In the case where b ends on the values it read, b sets the folder and snap back to
        // /start and 9. That counts as no change, so a's /a and 3 survive even though b ends last.
        CJQWedmView& first = c.aEndsFirst ? a.view : b.view;
        CJQWedmView& last = c.aEndsFirst ? b.view : a.view;
        // The ending order decides any value both runs changed, because the later OnDestroy
        // overwrites the earlier one.
        first.OnDestroy(profile);
        last.OnDestroy(profile);
        EXPECT_EQ(profile.strings[u"Settings/LastDir"], c.folder);
        EXPECT_EQ(profile.ints[u"Settings/Capture"], c.snap);
    }
}

}  // namespace
}  // namespace jq
