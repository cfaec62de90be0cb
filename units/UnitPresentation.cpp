// The unit's picture and sound on the local machine: opacity, the drawn transform between steps, the
// shadow decal, the flash, drawing, terrain effects, footsteps and the looping sound, splashes, silhouettes,
// picking and leaving the selection. Only render fields, the model, decals, effects and sound channels change.

#include <cmath>

#include "app/GameClock.h"
#include "base/Q_Ray.h"
#include "pathing/data/CollisionMesh.h"
#include "terrain/UnitInfluenceGrid.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "database/ValueRecords.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"
#include "world/WorldModelInstance.h"

// The hooks to the rest of the program. An entry may be null, so the code below tests each one
// before the call and falls back to a neutral value or does nothing; a new use has to do the same.
UnitPresentationServices g_UnitPresentation;

static constexpr float	  TWO_PI = 6.2831855f;
static constexpr uint32_t CORPSE_FADE_MS = 1500;
static constexpr uint32_t SUMMON_FADE_MS = 4500;
static constexpr uint32_t BODY_DARKEN_MS = 3000;
// Visibility levels below this count as unseen in ComputeModelAlpha, and the range above it is
// stretched into the model's opacity.
static constexpr float	  FOG_THRESHOLD = 0.3f;
// This and the next two are values of BehaviourState, which answers -1 without its hook and then
// matches none of them.
static constexpr int32_t  KNOCKED_BACK_STATE = 4;
static constexpr int32_t  HIDDEN_STATE = 10;
static constexpr int32_t  SINKING_STATE = 11;
// Replaces the ground's own surface type when a unit stands in water, so that the footstep table
// is read at its water entry.
static constexpr int32_t  WATER_SURFACE = 3;
static constexpr float	  SOUND_MINIMUM = 20.0f;
static constexpr float	  SOUND_MAXIMUM = 40.0f;

// Type flags of the presentation (unlabelled values, to be confirmed against the sample data).
namespace {
inline bool	   IsOverlayType( const UnitTypeRecord &t ) { return t.field116 != 0; }
inline bool	   IsTranslucentType( const UnitTypeRecord &t ) { return t.field117 != 0; }
inline bool	   HasSilhouette( const UnitTypeRecord &t ) { return t.field118 != 0; }
inline int32_t LoopingSound( const UnitTypeRecord &t ) { return t.field80; }
} // namespace

static int32_t BehaviourState( const Unit *u ) {
	return g_UnitServices.getState != nullptr ? g_UnitServices.getState( u ) : -1;
}

// A wrap-safe signed difference b - a in milliseconds.
static int32_t SignedDifference( uint32_t a, uint32_t b ) {
	// The unsigned subtraction wraps and the cast restores the sign: a = 0xFFFFFFF0 and b = 0x10
	// give 32, and the two swapped give -32. This holds while the times lie less than 2^31 ms
	// apart.
	return static_cast<int32_t>( b - a );
}

static UnitColor PlayerColour( int32_t slot ) {
	const Player *p = g_PlayerManager.GetPlayer( slot );
	return p != nullptr ? UnitColor( p->color ) : UnitColor();
}

// The hook decides when it is set; otherwise the fog of war at the unit's simulation position
// does, not at its drawn position.
static bool IsUnitVisibleTo( int32_t slot, const Unit *u ) {
	if ( g_UnitPresentation.isUnitVisible != nullptr ) {
		return g_UnitPresentation.isUnitVisible( slot, u );
	}
	return g_FogOfWar.IsPointVisible( slot, u->position.x, u->position.y );
}

static Q_ModelInstance *ModelInstanceOf( const Unit *u ) {
	if ( g_UnitPresentation.getModelInstance != nullptr ) {
		return g_UnitPresentation.getModelInstance( u );
	}
	// The cast yields null for a unit without a model and for a model of another class, so callers
	// have to test the result.
	WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( u->GetModel() );
	return m != nullptr ? &m->GetInstance() : nullptr;
}

static float WaterDepth( float x, float y ) {
	return g_UnitPresentation.getWaterDepth != nullptr ? g_UnitPresentation.getWaterDepth( x, y ) : 0.0f;
}

static int32_t SurfaceType( float x, float y ) {
	return g_UnitPresentation.getSurfaceType != nullptr ? g_UnitPresentation.getSurfaceType( x, y ) : 0;
}

// The table-87 row of the type on the surface: idle, order and running effects (values 3-5), walk and run
// sounds (values 6-7); null when the footstep table names none.
static const ElevenValueRecord *FootstepRowOf( int32_t type, int32_t surface ) {
	const uint32_t row = g_UnitManager.GetFootstep( type, surface );
	// A row above 0x7FFFFFFF would turn negative in the cast to a signed index, so it counts as no
	// row.
	return row <= 0x7FFFFFFFu ? DbRowChecked<ElevenValueRecord>( 87, static_cast<int32_t>( row ) ) : nullptr;
}

static bool IsRunningGait( const Unit *u ) {
	return g_UnitPresentation.isRunning != nullptr && g_UnitPresentation.isRunning( u );
}

int32_t UnitLocalPlayer() {
	return g_PlayerManager.GetLocalPlayerSlot();
}

/*
================
Unit::ResetPresentation
================
*/
void Unit::ResetPresentation() {
	keepsOwnTint = 0;
	excludedFromPicking = 0;
	overheadIcon = -1;
}

/*
================
Unit::ReleasePresentation
================
*/
void Unit::ReleasePresentation() {
	// Sounds and effects are stopped while their handles are still held. The zero fade cuts the
	// sound at once, as the unit has no later step in which to follow it.
	StopFootstep( 0.0f );
	if ( ambientSound != 0 && g_UnitPresentation.stopSound != nullptr ) {
		g_UnitPresentation.stopSound( ambientSound, 0.0f );
	}
	ambientSound = 0;
	KillTerrainEffect();
	RemoveFromSelection( true );
	RemoveHighlight();
	ReleaseAllAttachments();
}

/*
================
Unit::UpdateRender
================
*/
void Unit::UpdateRender( uint32_t renderTime ) {
	const int32_t local = UnitLocalPlayer();
	// 1-2
	const bool	  visible = IsUnitVisibleTo( local, this );
	// Runs before the early return so that the selection mark of a unit that went out of sight
	// still fades out.
	UpdateSelectionAlpha( visible );
	if ( !visible ) {
		// Set before the decal update, because GetDecalAlpha derives the shadow's opacity from
		// modelAlpha.
		modelAlpha = 0.0f;
		UpdateShadowDecal( false );
		UpdateSplash();
		return;
	}
	// 3
	ComputeModelAlpha( renderTime );
	// 4
	Q_Vector eye;
	// Only the local player's own units clear the view: what lies on the ray from the camera to
	// the unit is passed on for fading.
	if ( player == local && g_UnitPresentation.fadeObjectsOnRay != nullptr && g_UnitPresentation.getCameraEye != nullptr &&
		 g_UnitPresentation.getCameraEye( eye ) ) {
		Q_Vector direction = previousPosition - eye;
		direction.FastNormalize();
		g_UnitPresentation.fadeObjectsOnRay( eye, direction );
	}
	// 5
	const int32_t stepLength = g_GameClock.GetStepLength() > 0 ? g_GameClock.GetStepLength() : 100;
	float		  s = static_cast<float>( SignedDifference( g_GameClock.GetGameTime(), renderTime ) ) /
			  static_cast<float>( stepLength );
	// Clamped so that a frame earlier than the step or later than its end holds an end orientation
	// instead of turning past it. With a step of 100 ms, a frame 25 ms after it gives 0.25, and
	// one 130 ms after it gives 1.
	s = s < 0.0f ? 0.0f : ( s > 1.0f ? 1.0f : s );
	renderOrientation.Slerp( previousOrientation, orientation, s );
	// 6-7
	if ( g_UnitPresentation.setModelPassFlags != nullptr ) {
		g_UnitPresentation.setModelPassFlags( this, 1 );
	}
	RenderMotion( renderTime );
	if ( !IsDeadOrIncapacitated() ) { // the grass bends under the drawn unit
		g_UnitInfluenceGrid.QueueUnit( renderPosition, steering.velocity, GetRadius() );
	}
	// 8
	UpdateCryEffectFade( renderTime );
	if ( g_UnitPresentation.updateRallyCryEffect != nullptr ) {
		g_UnitPresentation.updateRallyCryEffect( this );
	}
	// 9-10
	UpdateShadowDecal( IsShownToLocalPlayer( false ) );
	UpdateSplash();
	UpdateSilhouette();
}

void Unit::UpdateRenderOnce( uint32_t renderTime ) {
	// A second update in one frame would step the selection alpha twice. RenderMotion stores
	// lastRenderTime, so a unit out of sight, which returns before it, is not held back here.
	if ( renderTime == lastRenderTime ) {
		return;
	}
	UpdateRender( renderTime );
}

/*
================
Unit::UpdateSelectionAlpha
================
*/
void Unit::UpdateSelectionAlpha( bool visible ) {
	const float step = g_UnitManager.GetFadeStep();
	float		cap = 1.0f;
	if ( visible && ( isSelected != 0 || isHighlighted != 0 ) ) {
		selectionAlpha += step;
		// Selection wins over highlighting. With a step of 0.1 a selected unit goes from 0.7 to
		// 0.75, not 0.8, and one highlighted at 1 drops to 0.75 on the first frame it is selected.
		cap = isSelected != 0 ? 0.75f : 1.0f;
	} else {
		// The exact comparison works because the clamp below stores a true 0 at the end of a fade.
		if ( selectionAlpha == 0.0f ) {
			return;
		}
		selectionAlpha -= step;
	}
	selectionAlpha = selectionAlpha < 0.0f ? 0.0f : ( selectionAlpha > cap ? cap : selectionAlpha );
}

// The hidden cap of a one-second fade from start; start -1 once it has run out.
static float FadeShare( int32_t &start, uint32_t now ) {
	// The share runs from 0 to 1: a start of 2000 gives 0.25 at 2250. Past one second start is set
	// to -1, so callers need a resting value for -1 that equals the end of their fade, or the
	// opacity would jump.
	float m = static_cast<float>( SignedDifference( static_cast<uint32_t>( start ), now ) ) / 1000.0f;
	if ( m > 1.0f ) {
		start = -1;
		m = 1.0f;
	}
	return m < 0.0f ? 0.0f : m;
}

/*
================
Unit::ComputeModelAlpha
================
*/
void Unit::ComputeModelAlpha( uint32_t renderTime ) {
	const int32_t local = UnitLocalPlayer();
	// 1-2
	if ( corpseFadeStart != 0 ) {
		fadeLimit = 1.0f - static_cast<float>( SignedDifference( corpseFadeStart, renderTime ) ) /
							   static_cast<float>( CORPSE_FADE_MS );
	}
	// Here -1 means no fade, unlike the corpse fade's zero. Coming second, a running summon fade
	// overrides the corpse's limit.
	if ( summonFadeStart != -1 ) {
		fadeLimit = static_cast<float>( SignedDifference( static_cast<uint32_t>( summonFadeStart ), renderTime ) ) /
					static_cast<float>( SUMMON_FADE_MS );
		if ( fadeLimit > 1.0f ) {
			fadeLimit = 1.0f;
			summonFadeStart = -1;
		}
	}
	// 3
	float b = 1.0f;
	// In mode 0 the unit fades in over the second after storedTime: 250 ms gives 0.25. Outside
	// that second b stays 1 and limits nothing.
	if ( storedMode == 0 ) {
		const int32_t since = SignedDifference( storedTime, renderTime );
		if ( since >= 0 && since <= 999 ) {
			b = static_cast<float>( since ) / 1000.0f;
		}
	}
	// 4-5
	float c = 1.0f;
	// Units of the local player skip the fog and keep c at 1; the others start at 0 and need both
	// visibility and a sufficient level.
	if ( player != local ) {
		c = 0.0f;
		if ( IsUnitVisibleTo( local, this ) ) {
			c = g_UnitPresentation.getVisibilityLevel != nullptr ? g_UnitPresentation.getVisibilityLevel( local, position.x, position.y ) : 1.0f;
		}
	}
	if ( c < FOG_THRESHOLD ) {
		modelAlpha = 0.0f;
		// The limit is reset on this way out too, so it does not carry over into a later frame.
		fadeLimit = 1.0f;
		return;
	}
	// 6
	float alpha = ( c - FOG_THRESHOLD ) * 2.0f;
	alpha = fadeLimit < alpha ? fadeLimit : alpha;
	alpha = b < alpha ? b : alpha;
	// 7
	if ( IsHidden() ) {
		float h;
		// Allies and the owner see a hidden unit go from full to half opacity and stay there. The
		// resting 0.5 matches the end of the fade.
		if ( g_PlayerManager.AreAllies( local, player ) || local == player ) {
			h = hiddenSince == -1 ? 0.5f : 1.0f - FadeShare( hiddenSince, renderTime ) * 0.5f;
		} else if ( IsDetectedByPlayer( local ) ) {
			h = revealFadeStart == -1 ? 0.5f : FadeShare( revealFadeStart, renderTime ) * 0.5f;
		} else if ( hiddenSince == -1 ) {
			h = concealFadeStart == -1 ? 0.0f : 0.5f - FadeShare( concealFadeStart, renderTime ) * 0.5f;
		} else {
			// While the hiding fade still runs, an opponent sees the unit go from full opacity to
			// 0. FadeShare then clears hiddenSince, and the branch above takes over.
			h = 1.0f - FadeShare( hiddenSince, renderTime );
		}
		alpha = h < alpha ? h : alpha;
	}
	modelAlpha = alpha;
	// 8
	fadeLimit = 1.0f;
}

/*
================
Unit::GetRenderMatrix
================
*/
void Unit::GetRenderMatrix( uint32_t renderTime, Q_Matrix &out ) const {
	out.SetRotationTranslation( renderOrientation, renderPosition );
	// The duration test also keeps the division below from running with zero.
	if ( deathTilt.duration == 0 || deathTilt.axis.IsZero() ) {
		return;
	}
	const uint32_t e = GameClock::TimeDifference( deathTilt.startTime, renderTime );
	// The tilt grows evenly and then holds its final angle: with a duration of 800 ms and a final
	// angle of 1.2, 200 ms gives 0.3.
	const float	   angle = e <= deathTilt.duration ? deathTilt.finalAngle * ( static_cast<float>( e ) / static_cast<float>( deathTilt.duration ) ) : deathTilt.finalAngle;
	out.RotateAxisAngle( deathTilt.axis, angle );
}

/*
================
Unit::RenderMotion

The model layer answers no root motion yet: a unit following a path stands in for its walk or run animation
by moving its steering speed along its facing over the render time since the later of the step and the last
frame, as the step does.
================
*/
void Unit::RenderMotion( uint32_t renderTime ) {
	const uint32_t		   stepTime = g_GameClock.GetGameTime();
	// 1: the render share of the slide
	Q_Vector			   d( 0.0f, 0.0f, 0.0f );
	UnitSlideDisplacement &slide = slideDisplacement;
	if ( slide.renderDuration != 0 ) {
		const uint32_t elapsed = GameClock::TimeDifference( slide.renderLastUpdate, renderTime );
		slide.renderLastUpdate = renderTime;
		// A frame longer than the time left takes the whole remainder, so the drawn slide ends
		// exactly where it should.
		if ( slide.renderDuration < elapsed ) {
			d.Set( slide.renderRemaining.x, slide.renderRemaining.y, slide.renderRemaining.z );
			slide.renderRemaining.SetZero();
			slide.renderDuration = 0;
		} else {
			// The share is taken of what remains, and the duration shrinks with it, which keeps
			// the speed even. With 8 units over 200 ms, a 50 ms frame moves 2 and leaves 6 over
			// 150 ms; the next 50 ms again move 2.
			const float f = static_cast<float>( elapsed ) / static_cast<float>( slide.renderDuration );
			d.Set( slide.renderRemaining.x * f, slide.renderRemaining.y * f, slide.renderRemaining.z * f );
			slide.renderRemaining.Set( slide.renderRemaining.x - d.x, slide.renderRemaining.y - d.y,
									   slide.renderRemaining.z - d.z );
			slide.renderDuration -= elapsed;
		}
	}
	// 2-3
	Q_Matrix		 m;
	Q_ModelInstance *instance = ModelInstanceOf( this );
	GetRenderMatrix( renderTime, m );
	if ( instance != nullptr ) {
		instance->SetTransform( renderTime, m );
		// 4
		if ( keepsOwnTint == 0 ) {
			instance->SetTeamColor( PlayerColour( player ).Pack(), true );
		}
	}
	// 5
	UpdateAttachments( renderTime, m );
	// 6
	if ( renderTime != stepTime ) {
		Q_Vector	  r( 0.0f, 0.0f, 0.0f );
		const int32_t sinceStep = SignedDifference( stepTime, renderTime );
		const int32_t sinceFrame = SignedDifference( lastRenderTime, renderTime );
		// Counts only time not yet drawn since the step. With the step at 1000 and the last frame
		// at 1030, a frame at 1050 moves 20 ms. If the last frame was at 980, a frame at 1020 also
		// moves 20 ms, because the step covered the time before it.
		const int32_t span = sinceFrame >= 0 && sinceFrame < sinceStep ? sinceFrame : sinceStep;
		const bool	  onPath = path != nullptr;
		if ( isMoving != 0 && onPath && span > 0 ) {
			// Milliseconds become seconds, and +y is the unit's forward axis: speed 5 over 20 ms
			// gives 0.1 forward. ApplyRenderMotion turns it into the world.
			r.y = steering.speed * ( static_cast<float>( span ) * 0.001f );
		}
		// A render copy that does not move stands where the step corrected it.
		if ( !r.IsZero() || !d.IsZero() || IsInFlight( renderTime ) ) {
			ApplyRenderMotion( r, d, renderTime );
		} else {
			renderStepStartPosition = renderPosition;
		}
	}
	// 7
	const uint32_t elapsed = GameClock::TimeDifference( lastRenderTime, renderTime );
	lastRenderTime = renderTime;
	// 8
	if ( typeRecord != nullptr && UnitTypeValue::AlignsToGround( *typeRecord ) ) {
		AlignToGround( renderPosition, renderOrientation, renderGroundUp, elapsed );
	}
	// 9
	GetRenderMatrix( renderTime, m );
	UpdateFlash( renderTime );
	if ( instance != nullptr ) {
		instance->SetTransform( renderTime, m );
	}
	UpdateShadowAnchor();
}

/*
================
Unit::ApplyRenderMotion

The step's motion on the render copies only: no cloth, no sync position, no previous position and no
SetPosition; every correction runs with the render flag, so no simulation record changes.
================
*/
void Unit::ApplyRenderMotion( const Q_Vector &r, const Q_Vector &d, uint32_t renderTime ) {
	// Keeps the place before the move, because the corrections below take both the old and the new
	// position.
	renderStepStartPosition = renderPosition;
	Q_Vector rotated( r.x, r.y, r.z );
	// Only r is turned by the unit's facing; the slide d is added as it is, in world axes.
	renderOrientation.RotateVector( rotated );
	renderPosition.Set( renderPosition.x + d.x + rotated.x, renderPosition.y + d.y + rotated.y,
						renderPosition.z + d.z + rotated.z );
	const float width = UnitMapWidth();
	const float height = UnitMapHeight();
	// The map clamp comes first, so the later corrections start from a position inside the map's
	// extent.
	renderPosition.x = renderPosition.x < 0.0f ? 0.0f : ( renderPosition.x > width ? width : renderPosition.x );
	renderPosition.y = renderPosition.y < 0.0f ? 0.0f : ( renderPosition.y > height ? height : renderPosition.y );
	if ( pathRequest.onObstacle ) {
		if ( !IsDeadOrIncapacitated() && BehaviourState( this ) != KNOCKED_BACK_STATE ) {
			MoveOnObstacleTop( renderPosition, renderStepStartPosition, true, true );
		}
		if ( followsGround != 0 && pathRequest.surfaceTriangle != nullptr ) {
			renderPosition.z = pathRequest.surfaceTriangle->GetHeightAt( renderPosition );
		}
	}
	// Asked once and kept, as the height is set twice: before the corrections and, off an
	// obstacle, after them.
	const bool inFlight = IsInFlight( renderTime );
	if ( inFlight ) {
		renderPosition.z = GetArcHeight( renderTime );
	}
	KeepInsideMap( renderPosition, renderStepStartPosition, true );
	PushOutOfBuildings( renderPosition, renderStepStartPosition, true );
	KeepOnWalkableGround( renderPosition, renderStepStartPosition, false, true );
	// The corrections may have shifted x and y, so the height is read again at the final spot. On
	// an obstacle the height found above stays, as the terrain below it would pull the unit down.
	if ( !pathRequest.onObstacle && followsGround != 0 ) {
		renderPosition.z = inFlight ? GetArcHeight( renderTime ) : UnitGroundHeight( renderPosition.x, renderPosition.y );
	}
	renderPosition.w = 1.0f;
}

/*
================
Unit::UpdateAttachments
================
*/
void Unit::UpdateAttachments( uint32_t renderTime, const Q_Matrix &m ) {
	// The model is looked up only when there is something attached to it.
	const Q_ModelInstance *instance = attachmentCount != 0 ? ModelInstanceOf( this ) : nullptr;
	if ( instance == nullptr ) {
		return;
	}
	// The bone's drawn matrix in model space, moved by the offset and turned by the rotation, then into the world.
	for ( uint32_t i = 0; i < attachmentCount; i++ ) {
		DynamicModelAttachment *a = attachments[i];
		if ( a->GetUnit().word != handle.word ) {
			continue; // taken back by the manager's release of every record
		}
		Q_Matrix bone;
		instance->GetBoneMatrix( a->GetBone(), bone, true, Q_ModelInstance::POSE_DRAWN );
		Q_Matrix world( a->offset, a->rotation );
		world.MultiplyInPlace( bone );
		world.MultiplyInPlace( m );
		a->Update( renderTime, world );
	}
}

/*
================
Unit::AddAttachment
================
*/
bool Unit::AddAttachment( DynamicModelAttachment *attachment ) {
	// False means that the unit did not take the record: it is not listed, and
	// ReleaseAllAttachments will not give it back.
	if ( attachment == nullptr || attachmentCount >= MAX_ATTACHMENTS ) {
		return false;
	}
	attachments[attachmentCount++] = attachment;
	return true;
}

/*
================
Unit::RemoveAttachment
================
*/
void Unit::RemoveAttachment( DynamicModelAttachment *attachment ) {
	for ( uint32_t i = 0; i < attachmentCount; i++ ) {
		if ( attachments[i] != attachment ) {
			continue;
		}
		// Later entries move down one place, so the used ones stay together at the front in their
		// order: A, B, C without A becomes B, C, null.
		for ( uint32_t j = i + 1; j < attachmentCount; j++ ) {
			attachments[j - 1] = attachments[j];
		}
		attachments[--attachmentCount] = nullptr;
		// A record the manager already took back (the end of a game) may serve another unit now.
		if ( attachment->GetUnit().word == handle.word ) {
			attachment->Reset();
			g_DynamicModelAttachmentManager.Release( attachment );
		}
		return;
	}
}

void Unit::ReleaseAllAttachments() {
	while ( attachmentCount != 0 ) {
		// The first entry is always found, so each pass lowers the count and the loop ends, even
		// for records that now serve another unit.
		RemoveAttachment( attachments[0] );
	}
}

/*
================
Unit::RebuildCloth
================
*/
void Unit::RebuildCloth() {
	if ( g_UnitPresentation.buildClothAttachments == nullptr ) {
		return;
	}
	Q_Matrix m;
	// Built from the simulation's position and orientation, not from the render copies.
	m.SetRotationTranslation( orientation, position );
	g_UnitPresentation.buildClothAttachments( this, m, 5000 );
}

/*
================
Unit::IsShownToLocalPlayer
================
*/
bool Unit::IsShownToLocalPlayer( bool requireVisible ) const {
	if ( requireVisible && !IsUnitVisibleTo( UnitLocalPlayer(), this ) ) {
		return false;
	}
	if ( IsDeadOrIncapacitated() ) {
		return false;
	}
	return BehaviourState( this ) != HIDDEN_STATE;
}

/*
================
Unit::UpdateShadowDecal
================
*/
void Unit::UpdateShadowDecal( bool visible ) {
	// A unit without a decal has nothing to update. One with a decal is reported also when not
	// visible, so that the decal can be switched off.
	if ( shadowDecal == NO_HANDLE ) {
		return;
	}
	const Q_Vector at( shadowAnchor.x, shadowAnchor.y, renderPosition.z );
	if ( g_UnitPresentation.updateDecal != nullptr ) {
		g_UnitPresentation.updateDecal( shadowDecal, visible, at, GetRenderHeading(), GetDecalAlpha() );
	}
}

float Unit::GetDecalAlpha() const {
	const int32_t state = BehaviourState( this );
	// While sinking, the shadow's opacity is the model's times the animation time; without a model
	// it is 0.
	if ( state == SINKING_STATE ) {
		const Q_ModelInstance *instance = ModelInstanceOf( this );
		return instance != nullptr ? modelAlpha * instance->GetAnimationTime() : 0.0f;
	}
	return state == HIDDEN_STATE ? 0.0f : modelAlpha;
}

/*
================
Unit::GetRenderHeading

2 pi minus the heading of the unit's +y axis (heading 0 along +y, growing toward +x).
================
*/
float Unit::GetRenderHeading() const {
	Q_Vector forward( 0.0f, 1.0f, 0.0f );
	renderOrientation.RotateVector( forward );
	// With x before y the angle is measured from +y toward +x. Facing +y gives 0 and returns 2 pi,
	// facing +x gives pi/2 and returns 3 pi/2, and negative angles are first shifted up by a full
	// turn.
	float h = std::atan2( forward.x, forward.y );
	if ( h < 0.0f ) {
		h += TWO_PI;
	}
	return TWO_PI - h;
}

/*
================
Unit::StartFlash
================
*/
void Unit::StartFlash( uint32_t period, const Q_Color &colour, int32_t count, float depth ) {
	flashColor = colour;
	flashCount = count;
	flashPeriod = period;
	flashStart = g_GameClock.GetGameTime();
	// A depth of 0.6 gives a minimum of 0.4. The clamp keeps at least 0.1, so a deep flash never
	// hides the unit, and a negative depth cannot lift the minimum above 1.
	const float minimum = 1.0f - depth;
	flashMinimum = minimum < 0.1f ? 0.1f : ( minimum > 1.0f ? 1.0f : minimum );
	flashIntensity = 1.0f;
}

/*
================
Unit::UpdateFlash

The intensity falls from 1 to the minimum over the first half of each period and rises back over the second.
================
*/
void Unit::UpdateFlash( uint32_t renderTime ) {
	if ( flashCount == 0 ) {
		return;
	}
	uint32_t e = GameClock::TimeDifference( flashStart, renderTime );
	if ( flashPeriod < e ) {
		// The start moves on by one period instead of to the present, so the time left over counts
		// toward the next flash. One call ends at most one period.
		flashStart += flashPeriod;
		flashCount--;
		if ( flashCount == 0 || flashPeriod == 0 ) {
			flashCount = 0;
			flashIntensity = 1.0f;
			return;
		}
		e -= flashPeriod;
	}
	// f runs from 0 to 2 over the period and is folded back at 1. With a period of 400 ms and a
	// minimum of 0.4, 100 ms gives 0.7, 200 ms gives 0.4 and 300 ms gives 0.7 again.
	float f = static_cast<float>( e ) / ( static_cast<float>( flashPeriod ) * 0.5f );
	if ( f > 1.0f ) {
		f = 2.0f - f;
	}
	const float i = flashMinimum + ( 1.0f - flashMinimum ) * ( 1.0f - f );
	flashIntensity = i < flashMinimum ? flashMinimum : ( i > 1.0f ? 1.0f : i );
}

UnitColor Unit::GetFlashColor() const {
	return flashCount != 0 ? UnitColor( flashColor ) : UnitColor();
}

/*
================
Unit::GetModelColor

A body darkens from full brightness to half over three seconds after its state was entered.
================
*/
UnitColor Unit::GetModelColor( uint32_t renderTime ) const {
	// The lower of the two wins rather than their product, so a flash cannot make a fading unit
	// more opaque.
	const float flashAlpha = flashIntensity < modelAlpha ? flashIntensity : modelAlpha;
	if ( !IsDead() ) {
		return UnitColor( 1.0f, 1.0f, 1.0f, flashAlpha );
	}
	// A body that fades out is already at half brightness and takes its opacity from the fade
	// alone.
	if ( corpseFadeStart != 0 ) {
		return UnitColor( 0.5f, 0.5f, 0.5f, modelAlpha );
	}
	const uint32_t entered =
		g_UnitPresentation.getStateEnterTime != nullptr ? g_UnitPresentation.getStateEnterTime( this ) : 0;
	const uint32_t e = GameClock::TimeDifference( entered, renderTime );
	if ( e > BODY_DARKEN_MS ) {
		return UnitColor( 0.5f, 0.5f, 0.5f, modelAlpha );
	}
	// At 1500 ms the brightness is 0.75, and at 3000 ms it is 0.5, the same as the fixed value
	// above, so nothing jumps at the change.
	const float g = ( 1.0f - static_cast<float>( e ) / static_cast<float>( BODY_DARKEN_MS ) ) * 0.5f + 0.5f;
	return UnitColor( g, g, g, flashAlpha );
}

/*
================
Unit::Draw
================
*/
void Unit::Draw( const Q_Material *overrideMaterial ) {
	// Covers the exact 0 of an unseen unit and the negative values of a finished corpse fade.
	if ( modelAlpha <= 0.0f ) {
		return;
	}
	const UnitColor c = GetModelColor( g_GameClock.GetRenderTime() );
	// The tint is the player's colour times the body colour, so flashing, fading and darkening
	// reach the team-coloured parts too.
	DrawWithColor( PlayerColour( player ) * c, c, overrideMaterial );
	// Attachments are left out of passes with an override material. The handle test skips records
	// that now belong to another unit.
	if ( overrideMaterial == nullptr ) {
		for ( uint32_t i = 0; i < attachmentCount; i++ ) {
			if ( attachments[i]->GetUnit().word == handle.word ) {
				attachments[i]->Draw();
			}
		}
	}
}

void Unit::DrawWithColor( const UnitColor &tint, const UnitColor &colour, const Q_Material *overrideMaterial ) {
	Q_ModelInstance *instance = ModelInstanceOf( this );
	if ( instance == nullptr ) {
		return;
	}
	instance->SetTintColor( tint.Pack(), true );
	instance->SetDiffuseColor( 0, colour.Pack(), true );
	instance->SetAmbientColor( 0, colour.Pack(), true );
	instance->Draw( overrideMaterial );
	if ( g_UnitPresentation.setModelPassFlags != nullptr ) {
		g_UnitPresentation.setModelPassFlags( this, 0 );
	}
}

bool Unit::IsDrawnTranslucent() const {
	// Exactly 1 is the only opaque value; the slightest fade moves the unit to the translucent
	// kind, whatever its type says.
	if ( modelAlpha != 1.0f ) {
		return true;
	}
	return typeRecord != nullptr && IsTranslucentType( *typeRecord );
}

bool Unit::IsDrawnAsOverlay() const {
	return typeRecord != nullptr && IsOverlayType( *typeRecord );
}

/*
================
Unit::UpdateTerrainEffect

Each step; only the effect channel changes.
================
*/
void Unit::UpdateTerrainEffect() {
	// 1
	int32_t s = SurfaceType( position.x, position.y );
	// Any depth of water replaces the ground's surface, except for a unit on top of an obstacle,
	// which stands above the water.
	if ( WaterDepth( position.x, position.y ) > 0.0f && !pathRequest.onObstacle ) {
		s = WATER_SURFACE;
	}
	// 2-3
	int32_t					 wanted = -1;
	const ElevenValueRecord *r = FootstepRowOf( unitType, s );
	if ( r != nullptr ) {
		const int32_t order = g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( this ) : 0;
		const int32_t suborder = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( this ) : -1;
		// Running comes before the order test. Order 0 or -1, or suborder 0, counts as idle;
		// without its hook the suborder is -1 and does not make the unit idle.
		if ( IsRunningGait( this ) ) {
			wanted = r->value5;
		} else if ( order != 0 && order != -1 && suborder != 0 ) {
			wanted = r->value4;
		} else {
			wanted = r->value3;
		}
	}
	// 4
	const int32_t current =
		terrainEffect != NO_HANDLE && g_UnitPresentation.getEffectType != nullptr ? g_UnitPresentation.getEffectType( terrainEffect ) : -1;
	// An effect of the wanted type runs on; creating it anew on each step would restart it.
	if ( current != -1 && current == wanted ) {
		return;
	}
	if ( current != -1 ) {
		KillTerrainEffect();
	}
	terrainEffect = NO_HANDLE;
	if ( wanted != -1 && g_UnitPresentation.createEffect != nullptr ) {
		const uint32_t e = g_UnitPresentation.createEffect( wanted, this, g_GameClock.GetRenderTime() );
		// The hook answers 0 for no effect, while the field marks that with NO_HANDLE, so the one
		// is turned into the other.
		terrainEffect = e != 0 ? e : NO_HANDLE;
	}
}

void Unit::KillTerrainEffect() {
	if ( terrainEffect != NO_HANDLE && g_UnitPresentation.killEffect != nullptr ) {
		g_UnitPresentation.killEffect( terrainEffect );
	}
	terrainEffect = NO_HANDLE;
}

/*
================
Unit::UpdateSplash
================
*/
void Unit::UpdateSplash() {
	if ( IsDeadOrIncapacitated() || g_UnitPresentation.splashWater == nullptr ) {
		return;
	}
	if ( isAmbient != 0 && g_UnitPresentation.ambientSplashes != nullptr && !g_UnitPresentation.ambientSplashes( ambientKind ) ) {
		return;
	}
	// Water is tested at the simulation position, but the splash is placed at the drawn one, so it
	// stays with the picture between steps.
	if ( !IsUnitVisibleTo( UnitLocalPlayer(), this ) || !( WaterDepth( position.x, position.y ) > 0.0f ) ||
		 pathRequest.onObstacle ) {
		return;
	}
	g_UnitPresentation.splashWater( renderPosition.x, renderPosition.y, GetRadius(), isMoving != 0 ? 0.3f : 0.15f, false );
}

/*
================
Unit::UpdateSilhouette
================
*/
void Unit::UpdateSilhouette() {
	if ( !g_UnitManager.AreSilhouettesEnabled() || typeRecord == nullptr || !HasSilhouette( *typeRecord ) ||
		 g_UnitPresentation.getCameraEye == nullptr || g_UnitPresentation.isRayOccluded == nullptr ) {
		return;
	}
	const int32_t local = UnitLocalPlayer();
	// A hidden unit gets no outline for a player who is neither owner nor ally and does not detect
	// it, as the outline would give it away behind cover.
	if ( IsHidden() && !g_PlayerManager.AreAllies( local, player ) && local != player && !IsDetectedByPlayer( local ) ) {
		return;
	}
	Q_Vector eye;
	if ( !g_UnitPresentation.getCameraEye( eye ) ) {
		return;
	}
	Q_Vector	direction = renderPosition - eye;
	// The length has to be taken before the next line normalizes the vector, as it limits the ray
	// to the stretch between camera and unit.
	const float distance = direction.GetLength();
	direction.FastNormalize();
	if ( g_UnitPresentation.isRayOccluded( eye, direction, distance ) ) {
		g_UnitManager.AddSilhouette( this );
	}
}

/*
================
Unit::UpdateSounds

Each step; only sound channels change.
================
*/
void Unit::UpdateSounds() {
	const UnitPresentationServices &a = g_UnitPresentation;
	// 1
	if ( IsDeadOrIncapacitated() ) {
		if ( ambientSound != 0 && a.stopSound != nullptr ) {
			a.stopSound( ambientSound, 0.0f );
		}
		ambientSound = 0;
		return;
	}
	// 2
	const int32_t loop = typeRecord != nullptr ? LoopingSound( *typeRecord ) : -1;
	if ( ambientSoundOn != 0 && loop != -1 ) {
		// The loop starts when there is no channel or when the channel is known to have ended.
		// Without isSoundPlaying, a channel once given counts as still playing.
		if ( ( ambientSound == 0 || ( a.isSoundPlaying != nullptr && !a.isSoundPlaying( ambientSound ) ) ) && a.playSound3D != nullptr ) {
			ambientSound = a.playSound3D( loop, position, 1.0f, -1.0f, SOUND_MINIMUM, SOUND_MAXIMUM );
		}
		if ( ambientSound != 0 && a.setSoundPosition != nullptr ) {
			a.setSoundPosition( ambientSound, position );
		}
	} else if ( ambientSoundOn == 0 && ambientSound != 0 ) {
		if ( a.stopSound != nullptr ) {
			a.stopSound( ambientSound, 0.0f );
		}
		ambientSound = 0;
	}
	// 3
	if ( surfaceSound != 0 && a.isSoundPlaying != nullptr && !a.isSoundPlaying( surfaceSound ) ) {
		surfaceSoundId = -1;
		surfaceSound = 0;
	}
	// 4
	const int32_t f = GetFootstepSound();
	if ( f == -1 ) {
		StopFootstep( 0.5f );
	} else if ( a.soundPlays == nullptr || a.soundPlays( f ) ) {
		PlayFootstep( f, 0.5f );
	}
}

int32_t Unit::GetFootstepSound() const {
	if ( !IsMoving() ) {
		return -1;
	}
	// Footsteps switch to water only when it is deep, while UpdateTerrainEffect does so at any
	// depth: at 0.1 the effect is the water's, but the sound is still the ground's.
	const int32_t			 s = IsInDeepWater() && !pathRequest.onObstacle ? WATER_SURFACE : SurfaceType( position.x, position.y );
	const ElevenValueRecord *r = FootstepRowOf( unitType, s );
	if ( r == nullptr ) {
		return -1;
	}
	return IsRunningGait( this ) ? r->value7 : r->value6;
}

void Unit::PlayFootstep( int32_t sound, float fade ) {
	const UnitPresentationServices &a = g_UnitPresentation;
	if ( sound != surfaceSoundId ) {
		// The old sound fades out over the same time as the new one fades in, so a change of
		// ground or gait blends. The same sound only has its position moved.
		if ( surfaceSound != 0 && a.stopSound != nullptr ) {
			a.stopSound( surfaceSound, fade );
		}
		surfaceSound = a.playSound3D != nullptr ? a.playSound3D( sound, position, fade, -1.0f, SOUND_MINIMUM, SOUND_MAXIMUM ) : 0;
		surfaceSoundId = sound;
	} else if ( surfaceSound != 0 && a.setSoundPosition != nullptr ) {
		a.setSoundPosition( surfaceSound, position );
	}
}

void Unit::StopFootstep( float fade ) {
	const UnitPresentationServices &a = g_UnitPresentation;
	if ( surfaceSound != 0 && a.stopSound != nullptr && ( a.isSoundPlaying == nullptr || a.isSoundPlaying( surfaceSound ) ) ) {
		a.stopSound( surfaceSound, fade );
	}
	// Both fields are cleared even when no stop was sent; the -1 lets the next PlayFootstep start
	// any sound.
	surfaceSound = 0;
	surfaceSoundId = -1;
}

bool Unit::IsInDeepWater() const {
	return WaterDepth( position.x, position.y ) > 0.2f;
}

/*
================
Unit::IsPickableBy
================
*/
bool Unit::IsPickableBy( int32_t slot ) const {
	if ( IsReleased() || handle.IsNone() || IsDeadOrIncapacitated() || isAmbient != 0 ) {
		return false;
	}
	if ( !IsUnitVisibleTo( slot, this ) ) {
		return false;
	}
	// The same rule as for silhouettes, but for the given slot instead of the local player: only
	// the owner, allies and detecting players can pick a hidden unit.
	if ( IsHidden() && slot != player && !g_PlayerManager.AreAllies( slot, player ) && !IsDetectedByPlayer( slot ) ) {
		return false;
	}
	return BehaviourState( this ) != HIDDEN_STATE;
}
