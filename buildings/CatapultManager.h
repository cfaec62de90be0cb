#ifndef BUILDINGS_CATAPULTMANAGER_H
#define BUILDINGS_CATAPULTMANAGER_H

#include <cstdint>

#include "base/Q_Vector.h"

class Q_ByteReader;
class Q_ByteWriter;
class Q_File;
class Building;
class StateHash;
struct Projectile;

/*
===============================================================================

	Catapults

	Buildings of types 39 and 41 fire one barrage at a point once reloaded.
	The manager owns 10 controllers and gives one to each catapult building
	when it is set up; the building keeps it in catapultController and gives
	it back when it is removed. An eleventh catapult gets none and never
	fires.

	Reload cycle (state): 0 cooling down (5000 ms in damage state 3), 1
	reloading (animation 11 to its end), 2 ready (animation 3), 3 shooting.
	Barrage (stage): -1 none, 0 launch (throw animation 14 and a ball flying
	out of view), 1 warning (whistle and a growing shadow at the target), 2
	barrage (one main shot at the start, then 5 heavy and 20 light shots
	spread over the rest of 5000 ms), 3 ending. No-wait mode skips the launch
	and shortens the warning to single steps. Cinematic mode slows the whole
	game to a tenth from 500 to 1000 ms after the main impact.

	Every shot lands in a blast of its size (large for the main shot, medium
	for a heavy, small for a light shot): growing areas against the shooter's
	enemies, impact decals and a camera shake; the large blast tells the
	shooter's first type-39 catapult of the impact.

	Runs in the simulation step on game time. Stream 8 of the game's random
	streams serves the scatter (two draws per heavy or light shot) and the
	impact decals' rotations (one each, made whether or not a decal is had).
	Simulation state (AddToStateHash): the modes, slowMotion, the list orders
	and every controller's state, stage, times, counters, target and shooter;
	decal, sound and projectile handles are not.

===============================================================================
*/

class CatapultController {
public:
	static constexpr uint32_t COOLDOWN_MS = 5000;
	static constexpr uint32_t BARRAGE_MS = 5000;
	static constexpr uint32_t FIRST_SCATTER_SHOT_MS = 1500; // after the main shot
	static constexpr uint32_t HEAVY_SHOTS = 5;
	static constexpr uint32_t LIGHT_SHOTS = 20;
	static constexpr int32_t  ANIM_IDLE = 0;
	static constexpr int32_t  ANIM_READY = 3;
	static constexpr int32_t  ANIM_RELOAD = 11;
	static constexpr int32_t  ANIM_THROW = 14;
	static constexpr int32_t  SHOT_LIGHT = 0;
	static constexpr int32_t  SHOT_HEAVY = 1;
	static constexpr int32_t  SHOT_MAIN = 2;
	static constexpr int32_t  STATE_FREE = -1;
	static constexpr int32_t  STATE_COOLING = 0;
	static constexpr int32_t  STATE_RELOADING = 1;
	static constexpr int32_t  STATE_READY = 2;
	static constexpr int32_t  STATE_SHOOTING = 3;
	static constexpr int32_t  STAGE_NONE = -1;
	static constexpr int32_t  STAGE_LAUNCH = 0;
	static constexpr int32_t  STAGE_WARNING = 1;
	static constexpr int32_t  STAGE_BARRAGE = 2;
	static constexpr int32_t  STAGE_ENDING = 3;

	CatapultController();

	// Built, complete, in damage state 3, no barrage and ready.
	bool CanFire() const;
	// Force first makes the controller ready; then, when it can fire, starts a barrage at target for shooter.
	void Fire( int32_t shooter, bool force );
	// The throw animation's event: the launch ball leaves from the bone up to height 100.
	void LaunchBall( int32_t bone );
	// The main shot's large blast has landed (at position, for shooter).
	void OnImpact( const Q_Vector &position, int32_t shooter );
	// One simulation step at game time.
	void Update( uint32_t time );
	// Ends a running barrage: cooling down again from now.
	void EndShot();
	// Back to a free controller; handles released, sounds stopped.
	void Reset();
	// Given out to building: cooling down from now, with a hidden shadow decal.
	void Attach( Building *newBuilding );
	// One shot of kind (SHOT_LIGHT, SHOT_HEAVY, SHOT_MAIN) toward target.
	void FireShot( int32_t kind );

	// The controller record; version 1 ends after the projectile fields.
	void WriteRecord( Q_ByteWriter &out ) const;
	bool ReadRecord( Q_ByteReader &in, int32_t version );
	void AddToStateHash( StateHash &hash ) const;

	// ==== fields ====
	int32_t		index;
	Building   *building;
	uint32_t	fireTime;
	uint32_t	stateTime;
	Q_Vector	target;
	bool		throwAnimationOn;
	bool		launchInFlight;
	bool		whistleOn;
	bool		impactSoundsOn;
	bool		slowMotionSoundOn;
	uint32_t	stage1Start;
	bool		shadowStarted;
	uint32_t	shadowStart;
	uint32_t	stage2Start;
	bool		mainShotFired;
	uint32_t	mainShotTime;
	bool		impactHappened;
	uint32_t	impactTime;
	uint32_t	heavyShotsFired;
	uint32_t	lastHeavyShot;
	uint32_t	lightShotsFired;
	uint32_t	lastLightShot;
	int32_t		state;
	int32_t		stage;
	int32_t		shooter;
	uint32_t	shadowDecal;
	Projectile *launchBall;
	int32_t		launchBallEngine; // the engine projectile the ball had when launched
	uint32_t	whistleSound;
	uint32_t	impactSound;
	uint32_t	slowMotionSound;

private:
	void UpdateReload( uint32_t time );
	void UpdateLaunch();
	void UpdateWarning( uint32_t time );
	void UpdateBarrage( uint32_t time );
	void UpdateEnding();
	void UpdateCinematic( uint32_t time );
	void FireSpread( uint32_t time, int32_t kind, uint32_t total, uint32_t &fired, uint32_t &last );
	void RemoveLaunchBall();
	void ShowShadow( float alpha, float size, uint32_t elapsed );
	void HideShadow();
	void StopWhistle();
	void EndOwnSlowMotion();
	void ClearShotState();
	bool IsBuildingAnimationOver() const;
};

// What the ready-to-fire script registration reports on one check.
enum CatapultReadyCheck : int32_t {
	CATAPULT_NOT_READY = 0, // keep the registration
	CATAPULT_READY = 1,		// event 70 raised; the registration is done
	CATAPULT_GONE = 2		// gone, dead or without a controller: ended without the event
};

class CatapultManager {
public:
	static constexpr int32_t  NUM_CONTROLLERS = 10;
	static constexpr int32_t  TYPE_GIANT = 39;
	static constexpr int32_t  TYPE_SIEGE = 41;
	static constexpr int32_t  SLOW_STEP_MS = 10;
	static constexpr int32_t  NORMAL_STEP_MS = 100;
	static constexpr int32_t  BLAST_SMALL = 0;
	static constexpr int32_t  BLAST_MEDIUM = 1;
	static constexpr int32_t  BLAST_LARGE = 2;
	static constexpr int32_t  EVENT_READY_TO_FIRE = 70;
	static constexpr uint32_t LARGE_IMPACT_DELAY = 200;

	CatapultManager();

	// Sets the 10 controllers up, all free in index order; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// A new game: every controller given back, the modes and the slow motion off, the free list by index.
	void Reset();

	// The head of the free list for building; null when all 10 are given out or not set up.
	CatapultController *Register( Building *building );
	// Gives a building's controller back; nothing for null or a controller that is not given out.
	void				Unregister( CatapultController *controller );
	CatapultController *GetController( CatapultController *handle ) const { return handle; }
	// The given-out controller with that index, null when none (the saved game's reference).
	CatapultController *FindHandleByIndex( int32_t index ) const;
	// Gives out the free controller with that index (the loader); null when it is not free.
	CatapultController *ClaimByIndex( int32_t index );

	// Every given-out controller in list order, once per simulation step.
	void Update( uint32_t time );

	// The blasts at a world point for the player that fired.
	void LargeImpact( const Q_Vector &position, int32_t shooter );
	void MediumImpact( const Q_Vector &position, int32_t shooter );
	void SmallImpact( const Q_Vector &position, int32_t shooter );
	void ShakeCamera( const Q_Vector &position, int32_t size );
	void PlaceImpactDecals( const Q_Vector &position, int32_t size );

	void BeginSlowMotion();
	void EndSlowMotion();

	// The script's fire entry: a live building with a controller that can fire (or force) shoots at the
	// point for its owner. False when nothing was fired; a non-finite point is refused.
	bool			   ScriptFire( Building *building, const Q_Vector &point, bool force );
	// The fire command: the command's building shoots for shooter when it can fire; false otherwise.
	bool			   CommandFire( Building *building, int32_t shooter, float x, float y, float z );
	// One check of the ready-to-fire registration of the building with that handle word.
	CatapultReadyCheck CheckReadyToFire( uint32_t buildingHandle );

	void SetCinematicMode( bool on ) { cinematicMode = on; }
	void SetNoWaitMode( bool on ) { noWaitMode = on; }
	bool IsCinematicMode() const { return cinematicMode; }
	bool IsNoWaitMode() const { return noWaitMode; }
	bool IsSlowMotion() const { return slowMotion; }

	int32_t				GetUsedCount() const { return usedCount; }
	CatapultController *GetUsed( int32_t n ) const { return n >= 0 && n < usedCount ? &controllers[used[n]] : nullptr; }
	CatapultController *GetFirstFree() const { return freeCount > 0 ? &controllers[freeList[0]] : nullptr; }

	// The catapults block (version 2; 1 lacks the no-wait byte); LoadState expects a reset manager.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// The free-list order.
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );

	void AddToStateHash( StateHash &hash ) const;

private:
	void Blast( const Q_Vector &position, int32_t shooter, int32_t size );
	bool Owns( const CatapultController *c ) const;
	void AppendFree( int32_t index );
	void RemoveUsed( int32_t index );

	bool				initialised;
	bool				cinematicMode;
	bool				noWaitMode;
	bool				slowMotion;
	CatapultController *controllers;
	int32_t				used[NUM_CONTROLLERS];
	int32_t				usedCount;
	int32_t				freeList[NUM_CONTROLLERS];
	int32_t				freeCount;
};

extern CatapultManager g_CatapultManager;

#endif
