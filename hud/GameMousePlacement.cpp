#include <cmath>

#include "hud/GameMouse.h"
#include "net/GameCommandQueue.h"

/*
===============================================================================

	Building placement

	While a building type is being placed its preview follows the pointer,
	turns with the spin keys or a right-button drag (three turns across the
	game view), snaps to a site the local player's placement search finds
	near the previous point, and a right click on a valid site writes the
	construct command. Everything here is the local player's presentation;
	only the command reaches the game.

===============================================================================
*/

namespace {

constexpr float	   TWO_PI = 6.28318530717958f;
constexpr float	   DRAG_TURNS = 3.0f;
constexpr float	   SPIN_START = 1.0f;		  // degrees per second
constexpr float	   SPIN_MAX = 180.0f;		  // degrees per second
constexpr float	   SPIN_GROWTH = 0.17453292f; // per ms of frame time
constexpr float	   DEG_TO_RAD = 0.017453292f;
constexpr int32_t  WARPOST_TYPE = 1;
constexpr uint8_t  SCRIPT_PLACEMENT_STARTED = 90;
constexpr uint8_t  SCRIPT_WARPOST_PLACEMENT_STARTED = 91;
constexpr uint32_t NO_ENTRY = 0;

} // namespace

/*
================
GameMouse::BeginPlacement
================
*/
void GameMouse::BeginPlacement( int32_t buildingType ) {
	ResetMode();
	if ( placing ) {
		EndPlacement();
	}
	placementType = buildingType;
	float							  half = 0.0f;
	const GameMousePlacementServices &p = g_GameMousePlacementServices;
	if ( buildingType < 0 || p.beginPreview == nullptr || !p.beginPreview( buildingType, half ) ) {
		placementType = -1;
		return;
	}
	footprintSize = 2.0f * ( half + 0.5f );
	placing = true;
	placementValid = true;
	if ( boxActive ) {
		BoxSelect();
		boxActive = false;
	}
	g_GameCommandQueue.WriteScriptInput( SCRIPT_PLACEMENT_STARTED, buildingType, 0.0f, 0.0f, 0.0f );
	if ( buildingType == WARPOST_TYPE ) {
		g_GameCommandQueue.WriteScriptInput( SCRIPT_WARPOST_PLACEMENT_STARTED, 0, 0.0f, 0.0f, 0.0f );
	}
}

/*
================
GameMouse::EndPlacement

Every placement starts again unrotated.
================
*/
void GameMouse::EndPlacement() {
	if ( !placing ) {
		return;
	}
	placing = false;
	placementValid = false;
	placementType = -1;
	placementAngle = footprintSize = dragAngle = committedAngle = 0.0f;
	spinOn = false;
	spinDirection = true;
	spinSpeed = SPIN_START;
	placementPoint = previousPoint = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	if ( g_GameMousePlacementServices.endPreview != nullptr ) {
		g_GameMousePlacementServices.endPreview();
	}
	SetCursor( 0 );
	ClearLinkedObjectGhosts();
}

void GameMouse::SetPlacementSpin( bool direction, bool on ) {
	spinSpeed = SPIN_START;
	spinDirection = direction;
	spinOn = on;
}

bool GameMouse::CheckPlacement() {
	const GameMousePlacementServices &p = g_GameMousePlacementServices;
	return p.check != nullptr && p.check( placementType, previousPoint, placementPoint, placementAngle );
}

void GameMouse::TestPlacementSite( bool followPointer ) {
	const GameMousePlacementServices &p = g_GameMousePlacementServices;
	previousPoint = placementPoint;
	if ( ( followPointer || !rightPressed ) && p.pickTerrain != nullptr ) {
		Q_Vector at;
		if ( p.pickTerrain( pointerX, pointerY, at ) ) {
			placementPoint = at;
		}
	}
	const bool reachable = p.buildersReach == nullptr || p.buildersReach( placementPoint );
	const bool fits = CheckPlacement();
	placementValid = reachable && fits;
	if ( placementValid && p.terrainHeight != nullptr ) {
		placementPoint.z = p.terrainHeight( placementPoint.x, placementPoint.y );
	}
}

/*
================
GameMouse::UpdatePlacement
================
*/
void GameMouse::UpdatePlacement() {
	if ( !placing ) {
		return;
	}
	const GameMousePlacementServices &p = g_GameMousePlacementServices;
	TestPlacementSite( false );

	const float ms = static_cast<float>( frameElapsed );
	if ( spinOn && !rightPressed ) {
		if ( spinSpeed <= SPIN_MAX ) {
			spinSpeed += SPIN_GROWTH * ms;
			spinSpeed = spinSpeed < 0.0f ? 0.0f : ( spinSpeed > SPIN_MAX ? SPIN_MAX : spinSpeed );
		}
		const float turn = spinSpeed * DEG_TO_RAD * ms / 1000.0f;
		committedAngle += spinDirection ? turn : -turn;
	}
	if ( rightPressed && !spinOn ) {
		uint32_t w = 0, h = 0;
		if ( g_GameMouseServices.getGameViewSize != nullptr ) {
			g_GameMouseServices.getGameViewSize( w, h );
		}
		if ( w == 0 && g_GameMouseServices.getRenderSize != nullptr ) {
			g_GameMouseServices.getRenderSize( w, h );
		}
		dragAngle = w != 0 ? static_cast<float>( pointerX - rightX ) * DRAG_TURNS * TWO_PI / static_cast<float>( w ) : 0.0f;
	}
	placementAngle = committedAngle + dragAngle;
	if ( p.updatePreview != nullptr ) {
		p.updatePreview( placementType, placementPoint, placementAngle, placementValid );
	}
	UpdateLinkedObjectGhosts();
}

/*
================
GameMouse::PlaceBuilding

One right click places one building: the command when the type may be built now, then the placement ends.
================
*/
void GameMouse::PlaceBuilding( uint32_t modifiers ) {
	if ( !placing ) {
		return;
	}
	const GameMousePlacementServices &p = g_GameMousePlacementServices;
	if ( p.mayBuild == nullptr || p.mayBuild( placementType ) ) {
		Q_Quaternion rotation;
		rotation.SetAxisAngle( 0.0f, 0.0f, 1.0f, placementAngle );
		if ( g_GameCommandQueue.WritePlaceBuilding( modifiers, static_cast<uint16_t>( placementType ), placementPoint.x,
													placementPoint.y, rotation ) &&
			 p.placed != nullptr ) {
			p.placed( placementType, placementPoint, rotation );
		}
	}
	EndPlacement();
}

/*
================
GameMouse::FootprintCellColor

The bit of cell (column, row) lies at column + ( 26 × cell factor + 1 ) × ( row − origin y ) − origin x.
================
*/
Q_Color GameMouse::FootprintCellColor( int32_t column, int32_t row, const uint8_t *bits, uint32_t bitCount, int32_t originX,
									   int32_t originY, float cellFactor ) {
	const Q_Color red( 1.0f, 0.0f, 0.0f, 1.0f ), black( 0.0f, 0.0f, 0.0f, 1.0f );
	if ( bits == nullptr || bitCount == NO_ENTRY ) {
		return black;
	}
	bool all = true;
	for ( uint32_t i = 0; i < bitCount && all; i++ ) {
		all = ( bits[i >> 3] & ( 1u << ( i & 7 ) ) ) != 0;
	}
	if ( all ) {
		return red;
	}
	const int64_t stride = static_cast<int64_t>( std::lround( 26.0f * cellFactor ) ) + 1;
	const int64_t index = static_cast<int64_t>( column ) + stride * ( static_cast<int64_t>( row ) - originY ) - originX;
	if ( index < 0 || index >= static_cast<int64_t>( bitCount ) ) {
		return black;
	}
	return ( bits[index >> 3] & ( 1u << ( index & 7 ) ) ) != 0 ? red : black;
}
