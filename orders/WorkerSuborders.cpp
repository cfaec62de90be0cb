/*
 * Runs the worker and healer suborders: healing, closing in on a patient, building, repairing and
 * dropping a load. Process_HealUnit is the hub: it pushes a move-into-range or a heal suborder at
 * the front and takes over again when that one ends, while Process_Heal gives the health and then
 * ends the hub as well. They share lastHealTime on the unit state, which paces the heals, and the
 * healer's attack-spot mark, which carries the chosen spot from one run to the next. Construction
 * instead renews its work slot on each run. RegisterWorkerSuborderHandlers enters the handlers in
 * the table by suborder type.
 */
#include "orders/UnitSuborder.h"

#include <cmath>

#include "app/GameClock.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "orders/WorkerServices.h"
#include "orders/WorkerSupport.h"
#include "orders/WorkerValues.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "world/PlayerManager.h"

using namespace WalkSupport;
using namespace WorkerSupport;

namespace {

constexpr int32_t  ANIMATION_BUILD = 67;
constexpr int32_t  ANIMATION_HEAL = 91;
constexpr int32_t  EFFECT_HEAL = 155;
constexpr int32_t  STATE_KNOCKED_BACK = 4;
constexpr uint32_t MASK_HEAL_SPOT = 39;
constexpr uint32_t MASK_ANY = 0xFFFFFFFFu;
constexpr float	   FALLBACK_SPOT_RADIUS = 10.0f;
// The heal suborder's phase once its heal is given.
constexpr int32_t  HEAL_GIVEN = 1;
constexpr float	   REPAIR_SCALE = 100.0f * 0.001f;
constexpr uint32_t FIRE_STEP_MS = 100;

// Stop with animation 35: the suborder stays.
void StandStill( UnitSuborder &s ) {
	Stand( s.unitState );
}

// Abort: the head finishes, then the stand animation.
void AbortHere( UnitSuborder &s ) {
	// The state is fetched before the suborder ends, so Stand does not reach through s afterwards.
	// Callers return right after this call for the same reason.
	UnitState *state = s.unitState;
	state->AbortCurrentSuborder( 2 );
	Stand( state );
}

void FinishHere( UnitSuborder &s ) {
	// Ends the suborder as done rather than aborted. As with AbortHere, nothing of s is read after
	// it has ended.
	UnitState *state = s.unitState;
	state->FinishSuborder( nullptr );
	Stand( state );
}

float DistanceXY( const Q_Vector &a, const Q_Vector &b ) {
	return std::sqrt( DistanceSquaredXY( a, b ) );
}

float HealthRatio( const Unit *u ) {
	// A maximum of zero yields 1.0, which avoids the division and makes the unit count as fully
	// healed, so the heal handlers abort on it.
	const float maximum = u->GetMaxHealth();
	return maximum > 0.0f ? u->GetHealth() / maximum : 1.0f;
}

// The heal interval in ms has passed since the last heal.
bool IsHealDue( Unit *healer, UnitState *state ) {
	// Seconds become milliseconds: 1.5 gives 1500. A negative interval is raised to 0 first,
	// because converting a negative float to an unsigned integer is undefined; 0 means a heal is
	// due at any time.
	const uint32_t interval = static_cast<uint32_t>( std::max( 0.0f, healer->GetHealInterval() * 1000.0f ) );
	return g_GameClock.GetTimeSince( state->lastHealTime ) >= interval;
}

// The half-radius clear test of a healing spot, healer and patient exempt.
bool IsClearAtHalfRadius( const Unit *u, const Q_Vector &point, const Unit *other ) {
	return IsPositionClear( point, u->GetRadius() * 0.5f, u->pathRequest.passMask, MASK_HEAL_SPOT, SlotOf( u ), other != nullptr ? SlotOf( other ) : -1,
							true );
}

// Tests with the unit's full radius. With ignoreSelf off, -1 is passed in place of the unit's own
// slot.
bool FindInRing( const Unit *u, const Q_Vector &centre, float inner, float outer, uint32_t mask, bool ignoreSelf, Q_Vector &out ) {
	return FindClearPosition( centre, u->GetRadius(), out, inner, outer, false, u->pathRequest.passMask, ignoreSelf ? SlotOf( u ) : -1, -1, mask,
							  false, true, nullptr, false );
}

// Files the attack-spot mark at spot, drops the path and asks for a new one.
bool MarkAndPath( Unit *u, const Q_Vector &spot ) {
	// The return value is that of the path request, so callers get false both when they found no
	// spot and when a found spot got no path.
	SetAttackSpotMark( u, spot );
	g_OrderUnits->ClearPath( u );
	return u->EnsurePathTo( spot );
}

// Guards the order against being ended or followed up by a heal suborder that was issued for
// another patient or under another kind of order. No current order counts as no.
bool IsOrderHealOf( UnitState *state, uint32_t patient ) {
	UnitOrder *head = state->GetCurrentOrder();
	return head != nullptr && head->type == UNITORDER_HEAL_UNIT && head->GetDataUnitID() == patient;
}

} // namespace

/*
================
UnitSuborder::ChooseHealSpot
================
*/
bool UnitSuborder::ChooseHealSpot( Unit *healer, Unit *patient, const Q_Vector &patientPosition, Q_Vector &spot, bool ignoreSelf ) {
	// Both marks go before the search, so a failed search leaves none behind and the next run has
	// to start from the patient's position.
	ReleaseAttackSpotMark( healer );
	ReleaseBuildingSpotMark( healer );
	// The ring runs from touching distance to touching distance plus heal range. Radii of 0.5 and
	// 0.5 with a range of 3 search between 1 and 4 from the patient's centre.
	const float lo = healer->GetRadius() + patient->GetRadius();
	const float hi = lo + healer->GetHealRange();
	Q_Vector	found;
	if ( !FindInRing( healer, patientPosition, lo, hi, MASK_HEAL_SPOT, ignoreSelf, found ) ) {
		return false;
	}
	// The caller's spot changes only when one was found, but it keeps the new value even if the
	// path request then fails.
	spot = found;
	return MarkAndPath( healer, found );
}

/*
================
UnitSuborder::CheckHealSpot

Keeps the spot while it lies strictly inside the band and stays clear; a mark more than 2.0 away follows it.
================
*/
bool UnitSuborder::CheckHealSpot( Unit *healer, Unit *patient, const Q_Vector &patientPosition, Q_Vector &spot, bool force, float lo, float hi,
								  bool halfRadius ) {
	// Callers without a mark pass the patient's own position as spot. Its distance of 0 is not
	// above lo, so this test sends them straight to a fresh choice.
	const float d = DistanceXY( spot, patientPosition );
	if ( d >= hi || d <= lo || force ) {
		return ChooseHealSpot( healer, patient, patientPosition, spot, true );
	}
	// The half-radius test is the lenient one and also exempts the healer itself; the full-radius
	// test passes no slot for the healer.
	const float r = healer->GetRadius() * ( halfRadius ? 0.5f : 1.0f );
	if ( !IsPositionClear( spot, r, healer->pathRequest.passMask, MASK_HEAL_SPOT, halfRadius ? SlotOf( healer ) : -1, SlotOf( patient ), true ) ) {
		Q_Vector found;
		if ( !FindInRing( healer, patientPosition, lo, hi, MASK_HEAL_SPOT, false, found ) ) {
			return false;
		}
		spot = found;
		return MarkAndPath( healer, found );
	}
	Q_Vector mark;
	if ( !GetAttackSpotMark( healer, mark ) || DistanceSquaredXY( mark, spot ) > 4.0f ) {
		return MarkAndPath( healer, spot );
	}
	const float radius = healer->GetRadius();
	// Only a healer that has reached the mark but not the spot goes on to a new path. With radius
	// 0.5, standing 0.3 from the mark and 1.2 from the spot, it is sent on; when mark and spot are
	// the same point, this returns true.
	if ( DistanceXY( healer->position, mark ) > radius || DistanceXY( healer->position, spot ) <= radius ) {
		return true;
	}
	return MarkAndPath( healer, spot );
}

/*
================
UnitSuborder::Process_HealUnit

Walks into the band around the patient and pushes the single heal once it is due.
================
*/
void UnitSuborder::Process_HealUnit() {
	Unit		  *healer = unit;
	UnitState	  *state = unitState;
	const uint32_t handle = GetDataUnitID();
	if ( !healer->CanHeal() ) {
		AbortHere( *this );
		return;
	}
	Unit *patient = ResolveUnit( handle );
	if ( patient == nullptr || IsDeadOrIncapacitated( patient ) ) {
		if ( IsOrderHealOf( state, handle ) ) {
			Q_Vector	  goal;
			// The place the healer was heading for is kept, so that it walks on there after the
			// patient is lost. These values are copied before FinishSuborder ends this suborder,
			// and the move is built from the copies alone.
			const bool	  hasGoal = GetAttackSpotMark( healer, goal ) || GetPathGoal( healer, goal );
			const bool	  ignore = ignoreEnemies;
			const bool	  running = run;
			const bool	  isScripted = scripted;
			const int32_t order = orderIndex;
			state->FinishSuborder( nullptr );
			if ( hasGoal ) {
				g_SuborderPool.IssueMoveSuborder( healer, goal, ignore, running, ISSUE_FRONT, isScripted, order );
			}
			return;
		}
		state->FinishSuborder( nullptr );
		return;
	}
	if ( !patient->CanBeHealed() || HealthRatio( patient ) >= 1.0f ) {
		AbortHere( *this );
		return;
	}
	// Until the interval is over the healer stands and does not follow the patient, since the
	// moves come further down.
	if ( !IsHealDue( healer, state ) ) {
		StandStill( *this );
		return;
	}
	// Self-healing has to come before the band test: the distance to oneself is 0, which lies
	// below the sum of the radii. It also precedes the CanMove test, so a healer that cannot move
	// may still heal itself.
	if ( patient == healer ) {
		g_SuborderPool.IssueHealSuborder( healer, handle, ignoreEnemies, run, ISSUE_FRONT, scripted, orderIndex );
		g_OrderUnits->ClearPath( healer );
		return;
	}
	Q_Vector stand;
	GetStandPosition( patient, stand );
	if ( !healer->CanMove() ) {
		Wait( healer, state, stand );
		return;
	}
	const float lo = healer->GetRadius() + patient->GetRadius();
	const float hi = lo + healer->GetHealRange();
	const float d = DistanceXY( stand, healer->position );
	if ( lo <= d && d <= hi ) {
		if ( patient->GetBehaviourState() == STATE_KNOCKED_BACK ) {
			ReleaseAttackSpotMark( healer );
			FinishHere( *this );
			return;
		}
		// In range but crowded is not enough: the code falls through and looks for a clearer spot
		// in the band.
		if ( IsClearAtHalfRadius( healer, healer->position, patient ) ) {
			g_SuborderPool.IssueHealSuborder( healer, handle, ignoreEnemies, run, ISSUE_FRONT, scripted, orderIndex );
			g_OrderUnits->ClearPath( healer );
			return;
		}
	}
	Q_Vector spot;
	if ( !GetAttackSpotMark( healer, spot ) ) {
		spot = stand;
	}
	// The result of the first choice is not tested here; the CanFindPath check below decides
	// whether the spot can be used.
	if ( !hasRun ) {
		ChooseHealSpot( healer, patient, stand, spot, true );
	} else if ( !CheckHealSpot( healer, patient, stand, spot, false, lo, hi, true ) ) {
		ReleaseAttackSpotMark( healer );
		ReleaseBuildingSpotMark( healer );
		g_OrderUnits->ClearPath( healer );
		// With no usable spot in the band, any clear point within 10 of the patient will do,
		// provided it brings the healer closer.
		Q_Vector fallback;
		if ( !FindInRing( healer, stand, 0.0f, FALLBACK_SPOT_RADIUS, MASK_ANY, true, fallback ) ) {
			StandStill( *this );
			return;
		}
		if ( !CanFindPath( healer, healer->position, fallback ) ) {
			FinishHere( *this );
			return;
		}
		// The gain must exceed 1.0 in squared distance, which stops shuffling for next to nothing.
		// From 5 away (25), a point 4.9 away (24.01 + 1) is refused, while one 4.8 away (23.04 +
		// 1) is taken.
		if ( DistanceSquaredXY( fallback, patient->position ) + 1.0f < DistanceSquaredXY( healer->position, patient->position ) ) {
			g_SuborderPool.IssueWalkTowardUnitSuborder( healer, handle, fallback, ignoreEnemies, run, ISSUE_FRONT, scripted, orderIndex );
		} else {
			StandStill( *this );
		}
		return;
	}
	if ( !CanFindPath( healer, healer->position, spot ) ) {
		AbortHere( *this );
		return;
	}
	// The radii passed are gaps beyond the two unit radii, which the receiving handler adds again,
	// so both handlers work with the same band.
	g_SuborderPool.IssueMoveIntoHealRangeSuborder( healer, handle, 0.0f, healer->GetHealRange(), spot.x, spot.y, ignoreEnemies, run, ISSUE_FRONT,
												   scripted, orderIndex );
}

/*
================
UnitSuborder::Process_Heal

One heal: animation 91 under the lock, the effect on the patient and the amount. When the animation is
over it finishes itself, the heal-unit suborder behind it and a heal order on the same patient.
================
*/
void UnitSuborder::Process_Heal() {
	Unit		  *healer = unit;
	UnitState	  *state = unitState;
	const uint32_t handle = GetDataUnitID();
	Unit		  *patient = ResolveUnit( handle );
	// This test also runs after the heal has been given. A patient filled up by it therefore ends
	// the suborder here, without waiting for the animation branch below.
	if ( !healer->CanHeal() || patient == nullptr || IsDeadOrIncapacitated( patient ) || HealthRatio( patient ) >= 1.0f ||
		 !patient->CanBeHealed() ) {
		AbortHere( *this );
		return;
	}
	if ( patient->GetBehaviourState() == STATE_KNOCKED_BACK ) {
		FinishHere( *this );
		return;
	}
	Q_Vector stand;
	GetStandPosition( patient, stand );
	// Once the heal is given the animation ends the cycle, though the next heal is not yet due; an
	// animation that another request has replaced counts as over.
	if ( phase == HEAL_GIVEN ) {
		if ( patient != healer ) {
			TurnToward( healer, stand );
		}
		if ( !IsPlaying( healer, ANIMATION_HEAL ) || g_OrderUnits->IsAnimationFinished( healer ) ||
			 g_OrderUnits->IsAnimationLoopFinished( healer ) ) {
			// The first call ends this suborder and the second the heal-unit suborder behind it,
			// so only locals are used from here on. The order is finished only if it still names
			// the same patient.
			state->FinishSuborder( nullptr );
			state->FinishSuborder( nullptr );
			if ( IsOrderHealOf( state, handle ) ) {
				state->FinishCurrentOrder( false );
			}
			Stand( state );
		}
		return;
	}
	if ( !IsHealDue( healer, state ) ) {
		return;
	}
	if ( patient != healer ) {
		TurnToward( healer, stand );
	}
	// While the lock is held nothing is given and the phase stays, so the whole heal is tried
	// again on a later run.
	if ( state->IsAnimationLockHeld( -1 ) ) {
		return;
	}
	state->RequestAnimation( ANIMATION_HEAL, false );
	state->SetAnimationLock( true, -1 );
	if ( g_WorkerServices.playEffectOnUnit != nullptr ) {
		g_WorkerServices.playEffectOnUnit( EFFECT_HEAL, patient, Q_Vector( 0.0f, 0.0f, 0.2f ) );
	}
	patient->AddHealth( healer->GetHealAmount() );
	// The interval counts from the moment the health is given, not from the end of the animation.
	// The phase change keeps later runs from giving a second heal.
	state->lastHealTime = g_GameClock.GetGameTime();
	phase = HEAL_GIVEN;
}

/*
================
UnitSuborder::Process_MoveIntoHealRange
================
*/
void UnitSuborder::Process_MoveIntoHealRange() {
	Unit	  *mover = unit;
	UnitState *state = unitState;
	Unit	  *target = ResolveUnit( GetDataUnitID() );
	if ( target == nullptr || IsDeadOrIncapacitated( target ) || !target->CanBeHealed() ) {
		FinishHere( *this );
		return;
	}
	Q_Vector stand;
	GetStandPosition( target, stand );
	if ( !mover->CanMove() ) {
		Wait( mover, state, stand );
		return;
	}
	// The stored radii are gaps between the units' edges; adding both unit radii makes them centre
	// distances. Gaps of 0 and 3 with radii of 0.5 each give a band from 1 to 4.
	const float radii = mover->GetRadius() + target->GetRadius();
	const float lo = GetDataMinRadius() + radii;
	const float hi = GetDataMaxRadius() + radii;
	const float d = DistanceXY( mover->position, stand );
	// The bounds are strict here but inclusive in Process_HealUnit, so a mover that stops here
	// also passes the test there if the patient has not moved.
	if ( lo < d && d < hi && IsClearAtHalfRadius( mover, mover->position, target ) ) {
		FinishHere( *this );
		return;
	}
	Q_Vector spot;
	if ( !GetAttackSpotMark( mover, spot ) ) {
		spot = stand;
	}
	// The extra 1.0 keeps the spot when the patient shifts a little. With hi at 4, a spot now 4.6
	// away is kept while walking instead of being chosen anew.
	if ( !CheckHealSpot( mover, target, stand, spot, false, lo, hi + 1.0f, true ) ) {
		FinishHere( *this );
		return;
	}
	if ( mover->EnsurePathTo( spot ) ) {
		mover->MoveAlongPath( true, run, false );
		return;
	}
	// Having arrived without being in range, the mover checks again with the exact band and its
	// full radius. The spot 4.6 away that passed above now fails against 4 and is replaced.
	if ( DistanceXY( mover->position, spot ) < mover->GetRadius() ) {
		if ( !CheckHealSpot( mover, target, stand, spot, false, lo, hi, false ) ) {
			FinishHere( *this );
			return;
		}
		if ( mover->EnsurePathTo( spot ) ) {
			mover->MoveAlongPath( true, run, false );
			return;
		}
	}
	UnitOrder *head = state->GetCurrentOrder();
	if ( head != nullptr && !head->IsIdleType() ) {
		state->AbortCurrentOrder( 2 );
	}
	// Aborting the order may already have removed this suborder. Finishing without this test could
	// end whichever suborder had become the head.
	if ( state->GetCurrentSuborder() == this ) {
		FinishHere( *this );
	}
}

/*
================
UnitSuborder::Process_ConstructBuilding

Keeps the worker in a work slot and on the builder list while the building goes up; repairs a complete
one, or fights its fire first.
================
*/
void UnitSuborder::Process_ConstructBuilding() {
	Unit				   *worker = unit;
	UnitState			   *state = unitState;
	OrderBuildingInterface *buildings = g_OrderBuildings;
	Building			   *building = buildings != nullptr ? buildings->Resolve( GetDataBuildingID() ) : nullptr;
	// Allied buildings qualify too, not just those of the worker's own player.
	if ( building == nullptr || buildings->IsDead( building ) ||
		 !g_PlayerManager.AreAllies( worker->GetPlayer(), buildings->GetOwner( building ) ) ) {
		AbortHere( *this );
		return;
	}
	// The type is checked on the first run only. A type without a row, or one that workers do not
	// construct, finishes the suborder instead of aborting it.
	if ( !hasRun ) {
		const BuildingTypeRecord *row = WorkerValues::BuildingRow( buildings->GetType( building ) );
		if ( row == nullptr || !WorkerValues::IsConstructedByWorkers( *row ) ) {
			FinishHere( *this );
			return;
		}
	}
	Q_Vector at;
	buildings->GetPosition( building, at );
	if ( !worker->CanMove() ) {
		Wait( worker, state, at );
		return;
	}
	ReleaseAttackSpotMark( worker );
	SetBuildingSpotMark( worker, worker->position );
	// The worker's slot from the last run is given up before the search, so that it can be picked
	// again and the worker does not gather slots.
	buildings->ReleaseWorkSlots( building, worker );
	int32_t	 slot = -1;
	Q_Vector slotPosition;
	if ( !buildings->FindNearestWorkSlot( building, worker->position, true, slot, slotPosition ) ) {
		slot = -1;
	}
	// A worker that finds no slot is still attached, with slot -1, and goes on working.
	buildings->AttachUnit( building, worker, slot );
	if ( buildings->IsComplete( building ) && buildings->GetHealthFraction( building ) >= 1.0f ) {
		buildings->ReleaseWorkSlots( building, worker );
		FinishHere( *this );
		return;
	}
	if ( !IsPlaying( worker, ANIMATION_BUILD ) ) {
		state->RequestAnimation( ANIMATION_BUILD, false );
	}
	TurnToward( worker, at );
	if ( buildings->IsUnderConstruction( building ) ) {
		// A worker that has dropped off the builder list is put back, and one still on it is not
		// added twice. No hit points are added here while construction lasts.
		if ( !hasRun || !buildings->HasBuilder( building, worker ) ) {
			buildings->AddBuilder( building, worker );
		}
		return;
	}
	// Repair waits until the fire value is down to 0. Without a type record the rate is 0, so the
	// worker's step leaves the fire as it is.
	if ( buildings->GetFireValue( building ) > 0.0f ) {
		const UnitTypeRecord *type = worker->GetTypeRecord();
		const float			  rate = type != nullptr ? WorkerValues::ExtinguishRate( *type ) : 0.0f;
		buildings->AddFireValue( building, -rate, FIRE_STEP_MS );
		return;
	}
	// An instant build adds the full maximum, which covers any amount of damage in one step.
	const float amount = IsInstantBuildOn() ? buildings->GetMaxHealth( building ) : worker->GetBuildRate() * REPAIR_SCALE;
	buildings->AddHitPoints( building, amount );
}

/*
================
UnitSuborder::Process_DropLoad

Food first, else ore, left on the ground; then the suborder ends.
================
*/
void UnitSuborder::Process_DropLoad() {
	g_OrderUnits->DropCarriedLoad( unit );
	unitState->FinishSuborder( nullptr );
}

/*
================
OrderPool::IssueMoveIntoHealRangeSuborder
================
*/
UnitSuborder *OrderPool::IssueMoveIntoHealRangeSuborder( Unit *unit, uint32_t target, float minRadius, float maxRadius, float x, float y, bool ignore,
														 bool running, int32_t mode, bool isScripted, int32_t order ) {
	// Null comes back both when no suborder could be started and when the submission is refused.
	// The data is filled in before submitting, so the handler finds its target and radii in place.
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_MOVE_INTO_HEAL_RANGE );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->SetDataUnitID( target );
	sub->SetDataX( x );
	sub->SetDataY( y );
	sub->SetDataMinRadius( minRadius );
	sub->SetDataMaxRadius( maxRadius );
	sub->Init( unit, ignore, running, isScripted, order );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}

/*
================
RegisterWorkerSuborderHandlers
================
*/
void RegisterWorkerSuborderHandlers() {
	UnitSuborderHandlers &s = g_UnitSuborderHandlers;
	s.process[UNITSUBORDER_HEAL_UNIT] = []( UnitSuborder &r ) { r.Process_HealUnit(); };
	s.process[UNITSUBORDER_HEAL] = []( UnitSuborder &r ) { r.Process_Heal(); };
	s.process[UNITSUBORDER_MOVE_INTO_HEAL_RANGE] = []( UnitSuborder &r ) { r.Process_MoveIntoHealRange(); };
	s.process[UNITSUBORDER_CONSTRUCT_BUILDING] = []( UnitSuborder &r ) { r.Process_ConstructBuilding(); };
	s.process[UNITSUBORDER_DROP_LOAD] = []( UnitSuborder &r ) { r.Process_DropLoad(); };
}
