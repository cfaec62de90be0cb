#ifndef PATHING_DATA_REGIONS_H
#define PATHING_DATA_REGIONS_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "base/Q_Vector.h"

class Q_ByteReader;
struct PathingTerrain;

static constexpr uint16_t NO_REGION = 0xffff;
static constexpr uint32_t MAX_REGIONS = 65534; // region ids are 16-bit and 0xffff means none

/*
===============================================================================

	RegionCellMap

	Run-length map of the region covering every terrain cell: one row per
	cell row, each a sequence of 4-byte runs { u16 region id, u16 length - 1 }
	from column 0 covering the whole row; id 0xffff is no region.

===============================================================================
*/

class RegionCellMap {
public:
	RegionCellMap() = default;
	~RegionCellMap() { Free(); }
	RegionCellMap( const RegionCellMap & ) = delete;
	RegionCellMap &operator=( const RegionCellMap & ) = delete;

	void	 Free();
	// Deep copy of header value, rows and their bytes.
	void	 CopyFrom( const RegionCellMap &other );
	// Reads the map; false, nothing kept, on a short read, a row count other than rows, a row size
	// that is not a multiple of 4 or runs that do not cover exactly columns cells.
	bool	 Read( Q_ByteReader &reader, uint32_t columns, uint32_t rows );
	// Region id of the cell under (x, y); 0xffff outside the rows and columns and where no region is.
	uint16_t Lookup( const PathingTerrain &terrain, float x, float y ) const;
	// Region id of the 0-based cell; 0xffff outside.
	uint16_t LookupCell( int32_t column, int32_t row ) const;

	int32_t		   GetHeaderValue() const { return headerValue; }
	uint32_t	   GetRowCount() const { return rowCount; }
	uint32_t	   GetRowSize( uint32_t row ) const { return rowSizes[row]; }
	const uint8_t *GetRow( uint32_t row ) const { return bytes + rowOffsets[row]; }

private:
	int32_t	  headerValue = 0;
	uint32_t  rowCount = 0;
	uint32_t *rowSizes = nullptr;
	uint32_t *rowOffsets = nullptr; // into bytes
	uint8_t	 *bytes = nullptr;
	uint32_t  byteCount = 0;
	// The runs decoded, one id per cell row by row: lookups need no walk along the row.
	uint16_t *cells = nullptr;
	uint32_t  columnCount = 0;

	void Decode( uint32_t columns );
};

/*
===============================================================================

	Region, MetaRegion

	One region of a path category: its cell rectangle, metaregion, roadblock
	and its neighbours with the border segment shared with each. A metaregion
	groups regions that reachability treats as connected.

===============================================================================
*/

struct RegionNeighbour {
	int32_t	  neighbourId = 0;
	int32_t	  neighbourValue = 0;
	uint32_t  extraCount = 0;
	uint16_t *extra = nullptr;
};

struct RegionCrossing {
	int32_t crossingValue = 0;
	float	x1 = 0.0f;
	float	y1 = 0.0f;
	float	x2 = 0.0f;
	float	y2 = 0.0f;
};

class Region {
public:
	Region() = default;
	~Region() { Free(); }
	Region( const Region & ) = delete;
	Region &operator=( const Region & ) = delete;

	// Frees the lists and puts back the defaults.
	void Free();
	// Reads one record after Free; false on a short read; an unknown version is fatal.
	bool Load( Q_ByteReader &reader );

	int32_t			 id = NO_REGION;
	int32_t			 metaRegionId = NO_REGION;
	uint32_t		 neighbourCount = 0;
	Q_Vector		 position;
	uint32_t		 colour = 0;
	uint32_t		 regionValue = 0;
	int32_t			 minX = 0;
	int32_t			 maxX = 0;
	int32_t			 minY = 0;
	int32_t			 maxY = 0;
	int32_t			 roadblockId = -1;
	RegionNeighbour *neighbours = nullptr;
	RegionCrossing	*crossings = nullptr;
};

class MetaRegion {
public:
	MetaRegion() = default;
	~MetaRegion() { Free(); }
	MetaRegion( const MetaRegion & ) = delete;
	MetaRegion &operator=( const MetaRegion & ) = delete;

	void Free();
	// Reads one record (id, member count, value, members) after Free; an unknown version is fatal.
	bool Load( Q_ByteReader &reader );

	int32_t	 id = NO_REGION;
	int32_t	 value = -1;
	uint32_t memberCount = 0;
	int32_t *members = nullptr;
};

/*
===============================================================================

	Regions

	The regions of one path category as the level file holds them: regions,
	metaregions, the cell map and two optional metaregion matrices. Read-only
	once loaded; a refused section leaves nothing allocated.

===============================================================================
*/

class Regions {
public:
	static constexpr int32_t VERSION_100 = 100;
	static constexpr int32_t VERSION_101 = 101;
	static constexpr int32_t RECORD_VERSION = 100;

	Regions() = default;
	~Regions() { Reset(); }
	Regions( const Regions & ) = delete;
	Regions &operator=( const Regions & ) = delete;

	void				  SetTerrain( const PathingTerrain *terrain );
	const PathingTerrain *GetTerrain() const { return terrain; }
	// Frees any content and reads the section; false, nothing kept, on a short read, a header value of
	// 0, no terrain or a refused value; fatal on a version it does not know.
	bool				  Load( Q_ByteReader &reader );
	// Clears the terrain pointer and frees all content.
	void				  Reset();

	uint32_t			 GetRegionCount() const { return regionArray != nullptr ? regionCount : 0; }
	uint32_t			 GetMetaRegionCount() const;
	const Region		*GetRegion( uint32_t index ) const { return index < GetRegionCount() ? &regionArray[index] : nullptr; }
	const MetaRegion	*GetMetaRegion( uint32_t index ) const;
	const RegionCellMap &GetCellMap() const { return cellMap; }
	int32_t				 GetHeaderValue1() const { return headerValue1; }
	int32_t				 GetHeaderValue2() const { return headerValue2; }
	bool				 HasMatrices() const { return hasMatrices; }
	const Q_BitArray	&GetMatrixA() const { return metaRegionMatrixA; }
	const Q_BitArray	&GetMatrixB() const { return metaRegionMatrixB; }

	// The region at a world position, retrying half a cell away on grid lines and corners.
	uint16_t GetRegionAt( float x, float y ) const;

private:
	void FreeContent();
	bool LoadContent( Q_ByteReader &reader );

	const PathingTerrain *terrain = nullptr;
	int32_t				  headerValue1 = 0;
	int32_t				  headerValue2 = 0;
	uint32_t			  regionCount = 0;
	uint32_t			  metaRegionCount = 0;
	Region				 *regionArray = nullptr;
	MetaRegion			 *metaRegionArray = nullptr;
	RegionCellMap		  cellMap;
	bool				  hasMatrices = false;
	Q_BitArray			  metaRegionMatrixA;
	Q_BitArray			  metaRegionMatrixB;
};

// The position lookup with grid-line retries over a cell map; terrain null gives 0xffff.
uint16_t LookupRegionWithRetries( const RegionCellMap &map, const PathingTerrain *terrain, float x, float y );

// The retry points of a position that lies in no cell's region: up to four, in trial order; the count.
int32_t GetRegionRetryPoints( const PathingTerrain *terrain, float x, float y, float outX[4], float outY[4] );

#endif
