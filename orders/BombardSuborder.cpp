/*
 * Drives a unit that keeps firing into a circular area. Each step of Process_Bombard first waits
 * for the running volley and the animation lock, then picks a weapon by distance to the centre. It
 * then aims either at the unit FindBombardTarget returns or at a random ground point. That search
 * hands a BombardSearch record to the unit query, whose callback narrows it down to one unit. The
 * suborder ends here only when no weapon fits, so otherwise volleys follow one another.
 */
#include "orders/UnitSuborder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/GameRandom.h"
#include "base/Q_Quaternion.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "world/Level.h"
#include "world/PlayerManager.h"

using namespace WalkSupport;

namespace {

constexpr int32_t ANIMATION_FIRE = 12;
constexpr int32_t BOMBARD_RANDOM_STREAM = 7;
constexpr float	  FULL_TURN = 6.2831855f;
constexpr float	  EDGE_MARGIN = 0.01f;

// Travels through the query's untyped user pointer: the first three fields are input, the last two
// hold the best unit so far. bestSquared has to start at the largest float so that the first unit
// accepted wins.
struct BombardSearch {
	Q_Vector centre;
	float	 radius;
	int32_t	 player;
	Unit	*best;
	float	 bestSquared;
};

void ConsiderBombardTarget( Unit *u, void *user ) {
	BombardSearch &s = *static_cast<BombardSearch *>( user );
	if ( u->IsReleased() || u->IsDeadOrIncapacitated() || !g_PlayerManager.AreEnemies( s.player, u->GetPlayer() ) ) {
		return;
	}
	if ( u->IsHidden() && !u->IsDetectedByPlayer( s.player ) ) {
		return;
	}
	const float dx = u->position.x - s.centre.x;
	const float dy = u->position.y - s.centre.y;
	const float squared = dx * dx + dy * dy;
	// The query covers a square, so its corners lie outside the circle. With radius 10, a unit at
	// offset (9, 9) is reported but dropped, because 162 exceeds 100.
	if ( squared > s.radius * s.radius ) {
		return;
	}
	if ( squared < s.bestSquared ) {
		s.best = u;
		s.bestSquared = squared;
	}
}

// A radius below 0 counts as 0.
float BombardRadius( const UnitSuborder &s ) {
	return std::max( s.GetDataRadius(), 0.0f );
}

} // namespace

/*
================
UnitSuborder::FindBombardTarget

The enemy nearest the centre within the radius (planar); the first reported keeps a tie.
================
*/
Unit *UnitSuborder::FindBombardTarget() const {
	const float	  r = BombardRadius( *this );
	BombardSearch search{ Q_Vector( GetDataX(), GetDataY(), 0.0f ), r, unit->GetPlayer(), nullptr, FLT_MAX };
	const float	  rect[4] = { search.centre.x - r, search.centre.y - r, search.centre.x + r, search.centre.y + r };
	g_OrderUnits->ForEachUnitInRect( rect, ConsiderBombardTarget, &search );
	return search.best;
}

/*
================
UnitSuborder::Process_Bombard

One locked volley at a time: at the enemy nearest the centre, else at a random point of the area.
================
*/
void UnitSuborder::Process_Bombard() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	if ( g_OrderUnits->GetCurrentAnimation( owner ) == ANIMATION_FIRE && !g_OrderUnits->IsAnimationFinished( owner ) &&
		 !g_OrderUnits->IsAnimationLoopFinished( owner ) ) {
		if ( state->chainActive ) {
			TurnToward( owner, state->chainPosition );
		}
		return;
	}
	if ( state->IsAnimationLockHeld( -1 ) ) {
		return;
	}
	const float	   x = GetDataX();
	const float	   y = GetDataY();
	const Q_Vector centre( x, y, g_OrderUnits->GetGroundHeight( x, y ) );
	const float	   r = BombardRadius( *this );
	const float	   dx = owner->position.x - centre.x;
	const float	   dy = owner->position.y - centre.y;
	// The ranged restriction must span only the weapon choice. It is lifted before the -1 test so
	// that the early return cannot leave it set.
	owner->ForceRanged();
	const int32_t weapon = owner->SelectWeaponByDistance( std::sqrt( dx * dx + dy * dy ) );
	owner->ClearForceRanged();
	if ( weapon == -1 ) {
		state->FinishSuborder( this );
		Stand( state );
		return;
	}
	if ( Unit *target = FindBombardTarget() ) {
		owner->RestartActionTimer();
		state->ClearChain();
		state->BuildChain( target, weapon );
	} else {
		// Distance is drawn before angle, and swapping the two would change the point obtained
		// from the same stream state. An even distance crowds shots toward the centre: about half
		// fall within r/2, a quarter of the area.
		Q_Random	&random = g_GameRandomStreams[BOMBARD_RANDOM_STREAM];
		const float	 distance = random.GetFloatInRange( 0.0f, r );
		const float	 angle = random.GetFloatInRange( 0.0f, FULL_TURN );
		Q_Quaternion turn;
		turn.SetAxisAngle( 0.0f, 0.0f, 1.0f, angle );
		Q_Vector offset( 0.0f, distance, 0.0f );
		turn.RotateVector( offset );
		const float width = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldWidth() : 0.0f;
		const float depth = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldHeight() : 0.0f;
		Q_Vector	point( centre.x + offset.x, centre.y + offset.y, 0.0f );
		// The inner maximum keeps the upper bound from going below the lower one, which std::clamp
		// requires. Without terrain both bounds are 0 and the point becomes the origin corner.
		point.x = std::clamp( point.x, 0.0f, std::max( width - EDGE_MARGIN, 0.0f ) );
		point.y = std::clamp( point.y, 0.0f, std::max( depth - EDGE_MARGIN, 0.0f ) );
		point.z = g_OrderUnits->GetGroundHeight( point.x, point.y );
		TurnToward( owner, point );
		owner->RestartActionTimer();
		state->SetChainOrigin( point );
	}
	state->RequestAnimation( ANIMATION_FIRE, false );
	state->SetAnimationLock( true, -1 );
}
