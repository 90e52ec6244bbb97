// The profile values the view keeps: section "Settings", entries "LastDir",
// "Capture" and "1s1".

#include "JQ/settings/settings_profile.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

void CJQWedmView::OnInitialUpdate(CProfileHost& profile_) {
    profile = &profile_;
    currentFolder = ReadLastDir(profile_);
    snapMask = ReadCaptureWord(profile_);
    NewDrawing();
    LoadBaseRatio(profile_, settings);
}

void CJQWedmView::OnDestroy(CProfileHost& profile_) {
    WriteLastDir(profile_, currentFolder);
    WriteCaptureWord(profile_, snapMask);
}

}  // namespace jq
