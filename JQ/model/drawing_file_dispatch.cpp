// Choosing the reader or writer of a drawing file by its extension, compared
// without regard to case. Paths are kept as given: the file system tells
// letter cases apart.

#include <array>
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "JQ/model/drawing_snapshot.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "wedm/lodrin.h"
#include "wedm/notifier.h"

namespace jq {

namespace {

constexpr char16_t kSaved[] = u"已保存";
constexpr char16_t kSaveFailed[] =
    u"存盘失败，文件或者文件夹只读，   \n或者文件可能已被其它程序打开！";
constexpr char16_t kSaveOutOfMemory[] = u"内存不足，存盘失败！";
constexpr char16_t kUnknownFormat[] = u"未知格式图形文件！";
constexpr char16_t kLayerOverflow[] = u"图层数太大，已将部分图层内容转入0图层！";

// Both .3B and .4B map to kCode. kNone means no known extension matched.
enum class Format { kNone, kNative, kDat, kDxf, kGra, kCode };

char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Only the path's ASCII letters are raised to upper case, so the extension must be given in upper
// case. With that, "a.dxf" matches ".DXF".
bool EndsWithNoCase(std::u16string_view path, std::u16string_view extension) {
    if (path.size() < extension.size()) {
        return false;
    }
    const std::u16string_view end = path.substr(path.size() - extension.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (AsciiUpper(end[i]) != extension[i]) {
            return false;
        }
    }
    return true;
}

Format FormatOf(std::u16string_view path) {
    struct Ending {
        std::u16string_view extension;
        Format format;
    };
    static constexpr std::array<Ending, 6> kEndings = {{
        {u".JQ", Format::kNative},
        {u".DAT", Format::kDat},
        {u".DXF", Format::kDxf},
        {u".GRA", Format::kGra},
        {u".3B", Format::kCode},
        {u".4B", Format::kCode},
    }};
    // The first ending that matches wins.
    for (const auto& ending : kEndings) {
        if (EndsWithNoCase(path, ending.extension)) {
            return ending.format;
        }
    }
    return Format::kNone;
}

void SetWhy(std::u16string* why, std::u16string_view text) {
    if (why) {
        *why = text;
    }
}

bool IsEmptyFile(const std::u16string& path) {
    std::error_code error;
    // A file that is missing or unreadable sets error, so it never counts as empty.
    return std::filesystem::file_size(wedm::Utf16ToFileName(path), error) == 0 && !error;
}

// The reader of the format; what it gave.
FileRead ReadWithReader(CLayerList& drawing, Format format, const std::u16string& path,
                        CLayer* layer, std::int32_t step, std::u16string* why) {
    int read = 0;
    switch (format) {
        case Format::kNative:
            read = drawing.ReadDrawingFile(path, step, why);
            // An empty file, refused without a word, is an empty drawing.
            if (read == 0 && (why == nullptr || why->empty()) && IsEmptyFile(path)) {
                return FileRead::kWhole;
            }
            break;
        case Format::kDxf:
            read = drawing.ReadDxfFile(path, step, why);
            break;
        case Format::kDat:
            // DAT, GRA and code files need the target layer; without one, the file is refused.
            read = layer ? layer->ReadDatFile(path, step, why) : 0;
            break;
        case Format::kGra:
            read = layer ? layer->ReadGraFile(path, step, why) : 0;
            break;
        case Format::kCode:
            read = layer ? layer->ReadCodeAsDrawing(path, why) : 0;
            break;
        case Format::kNone:
            break;
    }
    if (read == 0) {
        return FileRead::kRefused;
    }
    // readDamaged is set by readers that took only part of the file, and ReadByFormat clears it
    // before each read.
    return drawing.readDamaged ? FileRead::kPartial : FileRead::kWhole;
}

// The reader of the format, which leaves the drawing as it was when it refuses the file or the
// memory runs out while it reads.
FileRead ReadByFormat(CLayerList& drawing, Format format, const std::u16string& path, CLayer* layer,
                      std::int32_t step, std::u16string* why) {
    // The flag is cleared before the snapshot, so kPartial speaks of this read alone.
    drawing.readDamaged = false;
    DrawingSnapshot before(drawing);
    try {
        const FileRead read = ReadWithReader(drawing, format, path, layer, step, why);
        if (read == FileRead::kRefused) {
            before.Restore();
        }
        return read;
    } catch (const std::bad_alloc&) {
        before.Restore();
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(wedm::Utf16ToFileName(path), error);
        SetWhy(why, wedm::OutOfMemoryText(error ? 0 : size));
        return FileRead::kRefused;
    }
}

}  // namespace

// formatPath and the path name are set before writing, so they change even when the save fails.
// GRA and code extensions, and unknown ones, are not written: saved stays 0 and the general
// failure text is shown.
int CLayerList::SaveDrawingByType(const std::u16string& path) {
    formatPath = path;
    SetPathName(path);
    int saved = 0;
    std::u16string_view failed = kSaveFailed;
    try {
        switch (FormatOf(path)) {
            case Format::kNative:
                saved = WriteDrawingFile(path);
                break;
            case Format::kDat:
                saved = WriteDatFile(path);
                break;
            case Format::kDxf:
                saved = WriteDxfFile(path);
                break;
            default:
                break;
        }
    } catch (const std::bad_alloc&) {
        // The file half written goes; the old one stays.
        DropTxtFile();
        saved = 0;
        failed = kSaveOutOfMemory;
    }
    // Every outcome, success or failure, goes through ShowSaveResult with the matching text.
    Workspace().ShowSaveResult(saved, saved ? std::u16string_view(kSaved) : failed);
    return saved;
}

FileRead CLayerList::OpenDrawingByType(const std::u16string& path, CLayer* layer,
                                       std::u16string* why) {
    SetWhy(why, u"");
    formatPath = path;
    SetPathName(path);
    // Cleared here so that the overflow message after reading refers only to this file, since
    // readers set the flag.
    layerOverflow = 0;
    const Format format = FormatOf(path);
    if (format == Format::kNone) {
        // An empty path is refused without a message.
        if (!path.empty()) {
            Workspace().ShowMessage(kUnknownFormat, wedm::kMbIconInformation);
        }
        return FileRead::kRefused;
    }
    // Opening reads at step 0, while merging passes the caller's step.
    const FileRead read = ReadByFormat(*this, format, path, layer, 0, why);
    if (layerOverflow) {
        Workspace().ShowMessage(kLayerOverflow, wedm::kMbIconInformation);
    }
    return read;
}

FileRead CLayerList::MergeDrawingByType(const std::u16string& path, CLayer* layer,
                                        std::int32_t step, std::u16string* why) {
    SetWhy(why, u"");
    // Unlike OpenDrawingByType, merging leaves formatPath, the path name and layerOverflow as they
    // were, and it shows no overflow message.
    const Format format = FormatOf(path);
    // Code files cannot be merged.
    if (format == Format::kNone || format == Format::kCode) {
        Workspace().ShowMessage(kUnknownFormat, wedm::kMbIconInformation);
        return FileRead::kRefused;
    }
    return ReadByFormat(*this, format, path, layer, step, why);
}

}  // namespace jq
