#pragma once
// The code files the main program's "代码存盘" writes, of every setting that changes what a line
// holds: every 3B/4B code kind, the full and the concise format, axis values kept or not, pauses
// numbered or blank, and line-number formats of every form the settings page takes. Each is
// written by the program's own writer from one job's code, for the tests that read them back.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "JQ/code/bcode.h"
#include "JQ/model/workspace_services.h"
#include "platform/text_codec.h"
#include "wedm/calvex.h"
#include "wedm/code_record.h"

namespace suite::testing {

struct WrittenCodeSettings {
    std::uint8_t kind = 3;
    std::int32_t concise = 0;
    std::int32_t keepZeros = 0;
    std::int32_t blankPauses = 0;
    std::u16string lineNumbers = u"N%5d:";

    std::string Name() const {
        std::string name = "kind" + std::to_string(kind) + (concise ? "_concise" : "_full") +
                           (keepZeros ? "_kept" : "") + (blankPauses ? "_p" : "");
        if (!concise) {
            name += "_";
            for (const char16_t c : lineNumbers) {
                name +=
                    (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                        ? static_cast<char>(c)
                        : '_';
            }
        }
        return name + (kind == 3 ? ".3b" : ".4b");
    }
};

// Line-number formats of every form: the default, zero-filled, a bare number with a colon, a
// small letter, brackets, a number left-aligned before a bar, a word with a dot before a signed
// number.
inline const std::vector<std::u16string>& WrittenLineNumberFormats() {
    static const std::vector<std::u16string> formats = {u"N%5d:", u"%04d",  u"%d:",   u"n%3d:",
                                                        u"[%d]",  u"%-6d|", u"No.%+d"};
    return formats;
}

// Every setting: the line numbers matter in the full format only.
inline std::vector<WrittenCodeSettings> EveryWrittenCodeSetting() {
    std::vector<WrittenCodeSettings> all;
    for (const std::uint8_t kind : {wedm::code_kind::k3B, wedm::code_kind::kL4B,
                                    wedm::code_kind::kD4B, wedm::code_kind::kD4BHang}) {
        for (const std::int32_t keepZeros : {0, 1}) {
            for (const std::int32_t blankPauses : {0, 1}) {
                all.push_back({kind, 1, keepZeros, blankPauses});
                for (const std::u16string& format : WrittenLineNumberFormats()) {
                    all.push_back({kind, 0, keepZeros, blankPauses, format});
                }
            }
        }
    }
    return all;
}

// One job's code: lines in every quadrant and along both axes, arcs both ways, lead lines,
// pauses that open a step and plain ones, 4B values of both signs and none, one cut on the other
// side, and more lines than the narrowest line numbers hold.
inline void FillWrittenCode(jq::CBCodeList& code) {
    const struct {
        std::int32_t bx, by, bj, r;
        char16_t g;
        char letter;
        int digit;
        bool lead;
    } records[] = {
        {5000, 0, 5000, 0, u'X', 'L', 1, true},       {3000, 4000, 4000, 120, u'Y', 'L', 2, false},
        {10000, 0, 10000, -340, u'Y', 'N', 1, false}, {0, 10000, 10000, 0, u'X', 'N', 2, false},
        {0, 10000, 10000, 75, u'Y', 'S', 1, false},   {10000, 0, 10000, -75, u'X', 'S', 4, false},
        {6000, 8000, 12000, 0, u'X', 'N', 1, false},  {7000, 0, 7000, 55, u'X', 'L', 3, false},
        {0, 2500, 2500, -55, u'Y', 'L', 4, false},    {1234, 567, 1234, 0, u'X', 'L', 2, true},
    };
    for (int round = 0; round < 12; ++round) {
        for (const auto& r : records) {
            jq::CBCode* record = code.AddCodeWith4B(r.bx, r.by, r.bj, r.r, r.g,
                                                    wedm::SegmentKind(r.letter, r.digit));
            if (record != nullptr) {
                record->IsLead = r.lead ? 1 : 0;
            }
        }
        code.AddPause(round % 2);
    }
    // The arc with the negative value is cut on the other side: its directed value is negated.
    for (jq::CBCode& record : code.records) {
        if (record.R4B == -340) {
            record.Signed4B = 340;
        }
    }
    code.CornerRadius = 0.25;
    code.Offset = 0.13;
    code.GetCutLength(0.0, 1);
}

// The job's code written with the settings into the folder; the path, or empty when the writer
// failed. The caller's workspace gives the writer its settings.
inline std::u16string WriteCodeFile(jq::PlainWorkspaceServices& workspace,
                                    const WrittenCodeSettings& settings,
                                    const std::filesystem::path& folder) {
    workspace.codeSettings.f = settings.concise;
    workspace.codeSettings.keepZeros = settings.keepZeros;
    workspace.codeSettings.p = settings.blankPauses;
    workspace.codeSettings.od = settings.lineNumbers;
    jq::CBCodeList code;
    FillWrittenCode(code);
    code.CodeType = settings.kind;
    const std::u16string path = wedm::Utf8ToUtf16((folder / settings.Name()).string());
    return code.WriteCodeFile(path) == 1 ? path : std::u16string();
}

}  // namespace suite::testing
