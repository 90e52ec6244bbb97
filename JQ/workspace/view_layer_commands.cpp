// The view's layer dialogs: new layer and layer control.

#include "JQ/model/layer_list.h"
#include "JQ/model/workspace_services.h"
#include "JQ/workspace/layer_dialogs.h"
#include "JQ/workspace/wedm_view_widget.h"

namespace jq {

bool CJQWedmViewWidget::RunNewLayerDialog(std::u16string& name, std::int32_t& penWidth,
                                          std::int32_t& colour) {
    CLayerNew dialog(notifier_, QString(), name, colour, penWidth, window());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    name = dialog.name;
    penWidth = dialog.penWidth;
    colour = dialog.colour;
    return true;
}

bool CJQWedmViewWidget::RunLayerControlDialog(CLayerList& layers, CLayer*& current) {
    const std::size_t before = layers.GetCount();
    CLayerCtrl dialog(notifier_, layers, current, window());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (layers.GetCount() != before) {
        view_->ForgetPickedElements();
    }
    // Toggles, changes and deletions took effect in the dialog; a closed box
    // must not leave the view on a layer it deleted.
    const bool currentGone = layers.Find(view_->currentLayer) == layers.end();
    if (accepted || currentGone) {
        current = dialog.Current();
        view_->SetCurrentLayer(current);
    }
    emit LayerListChange(nullptr, layer_list_change::kRebuild);
    Repaint();
    return accepted || currentGone;
}

}  // namespace jq
