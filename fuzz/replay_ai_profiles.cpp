// The computer-opponent profile list as a replay stores it (with version words): a list that reads is written
// again and reads back to the same bytes; a refused one leaves the list as it was.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ai/ComputerProfileList.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::vector<uint8_t> Written( const ComputerProfileList &list ) {
	static const std::string  host = FuzzHostPath( "ai_profiles.bin" );
	static const Q_PathString path = FuzzEnginePath( host );
	Q_File					  file;
	if ( !file.OpenWrite( path ) || !list.WriteWithVersion( file ) || !file.Close() ) {
		abort(); // a list that was read can be written
	}
	return FuzzReadFile( host );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static ComputerProfileList *list = new ComputerProfileList;
	list->LoadFolder( "" ); // entry 0 alone
	Q_ByteReader in( data, static_cast<uint32_t>( size ) );
	if ( list->LoadState( in, true ) ) {
		const std::vector<uint8_t> written = Written( *list );
		ComputerProfileList		   again;
		Q_ByteReader			   back( written.data(), static_cast<uint32_t>( written.size() ) );
		if ( !again.LoadState( back, true ) || back.GetRemaining() != 0 || again.GetCount() != list->GetCount() ||
			 Written( again ) != written ) {
			abort(); // what was written reads back to itself
		}
		for ( uint32_t i = 0; i < list->GetCount(); i++ ) {
			const ComputerProfile *p = list->GetProfile( static_cast<int32_t>( i ) );
			FuzzTouch( p->name.GetNarrow(), strlen( p->name.GetNarrow() ) );
		}
	} else if ( list->GetCount() != 1 || list->GetProfile( 0 )->values[0] != 50.0f ) {
		abort(); // a refused list changes nothing
	}
	return 0;
}
