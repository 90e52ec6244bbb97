/*
 * Tests two things. The first is how installer registry items are mapped onto per-program INI
 * profiles through PlaceOfKey, written or deleted by RunRegItem through an IniProfileSpace, and
 * read back with ReadRegString and ReadRegNumber. The second is how link items become desktop
 * entries. The registry tests cover value suffixes, one-level-down deletes, ASCII case-insensitive
 * key names and the product bits that RecordProduct ORs into the suite's key. The desktop tests
 * cover Exec and string escaping, choosing between running and opening a target, and turning menu
 * sub-folders into merged sub-menus with .directory files.
 */
#include "Harnel/registry_items.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Harnel/desktop_entry.h"
#include "Harnel/list_head.h"
#include "harnel_fixture.h"
#include "platform/text_codec.h"

namespace harnel {
namespace {

namespace fs = std::filesystem;
using namespace harnel::testing;

// Under the suite's key, the third component names the program and the rest, joined with '/', is
// the section; the prefix matches in any letter case. The suite's key itself and keys elsewhere go
// to program "Harnel", with the whole path as section. A ".." component or an empty component
// between two backslashes is refused.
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
        // A refused key gives no place, so both fields compare as empty; only the empty program
        // tells a refusal apart from the program's own key in the third case.
        EXPECT_EQ(place ? place->program : u"", c.program);
        EXPECT_EQ(place ? place->section : u"", c.section);
    }
}

// With first field 2, a data suffix picks the stored form: "|D" stores a number, "|B" hex bytes,
// and no suffix a string. First field 3 stores a string, 4 is rejected with 0, and the ".jq" item
// with 1 is skipped but still counts as done.
TEST(RegistryItems, ValueFormsDeletesAndTheProductBits) {
    const fs::path root = FreshFolder("registry_items");
    IniProfileSpace profiles(root);
    RunLogLines log;
    const std::u16string key = u"Software\\trevan\\JQ\\Settings";
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"n", u"120|D"}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"one", u"1|D"}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"bin", u"0A1F|B"}, profiles, log), 1);
    // An odd count of hex digits drops the trailing half byte: "ABC" stores the single byte 0xAB.
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"odd", u"ABC|B"}, profiles, log), 1);
    // An empty value name is the key's default value; it is read back with an empty name too.
    EXPECT_EQ(RunRegItem({3, 0, 0, key, u"", u"default text"}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 0, key, u"other", u"7|X"}, profiles, log), 1);  // stores nothing
    EXPECT_EQ(RunRegItem({4, 0, 0, key, u"x", u"y"}, profiles, log), 0);
    EXPECT_EQ(RunRegItem({1, 0, 0, u".jq", u"", u"JQ.Drawing"}, profiles, log), 1);
    // Only the ".jq" item writes a log line; the unknown "|X" suffix and the rejected item write
    // none.
    EXPECT_EQ(log, (RunLogLines{u"跳过（本系统无此项）：.jq"}));

    EXPECT_EQ(ReadRegNumber(profiles, key, u"n"), 120);
    EXPECT_EQ(ReadRegNumber(profiles, key, u"one"), 1);
    EXPECT_EQ(ReadRegString(profiles, key, u""), u"default text");
    EXPECT_FALSE(ReadRegString(profiles, key, u"other"));
    auto profile = profiles.Open(u"JQ");
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // Each buffer filled by GetProfileBinary is freed with delete[] once compared.
    ASSERT_NE(profile->GetProfileBinary(u"Settings", u"bin", &data, &size), 0);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), (std::vector<uint8_t>{0x0A, 0x1F}));
    delete[] data;
    ASSERT_NE(profile->GetProfileBinary(u"Settings", u"odd", &data, &size), 0);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), (std::vector<uint8_t>{0xAB}));
    delete[] data;
    // The open profile is released before the key delete and the check that JQ.ini has gone.
    profile.reset();

    // Deleting a missing key is done; deleting the product's key removes its profile.
    EXPECT_EQ(RunRegItem({2, 0, 1, u"Software\\trevan\\Nothing\\Here", {}, {}}, profiles, log), 1);
    EXPECT_EQ(RunRegItem({2, 0, 1, key, {}, {}}, profiles, log), 1);
    EXPECT_FALSE(fs::exists(root / "JQ.ini"));

    // The first product also sets bit 0; bits already there stay.
    EXPECT_EQ(RecordProduct(u"JQ|4", profiles), u"JQ");
    // The bits 4 of "JQ|4", plus bit 0 for the first product, give 5.
    EXPECT_EQ(ReadRegNumber(profiles, u"Software\\trevan", u"and"), 5);
    // Only the last '|' field is bits; the part before it, "A|B", is the product name. Since 5 | 8
    // = 13 and "Plain" carries no bits, the value stays 13.
    EXPECT_EQ(RecordProduct(u"A|B|8", profiles), u"A|B");
    EXPECT_EQ(RecordProduct(u"Plain", profiles), u"Plain");
    EXPECT_EQ(ReadRegNumber(profiles, u"Software\\trevan", u"and"), 13);
}

// The suite's key lands in Harnel.ini. A program's own key lands in its [General] section, and a
// sub-key literally named General in [%General], so the two never share a section. Deeper keys use
// the first sub-key as section, as "Tools" holds "Taper".
TEST(RegistryItems, ValuesOfKeysOfEveryLengthAreStoredAndReadBack) {
    const fs::path root = FreshFolder("registry_key_lengths");
    IniProfileSpace profiles(root);
    RunLogLines log;
    struct Case {
        std::u16string_view key;
        std::u16string_view name;
        std::u16string_view data;
        const char* file;     // the profile that holds it
        const char* section;  // as the INI file names it
    };
    const Case cases[] = {
        {u"Software\\trevan", u"Suite", u"/opt/suite", "Harnel.ini", "[Software]"},
        {u"Software\\trevan\\试装", u"Path", u"/opt/试装", "试装.ini", "[General]"},
        {u"Software\\trevan\\试装", u"", u"默认", "试装.ini", "[General]"},
        {u"Software\\trevan\\试装\\General", u"Path", u"/elsewhere", "试装.ini", "[%General]"},
        {u"Software\\trevan\\试装\\Settings", u"Capture", u"31|D", "试装.ini", "[Settings]"},
        {u"Software\\trevan\\试装\\Tools\\Taper", u"Name", u"锥度", "试装.ini", "[Tools]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunRegItem({2, 0, 0, std::u16string(c.key), std::u16string(c.name),
                              std::u16string(c.data)},
                             profiles, log),
                  1)
            << wedm::Utf16ToUtf8(c.key);
    for (const Case& c : cases) {
        const std::u16string data(c.data);
        // A "|D" item is stored as a number and reads back as its digits, "31".
        EXPECT_EQ(ReadRegString(profiles, c.key, c.name).value_or(u"-"),
                  data.ends_with(u"|D") ? u"31" : data)
            << wedm::Utf16ToUtf8(c.key);
        // The section header is matched as it appears in the file's raw bytes.
        EXPECT_NE(ReadBytes(root / c.file).find(c.section), std::string::npos) << c.section;
    }
    // The product's own values and its section named "General" stay apart.
    EXPECT_EQ(ReadRegString(profiles, u"Software\\trevan\\试装\\General", u"Path").value_or(u"-"),
              u"/elsewhere");
    EXPECT_EQ(log, RunLogLines{});

    // Deleting the product's key takes its sub-keys one level down: "Tools" holds "Taper", so it
    // stays, and the product's key with its values.
    EXPECT_EQ(RunRegItem({2, 0, 1, u"Software\\trevan\\试装", {}, {}}, profiles, log), 1);
    EXPECT_FALSE(ReadRegString(profiles, u"Software\\trevan\\试装\\Settings", u"Capture"));
    EXPECT_FALSE(ReadRegString(profiles, u"Software\\trevan\\试装\\General", u"Path"));
    EXPECT_EQ(
        ReadRegString(profiles, u"Software\\trevan\\试装\\Tools\\Taper", u"Name").value_or(u"-"),
        u"锥度");
    EXPECT_EQ(ReadRegString(profiles, u"Software\\trevan\\试装", u"Path").value_or(u"-"),
              u"/opt/试装");
    // Once "Tools" has gone, the product's key takes its whole profile; the suite's key stays.
    EXPECT_EQ(RunRegItem({2, 0, 1, u"Software\\trevan\\试装\\Tools", {}, {}}, profiles, log), 1);
    // The file outlives the Tools delete because the program key's own Path value is still in it.
    EXPECT_TRUE(fs::exists(root / "试装.ini"));
    EXPECT_EQ(RunRegItem({2, 0, 1, u"Software\\trevan\\试装", {}, {}}, profiles, log), 1);
    EXPECT_FALSE(fs::exists(root / "试装.ini"));
    EXPECT_FALSE(ReadRegString(profiles, u"Software\\trevan\\试装", u"Path"));
    // Deleting a program's whole profile leaves the suite's value in Harnel.ini untouched.
    EXPECT_EQ(ReadRegString(profiles, u"Software\\trevan", u"Suite").value_or(u"-"), u"/opt/suite");
}

// A delete takes the key's sub-keys one level down only: a sub-key with sub-keys of its own
// stays, and so does the key, with its values; in a product's profile and in the installer's.
TEST(RegistryItems, DeletesGoOneLevelDown) {
    // The same tree is built once inside a product's profile and once in the installer's profile,
    // since the two store sub-keys differently.
    for (const std::u16string_view top : {u"Software\\trevan\\丙", u"Software\\Vendor"}) {
        const std::u16string base(top);
        SCOPED_TRACE(wedm::Utf16ToUtf8(base));
        const fs::path root = FreshFolder("registry_one_level");
        IniProfileSpace profiles(root);
        RunLogLines log;
        const std::u16string tree = base + u"\\Tree";
        // Tree gets a childless sub-key Side and a sub-key Mid that only holds Leaf; Other is a
        // sibling that every delete must leave alone.
        for (const std::u16string& key : {tree, tree + u"\\Side", tree + u"\\Mid\\Leaf"})
            ASSERT_EQ(RunRegItem({2, 0, 0, key, u"v", key}, profiles, log), 1);
        ASSERT_EQ(RunRegItem({2, 0, 0, base + u"\\Other", u"v", u"o"}, profiles, log), 1);

        EXPECT_EQ(RunRegItem({2, 0, 1, tree, {}, {}}, profiles, log), 1);
        EXPECT_FALSE(ReadRegString(profiles, tree + u"\\Side", u"v"));
        EXPECT_EQ(ReadRegString(profiles, tree + u"\\Mid\\Leaf", u"v").value_or(u"-"),
                  tree + u"\\Mid\\Leaf");
        EXPECT_EQ(ReadRegString(profiles, tree, u"v").value_or(u"-"), tree);
        EXPECT_EQ(ReadRegString(profiles, base + u"\\Other", u"v").value_or(u"-"), u"o");

        // Deleting "Mid" takes "Leaf"; then "Tree" has no sub-keys left and goes.
        EXPECT_EQ(RunRegItem({2, 0, 1, tree + u"\\Mid", {}, {}}, profiles, log), 1);
        EXPECT_EQ(RunRegItem({2, 0, 1, tree, {}, {}}, profiles, log), 1);
        EXPECT_FALSE(ReadRegString(profiles, tree + u"\\Mid\\Leaf", u"v"));
        // This time Tree had no sub-keys, so its own value went with it.
        EXPECT_FALSE(ReadRegString(profiles, tree, u"v"));
        EXPECT_EQ(ReadRegString(profiles, base + u"\\Other", u"v").value_or(u"-"), u"o");
        EXPECT_EQ(log, RunLogLines{});
    }
}

// The suite's key holds the products' keys: deleting it takes the profiles without sections,
// and it stays, with its values, while a profile with sections is there.
TEST(RegistryItems, TheSuitesKeyHoldsTheProductsKeys) {
    const fs::path root = FreshFolder("registry_suite_key");
    IniProfileSpace profiles(root);
    RunLogLines log;
    ASSERT_EQ(RunRegItem({2, 0, 0, u"Software\\trevan", u"Suite", u"/opt"}, profiles, log), 1);
    ASSERT_EQ(RunRegItem({2, 0, 0, u"Software\\trevan\\Flat", u"v", u"1"}, profiles, log), 1);
    ASSERT_EQ(RunRegItem({2, 0, 0, u"Software\\trevan\\Deep\\S", u"v", u"1"}, profiles, log), 1);

    // Flat holds values of its own key only, so it counts as a childless sub-key and its file
    // goes. Deep holds sub-key S, so Deep.ini stays, and the suite key's own value stays with it.
    EXPECT_EQ(RunRegItem({2, 0, 1, u"Software\\trevan", {}, {}}, profiles, log), 1);
    EXPECT_FALSE(fs::exists(root / "Flat.ini"));
    EXPECT_TRUE(fs::exists(root / "Deep.ini"));
    EXPECT_EQ(ReadRegString(profiles, u"Software\\trevan", u"Suite").value_or(u"-"), u"/opt");
}

// Key names match without regard to ASCII letter case, and keep the spelling of their first
// write: a program's profile file, its sections and the installer's sections alike.
TEST(RegistryItems, KeyNamesMatchWithoutLetterCase) {
    const fs::path root = FreshFolder("registry_letter_case");
    IniProfileSpace profiles(root);
    RunLogLines log;
    struct Case {
        std::u16string_view written;
        std::u16string_view other;  // the same key spelled otherwise
        const char* file;
        const char* section;  // as the INI file names it
        const char* prefix;   // of the value names in that section
    };
    const Case cases[] = {
        {u"SOFTWARE\\Vendor\\Thing", u"Software\\VENDOR\\thing", "Harnel.ini", "[SOFTWARE]",
         "Vendor\\Thing\\"},
        {u"Software\\trevan\\丙\\Settings", u"software\\TREVAN\\丙\\settings", "丙.ini",
         "[Settings]", ""},
        {u"Software\\trevan\\Jq\\Tools\\Taper", u"Software\\trevan\\JQ\\TOOLS\\taper", "Jq.ini",
         "[Tools]", "Taper\\"},
        {u"Software\\trevan\\Jq", u"Software\\trevan\\jQ", "Jq.ini", "[General]", ""},
    };
    // Lowering the whole file text lets find and rfind check for one header in any letter case.
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wedm::Utf16ToUtf8(c.written));
        ASSERT_EQ(RunRegItem({2, 0, 0, std::u16string(c.written), u"first", u"1"}, profiles, log),
                  1);
        // Written and read through the other spelling: the same key, spelled as first written.
        ASSERT_EQ(RunRegItem({2, 0, 0, std::u16string(c.other), u"second", u"2"}, profiles, log),
                  1);
        EXPECT_EQ(ReadRegNumber(profiles, c.other, u"first"), 1);
        EXPECT_EQ(ReadRegNumber(profiles, c.written, u"second"), 2);
        const std::string text = ReadBytes(root / c.file);
        const std::string section = lower(c.section);
        EXPECT_NE(text.find(c.section), std::string::npos) << text;
        // The first and last match being equal means the second spelling reused the section rather
        // than opening a new one.
        EXPECT_EQ(lower(text).find(section), lower(text).rfind(section)) << text;
        // Both values follow the header in order under the first spelling's prefix, as
        // "[Tools]\nTaper\\first=1\nTaper\\second=2\n".
        const std::string values =
            std::string(c.section) + "\n" + c.prefix + "first=1\n" + c.prefix + "second=2\n";
        EXPECT_NE(text.find(values), std::string::npos) << text;
    }
    // The program is listed as "Jq", its first-written spelling, though later writes spelled it
    // "JQ".
    EXPECT_EQ(profiles.Programs(), (std::vector<std::u16string>{u"Harnel", u"Jq", u"丙"}));

    // Deleted through the other spelling.
    for (const Case& c : cases) {
        // The program's own key is skipped here so its value can be checked after its sub-keys go,
        // then deleted last.
        if (std::u16string_view(c.other).ends_with(u"jQ"))
            continue;
        SCOPED_TRACE(wedm::Utf16ToUtf8(c.other));
        EXPECT_EQ(RunRegItem({2, 0, 1, std::u16string(c.other), {}, {}}, profiles, log), 1);
        EXPECT_FALSE(ReadRegString(profiles, c.written, u"first"));
    }
    // Deleting Settings removed that program's only section, and its profile file with it.
    EXPECT_FALSE(fs::exists(root / "丙.ini"));
    EXPECT_EQ(ReadRegNumber(profiles, u"SOFTWARE\\TREVAN\\JQ", u"first"), 1);
    // With Tools\Taper gone the key has no sub-keys left, so this delete takes the whole Jq.ini.
    EXPECT_EQ(RunRegItem({2, 0, 1, u"software\\trevan\\jq", {}, {}}, profiles, log), 1);
    EXPECT_FALSE(fs::exists(root / "Jq.ini"));
    EXPECT_EQ(log, RunLogLines{});
}

// InstallFolderAbove takes the parent of a last component "Uninstall", in any case and with a
// trailing slash. It gives nothing when that name is not last or the parent would be "/".
// OfferedFile turns backslashes into slashes under the folder and refuses a path that climbs out
// with "..".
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
    // A program path is quoted whole, even without spaces.
    EXPECT_EQ(DesktopExecValue(u"/opt/JQ/JQ"), "\"/opt/JQ/JQ\"");
    // Inside the quotes " ` $ \ take a backslash, % doubles; then the string escapes double
    // every backslash.
    EXPECT_EQ(DesktopExecValue(u"/opt/a b/$x\"`\\%"), "\"/opt/a b/\\\\$x\\\\\"\\\\`\\\\\\\\%%\"");
    // The leading space becomes \s, a backslash doubles, and tab and newline become \t and \n.
    EXPECT_EQ(DesktopStringValue(u" lead\\tab\tnl\n"), "\\slead\\\\tab\\tnl\\n");
    // Name comes from the link file's stem. The fourth and fifth fields give Path and Comment, and
    // a program with both empty gets neither line.
    CLinkItem link{u"/opt/JQ/JQ", u"/m/JQ.lnk", u"", u"", u""};
    EXPECT_EQ(DesktopEntryText(link, LinkTarget::Program),
              "[Desktop Entry]\nType=Application\nName=JQ\nExec=\"/opt/JQ/JQ\"\nTerminal=false\n");
    // A document opens with the user's application for it.
    CLinkItem document{u"/opt/JQ/说明 100%.txt", u"/m/说明.lnk", u"", u"/opt/JQ", u"说明书"};
    // A document is handed to xdg-open with its path quoted and '%' doubled, so "100%" becomes
    // "100%%". Path and Comment come from the fourth and fifth fields.
    EXPECT_EQ(DesktopEntryText(document, LinkTarget::Document),
              "[Desktop Entry]\nType=Application\nName=说明\nComment=说明书\n"
              "Exec=xdg-open \"/opt/JQ/说明 100%%.txt\"\nPath=/opt/JQ\nTerminal=false\n");
}

// Permission bits decide: execute for the owner alone is enough for a file. A folder is opened
// though it has execute bits, and a missing path is opened too.
TEST(DesktopEntry, ProgramsRunAndEverythingElseOpens) {
    const fs::path root = FreshFolder("link_targets");
    WriteBytes(root / "run", "#!/bin/sh\n");
    fs::permissions(root / "run", fs::perms(0755));
    WriteBytes(root / "owner_only", "#!/bin/sh\n");
    fs::permissions(root / "owner_only", fs::perms(0700));
    WriteBytes(root / "说明.txt", "text");
    fs::create_directories(root / "folder");
    fs::permissions(root / "folder", fs::perms(0755));
    const std::pair<const char*, LinkTarget> cases[] = {
        {"run", LinkTarget::Program},       {"owner_only", LinkTarget::Program},
        {"说明.txt", LinkTarget::Document}, {"folder", LinkTarget::Document},
        {"missing", LinkTarget::Document},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(KindOfTarget(root / name), kind) << name;
}

TEST(DesktopEntry, MenuSubFoldersBecomeMergedSubMenus) {
    SystemFolders folders;
    folders.menu = u"/h/apps";
    folders.desktop = u"/h/Desktop";
    const auto place = PlaceOfLink(u"/h/apps/线切割/工具/锥度&计算.lnk", folders);
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->inMenu);
    // The name keeps the sub-folders and swaps ".lnk" for ".desktop".
    EXPECT_EQ(place->name, fs::path(u"线切割/工具/锥度&计算.desktop"));
    EXPECT_EQ(place->subFolders, (std::vector<std::u16string>{u"线切割", u"工具"}));
    // The menu id joins sub-folders and file name with '-', since the merged menu names a flat id.
    EXPECT_EQ(MenuEntryId(*place), u"线切割-工具-锥度&计算.desktop");
    // The directory file for depth n joins a fixed prefix with the first n sub-folders, so depth 2
    // adds both.
    EXPECT_EQ(DirectoryFileName(place->subFolders, 1), u"trevan-线切割.directory");
    EXPECT_EQ(DirectoryFileName(place->subFolders, 2), u"trevan-线切割-工具.directory");
    EXPECT_EQ(MergedMenuFileName(*place), u"trevan-线切割-工具-锥度&计算.menu");
    // Each sub-folder becomes a nested Menu under Applications with its own Directory file. The
    // innermost menu includes the entry id, with '&' escaped as "&amp;" for XML.
    EXPECT_EQ(MergedMenuText(*place),
              "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
              "<Menu>\n"
              "  <Name>Applications</Name>\n"
              "  <Menu>\n"
              "    <Name>线切割</Name>\n"
              "    <Directory>trevan-线切割.directory</Directory>\n"
              "    <Menu>\n"
              "      <Name>工具</Name>\n"
              "      <Directory>trevan-线切割-工具.directory</Directory>\n"
              "      <Include>\n"
              "        <Filename>线切割-工具-锥度&amp;计算.desktop</Filename>\n"
              "      </Include>\n"
              "    </Menu>\n"
              "  </Menu>\n"
              "</Menu>\n");
    EXPECT_EQ(DirectoryEntryText(u"工具"), "[Desktop Entry]\nType=Directory\nName=工具\n");

    // On the desktop a sub-folder is a plain folder; directly in the menu there is none.
    const auto desktop = PlaceOfLink(u"/h/Desktop/线切割/JQ.lnk", folders);
    ASSERT_TRUE(desktop);
    EXPECT_FALSE(desktop->inMenu);
    EXPECT_EQ(desktop->name, fs::path(u"线切割/JQ.desktop"));
    const auto top = PlaceOfLink(u"/h/apps/JQ.lnk", folders);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->subFolders.empty());
    EXPECT_EQ(top->name, fs::path("JQ.desktop"));
    // A link outside both the menu and the desktop folder has no place.
    EXPECT_FALSE(PlaceOfLink(u"/h/elsewhere/JQ.lnk", folders));
}

}  // namespace
}  // namespace harnel
