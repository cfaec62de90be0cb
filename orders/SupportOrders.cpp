#include "orders/UnitOrder.h"

#include "app/GameClock.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/SupportServices.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "orders/WalkSupport.h"
#include "orders/WorkerSupport.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

using namespace WalkSupport;

SupportOrderServices g_SupportOrderServices;

namespace {

constexpr int32_t  ANIMATION_SPECIAL_ATTACK = 2;
constexpr int32_t  ANIMATION_GETTING_UP = 34;
constexpr int32_t  ANIMATION_PLACE_WARPOST = 90;
constexpr int32_t  ANIMATION_HATCHING = 92;
constexpr int32_t  WARPOST_BUILDING_TYPE = 1;
// The search for a clear spot of a unit standing its ground on a blocked one.
constexpr float	   STAND_SEARCH_RADIUS = 35.0f;
// How far units are sent off a warpost site.
constexpr float	   WARPOST_CLEAR_RADIUS = 35.0f;
// The placer stands this far outside the warpost's reach.
constexpr float	   WARPOST_STAND_MARGIN = 0.3f;
// Map objects, destination marks, units and buildings: the placer's spot on the circle.
constexpr uint32_t MASK_WARPOST_SPOT = 15;

// Warpost phase bits: placing started (once per order), costs charged, the place animation seen playing.
constexpr int32_t WARPOST_STARTED = 1;
constexpr int32_t WARPOST_CHARGED = 2;
constexpr int32_t WARPOST_PLACING = 4;

// Worker activities and tasks the first step files a worker under.
constexpr int32_t WORKER_GENERAL = 0;
constexpr int32_t WORKER_GATHERING = 2;
constexpr int32_t WORKER_FIGHTING = 5;
constexpr int32_t WORKER_ACTIVATING = 6;

void FileWorker( UnitOrder &order, int32_t activity ) {
	if ( !order.hasRun && g_OrderUnits->IsWorkerType( order.unit ) ) {
		g_OrderUnits->RemoveFromTypeList( order.unit );
		g_OrderUnits->SetActivity( order.unit, activity );
		g_OrderUnits->AddToTypeList( order.unit );
	}
}

void FinishAndStand( UnitState *state ) {
	state->FinishCurrentOrder( false );
	Stand( state );
}

void AbortAndStand( UnitState *state ) {
	state->AbortCurrentOrder( 2 );
	Stand( state );
}

// Finish the current suborder, then the order.
void Done( UnitState *state ) {
	if ( UnitSuborder *sub = state->GetCurrentSuborder() ) {
		state->FinishSuborder( sub );
	}
	state->FinishCurrentOrder( false );
}

void DoneAndStand( UnitState *state ) {
	Done( state );
	Stand( state );
}

// The order ends and the unit walks to point instead, in front of what is queued.
void FinishIntoMove( UnitOrder &order, const Q_Vector &point ) {
	Unit	  *owner = order.unit;
	const bool ignore = order.ignoreEnemies;
	const bool running = order.run;
	const bool isScripted = order.scripted;
	order.unitState->FinishCurrentOrder( false );
	g_OrderPool.IssueMove( owner, point, ignore, running, ISSUE_FRONT, isScripted );
}

bool IsFoodLoad( const Object *load ) {
	return load->GetType() == 33 || load->GetType() == 34;
}

Object *ResolveObject( uint32_t handle ) {
	Object *object = g_ObjectManager.Resolve( ObjectHandle( handle ) );
	return object != nullptr && !object->IsReleased() ? object : nullptr;
}

using WorkerSupport::IsCostRuleOn;

bool GetWarpostCosts( uint32_t &food, uint32_t &ore, uint32_t &power ) {
	food = ore = power = 0;
	return g_SupportOrderServices.getBuildingCosts != nullptr &&
		   g_SupportOrderServices.getBuildingCosts( WARPOST_BUILDING_TYPE, food, ore, power );
}

bool IsLocalPlayer( int32_t slot ) {
	return slot == g_PlayerManager.GetLocalPlayerSlot();
}

Q_Vector WarpostSite( const UnitOrder &order ) {
	Q_Vector site;
	order.GetDataMatrix().GetTranslation( site );
	return site;
}

// The units found on a warpost site; the searches run after the query, which may not nest.
struct SiteUnits {
	Unit	*units[MAX_ORDER_UNITS];
	uint32_t count = 0;
};

void CollectSiteUnit( Unit *other, void *user ) {
	SiteUnits *found = static_cast<SiteUnits *>( user );
	if ( found->count < MAX_ORDER_UNITS ) {
		found->units[found->count++] = other;
	}
}

// Sends the other units off the warpost site, out beyond twice the placer's stand distance.
void ClearWarpostSite( UnitOrder &order, const Q_Vector &site, float stand ) {
	static SiteUnits found;
	found.count = 0;
	const float rect[4] = { site.x - stand, site.y - stand, site.x + stand, site.y + stand };
	g_OrderUnits->ForEachUnitInRect( rect, CollectSiteUnit, &found );
	for ( uint32_t i = 0; i < found.count; i++ ) {
		Unit *other = found.units[i];
		if ( other == order.unit || GetUnitState( other ) == nullptr ) {
			continue;
		}
		// A failed search leaves the unit where it stands.
		Q_Vector spot = other->position;
		FindClearPosition( site, other->GetRadius(), spot, 2.0f * stand, WARPOST_CLEAR_RADIUS, false, other->pathRequest.passMask, SlotOf( other ),
						   -1, MASK_SOLID_DESTINATIONS, true, true, nullptr, false );
		g_SuborderPool.IssueMoveSuborder( other, spot, true, true, ISSUE_FRONT, false, order.poolIndex );
	}
}

/*
================
Release

The rescue of the captive V: a special attack swung at it, then it is whole and plays its way out.
================
*/
void Release( UnitOrder &order, bool hatch ) {
	Unit	  *owner = order.unit;
	UnitState *state = order.unitState;
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	Unit *captive = ResolveUnit( order.GetDataUnitID() );
	if ( captive == nullptr ) {
		DoneAndStand( state );
		return;
	}
	const int32_t found = hatch ? owner->FindClaimableInState12( captive ) : owner->FindClaimableInState13( captive );
	Unit		 *v = found != -1 ? ResolveUnit( static_cast<uint32_t>( found ) ) : nullptr;
	if ( v == nullptr ) {
		DoneAndStand( state );
		return;
	}
	const float reach = owner->GetRadius() + captive->GetRadius() + owner->GetMeleeMaxRange();
	if ( owner->position.DistanceSquared( v->position ) < reach * reach ) {
		const int32_t swing = owner->MapAnimationId( ANIMATION_SPECIAL_ATTACK );
		if ( g_OrderUnits->GetCurrentAnimation( owner ) == swing &&
			 ( g_OrderUnits->IsAnimationFinished( owner ) || g_OrderUnits->IsAnimationLoopFinished( owner ) ) ) {
			TurnToward( owner, v->position );
			v->SetHealth( v->GetMaxHealth() );
			if ( UnitState *captiveState = GetUnitState( v ) ) {
				captiveState->PlayAnimationOnce( hatch ? ANIMATION_HATCHING : ANIMATION_GETTING_UP, -1 );
			}
		} else {
			PlayAnimation( owner, ANIMATION_SPECIAL_ATTACK );
			TurnToward( owner, v->position );
		}
		return;
	}
	Q_Vector spot;
	if ( FindClearPosition( v->position, owner->GetRadius(), spot, 0.0f, reach, true, owner->pathRequest.passMask, SlotOf( owner ), SlotOf( v ),
							MASK_SOLID_DESTINATIONS, true, true, nullptr, false ) ) {
		g_SuborderPool.IssueWalkToUnitPointSuborder( owner, static_cast<uint32_t>( found ), spot, order.ignoreEnemies, order.run, ISSUE_REPLACE,
													 order.scripted, order.poolIndex );
		return;
	}
	if ( hatch ) {
		DoneAndStand( state );
	} else {
		Done( state );
	}
}

} // namespace

/*
================
UnitOrder::Process_StandGround

A unit on a blocked spot first walks to a clear one; the stand-ground suborder does the rest.
================
*/
void UnitOrder::Process_StandGround() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	if ( !hasRun ) {
		PlayAnimation( owner, ANIMATION_STAND );
		if ( !IsClear( owner, owner->position, MASK_SOLID ) ) {
			Q_Vector spot;
			if ( FindClearWithin( owner, owner->position, STAND_SEARCH_RADIUS, MASK_SOLID, true, spot ) &&
				 CanFindPath( owner, owner->position, spot ) ) {
				g_SuborderPool.IssueMoveSuborder( owner, spot, ignoreEnemies, run, ISSUE_FRONT, scripted, poolIndex );
			} else {
				AbortAndStand( state );
			}
			return;
		}
		g_SuborderPool.IssueStandGroundSuborder( owner, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
		return;
	}
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	Stand( state );
	g_SuborderPool.IssueStandGroundSuborder( owner, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
UnitOrder::Process_FacePosition

One turn step a step; the order ends once the flat facing is within 0.01 of the direction.
================
*/
void UnitOrder::Process_FacePosition() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	state->AbortAllSuborders( 1 );
	const int32_t current = g_OrderUnits->GetCurrentAnimation( owner );
	if ( owner->idleAnimation == -1 ) {
		if ( current != owner->MapAnimationId( ANIMATION_STAND ) ) {
			Stand( state );
		}
	} else if ( current != owner->MapAnimationId( owner->idleAnimation ) ) {
		state->RequestAnimation( owner->idleAnimation, false );
	}
	Q_Vector direction( GetDataX() - owner->position.x, GetDataY() - owner->position.y, 0.0f );
	direction.FastNormalize();
	owner->TurnTowardDirection( direction, true );
	Q_Vector facing;
	owner->GetFacingDirection( facing, false );
	facing.z = 0.0f;
	facing.FastNormalize();
	if ( facing.IsNear( direction, 0.01f ) ) {
		state->FinishCurrentOrder( false );
	}
}

/*
================
UnitOrder::Process_PlaceWarpost

Clears the site, walks to the circle around it, then pays once (phase) and plays the place animation,
whose event raises the warpost.
================
*/
void UnitOrder::Process_PlaceWarpost() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	if ( state->GetCurrentSuborderType() == UNITSUBORDER_MOVE ) {
		return;
	}
	const Q_Vector site = WarpostSite( *this );
	float		   reach = 0.0f;
	if ( g_SupportOrderServices.getWarpostReach == nullptr || !g_SupportOrderServices.getWarpostReach( reach ) ) {
		reach = 0.0f;
	}
	const float stand = owner->GetRadius() + reach;
	if ( !hasRun ) {
		ClearWarpostSite( *this, site, stand );
		return;
	}
	if ( owner->position.Distance2D( site ) > stand ) {
		Q_Vector	spot;
		const float ring = reach + WARPOST_STAND_MARGIN;
		if ( FindClear( owner, site, ring, ring, false, MASK_WARPOST_SPOT, true, false, spot ) ) {
			g_SuborderPool.IssueMoveSuborder( owner, spot, ignoreEnemies, run, ISSUE_FRONT, scripted, poolIndex );
			return;
		}
		FinishAndStand( state );
		return;
	}
	const int32_t placing = owner->MapAnimationId( ANIMATION_PLACE_WARPOST );
	const bool	  playing = g_OrderUnits->GetCurrentAnimation( owner ) == placing;
	if ( ( phase & WARPOST_STARTED ) == 0 ) {
		phase |= WARPOST_STARTED;
		if ( IsCostRuleOn() ) {
			uint32_t food, ore, power;
			GetWarpostCosts( food, ore, power );
			Player *player = g_PlayerManager.GetPlayer( owner->GetPlayer() );
			if ( player == nullptr || player->food < food || player->ore < ore || player->powerLevels < power ) {
				AbortAndStand( state );
				return;
			}
			const bool local = IsLocalPlayer( owner->GetPlayer() );
			player->SpendFood( food, local );
			player->SpendOre( ore, local );
			player->SpendPower( power, local );
			phase |= WARPOST_CHARGED;
		}
	} else if ( playing ) {
		phase |= WARPOST_PLACING;
		if ( !g_OrderUnits->IsAnimationFinished( owner ) ) {
			return;
		}
		FinishAndStand( state );
		return;
	} else if ( ( phase & WARPOST_PLACING ) != 0 ) {
		FinishAndStand( state );
		return;
	}
	// Charged, and the place animation is not playing yet (a held lock refused it): ask again.
	owner->TurnTowardPoint( site.x, site.y, site.z, false );
	state->RequestAnimation( ANIMATION_PLACE_WARPOST, false );
}

/*
================
UnitOrder::OnFinish_PlaceWarpost

Costs this order charged come back unless a warpost stands at the site, however the order ended.
================
*/
void UnitOrder::OnFinish_PlaceWarpost() {
	if ( ( phase & WARPOST_CHARGED ) == 0 || unit == nullptr ) {
		return;
	}
	const Q_Vector site = WarpostSite( *this );
	if ( g_SupportOrderServices.isBuildingOfTypeAt != nullptr && g_SupportOrderServices.isBuildingOfTypeAt( WARPOST_BUILDING_TYPE, site ) ) {
		return;
	}
	uint32_t food, ore, power;
	GetWarpostCosts( food, ore, power );
	Player *player = g_PlayerManager.GetPlayer( unit->GetPlayer() );
	if ( player == nullptr ) {
		return;
	}
	const uint32_t now = g_GameClock.GetGameTime();
	player->AddFood( food, false, now );
	player->AddOre( ore, false, now );
	player->AddPower( power, IsLocalPlayer( unit->GetPlayer() ) );
	phase &= ~WARPOST_CHARGED;
}

/*
================
UnitOrder::Process_PickUpLoad

Walks onto the load, claims it and hands over to the harvest or mining order of its kind.
================
*/
void UnitOrder::Process_PickUpLoad() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	FileWorker( *this, WORKER_GATHERING );
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	Object *load = ResolveObject( GetDataObjectID() );
	if ( load == nullptr ) {
		FinishAndStand( state );
		return;
	}
	if ( load->IsDead() ) {
		FinishIntoMove( *this, load->position );
		return;
	}
	owner->LinkToObject( load, -1 );
	if ( owner->position.Distance( load->position ) > owner->GetRadius() ) {
		if ( IsClear( owner, load->position, MASK_SOLID_DESTINATIONS ) ) {
			g_SuborderPool.IssueWalkToClearPointSuborder( owner, load->position, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
		} else {
			FinishAndStand( state );
		}
		return;
	}
	if ( load->GetContainedResource() <= 0.0f ) {
		return;
	}
	const bool					ignore = ignoreEnemies;
	const bool					running = run;
	const bool					isScripted = scripted;
	const SupportOrderServices &s = g_SupportOrderServices;
	if ( IsFoodLoad( load ) ) {
		state->FinishCurrentOrder( false );
		if ( Building *dropOff = s.findFoodDropOff != nullptr ? s.findFoodDropOff( owner ) : nullptr ) {
			g_OrderPool.IssueHarvestBuilding( owner, dropOff, ignore, running, ISSUE_FRONT, isScripted );
		}
		return;
	}
	state->FinishCurrentOrder( false );
	if ( Building *dropOff = s.findOreDropOff != nullptr ? s.findOreDropOff( owner ) : nullptr ) {
		g_OrderPool.IssueMineSuppliesAtBuilding( owner, dropOff, ignore, running, ISSUE_FRONT, isScripted );
	} else if ( Object *source = s.findOreSource != nullptr ? s.findOreSource( owner ) : nullptr ) {
		g_OrderPool.IssueMineSupplies( owner, source, ignore, running, ISSUE_FRONT, isScripted );
	}
}

void UnitOrder::OnFinish_PickUpLoad() {
	if ( unit == nullptr ) {
		return;
	}
	PlayAnimation( unit, ANIMATION_STAND );
	g_OrderUnits->DetachFromObject( unit );
}

/*
================
UnitOrder::Process_ScriptedHold

The unit stands under script control: every suborder is finished, nothing else happens.
================
*/
void UnitOrder::Process_ScriptedHold() {
	while ( UnitSuborder *sub = unitState->GetCurrentSuborder() ) {
		unitState->FinishSuborder( sub );
	}
}

/*
================
UnitOrder::Process_ActivateObject

Walks to the object's use point; the activation suborder finishes this order.
================
*/
void UnitOrder::Process_ActivateObject() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	FileWorker( *this, WORKER_ACTIVATING );
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const uint32_t handle = GetDataObjectID();
	Object		  *target = ResolveObject( handle );
	if ( target == nullptr ) {
		FinishAndStand( state );
		return;
	}
	if ( target->IsDead() ) {
		FinishIntoMove( *this, target->position );
		return;
	}
	const SupportOrderServices &s = g_SupportOrderServices;
	const bool					allTaken = s.areAllUserSlotsTaken != nullptr && s.areAllUserSlotsTaken( target );
	if ( hasRun || !allTaken ) {
		Q_Vector ahead( 0.0f, 1.0f, 0.0f );
		target->orientation.RotateVector( ahead );
		ahead.FastNormalize();
		const float distance = s.getUseDistance != nullptr ? s.getUseDistance( target ) : 0.0f;
		Q_Vector	point( target->position.x + ahead.x * distance, target->position.y + ahead.y * distance, target->position.z + ahead.z * distance );
		point.z = GetSurfaceHeight( point, owner->pathRequest.passMask );
		if ( CanFindPath( owner, owner->position, point ) ) {
			if ( UnitSuborder *sub =
					 g_SuborderPool.IssueSuborder( UNITSUBORDER_ACTIVATE_OBJECT, owner, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex ) ) {
				sub->SetDataObjectID( handle );
				sub->SetDataX( point.x );
				sub->SetDataY( point.y );
				sub->SetDataZ( point.z );
			}
			return;
		}
	}
	AbortAndStand( state );
}

/*
================
UnitOrder::Process_GarrisonBuilding

Stays while the building takes the unit; the enter suborder walks it in.
================
*/
void UnitOrder::Process_GarrisonBuilding() {
	UnitState *state = unitState;
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const uint32_t handle = GetDataBuildingID();
	Building	  *building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( handle ) : nullptr;
	if ( building == nullptr || g_OrderBuildings->IsDead( building ) || !g_OrderBuildings->CanGarrison( building, unit ) ) {
		FinishAndStand( state );
		return;
	}
	g_SuborderPool.IssueEnterGarrisonSuborder( unit, handle, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
UnitOrder::Process_HealUnit

A heal suborder whenever the interval since the last heal has passed, until the patient is whole, gone or
beyond help.
================
*/
void UnitOrder::Process_HealUnit() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	FileWorker( *this, WORKER_GENERAL );
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const uint32_t handle = GetDataUnitID();
	Unit		  *patient = ResolveAbleUnit( handle );
	if ( !g_OrderUnits->CanHeal( owner ) || patient == nullptr || !patient->CanBeHealed() || patient->GetMaxHealth() <= 0.0f ||
		 patient->GetHealth() / patient->GetMaxHealth() >= 1.0f ) {
		DoneAndStand( state );
		return;
	}
	const uint32_t interval = static_cast<uint32_t>( owner->GetHealInterval() * 1000.0f );
	if ( g_GameClock.GetTimeSince( state->lastHealTime ) >= interval ) {
		g_SuborderPool.IssueHealUnitSuborder( owner, handle, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
	}
}

void UnitOrder::Process_HatchEggSac() {
	FileWorker( *this, WORKER_FIGHTING );
	Release( *this, true );
}

void UnitOrder::Process_FreeFromWeb() {
	FileWorker( *this, WORKER_FIGHTING );
	Release( *this, false );
}

// The released unit no longer waits for this one.
void UnitOrder::OnFinish_Release() {
	Unit *captive = ResolveAbleUnit( GetDataUnitID() );
	if ( captive != nullptr ) {
		SetAttendant( captive, false, -1 );
	}
}

/*
================
RegisterSupportHandlers
================
*/
void RegisterSupportHandlers() {
	UnitOrderHandlers &o = g_UnitOrderHandlers;
	o.process[UNITORDER_STAND_GROUND] = []( UnitOrder &r ) { r.Process_StandGround(); };
	o.process[UNITORDER_FACE_POSITION] = []( UnitOrder &r ) { r.Process_FacePosition(); };
	o.process[UNITORDER_PLACE_WARPOST] = []( UnitOrder &r ) { r.Process_PlaceWarpost(); };
	o.process[UNITORDER_PICK_UP_LOAD] = []( UnitOrder &r ) { r.Process_PickUpLoad(); };
	o.process[UNITORDER_SCRIPTED_HOLD] = []( UnitOrder &r ) { r.Process_ScriptedHold(); };
	o.process[UNITORDER_ACTIVATE_OBJECT] = []( UnitOrder &r ) { r.Process_ActivateObject(); };
	o.process[UNITORDER_GARRISON_BUILDING] = []( UnitOrder &r ) { r.Process_GarrisonBuilding(); };
	o.process[UNITORDER_HEAL_UNIT] = []( UnitOrder &r ) { r.Process_HealUnit(); };
	o.process[UNITORDER_HATCH_EGG_SAC] = []( UnitOrder &r ) { r.Process_HatchEggSac(); };
	o.process[UNITORDER_FREE_FROM_WEB] = []( UnitOrder &r ) { r.Process_FreeFromWeb(); };
	o.finish[UNITORDER_PLACE_WARPOST] = []( UnitOrder &r ) { r.OnFinish_PlaceWarpost(); };
	o.finish[UNITORDER_PICK_UP_LOAD] = []( UnitOrder &r ) { r.OnFinish_PickUpLoad(); };
	o.finish[UNITORDER_HATCH_EGG_SAC] = []( UnitOrder &r ) { r.OnFinish_Release(); };
	o.finish[UNITORDER_FREE_FROM_WEB] = []( UnitOrder &r ) { r.OnFinish_Release(); };
	RegisterGearHandlers();
}
