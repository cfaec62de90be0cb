// Script names as a level, a peer, a replay or a script gives them, through the library path builder: a name
// it takes must stay one file in the Scripts folder.

#include <cstdlib>

#include "base/Q_String.h"
#include "script/ScriptManager.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size > 400 ) {
		return 0;
	}
	Q_String name;
	for ( size_t i = 0; i + 1 < size; i += 2 ) {
		const char16_t c = static_cast<char16_t>( data[i] | ( data[i + 1] << 8 ) );
		if ( c == 0 ) {
			break;
		}
		name.Append( Q_String( c ) );
	}
	Q_String path;
	if ( !ScriptManager::BuildLibraryPath( name, path ) ) {
		return 0;
	}
	const int scripts = path.Find( Q_String( u"\\Scripts\\" ) );
	if ( scripts < 0 || path.FindChar( u'\\', scripts + 9 ) >= 0 ) {
		std::abort();
	}
	return 0;
}
