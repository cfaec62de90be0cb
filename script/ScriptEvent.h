#ifndef SCRIPT_SCRIPTEVENT_H
#define SCRIPT_SCRIPTEVENT_H

#include <cstdint>

#include "script/BSEvent.h"

class BattleScriptInterface;
class Q_File;
class StateHash;

/*
===============================================================================

	ScriptEventParams

	The packer of event words: a Register export puts its words, the record
	takes a copy; a check reads a record's words back. A read past the block's
	end gives 0 and marks the read short, so a damaged record never reads
	beyond its block.

===============================================================================
*/

class ScriptEventParams {
public:
	static constexpr uint32_t BUFFER_BYTES = 1024;

	void	 ResetWrite() { count = 0; }
	// Words beyond the buffer are dropped.
	void	 PutWord( uint32_t word );
	void	 PutFloat( float value );
	uint32_t GetByteCount() const { return count; }
	// A new block (new[]) with a copy of the written bytes; null when none were written.
	uint8_t *TakeBlock() const;

	void	 SetReadBlock( const uint8_t *block, uint32_t size );
	uint32_t GetWord();
	float	 GetFloat();
	bool	 HasMore() const { return cursor < limit; }
	// A read went past the block's end since SetReadBlock.
	bool	 ReadShort() const { return shortRead; }

private:
	uint8_t		   buffer[BUFFER_BYTES] = {};
	uint32_t	   count = 0;
	const uint8_t *readBlock = nullptr;
	uint32_t	   cursor = 0;
	uint32_t	   limit = 0;
	bool		   shortRead = false;
};

extern ScriptEventParams g_ScriptEventParams;

/*
===============================================================================

	ScriptEvent

	One registered event or parked wait: a kind and its packed words. Check
	tests it against the game: false while it does not hold; true when it is
	finished, after firing its owner's Event entry or silently. A record of a
	kind switched off, of no kind or of kind 44 is never finished; a record
	whose block is shorter than its kind reads is finished silently.

===============================================================================
*/

class ScriptEvent {
public:
	// The largest block a kind reads: six words.
	static constexpr uint32_t MAX_BLOCK_BYTES = 24;
	static constexpr int32_t  RECORD_VERSION = 1;

	ScriptEvent() = default;
	~ScriptEvent() { Reset(); }
	ScriptEvent( const ScriptEvent & ) = delete;
	ScriptEvent &operator=( const ScriptEvent & ) = delete;

	// No kind, no block, no owner.
	void				   Reset();
	// The kind and a copy of the packer's words; the packer is emptied.
	void				   SetParams( uint32_t kind );
	uint32_t			   GetType() const { return type; }
	uint32_t			   GetSize() const { return size; }
	const uint8_t		  *GetBlock() const { return block; }
	BattleScriptInterface *GetOwner() const { return owner; }

	// Tests the record; the owner receives a firing event (none for a wait).
	bool		Check( BattleScriptInterface *owner, bool skipping );
	// Calls the owner's Event entry; nothing without an owner.
	void		Fire( uint32_t kind, uint32_t a, uint32_t b );
	static bool Compare( uint32_t observed, uint32_t value, uint32_t op );
	static bool CompareFloat( float observed, float value, uint32_t op );

	// The file form: version 1, kind, size, the block. Load fails on another version, a block above
	// 24 bytes or not a multiple of 4, or a short read.
	bool Save( Q_File &file ) const;
	bool Load( Q_File &file );
	void AddToStateHash( StateHash &hash ) const;

private:
	uint32_t			   type = BSE_NUM_EVENT_TYPES;
	uint8_t				  *block = nullptr;
	uint32_t			   size = 0;
	BattleScriptInterface *owner = nullptr;
};

/*
===============================================================================

	Event conditions

	One test per kind, by family (script/events/): the record's words are
	read through g_ScriptEventParams. A test answers whether the record is
	finished; one that fires calls event.Fire first. Kinds without a test are
	never finished.

===============================================================================
*/

// skipping: a parked wait of a thread that the player's skip ends.
typedef bool ( *ScriptEventCondition )( ScriptEvent &event, bool skipping );

// The test of a kind, null when it has none.
ScriptEventCondition GetScriptEventCondition( uint32_t kind );

// The families' tests.
bool				 CheckCountdownGameTimer( ScriptEvent &event, bool skipping );
// Unit conditions (script/events/UnitEvents.cpp); null for a kind that is not theirs.
ScriptEventCondition GetUnitEventCondition( uint32_t kind );
// Timer, camera, input and war-party conditions (script/events/TimerEvents.cpp).
ScriptEventCondition GetTimerEventCondition( uint32_t kind );
// Building and map-object, player and area conditions (script/events/BuildingEvents.cpp, PlayerEvents.cpp,
// AreaEvents.cpp).
ScriptEventCondition GetBuildingEventCondition( uint32_t kind );
ScriptEventCondition GetPlayerEventCondition( uint32_t kind );
ScriptEventCondition GetAreaEventCondition( uint32_t kind );
// The building manager's count of the player's standing buildings of the type; 0 outside players 0..9 or types 0..41.
uint32_t			 ScriptBuildingCount( uint32_t player, uint32_t type );
// The food and ore cost of a building type's row; the outputs are left as they were for a type without a row.
void				 ScriptBuildingCost( int32_t type, unsigned int &food, unsigned int &ore );
// The catapult manager's script event (g_CatapultServices.raiseScriptEvent): fires the record being checked.
void				 ScriptRaiseCatapultEvent( int32_t event, uint32_t building, uint32_t word );

#endif
