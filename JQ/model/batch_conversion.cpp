/*
 * ListBatchSources gives the names for a run. ConvertDrawingFiles maps each name to a target with
 * BatchTargetName and FindBatchTarget, asks the overwrite callback, and calls ConvertDrawingFile.
 * That call reads into its own CLayerList while a quiet workspace is installed, and it writes only
 * when no reason to fail was found. Results gather in a BatchReport, which BatchEndMessage turns
 * into text. Paths pass between UTF-16 text and std::filesystem through the platform codec, and
 * extensions match without regard to ASCII letter case.
 */
#include "JQ/model/batch_conversion.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "platform/text_codec.h"
#include "wedm/ascii_case.h"

namespace jq {

namespace {

namespace fs = std::filesystem;

// The extensions are upper case with their dot and are matched through EqualNoCase, so a file
// named "a.dxf" lists under ".DXF".
constexpr std::array<BatchFileType, 6> kSourceTypes = {{
    {u"JQ 图形文件(*.jq)", u".JQ"},
    {u"CAD 图形交换文件(*.dxf)", u".DXF"},
    {u"AUTOP或YH文件(*.dat)", u".DAT"},
    {u"PM-A95 图形文件(*.gra)", u".GRA"},
    {u"线切割加工代码(*.3b)", u".3B"},
    {u"线切割加工代码(*.4b)", u".4B"},
}};

constexpr std::array<BatchFileType, 3> kTargetTypes = {{
    {u"JQ 图形文件(*.jq)", u".JQ"},
    {u"CAD 图形交换文件(*.dxf)", u".DXF"},
    {u"AUTOP 图形文件(*.dat)", u".DAT"},
}};

constexpr char16_t kUnreadable[] = u"无法读取";
constexpr char16_t kUnwritable[] = u"无法写入目标文件";
constexpr char16_t kNothingRead[] = u"文件中没有可读的图形";
// Failures listed by name in the end message; the rest only counted.
constexpr std::size_t kListedFailures = 10;

char16_t Upper(char16_t c) {
    // Only ASCII letters change; any other character, Chinese text included, compares by its code
    // unit.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

using wedm::EqualNoCase;

bool LessNoCase(const std::u16string& a, const std::u16string& b) {
    // The sort ignores case: "b.jq" comes before "C.jq", although a plain comparison would put the
    // upper case name first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Upper(x) < Upper(y); });
}

fs::path PathOf(const std::u16string& text) {
    return fs::path(wedm::Utf16ToFileName(text));
}

std::u16string TextOf(const fs::path& path) {
    return wedm::Utf8ToUtf16(path.string());
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
    // A trailing slash is not doubled: "/a/" with "x" and "/a" with "x" both give "/a/x".
    if (!folder.empty() && folder.back() == u'/') {
        return folder + name;
    }
    return folder + u'/' + name;
}

// Where the extension of a name starts (its dot), or npos.
std::size_t ExtensionAt(std::u16string_view name) {
    const std::size_t dot = name.rfind(u'.');
    // A dot at position 0 marks a name like ".dxf", which has no extension; for "a.b.dxf" the last
    // dot, at 3, is taken.
    return dot == 0 ? std::u16string_view::npos : dot;
}

std::u16string Number(std::size_t n) {
    return wedm::Utf8ToUtf16(std::to_string(n));
}

// The first names of a list, one a line, and "……" for the rest.
void AppendListed(std::u16string& text, const std::vector<std::u16string>& names) {
    for (std::size_t i = 0; i < names.size() && i < kListedFailures; ++i) {
        text += u"\n" + names[i];
    }
    if (names.size() > kListedFailures) {
        text += u"\n……";
    }
}

// The reader's and writer's notices stay off the screen; the report tells what failed, in
// the reader's words where it gave them.
class BatchWorkspace : public PlainWorkspaceServices {
  public:
    explicit BatchWorkspace(double curveFitPrecision) {
        // The precision is copied from the workspace being replaced, so readers see the same
        // curve-fit precision as before.
        this->curveFitPrecision = curveFitPrecision;
    }
    std::int32_t ShowMessage(std::u16string_view text, std::int32_t) override {
        // Only the first message is kept, because a refusal without its own reason is reported in
        // these words; returning 0 answers every message with 0.
        if (firstSaid.empty()) {
            firstSaid = text;
        }
        return 0;
    }
    std::u16string firstSaid;
};

bool HoldsAnything(const CLayerList& drawing) {
    // Marks alone count as content; otherwise any layer holding a point, line, circle or arc does.
    if (drawing.marks.GetCount() != 0) {
        return true;
    }
    return std::any_of(drawing.begin(), drawing.end(), [](const auto& layer) {
        return layer->dots.GetCount() + layer->lines.GetCount() + layer->circles.GetCount() +
                   layer->arcs.GetCount() !=
               0;
    });
}

}  // namespace

std::span<const BatchFileType> BatchSourceTypes() {
    return kSourceTypes;
}

std::span<const BatchFileType> BatchTargetTypes() {
    return kTargetTypes;
}

std::vector<std::u16string> ListBatchSources(const std::u16string& folder,
                                             std::u16string_view extension) {
    std::vector<std::u16string> names;
    std::error_code error;
    // An error in opening or advancing the iterator ends the loop quietly, so an unreadable folder
    // gives an empty or partial list.
    for (fs::directory_iterator it(PathOf(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        // An entry whose type cannot be found is skipped, just like one that is not a regular
        // file.
        if (!it->is_regular_file(kind)) {
            continue;
        }
        const std::u16string name = TextOf(it->path().filename());
        const std::size_t dot = ExtensionAt(name);
        // A name without an extension never matches.
        if (dot != std::u16string::npos &&
            EqualNoCase(std::u16string_view(name).substr(dot), extension)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

std::u16string BatchTargetName(std::u16string_view name, std::u16string_view extension) {
    const std::size_t dot = ExtensionAt(name);
    // Example: "part.v2.dat" with ".DXF" gives "part.v2.DXF", and "part" gives "part.DXF".
    std::u16string target(dot == std::u16string_view::npos ? name : name.substr(0, dot));
    target += extension;
    return target;
}

std::u16string FindBatchTarget(const std::u16string& folder, const std::u16string& name,
                               bool& exists) {
    // Each case of the extension's letters is looked up by name, the exact one first, rather
    // than listing the folder for every file of a batch.
    std::u16string candidate = name;
    std::vector<std::size_t> letters;
    // A name without an extension gives no letters, so only the name itself is tried.
    for (std::size_t i = ExtensionAt(name); i < name.size(); ++i) {
        const char16_t c = name[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            letters.push_back(i);
        }
    }
    // n letters give 2^n candidates, and flips 0 is the unchanged name. For ".DXF", flips 5
    // (binary 101) switches D and F, giving ".dXf"; XOR with 0x20 switches the case of an ASCII
    // letter.
    for (std::size_t flips = 0; flips < (std::size_t{1} << letters.size()); ++flips) {
        for (std::size_t bit = 0; bit < letters.size(); ++bit) {
            const char16_t c = name[letters[bit]];
            candidate[letters[bit]] = (flips >> bit) & 1 ? static_cast<char16_t>(c ^ 0x20) : c;
        }
        std::error_code error;
        // symlink_status looks at a link's own entry, so a link whose target is missing still
        // counts as an existing name.
        if (fs::exists(fs::symlink_status(PathOf(Join(folder, candidate)), error))) {
            exists = true;
            return Join(folder, candidate);
        }
    }
    exists = false;
    return Join(folder, name);
}

bool SameFolder(const std::u16string& a, const std::u16string& b) {
    std::error_code error;
    // Any error, such as a missing folder, counts as not the same.
    return fs::equivalent(PathOf(a), PathOf(b), error) && !error;
}

bool FolderExists(const std::u16string& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(PathOf(folder), error);
}

int ConvertDrawingFile(const std::u16string& source, const std::u16string& target,
                       std::u16string& why, bool& damaged) {
    why.clear();
    damaged = false;
    // The quiet workspace stays installed for the whole call. The inner block destroys the drawing
    // before the previous workspace is put back.
    BatchWorkspace quiet(Workspace().CurveFitPrecision());
    WorkspaceServices* previous = InstallWorkspace(&quiet);
    int written = 0;
    {
        CLayerList drawing;
        CLayer* layer = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        std::error_code error;
        if (!fs::is_regular_file(PathOf(source), error)) {
            why = kUnreadable;
        } else {
            const FileRead read = drawing.OpenDrawingByType(source, layer, &why);
            // A partial read still goes on to be written; damaged only informs the report.
            damaged = read == FileRead::kPartial;
            if (read == FileRead::kRefused && why.empty()) {
                // A reason the reader gave itself is kept. Otherwise its first shown message is
                // used, and failing that the generic unreadable text.
                why = quiet.firstSaid.empty() ? kUnreadable : quiet.firstSaid;
            }
            // Some readers pass over what they cannot use: a file that gave nothing counts
            // as unreadable.
            if (why.empty() && !HoldsAnything(drawing)) {
                why = kNothingRead;
            }
        }
        // A file that was not read must not become an empty drawing over the target.
        if (why.empty()) {
            // Any nonzero result counts as written and is returned as it is.
            written = drawing.SaveDrawingByType(target);
            if (written == 0) {
                why = kUnwritable;
            }
        }
    }
    InstallWorkspace(previous);
    return written;
}

BatchReport ConvertDrawingFiles(const std::vector<std::u16string>& names,
                                const std::u16string& sourceFolder,
                                const std::u16string& targetFolder,
                                std::u16string_view targetExtension,
                                const BatchCallbacks& callbacks) {
    BatchReport report;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Stop is polled only before a file, so a stop request after the last file leaves stopped
        // false.
        if (callbacks.stop && callbacks.stop()) {
            report.stopped = true;
            break;
        }
        const std::u16string& name = names[i];
        bool exists = false;
        const std::u16string target =
            FindBatchTarget(targetFolder, BatchTargetName(name, targetExtension), exists);
        // With no overwrite callback, an existing target is overwritten without asking.
        if (exists && callbacks.overwrite && !callbacks.overwrite(target)) {
            ++report.skipped;
            continue;
        }
        std::u16string why;
        bool damaged = false;
        if (ConvertDrawingFile(Join(sourceFolder, name), target, why, damaged) != 0) {
            ++report.converted;
            if (damaged) {
                report.damaged.push_back(name);
            }
        } else {
            ++report.failed;
            report.failures.push_back(name + u": " + why);
        }
        if (callbacks.progress) {
            // A skipped file continues before this point and reports no progress. The count is
            // still the position in names: it is 3 after the third name even if the second was
            // skipped.
            callbacks.progress(i + 1);
        }
    }
    return report;
}

std::u16string BatchEndMessage(const BatchReport& report) {
    std::u16string text;
    // A stopped run takes the second form even with no failures, which is the only form that shows
    // the failure count.
    if (report.failed == 0 && !report.stopped) {
        text = u"转换完成！已转换 " + Number(report.converted) + u" 个文件";
    } else {
        text = (report.stopped ? u"转换已停止：已转换 " : u"转换结束：已转换 ") +
               Number(report.converted) + u" 个文件，" + Number(report.failed) + u" 个失败";
    }
    if (report.skipped != 0) {
        text += u"，跳过 " + Number(report.skipped) + u" 个";
    }
    text += u"。";
    // An empty failure list adds nothing.
    AppendListed(text, report.failures);
    if (!report.damaged.empty()) {
        text +=
            u"\n" + Number(report.damaged.size()) + u" 个源文件已损坏，只转换了损坏处之前的内容：";
        AppendListed(text, report.damaged);
    }
    return text;
}

}  // namespace jq
