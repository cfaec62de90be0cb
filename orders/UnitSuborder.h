#ifndef ORDERS_UNITSUBORDER_H
#define ORDERS_UNITSUBORDER_H

#include <cstdint>

#include "base/Q_Matrix.h"
#include "orders/OrderTypes.h"

class Building;
class Object;
class Unit;
class UnitState;

/*
===============================================================================

	UnitSuborder

	One concrete step of a unit's current order, a record of the suborder
	pool. Its eight data words are reached only through the checked
	accessors; a member the type lacks is fatal.

===============================================================================
*/

enum UnitSuborderMember : int32_t {
	SUBORDER_MEMBER_X,
	SUBORDER_MEMBER_Y,
	SUBORDER_MEMBER_Z,
	SUBORDER_MEMBER_UNIT_ID,
	SUBORDER_MEMBER_BUILDING_ID,
	SUBORDER_MEMBER_BUILDING_TYPE,
	SUBORDER_MEMBER_OBJECT_ID,
	SUBORDER_MEMBER_MIN_RADIUS,
	SUBORDER_MEMBER_MAX_RADIUS,
	SUBORDER_MEMBER_RADIUS,
	SUBORDER_MEMBER_BASE_OBJECT_TYPE,
	SUBORDER_MEMBER_BASE_OBJECT_ID,
	SUBORDER_MEMBER_PERIMETER_POINT,
	SUBORDER_MEMBER_COLLISION_FLAGS,
	SUBORDER_MEMBER_MATRIX,
	NUM_SUBORDER_MEMBERS
};

class UnitSuborder {
public:
	static constexpr int32_t DATA_WORDS = 8;

	// orderIndex 0, type -1.
	void		  Reset();
	// Binds the unit, the flags and the order index; stamps the issue time; type must be set.
	UnitSuborder *Init( Unit *owner, bool ignore, bool running, bool isScripted, int32_t order );
	void		  SetRun( bool value ) { run = value; }

	// False for type 12 only.
	bool		AllowsAutoTarget() const { return type != UNITSUBORDER_ATTACK_UNIT; }
	// run set and the unit plays one of its running animations.
	bool		IsRunAnimationPlaying() const;
	// Stationary-sight flag of a type.
	static bool IsSightStationary( int32_t type );

	void ProcessSuborder();
	void AbortSuborder( int32_t flag );
	void OnFinish();

	float	 GetDataX() const;
	float	 GetDataY() const;
	float	 GetDataZ() const;
	uint32_t GetDataUnitID() const;
	uint32_t GetDataBuildingID() const;
	int32_t	 GetDataBuildingType() const;
	uint32_t GetDataObjectID() const;
	float	 GetDataMinRadius() const;
	float	 GetDataMaxRadius() const;
	float	 GetDataRadius() const;
	int32_t	 GetDataBaseObjectType() const;
	uint32_t GetDataBaseObjectID() const;
	int32_t	 GetDataPerimeterPointIndex() const;
	int32_t	 GetDataCollisionFlags() const;
	Q_Matrix GetDataMatrix() const;
	void	 SetDataX( float value );
	void	 SetDataY( float value );
	void	 SetDataZ( float value );
	void	 SetDataUnitID( uint32_t value );
	void	 SetDataBuildingID( uint32_t value );
	void	 SetDataBuildingType( int32_t value );
	void	 SetDataObjectID( uint32_t value );
	void	 SetDataMinRadius( float value );
	void	 SetDataMaxRadius( float value );
	void	 SetDataRadius( float value );
	void	 SetDataBaseObjectType( int32_t value );
	void	 SetDataBaseObjectID( uint32_t value );
	void	 SetDataPerimeterPointIndex( int32_t value );
	void	 SetDataCollisionFlags( int32_t value );
	void	 SetDataMatrix( const Q_Matrix &matrix );

	// Walking, following and pursuit handlers (MoveSuborders.cpp, WalkSuborders.cpp, PursuitSuborders.cpp).
	void		Process_Idle();
	void		Process_StandGround();
	void		Process_Move();
	void		Process_GroupMove();
	void		Process_WalkToBuildingPoint();
	void		Process_WalkToObjectPoint();
	void		Process_WalkToClearPoint();
	void		Process_FollowUnit();
	void		Process_EnterGarrison();
	void		Process_GuardTarget();
	void		Process_GuardLocation();
	void		Process_PursueUnit();
	void		Process_MoveIntoRangeOfUnit();
	void		Process_WalkTowardUnit();
	void		Process_KeepInRangeOfUnit();
	void		Process_WalkToUnitPoint();
	void		OnFinish_WalkToUnitPoint();
	// Attack handlers (AttackSuborders.cpp); the end clean-ups also run from the finish entries.
	void		Process_AttackBuilding();
	void		Process_AttackUnit();
	void		Process_AttackGround();
	// Bombardment (BombardSuborder.cpp); its finish is the built-in forced-ranged and chain clean-up.
	void		Process_Bombard();
	Unit	   *FindBombardTarget() const;
	// Attack on a map object (AttackSuborders.cpp); its finish is the built-in marks, link, forced-ranged and chain clean-up.
	void		Process_AttackObject();
	// Approaches, the building-site walk and the activation (ApproachSuborders.cpp); their finishes are built in.
	void		Process_ApproachBuilding();
	void		Process_ApproachObject();
	void		Process_RevealBuildingSite();
	void		Process_ActivateObject();
	// The unit's attack point at a building or map object, its perimeter slot and whether the point is a work
	// slot of the target; false with slot -1 and the zero point when none exists.
	static bool FindBuildingAttackPoint( Unit *unit, uint32_t building, Q_Vector &point, int32_t &slot, bool &workSlot );
	static bool FindObjectAttackPoint( Unit *unit, const Object *object, Q_Vector &point, int32_t &slot, bool &workSlot );
	void		EndAttackBuilding();
	void		EndAttackUnit();
	// Releases the unit's spot marks and picks a spot to attack target from (within the guard area for a
	// guard); the attack-spot mark goes there and a path is requested. False when no spot or no path.
	static bool ChooseApproachSpot( Unit *unit, Unit *target, Q_Vector &goal );
	// Keeps goal while it lies strictly inside the band (inner, outer) around aim and stays usable, else looks
	// for another in the band; false when no usable goal is found or a path request fails.
	static bool CheckApproachPoint( Unit *unit, Unit *target, const Q_Vector &aim, Q_Vector &goal, bool force, float inner, float outer,
									bool halfRadius );

	// Healing and building (WorkerSuborders.cpp).
	void		Process_HealUnit();
	void		Process_Heal();
	void		Process_MoveIntoHealRange();
	void		Process_ConstructBuilding();
	void		Process_DropLoad();
	// Releases the healer's spot marks and picks a clear spot in the band around the patient; the attack-spot
	// mark goes there and a path is requested. False when no spot or no path.
	static bool ChooseHealSpot( Unit *healer, Unit *patient, const Q_Vector &patientPosition, Q_Vector &spot, bool ignoreSelf );
	// Whether the spot the healer heads for is still good, else a new one (spot in and out).
	static bool CheckHealSpot( Unit *healer, Unit *patient, const Q_Vector &patientPosition, Q_Vector &spot, bool force, float lo, float hi,
							   bool halfRadius );

	// Word of member for type, -1 when the type lacks it.
	static int32_t GetMemberWord( int32_t member, int32_t type );
	// Data words a saved suborder of type carries.
	static int32_t GetStoredWords( int32_t type );

	int32_t	   orderIndex;
	Unit	  *unit;
	UnitState *unitState;
	uint32_t   unitHandle;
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
	void	 StartAttackUnit( Unit *target );
	void	 AttackUnitStep( Unit *target );
	void	 StartAttackBuilding( Building *building );
	void	 AttackBuildingStep( Building *building );
	uint32_t Word( int32_t member, const char16_t *function ) const;
	float	 GetFloat( int32_t member, const char16_t *function ) const;
	void	 SetWord( int32_t member, uint32_t value, const char16_t *function );
};

/*
===============================================================================

	Suborder handlers

	The per-type process handlers and the finish clean-ups that the
	suborder subsystems register. A type with no process handler does
	nothing each step; the built-in finish clean-ups cover the marks, paths,
	links and chain that the unit core offers, and a registered finish
	entry runs after them.

===============================================================================
*/

typedef void ( *UnitSuborderHandler )( UnitSuborder &suborder );

struct UnitSuborderHandlers {
	UnitSuborderHandler process[NUM_UNITSUBORDER_TYPES];
	UnitSuborderHandler finish[NUM_UNITSUBORDER_TYPES];
};

extern UnitSuborderHandlers g_UnitSuborderHandlers;

void ResetUnitSuborderHandlers();

#endif
