#pragma once
// The preview readers of each file type. Each adds what it can read of the file to the
// model and never fails: a file that cannot be opened, or bytes that make no sense, add
// nothing; a damaged file keeps what was read before the damage. A file too large for the
// memory left, or one that changed while it was read, adds nothing and leaves the reason in
// the model's `refusal`. `stop` ends a reader at its next record.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "Pikmor/preview_model.h"
#include "Pikmor/stop_request.h"
#include "platform/file_bytes.h"

namespace pikmor {

// The file's bytes (its first `most`) for a reader; false when they cannot be had, the model
// then told why where the operator is to hear it (a file too large for the memory left).
bool ReadFileBytes(wedm::FileBytes& bytes, const std::u16string& path, PreviewModel& model,
                   std::size_t most = std::numeric_limits<std::size_t>::max());
// After the reading: a file that changed under it is refused, nothing of it kept; true when the
// bytes were the file's.
bool KeptWhole(const wedm::FileBytes& bytes, PreviewModel& model);

// Native drawing files (.jq): the five drawing-info texts, lines, circles and arcs.
void ReadNativeFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop);
// Autop text drawings (.dat), turning to the YH pair when the file is no such text.
void ReadAutopFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop);
// YH drawings: the .CRS point file and the .DAT element file beside it. True when both
// were read; the model's file type then becomes the YH type.
bool ReadYhFiles(const std::u16string& crsPath, PreviewModel& model, const StopRequest& stop);
// PM-A95 drawings (.gra).
void ReadGraFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop);
// DXF drawings.
void ReadDxfFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop);
// The entities of DXF text, read by up to `threads` threads.
void ReadDxfEntities(std::string_view bytes, PreviewModel& model, const StopRequest& stop,
                     unsigned threads);
// 3B/4B and ISO machining code, drawn from (0, 0).
void Read3BFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop);
void ReadIsoFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop);

}  // namespace pikmor
