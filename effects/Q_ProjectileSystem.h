#ifndef EFFECTS_Q_PROJECTILESYSTEM_H
#define EFFECTS_Q_PROJECTILESYSTEM_H

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "units/ProjectileEngine.h"

class Q_Random;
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
	here. Drawing (models, effects, attached effects) is not part of this
	class; the visual kind is kept for the fade of a dying projectile.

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

struct Q_ProjectileDefinition {
	uint32_t							  lifetimeMs = 4000;
	int32_t								  archiveIndex = -1;
	std::vector<Q_ProjectileMotionKey>	  motionKeys;	   // in time order
	int32_t								  visualKind = -1; // -1 none, 0 model, 1 effect
	// collision block
	int32_t								  shape = 0; // 0 sphere, 1 box, 2 point
	float								  size[3] = {};
	uint8_t								  atAttachment = 0;
	int32_t								  attachment = -1;
	// hit options: collides with the ground, hits buildings, hits map objects, hits units, hits its target
	// when passing it, (unused)
	uint8_t								  hitOptions[6] = { 1, 1, 1, 1, 0, 0 };
	uint32_t							  impactsBase = 1;
	uint32_t							  impactsSpread = 0;
	Q_ProjectileImpact					  defaultImpact;
	std::vector<Q_ProjectileImpact>		  impacts;
	std::vector<Q_ProjectileEvent>		  events;
	std::vector<Q_ProjectileTransformKey> transformKeys; // in time order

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
	Q_Vector					  offset;
	Q_Quaternion				  spin;
	Q_Quaternion				  previousSpin;
	float						  randoms[3] = {};
	Q_Projectile				 *presentation = nullptr;
	Q_Projectile				 *simulation = nullptr;
	int32_t						  poolNext = -1; // live list (simulation records) or free list

	// Every field back to its default after reset; the pool link is kept.
	void Reset();
};

class Q_ProjectileCallback {
public:
	virtual ~Q_ProjectileCallback() = default;
	virtual void Apply( Q_Projectile &p ) = 0;
};

// Runs an impact's or event's command: opcode, operands and their count, the projectile.
typedef void ( *Q_ProjectileCommandRunner )( uint32_t opcode, const uint8_t *operands, uint32_t count, Q_Projectile &p );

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
	static constexpr float	  DEFAULT_GRAVITY = -5.6f;

	Q_ProjectileSystem();
	~Q_ProjectileSystem();
	Q_ProjectileSystem( const Q_ProjectileSystem & ) = delete;
	Q_ProjectileSystem &operator=( const Q_ProjectileSystem & ) = delete;

	// RemoveAll, then the generator, gravity -5.6 and the default callbacks.
	void Init( Q_Random *random );
	// Slot 7 and slots above 13 are ignored; null restores the default.
	void SetCallback( Q_ProjectileCallback *callback, int32_t slot );
	// The definition table: index -> definition, owned by the caller until it is cleared.
	void SetDefinition( int32_t index, const Q_ProjectileDefinition *definition );
	// Forgets the table and the definitions read from the archive.
	void ClearDefinitions();
	// The projectiles archive: a definition the table does not hold is read from its entry of that index.
	void SetArchive( Q_ArchiveHandle archive ) { definitionArchive = archive; }
	void SetCommandRunner( Q_ProjectileCommandRunner runner ) { commandRunner = runner; }

	// The runner of the impact and event commands; null when none is set.
	Q_ProjectileCommandRunner GetCommandRunner() const { return commandRunner; }

	// The new projectile's id; -1 when the definition is missing or the pool is full.
	int32_t		  CreateProjectile( const Q_Vector &origin, int32_t definition, uint32_t startTime, const Q_Vector &target );
	// Nothing for an id that has ended.
	void		  RemoveProjectile( int32_t id );
	Q_Projectile *FindProjectile( int32_t id );
	void		  Update( uint32_t now );
	void		  Advance( uint32_t now );
	// Ends every projectile (their release callbacks run); ids start at 0 again.
	void		  RemoveAll();
	// The launch velocity from the motion state, position and target.
	void		  ComputeLaunchVelocity( Q_Projectile &p );

	// Live simulation records in creation order.
	Q_Projectile *GetFirst() { return liveHead >= 0 ? &records[liveHead] : nullptr; }
	Q_Projectile *GetNext( const Q_Projectile *p ) { return p->poolNext >= 0 ? &records[p->poolNext] : nullptr; }
	uint32_t	  GetLiveCount() const { return liveCount; }
	float		  GetGravity() const { return gravity; }
	void		  SetGravity( float g ) { gravity = g; }

	// Simulation state: gravity, next id, then every simulation record in list order.
	void AddToStateHash( StateHash &hash ) const;

private:
	float						  Rand();
	float						  VariedFloat( float base, float spread ) { return base + Rand() * spread; }
	int32_t						  VariedInt( float base, float spread );
	uint32_t					  VariedUnsigned( float base, float spread );
	void						  Call( int32_t slot, Q_Projectile &p ) { callbacks[slot]->Apply( p ); }
	int32_t						  TakeRecord();
	void						  FreeRecord( int32_t index );
	void						  Release( int32_t index, int32_t previous );
	bool						  InitProjectile( Q_Projectile &p, const Q_ProjectileDefinition *definition, uint32_t startTime, const Q_Vector &target,
												  const Q_Vector &origin );
	void						  InitMotion( Q_Projectile &p );
	bool						  UpdateMotion( Q_Projectile &p, const Q_Projectile *source );
	void						  SetMotionKey( Q_Projectile &p, int32_t key );
	void						  InitImpactState( Q_Projectile &p );
	void						  RollTransform( const Q_ProjectileTransformKey &k, Q_ProjectileTransformValues &out );
	void						  InitTransform( Q_Projectile &p );
	void						  UpdateTransform( Q_Projectile &p, const Q_Projectile *source );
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
	const Q_ProjectileDefinition *AcquireDefinition( int32_t index );
	void						  SyncPresentation( Q_Projectile &p );
	static uint32_t				  ElapsedAt( const Q_Projectile &p, uint32_t now );

	Q_Random											*random;
	float												 gravity;
	int32_t												 nextId;
	Q_ProjectileCallback								*callbacks[NUM_SLOTS];
	Q_ProjectileCommandRunner							 commandRunner;
	std::vector<const Q_ProjectileDefinition *>			 definitions;
	std::vector<std::unique_ptr<Q_ProjectileDefinition>> loaded;
	Q_ArchiveHandle										 definitionArchive;
	Q_Projectile										*records;
	int32_t												 freeHead;
	int32_t												 liveHead;
	int32_t												 liveTail;
	uint32_t											 liveCount;
};

extern Q_ProjectileSystem g_ProjectileSystem;

#endif
