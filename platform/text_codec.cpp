#include "platform/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

static_assert(std::endian::native == std::endian::little,
              "char16_t buffers are handed to iconv as UTF-16LE");

namespace wedm {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

std::mutex codePageMutex;
std::atomic<unsigned> codePageGeneration{0};

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// GBK files may hold GB18030 text written by newer tools; reading as GB18030 loses nothing,
// writing as CP936 keeps the files readable by every GBK reader.
std::string DecodeCharset(const std::string& cp) {
    const std::string u = Upper(cp);
    return (u == "GBK" || u == "CP936") ? "GB18030" : cp;
}

bool IsGbk(const std::string& cp) {
    const std::string u = Upper(cp);
    return u == "GBK" || u == "CP936";
}

std::string EncodeCharset(const std::string& cp) {
    const std::string u = Upper(cp);
    return (u == "GBK" || u == "CP936") ? "CP936" : cp;
}

class Iconv {
  public:
    Iconv() = default;
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    ~Iconv() { Close(); }

    bool Open(const std::string& to, const std::string& from) {
        Close();
        handle_ = iconv_open(to.c_str(), from.c_str());
        return handle_ != reinterpret_cast<iconv_t>(-1);
    }
    void Close() {
        if (handle_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(handle_);
        handle_ = reinterpret_cast<iconv_t>(-1);
    }
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_ = reinterpret_cast<iconv_t>(-1);
};

// Per-thread converters for the current code page, reopened when the setting changes.
struct Converters {
    unsigned generation = ~0u;
    bool gbk = false;
    // ASCII bytes stand for themselves and a line end is never part of another character.
    bool asciiRuns = false;
    // The code page writes every ASCII character as that one byte.
    bool keepsAscii = false;
    Iconv decode;
    Iconv encode;
};

bool CodePageUsable(const std::string& name) {
    Iconv dec, enc;
    return !name.empty() && dec.Open("UTF-16LE", DecodeCharset(name)) &&
           enc.Open(EncodeCharset(name), "UTF-16LE");
}

// Every program and library holds its own copy of this setting, so they all start from the
// same environment variable.
std::string& CodePage() {
    static std::string codePage = [] {
        const char* fromEnvironment = std::getenv("WEDM_ANSI_CODEPAGE");
        return (fromEnvironment != nullptr && CodePageUsable(fromEnvironment))
                   ? std::string(fromEnvironment)
                   : std::string("GBK");
    }();
    return codePage;
}

bool KeepsAscii(const Iconv& encode);

// Code pages in which every byte below 0x80 between characters is that ASCII character and LF
// is no byte of a longer character, so such runs need no converter.
bool DecodesAsciiRuns(const std::string& cp) {
    const std::string u = Upper(DecodeCharset(cp));
    return u == "GB18030" || u == "UTF-8" || u == "UTF8";
}

Converters& CurrentConverters() {
    thread_local Converters conv;
    const unsigned gen = codePageGeneration.load();
    if (conv.generation != gen) {
        const std::string cp = AnsiCodePage();
        conv.gbk = IsGbk(cp);
        conv.asciiRuns = DecodesAsciiRuns(cp);
        conv.decode.Open("UTF-16LE", DecodeCharset(cp));
        conv.encode.Open(EncodeCharset(cp), "UTF-16LE");
        conv.keepsAscii = KeepsAscii(conv.encode);
        conv.generation = gen;
    }
    return conv;
}

enum class Stop { kDone, kInvalid, kIncomplete, kFailed };

// Converts as much as possible; in/inLeft are advanced past what was converted.
Stop Convert(iconv_t cd, const char*& in, size_t& inLeft, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        char* inPtr = const_cast<char*>(in);
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        in = inPtr;
        if (r != static_cast<size_t>(-1))
            continue;
        if (err == E2BIG)
            continue;
        if (err == EILSEQ)
            return Stop::kInvalid;
        if (err == EINVAL)
            return Stop::kIncomplete;
        return Stop::kFailed;
    }
    // Flush any shift state (none for the code pages in use, but harmless).
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    return Stop::kDone;
}

// Every ASCII character but NUL, encoded one by one, comes out as its own byte.
bool KeepsAscii(const Iconv& encode) {
    if (!encode.valid()) {
        return false;
    }
    for (char16_t c = 1; c < 0x80; ++c) {
        const char* in = reinterpret_cast<const char*>(&c);
        size_t left = sizeof c;
        std::string out;
        if (Convert(encode.get(), in, left, out) != Stop::kDone || out.size() != 1 ||
            out[0] != static_cast<char>(c)) {
            return false;
        }
    }
    return true;
}

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Number of UTF-16 units of the character that starts at text[i].
size_t CharUnits(std::u16string_view text, size_t i) {
    return (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ? 2 : 1;
}

}  // namespace

void SetAnsiCodePage(const std::string& name) {
    if (!CodePageUsable(name))
        return;
    std::lock_guard<std::mutex> lock(codePageMutex);
    CodePage() = name;
    codePageGeneration.fetch_add(1);
}

std::string AnsiCodePage() {
    std::lock_guard<std::mutex> lock(codePageMutex);
    return CodePage();
}

namespace {

// Units beyond the bytes' count that a decoding starts with: a converter wants room for the
// longest character it might write before it writes one, and for its shift state at the end.
constexpr size_t kDecodeSlack = 8;

// Makes room for `units` more UTF-16 units after out[at].
void Reserve(std::u16string& out, size_t at, size_t units) {
    if (out.size() - at < units)
        out.resize(std::max(out.size() * 2, at + units));
}

// Converts whole bytes of a code page (a converter to UTF-16LE) into out from out[at] on, growing
// out where it runs short; the end of what was written. An invalid byte becomes '?' (CP936's euro
// 0x80 the euro when `gbk`), an incomplete character at the end one '?'.
size_t DecodeInto(const Iconv& decode, bool gbk, std::string_view bytes, std::u16string& out,
                  size_t at) {
    const iconv_t cd = decode.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t left = bytes.size();
    Reserve(out, at, left);
    while (left > 0) {
        char* outPtr = reinterpret_cast<char*>(out.data() + at);
        size_t outLeft = (out.size() - at) * 2;
        const size_t r = iconv(cd, &in, &left, &outPtr, &outLeft);
        const int err = errno;
        at = static_cast<size_t>(reinterpret_cast<char16_t*>(outPtr) - out.data());
        if (r != static_cast<size_t>(-1))
            break;
        if (err == E2BIG) {
            Reserve(out, at, left + kDecodeSlack);
            continue;
        }
        Reserve(out, at, 1);
        // CP936 writes the euro sign as the single byte 0x80, which GB18030 does not know.
        const bool euro = gbk && err == EILSEQ && static_cast<unsigned char>(*in) == 0x80;
        out[at++] = euro ? u'\u20AC' : u'?';
        if (err != EILSEQ)
            return at;
        ++in;
        --left;
    }
    // Flush any shift state (none for the code pages in use, but harmless).
    Reserve(out, at, kDecodeSlack);
    char* outPtr = reinterpret_cast<char*>(out.data() + at);
    size_t outLeft = (out.size() - at) * 2;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    return static_cast<size_t>(reinterpret_cast<char16_t*>(outPtr) - out.data());
}

// The bytes below 0x80 from bytes[i] on, widened into out from out[at] on; where they stop.
size_t WidenAscii(std::string_view bytes, size_t i, std::u16string& out, size_t& at) {
    const size_t n = bytes.size();
    Reserve(out, at, n - i);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* o = out.data();
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, b + i, 8);
        if (word & 0x8080808080808080u)
            break;
        for (int k = 0; k < 8; ++k)
            o[at + k] = b[i + k];
        i += 8;
        at += 8;
    }
    while (i < n && b[i] < 0x80)
        o[at++] = b[i++];
    return i;
}

// Bytes of a code page as text written over out: sized once for the bytes (a byte makes at most
// one unit in the code pages in use), decoded into it, cut to what it holds. With `asciiRuns`
// the ASCII between the lines that hold other characters is taken as it is.
void DecodeWith(const Iconv& decode, bool gbk, bool asciiRuns, std::string_view bytes,
                std::u16string& out) {
    out.resize(bytes.size() + kDecodeSlack);
    size_t at = 0;
    if (!asciiRuns) {
        out.resize(DecodeInto(decode, gbk, bytes, out, 0));
        return;
    }
    for (size_t i = 0; i < bytes.size();) {
        i = WidenAscii(bytes, i, out, at);
        if (i == bytes.size())
            break;
        const size_t lineEnd = bytes.find('\n', i);
        const size_t end = lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1;
        at = DecodeInto(decode, gbk, bytes.substr(i, end - i), out, at);
        i = end;
    }
    out.resize(at);
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view ansi) {
    const Converters& conv = CurrentConverters();
    std::u16string out;
    DecodeWith(conv.decode, conv.gbk, conv.asciiRuns, ansi, out);
    return out;
}

struct CodePageDecoder::Converter {
    Iconv decode;
    bool gbk = false;
    bool asciiRuns = false;
};

CodePageDecoder::CodePageDecoder(const std::string& codePage) {
    auto converter = std::make_unique<Converter>();
    if (!codePage.empty() && converter->decode.Open("UTF-16LE", DecodeCharset(codePage))) {
        converter->gbk = IsGbk(codePage);
        converter->asciiRuns = DecodesAsciiRuns(codePage);
        converter_ = std::move(converter);
    }
}

CodePageDecoder::~CodePageDecoder() = default;

std::u16string CodePageDecoder::Decode(std::string_view bytes) const {
    if (!converter_)
        return AnsiToUtf16(bytes);
    std::u16string out;
    DecodeWith(converter_->decode, converter_->gbk, converter_->asciiRuns, bytes, out);
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    std::string out;
    AppendAnsi(text, out);
    return out;
}

bool AnsiKeepsAscii() {
    return CurrentConverters().keepsAscii;
}

void AppendAnsi(std::u16string_view text, std::string& out) {
    Converters& conv = CurrentConverters();
    if (conv.keepsAscii &&
        std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
        out.append(text.begin(), text.end());
        return;
    }
    const char* const begin = reinterpret_cast<const char*>(text.data());
    const char* in = begin;
    size_t left = text.size() * 2;
    while (left > 0) {
        const Stop stop = Convert(conv.encode.get(), in, left, out);
        if (stop == Stop::kDone)
            break;
        out.push_back('?');
        if (stop != Stop::kInvalid)
            break;
        const size_t skip = CharUnits(text, static_cast<size_t>(in - begin) / 2) * 2;
        in += std::min(skip, left);
        left -= std::min(skip, left);
    }
}

std::string Utf16ToAnsiLimited(std::u16string_view text, size_t maxBytes) {
    std::string whole = Utf16ToAnsi(text);
    if (whole.size() <= maxBytes)
        return whole;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t units = CharUnits(text, i);
        const std::string one = Utf16ToAnsi(text.substr(i, units));
        if (out.size() + one.size() > maxBytes)
            break;
        out += one;
        i += units;
    }
    return out;
}

size_t AnsiCompletePrefix(std::string_view ansi) {
    Converters& conv = CurrentConverters();
    std::string sink;
    const char* in = ansi.data();
    size_t left = ansi.size();
    while (left > 0) {
        const Stop stop = Convert(conv.decode.get(), in, left, sink);
        sink.clear();
        if (stop == Stop::kIncomplete)
            return static_cast<size_t>(in - ansi.data());
        if (stop != Stop::kInvalid)
            break;
        ++in;
        --left;
    }
    return ansi.size();
}

namespace {

// A byte of a file name that is no part of valid UTF-8 stands as this plus the byte.
constexpr char16_t kEscapedByte = 0xDC00;

// UTF-8 to UTF-16 written over out, sized once (a byte makes at most one unit); an invalid
// byte becomes U+FFFD, or with `escapeBytes` U+DC80..U+DCFF.
void DecodeUtf8(std::string_view utf8, bool escapeBytes, std::u16string& out) {
    out.resize(utf8.size());
    size_t at = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80) {
            len = 1, cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, cp = b & 0x07, min = 0x10000;
        }
        bool ok = len > 0 && i + len <= utf8.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            out[at++] = escapeBytes ? static_cast<char16_t>(kEscapedByte + b) : kReplacement;
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[at++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[at++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[at++] = static_cast<char16_t>(cp);
        }
        i += len;
    }
    out.resize(at);
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, except with `unescapeBytes` one of
// U+DC80..U+DCFF, which becomes the byte it stands for.
std::string EncodeUtf8(std::u16string_view text, bool unescapeBytes) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (IsHighSurrogate(cp) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (unescapeBytes && cp >= kEscapedByte + 0x80 && cp <= kEscapedByte + 0xFF) {
            out.push_back(static_cast<char>(cp - kEscapedByte));
            continue;
        } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    DecodeUtf8(utf8, false, out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    return EncodeUtf8(text, false);
}

std::u16string FileNameToUtf16(std::string_view bytes) {
    std::u16string out;
    DecodeUtf8(bytes, true, out);
    return out;
}

std::string Utf16ToFileName(std::u16string_view name) {
    return EncodeUtf8(name, true);
}

namespace {

constexpr std::u16string_view kFileUri = u"file://";

bool KeptAsText(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

}  // namespace

std::u16string FileNameToProfileText(std::u16string_view name) {
    const bool keptBytes = std::any_of(name.begin(), name.end(),
                                       [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
    if (!keptBytes) {
        return std::u16string(name);
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string text(kFileUri);
    for (const char byte : Utf16ToFileName(name)) {
        if (KeptAsText(byte)) {
            text += static_cast<char16_t>(byte);
        } else {
            const auto value = static_cast<unsigned char>(byte);
            text += u'%';
            text += static_cast<char16_t>(kHex[value >> 4]);
            text += static_cast<char16_t>(kHex[value & 0xF]);
        }
    }
    return text;
}

std::u16string FileNameFromProfileText(std::u16string_view text) {
    if (text.substr(0, kFileUri.size()) != kFileUri) {
        return std::u16string(text);
    }
    // Escapes give bytes; anything else stands for its own bytes.
    std::string bytes;
    std::size_t run = kFileUri.size();
    for (std::size_t i = run; i < text.size(); ++i) {
        if (text[i] != u'%' || i + 2 >= text.size() || HexValue(text[i + 1]) < 0 ||
            HexValue(text[i + 2]) < 0) {
            continue;
        }
        bytes += Utf16ToFileName(text.substr(run, i - run));
        bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
        run = i + 1;
    }
    bytes += Utf16ToFileName(text.substr(run));
    return FileNameToUtf16(bytes);
}

std::u16string Utf16LeToUtf16(std::string_view bytes) {
    std::u16string out(bytes.size() / 2, u'\0');
    // An empty view may have no data at all.
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::string Utf16ToUtf16Le(std::u16string_view text, bool withByteOrderMark) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    if (withByteOrderMark)
        out.append("\xFF\xFE", 2);
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

TextEncoding TextFileEncoding(std::string_view bytes, size_t& markLength) {
    if (bytes.starts_with("\xFF\xFE")) {
        markLength = 2;
        return TextEncoding::kUtf16;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        markLength = 3;
        return TextEncoding::kUtf8;
    }
    markLength = 0;
    return TextEncoding::kAnsi;
}

void DecodeTextInto(std::string_view bytes, TextEncoding encoding, std::u16string& out) {
    switch (encoding) {
        case TextEncoding::kUtf16:
            out.resize(bytes.size() / 2);
            std::memcpy(out.data(), bytes.data(), out.size() * 2);
            return;
        case TextEncoding::kUtf8:
            DecodeUtf8(bytes, false, out);
            return;
        case TextEncoding::kAnsi: {
            const Converters& conv = CurrentConverters();
            DecodeWith(conv.decode, conv.gbk, conv.asciiRuns, bytes, out);
            return;
        }
    }
}

std::u16string DecodeText(std::string_view bytes) {
    size_t mark = 0;
    const TextEncoding encoding = TextFileEncoding(bytes, mark);
    std::u16string text;
    DecodeTextInto(bytes.substr(mark), encoding, text);
    // Copied once more only where much of it is left over (text of two-byte characters).
    if (text.capacity() - text.size() > text.size() / 8)
        text.shrink_to_fit();
    return text;
}

std::u16string DecodeTextLine(std::string_view bytes, bool utf16) {
    return utf16 ? Utf16LeToUtf16(bytes) : AnsiToUtf16(bytes);
}

}  // namespace wedm
