#ifndef ORDERS_UNITORDER_H
#define ORDERS_UNITORDER_H

#include <cstdint>

#include "base/Q_Matrix.h"
#include "orders/OrderTypes.h"

class Object;
class Unit;
class UnitState;

/*
===============================================================================

	UnitOrder

	One command a unit carries out, a record of the order pool. Its ten data
	words are reached only through the checked accessors, which know the
	members each type carries; a member the type lacks is fatal.

===============================================================================
*/

enum UnitOrderMember : int32_t {
	ORDER_MEMBER_X,
	ORDER_MEMBER_Y,
	ORDER_MEMBER_Z,
	ORDER_MEMBER_TIME,
	ORDER_MEMBER_MATRIX,
	ORDER_MEMBER_UNIT_ID,
	ORDER_MEMBER_BUILDING_ID,
	ORDER_MEMBER_BUILDING_ID1,
	ORDER_MEMBER_BUILDING_ID2,
	ORDER_MEMBER_BUILDING_TYPE,
	ORDER_MEMBER_OBJECT_ID,
	ORDER_MEMBER_OBJECT_ID1,
	ORDER_MEMBER_OBJECT_ID2,
	ORDER_MEMBER_RADIUS,
	ORDER_MEMBER_BATTLE_GEAR,
	ORDER_MEMBER_BASE_OBJECT_TYPE,
	ORDER_MEMBER_BASE_OBJECT_ID,
	NUM_ORDER_MEMBERS
};

class UnitOrder {
public:
	static constexpr int32_t DATA_WORDS = 10;

	// unit null, type -1.
	void	   Reset();
	// Binds the unit and the flags and stamps the issue time; type must be set.
	UnitOrder *Init( Unit *owner, bool ignore, bool running, bool isScripted );
	void	   SetRun( bool value ) { run = value; }
	void	   SetIgnoreEnemies( bool value ) { ignoreEnemies = value; }

	// Types 0 and 30: the resting tail of a queue.
	bool		IsIdleType() const;
	// False for 1, 12, 13, 14, 16, 18 and 33.
	bool		AllowsAutoTarget() const;
	static bool IsIdleType( int32_t type );
	static bool AllowsAutoTarget( int32_t type );

	// One processing step of the current order.
	void ProcessOrder();
	// Stops this order; newOrder replaces it under mode 1, else null.
	void AbortOrder( int32_t flag, UnitOrder *newOrder );
	// The type's clean-up after the order left its queue.
	void OnFinish();

	// Checked accessors.
	float	 GetDataX() const;
	float	 GetDataY() const;
	float	 GetDataZ() const;
	Q_Matrix GetDataMatrix() const;
	uint32_t GetDataUnitID() const;
	uint32_t GetDataBuildingID() const;
	uint32_t GetDataBuildingID1() const;
	uint32_t GetDataBuildingID2() const;
	int32_t	 GetDataBuildingType() const;
	uint32_t GetDataObjectID() const;
	uint32_t GetDataObjectID1() const;
	uint32_t GetDataObjectID2() const;
	float	 GetDataRadius() const;
	int32_t	 GetDataBattleGear() const;
	int32_t	 GetDataBaseObjectType() const;
	uint32_t GetDataBaseObjectID() const;
	void	 SetDataX( float value );
	void	 SetDataY( float value );
	void	 SetDataZ( float value );
	void	 SetDataTime( uint32_t value );
	void	 SetDataMatrix( const Q_Matrix &matrix );
	void	 SetDataUnitID( uint32_t value );
	void	 SetDataBuildingID( uint32_t value );
	void	 SetDataBuildingID1( uint32_t value );
	void	 SetDataBuildingID2( uint32_t value );
	void	 SetDataBuildingType( int32_t value );
	void	 SetDataObjectID( uint32_t value );
	void	 SetDataObjectID1( uint32_t value );
	void	 SetDataObjectID2( uint32_t value );
	void	 SetDataRadius( float value );
	void	 SetDataBattleGear( int32_t value );
	void	 SetDataBaseObjectType( int32_t value );
	void	 SetDataBaseObjectID( uint32_t value );

	// Word of member for type, -1 when the type lacks it (getter or setter side).
	static int32_t GetMemberWord( int32_t member, int32_t type, bool setter );
	// Data words a saved order of type carries.
	static int32_t GetStoredWords( int32_t type );

	// The automatic behaviours of ProcessOrder.
	void AutoEngageStep();
	void FleeStep();
	void AutoHealStep();
	// Finishes the current order at once (the shared abort).
	void Abort_Common( int32_t flag );

	// Idle, movement, patrol, guard and exit handlers (MoveOrders.cpp).
	void Process_Idle();
	void Process_GuardTarget();
	void Process_GuardLocation();
	void Process_Move();
	void Process_MoveToUnit();
	void Process_Patrol();
	void Process_GroupMove();
	void Process_SpawnedIdle();
	void Process_ExitBuilding();
	// Attack orders (AttackOrders.cpp).
	void Process_AttackBuilding();
	void Process_AttackUnit();
	void Process_AttackGround();
	void Process_Bombard();
	void Process_AttackObject();
	void Process_RamAttack();
	// Construction, harvesting and mining (WorkerOrders.cpp).
	void Process_ConstructBuilding();
	void ConstructNewBuilding();
	void ConstructExistingBuilding();
	void OnFinish_ConstructBuilding();
	void Process_Harvest();
	void Harvest_GoToSource();
	void Harvest_Gather();
	void Harvest_Return();
	void Harvest_Deliver();
	void Abort_Harvest( int32_t flag, UnitOrder *newOrder );
	void OnFinish_Harvest();
	void Process_MineSupplies();
	void Mine_GoToSource();
	void Mine_Gather();
	void Mine_Return();
	void Mine_Deliver();
	void Abort_MineSupplies( int32_t flag, UnitOrder *newOrder );
	void OnFinish_MineSupplies();
	void CarryToDropOff( bool ore );
	void Deliver( bool ore );
	void DigNotice( const Object *deposit, float before, float after );
	void OnFinish_Patrol();
	void OnFinish_GroupMove();
	void OnFinish_ExitBuilding();
	// Stand, face, warpost, load, hold, activate, garrison, heal and rescue orders (SupportOrders.cpp).
	void Process_StandGround();
	void Process_FacePosition();
	void Process_PlaceWarpost();
	void Process_PickUpLoad();
	void Process_ScriptedHold();
	void Process_ActivateObject();
	void Process_GarrisonBuilding();
	void Process_HealUnit();
	void Process_HatchEggSac();
	void Process_FreeFromWeb();
	void OnFinish_PlaceWarpost();
	void OnFinish_PickUpLoad();
	void OnFinish_Release();
	// Battle-gear orders (GearOrders.cpp).
	void Process_BattleGearActivate();
	void Process_BattleGearDeactivate();
	void Process_BattleGearTargetUnit();
	void Process_BattleGearTargetBuilding();
	void Process_BattleGearTargetObject();
	void Process_BattleGearTargetLocation();

	Unit	  *unit;
	uint32_t   unitHandle;
	UnitState *unitState;
	int32_t	   poolIndex;
	int32_t	   type;
	bool	   ignoreEnemies;
	bool	   run;
	uint32_t   issueTime;
	bool	   hasRun;
	bool	   scripted;
	int32_t	   phase;
	uint32_t   data[DATA_WORDS];

private:
	uint32_t Word( int32_t member, bool setter, const char16_t *function ) const;
	float	 GetFloat( int32_t member, const char16_t *function ) const;
	void	 SetWord( int32_t member, uint32_t value, const char16_t *function );
	bool	 TimeGatesOpen() const;
};

/*
===============================================================================

	Order handlers

	The per-type operations that processing, aborting and finishing dispatch
	to. The subsystems of the type handlers register their entries; a type
	with none registered does nothing when processed and finishes as its
	table kind says.

===============================================================================
*/

typedef void ( *UnitOrderHandler )( UnitOrder &order );
typedef void ( *UnitOrderAbortHandler )( UnitOrder &order, int32_t flag, UnitOrder *newOrder );

struct UnitOrderHandlers {
	UnitOrderHandler	  process[NUM_UNITORDER_TYPES];
	// Own aborts of types 13 and 14 (others use the shared abort); each must end with FinishCurrentOrder( false ).
	UnitOrderAbortHandler abort[NUM_UNITORDER_TYPES];
	UnitOrderHandler	  finish[NUM_UNITORDER_TYPES];
};

extern UnitOrderHandlers g_UnitOrderHandlers;

// Restores the built-in entries (no type handlers, the ram attack's finish).
void ResetUnitOrderHandlers();

#endif
