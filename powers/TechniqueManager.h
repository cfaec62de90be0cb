#ifndef POWERS_TECHNIQUEMANAGER_H
#define POWERS_TECHNIQUEMANAGER_H

#include <cstdint>

#include "app/StateHash.h"

class Q_File;
class Building;
class Unit;
struct TechniqueTypeRecord;

/*
===============================================================================

	TechniqueManager

	One grant per (technique, player) a player has, in a pool of 690 (69
	techniques x 10 players) with fixed ids. A new grant reaches the
	player's existing units and buildings of the named types at once, and
	every unit and building set up later takes all grants of its player in
	grant order. Levels of a chain: a level replaces the level below it
	(unless that level is kept by later levels), and a later level is never
	replaced by an earlier one. Chain walks stop after 69 steps, so a looped
	row ends.

	Grants end only with ResetForGame. While registered the manager joins
	the state hash under STATE_HASH_TECHNIQUES.

===============================================================================
*/

// The values of a technique row (table 28) the grants read.
namespace TechniqueGrantValue {
int32_t Predecessor( const TechniqueTypeRecord &r );
int32_t Successor( const TechniqueTypeRecord &r );
bool	KnownFromStart( const TechniqueTypeRecord &r );
bool	KeptByLaterLevels( const TechniqueTypeRecord &r );
bool	AllBuildings( const TechniqueTypeRecord &r );
bool	AllUnits( const TechniqueTypeRecord &r );
bool	UnitsOfClass( const TechniqueTypeRecord &r );
bool	GroupedUnits( const TechniqueTypeRecord &r );
bool	RangedUnits( const TechniqueTypeRecord &r );
int32_t UnitType( const TechniqueTypeRecord &r, int32_t i );	 // i 0 to 4
int32_t BuildingType( const TechniqueTypeRecord &r, int32_t i ); // i 0 to 1
} // namespace TechniqueGrantValue

struct TechniqueGrant {
	int32_t					   technique = -1;
	const TechniqueTypeRecord *row = nullptr;
	int32_t					   id = -1;
	int32_t					   player = -1;

	// The manager's list links (ids, -1 none).
	int32_t listPrevious = -1;
	int32_t listNext = -1;
	uint8_t live = 0;
};

class TechniqueManager : public StateHashContributor {
public:
	static constexpr int32_t NUM_TECHNIQUES = 69;
	static constexpr int32_t NUM_PLAYERS = 10;
	static constexpr int32_t POOL_SIZE = NUM_TECHNIQUES * NUM_PLAYERS;

	TechniqueManager() = default;
	~TechniqueManager() override;
	TechniqueManager( const TechniqueManager & ) = delete;
	TechniqueManager &operator=( const TechniqueManager & ) = delete;

	// Sets the manager up; true when it is set up.
	bool Init();
	void Shutdown();
	// Frees what Init made; safe when not set up.
	void Kill() { Shutdown(); }
	bool IsInitialised() const { return pool != nullptr; }

	// Joins and leaves the state hash.
	void Register();
	void Unregister();

	// Every grant released and the free list sorted by id; then the techniques known from the start to every
	// player taking part.
	void ResetForGame();
	// Releases every grant only (before loading).
	void ReleaseAll();

	// A grant in force, or null when none is free, the technique has no row or the player is not 0-9.
	TechniqueGrant *GiveTechnique( int32_t technique, int32_t player );
	void			Release( TechniqueGrant *grant );
	bool			HasTechnique( int32_t technique, int32_t player ) const;
	TechniqueGrant *TakeFromFreeList( int32_t id );
	TechniqueGrant *FindById( int32_t id ) const;

	static bool AppliesToUnitType( int32_t unitType, int32_t technique );
	static bool AppliesToBuildingType( int32_t buildingType, int32_t technique );
	// b is reached from a by following successors (IsLaterLevel) or predecessors (IsEarlierLevel).
	static bool IsLaterLevel( int32_t a, int32_t b );
	static bool IsEarlierLevel( int32_t a, int32_t b );

	void		ApplyToNewUnit( Unit *unit, bool flag ) const;
	void		ApplyToNewBuilding( Building *building ) const;
	// A technique on a unit: applied, then the level below it leaves unless it is kept by later levels.
	static bool ApplyToUnit( Unit *unit, int32_t technique, bool flag );

	// The row's cost times the player's place-of-power technique-cost factor, cut toward zero; 0 without a row.
	uint32_t GetFoodCost( int32_t technique, int32_t player ) const;
	uint32_t GetOreCost( int32_t technique, int32_t player ) const;
	uint32_t GetPowerCost( int32_t technique, int32_t player ) const;
	// A building finished researching: the player's researched bit, then the grant.
	void	 OnResearched( int32_t technique, int32_t player );

	TechniqueGrant *GetFirst() const { return activeHead >= 0 ? &pool[activeHead] : nullptr; }
	TechniqueGrant *GetNext( const TechniqueGrant *g ) const { return g != nullptr && g->listNext >= 0 ? &pool[g->listNext] : nullptr; }
	uint32_t		GetActiveCount() const { return activeCount; }

	void AddToStateHash( StateHash &hash ) const override;

	// Section 12's block (powers/PowersSave.cpp); the continuation holds the free-list order and what the block leaves out.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );

private:
	bool UnitHoldsLaterLevel( const Unit *unit, int32_t technique ) const;

	TechniqueGrant *pool = nullptr;
	bool			registered = false;
	int32_t			activeHead = -1;
	int32_t			activeTail = -1;
	int32_t			freeHead = -1;
	int32_t			freeTail = -1;
	uint32_t		activeCount = 0;
};

extern TechniqueManager g_TechniqueManager;

#endif
