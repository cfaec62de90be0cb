/*
 * Lets scripts create, change and query map objects, and work with places of power, magic radii,
 * roadblocks and projectiles. An id is resolved anew in each call that takes one, through
 * ResolveObject, LiveObject or ResolveBuilding, and a null result ends the call quietly, so a
 * script may hold an id longer than its object exists. Which resolver a method uses decides
 * whether it still works on a dead object that has not been released. Numbers are tested before
 * they reach a manager, and waypoint ids are turned into points by WaypointPoint. Changes that
 * depend on time take it from g_GameClock, not from a local clock.
 */
#include <algorithm>
#include <cstdint>

#include "app/GameClock.h"
#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/RoadblockManager.h"
#include "powers/BattleGearManager.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"
#include "terrain/CorruptionSystem.h"
#include "units/ProjectileManager.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/WorldModel.h"
#include "world/ObjectManager.h"

/*
===============================================================================

	Map-object, place-of-power, magic-radius and projectile exports

	Objects resolve by handle; most setters also skip an object that is dead
	(released, killed or dying). Animation ids above 7 do nothing; getters
	leave their outputs as they were. Deselection clears every player's
	synchronised object entry, not only the local one.

	The three magic-radius creators go through the manager's script
	creators, which fix the radius's further options alike for all three:
	units only (no buildings, no objects), enemies of the player only, each
	target once, from radius 0 with inner values 0.

===============================================================================
*/

namespace {

// Returned by the creators on failure.
constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;
constexpr float	   DEGREES_TO_RADIANS = 0.017453292f;
// Ids 0 to 7 are accepted.
constexpr uint32_t MAX_OBJECT_ANIMATION = 7;
constexpr uint32_t PROJECTILE_ELAPSED = 1000;

// The weaker of the two object lookups: a dead object still resolves until it is released. Use it
// where a change must also reach a dying or killed object, and LiveObject where it must not.
Object *ResolveObject( uint32_t id ) {
	// Tested first because the manager may not be set up when a script calls in.
	if ( !g_ObjectManager.IsInitialised() ) {
		return nullptr;
	}
	Object *o = g_ObjectManager.Resolve( ObjectHandle( id ) );
	return o != nullptr && !o->IsReleased() ? o : nullptr;
}

Object *LiveObject( uint32_t id ) {
	Object *o = ResolveObject( id );
	return o != nullptr && !o->IsDead() ? o : nullptr;
}

// Like ResolveObject, this filters out released buildings only; there is no test for death.
Building *ResolveBuilding( uint32_t id ) {
	if ( !g_BuildingManager.IsInitialised() ) {
		return nullptr;
	}
	Building *b = g_BuildingManager.Resolve( ObjectHandle( id ) );
	return b != nullptr && !b->IsReleased() ? b : nullptr;
}

Q_Vector WaypointPoint( const BattleScriptInterface &script, uint32_t waypoint ) {
	// The zeros keep the point defined whatever GetWaypoint writes for an id it does not know.
	float x = 0.0f, y = 0.0f, z = 0.0f;
	script.GetWaypoint( waypoint, x, y, z );
	return Q_Vector( x, y, z, 1.0f );
}

BattleGear *ObjectGear( const Object &o, int32_t gear ) {
	// The object stores gear as an index plus one so that 0 can mean none: an item of 5 looks up
	// gear 4 in the manager. Without the zero test, 0 - 1 would wrap round and be looked up as -1.
	const uint32_t item = o.FindBattleGear( gear );
	return item != 0 ? g_BattleGearManager.FindBattleGear( static_cast<int32_t>( item - 1u ) ) : nullptr;
}

// Goes through all places of power, since one host may carry several. The flag selects which host
// field is compared, so an object's handle is not matched against a building's.
void SetPlacesOwner( uint32_t handle, bool building, uint32_t player ) {
	if ( !g_PlaceOfPowerManager.IsInitialised() || player > 9 ) {
		return;
	}
	for ( PlaceOfPower *p = g_PlaceOfPowerManager.GetFirst(); p != nullptr; p = g_PlaceOfPowerManager.GetNext( p ) ) {
		const uint32_t host = building ? p->hostBuilding : p->hostObject;
		// Places the player already owns are skipped, so SetOwner runs, with its game time, only
		// on a real change of owner.
		if ( host == handle && p->owner != static_cast<int32_t>( player ) ) {
			p->SetOwner( static_cast<int32_t>( player ), g_GameClock.GetGameTime() );
		}
	}
}

// Whole milliseconds of seconds, toward zero; false for a value that is not a time.
bool Milliseconds( float seconds ) {
	// Only tests the range and converts nothing; callers pass the seconds on as they are. The
	// limit of 4.0e6 s is 4.0e9 ms, which still fits an unsigned 32-bit count (about 4.29e9).
	return ScriptFinite( seconds ) && seconds >= 0.0f && seconds <= 4.0e6f;
}

} // namespace

unsigned int BattleScriptInterface::ObjectCreateObject( int type, unsigned int player, float x, float y, float angle ) {
	// Players run from 0 to 9. As the parameter is unsigned, a negative number from a script
	// arrives as a huge one and fails the same test.
	if ( type < 0 || player > 9 || !ScriptFinite( x, y ) || !ScriptFinite( angle ) || !g_ObjectManager.IsInitialised() ) {
		return NO_OBJECT;
	}
	Q_Quaternion rotation;
	// The axis points down z, so a positive angle turns the opposite way to a positive turn about
	// +z.
	rotation.SetAxisAngle( 0.0f, 0.0f, -1.0f, angle * DEGREES_TO_RADIANS );
	// The height always comes from the ground at x, y, so the caller cannot place an object above
	// or below it.
	const Object *o = g_ObjectManager.CreateObject( type, static_cast<int32_t>( player ), Q_Vector( x, y, ScriptGroundHeight( x, y ), 1.0f ), rotation );
	return o != nullptr ? o->GetHandleWord() : NO_OBJECT;
}

void BattleScriptInterface::ObjectCreate( unsigned int type, unsigned int player, unsigned int &objectId, unsigned int waypoint, float angle ) {
	const Q_Vector p = WaypointPoint( *this, waypoint );
	// The type is tested before the cast so that a large value cannot become negative. The output
	// is written on failure too, as NO_OBJECT. Only x and y of the waypoint are used.
	objectId = type > 0x7FFFFFFFu ? NO_OBJECT : ObjectCreateObject( static_cast<int>( type ), player, p.x, p.y, angle );
}

void BattleScriptInterface::ObjectKillObject( unsigned int objectId ) {
	// A dead object is skipped, so Kill does not run a second time on it.
	if ( Object *o = LiveObject( objectId ) ) {
		o->Kill();
	}
}

void BattleScriptInterface::ObjectDeleteObject( unsigned int objectId ) {
	// Resolves without the death test, so an object that was killed but not yet released can still
	// be deleted.
	if ( Object *o = ResolveObject( objectId ) ) {
		g_ObjectManager.DeleteObject( o );
	}
}

void BattleScriptInterface::ObjectDeselectAll() {
	if ( g_ScriptServices.deselectAllObjects != nullptr ) {
		g_ScriptServices.deselectAllObjects();
	}
}

// On the object's simulation model, from the step's game time: a variant the animation has becomes current,
// any other plays the animation as the model picks.
void BattleScriptInterface::ObjectPlayAnimation( unsigned int objectId, unsigned int animation, unsigned int variant ) {
	// An id above 7 skips the lookup altogether and falls through to the null model test.
	const Object *o = animation <= MAX_OBJECT_ANIMATION ? LiveObject( objectId ) : nullptr;
	WorldModel	 *model = o != nullptr ? o->GetModelInstance() : nullptr;
	const int32_t id = static_cast<int32_t>( animation );
	if ( model == nullptr || !model->HasAnimation( id ) ) {
		return;
	}
	const uint32_t now = g_GameClock.GetGameTime();
	// With 3 variants, 0 to 2 are played as named, and 3 or more leaves the choice to the model; a
	// script can pass a large number to ask for that.
	if ( variant < model->GetAnimationVariantCount( id ) ) {
		model->PlayAnimationVariant( id, static_cast<int32_t>( variant ), now );
	} else {
		model->PlayAnimation( id, now, true );
	}
}

// As BuildingFlash: whole milliseconds toward zero; presentation on the companion, none without one.
void BattleScriptInterface::ObjectFlash( unsigned int objectId, float seconds, const Q_Color &colour, unsigned int value, float strength ) {
	const Object *o = ResolveObject( objectId );
	// The upper limit keeps the product below in range: 4.0e6 s times 1000 is 4.0e9, under the
	// uint32_t maximum, whereas converting a float beyond it would be undefined.
	if ( o == nullptr || o->GetCompanion() == nullptr || !ScriptFinite( seconds, strength ) || seconds < 0.0f ||
		 seconds > 4.0e6f ) {
		return;
	}
	// Clamping value to INT32_MAX before the cast keeps large unsigned numbers from turning
	// negative.
	o->GetCompanion()->Flash( static_cast<uint32_t>( seconds * 1000.0f ), colour,
							  static_cast<int32_t>( std::min<unsigned int>( value, INT32_MAX ) ), strength );
}

void BattleScriptInterface::ObjectSetDestroyable( unsigned int objectId, bool on ) {
	if ( Object *o = ResolveObject( objectId ) ) {
		o->SetDestroyable( on );
	}
}

void BattleScriptInterface::ObjectSetDestroyableByUnitType( unsigned int objectId, int unitType ) {
	Object *o = ResolveObject( objectId );
	// The sign test must stay ahead of the cast, which would turn -1 into 4294967295.
	if ( o != nullptr && unitType >= 0 && ScriptIsUnitType( static_cast<uint32_t>( unitType ) ) ) {
		o->AddDestroyingUnitType( unitType );
	}
}

// The object's walkable mesh record belongs to pathing, which offers no switch for it yet: no effect.
// The walkable top of the object's obstacle (links, path grid, region graph); nothing without one.
void BattleScriptInterface::ObjectEnableWalkableMesh( unsigned int objectId, bool on ) {
	// The call below needs its leading ::, because the plain name would find this member function
	// instead of the free one that takes the object.
	if ( const Object *o = ResolveObject( objectId ) ) {
		::ObjectEnableWalkableMesh( o, on );
	}
}

void BattleScriptInterface::ObjectSetContainedFood( unsigned int objectId, float amount ) {
	Object *o = ResolveObject( objectId );
	if ( o != nullptr && ScriptFinite( amount ) ) {
		o->SetContainedResource( amount );
	}
}

void BattleScriptInterface::ObjectSetContainedOre( unsigned int objectId, float amount ) {
	// An object holds a single contained amount, whatever the resource. Setting ore therefore
	// overwrites an amount set as food, and the other way round.
	ObjectSetContainedFood( objectId, amount );
}

void BattleScriptInterface::ObjectAddFood( unsigned int objectId, float amount ) {
	Object *o = ResolveObject( objectId );
	if ( o != nullptr && ScriptFinite( amount ) ) {
		// A negative amount takes away: 300 with -50 hands 250 to SetContainedResource. No limit
		// is applied here.
		o->SetContainedResource( o->GetContainedResource() + amount );
	}
}

void BattleScriptInterface::ObjectAddOre( unsigned int objectId, float amount ) {
	ObjectAddFood( objectId, amount );
}

void BattleScriptInterface::ObjectSetObjectCorruption( unsigned int objectId, bool on ) {
	const Object *o = ResolveObject( objectId );
	// Adding and removing both need the corruption system, so this one test covers both branches.
	if ( o == nullptr || !g_CorruptionSystem.IsInitialised() ) {
		return;
	}
	if ( on ) {
		g_CorruptionSystem.AddObjectCorruption( o->GetHandleWord(), false, g_GameClock.GetGameTime() );
	} else {
		g_CorruptionSystem.RemoveObjectCorruption( o->GetHandleWord(), g_GameClock.GetGameTime() );
	}
}

// Presentation the objects' companions do not offer: accepted, no effect.
void BattleScriptInterface::ObjectEnableScriptedEffectAttachments( unsigned int objectId, bool on ) {
	const Object *o = ResolveObject( objectId );
	if ( o != nullptr && o->GetCompanion() != nullptr ) {
		o->GetCompanion()->EnableScriptedEffectAttachments( on );
	}
}

void BattleScriptInterface::ObjectEnableLOS( unsigned int objectId ) {
	if ( const Object *o = ResolveObject( objectId ) ) {
		// The handle is taken from the resolved object, so an id that no longer resolves does not
		// reach the fog.
		g_FogOfWar.EnableObjectLOS( ObjectHandle( o->GetHandleWord() ) );
	}
}

void BattleScriptInterface::ObjectDisableLOS( unsigned int objectId ) {
	if ( const Object *o = ResolveObject( objectId ) ) {
		g_FogOfWar.DisableObjectLOS( ObjectHandle( o->GetHandleWord() ) );
	}
}

void BattleScriptInterface::ObjectSetInvincible( unsigned int objectId, bool on ) {
	if ( Object *o = ResolveObject( objectId ) ) {
		o->SetInvincible( on );
	}
}

void BattleScriptInterface::ObjectSetHealth( unsigned int objectId, float health ) {
	// Dead objects are skipped, so setting health cannot be used to bring one back.
	Object *o = LiveObject( objectId );
	if ( o != nullptr && ScriptFinite( health ) ) {
		o->SetHealth( health );
	}
}

void BattleScriptInterface::ObjectSetHealthPercent( unsigned int objectId, float percent ) {
	Object *o = LiveObject( objectId );
	if ( o != nullptr && ScriptFinite( percent ) ) {
		// Takes a percentage: 50 on an object with a maximum of 400 sets 200.
		o->SetHealth( percent * 0.01f * o->GetMaxHealth() );
	}
}

void BattleScriptInterface::ObjectGetHealth( unsigned int objectId, float &health ) {
	if ( const Object *o = LiveObject( objectId ) ) {
		health = o->GetHealth();
	}
}

void BattleScriptInterface::ObjectGetHealthPercent( unsigned int objectId, float &fraction ) {
	const Object *o = LiveObject( objectId );
	// Guards the division; with a maximum of 0 the output keeps the caller's value, as it does for
	// a dead object.
	if ( o != nullptr && o->GetMaxHealth() > 0.0f ) {
		// Gives a fraction, not a percentage: 200 of 400 yields 0.5, while ObjectSetHealthPercent
		// takes 50 for the same state. Multiply by 100 before passing it back.
		fraction = o->GetHealth() / o->GetMaxHealth();
	}
}

void BattleScriptInterface::ObjectGetMaxHealth( unsigned int objectId, float &health ) {
	if ( const Object *o = LiveObject( objectId ) ) {
		health = o->GetMaxHealth();
	}
}

void BattleScriptInterface::ObjectStartCrossFade( unsigned int objectId, unsigned int ms, float targetAlpha ) {
	Object *o = LiveObject( objectId );
	if ( o != nullptr && ScriptFinite( targetAlpha ) ) {
		o->StartCrossFade( ms, targetAlpha );
	}
}

// Presentation the objects' companions do not offer: accepted, no effect.
void BattleScriptInterface::ObjectInitMeshes( unsigned int objectId, float alpha, bool alsoVisual ) {
	Object *o = ResolveObject( objectId );
	if ( o != nullptr && ScriptFinite( alpha ) ) {
		o->InitMeshes( alpha, alsoVisual );
	}
}

void BattleScriptInterface::ObjectBattleGearGiveBattleGear( unsigned int objectId, int gear ) {
	Object *o = ResolveObject( objectId );
	// Tests IsDying by itself, where the other gear exports go through LiveObject and its IsDead
	// test.
	if ( o != nullptr && !o->IsDying() && gear >= 0 ) {
		o->GiveBattleGear( gear );
	}
}

void BattleScriptInterface::ObjectBattleGearRemoveBattleGear( unsigned int objectId, int gear ) {
	if ( Object *o = LiveObject( objectId ) ) {
		o->RemoveBattleGear( gear );
	}
}

void BattleScriptInterface::ObjectBattleGearActivate( unsigned int objectId, int gear ) {
	const Object *o = LiveObject( objectId );
	// Gear the object does not carry gives null and the call does nothing.
	if ( BattleGear *g = o != nullptr ? ObjectGear( *o, gear ) : nullptr ) {
		g->Activate();
	}
}

void BattleScriptInterface::ObjectBattleGearDeactivate( unsigned int objectId, int gear ) {
	const Object *o = LiveObject( objectId );
	if ( BattleGear *g = o != nullptr ? ObjectGear( *o, gear ) : nullptr ) {
		g->Deactivate();
	}
}

void BattleScriptInterface::PlaceOfPowerCreateAtObject( int type, unsigned int objectId ) {
	Object *o = ResolveObject( objectId );
	if ( o == nullptr || !g_PlaceOfPowerManager.IsInitialised() ) {
		return;
	}
	// The link is made from both sides: the manager's place is created with the host's handle,
	// then the host records the place. If creation fails the object stays untouched.
	if ( const PlaceOfPower *p = g_PlaceOfPowerManager.CreateAtObject( type, o->GetHandleWord() ) ) {
		// Stored as id plus one, which keeps 0 free: place 0 is recorded as 1.
		o->AddPlaceOfPower( static_cast<uint32_t>( p->id ) + 1u );
	}
}

void BattleScriptInterface::PlaceOfPowerCreateAtBuilding( int type, unsigned int buildingId ) {
	Building *b = ResolveBuilding( buildingId );
	if ( b == nullptr || !g_PlaceOfPowerManager.IsInitialised() ) {
		return;
	}
	if ( const PlaceOfPower *p = g_PlaceOfPowerManager.CreateAtBuilding( type, b->GetHandleWord() ) ) {
		// The same id plus one form as for objects; code that reads it back must subtract the one.
		b->AttachPlaceOfPower( static_cast<uint32_t>( p->id ) + 1u );
	}
}

void BattleScriptInterface::PlaceOfPowerSetPlayerIDAtObject( unsigned int objectId, unsigned int player ) {
	if ( const Object *o = ResolveObject( objectId ) ) {
		// Passes false so that places are matched by hostObject; the building version passes true
		// for hostBuilding. A player above 9 is refused inside the helper.
		SetPlacesOwner( o->GetHandleWord(), false, player );
	}
}

void BattleScriptInterface::PlaceOfPowerSetPlayerIDAtBuilding( unsigned int buildingId, unsigned int player ) {
	if ( const Building *b = ResolveBuilding( buildingId ) ) {
		SetPlacesOwner( b->GetHandleWord(), true, player );
	}
}

void BattleScriptInterface::GrowingMagicRadiusCreateKillUnits( unsigned int player, unsigned int waypoint, float radius, float seconds ) {
	// A failed test creates nothing and reports nothing to the script. The centre is the
	// waypoint's position at the time of the call and includes its z.
	if ( player <= 9 && ScriptFinite( radius ) && Milliseconds( seconds ) && g_GrowingMagicRadiusManager.IsInitialised() ) {
		g_GrowingMagicRadiusManager.CreateKillUnits( static_cast<int32_t>( player ), WaypointPoint( *this, waypoint ), radius, seconds );
	}
}

void BattleScriptInterface::GrowingMagicRadiusCreateDamageUnits( unsigned int player, unsigned int waypoint, float radius, float seconds, float damage, bool flag ) {
	if ( player <= 9 && ScriptFinite( radius, damage ) && Milliseconds( seconds ) && g_GrowingMagicRadiusManager.IsInitialised() ) {
		g_GrowingMagicRadiusManager.CreateDamageUnits( static_cast<int32_t>( player ), WaypointPoint( *this, waypoint ), radius, seconds, damage, flag );
	}
}

void BattleScriptInterface::GrowingMagicRadiusCreateKnockbackUnits( unsigned int player, unsigned int waypoint, float radius, float seconds, float value1,
																	float value2, bool flag ) {
	// ScriptFinite takes one or two values, so three floats need two calls; a parameter added here
	// needs its own test.
	if ( player <= 9 && ScriptFinite( radius, value1 ) && ScriptFinite( value2 ) && Milliseconds( seconds ) && g_GrowingMagicRadiusManager.IsInitialised() ) {
		g_GrowingMagicRadiusManager.CreateKnockbackUnits( static_cast<int32_t>( player ), WaypointPoint( *this, waypoint ), radius, seconds, value1, value2,
														  flag );
	}
}

void BattleScriptInterface::SetRoadblockPassability( unsigned int roadblock, bool passable ) {
	// The range test comes first so that the cast cannot produce a negative id, and unknown
	// roadblocks are dropped before SetClosed.
	if ( roadblock <= 0x7FFFFFFFu && g_RoadblockManager.IsInitialised() && g_RoadblockManager.FindRoadblock( static_cast<int32_t>( roadblock ) ) != nullptr ) {
		// The sense is inverted: the script says passable, the manager stores closed, so true
		// becomes 0.
		g_RoadblockManager.SetClosed( static_cast<int32_t>( roadblock ), passable ? 0 : 1 );
	}
}

void BattleScriptInterface::PlaceFightHere( float, float ) {}

void BattleScriptInterface::PlaceLookHere( float, float ) {}

void BattleScriptInterface::ProjectileLaunchProjectile( unsigned int projectileType, unsigned int fromWaypoint, unsigned int toWaypoint, unsigned int player,
														float value ) {
	if ( projectileType > 0x7FFFFFFFu || player > 9 || !ScriptFinite( value ) || !g_ProjectileManager.IsInitialised() ) {
		return;
	}
	// The target waypoint's point goes in ahead of the origin's, the reverse of this method's own
	// parameter order; keep that in mind when editing the call. The null argument means no object
	// or unit is passed along with the player.
	g_ProjectileManager.LaunchProjectile( static_cast<int32_t>( projectileType ), WaypointPoint( *this, toWaypoint ), WaypointPoint( *this, fromWaypoint ),
										  static_cast<int32_t>( player ), nullptr, value, PROJECTILE_ELAPSED, false );
}
