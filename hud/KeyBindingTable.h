#ifndef HUD_KEYBINDINGTABLE_H
#define HUD_KEYBINDINGTABLE_H

#include <cstdint>

class Q_File;

/*
===============================================================================

	KeyBindingTable

	Which key, with which modifier groups, triggers each of the 242 player
	actions, and whether on the key's press or release. The hotkey binder
	reads the global table when it registers the handlers; every player
	profile carries a table of its own, copied into the global one when a
	game is set up.

	Modifiers: bits 0-1 Ctrl, 2-3 Shift, 4-5 Alt; a group with any bit set
	must be held, one with none must not. A key of 256 or more (-1, the
	empty binding) registers nothing.

	The table also carries three one-byte flags for the layers around it:
	the two one-shot order modifiers (read and cleared by the order writers)
	and the keyboard-scroll flag (read by the mission scripts' event).

	Profile record, little-endian: u32 count (the writer stores 242), then
	count entries {u32 key, u32 modifiers, u32 onPress}. Reading takes the
	first 242 entries of a larger count and skips the rest; a count whose
	entries the bytes left cannot hold fails before any entry is taken.

===============================================================================
*/

struct KeyBinding {
	uint32_t key;		// scan code 0 to 255; 0xFFFFFFFF none
	uint32_t modifiers; // Ctrl 3, Shift 12, Alt 48 and their sums
	uint32_t onPress;	// 1 fires on the press, 0 on the release
};

class KeyBindingTable {
public:
	static constexpr uint32_t ACTION_COUNT = 242;
	static constexpr uint32_t NO_KEY = 0xFFFFFFFFu;
	static constexpr uint32_t RECORD_BYTES = 4 + 12 * ACTION_COUNT;
	static constexpr int	  DB_TABLE_ACTIONS = 21, DB_TABLE_KEYS = 141, DB_TABLE_MODIFIERS = 142;

	// Every entry empty and keyboardScrolled cleared; the latches start cleared.
	KeyBindingTable();

	// Every entry empty, keyboardScrolled cleared.
	void Clear();
	// The built-in defaults, then the database's rows over them.
	void LoadDefaults();
	void LoadBuiltInDefaults();
	// Each present row of table 21 sets its action to {key row's value, modifier row's value, press}; a row that
	// names no key (or a key row outside table 141) gives key 0, which no key produces. Absent rows keep the entry.
	void LoadDatabaseDefaults();
	// LoadDefaults, then keyboardScrolled cleared.
	void Reset();
	// The 242 entries; the three flags stay.
	void CopyFrom( const KeyBindingTable &other );

	// False, and nothing changes, for an action above 241.
	bool			  Set( uint32_t action, uint32_t key, uint32_t onPress, uint32_t modifiers );
	const KeyBinding *GetEntry( uint32_t action ) const { return action < ACTION_COUNT ? &bindings[action] : nullptr; }
	// The caller keeps the action below 242.
	uint32_t		  GetKey( uint32_t action ) const { return bindings[action].key; }
	uint32_t		  GetModifiers( uint32_t action ) const { return bindings[action].modifiers; }
	uint32_t		  GetOnPress( uint32_t action ) const { return bindings[action].onPress; }

	void ClearLatches() { ctrlLatch = altLatch = 0; }
	// The two latches as they are, then cleared (the order writers' one-shot modifiers).
	void TakeLatches( bool &ctrl, bool &alt ) {
		ctrl = ctrlLatch != 0;
		alt = altLatch != 0;
		ClearLatches();
	}

	// The profile record; false at the first failed write or read. Read loads the defaults first; a failed
	// read keeps the entries read so far and the defaults for the rest.
	bool Write( Q_File &file ) const;
	bool Read( Q_File &file );
	// The record as bytes (RECORD_BYTES); the same rules as Write and Read. Read's consumed gets the bytes the
	// record took, the skipped entries of a large count included.
	void Encode( uint8_t out[RECORD_BYTES] ) const;
	bool Decode( const uint8_t *bytes, uint64_t size, uint64_t *consumed = nullptr );

	// Kept for the start-up sequence: Reset, and true.
	bool Init() {
		Reset();
		return true;
	}

	uint8_t ctrlLatch;
	uint8_t altLatch;
	uint8_t keyboardScrolled;

private:
	KeyBinding bindings[ACTION_COUNT];
};

extern KeyBindingTable g_KeyBindingTable;

#endif
