#include "database/DatLoader.h"

#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"

DatabaseRecord *g_DatabaseTables[DB_NUM_TABLES];
uint32_t		g_DatabaseRowCounts[DB_NUM_TABLES];
uint32_t		g_DatabaseTableLengths[DB_NUM_TABLES];
bool			g_DatabaseLoaded = false;
Q_String		g_DatabasePath;
Q_String	   *g_DatabaseTableNames = nullptr;
Q_String	   *g_DatabaseTablePaths = nullptr;
uint32_t		g_DatabaseNumTableFiles = 0;

static const uint32_t MAIN_FIRST_VERSION = 100;
static const uint32_t MAIN_LAST_VERSION = 102;
static const uint32_t TABLE_FIRST_VERSION = 100;
static const uint32_t TABLE_LAST_VERSION = 106;
static const uint32_t TABLE_HEADER_BYTES = 40;

/*
================
ReadWholeFile

Reads the whole disk file at path into a new block (freed by the caller
with delete[]); false when it cannot be opened or read.
================
*/
static bool ReadWholeFile( const Q_String &path, uint8_t *&block, uint32_t &size ) {
	block = nullptr;
	size = 0;
	Q_File disk;
	if ( !disk.OpenRead( path ) || !disk.GetSize( &size ) ) {
		return false;
	}
	block = new uint8_t[size > 0 ? size : 1];
	if ( !disk.Read( block, 1, size ) ) {
		delete[] block;
		block = nullptr;
		return false;
	}
	return true;
}

/*
================
DatLoader::Load

Unloads, then opens the database at path; true when every table has loaded.
================
*/
bool DatLoader::Load( const Q_String &path ) {
	Unload();
	if ( !OpenDatabase( path ) ) {
		return false;
	}
	g_DatabaseLoaded = true;
	return true;
}

/*
================
DatLoader::Unload

Frees every row array and both lists and empties the path.
================
*/
void DatLoader::Unload() {
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		if ( g_DatabaseTables[t] != nullptr ) {
			DbGetTableInfo( t ).Schema().DeleteRows( g_DatabaseTables[t] );
		}
		g_DatabaseTables[t] = nullptr;
		g_DatabaseRowCounts[t] = 0;
		g_DatabaseTableLengths[t] = 0;
	}
	delete[] g_DatabaseTableNames;
	delete[] g_DatabaseTablePaths;
	g_DatabaseTableNames = nullptr;
	g_DatabaseTablePaths = nullptr;
	g_DatabaseNumTableFiles = 0;
	g_DatabasePath.Clear();
	g_DatabaseLoaded = false;
}

/*
================
DatLoader::OpenDatabase

Reads the main file's version and, through its table list, every table.
================
*/
bool DatLoader::OpenDatabase( const Q_String &path ) {
	g_DatabasePath = path;
	uint8_t *block;
	uint32_t size;
	if ( !ReadWholeFile( path, block, size ) ) {
		return false;
	}
	Q_File file;
	file.OpenMemory( block, size, true );
	uint32_t	 version = 0;
	Q_ByteReader reader( file );
	const bool	 versionRead = reader.ReadU32( version );
	reader.Release();
	if ( !versionRead || version < MAIN_FIRST_VERSION || version > MAIN_LAST_VERSION ) {
		file.Close();
		return false;
	}
	const bool result = ReadTableList( file );
	file.Close();
	return result;
}

/*
================
TableFolder

Returns the folder of the main file's path (held as a path string of 260
characters) with its last backslash, or an empty text when it has none.
================
*/
static void TableFolder( const Q_String &mainPath, Q_String &folder ) {
	const Q_PathString path( mainPath );
	unsigned int	   length = path.GetLength();
	if ( length > 0 && path[length - 1] == u'\\' ) {
		length--;
	}
	unsigned int cut = 0;
	for ( unsigned int i = 0; i < length; i++ ) {
		if ( path[i] == u'\\' ) {
			cut = i + 1;
		}
	}
	folder = path;
	if ( cut == 0 ) {
		folder.Clear();
	} else {
		folder.Mid( 0, cut );
	}
}

/*
================
DatLoader::ReadTableList

Reads the list of table files, builds their names and paths and loads the
tables. The list must name at least DB_NUM_TABLES files.
================
*/
bool DatLoader::ReadTableList( Q_File &file ) {
	if ( !file.IsOpen() ) {
		return false;
	}
	Q_String folder;
	TableFolder( g_DatabasePath, folder );
	const Q_String extension( u".tzr" );

	uint64_t	 listPos = 0;
	Q_ByteReader head( file );
	const bool	 posRead = head.ReadU64( listPos );
	head.Release();
	if ( !posRead || !file.Seek( listPos ) ) {
		return false;
	}
	Q_ByteReader list( file );
	uint32_t	 count = 0;
	if ( !list.ReadU32( count ) ) {
		return false;
	}
	// every entry takes a 4-byte value and a string of at least 5 bytes
	if ( count < (uint32_t)DB_NUM_TABLES || !list.CanRead( (uint64_t)count * 9 ) ) {
		return false;
	}
	g_DatabaseTableNames = new Q_String[count];
	g_DatabaseTablePaths = new Q_String[count];
	g_DatabaseNumTableFiles = count;
	// the values before the names are not used
	if ( !list.Skip( (uint64_t)count * 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !list.ReadString( g_DatabaseTableNames[i] ) ) {
			return false;
		}
		g_DatabaseTablePaths[i] = folder;
		g_DatabaseTablePaths[i].Append( g_DatabaseTableNames[i] );
		g_DatabaseTablePaths[i].Append( extension );
	}
	list.Release();
	return LoadDatabaseTables();
}

/*
================
LoadTable

Reads table t from its file's bytes: header, rows position, count and rows.
The array is kept at least as long as the table's callers walk.
================
*/
static bool LoadTable( int t, const uint8_t *bytes, uint32_t size ) {
	Q_ByteReader head( bytes, size );
	uint32_t	 version = 0;
	uint64_t	 rowsPos = 0;
	if ( !head.ReadU32( version ) || !head.Skip( TABLE_HEADER_BYTES - 4 ) ) {
		return false;
	}
	if ( version < TABLE_FIRST_VERSION || version > TABLE_LAST_VERSION ) {
		return false;
	}
	if ( !head.ReadU64( rowsPos ) || rowsPos > size ) {
		return false;
	}
	Q_ByteReader rows( bytes + rowsPos, size - (uint32_t)rowsPos );
	// the first value is replaced by the row count that follows it
	if ( !rows.ReadU32( g_DatabaseRowCounts[t] ) || !rows.ReadU32( g_DatabaseRowCounts[t] ) ) {
		return false;
	}
	const uint32_t count = g_DatabaseRowCounts[t];
	if ( count > DB_MAX_TABLE_ROWS || !rows.CanRead( (uint64_t)count * 5 ) ) {
		return false;
	}
	const DbTableInfo &info = DbGetTableInfo( t );
	const DbRowSchema &schema = info.Schema();
	const uint32_t	   length = count > info.minRows ? count : info.minRows;
	if ( length == 0 ) {
		return true;
	}
	g_DatabaseTables[t] = schema.NewRows( length );
	g_DatabaseTableLengths[t] = length;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !schema.ReadRow( schema.RowAt( g_DatabaseTables[t], i ), rows ) ) {
			return false;
		}
	}
	return true;
}

/*
================
LoadDatabaseTables

Loads table t from path t of the list for t from 0 to 146; false at the first
table that cannot be opened or read.
================
*/
bool LoadDatabaseTables() {
	if ( g_DatabaseTablePaths == nullptr || g_DatabaseNumTableFiles < (uint32_t)DB_NUM_TABLES ) {
		return false;
	}
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		uint8_t *bytes;
		uint32_t size;
		if ( !ReadWholeFile( g_DatabaseTablePaths[t], bytes, size ) ) {
			return false;
		}
		const bool loaded = LoadTable( t, bytes, size );
		delete[] bytes;
		if ( !loaded ) {
			return false;
		}
	}
	return true;
}
