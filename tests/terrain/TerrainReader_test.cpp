/*
 * Builds terrain records in memory, loads them into a Q_Terrain and checks the result, along with
 * the setters that then change channels and materials. A form struct describes a record,
 * TerrainBytes turns it into bytes and LoadTerrainBytes reads them, so a test edits a form to get
 * the record it wants. FullForm supplies a filled record for a given version. TextureCounter plays
 * the texture source and balances references taken against those returned, so it must outlive the
 * terrain that calls it. RecordFatal keeps fatal reports in the shared s_fatal, which is cleared
 * before each load that examines it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "base/Q_ByteReader.h"
#include "tests/terrain/TerrainFixture.h"

namespace {

// Counts the references the channels hold: handles are ( index + 1 ).
struct TextureCounter {
	// Balance for each handle: acquiring adds one, releasing subtracts one. Entries stay in the
	// map at zero, and one release too many shows as a negative number.
	std::map<intptr_t, int> held;
	// Acquisitions only, never lowered, so it also shows whether a lookup fetched a texture again.
	int						taken = 0;

	static Q_TerrainTexture Acquire( int32_t index, void *user ) {
		TextureCounter *self = static_cast<TextureCounter *>( user );
		self->held[index + 1]++;
		self->taken++;
		return reinterpret_cast<Q_TerrainTexture>( static_cast<intptr_t>( index + 1 ) );
	}
	static void Release( Q_TerrainTexture texture, void *user ) {
		static_cast<TextureCounter *>( user )->held[reinterpret_cast<intptr_t>( texture )]--;
	}
	// Hands out a raw pointer to this counter as the user argument. The terrain releases its
	// textures when it is destroyed, so the counter has to be declared before the terrain or in an
	// outer scope.
	Q_TerrainTextureSource Source() { return { &Acquire, &Release, this }; }
	int					   Outstanding() const {
						   // This is the net sum over the handles; a check on one particular
						   // texture reads held directly.
						   int n = 0;
						   for ( const auto &p : held ) {
							   n += p.second;
		   }
						   return n;
	}
};

// A sawtooth from 0 to 3 in steps of 0.5: vertex 10 gets 10 % 7 = 3, so 1.5. These values are
// exact in binary, which lets the tests compare loaded heights for equality.
std::vector<float> Ramp( uint32_t count ) {
	std::vector<float> h( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		h[i] = static_cast<float>( i % 7 ) * 0.5f;
	}
	return h;
}

// An 8 x 8-cell record of any version with its channels, sets and materials filled.
TerrainForm FullForm( int32_t version, bool implode ) {
	// 8 x 8 cells have 9 x 9 = 81 vertices.
	TerrainForm form = SmallTerrainForm( 8, 8, Ramp( 81 ) );
	form.version = version;
	form.implode = implode;
	form.shadeColor = 0xFF102030u;
	form.tileWidth = 8;
	form.tileHeight = 8;
	form.vertices[10].wordA = 1u | ( 5u << 16 );
	form.vertices[10].wordB = 0x10002u;
	// Records up to version 102 describe textures by index records and one fixed material, so this
	// branch returns before the channel, set and slot lists that newer versions use.
	if ( version <= 102 ) {
		form.ignoredBitCounts = { 0, 33 };
		for ( int r = 0; r < 4; r++ ) {
			// Each record carries its own index, 10 + r, so the loaded channels show which record
			// filled them. Records 0, 2 and 3 have 4-cell texels, 2 x 2 = 4 over the terrain;
			// record 1 has a block larger than the terrain and needs one texel.
			TerrainIndexRecordForm record;
			record.version = r == 0 ? 100 : 101;
			record.across = r == 1 ? 64 : 4;
			record.down = r == 1 ? 64 : 4;
			record.indices.assign( r == 1 ? 1 : 4, 10 + r );
			form.indexRecords.push_back( record );
		}
		form.fixedMaterial = TerrainMaterialHeader( 2.0f );
		return form;
	}
	for ( uint32_t c = 0; c < 3; c++ ) {
		TerrainTextureChannelForm channel;
		channel.version = 100 + c;
		// Channel 1 is the coarse one: its 64-cell block covers the whole terrain with a single
		// texel, and it must not decide the patch size. Channel 2 is filled with -1, meaning no
		// texture, so it should take no references.
		channel.across = channel.down = c == 1 ? 64 : 4;
		channel.coarse = c == 1 ? 1 : 0;
		channel.indices.assign( c == 1 ? 1 : 4, c == 2 ? -1 : static_cast<int32_t>( 20 + c ) );
		form.channels.push_back( channel );
	}
	TerrainCoordinateSetForm set;
	set.coordinates.assign( 25 * 2, 0.25f );
	set.hasOffsets = 1;
	set.offsetsU.assign( 4, 1.0f );
	set.offsetsV.assign( 4, 2.0f );
	form.sets.push_back( set );
	// The same object is changed and pushed again, so hasOffsets and the offset lists are still
	// filled here. The loaded set 1 is nevertheless expected to have no tile offsets, unlike set
	// 0.
	set.version = 100;
	set.tileWidth = set.tileHeight = 8;
	set.components = 1;
	// A tile of 8 cells has 9 x 9 = 81 vertices, and one component per vertex gives 81 floats.
	set.coordinates.assign( 81, 0.5f );
	form.sets.push_back( set );
	TerrainMaterialSlotForm slot;
	slot.stageChannels = { 0, 1 };
	slot.stageSets = { 0, 1 };
	slot.material = TerrainMaterialHeader( 2.0f );
	form.materials.push_back( slot );
	return form;
}

// The parameters are the record version and whether the vertex data is imploded.
class TerrainVersions : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P( TerrainVersions, EveryVersionLoadsWhatWasWritten ) {
	const int	   version = std::get<0>( GetParam() );
	const bool	   implode = std::get<1>( GetParam() );
	// Lives outside the inner block, so the balance can be read after the terrain's destructor has
	// run.
	TextureCounter textures;
	{
		Q_Terrain terrain;
		// Has to come before the load, since plain channels acquire their textures while they are
		// read.
		terrain.SetTextureSource( textures.Source() );
		const TerrainForm form = FullForm( version, implode );
		ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) );
		EXPECT_EQ( terrain.GetCellsAcross(), 8u );
		EXPECT_EQ( terrain.GetVerticesDown(), 9u );
		EXPECT_STREQ( terrain.GetName().GetNarrow(), "Fixture" );
		for ( uint32_t i = 0; i < 81; i++ ) {
			EXPECT_EQ( terrain.GetVertexHeight( i ), form.vertices[i].height );
		}
		EXPECT_EQ( terrain.GetVertices()[10].wordA, form.vertices[10].wordA );
		EXPECT_EQ( terrain.GetVertices()[10].wordB, 0x10002u );
		// The form sets a shade colour for every version, but it is expected back only from 102
		// on; older records leave the terrain at its quarter-grey default.
		EXPECT_EQ( terrain.GetShadeColor().value, version >= 102 ? 0xFF102030u : Q_Color( 0.25f, 0.25f, 0.25f, 1.0f ).value );
		EXPECT_EQ( terrain.GetChannelCount(), 3u );
		EXPECT_EQ( terrain.GetChannelBlockWidth( 1 ), 64u );
		EXPECT_EQ( terrain.GetPatchWidth(), 4u ); // the non-coarse channels' granularity
		EXPECT_EQ( terrain.GetMaterialCount(), 1u );
		EXPECT_EQ( terrain.GetMaterialSlot( 0 ).stageCount, 2u );
		EXPECT_EQ( terrain.GetMaterialSlot( 0 ).stageCoordinateSet[1], 1 );
		EXPECT_EQ( terrain.GetExtensionChannel().GetValue( 0 ), 7 );
		if ( version <= 102 ) {
			// Records 0, 1 and 3 fill channels 0, 1 and 2; record 2 is dropped.
			EXPECT_EQ( terrain.GetTextureChannel( 0 ).GetIndex( 3 ), 10 );
			EXPECT_EQ( terrain.GetTextureChannel( 1 ).GetIndex( 0 ), 11 );
			EXPECT_EQ( terrain.GetTextureChannel( 2 ).GetIndex( 0 ), 13 );
			// Channel 0 takes 4 references, channel 1 takes 1 and channel 2 takes 4. Keeping the
			// dropped record as well would give 13.
			EXPECT_EQ( textures.taken, 9 );
			EXPECT_EQ( terrain.GetCoordinateSetCount(), 2u );
			EXPECT_EQ( terrain.GetCoordinateV( 0, 0, 0 ), 1.0f ); // default ramp
			EXPECT_EQ( terrain.GetCoordinateU( 4, 0, 0 ), 1.0f );
		} else {
			EXPECT_EQ( terrain.GetTextureChannel( 2 ).GetIndex( 0 ), -1 );
			EXPECT_EQ( textures.taken, 5 ); // one per texel that names a texture
			// Cell 8 lies one past the last cell, and 8 / 4 = 2 is past the two texel columns, yet
			// the lookup must still answer a texel. Index 20 has the handle 21.
			EXPECT_EQ( terrain.GetChannelTextureAt( 0, 8, 8 ), reinterpret_cast<Q_TerrainTexture>( intptr_t( 21 ) ) );
			EXPECT_EQ( terrain.GetCoordinateU( 1, 1, 0 ), 0.25f );
			EXPECT_TRUE( terrain.GetCoordinateSet( 0 ).HasTileOffsets() );
			EXPECT_EQ( terrain.GetCoordinateSet( 0 ).GetTileOffsetV( 3 ), 2.0f );
			EXPECT_FALSE( terrain.GetCoordinateSet( 1 ).HasTileOffsets() );
		}
		EXPECT_GT( terrain.GetHeightAt( 5.0f, 5.0f ), -1.0f );
	}
	EXPECT_EQ( textures.Outstanding(), 0 ); // Free gave every reference back
}

// Five versions, each stored and imploded, make ten runs.
INSTANTIATE_TEST_SUITE_P( StoredAndImploded, TerrainVersions,
						  ::testing::Combine( ::testing::Values( 100, 101, 102, 103, 104 ), ::testing::Bool() ) );

TEST( TerrainReader, ReadingAgainStartsFromNothing ) {
	Q_Terrain terrain;
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( FullForm( 104, false ) ) ) );
	// The second record is smaller and has one channel, so anything kept from the first would show
	// in the counts. At ( 1.5, 1.5 ) the upper triangle gives 2 * 1.5 + 3 * 1.5 - 2 = 5.5.
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( PatchedTerrainForm( 1, 1, { 0, 2, 4, 8 } ) ) ) );
	EXPECT_EQ( terrain.GetChannelCount(), 1u );
	EXPECT_EQ( terrain.GetCellsAcross(), 1u );
	EXPECT_NEAR( terrain.GetHeightAt( 1.5f, 1.5f ), 5.5f, 1e-4f );
}

// With no material source the material chunks are read whole: a record nested in a larger file
// leaves the file at the byte after it.
TEST( TerrainReader, NestedRecordEndsAfterItsMaterials ) {
	// The two versions cover both material layouts: the fixed material after the index records,
	// and the list of material slots.
	for ( int version : { 102, 104 } ) {
		SCOPED_TRACE( version );
		std::vector<uint8_t> bytes = TerrainBytes( FullForm( version, false ) );
		// Read as a little-endian word these bytes are 0x12345678; stopping a byte too early or
		// too late would give another value or a failed read.
		const uint8_t		 after[4] = { 0x78, 0x56, 0x34, 0x12 };
		bytes.insert( bytes.end(), after, after + 4 );
		Q_File file;
		ASSERT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
		Q_Terrain terrain;
		ASSERT_TRUE( terrain.ReadFromFile( file ) );
		Q_ByteReader rest( file );
		uint32_t	 word = 0;
		EXPECT_TRUE( rest.ReadU32( word ) );
		EXPECT_EQ( word, 0x12345678u );
	}
}

TEST( TerrainReader, IndexedChannelsUseTheManagersSlots ) {
	TerrainForm form = SmallTerrainForm( 8, 8, {} );
	form.indexed = 1;
	// Slots are bytes that index this table of 256 archive indices, where -1 means no texture.
	// Only slot 3 names one here, so slot 255 answers null.
	form.indexManager.assign( 256, -1 );
	form.indexManager[3] = 2576;
	TerrainIndexedChannelForm channel;
	channel.slots = { 3, 255, 3, 3 };
	form.indexedChannels.push_back( channel );
	TextureCounter textures;
	Q_Terrain	   terrain;
	terrain.SetTextureSource( textures.Source() );
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) );
	ASSERT_TRUE( terrain.HasIndexedChannels() );
	EXPECT_EQ( textures.taken, 0 ); // fetched on first use
	EXPECT_EQ( terrain.GetChannelTextureAt( 0, 0, 0 ), reinterpret_cast<Q_TerrainTexture>( intptr_t( 2577 ) ) );
	EXPECT_EQ( terrain.GetChannelTextureAt( 0, 5, 0 ), nullptr );
	// Still one: the lookup through the empty slot fetched nothing.
	EXPECT_EQ( textures.taken, 1 );
	// Setting takes an archive index and looks for it in the manager; one that is absent falls
	// back to slot 255. Filling, below, takes a texture handle instead.
	terrain.SetChannelTexture( 0, 0, 0, 999 ); // not in the manager
	EXPECT_EQ( terrain.GetIndexedChannel( 0 ).GetSlot( 0 ), 255 );
	terrain.FillChannel( 0, reinterpret_cast<Q_TerrainTexture>( intptr_t( 4 ) ) ); // never fetched: slot 0
	EXPECT_EQ( terrain.GetIndexedChannel( 0 ).GetSlot( 3 ), 0 );
}

TEST( TerrainChannels, PlainSetsAndFillsCountReferences ) {
	TerrainForm				  form = SmallTerrainForm( 8, 8, {} );
	TerrainTextureChannelForm channel;
	// Three texels name a texture and one is empty, so loading takes three references: two on
	// handle 2 and one on handle 3.
	channel.indices = { 1, 1, -1, 2 };
	form.channels.push_back( channel );
	TextureCounter textures;
	Q_Terrain	   terrain;
	terrain.SetTextureSource( textures.Source() );
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) );
	EXPECT_EQ( textures.Outstanding(), 3 );
	const uint32_t refreshes = terrain.GetPatchRefreshCount();
	terrain.SetChannelTexture( 0, 0, 0, 1 ); // unchanged: nothing happens
	EXPECT_EQ( terrain.GetPatchRefreshCount(), refreshes );
	// Cell ( 5, 5 ) lies in texel ( 1, 1 ), the last one, which held index 2. Its handle 3 must be
	// released and handle 10 acquired, with one patch refresh.
	terrain.SetChannelTexture( 0, 5, 5, 9 );
	EXPECT_EQ( textures.held[3], 0 );
	EXPECT_EQ( textures.held[10], 1 );
	EXPECT_EQ( terrain.GetPatchRefreshCount(), refreshes + 1 );
	terrain.FillChannel( 0, reinterpret_cast<Q_TerrainTexture>( intptr_t( 77 ) ) );
	EXPECT_EQ( textures.Outstanding(), 0 ); // fills take no references
	terrain.SetChannelTexture( 0, 0, 0, 4 );
	EXPECT_EQ( textures.Outstanding(), 1 ); // the filled texels released nothing
	// Three texels still show the filled handle 77. Releasing those too would leave the balance at
	// -3, so the channel has to know which texels own a reference.
	terrain.Free();
	EXPECT_EQ( textures.Outstanding(), 0 );
}

TEST( TerrainChannels, CompositionSamplesAndPacksCorners ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 2.0f, 8.0f, 8.0f ) ); // 5 x 5 vertices
	Q_TerrainCompositionChannel channel;
	// 4 cells at 2 cells per texel give 2 texels, plus one for the closing edge: 3 x 3 values, 200
	// to 208, row by row.
	ASSERT_TRUE( channel.Init( 2.0f, 8.0f, 8.0f, 2, 2 ) );
	EXPECT_EQ( channel.GetColumns(), 3u );
	for ( uint32_t i = 0; i < 9; i++ ) {
		channel.GetData()[i] = static_cast<uint8_t>( 200 + i );
	}
	EXPECT_EQ( channel.GetValueAtPosition( -4.0f, 0.0f ), 202 ); // negative: last column
	EXPECT_EQ( channel.GetValueAtPosition( 100.0f, 100.0f ), 208 );
	EXPECT_EQ( channel.GetValueAtVertex( 4, 1 ), 202 );
	// r << 24 | s << 16 | p << 8 | q, unsigned bytes; the last vertex takes the last 2 x 2 texels.
	EXPECT_EQ( channel.GetCornerValues( 0, 0 ), ( 203u << 24 ) | ( 204u << 16 ) | ( 200u << 8 ) | 201u );
	// Vertex ( 4, 4 ) falls on texel ( 2, 2 ), which has no right or lower neighbour, so the block
	// starts at ( 1, 1 ) instead: 204, 205 above 207, 208.
	EXPECT_EQ( channel.GetCornerValues( 4, 4 ), ( 207u << 24 ) | ( 208u << 16 ) | ( 204u << 8 ) | 205u );
	Q_TerrainCompositionChannel one;
	ASSERT_TRUE( one.Init( 2.0f, 0.0f, 0.0f, 1, 1 ) ); // a single texel
	EXPECT_EQ( one.GetCornerValues( 0, 0 ), 0u );
}

// Holds copies of the strings, so the record does not depend on how long the reported pointers
// stay valid. A line of 0 means that no fatal error was raised.
struct FatalRecord {
	std::u16string message, function, file;
	int			   line = 0;
};
// Global because the fatal handler is a plain function with no user argument to carry a target.
FatalRecord s_fatal;

void RecordFatal( const char16_t *message, const char16_t *function, const char16_t *file, int line ) {
	s_fatal = { message, function, file, line };
}

TEST( TerrainReader, UnlistedVersionsRaiseTheirFatalMessages ) {
	struct Case {
		const char *what;
		// A plain function pointer, so the case lambdas must capture nothing.
		void ( *edit )( TerrainForm & );
		const char16_t *message;
		const char16_t *function;
		const char16_t *file;
		// Text and line are compared literally with what the reader reports, so changing a report
		// there means changing the row here.
		int				line;
	};
	// clang-format off
	const Case cases[] = {
		{ "terrain", []( TerrainForm &f ) { f.version = 105; }, u"Invalid version in Q_Terrain::Load()", u"Q_Terrain::ReadFromFile", u"Q_Terrain_IO", 327 },
		{ "composition", []( TerrainForm &f ) { f.composition.version = 102; }, u"Invalid file version in Q_Terrain::Load()", u"Q_TerrainCompositionChannel::ReadFromFile", u"Q_TerrainCompositionChannel", 389 },
		{ "extension", []( TerrainForm &f ) { f.extension.version = 101; }, u"Invalid file version in Terrain Load", u"Q_TerrainExtensionChannel::ReadFromFile", u"Q_TerrainExtensionChannel", 475 },
		{ "set", []( TerrainForm &f ) { f.sets.push_back( {} ); f.sets[0].version = 99; }, u"Invalid version in Q_TerrainTextureCoordinateSet::ReadFromFile", u"Q_TerrainTextureCoordinateSet::ReadFromFile", u"Q_TerrainTextureCoordinateSet", 921 },
		{ "channel", []( TerrainForm &f ) { f.channels.push_back( {} ); f.channels[0].version = 103; }, u"Invalid file version in Q_Terrain::Load()", u"Q_TerrainTextureChannel::ReadFromFile", u"Q_TerrainTextureChannel", 816 },
	};
	// clang-format on
	Q_Terrain::SetFatalHandler( &RecordFatal );
	for ( const Case &c : cases ) {
		TerrainForm form = SmallTerrainForm( 8, 8, {} );
		c.edit( form );
		// Cleared for each case, or a load that raised nothing would be judged by the previous
		// case's report.
		s_fatal = {};
		Q_Terrain terrain;
		EXPECT_FALSE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) ) << c.what;
		EXPECT_EQ( s_fatal.message, c.message ) << c.what;
		EXPECT_EQ( s_fatal.function, c.function ) << c.what;
		EXPECT_EQ( s_fatal.file, c.file ) << c.what;
		EXPECT_EQ( s_fatal.line, c.line ) << c.what;
	}
	// The handler is process-wide, so it is put back before other tests run.
	Q_Terrain::SetFatalHandler( nullptr );
}

// Each case spoils one valid record, and the load must return false without a fatal report. For
// example, "unpacked size" claims 81 * 20 - 20 bytes, one 20-byte vertex short, and "vertex count
// overflows" asks for 3.0e6 / 1.0e-3 = 3e9 cells a side.
TEST( TerrainReader, BadInputIsRefused ) {
	struct Case {
		const char *what;
		void ( *edit )( TerrainForm & );
	};
	// clang-format off
	const Case cases[] = {
		{ "zero cell size", []( TerrainForm &f ) { f.cellSize = 0.0f; } },
		{ "negative cell size", []( TerrainForm &f ) { f.cellSize = -2.0f; } },
		{ "negative width", []( TerrainForm &f ) { f.worldWidth = -16.0f; } },
		{ "infinite height", []( TerrainForm &f ) { f.worldHeight = std::numeric_limits<float>::infinity(); } },
		{ "vertex count overflows", []( TerrainForm &f ) { f.cellSize = 1.0e-3f; f.worldWidth = 3.0e6f; f.worldHeight = 3.0e6f; } },
		{ "unpacked size", []( TerrainForm &f ) { f.unpackedSizeOverride = 81 * 20 - 20; } },
		{ "packed past the end", []( TerrainForm &f ) { f.packedSizeOverride = 1u << 30; f.unpackedSizeOverride = 1u << 30; } },
		{ "crc", []( TerrainForm &f ) { f.corruptCrc = true; } },
		{ "composition granularity", []( TerrainForm &f ) { f.composition.across = 0; } },
		{ "composition short", []( TerrainForm &f ) { f.composition.down = 1; f.composition.data.resize( 10 ); f.extension.values.clear(); f.tileWidth = 0; } },
		{ "extension granularity", []( TerrainForm &f ) { f.extension.down = 0; } },
		{ "tile width 0", []( TerrainForm &f ) { f.tileWidth = 0; } },
		{ "tile height 0", []( TerrainForm &f ) { f.tileHeight = 0; } },
		{ "sub-quadtree of one patch", []( TerrainForm &f ) { f.tileWidth = f.tileHeight = 1; } },
		{ "sub-quadtree not square", []( TerrainForm &f ) { f.tileHeight = 4; } },
		{ "sub-quadtree not patches x 2^k", []( TerrainForm &f ) { f.tileWidth = f.tileHeight = 6; } },
		{ "sub-quadtree past 16-bit indices", []( TerrainForm &f ) { f.tileWidth = f.tileHeight = 256; } },
		{ "only coarse channels", []( TerrainForm &f ) { f.channels.push_back( UnitPatchChannel( 8, 8 ) ); f.channels[0].coarse = 1; } },
		{ "channel count", []( TerrainForm &f ) { f.channelCountOverride = 0x40000000u; } },
		{ "channel granularity", []( TerrainForm &f ) { f.channels.push_back( {} ); f.channels[0].across = 0; } },
		{ "channel texels short", []( TerrainForm &f ) { f.channels.push_back( {} ); f.channels[0].across = 1; f.channels[0].down = 1; } },
		{ "set count", []( TerrainForm &f ) { f.setCountOverride = 17; } },
		{ "set tile height 0", []( TerrainForm &f ) { f.sets.push_back( {} ); f.sets[0].tileHeight = 0; } },
		{ "set components 0", []( TerrainForm &f ) { f.sets.push_back( {} ); f.sets[0].components = 0; } },
		{ "set components 5", []( TerrainForm &f ) { f.sets.push_back( {} ); f.sets[0].components = 5; } },
		{ "material count 11", []( TerrainForm &f ) { f.materialCountOverride = 11; } },
		{ "stage count 17", []( TerrainForm &f ) { f.materials.push_back( {} ); f.materials[0].stageChannels.assign( 17, 0 ); } },
		{ "stage channel", []( TerrainForm &f ) { f.materials.push_back( {} ); f.materials[0].stageChannels = { 0 }; f.materials[0].material = TerrainMaterialHeader( 2.0f ); } },
		{ "material chunk", []( TerrainForm &f ) { f.materials.push_back( {} ); f.materials[0].material = { 'T', 'S', 'M', 'R', 'X' }; } },
		{ "index record block", []( TerrainForm &f ) { f.version = 101; f.indexRecords.resize( 1 ); f.indexRecords[0].components = 0x40000000u; f.indexRecords[0].blockFloats = 0; f.indexRecords[0].indices.assign( 4, 1 ); } },
		{ "index record count", []( TerrainForm &f ) { f.version = 100; f.indexRecords.resize( 1 ); f.indexRecords[0].across = 8; f.indexRecords[0].indices.assign( 2, 1 ); f.fixedMaterial = TerrainMaterialHeader( 2.0f ); } },
		{ "ignored records", []( TerrainForm &f ) { f.version = 102; f.ignoredBitCounts = { 0xFFFFFFFFu }; f.ignoredWordsOverride = 2; } },
	};
	// clang-format on
	// The unedited base loads, so every refusal below is the case's own.
	const auto base = []() {
		TerrainForm form = SmallTerrainForm( 8, 8, Ramp( 81 ) );
		form.tileWidth = form.tileHeight = 8;
		return form;
	};
	// Adds a plain channel only where the case brought none, so that a missing patch size is not
	// the reason for the refusal. The "only coarse channels" case keeps its lone coarse channel.
	const auto withPatches = []( TerrainForm &form ) {
		if ( form.channels.empty() ) {
			form.channels.push_back( UnitPatchChannel( 8, 8 ) );
		}
	};
	{
		TerrainForm form = base();
		withPatches( form );
		Q_Terrain terrain;
		ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) );
	}
	Q_Terrain::SetFatalHandler( &RecordFatal );
	for ( const Case &c : cases ) {
		TerrainForm form = base();
		c.edit( form );
		// Must follow the edit: the edits push their channel and then change channels[0], which
		// would be the valid channel if this ran first.
		withPatches( form );
		Q_Terrain terrain;
		s_fatal = {};
		EXPECT_FALSE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) ) << c.what;
		EXPECT_EQ( s_fatal.line, 0 ) << c.what; // refused, not fatal
	}
	Q_Terrain::SetFatalHandler( nullptr );
	// Every cut of a valid record fails cleanly.
	const std::vector<uint8_t> bytes = TerrainBytes( FullForm( 104, true ) );
	// Tries the lengths 0, 11, 22 and so on, each shorter than the full record and each on a fresh
	// terrain.
	for ( size_t cut = 0; cut < bytes.size(); cut += 11 ) {
		Q_Terrain terrain;
		EXPECT_FALSE( LoadTerrainBytes( terrain, std::vector<uint8_t>( bytes.begin(), bytes.begin() + cut ) ) ) << cut;
	}
}

TEST( TerrainMaterials, SettersRefuseOutOfRangeSlots ) {
	Q_Terrain terrain;
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( FullForm( 104, false ) ) ) );
	// The setter accepts at most 15 stages; a refused call leaves the old count of 2 in place.
	terrain.SetMaterialStageCount( 0, 16 ); // refused
	EXPECT_EQ( terrain.GetMaterialSlot( 0 ).stageCount, 2u );
	terrain.SetMaterialStageCount( 0, 15 );
	EXPECT_EQ( terrain.GetMaterialSlot( 0 ).stageCount, 15u );
	// Valid channels are 0 to 2, so 3 is refused and the stage keeps -1, its unset value. Stage 3
	// itself lies within the count of 15 set above.
	terrain.SetMaterialStageChannel( 0, 3, 3 ); // channel count is 3
	EXPECT_EQ( terrain.GetMaterialSlot( 0 ).stageChannel[3], -1 );
	terrain.SetMaterialStageChannel( 0, 3, 2 );
	EXPECT_EQ( terrain.GetMaterialSlot( 0 ).stageChannel[3], 2 );
	// The record has one material, so slot 1 can be read but not changed.
	terrain.SetMaterialStageCoordinateSet( 1, 0, 0 ); // slot past the count
	EXPECT_EQ( terrain.GetMaterialSlot( 1 ).stageCoordinateSet[0], -1 );
	EXPECT_EQ( terrain.GetMaterial( 5 ), nullptr );
}

} // namespace
