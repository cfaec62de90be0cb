#include "tests/base/archive_fixture.h"

#include "base/Q_TextTable.h"
#include "tools/TextTableWriter.h"

namespace {

constexpr uint32_t TABLES = 57;

// Table n holds "table n" under identifier 100 + n, and two entries of identifier 7.
std::vector<uint8_t> TableFile( uint32_t n ) {
	TextTableWriter t;
	t.AddEntry( 7, u"first seven" );
	t.AddEntry( 100 + n, std::u16string( u"table " ) + char16_t( u'0' + n % 10 ) );
	t.AddEntry( 7, u"second seven" );
	t.AddAnsiEntry( 9, "caf\xE9" );
	t.AddEntry( 10, u"" );
	return t.Build();
}

} // namespace

class TextTableTest : public ArchiveFixture {
protected:
	void SetUp() override {
		ArchiveFixture::SetUp();
		ArchiveWriter w;
		for ( uint32_t n = 0; n < 40; n++ ) {
			const std::vector<uint8_t> file = TableFile( n );
			w.AddEntry( "Text\\table" + std::to_string( n ) + ".txt", file.data(), file.size(),
						n % 2 ? ARCHIVE_COMPRESSED : ARCHIVE_STORED );
		}
		for ( float version : { 1.1f, 0.9f } ) { // tables 40 and 41
			TextTableWriter t;
			t.SetVersion( version );
			t.AddEntry( 1, u"wrong version" );
			const std::vector<uint8_t> file = t.Build();
			w.AddEntry( "Text\\version.txt", file.data(), file.size() );
		}
		std::vector<uint8_t> huge = TableFile( 0 ); // table 42: a count the entry cannot hold
		huge[12] = 0xFF;
		huge[13] = 0xFF;
		huge[14] = 0xFF;
		huge[15] = 0x0F;
		w.AddEntry( "Text\\huge.txt", huge.data(), huge.size() );
		std::vector<uint8_t> cut = TableFile( 0 ); // table 43: ends inside an entry
		cut.resize( cut.size() - 5 );
		w.AddEntry( "Text\\cut.txt", cut.data(), cut.size() );
		archive = OpenArchive( Write( w, "Text_Demo.ZAR" ), true );
		ASSERT_NE( archive, nullptr );
		InitTextTablePool();
		InitTextTables( TABLES, archive );
	}
	void TearDown() override {
		ShutdownTextTables();
		InitTextTablePool();
		ArchiveFixture::TearDown();
	}
	Q_ArchiveHandle archive = nullptr;
};

// Acquiring twice shares the handle; one release keeps the table, the second unloads it, and a
// further release of the stale handle is ignored.
TEST_F( TextTableTest, ReferenceCounts ) {
	Q_TextTableHandle a = Q_TextTable::Acquire( 3 );
	ASSERT_NE( a, nullptr );
	EXPECT_EQ( Q_TextTable::Acquire( 3 ), a );
	EXPECT_EQ( GetTextTableReferences( 3 ), 2u );
	EXPECT_EQ( Q_List<Q_TextTable>::GetNodeData( a )->GetTableNumber(), 3 );
	Q_TextTable::Release( a );
	EXPECT_EQ( GetNumLoadedTextTables(), 1u );
	Q_TextTable::Release( a );
	EXPECT_EQ( GetNumLoadedTextTables(), 0u );
	EXPECT_EQ( GetTextTableReferences( 3 ), 0u );
	Q_TextTable::Release( a );
	Q_TextTable::Release( nullptr );
	EXPECT_EQ( GetNumLoadedTextTables(), 0u );

	Q_TextTableHandle again = Q_TextTable::Acquire( 3 ); // read from the archive again
	ASSERT_NE( again, nullptr );
	Q_String text;
	EXPECT_TRUE( Q_List<Q_TextTable>::GetNodeData( again )->GetText( 103, text ) );
	EXPECT_STREQ( text.GetNarrow(), "table 3" );
}

// At most 32 tables are loaded; releasing one makes room again.
TEST_F( TextTableTest, PoolLimit ) {
	std::vector<Q_TextTableHandle> held;
	for ( uint32_t n = 0; n < Q_TEXT_TABLE_POOL_SIZE; n++ ) {
		held.push_back( Q_TextTable::Acquire( n ) );
		ASSERT_NE( held.back(), nullptr ) << n;
	}
	EXPECT_EQ( Q_TextTable::Acquire( 32 ), nullptr );
	EXPECT_EQ( Q_TextTable::Acquire( 5 ), held[5] ); // already loaded: still served
	Q_TextTable::Release( held[5] );
	Q_TextTable::Release( held[0] );
	Q_TextTableHandle extra = Q_TextTable::Acquire( 32 );
	ASSERT_NE( extra, nullptr );
	Q_String text;
	EXPECT_TRUE( Q_List<Q_TextTable>::GetNodeData( extra )->GetText( 132, text ) );
	EXPECT_STREQ( text.GetNarrow(), "table 2" );
}

// Lookups find the first entry of an identifier; an absent one leaves the output unchanged.
TEST_F( TextTableTest, GetText ) {
	Q_TextTableHandle h = Q_TextTable::Acquire( 1 );
	ASSERT_NE( h, nullptr );
	Q_TextTable *table = Q_List<Q_TextTable>::GetNodeData( h );
	EXPECT_EQ( table->GetNumEntries(), 5u );
	Q_String text;
	EXPECT_TRUE( table->GetText( 7, text ) );
	EXPECT_STREQ( text.GetNarrow(), "first seven" );
	EXPECT_TRUE( table->GetText( 9, text ) );
	EXPECT_EQ( text.GetLength(), 4u );
	EXPECT_EQ( text[3], u'\u00E9' );
	EXPECT_TRUE( table->GetText( 10, text ) );
	EXPECT_TRUE( text.IsEmpty() );
	text.AssignNarrow( "unchanged" );
	EXPECT_FALSE( table->GetText( 12345, text ) );
	EXPECT_STREQ( text.GetNarrow(), "unchanged" );
}

// Numbers out of range, a missing archive, wrong versions and malformed tables give null.
TEST_F( TextTableTest, RefusesBadTablesAndNumbers ) {
	struct Case {
		const char *what;
		uint32_t	number;
	};
	const Case cases[] = {
		{ "version 1.1", 40 },
		{ "version 0.9", 41 },
		{ "count beyond the entry", 42 },
		{ "cut entry", 43 },
		{ "no such entry", 50 },
		{ "number 57 of 57", 57 },
		{ "far beyond", 0xFFFFFFFF },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( Q_TextTable::Acquire( c.number ), nullptr ) << c.what;
	}
	EXPECT_EQ( GetNumLoadedTextTables(), 0u );
	InitTextTables( TABLES, nullptr );
	EXPECT_EQ( Q_TextTable::Acquire( 0 ), nullptr );
	InitTextTables( 0, archive );
	EXPECT_EQ( Q_TextTable::Acquire( 0 ), nullptr );
}
