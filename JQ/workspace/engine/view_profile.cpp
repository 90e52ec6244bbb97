// The profile values the view keeps: section "Settings", entries "LastDir",
// "Capture" and "1s1".

#include <cstring>
#include <memory>

#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

namespace {

constexpr const char16_t* kSection = u"Settings";
constexpr std::uint32_t kFolderCapacity = 4096;

}  // namespace

void CJQWedmView::OnInitialUpdate(CProfileHost& profile) {
    auto folder = std::make_unique<char16_t[]>(kFolderCapacity);
    const std::int32_t length =
        profile.GetProfileString(kSection, u"LastDir", u"", folder.get(), kFolderCapacity);
    currentFolder.assign(folder.get(), length > 0 ? static_cast<std::size_t>(length) : 0);
    snapMask = profile.GetProfileInt(kSection, u"Capture", 31);
    NewDrawing();
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    if (profile.GetProfileBinary(kSection, u"1s1", &data, &size) != 0 && data != nullptr) {
        // Fewer than 8 bytes are no ratio; the default stays.
        if (size >= sizeof(double)) {
            std::memcpy(&settings.baseRatio, data, sizeof(double));
        }
        delete[] data;
    }
}

void CJQWedmView::OnDestroy(CProfileHost& profile) {
    profile.WriteProfileString(kSection, u"LastDir", currentFolder.c_str());
    profile.WriteProfileInt(kSection, u"Capture", snapMask);
}

}  // namespace jq
