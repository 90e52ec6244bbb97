/*
 * Tests the link presets against a copy of the shipped info.mdb. Each test copies the file from
 * the test binary folder into HOME and opens it through LinkPresets, then checks the menu items
 * and the loading, matching, saving and deleting of presets. Reopen closes the shared CAdoDatabase
 * and opens the file again, so values checked after it are read back from the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Tessik/ado_database.h"
#include "Vostel/link_presets.h"

namespace vostel {
namespace {

namespace fs = std::filesystem;

class LinkPresetsTest : public testing::Test {
  protected:
    // The copy is made afresh for every test with overwrite_existing, so one test's saves and
    // deletes never reach the next; the permissions make the copy writable whatever the source
    // file allowed.
    void SetUp() override {
        const char* bin = std::getenv("WEDM_TEST_BIN_DIR");
        const char* home = std::getenv("HOME");
        ASSERT_NE(bin, nullptr);
        ASSERT_NE(home, nullptr);
        fs::create_directories(home);
        file = fs::path(home) / "info.mdb";
        fs::copy_file(fs::path(bin) / "info.mdb", file, fs::copy_options::overwrite_existing);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    void TearDown() override { db.Close(); }

    // Opens the file afresh, as the next start of the program does.
    LinkPresets Reopen() {
        db.Close();
        LinkPresets presets(db);
        // 1 means the file opened and its table holds presets; the last test shows 0 for a missing
        // file and for an emptied table.
        EXPECT_EQ(presets.OpenLinkDatabase(file), 1);
        return presets;
    }

    CAdoDatabase db;
    fs::path file;
};

TEST_F(LinkPresetsTest, ShippedPresetsLoadIntoTheMenuInTableOrder) {
    LinkPresets presets = Reopen();
    // Item ids run from 33000 in table order, one per shipped row.
    ASSERT_EQ(presets.Items().size(), 3u);
    EXPECT_EQ(presets.FindPresetItem(u"标准应答(慢)"), 33000);
    EXPECT_EQ(presets.FindPresetItem(u"标准同步"), 33001);
    EXPECT_EQ(presets.FindPresetItem(u"串口通讯"), 33002);
    // Lookup is by exact name: the trailing space makes another name, and 0 means no item.
    EXPECT_EQ(presets.FindPresetItem(u"标准同步 "), 0);

    LinkSettings current;
    current.port = 0x378;
    std::u16string name = u"标准同步";
    // The preset's mode fields are copied into current, while port, which no preset holds, keeps
    // 0x378.
    presets.LoadPreset(name, current);
    EXPECT_EQ(current.type, kSynchronousMode);
    EXPECT_EQ(current.line, 32);
    EXPECT_EQ(current.width, 100);
    EXPECT_EQ(current.port, 0x378);
    EXPECT_EQ(presets.shownName, u"标准同步");
    // 1 means the settings equal the preset under that mode; the name stays and unnamed stays 0.
    EXPECT_EQ(presets.MatchPreset(name, kSynchronousMode, current), 1);
    EXPECT_EQ(presets.unnamed, 0);

    name = u"没有这个";
    presets.LoadPreset(name, current);
    // An unknown name is replaced by kUnnamedSettings and unnamed is set to 1, but current keeps
    // the values it already had.
    EXPECT_EQ(name, kUnnamedSettings);
    EXPECT_EQ(presets.unnamed, 1);
    EXPECT_EQ(current.width, 100);  // the values stay
}

TEST_F(LinkPresetsTest, MatchingNeedsEveryFieldTheModeKeeps) {
    LinkPresets presets = Reopen();
    LinkSettings current;
    std::u16string name = u"标准应答(慢)";
    presets.LoadPreset(name, current);
    struct Case {
        const char* what;
        void (*edit)(LinkSettings&);
        int matches;
    };
    const Case cases[] = {
        {"unchanged", [](LinkSettings&) {}, 1},
        {"idle", [](LinkSettings& s) { s.idle = 5; }, 0},
        {"custom pause", [](LinkSettings& s) { s.pause2 = u"F"; }, 0},
        {"an", [](LinkSettings& s) { s.an = 7; }, 0},
        {"width not kept by the answer mode", [](LinkSettings& s) { s.width = 77; }, 1},
        {"port is not part of a preset", [](LinkSettings& s) { s.port = 0x278; }, 1},
    };
    for (const Case& c : cases) {
        // Each case edits a copy, so every edit is judged alone against the loaded preset.
        LinkSettings edited = current;
        c.edit(edited);
        EXPECT_EQ(presets.MatchPreset(name, kAnswerMode, edited), c.matches) << c.what;
        EXPECT_EQ(name, c.matches ? u"标准应答(慢)" : kUnnamedSettings) << c.what;
        // Another page's mode never matches.
        EXPECT_EQ(presets.MatchPreset(name, kSynchronousMode, edited), 0) << c.what;
    }
}

TEST_F(LinkPresetsTest, SavedPresetsReadBackWithTheirModesFields) {
    LinkPresets presets = Reopen();
    LinkSettings sync;
    sync.type = kSynchronousMode;
    sync.width = 40;
    sync.space = 60;
    sync.an = 3;
    sync.cn = 4;
    sync.timeout = 99;
    sync.answer = 1;
    // Longer than the stored field: it reads back cut to its first 19 characters.
    sync.pause2 = u"B0B0B0GXL1 and far more text";
    presets.SavePreset(u"快速同步", sync);
    LinkSettings serial;
    serial.type = kSerialMode;
    serial.timeout = 115200;
    serial.line = 8;
    presets.SavePreset(u"高速串口", serial);
    // The first new name takes the next id after the three shipped ones.
    EXPECT_EQ(presets.FindPresetItem(u"快速同步"), 33003);

    presets = Reopen();
    const PresetItem* s = presets.Item(presets.FindPresetItem(u"快速同步"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->data.width, 40);
    EXPECT_EQ(s->data.an, 3);
    // Timeout and answer were passed in but read back as 0, since the synchronous mode does not
    // keep them; the serial preset does keep its timeout of 115200.
    EXPECT_EQ(s->data.timeout, 0);  // stored, but not kept by the synchronous mode
    EXPECT_EQ(s->data.answer, 0);
    EXPECT_EQ(s->data.pause2, u"B0B0B0GXL1 and far ");
    const PresetItem* c = presets.Item(presets.FindPresetItem(u"高速串口"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->data.timeout, 115200);

    // Saving under an existing name rewrites its row and keeps its place.
    const int id = presets.FindPresetItem(u"标准同步");
    sync.width = 41;
    presets.SavePreset(u"标准同步", sync);
    EXPECT_EQ(presets.FindPresetItem(u"标准同步"), id);
    presets = Reopen();
    // Three shipped rows plus the two new ones; the rewrite added no row, and the name is still
    // second.
    EXPECT_EQ(presets.Items().size(), 5u);
    EXPECT_EQ(presets.Item(presets.FindPresetItem(u"标准同步"))->data.width, 41);
    EXPECT_EQ(presets.Items()[1].name, u"标准同步");

    presets.DeletePreset(u"标准同步");
    EXPECT_EQ(presets.FindPresetItem(u"标准同步"), 0);
    presets = Reopen();
    // One of the five rows gone, and the name stays gone after reopening.
    EXPECT_EQ(presets.Items().size(), 4u);
    EXPECT_EQ(presets.FindPresetItem(u"标准同步"), 0);
}

TEST_F(LinkPresetsTest, MissingOrEmptyTableRefusesTheStart) {
    LinkPresets presets(db);
    EXPECT_EQ(presets.OpenLinkDatabase(file.parent_path() / "missing.mdb"), 0);
    db.Close();
    // The missing file must be closed out before the real file is opened again.
    presets = Reopen();
    for (const std::u16string name : {u"标准应答(慢)", u"标准同步", u"串口通讯"}) {
        presets.DeletePreset(name);
    }
    db.Close();
    LinkPresets empty(db);
    // Deleting all three shipped rows leaves an empty table, which refuses the start just as a
    // missing file does.
    EXPECT_EQ(empty.OpenLinkDatabase(file), 0);
}

}  // namespace
}  // namespace vostel
