#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/Q_File.h"
#include "database/DatLoader.h"
#include "tools/DbWriter.h"

// Every table's row class has the field count of the catalogue, unique field
// names, and 52 row classes serve the 147 tables.
TEST( DbSchema, CatalogueMatchesRowClasses ) {
	std::set<std::string> classes;
	for ( int t = 0; t < DB_NUM_TABLES; t++ ) {
		const DbTableInfo &info = DbGetTableInfo( t );
		const DbRowSchema &schema = info.Schema();
		classes.insert( schema.className );
		EXPECT_EQ( schema.numFields + 2, info.numFileFields ) << "table " << t << " " << schema.className;
		std::set<std::string> names;
		for ( int f = 0; f < schema.numFields; f++ ) {
			EXPECT_TRUE( names.insert( schema.fields[f].name ).second ) << schema.className << "." << schema.fields[f].name;
			EXPECT_NE( std::string( "id" ), schema.fields[f].name );
			EXPECT_NE( std::string( "present" ), schema.fields[f].name );
		}
	}
	EXPECT_EQ( 52u, classes.size() );
}

// The field addresses are the members of a row, in declaration order.
TEST( DbSchema, FieldsAddressTheirMembers ) {
	UnitTypeRecord	   row;
	const DbRowSchema &schema = UnitTypeRecord::Schema();
	ASSERT_EQ( 155, schema.numFields );
	EXPECT_EQ( (void *)&row.field3, schema.fields[0].Address( &row ) );
	EXPECT_EQ( (void *)&row.field4, schema.fields[1].Address( &row ) );
	EXPECT_EQ( DbFieldKind::String, schema.fields[1].kind );
	EXPECT_EQ( DbFieldKind::Float, schema.FindField( "field13" )->kind );
	EXPECT_EQ( (void *)&row.field157, schema.fields[154].Address( &row ) );
	for ( int f = 1; f < schema.numFields; f++ ) {
		EXPECT_LT( (char *)schema.fields[f - 1].Address( &row ), (char *)schema.fields[f].Address( &row ) );
	}
}

// Bytes a row takes in a file: absent rows 5, present rows their fields.
TEST( DbSchema, RowSizesInTheFile ) {
	struct Case {
		int			table;
		const char *csv;
		size_t		rowBytes;
	};
	const Case cases[] = {
		{ 32, "id,present\n0,1\n", 5 }, // IdRecord: 5 whatever the flag
		{ 32, "id,present\n0,0\n", 5 },
		{ 21, "id,present\n0,1\n", 4 + 1 + 6 * 4 + 2 * 5 }, // KeyBindingRecord, two empty strings
		{ 21, "id,present\n0,0\n", 5 },
		{ 24, "id,present,field4\n0,1,ab\n", 4 + 1 + 4 + ( 5 + 3 * 2 ) + 153 * 4 }, // UnitTypeRecord
		{ 28, "id,present\n0,1\n", 5 + 50 * 4 },									// TechniqueTypeRecord, no string
	};
	for ( const Case &c : cases ) {
		DbCsvTable	source;
		std::string error;
		ASSERT_TRUE( DbParseCsv( c.csv, source, error ) );
		std::vector<uint8_t> bytes;
		ASSERT_TRUE( DbEncodeTable( c.table, source, DB_WRITER_TABLE_VERSION, bytes, error ) ) << error;
		EXPECT_EQ( 56 + c.rowBytes, bytes.size() ) << c.table << " " << c.csv;
	}
}

// A row class reads itself from a file and leaves the file after the row.
TEST( DbSchema, ReadFromFileLeavesTheFileAfterTheRow ) {
	DbCsvTable	source;
	std::string error;
	ASSERT_TRUE( DbParseCsv( "id,present,value1,value4,string2\n7,1,3,-1,Jump\n8,0\n", source, error ) );
	std::vector<uint8_t> bytes;
	ASSERT_TRUE( DbEncodeTable( 21, source, DB_WRITER_TABLE_VERSION, bytes, error ) ) << error;
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( bytes.data(), (unsigned int)bytes.size(), false ) );
	ASSERT_TRUE( file.Seek( 56 ) );
	KeyBindingRecord first, second;
	ASSERT_TRUE( first.ReadFromFile( file ) );
	EXPECT_EQ( 7u, first.id );
	EXPECT_TRUE( first.IsPresent() );
	EXPECT_EQ( 3, first.value1 );
	EXPECT_EQ( -1, first.value4 );
	EXPECT_EQ( 0u, first.string1.GetLength() );
	EXPECT_EQ( 4u, first.string2.GetLength() );
	EXPECT_EQ( u'J', first.string2[0] );
	uint64_t position = 0;
	ASSERT_TRUE( file.Tell( &position ) );
	EXPECT_EQ( 56u + 5 + 6 * 4 + 5 + ( 5 + 5 * 2 ), position );
	ASSERT_TRUE( second.ReadFromFile( file ) );
	EXPECT_EQ( 8u, second.id );
	EXPECT_FALSE( second.IsPresent() );
	// nothing is left: a further row is a short read
	EXPECT_FALSE( second.ReadFromFile( file ) );
	file.Close();
}
