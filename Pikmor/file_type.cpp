// Type detection and the dispatch of a load to its reader.

#include "Pikmor/file_type.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <new>

#include "Pikmor/readers.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"

namespace pikmor {

namespace {

// One extension, without its dot, and the FileType it maps to.
struct TypeEntry {
    const char16_t* extension;
    int type;
};

// DetectType searches this table in order. Several extensions share a type ("3b" and "4b", "jpg"
// and "jpeg"), and kYhType has no row, so DetectType never returns it.
constexpr TypeEntry kExtensions[] = {
    {u"jq", kNativeType}, {u"dat", kAutopType}, {u"gra", kGraType},   {u"dxf", kDxfType},
    {u"3b", kCode3BType}, {u"4b", kCode3BType}, {u"iso", kIsoType},   {u"bmp", kBmpType},
    {u"gif", kGifType},   {u"jpg", kJpegType},  {u"jpeg", kJpegType},
};

// Indexed directly by FileType value, with entry 0 the empty label of kUnknownType. Its order must
// stay in step with the enum.
constexpr const char16_t* kLabels[] = {
    u"",
    u"JQ 图形文件",
    u"Autop 图形文件",
    u"YH 图形文件",
    u"PM 图形文件",
    u"DXF 图形文件",
    u"线切割加工代码",
    u"ISO/G 加工代码",
    u"BMP 图像文件",
    u"GIF 图像文件",
    u"JPEG 图像文件",
};

using wedm::EqualNoCase;

}  // namespace

int DetectType(std::u16string_view path) {
    // Only the last dot counts, so "a.b.dxf" gives "dxf"; a path with no dot is of unknown type.
    const std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        return kUnknownType;
    }
    const std::u16string_view extension = path.substr(dot + 1);
    for (const TypeEntry& entry : kExtensions) {
        if (EqualNoCase(extension, entry.extension)) {
            return entry.type;
        }
    }
    return kUnknownType;
}

bool IsPictureType(int type) {
    // Relies on the picture types being the consecutive values 8 to 10.
    return type >= kBmpType && type <= kJpegType;
}

std::u16string TypeLabel(int type) {
    // Types out of range, negative ones included, get an empty label instead of an index past the
    // table.
    return type >= 0 && type <= kJpegType ? kLabels[type] : u"";
}

std::u16string TitleOfPath(std::u16string_view path) {
    // Only '/' counts as a separator: "dir/part.dxf" gives "part.dxf", while a bare "part.dxf"
    // gives an empty title.
    const std::size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(path.substr(slash + 1));
}

std::u16string FileDateText(const std::u16string& path) {
    struct stat info {};
    // The UTF-16 path is converted to a file-system name for stat, and any failure gives empty
    // text.
    if (::stat(wedm::Utf16ToFileName(path).c_str(), &info) != 0) {
        return {};
    }
    std::tm local{};
    const std::time_t when = info.st_mtime;
    if (!localtime_r(&when, &local)) {
        return {};
    }
    char text[48];
    // tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
    std::snprintf(text, sizeof text, "%u-%02u-%02u", static_cast<unsigned>(local.tm_year + 1900),
                  static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday));
    return wedm::Utf8ToUtf16(text);
}

bool ReadFileBytes(wedm::FileBytes& bytes, const std::u16string& path, PreviewModel& model,
                   std::size_t most) {
    // The refusal text goes into the model whatever the outcome, and only kRead counts as success.
    const wedm::FileBytes::Result read = bytes.Read(wedm::Utf16ToFileName(path), most);
    model.refusal = bytes.RefusalText();
    return read == wedm::FileBytes::Result::kRead;
}

bool KeptWhole(const wedm::FileBytes& bytes, PreviewModel& model) {
    // A damaged buffer refuses the model with the read-error text. Readers call this after
    // reading, so the refusal is set last.
    if (!bytes.Damaged()) {
        return true;
    }
    RefuseFile(model, wedm::kReadErrorText);
    return false;
}

namespace {

void ReadByType(int type, const std::u16string& path, PreviewModel& model,
                const StopRequest& stop) {
    // Types with no reader here (YH and the pictures) fall to default, so the model keeps only its
    // title and type.
    switch (type) {
        case kNativeType:
            ReadNativeFile(path, model, stop);
            break;
        case kAutopType:
            ReadAutopFile(path, model, stop);
            break;
        case kGraType:
            ReadGraFile(path, model, stop);
            break;
        case kDxfType:
            ReadDxfFile(path, model, stop);
            break;
        case kCode3BType:
            Read3BFile(path, model, stop);
            break;
        case kIsoType:
            ReadIsoFile(path, model, stop);
            break;
        default:
            break;
    }
}

}  // namespace

int LoadDrawingFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    const int type = DetectType(path);
    // An unknown extension returns before the model is touched, so the caller's earlier preview
    // survives.
    if (type == kUnknownType) {
        return kUnknownType;
    }
    // The model is reset so nothing from an earlier load mixes in. Title and type are set before
    // reading, so they remain even when the reader refuses the file.
    model = PreviewModel{};
    model.title = TitleOfPath(path);
    model.fileType = type;
    try {
        // Only running out of memory is caught here; any other exception passes to the caller.
        ReadByType(type, path, model, stop);
    } catch (const std::bad_alloc&) {
        // What was read goes, and with it the memory it held.
        RefuseFile(model, {});
        // The file is stat'ed again only for the message; when that fails, the size is given as 0.
        struct stat info {};
        // Asked by the file's own name: a name of another system's bytes is no UTF-8.
        const bool sized = ::stat(wedm::Utf16ToFileName(path).c_str(), &info) == 0;
        model.refusal = wedm::OutOfMemoryText(sized ? static_cast<std::uint64_t>(info.st_size) : 0);
    }
    // The type is returned even when the load was refused.
    return type;
}

}  // namespace pikmor
