/*
 * Converts texts between UTF-16 and UTF-8, and checks and quotes table and field names for SQLite
 * statements. ToUtf8 gives up on an unpaired surrogate, while FromUtf8 never fails: it turns each
 * bad byte into U+FFFD and carries on one byte later. IsValidName counts characters through
 * FromUtf8 and refuses the reserved prefix through EqualNoCase. QuoteName doubles inner quotes, so
 * a name stays one identifier.
 */
#include "Tessik/sql_text.h"

#include <cstdint>

namespace wedm::sqltext {

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, uint32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    }
}

}  // namespace

std::optional<std::string> ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return std::nullopt;
            }
            // A valid pair becomes one code point, and i steps past the low half. For example,
            // high D83D and low DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return std::nullopt;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte fixes the sequence length. A continuation byte (10xxxxxx), or a lead of
        // 0xF8 or above, gives 0, which is then invalid.
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        uint32_t code = length == 1   ? lead
                        : length == 2 ? (lead & 0x1F)
                        : length == 3 ? (lead & 0x0F)
                                      : (lead & 0x07);
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms by the smallest code point each length may carry. C0 80 decodes
        // to 0 but a two-byte form needs at least 0x80, so it fails. Surrogates and values past
        // 0x10FFFF fail too.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        // On any fault only the lead byte is consumed, so the bytes after it are read again. E2 41
        // gives U+FFFD and then 'A'.
        if (!valid) {
            out.push_back(u'\xFFFD');
            ++i;
            continue;
        }
        AppendUtf16(out, code);
        i += length;
    }
    return out;
}

bool IsValidName(std::string_view name) {
    // The 64 limit counts UTF-16 units of the decoded name, not bytes. A name of 64 Chinese
    // characters is 192 bytes and still passes.
    if (name.empty() || name.front() == ' ' || FromUtf8(name).size() > 64) {
        return false;
    }
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Checked byte by byte. Every byte of a multibyte UTF-8 character is 0x80 or higher, so
        // only ASCII characters can be refused here.
        if (byte < 0x20 || byte == 0x7F || c == '.' || c == '!' || c == '`' || c == '[' ||
            c == ']') {
            return false;
        }
    }
    constexpr std::string_view kReserved = "sqlite_";
    // The sqlite_ prefix is refused in any letter case, so SQLITE_MASTER fails as well.
    return !(name.size() >= kReserved.size() &&
             EqualNoCase(name.substr(0, kReserved.size()), kReserved));
}

std::string QuoteName(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted.push_back(c);
        // Doubling keeps a quote inside the name: a"b becomes "a""b".
        if (c == '"') {
            quoted.push_back('"');
        }
    }
    quoted.push_back('"');
    return quoted;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace wedm::sqltext
