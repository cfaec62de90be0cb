#ifndef WORLD_FLAMMABLEOBJECT_H
#define WORLD_FLAMMABLEOBJECT_H

#include <cstdint>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "world/BaseObject.h"

class WorldModel;

/*
===============================================================================

	FlammableObject

	Fire on buildings and map objects: a fire value that weapon hits raise,
	that decays by itself and faster in rain, that damages the object while it
	lasts, and that shows as fire effects on the model's fire bones. The owner
	class supplies the type values through the pure operations.

	Simulation state: the fire value, the source player, the spread times and
	the emitters' bones, kinds and positions. Presentation: the effects, their
	ranges (drawn from g_PresentationRandom), the fire sound and the local
	player's console alerts. Spreading draws from g_ObjectRandom.

===============================================================================
*/

// What fire needs of effects, sounds, the console, the weather and projectiles; null entries are skipped.
struct FireServices {
	// Effects: create returns a handle, 0 when refused.
	uint32_t ( *createEffect )( int32_t type, const Q_Vector &position, const Q_Quaternion &rotation );
	void ( *setEffectScale )( uint32_t effect, float scale );
	void ( *killEffect )( uint32_t effect ); // ends it and frees it once finished
	void ( *addFireAlert )( ObjectHandle object );
	void ( *removeFireAlert )( ObjectHandle object );
	float ( *getRainIntensity )(); // 0 to 1; null: no rain
	// Launches a projectile; returns its handle, none when refused.
	ObjectHandle ( *launchProjectile )( int32_t type, const Q_Vector &target, const Q_Vector &start, int32_t playerSlot,
										ObjectHandle owner, int32_t valueA, int32_t valueB, int32_t flag );
	void ( *setProjectileIgnoredObject )( ObjectHandle projectile, ObjectHandle ignored );
};

extern FireServices g_FireServices;

// Values of the game-constants row that fire reads; built-in values without a database.
struct FireConstants {
	int32_t rainFactor;		   // fire value removed per second at full rain
	float	spreadMinDistance; // world units
	float	spreadMaxDistance;
};

extern FireConstants g_FireConstants;

struct FireEmitter {
	static constexpr uint32_t RECORD_BYTES = 48;

	FireEmitter();

	// The record leaves out the effect; a loaded emitter has none.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	void WriteRecord( Q_ByteWriter &out ) const;
	// False on a short read or a kind other than 6, 7 and 8.
	bool ReadRecord( Q_ByteReader &in );

	Q_Vector	 position;
	Q_Quaternion rotation;
	int32_t		 bone;
	uint32_t	 effect;
	int32_t		 kind; // 6, 7 or 8; also the effect type
	float		 startFraction;
	float		 fullFraction;
};

class FlammableObject : public FootprintObject {
public:
	static constexpr uint32_t MAX_EMITTERS = 64;
	static constexpr int32_t  KIND_LOW = 6;
	static constexpr int32_t  KIND_HIGH = 7;
	static constexpr int32_t  KIND_MID = 8;
	static constexpr int32_t  SPREAD_PROJECTILE = 66;
	static constexpr int32_t  NATURE_SLOT = 9;

	FlammableObject();
	~FlammableObject() override;
	FlammableObject( const FlammableObject & ) = delete;
	FlammableObject &operator=( const FlammableObject & ) = delete;

	// slots 9 to 21
	virtual int32_t		GetOwner() const = 0;
	virtual float		GetFireThreshold1() const = 0;
	virtual float		GetFireThreshold2() const = 0;
	virtual float		GetFireThreshold3() const = 0;
	virtual float		GetFireResistance() const = 0;
	virtual float		GetFireDecayRate() const = 0;
	virtual float		GetMaxFireValue() const = 0;
	virtual bool		CanBurn() const = 0;
	virtual bool		IsDead() const = 0;
	virtual WorldModel *GetModelInstance() const = 0;
	virtual void		AddHitPoints( float amount, bool fromFire ) = 0;
	virtual void		PlayAttachedSound( int32_t sound, float fade ) = 0;
	virtual void		StopAttachedSound( float fade ) = 0;

	void ClearFireState();
	void FreeFireEmitters();
	void ResetFire();

	void	AddFireValue( float rate, uint32_t elapsedMs, bool resisted, int32_t source );
	void	SetFireValue( float value, int32_t source );
	float	GetFireValue() const { return fireValue; }
	float	GetFireFraction() const;
	int32_t GetFireSourcePlayer() const { return fireSourcePlayer; }

	void CreateFireEmitters();
	void UpdateFire();
	void SpreadFire( uint32_t count );
	void UpdateFireEffects();
	void KillFireEffects();
	void RandomizeEmitterRanges();
	void SetEmitterIntensity( uint32_t index, float intensity );

	uint32_t		   GetEmitterCount() const { return emitterCount; }
	const FireEmitter *GetEmitters() const { return emitters; }
	bool			   IsFireShown() const { return fireShown; }

	// The fire value, source, spread times and each emitter's bone, kind and position.
	void AddFireStateToHash( StateHash &hash ) const;

	// The footprint record, then the fire fields and the emitters.
	bool SaveState( Q_File &file ) const;
	// ResetForLoad, then the record; the flames come back with the next fire update. False on a short
	// read or an emitter count above MAX_EMITTERS or beyond the bytes left.
	bool LoadState( Q_File &file );
	// No emitters, no fire, no source.
	void ResetForLoad();
	// The record on a writer or reader of the caller's; ReadRecord expects ResetForLoad.
	void WriteRecord( Q_ByteWriter &out ) const;
	bool ReadRecord( Q_ByteReader &in );

protected:
	// UpdateFire and UpdateFireEffects over the object's own class: a final class's slots are called directly.
	template <class SELF>
	static void UpdateFireOf( SELF &self );
	template <class SELF>
	static void UpdateFireEffectsOf( SELF &self );

	float		 fireValue;
	bool		 fireShown;
	bool		 emitterEffects; // false: no emitter holds an effect
	uint32_t	 emitterCount;
	FireEmitter *emitters;
	uint32_t	 lastSpreadTime;
	uint32_t	 spreadInterval;
	int32_t		 fireSourcePlayer;
};

#endif
