// Region sections: the first two bytes give the terrain's columns and rows (1 to 64), the rest is the
// section, read and then looked up at every cell and between cells.
//
// An unknown section or record version takes the fatal path by design, so inputs that would reach one
// are passed over: a walk of the section's layout finds each stored version before the reader runs.

#include <cstdlib>
#include <cstring>

#include "base/Q_ByteReader.h"
#include "fuzz/FuzzSupport.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"

namespace {

// Follows the record layout only as far as the bytes go; false when a version the reader would
// meet is not one it knows.
class VersionWalk {
public:
	VersionWalk( const uint8_t *data, size_t size ) : data( data ), size( size ) {}

	bool Known() {
		uint32_t version, h1, h2, regions, metaRegions;
		if ( !U32( version ) ) {
			return true;
		}
		if ( version != Regions::VERSION_100 && version != Regions::VERSION_101 ) {
			return false;
		}
		if ( !U32( h1 ) || !U32( h2 ) || !U32( regions ) || !U32( metaRegions ) ) {
			return true;
		}
		for ( uint32_t r = 0; r < regions; r++ ) {
			uint32_t count;
			if ( !Version() || !Skip( 8 ) || !U32( count ) || !Skip( 44 ) ) {
				return ok;
			}
			for ( uint32_t n = 0; n < count; n++ ) {
				uint32_t extra;
				if ( !Skip( 8 ) || !U32( extra ) || !Skip( static_cast<uint64_t>( extra ) * 2 ) ) {
					return true;
				}
			}
			if ( !Skip( static_cast<uint64_t>( count ) * 20 ) ) {
				return true;
			}
		}
		for ( uint32_t m = 0; m < metaRegions; m++ ) {
			uint32_t count;
			if ( !Version() || !Skip( 4 ) || !U32( count ) || !Skip( 4 + static_cast<uint64_t>( count ) * 4 ) ) {
				return ok;
			}
		}
		return true;
	}

private:
	bool U32( uint32_t &out ) {
		if ( size - at < 4 ) {
			return false;
		}
		std::memcpy( &out, data + at, 4 );
		at += 4;
		return true;
	}
	bool Skip( uint64_t n ) {
		if ( size - at < n ) {
			return false;
		}
		at += static_cast<size_t>( n );
		return true;
	}
	bool Version() {
		uint32_t version;
		if ( !U32( version ) ) {
			return false;
		}
		if ( version != static_cast<uint32_t>( Regions::RECORD_VERSION ) ) {
			ok = false;
			return false;
		}
		return true;
	}

	const uint8_t *data;
	size_t		   size;
	size_t		   at = 0;
	bool		   ok = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 2 ) {
		return 0;
	}
	const uint32_t columns = 1u + data[0] % 64u;
	const uint32_t rows = 1u + data[1] % 64u;
	if ( !VersionWalk( data + 2, size - 2 ).Known() ) {
		return 0;
	}
	const PathingTerrain terrain = PathingTerrain::Make( columns, rows, 2.0f );
	Q_ByteReader		 in( data + 2, static_cast<uint32_t>( size - 2 ) );
	Regions				 regions;
	regions.SetTerrain( &terrain );
	if ( !regions.Load( in ) ) {
		if ( regions.GetRegionCount() != 0 || regions.GetMetaRegionCount() != 0 ) {
			abort(); // a refused section keeps nothing
		}
		return 0;
	}
	uint32_t sum = 0;
	for ( uint32_t i = 0; i < regions.GetRegionCount(); i++ ) {
		const Region *region = regions.GetRegion( i );
		for ( uint32_t n = 0; n < region->neighbourCount; n++ ) {
			const Region *neighbour = regions.GetRegion( static_cast<uint32_t>( region->neighbours[n].neighbourId ) );
			if ( neighbour == nullptr ) {
				abort(); // neighbours name regions of the section
			}
			sum += static_cast<uint32_t>( neighbour->metaRegionId ) + static_cast<uint32_t>( region->crossings[n].crossingValue );
		}
		if ( regions.GetMetaRegion( static_cast<uint32_t>( region->metaRegionId ) ) == nullptr ) {
			abort();
		}
	}
	const RegionCellMap &map = regions.GetCellMap();
	for ( uint32_t r = 0; r < rows; r++ ) {
		for ( uint32_t c = 0; c < columns; c++ ) {
			const uint16_t id = map.LookupCell( static_cast<int32_t>( c ), static_cast<int32_t>( r ) );
			sum += id;
			sum += regions.GetRegionAt( 2.0f * static_cast<float>( c ), 2.0f * static_cast<float>( r ) + 1.0f );
			sum += regions.GetRegionAt( 2.0f * static_cast<float>( c ) + 0.5f, 2.0f * static_cast<float>( r ) + 0.5f );
		}
	}
	sum += regions.GetRegionAt( -1.0f, -1.0f ) + regions.GetRegionAt( 1.0e9f, 3.0f );
	FuzzTouch( &sum, sizeof( sum ) );
	return 0;
}
