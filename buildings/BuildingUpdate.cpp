/*
 * Advances a building by one simulation step and keeps its model's animation in line with its
 * construction, work and damage state. requestedWorkState holds what was asked for and workState
 * what has taken effect; Update repeats the request until the two agree. The animation choices end
 * in PlayAnimation, which records the current animation and whether it loops, and ApplyWorkState
 * reads that to decide if it must wait. UpdateVisuals stands apart from the step and handles
 * highlight, fades and night attachments.
 */
#include "app/GameClock.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/VisualBuildingManager.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

static constexpr float STAGE_LATE_FRACTION = 0.66f;
static constexpr float STAGE_MIDDLE_FRACTION = 0.33f;

/*
================
Building::WorkStateAnimation

Damage state 3, 2 and 1 columns; damage state 0 plays none.
================
*/
int32_t Building::WorkStateAnimation( int32_t work, int32_t damage ) {
	static const int32_t table[7][3] = {
		{ 0, 1, 2 },
		{ 6, 8, 7 },
		{ 20, 21, 22 },
		{ 23, 24, 25 },
		{ 3, 5, 4 },
		{ 11, 12, 13 },
		{ 14, 15, 16 },
	};
	if ( work < 0 || work > 6 || damage < 1 || damage > 3 ) {
		return -1;
	}
	// The columns run from damage state 3 down to 1: work state 1 at damage state 2 reads column 1
	// and gives 8.
	return table[work][3 - damage];
}

/*
================
Building::Update

The step update, in its fixed order.
================
*/
void Building::Update( uint32_t now ) {
	// Repeats the last request, so one held back by a running animation is tried again, and a
	// start or stop transition moves on to the state it leads to.
	SetWorkState( requestedWorkState, false );
	UpdateAnimationPlayback();
	UpdateConstructionProgress( now );
	ForgetFinishedSound();
	UpdateFire();
	UpdateWorkersInside( now );
	PruneAttackers();
	if ( IsDead() ) {
		ClearSelectionState();
	}
	// the selected building's flag waves while its gather points show
	if ( gatherPointCount > 0 && isSelected && gatherFlagModel != nullptr && g_BuildingServices.animateGatherFlag != nullptr ) {
		g_BuildingServices.animateGatherFlag( gatherFlagModel, now );
	}
	if ( !IsReleased() && queue.Update( now, owner ) ) {
		// The time is set before the completion handler runs, so the handler already finds the new
		// value.
		lastProductionTime = now;
		OnProductionComplete( queue.GetFinishedItem() );
	}
	// Comes after the steps that may choose another animation.
	Animate( now );
}

/*
================
Building::UpdateAnimationPlayback

A placed building that is not under construction always shows the animation of its state.
================
*/
void Building::UpdateAnimationPlayback() {
	// PlayAnimation leaves -1 in place when the model lacks the animation, so the attempt repeats
	// on each step.
	if ( state != STATE_UNDER_CONSTRUCTION && state != STATE_NOT_PLACED && currentAnimation == -1 ) {
		UpdateStateAnimation();
	}
}

/*
================
Building::UpdateConstructionProgress

A lone builder raises the hit points from the start value to the maximum in the type's build time;
each further builder takes the speed-up share off what remains.
================
*/
void Building::UpdateConstructionProgress( uint32_t now ) {
	// 0 means not timed yet: the first call measures an elapsed time of 0 instead of the whole
	// game so far.
	if ( lastProgressTime == 0 ) {
		lastProgressTime = now;
	}
	const uint32_t elapsed = GameClock::TimeDifference( lastProgressTime, now );
	// Moves on even when nobody builds, so that idle time is not credited once a builder returns.
	lastProgressTime = now;
	if ( state != STATE_UNDER_CONSTRUCTION || builders.GetCount() == 0 || typeRecord == nullptr ) {
		return;
	}
	float time = static_cast<float>( BuildingTypeValue::BuildTime( *typeRecord ) );
	// With a build time of 100, a share of 0.2 and three builders, the time falls to 80 and then
	// to 64.
	for ( uint32_t n = 1; n < builders.GetCount(); n++ ) {
		time -= time * g_BuildingRules.builderSpeedUp;
	}
	float gain;
	if ( g_BuildingServices.isInstantBuild != nullptr && g_BuildingServices.isInstantBuild() ) {
		gain = GetMaxHealth();
	} else {
		// With 50 elapsed of 1000, a start value of 100 and a maximum of 1000, the step gains 0.05
		// * 900 = 45. A build time of 0 or less must not reach the division and grants the full
		// maximum, as instant build does.
		gain = time > 0.0f ? static_cast<float>( elapsed ) / time * ( GetMaxHealth() - startHitPoints ) : GetMaxHealth();
	}
	if ( gain > 0.0f ) {
		AddHitPoints( gain, false );
	}
}

/*
================
Building::CheckConstructionComplete
================
*/
void Building::CheckConstructionComplete() {
	// Also keeps the completion steps to one run per construction, so the population capacity is
	// not added again.
	if ( state != STATE_UNDER_CONSTRUCTION ) {
		return;
	}
	if ( hitPoints >= GetMaxHealth() ) {
		SetWorkState( WORK_IDLE, false );
		SetState( STATE_COMPLETE );
		Player *p = g_PlayerManager.GetPlayer( owner );
		if ( p != nullptr && typeRecord != nullptr ) {
			const int32_t capacity = BuildingTypeValue::PopulationCapacity( *typeRecord );
			p->AddPopulationCapacity( capacity > 0 ? static_cast<uint32_t>( capacity ) : 0u );
		}
		g_BuildingManager.LinkTypeList( this, true );
		if ( owner == g_PlayerManager.GetLocalPlayerSlot() && g_BuildingServices.playNotice != nullptr ) {
			const SideRecord *side = SideRow( GetSide() );
			if ( side != nullptr && SideNoticeValue::ConstructionComplete( *side ) != -1 ) {
				g_BuildingServices.playNotice( SideNoticeValue::ConstructionComplete( *side ) );
			}
		}
		if ( owner >= 0 && owner < Player::NUM_SLOTS ) {
			g_FogOfWar.MarkBuildingSightDirty( owner );
		}
		// Must follow the change to STATE_COMPLETE; before it, this would choose a construction
		// animation.
		UpdateStateAnimation();
		return;
	}
	ShowConstructionStage( true );
}

/*
================
Building::HasStageAnimations
================
*/
bool Building::HasStageAnimations() const {
	// All three stages are needed; a model with only some of them is shown by animation progress
	// instead.
	return model != nullptr && model->HasAnimation( ANIM_STAGE_EARLY ) && model->HasAnimation( ANIM_STAGE_MIDDLE ) &&
		   model->HasAnimation( ANIM_STAGE_LATE );
}

/*
================
Building::ShowConstructionStage

The stage of the health fraction, or the progress in fifths without stage animations.
================
*/
void Building::ShowConstructionStage( bool rebuildOnChange ) {
	const float fraction = GetHealthFraction();
	if ( HasStageAnimations() ) {
		const int32_t stage = fraction >= STAGE_LATE_FRACTION	? ANIM_STAGE_LATE :
							  fraction >= STAGE_MIDDLE_FRACTION ? ANIM_STAGE_MIDDLE :
																  ANIM_STAGE_EARLY;
		// Read first, because PlayAnimation overwrites currentAnimation. The shape is rebuilt only
		// when the stage differs.
		const int32_t was = currentAnimation;
		PlayAnimation( stage, -1 );
		if ( rebuildOnChange && stage != was ) {
			RebuildShape();
		}
		return;
	}
	// Rounds down to a fifth and stops at 0.8: a fraction of 0.73 shows 0.6, and even full health
	// shows 0.8. The exact comparison below works because these same constants are what gets
	// stored.
	const float progress = fraction >= 0.8f ? 0.8f : fraction >= 0.6f ? 0.6f :
												 fraction >= 0.4f	  ? 0.4f :
												 fraction >= 0.2f	  ? 0.2f :
																		0.0f;
	if ( progress != animationProgress ) {
		SetAnimationProgress( progress );
		if ( rebuildOnChange ) {
			RebuildShape();
		}
	}
}

// The model changed shape: fire emitters and work slots again, occupants kept.
void Building::RebuildShape() {
	CreateFireEmitters();
	LayoutWorkSlots( false );
}

/*
================
Building::SetWorkState

Puts the transition first unless immediate; the step asks again until the model accepts.
================
*/
void Building::SetWorkState( int32_t s, bool immediate ) {
	// Both must match: a request that is recorded but not yet in effect still has to go on.
	if ( s == requestedWorkState && s == workState ) {
		return;
	}
	requestedWorkState = s;
	int32_t target = s;
	if ( !immediate ) {
		const int32_t w = workState;
		// From idle, a training request first aims at WORK_START_TRAINING; a later call finds that
		// state in effect and aims at WORK_TRAINING. Going from training to research enters
		// WORK_START_RESEARCH directly, without the stop transition.
		if ( s == WORK_TRAINING && w != WORK_START_TRAINING && w != WORK_TRAINING ) {
			target = WORK_START_TRAINING;
		} else if ( s == WORK_RESEARCHING && w != WORK_START_RESEARCH && w != WORK_RESEARCHING ) {
			target = WORK_START_RESEARCH;
		} else if ( s == WORK_IDLE && ( w == WORK_START_TRAINING || w == WORK_TRAINING ) ) {
			target = WORK_STOP_TRAINING;
		} else if ( s == WORK_IDLE && ( w == WORK_START_RESEARCH || w == WORK_RESEARCHING ) ) {
			target = WORK_STOP_RESEARCH;
		}
	}
	ApplyWorkState( target );
}

/*
================
Building::ApplyWorkState
================
*/
void Building::ApplyWorkState( int32_t s ) {
	if ( s == workState ) {
		return;
	}
	// A looping animation may be cut at any time, but a one-shot must finish. Until then workState
	// stays as it is, and this holds for immediate requests too.
	if ( model != nullptr && !currentAnimationLoops && !model->IsAnimationFinished( g_GameClock.GetGameTime() ) ) {
		return;
	}
	const bool transition = s == WORK_START_RESEARCH || s == WORK_STOP_RESEARCH || s == WORK_START_TRAINING || s == WORK_STOP_TRAINING;
	if ( transition ) {
		const int32_t animation = WorkStateAnimation( s, damageState );
		// A transition the model cannot show is skipped in favour of the requested state. Damage
		// state 0 has no animations, so it always takes this path.
		if ( model == nullptr || animation == -1 || !model->HasAnimation( animation ) ) {
			s = requestedWorkState;
			if ( s == workState ) {
				return;
			}
		}
	}
	workState = s;
	UpdateStateAnimation();
	SetAnimationProgress( 0.0f );
}

/*
================
Building::UpdateStateAnimation
================
*/
void Building::UpdateStateAnimation() {
	if ( state == STATE_UNDER_CONSTRUCTION ) {
		if ( HasStageAnimations() ) {
			ShowConstructionStage( true );
		} else {
			PlayAnimation( ANIM_CONSTRUCTION, -1 );
		}
	} else if ( state == STATE_DESTROYED ) {
		// States other than the three handled here leave the current animation as it is.
		PlayAnimation( ANIM_DESTROYED, -1 );
	} else if ( state == STATE_COMPLETE ) {
		const int32_t animation = WorkStateAnimation( workState, damageState );
		if ( animation != -1 ) {
			PlayAnimation( animation, -1 );
		}
	}
}

/*
================
Building::UpdateUpgradeAnimation
================
*/
void Building::UpdateUpgradeAnimation() {
	if ( model == nullptr || !model->HasAnimation( ANIM_STAGE_EARLY ) || !model->HasAnimation( ANIM_STAGE_MIDDLE ) ) {
		return;
	}
	const float	  x = queue.GetProgress();
	// Progress 0.49 shows the early stage, 0.5 the middle one, and exactly 1 animation 0, the
	// first entry of WorkStateAnimation's table. The late stage is not used.
	const int32_t animation = x == 1.0f ? 0 : x >= 0.5f ? ANIM_STAGE_MIDDLE :
														  ANIM_STAGE_EARLY;
	const int32_t was = currentAnimation;
	PlayAnimation( animation, -1 );
	if ( animation != was ) {
		RebuildShape();
	}
}

/*
================
Building::PlayAnimation

Transitions and stages play once; the rest loop.
================
*/
void Building::PlayAnimation( int32_t id, int32_t variant ) {
	if ( model == nullptr || !model->HasAnimation( id ) ) {
		return;
	}
	// Without a given variant, an animation already current is not restarted, so callers may ask
	// on every step. A given variant does start again.
	if ( variant == -1 && id == currentAnimation ) {
		return;
	}
	// Ids 11 to 25 include four rows of WorkStateAnimation's table. The flag must be right for new
	// ids: ApplyWorkState waits for an animation marked as played once and cuts one marked as
	// looping.
	const bool	   once = ( id >= 11 && id <= 25 ) || id == ANIM_DESTROYED;
	const uint32_t now = g_GameClock.GetGameTime();
	const bool	   played = variant == -1 ? model->PlayAnimation( id, now, !once ) : model->PlayAnimationVariant( id, variant, now );
	if ( played ) {
		currentAnimation = id;
		currentAnimationLoops = !once;
		animationProgress = 0.0f;
	}
}

/*
================
Building::SetAnimationProgress
================
*/
void Building::SetAnimationProgress( float p ) {
	p = p < 0.0f ? 0.0f : ( p > 1.0f ? 1.0f : p );
	animationProgress = p;
	if ( model != nullptr ) {
		model->SetAnimationProgress( p );
		// Poses the model at once rather than at the next Animate of the step.
		model->Animate( g_GameClock.GetGameTime() );
	}
}

/*
================
Building::UpdateVisuals

Presentation only: nothing the simulation reads changes here.
================
*/
void Building::UpdateVisuals( uint32_t frameTime, float fadeStep ) {
	if ( isSelected || isHovered ) {
		highlight += fadeStep;
	} else if ( highlight != 0.0f ) {
		highlight -= fadeStep;
	}
	// Catches the overshoot of a step: 0.05 less a step of 0.1 ends at 0, not below.
	highlight = highlight < 0.0f ? 0.0f : ( highlight > 1.0f ? 1.0f : highlight );
	UpdateGarrisonedUnitsVisual( frameTime );
	FadeWorkersInside( frameTime );
	if ( g_BuildingServices.isDay != nullptr ) {
		const bool day = g_BuildingServices.isDay();
		// The two flags are equal just when the attachments are out of date, on by day or off by
		// night, so the service is called on a change and not on every frame.
		if ( nightAttachmentsOn == day && g_BuildingServices.setNightAttachments != nullptr ) {
			g_BuildingServices.setNightAttachments( this, !day );
		}
		nightAttachmentsOn = !day;
	}
	if ( owner == g_PlayerManager.GetLocalPlayerSlot() ) {
		SetImageTransform();
	}
}
