// Resource archives: open, then look up and read every entry through each read path.

#include <algorithm>
#include <vector>

#include "base/Q_Archive.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr uint32_t kMaxEntries = 64;	// entries walked per input
constexpr uint32_t kMaxRead = 1u << 20; // bytes read per entry

// The bytes one read may take: within kMaxRead and no more than an entry of this file can unpack to,
// so that the harness's own buffers stay small beside the reader's work.
uint32_t s_readLimit = kMaxRead;
uint64_t s_budget = 0; // bytes the harness may still allocate for this input

uint32_t TakeBudget( uint32_t wanted ) {
	const uint32_t n = static_cast<uint32_t>( std::min<uint64_t>( std::min( wanted, s_readLimit ), s_budget ) );
	s_budget -= n;
	return n;
}

void ReadThroughRecord( Q_Archive &archive, Q_ArchiveOpenEntry *record ) {
	if ( record == nullptr ) {
		return;
	}
	uint32_t size = 0;
	if ( archive.GetOpenEntrySize( record, &size ) ) {
		const uint32_t		 n = TakeBudget( size );
		std::vector<uint8_t> buffer( n + 4 );
		if ( archive.ReadOpenEntry( record, buffer.data(), 1, n ) ) {
			FuzzTouch( buffer.data(), n );
		}
		archive.ReadOpenEntry( record, buffer.data(), 1, 1 );
		archive.SeekOpenEntry( record, size / 2 );
		uint32_t position = 0;
		archive.TellOpenEntry( record, &position );
		archive.ReadOpenEntry( record, buffer.data(), 4, 1 );
		archive.SeekOpenEntry( record, size + 1 );
	}
	archive.CloseEntry( record );
}

} // namespace

// The first byte chooses a flat or a tree archive; the rest is the archive file.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	static const std::string hostPath = FuzzHostPath( "fuzz.zar" );
	if ( !FuzzWriteFile( hostPath, data + 1, size - 1 ) ) {
		return 0;
	}
	s_budget = 8u << 20;
	s_readLimit = static_cast<uint32_t>( std::min<uint64_t>( kMaxRead, ( size + 1 ) * uint64_t( Q_ARCHIVE_MAX_EXPANSION ) ) );
	Q_Archive archive;
	if ( !archive.Open( FuzzEnginePath( hostPath ), ( data[0] & 1 ) != 0 ) ) {
		return 0;
	}
	const uint32_t count = std::min( archive.GetNumEntries(), kMaxEntries );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_PathString path;
		uint32_t	 number = 0;
		uint64_t	 offset = 0;
		archive.HasEntry( i );
		archive.GetEntryOffset( i, &offset );
		if ( archive.GetEntryPath( i, path ) ) {
			archive.FindEntry( path, &number );
			archive.FindEntryByName( path, &number );
			archive.HasFile( path );
			ReadThroughRecord( archive, archive.OpenFile( path ) );
		}
		ReadThroughRecord( archive, archive.OpenEntry( i ) );
		ReadThroughRecord( archive, archive.LoadEntry( i ) );
		const Q_ArchiveEntry *entry = archive.GetEntry( i );
		if ( entry != nullptr ) {
			const uint32_t		 capacity = TakeBudget( entry->size );
			std::vector<uint8_t> buffer( capacity + 1 );
			if ( archive.ReadEntryData( i, buffer.data(), capacity ) ) {
				FuzzTouch( buffer.data(), capacity );
			}
		}
	}
	archive.GetEntry( archive.GetNumEntries() );
	archive.OpenEntry( archive.GetNumEntries() );
	archive.Close();
	return 0;
}
