// Move-queue markers: one animated marker model per side, drawn at the queued destinations of the first
// living unit of the current type in the local player's synchronised selection.

#include <cstdio>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "base/Q_Fatal.h"
#include "database/DatLoader.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

static constexpr int32_t MARKER_SIDES = 3;
// Side 0 has no model. The loops below start at 1, so its array element stays uninitialised and
// DrawQueueMarkers draws nothing for it.
static constexpr int32_t MARKER_RESOURCES[MARKER_SIDES] = { -1, 334, 333 };

static void MarkerFatal( int32_t resource ) {
	char	 narrow[64];
	char16_t wide[64];
	snprintf( narrow, sizeof( narrow ), "Model initialization failed, resource ID: %d", resource );
	uint32_t i = 0;
	// Widens one character at a time and stops at 63, which leaves room for the terminator written
	// at the index where the loop ended.
	for ( ; narrow[i] != 0 && i < 63; i++ ) {
		wide[i] = static_cast<char16_t>( narrow[i] );
	}
	wide[i] = 0;
	FatalAssert( wide, u"UnitManagerClass::InitMoveQueueModels", u"UnitManager", __LINE__ );
}

/*
================
UnitManagerClass::InitMoveQueueModels
================
*/
void UnitManagerClass::InitMoveQueueModels() {
	// Releasing first lets the models be set up again without losing the earlier array.
	ReleaseMoveQueueModels();
	markerModels = new Q_ModelInstance[MARKER_SIDES];
	const int32_t detail = static_cast<int32_t>( g_GameOptions.GetModelDetail() );
	for ( int32_t side = 1; side < MARKER_SIDES; side++ ) {
		Q_ModelInstance &m = markerModels[side];
		// A failed model ends the setup before any scale or animation is applied; the array stays
		// allocated for ReleaseMoveQueueModels to free.
		if ( !m.Init( MARKER_RESOURCES[side], &g_ModelManagerWorld, detail, nullptr, nullptr ) ) {
			MarkerFatal( MARKER_RESOURCES[side] );
			return;
		}
	}
	for ( int32_t side = 1; side < MARKER_SIDES; side++ ) {
		const ModelRecord *row = DbRowChecked<ModelRecord>( 2, MARKER_RESOURCES[side] );
		// Without a row the model keeps the scale it has, and its animation is started all the
		// same.
		if ( row != nullptr ) {
			markerModels[side].SetScale( Q_Vector( row->value3, row->value4, row->value5 ), false );
		}
		markerModels[side].PlayAnimation( 0, g_GameClock.GetGameTime(), false, true, false );
	}
}

void UnitManagerClass::ReleaseMoveQueueModels() {
	if ( markerModels == nullptr ) {
		return;
	}
	for ( int32_t side = 0; side < MARKER_SIDES; side++ ) {
		markerModels[side].Release();
	}
	delete[] markerModels;
	// Cleared so that a second release does nothing and GetMoveQueueMarker returns null from here
	// on.
	markerModels = nullptr;
}

Q_ModelInstance *UnitManagerClass::GetMoveQueueMarker( const Unit *unit ) const {
	const Player *p = g_PlayerManager.GetPlayer( unit->GetPlayer() );
	// The side is range-checked because it indexes the array. Side 0 passes and yields an
	// uninitialised model, so the caller has to test IsInitialized.
	if ( markerModels == nullptr || p == nullptr || p->side < 0 || p->side >= MARKER_SIDES ) {
		return nullptr;
	}
	return &markerModels[p->side];
}

/*
================
UnitManagerClass::DrawSelectionQueueMarkers

The walk ends at the first unit that is dead, incapacitated or released, or at the first of the current type.
================
*/
void UnitManagerClass::DrawSelectionQueueMarkers() {
	if ( g_UnitPresentation.getPlayerSelection == nullptr ) {
		return;
	}
	const int32_t local = UnitLocalPlayer();
	// The loop has no bound of its own: the selection callback must return null past its last
	// unit.
	for ( uint32_t i = 0;; i++ ) {
		Unit *u = g_UnitPresentation.getPlayerSelection( local, i );
		if ( u == nullptr || u->IsDeadOrIncapacitated() || u->IsReleased() ) {
			return;
		}
		// Without a type callback the first living unit counts as the current type.
		if ( g_UnitPresentation.isCurrentType == nullptr || g_UnitPresentation.isCurrentType( u ) ) {
			u->DrawQueueMarkers();
			return;
		}
	}
}

/*
================
Unit::DrawQueueMarkers

One marker per queued destination, the first included, once two or more are queued.
================
*/
void Unit::DrawQueueMarkers() {
	if ( IsDeadOrIncapacitated() || queueMarkerCount < 2 ) {
		return;
	}
	Q_ModelInstance *m = g_UnitManager.GetMoveQueueMarker( this );
	if ( m == nullptr || !m->IsInitialized() ) {
		return;
	}
	const Player  *p = g_PlayerManager.GetPlayer( player );
	const Q_Color  colour = p != nullptr ? p->color : Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	const uint32_t t = g_GameClock.GetRenderTime();
	for ( uint32_t i = 0; i < queueMarkerCount && i < MAX_QUEUE_MARKERS; i++ ) {
		// One model serves all units of a side, so colour and transform are set again before each
		// draw; a marker left with an earlier unit's values would show in the wrong colour or
		// place.
		m->SetTintColor( colour, true );
		Q_Matrix at;
		at.SetIdentity();
		at.SetTranslation( queueMarkers[i] );
		m->SetTransform( t, at );
		m->Draw( nullptr );
	}
}
