#pragma once
// Text conversions between the "ANSI" code page of text files, UTF-16 (the programs' strings)
// and UTF-8 (paths, Qt). The ANSI code page is a process setting, GBK by default: bytes are
// decoded as GB18030 (a superset, so nothing readable is lost) and encoded as CP936, with '?'
// for characters the code page cannot hold.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace wedm {

// Accepts any name glibc iconv knows ("GBK", "CP936", "GB18030", "UTF-8", "CP1252", ...);
// an unknown name leaves the setting unchanged. The environment variable WEDM_ANSI_CODEPAGE
// gives the starting value.
void SetAnsiCodePage(const std::string& codePage);
std::string AnsiCodePage();

// Bytes that are not valid in the code page, and an incomplete character at the end,
// each become '?'.
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);
// The same appended to `out`. ASCII text goes straight through where the code page writes
// ASCII as it is (GBK and the code pages of drawings do): only other text is converted.
void AppendAnsi(std::u16string_view text, std::string& out);
// Whether the code page writes every ASCII character as that one byte, so that a writer of
// many ASCII lines may put them out as they are.
bool AnsiKeepsAscii();

// The ANSI form of text cut to at most maxBytes on a character boundary.
std::string Utf16ToAnsiLimited(std::u16string_view text, size_t maxBytes);

// Length of the longest prefix of ansi that ends on a character boundary, so that a reader
// working by chunks can carry the rest of a double-byte character over to the next chunk.
size_t AnsiCompletePrefix(std::string_view ansi);

// Text in a code page a file names itself ("GBK", "CP1252", "UTF-8": any name glibc iconv
// knows), read as AnsiToUtf16 reads the ANSI code page: GBK as GB18030 with CP936's euro, and a
// byte the code page cannot read, or an incomplete character at the end, as '?'. An empty or
// unknown name reads as the ANSI code page. One thread at a time.
class CodePageDecoder {
  public:
    explicit CodePageDecoder(const std::string& codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    std::u16string Decode(std::string_view bytes) const;

  private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
};

// Invalid sequences and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

// File names are bytes, mostly UTF-8 but not always (GBK names from archives of other
// systems). A byte that is no part of valid UTF-8 stands as U+DC80..U+DCFF (0xDC00 plus the
// byte), which no valid name holds, so the name's bytes come back as they were.
std::u16string FileNameToUtf16(std::string_view bytes);
std::string Utf16ToFileName(std::u16string_view name);

// A file name as a profile keeps it. The profile holds text, and a name with bytes that are
// no UTF-8 has no text: it is stored as a file URI of its bytes ("file:///data/%CD%BC.jq"),
// which no absolute path can be mistaken for. Other names are stored as they are.
std::u16string FileNameToProfileText(std::u16string_view name);
std::u16string FileNameFromProfileText(std::u16string_view text);

// UTF-16 little-endian bytes (an odd last byte is ignored) and back.
std::u16string Utf16LeToUtf16(std::string_view bytes);
std::string Utf16ToUtf16Le(std::u16string_view text, bool withByteOrderMark);

// How a whole text file is written, by its byte order mark: UTF-16LE after FF FE, UTF-8 after
// EF BB BF, ANSI otherwise. `markLength` is set to the mark's length.
enum class TextEncoding { kAnsi, kUtf8, kUtf16 };
TextEncoding TextFileEncoding(std::string_view bytes, size_t& markLength);
// Bytes of that encoding as text written over `out`: sized once for the bytes, decoded straight
// into it, cut to what it holds (its capacity stays for the next piece). The bytes are whole
// characters, as a piece of a file that ends after a line end is.
void DecodeTextInto(std::string_view bytes, TextEncoding encoding, std::u16string& out);
// A whole text file's contents, decoded so.
std::u16string DecodeText(std::string_view bytes);
// One line of such a file, its bytes as wedm::TextLines gives them.
std::u16string DecodeTextLine(std::string_view bytes, bool utf16);

}  // namespace wedm
