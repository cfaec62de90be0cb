#ifndef POWERS_GLOBALSPELLMANAGER_H
#define POWERS_GLOBALSPELLMANAGER_H

#include <cstdint>

#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "base/Q_Quaternion.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"
#include "database/EffectRecords.h"

class Q_File;

/*
===============================================================================

	GlobalSpellManager

	The spells a player casts on the map: 64 cast records, a may-cast byte
	and ten availability bits per player. A cast lives for its type's
	duration, or while its effect stays active, and is ended and freed by
	the next simulation step after it stopped. A cast that cannot start
	(its start fails, its effect cannot be made or attached, no record,
	building or object is free) returns null and costs nothing; whatever it
	took is given back.

	Types 0 and 1 summon a unit, 3 plays a burst, 5 forbids a unit type, 6
	scatters map objects once 100 ms have passed, 8 lets objects orbit the
	point and 9 summons a decaying building. Draws come from g_EffectRandom
	in a fixed order; the drawn fields of an orbit are presentation, written
	only by UpdateDrawn.

	While set up the manager joins the state hash under
	STATE_HASH_GLOBAL_SPELLS.

===============================================================================
*/

static constexpr int32_t NUM_GLOBAL_SPELL_TYPES = 10;
static constexpr int32_t DB_TABLE_GLOBAL_SPELLS = 128;

// The fields of a row of table 128.
struct GlobalSpellFields {
	static float   ScatterRadius( const NameTwentyValueRecord &r ) { return DbFloat( r.field6 ); }
	static int32_t DescriptionEntry( const NameTwentyValueRecord &r ) { return r.field8; } // of table 73
	static int32_t Cost( const NameTwentyValueRecord &r ) { return r.field10; }
	static int32_t DurationSeconds( const NameTwentyValueRecord &r ) { return r.field11; }
	static int32_t EffectType( const NameTwentyValueRecord &r ) { return r.field13; }
	static bool	   AimedAtUnit( const NameTwentyValueRecord &r ) { return r.field14 != 0; }
	static bool	   Exclusive( const NameTwentyValueRecord &r ) { return r.field15 != 0; }
	static bool	   CastableWhileRunning( const NameTwentyValueRecord &r ) { return r.field16 != 0; }
	static int32_t ObjectType( const NameTwentyValueRecord &r ) { return r.field17; }
	static int32_t BuildingType( const NameTwentyValueRecord &r ) { return r.field18; }
	static int32_t DecalType( const NameTwentyValueRecord &r ) { return r.field19; }
	static int32_t VisualEffect( const NameTwentyValueRecord &r ) { return r.field20; }
	static float   DecayPercent( const NameTwentyValueRecord &r ) { return DbFloat( r.field21 ); }
};

// The row of a spell type; null outside 0 to 9 or for an absent row.
const NameTwentyValueRecord *GetGlobalSpellRow( int32_t type );

struct OrbitEntry {
	uint32_t	 object = 0xFFFFFFFFu;
	float		 height = 0.0f;
	float		 drawnHeight = 0.0f; // presentation
	uint8_t		 rising = 1;
	uint8_t		 drawnRising = 1; // presentation
	Q_Quaternion heading;
	Q_Quaternion drawnHeading; // presentation
	float		 speed = 1.0f;
};

class GlobalSpellCast {
public:
	static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
	static constexpr uint32_t NONE = 0xFFFFFFFFu;

	GlobalSpellCast();
	void Reset();
	void AddToStateHash( StateHash &hash ) const;

	int32_t					id;
	uint32_t				startTime;
	int32_t					spellType;
	int32_t					player;
	uint8_t					alive;
	uint8_t					typeKeptAvailable;
	int32_t					effect; // pool index, -1 none
	uint32_t				effectGeneration;
	Q_Vector				position;
	uint32_t				target;
	uint8_t					hasDuration;
	uint32_t				remaining;
	uint32_t				lastUpdate;
	uint32_t				lastDrawn; // presentation
	uint8_t					acting;
	uint32_t				decal; // presentation handle, 0 none
	uint32_t				createdObject;
	float					lowestHeight;
	float					highestHeight;
	uint8_t					bobbing;
	Q_ValueList<OrbitEntry> objects;

	int32_t listPrevious = -1;
	int32_t listNext = -1;
	uint8_t inActiveList = 0;
};

class GlobalSpellManager : public StateHashContributor, public SimulationStepClient {
public:
	static constexpr int32_t POOL_SIZE = 64;
	static constexpr int32_t NUM_PLAYERS = 10;
	static constexpr int32_t SCATTER_OBJECTS = 64;

	GlobalSpellManager() = default;
	~GlobalSpellManager() override;
	GlobalSpellManager( const GlobalSpellManager & ) = delete;
	GlobalSpellManager &operator=( const GlobalSpellManager & ) = delete;

	bool Init();
	void Shutdown();
	void Kill() { Shutdown(); }
	bool IsInitialised() const { return initialised; }
	void Register();
	void Unregister();

	void			 ResetForGame();
	GlobalSpellCast *CastSpell( int32_t type, int32_t player, const Q_Vector &position, uint32_t target );
	bool			 CanCast( int32_t type, int32_t player ) const;
	bool			 IsLocationVisible( int32_t player, const Q_Vector &position ) const;
	void			 Update( uint32_t now );
	void			 UpdateDrawn( uint32_t frameTime );

	void SetTypeAvailable( int32_t player, int32_t type, bool on );
	bool IsTypeAvailable( int32_t player, int32_t type ) const;
	void SetMayCast( int32_t player, bool value );
	bool MayCast( int32_t player ) const;

	GlobalSpellCast *TakeFreeCast();
	void			 FreeCast( GlobalSpellCast *cast );

	GlobalSpellCast *GetFirstActive() const { return activeHead >= 0 ? &pool[activeHead] : nullptr; }
	GlobalSpellCast *GetNextActive( const GlobalSpellCast *c ) const { return c != nullptr && c->listNext >= 0 ? &pool[c->listNext] : nullptr; }
	uint32_t		 GetActiveCount() const { return activeCount; }

	void AddToStateHash( StateHash &hash ) const override;

	// Section 12's block (powers/PowersSave.cpp); the continuation holds the free-list order and what the block leaves out.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );
	void StepUpdate( uint32_t t, uint32_t ) override { Update( t ); }

private:
	bool Start( GlobalSpellCast &c, const NameTwentyValueRecord &row, uint32_t now );
	void End( GlobalSpellCast &c );
	void Scatter( GlobalSpellCast &c, const NameTwentyValueRecord &row );
	void CreateOrbits( GlobalSpellCast &c, const NameTwentyValueRecord &row, uint32_t now );
	void MoveOrbits( GlobalSpellCast &c );
	bool SummonBuilding( GlobalSpellCast &c, const NameTwentyValueRecord &row, uint32_t now );
	void Unlink( GlobalSpellCast &c, int32_t &head, int32_t &tail );
	void LinkTail( GlobalSpellCast &c, int32_t &head, int32_t &tail );

	GlobalSpellCast *pool = nullptr;
	bool			 initialised = false;
	bool			 registered = false;
	int32_t			 activeHead = -1;
	int32_t			 activeTail = -1;
	int32_t			 freeHead = -1;
	int32_t			 freeTail = -1;
	uint32_t		 activeCount = 0;
	uint8_t			 mayCast[NUM_PLAYERS] = {};
	uint16_t		 available[NUM_PLAYERS] = {};
};

extern GlobalSpellManager g_GlobalSpellManager;

#endif
