// Preview of machining code: 3B/4B records (by the reader the main program's open shares,
// wedm/code_elements.h) and ISO G-code turned back into the wire path they describe, starting
// at (0, 0).

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "Pikmor/preview_element_sink.h"
#include "Pikmor/readers.h"
#include "Pikmor/text_file.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "wedm/code_elements.h"
#include "wedm/drawable.h"
#include "wedm/text_scanner.h"

namespace pikmor {

namespace {

// ISO reading state.
struct IsoState {
    double x = 0.0;
    double y = 0.0;
    bool micrometres = true;
    bool incremental = false;
    bool g02Reversed = false;
    int centreMode = 0;  // 0 none, 1 "OE=1", 2 "OE=2"
};

void ReadHeaderFlags(std::u16string_view line, IsoState& s) {
    if (line.find(u"G02=N", 1) != std::u16string_view::npos) {
        s.g02Reversed = true;
    }
    if (line.find(u"OE=1", 1) != std::u16string_view::npos) {
        s.centreMode = 1;
    } else if (line.find(u"OE=2", 1) != std::u16string_view::npos) {
        s.centreMode = 2;
    }
}

// The first number after position `at`, skipping up to a sign, point or digit.
bool NumberAfter(std::u16string_view line, std::size_t at, double& value) {
    while (at < line.size() && !(line[at] == u'+' || line[at] == u'-' || line[at] == u'.' ||
                                 (line[at] >= u'0' && line[at] <= u'9'))) {
        ++at;
    }
    wedm::TextScanner scan(line.substr(std::min(at, line.size())));
    return scan.Double(value);
}

void ReadG9Line(std::u16string line, IsoState& s) {
    if (line.find(u"G91") != std::u16string::npos) {
        s.incremental = true;
    }
    const std::size_t point = line.find(u'.');
    if (point != std::u16string::npos && point >= 3) {
        s.micrometres = false;
    }
    for (char16_t& c : line) {
        if (c < 128) {
            c = static_cast<char16_t>(std::toupper(static_cast<int>(c)));
        }
    }
    const double unit = s.micrometres ? 1000.0 : 1.0;
    double value = 0.0;
    const std::size_t xAt = line.rfind(u'X');
    if (xAt != std::u16string::npos && xAt >= 1 && NumberAfter(line, xAt + 1, value)) {
        s.x = value / unit;
    }
    const std::size_t yAt = line.rfind(u'Y');
    if (yAt != std::u16string::npos && yAt >= 1 && NumberAfter(line, yAt + 1, value)) {
        s.y = value / unit;
    }
}

// One G00 to G03 line; false when it does not scan.
bool ReadMotion(std::u16string_view line, int motion, IsoState& s, PreviewModel& model) {
    wedm::TextScanner scan(line.substr(3));
    double v[4] = {};
    const int count = motion >= 2 ? 4 : 2;
    const char16_t letters[4] = {u'X', u'Y', u'I', u'J'};
    for (int i = 0; i < count; ++i) {
        if (!scan.Literal(letters[i]) || !scan.Double(v[i])) {
            return false;
        }
    }
    if (s.micrometres) {
        for (double& value : v) {
            value /= 1000.0;
        }
    }
    const double tx = s.incremental ? s.x + v[0] : v[0];
    const double ty = s.incremental ? s.y + v[1] : v[1];
    // The wire goes where the code says; what cannot be drawn of its way is left out, and the
    // rest is drawn from where the code puts it.
    const bool drawable = wedm::AllDrawable({s.x, s.y, tx, ty});
    if (motion == 1 && drawable) {
        AddLine(model.lines, s.x, s.y, tx, ty);
    } else if (motion >= 2 && drawable) {
        double cx = v[2];
        double cy = v[3];
        if (s.centreMode == 1 || (s.centreMode == 0 && s.incremental)) {
            cx = s.x + v[2];
            cy = s.y + v[3];
        } else if (s.centreMode == 2) {
            cx = s.x - v[2];
            cy = s.y - v[3];
        }
        const bool clockwise = (motion == 2) != s.g02Reversed;
        if (wedm::AllDrawable({cx, cy})) {
            if (clockwise) {
                AddArcByCentrePoints(model.arcs, cx, cy, tx, ty, s.x, s.y);
            } else {
                AddArcByCentrePoints(model.arcs, cx, cy, s.x, s.y, tx, ty);
            }
        }
    }
    s.x = tx;
    s.y = ty;
    return true;
}

}  // namespace

void Read3BFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    if (stop()) {
        return;
    }
    wedm::FileBytes bytes;
    if (!ReadFileBytes(bytes, path, model)) {
        return;
    }
    PreviewElementSink sink(model, stop);
    wedm::code3b::ReadCodeText(wedm::DecodeText(bytes.View()), sink);
    KeptWhole(bytes, model);
}

void ReadIsoFile(const std::u16string& path, PreviewModel& model, const StopRequest& stop) {
    CTextFile file;
    if (!file.Open(path, model) || file.ReadLine() < 0) {
        return;
    }
    IsoState s;
    ReadHeaderFlags(file.Line(), s);
    // The stop flag is still polled: a huge code file must not hold up a newer preview.
    while (!stop() && file.ReadLine() >= 0) {
        const std::u16string& whole = file.Line();
        const std::size_t g = whole.find(u'G');
        if (g == std::u16string::npos) {
            if (whole.front() >= 128) {
                break;
            }
            continue;
        }
        const std::u16string_view line = std::u16string_view(whole).substr(g);
        if (line.size() < 2) {
            continue;
        }
        if (line[1] == u'9') {
            ReadG9Line(std::u16string(line), s);
        } else if (line[1] == u'0') {
            const int motion = line.size() >= 3 ? line[2] - u'0' : -1;
            if (motion < 0 || motion > 3 || !ReadMotion(line, motion, s, model)) {
                if (motion == 2 && line.find(u"G02=N") != std::u16string_view::npos) {
                    ReadHeaderFlags(whole, s);
                    continue;
                }
                break;
            }
        }
    }
    // Bytes that changed under the reading are no drawing: told as the 3B preview tells them.
    KeptWhole(file.Bytes(), model);
}

}  // namespace pikmor
