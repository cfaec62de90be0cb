#include "main/CatapultBindings.h"

#include "app/GameEventQueue.h"
#include "audio/AudioManager.h"
#include "buildings/CatapultManager.h"
#include "buildings/CatapultServices.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "database/DatLoader.h"
#include "effects/DecalPool.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	The catapults over the game: decals come from the decal pool and the
	sight test from the fog of war; the growing areas, sounds, cameras and
	script events keep their null entries until those subsystems land.

	The timed-event handler runs the catapult's delayed large blast; the other
	event kinds run without effect here, as they did without a handler.

===============================================================================
*/

namespace {

class GameEvents : public GameEventHandler {
public:
	void PlaySound( int32_t sound, float volume ) override { g_AudioManager.PlaySound( sound, volume, 0.0f ); }
	// A voice that plays takes the event's volume as its volume and base volume.
	void PlayUnitResponse( int32_t voiceSet, int32_t voiceEvent, float volume ) override {
		if ( const uint32_t voice = g_AudioManager.PlayUnitResponse( voiceSet, voiceEvent ) ) {
			g_AudioManager.SetInstanceVolume( voice, volume );
		}
	}
	void PlayUnitAnimation( ObjectHandle, int32_t ) override {}
	void ImpactBlast( const Q_Vector &position, int32_t shooter ) override { g_CatapultManager.LargeImpact( position, shooter ); }
};

GameEvents s_GameEvents;

uint32_t CreateDecal( int32_t type, uint32_t time ) {
	return g_DecalPool.CreateDecal( time, type );
}

// A negative variance takes the decal type's.
bool SetDecalLook( uint32_t handle, const CatapultDecalLook &look ) {
	Decal *d = g_DecalPool.GetDecal( handle );
	if ( d == nullptr ) {
		return false;
	}
	float variance = look.alphaVariance;
	if ( variance < 0.0f ) {
		const DecalTypeRecord *row = DecalTypeRow( d->GetType() );
		variance = row != nullptr ? row->field29 : 0.0f;
	}
	d->SetAlpha( look.alpha, variance );
	d->SetStartSizeX( look.startSizeX, 0.0f );
	d->SetStartSizeY( look.startSizeY, 0.0f );
	d->SetEndSizeX( look.endSizeX, 0.0f );
	d->SetEndSizeY( look.endSizeY, 0.0f );
	d->SetFadeInDelay( 0, 0 );
	d->SetFadeInTime( 0, 0 );
	d->SetScaleDelay( 0, 0 );
	d->SetScaleTime( 0, 0 );
	d->SetLifetime( 0, look.fadeOutStart < 0 ? -1 : look.fadeOutStart + look.fadeOutLength );
	d->SetPosition( look.position );
	d->rotation = look.rotation;
	d->diffuseColor = Q_Color( look.colour );
	if ( look.extraDrawFlag ) {
		d->additive = 1;
	}
	return true;
}

void ShowDecal( uint32_t handle, bool visible ) {
	if ( Decal *d = g_DecalPool.GetDecal( handle ) ) {
		d->visible = visible ? 1 : 0;
	}
}

void ReleaseDecal( uint32_t handle ) {
	g_DecalPool.ReleaseDecal( handle );
}

// A blast's area: a band from 0 to its radius over its growth, on the shooter's enemies only, each target once.
void CreateArea( const CatapultArea &area ) {
	const bool			knockBack = area.kind == CatapultArea::KNOCK_BACK_UNITS;
	GrowingMagicRadius *a =
		g_GrowingMagicRadiusManager.Create( knockBack ? MAGIC_RADIUS_KNOCK_BACK : MAGIC_RADIUS_DAMAGE, area.shooter, area.position, 0.0f, 0.0f, 0.0f,
											area.radius, area.growthMs );
	if ( a == nullptr ) {
		return;
	}
	const bool buildings = area.kind == CatapultArea::DAMAGE_BUILDINGS;
	a->affectsUnits = buildings ? 0 : 1;
	a->affectsBuildings = buildings ? 1 : 0;
	a->fade = area.fading ? 1 : 0;
	a->damage = area.amount;
	a->keepWhole = area.kind == CatapultArea::DAMAGE_UNITS ? 1 : 0;
	a->knockBackAngle = area.angle;
	a->knockBackStrength = area.speed;
}

bool IsPointVisibleToLocal( float x, float y ) {
	return g_FogOfWar.IsPointVisible( g_PlayerManager.GetLocalPlayerSlot(), x, y );
}

} // namespace

/*
================
BindCatapultGame
================
*/
void BindCatapultGame() {
	CatapultServices &s = g_CatapultServices;
	s = {};
	s.createArea = CreateArea;
	s.createDecal = CreateDecal;
	s.setDecalLook = SetDecalLook;
	s.showDecal = ShowDecal;
	s.releaseDecal = ReleaseDecal;
	s.isPointVisibleToLocal = IsPointVisibleToLocal;
	g_GameEventQueue.SetHandler( &s_GameEvents );
}

void UnbindCatapultGame() {
	g_GameEventQueue.SetHandler( nullptr );
	g_CatapultServices = {};
}
