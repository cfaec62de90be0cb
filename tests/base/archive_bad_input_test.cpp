#include "tests/base/archive_fixture.h"

#include "base/Q_Archive.h"
#include "base/Q_ArchiveBlock.h"

#include <functional>

namespace {

void Put32( std::vector<uint8_t> &bytes, size_t offset, uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		bytes[offset + i] = static_cast<uint8_t>( v >> ( 8 * i ) );
	}
}

uint32_t Get32( const std::vector<uint8_t> &bytes, size_t offset ) {
	return bytes[offset] | ( bytes[offset + 1] << 8 ) | ( bytes[offset + 2] << 16 ) | ( uint32_t( bytes[offset + 3] ) << 24 );
}

// Recomputes the CRC of a raw (stored) block after its content was changed.
void FixRawBlockCrc( std::vector<uint8_t> &bytes, size_t block ) {
	const uint32_t size = Get32( bytes, block + 4 );
	Put32( bytes, block + 8, ComputeCrc32( bytes.data() + block + 12, size ) );
}

} // namespace

class ArchiveBadInput : public ArchiveFixture {
protected:
	// A small archive with raw string tables, so that tests can edit them.
	std::vector<uint8_t> Build( archiveLayout_t &layout, bool packTables = false ) {
		ArchiveWriter			   w;
		const std::vector<uint8_t> text = Bytes( std::string( 4000, 'x' ) + "tail" );
		w.AddEntry( "dir\\stored.bin", text.data(), text.size(), ARCHIVE_STORED );
		w.AddEntry( "dir\\packed.bin", text.data(), text.size(), ARCHIVE_COMPRESSED );
		w.AddEntry( "root.bin", text.data(), 10, ARCHIVE_STORED );
		w.SetPackTables( packTables );
		w.SetIndexList( { 1, 2 } );
		std::vector<uint8_t> bytes;
		EXPECT_TRUE( w.Build( bytes, &layout ) );
		return bytes;
	}
	bool Opens( const std::vector<uint8_t> &bytes ) {
		Q_Archive archive;
		return archive.Open( WriteBytes( bytes, "bad.ZAR" ), false );
	}
};

// Damage to the signature, header or tables refuses the whole archive, and nothing is allocated
// from a count that the file cannot hold (the sanitizers would report a huge allocation).
TEST_F( ArchiveBadInput, RefusesDamagedHeaderAndTables ) {
	archiveLayout_t			   layout;
	const std::vector<uint8_t> good = Build( layout );
	ASSERT_TRUE( Opens( good ) );
	const size_t dirBlock = layout.directoryBlock, nameBlock = layout.fileNameBlock;

	struct Case {
		const char									 *what;
		std::function<void( std::vector<uint8_t> & )> damage;
	};
	// clang-format off
	const Case cases[] = {
		{ "wrong magic", []( std::vector<uint8_t> &b ) { b[0] = 'X'; } },
		{ "wrong tag", []( std::vector<uint8_t> &b ) { b[4] = 'X'; } },
		{ "header word 0 is 5", [&]( std::vector<uint8_t> &b ) { Put32( b, layout.header, 5 ); } },
		{ "header word 0 is 7", [&]( std::vector<uint8_t> &b ) { Put32( b, layout.header, 7 ); } },
		{ "entry count beyond the file", [&]( std::vector<uint8_t> &b ) { Put32( b, layout.header + 4, 0x7FFFFFFF ); } },
		{ "entry count one too many", [&]( std::vector<uint8_t> &b ) { Put32( b, layout.header + 4, 1000 ); } },
		{ "packed size beyond the file", [&]( std::vector<uint8_t> &b ) { Put32( b, dirBlock, 0xFFFFFF00 ); } },
		{ "unpacked size implausible", [&]( std::vector<uint8_t> &b ) { Put32( b, dirBlock + 4, 0xFFFFFF00 ); } },
		{ "directory CRC mismatch", [&]( std::vector<uint8_t> &b ) { b[dirBlock + 8] ^= 1; } },
		{ "file-name CRC mismatch", [&]( std::vector<uint8_t> &b ) { b[nameBlock + 8] ^= 1; } },
		{ "table byte size beyond the block", [&]( std::vector<uint8_t> &b ) {
			 Put32( b, dirBlock + 12 + 4, Get32( b, dirBlock + 4 ) + 1 );
			 FixRawBlockCrc( b, dirBlock );
		 } },
		{ "string count beyond the block", [&]( std::vector<uint8_t> &b ) {
			 Put32( b, nameBlock + 12, 0x40000000 );
			 FixRawBlockCrc( b, nameBlock );
		 } },
		{ "string without terminator", [&]( std::vector<uint8_t> &b ) {
			 const size_t end = nameBlock + 12 + Get32( b, nameBlock + 4 );
			 b[end - 2] = 'z';
			 FixRawBlockCrc( b, nameBlock );
		 } },
		{ "index count beyond the file", [&]( std::vector<uint8_t> &b ) { Put32( b, layout.indexList, 0x20000000 ); } },
	};
	// clang-format on
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bad = good;
		c.damage( bad );
		EXPECT_FALSE( Opens( bad ) ) << c.what;
	}

	// truncated anywhere before the end of the index list
	for ( size_t length : { size_t( 0 ), size_t( 11 ), size_t( 12 ), layout.header - 1, layout.header + 20,
							layout.entryTable + 50, dirBlock + 5, nameBlock + 13, layout.indexList + 6 } ) {
		EXPECT_FALSE( Opens( std::vector<uint8_t>( good.begin(), good.begin() + length ) ) ) << "length " << length;
	}
	// a preamble that never ends
	std::vector<uint8_t> noEnd( good.begin(), good.begin() + 12 );
	for ( char c : std::string( "Tesmar Studios resource archive, but no end byte" ) ) {
		noEnd.push_back( static_cast<uint8_t>( c ) );
	}
	EXPECT_FALSE( Opens( noEnd ) );
}

// The string tables must be sorted for bisection: an unsorted table is refused.
TEST_F( ArchiveBadInput, RefusesUnsortedTable ) {
	for ( bool keepOrder : { false, true } ) {
		ArchiveWriter			   w;
		const std::vector<uint8_t> one = Bytes( "1" );
		w.AddEntry( "zeta.txt", one.data(), 1 );
		w.AddEntry( "Alpha.txt", one.data(), 1 );
		w.SetKeepTableOrder( keepOrder );
		Q_Archive archive;
		EXPECT_EQ( archive.Open( Write( w, "order.ZAR" ), false ), !keepOrder );
	}
}

// Entries whose data lies outside the file or fails its checks cannot be opened; the rest of
// the archive still can.
TEST_F( ArchiveBadInput, RefusesDamagedEntries ) {
	archiveLayout_t			   layout;
	const std::vector<uint8_t> good = Build( layout, true );
	const size_t			   table = layout.entryTable;
	const uint32_t			   fileSize = static_cast<uint32_t>( good.size() );

	struct Case {
		const char									 *what;
		uint32_t									  entry;
		std::function<void( std::vector<uint8_t> & )> damage;
	};
	const Case cases[] = {
		{ "stored offset past the file", 0, [&]( std::vector<uint8_t> &b ) { Put32( b, table + 24, fileSize ); } },
		{ "stored offset far past the file", 0, [&]( std::vector<uint8_t> &b ) { Put32( b, table + 28, 1 ); } },
		{ "stored size past the file", 0, [&]( std::vector<uint8_t> &b ) {
			 Put32( b, table + 16, fileSize );
			 Put32( b, table + 20, fileSize );
		 } },
		{ "packed size past the file", 1, [&]( std::vector<uint8_t> &b ) { Put32( b, table + 40 + 20, fileSize ); } },
		{ "unpacked size implausible", 1, [&]( std::vector<uint8_t> &b ) { Put32( b, table + 40 + 16, 0xFFFFFFF0 ); } },
		{ "unpacked size one more", 1, [&]( std::vector<uint8_t> &b ) { Put32( b, table + 40 + 16, 4005 ); } },
		{ "block CRC mismatch", 1, [&]( std::vector<uint8_t> &b ) { b[layout.entryData[1] + 8] ^= 0x10; } },
		{ "corrupt packed stream", 1, [&]( std::vector<uint8_t> &b ) { b[layout.entryData[1] + 14] ^= 0x55; } },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bad = good;
		c.damage( bad );
		Q_Archive archive;
		ASSERT_TRUE( archive.Open( WriteBytes( bad, "entries.ZAR" ), false ) ) << c.what;
		EXPECT_EQ( archive.OpenEntry( c.entry ), nullptr ) << c.what;
		std::vector<uint8_t> buffer( 8000 );
		EXPECT_FALSE( archive.ReadEntryData( c.entry, buffer.data(), static_cast<uint32_t>( buffer.size() ) ) ) << c.what;
		EXPECT_NE( archive.OpenEntry( 2 ), nullptr ) << c.what;
	}
}

// The block checks of DecompressArchiveBlock, stored and imploded.
TEST( ArchiveBlock, ChecksSizesAndCrc ) {
	const char	   text[] = "stored block";
	const uint32_t crc = ComputeCrc32( text, 12 );
	char		   out[32];
	EXPECT_EQ( DecompressArchiveBlock( text, 12, out, 32, { 12, 12, crc } ), 12u );
	EXPECT_EQ( DecompressArchiveBlock( text, 12, out, 32, { 12, 12, crc ^ 1 } ), 0u );
	EXPECT_EQ( DecompressArchiveBlock( text, 11, out, 32, { 12, 12, crc } ), 0u );
	EXPECT_EQ( DecompressArchiveBlock( text, 12, out, 11, { 12, 12, crc } ), 0u );
	EXPECT_EQ( DecompressArchiveBlock( text, 12, out, 32, { 0, 0, 0 } ), 0u );
	EXPECT_EQ( DecompressArchiveBlock( out, 12, out, 32, { 12, 12, crc } ), 0u );

	std::vector<uint8_t> block;
	const std::string	 data( 3000, 'q' );
	ASSERT_TRUE( AppendArchiveBlock( block, reinterpret_cast<const uint8_t *>( data.data() ), data.size(), true ) );
	const Q_ArchiveBlockHeader header = { static_cast<uint32_t>( block.size() - 12 ), 3000,
										  ComputeCrc32( data.data(), 3000 ) };
	ASSERT_LT( header.packedSize, 3000u );
	std::vector<char> unpacked( 3000 );
	EXPECT_EQ( DecompressArchiveBlock( block.data() + 12, header.packedSize, unpacked.data(), 3000, header ), 3000u );
	EXPECT_EQ( std::string( unpacked.begin(), unpacked.end() ), data );
	EXPECT_EQ( DecompressArchiveBlock( block.data() + 12, header.packedSize, unpacked.data(), 2999, header ), 0u );
	// more input than the stream uses is refused: the input must be used up
	std::vector<uint8_t> longer( block.begin() + 12, block.end() );
	longer.resize( longer.size() + 3000, 0 );
	EXPECT_EQ( DecompressArchiveBlock( longer.data(), static_cast<uint32_t>( longer.size() ), unpacked.data(), 3000, header ), 0u );
}
