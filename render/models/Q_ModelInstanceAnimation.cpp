#include <cstring>

#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_Skeleton.h"
#include "render/models/Q_ModelInstance.h"

/*
===============================================================================

	Model instance animation and events

	Two clocks: the primary one (the skeleton's primary channel, or the
	instance clock without skeleton) moves only in Animate, at step time, on
	every machine; the secondary one (the skeleton's secondary channel, or
	the instance's secondary clock) moves in SetTransform at frame time for
	drawn instances. Each side keeps its own event sets: the step's are
	simulation state and hashed, the frame's never reach the step. A frame
	runs only frame-flagged events whose command may run from a frame; the
	step then skips those presentation commands (the per-event played bit)
	and runs every gameplay command itself.

===============================================================================
*/

/*
================
StartTrack

Playing from where it stands, clock based at `time`, history cleared.
================
*/
static void StartTrack( Q_AnimationClock &clock, bool looping, uint32_t time ) {
	clock.playing = 1;
	clock.paused = 0;
	clock.looping = looping ? 1 : 0;
	clock.stopAt = 0;
	clock.lastTime = time;
	clock.passCount = 0;
	clock.positionStep = 0.0f;
	clock.timeStep = 0.0f;
	clock.passedEnd = 0;
}

static void StopTrack( Q_AnimationClock &clock ) {
	clock.playing = 0;
	clock.paused = 0;
	clock.position = 0.0f;
	clock.keyA = 0;
	clock.keyB = 0;
	clock.keyFactor = 0.0f;
	clock.passCount = 0;
	clock.positionStep = 0.0f;
	clock.timeStep = 0.0f;
	clock.passedEnd = 0;
}

static void ClearBits( std::vector<uint8_t> &bits ) {
	std::fill( bits.begin(), bits.end(), 0 );
}

static float ClampUnit( float value ) {
	return value > 0.0f ? ( value < 1.0f ? value : 1.0f ) : 0.0f; // NaN gives 0
}

/*
================
Q_ModelInstance::ForEachKeyTrack
================
*/
template <class FN>
void Q_ModelInstance::ForEachKeyTrack( FN fn ) {
	auto withKeys = [&fn]( Q_AnimationClock &clock ) {
		if ( clock.keyCount > 0 ) {
			fn( clock );
		}
	};
	for ( Q_AnimationClock &clock : meshTracks ) {
		withKeys( clock );
	}
	for ( std::vector<Q_AnimationClock> *tracks : { &childTracks, &effectTracks, &clothTracks } ) {
		for ( Q_AnimationClock &clock : *tracks ) {
			withKeys( clock );
		}
	}
	withKeys( materialTrack );
	withKeys( textureTrack );
}

/*
================
Q_ModelInstance::IsInWindow

Forward windows run p..c, backward c..p, both ends inclusive. A wrapped window is the tail of the old
loop past p (p itself fired in the previous step) and the head of the new one up to c.
================
*/
bool Q_ModelInstance::IsInWindow( float e, float c, float p, bool forward, bool allowWrap ) {
	if ( forward ) {
		if ( c >= p ) {
			return p <= e && e <= c;
		}
		return allowWrap && ( e > p || e <= c );
	}
	if ( c <= p ) {
		return c <= e && e <= p;
	}
	return allowWrap && ( e < p || e >= c );
}

/*
================
Q_ModelInstance accessors of the clocks
================
*/
const Q_ModelAnimation *Q_ModelInstance::CurrentAnimation() const {
	return model != nullptr ? model->GetAnimation( animationIndex ) : nullptr;
}

const Q_AnimationClock *Q_ModelInstance::PrimaryClock() const {
	return skeleton != nullptr ? &skeleton->GetPrimary().clock : &instanceClock;
}

const Q_AnimationClock *Q_ModelInstance::SecondaryClock() const {
	return skeleton != nullptr ? &skeleton->GetSecondary().clock : &instanceSecondaryClock;
}

int32_t Q_ModelInstance::DrawVariant( const Q_ModelAnimation *animation ) const {
	return Q_Model::ChooseVariant( animation, GetRandom() );
}

/*
================
Q_ModelInstance::TimingDuration

Without skeleton: the vertex animation of the first mesh the variant uses, in that mesh's data at the first
detail level with a file, whatever the local level or the mesh option; the data is read once, without a
vertex format, when the local level does not hold that entry.
================
*/
float Q_ModelInstance::TimingDuration( const Q_AnimationVariant &v ) const {
	const uint32_t slots = model->GetMeshSlotCount() < MAX_MESHES ? model->GetMeshSlotCount() : MAX_MESHES;
	for ( uint32_t i = 0; i < slots; i++ ) {
		const int32_t track = v.GetMeshTrack( i );
		if ( track < 0 ) {
			continue;
		}
		const Q_ModelMeshSlot *slot = model->GetMeshSlot( i );
		int32_t				   entry = -1;
		for ( uint32_t level = 0; level < slot->levelMap.size() && entry < 0; level++ ) {
			entry = slot->GetEntryForLevel( level );
		}
		if ( entry < 0 ) {
			continue;
		}
		const Q_Mesh *data = nullptr;
		if ( meshes[i] != nullptr && detailLevel >= 0 && slot->GetEntryForLevel( static_cast<uint32_t>( detailLevel ) ) == entry ) {
			data = meshes[i]->GetMesh();
		} else {
			if ( timingMeshes[i] == nullptr ) {
				timingMeshes[i] = new Q_Mesh;
				if ( slot->byIndex ) {
					const int32_t index = slot->GetIndex( static_cast<uint32_t>( entry ) );
					if ( index >= 0 ) {
						timingMeshes[i]->LoadFromArchive( static_cast<uint32_t>( index ), manager->GetArchive( MODEL_ARCHIVE_MESHES ), nullptr );
					}
				} else if ( const Q_PathString *name = slot->GetName( static_cast<uint32_t>( entry ) ) ) {
					timingMeshes[i]->LoadFromFile( *name, nullptr );
				}
			}
			data = timingMeshes[i];
		}
		const Q_MeshAnimation *animation = data != nullptr ? data->GetAnimation( static_cast<uint32_t>( track ) ) : nullptr;
		return animation != nullptr ? animation->duration : 0.0f;
	}
	return 0.0f;
}

/*
================
Q_ModelInstance::StartMeshAnimations

Every visible mesh the variant uses, on its vertex animation at `position`, both clocks restarted.
================
*/
void Q_ModelInstance::StartMeshAnimations( uint32_t time, float position, bool restart ) {
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		Q_MeshInstance *mesh = meshes[i];
		if ( mesh == nullptr || !IsMeshVisible( static_cast<int32_t>( i ) ) || !VariantUsesMesh( i ) ) {
			continue;
		}
		const int32_t track = variant->GetMeshTrack( i );
		if ( static_cast<uint32_t>( track ) >= mesh->GetMesh()->GetAnimationCount() ) {
			continue;
		}
		mesh->SetAnimation( static_cast<uint32_t>( track ), position, restart );
		StartTrack( mesh->GetClockA(), looping != 0, time );
		StartTrack( mesh->GetClockB(), looping != 0, time );
	}
}

/*
================
Q_ModelInstance::RefreshMasks
================
*/
void Q_ModelInstance::RefreshMasks() {
	if ( variant == nullptr ) {
		return;
	}
	childAnimationMask.assign( childCount, 0 );
	effectAnimationMask.assign( effectCount, 0 );
	clothAnimationMask.assign( clothCount, 0 );
	for ( uint32_t i = 0; i < childCount; i++ ) {
		childAnimationMask[i] = variant->IsChildOn( i ) ? 1 : 0;
	}
	for ( uint32_t i = 0; i < effectCount; i++ ) {
		effectAnimationMask[i] = variant->IsEffectOn( i ) ? 1 : 0;
	}
	for ( uint32_t i = 0; i < clothCount; i++ ) {
		clothAnimationMask[i] = variant->IsClothOn( i ) ? 1 : 0;
	}
	for ( uint32_t i = 0; i < childCount; i++ ) {
		UpdateChildShadow( i );
	}
}

/*
================
Q_ModelInstance::ResetColors

Children first; then every mesh's five modulations white and its power factor 1.
================
*/
void Q_ModelInstance::ResetColors() {
	for ( uint32_t c = 0; c < childCount; c++ ) {
		children[c].ResetColors();
	}
	const Q_Color white( 0xFFFFFFFFu );
	// effects take mesh 0's tint, specular and diffuse alpha; cloths go back to white
	if ( manager != nullptr && manager->GetEffectSystem() != nullptr && meshCount > 0 ) {
		for ( uint32_t i = 0; i < effectCount; i++ ) {
			if ( Q_ModelEffect *effect = GetEffect( static_cast<int32_t>( i ) ) ) {
				effect->SetColor( meshColors[0].tint );
				effect->SetSecondColor( Q_Color( meshColors[0].specular ) );
				effect->SetAlpha( meshColors[0].diffuse.a );
			}
		}
	}
	const Q_ClothServices &s = g_ClothServices;
	for ( Q_Cloth *cloth : cloths ) {
		if ( cloth == nullptr ) {
			continue;
		}
		for ( uint32_t t = 0; t < 5 && s.setKeyColor != nullptr; t++ ) {
			s.setKeyColor( cloth, t, white );
		}
		if ( s.setKeyFactor != nullptr ) {
			s.setKeyFactor( cloth, 1.0f );
		}
		if ( s.markChanged != nullptr ) {
			s.markChanged( cloth );
		}
	}
	for ( uint32_t i = 0; i < MAX_MESHES; i++ ) {
		Q_MeshColors &colors = meshColors[i];
		colors.diffuseModulation = white;
		colors.specularModulation = white;
		colors.ambientModulation = white;
		colors.emissiveModulation = white;
		colors.tintModulation = white;
		colors.powerFactor = 1.0f;
	}
}

void Q_ModelInstance::ResetFrameEvents() {
	frameVariantIndex = variantIndex;
	frameAhead = 0;
	frameEventsDue = 0;
	ClearBits( frameFired );
	ClearBits( frameFiredNext );
	ClearBits( framePending );
	ClearBits( framePendingNext );
}

/*
================
Q_ModelInstance::PlayAnimation
================
*/
void Q_ModelInstance::PlayAnimation( int32_t animation, uint32_t time, bool rootOnly, bool leaveIndependent, bool force ) {
	if ( model == nullptr ) {
		return;
	}
	if ( animation == animationIndex && !force ) {
		variantLocked = 0;
		return;
	}
	const Q_ModelAnimation *entry = model->GetAnimation( animation );
	if ( entry == nullptr ) {
		return;
	}
	const int32_t chosen = DrawVariant( entry );
	if ( chosen < 0 ) {
		return;
	}
	SetAnimation( animation, chosen, time, rootOnly, 0, leaveIndependent, force );
}

void Q_ModelInstance::SetAnimation( int32_t animation, int32_t variantNumber, uint32_t time, bool rootOnly, uint8_t locked,
									bool leaveIndependent, bool force ) {
	ApplyAnimation( animation, variantNumber, time, rootOnly, locked, leaveIndependent, force, false );
}

/*
================
Q_ModelInstance::ApplyAnimation

An animation or variant the model lacks changes nothing. `keepNext` (a step's switch): the next variant was
drawn by the step already and is kept.
================
*/
void Q_ModelInstance::ApplyAnimation( int32_t animation, int32_t variantNumber, uint32_t time, bool rootOnly, uint8_t locked,
									  bool leaveIndependent, bool force, bool keepNext ) {
	if ( model == nullptr || ( animation == animationIndex && variantNumber == variantIndex && !force ) ) {
		return;
	}
	const Q_ModelAnimation *entry = model->GetAnimation( animation );
	if ( entry == nullptr || variantNumber < 0 || static_cast<uint32_t>( variantNumber ) >= entry->GetVariantCount() ) {
		return;
	}
	int32_t next = keepNext ? nextVariantIndex : 0;
	if ( !keepNext && ( entry->flags & Q_ModelAnimation::FLAG_RANDOM_VARIANT ) && entry->GetVariantCount() > 1 ) {
		next = DrawVariant( entry );
		if ( next < 0 ) {
			return;
		}
	}
	int32_t		passes = 0;
	const float before = variant != nullptr ? PrimaryClock()->PeekPosition( time, passes ) : 0.0f;
	const bool	changed = animation != animationIndex || force;
	animationIndex = animation;
	variantIndex = variantNumber;
	nextVariantIndex = next;
	variant = &entry->variants[static_cast<size_t>( variantNumber )];
	looping = entry->Loops() ? 1 : 0;

	if ( skeleton != nullptr ) {
		const int32_t skeletal = variant->skeletalAnimation;
		if ( skeletal >= 0 && skeleton->GetSkeleton()->GetAnimation( static_cast<uint32_t>( skeletal ) ) != nullptr ) {
			if ( skeletal != skeleton->GetAnimation() ) {
				skeleton->SetAnimation( skeletal, time, changed, true );
			} else if ( !changed ) {
				// a variant over the same skeletal animation goes on: the time since the last step is not lost
				skeleton->UpdateRootBones( time );
			} else {
				// a changed or forced animation over the same skeletal one starts again at 0, without a root jump
				skeleton->Stop();
			}
			skeleton->Start( looping != 0, time );
			if ( !rootOnly ) {
				skeleton->CompletePrimaryPose();
			}
		}
	} else {
		const float duration = TimingDuration( *variant );
		for ( Q_AnimationClock *clock : { &instanceClock, &instanceSecondaryClock } ) {
			int32_t		ignored = 0;
			const float kept = changed ? 0.0f : clock->PeekPosition( time, ignored );
			clock->Init( 0, duration, nullptr );
			StartTrack( *clock, looping != 0, time );
			clock->SetPosition( kept );
		}
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		meshVisibleAnimation[i] = VariantUsesMesh( i ) ? 1 : 0;
	}
	UpdateCasterVisibility( false );
	StartMeshAnimations( time, before, changed );
	variantLocked = locked;
	RefreshMasks();
	ResetColors();
	ResetFollow();
	ClearBits( firedEvents );
	ClearBits( firedNextEvents );
	if ( changed ) {
		ClearBits( framePlayed );
		ResetFrameEvents();
	} else if ( frameVariantIndex != variantIndex ) {
		ResetFrameEvents();
	}
	SetAnimationOfChildren( animation, variantNumber, time, rootOnly, leaveIndependent, force );
	SetUpKeyTracks( time, GetAnimationTime() );
}

void Q_ModelInstance::SetCrossFade( uint8_t on ) {
	crossFade = on;
	if ( skeleton != nullptr ) {
		skeleton->SetBlending( on != 0 );
	}
}

/*
================
Q_ModelInstance::IsFrameEvent

Frame-flagged, with a command whose handler may run from a frame.
================
*/
bool Q_ModelInstance::IsFrameEvent( const Q_ModelEvent &event ) const {
	const uint8_t *command = nullptr;
	uint32_t	   bytes = 0;
	return event.flagB != 0 && model->GetEventCommand( event, command, bytes ) && g_ToolScriptExecutor.CanRunFromFrame( command, bytes );
}

/*
================
Q_ModelInstance::CheckEvents

Marks in `pending` the variant's events not yet fired whose time lies in the window; `current` is where the
clock stands at the step's time. Reports whether one is due and whether a due one asks for the full pose.
================
*/
Q_ModelInstance::eventCheck_t Q_ModelInstance::CheckEvents( const Q_AnimationVariant *v, eventBits_t &pending, eventBits_t &fired,
															window_t window, float previous, float current, bool frameOnly ) const {
	eventCheck_t result = { false, false };
	if ( !eventsEnabled || model == nullptr || animationIndex < 0 || v == nullptr || v->events.empty() ) {
		return result;
	}
	const uint32_t n = v->GetEventCount();
	if ( pending.size() < n ) {
		pending.assign( n, 0 );
	}
	if ( fired.size() < n ) {
		fired.assign( n, 0 );
	}
	ClearBits( pending );
	const bool forward = speed >= 0.0f;
	for ( uint32_t i = 0; i < n; i++ ) {
		const Q_ModelEvent *event = model->GetVariantEvent( *v, i );
		if ( fired[i] || event == nullptr ) {
			continue;
		}
		const float e = event->time;
		bool		in = false;
		switch ( window ) {
			case WINDOW_WRAP:
				in = IsInWindow( e, current, previous, forward, true );
				break;
			case WINDOW_NO_WRAP:
				in = IsInWindow( e, current, previous, forward, false );
				break;
			case WINDOW_HEAD:
				in = forward ? e <= current : e >= current;
				break;
			case WINDOW_TAIL:
				in = forward ? e > previous : e < previous;
				break;
		}
		if ( in && ( !frameOnly || IsFrameEvent( *event ) ) ) {
			pending[i] = 1;
			result.due = true;
			result.fullPose = result.fullPose || event->flagA != 0;
		}
	}
	return result;
}

/*
================
Q_ModelInstance::FireEvents

Runs each pending event not yet fired, once, through the tool-script executor with the owner. From a
step: every gameplay command, and a presentation command unless the frame played it already. From a
frame: presentation commands the step has not run in this loop. A presentation instance runs everything
as from a frame.
================
*/
void Q_ModelInstance::FireEvents( const Q_AnimationVariant *v, eventBits_t &pending, eventBits_t &fired, bool fromFrame ) {
	const uint8_t due = fromFrame ? frameEventsDue : eventsDue;
	if ( !eventsEnabled || !due || model == nullptr || animationIndex < 0 || v == nullptr || v->events.empty() ) {
		return;
	}
	if ( framePlayed.size() < model->GetEventCount() ) {
		framePlayed.resize( model->GetEventCount(), 0 );
	}
	const bool	   checkStep = fromFrame && !frameAhead && frameVariantIndex == variantIndex;
	const uint32_t n = v->GetEventCount() < pending.size() ? v->GetEventCount() : static_cast<uint32_t>( pending.size() );
	for ( uint32_t i = 0; i < n && i < fired.size(); i++ ) {
		if ( fired[i] || !pending[i] ) {
			continue;
		}
		fired[i] = 1;
		const Q_ModelEvent *event = model->GetVariantEvent( *v, i );
		const uint8_t	   *command = nullptr;
		uint32_t			bytes = 0;
		if ( event == nullptr || !model->GetEventCommand( *event, command, bytes ) ) {
			continue;
		}
		const uint32_t global = static_cast<uint32_t>( v->events[i] );
		if ( fromFrame ) {
			if ( framePlayed[global] || ( checkStep && i < firedEvents.size() && firedEvents[i] ) ) {
				continue;
			}
			framePlayed[global] = 1;
			g_ToolScriptExecutor.Execute( command, bytes, owner, TOOLSCRIPT_FROM_FRAME );
			continue;
		}
		if ( g_ToolScriptExecutor.CanRunFromFrame( command, bytes ) && framePlayed[global] ) {
			framePlayed[global] = 0;
			continue;
		}
		g_ToolScriptExecutor.Execute( command, bytes, owner, presentation ? TOOLSCRIPT_FROM_FRAME : TOOLSCRIPT_FROM_STEP );
	}
	ClearBits( pending );
}

/*
================
Q_ModelInstance::Animate

The simulation step. The skeleton advances its root bones (root motion); the rest of the pose follows at
the first simulation read, or at once when a full pose is asked or a due event wants it. A switch to the
next variant fires the old variant's tail and the new one's head, both.
================
*/
void Q_ModelInstance::Animate( uint32_t time, bool rootOnly, bool force, int32_t variantNumber ) {
	if ( variant != nullptr && static_cast<int32_t>( time - PrimaryClock()->lastTime ) < 0 ) {
		time = PrimaryClock()->lastTime; // a step older than the clock's base moves nothing
	}
	eventsDue = 0;
	positionBeforeAnimate = GetAnimationTime();
	animateTime = time;
	if ( model == nullptr ) {
		return;
	}
	// where the primary clock stands at `time`: nothing below moves it before the skeleton's update
	int32_t		passes = 0;
	const float c = variant != nullptr ? PrimaryClock()->PeekPosition( time, passes ) : 0.0f;
	const bool	wraps = variant != nullptr && looping && passes > 0;
	if ( wraps || force ) {
		ClearBits( firedEvents );
		ClearBits( firedNextEvents );
		frameAhead = 0;
		RefreshMasks();
	}
	const Q_ModelAnimation *entry = CurrentAnimation();
	bool					switching = false;
	int32_t					switchTo = -1;
	if ( variantSwitching ) {
		if ( entry == nullptr || variant == nullptr ) {
			return;
		}
		const bool random = ( entry->flags & Q_ModelAnimation::FLAG_RANDOM_VARIANT ) && entry->GetVariantCount() > 1;
		const bool reachesEnd = !looping && ( speed >= 0.0f ? c >= 1.0f : c <= 0.0f );
		if ( !variantLocked && IsAnimationPlaying() && !IsAnimationPaused() && random && ( looping ? wraps : reachesEnd ) ) {
			int32_t next;
			if ( variantNumber == -1 ) {
				next = DrawVariant( entry );
				if ( next < 0 ) {
					return;
				}
			} else {
				next = variantNumber >= 0 && static_cast<uint32_t>( variantNumber ) < entry->GetVariantCount() ? variantNumber : 0;
			}
			if ( nextVariantIndex != variantIndex && nextVariantIndex >= 0 ) {
				switching = true;
				switchTo = nextVariantIndex;
			}
			nextVariantIndex = next;
		}
	}
	if ( variant == nullptr ) {
		return;
	}

	const Q_AnimationVariant *current = variant;
	const Q_AnimationVariant *upcoming = switching ? &entry->variants[static_cast<size_t>( switchTo )] : nullptr;
	const bool				  forward = speed >= 0.0f;
	const bool				  whole = passes > 0 && ( forward ? c >= positionBeforeAnimate : c <= positionBeforeAnimate );
	eventCheck_t			  nextDue = { false, false };
	eventCheck_t			  currentDue = { false, false };
	if ( switching ) {
		nextDue = CheckEvents( upcoming, pendingNextEvents, firedNextEvents, WINDOW_HEAD, 0.0f, c, false );
	}
	if ( eventsEnabled && !current->events.empty() ) { // CheckEvents finds nothing otherwise
		currentDue = CheckEvents( current, pendingEvents, firedEvents, switching ? WINDOW_TAIL : ( whole ? WINDOW_HEAD : WINDOW_WRAP ),
								  positionBeforeAnimate, whole ? ( forward ? 1.0f : 0.0f ) : c, false );
	}
	const bool full = !rootOnly || nextDue.fullPose || currentDue.fullPose;

	if ( switching ) {
		ApplyAnimation( animationIndex, switchTo, time, !full, 0, false, false, true );
	} else if ( skeleton != nullptr ) {
		skeleton->UpdateRootBones( time );
		if ( full ) {
			skeleton->CompletePrimaryPose();
		}
	} else {
		instanceClock.Advance( time, false );
		instanceSecondaryClock.CopyFrom( instanceClock );
	}
	if ( skeleton != nullptr ) {
		rootPosition = skeleton->GetPrimary().rootMotionTranslation;
		rootRotation = skeleton->GetPrimary().rootMotionRotation;
		secondaryRootPosition = skeleton->GetSecondary().rootMotionTranslation;
		secondaryRootRotation = skeleton->GetSecondary().rootMotionRotation;
	}
	eventsDue = GetAnimationTime() != positionBeforeAnimate || force ? 1 : 0;
	if ( currentDue.due ) {
		FireEvents( current, pendingEvents, firedEvents, false );
	}
	if ( nextDue.due ) {
		FireEvents( upcoming, pendingNextEvents, firedNextEvents, false );
	}
	eventsDue = 0;
	for ( uint32_t c = 0; c < childCount; c++ ) {
		if ( ChildExists( c ) && IsChildVisible( c ) ) {
			children[c].Animate( time, rootOnly, false, variantIndex );
		}
	}
	if ( switching ) {
		firedEvents = firedNextEvents;
	}
}

/*
================
Q_ModelInstance::AdvanceFrame

The frame's clock, events and pose: the secondary clock to `time`, the frame's own event sets, the drawn
pose. Nothing here is read by a step. A time before the clock's base is not an advance of almost 50 days.
================
*/
void Q_ModelInstance::AdvanceFrame( uint32_t time ) {
	const Q_ModelAnimation *entry = CurrentAnimation();
	if ( entry == nullptr || time == animateTime ) {
		return;
	}
	const Q_AnimationClock *clock = SecondaryClock();
	if ( static_cast<int32_t>( time - clock->lastTime ) < 0 ) {
		return; // a frame older than the clock's base (the step went past it) moves nothing
	}
	int32_t		passes = 0;
	const float c = clock->PeekPosition( time, passes );
	const bool	wrap = looping && passes > 0;
	if ( wrap ) {
		ClearBits( frameFired );
		ClearBits( frameFiredNext );
		frameAhead = 1;
		RefreshMasks();
	}
	const bool random = ( entry->flags & Q_ModelAnimation::FLAG_RANDOM_VARIANT ) && entry->GetVariantCount() > 1;
	const bool switching = wrap && random && nextVariantIndex >= 0 && nextVariantIndex != variantIndex &&
						   static_cast<uint32_t>( nextVariantIndex ) < entry->GetVariantCount();
	const Q_AnimationVariant *current = frameVariantIndex >= 0 && static_cast<uint32_t>( frameVariantIndex ) < entry->GetVariantCount() ? &entry->variants[static_cast<size_t>( frameVariantIndex )] : variant;
	const Q_AnimationVariant *upcoming = switching ? &entry->variants[static_cast<size_t>( nextVariantIndex )] : nullptr;
	const bool				  forward = speed >= 0.0f;
	const bool				  whole = passes > 0 && ( forward ? c >= positionBeforeUpdate : c <= positionBeforeUpdate );
	eventCheck_t			  nextDue = { false, false };
	if ( switching ) {
		nextDue = CheckEvents( upcoming, framePendingNext, frameFiredNext, WINDOW_HEAD, 0.0f, c, true );
	}
	const eventCheck_t currentDue = CheckEvents( current, framePending, frameFired, switching ? WINDOW_TAIL : ( whole ? WINDOW_HEAD : WINDOW_WRAP ),
												 positionBeforeUpdate, whole ? ( forward ? 1.0f : 0.0f ) : c, true );
	if ( skeleton != nullptr ) {
		const int32_t skeletal = upcoming != nullptr ? upcoming->skeletalAnimation : -1;
		if ( switching && skeletal >= 0 && skeletal != skeleton->GetSecondaryAnimation() &&
			 skeleton->GetSkeleton()->GetAnimation( static_cast<uint32_t>( skeletal ) ) != nullptr ) {
			skeleton->SetSecondaryAnimation( skeletal, time, false, false );
			skeleton->StartSecondary( looping != 0, time );
		} else {
			skeleton->UpdateSecondary( time );
		}
		secondaryRootPosition = skeleton->GetSecondary().rootMotionTranslation;
		secondaryRootRotation = skeleton->GetSecondary().rootMotionRotation;
	} else {
		instanceSecondaryClock.Advance( time, false );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] != nullptr && IsMeshVisible( static_cast<int32_t>( i ) ) && VariantUsesMesh( i ) ) {
			meshes[i]->GetClockB().Advance( time, true );
		}
	}
	if ( GetSecondaryAnimationTime() != positionBeforeUpdate ) {
		frameEventsDue = 1;
		if ( currentDue.due ) {
			FireEvents( current, framePending, frameFired, true );
		}
		if ( nextDue.due ) {
			FireEvents( upcoming, framePendingNext, frameFiredNext, true );
		}
		frameEventsDue = 0;
	}
	if ( switching ) {
		frameFired = frameFiredNext;
		frameVariantIndex = nextVariantIndex;
	}
}

/*
================
Q_ModelInstance::SetTransform

The frame: world matrices, then (with a current animation) the secondary clock and frame events, key tracks,
children and shadow casters.
================
*/
void Q_ModelInstance::SetTransform( uint32_t time, const Q_Matrix &world ) {
	if ( model == nullptr ) {
		return;
	}
	frameEventsDue = 0;
	positionBeforeUpdate = GetSecondaryAnimationTime();
	previousWorldMatrix = worldMatrix;
	worldMatrix = world;
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] != nullptr ) {
			meshes[i]->filled = 0;
		}
	}
	if ( variant == nullptr ) {
		updateTime = time;
		return;
	}
	AdvanceFrame( time );
	ApplyKeyTracks( time );
	UpdateEffects( time );
	UpdateChildren( time );
	UpdateCloths( time );
	UpdateCasterTransforms();
	updateTime = time;
}

/*
================
Q_ModelInstance::SetAnimationProgress
================
*/
void Q_ModelInstance::SetAnimationProgress( float position, bool leaveIndependent, bool fireEvents ) {
	if ( model == nullptr ) {
		return;
	}
	position = ClampUnit( position );
	positionBeforeAnimate = GetAnimationTime();
	if ( skeleton != nullptr ) {
		skeleton->SetProgress( position );
	} else {
		instanceClock.SetPosition( position );
		instanceSecondaryClock.SetPosition( position );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] != nullptr && IsMeshVisible( static_cast<int32_t>( i ) ) && VariantUsesMesh( i ) ) {
			meshes[i]->GetClockA().SetPosition( position );
			meshes[i]->GetClockB().SetPosition( position );
		}
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		if ( !IsIndependentChild( c, leaveIndependent ) ) {
			children[c].SetAnimationProgress( position, true, true );
		}
	}
	if ( fireEvents && eventsEnabled && variant != nullptr ) {
		for ( uint32_t i = 0; i < variant->GetEventCount(); i++ ) {
			const Q_ModelEvent *event = model->GetVariantEvent( *variant, i );
			const uint8_t	   *command = nullptr;
			uint32_t			bytes = 0;
			if ( event != nullptr && IsInWindow( event->time, position, positionBeforeAnimate, speed >= 0.0f, true ) &&
				 model->GetEventCommand( *event, command, bytes ) ) {
				g_ToolScriptExecutor.Execute( command, bytes, owner, presentation ? TOOLSCRIPT_FROM_FRAME : TOOLSCRIPT_FROM_STEP );
			}
		}
	}
	ForEachKeyTrack( [position]( Q_AnimationClock &clock ) { clock.SetPosition( position ); } );
}

void Q_ModelInstance::KeepAppliedSpeedIfCurrent() {
	if ( std::memcmp( &speed, &appliedSpeed, sizeof( float ) ) != 0 ) {
		speedsApplied = 0;
	}
}

/*
================
Q_ModelInstance::SetAnimationSpeed

The speed of every clock; the same bits again over clocks that hold them already change none of this
instance's (the children are still asked).
================
*/
void Q_ModelInstance::SetAnimationSpeed( float value, bool leaveIndependent ) {
	if ( model == nullptr ) {
		return;
	}
	speed = value;
	if ( speedsApplied && std::memcmp( &value, &appliedSpeed, sizeof( float ) ) == 0 ) {
		for ( uint32_t c = 0; c < childCount; c++ ) {
			if ( !IsIndependentChild( c, leaveIndependent ) ) {
				children[c].SetAnimationSpeed( value, true );
			}
		}
		return;
	}
	speedsApplied = 1;
	appliedSpeed = value;
	if ( skeleton != nullptr ) {
		skeleton->SetSpeed( value );
	}
	instanceClock.speed = value;
	instanceSecondaryClock.speed = value;
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] != nullptr ) {
			meshes[i]->GetClockA().speed = value;
			meshes[i]->GetClockB().speed = value;
		}
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		if ( !IsIndependentChild( c, leaveIndependent ) ) {
			children[c].SetAnimationSpeed( value, true );
		}
	}
	for ( Q_AnimationClock &clock : meshTracks ) {
		clock.speed = value;
	}
	for ( std::vector<Q_AnimationClock> *tracks : { &childTracks, &effectTracks, &clothTracks } ) {
		for ( Q_AnimationClock &clock : *tracks ) {
			clock.speed = value;
		}
	}
	materialTrack.speed = value;
	textureTrack.speed = value;
}

/*
================
Q_ModelInstance::RestartAnimation

Every clock playing again from where it stands, based at `time`; a different skeletal or vertex animation
starts at 0.
================
*/
void Q_ModelInstance::RestartAnimation( uint32_t time, bool leaveIndependent ) {
	RestartClocks( time, time, leaveIndependent );
}

/*
================
Q_ModelInstance::RestartClocks

The restart with the step's clocks (the skeleton's primary channel or the instance clock, every mesh's
first clock) based at `primaryTime` and the frame's clocks and key tracks at `secondaryTime`.
================
*/
void Q_ModelInstance::RestartClocks( uint32_t primaryTime, uint32_t time, bool leaveIndependent ) {
	if ( variant == nullptr ) {
		return;
	}
	RefreshMasks();
	ClearBits( firedEvents );
	ClearBits( firedNextEvents );
	ResetFrameEvents();
	ResetColors();
	ResetFollow();
	if ( skeleton != nullptr ) {
		const int32_t skeletal = variant->skeletalAnimation;
		if ( skeletal >= 0 && skeleton->GetSkeleton()->GetAnimation( static_cast<uint32_t>( skeletal ) ) != nullptr ) {
			if ( skeletal != skeleton->GetAnimation() ) {
				skeleton->SetAnimation( skeletal, time, true, true );
			}
			skeleton->Start( looping != 0, time );
			skeleton->GetPrimaryClock().lastTime = primaryTime;
		}
	} else {
		StartTrack( instanceClock, looping != 0, primaryTime );
		StartTrack( instanceSecondaryClock, looping != 0, time );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		Q_MeshInstance *mesh = meshes[i];
		if ( mesh == nullptr || !IsMeshVisible( static_cast<int32_t>( i ) ) || !VariantUsesMesh( i ) ) {
			continue;
		}
		const int32_t track = variant->GetMeshTrack( i );
		if ( static_cast<uint32_t>( track ) < mesh->GetMesh()->GetAnimationCount() && static_cast<uint32_t>( track ) != mesh->GetAnimation() ) {
			mesh->SetAnimation( static_cast<uint32_t>( track ), 0.0f, true );
		}
		StartTrack( mesh->GetClockA(), looping != 0, primaryTime );
		StartTrack( mesh->GetClockB(), looping != 0, time );
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		if ( !IsIndependentChild( c, leaveIndependent ) ) {
			children[c].RestartClocks( primaryTime, time, true );
		}
	}
	const bool loops = looping != 0;
	ForEachKeyTrack( [loops, time]( Q_AnimationClock &clock ) {
		StartTrack( clock, loops, time );
		clock.keyA = 0;
		clock.keyB = 0;
		clock.keyFactor = 0.0f;
	} );
}

/*
================
Q_ModelInstance::StopAnimation
================
*/
void Q_ModelInstance::StopAnimation( bool leaveIndependent ) {
	if ( variant == nullptr ) {
		return;
	}
	RefreshMasks();
	ClearBits( firedEvents );
	ClearBits( firedNextEvents );
	ResetFrameEvents();
	ResetColors();
	ResetFollow();
	if ( skeleton != nullptr ) {
		skeleton->Stop();
	} else {
		StopTrack( instanceClock );
		StopTrack( instanceSecondaryClock );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] != nullptr && IsMeshVisible( static_cast<int32_t>( i ) ) && VariantUsesMesh( i ) ) {
			StopTrack( meshes[i]->GetClockA() );
			StopTrack( meshes[i]->GetClockB() );
		}
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		if ( !IsIndependentChild( c, leaveIndependent ) ) {
			children[c].StopAnimation( true );
		}
	}
	ForEachKeyTrack( []( Q_AnimationClock &clock ) { StopTrack( clock ); } );
}

/*
================
Q_ModelInstance::PauseAnimation
================
*/
void Q_ModelInstance::PauseAnimation( bool leaveIndependent ) {
	if ( variant == nullptr ) {
		return;
	}
	auto pause = []( Q_AnimationClock &clock ) {
		if ( clock.playing ) {
			clock.paused = 1;
		}
	};
	if ( skeleton != nullptr ) {
		pause( skeleton->GetPrimaryClock() );
		pause( skeleton->GetSecondaryClock() );
	} else {
		pause( instanceClock );
		pause( instanceSecondaryClock );
	}
	for ( uint32_t i = 0; i < meshCount; i++ ) {
		if ( meshes[i] != nullptr && IsMeshVisible( static_cast<int32_t>( i ) ) && VariantUsesMesh( i ) ) {
			pause( meshes[i]->GetClockA() );
			pause( meshes[i]->GetClockB() );
		}
	}
	for ( uint32_t c = 0; c < childCount; c++ ) {
		if ( !IsIndependentChild( c, leaveIndependent ) ) {
			children[c].PauseAnimation( true );
		}
	}
	ForEachKeyTrack( pause );
}

/*
================
Q_ModelInstance queries
================
*/
bool Q_ModelInstance::IsAnimationPlaying() const {
	return variant != nullptr && PrimaryClock()->playing != 0;
}

bool Q_ModelInstance::IsAnimationPaused() const {
	return variant != nullptr && PrimaryClock()->paused != 0;
}

bool Q_ModelInstance::HasAnimationWrapped() const {
	return variant != nullptr && looping && PrimaryClock()->passedEnd != 0;
}

bool Q_ModelInstance::IsAnimationFinished() const {
	if ( variant == nullptr || looping ) {
		return false;
	}
	const Q_AnimationClock *clock = PrimaryClock();
	if ( clock->duration == 0.0f ) {
		return true;
	}
	if ( clock->looping ) {
		return false;
	}
	return clock->speed >= 0.0f ? clock->position >= 1.0f : clock->position <= 0.0f;
}

float Q_ModelInstance::GetAnimationTime() const {
	return variant != nullptr ? PrimaryClock()->position : 0.0f;
}

float Q_ModelInstance::GetSecondaryAnimationTime() const {
	return variant != nullptr ? SecondaryClock()->position : 0.0f;
}

float Q_ModelInstance::GetAnimationDuration( int32_t animation, int32_t variantNumber ) const {
	if ( model == nullptr || variantNumber < 0 ) {
		return 0.0f;
	}
	const Q_AnimationVariant *v = model->GetAnimationVariant( animation, static_cast<uint32_t>( variantNumber ) );
	if ( v == nullptr ) {
		return 0.0f;
	}
	if ( skeleton == nullptr ) {
		return TimingDuration( *v );
	}
	const Q_SkeletalAnimation *a = v->skeletalAnimation >= 0 ? skeleton->GetSkeleton()->GetAnimation( static_cast<uint32_t>( v->skeletalAnimation ) ) : nullptr;
	return a != nullptr ? a->duration : 0.0f;
}

bool Q_ModelInstance::FindVariantValue( Q_AnimationParameter &out, int32_t id ) const {
	float value = 0.0f;
	if ( model != nullptr && variant != nullptr && model->FindParameter( *variant, id, value ) ) {
		out.key = id;
		out.value = value;
		return true;
	}
	out.key = -1;
	out.value = 0.0f;
	return false;
}

bool Q_ModelInstance::WillWrapAt( uint32_t time ) const {
	int32_t passes = 0;
	return variant != nullptr && looping && ( PrimaryClock()->PeekPosition( time, passes ), passes > 0 );
}

bool Q_ModelInstance::WillSecondaryWrapAt( uint32_t time ) const {
	int32_t passes = 0;
	return variant != nullptr && looping && ( SecondaryClock()->PeekPosition( time, passes ), passes > 0 );
}

bool Q_ModelInstance::WillReachEndAt( uint32_t time ) const {
	if ( variant == nullptr || looping ) {
		return false;
	}
	int32_t		passes = 0;
	const float position = PrimaryClock()->PeekPosition( time, passes );
	return speed >= 0.0f ? position >= 1.0f : position <= 0.0f;
}
