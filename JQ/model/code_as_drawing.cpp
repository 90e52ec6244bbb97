// A 3B/4B machining-code file read back as a drawing: every line and arc block
// becomes an element, chained from the origin; everything else is passed over.

#include <cstdint>
#include <string>
#include <string_view>

#include "JQ/model/elements_from_3b.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "JQ/model/text_file.h"
#include "JQ/model/text_scanner.h"

namespace jq {

namespace {

using namespace import_support;

struct CodeBlock {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t j = 0;
    char countAxis = 0;
    char kind = 0;  // 'L', 'N' or 'S'
    char quadrant = 0;
};

std::u16string_view DropBlanks(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
        text.remove_prefix(1);
    }
    return text;
}

bool IsQuadrant(char16_t c) {
    return c >= u'1' && c <= u'4';
}

// The block of one code line: "B x B y B j", the count axis after the first G,
// then the segment kind, which may follow a 4B direction mark made of D.
bool ParseBlock(std::u16string_view line, CodeBlock& block) {
    const char16_t first = line.empty() ? u'\0' : line.front();
    if (first != u'B' && first != u'L' && first != u'N') {
        return false;
    }
    const std::size_t b = line.find(u'B');
    if (b == std::u16string_view::npos) {
        return false;
    }
    line.remove_prefix(b);
    TextScanner scanner(line);
    if (!scanner.Literal(u'B') || !scanner.Int32(block.x) || !scanner.Literal(u'B') ||
        !scanner.Int32(block.y) || !scanner.Literal(u'B') || !scanner.Int32(block.j)) {
        return false;
    }
    const std::size_t g = line.find(u'G');
    if (g == std::u16string_view::npos || g + 1 >= line.size() ||
        (line[g + 1] != u'X' && line[g + 1] != u'Y')) {
        return false;
    }
    block.countAxis = static_cast<char>(line[g + 1]);
    std::u16string_view rest = DropBlanks(line.substr(g + 2));
    std::u16string withoutMarks;
    if (!rest.empty() && rest.front() == u'D') {
        for (char16_t c : rest) {
            if (c != u'D') {
                withoutMarks.push_back(c);
            }
        }
        rest = DropBlanks(withoutMarks);
    }
    if (rest.size() >= 2 && rest[0] == u'L' && IsQuadrant(rest[1])) {
        block.kind = 'L';
        block.quadrant = static_cast<char>(rest[1]);
        return true;
    }
    if (rest.size() >= 3 && (rest[0] == u'N' || rest[0] == u'S') && IsQuadrant(rest[2])) {
        block.kind = static_cast<char>(rest[0]);
        block.quadrant = static_cast<char>(rest[2]);
        return true;
    }
    return false;
}

}  // namespace

int CLayer::ReadCodeAsDrawing(const std::u16string& path, std::u16string* why) {
    SetWhy(why, u"");
    CTextFile file;
    if (!file.Open(FsPath(path), CTextFile::modeRead)) {
        SetWhy(why, kCannotOpen);
        return 0;
    }
    double x = 0.0;
    double y = 0.0;
    std::u16string line;
    // Pauses ("D") and blank lines are short but do not end the code.
    while (file.ReadString(line, ShortLine::kDelivered)) {
        CodeBlock block;
        if (!ParseBlock(line, block)) {
            continue;
        }
        if (block.kind == 'L') {
            NewLineFrom3B(lines, x, y, block.x, block.y, block.j, block.countAxis, block.quadrant);
        } else {
            NewArcFrom3B(arcs, x, y, block.x, block.y, block.j, block.countAxis, block.kind,
                         block.quadrant);
        }
    }
    return 1;
}

}  // namespace jq
