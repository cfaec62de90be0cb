#ifndef TERRAIN_Q_TERRAINCHANNELS_H
#define TERRAIN_Q_TERRAINCHANNELS_H

#include <cstdint>

/*
===============================================================================

	Terrain channels

	Grids laid over a terrain: the composition channel (one surface byte per
	block of vertices), the extension channel (one value per block of cells,
	kept only), the texture coordinate sets (one repeated tile of per-vertex
	coordinates), the plain and indexed texture channels with the shared index
	manager. Every reader checks each size against the bytes that remain before
	it allocates; a granularity or tile width or height of 0 fails the read.
	Float-to-integer conversions truncate.

===============================================================================
*/

class Q_ByteReader;
class Q_Terrain;

// A grid coordinate truncated toward zero, whatever the rounding mode, and defined for every float: values past
// the int32 range saturate and NaN counts as the lowest, so that both land outside the grid, where the callers
// clamp or refuse.
inline int32_t Q_TruncateIndex( float v ) {
	if ( !( v > -2147483648.0f ) ) {
		return INT32_MIN;
	}
	if ( v >= 2147483648.0f ) {
		return INT32_MAX;
	}
	return static_cast<int32_t>( v );
}

// A texture the terrain draws with; the texture manager's handle behind it is opaque here.
typedef void *Q_TerrainTexture;

// Where channels take texture references from and give them back to (the texture manager).
struct Q_TerrainTextureSource {
	Q_TerrainTexture ( *acquire )( int32_t archiveIndex, void *user ); // one reference, or null
	void ( *release )( Q_TerrainTexture texture, void *user );
	void *user;
};

// The rounded-up quotient of two counts; the divisor is not 0.
inline uint32_t TerrainCountUp( uint32_t value, uint32_t divisor ) {
	return value / divisor + ( value % divisor != 0 ? 1u : 0u );
}

// The block grid the composition and extension channels share: granularity-sized blocks over the
// terrain's cells, or over its vertices (one more along each side), the last block covering what remains.
struct Q_TerrainBlockGrid {
	uint32_t granularityAcross;
	uint32_t granularityDown;
	uint32_t columns;
	uint32_t rows;
	float	 cellSize;
	float	 inverseCellSize;
	float	 worldWidth;
	float	 worldHeight;
	uint32_t cellsAcross;
	uint32_t cellsDown;

	Q_TerrainBlockGrid() { Clear(); }
	void	 Clear();
	// Sizes the grid, allocating nothing; false (grid cleared) for a granularity of 0, a cell size not
	// above 0, sizes that are not finite or more than maxBlocks blocks.
	bool	 Set( float cell, float width, float height, uint32_t across, uint32_t down, bool overVertices,
				  uint64_t maxBlocks );
	uint64_t GetBlockCount() const { return static_cast<uint64_t>( columns ) * rows; }
};

class Q_TerrainCompositionChannel {
public:
	Q_TerrainCompositionChannel();
	~Q_TerrainCompositionChannel();
	Q_TerrainCompositionChannel( const Q_TerrainCompositionChannel & ) = delete;
	Q_TerrainCompositionChannel &operator=( const Q_TerrainCompositionChannel & ) = delete;

	// Sizes the channel over the vertex grid and zero-fills it; false for a granularity of 0 or sizes
	// that are not finite.
	bool Init( float cellSize, float worldWidth, float worldHeight, uint32_t across, uint32_t down );
	void Free();
	// Reads the channel record (versions 100, 101); a closed file, short data or bad sizes give false.
	bool ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader );

	uint8_t	 GetValueAtPosition( float x, float y ) const;
	uint8_t	 GetValueAtVertex( uint32_t column, uint32_t row ) const;
	// r << 24 | s << 16 | p << 8 | q of the 2 x 2 texels from the one holding the vertex.
	uint32_t GetCornerValues( uint32_t column, uint32_t row ) const;

	uint32_t GetColumns() const { return grid.columns; }
	uint32_t GetRows() const { return grid.rows; }
	uint32_t GetGranularityAcross() const { return grid.granularityAcross; }
	uint32_t GetGranularityDown() const { return grid.granularityDown; }
	uint8_t *GetData() const { return data; }

private:
	Q_TerrainBlockGrid grid;
	uint8_t			  *data;
};

class Q_TerrainExtensionChannel {
public:
	Q_TerrainExtensionChannel();
	~Q_TerrainExtensionChannel();
	Q_TerrainExtensionChannel( const Q_TerrainExtensionChannel & ) = delete;
	Q_TerrainExtensionChannel &operator=( const Q_TerrainExtensionChannel & ) = delete;

	// Sizes the grid over the cells: values -1, bytes 0; false for a granularity of 0.
	bool Init( float cellSize, float worldWidth, float worldHeight, uint32_t across, uint32_t down );
	void Free();
	bool ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader );

	uint32_t GetColumns() const { return grid.columns; }
	uint32_t GetRows() const { return grid.rows; }
	int32_t	 GetValue( uint32_t index ) const { return values[index]; }

private:
	Q_TerrainBlockGrid grid;
	int32_t			  *values;
	uint8_t			  *bytes;
};

class Q_TerrainTextureCoordinateSet {
public:
	Q_TerrainTextureCoordinateSet();
	~Q_TerrainTextureCoordinateSet();
	Q_TerrainTextureCoordinateSet( const Q_TerrainTextureCoordinateSet & ) = delete;
	Q_TerrainTextureCoordinateSet &operator=( const Q_TerrainTextureCoordinateSet & ) = delete;

	// Sizes the tile; coordinates are left 0. False for a tile width or height of 0 or components
	// outside 1..4.
	bool Init( uint32_t components, uint32_t tileWidth, const Q_Terrain *terrain, uint32_t tileHeight,
			   bool withTileOffsets );
	void Free();
	// The default ramp: u across the tile, v down it from 1 (one or two components), else zeros.
	void SetDefaults();
	bool ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader );

	float	 GetCoordinate( uint32_t vertex, uint32_t component ) const { return coordinates[vertex * components + component]; }
	uint32_t GetTileWidth() const { return tileWidth; }
	uint32_t GetTileHeight() const { return tileHeight; }
	uint32_t GetTileVerticesAcross() const { return tileVerticesAcross; }
	uint32_t GetTilesAcross() const { return tilesAcross; }
	uint32_t GetTilesDown() const { return tilesDown; }
	uint32_t GetComponents() const { return components; }
	uint32_t GetVertexSlot() const { return vertexSlot; }
	void	 SetVertexSlot( uint32_t slot ) { vertexSlot = slot; }
	bool	 HasTileOffsets() const { return hasTileOffsets; }
	float	 GetTileOffsetU( uint32_t tile ) const { return tileOffsetsU[tile]; }
	float	 GetTileOffsetV( uint32_t tile ) const { return tileOffsetsV[tile]; }

private:
	const Q_Terrain *terrain;
	uint32_t		 tileWidth;
	uint32_t		 tileHeight;
	float			 inverseTileWidth;
	float			 inverseTileHeight;
	uint32_t		 tileVerticesAcross;
	uint32_t		 tileVerticesDown;
	uint32_t		 vertexCount;
	uint32_t		 tilesAcross;
	uint32_t		 tilesDown;
	uint32_t		 tileCount;
	bool			 hasTileOffsets;
	uint32_t		 vertexSlot;
	uint32_t		 components;
	float			*coordinates; // vertexCount x components, vertex by vertex
	float			*tileOffsetsU;
	float			*tileOffsetsV;
};

// The 256 texture slots shared by a terrain's indexed channels.
class Q_TerrainTextureIndexManager {
public:
	static const int SLOTS = 256;

	Q_TerrainTextureIndexManager();

	void Clear(); // indices -1, cache empty (no references released: the cache holds none)
	bool ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader );

	int32_t			 indices[SLOTS];
	Q_TerrainTexture textures[SLOTS];
};

// Shared sizing of both texture channel forms.
class Q_TerrainChannelGrid {
public:
	Q_TerrainChannelGrid();

	// False for a granularity of 0.
	bool	 Size( const Q_Terrain *terrain, bool coarse, uint32_t across, uint32_t down );
	void	 Zero();
	uint32_t GetTexel( uint32_t column, uint32_t row ) const;

	bool			 channelFlag;
	const Q_Terrain *terrain;
	uint32_t		 granularityAcross;
	uint32_t		 granularityDown;
	float			 inverseAcross;
	float			 inverseDown;
	uint32_t		 columns;
	uint32_t		 rows;
	bool			 coarse;
	uint32_t		 cellsAcross;
	uint32_t		 cellsDown;
};

class Q_TerrainTextureChannel : public Q_TerrainChannelGrid {
public:
	Q_TerrainTextureChannel();
	~Q_TerrainTextureChannel();
	Q_TerrainTextureChannel( const Q_TerrainTextureChannel & ) = delete;
	Q_TerrainTextureChannel &operator=( const Q_TerrainTextureChannel & ) = delete;

	// Indices -1, no textures; false for a granularity of 0.
	bool			 Init( bool coarse, const Q_Terrain *terrain, uint32_t across, uint32_t down );
	// Releases the reference of every texel whose index is not -1.
	void			 Free();
	bool			 ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader );
	// Stores the index of one texel: one reference for an index other than -1; false when unchanged.
	bool			 SetTextureAtVertex( uint32_t column, uint32_t row, int32_t archiveIndex );
	// Every texel shows the texture; indices become -1 and no reference is taken.
	void			 FillTexture( Q_TerrainTexture texture );
	Q_TerrainTexture GetTextureAtVertex( uint32_t column, uint32_t row ) const;
	int32_t			 GetIndex( uint32_t texel ) const { return indices[texel]; }
	// Stores an index read from a fixed-layout record: one reference when it is not -1.
	void			 LoadIndex( uint32_t texel, int32_t archiveIndex );

private:
	int32_t			 *indices;
	Q_TerrainTexture *textures;
};

class Q_TerrainIndexedTextureChannel : public Q_TerrainChannelGrid {
public:
	Q_TerrainIndexedTextureChannel();
	~Q_TerrainIndexedTextureChannel();
	Q_TerrainIndexedTextureChannel( const Q_TerrainIndexedTextureChannel & ) = delete;
	Q_TerrainIndexedTextureChannel &operator=( const Q_TerrainIndexedTextureChannel & ) = delete;

	// Slots 255; false for a granularity of 0.
	bool			 Init( bool coarse, const Q_Terrain *terrain, uint32_t across, uint32_t down,
						   Q_TerrainTextureIndexManager *manager );
	void			 Free();
	bool			 ReadFromFile( const Q_Terrain *terrain, Q_ByteReader &reader, Q_TerrainTextureIndexManager *manager );
	bool			 SetTextureAtVertex( uint32_t column, uint32_t row, int32_t archiveIndex );
	void			 FillTexture( Q_TerrainTexture texture );
	// The slot's cached texture, fetched (and cached) on first use.
	Q_TerrainTexture GetTextureAtVertex( uint32_t column, uint32_t row ) const;
	uint8_t			 GetSlot( uint32_t texel ) const { return slots[texel]; }

private:
	Q_TerrainTextureIndexManager *manager;
	uint8_t						 *slots;
};

#endif
