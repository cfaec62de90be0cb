// String tables of resource archives: sized by the bytes present, bounded by the archive's entries.

#include "base/Q_Archive.h"
#include "base/Q_ArchiveBlock.h"
#include "base/Q_StringTable.h"
#include "tests/base/archive_fixture.h"
#include "tools/ByteSink.h"

#include <string>
#include <vector>

namespace {

// The unpacked table form: count, byte size, then each string and its terminator in UTF-16.
std::vector<uint8_t> TableBytes( const std::vector<std::u16string> &strings ) {
	ByteSink t;
	t.U32( static_cast<uint32_t>( strings.size() ) );
	t.U32( 0 );
	for ( const std::u16string &s : strings ) {
		for ( char16_t c : s ) {
			t.U8( c & 0xFF );
			t.U8( c >> 8 );
		}
		t.U8( 0 );
		t.U8( 0 );
	}
	t.PatchU32( 4, static_cast<uint32_t>( t.Size() ) );
	return t.bytes;
}

// An archive without entries whose file-name table holds the given names (both tables raw blocks).
std::vector<uint8_t> ArchiveWithoutEntries( const std::vector<std::u16string> &names ) {
	ByteSink a;
	a.ChunkHeader( "QZAR", 1.0f );
	a.Bytes( "test\x1A", 5 );
	for ( uint32_t word : { 6u, 0u, 0u, 0u, 0u, 0u } ) {
		a.U32( word );
	}
	for ( const std::vector<uint8_t> &table : { TableBytes( {} ), TableBytes( names ) } ) {
		const uint32_t size = static_cast<uint32_t>( table.size() );
		a.U32( size );
		a.U32( size );
		a.U32( ComputeCrc32( table.data(), size ) );
		a.Bytes( table.data(), size );
	}
	a.U32( 0 ); // index list
	return a.bytes;
}

} // namespace

// Each string views its own units of one shared buffer: no heap buffer per string, so a block of
// many short strings costs memory in proportion to its bytes.
TEST( StringTable, StringsShareOneBufferSizedByTheirUnits ) {
	const std::vector<std::u16string> names = { u"", u"", u"a", u"Bb", u"ccc" };
	const std::vector<uint8_t>		  block = TableBytes( names );
	Q_StringTable					  table;
	ASSERT_TRUE( table.Load( block.data(), static_cast<uint32_t>( block.size() ) ) );
	ASSERT_EQ( table.GetCount(), names.size() );
	const char16_t *next = table.Get( 0 )->GetBuffer();
	for ( uint32_t i = 0; i < table.GetCount(); i++ ) {
		const Q_String *s = table.Get( i );
		EXPECT_EQ( std::u16string( s->GetBuffer(), s->GetLength() ), names[i] );
		EXPECT_EQ( s->GetCapacity(), s->GetLength() );
		EXPECT_EQ( s->GetBuffer(), next ) << "string " << i << " follows the one before it";
		next = s->GetBuffer() + s->GetLength() + 1;
	}
	uint32_t index = 99;
	Q_String key;
	key.AssignNarrow( "bB" );
	EXPECT_TRUE( table.Find( key, &index ) );
	EXPECT_EQ( index, 3u );
	EXPECT_EQ( table.Get( 5 ), nullptr );

	EXPECT_TRUE( table.Load( block.data(), static_cast<uint32_t>( block.size() ), 5 ) );
	EXPECT_FALSE( table.Load( block.data(), static_cast<uint32_t>( block.size() ), 4 ) ) << "more strings than allowed";
	EXPECT_EQ( table.GetCount(), 0u );
}

class StringTableArchive : public ArchiveFixture {};

// Every table string names an entry's directory or file, so a table of more strings than entries is
// refused before its strings are built.
TEST_F( StringTableArchive, TablesHoldAtMostOneStringPerEntry ) {
	Q_Archive archive;
	EXPECT_TRUE( archive.Open( WriteBytes( ArchiveWithoutEntries( {} ), "empty.ZAR" ), false ) );
	archive.Close();
	EXPECT_FALSE( archive.Open( WriteBytes( ArchiveWithoutEntries( { u"a.txt" } ), "named.ZAR" ), false ) );
	EXPECT_FALSE( archive.IsOpen() );
}
