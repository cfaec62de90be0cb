#ifndef POWERS_BATTLEGEARMANAGER_H
#define POWERS_BATTLEGEARMANAGER_H

#include <cstdint>

#include "app/StateHash.h"
#include "base/Q_Vector.h"
#include "database/RulesRecords.h"

class Q_File;
class Building;
class GameplayEffect;
class Object;
class Unit;

/*
===============================================================================

	Battle gear

	A piece of gear is one record of a fixed pool of 500, carried by exactly
	one unit or map object, whose work is done by one gameplay effect created
	from the effect type its row of table 26 names. The effect stays with its
	owner when the gear is released: the owner releases it with its other
	effects when it goes.

	The gear keeps its effect by pool index and the pool generation it had,
	so an effect that was released behind its back reads as none. Owners are
	handles, resolved at every use. A unit's gear list is the active list's
	order filtered by owner, which is the order the gear was given in.

	The manager keeps the active list (creation order) and the free list
	(index order at Init, releases at the tail), the 60 enabled types and the
	target circle, whose look is presentation only.

===============================================================================
*/

static constexpr int32_t NUM_BATTLE_GEAR_TYPES = 60;
static constexpr int32_t DB_TABLE_BATTLE_GEAR = 26;

// The fields of a row of table 26 that the gear reads.
struct BattleGearFields {
	static bool	   Group( const BattleGearTypeRecord &r ) { return r.field4 != 0; }
	static int32_t UseFood( const BattleGearTypeRecord &r ) { return r.field5; }
	static int32_t UsePower( const BattleGearTypeRecord &r ) { return r.field6; }
	static int32_t UseOre( const BattleGearTypeRecord &r ) { return r.field7; }
	static int32_t InactiveIcon( const BattleGearTypeRecord &r ) { return r.field8; }
	static int32_t ActiveIcon( const BattleGearTypeRecord &r ) { return r.field9; }
	// The card button's image while recharging, and the timed icon's animation over it.
	static int32_t RechargeIcon( const BattleGearTypeRecord &r ) { return r.field11; }
	static int32_t RechargeAnimation( const BattleGearTypeRecord &r ) { return r.field12; }
	static int32_t EffectType( const BattleGearTypeRecord &r ) { return r.field13; }
	static int32_t PurchaseOre( const BattleGearTypeRecord &r ) { return r.field14; }
	static int32_t PurchasePower( const BattleGearTypeRecord &r ) { return r.field16; }
	static int32_t PurchaseFood( const BattleGearTypeRecord &r ) { return r.field17; }
	static bool	   UseCostsApply( const BattleGearTypeRecord &r ) { return r.field18 != 0; }
	static bool	   MustBePurchased( const BattleGearTypeRecord &r ) { return r.field20 != 0; }
	// The unit card's gear button (0 to 3) that shows gear of the type; -1 none.
	static int32_t CardSlot( const BattleGearTypeRecord &r ) { return r.field22; }
};

// The row of a gear type; null outside 0 to 59 or for an absent row.
const BattleGearTypeRecord *GetBattleGearRow( int32_t type );

typedef void ( *GearUnitRechargeListener )( uint32_t ms, class BattleGear *gear, Unit *unit, void *user );
typedef void ( *GearObjectRechargeListener )( uint32_t ms, class BattleGear *gear, int32_t objectType, void *user );

void SetUnitRechargeListener( GearUnitRechargeListener listener, void *user );
void SetObjectRechargeListener( GearObjectRechargeListener listener, void *user );

// The 60 purchased bits a player starts with: every type that needs no purchase.
void InitPurchasedBattleGear( uint32_t bits[2] );

class BattleGear {
public:
	static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
	static constexpr uint32_t NO_EFFECT = 0xFFFFFFFFu;

	bool InitForUnit( int32_t gearType, Unit *unit );
	bool InitForObject( int32_t gearType, Object *object );
	void Release();

	bool	IsActive() const;
	bool	IsPurchasedByLocalPlayer() const;
	Unit   *GetOwnerUnit() const;
	Object *GetOwnerObject() const;
	int32_t GetActivationKind() const;
	bool	IsReady() const;
	bool	CanSwitchOff() const;
	float	GetRechargeTime() const;
	float	GetRechargeProgress() const;
	bool	HasArea() const { return GetAreaRadius() > 0.0f; }
	float	GetAreaRadius() const;
	float	GetMinimumRange() const;
	float	GetMaximumRange() const;

	bool IsUnitValidTarget( const Unit *unit, bool checkRange ) const;
	bool IsBuildingValidTarget( const Building *building, bool checkRange ) const;
	bool IsObjectValidTarget( const Object *object, bool checkRange ) const;
	bool IsLocationValidTarget( const Q_Vector &position, bool checkRange ) const;
	bool UseOnUnit( Unit *unit );
	bool UseOnBuilding( Building *building );
	bool UseOnObject( Object *object );
	bool UseAtLocation( const Q_Vector &position );
	bool Activate();
	bool Deactivate();
	void Suppress( bool startRecharge );
	void Restore();
	void SetRechargeIcon( uint32_t sprite );

	// The effect's recharge callback; user is the gear.
	static void OnRechargeStarted( uint32_t ms, void *user );

	// The gear's effect, or null when it has none or it was released.
	GameplayEffect *GetEffect() const;
	void			SetEffect( GameplayEffect *effect );

	// ==== fields (saved games reach them by id, handle and pool index) ====
	int32_t						type = -1;
	int32_t						id = -1;
	uint32_t					ownerUnit = NO_HANDLE;
	uint32_t					ownerObject = NO_HANDLE;
	const BattleGearTypeRecord *typeRow = nullptr;
	uint8_t						suppressed = 0;
	uint32_t					effectIndex = NO_EFFECT;
	uint32_t					effectGeneration = 0;
	uint32_t					rechargeIcon = 0; // presentation: icon sprite, 0 none

	// The manager's list links (ids, -1 none).
	int32_t listPrevious = -1;
	int32_t listNext = -1;
	uint8_t inActiveList = 0;

private:
	bool CreateEffect( int32_t effectType );
};

// What the target circle shows in a drawn frame (presentation).
struct TargetCircleLook {
	int32_t	 decalType = -1;
	int32_t	 side = -1; // the local player's side, whose decal row gives the texture
	Q_Vector position;
	float	 size = 0.0f; // both axes
	float	 opacity = 0.0f;
	uint32_t frameTime = 0;
};

class BattleGearManager : public StateHashContributor {
public:
	static constexpr int32_t POOL_SIZE = 500;

	BattleGearManager() = default;
	~BattleGearManager() override;
	BattleGearManager( const BattleGearManager & ) = delete;
	BattleGearManager &operator=( const BattleGearManager & ) = delete;

	// Frees what the manager held, then the pool (every record free, in index order) and all types enabled.
	bool Init();
	void Shutdown();
	void Kill() { Shutdown(); }
	bool IsInitialised() const { return initialised; }

	BattleGear *CreateForUnit( int32_t gearType, Unit *unit );
	BattleGear *CreateForObject( int32_t gearType, Object *object );
	bool		ReleaseGear( BattleGear *gear );
	BattleGear *FindBattleGear( int32_t id ) const;
	BattleGear *GetGear( int32_t index ) const;
	BattleGear *TakeFromFreeList( int32_t id );

	BattleGear *GetFirstActive() const { return activeHead >= 0 ? &pool[activeHead] : nullptr; }
	BattleGear *GetNextActive( const BattleGear *g ) const { return g != nullptr && g->listNext >= 0 ? &pool[g->listNext] : nullptr; }
	BattleGear *GetFirstFree() const { return freeHead >= 0 ? &pool[freeHead] : nullptr; }
	uint32_t	GetActiveCount() const { return activeCount; }

	// A unit's gear: the n-th in its list, of a type, its count; every gear of the unit released.
	BattleGear *GetUnitGear( const Unit *unit, uint32_t index ) const;
	BattleGear *FindUnitGear( const Unit *unit, int32_t gearType ) const;
	uint32_t	CountUnitGear( const Unit *unit ) const;
	bool		GiveToUnit( Unit *unit, int32_t gearType, bool activate );
	bool		RemoveFromUnit( Unit *unit, int32_t gearType );
	void		RemoveAllFromUnit( Unit *unit );
	// The unit's recharge rate on every gear it carries (effect and icon).
	void		SetUnitRechargeRate( Unit *unit, float rate );
	// After a saved game is read: each passive gear of a bought type on a unit of a player in the game whose
	// effect came back on gets its effect's kept visuals again; nothing is switched on or off. Returns the number
	// of gear whose visuals were started.
	uint32_t	ReapplyPassiveUnitGear();

	bool CanAffordPurchase( int32_t gearType, int32_t slot ) const;
	bool CanAffordUse( int32_t gearType, int32_t slot ) const;
	void PayPurchase( int32_t gearType, int32_t slot ) const;
	void PayUse( int32_t gearType, int32_t slot ) const;

	void EnableType( int32_t gearType );
	void DisableType( int32_t gearType );
	bool IsTypeEnabled( int32_t gearType ) const;

	// ---- the target circle (presentation) ----
	void		 ShowTargetCircle( BattleGear *gear );
	void		 HideTargetCircle();
	void		 RenderTargetCircle( uint32_t frameTime );
	bool		 IsCircleShown() const { return circleShown != 0; }
	BattleGear	*GetShownGear() const { return shownGear; }
	// The circle's opacity at a frame time: a triangle wave of 1000 ms between 0.5 and 1.0.
	static float CirclePulse( uint32_t frameTime );
	// Where the circle of a gear stands; false when it cannot be shown (the owner is gone).
	bool		 CirclePosition( const BattleGear &gear, Q_Vector &out ) const;

	// The active ids in order with type, owner handles, effect pool index and suppressed; the enabled types.
	void AddToStateHash( StateHash &hash ) const override;

	// Section 12's block (powers/PowersSave.cpp); the continuation holds the free-list order and what the block leaves out.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );
	void Register();
	void Unregister();

private:
	void Unlink( BattleGear &g, int32_t &head, int32_t &tail );
	void LinkTail( BattleGear &g, int32_t &head, int32_t &tail );

	BattleGear *pool = nullptr;
	bool		initialised = false;
	bool		registered = false;
	int32_t		activeHead = -1;
	int32_t		activeTail = -1;
	int32_t		freeHead = -1;
	int32_t		freeTail = -1;
	uint32_t	activeCount = 0;
	uint32_t	enabledTypes[2] = {};

	// presentation
	BattleGear *shownGear = nullptr;
	uint8_t		circleShown = 0;
	int32_t		circleDecalType = -1;
};

extern BattleGearManager g_BattleGearManager;

#endif
