#include "Harnel/registry_items.h"

#include <gtest/gtest.h>

#include "Harnel/desktop_entry.h"
#include "Harnel/list_head.h"
#include "harnel_fixture.h"

namespace harnel {
namespace {

namespace fs = std::filesystem;
using namespace harnel::testing;

TEST(RegistryItems, KeysMapToProfileSections) {
    struct Case {
        std::u16string_view key;
        std::u16string_view program;  // empty: refused
        std::u16string_view section;
    };
    const Case cases[] = {
        {u"Software\\trevan\\JQ\\Settings", u"JQ", u"Settings"},
        {u"SOFTWARE\\TREVAN\\JQ\\Workspace\\Bars", u"JQ", u"Workspace/Bars"},
        {u"Software\\trevan\\JQ", u"JQ", u""},
        {u"Software\\trevan", u"Harnel", u"Software/trevan"},
        {u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\JQ", u"Harnel",
         u"SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/JQ"},
        {u"Software\\trevan\\..\\x", u"", u""},
        {u"Software\\\\trevan", u"", u""},
    };
    for (const Case& c : cases) {
        const auto place = PlaceOfKey(c.key);
        EXPECT_EQ(place ? place->program : u"", c.program);
        EXPECT_EQ(place ? place->section : u"", c.section);
    }
}

TEST(RegistryItems, ValueFormsDeletesAndTheProductBits) {
    const fs::path root = FreshFolder("registry_items");
    IniProfileSpace profiles(root);
    RunLogLines log;
    const std::u16string key = u"Software\\trevan\\JQ\\Settings";
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"n", u"120|D"}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"one", u"1|D"}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"bin", u"0A1F|B"}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"odd", u"ABC|B"}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({3, 0, 0, key, u"", u"default text"}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"other", u"7|X"}, profiles, log), 1);  // stores nothing
    EXPECT_EQ(RunRegItem({4, 0, 0, key, u"x", u"y"}, profiles, log), 0);
    EXPECT_EQ(RunRegItem({1, 0, 0, u".jq", u"", u"JQ.Drawing"}, profiles, log), 1);
    EXPECT_EQ(log, (RunLogLines{u"跳过（本系统无此项）：.jq"}));

    EXPECT_EQ(ReadRegNumber(profiles, key, u"n"), 120);
    EXPECT_EQ(ReadRegNumber(profiles, key, u"one"), 1);
    EXPECT_EQ(ReadRegString(profiles, key, u""), u"default text");
    EXPECT_FALSE(ReadRegString(profiles, key, u"other"));
    auto profile = profiles.Open(u"JQ");
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_NE(profile->GetProfileBinary(u"Settings", u"bin", &data, &size), 0);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), (std::vector<uint8_t>{0x0A, 0x1F}));
    delete[] data;
    ASSERT_NE(profile->GetProfileBinary(u"Settings", u"odd", &data, &size), 0);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), (std::vector<uint8_t>{0xAB}));
    delete[] data;
    profile.reset();

    // Deleting a missing key is done; deleting the product's key removes its profile.
    EXPECT_EQ(RunRegItem({2, 0, 1, u"Software\\trevan\\Nothing\\Here", {}, {}}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 1, key, {}, {}}, profiles, log), 1);
    EXPECT_FALSE(fs::exists(root / "JQ.ini"));

    // The first product also sets bit 0; bits already there stay.
    EXPECT_EQ(RecordProduct(u"JQ|4", profiles), u"JQ");
    EXPECT_EQ(ReadRegNumber(profiles, u"Software\\trevan", u"and"), 5);
    EXPECT_EQ(RecordProduct(u"A|B|8", profiles), u"A|B");
    EXPECT_EQ(RecordProduct(u"Plain", profiles), u"Plain");
    EXPECT_EQ(ReadRegNumber(profiles, u"Software\\trevan", u"and"), 13);
}

TEST(RegistryItems, InstallFolderOfAnUninstaller) {
    EXPECT_EQ(InstallFolderAbove(u"/opt/JQ/Uninstall").value_or(u"-"), u"/opt/JQ");
    EXPECT_EQ(InstallFolderAbove(u"/home/u/.local/opt/JQ/UNINSTALL/").value_or(u"-"),
              u"/home/u/.local/opt/JQ");
    EXPECT_EQ(InstallFolderAbove(u"/opt/Uninstaller/JQ").value_or(u"-"), u"-");
    EXPECT_EQ(InstallFolderAbove(u"/Uninstall").value_or(u"-"), u"-");
    EXPECT_EQ(OfferedFile(u"bin\\JQ", u"/opt/JQ").value_or("-"), fs::path("/opt/JQ/bin/JQ"));
    EXPECT_FALSE(OfferedFile(u"../../bin/sh", u"/opt/JQ"));
}

TEST(DesktopEntry, ValuesAreQuotedAndEscaped) {
    EXPECT_EQ(DesktopExecValue(u"/opt/JQ/JQ"), "\"/opt/JQ/JQ\"");
    // Inside the quotes " ` $ \ take a backslash, % doubles; then the string escapes double
    // every backslash.
    EXPECT_EQ(DesktopExecValue(u"/opt/a b/$x\"`\\%"), "\"/opt/a b/\\\\$x\\\\\"\\\\`\\\\\\\\%%\"");
    EXPECT_EQ(DesktopStringValue(u" lead\\tab\tnl\n"), "\\slead\\\\tab\\tnl\\n");
    CLinkItem link{u"/opt/JQ/JQ", u"/m/JQ.lnk", u"", u"", u""};
    EXPECT_EQ(DesktopEntryText(link),
              "[Desktop Entry]\nType=Application\nName=JQ\nExec=\"/opt/JQ/JQ\"\nTerminal=false\n");
}

}  // namespace
}  // namespace harnel
