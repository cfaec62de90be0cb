/*
 * Keeps battle gear in a fixed pool of records, each tying an owner unit or map object to one
 * gameplay effect that does the real work. Init threads the records onto a free list; creating a
 * gear sets up the record at its head and moves it to the active list, and ReleaseGear moves it
 * back. Questions about readiness, range and targets, and the orders to use a gear, go through
 * GetEffect, which checks on each call that the effect is still the one linked. The manager also
 * holds the enabled types, charges players, runs the target circle and feeds the state hash.
 */
#include "powers/BattleGearManager.h"
#include "powers/PoolLinks.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

#include "app/GameClock.h"
#include "powers/GameplayEffect.h"
#include "powers/GameplayEffectManager.h"
#include "powers/PowersServices.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

BattleGearManager g_BattleGearManager;

namespace {

GearUnitRechargeListener   s_UnitListener = nullptr;
GearObjectRechargeListener s_ObjectListener = nullptr;
// One user pointer serves both listeners; it holds what the most recent setter call passed.
void					  *s_ListenerUser = nullptr;

// Owners are kept as handle words and looked up at each use, so a null result has to be expected
// even for a gear that was set up with an owner.
Unit *ResolveUnit( uint32_t h ) {
	return h == BattleGear::NO_HANDLE ? nullptr : g_UnitManager.GetUnitByHandle( ObjectHandle( h ) );
}

Object *ResolveObject( uint32_t h ) {
	return h == BattleGear::NO_HANDLE ? nullptr : g_ObjectManager.Resolve( ObjectHandle( h ) );
}

bool TypeInRange( int32_t type ) {
	return type >= 0 && type < NUM_BATTLE_GEAR_TYPES;
}

const Player *PlayerOf( int32_t slot ) {
	return g_PlayerManager.GetPlayer( slot );
}

} // namespace

// Null for a type out of range, so callers test the row instead of checking the type first.
const BattleGearTypeRecord *GetBattleGearRow( int32_t type ) {
	return TypeInRange( type ) ? DbRowChecked<BattleGearTypeRecord>( DB_TABLE_BATTLE_GEAR, type ) : nullptr;
}

void SetUnitRechargeListener( GearUnitRechargeListener listener, void *user ) {
	s_UnitListener = listener;
	s_ListenerUser = user;
}

void SetObjectRechargeListener( GearObjectRechargeListener listener, void *user ) {
	s_ObjectListener = listener;
	s_ListenerUser = user;
}

// Builds the starting set of owned types, one bit per type: those whose row asks for no purchase.
// Type 35 lands in bits[1], bit 3 (35 / 32 = 1, 35 % 32 = 3). A type without a row stays unowned.
void InitPurchasedBattleGear( uint32_t bits[2] ) {
	bits[0] = bits[1] = 0;
	for ( int32_t t = 0; t < NUM_BATTLE_GEAR_TYPES; t++ ) {
		const BattleGearTypeRecord *row = GetBattleGearRow( t );
		if ( row != nullptr && !BattleGearFields::MustBePurchased( *row ) ) {
			bits[t / 32] |= 1u << ( t % 32 );
		}
	}
}

/*
===============================================================================

	BattleGear

===============================================================================
*/

GameplayEffect *BattleGear::GetEffect() const {
	// The index alone does not identify an effect, because its pool slot can be taken by another
	// one later. The generation stored by SetEffect must still match, and a slot with typeId -1
	// counts as empty, so a stale link reads as no effect.
	if ( effectIndex == NO_EFFECT ) {
		return nullptr;
	}
	GameplayEffect *e = g_GameplayEffectManager.GetEffect( effectIndex );
	return e != nullptr && e->typeId != -1 && e->poolGeneration == effectGeneration ? e : nullptr;
}

// Index and generation are always written together; GetEffect needs the pair. Null clears the
// link.
void BattleGear::SetEffect( GameplayEffect *effect ) {
	effectIndex = effect != nullptr ? effect->poolIndex : NO_EFFECT;
	effectGeneration = effect != nullptr ? effect->poolGeneration : 0;
}

// The link changes only on success; on false the gear keeps whatever link it had, which after
// Release is none.
bool BattleGear::CreateEffect( int32_t effectType ) {
	if ( effectType == -1 ) {
		return false;
	}
	GameplayEffect *e = g_GameplayEffectManager.CreateEffect( effectType );
	if ( e == nullptr ) {
		return false;
	}
	SetEffect( e );
	return true;
}

/*
================
BattleGear::InitForUnit
================
*/
bool BattleGear::InitForUnit( int32_t gearType, Unit *unit ) {
	// 1
	Release();
	// Set after Release, which resets the type to -1. A false return from here on leaves the type,
	// and perhaps the owner and row, filled in; the caller clears them with Release.
	type = gearType;
	if ( unit == nullptr ) {
		return false;
	}
	// 2
	ownerUnit = unit->GetHandleWord();
	typeRow = GetBattleGearRow( gearType );
	if ( typeRow == nullptr || !CreateEffect( BattleGearFields::EffectType( *typeRow ) ) ) {
		return false;
	}
	// 3, 4
	GameplayEffect *e = GetEffect();
	// GetEffect cannot be null here, since CreateEffect has just linked a live effect.
	e->AttachToUnit( unit );
	e->owningPlayer = unit->GetPlayer();
	e->sourceUnit = unit->GetHandleWord();
	// The effect keeps a raw pointer to this record. That works because pool records never move
	// while the pool exists, and Release takes the callback off before the record is reused.
	e->SetRechargeCallback( OnRechargeStarted, this );
	e->SetRechargeRate( unit->GetGearEffectFactor() );
	// 5
	if ( GetActivationKind() == 0 && !BattleGearFields::MustBePurchased( *typeRow ) ) {
		// Activation kind 0 is passive gear. It starts at once when no purchase is needed;
		// otherwise it stays off until something activates it, such as GiveToUnit for an owner who
		// has bought the type. A failed activation does not fail the set-up.
		Activate();
	}
	return true;
}

// Follows the same steps as InitForUnit, but the effect recharges at a fixed rate of 1 instead of
// a factor taken from the owner.
bool BattleGear::InitForObject( int32_t gearType, Object *object ) {
	Release();
	type = gearType;
	if ( object == nullptr ) {
		return false;
	}
	ownerObject = object->GetHandleWord();
	typeRow = GetBattleGearRow( gearType );
	if ( typeRow == nullptr || !CreateEffect( BattleGearFields::EffectType( *typeRow ) ) ) {
		return false;
	}
	GameplayEffect *e = GetEffect();
	e->AttachToObject( object );
	e->owningPlayer = object->GetOwner();
	e->sourceObject = object->GetHandleWord();
	e->SetRechargeCallback( OnRechargeStarted, this );
	e->SetRechargeRate( 1.0f );
	if ( GetActivationKind() == 0 && !BattleGearFields::MustBePurchased( *typeRow ) ) {
		Activate();
	}
	return true;
}

/*
================
BattleGear::Release

The effect stays with its owner; a passive gear stops it first.
================
*/
void BattleGear::Release() {
	// Harmless on an empty record, as GetEffect then gives null. The kind must be read before the
	// fields are reset, because it comes from the linked effect.
	if ( GameplayEffect *e = GetEffect() ) {
		if ( GetActivationKind() == 0 ) {
			e->Deactivate();
		}
		// Looked up again because Deactivate may have ended the effect. If it lives on, the
		// callback has to go, or a later recharge would call into a record that may by then belong
		// to another gear.
		if ( GameplayEffect *still = GetEffect() ) {
			still->SetRechargeCallback( nullptr, nullptr );
		}
	}
	// The id, the list links and inActiveList are left alone: they belong to the manager, which
	// may still have the record in a list.
	type = -1;
	ownerUnit = ownerObject = NO_HANDLE;
	typeRow = nullptr;
	suppressed = 0;
	rechargeIcon = 0;
	effectIndex = NO_EFFECT;
	effectGeneration = 0;
}

bool BattleGear::IsActive() const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && e->IsActive();
}

// The type test comes before the cast, which would turn -1 into a huge index.
bool BattleGear::IsPurchasedByLocalPlayer() const {
	const Player *p = PlayerOf( g_PlayerManager.GetLocalPlayerSlot() );
	return p != nullptr && type >= 0 && p->HasPurchasedBattleGear( static_cast<uint32_t>( type ) );
}

Unit *BattleGear::GetOwnerUnit() const {
	return ResolveUnit( ownerUnit );
}

Object *BattleGear::GetOwnerObject() const {
	return ResolveObject( ownerObject );
}

// Without an effect the answer is -1, so an empty gear is never mistaken for passive kind 0.
int32_t BattleGear::GetActivationKind() const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && e->typeRow != nullptr ? EffectTypeFields::ActivationKind( *e->typeRow ) : -1;
}

// While the effect runs, the gear is ready only if its type can be triggered again; while it is
// off, it is ready unless the effect is blocked, as during a recharge.
bool BattleGear::IsReady() const {
	const GameplayEffect *e = GetEffect();
	if ( e == nullptr ) {
		return false;
	}
	if ( e->IsActive() ) {
		return e->typeRow != nullptr && EffectTypeFields::CanRetrigger( *e->typeRow );
	}
	return !e->IsBlocked();
}

bool BattleGear::CanSwitchOff() const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && e->typeRow != nullptr && EffectTypeFields::CanRetrigger( *e->typeRow );
}

float BattleGear::GetRechargeTime() const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && e->typeRow != nullptr ? EffectTypeFields::RechargeSeconds( *e->typeRow ) : 0.0f;
}

// A blocked effect reports its own progress. Otherwise the value is all or nothing: 1 when ready,
// 0 without an effect or while one that cannot be retriggered is running.
float BattleGear::GetRechargeProgress() const {
	const GameplayEffect *e = GetEffect();
	if ( e != nullptr && e->IsBlocked() ) {
		return e->GetRechargeProgress();
	}
	return IsReady() ? 1.0f : 0.0f;
}

float BattleGear::GetAreaRadius() const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && e->typeRow != nullptr ? EffectTypeFields::AreaRadius( *e->typeRow ) : 0.0f;
}

// On false both outputs keep their old values, so the caller has to set them.
static bool WeaponRange( int32_t weapon, float &minimum, float &maximum ) {
	const WeaponTypeRecord *row = DbRowChecked<WeaponTypeRecord>( 29, weapon );
	if ( row == nullptr ) {
		return false;
	}
	minimum = row->field20;
	maximum = row->field21;
	return true;
}

// Both ranges of the gear; 0 and 0 without an owner unit, an effect or a targeting row.
static void GearRanges( const BattleGear &g, float &minimum, float &maximum ) {
	minimum = maximum = 0.0f;
	const GameplayEffect *e = g.GetEffect();
	const Unit			 *unit = g.GetOwnerUnit();
	if ( e == nullptr || unit == nullptr || e->triggerTable == nullptr || e->triggerTable->GetTargetingRow() == nullptr ) {
		return;
	}
	const EffectRules r = EffectRules::From( *e->triggerTable->GetTargetingRow() );
	// The range kind picks the source: 0 the owner's sight radius, 1 its ranged weapon, 2 and 3 no
	// limit, 4 the numbers in the targeting row itself, 5 the weapon type that row names. Other
	// kinds, and kind 1 on a unit without a ranged weapon, keep 0 and 0.
	switch ( r.rangeKind ) {
		case 0:
			maximum = unit->GetSightRadius();
			break;
		case 1:
			if ( unit->GetRangedWeapon() != -1 ) {
				minimum = unit->GetRangedMinRange();
				maximum = unit->GetRangedMaxRange();
			}
			break;
		case 2:
		case 3:
			// FLT_MAX lets a plain distance comparison pass at any finite distance, so callers
			// need no special case.
			maximum = FLT_MAX;
			break;
		case 4:
			minimum = r.minimumRange;
			maximum = r.maximumRange;
			break;
		case 5:
			if ( !WeaponRange( r.weaponType, minimum, maximum ) ) {
				minimum = maximum = 0.0f;
			}
			break;
		default:
			break;
	}
}

float BattleGear::GetMinimumRange() const {
	float mn, mx;
	GearRanges( *this, mn, mx );
	return mn;
}

float BattleGear::GetMaximumRange() const {
	float mn, mx;
	GearRanges( *this, mn, mx );
	return mx;
}

// The effect decides; this and the three tests below only add that a gear without a live effect
// has no valid target. A null target is refused before the effect sees it.
bool BattleGear::IsUnitValidTarget( const Unit *unit, bool checkRange ) const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && unit != nullptr && e->CanTargetUnit( unit, checkRange );
}

bool BattleGear::IsBuildingValidTarget( const Building *building, bool checkRange ) const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && building != nullptr && e->CanTargetBuilding( building, checkRange );
}

bool BattleGear::IsObjectValidTarget( const Object *object, bool checkRange ) const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && object != nullptr && e->CanTargetObject( object, checkRange );
}

bool BattleGear::IsLocationValidTarget( const Q_Vector &position, bool checkRange ) const {
	const GameplayEffect *e = GetEffect();
	return e != nullptr && e->CanTargetPosition( position, checkRange );
}

// The target is not checked against the IsValidTarget family here; the result is whatever the
// effect's own activation returns.
bool BattleGear::UseOnUnit( Unit *unit ) {
	GameplayEffect *e = GetEffect();
	return e != nullptr && unit != nullptr && e->ActivateOnUnit( unit );
}

bool BattleGear::UseOnBuilding( Building *building ) {
	GameplayEffect *e = GetEffect();
	return e != nullptr && building != nullptr && e->ActivateOnBuilding( building );
}

bool BattleGear::UseOnObject( Object *object ) {
	GameplayEffect *e = GetEffect();
	return e != nullptr && object != nullptr && e->ActivateOnObject( object );
}

bool BattleGear::UseAtLocation( const Q_Vector &position ) {
	GameplayEffect *e = GetEffect();
	return e != nullptr && e->ActivateOnPosition( position );
}

bool BattleGear::Activate() {
	GameplayEffect *e = GetEffect();
	return e != nullptr && e->Activate();
}

bool BattleGear::Deactivate() {
	GameplayEffect *e = GetEffect();
	return e != nullptr && e->Deactivate();
}

// Ends the effect's activation and marks the gear as held down until Restore. The mark is set even
// when no effect is left, and ReapplyPassiveUnitGear skips gear that carries it.
void BattleGear::Suppress( bool startRecharge ) {
	// 1
	if ( const Unit *unit = GetOwnerUnit() ) {
		// For a gear with a living owner unit, a recharge may start only if that unit's player has
		// bought the type. Gear on a map object keeps the caller's choice.
		const Player *p = PlayerOf( unit->GetPlayer() );
		if ( p == nullptr || type < 0 || !p->HasPurchasedBattleGear( static_cast<uint32_t>( type ) ) ) {
			startRecharge = false;
		}
	}
	// 2
	if ( GameplayEffect *e = GetEffect() ) {
		e->EndActivation( startRecharge );
	}
	// 3
	suppressed = 1;
}

// Goes through MarkActive and not Activate, the counterpart of the EndActivation call in Suppress.
// The mark is cleared even if the effect has gone.
void BattleGear::Restore() {
	if ( GameplayEffect *e = GetEffect() ) {
		e->MarkActive();
	}
	suppressed = 0;
}

// Zero means no icon. A new icon gets the same factor InitForUnit gave the effect, so both run at
// one speed; SetUnitRechargeRate later changes the two together.
void BattleGear::SetRechargeIcon( uint32_t sprite ) {
	rechargeIcon = sprite;
	const Unit *unit = GetOwnerUnit();
	if ( sprite != 0 && unit != nullptr && g_PowersServices.setRechargeIconRate != nullptr ) {
		g_PowersServices.setRechargeIconRate( sprite, unit->GetGearEffectFactor() );
	}
}

// Called by the effect, with the gear that InitForUnit or InitForObject registered as user. Nobody
// is told when neither owner can be found any more.
void BattleGear::OnRechargeStarted( uint32_t ms, void *user ) {
	BattleGear *g = static_cast<BattleGear *>( user );
	if ( g == nullptr ) {
		return;
	}
	Unit   *unit = g->GetOwnerUnit();
	Object *object = g->GetOwnerObject();
	if ( unit == nullptr && object == nullptr ) {
		return;
	}
	if ( s_UnitListener != nullptr && unit != nullptr ) {
		s_UnitListener( ms, g, unit, s_ListenerUser );
	}
	if ( s_ObjectListener != nullptr && object != nullptr ) {
		// This listener receives the object's type, not the object, unlike the unit listener,
		// which gets the unit itself.
		s_ObjectListener( ms, g, object->GetType(), s_ListenerUser );
	}
}

/*
===============================================================================

	BattleGearManager

===============================================================================
*/

BattleGearManager::~BattleGearManager() {
	// Leaving the registry comes first, so that it does not keep a pointer to a manager whose pool
	// is gone.
	Unregister();
	delete[] pool;
}

// The flag takes the result of Add, so a failed registration is tried again on the next call and
// is not removed by Unregister.
void BattleGearManager::Register() {
	if ( !registered ) {
		registered = g_StateHashRegistry.Add( STATE_HASH_BATTLE_GEAR, this );
	}
}

void BattleGearManager::Unregister() {
	if ( registered ) {
		g_StateHashRegistry.RemoveContributor( this );
		registered = false;
	}
}

// A record has a single set of links and so can be in only one list. Callers unlink it from the
// old list, with that list's head and tail, before linking it into the other.
void BattleGearManager::Unlink( BattleGear &g, int32_t &head, int32_t &tail ) {
	UnlinkPoolRecord( pool, g, head, tail );
}

// Adding at the tail keeps the active list in the order gear was added, which GetUnitGear and the
// state hash depend on. In the free list it means a released record is reused after those already
// waiting.
void BattleGearManager::LinkTail( BattleGear &g, int32_t &head, int32_t &tail ) {
	LinkPoolRecordAtTail( pool, g, g.id, head, tail );
}

/*
================
BattleGearManager::Init
================
*/
bool BattleGearManager::Init() {
	// 1
	Shutdown();
	// 2
	if ( pool == nullptr ) {
		// Allocated once and kept through Shutdown, so a second Init reuses the same memory.
		pool = new ( std::nothrow ) BattleGear[POOL_SIZE];
		if ( pool == nullptr ) {
			fprintf( stderr, "Out of memory.\n" );
			std::abort();
		}
	}
	// Shutdown has already released the active gear and set the list heads to -1; wiping the
	// records without that would leave effects with callbacks into them. Each id equals its pool
	// index, which GetGear and TakeFromFreeList rely on.
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i] = BattleGear();
		pool[i].id = i;
		LinkTail( pool[i], freeHead, freeTail );
	}
	// 3
	enabledTypes[0] = 0xFFFFFFFFu;
	// Sets one bit for each type above 31 and leaves the rest clear: 40 types would give ( 1 << 8
	// ) - 1 = 0xFF. The shift works for 32 to 63 types; at 64 it would be as wide as the word,
	// which is undefined.
	enabledTypes[1] = ( 1u << ( NUM_BATTLE_GEAR_TYPES - 32 ) ) - 1u;
	// 5
	initialised = true;
	Register();
	return true;
}

void BattleGearManager::Shutdown() {
	if ( pool != nullptr ) {
		for ( int32_t i = activeHead; i >= 0; ) {
			const int32_t next = pool[i].listNext;
			pool[i].Release();
			i = next;
		}
	}
	// The records are not unlinked one by one; dropping the heads empties both lists, and creation
	// fails until Init builds them again.
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
	enabledTypes[0] = enabledTypes[1] = 0;
	shownGear = nullptr;
	circleShown = 0;
	circleDecalType = -1;
	// The pool test keeps the very first Init, which calls Shutdown before the pool exists, from
	// reaching the circle service.
	if ( pool != nullptr && g_PowersServices.releaseTargetCircle != nullptr ) {
		g_PowersServices.releaseTargetCircle();
	}
	Unregister();
	initialised = false;
}

/*
================
BattleGearManager::CreateForUnit

The record at the head of the free list stays there when its set-up fails.
================
*/
BattleGear *BattleGearManager::CreateForUnit( int32_t gearType, Unit *unit ) {
	// Null for a disabled type and for a full pool, when the free list has no head.
	if ( !IsTypeEnabled( gearType ) || freeHead < 0 ) {
		return nullptr;
	}
	BattleGear &g = pool[freeHead];
	if ( !g.InitForUnit( gearType, unit ) ) {
		g.Release();
		return nullptr;
	}
	// Moved only after the set-up has succeeded, so a failure needs no relinking.
	Unlink( g, freeHead, freeTail );
	LinkTail( g, activeHead, activeTail );
	g.inActiveList = 1;
	activeCount++;
	return &g;
}

// Differs from CreateForUnit only in the owner; both draw on the same pool and active list.
BattleGear *BattleGearManager::CreateForObject( int32_t gearType, Object *object ) {
	if ( !IsTypeEnabled( gearType ) || freeHead < 0 ) {
		return nullptr;
	}
	BattleGear &g = pool[freeHead];
	if ( !g.InitForObject( gearType, object ) ) {
		g.Release();
		return nullptr;
	}
	Unlink( g, freeHead, freeTail );
	LinkTail( g, activeHead, activeTail );
	g.inActiveList = 1;
	activeCount++;
	return &g;
}

bool BattleGearManager::ReleaseGear( BattleGear *gear ) {
	// Accepts only a record of this pool that is in use, so releasing the same gear twice returns
	// false the second time instead of damaging the lists.
	if ( pool == nullptr || gear == nullptr || gear < pool || gear >= pool + POOL_SIZE || gear->inActiveList == 0 ) {
		return false;
	}
	if ( shownGear == gear ) {
		// The circle holds a pointer to the gear and must let go before the record is emptied.
		HideTargetCircle();
	}
	Unlink( *gear, activeHead, activeTail );
	gear->inActiveList = 0;
	activeCount--;
	gear->Release();
	LinkTail( *gear, freeHead, freeTail );
	return true;
}

// Searches the active list only, so the id of a free record gives null. GetGear returns any record
// of the pool, in use or not.
BattleGear *BattleGearManager::FindBattleGear( int32_t id ) const {
	if ( pool == nullptr || id == -1 ) {
		return nullptr;
	}
	for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
		if ( pool[i].id == id ) {
			return &pool[i];
		}
	}
	return nullptr;
}

BattleGear *BattleGearManager::GetGear( int32_t index ) const {
	return pool != nullptr && index >= 0 && index < POOL_SIZE ? &pool[index] : nullptr;
}

// Takes one particular record instead of the head of the list, and null if it is already in use.
// It only moves the record: type, owner and effect are still empty and are left to the caller.
// Active order is the order of these calls.
BattleGear *BattleGearManager::TakeFromFreeList( int32_t id ) {
	BattleGear *g = GetGear( id );
	if ( g == nullptr || g->inActiveList != 0 ) {
		return nullptr;
	}
	Unlink( *g, freeHead, freeTail );
	LinkTail( *g, activeHead, activeTail );
	g->inActiveList = 1;
	activeCount++;
	return g;
}

/*
================
A unit's gear
================
*/
BattleGear *BattleGearManager::GetUnitGear( const Unit *unit, uint32_t index ) const {
	if ( pool == nullptr || unit == nullptr ) {
		return nullptr;
	}
	const uint32_t h = unit->GetHandleWord();
	for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
		// The index counts this unit's gear alone, since && skips the decrement for other owners.
		// With owners A, B, A and index 1, the first A lowers it to 0, B is passed over and the
		// second A is returned.
		if ( pool[i].ownerUnit == h && index-- == 0 ) {
			return &pool[i];
		}
	}
	return nullptr;
}

BattleGear *BattleGearManager::FindUnitGear( const Unit *unit, int32_t gearType ) const {
	if ( pool == nullptr || unit == nullptr || gearType == -1 ) {
		return nullptr;
	}
	const uint32_t h = unit->GetHandleWord();
	for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
		if ( pool[i].ownerUnit == h && pool[i].type == gearType ) {
			return &pool[i];
		}
	}
	return nullptr;
}

uint32_t BattleGearManager::CountUnitGear( const Unit *unit ) const {
	uint32_t n = 0;
	if ( pool != nullptr && unit != nullptr ) {
		const uint32_t h = unit->GetHandleWord();
		for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
			n += pool[i].ownerUnit == h ? 1 : 0;
		}
	}
	return n;
}

/*
================
BattleGearManager::GiveToUnit

One gear per type. A passive gear the owner has bought starts at once; one that needs a purchase
waits for it.
================
*/
bool BattleGearManager::GiveToUnit( Unit *unit, int32_t gearType, bool activate ) {
	// A unit that already has the type gets false and keeps its present gear untouched.
	if ( unit == nullptr || !TypeInRange( gearType ) || unit->typeRecord == nullptr || FindUnitGear( unit, gearType ) != nullptr ) {
		return false;
	}
	BattleGear *g = CreateForUnit( gearType, unit );
	if ( g == nullptr ) {
		return false;
	}
	const Player *p = PlayerOf( unit->GetPlayer() );
	if ( p == nullptr || !p->HasPurchasedBattleGear( static_cast<uint32_t>( gearType ) ) ) {
		// Still a success: the unit has the gear, which stays as InitForUnit left it until the
		// player buys the type.
		return true;
	}
	// InitForUnit may already have started gear that needs no purchase; the IsActive test avoids
	// triggering it twice.
	if ( g->GetActivationKind() == 0 && !g->IsActive() ) {
		g->Activate();
	}
	(void)activate;
	return true;
}

bool BattleGearManager::RemoveFromUnit( Unit *unit, int32_t gearType ) {
	// A unit without the type needs no test here, as ReleaseGear returns false for null.
	return ReleaseGear( FindUnitGear( unit, gearType ) );
}

void BattleGearManager::RemoveAllFromUnit( Unit *unit ) {
	if ( pool == nullptr || unit == nullptr ) {
		return;
	}
	const uint32_t h = unit->GetHandleWord();
	for ( int32_t i = activeHead; i >= 0; ) {
		// Read before the release, which moves the record to the free list; following its link
		// afterwards would leave the active list and miss the unit's remaining gear.
		const int32_t next = pool[i].listNext;
		if ( pool[i].ownerUnit == h ) {
			ReleaseGear( &pool[i] );
		}
		i = next;
	}
}

/*
================
BattleGearManager::ReapplyPassiveUnitGear

Players 0 to 9, each player's units in list order (hidden ones too), each unit's gear in order. The saved
game holds each effect's on flag (section 12) and what its triggers did to the unit (the unit record and the
powers entry), so switching an effect off and on again would run its triggers a second time and move its
activation time, and switching on one that was saved off (switched off, or bought after it was given: a
purchase switches on only the gear it names) would part the game from the one that was saved. What the file
does not hold is the effects' kept visuals: a passive gear whose effect came back on gets them back.
================
*/
uint32_t BattleGearManager::ReapplyPassiveUnitGear() {
	if ( pool == nullptr ) {
		return 0;
	}
	uint32_t restored = 0;
	for ( int32_t slot = 0; slot < 10; slot++ ) {
		const Player *p = PlayerOf( slot );
		if ( p == nullptr ) {
			continue;
		}
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
			// Ends at the first index without a gear. Counting by index works because nothing in
			// the loop adds or releases gear.
			for ( uint32_t i = 0; BattleGear *g = GetUnitGear( u, i ); i++ ) {
				if ( g->GetActivationKind() != 0 || !TypeInRange( g->type ) ||
					 !p->HasPurchasedBattleGear( static_cast<uint32_t>( g->type ) ) || g->suppressed != 0 || !g->IsActive() ) {
					continue;
				}
				// IsActive was true just above, so GetEffect cannot be null. The count goes up by
				// one per gear with restored visuals, however many visuals it has.
				restored += g->GetEffect()->RestartKeptVisuals() != 0 ? 1u : 0u;
			}
		}
	}
	return restored;
}

// Updates the effects and their icons together so that the icon keeps pace with the real recharge.
void BattleGearManager::SetUnitRechargeRate( Unit *unit, float rate ) {
	if ( pool == nullptr || unit == nullptr ) {
		return;
	}
	const uint32_t h = unit->GetHandleWord();
	for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
		BattleGear &g = pool[i];
		if ( g.ownerUnit != h ) {
			continue;
		}
		if ( GameplayEffect *e = g.GetEffect() ) {
			e->SetRechargeRate( rate );
		}
		if ( g.rechargeIcon != 0 && g_PowersServices.setRechargeIconRate != nullptr ) {
			g_PowersServices.setRechargeIconRate( g.rechargeIcon, rate );
		}
	}
}

/*
================
Costs
================
*/
static bool Covers( const Player &p, int32_t food, int32_t ore, int32_t power ) {
	// All three must be covered, and a stock equal to the price is enough: 100 food pays for a
	// cost of 100.
	return static_cast<int32_t>( p.food ) >= food && static_cast<int32_t>( p.ore ) >= ore && static_cast<int32_t>( p.powerLevels ) >= power;
}

bool BattleGearManager::CanAffordPurchase( int32_t gearType, int32_t slot ) const {
	// With costs switched off the answer is yes before the type or player is looked at.
	if ( !g_PlayerManager.AreCostsEnabled() ) {
		return true;
	}
	const BattleGearTypeRecord *row = GetBattleGearRow( gearType );
	const Player			   *p = PlayerOf( slot );
	return row != nullptr && p != nullptr &&
		   Covers( *p, BattleGearFields::PurchaseFood( *row ), BattleGearFields::PurchaseOre( *row ), BattleGearFields::PurchasePower( *row ) );
}

bool BattleGearManager::CanAffordUse( int32_t gearType, int32_t slot ) const {
	const BattleGearTypeRecord *row = GetBattleGearRow( gearType );
	if ( row == nullptr ) {
		return false;
	}
	// Use costs hang on a flag in the gear's own row, not on the global cost switch that
	// CanAffordPurchase asks.
	if ( !BattleGearFields::UseCostsApply( *row ) ) {
		return true;
	}
	const Player *p = PlayerOf( slot );
	return p != nullptr && Covers( *p, BattleGearFields::UseFood( *row ), BattleGearFields::UseOre( *row ), BattleGearFields::UsePower( *row ) );
}

// Takes the amounts without checking the stock, so the CanAfford calls have to come first. An
// unknown slot is ignored.
static void Spend( int32_t slot, int32_t food, int32_t ore, int32_t power ) {
	Player *p = g_PlayerManager.GetPlayer( slot );
	if ( p == nullptr ) {
		return;
	}
	const bool local = slot == g_PlayerManager.GetLocalPlayerSlot();
	// A negative cost is spent as 0; cast directly, -5 would become 4294967291.
	p->SpendFood( food > 0 ? static_cast<uint32_t>( food ) : 0u, local );
	p->SpendOre( ore > 0 ? static_cast<uint32_t>( ore ) : 0u, local );
	p->SpendPower( power > 0 ? static_cast<uint32_t>( power ) : 0u, local );
}

// Charges what the row lists and does not ask whether costs are switched on; that decision is the
// caller's. The same goes for PayUse and the row's use-cost flag.
void BattleGearManager::PayPurchase( int32_t gearType, int32_t slot ) const {
	if ( const BattleGearTypeRecord *row = GetBattleGearRow( gearType ) ) {
		Spend( slot, BattleGearFields::PurchaseFood( *row ), BattleGearFields::PurchaseOre( *row ), BattleGearFields::PurchasePower( *row ) );
	}
}

void BattleGearManager::PayUse( int32_t gearType, int32_t slot ) const {
	if ( const BattleGearTypeRecord *row = GetBattleGearRow( gearType ) ) {
		Spend( slot, BattleGearFields::UseFood( *row ), BattleGearFields::UseOre( *row ), BattleGearFields::UsePower( *row ) );
	}
}

/*
================
Enabled types
================
*/
void BattleGearManager::EnableType( int32_t gearType ) {
	// Only lets the type be created from now on; gear that DisableType took away is not given
	// back.
	if ( TypeInRange( gearType ) ) {
		enabledTypes[gearType / 32] |= 1u << ( gearType % 32 );
	}
}

// Units lose the type in unit-manager order (active, then stored); gear on map objects stays.
void BattleGearManager::DisableType( int32_t gearType ) {
	if ( !TypeInRange( gearType ) ) {
		return;
	}
	// Cleared before the units are visited, so CreateForUnit already refuses the type while its
	// gear is being removed.
	enabledTypes[gearType / 32] &= ~( 1u << ( gearType % 32 ) );
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		RemoveFromUnit( u, gearType );
	}
	for ( Unit *u = g_UnitManager.GetFirstStoredUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		RemoveFromUnit( u, gearType );
	}
}

bool BattleGearManager::IsTypeEnabled( int32_t gearType ) const {
	// The range test must come first, as it guards the array index. The shift binds tighter than
	// &, so type 35 reads bit 3 of word 1.
	return TypeInRange( gearType ) && ( enabledTypes[gearType / 32] >> ( gearType % 32 ) & 1u ) != 0;
}

/*
================
The target circle
================
*/
float BattleGearManager::CirclePulse( uint32_t frameTime ) {
	// A triangle wave between 0.5 and 1 that repeats every 1000: 250 gives 0.75, 500 gives 1, and
	// 2750 wraps to 750 and gives 0.75 on the way down.
	const uint32_t t = frameTime % 1000u;
	return t < 500u ? 0.5f + 0.5f * static_cast<float>( t ) / 500.0f : 1.0f - 0.5f * static_cast<float>( t - 500u ) / 500.0f;
}

bool BattleGearManager::CirclePosition( const BattleGear &gear, Q_Vector &out ) const {
	// Gear on a map object has no owner unit handle and passes this test; only a handle that no
	// longer resolves counts as a lost owner.
	if ( gear.GetEffect() == nullptr || ( gear.ownerUnit != BattleGear::NO_HANDLE && gear.GetOwnerUnit() == nullptr ) ) {
		return false; // the owner went and took the effect with it
	}
	const int32_t kind = gear.GetActivationKind();
	// Kinds 0 and 2 centre the circle on the owner unit, so gear on a map object has no circle for
	// them. Other kinds follow the cursor.
	if ( kind == 0 || kind == 2 ) {
		const Unit *unit = gear.GetOwnerUnit();
		if ( unit == nullptr ) {
			return false;
		}
		out = unit->position;
		return true;
	}
	if ( g_PowersServices.getCursorGroundPoint != nullptr && g_PowersServices.getCursorGroundPoint( out ) ) {
		return true;
	}
	// With no ground point under the cursor the circle goes to the origin and still counts as
	// placed; false would make the callers hide it for good.
	out.Set( 0.0f, 0.0f, 0.0f );
	return true;
}

void BattleGearManager::ShowTargetCircle( BattleGear *gear ) {
	// 1
	if ( gear == nullptr || !gear->HasArea() ) {
		HideTargetCircle();
		return;
	}
	// 2
	const GameplayEffect *e = gear->GetEffect();
	const int32_t		  decal = e != nullptr && e->typeRow != nullptr ? EffectTypeFields::CircleDecalType( *e->typeRow ) : -1;
	// A gear can have an area and still no decal type; any circle shown for another gear is then
	// taken down too.
	if ( decal == -1 ) {
		HideTargetCircle();
		return;
	}
	// 3, 4
	circleDecalType = decal;
	shownGear = gear;
	circleShown = 1;
	// 6
	Q_Vector at;
	// Only tests that the circle can be placed. The position is not kept, because
	// RenderTargetCircle works it out again for each frame.
	if ( !CirclePosition( *gear, at ) ) {
		HideTargetCircle();
	}
}

// circleDecalType keeps its old value; the cleared flag and pointer are enough to stop drawing.
void BattleGearManager::HideTargetCircle() {
	shownGear = nullptr;
	circleShown = 0;
}

void BattleGearManager::RenderTargetCircle( uint32_t frameTime ) {
	if ( circleShown == 0 || shownGear == nullptr || circleDecalType == -1 ) {
		return;
	}
	TargetCircleLook look;
	look.decalType = circleDecalType;
	const Player *local = PlayerOf( g_PlayerManager.GetLocalPlayerSlot() );
	look.side = local != nullptr ? local->side : -1;
	// The size is a diameter: an area radius of 6 gives 12.
	look.size = 2.0f * shownGear->GetAreaRadius();
	look.opacity = CirclePulse( frameTime );
	look.frameTime = frameTime;
	if ( !CirclePosition( *shownGear, look.position ) ) {
		// Hiding here is lasting: once the owner has gone, nothing is drawn until ShowTargetCircle
		// is called again.
		HideTargetCircle();
		return;
	}
	if ( g_PowersServices.drawTargetCircle != nullptr ) {
		g_PowersServices.drawTargetCircle( look );
	}
}

/*
================
BattleGearManager::AddToStateHash
================
*/
void BattleGearManager::AddToStateHash( StateHash &hash ) const {
	// The gear is added in list order, so the same gear created in a different order gives a
	// different hash. Recharge icons and the target circle are left out, which lets them differ
	// without changing the result.
	hash.AddU32( activeCount );
	if ( pool != nullptr ) {
		for ( int32_t i = activeHead; i >= 0; i = pool[i].listNext ) {
			const BattleGear &g = pool[i];
			hash.AddI32( g.id );
			hash.AddI32( g.type );
			hash.AddU32( g.ownerUnit );
			hash.AddU32( g.ownerObject );
			hash.AddU32( g.effectIndex );
			hash.AddU8( g.suppressed );
		}
	}
	hash.AddU32( enabledTypes[0] );
	hash.AddU32( enabledTypes[1] );
}
