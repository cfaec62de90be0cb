/*
 * Turns the records of a loaded level into working parts (terrain materials, pathing categories,
 * water bodies, lights, decals) and answers queries about them. Device, light, decal and water
 * surface work goes through the pointers in g_LevelServices, each tested for null before it is
 * called. BuildWaterBodies has to run before SetWaterMode, UpdateWater, DrawWater and
 * GetWaterDepth find anything, because they all work on waterBodies. SetWaterMode and
 * SetTerrainDetail lower the value asked for to what the device reports. FreeData drops only the
 * file records, while Unload also gives back what was made from them.
 */
#include "world/Level.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/GameRandom.h"
#include "app/ResourceArchives.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "database/DatLoader.h"
#include "platform/gfx/D3DTypes.h"
#include "effects/engine/Q_TextureAnimation.h"
#include "effects/engine/Q_UVAnimation.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_Water.h"

// The callbacks at GetWaterDepthCallback and GetWindFactorCallback read this object, and the
// destructor treats it differently from other levels.
Level		  g_Level;
Q_Terrain	 *g_LevelTerrain = nullptr;
LevelServices g_LevelServices;

namespace {

// Indexed by category number, so the order must match the rows of the pathing-category table: row
// 0 gets the walker name, row 1 the building name. FindPathingCategory looks categories up by
// these texts.
const char16_t *const kCategoryNames[Level::NUM_CATEGORIES] = { u"PATHING_CATEGORY_WALKER", u"PATHING_CATEGORY_BUILDING" };
// Texture ids for terrain channel 2; SetTerrainDetail draws one of the three at random for each
// block.
const int32_t		  kDetailTextures[3] = { 1011, 2576, 2577 };

// The diagonal (1, 1, 0) scaled to unit length, so x and y are both about 0.7071; w stays 1.
Q_Vector DefaultDirection() {
	Q_Vector	v( 1.0f, 1.0f, 0.0f, 1.0f );
	const float inverse = 1.0f / std::sqrt( 2.0f );
	v.x *= inverse;
	v.y *= inverse;
	return v;
}

// Entry numbers in the material archive for the terrain slots: the first for detail level 0, the
// second for level 1.
const uint32_t kPlainTerrainMaterial = 13;
const uint32_t kDetailTerrainMaterial = 14;
// These constants carry the numeric values of the Direct3D 9 enumerations of the same names, so
// they must not be renumbered.
const uint32_t D3DTOP_SELECTARG1 = 2;
const uint32_t D3DTOP_MODULATE = 4;
const uint32_t D3DTA_DIFFUSE = 0;
const uint32_t D3DTA_TEXTURE = 2;
const uint32_t D3DMCS_COLOR1 = 1;
const uint32_t D3DTADDRESS_CLAMP = 3;
const uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;
const uint32_t D3DTTFF_COUNT3 = 3;

// The slot's pooled material, null when the slot has none or the material manager is not running.
Q_Material *TerrainSlotMaterial( const Q_Terrain &terrain, uint32_t slot ) {
	void *handle = terrain.GetMaterial( slot );
	return handle != nullptr ? Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( handle ) ) : nullptr;
}

// Reads entry `index` of the material archive into the slot's material; nothing without either.
void LoadTerrainMaterial( const Q_Terrain &terrain, uint32_t slot, uint32_t index ) {
	Q_Material *material = TerrainSlotMaterial( terrain, slot );
	if ( material != nullptr && g_ResourceArchives[ARCHIVE_MATERIALS] != nullptr ) {
		material->LoadFromArchive( index, g_ResourceArchives[ARCHIVE_MATERIALS] );
	}
}

// Archive entries for the water surface: 8 is loaded for a reflecting body, 9 for a plain one.
const uint32_t WATER_MATERIAL_REFLECTION = 8;
const uint32_t WATER_MATERIAL_PLAIN = 9;
const uint32_t ENVIRONMENT_MAP_SIZE = 256;

// Turns the body's opaque surface into the water object. Null means the body has no surface or the
// service is not set, and the callers then leave out whatever needs a surface.
Q_Water *SurfaceOf( const LevelWaterBody &body ) {
	return body.surface != nullptr && g_LevelServices.getWaterSurface != nullptr ? g_LevelServices.getWaterSurface( body.surface ) : nullptr;
}

Q_Material *SurfaceMaterial( const Q_Water &water ) {
	void *handle = water.GetMaterial();
	return handle != nullptr ? Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( handle ) ) : nullptr;
}

// Entry `index` of the material archive read into the surface's material; null (nothing read) without either.
Q_Material *LoadSurfaceMaterial( const Q_Water &water, uint32_t index ) {
	Q_Material *material = SurfaceMaterial( water );
	if ( material != nullptr && g_ResourceArchives[ARCHIVE_MATERIALS] != nullptr ) {
		material->LoadFromArchive( index, g_ResourceArchives[ARCHIVE_MATERIALS] );
	}
	return material;
}

// The body's animations, their players and its bump texture given back.
void ReleaseBodyAnimations( LevelWaterBody &body ) {
	// The handles are nulled below, so a second call on the same body releases nothing twice. The
	// surface itself is not touched here; its owner gives it back separately.
	if ( body.textureAnimationHandle != nullptr ) {
		Q_TextureAnimation::Release( body.textureAnimationHandle );
	}
	if ( body.uvAnimationHandle != nullptr ) {
		Q_UVAnimation::Release( body.uvAnimationHandle );
	}
	if ( body.bumpTexture != nullptr ) {
		Q_TextureManager::ReleaseTexture( static_cast<HQTEXTURE>( body.bumpTexture ) );
	}
	body.textureAnimationHandle = nullptr;
	body.uvAnimationHandle = nullptr;
	body.bumpTexture = nullptr;
	body.textureAnimator.Reset();
	body.uvAnimator.Clear();
}

} // namespace

/*
================
ReflectionTransform

The inverse of the view's rotation (its translation row cleared first), with the second and third column
of every row exchanged.
================
*/
Q_Matrix ReflectionTransform( const Q_Matrix &view ) {
	Q_Matrix rotation;
	rotation.CopyFrom( view );
	// Elements 12 to 14 hold the translation. With them at zero the inverse is a pure rotation, so
	// a reflection vector is only turned and not shifted by the camera's position.
	rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
	rotation.Invert();
	for ( int row = 0; row < 4; row++ ) {
		// The cube is filled with world y and z exchanged (the +Z side looks along world +Y), so
		// the lookup vector needs the same exchange to hit the right face.
		std::swap( rotation.m[row * 4 + 1], rotation.m[row * 4 + 2] );
	}
	return rotation;
}

/*
================
OpacityFactor

The opacity clamped to 0 .. 0.99 as a 32-bit fraction (truncated): its top byte is the alpha.
================
*/
uint32_t OpacityFactor( float opacity ) {
	// The comparisons are ordered so that NaN fails the first one and gives 0. The cap at 0.99
	// keeps the product below 2^32, which 1.0 would reach and a 32-bit value cannot hold. An
	// opacity of 0.5 gives 0x80000000, alpha 0x80; full opacity ends with a top byte of 0xFD.
	const float clamped = opacity > 0.0f ? ( opacity < 0.99f ? opacity : 0.99f ) : 0.0f;
	return static_cast<uint32_t>( static_cast<double>( clamped ) * 4294967296.0 );
}

namespace {

// The context is the terrain that LevelSetPathingTerrain stored beside this function, so both must
// be set together.
float HeightAtCallback( float x, float y, void *context ) {
	return static_cast<const Q_Terrain *>( context )->GetHeightAt( x, y );
}

} // namespace

/*
================
LevelGrassSettings::SetDefaults

-1, 4, 1.0 five times, -1, 1.
================
*/
void LevelGrassSettings::SetDefaults() {
	// The words are raw 32 bits: some hold integers and some hold the bit pattern of a float,
	// which is why 1.0 is written below as a hexadecimal constant.
	words[0] = static_cast<uint32_t>( -1 );
	words[1] = 4;
	for ( int i = 2; i < 7; i++ ) {
		words[i] = 0x3F800000u; // 1.0f
	}
	words[7] = static_cast<uint32_t>( -1 );
	last = 1;
}

/*
================
Level::Level
================
*/
Level::Level()
	: loaded( false ), nameTextId( 0 ), headerValueB( 0 ), headerValue1( 0 ), headerValue2( 0 ), maxPlayers( 0 ), headerFlag( 1 ),
	  modeBits( 0 ), terrain( nullptr ), terrainNode( nullptr ), fogBlend( 0.3f ), categoriesMade( false ), waterMode( -1 ),
	  environmentWanted( false ), environmentCube( nullptr ), waterValue( -1 ), terrainDetail( -1 ), cloudStage( 1 ), environmentByte( 15 ) {
	// A camera boundary may bring fewer cells than the picture holds, and the remainder then keeps
	// these zeros.
	std::memset( picture, 0, sizeof( picture ) );
	fogColor = Q_Color( 0.25f, 0.5f, 0.5f, 0.3f );
	// Shared with Unload, so a level that was unloaded has the same weather as a new one. The
	// time-of-day values, the fog colour and the grass settings below are not put back by Unload.
	SetWeatherDefaults();
	todDawn = 0.25f;
	todDusk = 0.75f;
	todDayLength = 3600.0f;
	todStart = 0.5f;
	todFlag = 0;
	todValue = 1.0f;
	todAmbient = Q_Color( 1.0f, 1.0f, 0.83529f, 1.0f );
	todIntensity = 0.3f;
	grass.SetDefaults();
}

// The game's level is unloaded by shutdown; at exit the terrain list, the decal pool and the light and water
// managers it would give its parts back to may be gone before it. Levels of a scope of their own unload here.
Level::~Level() {
	if ( this != &g_Level ) {
		Unload();
	}
}

/*
================
Level::SetWeatherDefaults
================
*/
void Level::SetWeatherDefaults() {
	vectorF = DefaultDirection();
	windDirection = DefaultDirection();
	// Copied from windDirection, so both winds start out equal and the line above has to come
	// first.
	secondWind = windDirection;
	minHumidity = 0.0f;
	maxHumidity = 100.0f;
	humidity = 50.0f;
	minWindSpeed = 0.0f;
	maxWindSpeed = 100.0f;
	windSpeed = 50.0f;
	levelWind = 50.0f;
	windVariance = 0.0f;
	cloudTexture = nullptr;
	cloudDrift = 0.0f;
	environmentE = 100.0f;
	cloudU = 0.0f;
	cloudV = 0.0f;
	rainRow = 0;
	windRow = 0;
	lastCloudUpdate = 0;
	// In the same unit as the time given to UpdateCloudsAndWind. With the last update at 0, the
	// first one happens as soon as that time passes 30.
	cloudInterval = 30;
	clouds = 1;
	for ( int i = 0; i < 4; i++ ) {
		margins[i] = 0.0f;
		secondMargins[i] = 0.0f;
	}
}

/*
================
Level::FreeData

Every array of file records and the name table; what was created from them stays.
================
*/
void Level::FreeData() {
	players.clear();
	placed.clear();
	effects.clear();
	sounds.clear();
	soundPositions.clear();
	markers.clear();
	waypoints.clear();
	cameraPaths.clear();
	cameraGrid.clear();
	lightRecords.clear();
	decalRecords.clear();
	boundaries.clear();
	spare.clear();
	terrainExtras.clear();
	sunKeys.clear();
	// Only surfaces that are still with their record are released here. BuildWaterBodies nulls the
	// record's pointer when a body takes the surface over, so a surface in use by a body is not
	// released through its record.
	for ( LevelWaterBody &w : waterRecords ) {
		if ( w.surface != nullptr && g_LevelServices.releaseWaterSurface != nullptr ) {
			g_LevelServices.releaseWaterSurface( w.surface );
		}
	}
	waterRecords.clear();
	names.Clear();
	sectionOrder.clear();
}

/*
================
Level::Unload
================
*/
void Level::Unload() {
	if ( terrainNode != nullptr ) {
		g_TerrainList.Release( terrainNode );
	}
	// The two globals are cleared only when they point at this level's own parts, so unloading a
	// second level leaves the first one's terrain in place.
	if ( g_LevelTerrain == terrain ) {
		g_LevelTerrain = nullptr;
	}
	if ( g_PathingTerrain == &pathingTerrain ) {
		g_PathingTerrain = nullptr;
	}
	terrain = nullptr;
	terrainNode = nullptr;
	pathingTerrain = PathingTerrain();
	FreeData();
	for ( PathingCategory &c : categories ) {
		// The regions are held by a plain pointer that the category owns; they must be deleted
		// before the assignment below overwrites it.
		delete c.regions;
		c = PathingCategory();
	}
	categoriesMade = false;
	pathingExtras.clear();
	cellBits.Free();
	// The bodies own their surfaces by now, so each is given back here along with its animations
	// before the list is cleared.
	for ( LevelWaterBody &w : waterBodies ) {
		if ( w.surface != nullptr && g_LevelServices.releaseWaterSurface != nullptr ) {
			g_LevelServices.releaseWaterSurface( w.surface );
		}
		ReleaseBodyAnimations( w );
	}
	waterBodies.clear();
	FreeEnvironmentMap();
	environmentWanted = false;
	waterValue = -1;
	// -1 stands for no water set up; BuildWaterBodies moves it to 0.
	waterMode = -1;
	levelName.Clear();
	description.Clear();
	fileName.Clear();
	nameTextId = 0;
	headerValueB = 0;
	modeBits = 0;
	headerFlag = 1;
	DestroyLights();
	DestroyDecals();
	SetWeatherDefaults();
	terrainDetail = -1;
	cloudStage = 1;
	loaded = false;
}

/*
================
Level::CreatePathingCategories

Rows 0 and 1 of the pathing-category table; a category whose row is missing or off is not in use.
The cell bits: one per terrain cell, all set.
================
*/
void Level::CreatePathingCategories() {
	// Set even when the database is not loaded. The lookups then work but find categories that are
	// not in use, which differs from the null or -1 they return before this has run.
	categoriesMade = true;
	for ( int32_t i = 0; i < NUM_CATEGORIES; i++ ) {
		PathingCategory &c = categories[i];
		// Allows the categories to be made again: regions from an earlier call are deleted before
		// the entry is reset.
		delete c.regions;
		c = PathingCategory();
		const NameFourValueRecord *row = g_DatabaseLoaded ? DatLoader::GetPathCategory( i ) : nullptr;
		if ( row == nullptr || row->present == 0 ) {
			continue;
		}
		c.inUse = true;
		c.name.AssignWide( kCategoryNames[i] );
		c.index = i;
		c.valueA = row->value1;
		c.valueB = row->value2;
		c.regionsFlag = row->value3 != 0;
		c.regionsValue = row->value4;
		c.grid.emplace();
		c.first.emplace();
		if ( c.regionsFlag ) {
			// Only categories whose row asks for regions get them, so GetPathingRegions can return
			// null for a category that is in use.
			c.regions = new Regions();
		}
	}
	cellBits.Free();
	if ( terrain != nullptr ) {
		cellBits.Create( terrain->GetCellsAcross() * terrain->GetCellsDown() );
		cellBits.SetAll();
	}
}

/*
================
Level::FindPathingCategory

Same length, equal text ignoring case, in use.
================
*/
int32_t Level::FindPathingCategory( const Q_String &name ) const {
	if ( !categoriesMade ) {
		return -1;
	}
	for ( int32_t i = 0; i < NUM_CATEGORIES; i++ ) {
		const PathingCategory &c = categories[i];
		// Categories whose row was missing or off are passed over here, so their index is not
		// returned for any name.
		if ( c.inUse && c.name.GetLength() == name.GetLength() && c.name.Compare( name, false ) == 0 ) {
			return i;
		}
	}
	return -1;
}

// Returns the entry even when the category is not in use, so a caller that cares has to test
// inUse. Null means a bad index or that the categories have not been made.
const PathingCategory *Level::GetPathingCategory( int32_t index ) const {
	return categoriesMade && index >= 0 && index < NUM_CATEGORIES ? &categories[index] : nullptr;
}

// The grid is created together with the category's other data when its table row is present and
// switched on; otherwise the result is null.
const BitGrid *Level::GetPathingGrid( int32_t index ) const {
	const PathingCategory *c = GetPathingCategory( index );
	return c != nullptr && c->grid.has_value() ? &*c->grid : nullptr;
}

const Regions *Level::GetPathingRegions( int32_t index ) const {
	const PathingCategory *c = GetPathingCategory( index );
	return c != nullptr ? c->regions : nullptr;
}

/*
================
Level::BuildCellBits

All set, then the cells of the walker's roadblock regions cleared (ends included).
================
*/
void Level::BuildCellBits() {
	cellBits.Free();
	if ( terrain == nullptr ) {
		return;
	}
	const uint32_t across = terrain->GetCellsAcross();
	const uint32_t down = terrain->GetCellsDown();
	cellBits.Create( across * down );
	cellBits.SetAll();
	// Category 0 is the walker. Without regions for it every bit stays set and no cell is closed.
	const Regions *regions = GetPathingRegions( 0 );
	if ( regions == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < regions->GetRegionCount(); i++ ) {
		const Region *r = regions->GetRegion( i );
		// A roadblock id of -1 marks an ordinary region, whose cells keep their bits.
		if ( r->roadblockId == -1 ) {
			continue;
		}
		// The region's box may reach past the map, so it is cut to the grid before any cell is
		// touched. On a map 64 cells across, columns -2 to 3 become 0 to 3; a box wholly outside
		// gives an empty range and the loops do nothing.
		const int32_t x0 = std::max( r->minX, 0 ), y0 = std::max( r->minY, 0 );
		const int32_t x1 = std::min( r->maxX, static_cast<int32_t>( across ) - 1 );
		const int32_t y1 = std::min( r->maxY, static_cast<int32_t>( down ) - 1 );
		for ( int32_t y = y0; y <= y1; y++ ) {
			for ( int32_t x = x0; x <= x1; x++ ) {
				// Bits run row by row: with 64 cells across, cell (3, 2) is bit 3 + 2 * 64 = 131.
				cellBits.ClearBit( static_cast<uint32_t>( x ) + static_cast<uint32_t>( y ) * across );
			}
		}
	}
}

/*
================
Level::BuildWaterBodies

The records become the bodies (surfaces move over), sorted by id, in mode 0. A surface whose channel 1 has
three coordinates wants the environment map; then the best mode the device allows is set up.
================
*/
void Level::BuildWaterBodies() {
	for ( LevelWaterBody &w : waterBodies ) {
		ReleaseBodyAnimations( w );
	}
	waterBodies.clear();
	for ( LevelWaterBody &record : waterRecords ) {
		// The body is a copy of the record, and nulling the record's surface on the next line
		// makes the body its only owner. Without that, FreeData would release a surface that is
		// still drawn.
		waterBodies.push_back( record );
		record.surface = nullptr;
		// This reference holds only until the next push_back, which may move the whole list.
		LevelWaterBody &body = waterBodies.back();
		body.mode = 0;
		Q_Water *water = SurfaceOf( body );
		if ( body.textureAnimation != -1 ) {
			body.textureAnimationHandle = Q_TextureAnimation::Acquire( static_cast<uint32_t>( body.textureAnimation ) );
			if ( body.textureAnimator.SetAnimation( body.textureAnimationHandle ) && water != nullptr ) {
				// Puts the first frame on the surface at once; UpdateWater sets the channel again
				// only when the frame changes.
				water->SetChannelTexture( 0, body.textureAnimator.GetTexture() );
			}
		}
		if ( body.uvAnimation != -1 ) {
			body.uvAnimationHandle = Q_UVAnimation::Acquire( static_cast<uint32_t>( body.uvAnimation ) );
			body.uvAnimator.SetAnimation( body.uvAnimationHandle );
			if ( water != nullptr && body.uvAnimator.GetTexture() != nullptr ) {
				// Replaces whatever the slot holds, and leaves it null when the device or the
				// source texture does not allow a bump texture. That is why it is tested before it
				// goes on channel 2.
				CreateWaterBumpTexture( body.uvAnimator.GetTexture(), &body.bumpTexture );
				if ( body.bumpTexture != nullptr ) {
					water->SetChannelTexture( 2, body.bumpTexture );
				}
			}
		}
		// A body without a surface still stays in the list, so its id and water level can be
		// found; only the drawing set-up is left out.
		if ( water == nullptr ) {
			continue;
		}
		// One surface with three coordinates is enough. The flag is never cleared here, only by
		// Unload.
		environmentWanted = environmentWanted || water->GetChannelCoordinateCount( 1 ) == 3;
		if ( Q_Material *m = SurfaceMaterial( *water ) ) {
			// Takes the diffuse colour from the vertex colour instead of the material's own
			// constant.
			m->SetDiffuseSource( D3DMCS_COLOR1 );
			m->SetAlphaOperation( 0, D3DTOP_MODULATE );
			m->SetAlphaArgument1( 0, D3DTA_DIFFUSE );
			m->SetAlphaArgument0( 0, D3DTA_TEXTURE );
			m->SetAddressU( 0, D3DTADDRESS_CLAMP );
			m->SetAddressV( 0, D3DTADDRESS_CLAMP );
		}
		water->GetRipples().SetEnabled( body.ripples != 0 );
	}
	// GetWaterDepth searches by halves and needs this order. The sort is stable, so bodies with
	// equal ids keep their file order, and both that search and FindWaterBody find the same first
	// one.
	std::stable_sort( waterBodies.begin(), waterBodies.end(),
					  []( const LevelWaterBody &a, const LevelWaterBody &b ) { return a.id < b.id; } );
	// Matches the mode given to every body above and must be set before SetWaterMode, which
	// compares against it. If the device can only do mode 0, that call then returns without
	// touching the surfaces.
	waterMode = 0;
	if ( environmentWanted ) {
		// The map has to exist first: SetWaterMode counts cube textures as missing while there is
		// none, and would lower the mode to 0.
		CreateEnvironmentMap();
		SetWaterMode( 2 );
	}
}

/*
================
BuildWaterBumpTexels
================
*/
void BuildWaterBumpTexels( const uint8_t *height, int32_t heightPitch, uint32_t width, uint32_t rows, uint8_t *out,
						   int32_t outPitch ) {
	// Reads the first byte of a four-byte texel as the height, so the source must have 32 bits per
	// pixel.
	auto at = [&]( uint32_t x, uint32_t y ) -> int32_t { return height[static_cast<int64_t>( y ) * heightPitch + x * 4]; };
	for ( uint32_t y = 0; y < rows; y++ ) {
		// At the borders the texel itself stands in for the missing neighbour, so nothing outside
		// the image is read.
		const uint32_t above = y > 0 ? y - 1 : y;
		const uint32_t below = y + 1 < rows ? y + 1 : y;
		uint8_t		  *texel = out + static_cast<int64_t>( y ) * outPitch;
		for ( uint32_t x = 0; x < width; x++, texel += 4 ) {
			const int32_t h = at( x, y );
			const int32_t l = at( x > 0 ? x - 1 : x, y );
			const int32_t r = at( x + 1 < width ? x + 1 : x, y );
			// Normally the slope is left minus right. A texel lower than both neighbours uses left
			// minus itself, so a narrow trough does not come out nearly flat: left 10, centre 4,
			// right 12 gives 6 instead of -2.
			const int32_t du = ( h < l && h < r ) ? l - h : l - r;
			const int32_t dv = at( x, above ) - at( x, below );
			// Only the low byte is kept, read by the bump format as a signed value: -2 is stored
			// as 0xFE. A difference outside -128 .. 127 wraps, so 200 comes back as -56.
			texel[0] = static_cast<uint8_t>( du & 0xFF );
			texel[1] = static_cast<uint8_t>( dv & 0xFF );
			// The third byte is the luminance of the X8L8V8U8 format. Heights 0 and 1 get 127, all
			// others 63.
			texel[2] = h < 2 ? 127 : 63;
			texel[3] = 0;
		}
	}
}

/*
================
Level::CreateWaterBumpTexture
================
*/
void Level::CreateWaterBumpTexture( void *heightTexture, void **slot ) {
	// The old texture is given back before anything can fail, so the slot ends up either null or
	// holding a new texture.
	if ( *slot != nullptr ) {
		Q_TextureManager::ReleaseTexture( static_cast<HQTEXTURE>( *slot ) );
		*slot = nullptr;
	}
	LevelWaterCaps caps;
	if ( g_LevelServices.getWaterCaps != nullptr ) {
		g_LevelServices.getWaterCaps( caps );
	}
	Q_Texture *source = Q_TextureManager::GetTextureObject( static_cast<HQTEXTURE>( heightTexture ) );
	// The two accepted formats both have four bytes per pixel, which the texel builder takes for
	// granted. An empty source is refused as well.
	if ( !caps.bumpTextures || source == nullptr || source->GetWidth() == 0 || source->GetHeight() == 0 ||
		 ( source->GetFormat() != gfx::D3DFMT_A8R8G8B8 && source->GetFormat() != gfx::D3DFMT_X8R8G8B8 ) ) {
		return;
	}
	const uint32_t width = source->GetWidth();
	const uint32_t rows = source->GetHeight();
	HQTEXTURE	   bump = Q_TextureManager::CreateTexture( width, rows, gfx::D3DFMT_X8L8V8U8, 1, false );
	Q_Texture	  *target = Q_TextureManager::GetTextureObject( bump );
	int32_t		   sourcePitch = 0, targetPitch = 0;
	void		  *sourceBits = nullptr, *targetBits = nullptr;
	// If the source cannot be locked, neither texture is locked, so only the new one is given
	// back. The next failure must also unlock the source.
	if ( target == nullptr || !source->Lock( 0, true, sourcePitch, sourceBits ) ) {
		Q_TextureManager::ReleaseTexture( bump );
		return;
	}
	if ( !target->Lock( 0, false, targetPitch, targetBits ) ) {
		source->Unlock();
		Q_TextureManager::ReleaseTexture( bump );
		return;
	}
	BuildWaterBumpTexels( static_cast<const uint8_t *>( sourceBits ), sourcePitch, width, rows, static_cast<uint8_t *>( targetBits ),
						  targetPitch );
	target->Unlock();
	source->Unlock();
	*slot = bump;
}

/*
================
LowerWaterMode
================
*/
int32_t LowerWaterMode( int32_t mode, const LevelWaterCaps &caps ) {
	const bool reflection = caps.cubeTextures && caps.renderTargets;
	// Mode 2 needs everything mode 1 needs, plus vertex shader 1.1, bump textures, at least three
	// simultaneous textures and at least eight blend stages.
	const bool bump = reflection && caps.vertexShader11 && caps.bumpTextures && caps.simultaneousTextures > 2 && caps.blendStages > 7;
	// Steps down until a mode fits. With cube textures and render targets but only two
	// simultaneous textures, 2 becomes 1; without render targets it goes on to 0. A mode above 2
	// matches neither test and falls to 2 first.
	while ( mode > 0 && !( mode == 1 && reflection ) && !( mode == 2 && bump ) ) {
		mode--;
	}
	return mode > 0 ? mode : 0;
}

/*
================
Level::SetWaterMode

Each surface is set up for its own mode: its channels, its buffers and its material. Mode 2 needs the
body's UV animation for the bump texture; UV animations are not played yet, so every body takes mode 1
instead.
================
*/
void Level::SetWaterMode( int32_t mode ) {
	if ( mode == waterMode ) {
		return;
	}
	LevelWaterCaps caps;
	if ( g_LevelServices.getWaterCaps != nullptr ) {
		g_LevelServices.getWaterCaps( caps );
	}
	caps.cubeTextures = caps.cubeTextures && environmentCube != nullptr; // nothing to reflect without the map
	mode = LowerWaterMode( mode, caps );
	// Tested again after lowering: asking for 2 on a device that already runs at 1 must not set
	// the surfaces up a second time.
	if ( mode == waterMode ) {
		return;
	}
	const Q_TerrainTexture cube = static_cast<Q_TerrainTexture>( environmentCube );
	for ( LevelWaterBody &body : waterBodies ) {
		Q_Water *water = SurfaceOf( body );
		if ( water == nullptr ) {
			continue;
		}
		const int32_t own = mode == 2 ? 1 : mode;
		if ( own == 0 ) {
			if ( body.mode == 1 ) {
				water->SetChannelEnabled( 1, 0 );
			} else {
				water->SwapChannels( 1, 2 );
				water->SetChannelCoordinateCount( 1, 3 );
				water->SetChannelTexture( 1, cube );
				water->SetChannelEnabled( 1, 0 );
				water->SetChannelEnabled( 2, 0 );
			}
			water->SetChannelEnabled( 3, 0 );
			// The buffers are made after the channel changes, as they are in the other branch, so
			// that they are built for the new channels.
			water->CreateBuffers();
			LoadSurfaceMaterial( *water, WATER_MATERIAL_PLAIN );
		} else {
			if ( body.mode == 0 ) {
				water->SetChannelEnabled( 1, 1 );
				water->SetChannelTexture( 1, cube );
			} else {
				water->SwapChannels( 1, 2 );
				water->SetChannelCoordinateCount( 1, 3 );
				water->SetChannelTexture( 1, cube );
				water->SetChannelEnabled( 2, 0 );
				water->SetChannelEnabled( 3, 0 );
			}
			water->CreateBuffers();
			// The stage 1 state is applied after the archive entry has been read into the
			// material, so that the read does not replace it.
			if ( Q_Material *m = LoadSurfaceMaterial( *water, WATER_MATERIAL_REFLECTION ) ) {
				// Stage 1 gets its coordinates from the camera-space reflection vector instead of
				// the vertices. It is a direction with three parts, hence the count of 3 and the
				// clamping in u, v and w.
				m->SetTexCoordIndex( 1, 1 | D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR );
				m->SetTextureTransformFlags( 1, D3DTTFF_COUNT3 );
				m->SetAddressU( 1, D3DTADDRESS_CLAMP );
				m->SetAddressV( 1, D3DTADDRESS_CLAMP );
				m->SetAddressW( 1, D3DTADDRESS_CLAMP );
			}
		}
		// DrawWater goes by this value and not by waterMode. The two differ at level mode 2, where
		// the bodies hold 1.
		body.mode = own;
	}
	waterMode = mode;
}

/*
================
Level::CreateEnvironmentMap

The 256-pixel cube the reflections show, when the device has cube textures and render targets.
================
*/
void Level::CreateEnvironmentMap() {
	// An existing map is kept, so calling this again is harmless.
	if ( environmentCube != nullptr || g_LevelServices.createCubeTexture == nullptr ) {
		return;
	}
	LevelWaterCaps caps;
	if ( g_LevelServices.getWaterCaps != nullptr ) {
		g_LevelServices.getWaterCaps( caps );
	}
	if ( caps.cubeTextures && caps.renderTargets ) {
		environmentCube = g_LevelServices.createCubeTexture( ENVIRONMENT_MAP_SIZE );
	}
}

void Level::FreeEnvironmentMap() {
	if ( environmentCube != nullptr && g_LevelServices.releaseTexture != nullptr ) {
		g_LevelServices.releaseTexture( environmentCube );
	}
	environmentCube = nullptr;
}

/*
================
Level::UpdateEnvironmentMap

Faces in the order +Y, +X, -Y, -X (up +Z), +Z (up -Y), -Z (up +Y), each a square 90-degree view from the
origin, cleared, then the environment drawn into it.
================
*/
void Level::UpdateEnvironmentMap() {
	if ( environmentCube == nullptr || g_LevelServices.drawEnvironment == nullptr || !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	struct Face {
		Q_CUBE_MAP_SIDE side;
		Q_Vector		direction, up;
	};
	// World y and z are exchanged between the side and its viewing direction: the +Z side looks
	// along world +Y. ReflectionTransform makes the same exchange, so a change here needs one
	// there.
	const Face faces[6] = {
		{ Q_CUBE_MAP_POSITIVE_Z, Q_Vector( 0.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) },
		{ Q_CUBE_MAP_POSITIVE_X, Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) },
		{ Q_CUBE_MAP_NEGATIVE_Z, Q_Vector( 0.0f, -1.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) },
		{ Q_CUBE_MAP_NEGATIVE_X, Q_Vector( -1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) },
		{ Q_CUBE_MAP_POSITIVE_Y, Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 0.0f, -1.0f, 0.0f ) },
		{ Q_CUBE_MAP_NEGATIVE_Y, Q_Vector( 0.0f, 0.0f, -1.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) },
	};
	// The view and projection are read before the loop replaces them and put back at the end;
	// otherwise the frame would go on with the last cube face's camera.
	Q_Vector eye, target, up;
	Q_Rasterizer::GetViewVectors( eye, target, up );
	const Q_ProjectionParams projection = Q_Rasterizer::GetProjectionParams();
	// A quarter turn (pi / 2) at aspect 1, so the six views meet at their edges and together cover
	// every direction. The near and far planes stay those of the current camera.
	const Q_ProjectionParams square( 1.5707964f, 1.0f, projection.nearPlane, projection.farPlane );
	Q_Rasterizer::SetProjectionMatrix( square );
	const Q_Vector origin( 0.0f, 0.0f, 0.0f );
	// Distance of the look-at point from the origin; only its direction affects the view. A near
	// plane of 1 gives 2.
	const float	   reach = square.nearPlane + 1.0f;
	for ( const Face &f : faces ) {
		// A side that cannot be made the target is left as it was, and the others are still drawn.
		if ( !Q_Rasterizer::SetRenderTargetCubeMapSide( static_cast<HQTEXTURE>( environmentCube ), f.side ) ) {
			continue;
		}
		Q_Rasterizer::SetViewMatrix( origin, Q_Vector( f.direction.x * reach, f.direction.y * reach, f.direction.z * reach ), f.up );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::ClearBuffers( 1 | 2 );
		g_LevelServices.drawEnvironment();
		Q_Rasterizer::EndScene();
	}
	Q_Rasterizer::RestoreRenderTarget();
	Q_Rasterizer::SetViewMatrix( eye, target, up );
	Q_Rasterizer::SetProjectionMatrix( projection );
}

/*
================
Level::UpdateWater

The players start at their first update. A texture animation whose frame changed puts its new texture on
channel 0 of the surface.
================
*/
void Level::UpdateWater( uint32_t now ) {
	for ( LevelWaterBody &body : waterBodies ) {
		Q_Water *water = SurfaceOf( body );
		if ( water == nullptr ) {
			continue;
		}
		if ( body.textureAnimationHandle != nullptr ) {
			body.textureAnimator.Start( now );
			if ( body.textureAnimator.Update( now ) ) {
				water->SetChannelTexture( 0, body.textureAnimator.GetTexture() );
			}
		}
	}
}

/*
================
Level::DrawWater

Every surface by the mode its body was set up for, with the body's opacity (clamped to 0 .. 0.99) as the
texture factor's fraction; mode 1 turns the reflection by the inverse of the view's rotation on stage 1,
with y and z exchanged as in the cube faces, and sets it back after the draw.
================
*/
void Level::DrawWater() {
	uint32_t previousFactor = 0;
	bool	 factorSet = false;
	for ( const LevelWaterBody &body : waterBodies ) {
		Q_Water *water = SurfaceOf( body );
		if ( water == nullptr ) {
			continue;
		}
		const bool reflecting = body.mode == 1;
		if ( reflecting ) {
			Q_Rasterizer::SetEnvironmentMapTransform( 1, ReflectionTransform( Q_Rasterizer::GetViewMatrix() ) );
		}
		const uint32_t before = Q_Rasterizer::SetTextureFactor( OpacityFactor( body.opacity ) );
		// Only the first call returns the factor that was set before the water; later calls return
		// that of the body drawn before. Keeping the first one lets the end restore the real
		// previous state, and if nothing was drawn nothing is restored.
		if ( !factorSet ) {
			previousFactor = before;
			factorSet = true;
		}
		water->Draw();
		if ( reflecting ) {
			Q_Rasterizer::SetEnvironmentMapTransform( 1, Q_Matrix() );
		}
	}
	if ( factorSet ) {
		Q_Rasterizer::SetTextureFactor( previousFactor );
	}
}

// The pointer leads into the list of bodies and is good only until the list is rebuilt or cleared.
const LevelWaterBody *Level::FindWaterBody( int32_t id ) const {
	for ( const LevelWaterBody &w : waterBodies ) {
		if ( w.id == id ) {
			return &w;
		}
	}
	return nullptr;
}

namespace {

// Word B of the vertex under the point; 0 for a point outside the vertex grid.
uint32_t WaterWordAt( const Q_Terrain *terrain, float x, float y ) {
	if ( terrain == nullptr || terrain->GetVertices() == nullptr ) {
		return 0;
	}
	// Dividing by the cell size gives grid coordinates, which are then truncated rather than
	// rounded: with cells of 10, x = 25 gives 2.5 and so column 2.
	const float fc = x * terrain->GetInverseCellSize();
	const float fr = y * terrain->GetInverseCellSize();
	// Written as negated comparisons so that NaN is refused too; converting NaN or a negative
	// number to an unsigned index would be undefined.
	if ( !( fc >= 0.0f ) || !( fr >= 0.0f ) || fc >= static_cast<float>( terrain->GetVerticesAcross() ) ||
		 fr >= static_cast<float>( terrain->GetVerticesDown() ) ) {
		return 0;
	}
	const uint32_t c = static_cast<uint32_t>( fc );
	const uint32_t r = static_cast<uint32_t>( fr );
	return terrain->GetVertices()[c + r * terrain->GetVerticesAcross()].wordB;
}

} // namespace

// The upper 16 bits of the word hold the water id, so a value above 0xFFFF means an id other than
// 0. 0x00030005 is water with id 3; the lower half plays no part.
bool Level::IsUnderWater( float x, float y ) const {
	return WaterWordAt( terrain, x, y ) > 0xFFFFu;
}

// Returns 0 where there is no water, so 0 cannot serve as the id of a body in the terrain.
uint32_t Level::GetWaterIdAt( float x, float y ) const {
	return WaterWordAt( terrain, x, y ) >> 16;
}

/*
================
Level::GetWaterDepth

The body named by the water word (binary search by id); its level minus the ground, or 0.
================
*/
float Level::GetWaterDepth( float x, float y ) const {
	const uint32_t word = WaterWordAt( terrain, x, y );
	if ( word <= 0xFFFFu ) {
		return 0.0f;
	}
	const int32_t id = static_cast<int32_t>( word >> 16 );
	const auto	  it = std::lower_bound( waterBodies.begin(), waterBodies.end(), id,
										 []( const LevelWaterBody &b, int32_t key ) { return b.id < key; } );
	// The search returns the first id that is not smaller, which need not be the one wanted: with
	// ids 2 and 5, looking for 3 stops at 5.
	if ( it == waterBodies.end() || it->id != id ) {
		return 0.0f;
	}
	// The terrain cannot be null here, because a word above 0xFFFF only comes from a terrain that
	// has vertices.
	const float h = terrain->GetHeightAt( x, y );
	// With the level at 12 and the ground at 9.5 the depth is 2.5; ground at or above the level
	// gives 0 and never a negative depth.
	return h < it->level ? it->level - h : 0.0f;
}

/*
================
Level::GetWaterDepthCallback
================
*/
float Level::GetWaterDepthCallback( float x, float y ) {
	// Takes no level, so it can be handed out where only a position is passed; the answer is
	// always about g_Level.
	return g_Level.GetWaterDepth( x, y );
}

float Level::GetWindFactorCallback() {
	return g_Level.GetWindFactor();
}

/*
================
Level::SetTerrainDetail

Lowers the level to what the device can do (1 on capable devices, else 0), sets up the material slots
and fills texture channel 2 block by block from the presentation generator. At the level already set
(asked, or once lowered), slot 0's material is first read again from the archive.
================
*/
void Level::SetTerrainDetail( int32_t level ) {
	if ( terrain == nullptr ) {
		return;
	}
	// Without these services the device counts as having no textures and no temp register, which
	// leads to level 0.
	const uint32_t textures = g_LevelServices.getSimultaneousTextures != nullptr ? g_LevelServices.getSimultaneousTextures() : 0;
	const bool	   temp = g_LevelServices.hasTempRegister != nullptr && g_LevelServices.hasTempRegister();
	auto		   reloadIfUnchanged = [&]( int32_t asked ) {
		  if ( asked == terrainDetail && ( terrainDetail == 0 || terrainDetail == 1 ) ) {
			  LoadTerrainMaterial( *terrain, 0, terrainDetail == 0 ? kPlainTerrainMaterial : kDetailTerrainMaterial );
		  }
	};
	// Called before and after the lowering because either value may match the current one. Asking
	// for 2 while at 1 matches only the second time, once 2 has been lowered to 1.
	reloadIfUnchanged( level );
	while ( level > 0 && ( level != 1 || textures < 3 || !temp ) ) {
		level--;
	}
	reloadIfUnchanged( level );
	if ( level == 0 ) {
		// Level 0 uses two slots of two stages each: slot 0 shows channel 2 and slot 1 channel 0,
		// both with the cloud channel 1 on their second stage. Channel 1 uses coordinate set 1,
		// the others set 0.
		terrain->SetMaterialCount( 2 );
		terrain->SetMaterialStageCount( 0, 2 );
		terrain->SetMaterialStageChannel( 0, 0, 2 );
		terrain->SetMaterialStageCoordinateSet( 0, 0, 0 );
		terrain->SetMaterialStageChannel( 0, 1, 1 );
		terrain->SetMaterialStageCoordinateSet( 0, 1, 1 );
		terrain->SetMaterialStageCount( 1, 2 );
		terrain->SetMaterialStageChannel( 1, 0, 0 );
		terrain->SetMaterialStageCoordinateSet( 1, 0, 0 );
		terrain->SetMaterialStageChannel( 1, 1, 1 );
		terrain->SetMaterialStageCoordinateSet( 1, 1, 1 );
		LoadTerrainMaterial( *terrain, 0, kPlainTerrainMaterial );
		LoadTerrainMaterial( *terrain, 1, kPlainTerrainMaterial );
		// Both slots were just loaded from the same entry, so slot 1 is made different here: its
		// alpha comes from the vertex colour alone. This has to follow the load.
		if ( Q_Material *ground = TerrainSlotMaterial( *terrain, 1 ) ) {
			for ( uint32_t stage = 0; stage < 2; stage++ ) {
				ground->SetAlphaOperation( stage, D3DTOP_SELECTARG1 );
				ground->SetAlphaArgument1( stage, D3DTA_DIFFUSE );
			}
		}
		// The stage of slot 0 that shows channel 1; UpdateCloudsAndWind moves the texture of that
		// stage. It has to follow the stage layout: 1 here, 3 in the four-stage layout below.
		cloudStage = 1;
	} else {
		// Level 1 does it in a single slot of four stages: channel 0, channel 2, a stage without a
		// channel, then the clouds.
		terrain->SetMaterialCount( 1 );
		terrain->SetMaterialStageCount( 0, 4 );
		terrain->SetMaterialStageChannel( 0, 0, 0 );
		terrain->SetMaterialStageCoordinateSet( 0, 0, 0 );
		terrain->SetMaterialStageChannel( 0, 1, 2 );
		terrain->SetMaterialStageCoordinateSet( 0, 1, 0 );
		terrain->SetMaterialStageChannel( 0, 2, static_cast<uint32_t>( -1 ) );
		terrain->SetMaterialStageCoordinateSet( 0, 2, static_cast<uint32_t>( -1 ) );
		terrain->SetMaterialStageChannel( 0, 3, 1 );
		terrain->SetMaterialStageCoordinateSet( 0, 3, 1 );
		LoadTerrainMaterial( *terrain, 0, kDetailTerrainMaterial );
		cloudStage = 3;
	}
	terrain->CreateStaticMeshes();
	if ( terrain->GetChannelCount() > 2 ) {
		// A block size of 0 would keep the loops below from advancing, so at least 1 is used.
		const uint32_t bw = std::max( terrain->GetChannelBlockWidth( 2 ), 1u );
		const uint32_t bh = std::max( terrain->GetChannelBlockHeight( 2 ), 1u );
		for ( uint32_t r = 0; r < terrain->GetCellsDown(); r += bh ) {
			for ( uint32_t c = 0; c < terrain->GetCellsAcross(); c += bw ) {
				terrain->SetChannelTexture( 2, c, r, kDetailTextures[g_PresentationRandom.GetInt( 3 )] );
			}
		}
	}
	terrain->RefreshAllPatches();
	// Stored last, because the comparisons above need the previous level.
	terrainDetail = level;
}

/*
================
Level::SetCloudTexture

Kept, and laid over texture channel 1 of the terrain.
================
*/
void Level::SetCloudTexture( void *texture ) {
	// Kept even without a terrain or a second channel; only the laying over the terrain depends on
	// them.
	cloudTexture = texture;
	if ( terrain != nullptr && terrain->GetChannelCount() > 1 ) {
		terrain->FillChannel( 1, static_cast<Q_TerrainTexture>( texture ) );
		terrain->RefreshAllPatches();
	}
}

/*
================
Level::UpdateCloudsAndWind

At most every interval: humidity and wind clamped, the cloud offsets moved with the weather's wind and
kept in [0, 1), then set as the texture offset of the cloud stage of terrain material slot 0.
================
*/
void Level::UpdateCloudsAndWind( uint32_t now, float weatherWindSpeed, const Q_Vector &weatherDirection ) {
	// The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x20 is 48,
	// which is past an interval of 30.
	if ( now - lastCloudUpdate <= cloudInterval ) {
		return;
	}
	// std::clamp needs a lower bound no greater than the upper one. If the maximum lies below the
	// minimum, both bounds become the minimum and so does the value.
	humidity = std::clamp( humidity, minHumidity, std::max( minHumidity, maxHumidity ) );
	windSpeed = std::clamp( windSpeed, minWindSpeed, std::max( minWindSpeed, maxWindSpeed ) );
	cloudDrift = weatherWindSpeed;
	Q_Vector	d( weatherDirection.x, weatherDirection.y, 0.0f, 0.0f );
	const float length = std::sqrt( d.x * d.x + d.y * d.y );
	// Dividing by the length makes the step independent of how long the direction vector is. A
	// wind of 50 moves the clouds 50 / 100 * 0.002 = 0.001 per update; without a horizontal
	// direction they stand still instead of dividing by zero.
	const float scale = length > 0.0f ? cloudDrift / 100.0f * 0.002f / length : 0.0f;
	cloudU -= d.x * scale;
	cloudV += d.y * scale;
	// One correction is enough as long as a step is smaller than 1, which a wind in the hundreds
	// is far from reaching. An offset of 0.0005 moved by -0.001 becomes -0.0005 and wraps to
	// 0.9995.
	auto wrap = []( float &v ) {
		if ( v >= 1.0f ) {
			v -= 1.0f;
		} else if ( v < 0.0f ) {
			v += 1.0f;
		}
	};
	wrap( cloudU );
	wrap( cloudV );
	if ( terrain != nullptr ) {
		if ( Q_Material *ground = TerrainSlotMaterial( *terrain, 0 ) ) {
			ground->SetTexturePan( static_cast<uint32_t>( cloudStage ), cloudU, cloudV );
		}
	}
	lastCloudUpdate = now;
}

/*
================
Level::SetCameraMargin
================
*/
void Level::SetCameraMargin( int i, float value ) {
	if ( i < 0 || i > 3 ) {
		return;
	}
	if ( terrain != nullptr ) {
		// The limit is half the world's width: 320 in a world 640 wide. Without a terrain there is
		// nothing to measure against and the value is stored as given.
		value = std::clamp( value, 0.0f, terrain->GetWorldWidth() * 0.5f );
	}
	margins[i] = value;
}

/*
================
Level::SelectCameraBoundary

Its picture over the level's, its margins (clamped) as the level's.
================
*/
bool Level::SelectCameraBoundary( uint32_t index ) {
	// An unknown index changes nothing, and the picture and margins in force remain.
	if ( index >= boundaries.size() ) {
		return false;
	}
	const LevelCameraBoundary &b = boundaries[index];
	ApplyCameraBoundary( b.picture.data(), static_cast<uint32_t>( b.picture.size() ), b.margins );
	return true;
}

/*
================
Level::ApplyCameraBoundary

A picture shorter than the level's leaves the rest as it is.
================
*/
void Level::ApplyCameraBoundary( const uint16_t *cells, uint32_t count, const float bounds[4] ) {
	// Cells beyond the size of the picture are cut off, so the copy cannot run past it. With no
	// cells the copy is left out, since the pointer of an empty vector may be null.
	const uint32_t n = count < PICTURE_PIXELS ? count : PICTURE_PIXELS;
	if ( n != 0 ) {
		std::memcpy( picture, cells, n * sizeof( uint16_t ) );
	}
	for ( int i = 0; i < 4; i++ ) {
		SetCameraMargin( i, bounds[i] );
	}
}

/*
================
Level::CreateLights
================
*/
void Level::CreateLights() {
	// Lights from an earlier call go first, so calling this twice does not double them.
	DestroyLights();
	if ( g_LevelServices.createLight == nullptr ) {
		return;
	}
	for ( const LevelLightRecord &r : lightRecords ) {
		void *light = g_LevelServices.createLight( r );
		// Lights that could not be made are left out, so an index into lights need not match the
		// one into lightRecords.
		if ( light != nullptr ) {
			lights.push_back( light );
		}
	}
}

void Level::DestroyLights() {
	for ( void *light : lights ) {
		if ( g_LevelServices.destroyLight != nullptr ) {
			g_LevelServices.destroyLight( light );
		}
	}
	lights.clear();
}

void Level::CreateDecals() {
	DestroyDecals();
	if ( g_LevelServices.createDecal == nullptr ) {
		return;
	}
	for ( const LevelDecalRecord &r : decalRecords ) {
		const uint32_t decal = g_LevelServices.createDecal( r );
		// 0 means that no decal was made, and it must not reach releaseDecal later.
		if ( decal != 0 ) {
			decals.push_back( decal );
		}
	}
}

void Level::DestroyDecals() {
	for ( uint32_t decal : decals ) {
		if ( g_LevelServices.releaseDecal != nullptr ) {
			g_LevelServices.releaseDecal( decal );
		}
	}
	decals.clear();
}

/*
================
Level::GetName
================
*/
const Q_String &Level::GetName( int32_t index ) const {
	// The sign is tested before the conversion, which would turn -1 into a very large index. An
	// unknown index gives the empty name, so callers can use the reference without a test.
	const Q_String *s = index >= 0 ? names.Get( static_cast<uint32_t>( index ) ) : nullptr;
	return s != nullptr ? *s : emptyName;
}

/*
================
Level::GetTimeOfDay
================
*/
LevelTimeOfDay Level::GetTimeOfDay() const {
	LevelTimeOfDay t;
	t.dawn = todDawn;
	t.dusk = todDusk;
	t.dayLength = todDayLength;
	t.timeOfDay = todStart;
	t.levelFlag = todFlag;
	t.levelValue = todValue;
	t.ambientColour = todAmbient;
	t.ambientIntensity = todIntensity;
	// The keys are not copied: the pointer leads into sunKeys and is good only until that array
	// changes, as when FreeData clears it.
	t.keys = sunKeys.empty() ? nullptr : sunKeys.data();
	t.keyCount = static_cast<uint32_t>( sunKeys.size() );
	return t;
}

/*
================
IsPlainLevelName
================
*/
bool IsPlainLevelName( const Q_String &name ) {
	// Accepts a bare file name or one inside the folder "Multiplayer", as in "Multiplayer\map".
	// Names that are empty or begin with a separator are refused at once.
	const uint32_t n = name.GetLength();
	if ( n == 0 || name[0] == u'\\' || name[0] == u'/' ) {
		return false;
	}
	uint32_t start = 0;
	// Runs one step past the last character so that the end closes the final part just as a
	// separator does; the test for the end comes first, so no character is read there.
	for ( uint32_t i = 0; i <= n; i++ ) {
		if ( i == n || name[i] == u'\\' || name[i] == u'/' ) {
			const uint32_t length = i - start;
			// Catches two separators in a row and a separator at the end.
			if ( length == 0 ) {
				return false;
			}
			// The parent folder is refused wherever it appears; a part that merely contains dots,
			// such as "a..b", passes.
			if ( length == 2 && name[start] == u'.' && name[start + 1] == u'.' ) {
				return false;
			}
			if ( i < n ) {
				// only one folder, and only "Multiplayer"
				static const char16_t kFolder[] = u"multiplayer";
				// A start other than 0 means a second folder, so "Multiplayer\a\b" fails at its
				// second separator. A forward slash is not taken as the folder's separator either.
				if ( start != 0 || length != 11 || name[i] == u'/' ) {
					return false;
				}
				for ( uint32_t k = 0; k < 11; k++ ) {
					char16_t ch = name[k];
					// Lower-cases A to Z only, so the folder matches in any mix of case without
					// depending on a locale.
					if ( ch >= u'A' && ch <= u'Z' ) {
						ch = static_cast<char16_t>( ch - u'A' + u'a' );
					}
					if ( ch != kFolder[k] ) {
						return false;
					}
				}
			}
			start = i + 1;
		} else if ( name[i] == u':' || name[i] < 0x20 ) {
			// A colon has a meaning of its own in Windows paths, such as after a drive letter, and
			// codes below 0x20 are control characters.
			return false;
		}
	}
	return true;
}

// The height source of the pathing view of the terrain.
void LevelSetPathingTerrain( PathingTerrain &out, Q_Terrain *terrain ) {
	// The terrain must not be null. Its address is kept as the context for height queries, so it
	// has to outlive the pathing view or the view must be reset, as Unload does.
	out = PathingTerrain::Make( terrain->GetCellsAcross(), terrain->GetCellsDown(), terrain->GetCellSize() );
	out.worldWidth = terrain->GetWorldWidth();
	out.worldHeight = terrain->GetWorldHeight();
	out.heightAt = HeightAtCallback;
	out.heightContext = terrain;
}
