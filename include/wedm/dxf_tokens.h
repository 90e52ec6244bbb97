#pragma once
// The one splitting of a DXF file's text into groups, for the main program's open and the
// preview alike: a code line, read as the integer it spells, and the value line right after it;
// and the one finding of where the ENTITIES section begins, with the header values that decide
// how the file's text is decoded. Both read the file's bytes in memory; several readers can work
// on parts of one file at once.
//
// The rules, one for every reader:
// - A line runs to its CR or LF, however long: a code line of 300 characters and a value of
//   5,000 are read whole, never cut.
// - A code line may stand between blanks and empty lines; leading zeros are allowed.
// - A value line loses its leading blanks; its trailing blanks are no part of a name, a layer
//   or a number (NameOf, ParseReal), so "EOF" padded with blanks is still the file's end.
// - CR LF is one line end, and so is the CR CR LF of a file whose line ends were converted
//   twice; a CR that no LF follows ends an empty line of its own.
// - The UTF-16 byte order mark FF FE before the text is no part of it: the groups are read as
//   bytes after it. The UTF-8 mark before a code line is no part of the code (ParseGroupCode).
// - A NUL byte anywhere makes the file no text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wedm/ascii_case.h"
#include "wedm/dxf_values.h"
#include "wedm/line_end.h"

namespace wedm::dxf {

namespace tokens {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
inline bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}
inline unsigned DigitValue(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

// A code line at `p` written in three columns, its digits to the right ("  0", " 10", "100"),
// and its line end, as most writers write them; read without a branch on its width. The
// code, its first digit in `first`; -1 for any other line.
inline std::int32_t ColumnCodeLine(const char* p, const char* end, const char*& first) {
    if (end - p < 4 || !IsLineEnd(p[3])) {
        return -1;
    }
    const unsigned v0 = DigitValue(p[0]);
    const unsigned v1 = DigitValue(p[1]);
    const unsigned v2 = DigitValue(p[2]);
    const bool d0 = v0 <= 9;
    const bool d1 = v1 <= 9;
    const bool blank0 = p[0] == ' ';
    const bool blank1 = p[1] == ' ';
    if (!(v2 <= 9 && (d1 || blank1) && (d0 || blank0) && !(d0 && blank1))) {
        return -1;
    }
    first = p + (d0 ? 0 : d1 ? 1 : 2);
    return static_cast<std::int32_t>((d0 ? v0 * 100 : 0) + (d1 ? v1 * 10 : 0) + v2);
}

// A code line of one to three digits at `p` and its line end: its length, the code in `code`;
// 0 for any other line.
inline std::size_t PlainCodeLine(const char* p, const char* end, std::int32_t& code) {
    if (end - p < 4) {
        return 0;
    }
    const unsigned d0 = DigitValue(p[0]);
    const unsigned d1 = DigitValue(p[1]);
    if (d0 > 9) {
        return 0;
    }
    if (d1 > 9) {
        code = static_cast<std::int32_t>(d0);
        return IsLineEnd(p[1]) ? 1 : 0;
    }
    const unsigned d2 = DigitValue(p[2]);
    if (d2 > 9) {
        code = static_cast<std::int32_t>(d0 * 10 + d1);
        return IsLineEnd(p[2]) ? 2 : 0;
    }
    code = static_cast<std::int32_t>(d0 * 100 + d1 * 10 + d2);
    return IsLineEnd(p[3]) ? 3 : 0;
}

}  // namespace tokens

// The text of a file's bytes: after the UTF-16 byte order mark, which is no part of it.
inline std::string_view TextOf(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        bytes.remove_prefix(2);
    }
    return bytes;
}

// Code and value lines over text in memory.
class Tokens {
  public:
    explicit Tokens(std::string_view text) : bytes_(text) {}

    enum class CodeLine {
        kCode,    // a group code
        kEnd,     // the end of the bytes
        kNoCode,  // a line that is no integer: codes and values can no longer be told apart
    };
    // The next group code line, empty lines and leading blanks before it skipped.
    CodeLine ReadCode(std::int32_t& code) {
        using namespace tokens;
        held_ = false;
        plainNumber_ = false;
        const char* p = bytes_.data() + position_;
        const char* const end = bytes_.data() + bytes_.size();
        // The text is read straight through: what comes a few lines on is fetched early.
        __builtin_prefetch(p + std::min<std::ptrdiff_t>(1024, end - p));
        // The LF of the CR LF that ended the value, then the code in its columns.
        const char* const start = p + (p < end && *p == '\n' ? 1 : 0);
        const char* first = nullptr;
        if (const std::int32_t columns = ColumnCodeLine(start, end, first); columns >= 0) {
            code = columns;
            SetToken(first, static_cast<std::size_t>(start + 3 - first));
            afterCr_ = start[3] == '\r';
            lastUnended_ = false;
            position_ = static_cast<std::size_t>(start + 4 - bytes_.data());
            return CodeLine::kCode;
        }
        while (p < end && IsBlank(*p)) {
            ++p;
        }
        position_ = static_cast<std::size_t>(p - bytes_.data());
        if (const std::size_t length = PlainCodeLine(p, end, code); length > 0) {
            SetToken(p, length);
            afterCr_ = p[length] == '\r';
            lastUnended_ = false;
            position_ += length + 1;
            return CodeLine::kCode;
        }
        afterCr_ = false;
        std::string_view line;
        if (!TakeLine(line)) {
            SetToken(nullptr, 0);
            return CodeLine::kEnd;
        }
        SetToken(line.data(), line.size());
        return ParseGroupCode(line, code) ? CodeLine::kCode : CodeLine::kNoCode;
    }

    // The value line of a group, the line right after its code: its length (0 for an empty
    // line, an empty value), or -1 at the end. Leading blanks are dropped.
    int ReadValue() {
        if (held_) {
            held_ = false;
            return static_cast<int>(tokenSize_);
        }
        const char* const begin = bytes_.data();
        const char* const end = begin + bytes_.size();
        const char* p = begin + position_;
        if (afterCr_) {
            afterCr_ = false;
            const char* at = p;
            while (at < end && *at == '\r') {
                ++at;
            }
            if (at < end && *at == '\n') {
                p = at + 1;
            } else if (at > p) {
                // An empty line ended by the CR at p.
                position_ = static_cast<std::size_t>(p - begin) + 1;
                lastUnended_ = false;
                afterCr_ = true;
                plainNumber_ = false;
                SetToken(begin + position_, 0);
                return 0;
            }
        }
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        position_ = static_cast<std::size_t>(p - begin);
        // Most values are plain decimals up to their line end: read as the number at once.
        const char* const numberEnd = ReadPlainDecimal(p, end, number_);
        plainNumber_ = numberEnd != nullptr && numberEnd < end && tokens::IsLineEnd(*numberEnd);
        if (plainNumber_) {
            afterCr_ = *numberEnd == '\r';
            lastUnended_ = false;
            position_ = static_cast<std::size_t>(numberEnd - begin) + 1;
            SetToken(p, static_cast<std::size_t>(numberEnd - p));
            return static_cast<int>(tokenSize_);
        }
        std::string_view line;
        if (!TakeLine(line)) {
            SetToken(nullptr, 0);
            return -1;
        }
        SetToken(line.data(), line.size());
        return static_cast<int>(std::min<std::size_t>(tokenSize_, kMaxLength));
    }

    // The value just read as the number it is, as ParseReal reads it; false for a value that
    // is none. A plain decimal was read as the line was.
    bool Real(double& out) const {
        if (plainNumber_) {
            out = number_;
            return true;
        }
        return ParseReal(Token(), out);
    }
    // The next ReadValue gives the value just read once more.
    void Unread() { held_ = true; }
    bool Held() const { return held_; }

    std::string_view Token() const { return {tokenData_, tokenSize_}; }
    std::size_t Position() const { return position_; }
    // The last line read ended with the bytes, without its line end.
    bool LastLineUnended() const { return lastUnended_; }
    // A line read held a NUL byte: the file is no text.
    bool SawNul() const { return sawNul_; }

  private:
    // What ReadValue's length says at most; the value itself is whole.
    static constexpr std::size_t kMaxLength = 0x7FFFFFFF;

    // The whole line at the read position, which moves past its line end; false at the end.
    bool TakeLine(std::string_view& line) {
        if (position_ >= bytes_.size()) {
            return false;
        }
        const char* start = bytes_.data() + position_;
        const char* end = start + (bytes_.size() - position_);
        const char* stop = FindLineEndOrNul(start, end);
        // A NUL byte marks the file as not text; the line still runs to its end.
        while (stop < end && *stop == '\0') {
            sawNul_ = true;
            stop = FindLineEndOrNul(stop + 1, end);
        }
        const std::size_t length = static_cast<std::size_t>(stop - start);
        afterCr_ = stop < end && *stop == '\r';
        lastUnended_ = stop == end;
        position_ += length + (stop < end ? 1 : 0);
        line = std::string_view(start, length);
        return true;
    }
    void SetToken(const char* data, std::size_t size) {
        tokenData_ = data;
        tokenSize_ = size;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
    // The token read last, kept as its parts: a line read is stored as them, never as one.
    const char* tokenData_ = nullptr;
    std::size_t tokenSize_ = 0;
    // The token is a plain decimal, of this value.
    bool plainNumber_ = false;
    double number_ = 0.0;
    bool held_ = false;
    // The last line ended with CR: an LF right after it belongs to that line end.
    bool afterCr_ = false;
    bool lastUnended_ = false;
    bool sawNul_ = false;
};

// The entities' text as the one entity reader reads it (dxf_entity_reader.h): from a group code
// on, to the end of the bytes or, with `endsAtEntity`, to where another reader's part of the
// file begins, at a group 0, so that the entity read last is whole. A code line that is no
// integer, a NUL byte, or a part that ends inside a group (its end was taken for an entity's
// start) make the file unreadable.
class EntityTokens {
  public:
    explicit EntityTokens(std::string_view bytes, bool endsAtEntity = false)
        : tokens_(bytes), endsAtEntity_(endsAtEntity) {}

    bool ReadCode(std::int32_t& code) {
        zeroNext_ = false;
        switch (tokens_.ReadCode(code)) {
            case Tokens::CodeLine::kCode:
                atEnd_ = false;
                zeroNext_ = code == 0;
                return true;
            case Tokens::CodeLine::kEnd:
                atEnd_ = true;
                return false;
            case Tokens::CodeLine::kNoCode:
                badCode_ = true;
                return false;
        }
        return false;
    }
    int ReadValue() {
        const bool held = tokens_.Held();
        zeroNext_ = false;
        const int length = tokens_.ReadValue();
        if (length < 0 && !held && !atEnd_ && endsAtEntity_) {
            cutGroup_ = true;
        }
        return length;
    }
    std::string_view Token() const { return tokens_.Token(); }
    bool Real(double& out) const { return tokens_.Real(out); }
    void Unread() { tokens_.Unread(); }
    bool ZeroValueNext() const { return zeroNext_ || tokens_.Held() || (atEnd_ && endsAtEntity_); }
    bool LastLineUnended() const { return tokens_.LastLineUnended(); }
    bool SawNul() const { return tokens_.SawNul(); }
    // A code line was no integer.
    bool BadCode() const { return badCode_; }
    bool Unreadable() const { return badCode_ || cutGroup_ || tokens_.SawNul(); }

  private:
    Tokens tokens_;
    const bool endsAtEntity_;
    bool zeroNext_ = false;
    bool atEnd_ = false;
    bool badCode_ = false;
    bool cutGroup_ = false;
};

// How the sections before the first ENTITIES section ended.
enum class Start {
    kEntities,     // the entities come next
    kNoEntities,   // the file's EOF came first
    kCutShort,     // the file ended before its EOF
    kNoStructure,  // no section: no DXF at all
    kBadCode,      // a group code that is no integer
    kNotText,      // a NUL byte
    kBinary,       // a binary DXF file
};

// What the operator is told of a file refused before its entities, the open and the preview
// alike; nullptr where the entities come next or the file ended before its EOF, which is read
// as far as it goes.
inline constexpr char16_t kBinaryRefusal[] = u"二进制DXF文件不能读入，未读入任何内容！";
inline constexpr char16_t kNotTextRefusal[] = u"文件不是文本格式的DXF文件，未读入任何内容！";
inline constexpr char16_t kNotDxfRefusal[] = u"文件不是DXF文件，未读入任何内容！";
inline constexpr char16_t kBadCodeRefusal[] = u"文件已损坏（组码不是整数），未读入任何内容！";
// The file's sections lead to no ENTITIES section: a damaged SECTION or ENTITIES word, or none.
inline constexpr char16_t kNoEntitiesRefusal[] =
    u"文件中找不到图元段（ENTITIES），未读入任何内容！";

inline const char16_t* StartRefusal(Start start) {
    switch (start) {
        case Start::kBinary:
            return kBinaryRefusal;
        case Start::kNotText:
            return kNotTextRefusal;
        case Start::kNoStructure:
            return kNotDxfRefusal;
        case Start::kBadCode:
            return kBadCodeRefusal;
        case Start::kNoEntities:
            return kNoEntitiesRefusal;
        case Start::kEntities:
        case Start::kCutShort:
            break;
    }
    return nullptr;
}

// What the sections before the entities say.
struct Sections {
    Start start = Start::kNoStructure;
    // The file's text (TextOf) and where in it the entities begin: just after the value
    // ENTITIES of the group 2 that follows a group 0 SECTION.
    std::string_view text;
    std::size_t entities = std::string_view::npos;
    // The header's $ACADVER and $DWGCODEPAGE values, where given.
    std::string_view version;
    std::string_view codePage;
    // The entities of sections before the entities that no writer names so (ENTITIEZ, or no
    // name at all): a damaged name, whose entities no reader reads, left out and told.
    std::size_t leftOut = 0;

    std::string_view Entities() const {
        return start == Start::kEntities ? text.substr(entities) : std::string_view();
    }
};

// Reads the file's sections by pairs of code and value up to the group 2 ENTITIES that names
// a section, comments aside, taking the header variables on the way and counting the entities
// of sections of a damaged name.
inline Sections FindSections(std::string_view bytes) {
    Sections found;
    found.text = TextOf(bytes);
    Tokens tokens(found.text);
    bool sectionSeen = false;
    // The last pair was 0 SECTION; the last group 9 named the variable whose value follows.
    bool sectionHead = false;
    // Inside a section of a name no writer gives.
    bool unknownSection = false;
    std::string_view* variable = nullptr;
    for (bool first = true;; first = false) {
        std::int32_t code = 0;
        const Tokens::CodeLine line = tokens.ReadCode(code);
        if (line != Tokens::CodeLine::kCode || tokens.ReadValue() < 0 || tokens.SawNul()) {
            found.start = first && tokens.Token() == kBinaryDxfSentinel ? Start::kBinary
                          : tokens.SawNul()                             ? Start::kNotText
                          : !sectionSeen                                ? Start::kNoStructure
                          : line == Tokens::CodeLine::kNoCode           ? Start::kBadCode
                                                                        : Start::kCutShort;
            return found;
        }
        if (code == kCommentCode) {
            continue;
        }
        const std::string_view value = tokens.Token();
        const std::string_view name = NameOf(value);
        if (sectionHead) {
            sectionHead = false;
            if (code == 2 && EqualNoCase(name, "ENTITIES")) {
                found.start = Start::kEntities;
                found.entities = tokens.Position();
                return found;
            }
            unknownSection = SectionKindOf(code, name) == SectionKind::kUnknown;
        }
        if (code == 0) {
            variable = nullptr;
            if (EqualNoCase(name, "SECTION")) {
                sectionSeen = true;
                sectionHead = true;
            } else if (EqualNoCase(name, "EOF")) {
                found.start = sectionSeen ? Start::kNoEntities : Start::kNoStructure;
                return found;
            } else if (EqualNoCase(name, "ENDSEC")) {
                unknownSection = false;
            } else if (unknownSection && IsEntityOfItsOwn(name)) {
                ++found.leftOut;
            }
        } else if (code == 9) {
            variable = name == "$ACADVER"       ? &found.version
                       : name == "$DWGCODEPAGE" ? &found.codePage
                                                : nullptr;
        } else if (variable != nullptr && (code == 1 || code == 3)) {
            *variable = name;
            variable = nullptr;
        }
    }
}

}  // namespace wedm::dxf
