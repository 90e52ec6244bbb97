// Writes the damaged drawings the tests open and preview as starting inputs of the reader
// targets, one folder per target under the folder given, so that every reader's checks run on
// them first.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "JQ/model/testing/damaged_drawings.h"
#include "JQ/model/testing/damaged_dxf.h"
#include "JQ/model/testing/dxf_structure_cases.h"

namespace {

namespace fs = std::filesystem;

// A YH pair as the pair targets take it: the number of points, the point file, the element file.
std::string PairInput(const std::pair<std::string, std::string>& pair) {
    // The point file's size less 2 bytes, at 20 bytes a point: a 202-byte point file gives (202 -
    // 2) / 20 = 10 points.
    const std::size_t points = (pair.second.size() - 2) / 20;
    // The count is stored in one leading byte, then the point file (pair.second), then the element
    // file (pair.first).
    return std::string(1, static_cast<char>(points)) + pair.second + pair.first;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the seed folder, is taken; anything else prints the usage and exits
    // with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s seed-folder\n", argv[0]);
        return 2;
    }
    using namespace jq::testing;
    // The same damaged Autop texts seed the text reader, its preview target and its matching
    // target.
    const std::vector<std::string> autop = {AutopPlate(),
                                            AutopPlatePartialValues(),
                                            AutopOverflowingLine(),
                                            AutopPlateWithEmptyLines(),
                                            AutopArcRadiiDisagree(),
                                            AutopPlateWithBlankLines(),
                                            AutopPlateThenOtherLine("X 1=0,0,1,1"),
                                            AutopPlateDegenerate(),
                                            AutopPlateMarked(),
                                            AutopPlateJoinedMarked()};
    // Each pair is packed into one input by PairInput, the form the pair targets split back into
    // two files.
    const std::vector<std::string> pairs = {
        PairInput(YhPlate()), PairInput(YhBadPoints()), PairInput(YhPlateCutPoint()),
        PairInput(YhPlateCutRecord()), PairInput(YhPlateNegativeCircle())};
    // GraPlateMiscounted and GraFrameUndercounted each appear with two arguments, giving two
    // separate seeds of the same kind of damage.
    const std::vector<std::string> gra = {GraPlate(),
                                          GraBadPoints(),
                                          GraSweeps(),
                                          GraMissingPoints(),
                                          GraWithoutPoints(),
                                          GraCutShort(),
                                          GraPlateDegenerate(),
                                          GraPlateMiscounted(9),
                                          GraPlateMiscounted(3),
                                          GraFrameUndercounted(3),
                                          GraFrameUndercounted(0)};
    // Not const: the named texts and the structure cases are appended to it below.
    std::vector<std::string> dxf = {DxfPlate(), DxfMarkedCode(), DxfMirroredAndBulged(),
                                    DxfCurves(), DxfPlateMissingGroups(), DxfFlatEllipse(),
                                    DxfFromBelowAndClosedArcs(), DxfEllipseLinesEndedTwice(),
                                    DxfDamagedSectionWord(),
                                    // Long enough to be cut in the message, short enough to
                                    // leave the inputs the fuzzer tries small.
                                    DxfLongKindNames(100)};
    // Only each case's text becomes a seed; its name is dropped.
    for (const auto& [name, text] : DxfTextsReadAlike()) {
        dxf.push_back(text);
    }
    // Every structure case adds its DXF text as one more seed for each DXF target.
    for (const wedm::dxf::testing::DxfStructureCase& c : wedm::dxf::testing::DxfStructureCases()) {
        dxf.push_back(c.dxf);
    }
    const std::vector<std::string> code = {Code3BPlate(),           Code3BGbkComment(),
                                           Code3BArcSpelledApart(), Code3BUnreadableRecords(),
                                           Code3BPlateMarked(),     Code3BStrayCharacters()};
    // Records that read whole but cannot be cut as written, among ones that can.
    std::vector<std::string> codeToCut = code;
    // Only code_load_matches_open_fuzz gets this extra text; the other code targets get the code
    // list alone.
    codeToCut.push_back(
        "B10000B0B10000GXL1\r\nB1000B0B4008GYNR1\r\nB120B10000B0GYNR1\r\nB1000B0B4000GYNR1\r\n"
        "B2B1B2147483647GXL1\r\nB1B0B3GYNR1\r\nB0B0B0GXL1\r\nB3000B4000B20000GXSR3\r\n");
    const std::vector<std::string> native = {FrozenViewDrawing(),     OldestNativeDrawing(),
                                             LongTitleDrawing(),      CutInsideItsInfoDrawing(),
                                             NearlyWholeArcDrawing(), TinyCircleDrawing()};
    // Each entry pairs a target's folder name with its seed list. One list can feed several
    // targets: autop, for example, feeds dat_text_fuzz, pikmor_autop_fuzz and
    // pikmor_matches_open_autop_fuzz.
    const struct {
        const char* target;
        std::vector<std::string> seeds;
    } targets[] = {
        {"dat_text_fuzz", autop},
        {"pikmor_autop_fuzz", autop},
        {"crs_dat_fuzz", pairs},
        {"pikmor_yh_fuzz", pairs},
        {"gra_reader_fuzz", gra},
        {"pikmor_gra_fuzz", gra},
        {"native_file_fuzz", native},
        {"pikmor_native_fuzz", native},
        {"dxf_reader_fuzz", dxf},
        {"pikmor_dxf_fuzz", dxf},
        {"code_as_drawing_fuzz", code},
        {"pikmor_code3b_fuzz", code},
        {"pikmor_iso_fuzz", {IsoPlate()}},
        {"pikmor_matches_open_native_fuzz", native},
        {"pikmor_matches_open_autop_fuzz", autop},
        {"pikmor_matches_open_yh_fuzz", pairs},
        {"pikmor_matches_open_gra_fuzz", gra},
        {"pikmor_matches_open_dxf_fuzz", dxf},
        {"pikmor_matches_open_3b_fuzz", code},
        {"code_load_matches_open_fuzz", codeToCut},
    };
    for (const auto& t : targets) {
        // The folder is named exactly as the target, so each fuzzer can be pointed at its own
        // folder.
        const fs::path folder = fs::path(argv[1]) / t.target;
        // Missing parents are created too, and a folder that already exists is kept as it is.
        fs::create_directories(folder);
        for (std::size_t i = 0; i < t.seeds.size(); ++i) {
            // Files are named damaged_0, damaged_1 and so on by list index, so a rerun overwrites
            // the same names. They are written in binary so that the CR and LF bytes stay as they
            // are.
            std::ofstream(folder / ("damaged_" + std::to_string(i)), std::ios::binary)
                << t.seeds[i];
        }
    }
    return 0;
}
