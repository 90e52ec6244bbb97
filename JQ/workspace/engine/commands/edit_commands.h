#pragma once
// The editing commands of the main view: relative transforms of the whole
// drawing, element edits, the equidistant offset, element queries, blocks,
// dimensions and points. Step machines of the view's command framework.

#include <cstdint>

#include "JQ/workspace/engine/command_ids.h"
#include "JQ/workspace/engine/command_registry.h"

namespace jq {

class CDot;
class CJQWedmView;

namespace command_id {
// Relative transforms.
inline constexpr std::int32_t kRelativeMove = 29470;
inline constexpr std::int32_t kRelativeRotate = 29471;
inline constexpr std::int32_t kRelativeMirror = 29472;
inline constexpr std::int32_t kNewOrigin = 29473;
inline constexpr std::int32_t kCancelRelative = 29474;
inline constexpr std::int32_t kRotateToHorizontal = 29475;
inline constexpr std::int32_t kRotateToVertical = 29476;
// Element edits.
inline constexpr std::int32_t kIntersectionPoint = 29500;
inline constexpr std::int32_t kBreak = 29501;
inline constexpr std::int32_t kRemoveOverlaps = 32700;
inline constexpr std::int32_t kEquidistantOffset = 32701;
inline constexpr std::int32_t kTiltAboutX = 32777;
inline constexpr std::int32_t kTiltAboutY = 32778;
// Queries.
inline constexpr std::int32_t kQueryLength = 29651;
inline constexpr std::int32_t kQueryStockSize = 29652;
// Blocks.
inline constexpr std::int32_t kBlockWindow = 29400;
inline constexpr std::int32_t kBlockAdd = 29401;
inline constexpr std::int32_t kBlockRemove = 29402;
inline constexpr std::int32_t kBlockCancel = 29403;
inline constexpr std::int32_t kBlockDelete = 29404;
inline constexpr std::int32_t kBlockMove = 29405;
inline constexpr std::int32_t kBlockRotate = 29406;
inline constexpr std::int32_t kBlockMirror = 29407;
inline constexpr std::int32_t kBlockScale = 29408;
inline constexpr std::int32_t kBlockAlongPath = 29409;
inline constexpr std::int32_t kBlockInvert = 29410;
inline constexpr std::int32_t kBlockAll = 29411;
inline constexpr std::int32_t kBlockPointToPoint = 29412;
inline constexpr std::int32_t kBlockCopy = 57634;
inline constexpr std::int32_t kBlockPaste = 57637;
// Dimensions.
inline constexpr std::int32_t kDimensionDistance = 29573;
inline constexpr std::int32_t kDimensionRadius = 29574;
inline constexpr std::int32_t kDimensionDiameter = 29575;
inline constexpr std::int32_t kDimensionAngle = 29576;
inline constexpr std::int32_t kClearDimensions = 29577;
inline constexpr std::int32_t kDimensionCoordinate = 29578;
inline constexpr std::int32_t kDimensionLength = 29579;
// Points.
inline constexpr std::int32_t kExportPoints = 29378;
inline constexpr std::int32_t kPointXY = 29605;
inline constexpr std::int32_t kPointPolar = 29606;
inline constexpr std::int32_t kPointCursor = 29607;
inline constexpr std::int32_t kPointCentre = 29608;
inline constexpr std::int32_t kPointOnCircle = 29609;
inline constexpr std::int32_t kPointDivide = 29610;
inline constexpr std::int32_t kPointTwoMiddle = 29612;
inline constexpr std::int32_t kPointArray = 29613;
inline constexpr std::int32_t kPointCrossing = 29614;
inline constexpr std::int32_t kPointNothing = 29615;
inline constexpr std::int32_t kPointRotate = 29616;
inline constexpr std::int32_t kPointMirror = 29617;
inline constexpr std::int32_t kClearPoints = 29618;
inline constexpr std::int32_t kQueryPointDistance = 29619;
inline constexpr std::int32_t kQueryPointElement = 29620;
inline constexpr std::int32_t kPointMiddle = 29621;
}  // namespace command_id

// ---- services the families share ----

// The typed count N: the number truncated to an integer; 0 for what is no count.
int TypedCount(double typed);
// A shown point of a layer that is on, at (x, y) as snapping delivers it;
// null for none.
CDot* ShownDotAt(CJQWedmView& view, double x, double y);
// Closes a change of the drawing: marked modified, repainted, one edit step.
void CommitDrawingEdit(CJQWedmView& view);

// Every command of the families below.
void RegisterEditCommands(CommandRegistry& registry);

void RegisterRelativeCommands(CommandRegistry& registry);
void RegisterElementEditCommands(CommandRegistry& registry);
// The equidistant offset and the block selection along a contour.
void RegisterContourCommands(CommandRegistry& registry);
void RegisterElementQueryCommands(CommandRegistry& registry);
void RegisterBlockCommands(CommandRegistry& registry);
void RegisterDimensionCommands(CommandRegistry& registry);
void RegisterPointCommands(CommandRegistry& registry);

}  // namespace jq
