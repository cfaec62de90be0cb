#ifndef AI_WARPARTY_WARPARTYORDERS_H
#define AI_WARPARTY_WARPARTYORDERS_H

#include <cstdint>
#include <deque>
#include <vector>

#include "base/Q_Vector.h"

class BaseObject;
class ComputerPlayer;
class StateHash;
class WarParty;
class WarPartyOrderQueue;

/*
===============================================================================

	War-party orders and tasks

	An order says what a launched war party should be doing; each update
	the head order looks at the party and, where a step is due, puts a task
	into the task list; tasks give the unit orders. Orders and tasks share
	one record; both come from fixed pools of 1152 records that every
	computer player draws on, and go back to their pool when they leave
	their queue. A queue holds at most 8 orders and always ends with one
	Idle order while its party is launched.

===============================================================================
*/

enum WarPartyOrderKind : int32_t {
	WPO_IDLE = 0,
	WPO_CONVERGE,
	WPO_MOVE,
	WPO_ATTACK_WITH_FOCUS,
	WPO_WAIT_FOR_ORDERS,
	WPO_PATROL,
	WPO_GUARD_TARGET,
	WPO_GUARD_POSITION,
	WPO_REGROUP,
	NUM_WAR_PARTY_ORDER_KINDS
};

enum WarPartyTaskKind : int32_t {
	WPT_IDLE = 0,
	WPT_CONVERGE,
	WPT_GROUP_MOVE,
	WPT_ATTACK_IN_AREA,
	WPT_GUARD_TARGET,
	WPT_GUARD_POSITION,
	WPT_GATHER_AT_LEADER,
	NUM_WAR_PARTY_TASK_KINDS
};

// Issue modes: 0 queue before the terminal Idle order, 1 replace, 2 push to the front.
enum WarPartyIssueMode : int32_t {
	WP_MODE_QUEUE = 0,
	WP_MODE_REPLACE = 1,
	WP_MODE_FRONT = 2
};

// One order or task. Parameters are reached through the kind-checked accessors only.
class WarPartyRecord {
public:
	void Reset();
	// Party, its slot and id, its queue, the flags, issue time now, not started.
	void Bind( WarParty &party, bool flag1, bool flag2, bool scripted );

	bool	 HasPosition() const;
	bool	 HasRadius() const;
	bool	 HasTarget() const;
	void	 SetPosition( const Q_Vector &p );
	// Zero for a kind without one.
	Q_Vector GetPosition() const;
	void	 SetRadius( float r );
	float	 GetRadius() const;
	void	 SetTarget( int32_t objectType, uint32_t handle );
	// -1 for a kind without one.
	int32_t	 GetTargetType() const;
	uint32_t GetTargetHandle() const;

	void AddToStateHash( StateHash &hash ) const;

	WarParty		   *party = nullptr;
	int32_t				playerSlot = -1;
	int32_t				partyId = -1;
	WarPartyOrderQueue *queue = nullptr;
	int32_t				kind = -1;
	uint8_t				flag1 = 0;
	uint8_t				flag2 = 0;
	uint8_t				scripted = 0;
	uint32_t			issueTime = 0;
	uint8_t				started = 0;
	uint32_t			params[4] = {};
	// Set by the pool.
	bool				isTask = false;
	int32_t				index = -1;
};

using WarPartyOrder = WarPartyRecord;
using WarPartyTask = WarPartyRecord;

class WarPartyRecordPool {
public:
	static constexpr uint32_t NUM_RECORDS = 1152;

	explicit WarPartyRecordPool( bool tasks ) : holdsTasks( tasks ) {}
	bool			Create();
	void			Kill();
	bool			IsCreated() const { return !records.empty(); }
	// Null when exhausted.
	WarPartyRecord *Take();
	void			Release( WarPartyRecord *record );
	uint32_t		GetFreeCount() const { return static_cast<uint32_t>( freeList.size() ); }
	WarPartyRecord *GetRecord( uint32_t i ) { return i < records.size() ? &records[i] : nullptr; }
	void			AddToStateHash( StateHash &hash ) const;

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	bool						 holdsTasks;
	std::vector<WarPartyRecord>	 records;
	std::deque<WarPartyRecord *> freeList;
};

extern WarPartyRecordPool g_WarPartyOrderPool;
extern WarPartyRecordPool g_WarPartyTaskPool;

struct WarPartyPatrolPoint {
	Q_Vector position;
	uint8_t	 flag1 = 0;
	uint8_t	 flag2 = 0;
};

class WarPartyOrderQueue {
public:
	static constexpr uint32_t MAX_ORDERS = 8;

	WarPartyOrderQueue() = default;
	// Leaves the records to their pools: at program end the pools may be gone first.
	~WarPartyOrderQueue() = default;
	WarPartyOrderQueue( const WarPartyOrderQueue & ) = delete;
	WarPartyOrderQueue &operator=( const WarPartyOrderQueue & ) = delete;

	// Active, stamped, the terminal Idle order in place.
	void Launch( WarParty &party );
	// Inactive; every record back to its pool without hooks; patrol points gone.
	void Clear();
	// The head order, then the head tasks while their kinds change.
	void Update();
	bool IsActive() const { return active == 0; }

	// Inserts a bound order by mode; false (record back to its pool) when refused.
	bool		   InsertOrder( WarPartyOrder *order, int32_t mode );
	void		   ReplaceOrders( WarPartyOrder *order );
	// Pops the head with its removal hook; an Idle head only when forced.
	void		   PopHeadOrder( bool force );
	void		   FinishHeadOrder() { PopHeadOrder( false ); }
	void		   ReleaseAllTasks();
	void		   ReplaceTasks( WarPartyTask *task );
	void		   QueueTask( WarPartyTask *task );
	void		   PushTaskFront( WarPartyTask *task );
	// The given task (the head when null) if still listed.
	void		   RemoveTask( WarPartyTask *task );
	WarPartyOrder *GetHeadOrder() const { return orders.empty() ? nullptr : orders.front(); }
	int32_t		   GetHeadOrderKind() const { return orders.empty() ? -1 : orders.front()->kind; }
	WarPartyTask  *GetHeadTask() const { return tasks.empty() ? nullptr : tasks.front(); }
	bool		   HasOrderOfKind( int32_t kind ) const;
	// Every order of the kind, each with its removal hook (the Idle order too when asked).
	void		   RemoveOrdersOfKind( int32_t kind );
	uint32_t	   GetOrderCount() const { return static_cast<uint32_t>( orders.size() ); }
	uint32_t	   GetTaskCount() const { return static_cast<uint32_t>( tasks.size() ); }
	WarPartyOrder *GetOrder( uint32_t i ) const { return i < orders.size() ? orders[i] : nullptr; }

	std::vector<WarPartyPatrolPoint> &GetPatrolPoints() { return patrolPoints; }
	int32_t							  GetCurrentPatrolPoint() const { return currentPatrolPoint; }
	void							  SetCurrentPatrolPoint( int32_t i ) { currentPatrolPoint = i; }
	uint32_t						  GetLaunchTime() const { return launchTime; }

	void AddToStateHash( StateHash &hash ) const;

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	void RunOrder( WarPartyOrder &order );
	void RunTask( WarPartyTask &task );
	void OrderRemoved( WarPartyOrder &order );

	ComputerPlayer					*owner = nullptr;
	WarParty						*party = nullptr;
	uint32_t						 launchTime = 0;
	int32_t							 active = -1;
	std::deque<WarPartyOrder *>		 orders;
	std::deque<WarPartyTask *>		 tasks;
	std::vector<WarPartyPatrolPoint> patrolPoints;
	int32_t							 currentPatrolPoint = -1;
};

// Order issuers: a record from the order pool, bound and inserted by mode; nothing when the pool is empty.
void IssueWarPartyConverge( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted );
void IssueWarPartyMove( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted );
void IssueWarPartyAttackWithFocus( WarParty &party, const Q_Vector &position, float radius, bool flag1, bool flag2, int32_t mode,
								   bool scripted );
void IssueWarPartyWaitForOrders( WarParty &party, int32_t mode, bool scripted );
void IssueWarPartyPatrol( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted );
// Only for an object that is not released.
void IssueWarPartyGuardTarget( WarParty &party, const BaseObject &object, bool flag1, bool flag2, int32_t mode, bool scripted );
void IssueWarPartyGuardPosition( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted );
void IssueWarPartyRegroup( WarParty &party, bool flag1, bool flag2, int32_t mode, bool scripted );
void IssueWarPartyClearOrders( WarParty &party );

// Task issuers (the orders use mode 1).
void IssueWarPartyTaskIdle( WarParty &party );
void IssueWarPartyTaskConverge( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted );
void IssueWarPartyTaskGroupMove( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted );
void IssueWarPartyTaskAttackInArea( WarParty &party, const Q_Vector &position, float radius, bool flag1, bool flag2, int32_t mode,
									bool scripted );
void IssueWarPartyTaskGuardTarget( WarParty &party, int32_t objectType, uint32_t handle, bool flag1, bool flag2, int32_t mode,
								   bool scripted );
void IssueWarPartyTaskGuardPosition( WarParty &party, const Q_Vector &position, bool flag1, bool flag2, int32_t mode, bool scripted );

#endif
