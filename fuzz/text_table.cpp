// Text tables: a "TEXT" chunk file read from memory, then looked up.

#include "base/Q_File.h"
#include "base/Q_TextTable.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_TextTable table;
	if ( table.ReadChunk( file ) ) {
		Q_String text;
		for ( uint32_t id = 0; id < 8; id++ ) {
			table.GetText( id, text );
		}
		table.GetText( 0xFFFFFFFFu, text );
	}
	table.ClearEntries();
	file.Close();
	return 0;
}
