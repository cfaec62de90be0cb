/*
 * Keeps per-turn byte logs in a fixed set of slots and hands out their checksums by turn number.
 * BeginSyncTurn picks the slot that AppendSyncData then fills through the shared current pointer;
 * once a later turn begins, GetSealedSyncCrc will answer for the earlier one. ReleaseSyncTurn must
 * give slots back, since running out of them switches checking off until ResetSyncRecords.
 */
#include "net/Q_SyncRecord.h"

#include <cstring>

#include "base/Q_ArchiveBlock.h"

Q_SyncRecord  g_SyncRecords[NUM_SYNC_RECORDS];
Q_SyncRecord *g_CurrentSyncRecord = nullptr;
static bool	  s_SyncChecking = true;

static constexpr uint32_t MIN_SYNC_CAPACITY = 32;

/*
================
Q_SyncRecord::Q_SyncRecord
================
*/
Q_SyncRecord::Q_SyncRecord() : crcComputed( false ), crc( 0 ), data( nullptr ), size( 0 ), capacity( 0 ), turn( -1 ) {
}

/*
================
Q_SyncRecord::~Q_SyncRecord
================
*/
Q_SyncRecord::~Q_SyncRecord() {
	delete[] data;
}

/*
================
Q_SyncRecord::Grow
================
*/
void Q_SyncRecord::Grow( uint32_t needed ) {
	// Doubling keeps repeated small appends cheap: with capacity 32 and 40 bytes needed the result
	// is 64, while 100 needed gives 100.
	uint32_t newCapacity = capacity * 2u > needed ? capacity * 2u : needed;
	if ( newCapacity < MIN_SYNC_CAPACITY ) {
		newCapacity = MIN_SYNC_CAPACITY;
	}
	uint8_t *buffer = new uint8_t[newCapacity];
	// On the first growth data is still null, so there is nothing to copy from.
	if ( size != 0 ) {
		std::memcpy( buffer, data, size );
	}
	delete[] data;
	data = buffer;
	capacity = newCapacity;
}

/*
================
Q_SyncRecord::Append
================
*/
bool Q_SyncRecord::Append( const void *bytes, uint32_t length ) {
	// An empty append returns early, which leaves a cached CRC valid and avoids a copy into a
	// buffer that may not exist yet.
	if ( length == 0 ) {
		return true;
	}
	if ( size + length > capacity ) {
		Grow( size + length );
	}
	std::memcpy( data + size, bytes, length );
	size += length;
	crcComputed = false;
	return true;
}

/*
================
Q_SyncRecord::GetCrc
================
*/
uint32_t Q_SyncRecord::GetCrc() {
	if ( !crcComputed ) {
		crc = ComputeCrc32( data, size );
		crcComputed = true;
	}
	return crc;
}

/*
================
Q_SyncRecord::Begin
================
*/
void Q_SyncRecord::Begin( int32_t t ) {
	turn = t;
	size = 0;
	crcComputed = false;
	crc = 0;
}

/*
================
Q_SyncRecord::Release
================
*/
void Q_SyncRecord::Release() {
	Begin( -1 );
}

/*
================
Q_SyncRecord::Clear
================
*/
void Q_SyncRecord::Clear() {
	delete[] data;
	data = nullptr;
	capacity = 0;
	// Release also sets size to 0; otherwise the next Grow would copy from the null buffer.
	Release();
}

/*
================
ResetSyncRecords
================
*/
void ResetSyncRecords() {
	for ( Q_SyncRecord &record : g_SyncRecords ) {
		record.Clear();
	}
	s_SyncChecking = true;
	g_CurrentSyncRecord = nullptr;
}

/*
================
BeginSyncTurn
================
*/
void BeginSyncTurn( int32_t turn ) {
	if ( !s_SyncChecking ) {
		return;
	}
	Q_SyncRecord *record = nullptr;
	// Beginning the current turn again restarts its record, dropping what was appended, instead of
	// taking a second slot for the same turn.
	if ( g_CurrentSyncRecord != nullptr && g_CurrentSyncRecord->GetTurn() == turn ) {
		record = g_CurrentSyncRecord;
	} else {
		for ( Q_SyncRecord &slot : g_SyncRecords ) {
			if ( slot.GetTurn() == -1 ) {
				record = &slot;
				break;
			}
		}
	}
	if ( record == nullptr ) {
		// The order matters: ResetSyncRecords turns checking on, so the switch must be cleared
		// after it. The reset also nulls the current pointer, which makes later appends do
		// nothing.
		ResetSyncRecords();
		s_SyncChecking = false;
		return;
	}
	record->Begin( turn );
	g_CurrentSyncRecord = record;
}

/*
================
FindSyncRecord

Turns below 0 never match: -1 marks a free slot, and a peer may name any turn.
================
*/
Q_SyncRecord *FindSyncRecord( int32_t turn ) {
	if ( !s_SyncChecking || g_CurrentSyncRecord == nullptr || turn < 0 ) {
		return nullptr;
	}
	for ( Q_SyncRecord &record : g_SyncRecords ) {
		if ( record.GetTurn() == turn ) {
			return &record;
		}
	}
	return nullptr;
}

/*
================
GetSyncCrc
================
*/
uint32_t GetSyncCrc( int32_t turn ) {
	Q_SyncRecord *record = FindSyncRecord( turn );
	return record != nullptr ? record->GetCrc() : 0u;
}

/*
================
GetSealedSyncCrc
================
*/
uint32_t GetSealedSyncCrc( int32_t turn ) {
	// The current record can still grow and change its CRC, so it reports 0 until another turn
	// takes over.
	Q_SyncRecord *record = FindSyncRecord( turn );
	return record != nullptr && record != g_CurrentSyncRecord ? record->GetCrc() : 0u;
}

/*
================
ReleaseSyncTurn
================
*/
void ReleaseSyncTurn( int32_t turn ) {
	// A turn of -1 would otherwise match a slot that is already free.
	if ( !s_SyncChecking || turn < 0 ) {
		return;
	}
	for ( Q_SyncRecord &record : g_SyncRecords ) {
		if ( record.GetTurn() == turn ) {
			record.Release();
			return;
		}
	}
}

/*
================
AppendSyncData
================
*/
void AppendSyncData( const void *bytes, uint32_t length ) {
	if ( g_CurrentSyncRecord != nullptr ) {
		g_CurrentSyncRecord->Append( bytes, length );
	}
}

bool IsSyncChecking() { return s_SyncChecking; }

/*
================
StopSyncChecking
================
*/
void StopSyncChecking() {
	// Records and the current pointer stay as they are, but lookups now return null and no new
	// turn begins.
	s_SyncChecking = false;
}
