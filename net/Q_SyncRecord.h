#ifndef NET_Q_SYNCRECORD_H
#define NET_Q_SYNCRECORD_H

#include <cstdint>

/*
===============================================================================

	Synchronisation records

	Each machine collects bytes of its own state per turn into a record: the
	turn number and the state hash when the turn is processed, then what
	the simulation steps of the turn append. A record is sealed when the
	next turn's record begins; its CRC-32 travels with the turn message
	SYNC_RECORD_LAG turns later, and receivers compare it with their own
	sealed record of that turn. Ten record
	slots are keyed by turn number: a slot is free (turn -1), then current
	while the turn's state is appended, then waits for the turn's messages and
	is released. Buffers are kept between turns, so steady play does not
	allocate. When a turn finds no free slot, checking stops for the rest of
	the game.

===============================================================================
*/

class Q_SyncRecord {
public:
	Q_SyncRecord();
	~Q_SyncRecord();
	Q_SyncRecord( const Q_SyncRecord & ) = delete;
	Q_SyncRecord &operator=( const Q_SyncRecord & ) = delete;

	// Appends length bytes, growing the buffer as needed; true.
	bool	 Append( const void *bytes, uint32_t length );
	// Capacity becomes the larger of twice the capacity and needed, at least 32; the bytes are kept.
	void	 Grow( uint32_t needed );
	// The cached CRC-32 of the bytes, computed on first use.
	uint32_t GetCrc();
	// Empties the record for turn; the buffer is kept.
	void	 Begin( int32_t turn );
	// Frees the slot (turn -1); the buffer is kept.
	void	 Release();
	// Releases the buffer and frees the slot.
	void	 Clear();

	int32_t		   GetTurn() const { return turn; }
	uint32_t	   GetSize() const { return size; }
	uint32_t	   GetCapacity() const { return capacity; }
	const uint8_t *GetData() const { return data; }

private:
	bool	 crcComputed;
	uint32_t crc;
	uint8_t *data;
	uint32_t size;
	uint32_t capacity;
	int32_t	 turn;
};

static constexpr int32_t NUM_SYNC_RECORDS = 10;
// The turn message of turn T carries the CRC of the record of turn T - SYNC_RECORD_LAG.
static constexpr int32_t SYNC_RECORD_LAG = 5;

extern Q_SyncRecord	 g_SyncRecords[NUM_SYNC_RECORDS];
extern Q_SyncRecord *g_CurrentSyncRecord;

// Empties every record, switches checking on and leaves no current record.
void		  ResetSyncRecords();
// Makes the record of turn current (reusing the current one or the first free slot); no free slot stops checking.
void		  BeginSyncTurn( int32_t turn );
// The record of turn, or null (also for a turn below 0, while checking is off or without a current record).
Q_SyncRecord *FindSyncRecord( int32_t turn );
// The CRC of turn's record, 0 without one or while checking is off.
uint32_t	  GetSyncCrc( int32_t turn );
// The CRC of turn's record once it is sealed (a later turn's record is current); 0 before, without one or while
// checking is off.
uint32_t	  GetSealedSyncCrc( int32_t turn );
// Frees turn's record while checking is on.
void		  ReleaseSyncTurn( int32_t turn );
// Appends to the current record; nothing without one.
void		  AppendSyncData( const void *bytes, uint32_t length );
bool		  IsSyncChecking();
// Switches checking off until the next ResetSyncRecords.
void		  StopSyncChecking();

#endif
