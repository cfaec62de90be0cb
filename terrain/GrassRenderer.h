#ifndef TERRAIN_GRASSRENDERER_H
#define TERRAIN_GRASSRENDERER_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_List.h"
#include "base/Q_Vector.h"
#include "effects/engine/Q_UVAnimator.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_VertexBuffer.h"

class Q_Terrain;
class Q_TerrainPatch;
class UnitInfluenceGrid;

/*
===============================================================================

	GrassRenderer

	Swaying grass near the camera: one camera-facing triangle per blade on a
	regular sub-grid of every visible terrain patch whose composition marks
	grass ('G'), thinned by a smooth density table, the terrain's vertex
	alpha and distance, and bent by a small elastic step under wind, units
	and buildings (the unit influence grid). A pool of 100 tiles keeps the
	blades' state while their patch stays in view. Pure decoration: no
	random numbers (table sines of positions), nothing simulated read or
	changed.

===============================================================================
*/

// The level's nine grass values.
struct GrassSettings {
	int32_t	 textureAnimation = 119; // the UV animation of the blade texture
	uint32_t subdivision = 4;		 // blades per cell along each axis, 1 to 8
	float	 stiffness = 1.0f;
	float	 damping = 1.0f;
	float	 windResponse = 1.0f;
	float	 pushStrength = 1.0f;
	float	 height = 1.0f;
	Q_Color	 colour;
	bool	 on = true;

	// From the level's words: -1 animation means 119; a subdivision outside 1..8 is clamped into it.
	static GrassSettings FromWords( const uint32_t words[8], uint8_t last );
};

// What the grass needs of the camera, weather, time of day, fog and textures; a null entry gives the
// stated default.
struct GrassServices {
	bool ( *getCameraEye )( Q_Vector &eye );				   // null: no eye (every fade 0)
	bool ( *getCameraRight )( Q_Vector &right );			   // the camera-facing right axis; null: x
	uint32_t ( *getGameTime )();							   // game-clock ms; null: 0
	void ( *getWindAt )( const Q_Vector &p, Q_Vector &out );   // null: no wind
	bool ( *getLightDirection )( Q_Vector &direction );		   // null: straight down
	bool ( *getFogFactor )( float x, float y, float &factor ); // false: fog of war off
	HQTEXTURE( *getTerrainStage1Texture )
	(); // the level's texture of channel 1
};

extern GrassServices g_GrassServices;

struct GrassTile {
	static constexpr uint32_t MAX_BLADES = 1024;
	Q_TerrainPatch			 *owner;
	uint32_t				  patchSlot;
	Q_Vector				  offsets[MAX_BLADES];
	Q_Vector				  velocities[MAX_BLADES];
};

// The 48-byte vertex of a blade: position, normal, diffuse, specular and two texture sets.
struct GrassVertex {
	float	 x, y, z;
	float	 nx, ny, nz;
	uint32_t diffuse;
	uint32_t specular;
	float	 u0, v0;
	float	 u1, v1;
};
static_assert( sizeof( GrassVertex ) == 48, "grass vertices are 48 bytes" );

class GrassRenderer {
public:
	static constexpr uint32_t NUM_TILES = 100;
	static constexpr uint32_t MAX_SIDE = 32;
	static constexpr uint32_t FVF = 0x2D2;
	static constexpr uint8_t  GRASS_CODE = 'G';

	GrassRenderer();
	~GrassRenderer() { Kill(); }
	GrassRenderer( const GrassRenderer & ) = delete;
	GrassRenderer &operator=( const GrassRenderer & ) = delete;

	// At game start after the level: settings, capacities, the density table, the tile pool on the
	// first start, the blade texture's UV animation (from its cache) bound to the animator, the buffers and
	// material (while the rasterizer runs); the option on.
	bool Init( const GrassSettings &settings, Q_Terrain *terrain );
	// Forgets the level and terrain, option on, tiles, lists, table, buffers, material and the blade animation
	// released, the animator cleared.
	void Kill();
	bool IsInitialised() const { return terrain != nullptr; }

	// Every rendered frame, when the terrain exists, the level has grass and the option is on.
	void Draw();
	// One elastic step of one blade against the influence grid (origin gridX, gridY).
	void StepBlade( float x, float y, float z, float gridX, float gridY, Q_Vector &offset, Q_Vector &velocity,
					float &height, uint32_t elapsedMs ) const;

	void SetOption( bool on ) { optionOn = on; }
	bool GetOption() const { return optionOn; }

	// A patch at (column, row) can carry grass: not past cells across - 4 or cells down - 4.
	static bool		IsPatchInGrassArea( uint32_t column, uint32_t row, uint32_t cellsAcross, uint32_t cellsDown );
	// The corner mask of a patch from its four composition codes ('G' corners).
	static uint32_t GetCornerMask( uint32_t cornerValues );
	// 0.2 x speed-independent bump sum of the corners in the mask, within [0, 1].
	float			GetDensity( uint32_t mask, uint32_t column, uint32_t row ) const;

	const GrassSettings &GetSettings() const { return settings; }
	uint32_t			 GetBladesPerTile() const { return bladesPerTile; }
	uint32_t			 GetVertexCapacity() const { return vertexCapacity; }
	uint32_t			 GetTilesPerPass() const { return tilesPerPass; }
	uint32_t			 GetFreeTileCount() const { return freeTiles.GetCount(); }
	uint32_t			 GetTileCount() const { return current.GetCount(); }
	uint32_t			 GetLastBladeCount() const { return lastBlades; }
	uint32_t			 GetLastPassCount() const { return lastPasses; }
	const GrassTile		*GetTileOf( const Q_TerrainPatch *patch ) const;
	const Q_UVAnimator	&GetBladeAnimator() const { return bladeAnimator; }
	// The last blade built without a buffer (left base, tip, right base).
	const GrassVertex	*GetScratch() const { return scratch; }

private:
	void	 BuildDensityTable();
	void	 ReleaseDeviceResources();
	void	 ReleaseBladeAnimation();
	void	 CreateDeviceResources();
	void	 SettleTile( GrassTile &tile, const Q_TerrainPatch &patch, uint32_t mask );
	// The blades of one patch into out (null: built into a scratch and dropped); returns the blades.
	uint32_t DrawPatch( GrassTile &tile, const Q_TerrainPatch &patch, uint32_t mask, const float fades[4], bool partly,
						uint32_t elapsed, GrassVertex *out );
	uint32_t PatchSlotOf( const Q_TerrainPatch &patch ) const;

	GrassSettings			  settings;
	Q_Terrain				 *terrain;
	bool					  optionOn;
	uint32_t				  lastFrame;
	uint32_t				  bladesPerTile;
	uint32_t				  vertexCapacity;
	uint32_t				  tilesPerPass;
	uint32_t				  side; // blades along a patch side: 4a
	float					  density[16][MAX_SIDE][MAX_SIDE];
	GrassTile				 *tiles;
	Q_List<GrassTile>		  freeTiles;
	Q_List<GrassTile>		  previous;
	Q_List<GrassTile>		  current;
	Q_List<GrassTile>::Node **patchSlots;
	uint32_t				  patchSlotCount;
	uint32_t				  patchesAcross;
	HQVERTEXBUFFER			  vertexBuffer;
	HQINDEXBUFFER			  indexBuffer;
	HQMATERIAL				  material;
	HQUVANIMATION			  bladeAnimation;
	Q_UVAnimator			  bladeAnimator; // set to each blade's cell of the atlas
	Q_Vector				  right;
	Q_Vector				  sunAxis;
	Q_Vector				  eye;
	bool					  hasEye;
	GrassVertex				  scratch[3]; // a blade's vertices when there is no buffer to write
	uint32_t				  lastBlades;
	uint32_t				  lastPasses;
};

extern GrassRenderer g_GrassRenderer;

#endif
