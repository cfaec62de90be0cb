#include <cmath>

#include "hud/GameMouse.h"
#include "hud/GameMouseOrders.h"

/*
===============================================================================

	Pointer decals, corner markers and marker previews

	The guard-radius, spell-radius and catapult-target decals follow the
	pointer while their modes run; the footprint decal and the corner
	markers stand under the building being placed; while a building that
	must stand on a map object is placed, every free object of that type
	shows a preview of it. All of it is the local player's presentation.

===============================================================================
*/

GameMouseMarkerServices g_GameMouseMarkerServices;

namespace {

const GameMouseMarkerServices &Markers() {
	return g_GameMouseMarkerServices;
}

float TerrainHeightAt( float x, float y ) {
	return g_GameMousePlacementServices.terrainHeight != nullptr ? g_GameMousePlacementServices.terrainHeight( x, y ) : 0.0f;
}

bool ScriptCameraActive() {
	return g_GameMouseServices.isScriptCameraActive != nullptr && g_GameMouseServices.isScriptCameraActive();
}

constexpr float SAME_PLACE = 1e-8f;

} // namespace

/*
================
GameMouse::CreatePointerDecals
================
*/
void GameMouse::CreatePointerDecals() {
	const GameMouseMarkerServices &m = Markers();
	for ( int32_t kind : { DECAL_FOOTPRINT, DECAL_GUARD, DECAL_CATAPULT } ) {
		if ( decals[kind] != 0 && m.releaseDecal != nullptr ) {
			m.releaseDecal( kind, decals[kind] );
		}
		decals[kind] = m.createDecal != nullptr ? m.createDecal( kind, -1 ) : 0u;
	}
	cornerMarkers = m.initCornerMarkers != nullptr && m.initCornerMarkers();
}

void GameMouse::ReleaseDecals() {
	for ( int32_t kind : { DECAL_FOOTPRINT, DECAL_GUARD, DECAL_CATAPULT } ) {
		if ( decals[kind] != 0 && Markers().releaseDecal != nullptr ) {
			Markers().releaseDecal( kind, decals[kind] );
		}
		decals[kind] = 0;
	}
	if ( Markers().releaseCornerMarkers != nullptr ) {
		Markers().releaseCornerMarkers();
	}
	cornerMarkers = false;
}

/*
================
GameMouse::CreateSpellRadiusDecal

The old one goes first; the game's side of the call decides whether the spell shows a radius at all.
================
*/
void GameMouse::CreateSpellRadiusDecal() {
	ReleaseSpellRadiusDecal();
	if ( targetedSpell < 0 || Markers().createDecal == nullptr ) {
		return;
	}
	decals[DECAL_SPELL] = Markers().createDecal( DECAL_SPELL, targetedSpell );
}

void GameMouse::ReleaseSpellRadiusDecal() {
	if ( decals[DECAL_SPELL] != 0 && Markers().releaseDecal != nullptr ) {
		Markers().releaseDecal( DECAL_SPELL, decals[DECAL_SPELL] );
	}
	decals[DECAL_SPELL] = 0;
}

void GameMouse::FollowPointer( int32_t kind, bool show, bool terrainOnly ) {
	const GameMouseMarkerServices &m = Markers();
	if ( decals[kind] == 0 || m.placeDecal == nullptr ) {
		return;
	}
	Q_Vector at( 0.0f, 0.0f, 0.0f, 0.0f );
	bool	 hit = false;
	if ( show ) {
		if ( terrainOnly ) {
			hit = g_GameMousePlacementServices.pickTerrain != nullptr && g_GameMousePlacementServices.pickTerrain( pointerX, pointerY, at );
		} else {
			hit = m.groundPoint != nullptr && m.groundPoint( pointerX, pointerY, at );
		}
	}
	m.placeDecal( kind, decals[kind], at, show && hit && !OverInterface() );
}

/*
================
GameMouse::UpdateGuardRadiusDecal

Mode 2 ends once the synchronised selection has no units left.
================
*/
void GameMouse::UpdateGuardRadiusDecal() {
	if ( mode == MODE_GUARD && ( Markers().syncSelectionHasUnits == nullptr || !Markers().syncSelectionHasUnits() ) ) {
		ResetMode();
	}
	FollowPointer( DECAL_GUARD, mode == MODE_GUARD, false );
}

int32_t GameMouse::HoverForSpell( const OrderSelection &s ) {
	if ( targetedSpell < 0 ) {
		return 0;
	}
	if ( s.spellCastable ) {
		if ( decals[DECAL_SPELL] == 0 ) {
			CreateSpellRadiusDecal();
		}
		return CursorSet::KIND_TARGETING;
	}
	ReleaseSpellRadiusDecal();
	return 32;
}

void GameMouse::UpdateSpellRadiusDecal() {
	FollowPointer( DECAL_SPELL, true, false );
}

/*
================
GameMouse::UpdateCatapultTargetDecal

Mode 7 ends when the synchronised selected building has no catapult; the decal shows only on ground the local
player sees.
================
*/
void GameMouse::UpdateCatapultTargetDecal() {
	const GameMouseMarkerServices &m = Markers();
	if ( mode == MODE_CATAPULT && ( m.syncBuildingHasCatapult == nullptr || !m.syncBuildingHasCatapult() ) ) {
		ResetMode();
	}
	if ( decals[DECAL_CATAPULT] == 0 || m.placeDecal == nullptr ) {
		return;
	}
	Q_Vector at( 0.0f, 0.0f, 0.0f, 0.0f );
	bool	 show = mode == MODE_CATAPULT && g_GameMousePlacementServices.pickTerrain != nullptr &&
				g_GameMousePlacementServices.pickTerrain( pointerX, pointerY, at );
	show = show && !OverInterface() && m.isPointVisible != nullptr && m.isPointVisible( at.x, at.y );
	m.placeDecal( DECAL_CATAPULT, decals[DECAL_CATAPULT], at, show );
}

// ---- placement drawing ----

void GameMouse::CornerPoints( float width, float depth, float angle, const Q_Vector &point, Q_Vector out[4] ) {
	const float hw = 0.5f * width, hd = 0.5f * depth;
	const float local[4][2] = { { -hw, -hd }, { hw, -hd }, { hw, hd }, { -hw, hd } };
	const float c = std::cos( angle ), s = std::sin( angle );
	for ( int32_t i = 0; i < 4; i++ ) {
		const float x = point.x + local[i][0] * c - local[i][1] * s;
		const float y = point.y + local[i][0] * s + local[i][1] * c;
		out[i] = Q_Vector( x, y, TerrainHeightAt( x, y ), 0.0f );
	}
}

/*
================
GameMouse::DrawPlacementPreview
================
*/
void GameMouse::DrawPlacementPreview() {
	if ( !placing || !placementValid || ( placementPoint.x == 0.0f && placementPoint.y == 0.0f ) || ScriptCameraActive() ) {
		return;
	}
	if ( g_GameMousePlacementServices.drawPreview != nullptr ) {
		g_GameMousePlacementServices.drawPreview( placementPoint, placementAngle );
	}
	DrawCornerMarkers();
}

/*
================
GameMouse::DrawCornerMarkers

Side 2's buildings take the second side's pair; the first two corners the first model, the last two the second.
================
*/
void GameMouse::DrawCornerMarkers() {
	const GameMouseMarkerServices &m = Markers();
	if ( !cornerMarkers || m.drawCornerMarker == nullptr ) {
		return;
	}
	const int32_t sideIndex = m.buildingSide != nullptr && m.buildingSide( placementType ) == 2 ? 1 : 0;
	Q_Vector	  corners[4];
	CornerPoints( footprintSize, footprintSize, placementAngle, placementPoint, corners );
	for ( int32_t i = 0; i < 4; i++ ) {
		m.drawCornerMarker( sideIndex, i < 2 ? 0 : 1, corners[i], placementAngle );
	}
}

void GameMouse::DrawFootprintDecal() {
	if ( !placing || ( placementPoint.x == 0.0f && placementPoint.y == 0.0f ) || ScriptCameraActive() ) {
		return;
	}
	if ( decals[DECAL_FOOTPRINT] != 0 && Markers().drawFootprint != nullptr ) {
		Markers().drawFootprint( decals[DECAL_FOOTPRINT], placementPoint, -placementAngle, footprintSize, footprintSize );
	}
}

// ---- marker previews on linked objects ----

/*
================
GameMouse::UpdateLinkedObjectGhosts

A destroyed object, one under a building the local player sees, or the one at the placement point shows none;
every other object of the linked type shows one, turned with the placement. Objects that left the list lose theirs.
================
*/
void GameMouse::UpdateLinkedObjectGhosts() {
	const GameMouseMarkerServices &m = Markers();
	const int32_t				   linked = m.linkedObjectType != nullptr ? m.linkedObjectType( placementType ) : -1;
	if ( linked < 0 || m.listObjects == nullptr ) {
		ClearLinkedObjectGhosts();
		return;
	}
	static LinkedObjectFacts objects[MAX_LINKED_OBJECTS];
	const uint32_t			 listed = m.listObjects( linked, objects, MAX_LINKED_OBJECTS );
	const uint32_t			 count = listed < MAX_LINKED_OBJECTS ? listed : MAX_LINKED_OBJECTS;
	std::vector<uint32_t>	 kept;
	kept.reserve( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		const LinkedObjectFacts &o = objects[i];
		const bool				 atPoint = std::fabs( o.position.x - placementPoint.x ) <= SAME_PLACE &&
							 std::fabs( o.position.y - placementPoint.y ) <= SAME_PLACE;
		if ( o.destroyed || o.seenBuildingOn || atPoint ) {
			continue;
		}
		if ( m.showGhost != nullptr ) {
			m.showGhost( o.handle, placementType, o.position, placementAngle );
		}
		kept.push_back( o.handle );
	}
	for ( uint32_t handle : ghosts ) {
		bool still = false;
		for ( uint32_t k : kept ) {
			still = still || k == handle;
		}
		if ( !still && m.removeGhost != nullptr ) {
			m.removeGhost( handle );
		}
	}
	ghosts.swap( kept );
}

void GameMouse::ClearLinkedObjectGhosts() {
	if ( Markers().removeGhost != nullptr ) {
		for ( uint32_t handle : ghosts ) {
			Markers().removeGhost( handle );
		}
	}
	ghosts.clear();
}
