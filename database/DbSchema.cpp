#include "database/DbSchema.h"

#include <cstring>

#include "base/Q_ByteReader.h"
#include "base/Q_File.h"

/*
================
DbRowSchema::FindField

Returns the field of that name, or null.
================
*/
const DbField *DbRowSchema::FindField( const char *name ) const {
	for ( int i = 0; i < numFields; i++ ) {
		if ( std::strcmp( fields[i].name, name ) == 0 ) {
			return &fields[i];
		}
	}
	return nullptr;
}

/*
================
DbRowSchema::MinPresentRowBytes

Returns the id, the flag, four bytes per value and five per (empty) string.
================
*/
uint32_t DbRowSchema::MinPresentRowBytes() const {
	uint32_t bytes = 5;
	for ( int i = 0; i < numFields; i++ ) {
		bytes += ( fields[i].kind == DbFieldKind::String ) ? 5 : 4;
	}
	return bytes;
}

/*
================
DbReadRow

Reads the id and the present flag, then every field of a present row in order.
================
*/
bool DbReadRow( const DbRowSchema &schema, DatabaseRecord *row, Q_ByteReader &reader ) {
	if ( !reader.ReadU32( row->id ) || !reader.ReadU8( row->present ) ) {
		return false;
	}
	if ( row->present == 0 ) {
		return true;
	}
	for ( int i = 0; i < schema.numFields; i++ ) {
		const DbField &field = schema.fields[i];
		void		  *member = field.Address( row );
		bool		   read;
		// clang-format off
		switch ( field.kind ) {
			case DbFieldKind::String:	read = reader.ReadString( *static_cast<Q_String *>( member ) ); break;
			case DbFieldKind::Float:	read = reader.ReadFloat( *static_cast<float *>( member ) ); break;
			default:					read = reader.ReadS32( *static_cast<int32_t *>( member ) ); break;
		}
		// clang-format on
		if ( !read ) {
			return false;
		}
	}
	return true;
}

/*
================
DbReadRowFromFile

Reads a row through a byte reader over the file and leaves the file's
position after it.
================
*/
bool DbReadRowFromFile( const DbRowSchema &schema, DatabaseRecord *row, Q_File &file ) {
	Q_ByteReader reader( file );
	const bool	 read = DbReadRow( schema, row, reader );
	reader.Release();
	return read;
}
