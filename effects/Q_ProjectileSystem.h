#ifndef EFFECTS_Q_PROJECTILESYSTEM_H
#define EFFECTS_Q_PROJECTILESYSTEM_H

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Random.h"
#include "base/Q_Vector.h"
#include "effects/Q_KeyBlockPool.h"
#include "effects/Q_RecordPool.h"
#include "effects/engine/Q_Effect.h"
#include "render/models/Q_ModelInstance.h"
#include "units/ProjectileEngine.h"

class Q_ByteReader;
class Q_ByteWriter;
class Q_ModelManager;
class StateHash;

/*
===============================================================================

	Q_ProjectileSystem

	The engine's flying-object simulator. A projectile flies by its
	definition's motion track (ballistic, straight, ground-following, orbit,
	homing), answers impacts by the definition's impact records (bounce,
	skid, stop, scatter), runs timed events, dies, fades and ends. What the
	world is made of is asked through fourteen callback slots (slot 7 does
	not exist, slot 3 is never called).

	Every projectile is two records from one pool of 2048: the simulation
	record, advanced only by Update on simulation steps, which alone tests
	collisions, fires events and draws from the random generator; and its
	presentation record, advanced by Advance every drawn frame and set to a
	copy of the simulation record after each step. Projectiles are named by
	the simulation record's id (ids grow by two, from 0 after RemoveAll).

	All times are game milliseconds given by the caller; there is no clock
	here. The presentation step draws its random numbers from a generator of
	its own, never from the simulation's.

	Memory comes from pools built once: definitions (32, no growth), records
	(2048, no growth) and model instances (512, growing by 256). Definitions
	are read from the projectiles archive by entry index the first time a
	projectile of that kind is made and stay while projectiles hold a
	reference; each definition keeps its keys in key pools sized from the
	file. A projectile's model and effects are let go when it ends: the
	effects are stopped and kept on a retired list until they finish, as are
	the one-shot effects of impacts.

===============================================================================
*/

struct Q_ProjectileMotionKey {
	uint32_t timeMs = 0;
	float	 speed = 10.0f;
	float	 speedSpread = 0.0f;
	int32_t	 type = 1; // 0 ballistic, 1 straight, 2 ground-following, 3 orbit, 4 homing
	uint8_t	 useLaunchAngle = 0;
	float	 variation = 0.0f;
	uint32_t turnRate = 0;
};

struct Q_ProjectileImpact {
	static constexpr uint32_t COMMAND_CAPACITY = 1024;
	enum Response : int32_t {
		BOUNCE = 0,
		SKID = 1,
		STOP = 2,
		SCATTER = 3
	};

	int32_t	 surfaceKind = 0;
	int32_t	 commandKind = -1;
	uint32_t commandSize = 0;
	uint8_t	 command[COMMAND_CAPACITY] = {};
	int32_t	 sound = -1;
	int32_t	 effect = -1;
	int32_t	 mark = -1;
	float	 fadeDelay = 0.0f;
	float	 fadeDelaySpread = 0.0f;
	float	 fadeLength = 0.0f;
	float	 fadeLengthSpread = 0.0f;
	uint8_t	 options[6] = { 0, 0, 1, 0, 0, 0 };
	int32_t	 response = BOUNCE;
	float	 parameters[6] = { 0.4f, 0.2f, 4.0f, 0.0f, 0.0f, 0.0f };

	// The defaults of a record of that response kind.
	void SetResponse( int32_t kind );
};

struct Q_ProjectileEvent {
	int32_t	 kind = 0; // 0 once at a time, 1 periodic, 2 near the target
	float	 base = 0.0f;
	float	 spread = 0.0f;
	int32_t	 commandKind = -1;
	uint32_t commandSize = 0;
	uint8_t	 command[Q_ProjectileImpact::COMMAND_CAPACITY] = {};
};

struct Q_ProjectileTransformKey {
	uint32_t	 timeMs = 0;
	uint8_t		 orientAlongPath = 0;
	Q_Vector	 axisA;
	float		 speedA = 0.0f;
	Q_Vector	 axisAOther;
	float		 speedASpread = 0.0f;
	Q_Quaternion rotation;
	Q_Quaternion rotationSpread;
	Q_Vector	 axisB;
	float		 speedB = 0.0f;
	Q_Vector	 axisBOther;
	float		 speedBSpread = 0.0f;
	Q_Vector	 offset;
	Q_Vector	 offsetOther;
	float		 swirlRadius = 0.0f;
	float		 swirlRadiusSpread = 0.0f;
	int32_t		 swirlSpeed = 0;
	int32_t		 swirlSpeedSpread = 0;
	int32_t		 wobbleAngle = 0;
	int32_t		 wobbleAngleSpread = 0;
	float		 wobbleAmplitude = 0.0f;
	float		 wobbleAmplitudeSpread = 0.0f;
	float		 wobbleWavelength = 0.0f;
	float		 wobbleWavelengthSpread = 0.0f;
};

// An effect attached to a visual: its index, the model's attachment point (-1 none), shown outside the view.
struct Q_ProjectileVisualSlot {
	int32_t effect = -1;
	int32_t attachment = -1;
	uint8_t alwaysShown = 0;
};

struct Q_ProjectileVisualKey {
	static constexpr uint32_t NUM_SLOTS = 4;

	uint32_t			   timeMs = 0;
	int32_t				   kind = -1; // -1 none, 0 model, 1 effect
	int32_t				   id = -1;	  // model or effect index
	uint8_t				   alwaysShown = 0;
	float				   scale = 1.0f;
	float				   scaleSpread = 0.0f;
	Q_ProjectileVisualSlot slots[NUM_SLOTS];
};

struct Q_ProjectileDefinition {
	uint32_t								  lifetimeMs = 4000;
	int32_t									  archiveIndex = -1;
	Q_KeyBlockArray<Q_ProjectileMotionKey>	  motionKeys;	   // in time order
	Q_KeyBlockArray<Q_ProjectileVisualKey>	  visualKeys;	   // in time order
	int32_t									  visualKind = -1; // of the first visual key: -1 none, 0 model, 1 effect
	// collision block
	int32_t									  shape = 0; // 0 sphere, 1 box, 2 point
	float									  size[3] = {};
	uint8_t									  atAttachment = 0;
	int32_t									  attachment = -1;
	// hit options: collides with the ground, hits buildings, hits map objects, hits units, hits its target
	// when passing it, (unused)
	uint8_t									  hitOptions[6] = { 1, 1, 1, 1, 0, 0 };
	uint32_t								  impactsBase = 1;
	uint32_t								  impactsSpread = 0;
	Q_ProjectileImpact						  defaultImpact;
	Q_KeyBlockArray<Q_ProjectileImpact>		  impacts;		 // in file order
	Q_KeyBlockArray<Q_ProjectileEvent>		  events;		 // in file order
	Q_KeyBlockArray<Q_ProjectileTransformKey> transformKeys; // in time order

	// Every field to its default; the key pools are set up again by the next load.
	void					  SetDefaults();
	// Reads a "PROJ" chunk file (versions 1 to 6) and closes it; true only when everything was read.
	bool					  Load( Q_File &file );
	// Load of an archive entry; the entry index is kept on success.
	bool					  LoadFromArchive( int32_t index, Q_ArchiveHandle archive );
	// The record for a surface kind, or the default.
	const Q_ProjectileImpact &FindImpact( int32_t surfaceKind ) const;
	// The ground clearance of the shape: radius, half diagonal or 0.
	float					  GetClearance() const;
};

struct Q_ProjectileMotionState {
	int32_t currentKey = -1;
	int32_t nextKey = -1;
	float	speed = 0.0f;
	int32_t type = 1;
	uint8_t useLaunchAngle = 0;
	float	launchAngle = 45.0f;
	float	variation = 0.0f;
	float	turnRate = 0.0f;
	float	nextSpeed = 0.0f;
};

// The values of one transform key after rolling its spreads.
struct Q_ProjectileTransformValues {
	Q_Vector	 axisA;
	float		 speedA = 0.0f;
	Q_Quaternion rotation;
	Q_Vector	 axisB;
	float		 speedB = 0.0f;
	Q_Vector	 offset;
	float		 swirlRadius = 0.0f;
	int32_t		 swirlSpeed = 0;
	int32_t		 wobbleAngle = 0;
	float		 wobbleAmplitude = 0.0f;
	float		 wobbleWavelength = 0.0f;
};

struct Q_ProjectileTransformState {
	int32_t						currentKey = -1;
	int32_t						nextKey = -1;
	uint8_t						orientAlongPath = 0;
	float						segmentStart = 0.0f; // seconds
	float						accumulatedA = 0.0f; // degrees of the finished segments
	float						accumulatedB = 0.0f;
	Q_ProjectileTransformValues now;
	Q_ProjectileTransformValues rolled[3]; // current, next, after next
};

// What a projectile shows: the model instance and the effects it owns (shared by its presentation record).
struct Q_ProjectileVisualState {
	int32_t			 currentKey = -1;
	int32_t			 nextKey = -1;
	int32_t			 kind = -1; // -1 none, 0 model, 1 effect
	float			 scale = 1.0f;
	Q_ModelInstance *model = nullptr;
	HQEFFECT		 effect = nullptr;
	HQEFFECT		 attached[Q_ProjectileVisualKey::NUM_SLOTS] = {};
	float			 scales[3] = { 1.0f, 1.0f, 1.0f }; // rolled: current, next, after next key
};

struct Q_ProjectileImpactState {
	uint32_t impactsAllowed = 1;
	float	 fadeDelay = 0.0f;
	float	 fadeLength = 0.0f;
	int32_t	 surfaceKind = 0;
	float	 randomA = 0.0f;
	float	 randomB = 0.0f;
};

class Q_Projectile : public EngineProjectile {
public:
	int32_t						  state = 0;
	const Q_ProjectileDefinition *definition = nullptr;
	int32_t						  definitionIndex = -1;
	uint32_t					  startTime = 0;
	uint32_t					  elapsed = 0;
	uint32_t					  previousElapsed = 0;
	float						  distanceTravelled = 0.0f;
	Q_Vector					  origin;
	Q_Vector					  nextPosition;
	uint32_t					  impactCount = 0;
	uint32_t					  bounceCount = 0;
	uint32_t					  firstImpactTime = 0;
	uint32_t					  deathTime = 0;
	int32_t						  markId = -1;
	int32_t						  stopParameter = -1;
	int32_t						  swirlDirection = 0;
	float						  alpha = 1.0f; // the dying fade
	Q_ProjectileMotionState		  motion;
	Q_ProjectileImpactState		  impact;
	Q_ProjectileTransformState	  transform;
	Q_ProjectileVisualState		  visual;
	Q_Vector					  offset;
	Q_Matrix					  orientation;
	Q_Matrix					  previousOrientation;
	Q_Quaternion				  spin;
	Q_Quaternion				  previousSpin;
	float						  randoms[3] = {};
	Q_Projectile				 *presentation = nullptr;
	Q_Projectile				 *simulation = nullptr;
	Q_Projectile				 *liveNext = nullptr; // live list (simulation records)

	// Every field back to its default after reset; the list link is kept.
	void Reset();
	// The world transform: spin (after the flight frame when the key orients along the path) at the position.
	void GetTransform( Q_Matrix &out ) const;
	// The same from the previous position, orientation and spin.
	void GetPreviousTransform( Q_Matrix &out ) const;
	// On a simulation record: the transform of its presentation record (its own without one).
	void GetPresentationTransform( Q_Matrix &out ) const;
	// Copies of the definition's impact record for a surface kind (the default under it), and the default;
	// false without a definition.
	bool GetImpact( int32_t surfaceKind, Q_ProjectileImpact &out ) const;
	bool GetDefaultImpact( Q_ProjectileImpact &out ) const;
};

class Q_ProjectileCallback {
public:
	virtual ~Q_ProjectileCallback() = default;
	virtual void Apply( Q_Projectile &p ) = 0;
};

// Runs an impact's or event's command: opcode, operands and their count, the projectile.
typedef void ( *Q_ProjectileCommandRunner )( uint32_t opcode, const uint8_t *operands, uint32_t count, Q_Projectile &p );
// Plays an impact's sound cue at a point.
typedef void ( *Q_ProjectileSoundPlayer )( int32_t sound, const Q_Vector &position );

class Q_ProjectileSystem {
public:
	enum Slot : int32_t {
		AFTER_STEP = 0,
		UPDATE_GROUND_HEIGHT = 1,
		UPDATE_TARGET = 2,
		RESERVED = 3,
		TEST_GROUND_HIT = 4,
		TEST_OBJECT_HIT = 5,
		UPDATE_SURFACE_NORMAL = 6,
		CHOOSE_LAUNCH_ANGLE = 8,
		ON_LAUNCH = 9,
		ON_RELEASE = 10,
		PLACE_MARK = 11,
		ON_STOP = 12,
		ON_GROUND_STEP = 13,
		NUM_SLOTS = 14
	};
	static constexpr uint32_t NUM_RECORDS = 2048;
	static constexpr uint32_t NUM_DEFINITIONS = 32;
	static constexpr uint32_t NUM_MODEL_INSTANCES = 512;
	static constexpr uint32_t MODEL_INSTANCE_GROWTH = 256;
	static constexpr uint32_t MAX_IMPACT_EFFECTS = 1024;
	static constexpr uint32_t PRESENTATION_SEED = 12345;
	static constexpr float	  DEFAULT_GRAVITY = -5.6f;

	struct DefinitionEntry {
		uint32_t				references;
		Q_ProjectileDefinition *definition;
	};

	// Builds the first blocks of the three pools.
	Q_ProjectileSystem();
	~Q_ProjectileSystem();
	Q_ProjectileSystem( const Q_ProjectileSystem & ) = delete;
	Q_ProjectileSystem &operator=( const Q_ProjectileSystem & ) = delete;

	// RemoveAll, then the model manager, the generator, the effect group, gravity -5.6 and the default callbacks.
	void Init( Q_ModelManager *models, Q_Random *random, Q_EffectGroup *group );
	void Init( Q_Random *r ) { Init( nullptr, r, nullptr ); }
	// Slot 7 and slots above 13 are ignored; null restores the default.
	void SetCallback( Q_ProjectileCallback *callback, int32_t slot );
	// A definition the caller keeps (and keeps referenced) under an index, ahead of the table; null forgets it.
	void SetDefinition( int32_t index, const Q_ProjectileDefinition *definition );
	// Forgets the definitions set by the caller.
	void ClearDefinitions();
	void SetCommandRunner( Q_ProjectileCommandRunner runner ) { commandRunner = runner; }

	// The runner of the impact and event commands; null when none is set.
	Q_ProjectileCommandRunner GetCommandRunner() const { return commandRunner; }
	// The player of the impact sounds; null plays none.
	void					  SetSoundPlayer( Q_ProjectileSoundPlayer player ) { soundPlayer = player; }
	Q_ProjectileSoundPlayer	  GetSoundPlayer() const { return soundPlayer; }

	// The definition table: frees the old one, remembers the archive and makes count empty entries; the entries,
	// null for a count of 0.
	DefinitionEntry				 *InitDefinitionTable( uint32_t count, Q_ArchiveHandle archive );
	// Forgets the entries (their definitions are not released) and the archive.
	void						  FreeDefinitionTable();
	// A reference to the definition of an index, read from the archive when no projectile holds it; null when
	// there is no table or archive, the index is outside it, the definition pool is full or the entry fails to load.
	const Q_ProjectileDefinition *AcquireDefinition( int32_t index );
	// Drops a reference; the last one gives the record back to the pool and empties the entry.
	void						  ReleaseDefinition( const Q_ProjectileDefinition *definition );
	// A record with a reference to the definition of an index, for a saved projectile; null (nothing kept) when
	// the record pool is empty or the definition cannot be had.
	Q_Projectile				 *TakeRecordForLoad( int32_t index );
	// The references an index holds; 0 when it is empty or outside the table.
	uint32_t					  GetDefinitionReferences( int32_t index ) const;
	uint32_t					  GetDefinitionTableCount() const { return tableCount; }

	// The new projectile's id; -1 when the definition cannot be had or the record pool is empty.
	int32_t		  CreateProjectile( const Q_Vector &origin, int32_t definition, uint32_t startTime, const Q_Vector &target );
	// Nothing for an id that has ended.
	void		  RemoveProjectile( int32_t id );
	Q_Projectile *FindProjectile( int32_t id );
	// The simulation step of every live projectile, ended ones removed; then finished effects released.
	void		  Update( uint32_t now );
	// The presentation step of every presentation record.
	void		  Advance( uint32_t now );
	// Draws every presentation record; with flush, the model manager's batch is flushed.
	void		  Draw( bool flush );
	// Ends every projectile (their release callbacks run), retires the impact effects; ids start at 0 again.
	void		  RemoveAll();
	// RemoveAll, every retired effect released, the record pool rebuilt (a game ends or is loaded).
	void		  Reset();
	// Reset, then the definition and model-instance pools rebuilt and the table freed.
	void		  Shutdown();
	// The launch velocity from the motion state, position and target.
	void		  ComputeLaunchVelocity( Q_Projectile &p );

	// Live simulation records in creation order.
	Q_Projectile	*GetFirst() { return liveHead; }
	Q_Projectile	*GetNext( const Q_Projectile *p ) { return p->liveNext; }
	uint32_t		 GetLiveCount() const { return liveCount; }
	float			 GetGravity() const { return gravity; }
	void			 SetGravity( float g ) { gravity = g; }
	uint32_t		 GetImpactEffectCount() const { return static_cast<uint32_t>( impactEffects.size() ); }
	uint32_t		 GetRetiredEffectCount() const { return static_cast<uint32_t>( retiredEffects.size() ); }
	uint32_t		 GetFreeRecordCount() const { return recordPool.GetFreeCount(); }
	uint32_t		 GetFreeDefinitionCount() const { return definitionPool.GetFreeCount(); }
	uint32_t		 GetFreeModelInstanceCount() const { return modelPool.GetFreeCount(); }
	uint32_t		 GetModelInstanceTotal() const { return modelPool.GetTotal(); }
	// A model instance from the pool for a projectile's visual; back through the projectile's release.
	Q_ModelInstance *TakeModelInstance() { return modelPool.Take(); }
	Q_EffectGroup	*GetEffectGroup() const { return effectGroup; }
	Q_ModelManager	*GetModelManager() const { return modelManager; }

	// Simulation state: gravity, next id, then every simulation record in list order.
	void AddToStateHash( StateHash &hash ) const;

	// The saved block: version 1, the live projectiles (definition index and record each), next id, gravity.
	bool Save( Q_File &file ) const;
	// Reset, then the block; false at the first failed read or bad value, the projectiles read so far kept.
	bool Load( Q_File &file );
	// What the block leaves out of each live projectile (the rolled motion, transform and visual states, the
	// swirl direction, homing range, launch flag and fade), for the game's continuation entry: version 1, the
	// live count, then each projectile's id and fields in list order.
	bool SaveContinuation( Q_File &file ) const;
	// Read after Load: the count and each id must match the live list, and every key index its definition;
	// false at the first failed read or bad value.
	bool LoadContinuation( Q_File &file );

private:
	float						  Rand();
	float						  VariedFloat( float base, float spread ) { return base + Rand() * spread; }
	int32_t						  VariedInt( float base, float spread );
	uint32_t					  VariedUnsigned( float base, float spread );
	void						  Call( int32_t slot, Q_Projectile &p ) { callbacks[slot]->Apply( p ); }
	void						  Unlink( Q_Projectile *p, Q_Projectile *previous );
	void						  Release( Q_Projectile *p, Q_Projectile *previous );
	void						  ReleaseResources( Q_Projectile &p );
	void						  Retire( HQEFFECT handle );
	void						  ReleaseFinished( std::vector<HQEFFECT> &list );
	void						  ReleaseEffects( std::vector<HQEFFECT> &list );
	void						  StartImpactEffect( Q_Projectile &p, int32_t effect );
	bool						  InitProjectile( Q_Projectile &p, const Q_ProjectileDefinition *definition, uint32_t startTime, const Q_Vector &target,
												  const Q_Vector &origin );
	void						  InitMotion( Q_Projectile &p );
	bool						  UpdateMotion( Q_Projectile &p, const Q_Projectile *source );
	void						  SetMotionKey( Q_Projectile &p, int32_t key );
	void						  InitImpactState( Q_Projectile &p );
	static void					  InitCollision( Q_Projectile &p );
	void						  RollTransform( const Q_ProjectileTransformKey &k, Q_ProjectileTransformValues &out );
	void						  InitTransform( Q_Projectile &p );
	void						  UpdateTransform( Q_Projectile &p, const Q_Projectile *source );
	void						  UpdateOrientation( Q_Projectile &p );
	void						  UpdateSpin( Q_Projectile &p );
	void						  UpdateOffset( Q_Projectile &p );
	void						  Simulate( Q_Projectile &p, uint32_t now );
	void						  Integrate( Q_Projectile &p, float dt );
	void						  Steer( Q_Projectile &p, const Q_Vector &toward, float limitRadians );
	void						  TestCollisions( Q_Projectile &p );
	void						  HandleImpact( Q_Projectile &p );
	void						  KeepAboveGround( Q_Projectile &p );
	void						  Die( Q_Projectile &p );
	void						  RunEvents( Q_Projectile &p );
	void						  RunCommand( int32_t kind, uint32_t size, const uint8_t *command, Q_Projectile &p );
	void						  DrawProjectile( Q_Projectile &view );
	void						  PlaceAttached( const Q_Projectile &view, const Q_Matrix &W );
	void						  InitVisual( Q_Projectile &p );
	void						  UpdateVisual( Q_Projectile &p );
	void						  SyncVisual( Q_Projectile &view );
	void						  SetUpVisual( Q_Projectile &p, int32_t key );
	void						  SetUpAttached( Q_Projectile &p, int32_t key, int32_t previousKey );
	HQEFFECT					  StartVisualEffect( const Q_Projectile &p, int32_t index, bool alwaysShown );
	float						  RollScale( const Q_ProjectileVisualKey &k );
	void						  FadeVisual( Q_Projectile &p, float alpha );
	void						  AnimateModel( Q_Projectile &p );
	static bool					  SaveRecord( Q_ByteWriter &out, const Q_Projectile &p );
	bool						  LoadRecord( Q_ByteReader &in, Q_Projectile &p, bool nested );
	void						  DiscardLoaded( Q_Projectile *p );
	const Q_ProjectileDefinition *LoadEntry( int32_t index );
	void						  SyncPresentation( Q_Projectile &p );
	static uint32_t				  ElapsedAt( const Q_Projectile &p, uint32_t now );

	Q_ModelManager							   *modelManager;
	Q_Random								   *random;
	Q_Random								   *activeRandom; // the simulation's, or the presentation's during Advance
	Q_Random									presentationRandom;
	Q_EffectGroup							   *effectGroup;
	float										gravity;
	int32_t										nextId;
	Q_ProjectileCallback					   *callbacks[NUM_SLOTS];
	Q_ProjectileCommandRunner					commandRunner;
	Q_ProjectileSoundPlayer						soundPlayer;
	std::vector<const Q_ProjectileDefinition *> callerDefinitions;
	DefinitionEntry							   *table;
	uint32_t									tableCount;
	Q_ArchiveHandle								definitionArchive;
	Q_RecordPool<Q_ProjectileDefinition>		definitionPool;
	Q_RecordPool<Q_Projectile>					recordPool;
	Q_RecordPool<Q_ModelInstance>				modelPool;
	Q_Projectile							   *liveHead;
	Q_Projectile							   *liveTail;
	uint32_t									liveCount;
	std::vector<HQEFFECT>						impactEffects;
	std::vector<HQEFFECT>						retiredEffects;
};

extern Q_ProjectileSystem g_ProjectileSystem;

#endif
