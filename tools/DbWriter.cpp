/*
 * Turns CSV sources into the binary table files and the main file that lists them. DbWriteDatabase
 * drives the work: for each table index it reads and parses the source, has DbEncodeTable check
 * the header and encode the rows through EncodeRow, and writes the bytes beside the main file. The
 * main file comes last. Encoders build the whole file in a byte vector, and the file functions
 * alone touch the disk, through Q_File. The first error stops the run, and its message gains the
 * table and row on the way up.
 */
#include "tools/DbWriter.h"

#include <cstring>

#include "base/Q_File.h"

/*
================
Little-endian output helpers.
================
*/
static void PutU32( std::vector<uint8_t> &out, uint32_t v ) {
	// Shifting puts the low byte first whatever the host's byte order.
	for ( int i = 0; i < 4; i++ ) {
		out.push_back( (uint8_t)( v >> ( 8 * i ) ) );
	}
}

static void PutU64( std::vector<uint8_t> &out, uint64_t v ) {
	PutU32( out, (uint32_t)v );
	PutU32( out, (uint32_t)( v >> 32 ) );
}

/*
================
DbAppendString
================
*/
bool DbAppendString( const std::string &utf8, std::vector<uint8_t> &out ) {
	std::u16string text;
	// Converted before anything is appended, so malformed text leaves the output as it was.
	if ( !DbUtf8ToUtf16( utf8, text ) ) {
		return false;
	}
	out.push_back( 0 );
	if ( text.empty() ) {
		// An empty string is a count of 0 with no terminator, 5 bytes in all.
		PutU32( out, 0 );
		return true;
	}
	// The count is in UTF-16 units and includes the terminating zero: "AB" is written with count 3
	// and takes 1 + 4 + 6 = 11 bytes.
	PutU32( out, (uint32_t)text.size() + 1 );
	for ( char16_t c : text ) {
		out.push_back( (uint8_t)c );
		out.push_back( (uint8_t)( c >> 8 ) );
	}
	out.push_back( 0 );
	out.push_back( 0 );
	return true;
}

/*
================
EncodeRow

Appends one row of the source in the schema's field order.
================
*/
static bool EncodeRow( const DbRowSchema &schema, const std::vector<int> &columnOfField, uint32_t index,
					   const std::vector<std::string> &cells, std::vector<uint8_t> &out, std::string &error ) {
	// A field without a column (-1) and a cell past the end of a short row both read as empty. The
	// empty string is static because a reference to it is returned.
	auto cellAt = [&cells]( int column ) -> const std::string & {
		static const std::string empty;
		return ( column >= 0 && (size_t)column < cells.size() ) ? cells[column] : empty;
	};
	const std::string where = "row " + std::to_string( index );
	int32_t			  id = (int32_t)index;
	if ( !cellAt( 0 ).empty() && !DbParseIntCell( cellAt( 0 ), id ) ) {
		error = where + ": bad id \"" + cellAt( 0 ) + "\"";
		return false;
	}
	int32_t present = 0;
	// Emptiness is tested apart, because DbParseIntCell would accept an empty cell as 0 and
	// silently mark the row absent.
	if ( cellAt( 1 ).empty() || !DbParseIntCell( cellAt( 1 ), present ) || present < 0 || present > 255 ) {
		error = where + ": present must be 0 to 255";
		return false;
	}
	PutU32( out, (uint32_t)id );
	out.push_back( (uint8_t)present );
	if ( present == 0 ) {
		for ( size_t c = 2; c < cells.size(); c++ ) {
			if ( !cells[c].empty() ) {
				error = where + ": an absent row holds no values";
				return false;
			}
		}
		return true;
	}
	// Walks the schema's fields, not the columns, so the order of columns in the CSV does not
	// affect the file.
	for ( int f = 0; f < schema.numFields; f++ ) {
		const DbField	  &field = schema.fields[f];
		const std::string &cell = cellAt( columnOfField[f] );
		if ( field.kind == DbFieldKind::String ) {
			if ( !DbAppendString( cell, out ) ) {
				error = where + ", " + field.name + ": malformed UTF-8";
				return false;
			}
			continue;
		}
		uint32_t bits = 0;
		if ( field.kind == DbFieldKind::Float ) {
			float value;
			if ( !DbParseFloatCell( cell, value ) ) {
				error = where + ", " + field.name + ": bad float \"" + cell + "\"";
				return false;
			}
			std::memcpy( &bits, &value, 4 );
		} else {
			int32_t value;
			if ( !DbParseIntCell( cell, value ) ) {
				error = where + ", " + field.name + ": bad integer \"" + cell + "\"";
				return false;
			}
			// The integer path may carry float bits too, from a cell such as "0.75f".
			bits = (uint32_t)value;
		}
		PutU32( out, bits );
	}
	return true;
}

/*
================
DbEncodeTable
================
*/
bool DbEncodeTable( int table, const DbCsvTable &source, uint32_t version, std::vector<uint8_t> &out, std::string &error ) {
	out.clear();
	const DbRowSchema &schema = DbGetTableInfo( table ).Schema();
	const std::string  name = DbGetTableName( table );
	if ( source.header.size() < 2 || source.header[0] != "id" || source.header[1] != "present" ) {
		error = name + ": the header must begin with id,present";
		return false;
	}
	// Holds the CSV column of each schema field; -1 means none yet, which also serves to catch a
	// column given twice.
	std::vector<int> columnOfField( schema.numFields, -1 );
	for ( size_t c = 2; c < source.header.size(); c++ ) {
		const DbField *field = schema.FindField( source.header[c].c_str() );
		if ( field == nullptr ) {
			error = name + ": " + schema.className + " has no field \"" + source.header[c] + "\"";
			return false;
		}
		// The distance from the start of the schema's array is the field's index.
		const int f = (int)( field - schema.fields );
		if ( columnOfField[f] != -1 ) {
			error = name + ": column \"" + source.header[c] + "\" given twice";
			return false;
		}
		columnOfField[f] = (int)c;
	}
	PutU32( out, version );
	// Pads the 4 version bytes to the 40-byte header; this relies on the output having been
	// cleared above. The u64 then fills bytes 40 to 47, so the position 48 it holds is that of the
	// row counts.
	out.resize( 40, 0 );
	PutU64( out, 48 );
	PutU32( out, (uint32_t)source.rows.size() );
	PutU32( out, (uint32_t)source.rows.size() );
	for ( size_t r = 0; r < source.rows.size(); r++ ) {
		if ( source.rows[r].size() > source.header.size() ) {
			error = name + ": row " + std::to_string( r ) + " has more cells than the header";
			return false;
		}
		// Rows are numbered from 0 without the header line, in messages as in default ids.
		if ( !EncodeRow( schema, columnOfField, (uint32_t)r, source.rows[r], out, error ) ) {
			error = name + ", " + error;
			return false;
		}
	}
	return true;
}

/*
================
DbEncodeMainFile
================
*/
void DbEncodeMainFile( const std::vector<std::string> &names, uint32_t version, std::vector<uint8_t> &out ) {
	out.clear();
	PutU32( out, version );
	// The list starts right behind the 4-byte version and this 8-byte position: 4 + 8 = 12.
	PutU64( out, 12 );
	PutU32( out, (uint32_t)names.size() );
	for ( size_t i = 0; i < names.size(); i++ ) {
		PutU32( out, 0 );
	}
	for ( const std::string &name : names ) {
		DbAppendString( name, out );
	}
}

/*
================
EnginePath

The path as an engine string: UTF-8 to UTF-16, and every '/' after the first
character turned into the engine's backslash (a leading '/' stays, so that an
absolute host path stays absolute).
================
*/
static Q_String EnginePath( const std::string &path ) {
	std::u16string wide;
	Q_String	   text;
	// A path that is not valid UTF-8 gives an empty engine string.
	if ( DbUtf8ToUtf16( path, wide ) ) {
		for ( size_t i = 1; i < wide.size(); i++ ) {
			if ( wide[i] == u'/' ) {
				wide[i] = u'\\';
			}
		}
		text.AssignWide( wide.c_str() );
	}
	return text;
}

/*
================
DbWriteBytes
================
*/
bool DbWriteBytes( const std::string &path, const std::vector<uint8_t> &bytes ) {
	Q_File file;
	if ( !file.OpenWrite( EnginePath( path ), false, false ) ) {
		return false;
	}
	// Empty input skips the write and still leaves an empty file as a success.
	const bool written = bytes.empty() || file.Write( bytes.data(), 1, (uint32_t)bytes.size(), false );
	// Close stands first so that it runs after a failed write as well, and its own failure counts.
	return file.Close() && written;
}

/*
================
DbReadText
================
*/
bool DbReadText( const std::string &path, std::string &text ) {
	Q_File	 file;
	uint32_t size = 0;
	if ( !file.OpenRead( EnginePath( path ) ) || !file.GetSize( &size ) ) {
		return false;
	}
	// Sized beforehand because the read fills the string in place.
	text.assign( size, '\0' );
	return size == 0 || file.Read( text.data(), 1, size );
}

/*
================
DbWriteDatabase
================
*/
bool DbWriteDatabase( const std::string &sourceFolder, const std::string &mainPath, std::string &error ) {
	const size_t			 cut = mainPath.find_last_of( "\\/" );
	// Keeps the separator, so a file name can be appended directly; a bare file name gives an
	// empty folder.
	const std::string		 folder = ( cut == std::string::npos ) ? std::string() : mainPath.substr( 0, cut + 1 );
	std::vector<std::string> names;
	std::vector<uint8_t>	 bytes;
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		const std::string name = DbGetTableName( t );
		names.push_back( name );
		DbCsvTable	source;
		std::string text;
		if ( DbReadText( sourceFolder + "/" + name + ".csv", text ) ) {
			if ( !DbParseCsv( text, source, error ) ) {
				error = name + ".csv: " + error;
				return false;
			}
		} else {
			// These two columns are the least DbEncodeTable accepts; the result is a table file of
			// 40 + 8 + 4 + 4 = 56 bytes.
			source.header = { "id", "present" };
		}
		if ( !DbEncodeTable( t, source, DB_WRITER_TABLE_VERSION, bytes, error ) ) {
			return false;
		}
		if ( !DbWriteBytes( folder + name + ".tzr", bytes ) ) {
			error = "cannot write " + folder + name + ".tzr";
			return false;
		}
	}
	// Reached only when each table file has been written, in the index order of the names. After a
	// failure, the tables written so far stay on disk.
	DbEncodeMainFile( names, DB_WRITER_MAIN_VERSION, bytes );
	if ( !DbWriteBytes( mainPath, bytes ) ) {
		error = "cannot write " + mainPath;
		return false;
	}
	return true;
}
