#include "tests/base/archive_fixture.h"

#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

std::vector<uint8_t> Pattern( size_t size, uint32_t seed ) {
	std::vector<uint8_t> v( size );
	uint32_t			 r = seed;
	for ( size_t i = 0; i < size; i++ ) {
		r = r * 1664525u + 1013904223u;
		// repeats with variation: compressible, but not trivially
		v[i] = static_cast<uint8_t>( ( i % 97 ) < 60 ? "archive entry data "[i % 19] : ( r >> 24 ) );
	}
	return v;
}

struct EntryDef {
	const char			*path;
	archiveStorage_t	 storage;
	implodeMode_t		 mode;
	int					 dictBits;
	std::vector<uint8_t> data;
};

std::vector<EntryDef> EveryEntryKind() {
	return {
		{ "readme.txt", ARCHIVE_STORED, IMPLODE_BINARY, 6, ArchiveFixture::Bytes( "loose text at the root" ) },
		{ "Models\\unit.mdl", ARCHIVE_COMPRESSED, IMPLODE_BINARY, 4, Pattern( 5000, 1 ) },
		{ "Text\\en\\menu.txt", ARCHIVE_COMPRESSED, IMPLODE_ASCII, 5, Pattern( 3000, 2 ) },
		{ "Models\\Sub\\unit.mdl", ARCHIVE_COMPRESSED, IMPLODE_ASCII, 6, Pattern( 120000, 3 ) },
		{ "Sounds\\empty.wav", ARCHIVE_STORED, IMPLODE_BINARY, 6, {} },
		{ "Sounds\\big.wav", ARCHIVE_STORED, IMPLODE_BINARY, 6, Pattern( 70000, 4 ) },
	};
}

ArchiveWriter WriterOf( const std::vector<EntryDef> &defs ) {
	ArchiveWriter w;
	for ( const EntryDef &s : defs ) {
		w.AddEntry( s.path, s.data.data(), s.data.size(), s.storage, s.mode, s.dictBits );
	}
	return w;
}

} // namespace

class ArchiveTest : public ArchiveFixture {};

// Every kind of entry reads back byte for byte by path, by number and through ReadEntryData,
// with packed and with raw string tables.
TEST_F( ArchiveTest, RoundTripsEveryEntryKind ) {
	const std::vector<EntryDef> defs = EveryEntryKind();
	for ( bool packTables : { true, false } ) {
		SCOPED_TRACE( packTables ? "packed tables" : "raw tables" );
		ArchiveWriter w = WriterOf( defs );
		w.AddUnusedEntry();
		w.SetPackTables( packTables );
		w.SetIndexList( { 7, 8, 9 } );
		Q_ArchiveHandle handle = OpenArchive( Write( w, packTables ? "a.ZAR" : "b.ZAR" ), false );
		ASSERT_NE( handle, nullptr );
		Q_Archive *archive = GetArchiveFromHandle( handle );
		ASSERT_EQ( archive->GetNumEntries(), defs.size() + 1 );
		EXPECT_EQ( archive->GetIndexListCount(), 3u );
		EXPECT_EQ( archive->GetIndexList()[2], 9u );
		for ( uint32_t i = 0; i < defs.size(); i++ ) {
			SCOPED_TRACE( defs[i].path );
			uint32_t number = 99;
			ASSERT_TRUE( archive->FindEntry( Path( defs[i].path ), &number ) );
			EXPECT_EQ( number, i );
			Q_PathString entryPath;
			ASSERT_TRUE( archive->GetEntryPath( i, entryPath ) );
			EXPECT_STREQ( entryPath.GetNarrow(), defs[i].path );

			Q_File byPath;
			ASSERT_TRUE( byPath.OpenReadFrom( Path( defs[i].path ), handle ) );
			EXPECT_EQ( ReadAll( byPath ), defs[i].data );
			Q_File byNumber;
			ASSERT_TRUE( byNumber.OpenArchiveEntry( i, handle ) );
			Q_PathString name;
			ASSERT_TRUE( byNumber.GetName( name ) );
			EXPECT_STREQ( name.GetNarrow(), defs[i].path );
			EXPECT_EQ( ReadAll( byNumber ), defs[i].data );

			std::vector<uint8_t> buffer( defs[i].data.size() + 1 );
			EXPECT_TRUE( archive->ReadEntryData( i, buffer.data(), static_cast<uint32_t>( buffer.size() ) ) );
			buffer.pop_back();
			EXPECT_EQ( buffer, defs[i].data );
		}
		EXPECT_EQ( archive->GetNumOpenEntries(), 0u ); // every Q_File gave its entry back
	}
}

// A buffer one byte smaller than the entry is refused and left as it was, for stored entries (read
// straight from the file) as for packed ones; the buffer is exactly that small, so a read that
// passed its end would be caught.
TEST_F( ArchiveTest, ReadEntryDataRefusesABufferSmallerThanTheEntry ) {
	std::vector<uint8_t> data( 100 );
	for ( size_t i = 0; i < data.size(); i++ ) {
		data[i] = static_cast<uint8_t>( i * 7 + 1 );
	}
	ArchiveWriter w;
	w.AddEntry( "stored.bin", data.data(), data.size(), ARCHIVE_STORED );
	w.AddEntry( "packed.bin", data.data(), data.size(), ARCHIVE_COMPRESSED );
	Q_Archive archive;
	ASSERT_TRUE( archive.Open( Write( w, "small.ZAR" ), false ) );
	for ( uint32_t entry : { 0u, 1u } ) {
		SCOPED_TRACE( entry == 0 ? "stored" : "packed" );
		std::unique_ptr<uint8_t[]> small( new uint8_t[99] );
		std::fill( small.get(), small.get() + 99, 0xEE );
		EXPECT_FALSE( archive.ReadEntryData( entry, small.get(), 99 ) );
		EXPECT_TRUE( std::all_of( small.get(), small.get() + 99, []( uint8_t b ) { return b == 0xEE; } ) );
		std::unique_ptr<uint8_t[]> exact( new uint8_t[100] );
		ASSERT_TRUE( archive.ReadEntryData( entry, exact.get(), 100 ) );
		EXPECT_TRUE( std::equal( data.begin(), data.end(), exact.get() ) );
	}
}

// Lookups ignore ASCII case, need the right directory in a normal archive and take the first
// entry in table order; a flat archive finds by file name alone.
TEST_F( ArchiveTest, LookupByPathAndFlat ) {
	ArchiveWriter			   w;
	const std::vector<uint8_t> one = Bytes( "1" );
	w.AddEntry( "a\\x.txt", one.data(), 1 ); // 0
	w.AddEntry( "b\\x.txt", one.data(), 1 ); // 1
	w.AddEntry( "x.txt", one.data(), 1 );	 // 2
	w.AddEntry( "A\\X.TXT", one.data(), 1 ); // 3: same path as 0 in other case
	w.AddEntry( "b\\y.txt", one.data(), 1 ); // 4
	const Q_PathString path = Write( w, "look.ZAR" );

	struct Case {
		const char *query;
		bool		flat;
		int			number; // −1: not found
	};
	const Case cases[] = {
		{ "a\\x.txt", false, 0 },
		{ "A\\x.TXT", false, 0 },
		{ "B\\X.txt", false, 1 },
		{ "x.txt", false, 2 },
		{ "c\\x.txt", false, -1 },
		{ "a\\y.txt", false, -1 },
		{ "b\\y.txt", false, 4 },
		{ "zz.txt", false, -1 },
		{ "x.txt", true, 0 },
		{ "any\\deep\\dir\\X.Txt", true, 0 },
		{ "q\\Y.TXT", true, 4 },
		{ "zz.txt", true, -1 },
	};
	Q_Archive normal, flat;
	ASSERT_TRUE( normal.Open( path, false ) );
	ASSERT_TRUE( flat.Open( path, true ) );
	for ( const Case &c : cases ) {
		uint32_t   number = 1234;
		const bool found = ( c.flat ? flat : normal ).FindEntry( Path( c.query ), &number );
		EXPECT_EQ( found, c.number >= 0 ) << c.query << ( c.flat ? " flat" : "" );
		if ( found ) {
			EXPECT_EQ( static_cast<int>( number ), c.number ) << c.query;
		}
		EXPECT_EQ( ( c.flat ? flat : normal ).HasFile( Path( c.query ) ), c.number >= 0 ) << c.query;
	}
}

// An entry with both indices −1 exists for no lookup and has no path.
TEST_F( ArchiveTest, UnusedEntryIsInvisible ) {
	ArchiveWriter w;
	w.AddUnusedEntry();
	const std::vector<uint8_t> data = Bytes( "data" );
	w.AddEntry( "dir\\file.bin", data.data(), data.size() );
	Q_Archive archive;
	ASSERT_TRUE( archive.Open( Write( w, "u.ZAR" ), false ) );
	Q_PathString path;
	uint64_t	 offset = 77;
	EXPECT_FALSE( archive.HasEntry( 0 ) );
	EXPECT_FALSE( archive.GetEntryPath( 0, path ) );
	EXPECT_EQ( archive.OpenEntry( 0 ), nullptr );
	EXPECT_FALSE( archive.GetEntryOffset( 0, &offset ) );
	EXPECT_EQ( offset, 0u );
	EXPECT_FALSE( archive.HasEntry( 2 ) );
	EXPECT_TRUE( archive.HasEntry( 1 ) );
	EXPECT_TRUE( archive.GetEntryOffset( 1, &offset ) );
	EXPECT_GT( offset, 0u );
}

// Opening the same archive twice shares one handle; the last close destroys it; after
// CloseAllArchives, CloseArchive does nothing.
TEST_F( ArchiveTest, OpenArchiveCountsReferences ) {
	ArchiveWriter			   w;
	const std::vector<uint8_t> data = Bytes( "abc" );
	w.AddEntry( "f.txt", data.data(), data.size() );
	const Q_PathString path = Write( w, "r.ZAR" );
	Q_ArchiveHandle	   first = OpenArchive( path, true );
	Q_ArchiveHandle	   second = OpenArchive( path, true );
	ASSERT_NE( first, nullptr );
	EXPECT_EQ( first, second );
	EXPECT_EQ( GetArchiveReferences( first ), 2u );
	CloseArchive( first );
	EXPECT_EQ( GetArchiveReferences( first ), 1u );
	EXPECT_TRUE( GetArchiveFromHandle( first )->IsOpen() );
	CloseArchive( first );
	EXPECT_FALSE( IsOpenArchiveHandle( first ) );
	EXPECT_EQ( OpenArchive( EnginePath( "missing.ZAR" ), true ), nullptr );
	EXPECT_EQ( GetArchiveFromHandle( nullptr ), nullptr );

	Q_ArchiveHandle again = OpenArchive( path, true );
	ASSERT_NE( again, nullptr );
	CloseAllArchives();
	EXPECT_FALSE( IsOpenArchiveHandle( again ) );
	CloseArchive( again ); // no effect, no crash
}

// Reads of a stored entry must fit what remains: a longer read fails and reads nothing;
// seeks beyond the entry fail.
TEST_F( ArchiveTest, StoredEntryReadsStayInside ) {
	ArchiveWriter			   w;
	const std::vector<uint8_t> data = Bytes( "0123456789" );
	w.AddEntry( "s.bin", data.data(), data.size(), ARCHIVE_STORED );
	w.AddEntry( "c.bin", data.data(), data.size(), ARCHIVE_COMPRESSED );
	Q_ArchiveHandle handle = OpenArchive( Write( w, "s.ZAR" ), false );
	ASSERT_NE( handle, nullptr );
	for ( uint32_t number : { 0u, 1u } ) {
		Q_File f;
		ASSERT_TRUE( f.OpenArchiveEntry( number, handle ) );
		char buffer[16];
		memset( buffer, '#', sizeof( buffer ) );
		ASSERT_TRUE( f.Seek( 6 ) );
		EXPECT_FALSE( f.Read( buffer, 1, 5 ) );
		EXPECT_EQ( buffer[0], '#' );
		uint64_t position = 0;
		ASSERT_TRUE( f.Tell( &position ) );
		EXPECT_EQ( position, 6u );
		EXPECT_TRUE( f.Read( buffer, 2, 2 ) );
		EXPECT_EQ( std::string( buffer, 4 ), "6789" );
		EXPECT_TRUE( f.Seek( 10 ) );
		EXPECT_FALSE( f.Seek( 11 ) );
	}
}

// Closing an archive closes the entries still open; files that still name them fail safely.
TEST_F( ArchiveTest, ClosingArchiveClosesOpenEntries ) {
	ArchiveWriter			   w;
	const std::vector<uint8_t> data = Pattern( 3000, 5 );
	w.AddEntry( "a.bin", data.data(), data.size(), ARCHIVE_COMPRESSED );
	w.AddEntry( "b.bin", data.data(), data.size(), ARCHIVE_STORED );
	Q_ArchiveHandle handle = OpenArchive( Write( w, "c.ZAR" ), false );
	ASSERT_NE( handle, nullptr );
	Q_File a, b;
	ASSERT_TRUE( a.OpenArchiveEntry( 0, handle ) );
	ASSERT_TRUE( b.OpenReadFrom( Path( "b.bin" ), handle ) );
	EXPECT_EQ( GetArchiveFromHandle( handle )->GetNumOpenEntries(), 2u );
	CloseArchive( handle );
	char byte;
	EXPECT_FALSE( a.Read( &byte, 1, 1 ) );
	EXPECT_FALSE( a.Close() );
	EXPECT_FALSE( b.Close() );
}

// Loose files of the override directory take the place of entries, found case-insensitively
// by the files layer; a flat archive searches the whole override tree.
TEST_F( ArchiveTest, OverrideDirectory ) {
	ArchiveWriter			   w;
	const std::vector<uint8_t> packed = Bytes( "packed" ), other = Bytes( "kept" );
	w.AddEntry( "Models\\unit.mdl", packed.data(), packed.size() );
	w.AddEntry( "Models\\tree.mdl", other.data(), other.size() );
	const Q_PathString path = Write( w, "o.ZAR" );
	WriteText( "over\\UNIT.MDL", "loose by name" );
	WriteText( "over\\models\\Unit.Mdl", "loose by path" );
	WriteText( "flatover\\deep\\nested\\unit.mdl", "loose in the tree" );

	Q_ArchiveHandle handle = OpenArchive( path, false );
	ASSERT_NE( handle, nullptr );
	Q_Archive *archive = GetArchiveFromHandle( handle );
	EXPECT_FALSE( archive->SetOverrideDirectory( EnginePath( "nowhere" ) ) );
	ASSERT_TRUE( archive->SetOverrideDirectory( EnginePath( "over" ) ) );

	Q_File byNumber, byPath, kept;
	ASSERT_TRUE( byNumber.OpenArchiveEntry( 0, handle ) );
	EXPECT_EQ( ReadAll( byNumber ), Bytes( "loose by name" ) );
	ASSERT_TRUE( byPath.OpenReadFrom( Path( "models\\unit.mdl" ), handle ) );
	EXPECT_EQ( ReadAll( byPath ), Bytes( "loose by path" ) );
	ASSERT_TRUE( kept.OpenArchiveEntry( 1, handle ) );
	EXPECT_EQ( ReadAll( kept ), other );
	uint64_t offset = 5;
	EXPECT_FALSE( archive->GetEntryOffset( 0, &offset ) );
	EXPECT_EQ( offset, 0u );
	EXPECT_TRUE( archive->GetEntryOffset( 1, &offset ) );
	EXPECT_TRUE( archive->HasFile( Path( "MODELS\\UNIT.MDL" ) ) );

	Q_ArchiveHandle flatHandle = OpenArchive( EnginePath( "o.ZAR" ), true );
	EXPECT_EQ( flatHandle, handle ); // same path: the open archive, flat flag as first opened
	Q_Archive flat;
	ASSERT_TRUE( flat.Open( path, true ) );
	ASSERT_TRUE( flat.SetOverrideDirectory( EnginePath( "flatover" ) ) );
	Q_ArchiveOpenEntry *record = flat.OpenEntry( 0 );
	ASSERT_NE( record, nullptr );
	char	 text[32] = {};
	uint32_t size = 0;
	ASSERT_TRUE( flat.GetOpenEntrySize( record, &size ) );
	ASSERT_EQ( size, 17u );
	ASSERT_TRUE( flat.ReadOpenEntry( record, text, 1, size ) );
	EXPECT_STREQ( text, "loose in the tree" );
	flat.CloseEntry( record );
	EXPECT_EQ( flat.GetNumOpenEntries(), 0u );
}
