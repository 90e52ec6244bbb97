// Reading entity record buffers and stream files into a layer. A buffer or file
// is checked whole before anything is added, so a malformed one adds nothing.

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/import_support.h"
#include "JQ/model/layer.h"
#include "platform/file_bytes.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "wedm/drawable.h"
#include "wedm/entity_stream.h"

namespace jq {

namespace {

namespace fs = std::filesystem;

constexpr char kStreamFileName[] = "$$$.tmp";

enum class Parse { kComplete, kStreamFile, kNamedFile, kMalformed };

// Collects the geometry records up to the end or a continuation.
Parse CollectRecords(wedm::EntityReader& reader, std::vector<wedm::EntityRecord>& records,
                     std::u16string& continuationPath) {
    wedm::EntityRecord record;
    for (;;) {
        switch (reader.Next(record)) {
            case wedm::EntityReadResult::kRecord:
                records.push_back(record);
                break;
            case wedm::EntityReadResult::kSkipped:
                break;
            case wedm::EntityReadResult::kEnd:
                return Parse::kComplete;
            case wedm::EntityReadResult::kStreamFile:
                return Parse::kStreamFile;
            case wedm::EntityReadResult::kNamedFile:
                continuationPath = record.path;
                return Parse::kNamedFile;
            case wedm::EntityReadResult::kTruncated:
            case wedm::EntityReadResult::kNonFinite:
                return Parse::kMalformed;
        }
    }
}

// False when the record holds a number no drawing holds: it is refused, as every import
// refuses such elements.
bool AddRecord(CLayer& layer, const wedm::EntityRecord& r, std::int32_t step) {
    const double* v = r.values;
    if (!wedm::AllDrawable(v, static_cast<std::size_t>(wedm::EntityValueCount(r.tag)))) {
        return false;
    }
    switch (r.tag) {
        case wedm::entity_tag::kPoint:
            NewDot(layer.dots, v[0], v[1], step);
            break;
        case wedm::entity_tag::kLine:
            NewLine(step, v[2], v[3], layer.lines, v[0], v[1]);
            break;
        case wedm::entity_tag::kCircle:
            NewCircle(step, v[2], layer.circles, v[0], v[1]);
            break;
        case wedm::entity_tag::kArcByPoints:
            NewArcByPoints(step, v[2], v[3], v[4], v[5], layer.arcs, v[0], v[1]);
            break;
        case wedm::entity_tag::kArcByAngles: {
            // Counter-clockwise from start to end: an end given below the start
            // lies one turn on, so the stored arc keeps its end above its start;
            // one given turns above it ends at its first pass, as every arc runs
            // at most one turn (a whole number of turns is a circle).
            double end = v[4];
            if (end < v[3]) {
                end = v[3] + std::fmod(end - v[3], kTwoPi) + kTwoPi;
            } else if (end - v[3] > kTwoPi) {
                const double sweep = std::fmod(end - v[3], kTwoPi);
                end = v[3] + (sweep == 0.0 ? kTwoPi : sweep);
            }
            NewArcByAngles(step, v[2], v[3], end, layer.arcs, v[0], v[1]);
            break;
        }
        default:
            break;
    }
    return true;
}

// Adds the records; returns how many were refused.
std::size_t AddRecords(CLayer& layer, const std::vector<wedm::EntityRecord>& records,
                       std::int32_t step) {
    std::size_t refused = 0;
    for (const wedm::EntityRecord& r : records) {
        if (!AddRecord(layer, r, step)) {
            ++refused;
        }
    }
    return refused;
}

enum class Load { kLoaded, kCannotOpen, kMalformed };

Load LoadStreamFile(const std::string& path, std::vector<wedm::EntityRecord>& records) {
    // Only a regular file: a FIFO put in its place would block the paste for ever.
    wedm::FileBytes bytes;
    if (bytes.Read(path) != wedm::FileBytes::Result::kRead) {
        return Load::kCannotOpen;
    }
    wedm::EntityReader reader(reinterpret_cast<const std::uint8_t*>(bytes.View().data()),
                              bytes.View().size(), false);
    std::u16string unused;
    const Parse parsed = CollectRecords(reader, records, unused);
    return bytes.Damaged()              ? Load::kCannotOpen
           : parsed == Parse::kComplete ? Load::kLoaded
                                        : Load::kMalformed;
}

// A named continuation is followed only into the program's own stream files: a
// regular file (no link) directly in the private runtime folder.
bool OwnStreamFile(const std::u16string& path, std::string& resolved) {
    const fs::path runtime = wedm::RuntimeFolder();
    if (runtime.empty() || path.empty()) {
        return false;
    }
    const fs::path given(wedm::Utf16ToUtf8(path));
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(given, ec);
    if (ec || !fs::is_regular_file(status) || !given.is_absolute()) {
        return false;
    }
    const fs::path folder = fs::canonical(given.parent_path(), ec);
    const fs::path own = fs::canonical(runtime, ec);
    if (ec || folder != own) {
        return false;
    }
    resolved = (folder / given.filename()).string();
    return true;
}

}  // namespace

int CLayer::ReadEntityBuffer(const std::uint8_t* buffer, std::size_t size, std::int32_t step) {
    if (buffer == nullptr) {
        return 0;
    }
    std::size_t total = 0;
    if (wedm::CheckEntityBuffer(buffer, size, total) != wedm::EntityBufferCheck::kValid) {
        return 0;
    }
    wedm::EntityReader reader = wedm::EntityBufferRecords(buffer, total);
    std::vector<wedm::EntityRecord> records;
    std::u16string namedPath;
    std::string continuation;
    switch (CollectRecords(reader, records, namedPath)) {
        case Parse::kMalformed:
            return 0;
        case Parse::kComplete:
            import_support::TellElementsLeftOut(AddRecords(*this, records, step));
            return 1;
        case Parse::kStreamFile: {
            const fs::path runtime = wedm::RuntimeFolder();
            if (!runtime.empty()) {
                continuation = (runtime / kStreamFileName).string();
            }
            break;
        }
        case Parse::kNamedFile:
            if (!OwnStreamFile(namedPath, continuation)) {
                return 0;
            }
            break;
    }
    std::vector<wedm::EntityRecord> more;
    const Load load = continuation.empty() ? Load::kCannotOpen : LoadStreamFile(continuation, more);
    if (load == Load::kMalformed) {
        return 0;
    }
    // The records before the continuation stand even when its file is missing.
    std::size_t refused = AddRecords(*this, records, step);
    if (load == Load::kCannotOpen) {
        import_support::TellElementsLeftOut(refused);
        return 0;
    }
    refused += AddRecords(*this, more, step);
    import_support::TellElementsLeftOut(refused);
    return 1;
}

int CLayer::ReadEntityStream(const std::string& path, std::int32_t step) {
    std::vector<wedm::EntityRecord> records;
    if (LoadStreamFile(path, records) != Load::kLoaded) {
        return 0;
    }
    import_support::TellElementsLeftOut(AddRecords(*this, records, step));
    return 1;
}

}  // namespace jq
