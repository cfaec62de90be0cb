/*
 * Loads regions, meta regions, two optional bit matrices and a run-length coded cell map from one
 * byte stream, then answers which region covers a world point. Regions::Load drives the record
 * loaders in file order, and a failure at some step empties the whole object again. The terrain
 * has to be set before loading, because the cell map is checked against its columns and rows, and
 * the same pointer later turns world coordinates into cells. Point queries go through the decoded
 * map, and retry half a cell away when a point on a cell line finds no region.
 */
#include "pathing/data/Regions.h"

#include "base/Q_ByteReader.h"
#include "base/Q_Fatal.h"
#include "pathing/data/PathingTerrain.h"

#include <cmath>
#include <cstring>
#include <vector>

// Smallest byte counts of the records, to check counts against the bytes left before allocating.
static constexpr uint32_t kMinRegionBytes = 60;
// 12 bytes are the two ids or values and the extra count of a neighbour; 20 are its crossing, one
// integer and four floats. Both are counted together because one count governs both arrays.
static constexpr uint32_t kMinNeighbourBytes = 12 + 20;
static constexpr uint32_t kMinMetaRegionBytes = 16;

// Low byte first, whatever the host's byte order: bytes 05 01 give 0x0105, or 261.
static uint16_t GetU16( const uint8_t *p ) {
	return static_cast<uint16_t>( p[0] | ( p[1] << 8 ) );
}

// Reads a bit array in its file form that must hold exactly expectedBits bits.
static bool ReadBitArray( Q_ByteReader &reader, Q_BitArray &bits, uint64_t expectedBits ) {
	uint32_t setCount, bitCount;
	// The comparison with expectedBits is done in 64 bits, so an expected size beyond 32 bits
	// can't match a wrapped count.
	if ( !reader.ReadU32( setCount ) || !reader.ReadU32( bitCount ) || bitCount != expectedBits || setCount > bitCount ) {
		return false;
	}
	const uint32_t wordCount = Q_BitArray::WordCount( bitCount );
	if ( !reader.CanRead( static_cast<uint64_t>( wordCount ) * 4 ) ) {
		return false;
	}
	// ReadFromMemory takes a memory block, so the two counts already consumed are put back in
	// front of the words. The last four bytes aren't taken from the reader and stay zero from the
	// vector's initialisation.
	std::vector<uint8_t> block( 12 + static_cast<size_t>( wordCount ) * 4 );
	memcpy( block.data(), &setCount, 4 );
	memcpy( block.data() + 4, &bitCount, 4 );
	if ( wordCount > 0 && !reader.ReadBytes( block.data() + 8, wordCount * 4 ) ) {
		return false;
	}
	uint32_t used = 0;
	return bits.ReadFromMemory( block.data(), static_cast<uint32_t>( block.size() ), &used );
}

/*
================
RegionCellMap::Free
================
*/
void RegionCellMap::Free() {
	delete[] rowSizes;
	delete[] rowOffsets;
	delete[] bytes;
	delete[] cells;
	rowSizes = nullptr;
	rowOffsets = nullptr;
	bytes = nullptr;
	cells = nullptr;
	rowCount = 0;
	byteCount = 0;
	columnCount = 0;
	headerValue = 0;
}

/*
================
RegionCellMap::CopyFrom
================
*/
void RegionCellMap::CopyFrom( const RegionCellMap &other ) {
	// Free would destroy the source arrays if the map were copied onto itself.
	if ( &other == this ) {
		return;
	}
	Free();
	headerValue = other.headerValue;
	rowCount = other.rowCount;
	byteCount = other.byteCount;
	if ( rowCount > 0 ) {
		rowSizes = new uint32_t[rowCount];
		rowOffsets = new uint32_t[rowCount];
		memcpy( rowSizes, other.rowSizes, rowCount * sizeof( uint32_t ) );
		memcpy( rowOffsets, other.rowOffsets, rowCount * sizeof( uint32_t ) );
	}
	if ( byteCount > 0 ) {
		bytes = new uint8_t[byteCount];
		memcpy( bytes, other.bytes, byteCount );
	}
	// The cells are rebuilt from the copied runs instead of being copied, so rowCount, rowSizes,
	// rowOffsets and bytes must be in place before this call.
	Decode( other.columnCount );
}

/*
================
RegionCellMap::Decode

Every row's runs cover exactly columns cells (Read checks it).
================
*/
void RegionCellMap::Decode( uint32_t columns ) {
	// Only the decoded cells are replaced here; the runs remain the source and are left untouched.
	delete[] cells;
	cells = nullptr;
	columnCount = columns;
	if ( rowCount == 0 || columns == 0 ) {
		return;
	}
	cells = new uint16_t[static_cast<size_t>( rowCount ) * columns];
	for ( uint32_t r = 0; r < rowCount; r++ ) {
		const uint8_t *runs = bytes + rowOffsets[r];
		uint16_t	  *out = cells + static_cast<size_t>( r ) * columns;
		uint32_t	   at = 0;
		// Each run takes four bytes: a 16-bit id, then a 16-bit length less one. Bytes 05 00 02 00
		// put id 5 into three cells. The tests against columns keep a long run from writing into
		// the next row.
		for ( uint32_t i = 0; i < rowSizes[r] && at < columns; i += 4 ) {
			const uint16_t id = GetU16( runs + i );
			const uint32_t length = static_cast<uint32_t>( GetU16( runs + i + 2 ) ) + 1;
			for ( uint32_t k = 0; k < length && at < columns; k++ ) {
				out[at++] = id;
			}
		}
		while ( at < columns ) {
			out[at++] = NO_REGION;
		}
	}
}

/*
================
RegionCellMap::Read
================
*/
bool RegionCellMap::Read( Q_ByteReader &reader, uint32_t columns, uint32_t rows ) {
	Free();
	int32_t	 header;
	uint32_t count;
	// One size entry per row is expected, so a map made for another number of rows is refused
	// here.
	if ( !reader.ReadS32( header ) || !reader.ReadCount( count, 4 ) || count != rows ) {
		return false;
	}
	std::vector<uint32_t> sizes( count );
	uint64_t			  total = 0;
	for ( uint32_t r = 0; r < count; r++ ) {
		// A row must hold whole four-byte runs; the loops that step by 4 rely on this to read id
		// and length without passing the row's end.
		if ( !reader.ReadU32( sizes[r] ) || ( sizes[r] & 3u ) != 0 ) {
			return false;
		}
		total += sizes[r];
	}
	// The sum is kept in 64 bits so that large row sizes can't wrap; past this test, byteCount and
	// the 32-bit offsets can hold it.
	if ( total > 0xffffffffu || !reader.CanRead( total ) ) {
		return false;
	}
	std::vector<uint8_t> data( static_cast<size_t>( total ) );
	if ( total > 0 && !reader.ReadBytes( data.data(), static_cast<uint32_t>( total ) ) ) {
		return false;
	}
	uint32_t offset = 0;
	for ( uint32_t r = 0; r < count; r++ ) {
		// Adds up the run lengths of the row. With 10 columns, stored lengths 3 and 5 cover 4 + 6
		// = 10 cells and pass; 3 and 4 cover 9 and fail.
		uint64_t covered = 0;
		for ( uint32_t i = 0; i < sizes[r]; i += 4 ) {
			covered += static_cast<uint64_t>( GetU16( &data[offset + i + 2] ) ) + 1;
		}
		if ( covered != columns ) {
			return false;
		}
		offset += sizes[r];
	}
	// Members are filled only after all checks have passed, so a rejected map stays as empty as
	// Free left it.
	headerValue = header;
	rowCount = count;
	byteCount = static_cast<uint32_t>( total );
	if ( count > 0 ) {
		rowSizes = new uint32_t[count];
		rowOffsets = new uint32_t[count];
		offset = 0;
		for ( uint32_t r = 0; r < count; r++ ) {
			rowSizes[r] = sizes[r];
			rowOffsets[r] = offset;
			offset += sizes[r];
		}
	}
	if ( byteCount > 0 ) {
		bytes = new uint8_t[byteCount];
		memcpy( bytes, data.data(), byteCount );
	}
	Decode( columns );
	return true;
}

/*
================
RegionCellMap::LookupCell
================
*/
uint16_t RegionCellMap::LookupCell( int32_t column, int32_t row ) const {
	// A freed map has zero rows and columns, so this test also keeps the null cells pointer from
	// being read. The signs are tested before the casts, which would turn negatives into large
	// values.
	if ( column < 0 || row < 0 || static_cast<uint32_t>( row ) >= rowCount || static_cast<uint32_t>( column ) >= columnCount ) {
		return NO_REGION;
	}
	return cells[static_cast<size_t>( row ) * columnCount + static_cast<uint32_t>( column )];
}

/*
================
RegionCellMap::Lookup
================
*/
uint16_t RegionCellMap::Lookup( const PathingTerrain &terrain, float x, float y ) const {
	// Coordinates less than one cell below zero are let through, since truncation toward zero puts
	// them in cell 0: with cell size 10, -4 becomes -0.4 and then 0, while -10 is refused. Written
	// with negated comparisons, the test also refuses NaN, which TruncateToInt would turn into
	// cell 0.
	if ( !( x >= 0.0f ) && !( x > -terrain.cellSize ) ) {
		return NO_REGION;
	}
	if ( !( y >= 0.0f ) && !( y > -terrain.cellSize ) ) {
		return NO_REGION;
	}
	return LookupCell( TruncateToInt( x * terrain.inverseCellSize ), TruncateToInt( y * terrain.inverseCellSize ) );
}

/*
================
Region::Free
================
*/
void Region::Free() {
	// The extra arrays hang off the neighbour entries, so they have to go before the array that
	// points to them, and before neighbourCount is cleared.
	if ( neighbours != nullptr ) {
		for ( uint32_t i = 0; i < neighbourCount; i++ ) {
			delete[] neighbours[i].extra;
		}
	}
	delete[] neighbours;
	delete[] crossings;
	neighbours = nullptr;
	crossings = nullptr;
	id = NO_REGION;
	metaRegionId = NO_REGION;
	neighbourCount = 0;
	position = Q_Vector();
	colour = 0;
	regionValue = 0;
	minX = maxX = minY = maxY = 0;
	roadblockId = -1;
}

/*
================
Region::Load
================
*/
bool Region::Load( Q_ByteReader &reader ) {
	Free();
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version != Regions::RECORD_VERSION ) {
		FatalAssert( u"Invalid version in Region::Load()", u"Region::Load", u"Region", 446 );
		return false;
	}
	uint32_t count;
	if ( !reader.ReadS32( id ) || !reader.ReadS32( metaRegionId ) || !reader.ReadCount( count, kMinNeighbourBytes ) ) {
		return false;
	}
	if ( !reader.ReadFloat( position.x ) || !reader.ReadFloat( position.y ) || !reader.ReadFloat( position.z ) ||
		 !reader.ReadFloat( position.w ) || !reader.ReadU32( colour ) || !reader.ReadU32( regionValue ) ||
		 !reader.ReadS32( minX ) || !reader.ReadS32( maxX ) || !reader.ReadS32( minY ) || !reader.ReadS32( maxY ) ||
		 !reader.ReadS32( roadblockId ) ) {
		return false;
	}
	if ( count > 0 ) {
		// Both arrays have the same length, and entry i of each belongs together. In the stream,
		// all neighbour records come first, then all crossings.
		neighbours = new RegionNeighbour[count];
		crossings = new RegionCrossing[count];
	}
	// Set before the entries are read, so that Free also reaches the extra arrays of a region
	// whose load stopped halfway.
	neighbourCount = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		RegionNeighbour &n = neighbours[i];
		uint32_t		 extraCount;
		if ( !reader.ReadS32( n.neighbourId ) || !reader.ReadS32( n.neighbourValue ) || !reader.ReadCount( extraCount, 2 ) ) {
			return false;
		}
		if ( extraCount > 0 ) {
			// The array is stored in the entry before it is filled; if the read fails, Free still
			// finds it.
			n.extra = new uint16_t[extraCount];
			n.extraCount = extraCount;
			if ( !reader.ReadU16Array( n.extra, extraCount ) ) {
				return false;
			}
		}
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		RegionCrossing &c = crossings[i];
		if ( !reader.ReadS32( c.crossingValue ) || !reader.ReadFloat( c.x1 ) || !reader.ReadFloat( c.y1 ) ||
			 !reader.ReadFloat( c.x2 ) || !reader.ReadFloat( c.y2 ) ) {
			return false;
		}
	}
	return true;
}

/*
================
MetaRegion::Free
================
*/
void MetaRegion::Free() {
	delete[] members;
	members = nullptr;
	id = NO_REGION;
	value = -1;
	memberCount = 0;
}

/*
================
MetaRegion::Load
================
*/
bool MetaRegion::Load( Q_ByteReader &reader ) {
	Free();
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version != Regions::RECORD_VERSION ) {
		FatalAssert( u"Invalid version in MetaRegion::Load()", u"MetaRegion::Load", u"MetaRegion", 133 );
		return false;
	}
	uint32_t count;
	// The value sits between the member count and the members themselves, so this read order must
	// be kept.
	if ( !reader.ReadS32( id ) || !reader.ReadCount( count, 4 ) || !reader.ReadS32( value ) ) {
		return false;
	}
	if ( count > 0 ) {
		members = new int32_t[count];
		memberCount = count;
		for ( uint32_t i = 0; i < count; i++ ) {
			if ( !reader.ReadS32( members[i] ) ) {
				return false;
			}
		}
	}
	return true;
}

/*
================
Regions::SetTerrain
================
*/
void Regions::SetTerrain( const PathingTerrain *newTerrain ) {
	// Only the pointer is kept, so the terrain must outlive its use here. Loaded content isn't
	// rebuilt: the cell map keeps the dimensions it was read with.
	terrain = newTerrain;
}

/*
================
Regions::FreeContent
================
*/
void Regions::FreeContent() {
	// The terrain pointer survives this, which lets Load clear old content and still check the new
	// map against the terrain; Reset drops both.
	delete[] regionArray;
	delete[] metaRegionArray;
	regionArray = nullptr;
	metaRegionArray = nullptr;
	cellMap.Free();
	metaRegionMatrixA.Free();
	metaRegionMatrixB.Free();
	hasMatrices = false;
	regionCount = 0;
	metaRegionCount = 0;
	headerValue1 = 0;
	headerValue2 = 0;
}

/*
================
Regions::Reset
================
*/
void Regions::Reset() {
	terrain = nullptr;
	FreeContent();
}

/*
================
Regions::GetMetaRegionCount
================
*/
uint32_t Regions::GetMetaRegionCount() const {
	// Counts as zero unless both arrays exist, so a file with meta regions but no regions reports
	// none, and GetMetaRegion then returns null for every index.
	return regionArray != nullptr && metaRegionArray != nullptr ? metaRegionCount : 0;
}

/*
================
Regions::GetMetaRegion
================
*/
const MetaRegion *Regions::GetMetaRegion( uint32_t index ) const {
	return index < GetMetaRegionCount() ? &metaRegionArray[index] : nullptr;
}

/*
================
Regions::Load
================
*/
bool Regions::Load( Q_ByteReader &reader ) {
	FreeContent();
	// LoadContent may return with arrays half filled; clearing them here means callers see either
	// a complete load or an empty object.
	if ( !LoadContent( reader ) ) {
		FreeContent();
		return false;
	}
	return true;
}

/*
================
Regions::LoadContent
================
*/
bool Regions::LoadContent( Q_ByteReader &reader ) {
	int32_t version;
	if ( !reader.ReadS32( version ) ) {
		return false;
	}
	if ( version != VERSION_100 && version != VERSION_101 ) {
		FatalAssert( u"Invalid version in Regions::Load()", u"Regions::Load", u"Regions", 322 );
		return false;
	}
	uint32_t regions, metaRegions;
	if ( !reader.ReadS32( headerValue1 ) || !reader.ReadS32( headerValue2 ) || !reader.ReadU32( regions ) ||
		 !reader.ReadU32( metaRegions ) ) {
		return false;
	}
	// Loading without a terrain fails here, before anything is allocated.
	if ( headerValue1 == 0 || headerValue2 == 0 || terrain == nullptr ) {
		return false;
	}
	// The products are formed in 64 bits, so huge counts can't wrap to a small size and get past
	// the check that precedes the allocations.
	if ( regions > MAX_REGIONS || !reader.CanRead( static_cast<uint64_t>( regions ) * kMinRegionBytes +
												   static_cast<uint64_t>( metaRegions ) * kMinMetaRegionBytes ) ) {
		return false;
	}
	if ( regions > 0 ) {
		regionArray = new Region[regions];
	}
	regionCount = regions;
	for ( uint32_t i = 0; i < regions; i++ ) {
		// A region's id must equal its position in the file, so ids can be used directly as
		// indices into regionArray.
		if ( !regionArray[i].Load( reader ) || regionArray[i].id != static_cast<int32_t>( i ) ) {
			return false;
		}
	}
	if ( metaRegions > 0 ) {
		metaRegionArray = new MetaRegion[metaRegions];
	}
	metaRegionCount = metaRegions;
	for ( uint32_t i = 0; i < metaRegions; i++ ) {
		if ( !metaRegionArray[i].Load( reader ) ) {
			return false;
		}
	}
	// Checks the links between records once, so that a metaRegionId or neighbourId of a loaded
	// region can index its array without a further range test.
	for ( uint32_t i = 0; i < regions; i++ ) {
		const Region &r = regionArray[i];
		if ( r.metaRegionId < 0 || static_cast<uint32_t>( r.metaRegionId ) >= metaRegions ) {
			return false;
		}
		for ( uint32_t n = 0; n < r.neighbourCount; n++ ) {
			if ( r.neighbours[n].neighbourId < 0 || static_cast<uint32_t>( r.neighbours[n].neighbourId ) >= regions ) {
				return false;
			}
		}
	}
	uint8_t flag;
	if ( !reader.ReadU8( flag ) ) {
		return false;
	}
	if ( flag != 0 ) {
		// Each matrix has one bit per ordered pair of meta regions, so 30 meta regions need
		// exactly 900 bits. B precedes A in the stream.
		const uint64_t bits = static_cast<uint64_t>( metaRegions ) * metaRegions;
		if ( !ReadBitArray( reader, metaRegionMatrixB, bits ) || !ReadBitArray( reader, metaRegionMatrixA, bits ) ) {
			return false;
		}
		hasMatrices = true;
	}
	// The cell map comes last and must match the terrain's grid exactly; a mismatch fails the
	// whole load.
	return cellMap.Read( reader, terrain->columns, terrain->rows );
}

/*
================
GetRegionRetryPoints
================
*/
int32_t GetRegionRetryPoints( const PathingTerrain *terrain, float x, float y, float outX[4], float outY[4] ) {
	// With a null terrain the cell size is 1 and the extents are 0, so for positive points only
	// the lower sides remain: (3, 4) gives just (2.5, 3.5).
	const float cellSize = terrain != nullptr ? terrain->cellSize : 1.0f;
	const float ix = static_cast<float>( TruncateToInt( x ) );
	const float iy = static_cast<float>( TruncateToInt( y ) );
	const bool	xWhole = x == ix;
	const bool	yWhole = y == iy;
	// Only a whole coordinate can count as lying on a cell line, so a point with two fractional
	// coordinates has no retries.
	if ( !xWhole && !yWhole ) {
		return 0;
	}
	const float h = cellSize * 0.5f;
	const bool	xOnLine = std::fmod( ix, cellSize ) == 0.0f;
	const bool	yOnLine = std::fmod( iy, cellSize ) == 0.0f;
	const float W = terrain != nullptr ? terrain->worldWidth : 0.0f;
	const float H = terrain != nullptr ? terrain->worldHeight : 0.0f;
	int32_t		n = 0;
	auto		add = [&]( float px, float py ) {
		   outX[n] = px;
		   outY[n] = py;
		   n++;
	};
	// On a grid corner the four surrounding cell centres are offered, lower x first, then lower y.
	// With cell size 10 in a 100 by 100 world, (20, 30) gives (15, 25), (15, 35), (25, 25), (25,
	// 35), while (0, 30) gives only (5, 25) and (5, 35). The order matters, because the lookup
	// takes the first point that has a region.
	if ( xWhole && yWhole && xOnLine && yOnLine ) {
		if ( x > h && y > h ) {
			add( x - h, y - h );
		}
		if ( x > h && y < H - h ) {
			add( x - h, y + h );
		}
		if ( x < W - h && y > h ) {
			add( x + h, y - h );
		}
		if ( x < W - h && y < H - h ) {
			add( x + h, y + h );
		}
	} else if ( xWhole && xOnLine ) {
		if ( x > h ) {
			add( x - h, y );
		}
		if ( x < W - h ) {
			add( x + h, y );
		}
	} else if ( yWhole && yOnLine ) {
		if ( y > h ) {
			add( x, y - h );
		}
		if ( y < H - h ) {
			add( x, y + h );
		}
	}
	return n;
}

// The lookup with retries; each retry is a full lookup of its own, bounded in depth.
static uint16_t LookupWithRetries( const RegionCellMap &map, const PathingTerrain &terrain, float x, float y, int32_t depth ) {
	const uint16_t id = map.Lookup( terrain, x, y );
	// A found region ends the search before any retry. At cell size 10 a shifted coordinate such
	// as 15 is off the lines, so its own retry list is normally empty and the depth limit is not
	// reached.
	if ( id != NO_REGION || depth >= 4 ) {
		return id;
	}
	float		  px[4], py[4];
	const int32_t n = GetRegionRetryPoints( &terrain, x, y, px, py );
	for ( int32_t i = 0; i < n; i++ ) {
		const uint16_t found = LookupWithRetries( map, terrain, px[i], py[i], depth + 1 );
		if ( found != NO_REGION ) {
			return found;
		}
	}
	return NO_REGION;
}

/*
================
LookupRegionWithRetries
================
*/
uint16_t LookupRegionWithRetries( const RegionCellMap &map, const PathingTerrain *terrain, float x, float y ) {
	if ( terrain == nullptr ) {
		return NO_REGION;
	}
	return LookupWithRetries( map, *terrain, x, y, 0 );
}

/*
================
Regions::GetRegionAt
================
*/
uint16_t Regions::GetRegionAt( float x, float y ) const {
	// Without regions an id would have nothing to refer to, so the map isn't consulted.
	if ( regionArray == nullptr ) {
		return NO_REGION;
	}
	return LookupRegionWithRetries( cellMap, terrain, x, y );
}
