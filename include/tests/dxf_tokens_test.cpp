// The one splitting of DXF text into groups and the one finding of its sections, as the open and
// the preview both read them.

#include "wedm/dxf_tokens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using wedm::dxf::Start;
using wedm::dxf::Tokens;

// The groups of `text` as "code=value" each, then how the reading ended: "end", "nocode" or
// "cut" (a code without its value), and "nul" after a NUL byte.
std::vector<std::string> Groups(std::string_view text) {
    // Reads a code line and then a value line in turn, since every group is such a pair.
    Tokens tokens(text);
    std::vector<std::string> groups;
    for (;;) {
        std::int32_t code = 0;
        const Tokens::CodeLine line = tokens.ReadCode(code);
        // Any outcome other than kCode and kEnd is traced as "nocode", such as the code line "1x".
        if (line != Tokens::CodeLine::kCode) {
            groups.push_back(line == Tokens::CodeLine::kEnd ? "end" : "nocode");
            break;
        }
        // A negative length means the text ended after the code, before its value.
        const int length = tokens.ReadValue();
        if (length < 0) {
            groups.push_back("cut");
            break;
        }
        // The returned length must equal the size of the token view.
        EXPECT_EQ(static_cast<std::size_t>(length), tokens.Token().size());
        groups.push_back(std::to_string(code) + "=" + std::string(tokens.Token()));
    }
    // Checked after the loop because a NUL byte does not stop the reading: "0\nLI\0NE\n" still
    // gives its group and ends normally.
    if (tokens.SawNul()) {
        groups.push_back("nul");
    }
    return groups;
}

TEST(DxfTokensTest, GroupsAreReadWholeByOneRule) {
    const std::string longValue(5000, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> groups;
    };
    // A code line of 298 zeros and then 10 reads as 10, and a code padded with 150 blanks on each
    // side reads as 20. A UTF-8 mark before a code is dropped, even a later one, but after "0" it
    // makes the line no code.
    const Case cases[] = {
        {"codes in columns, plain and padded",
         "  0\r\nLINE\r\n 10\r\n1.5\r\n 010 \r\n-2\r\n",
         {"0=LINE", "10=1.5", "10=-2", "end"}},
        {"a code line of 300 characters is read whole, never cut at 255",
         std::string(298, '0') + "10\n7\n" + std::string(150, ' ') + "20" + std::string(150, ' ') +
             "\n8\n",
         {"10=7", "20=8", "end"}},
        {"a code line that is no integer", "10\n1\n1x\n2\n", {"10=1", "nocode"}},
        {"a value of 5,000 characters is whole",
         "1\n" + longValue + "\n0\nEOF\n",
         {"1=" + longValue, "0=EOF", "end"}},
        {"leading blanks dropped, trailing ones kept for the reader to trim",
         "0\n \tLINE   \n8\n  \n",
         {"0=LINE   ", "8=", "end"}},
        {"empty lines before a code are passed over, an empty value is a value",
         "\n\n0\n\n8\nA\n",
         {"0=", "8=A", "end"}},
        {"CR CR LF ends one line, and so does a lone CR",
         "0\r\r\nLINE\r\r\n8\r\r\n\r\r\n10\r1\r\n",
         {"0=LINE", "8=", "10=1", "end"}},
        {"a code whose value the text ends before", "0\nLINE\n10\n", {"0=LINE", "cut"}},
        {"the last line without its line end", "0\nEOF", {"0=EOF", "end"}},
        {"a NUL byte marks no text",
         std::string("0\nLI\0NE\n", 8),
         {std::string("0=LI\0NE", 7), "end", "nul"}},
        {"the UTF-8 mark before a code is no part of it, after one it is",
         "\xEF\xBB\xBF"
         "0\nA\n\xEF\xBB\xBF"
         "0\nB\n0\xEF\xBB\xBF\nC\n",
         {"0=A", "0=B", "nocode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Groups(c.text), c.groups);
    }
}

TEST(DxfTokensTest, TheSectionsFindTheEntitiesAndTheHeadersTextValues) {
    // The version value carries two trailing blanks, which are expected trimmed away, leaving
    // "AC1015".
    const std::string head =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015  \n9\n$DWGCODEPAGE\n3\nANSI_936\n"
        "0\nENDSEC\n";
    const std::string entities = "0\nSECTION\n2\nENTITIES\n";
    // For each file that reaches its entities, Entities() is expected to give this: the text after
    // the ENTITIES name.
    const std::string rest = "0\nLINE\n0\nENDSEC\n0\nEOF\n";
    struct Case {
        const char* what;
        std::string bytes;
        Start start;
        // The text from where the entities begin, for kEntities.
        std::string entitiesText;
        // Entities of sections of a damaged name before them.
        std::size_t leftOut = 0;
    };
    // leftOut is 3 in the damaged case: LINE and POLYLINE of ENTITIEZ, its VERTEX and SEQEND not
    // counted apart, and the CIRCLE of the nameless section; the BLOCKS section adds none. An EOF
    // ahead of the entities section ends the search as kNoEntities.
    const Case cases[] = {
        {"a file as writers write it", head + entities + rest, Start::kEntities, rest},
        {"the UTF-8 mark before the first code", "\xEF\xBB\xBF" + entities + rest, Start::kEntities,
         rest},
        {"the UTF-16 mark before the text", "\xFF\xFE" + entities + rest, Start::kEntities, rest},
        {"names padded with blanks, a comment between section and name",
         "0\nSECTION   \n999\nnote\n2\nENTITIES" + std::string(5000, ' ') + "\n" + rest,
         Start::kEntities, rest},
        {"a name only in a value of another group",
         "0\nSECTION\n2\nHEADER\n1\nENTITIES\n0\nENDSEC\n0\nEOF\n", Start::kNoEntities, ""},
        {"EOF padded with blanks before any entities",
         head + "0\nEOF" + std::string(5000, ' ') + "\n" + entities + rest, Start::kNoEntities, ""},
        // A section of a damaged name or of none: each of its entities is left out, a polyline
        // once; those of the sections writers write, a block's among them, are none.
        {"sections of a damaged name and of none",
         head + "0\nSECTION\n2\nENTITIEZ\n0\nLINE\n0\nPOLYLINE\n0\nVERTEX\n0\nSEQEND\n" +
             "0\nENDSEC\n0\nSECTION\n0\nCIRCLE\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" +
             "0\nBLOCK\n0\nLINE\n0\nENDBLK\n0\nENDSEC\n" + entities + rest,
         Start::kEntities, rest, 3},
        {"the file ends first", head, Start::kCutShort, ""},
        {"no section at all", "0\nLINE\n0\nEOF\n", Start::kNoStructure, ""},
        {"a code that is no integer", head + "x\n" + entities + rest, Start::kBadCode, ""},
        {"a NUL byte", head + std::string("0\n\0\n", 4) + entities + rest, Start::kNotText, ""},
        {"binary DXF", "AutoCAD Binary DXF\r\n\x1a" + std::string(1, '\0') + "rest", Start::kBinary,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wedm::dxf::Sections sections = wedm::dxf::FindSections(c.bytes);
        EXPECT_EQ(sections.start, c.start);
        EXPECT_EQ(sections.Entities(), c.entitiesText);
        EXPECT_EQ(sections.leftOut, c.leftOut);
    }
    // The header values are checked once, on the plain file whose header comes first.
    const std::string file = head + entities + rest;
    const wedm::dxf::Sections sections = wedm::dxf::FindSections(file);
    EXPECT_EQ(sections.version, "AC1015");
    EXPECT_EQ(sections.codePage, "ANSI_936");
}

}  // namespace
