#ifndef TERRAIN_Q_TERRAIN_H
#define TERRAIN_Q_TERRAIN_H

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Color.h"
#include "base/Q_Plane.h"
#include "base/Q_Ray.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "terrain/Q_TerrainChannels.h"
#include "terrain/Q_TerrainQuadTree.h"
#include "render/device/Q_VertexFormat.h"

class Q_File;
class Q_ByteReader;
class Q_Frustum;

// Reads one MATL chunk at the file's position into a new material handle; false fails the load.
typedef bool ( *Q_TerrainMaterialReader )( Q_File &file, void **material, void *user );
// Gives a slot's material back to its pool (reset first).
typedef void ( *Q_TerrainMaterialRelease )( void *material, void *user );
// A new empty material for a slot past the ones in use; false leaves the slot without one.
typedef bool ( *Q_TerrainMaterialCreate )( void **material, void *user );

/*
===============================================================================

	Q_TerrainVertex

	One record per grid vertex, 128 bytes so an index becomes a record by a
	shift. The planes belong to the cell whose near corner is this vertex.
	File word A: bit 0 marks that cell a hole, bits 16-21 pick the shade-ramp
	entry. The tangent stays zero (no vertex format asks for it yet).

===============================================================================
*/

struct alignas( 16 ) Q_TerrainVertex {
	float	 height;
	Q_Color	 primary;
	Q_Color	 secondary;
	uint32_t pad0;
	Q_Vector normal;
	Q_Plane	 upper;
	Q_Plane	 lower;
	Q_Vector tangent;
	uint32_t wordA;
	uint32_t wordB;
	uint32_t pad1[2];

	void SetDefaults();
};

static_assert( sizeof( Q_TerrainVertex ) == 128, "terrain vertex records are 128 bytes" );

struct Q_TerrainSurfaceType {
	uint8_t typeByte;
	int32_t typeValue;
	Q_Color color;
};

struct Q_TerrainMaterialSlot {
	static const int STAGES = 16;

	void	*material; // the material manager's handle, null when the slot has none
	int32_t	 stageChannel[STAGES];
	int32_t	 stageCoordinateSet[STAGES];
	uint32_t stageCount;
};

// Called for an unlisted record version: the fatal path by default.
typedef void ( *Q_TerrainFatalHandler )( const char16_t *message, const char16_t *function, const char16_t *file,
										 int line );

/*
===============================================================================

	Q_Terrain

	The heightfield ground: W x H square cells over the world's x-y plane,
	(W + 1) x (H + 1) vertex records. Each cell splits along the diagonal from
	(i + 1, j) to (i, j + 1) into a lower and an upper triangle. Heights,
	planes, normals, surface types and the segment and sphere tests are
	derived from the file at load only and feed the simulation; colours,
	channel textures and drawing are presentation. Queries clamp out-of-range
	positions as each one says and keep no state between calls.

===============================================================================
*/

class Q_Terrain {
public:
	static const int MATERIAL_SLOTS = 10;
	static const int SURFACE_TYPES = 256;
	static const int SHADE_RAMP = 64;
	static const int MAX_CHANNELS = 16;
	static const int MAX_COORDINATE_SETS = 16;

	Q_Terrain();
	~Q_Terrain();
	Q_Terrain( const Q_Terrain & ) = delete;
	Q_Terrain &operator=( const Q_Terrain & ) = delete;

	// Sets the grid: cells across and down are the world size times the inverse cell size,
	// truncated. False, grid unchanged, for a cell size that is not above 0 or a negative size.
	bool SetGrid( float cellSize, float worldWidth, float worldHeight );
	// Grid plus default vertex records (for builders and tests); false as SetGrid or when too large.
	bool CreateVertices( float cellSize, float worldWidth, float worldHeight );
	// Frees everything the terrain holds and sets the defaults.
	void Free();

	// Reads a terrain record (versions 100 to 104) from the open file.
	bool ReadFromFile( Q_File &file );
	// Reads one MATL chunk for a slot; without a reader set, the chunk header is checked and the
	// slot keeps no material.
	void SetMaterialReader( Q_TerrainMaterialReader reader, Q_TerrainMaterialRelease release, void *user,
							Q_TerrainMaterialCreate create = nullptr ) {
		materialReader = reader;
		materialRelease = release;
		materialCreate = create;
		materialReaderUser = user;
	}
	// The patch size from the non-coarse channels' granularities (their greatest common divisor),
	// else the larger sub-quadtree side, and the vertex and index counts that follow from it.
	void ComputePatchSize();
	// The sub-quadtree is square, the patch size times 2^k (k >= 1), and its vertices fit 16-bit indices.
	bool IsSubQuadTreeSizeValid() const;
	bool IsChannelCoarse( uint32_t channel ) const;

	float			GetCellSize() const { return cellSize; }
	float			GetInverseCellSize() const { return inverseCellSize; }
	float			GetWorldWidth() const { return worldWidth; }
	float			GetWorldHeight() const { return worldHeight; }
	uint32_t		GetCellsAcross() const { return cellsAcross; }
	uint32_t		GetCellsDown() const { return cellsDown; }
	uint32_t		GetVerticesAcross() const { return verticesAcross; }
	uint32_t		GetVerticesDown() const { return verticesDown; }
	uint32_t		GetTileWidth() const { return tileWidth; }
	uint32_t		GetTileHeight() const { return tileHeight; }
	uint32_t		GetPatchWidth() const { return patchWidth; }
	uint32_t		GetPatchHeight() const { return patchHeight; }
	const Q_Vector &GetOrigin() const { return origin; }
	const Q_String &GetName() const { return name; }
	int32_t			GetSurfaceTypeEntry() const { return surfaceTypeEntry; }
	const Q_Color  &GetShadeColor() const { return shadeColor; }
	const Q_Color  &GetShadeRampEntry( int i ) const { return shadeRamp[i]; }
	bool			IsShadePending() const { return shadePending; }
	// Moves on whenever a vertex's secondary colour changes; the drawn streams compare it with their own.
	uint32_t		GetSecondaryRevision() const { return secondaryRevision; }
	void			ClearShadePending() { shadePending = false; }

	// Vertex records, row by row (index i + j x (W + 1)); null before a load.
	Q_TerrainVertex		  *GetVertices() { return vertices; }
	const Q_TerrainVertex *GetVertices() const { return vertices; }

	// Queries, as described in the banner of each definition.
	float GetHeightAt( float x, float y ) const;
	void  GetNormalAt( float x, float y, Q_Vector &out ) const;
	float GetHeightAndNormalAt( float x, float y, Q_Vector &out ) const;
	void  GetCellAt( float x, float y, uint32_t &column, uint32_t &row ) const;
	void  GetVertexAt( float x, float y, uint32_t &column, uint32_t &row ) const;
	void  GetNearestVertexAt( float x, float y, uint32_t &column, uint32_t &row ) const;
	void  GetNearestVertexIndex( float x, float y, uint32_t &index ) const;
	void  GetCellCorner( uint32_t column, uint32_t row, float &x, float &y ) const;
	void  GetVertexPosition( uint32_t column, uint32_t row, Q_Vector &out ) const;
	float GetVertexHeight( uint32_t index ) const { return vertices[index].height; }
	void  GetVertexNormal( uint32_t index, Q_Vector &out ) const { out.CopyFrom( vertices[index].normal ); }
	void  GetVertexNormalAt( float x, float y, Q_Vector &out ) const;
	void  GetColorAt( float x, float y, Q_Color &out ) const;
	void  GetSecondaryColorAt( float x, float y, Q_Color &out ) const;
	void  GetVertexColor( uint32_t column, uint32_t row, Q_Color &out ) const;
	void  GetVertexSecondaryColor( uint32_t column, uint32_t row, Q_Color &out ) const;
	void  SetVertexSecondaryColor( uint32_t column, uint32_t row, const Q_Color &color );
	void  SetVertexAlpha( uint32_t index, float alpha );
	float GetVertexAlpha( uint32_t index ) const;

	// The surface type number under the point; -1 when the lookup has no entry for its byte.
	int32_t GetSurfaceTypeAt( float x, float y ) const;
	// Reads the surface-type table from the terrain-sets archive entry (the stored entry number).
	void	LoadSurfaceTypes();
	void	SetTerrainSetsArchive( Q_ArchiveHandle archive ) { terrainSets = archive; }
	// Adds or replaces the record of a type byte (the table's reader uses this too).
	void	AddSurfaceType( uint8_t typeByte, int32_t typeValue, const Q_Color &color );
	int		GetSurfaceTypeCount() const { return surfaceTypeCount; }

	void BuildPlanesAndNormals();
	void BuildShadeRamp();
	void ApplyShading();

	// Segment and sphere tests; normal may be null.
	bool CastRay( const Q_Vector &origin, const Q_Vector &direction, Q_Vector &hit, Q_Vector *normal ) const;
	bool IntersectSegment( const Q_LineSegment &segment, Q_Vector &hit, Q_Vector *normal ) const;
	bool IntersectVerticalSegment( float x, float y, float z0, float z1, Q_Vector &hit, Q_Vector *normal ) const;
	bool IntersectSphere( const Q_Vector &center, float radius, Q_Vector &contact, Q_Vector *normal ) const;

	// Composition channel, coordinate sets and texture channels.
	Q_TerrainCompositionChannel			 &GetCompositionChannel() { return composition; }
	const Q_TerrainCompositionChannel	 &GetCompositionChannel() const { return composition; }
	const Q_TerrainExtensionChannel		 &GetExtensionChannel() const { return extension; }
	uint32_t							  GetCoordinateSetCount() const { return coordinateSetCount; }
	const Q_TerrainTextureCoordinateSet	 &GetCoordinateSet( uint32_t n ) const { return coordinateSets[n]; }
	float								  GetCoordinateU( uint32_t column, uint32_t row, uint32_t set ) const;
	float								  GetCoordinateV( uint32_t column, uint32_t row, uint32_t set ) const;
	void								  PrepareCoordinateSets();
	uint32_t							  GetChannelCount() const { return channelCount; }
	bool								  HasIndexedChannels() const { return indexedChannels; }
	const Q_TerrainTextureChannel		 &GetTextureChannel( uint32_t n ) const { return textureChannels[n]; }
	const Q_TerrainIndexedTextureChannel &GetIndexedChannel( uint32_t n ) const { return indexedTextureChannels[n]; }
	const Q_TerrainTextureIndexManager	 &GetTextureIndexManager() const { return indexManager; }
	uint32_t							  GetChannelBlockWidth( uint32_t channel ) const;
	uint32_t							  GetChannelBlockHeight( uint32_t channel ) const;
	void								  SetChannelTexture( uint32_t channel, uint32_t column, uint32_t row, int32_t archiveIndex );
	void								  FillChannel( uint32_t channel, Q_TerrainTexture texture );
	Q_TerrainTexture					  GetChannelTextureAt( uint32_t channel, uint32_t column, uint32_t row ) const;

	// Texture references: where the channels take and give back textures (none when unset).
	void						  SetTextureSource( const Q_TerrainTextureSource &source ) { textureSource = source; }
	const Q_TerrainTextureSource &GetTextureSource() const { return textureSource; }
	Q_TerrainTexture			  AcquireTexture( int32_t archiveIndex ) const;
	void						  ReleaseTexture( Q_TerrainTexture texture ) const;

	// Material slots.
	void						*GetMaterial( uint32_t slot ) const;
	uint32_t					 GetMaterialCount() const { return materialCount; }
	const Q_TerrainMaterialSlot &GetMaterialSlot( uint32_t slot ) const { return materialSlots[slot]; }
	void						 SetMaterialCount( uint32_t count ) { materialCount = count; }
	void						 SetMaterialStageChannel( uint32_t slot, uint32_t stage, uint32_t channel );
	void						 SetMaterialStageCoordinateSet( uint32_t slot, uint32_t stage, uint32_t set );
	void						 SetMaterialStageCount( uint32_t slot, uint32_t count );

	// The patch holding the vertex re-reads its textures.
	void	 RefreshPatchAtVertex( uint32_t column, uint32_t row ) const;
	void	 RefreshAllPatches();
	uint32_t GetPatchRefreshCount() const { return patchRefreshes; }

	// Culling: the visible lists for the rasterizer's view frustum, or for the one given.
	void						  UpdateVisibility();
	void						  UpdateVisibility( const Q_Frustum &frustum );
	Q_TerrainQuadTree			 &GetQuadTree() const { return quadTree; }
	Q_List<Q_TerrainPatch>		 &GetVisiblePatches() { return visiblePatches; }
	Q_List<Q_TerrainSubQuadTree> &GetDrawNodes() { return drawNodes; }
	// First column and row, last column and row of the visible patches; (~0, ~0, 0, 0) when none.
	void						  GetVisibleCellRect( uint32_t rect[4] ) const;
	void						  ResetVisibleLists();
	void						  AddVisiblePatch( Q_TerrainPatch &patch, uint32_t width, uint32_t height );
	void						  AddDrawNode( Q_TerrainSubQuadTree &sub ) { drawNodes.Append( &sub ); }

	// Static meshes (buffers only while the rasterizer runs).
	void				  BuildVertexFormat();
	void				  CreateStaticMeshes();
	void				  UpdateAllStaticMeshes();
	void				  RefreshVisibleDiffuse();
	// Draws the visible patches of the draw-node list with the slot materials (pooled handles).
	void				  DrawStaticMeshes();
	uint32_t			  GetStreamFVF( int stream ) const { return streamFVF[stream]; }
	uint32_t			  GetSlotCount() const { return slotCount; }
	int32_t				  GetSlotSet( uint32_t slot ) const { return slotToSet[slot]; }
	bool				  HasTangents() const { return tangentFlag; }
	// Adds a tangent slot to the next vertex format (no terrain asks for one yet).
	void				  SetTangents( bool on ) { tangentFlag = on; }
	uint32_t			  GetPatchVertexCount() const { return patchVertexCount; }
	uint32_t			  GetPatchIndexCount() const { return patchIndexCount; }
	uint32_t			  GetSubQuadTreeVertexCount() const { return subQuadTreeVertexCount; }
	uint32_t			  GetSubQuadTreeIndexCount() const { return subQuadTreeIndexCount; }
	const Q_VertexFormat &GetPositionLayout() const { return positionLayout; }
	const Q_VertexFormat &GetTextureLayout() const { return textureLayout; }
	HQVERTEXDECLARATION	  GetVertexDeclaration() const { return declaration; }
	uint32_t			  GetSlotOffsetU( uint32_t slot ) const { return slotOffsetU[slot]; }
	uint32_t			  GetSlotOffsetV( uint32_t slot ) const { return slotOffsetV[slot]; }
	uint32_t			  GetSlotTile( uint32_t slot ) const { return slotTile[slot]; }
	void				  SetSlotOrigin( uint32_t slot, uint32_t u, uint32_t v, uint32_t tile ) {
						 slotOffsetU[slot] = u;
						 slotOffsetV[slot] = v;
						 slotTile[slot] = tile;
	}

	// The handler of unlisted record versions (FatalAssert unless replaced).
	static void SetFatalHandler( Q_TerrainFatalHandler handler );
	static void RaiseFatal( const char16_t *message, const char16_t *function, const char16_t *file, int line );

private:
	friend class Q_TerrainReader;
	bool ReadMaterialChunk( Q_File &file, uint32_t slot );

	bool ClipAndWalk( const Q_LineSegment &segment, Q_Vector &hit, Q_Vector *normal ) const;
	bool TestCell( uint32_t column, uint32_t row, const Q_LineSegment &segment, bool rows, float dx, float dy,
				   Q_Vector &hit, Q_Vector *normal ) const;
	void BuildCellRanges();
	bool AllocateVertices();
	void DestroyChannels();
	void FreeStaticMeshes();

	float							cellSize;
	float							inverseCellSize;
	float							worldWidth;
	float							worldHeight;
	uint32_t						cellsAcross;
	uint32_t						cellsDown;
	uint32_t						verticesAcross;
	uint32_t						verticesDown;
	uint32_t						tileWidth;
	uint32_t						tileHeight;
	Q_Vector						origin;
	Q_TerrainTextureIndexManager	indexManager;
	uint32_t						channelCount;
	bool							indexedChannels;
	Q_TerrainTextureChannel		   *textureChannels;
	Q_TerrainIndexedTextureChannel *indexedTextureChannels;
	uint32_t						coordinateSetCount;
	Q_TerrainTextureCoordinateSet  *coordinateSets;
	Q_TerrainCompositionChannel		composition;
	Q_TerrainExtensionChannel		extension;
	Q_String						name;
	int32_t							surfaceTypeEntry;
	Q_ArchiveHandle					terrainSets;
	Q_TerrainSurfaceType			surfaceTypes[SURFACE_TYPES];
	int								surfaceTypeCount;
	int16_t							surfaceLookup[SURFACE_TYPES]; // index into surfaceTypes, -1 none
	Q_Color							shadeColor;
	bool							shadePending;
	uint32_t						secondaryRevision = 1;
	uint32_t						patchWidth;
	uint32_t						patchHeight;
	Q_TerrainMaterialSlot			materialSlots[MATERIAL_SLOTS];
	uint32_t						materialCount;
	Q_TerrainVertex				   *vertices;
	Q_Color							shadeRamp[SHADE_RAMP];
	Q_TerrainTextureSource			textureSource;
	mutable uint32_t				patchRefreshes;
	Q_TerrainMaterialReader			materialReader;
	Q_TerrainMaterialRelease		materialRelease;
	Q_TerrainMaterialCreate			materialCreate;
	void						   *materialReaderUser;
	// Presentation: the culling tree is refreshed through the channels' const view of the terrain.
	mutable Q_TerrainQuadTree		quadTree;
	Q_List<Q_TerrainPatch>			visiblePatches;
	Q_List<Q_TerrainSubQuadTree>	drawNodes;
	uint32_t						visibleRect[4];
	uint32_t						patchVertexCount;
	uint32_t						patchIndexCount;
	uint32_t						subQuadTreeVertexCount;
	uint32_t						subQuadTreeIndexCount;
	uint32_t						streamFVF[4];
	uint32_t						slotCount;
	int32_t							slotToSet[MAX_COORDINATE_SETS];
	bool							tangentFlag;
	Q_VertexFormat					positionLayout;
	Q_VertexFormat					textureLayout;
	HQVERTEXDECLARATION				declaration;
	uint32_t						slotOffsetU[MAX_COORDINATE_SETS];
	uint32_t						slotOffsetV[MAX_COORDINATE_SETS];
	uint32_t						slotTile[MAX_COORDINATE_SETS];

	// Lowest and highest corner of every cell, row by row, made with the planes: the segment walk passes
	// cells the segment clears by far without reading their corners.
	struct CellRange {
		float low, high;
	};
	std::vector<CellRange> cellRanges;
};

// Takes the terrain's textures from the texture manager and its materials from the material manager.
void Q_TerrainUseDeviceResources( Q_Terrain &terrain );

#endif
