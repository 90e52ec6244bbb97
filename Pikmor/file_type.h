#pragma once
// File types the preview knows, by extension, and the loading of the drawing and code
// types into a model. Pictures (types 8 to 10) are loaded by the box itself.

#include <string>
#include <string_view>

#include "Pikmor/preview_model.h"
#include "Pikmor/stop_request.h"

namespace pikmor {

enum FileType : int {
    kUnknownType = 0,
    kNativeType = 1,
    kAutopType = 2,
    kYhType = 3,  // never from the extension: a .dat file read as a YH drawing
    kGraType = 4,
    kDxfType = 5,
    kCode3BType = 6,
    kIsoType = 7,
    kBmpType = 8,
    kGifType = 9,
    kJpegType = 10,
};

// The type of the text after the path's last ".", compared without case; 0 when none.
int DetectType(std::u16string_view path);
bool IsPictureType(int type);
// "JQ 图形文件" ... "JPEG 图像文件"; empty for 0.
std::u16string TypeLabel(int type);

// The file name after the path's last separator; empty without a separator.
std::u16string TitleOfPath(std::u16string_view path);
// The file's last-write date in local time, "%u-%02u-%02u"; empty when it cannot be read.
std::u16string FileDateText(const std::u16string& path);

// Empties the model, names it after the file and runs the reader of the type (1 to 7;
// other types only name it). Returns the type, 0 when the extension is not known (the
// model then stays as it was).
int LoadDrawingFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop);

}  // namespace pikmor
