#ifndef QZ_DATABASE_DBSCHEMA_H
#define QZ_DATABASE_DBSCHEMA_H

#include <cstddef>
#include <cstdint>

#include "database/DatabaseRecord.h"

class Q_ByteReader;

/*
===============================================================================

	DbSchema

	One table of field descriptors per row class drives every reader and writer
	of database rows: the loader reads a row by walking its class's fields in
	file order, and the tools writer encodes a row from the same list. A field
	is a 4-byte integer, a 4-byte float or a string; the id and the present
	flag come first in every row and are not in the list.

	A row in the file: u32 id, one-byte present flag, then, only when the flag
	is not 0, the fields in order (4-byte little-endian values, strings in the
	engine string's file form).

===============================================================================
*/

enum class DbFieldKind : uint8_t {
	Int,
	Float,
	String
};

struct DbField {
	const char *name; // the member's name, also the source column's
	DbFieldKind kind;
	void *( *Address )( DatabaseRecord *row ); // the member inside a row of the class
};

struct DbRowSchema {
	const char	  *className;
	const DbField *fields;
	int			   numFields;
	size_t		   rowSize;

	// An array of count rows, value-initialised (every field 0, strings empty).
	DatabaseRecord *( *NewRows )( uint32_t count );
	// Destroys an array made by NewRows.
	void ( *DeleteRows )( DatabaseRecord *rows );
	// The row at index in an array of the class.
	DatabaseRecord *( *RowAt )( DatabaseRecord *rows, uint32_t index );
	// Reads a row of the class (DbReadRow with this schema).
	bool ( *ReadRow )( DatabaseRecord *row, Q_ByteReader &reader );

	// The field of that name, or null.
	const DbField *FindField( const char *name ) const;
	// Smallest number of bytes a present row takes in a file.
	uint32_t	   MinPresentRowBytes() const;
};

// Reads a row: id, flag and, when the flag is not 0, every field of the schema; false at the first short read.
bool DbReadRow( const DbRowSchema &schema, DatabaseRecord *row, Q_ByteReader &reader );

// The same from the position of an open file, which is left after the row.
bool DbReadRowFromFile( const DbRowSchema &schema, DatabaseRecord *row, Q_File &file );

//
// Helpers for the row class definitions.
//
template <class Row>
constexpr DbFieldKind DbKindOf( int32_t Row::* ) { return DbFieldKind::Int; }
template <class Row>
constexpr DbFieldKind DbKindOf( float Row::* ) { return DbFieldKind::Float; }
template <class Row>
constexpr DbFieldKind DbKindOf( Q_String Row::* ) { return DbFieldKind::String; }

template <class Row, auto Member>
void *DbMemberAddress( DatabaseRecord *row ) {
	return &( static_cast<Row *>( row )->*Member );
}

template <class Row>
struct DbRowClass {
	static DatabaseRecord *NewRows( uint32_t count ) { return new Row[count](); }
	static void			   DeleteRows( DatabaseRecord *rows ) { delete[] static_cast<Row *>( rows ); }
	static DatabaseRecord *RowAt( DatabaseRecord *rows, uint32_t index ) { return static_cast<Row *>( rows ) + index; }
};

#define DB_FIELD( Row, member ) \
	{ #member, DbKindOf( &Row::member ), &DbMemberAddress < Row, &Row::member> }

#define DB_ROW_CLASS( Row, fieldTable, count )                                                                                       \
	static bool				 Row##_ReadRow( DatabaseRecord *row, Q_ByteReader &reader );                                             \
	static const DbRowSchema Row##_Schema = {                                                                                        \
		#Row, fieldTable, count, sizeof( Row ),                                                                                      \
		&DbRowClass<Row>::NewRows, &DbRowClass<Row>::DeleteRows,                                                                     \
		&DbRowClass<Row>::RowAt, &Row##_ReadRow                                                                                      \
	};                                                                                                                               \
	static bool		   Row##_ReadRow( DatabaseRecord *row, Q_ByteReader &reader ) { return DbReadRow( Row##_Schema, row, reader ); } \
	const DbRowSchema &Row::Schema() { return Row##_Schema; }                                                                        \
	bool			   Row::ReadFromFile( Q_File &file ) { return DbReadRowFromFile( Row##_Schema, this, file ); }

#endif
