#pragma once
// Receipt and bill pages made from the shop's templates in the "Grand" folder: UTF-16 HTML
// with placeholder words ("idCustomer", "idTotal", the picture name "road.bmp", ...) and one
// row block `<div id="jq356" ...>...</div>` that a page repeats per job. Shared by the main
// program's receipts and the fee settlement program's bills.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wedm/fee_handoff.h"

namespace wedm::fee {

inline constexpr std::u16string_view kRowBlockMark = u"<div id=\"jq356\"";
inline constexpr std::u16string_view kRowBlockEnd = u"</div>";
inline constexpr std::u16string_view kPageEnd = u"</html>";
inline constexpr std::u16string_view kPictureName = u"road.bmp";
// What an empty text shows.
inline constexpr std::u16string_view kEmptyText = u"&nbsp;";

// Text of the operator's or the customer's as it may stand in a page.
inline std::u16string HtmlEscape(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            case u'"':
                out += u"&quot;";
                break;
            case u'\'':
                out += u"&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// An escaped text, or the blank of an empty one.
inline std::u16string PageText(std::u16string_view text) {
    return text.empty() ? std::u16string(kEmptyText) : HtmlEscape(text);
}

// The templates of a fee method: the files "<title>.<method>" of the program folder's
// "Grand", by name, at most `most` of them.
inline std::vector<std::filesystem::path> PageTemplates(const std::filesystem::path& programFolder,
                                                        int method, size_t most) {
    std::vector<std::filesystem::path> found;
    const std::string extension = std::string(".").append(std::to_string(method));
    std::error_code error;
    for (std::filesystem::directory_iterator it(programFolder / "Grand", error), end;
         !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == extension)
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    if (found.size() > most)
        found.resize(most);
    return found;
}

// A template read as UTF-16LE bytes (an odd last byte is dropped).
inline std::u16string TemplateText(const std::vector<uint8_t>& bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return text;
}

inline std::vector<uint8_t> PageBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return bytes;
}

// The head before the row block, the row block through its "</div>", and the tail after it
// through the first "</html>" (what follows is dropped). A template without a row block is
// all head; one without "</html>" keeps its whole end.
struct TemplateParts {
    std::u16string head;
    std::u16string row;
    std::u16string tail;
};

inline TemplateParts SplitTemplate(std::u16string_view text) {
    const size_t pageEnd = text.find(kPageEnd);
    if (pageEnd != std::u16string_view::npos)
        text = text.substr(0, pageEnd + kPageEnd.size());
    TemplateParts parts;
    const size_t start = text.find(kRowBlockMark);
    if (start == std::u16string_view::npos) {
        parts.head = text;
        return parts;
    }
    const size_t end = text.find(kRowBlockEnd, start);
    const size_t rowEnd =
        end == std::u16string_view::npos ? text.size() : end + kRowBlockEnd.size();
    parts.head = text.substr(0, start);
    parts.row = text.substr(start, rowEnd - start);
    parts.tail = text.substr(rowEnd);
    return parts;
}

// Placeholder words and their page texts. A value is made only when its word occurs (the
// picture is written only then).
struct Placeholder {
    std::u16string_view word;
    std::function<std::u16string()> value;
};

// Replaces every placeholder word in one pass, longest word first where two start alike
// ("idCost2" before "idCost"); what a value brings in is never searched again, so a
// customer named "idTotal" stays a name.
inline std::u16string FillTemplate(std::u16string_view text,
                                   const std::vector<Placeholder>& placeholders) {
    std::vector<std::pair<const Placeholder*, std::u16string>> made;
    auto valueOf = [&made](const Placeholder& p) -> const std::u16string& {
        for (auto& [which, value] : made) {
            if (which == &p)
                return value;
        }
        made.emplace_back(&p, p.value());
        return made.back().second;
    };
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const Placeholder* best = nullptr;
        for (const Placeholder& p : placeholders) {
            if (text.substr(i, p.word.size()) == p.word &&
                (best == nullptr || p.word.size() > best->word.size()))
                best = &p;
        }
        if (best == nullptr) {
            out.push_back(text[i++]);
            continue;
        }
        out += valueOf(*best);
        i += best->word.size();
    }
    return out;
}

// A monochrome BMP of a thumbnail bit block: rows bottom-up, each row's block bytes padded
// with zeros to 32 pixels; colour 0 black, 1 white. A block of height 0 gives an empty
// picture; a malformed one is cut to what its rows can hold.
inline std::vector<uint8_t> ThumbBmp(const Thumb& thumb) {
    const uint32_t w = thumb.width;
    const uint32_t h = thumb.height;
    const uint32_t rowBytes = (w + 31) / 32 * 4;
    const size_t blockRow = h == 0 ? 0 : thumb.bits.size() / h;
    const size_t copied = blockRow < rowBytes ? blockRow : rowBytes;
    const uint32_t image = rowBytes * h;
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    put(62 + image, 4);
    put(0, 4);
    put(62, 4);
    put(40, 4);
    put(w, 4);
    put(h, 4);
    put(1, 2);
    put(1, 2);
    put(0, 4);
    put(image, 4);
    for (int i = 0; i < 4; ++i)
        put(0, 4);  // resolutions, colours used and important
    put(0x00000000, 4);
    put(0x00FFFFFF, 4);
    for (uint32_t y = h; y-- > 0;) {
        const uint8_t* row = thumb.bits.data() + y * blockRow;
        out.insert(out.end(), row, row + copied);
        out.insert(out.end(), rowBytes - copied, 0);
    }
    return out;
}

// The pictures written for one page, and whether one of them could not be.
struct PagePictures {
    std::vector<std::filesystem::path> files;
    bool failed = false;

    // The name the page shows for a picture just written; an empty path is one that failed.
    std::u16string Take(const std::filesystem::path& written) {
        if (written.empty())
            failed = true;
        else
            files.push_back(written);
        return written.filename().u16string();
    }
};

// The pages a program wrote into its runtime folder, each with the pictures it shows. Only
// the newest few stay for the browser; older ones, and at the end all of them, are removed,
// so a long run leaves no heap of files and the numbered names stay free.
class PageFiles {
  public:
    explicit PageFiles(size_t kept) : kept_(kept) {}
    PageFiles(const PageFiles&) = delete;
    PageFiles& operator=(const PageFiles&) = delete;
    ~PageFiles() { RemoveAll(); }

    // The page becomes the newest, with these pictures added to those it shows already.
    void Keep(const std::filesystem::path& page, std::vector<std::filesystem::path> pictures) {
        auto same = std::find_if(pages_.begin(), pages_.end(),
                                 [&page](const Page& p) { return p.page == page; });
        Page newest{page, {}};
        if (same != pages_.end()) {
            newest = std::move(*same);
            pages_.erase(same);
        }
        newest.pictures.insert(newest.pictures.end(), pictures.begin(), pictures.end());
        pages_.push_back(std::move(newest));
        while (pages_.size() > kept_) {
            Remove(pages_.front());
            pages_.pop_front();
        }
    }

    void RemoveAll() {
        for (const Page& p : pages_)
            Remove(p);
        pages_.clear();
    }

    // Files of a page that was never finished.
    static void Remove(const std::vector<std::filesystem::path>& files) {
        std::error_code ignored;
        for (const std::filesystem::path& file : files)
            std::filesystem::remove(file, ignored);
    }

  private:
    struct Page {
        std::filesystem::path page;
        std::vector<std::filesystem::path> pictures;
    };

    static void Remove(const Page& p) {
        Remove(p.pictures);
        Remove(std::vector<std::filesystem::path>{p.page});
    }

    size_t kept_;
    std::deque<Page> pages_;
};

}  // namespace wedm::fee
