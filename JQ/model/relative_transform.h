#pragma once
// The relative commands of the workspace: each records its transform in the
// history and applies it to the whole drawing; cancel relative plays the
// history back, newest first, and empties it.

#include "JQ/model/each_list.h"
#include "JQ/model/layer_list.h"

namespace jq {

// Relative move, and the new origin (called with minus the typed origin).
void RelativeMove(CLayerList& drawing, CEachList& history, double dx, double dy);
// Relative rotation, and rotation to horizontal or vertical.
void RelativeRotate(CLayerList& drawing, CEachList& history, double angle);
// Mirror about 'X' or 'Y'; toggles that axis's flag of a newest mirror record.
void RelativeMirror(CLayerList& drawing, CEachList& history, char axis);
// 'X' for a direction within pi/8 of 0, pi or 2pi, 'Y' within pi/8 of pi/2 or
// 3pi/2, 0 otherwise.
char MirrorAxisOfDirection(double angle);
void CancelRelative(CLayerList& drawing, CEachList& history);

}  // namespace jq
