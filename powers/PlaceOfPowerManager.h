#ifndef POWERS_PLACEOFPOWERMANAGER_H
#define POWERS_PLACEOFPOWERMANAGER_H

#include <cstdint>

#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"

class Q_File;
class Unit;
struct PlaceOfPowerTypeRecord;

/*
===============================================================================

	PlaceOfPowerManager

	Sites hosted by a map object or a building that belong to at most one
	player. While owned, a place gives its bonus kind to the owner's and its
	allies' units (or, for area-list types, to the units in its radius).
	Places captured by presence change hands when only mutually non-hostile
	players have units in the radius and the owner is not among them; in the
	game type won by points an owned place pays its owner at intervals.

	100 records with fixed ids, handed out from the head of the free list;
	Reset returns every record and sorts the free list by id. Hosts are kept
	as handle words, the affected units of area-list types as unit handles.

	The bonus queries start a product at 1 and a sum at 0, walk every place
	in use in list order and allocate nothing. While registered the manager
	steps at SIM_PLACES_OF_POWER and joins the state hash under
	STATE_HASH_PLACES_OF_POWER.

===============================================================================
*/

// Bonus kinds of a place-of-power type row.
enum PlaceOfPowerBonus : int32_t {
	POP_BONUS_POWER_GAIN = 2,
	POP_BONUS_RANGED_DAMAGE = 3,
	POP_BONUS_RANGED_RANGE = 4,
	POP_BONUS_MELEE_DAMAGE = 5,
	POP_BONUS_RESISTANCE = 6,
	POP_BONUS_MOVE_SPEED = 7,
	POP_BONUS_MAX_HEALTH = 8,
	POP_BONUS_TECHNIQUE_COST = 13,
	POP_BONUS_SIGHT = 14,
	POP_BONUS_DAMAGE = 15,
	POP_BONUS_SPEED = 16,
	POP_BONUS_DAMAGE_AGAINST = 17
};

// The values of a place-of-power type row (table 109) the places read.
namespace PlaceOfPowerValue {
bool	CapturedByPresence( const PlaceOfPowerTypeRecord &r );
bool	AreaList( const PlaceOfPowerTypeRecord &r );
float	Radius( const PlaceOfPowerTypeRecord &r );
bool	AllUnits( const PlaceOfPowerTypeRecord &r );
bool	UnitClassOnly( const PlaceOfPowerTypeRecord &r );
int32_t UnitType( const PlaceOfPowerTypeRecord &r, int32_t i ); // i 0 to 5
int32_t BonusKind( const PlaceOfPowerTypeRecord &r );
float	Multiplier( const PlaceOfPowerTypeRecord &r );
int32_t Amount( const PlaceOfPowerTypeRecord &r );
} // namespace PlaceOfPowerValue

class PlaceOfPower {
public:
	static constexpr uint32_t NO_HOST = 0xFFFFFFFFu;
	static constexpr uint32_t NO_TIMER = 0xFFFFFFFFu;

	PlaceOfPower();

	// Back to the free values: type -1, no row, no host, no owner, radius 0, no timer, no affected units.
	void Clear();

	bool	 AffectsUnit( const Unit *unit ) const;
	bool	 AffectsPlayer( int32_t player ) const;
	bool	 IsUnitTypeListed( int32_t unitType ) const;
	Q_Vector GetPosition() const;
	// The change of owner at the current game time; nothing when new equals the owner.
	void	 SetOwner( int32_t player );
	void	 SetOwner( int32_t player, uint32_t now );
	// The owner's colour on the host's model (presentation).
	void	 RefreshColours() const;
	void	 Update( uint32_t now );

	int32_t GetBonusKind() const;
	// The type, its row, its radius and its bonus values (creation, loading); false without a row.
	bool	SetType( int32_t newType );
	void	AddToStateHash( StateHash &hash ) const;

	// ==== fields (saved games reach them by id) ====
	int32_t						  type;
	const PlaceOfPowerTypeRecord *row;
	int32_t						  id;
	uint32_t					  hostObject;	// handle word, NO_HOST none
	uint32_t					  hostBuilding; // handle word, NO_HOST none
	int32_t						  owner;
	float						  radius;
	uint32_t					  scoreTimer;
	Q_ValueList<uint32_t>		  affectedUnits; // unit handle words
	// The row's bonus values, kept at creation for the queries.
	int32_t						  bonusKind;
	float						  multiplier;
	float						  amount;
	uint8_t						  areaList;
	uint8_t						  allUnits;

	// The manager's list links (ids, -1 none).
	int32_t listPrevious;
	int32_t listNext;
	uint8_t live;

private:
	void RescaleHealth( int32_t player, bool leaving ) const;
	void Capture( uint32_t now );
	void RefillAffected();
	void PayPoints( uint32_t now );
};

class PlaceOfPowerManager : public StateHashContributor, public SimulationStepClient {
public:
	static constexpr int32_t POOL_SIZE = 100;

	PlaceOfPowerManager() = default;
	~PlaceOfPowerManager() override;
	PlaceOfPowerManager( const PlaceOfPowerManager & ) = delete;
	PlaceOfPowerManager &operator=( const PlaceOfPowerManager & ) = delete;

	// Sets the manager up; true when it is set up.
	bool Init();
	void Shutdown();
	// Frees what Init made; safe when not set up.
	void Kill() { Shutdown(); }
	bool IsInitialised() const { return pool != nullptr; }

	// Registers Update at its step slot and the state hash; Unregister undoes both.
	void Register();
	void Unregister();

	// Every place released; the free list in id order again.
	void		  Reset();
	PlaceOfPower *CreateAtObject( int32_t type, uint32_t object );
	PlaceOfPower *CreateAtBuilding( int32_t type, uint32_t building );
	void		  Release( PlaceOfPower *place );
	void		  ReleaseForBuilding( uint32_t building );
	void		  ReleaseForObject( uint32_t object );
	PlaceOfPower *FindById( int32_t id ) const;
	PlaceOfPower *TakeFromFreeList( int32_t id );
	void		  Update( uint32_t now );
	void		  RefreshAllColours() const;

	PlaceOfPower *GetFirst() const { return activeHead >= 0 ? &pool[activeHead] : nullptr; }
	PlaceOfPower *GetNext( const PlaceOfPower *p ) const { return p != nullptr && p->listNext >= 0 ? &pool[p->listNext] : nullptr; }
	uint32_t	  GetActiveCount() const { return activeCount; }
	// True when the player owns a place in use.
	bool		  HoldsPlaceOfPower( int32_t player ) const;

	// The bonus queries (player slot, unit or null).
	float GetPowerGainFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_POWER_GAIN, player, unit ); }
	float GetRangedDamageFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_RANGED_DAMAGE, player, unit ); }
	float GetRangedRangeFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_RANGED_RANGE, player, unit ); }
	float GetMeleeDamageFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_MELEE_DAMAGE, player, unit ); }
	float GetDamageResistanceBonus( int32_t player, const Unit *unit ) const { return Sum( POP_BONUS_RESISTANCE, player, unit ); }
	float GetMoveSpeedBonus( int32_t player, const Unit *unit ) const { return Sum( POP_BONUS_MOVE_SPEED, player, unit ); }
	float GetMaxHealthFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_MAX_HEALTH, player, unit ); }
	float GetTechniqueCostFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_TECHNIQUE_COST, player, unit ); }
	float GetSightFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_SIGHT, player, unit ); }
	float GetDamageFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_DAMAGE, player, unit ); }
	float GetSpeedFactor( int32_t player, const Unit *unit ) const { return Product( POP_BONUS_SPEED, player, unit ); }
	// Kind 17: the attacking player's bonus against the attacked unit's type.
	float GetDamageAgainstTypeFactor( int32_t attacker, const Unit *target ) const;
	// Any kind: a product for the multiplying kinds, a sum for 6 and 7.
	float GetBonus( int32_t kind, int32_t player, const Unit *unit ) const;

	void AddToStateHash( StateHash &hash ) const override;

	// Section 12's block (powers/PowersSave.cpp); the continuation holds the free-list order and what the block leaves out.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );
	void StepUpdate( uint32_t t, uint32_t ) override { Update( t ); }

private:
	PlaceOfPower *Create( int32_t type );
	float		  Product( int32_t kind, int32_t player, const Unit *unit ) const;
	float		  Sum( int32_t kind, int32_t player, const Unit *unit ) const;

	PlaceOfPower *pool = nullptr;
	bool		  registered = false;
	int32_t		  activeHead = -1;
	int32_t		  activeTail = -1;
	int32_t		  freeHead = -1;
	int32_t		  freeTail = -1;
	uint32_t	  activeCount = 0;
};

extern PlaceOfPowerManager g_PlaceOfPowerManager;

#endif
