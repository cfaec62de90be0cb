// Summoning (state 2), dying (state 3), stuns (states 5 and 16) and the one-off animation (state 6).

#include "app/GameClock.h"
#include "orders/OrderUnitInterface.h"
#include "orders/StateSupport.h"
#include "orders/StateUnitInterface.h"
#include "orders/UnitState.h"

// Must be set before a state entry or handler runs, since they call straight through it. The
// entries of g_StateServices are optional and are tested for null before use.
StateUnitInterface *g_StateUnits = nullptr;
StateServices		g_StateServices;

namespace {

constexpr int32_t  ANIMATION_STUNNED = 25;
constexpr int32_t  ANIMATION_DEATH = 26;
constexpr int32_t  ANIMATION_DEATH_EFFECT = 27;
constexpr int32_t  ANIMATION_CORPSE_STRUCK = 28;
constexpr int32_t  ANIMATION_STAND = 35;
constexpr int32_t  ANIMATION_SUMMONING = 90;
constexpr int32_t  ANIMATION_ONE_OFF = 99;
constexpr int32_t  EFFECT_ONE_OFF = 62;
// Longest stay in dying substate 0 before HandleDying moves the unit on to substate 2.
constexpr uint32_t WOUNDED_MS = 5000;
// Time spent in substate 5 before the unit is deleted; at exactly 1500 ms it still waits.
constexpr uint32_t REMOVAL_MS = 1500;
constexpr uint32_t ANCHOR_BONE_FLAG = 0x20000000u;
// Share of the death animation used for settling when its event 1 yields no finite value.
constexpr float	   DEFAULT_SETTLE_FRACTION = 0.5f;

void LeaveMoveGroup( Unit *unit ) {
	if ( g_OrderUnits->IsInMoveGroup( unit ) ) {
		g_OrderUnits->LeaveMoveGroup( unit );
	}
}

void PlayEffectAt( int32_t effect, Unit *unit ) {
	if ( g_StateServices.playEffectAt != nullptr ) {
		Q_Vector p;
		g_OrderUnits->GetPosition( unit, p );
		g_StateServices.playEffectAt( effect, p );
	}
}

/*
================
SettleCorpse

The body slides to the ground under the spot where the death animation ends and tilts onto its slope
over the first part of the animation.
================
*/
void SettleCorpse( UnitState &s ) {
	StateUnitInterface *su = g_StateUnits;
	Unit			   *unit = s.unit;
	// Displacement and rotation blend left from before the death are dropped first, as new ones
	// are started below.
	su->ClearDisplacement( unit );
	su->ClearRotationBlend( unit );

	const uint32_t d = StateSupport::ToWholeMs( su->GetAnimationLength( unit ) * 1000.0f );
	float		   f = DEFAULT_SETTLE_FRACTION;
	// The fraction is put back to the default on failure or a non-finite value, because it is
	// multiplied and turned into an integer below. A 2 second animation with the default gives d =
	// 2000 and t = 1000 ms.
	if ( !su->GetAnimationEventValue( unit, 1, f ) || !std::isfinite( f ) ) {
		f = DEFAULT_SETTLE_FRACTION;
	}
	const uint32_t t = StateSupport::ToWholeMs( static_cast<float>( d ) * f );

	Q_Vector position;
	g_OrderUnits->GetPosition( unit, position );
	Q_Quaternion orientation;
	su->GetOrientation( unit, orientation );
	Q_Vector root;
	su->GetAnimationRootDisplacement( unit, root );
	// The root displacement is in the unit's own frame, so it is turned by the orientation before
	// it is added to the world position.
	orientation.RotateVector( root );
	float width = 0.0f;
	float depth = 0.0f;
	su->GetMapSize( width, depth );
	float x = position.x + root.x;
	float y = position.y + root.y;
	// Keeps the end point inside the map, from 0 to 0.01 short of the far edge. The lower bound is
	// applied last, so a map size of zero still gives 0 and not a negative coordinate.
	x = x < width - 0.01f ? x : width - 0.01f;
	y = y < depth - 0.01f ? y : depth - 0.01f;
	x = x > 0.0f ? x : 0.0f;
	y = y > 0.0f ? y : 0.0f;

	float	 ground = 0.0f;
	Q_Vector normal( 0.0f, 0.0f, 1.0f );
	// Collision objects are asked first, then a standing surface, and the terrain is the fallback
	// that needs no success test.
	if ( !( g_StateServices.probeCollisionObjects != nullptr && g_StateServices.probeCollisionObjects( x, y, ground, normal ) ) &&
		 !su->GetStandingSurface( unit, x, y, ground, normal ) ) {
		ground = su->GetTerrainHeightAndNormal( x, y, normal );
	}
	// Only the height difference goes in here: a unit at z 12 over ground at 10 gets -2. The
	// sideways travel is not added, as x and y served only to find the ground.
	Q_Vector displacement( 0.0f, 0.0f, ground - position.z, 1.0f );

	// The lying frame: third axis the ground normal, second N x the first orientation axis.
	Q_Vector ax;
	Q_Vector ay;
	Q_Vector az;
	orientation.GetAxes( ax, ay, az );
	// On flat ground, n = (0,0,1) with a first axis of (1,0,0) gives second = (0,1,0) and first =
	// (1,0,0). That is the unchanged frame, so the angle is zero and no rotation blend starts.
	Q_Vector n( normal.x, normal.y, normal.z );
	n.FastNormalize();
	Q_Vector second = n.Cross( ax );
	second.FastNormalize();
	Q_Vector first = second.Cross( n );
	first.FastNormalize();
	Q_Quaternion lying;
	lying.SetFromAxes( first, second, n );
	// For a unit quaternion the conjugate is the inverse, so lying combined with it is the turn
	// from the present orientation to the lying one.
	const Q_Quaternion inverse( orientation.w, -orientation.x, -orientation.y, -orientation.z );
	Q_Quaternion	   tilt = lying;
	tilt.Multiply( inverse );
	Q_Vector axis;
	float	 angle = 0.0f;
	tilt.GetAxisAngle( axis, angle );

	Q_Vector offset;
	// The displacement takes on the change the tilt makes to the bone's offset: (0,0,1) turned to
	// (0.6,0,0.8) adds (0.6,0,-0.2). A unit without such a bone skips this.
	if ( su->GetFlaggedBoneOffset( unit, ANCHOR_BONE_FLAG, offset ) ) {
		orientation.RotateVector( offset );
		Q_Vector turned = offset;
		tilt.RotateVector( turned );
		displacement.x += turned.x - offset.x;
		displacement.y += turned.y - offset.y;
		displacement.z += turned.z - offset.z;
	}
	const uint32_t now = g_GameClock.GetGameTime();
	// Both blends get the same start time and duration, so slide and tilt end together.
	su->StartDisplacement( unit, displacement, now, t );
	if ( angle != 0.0f && !( axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f ) ) {
		su->StartRotationBlend( unit, axis, angle, now, t );
	}
}

} // namespace

// ---- shared helpers ----

void StateSupport::PlayAnimation( UnitState &s, int32_t animation ) {
	g_OrderUnits->PlayAnimation( s.unit, animation, -1, false );
}

bool StateSupport::IsPlaying( UnitState &s, int32_t animation ) {
	// The requested number is mapped for this unit before the comparison, so callers pass the
	// unmapped animation. The handlers also call this right after PlayAnimation to learn whether
	// the animation really started.
	return g_OrderUnits->GetCurrentAnimation( s.unit ) == g_StateUnits->MapAnimation( s.unit, animation );
}

bool StateSupport::IsAnimationDone( UnitState &s ) {
	return g_OrderUnits->IsAnimationFinished( s.unit ) || g_OrderUnits->IsAnimationLoopFinished( s.unit );
}

uint32_t StateSupport::TimeInState( const UnitState &s ) {
	// Measured from stateStartTime, which is why the timed transitions call ResetStateTime before
	// they change the substate.
	return GameClock::TimeDifference( s.stateStartTime, g_GameClock.GetGameTime() );
}

void StateSupport::GoToCorpse( UnitState &s ) {
	// The corpse time starts afresh here, also for a corpse that was struck and comes back from
	// substate 4.
	s.ResetStateTime();
	s.state = 3;
	s.substate = 3;
	g_StateUnits->UpdateMeshPose( s.unit );
	const int32_t player = g_OrderUnits->GetPlayer( s.unit );
	// A negative player has no sight to refresh.
	if ( player >= 0 ) {
		g_StateUnits->MarkUnitSightDirty( player );
	}
}

// ---- entries ----

void UnitState::SetSummoning() {
	ResetStateTime();
	state = 2;
	g_StateUnits->MarkSummonTime( unit );
	// If the animation does not start, HandleSummoning finds it not playing and returns the unit
	// to normal.
	StateSupport::PlayAnimation( *this, ANIMATION_SUMMONING );
}

/*
================
UnitState::Die

A gestating egg sac only moves to its dying substate, its state time kept.
================
*/
void UnitState::Die() {
	StateUnitInterface *su = g_StateUnits;
	// Group and attacker links are cut before the egg sac test, so they go in both cases.
	LeaveMoveGroup( unit );
	su->ClearMeleeAttackers( unit );
	su->ClearRangedAttackers( unit );
	if ( state == 12 && substate == 1 ) {
		substate = 3;
		return;
	}
	ResetStateTime();
	state = 3;
	substate = 2;
	su->SetAirborne( unit, false );
	// Kill is called here only while health is left; a unit that died by losing its health skips
	// it.
	if ( su->GetHealth( unit ) > 0.0f ) {
		su->Kill( unit );
	}
	su->OnDeath( unit );
	g_OrderUnits->ReleaseDestinationMark( unit );
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	g_OrderUnits->ReleaseBuildingSpotMark( unit );
}

void UnitState::DieWithEffect() {
	StateUnitInterface *su = g_StateUnits;
	ResetStateTime();
	state = 3;
	substate = 1;
	// Substate 1 plays its own animation, and HandleDying falls back to substate 2 when the unit
	// lacks it.
	PlayEffectAt( su->GetDeathEffect( unit ), unit );
	LeaveMoveGroup( unit );
	su->ClearMeleeAttackers( unit );
	su->ClearRangedAttackers( unit );
	su->Kill( unit );
	su->OnDeath( unit );
}

void UnitState::StrikeCorpse() {
	ResetStateTime();
	state = 3;
	// HandleDying plays the struck animation and then goes back to lying in substate 3.
	substate = 4;
}

void UnitState::SetRemoving() {
	ResetStateTime();
	state = 3;
	// Joins the dying sequence at the removal wait, passing over the death animation and the
	// corpse time.
	substate = 5;
	g_StateUnits->MarkRemovalTime( unit );
}

// ---- handlers ----

void StateSupport::HandleSummoning( UnitState &s ) {
	if ( !IsPlaying( s, ANIMATION_SUMMONING ) || g_OrderUnits->IsAnimationFinished( s.unit ) ) {
		s.SetNormal();
	}
}

/*
================
StateSupport::HandleDying

Substates 2 (or 1, 4) -> 3 -> 5 -> 6; some transitions run the handler again in the same step.
================
*/
void StateSupport::HandleDying( UnitState &s ) {
	StateUnitInterface *su = g_StateUnits;
	OrderUnitInterface *units = g_OrderUnits;
	Unit			   *unit = s.unit;
	// Repeated on each step of the dying state, whichever entry led here, before the substate is
	// looked at.
	units->DetachFromBuilding( unit );
	su->ClearCombatLinks( unit );
	s.SetAnimationLock( false, -1 );
	LeaveMoveGroup( unit );

	// Inside the switch, continue restarts this loop with the new substate, while return leaves
	// the rest to the next step.
	for ( ;; ) {
		switch ( s.substate ) {
			case 0:
				if ( !IsPlaying( s, ANIMATION_STUNNED ) ) {
					PlayAnimation( s, ANIMATION_STUNNED );
				}
				if ( !IsPlaying( s, ANIMATION_STUNNED ) || TimeInState( s ) > WOUNDED_MS ) {
					s.ResetStateTime();
					s.substate = 2;
				}
				return;
			case 1:
				if ( !IsPlaying( s, ANIMATION_DEATH_EFFECT ) ) {
					PlayAnimation( s, ANIMATION_DEATH_EFFECT );
					if ( !IsPlaying( s, ANIMATION_DEATH_EFFECT ) ) {
						s.ResetStateTime();
						s.substate = 2;
					}
					return;
				}
				if ( units->IsAnimationFinished( unit ) ) {
					GoToCorpse( s );
				}
				return;
			case 2:
				// The first pass starts the animation and does the one-time work of settling the
				// corpse; later passes find it playing and just wait for its end.
				if ( !IsPlaying( s, ANIMATION_DEATH ) ) {
					PlayAnimation( s, ANIMATION_DEATH );
					units->RemoveFromTypeList( unit );
					su->Kill( unit );
					SettleCorpse( s );
					su->SetAirborne( unit, false );
					return;
				}
				if ( !units->IsAnimationFinished( unit ) ) {
					return;
				}
				GoToCorpse( s );
				continue;
			case 3: {
				const int32_t seconds = su->GetCorpseTimeSeconds();
				// Widened to 64 bits so that a large number of seconds cannot overflow when
				// multiplied by 1000.
				const int64_t corpseMs = static_cast<int64_t>( seconds ) * 1000;
				if ( static_cast<int64_t>( TimeInState( s ) ) <= corpseMs ) {
					return;
				}
				s.ResetStateTime();
				s.substate = 5;
				su->MarkRemovalTime( unit );
				continue;
			}
			case 4:
				if ( IsPlaying( s, ANIMATION_CORPSE_STRUCK ) ) {
					if ( !units->IsAnimationFinished( unit ) ) {
						return;
					}
					GoToCorpse( s );
					continue;
				}
				PlayAnimation( s, ANIMATION_CORPSE_STRUCK );
				if ( !IsPlaying( s, ANIMATION_CORPSE_STRUCK ) ) {
					GoToCorpse( s );
				}
				return;
			case 5:
				if ( TimeInState( s ) <= REMOVAL_MS ) {
					return;
				}
				s.ResetStateTime();
				s.substate = 6;
				continue;
			case 6:
				// The unit leaves the game; its state is reset under us.
				su->DeleteUnit( unit );
				return;
			default:
				return;
		}
	}
}

/*
================
StateSupport::HandleStunned

States 5 and 16; a duration of -1 holds the unit until another state entry.
================
*/
void StateSupport::HandleStunned( UnitState &s ) {
	PlayAnimation( s, ANIMATION_STUNNED );
	// The reference is bound before SetNormal changes the state, so the reset to -1 below still
	// reaches the field that was tested.
	int32_t &duration = s.state == 5 ? s.state5Duration : s.state16Duration;
	if ( duration != -1 && static_cast<int64_t>( TimeInState( s ) ) > static_cast<int64_t>( duration ) ) {
		s.SetNormal();
		duration = -1;
	}
}

void StateSupport::HandleOneOff( UnitState &s ) {
	// The effect is tied to the start of the animation, so it is not repeated while the animation
	// plays.
	if ( !IsPlaying( s, ANIMATION_ONE_OFF ) ) {
		PlayAnimation( s, ANIMATION_ONE_OFF );
		PlayEffectAt( EFFECT_ONE_OFF, s.unit );
	}
	if ( g_OrderUnits->IsAnimationFinished( s.unit ) ) {
		s.SetNormal();
		PlayAnimation( s, ANIMATION_STAND );
	}
}

/*
================
UnitState::RegisterSpecialStateHandlers
================
*/
void UnitState::RegisterSpecialStateHandlers() {
	SetStateHandler( 2, StateSupport::HandleSummoning );
	SetStateHandler( 3, StateSupport::HandleDying );
	SetStateHandler( 4, StateSupport::HandleKnockedBack );
	// States 5 and 16 share this handler, which picks the duration field by the state number.
	SetStateHandler( 5, StateSupport::HandleStunned );
	SetStateHandler( 6, StateSupport::HandleOneOff );
	SetStateHandler( 10, StateSupport::HandleSpiderInTree );
	SetStateHandler( 11, StateSupport::HandleSpiderDescending );
	SetStateHandler( 12, StateSupport::HandleEggSac );
	SetStateHandler( 13, StateSupport::HandleCaughtInWeb );
	SetStateHandler( 14, StateSupport::HandleAnimationOnce );
	SetStateHandler( 15, StateSupport::HandleAnimationLooped );
	SetStateHandler( 16, StateSupport::HandleStunned );
}
