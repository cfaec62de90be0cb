#ifndef PERSIST_SAVECONTINUATION_H
#define PERSIST_SAVECONTINUATION_H

#include <cstdint>

class Q_File;

/*
===============================================================================

	The continuation block

	State that the 24 sections do not hold (the random generators, the pools'
	allocation orders) follows section 24 in files of format 5: an int32 block
	version (1), a u32 entry count (at most 256), the entries and a marker.
	An entry is a u32 tag, a u32 length and that many bytes of payload, which
	starts with the payload's own u32 version. Managers register one entry
	each; entries are written in ascending tag order and read in file order
	once every section is read. A reader gets exactly its payload and must
	consume all of it; an entry of an unknown tag is skipped. A file that ends
	after section 24 has no block and loads as before.

	docs/persist.md lists the tags and their owners.

===============================================================================
*/

constexpr int32_t  SAVE_CONTINUATION_VERSION = 1;
constexpr uint32_t SAVE_CONTINUATION_MAX_ENTRIES = 256;

// clang-format off
constexpr uint32_t SAVE_TAG_CORRUPTION		  = 0x00050001u; // the epicentre and patch free lists
constexpr uint32_t SAVE_TAG_PROJECTILE_SLOTS  = 0x00070001u; // the slot free list, the ignored objects, the shots in flight
constexpr uint32_t SAVE_TAG_PATHING		  = 0x00080001u; // path, group and formation free lists, formation waypoints
constexpr uint32_t SAVE_TAG_PLAYERS			  = 0x00090001u; // what the player records leave out
constexpr uint32_t SAVE_TAG_LEVEL_SPAWNERS	  = 0x000A0001u; // the level spawners' counts and times, their creatures
constexpr uint32_t SAVE_TAG_POWERS			  = 0x000C0001u; // powers free lists, generations, armour bonus, event pools
constexpr uint32_t SAVE_TAG_FOG_OF_WAR		  = 0x000D0001u; // the sight planes and dirty flags
constexpr uint32_t SAVE_TAG_OBJECTS		  = 0x000E0001u; // the object and visual-object free lists
constexpr uint32_t SAVE_TAG_UNITS			  = 0x000F0001u; // unit list and chain orders, each unit's remainder
constexpr uint32_t SAVE_TAG_BUILDINGS		  = 0x00100001u; // building, weapon and catapult orders, paid costs
constexpr uint32_t SAVE_TAG_MODEL_STATES	  = 0x00110001u; // the step animation state of every world model
constexpr uint32_t SAVE_TAG_COMPUTER_PLAYERS  = 0x00110002u; // what the computer players' records leave out, pools, generator
constexpr uint32_t SAVE_TAG_SELECTIONS		  = 0x00120001u; // the players' synchronised selections
constexpr uint32_t SAVE_TAG_WEATHER		  = 0x00130001u; // the weather's simulation fields and wind bursts
constexpr uint32_t SAVE_TAG_ORDER_POOLS	  = 0x00140001u; // the order and suborder free lists
constexpr uint32_t SAVE_TAG_SCRIPT_INPUT	  = 0x00140002u; // the scripts' skip flags, keys and input latches
constexpr uint32_t SAVE_TAG_PROXIMITY		  = 0x00150001u; // the proximity indexes' list orders (after the units' markers)
constexpr uint32_t SAVE_TAG_TURNS_IN_FLIGHT  = 0x00160001u; // the local turn messages not yet executed, unsent commands
constexpr uint32_t SAVE_TAG_RANDOM_GENERATORS = 0xFFFF0000u; // highest: read last
// clang-format on

// The payload of an entry (its version word first); false at the first failed write or read.
typedef bool ( *ContinuationWriter )( Q_File &file );
// Reads from a file that holds exactly the payload.
typedef bool ( *ContinuationReader )( Q_File &payload );

// Adds or replaces the entry of the tag; false when the table is full or an operation is null.
bool RegisterContinuationEntry( uint32_t tag, ContinuationWriter write, ContinuationReader read );
void UnregisterContinuationEntry( uint32_t tag );
void ClearContinuationEntries();

// Writes the block with every registered entry and its closing marker.
bool WriteContinuationBlock( Q_File &file );
// Reads a block up to the end of the file; true with nothing read at the end of the file. False for a
// malformed block, a failing reader, a reader that leaves bytes of its payload or bytes after the block.
bool ReadContinuationBlock( Q_File &file );

// The generators entry: every simulation generator's state, applied when read.
void RegisterRandomGeneratorsEntry();

#endif
