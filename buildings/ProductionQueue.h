#ifndef BUILDINGS_PRODUCTIONQUEUE_H
#define BUILDINGS_PRODUCTIONQUEUE_H

#include <cstdint>

class Q_ByteReader;
class Q_ByteWriter;
class Building;
class StateHash;

/*
===============================================================================

	ProductionQueue

	Up to 7 items a building trains (kind 1, a unit type), researches (kind
	2, a technique) or turns into (kind 3, a building type), worked off from
	the head. An item keeps the costs paid for it so that it can be
	refunded. Update starts the head when the owner's limits allow it and
	completes it in the first update strictly more than its duration after
	its start (1000 ms under quick production). An upgrade changes the
	building into its target type when it starts, and back when the busy
	item is cancelled.

	Simulation state: busy, start time, duration, count, the items with
	their costs and the blocked flag (AddToStateHash).

===============================================================================
*/

struct ProductionItem {
	uint32_t kind = 0;
	int32_t	 id = -1;
	uint32_t foodCost = 0;
	uint32_t oreCost = 0;
	uint32_t powerCost = 0;
};

class ProductionQueue {
public:
	static constexpr uint32_t MAX_ITEMS = 7;
	static constexpr uint32_t QUICK_DURATION = 1000;
	static constexpr uint32_t KIND_NONE = 0;
	static constexpr uint32_t KIND_UNIT = 1;
	static constexpr uint32_t KIND_TECHNIQUE = 2;
	static constexpr uint32_t KIND_UPGRADE = 3;

	ProductionQueue() { Reset(); }

	void SetBuilding( Building *b ) { building = b; }
	void Reset();
	// Appends an item; false (nothing changed) when the queue holds 7.
	bool AddItem( int32_t id, uint32_t kind, uint32_t foodCost, uint32_t oreCost, uint32_t powerCost );
	// Removes one item; ignored for an index not below the count.
	void RemoveItem( uint32_t index, int32_t player, bool completed );
	// Advances production; true when an item completed in this call.
	bool Update( uint32_t now, int32_t player );

	const ProductionItem &GetFinishedItem() const { return finished; }
	// 0 when not busy; else the elapsed share of the duration, not clamped.
	float				  GetProgress() const;
	uint32_t			  GetItemKind( uint32_t index ) const { return index < MAX_ITEMS ? items[index].kind : 0; }
	int32_t				  GetItemId( uint32_t index ) const { return index < MAX_ITEMS ? items[index].id : -1; }
	void				  GetItemCosts( uint32_t index, uint32_t &food, uint32_t &ore, uint32_t &power ) const;
	uint32_t			  GetItemBuildTime( uint32_t index ) const;
	uint32_t			  GetCount() const { return count; }
	bool				  IsBusy() const { return busy; }
	bool				  IsBlocked() const { return blocked != 0; }
	uint32_t			  GetStartTime() const { return startTime; }
	uint32_t			  GetDuration() const { return duration; }

	void AddToStateHash( StateHash &hash ) const;

	// The saved record (busy, times, items, finished item); the paid costs and the clock are the continuation's.
	void WriteRecord( Q_ByteWriter &out ) const;
	// Items past 7 are read and dropped; a kind outside 0..3 fails.
	bool ReadRecord( Q_ByteReader &in );
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );

	// The production time of an item of kind and id; 0 for an unknown item.
	static uint32_t BuildTimeOf( uint32_t kind, int32_t id );

private:
	void StartHeadItem( int32_t player );
	void FinishUpgrade( int32_t player );

	bool		   busy;
	uint32_t	   startTime;
	uint32_t	   duration;
	uint32_t	   currentTime;
	uint32_t	   count;
	ProductionItem items[MAX_ITEMS];
	ProductionItem finished;
	Building	  *building = nullptr;
	uint32_t	   blocked;
};

#endif
