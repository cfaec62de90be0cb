// The spider in a tree (10), descending (11), the egg sac (12), the web (13) and the scripted animations
// played once (14) or looped (15).

#include "app/GameClock.h"
#include "orders/OrderUnitInterface.h"
#include "orders/StateSupport.h"
#include "orders/StateUnitInterface.h"
#include "orders/UnitState.h"

namespace {

// Enters and runs the unit states 10 to 15. The UnitState entries reset the state clock and write
// the state, with a substate or an animation id where one is needed; the StateSupport handlers
// read these fields back and compare them with what the unit is playing. The handlers are built to
// be called again and again, and a unit leaves a state when one of them writes a new state or
// substate. A triggered spider passes from 10 to 11 and then to the normal state, while an egg sac
// moves through the substates of 12.
constexpr int32_t  ANIMATION_STAND = 35;
constexpr int32_t  ANIMATION_SPIDER = 90;
constexpr int32_t  ANIMATION_EGG_SAC = 91;
constexpr int32_t  ANIMATION_EGG_SAC_DEATH = 93;
constexpr int32_t  ANIMATION_WEB = 94;
constexpr int32_t  MAX_GAME_ANIMATION = 99;
constexpr uint32_t GESTATION_MS = 15000;
constexpr uint32_t FADE_IN_MS = 2000;
constexpr float	   DORMANT_SCALE = 0.4f;

// Issues the play call only when another animation is current, so a handler can call this on every
// pass without starting the animation anew.
void KeepPlaying( UnitState &s, int32_t animation ) {
	if ( !StateSupport::IsPlaying( s, animation ) ) {
		StateSupport::PlayAnimation( s, animation );
	}
}

// Carries the query through the visitor's untyped user pointer. It lives on the stack of
// HandleSpiderInTree, so it is valid only during the ForEachUnitInRect call.
struct AmbushSearch {
	Unit	*spider;
	int32_t	 player;
	Q_Vector position;
	float	 radiusSquared;
	bool	 triggered;
};

void VisitAmbushCandidate( Unit *candidate, void *user ) {
	AmbushSearch *search = static_cast<AmbushSearch *>( user );
	// The visitor cannot stop the walk, so after the first hit the remaining candidates return
	// here at once.
	if ( search->triggered || candidate == search->spider ) {
		return;
	}
	const UnitState *other = GetUnitState( candidate );
	if ( other == nullptr || other->unit != candidate || other->IsDead() || other->IsIncapacitated() ) {
		return;
	}
	if ( g_StateUnits->IsReleased( candidate ) || !g_OrderUnits->AreEnemies( g_OrderUnits->GetPlayer( candidate ), search->player ) ) {
		return;
	}
	Q_Vector p;
	g_OrderUnits->GetPosition( candidate, p );
	const float dx = p.x - search->position.x;
	const float dy = p.y - search->position.y;
	// The searched rectangle is a square, so its corners are trimmed to a circle here, with height
	// ignored. With radius 10, a unit offset by (8, 8) is inside the square, but 128 > 100 and it
	// does not trigger.
	if ( dx * dx + dy * dy <= search->radiusSquared ) {
		search->triggered = true;
	}
}

bool IsGameAnimation( int32_t animation ) {
	return animation >= 0 && animation <= MAX_GAME_ANIMATION;
}

} // namespace

// ---- entries ----

void UnitState::SetSpiderInTree( bool waiting ) {
	ResetStateTime();
	state = 10;
	// Only substate 0 looks for enemies; in substate 1 the handler holds the pose and returns
	// before the search.
	substate = waiting ? 0 : 1;
}

void UnitState::SetSpiderDescending() {
	ResetStateTime();
	state = 11;
}

void UnitState::SetInEggSac() {
	ResetStateTime();
	state = 12;
	substate = 0;
}

void UnitState::SetGestating() {
	ResetStateTime();
	state = 12;
	substate = 1;
}

void UnitState::SetCaughtInWeb() {
	ResetStateTime();
	state = 13;
}

/*
================
UnitState::PlayAnimationOnce

An id outside the game's range would never play, holding the unit in state 14 for good: refused.
================
*/
bool UnitState::PlayAnimationOnce( int32_t animation, int32_t variant ) {
	if ( !IsGameAnimation( animation ) ) {
		return false;
	}
	ResetStateTime();
	animationId = animation;
	animationParam = variant;
	state = 14;
	g_OrderUnits->PlayAnimation( unit, animation, variant, false );
	return true;
}

// Differs from PlayAnimationOnce only in the state number: the start call is the same, and it is
// HandleAnimationLooped, which has no finish test, that keeps the unit in the state.
bool UnitState::PlayAnimationLooped( int32_t animation, int32_t variant ) {
	if ( !IsGameAnimation( animation ) ) {
		return false;
	}
	ResetStateTime();
	animationId = animation;
	animationParam = variant;
	state = 15;
	g_OrderUnits->PlayAnimation( unit, animation, variant, false );
	return true;
}

// ---- handlers ----

/*
================
StateSupport::HandleSpiderInTree

Held at the first frame of animation 90; a waiting spider drops on the first living enemy within the
ambush radius.
================
*/
void StateSupport::HandleSpiderInTree( UnitState &s ) {
	StateUnitInterface *su = g_StateUnits;
	KeepPlaying( s, ANIMATION_SPIDER );
	// Must follow KeepPlaying, so that the progress and the pause apply to animation 90 and not to
	// the one before it.
	su->SetAnimationProgress( s.unit, 0.0f );
	su->PauseAnimation( s.unit, true );
	if ( s.substate != 0 ) {
		return;
	}
	const float	 radius = su->GetAmbushRadius();
	AmbushSearch search;
	search.spider = s.unit;
	search.player = g_OrderUnits->GetPlayer( s.unit );
	g_OrderUnits->GetPosition( s.unit, search.position );
	search.radiusSquared = radius * radius;
	search.triggered = false;
	const float rect[4] = { search.position.x - radius, search.position.y - radius, search.position.x + radius, search.position.y + radius };
	g_OrderUnits->ForEachUnitInRect( rect, VisitAmbushCandidate, &search );
	if ( search.triggered ) {
		// The animation was held at progress 0, so it is restarted at the current game time; the
		// descending handler then finds 90 playing and only waits for its end.
		su->RestartAnimationAt( s.unit, g_GameClock.GetGameTime() );
		s.SetSpiderDescending();
	}
}

void StateSupport::HandleSpiderDescending( UnitState &s ) {
	if ( IsPlaying( s, ANIMATION_SPIDER ) ) {
		if ( IsAnimationDone( s ) ) {
			PlayAnimation( s, ANIMATION_STAND );
			s.SetNormal();
			s.SetAnimationLock( false, -1 );
		}
		return;
	}
	PlayAnimation( s, ANIMATION_SPIDER );
}

/*
================
StateSupport::HandleEggSac

Dormant at scale 0.4, growing to 1.0 over 15000 ms, then fading in over 2000 ms; killed while gestating it
plays animation 93 and becomes a corpse.
================
*/
void StateSupport::HandleEggSac( UnitState &s ) {
	StateUnitInterface *su = g_StateUnits;
	Unit			   *unit = s.unit;
	const uint32_t		t = TimeInState( s );
	switch ( s.substate ) {
		case 0:
			su->SetTintAlpha( unit, 0.0f );
			KeepPlaying( s, ANIMATION_EGG_SAC );
			su->SetScale( unit, DORMANT_SCALE );
			return;
		case 1:
			su->SetTintAlpha( unit, 0.0f );
			if ( t <= GESTATION_MS ) {
				KeepPlaying( s, ANIMATION_EGG_SAC );
				// At t = 7500 the scale is 0.4 + 0.6 * 0.5 = 0.7, and at 15000 it reaches 1.0, so
				// the fixed 1.0 set below causes no jump.
				su->SetScale( unit, 0.4f + 0.6f * static_cast<float>( t ) / 15000.0f );
				return;
			}
			// The fade counts from its own zero; with the old clock t would already exceed 2000
			// and the alpha would go straight to 1.0.
			s.ResetStateTime();
			s.substate = 2;
			su->SetScale( unit, 1.0f );
			return;
		case 2:
			KeepPlaying( s, ANIMATION_EGG_SAC );
			su->SetTintAlpha( unit, t < FADE_IN_MS ? static_cast<float>( t ) / 2000.0f : 1.0f );
			return;
		// Runs for a single pass, because it ends by moving to substate 4, which only waits for
		// the death animation before the corpse.
		case 3:
			g_OrderUnits->RemoveFromTypeList( unit );
			su->Kill( unit );
			g_OrderUnits->ReleaseDestinationMark( unit );
			g_OrderUnits->ReleaseAttackSpotMark( unit );
			g_OrderUnits->ReleaseBuildingSpotMark( unit );
			PlayAnimation( s, ANIMATION_EGG_SAC_DEATH );
			s.substate = 4;
			return;
		case 4:
			KeepPlaying( s, ANIMATION_EGG_SAC_DEATH );
			if ( IsAnimationDone( s ) ) {
				GoToCorpse( s );
			}
			return;
		default:
			return;
	}
}

void StateSupport::HandleCaughtInWeb( UnitState &s ) {
	KeepPlaying( s, ANIMATION_WEB );
}

/*
================
StateSupport::HandleAnimationOnce

When the animation is over the gameplay effects hear of it; a unit holding its pose stays (or, when
passive, goes passive), the others stand and return to state 0.
================
*/
void StateSupport::HandleAnimationOnce( UnitState &s ) {
	const bool playing = IsPlaying( s, s.animationId );
	// The end counts only while the stored animation is the current one; if another has taken its
	// place, the stored one is started again.
	if ( !playing || !IsAnimationDone( s ) ) {
		if ( !playing ) {
			g_OrderUnits->PlayAnimation( s.unit, s.animationId, s.animationParam, false );
		}
		return;
	}
	if ( g_StateServices.notifyAnimationFinished != nullptr ) {
		g_StateServices.notifyAnimationFinished( s.animationId );
	}
	if ( !g_StateUnits->IsHoldingPose( s.unit ) ) {
		PlayAnimation( s, ANIMATION_STAND );
		s.SetNormal();
	} else if ( g_StateUnits->IsPassive( s.unit ) ) {
		s.SetNormal();
		s.SetPassive();
	}
	s.SetAnimationLock( false, -1 );
}

void StateSupport::HandleAnimationLooped( UnitState &s ) {
	if ( !IsPlaying( s, s.animationId ) ) {
		g_OrderUnits->PlayAnimation( s.unit, s.animationId, s.animationParam, false );
	}
}
