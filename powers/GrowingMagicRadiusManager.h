#ifndef POWERS_GROWINGMAGICRADIUSMANAGER_H
#define POWERS_GROWINGMAGICRADIUSMANAGER_H

#include <cstdint>

#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"

class Q_File;

/*
===============================================================================

	GrowingMagicRadiusManager

	Short-lived bands around a point whose inner and outer radius grow from
	their start to their end values over a duration; once per step every
	live band kills, damages or knocks back what lies in it. 100 records,
	handed out from the head of the free list; a band is freed in the step
	at which its time is up, and that step still hits at the full radius.

	A band of duration 0 counts as grown at once (t = 1): its one step hits
	with the end band.

	Targets already hit are kept as handles. While set up the manager joins
	the state hash under STATE_HASH_MAGIC_RADIUS.

===============================================================================
*/

enum MagicRadiusKind : int32_t {
	MAGIC_RADIUS_KILL = 0,			 // units, buildings and destroyable objects
	MAGIC_RADIUS_KILL_UNITS = 1,	 // units only
	MAGIC_RADIUS_KNOCK_BACK = 2,	 // units only
	MAGIC_RADIUS_DAMAGE = 3,		 // the damage amount
	MAGIC_RADIUS_HEALTH_FRACTION = 4 // the health fraction of the maximum
};

class GrowingMagicRadius {
public:
	static constexpr uint32_t UNIT_TYPE_WORDS = ( 80 + 31 ) / 32;
	static constexpr uint32_t BUILDING_TYPE_WORDS = ( 42 + 31 ) / 32;
	static constexpr uint32_t OBJECT_TYPE_WORDS = ( 562 + 31 ) / 32;

	GrowingMagicRadius();

	// Back to the free values (kind and player -1, the defaults of the flags, empty hit lists).
	void Reset();

	uint32_t GetRemainingTime( uint32_t now ) const;
	bool	 IsFinished( uint32_t now ) const { return GetRemainingTime( now ) == 0; }
	// The growth fraction at now, in [0, 1]; 1 for a duration of 0.
	float	 GetGrowth( uint32_t now ) const;

	// A type bit; types outside the arrays read as clear.
	bool SetUnitType( int32_t type, bool on ) { return SetBit( unitTypes, 80, type, on ); }
	bool SetBuildingType( int32_t type, bool on ) { return SetBit( buildingTypes, 42, type, on ); }
	bool SetObjectType( int32_t type, bool on ) { return SetBit( objectTypes, 562, type, on ); }
	bool HasUnitType( int32_t type ) const { return GetBit( unitTypes, 80, type ); }
	bool HasBuildingType( int32_t type ) const { return GetBit( buildingTypes, 42, type ); }
	bool HasObjectType( int32_t type ) const { return GetBit( objectTypes, 562, type ); }

	void AddToStateHash( StateHash &hash ) const;

	// ==== fields ====
	int32_t				  kind;
	int32_t				  id;
	int32_t				  player;
	Q_Vector			  centre;
	float				  innerStart, outerStart, innerEnd, outerEnd;
	uint32_t			  startTime;
	uint32_t			  duration;
	uint8_t				  measure3D;
	uint8_t				  oncePerTarget;
	uint8_t				  fade;
	float				  innerRadius, outerRadius;
	uint8_t				  affectsUnits, affectsBuildings, affectsObjects;
	Q_ValueList<uint32_t> unitsHit, buildingsHit, objectsHit; // handle words
	uint8_t				  affectsEnemies, affectsAllies, affectsNeutrals;
	uint32_t			  unitTypes[UNIT_TYPE_WORDS];
	uint32_t			  buildingTypes[BUILDING_TYPE_WORDS];
	uint32_t			  objectTypes[OBJECT_TYPE_WORDS];
	float				  knockBackAngle, angleSpread;
	float				  knockBackStrength, strengthSpread;
	float				  damage;
	float				  healthFraction;
	uint8_t				  keepWhole;

	// The manager's list links (ids, -1 none).
	int32_t listPrevious;
	int32_t listNext;
	uint8_t live;

private:
	static bool SetBit( uint32_t *words, int32_t count, int32_t i, bool on );
	static bool GetBit( const uint32_t *words, int32_t count, int32_t i );
};

class GrowingMagicRadiusManager : public StateHashContributor, public SimulationStepClient {
public:
	static constexpr int32_t POOL_SIZE = 100;

	GrowingMagicRadiusManager() = default;
	~GrowingMagicRadiusManager() override;
	GrowingMagicRadiusManager( const GrowingMagicRadiusManager & ) = delete;
	GrowingMagicRadiusManager &operator=( const GrowingMagicRadiusManager & ) = delete;

	bool Init();
	void Shutdown();
	void Kill() { Shutdown(); }
	bool IsInitialised() const { return pool != nullptr; }

	// Registers Update at its step slot and the state hash; Unregister undoes both.
	void Register();
	void Unregister();

	// Every live area freed; the free list in id order again.
	void				Reset();
	GrowingMagicRadius *Create( int32_t kind, int32_t player, const Q_Vector &centre, float innerStart, float outerStart, float innerEnd,
								float outerEnd, uint32_t durationMs );
	void				Update( uint32_t now );
	GrowingMagicRadius *TakeFromFreeList( int32_t id );

	GrowingMagicRadius *GetArea( int32_t id ) const { return pool != nullptr && id >= 0 && id < POOL_SIZE ? &pool[id] : nullptr; }
	GrowingMagicRadius *GetFirstActive() const { return activeHead >= 0 ? &pool[activeHead] : nullptr; }
	GrowingMagicRadius *GetNextActive( const GrowingMagicRadius *a ) const {
		return a != nullptr && a->listNext >= 0 ? &pool[a->listNext] : nullptr;
	}
	uint32_t GetActiveCount() const { return activeCount; }

	// The script creators: a band from 0 to radius over seconds, units only, enemies only, once per target.
	GrowingMagicRadius *CreateKillUnits( int32_t player, const Q_Vector &centre, float radius, float seconds );
	GrowingMagicRadius *CreateDamageUnits( int32_t player, const Q_Vector &centre, float radius, float seconds, float damage, bool fade );
	GrowingMagicRadius *CreateKnockbackUnits( int32_t player, const Q_Vector &centre, float radius, float seconds, float angle, float strength,
											  bool fade );

	void AddToStateHash( StateHash &hash ) const override;

	// Section 12's block (powers/PowersSave.cpp); the continuation holds the free-list order and what the block leaves out.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );
	void StepUpdate( uint32_t t, uint32_t ) override { Update( t ); }

private:
	void Unlink( GrowingMagicRadius &a, int32_t &head, int32_t &tail );
	void LinkTail( GrowingMagicRadius &a, int32_t &head, int32_t &tail );
	void Free( GrowingMagicRadius &a );
	void UpdateArea( GrowingMagicRadius &a, uint32_t now );

	GrowingMagicRadius *pool = nullptr;
	bool				registered = false;
	int32_t				activeHead = -1;
	int32_t				activeTail = -1;
	int32_t				freeHead = -1;
	int32_t				freeTail = -1;
	uint32_t			activeCount = 0;
};

extern GrowingMagicRadiusManager g_GrowingMagicRadiusManager;

#endif
