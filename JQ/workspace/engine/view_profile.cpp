// The profile values the view keeps: section "Settings", entries "LastDir",
// "Capture" and "1s1".

#include "JQ/settings/settings_profile.h"
#include "JQ/workspace/engine/wedm_view.h"

namespace jq {

void CJQWedmView::OnInitialUpdate(CProfileHost& profile_) {
    profile = &profile_;
    currentFolder = ReadLastDir(profile_);
    snapMask = ReadCaptureWord(profile_);
    storedFolder_ = currentFolder;
    storedSnapMask_ = snapMask;
    NewDrawing();
    LoadBaseRatio(profile_, settings);
}

void CJQWedmView::OnDestroy(CProfileHost& profile_) {
    if (currentFolder != storedFolder_) {
        WriteLastDir(profile_, currentFolder);
    }
    if (snapMask != storedSnapMask_) {
        WriteCaptureWord(profile_, snapMask);
    }
}

}  // namespace jq
