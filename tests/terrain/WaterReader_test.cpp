/*
 * Builds water records in memory, loads them through Q_Water::ReadFromFile and checks what the
 * surface then holds. SampleForm makes the good record, WaterBytes turns it into bytes, and
 * ReadWater appends a sentinel to them, loads the result and can report where the read stopped.
 * The refusal tests start from the same sample and damage it. CountingSource stands behind the
 * texture channels, so references taken and given back can be compared. The last test leaves files
 * mostly aside and checks how a Q_WaterList hands out its pooled surfaces.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "terrain/Q_Water.h"
#include "terrain/Q_WaterList.h"
#include "tools/MaterialWriter.h"
#include "tools/WaterWriter.h"

namespace {

std::vector<uint8_t> MaterialBytes() {
	ByteSink material;
	// A default record is enough here: the tests need a material that parses, since the reader
	// refuses a record whose material is missing or malformed.
	WriteMaterial( material, 2.0f, MaterialRecord() );
	return material.bytes;
}

// 8 x 6 cells of 2.0 at level 1 with a varied vertex block, two channels (keyed, shared), one
// wave, one emitter, 4-cell blocks of 2-cell patches.
WaterForm SampleForm( int32_t version, bool implode ) {
	WaterForm form;
	form.version = version;
	form.cellsAcross = 8;
	form.cellsDown = 6;
	form.implode = implode;
	// 8 x 6 cells need 9 x 7 = 63 vertices, one more than the cells in each direction.
	for ( uint32_t i = 0; i < 9 * 7; i++ ) {
		WaterVertexForm v;
		v.height = 0.25f * static_cast<float>( i % 5 );
		v.diffuse = 0xFF000000u | i;
		// Column 0 gets flag 1, other multiples of 7 get flag 2 and the rest 0, so all three
		// values occur. Vertex 0 has 1, vertex 14 has 2, vertex 23 has 0.
		v.flags = i % 9 == 0 ? 1u : ( i % 7 == 0 ? 2u : 0u );
		v.spare = 1000 + i;
		form.vertices.push_back( v );
	}
	WaterChannelForm keyed;
	// One index per texel of a 2 x 2 grid: 8 and 6 cells in tiles of 4, rounded up. The -1 names
	// no texture, which is why three references are expected and not four.
	keyed.indices = { 3, -1, 5, 7 };
	// 50 values are 5 x 5 tile vertices with two coordinates each.
	keyed.coordinates.assign( 50, 0.5f );
	WaterChannelForm shared;
	shared.version = 100;
	shared.coordinateCount = 3;
	shared.shared = 1;
	shared.tileCellsAcross = shared.tileCellsDown = 2;
	form.channels = { keyed, shared };
	form.waves.push_back( WaterWaveForm() );
	form.waves[0].version = version;
	form.emitters.push_back( WaterEmitterForm() );
	form.emitters[0].identifier = 42;
	form.ripples.damping = 0.9f; // stored unclamped
	form.ripples.randomDrops = 1;
	form.ripples.dropInterval = 250;
	form.calmness = 0.25f;
	form.blockCellsAcross = form.blockCellsDown = 4;
	form.patchCellsAcross = form.patchCellsDown = 2;
	// These three values differ from what the reader works out for this grid, so the round trip
	// shows that the stored ones are not used.
	form.storedFormat = 0x12345;
	form.storedVertexCapacity = 7;
	form.storedIndexCapacity = -3;
	form.material = MaterialBytes();
	return form;
}

// Counts the references the channels take and give back.
struct CountingSource {
	int taken = 0;
	int released = 0;

	static Q_TerrainTexture Acquire( int32_t index, void *user ) {
		// user is the CountingSource handed over by Source().
		static_cast<CountingSource *>( user )->taken++;
		// The handle is only compared, never dereferenced. The 0x1000 base keeps index 0 from
		// looking like a null texture, and adding the index keeps handles of different textures
		// apart.
		return reinterpret_cast<Q_TerrainTexture>( static_cast<uintptr_t>( 0x1000 + index ) );
	}
	static void			   Release( Q_TerrainTexture, void *user ) { static_cast<CountingSource *>( user )->released++; }
	// The source carries a pointer to this object, so the object must stay in place for as long as
	// a surface may still give textures back.
	Q_TerrainTextureSource Source() { return { &Acquire, &Release, this }; }
};

// Reads the bytes followed by a sentinel word; the sentinel must be the next thing in the file.
bool ReadWater( Q_Water &water, std::vector<uint8_t> bytes, bool *sentinelNext = nullptr ) {
	const uint32_t sentinel = 0xC0FFEE11u;
	const size_t   at = bytes.size();
	// bytes is a by-value copy, so the caller's record does not grow and can be read again.
	bytes.resize( at + 4 );
	std::memcpy( bytes.data() + at, &sentinel, 4 );
	Q_File file;
	if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	const bool ok = water.ReadFromFile( file );
	if ( sentinelNext != nullptr ) {
		uint32_t word = 0;
		*sentinelNext = file.Read( &word, 1, 4 ) && word == sentinel;
	}
	return ok;
}

TEST( WaterReader, RecordsRoundTripStoredAndImploded ) {
	for ( int32_t version : { 100, 101 } ) {
		for ( bool implode : { false, true } ) {
			SCOPED_TRACE( std::to_string( version ) + ( implode ? " imploded" : " stored" ) );
			const WaterForm form = SampleForm( version, implode );
			Q_Water			water;
			CountingSource	source;
			water.SetTextureSource( source.Source() );
			bool next = false;
			ASSERT_TRUE( ReadWater( water, WaterBytes( form ), &next ) );
			EXPECT_TRUE( next ) << "the file is left right after the material";
			EXPECT_EQ( water.GetCellsAcross(), 8u );
			EXPECT_EQ( water.GetVerticesDown(), 7u );
			EXPECT_FLOAT_EQ( water.GetLevel(), 1.0f );
			EXPECT_NEAR( water.GetPlane().normal.z, 1.0f, 1e-4f );
			// The plane equation is normal * point + distance = 0, so a level of 1 gives a
			// distance of -1.
			EXPECT_NEAR( water.GetPlane().distance, -1.0f, 1e-4f );
			// Vertices 0, 14 and 23 cover the flags 1, 2 and 0; 62 is the last of the 63, which a
			// block read short would miss.
			for ( uint32_t i : { 0u, 14u, 23u, 62u } ) {
				const Q_WaterVertex &v = water.GetVertices()[i];
				EXPECT_FLOAT_EQ( v.height, form.vertices[i].height );
				EXPECT_EQ( v.diffuse.value, form.vertices[i].diffuse );
				EXPECT_EQ( v.flags, form.vertices[i].flags );
				EXPECT_EQ( v.spare, form.vertices[i].spare );
			}
			ASSERT_EQ( water.GetChannelCount(), 2u );
			EXPECT_EQ( water.GetKeyedChannelCount(), 1u );
			EXPECT_EQ( water.GetChannel( 0 ).GetColumns(), 2u );
			EXPECT_EQ( water.GetChannel( 0 ).GetRows(), 2u );
			EXPECT_EQ( water.GetChannel( 1 ).GetCoordinateCount(), 3u );
			EXPECT_TRUE( water.GetChannel( 1 ).IsShared() );
			EXPECT_EQ( source.taken, 3 ) << "texels 3, 5 and 7 of the 2 x 2 grid hold references";
			ASSERT_EQ( water.GetWaveCount(), 1u );
			// The form's speed of 1.5 only comes back from a version 101 wave; a version 100 wave
			// reads as 1.0.
			EXPECT_FLOAT_EQ( water.GetWave( 0 ).speed, version == 101 ? 1.5f : 1.0f );
			EXPECT_FLOAT_EQ( water.GetWave( 0 ).phase, 0.0f );
			EXPECT_FLOAT_EQ( water.GetCalmness(), 0.25f );
			const Q_WaterRipples &ripples = water.GetRipples();
			EXPECT_TRUE( ripples.IsEnabled() );
			EXPECT_TRUE( ripples.HasPlanes() );
			// Version 100 stores no ripple settings, so 0.05, 0 and 500 are what the surface falls
			// back to, whatever the form held.
			EXPECT_FLOAT_EQ( ripples.damping, version == 101 ? 0.9f : 0.05f );
			EXPECT_EQ( ripples.randomDrops, version == 101 ? 1 : 0 );
			EXPECT_EQ( ripples.dropInterval, version == 101 ? 250u : 500u );
			ASSERT_EQ( water.GetEmitterCount(), 1u );
			EXPECT_EQ( water.GetEmitter( 0 ).identifier, 42 );
			EXPECT_FLOAT_EQ( water.GetEmitter( 0 ).unstored, 0.0f );
			// Patches of 2 x 2 cells have 3 x 3 vertices.
			EXPECT_EQ( water.GetVerticesPerPatch(), 9u );
			// Stored format and capacities are recomputed: one 2-coordinate set, the 3-coordinate channel none.
			EXPECT_EQ( water.GetVertexFormat(), 0x1D2u );
			// The capacity holds whole patches only: 1200 / 9 = 133 patches, so 1197 vertices.
			EXPECT_EQ( water.GetVertexCapacity(), 9u * ( 1200u / 9u ) );
			// 8 x 6 cells in 4-cell blocks: two across and, with 6 / 4 rounded up, two down.
			EXPECT_EQ( water.GetQuadTree().GetBlockCount(), 4u );
			EXPECT_EQ( water.GetBatchCapacity(), 100u );
			// source is declared after water and is destroyed before it, so the references have to
			// go back here, while the counter still exists.
			water.Reset();
			EXPECT_EQ( source.released, 3 );
		}
	}
}

// A version 100 record followed by version 101's ripple settings is misread: version 100 has none.
TEST( WaterReader, Version100HasNoRippleRecord ) {
	std::vector<uint8_t> bytes = WaterBytes( SampleForm( 101, false ) );
	const int32_t		 version = 100;
	// The version is the first word of the record, so overwriting four bytes relabels it and
	// leaves the ripple settings in place.
	std::memcpy( bytes.data(), &version, 4 );
	Q_Water water;
	// The read may fail or succeed on the shifted data; both are accepted, as long as no ripple
	// value was taken from the record.
	if ( ReadWater( water, bytes ) ) {
		EXPECT_FLOAT_EQ( water.GetRipples().damping, 0.05f );
	}
	EXPECT_NE( water.GetEmitterCount(), 1u ) << "the ripple record cannot read as the emitters";
}

TEST( WaterReader, NoChannelsGiveTheBareFormatAndEmptyBatches ) {
	WaterForm form = SampleForm( 101, false );
	form.channels.clear();
	Q_Water water;
	ASSERT_TRUE( ReadWater( water, WaterBytes( form ) ) );
	// This is the sample's 0x1D2 without the 0x100 that its one coordinate set adds.
	EXPECT_EQ( water.GetVertexFormat(), 0xD2u );
	EXPECT_EQ( water.GetKeyedChannelCount(), 0u );
	// With no keyed channel a batch has no textures to remember, so it gets no array.
	EXPECT_EQ( water.GetBatch( 0 ).textures, nullptr );
}

TEST( WaterReader, BadRecordsAreRefused ) {
	struct Case {
		const char						  *name;
		std::function<void( WaterForm & )> spoil;
	};
	// The sample has 9 x 7 vertices, one keyed channel and 3 x 3 vertices per patch, and the
	// overrides contradict those numbers. The unpacked size is one 20-byte vertex short: 1240
	// instead of 1260.
	const Case cases[] = {
		{ "version 99", []( WaterForm &f ) { f.version = 99; } },
		{ "version 102", []( WaterForm &f ) { f.version = 102; } },
		{ "vertices across", []( WaterForm &f ) { f.verticesAcrossOverride = 8; } },
		{ "vertices down", []( WaterForm &f ) { f.verticesDownOverride = 8; } },
		{ "cell size 0", []( WaterForm &f ) { f.cellSize = 0.0f; } },
		{ "cell size negative", []( WaterForm &f ) { f.cellSize = -2.0f; } },
		{ "no cells", []( WaterForm &f ) { f.cellsAcross = 0; } },
		{ "unpacked short of the grid", []( WaterForm &f ) { f.unpackedSizeOverride = 9 * 7 * 20 - 20; } },
		{ "packed size beyond the data", []( WaterForm &f ) { f.packedSizeOverride = 0x7FFFFFF0u; } },
		{ "crc", []( WaterForm &f ) { f.corruptCrc = true; } },
		{ "crc imploded",
		  []( WaterForm &f ) {
			  // The sample is built as stored here, so this case also switches to the imploded
			  // form to reach the check on unpacked data.
			  f.implode = true;
			  f.corruptCrc = true;
		  } },
		{ "channel count beyond the data", []( WaterForm &f ) { f.channelCountOverride = 0x10000000u; } },
		{ "keyed count disagrees", []( WaterForm &f ) { f.keyedCountOverride = 2; } },
		{ "channel version", []( WaterForm &f ) { f.channels[0].version = 103; } },
		{ "coordinate count 0", []( WaterForm &f ) { f.channels[0].coordinateCount = 0; } },
		{ "coordinate count 5", []( WaterForm &f ) { f.channels[0].coordinateCount = 5; } },
		{ "tile cells 0", []( WaterForm &f ) { f.channels[0].tileCellsAcross = 0; } },
		{ "wave count beyond the data", []( WaterForm &f ) { f.waveCountOverride = 1000000; } },
		{ "wave version", []( WaterForm &f ) { f.waves[0].version = 102; } },
		{ "ripple version", []( WaterForm &f ) { f.ripples.version = 99; } },
		{ "emitter version", []( WaterForm &f ) { f.emitters[0].version = 101; } },
		{ "block cells 0", []( WaterForm &f ) { f.blockCellsDown = 0; } },
		{ "patch cells 0", []( WaterForm &f ) { f.patchCellsAcross = 0; } },
		{ "a block of 263 000 patches", []( WaterForm &f ) { f.blockCellsAcross = f.blockCellsDown = 2048; } },
		{ "patch vertices", []( WaterForm &f ) { f.patchVerticesAcrossOverride = 4; } },
		{ "vertices per patch", []( WaterForm &f ) { f.verticesPerPatchOverride = 10; } },
		{ "bad material", []( WaterForm &f ) { f.material.assign( 12, 0 ); } },
		{ "no material", []( WaterForm &f ) { f.material.clear(); } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// A fresh sample for each case, so a refusal comes from that case's change and not from an
		// earlier one.
		WaterForm form = SampleForm( 101, false );
		c.spoil( form );
		Q_Water water;
		EXPECT_FALSE( ReadWater( water, WaterBytes( form ) ) );
	}
	// Every cut of a good record fails cleanly.
	const std::vector<uint8_t> good = WaterBytes( SampleForm( 101, true ) );
	// The first cut is 0 bytes: opening an empty file must still succeed and the read must be what
	// fails. The loop ends before the full size, where the record would be good.
	for ( size_t cut = 0; cut < good.size(); cut += 7 ) {
		Q_Water water;
		Q_File	file;
		ASSERT_TRUE( file.OpenMemory( good.data(), static_cast<unsigned int>( cut ), false ) );
		EXPECT_FALSE( water.ReadFromFile( file ) ) << cut;
	}
}

// A record read twice into one surface holds only the second's references.
TEST( WaterReader, ReReadingResetsFirst ) {
	CountingSource source;
	Q_Water		   water;
	water.SetTextureSource( source.Source() );
	const std::vector<uint8_t> bytes = WaterBytes( SampleForm( 101, false ) );
	ASSERT_TRUE( ReadWater( water, bytes ) );
	ASSERT_TRUE( ReadWater( water, bytes ) );
	// Two reads take six references, and the second read gives the first three back. Without the
	// reset the difference would be 6.
	EXPECT_EQ( source.taken - source.released, 3 );
}

TEST( WaterList, PoolOfHundredTakeReleaseAndClear ) {
	Q_WaterList &list = *new Q_WaterList; // large: off the stack
	ASSERT_TRUE( list.Init( nullptr, nullptr ) );
	std::vector<Q_WaterList::Node *> nodes;
	for ( int i = 0; i < 100; i++ ) {
		Q_WaterList::Node *n = list.Take();
		ASSERT_NE( n, nullptr ) << i;
		nodes.push_back( n );
	}
	EXPECT_EQ( list.Take(), nullptr ) << "a 101st surface";
	// The surface's address is kept before its node goes back, to recognise it when it is handed
	// out again.
	Q_Water *released = nodes[37]->data;
	ASSERT_TRUE( ReadWater( *released, WaterBytes( SampleForm( 101, false ) ) ) );
	list.Release( nodes[37] );
	EXPECT_EQ( released->GetVertices(), nullptr ) << "a released surface is reset";
	// A null node is accepted and must not disturb the free list, as the next Take shows.
	list.Release( nullptr );
	Q_WaterList::Node *again = list.Take();
	ASSERT_NE( again, nullptr );
	// The other 99 nodes are still taken, so the surface just released is the only one Take can
	// return.
	EXPECT_EQ( again->data, released );
	list.SetRipplesEnabled( false );
	EXPECT_FALSE( list.AreRipplesEnabled() );
	list.Clear();
	EXPECT_TRUE( list.AreRipplesEnabled() ) << "Clear switches ripples back on";
	EXPECT_EQ( list.Take(), nullptr ) << "nothing is free until Init";
	ASSERT_TRUE( list.Init( nullptr, nullptr ) );
	// Init makes the whole pool free again and hands it out from the first surface.
	EXPECT_EQ( list.Take()->data, &list.GetPooled( 0 ) );
	delete &list;
}

} // namespace
