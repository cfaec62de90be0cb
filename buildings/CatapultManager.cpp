/*
 * Runs each catapult's shot as a timed state machine and turns impacts into damage areas, decals
 * and camera shake. A controller keeps two linked machines: state covers cooldown and reload,
 * stage covers the throw, the warning, the barrage and its end. The manager owns a fixed pool of
 * controllers; Register hands one to a building, and Update steps the used ones in list order.
 * LargeImpact reports back to a controller, whose impact time then drives slow motion in cinematic
 * mode. Sounds, decals and areas go through the function pointers of g_CatapultServices, and each
 * is tested for null before use.
 */
#include "buildings/CatapultManager.h"

#include <cmath>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/StateHash.h"
#include "base/Q_SinTable.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/CatapultServices.h"
#include "units/ProjectileEngine.h"
#include "units/ProjectileManager.h"

CatapultManager	 g_CatapultManager;
CatapultServices g_CatapultServices;

namespace {

constexpr int32_t  RANDOM_STREAM = 8;
constexpr int32_t  PROJECTILE_MAIN = 33;
constexpr int32_t  PROJECTILE_HEAVY = 35;
constexpr int32_t  PROJECTILE_LIGHT = 36;
constexpr int32_t  PROJECTILE_BALL = 39;
constexpr int32_t  SOUND_WHISTLE = 107;
constexpr int32_t  SOUND_BLAST = 113;
constexpr int32_t  SOUND_IMPACT = 116;
constexpr int32_t  SOUND_SLOW_MOTION = 127;
constexpr int32_t  DECAL_SHADOW = 40;
constexpr int32_t  DECAL_IMPACT = 64;
constexpr int32_t  DECAL_IMPACT_LARGE = 65;
// Must not be 0: UpdateWarning divides by it to get the growth of the shadow.
constexpr uint32_t NO_WAIT_MS = 1;
constexpr uint32_t WHISTLE_DELAY_MS = 1000;
constexpr uint32_t SHADOW_GROWTH_MS = 3000;
// Both the height LaunchBall aims at and the height above which UpdateLaunch removes the ball, so
// the two have to change together.
constexpr float	   BALL_HEIGHT = 100.0f;
constexpr float	   SHOT_START_HEIGHT = 100.0f;
constexpr float	   SHOT_START_BACK = 5.0f;
constexpr float	   SCATTER = 10.0f;
constexpr float	   FULL_TURN = 6.2831855f;
constexpr float	   PI = 3.1415927f;

uint32_t Now() {
	return g_GameClock.GetGameTime();
}

uint32_t Since( uint32_t from, uint32_t time ) {
	return GameClock::TimeDifference( from, time );
}

// One stream serves the scatter of the shots and the rotations of the impact decals. An added,
// dropped or reordered draw therefore shifts every later result.
Q_Random &Stream() {
	return g_GameRandomStreams[RANDOM_STREAM];
}

// A handle of 0 means no sound; the stop, pause and resume helpers skip it, so callers need not
// test whether the service exists.
uint32_t PlaySound( int32_t sound, const Q_Vector &p ) {
	return g_CatapultServices.playSound3D != nullptr ? g_CatapultServices.playSound3D( sound, p ) : 0;
}

// Takes the handle by reference and zeroes it, so a second stop of the same sound does nothing.
void StopSound( uint32_t &sound, float fade ) {
	if ( sound != 0 && g_CatapultServices.stopSound != nullptr ) {
		g_CatapultServices.stopSound( sound, fade );
	}
	sound = 0;
}

void PauseSound( uint32_t sound, float fade ) {
	if ( sound != 0 && g_CatapultServices.pauseSound != nullptr ) {
		g_CatapultServices.pauseSound( sound, fade );
	}
}

void ResumeSound( uint32_t sound, float fade ) {
	if ( sound != 0 && g_CatapultServices.resumeSound != nullptr ) {
		g_CatapultServices.resumeSound( sound, fade );
	}
}

uint32_t CreateDecal( int32_t type, uint32_t time ) {
	return g_CatapultServices.createDecal != nullptr ? g_CatapultServices.createDecal( type, time ) : 0;
}

// True only if the decal exists and the service accepted the look; ShowShadow relies on this
// before it makes the decal visible.
bool SetDecalLook( uint32_t decal, const CatapultDecalLook &look ) {
	return decal != 0 && g_CatapultServices.setDecalLook != nullptr && g_CatapultServices.setDecalLook( decal, look );
}

void ShowDecal( uint32_t decal, bool visible ) {
	if ( decal != 0 && g_CatapultServices.showDecal != nullptr ) {
		g_CatapultServices.showDecal( decal, visible );
	}
}

void ReleaseDecal( uint32_t &decal ) {
	if ( decal != 0 && g_CatapultServices.releaseDecal != nullptr ) {
		g_CatapultServices.releaseDecal( decal );
	}
	decal = 0;
}

// A radius of 0 means no area. Blast's tables use this to switch off rows for some game types.
void CreateArea( const CatapultArea &area ) {
	if ( area.radius > 0.0f && g_CatapultServices.createArea != nullptr ) {
		g_CatapultServices.createArea( area );
	}
}

bool IsFinite( float v ) {
	return std::isfinite( v );
}

} // namespace

/* ==== CatapultController ==== */

/*
================
CatapultController::CatapultController
================
*/
CatapultController::CatapultController()
	: index( 0 ), building( nullptr ), impactHappened( false ), shadowDecal( 0 ), launchBall( nullptr ), launchBallEngine( NO_ENGINE_PROJECTILE ), whistleSound( 0 ),
	  impactSound( 0 ), slowMotionSound( 0 ) {
	// Reset keeps target.w and does not touch shooter, so both get their first values here. The
	// handles and impactHappened are in the initialiser list because Reset reads them before it
	// clears them.
	target = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	shooter = -1;
	Reset();
}

/*
================
CatapultController::CanFire
================
*/
bool CatapultController::CanFire() const {
	// Both machines have to agree: no shot under way and a finished reload. A forced shot bypasses
	// only the reload part.
	return building != nullptr && building->IsComplete() && building->GetDamageState() == 3 && stage == STAGE_NONE &&
		   state == STATE_READY;
}

/*
================
CatapultController::Fire

The caller has set the target.
================
*/
void CatapultController::Fire( int32_t newShooter, bool force ) {
	if ( building == nullptr ) {
		return;
	}
	// Force skips the cooldown and the reload, nothing more. CanFire below still demands a
	// complete building in damage state 3 and no shot in progress.
	if ( force ) {
		state = STATE_READY;
		stateTime = Now();
	}
	if ( !CanFire() ) {
		return;
	}
	stage = STAGE_LAUNCH;
	state = STATE_SHOOTING;
	stateTime = Now();
	throwAnimationOn = true;
	building->PlayAnimation( ANIM_THROW, -1 );
	// The throw is the first half of the launch stage; UpdateLaunch waits for throwAnimationOn to
	// drop before the warning can start.
	fireTime = Now();
	shooter = newShooter;
}

/*
================
CatapultController::LaunchBall

The ball flies from the bone straight up to height 100, where the launch stage takes it away.
================
*/
void CatapultController::LaunchBall( int32_t bone ) {
	if ( building == nullptr || building->model == nullptr || bone < 0 ) {
		return;
	}
	Q_Vector p;
	if ( !building->model->GetBonePosition( static_cast<uint32_t>( bone ), p ) ) {
		return;
	}
	// The bone position is relative to the model, so it is turned by the building's orientation
	// first and moved by its position second.
	building->orientation.RotateVector( p );
	p = Q_Vector( p.x + building->position.x, p.y + building->position.y, p.z + building->position.z, 1.0f );
	launchBall = g_ProjectileManager.LaunchProjectile( PROJECTILE_BALL, Q_Vector( p.x, p.y, BALL_HEIGHT, 1.0f ), p, shooter, building,
													   0.0f, 1000, false );
	// The engine's id is kept next to the slot pointer, so that later steps can tell whether the
	// slot still carries this ball.
	launchBallEngine = launchBall != nullptr ? launchBall->engine : NO_ENGINE_PROJECTILE;
	launchInFlight = true;
}

/*
================
CatapultController::OnImpact
================
*/
void CatapultController::OnImpact( const Q_Vector &position, int32_t ) {
	// Marks this controller as the one whose impact drives the slow motion; UpdateCinematic and
	// EndOwnSlowMotion both depend on it.
	impactHappened = true;
	impactTime = Now();
	if ( whistleOn ) {
		StopWhistle();
	}
	// Only the first impact of a barrage starts the sounds. The flag stays set until UpdateEnding
	// or Reset clears it.
	if ( !impactSoundsOn ) {
		impactSound = PlaySound( SOUND_IMPACT, position );
		if ( g_CatapultManager.IsCinematicMode() ) {
			slowMotionSound = PlaySound( SOUND_SLOW_MOTION, position );
			// The slow motion sound starts together with the impact sound but is paused at once;
			// UpdateCinematic swaps the two when the slow part begins.
			PauseSound( slowMotionSound, 0.0f );
		}
		impactSoundsOn = true;
		slowMotionSoundOn = false;
	}
	// With shadowStarted cleared, UpdateBarrage no longer redraws the shadow, which would
	// otherwise reappear in the next step.
	if ( shadowStarted ) {
		HideShadow();
		shadowStarted = false;
	}
}

/*
================
CatapultController::Update

A dead building ends its barrage and does nothing else in that step.
================
*/
void CatapultController::Update( uint32_t time ) {
	if ( building == nullptr ) {
		return;
	}
	if ( building->IsDead() ) {
		EndShot();
		return;
	}
	// Reload runs in every stage. It does nothing while state is STATE_SHOOTING and damage state
	// is 3, so a running shot keeps its throw animation.
	UpdateReload( time );
	switch ( stage ) {
		case STAGE_LAUNCH:
			UpdateLaunch();
			break;
		case STAGE_WARNING:
			UpdateWarning( time );
			break;
		case STAGE_BARRAGE:
			UpdateBarrage( time );
			break;
		case STAGE_ENDING:
			UpdateEnding();
			break;
		default:
			break;
	}
	// Comes after the stages on purpose: a shot that ended in this step has already cleared
	// impactHappened and ended its slow motion.
	if ( g_CatapultManager.IsCinematicMode() && impactHappened ) {
		UpdateCinematic( time );
	}
}

/*
================
CatapultController::IsBuildingAnimationOver
================
*/
bool CatapultController::IsBuildingAnimationOver() const {
	// A looping animation counts as over once it has wrapped. Without a model the answer is false.
	const WorldModel *m = building->model;
	return m != nullptr && ( m->IsAnimationFinished( Now() ) || m->HasAnimationWrapped() );
}

/*
================
CatapultController::UpdateReload

The animation calls of every step only start an animation when it changes.
================
*/
void CatapultController::UpdateReload( uint32_t time ) {
	const int32_t s = building->GetState();
	if ( s == Building::STATE_UNDER_CONSTRUCTION || s == Building::STATE_DESTROYED ) {
		return;
	}
	// The cooldown starts again in every step spent in another damage state, so the full
	// COOLDOWN_MS runs from the last such step. The stage is left alone: a barrage already under
	// way goes on.
	if ( building->GetDamageState() != 3 ) {
		state = STATE_COOLING;
		stateTime = Now();
		return;
	}
	switch ( state ) {
		case STATE_COOLING:
			if ( Since( stateTime, time ) > COOLDOWN_MS ) {
				state = STATE_RELOADING;
				stateTime = time;
			}
			building->PlayAnimation( ANIM_IDLE, -1 );
			break;
		case STATE_RELOADING:
			// The current animation is checked first because in the first step of this state the
			// idle animation can still be playing, and its end must not count as a finished
			// reload.
			if ( building->GetCurrentAnimation() == ANIM_RELOAD && IsBuildingAnimationOver() ) {
				state = STATE_READY;
				stateTime = time;
			}
			building->PlayAnimation( ANIM_RELOAD, -1 );
			break;
		case STATE_READY:
			building->PlayAnimation( ANIM_READY, -1 );
			break;
		default:
			break;
	}
}

/*
================
CatapultController::UpdateLaunch
================
*/
void CatapultController::UpdateLaunch() {
	// No-wait mode goes straight to the warning without waiting for the throw or the ball.
	if ( g_CatapultManager.IsNoWaitMode() ) {
		stage = STAGE_WARNING;
		stage1Start = Now();
		building->PlayAnimation( ANIM_IDLE, -1 );
		building->UpdateStateAnimation();
		throwAnimationOn = false;
		return;
	}
	if ( throwAnimationOn ) {
		// If something else has replaced the throw animation, its end would never be seen, so the
		// throw counts as over.
		if ( building->GetCurrentAnimation() != ANIM_THROW ) {
			throwAnimationOn = false;
		} else if ( IsBuildingAnimationOver() ) {
			building->PlayAnimation( ANIM_IDLE, -1 );
			building->UpdateStateAnimation();
			throwAnimationOn = false;
		}
	}
	if ( launchInFlight ) {
		Projectile		 *slot = g_ProjectileManager.FindUsedNode( launchBall );
		EngineProjectile *ball = nullptr;
		// A slot can be reused by another projectile. Only a matching engine id shows that it is
		// still this ball; otherwise the ball counts as gone and the wait ends.
		if ( slot != nullptr && slot->engine == launchBallEngine && g_ProjectileEngine != nullptr ) {
			ball = g_ProjectileEngine->Find( launchBallEngine );
		}
		if ( ball == nullptr ) {
			launchBall = nullptr;
			launchBallEngine = NO_ENGINE_PROJECTILE;
			launchInFlight = false;
		} else if ( ball->position.z > BALL_HEIGHT ) {
			// The slot is marked finished and the engine's ball destroyed together, then the
			// pointer and the id are forgotten so that RemoveLaunchBall cannot act on them later.
			slot->finished = 1;
			g_ProjectileEngine->Destroy( launchBallEngine );
			launchBall = nullptr;
			launchBallEngine = NO_ENGINE_PROJECTILE;
			launchInFlight = false;
		}
	}
	// Both the animation and the ball have to be done. If no ball was launched, launchInFlight is
	// false and the animation alone decides.
	if ( !throwAnimationOn && !launchInFlight ) {
		stage = STAGE_WARNING;
		stage1Start = Now();
	}
}

/*
================
CatapultController::UpdateWarning

The whistle after W, then the shadow grows from 4 to 10 over G; W and G are 1 ms in no-wait mode.
================
*/
void CatapultController::UpdateWarning( uint32_t time ) {
	const bool	   noWait = g_CatapultManager.IsNoWaitMode();
	const uint32_t w = noWait ? NO_WAIT_MS : WHISTLE_DELAY_MS;
	const uint32_t g = noWait ? NO_WAIT_MS : SHADOW_GROWTH_MS;
	if ( Since( stage1Start, time ) <= w ) {
		return;
	}
	// The flag is set even if no sound could be played. It goes into the state hash, so it must
	// not depend on the sound service.
	if ( !whistleOn ) {
		whistleSound = PlaySound( SOUND_WHISTLE, target );
		whistleOn = true;
	}
	if ( shadowStarted ) {
		// In the normal mode the barrage starts more than 3000 ms after shadowStart, which itself
		// is set more than 1000 ms after the stage began.
		const uint32_t e = Since( shadowStart, time );
		if ( e > g ) {
			stage = STAGE_BARRAGE;
			stage2Start = Now();
			return;
		}
		float a = static_cast<float>( e ) / static_cast<float>( g );
		a = a < 0.0f ? 0.0f : ( a > 1.0f ? 1.0f : a );
		// Halfway, at e = 1500 of g = 3000, a is 0.5, which gives an alpha of 0.3 and a size of 2
		// * (2 + 1.5) = 7.
		ShowShadow( 0.6f * a, 2.0f * ( 2.0f + 3.0f * a ), e );
		return;
	}
	// This step only notes the start time; the shadow is first drawn in the next one.
	shadowStarted = true;
	shadowStart = Now();
}

/*
================
CatapultController::UpdateBarrage
================
*/
void CatapultController::UpdateBarrage( uint32_t time ) {
	const uint32_t elapsed = Since( stage2Start, time );
	// This test also keeps FireSpread's remaining time from wrapping below zero, since elapsed is
	// at most BARRAGE_MS past this point.
	if ( elapsed > BARRAGE_MS ) {
		stage = STAGE_ENDING;
		return;
	}
	// Holds the shadow at the final look of the warning, still turning, until OnImpact clears
	// shadowStarted.
	if ( shadowStarted ) {
		ShowShadow( 0.6f, 10.0f, Since( shadowStart, time ) );
	}
	// The main shot has a step of its own. The scattered shots wait until more than
	// FIRST_SCATTER_SHOT_MS have passed since it.
	if ( !mainShotFired ) {
		mainShotFired = true;
		mainShotTime = time;
		FireShot( SHOT_MAIN );
		return;
	}
	if ( Since( mainShotTime, time ) <= FIRST_SCATTER_SHOT_MS ) {
		return;
	}
	// Heavy before light is a fixed order: both kinds draw their scatter from the same random
	// stream.
	FireSpread( time, SHOT_HEAVY, HEAVY_SHOTS, heavyShotsFired, lastHeavyShot );
	FireSpread( time, SHOT_LIGHT, LIGHT_SHOTS, lightShotsFired, lastLightShot );
}

/*
================
CatapultController::FireSpread

The remaining shots spread evenly over what is left of the barrage; a step longer than the interval holds
several, and with no time left the rest leave at once.
================
*/
void CatapultController::FireSpread( uint32_t time, int32_t kind, uint32_t total, uint32_t &fired, uint32_t &last ) {
	if ( fired >= total ) {
		return;
	}
	const uint32_t r = total - fired;
	// Must be called with the same time that UpdateBarrage has checked against BARRAGE_MS; a later
	// one would make this unsigned difference wrap.
	const uint32_t left = BARRAGE_MS - Since( stage2Start, time );
	// Recomputed in every step, so a late shot shortens the later gaps. With 2000 ms left, 8 shots
	// give an interval of 250 and one leaves once more than 250 ms have passed since the last; 50
	// shots give 40, so 100 / 40 = 2 leave now. With 3 ms left for 5 shots the interval is 0 and
	// all 5 go.
	const uint32_t interval = left / r;
	uint32_t	   n = 0;
	if ( interval == 0 ) {
		n = r;
	} else if ( interval < 100 ) {
		n = 100 / interval;
	} else {
		n = Since( last, time ) > interval ? 1 : 0;
	}
	// Never more than the shots that remain, so fired cannot exceed total.
	n = n > r ? r : n;
	for ( uint32_t i = 0; i < n; i++ ) {
		fired++;
		last = time;
		FireShot( kind );
	}
}

/*
================
CatapultController::UpdateEnding

Every game ends the barrage at once: waiting for the impact sound would tie the simulation to sound.
The sounds play on.
================
*/
void CatapultController::UpdateEnding() {
	// The handles are dropped without a stop, which is what lets the sounds play on. Clearing
	// impactSoundsOn lets the next barrage start its own.
	impactSound = 0;
	slowMotionSound = 0;
	impactSoundsOn = false;
	slowMotionSoundOn = false;
	EndShot();
}

/*
================
CatapultController::UpdateCinematic

A tenth of the speed from the first step more than 500 ms after the main impact to the first step more than
1000 ms after it.
================
*/
void CatapultController::UpdateCinematic( uint32_t time ) {
	const uint32_t e = Since( impactTime, time );
	if ( e > 1000 ) {
		g_CatapultManager.EndSlowMotion();
		// With the flag cleared, Update stops calling this method until the next impact.
		impactHappened = false;
		impactTime = 0;
		if ( impactSoundsOn && slowMotionSoundOn ) {
			StopSound( slowMotionSound, 0.25f );
			ResumeSound( impactSound, 0.25f );
			slowMotionSoundOn = false;
		}
	} else if ( e > 500 ) {
		// Called again in each step of the window; it sets the same step length every time, so the
		// repetition has no effect. The sound swap is guarded by slowMotionSoundOn and happens
		// once.
		g_CatapultManager.BeginSlowMotion();
		if ( impactSoundsOn && !slowMotionSoundOn ) {
			PauseSound( impactSound, 0.25f );
			ResumeSound( slowMotionSound, 0.25f );
			slowMotionSoundOn = true;
		}
	}
}

/*
================
CatapultController::FireShot

Heavy and light shots land up to 10 units around the target (angle, then distance, from the catapult
stream); every shot starts at height 100, up to 5 units back toward the catapult.
================
*/
void CatapultController::FireShot( int32_t kind ) {
	Q_Vector point = target;
	if ( kind != SHOT_MAIN ) {
		const float angle = Stream().GetFloatInRange( 0.0f, FULL_TURN );
		// An even distance over an even angle packs the shots more densely near the target than at
		// the edge.
		const float distance = Stream().GetFloatInRange( 0.0f, SCATTER );
		point.x += TableCos( angle ) * distance;
		point.y += TableSin( angle ) * distance;
		if ( g_BuildingServices.getWorldWidth != nullptr ) {
			const float width = g_BuildingServices.getWorldWidth();
			// The point is kept inside the world before the terrain height is read, so the height
			// belongs to the final point. The main shot skips all this and uses the target as
			// given.
			point.x = point.x < 0.0f ? 0.0f : ( point.x > width ? width : point.x );
		}
		if ( g_BuildingServices.getWorldHeight != nullptr ) {
			const float height = g_BuildingServices.getWorldHeight();
			point.y = point.y < 0.0f ? 0.0f : ( point.y > height ? height : point.y );
		}
		point.z = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( point.x, point.y ) : 0.0f;
	}
	Q_Vector	d( target.x - building->position.x, target.y - building->position.y, 0.0f, 0.0f );
	const float len = std::sqrt( d.x * d.x + d.y * d.y );
	d.FastNormalize();
	// Capped by the distance to the catapult so that the start never passes behind it: a target 40
	// units away starts the shot 5 units back, one 3 units away starts it right above the
	// catapult.
	const float back = len < SHOT_START_BACK ? len : SHOT_START_BACK;
	d = Q_Vector( -d.x * back, -d.y * back, 0.0f, 0.0f );
	// Measured from the target, not from the scattered point, so all shots of a barrage come from
	// the same place and fan out.
	const Q_Vector start( target.x + d.x, target.y + d.y, SHOT_START_HEIGHT, 1.0f );
	const int32_t  type = kind == SHOT_MAIN ? PROJECTILE_MAIN : ( kind == SHOT_HEAVY ? PROJECTILE_HEAVY : PROJECTILE_LIGHT );
	g_ProjectileManager.LaunchProjectile( type, point, start, shooter, building, 10000.0f, 1000, false );
}

/*
================
CatapultController::EndShot

Ends this controller's slow motion too: a catapult that dies or is removed in the window would otherwise
never reach the step that ends it.
================
*/
void CatapultController::EndShot() {
	// Comes before the stage test because an impact can arrive after the stage is back at
	// STAGE_NONE, and its slow motion still has to end. It must also precede ClearShotState, which
	// clears the flag it reads.
	EndOwnSlowMotion();
	// Update calls this in every step for a dead building; after the first call there is nothing
	// left to do here.
	if ( stage == STAGE_NONE ) {
		return;
	}
	HideShadow();
	RemoveLaunchBall();
	StopWhistle();
	ClearShotState();
	state = STATE_COOLING;
	stateTime = Now();
}

/*
================
CatapultController::ClearShotState

The times, flags and counters of a shot; no stage.
================
*/
void CatapultController::ClearShotState() {
	// The target, the shooter, the reload state and the two impact sound flags are not touched;
	// callers handle those they need changed.
	fireTime = 0;
	throwAnimationOn = false;
	launchInFlight = false;
	whistleOn = false;
	stage1Start = 0;
	shadowStarted = false;
	shadowStart = 0;
	stage2Start = 0;
	mainShotFired = false;
	mainShotTime = 0;
	impactHappened = false;
	impactTime = 0;
	heavyShotsFired = 0;
	lastHeavyShot = 0;
	lightShotsFired = 0;
	lastLightShot = 0;
	stage = STAGE_NONE;
}

/*
================
CatapultController::EndOwnSlowMotion
================
*/
void CatapultController::EndOwnSlowMotion() {
	// The step length is shared by the whole game, so a controller without a recorded impact must
	// not restore it for another one.
	if ( impactHappened && g_CatapultManager.IsSlowMotion() ) {
		g_CatapultManager.EndSlowMotion();
		impactHappened = false;
		impactTime = 0;
	}
}

/*
================
CatapultController::Reset
================
*/
void CatapultController::Reset() {
	// Everything held outside the controller is given back before the fields are cleared. The
	// index survives, because Unregister still needs it after this call to return the controller
	// to the free list.
	EndOwnSlowMotion();
	ReleaseDecal( shadowDecal );
	RemoveLaunchBall();
	StopSound( whistleSound, 0.5f );
	StopSound( impactSound, 0.5f );
	StopSound( slowMotionSound, 0.5f );
	building = nullptr;
	target = Q_Vector( 0.0f, 0.0f, 0.0f, target.w );
	impactSoundsOn = false;
	slowMotionSoundOn = false;
	ClearShotState();
	state = STATE_FREE;
	stateTime = 0;
}

/*
================
CatapultController::Attach

A new catapult starts cooling down; its shadow decal is made now and stays hidden between barrages.
================
*/
void CatapultController::Attach( Building *newBuilding ) {
	// Drops whatever the controller held for an earlier building before it takes the new one.
	Reset();
	building = newBuilding;
	state = STATE_COOLING;
	stateTime = Now();
	ReleaseDecal( shadowDecal );
	shadowDecal = CreateDecal( DECAL_SHADOW, g_GameClock.GetRenderTime() );
	CatapultDecalLook look;
	look.alpha = 0.0f;
	look.startSizeX = look.startSizeY = look.endSizeX = look.endSizeY = 4.0f;
	look.colour = 0xFF000000u;
	// Only a starting place; ShowShadow moves the decal to the target when a shadow is drawn.
	look.position = newBuilding != nullptr ? newBuilding->position : Q_Vector();
	SetDecalLook( shadowDecal, look );
	ShowDecal( shadowDecal, false );
}

/*
================
CatapultController::ShowShadow
================
*/
void CatapultController::ShowShadow( float alpha, float size, uint32_t elapsed ) {
	CatapultDecalLook look;
	look.alpha = alpha;
	// Start and end sizes are equal, so the growth comes only from the size passed in at each
	// step.
	look.startSizeX = look.startSizeY = look.endSizeX = look.endSizeY = size;
	look.position = target;
	// Half a turn per second: 500 ms gives about 1.57 radians.
	look.rotation = static_cast<float>( elapsed ) * 0.001f * PI;
	look.colour = 0xFF000000u;
	if ( SetDecalLook( shadowDecal, look ) ) {
		ShowDecal( shadowDecal, true );
	}
}

// Only hides the decal, which is used again for the next barrage; Reset releases it.
void CatapultController::HideShadow() {
	ShowDecal( shadowDecal, false );
}

void CatapultController::StopWhistle() {
	StopSound( whistleSound, 0.5f );
	whistleOn = false;
}

void CatapultController::RemoveLaunchBall() {
	Projectile *slot = g_ProjectileManager.FindUsedNode( launchBall );
	// Without the id check, a slot since taken by another projectile would be removed in place of
	// the ball.
	if ( slot != nullptr && slot->engine == launchBallEngine ) {
		g_ProjectileManager.RemoveProjectile( slot );
	}
	launchBall = nullptr;
	launchBallEngine = NO_ENGINE_PROJECTILE;
}

/*
================
CatapultController::AddToStateHash
================
*/
void CatapultController::AddToStateHash( StateHash &hash ) const {
	hash.AddI32( index );
	hash.AddU32( building != nullptr ? building->GetHandleWord() : 0xFFFFFFFFu );
	hash.AddU32( fireTime );
	hash.AddU32( stateTime );
	hash.AddFloat( target.x );
	hash.AddFloat( target.y );
	hash.AddFloat( target.z );
	hash.AddFloat( target.w );
	hash.AddBool( throwAnimationOn );
	hash.AddBool( launchInFlight );
	hash.AddBool( whistleOn );
	hash.AddBool( impactSoundsOn );
	hash.AddBool( slowMotionSoundOn );
	hash.AddU32( stage1Start );
	hash.AddBool( shadowStarted );
	hash.AddU32( shadowStart );
	hash.AddU32( stage2Start );
	hash.AddBool( mainShotFired );
	hash.AddU32( mainShotTime );
	hash.AddBool( impactHappened );
	hash.AddU32( impactTime );
	hash.AddU32( heavyShotsFired );
	hash.AddU32( lastHeavyShot );
	hash.AddU32( lightShotsFired );
	hash.AddU32( lastLightShot );
	hash.AddI32( state );
	hash.AddI32( stage );
	hash.AddI32( shooter );
}

/* ==== CatapultManager ==== */

CatapultManager::CatapultManager()
	: initialised( false ), cinematicMode( false ), noWaitMode( false ), slowMotion( false ), controllers( nullptr ), usedCount( 0 ),
	  freeCount( 0 ) {}

/*
================
CatapultManager::Init
================
*/
bool CatapultManager::Init() {
	// A second Init first frees the old pool, so it neither leaks nor leaves buildings pointing
	// into it.
	Kill();
	controllers = new CatapultController[NUM_CONTROLLERS];
	usedCount = 0;
	freeCount = 0;
	for ( int32_t i = 0; i < NUM_CONTROLLERS; i++ ) {
		controllers[i].Reset();
		// The index has to equal the position in the array: the used and free lists hold indices,
		// and Owns compares against this field.
		controllers[i].index = i;
		AppendFree( i );
	}
	cinematicMode = noWaitMode = slowMotion = false;
	initialised = true;
	return true;
}

/*
================
CatapultManager::Kill
================
*/
void CatapultManager::Kill() {
	if ( !initialised ) {
		return;
	}
	// Has to run while the pool still exists, since it detaches the buildings from their
	// controllers.
	Reset();
	for ( int32_t i = 0; i < NUM_CONTROLLERS; i++ ) {
		controllers[i].Reset();
	}
	delete[] controllers;
	controllers = nullptr;
	usedCount = freeCount = 0;
	initialised = false;
}

/*
================
CatapultManager::Reset

Buildings that still point at their controller forget it, so that a stale pointer never drives a controller
given out again.
================
*/
void CatapultManager::Reset() {
	// Unregister removes the entry from the used list and moves the next one to the front, so
	// used[0] is a new controller each time round.
	while ( initialised && usedCount > 0 ) {
		CatapultController *c = &controllers[used[0]];
		if ( c->building != nullptr && c->building->catapultController == c ) {
			c->building->catapultController = nullptr;
		}
		Unregister( c );
	}
	if ( slowMotion ) {
		EndSlowMotion();
	}
	cinematicMode = false;
	noWaitMode = false;
	slowMotion = false;
	// the free list by index: controllers are given out in index order
	for ( int32_t i = 1; i < freeCount; i++ ) {
		const int32_t v = freeList[i];
		int32_t		  j = i - 1;
		while ( j >= 0 && freeList[j] > v ) {
			freeList[j + 1] = freeList[j];
			j--;
		}
		freeList[j + 1] = v;
	}
}

/*
================
CatapultManager::Register
================
*/
CatapultController *CatapultManager::Register( Building *building ) {
	if ( !initialised || freeCount == 0 || building == nullptr ) {
		return nullptr;
	}
	// Taken from the front, while released controllers join at the back, so the one free the
	// longest goes out first. Every index is in exactly one of the two lists.
	const int32_t i = freeList[0];
	for ( int32_t n = 1; n < freeCount; n++ ) {
		freeList[n - 1] = freeList[n];
	}
	freeCount--;
	controllers[i].Attach( building );
	used[usedCount++] = i;
	// The building's own catapultController pointer is not set here.
	return &controllers[i];
}

/*
================
CatapultManager::Unregister
================
*/
void CatapultManager::Unregister( CatapultController *c ) {
	// Makes a second release of the same controller harmless; it would otherwise put its index
	// into the free list twice.
	if ( !Owns( c ) ) {
		return;
	}
	c->Reset();
	RemoveUsed( c->index );
	AppendFree( c->index );
}

bool CatapultManager::Owns( const CatapultController *c ) const {
	// The range is checked before c->index is read, so a pointer from outside the pool is not
	// followed.
	if ( !initialised || c == nullptr || c < controllers || c >= controllers + NUM_CONTROLLERS ) {
		return false;
	}
	for ( int32_t n = 0; n < usedCount; n++ ) {
		if ( used[n] == c->index ) {
			return true;
		}
	}
	return false;
}

void CatapultManager::AppendFree( int32_t i ) {
	freeList[freeCount++] = i;
}

void CatapultManager::RemoveUsed( int32_t i ) {
	for ( int32_t n = 0; n < usedCount; n++ ) {
		if ( used[n] == i ) {
			// Closes the gap instead of swapping in the last entry, which keeps the order that
			// Update and the state hash depend on.
			for ( int32_t m = n + 1; m < usedCount; m++ ) {
				used[m - 1] = used[m];
			}
			usedCount--;
			return;
		}
	}
}

/*
================
CatapultManager::FindHandleByIndex
================
*/
CatapultController *CatapultManager::FindHandleByIndex( int32_t i ) const {
	// Looks only in the used list, so a free controller or an index out of range gives null.
	for ( int32_t n = 0; n < usedCount; n++ ) {
		if ( used[n] == i ) {
			return &controllers[i];
		}
	}
	return nullptr;
}

/*
================
CatapultManager::ClaimByIndex
================
*/
CatapultController *CatapultManager::ClaimByIndex( int32_t i ) {
	// Takes one particular controller instead of the next free one. Unlike Register it does not
	// attach a building, so the controller comes back in its reset state.
	for ( int32_t n = 0; n < freeCount; n++ ) {
		if ( freeList[n] == i ) {
			for ( int32_t m = n + 1; m < freeCount; m++ ) {
				freeList[m - 1] = freeList[m];
			}
			freeCount--;
			used[usedCount++] = i;
			return &controllers[i];
		}
	}
	return nullptr;
}

/*
================
CatapultManager::Update
================
*/
void CatapultManager::Update( uint32_t time ) {
	// The order matters: controllers firing in the same step draw from one random stream one after
	// the other.
	for ( int32_t n = 0; n < usedCount; n++ ) {
		controllers[used[n]].Update( time );
	}
}

/*
================
CatapultManager::BeginSlowMotion
================
*/
void CatapultManager::BeginSlowMotion() {
	// Slows the whole simulation by shortening its step. The flag also mutes the blast sounds of
	// medium and small impacts.
	g_GameClock.SetStepLength( SLOW_STEP_MS );
	slowMotion = true;
}

void CatapultManager::EndSlowMotion() {
	g_GameClock.SetStepLength( NORMAL_STEP_MS );
	slowMotion = false;
}

/* ==== Blasts ==== */

/*
================
CatapultManager::Blast

The four areas of a blast by game type: game types 0 and 1 have one set, all others another, in which the
medium and small blasts make none.
================
*/
void CatapultManager::Blast( const Q_Vector &position, int32_t shooter, int32_t size ) {
	struct AreaRow {
		int32_t kind;
		float	radius[2]; // game types 0 and 1, other types
		float	amount[2];
		float	angle[2];
		float	speed[2];
		bool	fading;
	};
	using A = CatapultArea;
	static const AreaRow large[4] = {
		{ A::DAMAGE_UNITS, { 15.0f, 5.0f }, { 1000.0f, 1000.0f }, {}, {}, false },
		{ A::DAMAGE_UNITS, { 20.0f, 20.0f }, { 1000.0f, 500.0f }, {}, {}, true },
		{ A::KNOCK_BACK_UNITS, { 20.0f, 16.0f }, {}, { 45.0f, 70.0f }, { 10.0f, 10.0f }, true },
		{ A::DAMAGE_BUILDINGS, { 15.0f, 5.0f }, { 1000.0f, 1000.0f }, {}, {}, false },
	};
	static const AreaRow medium[4] = {
		{ A::DAMAGE_UNITS, { 10.0f, 0.0f }, { 500.0f, 0.0f }, {}, {}, false },
		{ A::DAMAGE_UNITS, { 15.0f, 0.0f }, { 500.0f, 0.0f }, {}, {}, true },
		{ A::KNOCK_BACK_UNITS, { 10.0f, 0.0f }, {}, { 45.0f, 0.0f }, { 5.0f, 0.0f }, true },
		{ A::DAMAGE_BUILDINGS, { 10.0f, 0.0f }, { 500.0f, 0.0f }, {}, {}, false },
	};
	static const AreaRow small[4] = {
		{ A::DAMAGE_UNITS, { 5.0f, 0.0f }, { 250.0f, 0.0f }, {}, {}, false },
		{ A::DAMAGE_UNITS, { 7.0f, 0.0f }, { 200.0f, 0.0f }, {}, {}, true },
		{ A::KNOCK_BACK_UNITS, { 4.0f, 0.0f }, {}, { 45.0f, 0.0f }, { 2.0f, 0.0f }, true },
		{ A::DAMAGE_BUILDINGS, { 5.0f, 0.0f }, { 250.0f, 0.0f }, {}, {}, false },
	};
	// A size that is neither large nor medium is treated as small, here and in the helpers below.
	const AreaRow *rows = size == BLAST_LARGE ? large : ( size == BLAST_MEDIUM ? medium : small );
	const uint32_t growth = size == BLAST_LARGE ? 750 : ( size == BLAST_MEDIUM ? 375 : 150 );
	// Picks the column of the tables. A medium blast in game type 3 reads radius 0 in all four
	// rows and makes no area, but still leaves its decal.
	const int32_t  set = g_GameOptions.gameType == 0 || g_GameOptions.gameType == 1 ? 0 : 1;

	if ( !cinematicMode ) {
		ShakeCamera( position, size );
	}
	for ( int32_t i = 0; i < 4; i++ ) {
		CatapultArea area;
		area.kind = rows[i].kind;
		area.position = position;
		area.shooter = shooter;
		area.radius = rows[i].radius[set];
		area.growthMs = growth;
		area.amount = rows[i].amount[set];
		area.angle = rows[i].angle[set];
		area.speed = rows[i].speed[set];
		area.fading = rows[i].fading;
		CreateArea( area );
	}
	PlaceImpactDecals( position, size );
}

/*
================
CatapultManager::LargeImpact

Only the shooter's first type-39 catapult hears of the impact, whichever catapult fired.
================
*/
void CatapultManager::LargeImpact( const Q_Vector &position, int32_t shooter ) {
	Blast( position, shooter, BLAST_LARGE );
	// The areas and decals are made for any shooter; only the report to a controller needs a valid
	// player and an initialised building manager.
	if ( shooter < 0 || shooter >= BuildingManager::NUM_PLAYERS || !g_BuildingManager.IsInitialised() ) {
		return;
	}
	Building *first = g_BuildingManager.GetFirstBuildingOfType( shooter, TYPE_GIANT );
	// Owns also rejects a building without a controller. The impact sound comes from OnImpact, not
	// from here.
	if ( first != nullptr && Owns( first->catapultController ) ) {
		first->catapultController->OnImpact( position, shooter );
	}
}

void CatapultManager::MediumImpact( const Q_Vector &position, int32_t shooter ) {
	Blast( position, shooter, BLAST_MEDIUM );
	if ( !slowMotion ) {
		PlaySound( SOUND_BLAST, position );
	}
}

void CatapultManager::SmallImpact( const Q_Vector &position, int32_t shooter ) {
	Blast( position, shooter, BLAST_SMALL );
	if ( !slowMotion ) {
		PlaySound( SOUND_BLAST, position );
	}
}

/*
================
CatapultManager::PlaceImpactDecals

The rotations are drawn whether or not the pool has a decal, so every machine draws alike.
================
*/
void CatapultManager::PlaceImpactDecals( const Q_Vector &position, int32_t size ) {
	const float	   s = size == BLAST_LARGE ? 15.0f : ( size == BLAST_MEDIUM ? 7.5f : 3.75f );
	const int32_t  fadeStart = size == BLAST_LARGE ? 300000 : 30000;
	const int32_t  fadeLength = size == BLAST_LARGE ? 60000 : 30000;
	const uint32_t now = Now();

	CatapultDecalLook look;
	look.alpha = 0.9f;
	look.alphaVariance = -1.0f; // the decal type's
	look.startSizeX = look.startSizeY = look.endSizeX = look.endSizeY = s;
	look.fadeOutStart = fadeStart;
	look.fadeOutLength = fadeLength;
	look.position = position;
	// One draw for every blast and a second for a large one, in this order.
	look.rotation = Stream().GetFloatInRange( 0.0f, FULL_TURN );
	uint32_t decal = CreateDecal( DECAL_IMPACT, now );
	SetDecalLook( decal, look );
	if ( size != BLAST_LARGE ) {
		return;
	}
	CatapultDecalLook extra;
	extra.alpha = 0.9f;
	extra.startSizeX = extra.startSizeY = extra.endSizeX = extra.endSizeY = 8.0f;
	extra.fadeOutStart = 30000;
	extra.fadeOutLength = 30000;
	extra.position = position;
	extra.extraDrawFlag = true;
	extra.rotation = Stream().GetFloatInRange( 0.0f, FULL_TURN );
	decal = CreateDecal( DECAL_IMPACT_LARGE, now );
	SetDecalLook( decal, extra );
}

/*
================
CatapultManager::ShakeCamera

Reads only the local view and changes no simulation state. Full magnitude on screen or within 20 units of
the camera target, fading out to 30 units; the small blast has no duration and never shakes.
================
*/
void CatapultManager::ShakeCamera( const Q_Vector &position, int32_t size ) {
	const CatapultServices &s = g_CatapultServices;
	const float				magnitude = size == BLAST_LARGE ? 3.0f : ( size == BLAST_MEDIUM ? 2.0f : 1.0f );
	const float				duration = size == BLAST_LARGE ? 2.0f : ( size == BLAST_MEDIUM ? 1.0f : 0.0f );
	if ( s.isPointVisibleToLocal == nullptr || !s.isPointVisibleToLocal( position.x, position.y ) ) {
		return;
	}
	float shake = 0.0f;
	float sx = 0.0f, sy = 0.0f, width = 0.0f, height = 0.0f;
	// Without this service the size stays 0 by 0, no point counts as on screen, and the distance
	// to the camera target decides.
	if ( s.getRenderAreaSize != nullptr ) {
		s.getRenderAreaSize( width, height );
	}
	if ( s.projectToScreen != nullptr && s.projectToScreen( position, sx, sy ) && sx >= 0.0f && sx < width && sy >= 0.0f &&
		 sy < height ) {
		shake = magnitude;
	} else {
		const bool script = s.isScriptCameraActive != nullptr && s.isScriptCameraActive();
		Q_Vector   t;
		if ( s.getCameraTarget == nullptr || !s.getCameraTarget( script, t ) ) {
			return;
		}
		// A squared distance, compared with 20 * 20 = 400 and 30 * 30 = 900.
		const float q = ( position.x - t.x ) * ( position.x - t.x ) + ( position.y - t.y ) * ( position.y - t.y );
		if ( q < 400.0f ) {
			shake = magnitude;
		} else if ( q < 900.0f ) {
			// Falls off with the squared distance: at 25 units q is 625, the factor is 1 - 225 /
			// 500 = 0.55, and a large blast shakes with 1.65.
			shake = magnitude * ( 1.0f - ( q - 400.0f ) / 500.0f );
		}
	}
	if ( shake <= 0.0f || duration <= 0.0f || s.startJitter == nullptr ) {
		return;
	}
	const bool game = s.isGameCameraActive != nullptr && s.isGameCameraActive();
	// A shake already running is left to finish rather than restarted.
	if ( s.isJitterActive != nullptr && s.isJitterActive( !game ) ) {
		return;
	}
	s.startJitter( !game, duration, 2, shake );
}

/* ==== Script and command entries ==== */

/*
================
CatapultManager::ScriptFire
================
*/
bool CatapultManager::ScriptFire( Building *building, const Q_Vector &point, bool force ) {
	if ( building == nullptr || building->IsReleased() || building->IsDead() || !Owns( building->catapultController ) ) {
		return false;
	}
	// NaN fails every comparison, so the clamping in FireShot would let it through into the shot's
	// position.
	if ( !IsFinite( point.x ) || !IsFinite( point.y ) || !IsFinite( point.z ) ) {
		return false;
	}
	CatapultController *c = building->catapultController;
	if ( !c->CanFire() && !force ) {
		return false;
	}
	c->target = Q_Vector( point.x, point.y, point.z, 1.0f );
	c->Fire( building->GetOwner(), force );
	// Fire returns nothing, so the stage tells whether the shot began. A forced call on an
	// incomplete building ends up here with false.
	return c->stage == CatapultController::STAGE_LAUNCH;
}

/*
================
CatapultManager::CommandFire

The building comes with the command (the commanding player's selection), never the local one.
================
*/
bool CatapultManager::CommandFire( Building *building, int32_t shooter, float x, float y, float z ) {
	if ( building == nullptr || building->IsReleased() || !Owns( building->catapultController ) ) {
		return false;
	}
	if ( !IsFinite( x ) || !IsFinite( y ) || !IsFinite( z ) ) {
		return false;
	}
	CatapultController *c = building->catapultController;
	if ( !c->CanFire() ) {
		return false;
	}
	// Set only after CanFire has agreed, so a refused command cannot move the target of a running
	// barrage.
	c->target = Q_Vector( x, y, z, 1.0f );
	// The shooter is the one given by the caller, whereas ScriptFire uses the building's owner.
	c->Fire( shooter, false );
	return true;
}

/*
================
CatapultManager::CheckReadyToFire
================
*/
CatapultReadyCheck CatapultManager::CheckReadyToFire( uint32_t buildingHandle ) {
	Building *b = g_BuildingManager.IsInitialised() ? g_BuildingManager.Resolve( ObjectHandle( buildingHandle ) ) : nullptr;
	if ( b == nullptr || b->IsDead() || !Owns( b->catapultController ) ) {
		return CATAPULT_GONE;
	}
	if ( !b->catapultController->CanFire() ) {
		return CATAPULT_NOT_READY;
	}
	// The event is raised only for a catapult that can fire; the other two results leave without
	// it.
	if ( g_CatapultServices.raiseScriptEvent != nullptr ) {
		g_CatapultServices.raiseScriptEvent( EVENT_READY_TO_FIRE, buildingHandle, 0xFFFFFFFFu );
	}
	return CATAPULT_READY;
}

/*
================
CatapultManager::AddToStateHash
================
*/
void CatapultManager::AddToStateHash( StateHash &hash ) const {
	hash.AddBool( initialised );
	hash.AddBool( cinematicMode );
	hash.AddBool( noWaitMode );
	hash.AddBool( slowMotion );
	// Before Init there is no controller array to walk.
	if ( !initialised ) {
		return;
	}
	hash.AddI32( usedCount );
	for ( int32_t n = 0; n < usedCount; n++ ) {
		hash.AddI32( used[n] );
	}
	// The order of the free list is hashed as well, because it decides which controller the next
	// Register hands out.
	hash.AddI32( freeCount );
	for ( int32_t n = 0; n < freeCount; n++ ) {
		hash.AddI32( freeList[n] );
	}
	for ( int32_t n = 0; n < usedCount; n++ ) {
		controllers[used[n]].AddToStateHash( hash );
	}
}
