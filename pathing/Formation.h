#ifndef PATHING_FORMATION_H
#define PATHING_FORMATION_H

#include <cstdint>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "pathing/PathRequest.h"

class MoveGroup;
class Path;
class StateHash;
class Waypoint;

/*
===============================================================================

	Group-movement services

	Units and their orders live above pathing; formations and groups reach a
	unit by its handle word through this table, which the folders above
	fill. getUnit fills a view of the unit: its values, and pointers to the
	fields group movement writes (formation handle, offset, leader flag).
	A null entry answers none.

===============================================================================
*/

struct GroupUnit {
	uint32_t	 handle = 0xFFFFFFFFu;
	int32_t		 player = -1;
	Q_Vector	 position;
	PathRequest *request = nullptr;
	Path		*path = nullptr;
	float		 radius = 0.0f;
	float		 stepSpeed = 0.0f; // the current step speed
	float		 walkSpeed = 0.0f;
	float		 runSpeed = 0.0f;
	bool		 runOrdered = false; // the current order or suborder asks for running
	bool		 moving = false;
	bool		 deadOrIncapacitated = false;
	bool		 released = false;
	bool		 hasFormationOrder = false; // an order of type 29 in the queue
	int32_t		 orderType = -1;			// the current order's type
	int32_t		 suborderType = -1;			// the current suborder's type
	uint32_t	*formationHandle = nullptr;
	Q_Vector	*formationOffset = nullptr;
	uint8_t		*leader = nullptr;
};

// clang-format off
struct GroupMoveServices {
	bool		( *getUnit )( uint32_t handle, GroupUnit &out );
	// the unit takes a ready path (its owner set, its destination marker dropped)
	void		( *setPath )( uint32_t handle, Path *path );
	void		( *clearPath )( uint32_t handle );
	bool		( *ensurePathTo )( uint32_t handle, const Q_Vector &goal );
	void		( *reserveDestination )( uint32_t handle, const Q_Vector &point );
	// the current order's target point
	void		( *setOrderTarget )( uint32_t handle, const Q_Vector &point );
	// orders: issue mode 0 queue, 1 replace
	void		( *issueMove )( uint32_t handle, const Q_Vector &point, bool a, bool b, int32_t mode, bool c );
	void		( *issueMoveTo )( uint32_t handle, const Q_Vector &point, bool a, bool b, int32_t mode, bool c );
	void		( *issueFormationMove )( uint32_t handle, const Q_Vector &point, bool a, bool b, int32_t mode, bool c );
	void		( *issuePathMoveSuborder )( uint32_t handle, const Q_Vector &point, bool a, bool b, int32_t issueType, bool c );
	// players: formation mode and the synchronised selection
	bool		( *isFormationMode )( int32_t player );
	uint32_t	( *getSelectionCount )( int32_t player );
	uint32_t	( *getSelectedUnit )( int32_t player, uint32_t index );
};
// clang-format on

extern GroupMoveServices g_GroupMoveServices;

// The unit's view; false when the handle does not resolve.
bool GetGroupUnit( uint32_t handle, GroupUnit &out );

/*
===============================================================================

	SlotList

	Slot candidates of one formation move: a slot, the unit's handle and the
	squared 3D distance from the target. InsertSorted keeps equal keys in
	their order of insertion.

===============================================================================
*/

struct SlotEntry {
	Q_Vector slot;
	uint32_t handle = 0;
	float	 key = 0.0f;
};

class SlotList {
public:
	static constexpr uint32_t CAPACITY = 64;

	bool			 PopFront( SlotEntry &out );
	bool			 FindByHandle( uint32_t handle, SlotEntry &out ) const;
	void			 InsertSorted( const SlotEntry &entry, bool ascending );
	void			 Append( const SlotEntry &entry );
	void			 Clear() { count = 0; }
	uint32_t		 GetCount() const { return count; }
	const SlotEntry &Get( uint32_t i ) const { return entries[i]; }

private:
	SlotEntry entries[CAPACITY];
	uint32_t  count = 0;
};

/*
===============================================================================

	Formation

	Up to 64 units that move as one block. Each member's offset from the
	centroid is stored in the member when the formation is made; slots near
	a target are those offsets turned by the formation's heading. Every step
	members that no longer move with it are dropped and the common speed
	(the slowest member's) is computed. Formations live in the pool of 500
	and are referred to by handle (generation and id; 0 none).

===============================================================================
*/

class Formation {
public:
	static constexpr uint32_t MAX_MEMBERS = 64;

	Formation();

	// Fills the formation from the units (the first is the leader); offsets stored.
	void	 Create( const uint32_t *handles, uint32_t count, MoveGroup *group );
	void	 Release();
	void	 Update();
	void	 UpdateCentroid();
	void	 UpdateExtents();
	void	 UpdateGroupOffset( MoveGroup *group );
	void	 UpdateSpeed();
	void	 StoreMemberOffsets();
	// Living members farther than 8.0 from the centroid, each at the head of out; true when any.
	bool	 CollectStrays( uint32_t *out, uint32_t &count ) const;
	Q_Vector GetSlotPosition( const GroupUnit &unit, const Q_Vector &target ) const;
	void	 AssignSlots( const Q_Vector &target );
	bool	 IsSlotConnected( const GroupUnit &unit, const Q_Vector &slot, int32_t kind ) const;
	void	 AddMember( uint32_t handle );
	void	 RemoveMember( uint32_t handle );
	void	 SetHandle( uint32_t newHandle );
	// A saved formation's values and member handles (loading); the units are not touched.
	void	 LoadState( const Formation &saved, const uint32_t *handles, uint32_t count );

	// Formation paths: the start of a move (false when it cannot start).
	bool		StartMove( const Q_Vector &target, bool a, bool b, bool c );
	// The member planning the path (-1 none) with the formation's movement class and pass mask.
	uint32_t	ChoosePathfinder( uint32_t &movementClass, uint32_t &passMask ) const;
	Path	   *PlanPath( uint32_t pathfinder, const Q_Vector &from, const Q_Vector &to );
	void		HandOutPaths( Path *path, const Q_Vector &target );
	void		AssignSlotPaths( const Q_Vector &target );
	bool		FitMemberPath( uint32_t member, Path *path, const Q_Vector &slot );
	static bool TrimToDirectHop( const GroupUnit &unit, Path &path );
	static bool JoinPaths( Path &a, Path &b );
	static bool JoinThreePaths( Path &a, Path &b, Path &c );

	// The slot accepted for the unit by the last AssignSlots; false when it got none.
	static bool AcceptedSlot( uint32_t handle, SlotEntry &out );

	uint32_t GetMemberCount() const { return memberCount; }
	uint32_t GetMember( uint32_t i ) const { return members[i]; }
	bool	 HasMember( uint32_t handle ) const;
	void	 AddToStateHash( StateHash &hash ) const;

	Q_Vector	 planStart;
	Q_Quaternion memberHeading;
	Q_Quaternion planHeading;
	Q_Quaternion heading;
	uint32_t	 id;
	Q_Vector	 centroid;
	Q_Vector	 groupOffset;
	uint32_t	 handle;
	MoveGroup	*group;
	float		 speed;
	float		 width;
	float		 depth;
	bool		 inUse;
	bool		 moveFlags[3]; // the order flags of the move being started

	// pool links
	Formation *poolPrev;
	Formation *poolNext;

private:
	void RemoveAt( uint32_t i );

	uint32_t members[MAX_MEMBERS];
	uint32_t memberCount;
};

/*
===============================================================================

	FormationPool

	500 formations with ids 1 to 500. A handle is the id in the low 16 bits
	and a generation that advances at every Alloc above them, so that a unit
	holding the handle of a formation since freed resolves nothing.

===============================================================================
*/

class FormationPool {
public:
	static constexpr uint32_t COUNT = 500;

	FormationPool() = default;
	~FormationPool() { Kill(); }
	FormationPool( const FormationPool & ) = delete;
	FormationPool &operator=( const FormationPool & ) = delete;

	bool	   Init();
	void	   Kill();
	void	   Reset();
	// A handle, or 0 when every formation is in use.
	uint32_t   Alloc();
	void	   Free( uint32_t handle );
	Formation *GetByHandle( uint32_t handle ) const;
	// The free formation with the id into use (loading); 0 when not free.
	uint32_t   TakeById( uint32_t id );
	uint32_t   FindHandleById( uint32_t id ) const;
	uint32_t   GetUsedCount() const { return usedCount; }
	Formation *GetUsedHead() const { return usedHead; }
	Formation *GetFreeHead() const { return freeHead; }
	bool	   IsInitialised() const { return formations != nullptr; }
	// The handle generation, which the next formation's handle continues.
	uint32_t   GetGeneration() const { return generation; }
	void	   SetGeneration( uint32_t g ) { generation = g & 0x7FFFu; }
	// The free list in the given order of ids; false unless they are exactly the free formations.
	bool	   SetFreeOrder( const uint32_t *ids, uint32_t count );

private:
	void Use( Formation *f );

	Formation *formations = nullptr;
	Formation *freeHead = nullptr;
	Formation *usedHead = nullptr;
	uint32_t   usedCount = 0;
	uint32_t   generation = 0;
};

// Angles of formation paths.
namespace FormationPaths {
// Unsigned angle between the vectors (radians, base arc cosine of the cosine) and the angle from a to b in 0 to 2 pi.
float		 AngleTo( const Q_Vector &a, const Q_Vector &b );
float		 DirectedAngleTo( const Q_Vector &a, const Q_Vector &b );
// Rotation about z by the angle in degrees.
Q_Quaternion ZRotation( float degrees );
} // namespace FormationPaths

#endif
