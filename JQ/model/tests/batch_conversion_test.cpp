// Batch conversion: every source type over a folder that also holds an unreadable file, to
// every target type; the targets read back as the sources read directly, the unreadable file
// is reported and nothing is written over its target. Target names, existing targets and the
// folder checks.

#include "JQ/model/batch_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "JQ/model/element_factory.h"
#include "JQ/model/geometry.h"
#include "JQ/model/layer.h"
#include "JQ/model/layer_list.h"
#include "JQ/model/testing/fake_workspace.h"
#include "JQ/model/tests/drawing_file_fixture.h"
#include "platform/text_codec.h"

namespace jq {
namespace {

namespace fs = std::filesystem;
using testing::LittleEndianWriter;

// The geometry of a drawing as sorted rows rounded to micrometres, whatever the layers:
// lines with their ends in order, circles, arcs by centre, radius and end points.
std::vector<std::string> Shape(const CLayerList& drawing) {
    // Rows are plain strings so two drawings compare with ==, and sorting them at the end makes
    // the comparison ignore layer and list order.
    std::vector<std::string> rows;
    const auto round = [](double v) {
        // Coordinates become whole micrometres, so 30.0 gives "30000" and values that differ only
        // past the third decimal still compare equal.
        const long long um = std::llround(v * 1000);
        return std::to_string(um == 0 ? 0 : um);
    };
    for (const auto& layer : drawing) {
        for (const auto& l : layer->lines) {
            auto a = std::make_pair(round(l->x1), round(l->y1));
            auto b = std::make_pair(round(l->x2), round(l->y2));
            // A line's two ends are put in one order, so a format that stores (30,0)-(0,0) and one
            // that stores (0,0)-(30,0) both give "L 0 0 30000 0".
            if (b < a) {
                std::swap(a, b);
            }
            rows.push_back("L " + a.first + " " + a.second + " " + b.first + " " + b.second);
        }
        for (const auto& c : layer->circles) {
            rows.push_back("C " + round(c->cx) + " " + round(c->cy) + " " + round(c->r));
        }
        for (const auto& a : layer->arcs) {
            rows.push_back("A " + round(a->cx) + " " + round(a->cy) + " " + round(a->r) + " " +
                           round(a->x1) + " " + round(a->y1) + " " + round(a->x2) + " " +
                           round(a->y2));
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> ShapeOfFile(const fs::path& path) {
    CLayerList drawing;
    std::u16string why;
    // The file is opened through the same reader that picks the format by type, with a fresh layer
    // "0" as the default layer.
    drawing.OpenDrawingByType(wedm::Utf8ToUtf16(path.string()),
                              drawing.AddLayer(u"0", 1, 0xFFFFFF, 0), &why);
    // An empty reason means the reader accepted the file; the path is printed when it did not.
    EXPECT_EQ(why, u"") << path;
    return Shape(drawing);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteText(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary).write(text.data(), text.size());
}

class BatchConversionTest : public ::testing::Test {
  protected:
    std::u16string U(const fs::path& path) { return wedm::Utf8ToUtf16(path.string()); }

    // A line, a circle and an arc on two layers, written by the model's own writer.
    void WriteDrawing(const fs::path& path, double shift) {
        CLayerList drawing;
        CLayer* first = drawing.AddLayer(u"0", 1, 0xFFFFFF, 0);
        CLayer* second = drawing.AddLayer(u"轮廓", 1, 0x0000FF, 0);
        NewLine(0, 30 + shift, 0, first->lines, shift, 0);
        NewCircle(0, 5, first->circles, 10 + shift, 10);
        NewArcByAngles(0, 8, 0, kPi / 2, second->arcs, 20 + shift, 20);
        const std::u16string target = U(path);
        // The writer is chosen by the path's last extension compared in upper case, so "part.jq"
        // and "Second.JQ" both go to the JQ writer.
        std::u16string extension = target.substr(target.rfind(u'.'));
        for (char16_t& c : extension) {
            c = static_cast<char16_t>(std::toupper(c));
        }
        if (extension == u".JQ") {
            ASSERT_EQ(drawing.WriteDrawingFile(target), 1);
        } else if (extension == u".DXF") {
            ASSERT_EQ(drawing.WriteDxfFile(target), 1);
        } else {
            ASSERT_EQ(drawing.WriteDatFile(target), 1);
        }
    }

    // A line and a counter-clockwise arc.
    void WriteGra(const fs::path& path, double shift) {
        LittleEndianWriter w;
        // The byte layout is the one the GRA reader expects; the shift moves both elements along
        // x.
        w.Zeros(4).U16(2).U16(2).Zeros(20);
        w.F64(shift).F64(0).F64(shift + 30).F64(0);
        w.U16(1).U16(2).U16(0).Zeros(40);
        w.U16(0).U16(0).U16(1).F64(shift + 20).F64(20).F64(0).F64(90).F64(8);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(w.Data().data()), w.Size());
    }

    // A 10 mm square in 3B code.
    void WriteCode(const fs::path& path) {
        WriteText(path,
                  "B10000B0B10000GXL1\r\nB0B10000B10000GYL2\r\n"
                  "B10000B0B10000GXL3\r\nB0B10000B10000GYL4\r\n");
    }

    // 3B and 4B sources ignore the shift, so both of their files hold the same square.
    void WriteSource(const fs::path& path, std::u16string_view extension, double shift) {
        if (extension == u".GRA") {
            WriteGra(path, shift);
        } else if (extension == u".3B" || extension == u".4B") {
            WriteCode(path);
        } else {
            WriteDrawing(path, shift);
        }
    }

    // Declared first, the fake workspace is installed before anything else in the fixture and is
    // removed after it.
    testing::FakeWorkspace workspace;
    testing::ScratchFolder scratch;
};

TEST_F(BatchConversionTest, EverySourceTypeToEveryTargetReadsBackAsTheSource) {
    for (const BatchFileType& source : BatchSourceTypes()) {
        std::string ext = wedm::Utf16ToUtf8(source.extension);
        std::string lower = ext;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        const fs::path from = scratch.Path("from" + lower.substr(1));
        fs::create_directories(from);
        // One source is written with a lower-case extension and one with the type's own case, so
        // the listing must match extensions in any case.
        WriteSource(from / ("part" + lower), source.extension, 0);
        WriteSource(from / ("Second" + ext), source.extension, 100);
        // Three bytes under the source's extension: listed like any source, but no reader can use
        // it.
        WriteText(from / ("broken" + lower), std::string("\x01\x02\x03", 3));
        WriteText(from / "notes.txt", "not a drawing");

        // Only files with the source extension are listed; notes.txt is left out, which gives
        // three names.
        const std::vector<std::u16string> names = ListBatchSources(U(from), source.extension);
        ASSERT_EQ(names.size(), 3u) << ext;
        // "broken" comes first and "Second" last even though plain byte order would put the
        // upper-case "S" before both lower-case names, so the listing's order ignores case; the
        // middle name is not checked.
        EXPECT_EQ(names[0], wedm::Utf8ToUtf16("broken" + lower));
        EXPECT_EQ(names[2], wedm::Utf8ToUtf16("Second" + ext));

        for (const BatchFileType& target : BatchTargetTypes()) {
            if (target.extension == source.extension) {
                continue;
            }
            const std::string targetExt = wedm::Utf16ToUtf8(target.extension);
            SCOPED_TRACE(ext + " -> " + targetExt);
            // Each source and target pair gets its own folder, so no target written by one pair is
            // found by another.
            const fs::path to = scratch.Path("to" + lower.substr(1) + targetExt.substr(1));
            fs::create_directories(to);
            // The unreadable file's target exists already, its extension in other case.
            std::string kept = targetExt;
            std::transform(kept.begin(), kept.end(), kept.begin(), ::tolower);
            // The target extension is upper case, so this lower-case file can only be found by a
            // lookup that ignores the extension's case.
            WriteText(to / ("broken" + kept), "keep me");

            std::vector<std::size_t> progress;
            std::vector<std::u16string> asked;
            BatchCallbacks callbacks;
            callbacks.progress = [&](std::size_t n) { progress.push_back(n); };
            callbacks.overwrite = [&](const std::u16string& path) {
                asked.push_back(path);
                // Saying yes to every question checks that the question is asked, not that the
                // answer protects the file.
                return true;
            };
            const BatchReport report =
                ConvertDrawingFiles(names, U(from), U(to), target.extension, callbacks);
            EXPECT_EQ(report.converted, 2);
            EXPECT_EQ(report.failed, 1);
            ASSERT_EQ(report.failures.size(), 1u);
            // The failure line starts with the source name and ": "; the reader's own reason
            // follows and is not checked.
            EXPECT_EQ(report.failures[0].rfind(wedm::Utf8ToUtf16("broken" + lower + ": "), 0), 0u);
            // Progress is reported once per name, counting from one and including the file that
            // failed.
            EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3}));
            // The existing target was found, offered and left as it was.
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], U(to / ("broken" + kept)));
            // Although the overwrite was allowed, the failed read means nothing is written, and
            // the existing file keeps its bytes.
            EXPECT_EQ(ReadAll(to / ("broken" + kept)), "keep me");
            // No second target with the exact-case extension is made next to the one that was
            // found.
            EXPECT_FALSE(fs::exists(to / ("broken" + targetExt)));
            // The end message gives the failure count and does not use the wording for a run with
            // no failures.
            EXPECT_NE(BatchEndMessage(report).find(u"1 个失败"), std::u16string::npos);
            EXPECT_EQ(BatchEndMessage(report).find(u"转换完成！"), std::u16string::npos);

            for (const std::string base : {"part", "Second"}) {
                const fs::path written = to / (base + targetExt);
                ASSERT_TRUE(fs::exists(written)) << written;
                // The file names must match how the sources were written: "part" with the
                // lower-case extension, "Second" with the type's own case.
                const std::string sourceName = base == "part" ? base + lower : base + ext;
                const auto expected = ShapeOfFile(from / sourceName);
                // A non-empty shape keeps the comparison below from passing on two drawings that
                // both failed to read.
                EXPECT_FALSE(expected.empty());
                EXPECT_EQ(ShapeOfFile(written), expected) << written;
            }
        }
    }
}

TEST_F(BatchConversionTest, AutopDrawingEndingInAnotherLineConverts) {
    const fs::path from = scratch.Path("from");
    const fs::path to = scratch.Path("to");
    fs::create_directories(from);
    fs::create_directories(to);
    // A DAT source whose last line is END; the line and the circle before it must still be read.
    WriteText(from / "ended.dat", "L 1=0,0,30,0\r\nC 1=10,10,5\r\nEND\r\n");
    const BatchReport report = ConvertDrawingFiles({u"ended.dat"}, U(from), U(to), u".DXF", {});
    EXPECT_EQ(report.converted, 1);
    EXPECT_EQ(report.failed, 0);
    // Expected rows are in micrometres and sorted, so the circle row comes before the line row.
    EXPECT_EQ(ShapeOfFile(to / "ended.DXF"),
              (std::vector<std::string>{"C 10000 10000 5000", "L 0 0 30000 0"}));
}

// A source cut short is converted as read: the target holds what came whole before the cut, and
// the end message names it among the damaged sources. A source the reader refuses in its own
// words is reported in them.
TEST_F(BatchConversionTest, DamagedSourcesAreConvertedAsReadAndNamed) {
    const fs::path from = scratch.Path("from");
    const fs::path to = scratch.Path("to");
    fs::create_directories(from);
    fs::create_directories(to);
    WriteDrawing(from / "whole.jq", 0);
    const std::string whole = ReadAll(from / "whole.jq");
    // Cut inside the second layer's arc: the line and the circle of the first layer came whole.
    WriteText(from / "cut.jq", std::string_view(whole).substr(0, whole.size() - 40));
    WriteDrawing(from / "whole.dxf", 0);
    const std::string dxf = ReadAll(from / "whole.dxf");
    // Cut before the arc's last value: the line and the circle came whole.
    WriteText(from / "cut.dxf", std::string_view(dxf).substr(0, dxf.rfind(" 51")));
    // A header this reader rejects; its refusal message, not a generic one, must appear in the
    // report.
    WriteText(from / "future.jq", "JQ9" + std::string(40, '\0'));

    const BatchReport report = ConvertDrawingFiles(
        {u"whole.jq", u"cut.jq", u"cut.dxf", u"future.jq"}, U(from), U(to), u".DAT", {});
    EXPECT_EQ(report.converted, 3);
    EXPECT_EQ(report.failed, 1);
    // The damaged names are listed in the order the sources were given, and the refused file is
    // not among them.
    EXPECT_EQ(report.damaged, (std::vector<std::u16string>{u"cut.jq", u"cut.dxf"}));
    const std::vector<std::string> kept = {"C 10000 10000 5000", "L 0 0 30000 0"};
    EXPECT_EQ(ShapeOfFile(to / "cut.DAT"), kept);
    // The intact drawing keeps all three elements: line, circle and arc.
    EXPECT_EQ(ShapeOfFile(to / "whole.DAT").size(), 3u);
    // A source that fails produces no target at all.
    EXPECT_FALSE(fs::exists(to / "future.DAT"));
    // Both cut files convert to the same thing: what came whole.
    const BatchReport dxfOnly = ConvertDrawingFiles({u"cut.dxf"}, U(from), U(to), u".JQ", {});
    EXPECT_EQ(ShapeOfFile(to / "cut.JQ"), kept);
    EXPECT_EQ(
        BatchEndMessage(dxfOnly),
        u"转换完成！已转换 1 个文件。\n1 个源文件已损坏，只转换了损坏处之前的内容：\ncut.dxf");
    // The complete message lists the counts, then each failure with its reason, then the damaged
    // sources one per line.
    EXPECT_EQ(BatchEndMessage(report),
              u"转换结束：已转换 3 个文件，1 个失败。\n"
              u"future.jq: 无法识别的JQ高版本文件格式,请改用更高版本的JQ再尝试打开!\n"
              u"2 个源文件已损坏，只转换了损坏处之前的内容：\ncut.jq\ncut.dxf");
}

TEST_F(BatchConversionTest, TargetNamesKeepTheBaseAndReplaceOnlyTheLastExtension) {
    struct Case {
        std::u16string_view name, extension, target;
    };
    // Only the text after the last dot is replaced; a name with no dot, or whose only dot is at
    // the start, gets the extension added.
    const Case cases[] = {
        {u"part.dxf", u".JQ", u"part.JQ"},   {u"Part.Dxf", u".DAT", u"Part.DAT"},
        {u"a.dxf.dxf", u".JQ", u"a.dxf.JQ"}, {u"零件.DXF", u".JQ", u"零件.JQ"},
        {u"noext", u".JQ", u"noext.JQ"},     {u".hidden", u".JQ", u".hidden.JQ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BatchTargetName(c.name, c.extension), c.target) << wedm::Utf16ToUtf8(c.name);
    }

    const fs::path folder = scratch.Path("targets");
    fs::create_directories(folder);
    WriteText(folder / "part.jq", "x");
    WriteText(folder / "PART.DXF", "x");
    bool exists = false;
    // An existing target whose extension differs only in case is found, and its path is returned
    // as it is on disk.
    EXPECT_EQ(FindBatchTarget(U(folder), u"part.JQ", exists), U(folder / "part.jq"));
    EXPECT_TRUE(exists);
    // The base name's case counts: "part.DXF" is another file than "PART.DXF".
    EXPECT_EQ(FindBatchTarget(U(folder), u"part.DXF", exists), U(folder / "part.DXF"));
    EXPECT_FALSE(exists);
    WriteText(folder / "part.JQ", "y");
    // Once a file with the exact name exists it is chosen over the one that differs only in case.
    EXPECT_EQ(FindBatchTarget(U(folder), u"part.JQ", exists), U(folder / "part.JQ"));
    EXPECT_TRUE(exists);
}

TEST_F(BatchConversionTest, KeepingAnExistingTargetSkipsItAndTheRestConverts) {
    const fs::path from = scratch.Path("from");
    const fs::path to = scratch.Path("to");
    fs::create_directories(from);
    fs::create_directories(to);
    WriteDrawing(from / "a.dxf", 0);
    WriteDrawing(from / "b.dxf", 5);
    // An existing target for a.dxf only, so exactly one question is expected.
    WriteText(to / "a.JQ", "old");
    int asked = 0;
    BatchCallbacks callbacks;
    callbacks.overwrite = [&](const std::u16string&) {
        ++asked;
        // Answering no skips the file, counts it as skipped and leaves its old bytes in place.
        return false;
    };
    const BatchReport report =
        ConvertDrawingFiles({u"a.dxf", u"b.dxf"}, U(from), U(to), u".JQ", callbacks);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(report.converted, 1);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(ReadAll(to / "a.JQ"), "old");
    EXPECT_TRUE(fs::exists(to / "b.JQ"));
    EXPECT_EQ(BatchEndMessage(report), u"转换完成！已转换 1 个文件，跳过 1 个。");

    // Without a question (overwrite without asking) the old file is replaced.
    const BatchReport again = ConvertDrawingFiles({u"a.dxf"}, U(from), U(to), u".JQ", {});
    EXPECT_EQ(again.converted, 1);
    EXPECT_NE(ReadAll(to / "a.JQ"), "old");

    // A stop before the first file converts nothing.
    BatchCallbacks stopping;
    // The stop check runs before the first file, so nothing is converted and the report is marked
    // as stopped.
    stopping.stop = [] { return true; };
    const BatchReport stopped =
        ConvertDrawingFiles({u"a.dxf", u"b.dxf"}, U(from), U(to), u".DAT", stopping);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.converted, 0);
    EXPECT_FALSE(fs::exists(to / "a.DAT"));
    // The end message starts with the stopped wording.
    EXPECT_EQ(BatchEndMessage(stopped).rfind(u"转换已停止", 0), 0u);
}

TEST_F(BatchConversionTest, FoldersCompareByWhatTheyAreNotByTheirNames) {
    const fs::path folder = scratch.Path("Folder");
    fs::create_directories(folder);
    // A symbolic link to the folder must compare as the same folder.
    fs::create_directory_symlink(folder, scratch.Path("link"));
    fs::create_directories(scratch.Path("folder"));
    EXPECT_TRUE(SameFolder(U(folder), U(scratch.Path("link"))));
    EXPECT_TRUE(SameFolder(U(folder), U(folder) + u"/"));
    // A path that reaches the folder through ".." compares as the same folder.
    EXPECT_TRUE(SameFolder(U(folder), U(scratch.Path("folder")) + u"/../Folder"));
    // On Linux letter case makes another folder.
    EXPECT_FALSE(SameFolder(U(folder), U(scratch.Path("folder"))));
    // A folder that does not exist is never the same as one that does.
    EXPECT_FALSE(SameFolder(U(folder), U(scratch.Path("missing"))));
    EXPECT_TRUE(FolderExists(U(folder)));
    EXPECT_FALSE(FolderExists(U(scratch.Path("missing"))));
    // An empty path is not a folder.
    EXPECT_FALSE(FolderExists(u""));
}

}  // namespace
}  // namespace jq
