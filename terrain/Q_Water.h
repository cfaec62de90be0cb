#ifndef TERRAIN_Q_WATER_H
#define TERRAIN_Q_WATER_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_List.h"
#include "base/Q_Plane.h"
#include "base/Q_Random.h"
#include "base/Q_Ray.h"
#include "base/Q_Vector.h"
#include "render/device/Q_VertexBuffer.h"
#include "render/device/Q_VertexFormat.h"
#include "terrain/Q_TerrainChannels.h"
#include "terrain/Q_WaterQuadTree.h"

class Q_ByteReader;
class Q_File;
class Q_Frustum;
class Q_Water;

// Water depth at a world point (0 where there is none) and the level's wind as a fraction.
typedef float ( *Q_WaterDepthCallback )( float x, float y );
typedef float ( *Q_WaterWindCallback )();

// What every surface reads from the water list: the level's callbacks and the ripple switch.
struct Q_WaterSettings {
	Q_WaterDepthCallback depth = nullptr;
	Q_WaterWindCallback	 wind = nullptr;
	bool				 ripples = true;

	float GetDepth( float x, float y ) const { return depth != nullptr ? depth( x, y ) : 0.0f; }
	float GetWind() const { return wind != nullptr ? wind() : 0.5f; }
};

/*
===============================================================================

	Q_WaterTextureChannel

	A grid of texels over the water's cells, each naming an archive texture,
	and one tile of per-vertex coordinates repeated over every texel. A texel
	whose index is not -1 holds one reference of its texture (taken and given
	back through the water's texture source); a filled texel holds none.

===============================================================================
*/

class Q_WaterTextureChannel {
public:
	Q_WaterTextureChannel();
	~Q_WaterTextureChannel();
	Q_WaterTextureChannel( const Q_WaterTextureChannel & ) = delete;
	Q_WaterTextureChannel &operator=( const Q_WaterTextureChannel & ) = delete;

	// Reads a channel record (versions 100 to 102) laid over the water's cells; false on bad input.
	bool ReadFromFile( Q_Water *water, Q_ByteReader &reader );
	// Sizes the channel: indices -1, handles null, coordinates 0; false for a zero tile or a failed allocation.
	bool Init( Q_Water *water, uint32_t tileCellsAcross, uint32_t tileCellsDown, uint32_t coordinateCount,
			   bool sharedTexture );
	// Gives back every held reference and frees everything; enabled again.
	void Free();
	// A new coordinate count with the default coordinates; nothing when the count stays.
	bool SetCoordinateCount( uint32_t count );
	// One texture on every texel, no reference taken.
	void FillTexture( Q_TerrainTexture texture );
	void SetCoordinate( uint32_t tileVertex, uint32_t component, float value ) {
		coordinates[tileVertex * coordinateCount + component] = value;
	}
	// Deep copy with references of its own; false on a failed allocation (the channel is then empty).
	bool			 CopyFrom( const Q_WaterTextureChannel &source );
	Q_TerrainTexture GetTextureAtVertex( uint32_t column, uint32_t row ) const;

	bool		 IsEnabled() const { return enabled != 0; }
	void		 SetEnabled( uint8_t flag ) { enabled = flag; }
	bool		 IsShared() const { return sharedTexture != 0; }
	uint32_t	 GetCoordinateCount() const { return coordinateCount; }
	uint32_t	 GetTileCellsAcross() const { return tileCellsAcross; }
	uint32_t	 GetTileCellsDown() const { return tileCellsDown; }
	uint32_t	 GetTileVerticesAcross() const { return tileVerticesAcross; }
	uint32_t	 GetTileVerticesDown() const { return tileVerticesDown; }
	uint32_t	 GetColumns() const { return columns; }
	uint32_t	 GetRows() const { return rows; }
	int32_t		 GetIndex( uint32_t texel ) const { return indices[texel]; }
	const float *GetCoordinates( uint32_t tileVertex ) const { return coordinates + tileVertex * coordinateCount; }

private:
	bool AllocateCoordinates( uint32_t count );

	uint8_t			  enabled;
	Q_Water			 *water;
	uint32_t		  coordinateCount;
	uint32_t		  tileCellsAcross;
	uint32_t		  tileCellsDown;
	float			  inverseTileCellsAcross;
	float			  inverseTileCellsDown;
	uint32_t		  tileVerticesAcross;
	uint32_t		  tileVerticesDown;
	uint32_t		  columns;
	uint32_t		  rows;
	uint8_t			  sharedTexture;
	uint8_t			  version102Byte;
	int32_t			 *indices;
	Q_TerrainTexture *textures;
	float			 *coordinates; // tile vertex by tile vertex, coordinateCount floats each
};

/*
===============================================================================

	Q_WaterVertex

	One grid vertex: its height above the level, colours, normal, the two
	planes of the cell that starts here and the flags (bit 0 dry: the cell is
	neither drawn nor picked and the vertex is not moved; bit 1 still: drawn
	but never moved).

===============================================================================
*/

struct Q_WaterVertex {
	enum {
		FLAG_DRY = 1,
		FLAG_STILL = 2
	};

	float	 height;
	Q_Color	 diffuse;
	Q_Color	 specular;
	Q_Vector normal;
	Q_Plane	 planeTwo;
	Q_Plane	 planeOne;
	uint32_t flags;
	uint32_t spare;

	void SetDefaults();
	bool IsMoving() const { return ( flags & ( FLAG_DRY | FLAG_STILL ) ) == 0; }
};

/*
===============================================================================

	Q_WaterWave

	A directional sine wave added to the heights of the visible patches.

===============================================================================
*/

struct Q_WaterWave {
	Q_Water *water = nullptr;
	float	 amplitude = 0.0f;
	uint8_t	 windScaled = 0;
	uint8_t	 depthLimited = 0;
	float	 wavelength = 0.0f;
	Q_Vector direction;
	float	 speed = 1.0f;
	float	 phase = 0.0f;

	bool ReadFromFile( Q_ByteReader &reader, Q_Water *owner );
	void Apply();
};

/*
===============================================================================

	Q_WaterRipples

	The surface's ripple simulation: three height planes rotated each step
	and random drops. Presentation only: its generator is its own.

===============================================================================
*/

class Q_WaterRipples {
public:
	static const uint32_t DEFAULT_STEP = 66;
	static const uint32_t DEFAULT_DROP_INTERVAL = 500;

	Q_WaterRipples();
	~Q_WaterRipples();
	Q_WaterRipples( const Q_WaterRipples & ) = delete;
	Q_WaterRipples &operator=( const Q_WaterRipples & ) = delete;

	// Frees the planes and restores the defaults; the generator is seeded from the tick count.
	void  Reset();
	// Binds the ripples to the surface and allocates the planes when enabled.
	bool  Init( Q_Water *owner );
	bool  ReadFromFile( Q_ByteReader &reader, Q_Water *owner );
	// No change when equal; otherwise frees the planes and, when enabling, allocates three zeroed planes.
	bool  SetEnabled( bool on );
	void  SetDamping( float value );
	void  Step( uint32_t now );
	void  AddRandomDrops( uint32_t now );
	// Zeroes the three planes (the ripple switch changed).
	void  ClearPlanes();
	void  Seed( uint32_t seed ) { random.Seed( seed ); }
	bool  HasPlanes() const { return current != nullptr; }
	bool  IsEnabled() const { return enabled != 0; }
	float GetCurrent( uint32_t index ) const { return current[index]; }
	float GetPrevious( uint32_t index ) const { return previous[index]; }
	void  SetCurrent( uint32_t index, float value ) { current[index] = value; }

	uint8_t	 enabled;
	uint8_t	 randomDrops;
	uint32_t lastStepTime;
	uint32_t lastDropTime;
	float	 damping;
	uint32_t stepInterval;
	float	 dropMinimum;
	float	 dropMaximum;
	uint32_t dropInterval;
	float	 dropDensity;

private:
	bool AllocatePlanes();
	void FreePlanes();

	Q_Water *water;
	Q_Random random;
	float	*previous;
	float	*current;
	float	*next;
};

// Kept from the file; nothing uses these.
struct Q_WaterEmitterRecord {
	Q_Water *water = nullptr;
	int32_t	 identifier = -1;
	uint8_t	 active = 0;
	float	 values[6] = { 0.5f, 0.5f, 0.0f, 3.4028235e38f, 0.0f, 180.0f };
	uint8_t	 bytes[3] = { 0, 0, 0 };
	int32_t	 word = -1;
	uint8_t	 flag = 0;
	float	 unstored = 0.0f;
	float	 last = 30.0f;

	bool ReadFromFile( Q_ByteReader &reader, Q_Water *owner );
};

struct Q_WaterBatch {
	uint32_t		  startIndex;
	uint32_t		  primitiveCount;
	Q_TerrainTexture *textures; // one per channel
};

/*
===============================================================================

	Q_Water

	One body of water: a grid of vertices at the water level with colours
	and flags, culled by its own quadtree and animated every frame by
	ripples, waves and splashes over the visible patches only. The picks use
	the flat level and the dry flags, never the animated heights; everything
	else here is presentation.

===============================================================================
*/

class Q_Water {
public:
	static const uint32_t BATCHES = 100;
	static const uint32_t BATCH_VERTICES = 1200;
	static const uint32_t MAX_CHANNELS = 8;

	Q_Water();
	~Q_Water();
	Q_Water( const Q_Water & ) = delete;
	Q_Water &operator=( const Q_Water & ) = delete;

	// Frees everything the surface holds and zeroes its counts and settings.
	void Reset();
	// Reads a water record (versions 100 and 101) at the file's position; on success the file is left
	// after the record's material.
	bool ReadFromFile( Q_File &file );

	// Where channels take texture references and the list's shared settings (null: defaults).
	void						  SetTextureSource( const Q_TerrainTextureSource &source ) { textureSource = source; }
	const Q_TerrainTextureSource &GetTextureSource() const { return textureSource; }
	Q_TerrainTexture			  AcquireTexture( int32_t archiveIndex ) const;
	void						  ReleaseTexture( Q_TerrainTexture texture ) const;
	void						  SetSettings( const Q_WaterSettings *value ) { settings = value; }
	const Q_WaterSettings		 &GetSettings() const;

	// Per frame: ripples, waves, the depth clamp and normals over the visible patches.
	void  Update( uint32_t now );
	void  UpdateNormals();
	void  Splash( float x, float y, float radius, float strength );
	float GetRippleHeight( float x, float y ) const;
	float GetRippleVelocity( float x, float y ) const;

	// Picks against the flat level; plane may be null.
	bool IntersectRay( const Q_Vector &origin, const Q_Vector &direction, Q_Vector &hit, Q_Plane *plane ) const;
	bool IntersectSegment( const Q_Vector &start, const Q_Vector &end, Q_Vector &hit, Q_Plane *plane ) const;
	bool IntersectVertical( float x, float y, float z0, float z1, Q_Vector &hit, Q_Plane *plane ) const;
	bool IntersectSphere( const Q_Vector &center, float radius, Q_Vector &hit, Q_Plane *plane ) const;

	uint32_t GetVertexFlags( float x, float y ) const;
	float	 GetLevel() const { return origin.z; }
	Q_Vector GetGridPoint( uint32_t column, uint32_t row ) const;
	// The vertex index of a world point, clamped to the grid.
	uint32_t GetVertexIndexAt( float x, float y ) const;
	void	 BuildCellPlanes();

	// Channel operations of the reflection modes; out-of-range channels are ignored.
	void	 SetChannelU( uint32_t column, uint32_t row, uint32_t channel, float value );
	void	 SetChannelV( uint32_t column, uint32_t row, uint32_t channel, float value );
	void	 SetChannelCoordinateCount( uint32_t channel, uint32_t count );
	uint32_t GetChannelCoordinateCount( uint32_t channel ) const;
	void	 SetChannelTexture( uint32_t channel, Q_TerrainTexture texture );
	void	 SetChannelEnabled( uint32_t channel, uint8_t flag );
	void	 SwapChannels( uint32_t a, uint32_t b );

	// Drawing.
	uint32_t ComputeVertexFormat() const;
	bool	 CreateBuffers();
	void	 Draw();
	// The texture-coordinate set each channel writes into, -1 for a channel without one.
	int32_t	 GetChannelSet( uint32_t channel ) const;
	// Empties the visible list, culls the tree into it and sorts it.
	void	 CullVisible( const Q_Frustum &frustum );
	// Visits (index, column, row) of every vertex of every visible patch's vertex range, inside the grid.
	template <class Visit>
	void ForEachVisibleVertex( Visit visit ) const;

	float						 GetCellSize() const { return cellSize; }
	float						 GetInverseCellSize() const { return inverseCellSize; }
	float						 GetWidth() const { return width; }
	float						 GetDepth() const { return depth; }
	uint32_t					 GetCellsAcross() const { return cellsAcross; }
	uint32_t					 GetCellsDown() const { return cellsDown; }
	uint32_t					 GetVerticesAcross() const { return verticesAcross; }
	uint32_t					 GetVerticesDown() const { return verticesDown; }
	uint32_t					 GetBlockCellsAcross() const { return blockCellsAcross; }
	uint32_t					 GetBlockCellsDown() const { return blockCellsDown; }
	uint32_t					 GetPatchCellsAcross() const { return patchCellsAcross; }
	uint32_t					 GetPatchCellsDown() const { return patchCellsDown; }
	uint32_t					 GetPatchVerticesAcross() const { return patchVerticesAcross; }
	uint32_t					 GetPatchVerticesDown() const { return patchVerticesDown; }
	uint32_t					 GetVerticesPerPatch() const { return verticesPerPatch; }
	const Q_Vector				&GetOrigin() const { return origin; }
	const Q_Plane				&GetPlane() const { return plane; }
	uint32_t					 GetChannelCount() const { return channelCount; }
	uint32_t					 GetKeyedChannelCount() const { return keyedChannelCount; }
	Q_WaterTextureChannel		&GetChannel( uint32_t i ) { return channels[i]; }
	const Q_WaterTextureChannel &GetChannel( uint32_t i ) const { return channels[i]; }
	uint32_t					 GetWaveCount() const { return waveCount; }
	Q_WaterWave					&GetWave( uint32_t i ) { return waves[i]; }
	float						 GetCalmness() const { return calmness; }
	Q_WaterRipples				&GetRipples() { return ripples; }
	const Q_WaterRipples		&GetRipples() const { return ripples; }
	uint32_t					 GetEmitterCount() const { return emitterCount; }
	const Q_WaterEmitterRecord	&GetEmitter( uint32_t i ) const { return emitters[i]; }
	Q_WaterVertex				*GetVertices() { return vertices; }
	const Q_WaterVertex			*GetVertices() const { return vertices; }
	Q_WaterQuadTree				&GetQuadTree() { return quadTree; }
	Q_List<Q_WaterPatch>		&GetVisiblePatches() { return visiblePatches; }
	const Q_List<Q_WaterPatch>	&GetVisiblePatches() const { return visiblePatches; }
	void						*GetMaterial() const { return material; }
	uint32_t					 GetVertexFormat() const { return vertexFormat; }
	uint32_t					 GetVertexCapacity() const { return vertexCapacity; }
	uint32_t					 GetIndexCapacity() const { return indexCapacity; }
	uint32_t					 GetBatchCapacity() const { return batchCapacity; }
	const Q_WaterBatch			&GetBatch( uint32_t i ) const { return batches[i]; }
	HQVERTEXBUFFER				 GetVertexBuffer() const { return vertexBuffer; }
	HQINDEXBUFFER				 GetIndexBuffer() const { return indexBuffer; }
	// Counters of the last Draw: passes and batches drawn.
	uint32_t					 GetDrawnPasses() const { return drawnPasses; }
	uint32_t					 GetDrawnBatches() const { return drawnBatches; }

	// For builders and tests: a grid of default vertices without a file.
	bool CreateGrid( float cellSize, uint32_t cellsAcross, uint32_t cellsDown, const Q_Vector &origin );
	// For builders and tests: patch and block sizes, channels and waves, then the tree and buffers.
	bool SetPatchLayout( uint32_t blockAcross, uint32_t blockDown, uint32_t patchAcross, uint32_t patchDown );
	bool AllocateChannels( uint32_t count );
	bool AllocateWaves( uint32_t count );
	void SetCalmness( float value ) { calmness = value; }
	bool BuildTree();
	void SetKeyedChannelCount( uint32_t count ) { keyedChannelCount = count; }

private:
	friend class Q_WaterReader;

	bool ReadMaterial( Q_File &file );
	void FreeMaterial();
	void FreeBuffers();
	bool AllocateBatches();
	void FreeBatches();
	bool DrawPass( Q_List<Q_WaterPatch>::Node *&cursor );
	bool TestCellAtLevel( uint32_t column, uint32_t row, const Q_Vector &start, const Q_Vector &end, bool forward,
						  Q_Vector &hit ) const;

	Q_List<Q_WaterPatch>   visiblePatches;
	float				   cellSize;
	float				   inverseCellSize;
	float				   width;
	float				   depth;
	uint32_t			   cellsAcross;
	uint32_t			   cellsDown;
	uint32_t			   verticesAcross;
	uint32_t			   verticesDown;
	uint32_t			   blockCellsAcross;
	uint32_t			   blockCellsDown;
	Q_Vector			   origin;
	uint32_t			   channelCount;
	uint32_t			   keyedChannelCount;
	Q_WaterTextureChannel *channels;
	Q_WaterQuadTree		   quadTree;
	uint32_t			   patchCellsAcross;
	uint32_t			   patchCellsDown;
	uint32_t			   patchVerticesAcross;
	uint32_t			   patchVerticesDown;
	uint32_t			   verticesPerPatch;
	uint32_t			   waveCount;
	Q_WaterWave			  *waves;
	float				   calmness;
	uint32_t			   lastUpdateTime;
	Q_WaterRipples		   ripples;
	uint32_t			   emitterCount;
	Q_WaterEmitterRecord  *emitters;
	void				  *material; // a pooled HQMATERIAL, null without the material pool
	HQVERTEXBUFFER		   vertexBuffer;
	HQINDEXBUFFER		   indexBuffer;
	uint32_t			   vertexFormat;
	Q_VertexFormat		   vertexLayout;
	Q_WaterBatch		  *batches;
	uint32_t			   batchCapacity;
	uint32_t			   batchCount;
	uint32_t			   vertexCapacity;
	uint32_t			   indexCapacity;
	uint32_t			  *columnOffsets;
	uint32_t			  *rowOffsets;
	Q_WaterVertex		  *vertices;
	Q_Plane				   plane;
	Q_TerrainTextureSource textureSource;
	const Q_WaterSettings *settings;
	uint32_t			   drawnPasses;
	uint32_t			   drawnBatches;
};

template <class Visit>
void Q_Water::ForEachVisibleVertex( Visit visit ) const {
	for ( const Q_List<Q_WaterPatch>::Node *n = visiblePatches.GetHeadNode(); n != nullptr; n = n->next ) {
		const uint32_t X = n->data->GetOriginColumn();
		const uint32_t Y = n->data->GetOriginRow();
		for ( uint32_t r = Y; r < Y + patchVerticesDown && r < verticesDown; r++ ) {
			for ( uint32_t c = X; c < X + patchVerticesAcross && c < verticesAcross; c++ ) {
				visit( c + r * verticesAcross, c, r );
			}
		}
	}
}

#endif
