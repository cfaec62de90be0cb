// The game setup's stored form: whatever reads must write back, read again and write the same bytes.

#include <cstdlib>

#include "app/GameSetup.h"
#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool WriteSetup( const GameSetup &setup, const std::string &hostPath ) {
	Q_File file;
	if ( !file.OpenWrite( FuzzEnginePath( hostPath ) ) ) {
		return false;
	}
	const bool written = setup.Write( file, true );
	// Close comes first in the expression so that it runs even after a failed write; a failure of
	// either makes the result false.
	return file.Close() && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const std::string first = FuzzHostPath( "setup1.bin" );
	static const std::string second = FuzzHostPath( "setup2.bin" );
	static GameSetup		*read = new GameSetup;
	static GameSetup		*again = new GameSetup;
	Q_File					 file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	// The object is static and still holds the previous input's setup, so it is reset before each
	// read.
	read->Reset();
	const bool ok = read->Read( file, true );
	file.Close();
	if ( !ok ) {
		return 0;
	}
	// Only this copy gets the call; the second is written just as it was read.
	read->ComputeCrc();
	if ( !WriteSetup( *read, first ) ) {
		abort();
	}
	const std::vector<uint8_t> a = FuzzReadFile( first );
	Q_File					   back;
	if ( !back.OpenMemory( a.data(), static_cast<unsigned int>( a.size() ), false ) ) {
		abort();
	}
	again->Reset();
	if ( !again->Read( back, true ) ) {
		abort(); // what was written must read back
	}
	back.Close();
	// The bytes are compared with the first written file, not with the input, so an input may
	// differ from its written form and still pass.
	if ( !WriteSetup( *again, second ) || FuzzReadFile( second ) != a ) {
		abort();
	}
	return 0;
}
