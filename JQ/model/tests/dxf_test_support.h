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

}  // namespace jq::testing
