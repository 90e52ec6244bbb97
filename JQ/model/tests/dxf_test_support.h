#pragma once
// Building DXF text in tests: group code and value lines.

#include <string>
#include <utility>
#include <vector>

namespace jq::testing {

class DxfText {
  public:
    DxfText& Group(const std::string& code, const std::string& value) {
        text_ += code + "\r\n" + value + "\r\n";
        return *this;
    }
    DxfText& Groups(const std::vector<std::pair<std::string, std::string>>& groups) {
        for (const auto& [code, value] : groups) {
            Group(code, value);
        }
        return *this;
    }
    DxfText& Header(const std::string& version, const std::string& codePage) {
        Group("0", "SECTION").Group("2", "HEADER").Group("9", "$ACADVER").Group("1", version);
        if (!codePage.empty()) {
            Group("9", "$DWGCODEPAGE").Group("3", codePage);
        }
        return Group("0", "ENDSEC");
    }
    DxfText& BeginEntities() { return Group("0", "SECTION").Group("2", "ENTITIES"); }
    DxfText& End() { return Group("0", "ENDSEC").Group("0", "EOF"); }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// Lines on 33 layers (one more than a drawing keeps), a dimension the reader passes over and
// an ellipse fitted to the curve-fit precision: the reader says two things of it.
inline std::string ReaderMessagesDxf() {
    DxfText file;
    file.BeginEntities();
    for (int i = 0; i < 33; ++i) {
        const std::string y = std::to_string(i);
        file.Groups(
            {{"0", "LINE"}, {"8", "L" + y}, {"10", "0"}, {"20", y}, {"11", "10"}, {"21", y}});
    }
    file.Groups({{"0", "DIMENSION"}, {"8", "0"}, {"10", "0"}, {"20", "0"}});
    file.Groups({{"0", "ELLIPSE"},
                 {"8", "0"},
                 {"10", "0"},
                 {"20", "0"},
                 {"11", "100"},
                 {"21", "0"},
                 {"40", "0.5"},
                 {"41", "0"},
                 {"42", "6.283185307179586"}});
    return file.End().Text();
}

}  // namespace jq::testing
