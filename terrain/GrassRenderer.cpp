/*
 * Simulates and draws blades of grass on the visible terrain patches. Init sizes the buffers from
 * the subdivision, tabulates blade density for the 16 corner masks and fills a fixed pool of
 * tiles, which hold the bend and velocity of a patch's blades. On each frame Draw matches visible
 * patches to tiles; SettleTile brings a newly assigned one to rest, and DrawPatch moves its blades
 * through StepBlade and writes one triangle per blade. The patchSlots array links a patch's place
 * on the terrain to its tile's list node, so it has to be updated whenever a tile changes lists.
 */
#include "terrain/GrassRenderer.h"

#include <cmath>
#include <cstring>

#include "base/Q_Math.h"
#include "base/Q_Matrix.h"
#include "base/Q_SinTable.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "terrain/UnitInfluenceGrid.h"

// The entries start out null, and each call here tests its entry first. Without a clock, wind or
// fog the grass is still drawn; without getCameraEye the distance fades stay 0 and no patch
// passes.
GrassServices g_GrassServices = {};
GrassRenderer g_GrassRenderer;

namespace {

constexpr uint32_t LOCK_DISCARD = 0x2000;
constexpr float	   HALF_PI = 1.57079632679f;

// The clamp keeps the value inside the int32_t range, since converting a larger float is
// undefined. The self-comparison is false only for NaN, which gives 0.
int32_t Truncate( float v ) {
	const float c = ClampFloat( v, -1.0e9f, 1.0e9f );
	return c == c ? static_cast<int32_t>( c ) : 0;
}

// The table sine at |truncate( v )| mod 3600.
float SinOf( float v ) {
	// Dropping the sign makes this an even function, unlike a true sine: -3700.5 truncates to
	// -3700, becomes 3700 and reads entry 100, as +3700.5 does. The remainder therefore stays
	// within 0 to 3599.
	int32_t i = Truncate( v );
	i = i < 0 ? -i : i;
	return TableSinTenths( i % 3600 );
}

// The influence cell of a coordinate, within the grid.
int32_t InfluenceCell( float v, float origin ) {
	// Cells are 2 units wide and begin 20 units below the origin, so a coordinate equal to the
	// origin falls in cell 10. Positions outside the grid use the nearest edge cell.
	const int32_t i = Truncate( ( v - origin + 20.0f ) * 0.5f );
	return i < 0 ? 0 : ( i >= UnitInfluenceGrid::CELLS ? UnitInfluenceGrid::CELLS - 1 : i );
}

// Copies the bits instead of converting the number; memcpy does this without breaking the aliasing
// rules.
float WordFloat( uint32_t w ) {
	float f;
	std::memcpy( &f, &w, sizeof( f ) );
	return f;
}

uint32_t PackNormalised( const Q_Color &c ) {
	return c.value;
}

} // namespace

/*
================
GrassSettings::FromWords
================
*/
GrassSettings GrassSettings::FromWords( const uint32_t words[8], uint8_t last ) {
	// Words 2 to 6 hold float bit patterns and are taken over without range checks. Only the
	// animation number and the subdivision are adjusted.
	GrassSettings s;
	const int32_t animation = static_cast<int32_t>( words[0] );
	// The word is unsigned, so 0xFFFFFFFF becomes -1 here and selects animation 119. Other
	// negative numbers pass through, and Init then acquires no animation.
	s.textureAnimation = animation == -1 ? 119 : animation;
	s.subdivision = words[1] < 1 ? 1 : ( words[1] > 8 ? 8 : words[1] );
	s.stiffness = WordFloat( words[2] );
	s.damping = WordFloat( words[3] );
	s.windResponse = WordFloat( words[4] );
	s.pushStrength = WordFloat( words[5] );
	s.height = WordFloat( words[6] );
	s.colour.value = words[7];
	s.on = last != 0;
	return s;
}

/*
================
GrassRenderer::GrassRenderer
================
*/
GrassRenderer::GrassRenderer()
	: terrain( nullptr ), optionOn( true ), lastFrame( 0 ), bladesPerTile( 0 ), vertexCapacity( 0 ), tilesPerPass( 0 ),
	  side( 0 ), tiles( nullptr ), patchSlots( nullptr ), patchSlotCount( 0 ), patchesAcross( 0 ),
	  vertexBuffer( nullptr ), indexBuffer( nullptr ), material( nullptr ), bladeAnimation( nullptr ), hasEye( false ), lastBlades( 0 ),
	  lastPasses( 0 ) {
	std::memset( density, 0, sizeof( density ) );
}

/*
================
GrassRenderer::Init

Capacities: b = 16 a² blades per tile, vertex (and index) capacity min( 300 b, 64000 ), tiles per pass
min( 100, 21333 / b ).
================
*/
bool GrassRenderer::Init( const GrassSettings &s, Q_Terrain *t ) {
	// Init may be called again without Kill: the tile array is kept, while the lists, patch slots,
	// animation and device resources are rebuilt.
	settings = s;
	// Clamped again because settings need not come from FromWords. A subdivision of 0 would make
	// bladesPerTile 0 and the division below would fail.
	settings.subdivision = s.subdivision < 1 ? 1 : ( s.subdivision > 8 ? 8 : s.subdivision );
	terrain = t;
	side = 4 * settings.subdivision;
	bladesPerTile = side * side;
	vertexCapacity = 300 * bladesPerTile < 64000 ? 300 * bladesPerTile : 64000;
	// A blade takes 3 vertices, so 21333 blades need 63999 and fit the 64000 limit. At subdivision
	// 4 a tile has 256 blades, giving 83 tiles and at most 63744 vertices per pass; at subdivision
	// 8 it is 20 tiles and 61440 vertices.
	tilesPerPass = 21333 / bladesPerTile < NUM_TILES ? 21333 / bladesPerTile : NUM_TILES;
	BuildDensityTable();

	if ( tiles == nullptr ) {
		tiles = new GrassTile[NUM_TILES];
		freeTiles.Init( NUM_TILES, NUM_TILES );
		previous.Init( NUM_TILES, NUM_TILES );
		current.Init( NUM_TILES, NUM_TILES );
	}
	// The lists are emptied before the refill so that a tile held from an earlier level is not
	// entered in the pool twice.
	freeTiles.RemoveAll();
	previous.RemoveAll();
	current.RemoveAll();
	for ( uint32_t i = 0; i < NUM_TILES; i++ ) {
		tiles[i].owner = nullptr;
		freeTiles.Append( &tiles[i] );
	}

	// The old slots point to nodes of the lists just emptied, and their number depends on the
	// terrain, so the array is made anew.
	delete[] patchSlots;
	patchSlots = nullptr;
	patchSlotCount = patchesAcross = 0;
	if ( terrain != nullptr ) {
		patchesAcross = terrain->GetCellsAcross() / 4 + 1;
		patchSlotCount = patchesAcross * ( terrain->GetCellsDown() / 4 + 1 );
		patchSlots = new Q_List<GrassTile>::Node *[patchSlotCount];
		for ( uint32_t i = 0; i < patchSlotCount; i++ ) {
			patchSlots[i] = nullptr;
		}
	}

	// The animation comes before the device resources because CreateDeviceResources asks
	// bladeAnimator for the blade texture.
	ReleaseBladeAnimation();
	if ( settings.textureAnimation >= 0 ) {
		bladeAnimation = Q_UVAnimation::Acquire( static_cast<uint32_t>( settings.textureAnimation ) );
		bladeAnimator.SetAnimation( bladeAnimation );
	}
	ReleaseDeviceResources();
	CreateDeviceResources();
	optionOn = true;
	// Starting from the current time keeps the first Draw from seeing the whole game time so far
	// as one elapsed step.
	lastFrame = g_GrassServices.getGameTime != nullptr ? g_GrassServices.getGameTime() : 0u;
	return true;
}

/*
================
GrassRenderer::Kill
================
*/
void GrassRenderer::Kill() {
	// A null terrain or null tiles makes Draw return at once. Clearing the tiles pointer also
	// tells the next Init to allocate the tiles and size the three lists again.
	terrain = nullptr;
	optionOn = true;
	std::memset( density, 0, sizeof( density ) );
	delete[] tiles;
	tiles = nullptr;
	freeTiles.ClearNodes();
	previous.ClearNodes();
	current.ClearNodes();
	delete[] patchSlots;
	patchSlots = nullptr;
	patchSlotCount = patchesAcross = 0;
	ReleaseDeviceResources();
	ReleaseBladeAnimation();
	lastBlades = lastPasses = 0;
}

// Releases the reference taken in Init and clears the animator, which was given the same
// animation. Does nothing harmful when no animation is held, so Init can call it first.
void GrassRenderer::ReleaseBladeAnimation() {
	if ( bladeAnimation != nullptr ) {
		Q_UVAnimation::Release( bladeAnimation );
	}
	bladeAnimation = nullptr;
	bladeAnimator.Clear();
}

/*
================
GrassRenderer::CreateDeviceResources

The dynamic buffers and the two-stage material, only while the rasterizer runs.
================
*/
void GrassRenderer::CreateDeviceResources() {
	// The handles stay null in this case. Draw still assigns tiles and moves the blades, but
	// writes the vertices to scratch and issues no draw call.
	if ( !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	vertexBuffer = Q_VertexBufferManager::CreateDynamicVertexBuffer( vertexCapacity, FVF, sizeof( GrassVertex ), true );
	// The index buffer has the vertex buffer's capacity because blades share no vertices: each
	// vertex is indexed once.
	indexBuffer = Q_IndexBufferManager::CreateDynamicIndexBuffer( vertexCapacity, true );
	material = Q_MaterialManager::CreateMaterial();
	Q_Material *m = material != nullptr ? Q_MaterialManager::GetMaterial( material ) : nullptr;
	if ( m != nullptr ) {
		const HQTEXTURE blade = bladeAnimator.GetTexture();
		const HQTEXTURE ground =
			g_GrassServices.getTerrainStage1Texture != nullptr ? g_GrassServices.getTerrainStage1Texture() : nullptr;
		m->SetTwoTextures( blade, ground );
		m->diffuse = { 0.0f, 0.0f, 0.0f, 1.0f };
		m->specular = { 0.0f, 0.0f, 0.0f, 1.0f };
		m->SetDiffuseSource( 1 ); // the vertices' colour
		m->SetAmbientSource( 0 ); // the material's
	}
}

/*
================
GrassRenderer::ReleaseDeviceResources
================
*/
void GrassRenderer::ReleaseDeviceResources() {
	// Handles are tested before and nulled after release, so a repeated call, as from Kill
	// followed by Init, finds nothing to destroy.
	if ( vertexBuffer != nullptr ) {
		Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
	}
	if ( indexBuffer != nullptr ) {
		Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
	}
	if ( material != nullptr ) {
		Q_MaterialManager::DestroyMaterial( material );
	}
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
	material = nullptr;
}

/*
================
GrassRenderer::BuildDensityTable

A bump of 4 at each corner of the mask, 0 at the far side, summed, quartered and clamped; the runtime sine.
================
*/
void GrassRenderer::BuildDensityTable() {
	std::memset( density, 0, sizeof( density ) );
	// Half of the last index, 4a - 1, so that u and v run from -90 to +90 degrees and the sines
	// from -1 to 1. At subdivision 1 the span is 1.5 and columns 0 to 3 give -90, -30, 30 and 90
	// degrees.
	const float span = 2.0f * static_cast<float>( settings.subdivision ) - 0.5f;
	for ( uint32_t mask = 0; mask < 16; mask++ ) {
		for ( uint32_t c = 0; c < side; c++ ) {
			for ( uint32_t r = 0; r < side; r++ ) {
				const float u = ( static_cast<float>( c ) / span - 1.0f ) * HALF_PI;
				const float v = ( static_cast<float>( r ) / span - 1.0f ) * HALF_PI;
				const float su = std::sin( u );
				const float sv = std::sin( v );
				float		sum = 0.0f;
				if ( mask & 1 ) {
					sum += ( su + 1.0f ) * ( 1.0f - sv );
				}
				if ( mask & 2 ) {
					sum += ( 1.0f - su ) * ( 1.0f - sv );
				}
				if ( mask & 4 ) {
					sum += ( su + 1.0f ) * ( sv + 1.0f );
				}
				if ( mask & 8 ) {
					sum += ( 1.0f - su ) * ( sv + 1.0f );
				}
				// With mask 15 the four bumps add up to 4 everywhere, giving density 1. With mask
				// 3 only the row matters: at subdivision 1, rows 0 to 3 give 1, 0.75, 0.25 and 0.
				density[mask][c][r] = ClampFloat( sum / 4.0f, 0.0f, 1.0f );
			}
		}
	}
}

/*
================
GrassRenderer::GetDensity
================
*/
float GrassRenderer::GetDensity( uint32_t mask, uint32_t column, uint32_t row ) const {
	return mask < 16 && column < MAX_SIDE && row < MAX_SIDE ? density[mask][column][row] : 0.0f;
}

/*
================
GrassRenderer::IsPatchInGrassArea
================
*/
bool GrassRenderer::IsPatchInGrassArea( uint32_t column, uint32_t row, uint32_t cellsAcross, uint32_t cellsDown ) {
	// The size tests come first because the subtractions are unsigned and would wrap on a terrain
	// under 4 cells. A patch spans 4 cells, so with 64 cells the last accepted origin is 60.
	return cellsAcross >= 4 && cellsDown >= 4 && column <= cellsAcross - 4 && row <= cellsDown - 4;
}

/*
================
GrassRenderer::GetCornerMask

Bit 0 for the code of ( column + 1, row ), bit 1 ( column, row ), bit 2 ( column + 1, row + 1 ), bit 3
( column, row + 1 ).
================
*/
uint32_t GrassRenderer::GetCornerMask( uint32_t cornerValues ) {
	// The bytes are not in mask order: the low byte is the east corner and the second one the
	// patch's own. Grass codes in the second and top bytes set bits 2 and 8, mask 10, which is
	// dense along the west side and thins toward the east.
	const uint32_t here = ( cornerValues >> 8 ) & 0xFF;
	const uint32_t east = cornerValues & 0xFF;
	const uint32_t northEast = ( cornerValues >> 16 ) & 0xFF;
	const uint32_t north = ( cornerValues >> 24 ) & 0xFF;
	uint32_t	   mask = 0;
	mask |= east == GRASS_CODE ? 1u : 0u;
	mask |= here == GRASS_CODE ? 2u : 0u;
	mask |= northEast == GRASS_CODE ? 4u : 0u;
	mask |= north == GRASS_CODE ? 8u : 0u;
	return mask;
}

/*
================
GrassRenderer::StepBlade

Drag, wind with a positional gust, the pull back to rest, then the influence cell's pushes and flattening;
the height stays within 0 to 1.4 H and the tip within 1.2 x height of the rest position. The cell index is
clamped to the whole grid, so records in every cell reach the grass.
================
*/
void GrassRenderer::StepBlade( float x, float y, float z, float gridX, float gridY, Q_Vector &offset,
							   Q_Vector &velocity, float &height, uint32_t elapsedMs ) const {
	// The lower limit keeps the blades moving when no time has passed; the upper one bounds the
	// step after a long pause. The step also scales with height: 10 ms gives 0.2 at height 1, and
	// short blades react more slowly.
	const uint32_t e = elapsedMs < 1 ? 1 : ( elapsedMs > 1000 ? 1000 : elapsedMs );
	const float	   dt = static_cast<float>( e ) * 20.0f / 1000.0f * height;

	// The factor lies between 0.4 and 1 and depends on position alone, so neighbouring blades
	// differ while each keeps its own factor over time.
	const float gust = 0.7f + 0.3f * SinOf( ( x * x * y + z ) * 100.0f );
	Q_Vector	wind( 0.0f, 0.0f, 0.0f );
	if ( g_GrassServices.getWindAt != nullptr ) {
		g_GrassServices.getWindAt( Q_Vector( x, y, z ), wind );
	}
	wind.Scale( gust * 2.0f * dt );

	// Drag grows with the bend, from 0.08 when upright to at most 0.8. The clamp stops a far-bent
	// blade from getting an ever larger drag factor.
	const float k = 0.08f * ClampFloat( offset.x * offset.x + offset.y * offset.y + 1.0f, 1.0f, 10.0f );
	velocity -= velocity.Scaled( k * settings.damping * dt );
	velocity += wind.Scaled( settings.windResponse );
	velocity -= offset.Scaled( 0.02f * settings.stiffness * dt );

	const UnitInfluenceGrid	 &grid = g_UnitInfluenceGrid;
	int32_t					  n = 0;
	const UnitInfluenceEntry *entries = grid.GetEntries( InfluenceCell( x, gridX ), InfluenceCell( y, gridY ), n );
	Q_Vector				  push( 0.0f, 0.0f, 0.0f );
	// Entries are packed from the front, so the first invalid one ends the cell's list.
	for ( int32_t i = 0; entries != nullptr && i < n && entries[i].valid; i++ ) {
		const UnitInfluenceEntry &en = entries[i];
		if ( en.kind == UnitInfluenceGrid::KIND_PUSH ) {
			// A push is measured from the bent tip, while flattening below is measured from the
			// root. In both, size is compared with a squared distance and so acts as a squared
			// radius.
			const float dx = x + offset.x - en.x;
			const float dy = y + offset.y - en.y;
			const float f = ( en.size - ( dx * dx + dy * dy ) ) * 0.02f * settings.pushStrength;
			if ( f > 0.0f ) {
				push.x += dx * f;
				push.y += dy * f;
			}
		} else if ( en.size > 0.0f ) {
			const float dx = x - en.x;
			const float dy = y - en.y;
			const float f = ( en.size - ( dx * dx + dy * dy ) ) / en.size;
			if ( f > 0.0f ) {
				// Flattening does not depend on the elapsed time. With size 4 and a squared
				// distance of 1, f is 0.75 and the height drops by 1.5 in this call. DrawPatch
				// works out the height anew each frame, so a blade rises again once the entry is
				// gone.
				height -= 2.0f * f;
			}
		}
	}
	velocity += push.Scaled( dt );
	// The velocity is a displacement per call; the time step already entered through the forces
	// added to it.
	offset += velocity;
	height = ClampFloat( height, 0.0f, 1.4f * settings.height );

	float longest = 1.2f * height - 0.0002f;
	// Without the floor at 0, a negative limit would turn positive when squared and let a fully
	// flattened blade keep a bend.
	longest = longest > 0.0f ? longest : 0.0f;
	if ( offset.LengthSquared() > longest * longest ) {
		offset.SetLength( longest );
	}
}

/*
================
GrassRenderer::PatchSlotOf
================
*/
uint32_t GrassRenderer::PatchSlotOf( const Q_TerrainPatch &patch ) const {
	// Slots are row-major with one per 4 x 4 cells. With 64 cells across there are 17 slots in a
	// row, so origin ( 8, 4 ) gives 2 + 1 x 17 = 19.
	return patch.GetOriginColumn() / 4 + ( patch.GetOriginRow() / 4 ) * patchesAcross;
}

/*
================
GrassRenderer::GetTileOf
================
*/
const GrassTile *GrassRenderer::GetTileOf( const Q_TerrainPatch *patch ) const {
	if ( patch == nullptr || patchSlots == nullptr ) {
		return nullptr;
	}
	const uint32_t slot = PatchSlotOf( *patch );
	return slot < patchSlotCount && patchSlots[slot] != nullptr ? patchSlots[slot]->data : nullptr;
}

/*
================
GrassRenderer::SettleTile

A fresh tile: every blade tall enough is stepped 20 times by 10 ms from rest, at ground level 0.
================
*/
void GrassRenderer::SettleTile( GrassTile &tile, const Q_TerrainPatch &patch, uint32_t mask ) {
	// The tile may come from the pool with another patch's motion in it, so each blade is zeroed
	// before the height test can skip it.
	const uint32_t			 column = patch.GetOriginColumn();
	const uint32_t			 row = patch.GetOriginRow();
	const float				 cell = terrain->GetCellSize();
	const float				 px = static_cast<float>( column ) * cell;
	const float				 py = static_cast<float>( row ) * cell;
	const float				 alpha = terrain->GetVertexAlpha( column + row * terrain->GetVerticesAcross() );
	const float				 a = static_cast<float>( settings.subdivision );
	const UnitInfluenceGrid &grid = g_UnitInfluenceGrid;
	for ( uint32_t j = 0; j < bladesPerTile; j++ ) {
		tile.offsets[j].Set( 0.0f, 0.0f, 0.0f );
		tile.velocities[j].Set( 0.0f, 0.0f, 0.0f );
		const uint32_t c = j % side;
		const uint32_t r = j / side;
		// Uses the alpha of the patch's origin vertex for the whole patch, where DrawPatch looks
		// it up per blade. Alpha of 0.2 or less leaves no height, so land whose alpha corruption
		// has lowered that far is skipped here.
		float		   h = settings.height * density[mask][c][r] * ( alpha - 0.2f );
		if ( !( h > 0.0002f ) ) {
			continue;
		}
		const float x = px + static_cast<float>( c ) / a * cell;
		const float y = py + static_cast<float>( r ) / a * cell;
		h *= 1.0f + 0.4f * SinOf( ( x + y ) * 100.0f );
		// h carries over from step to step, so flattening by an influence entry adds up across the
		// 20 steps, and each step's height scales the next one's time step.
		for ( int step = 0; step < 20; step++ ) {
			StepBlade( x, y, 0.0f, grid.GetOriginX(), grid.GetOriginY(), tile.offsets[j], tile.velocities[j], h, 10 );
		}
	}
}

/*
================
GrassRenderer::DrawPatch
================
*/
uint32_t GrassRenderer::DrawPatch( GrassTile &tile, const Q_TerrainPatch &patch, uint32_t mask, const float fades[4],
								   bool partly, uint32_t elapsed, GrassVertex *out ) {
	// Returns the number of blades written, three vertices each. Skipped blades leave no gap in
	// the output, so the caller can append the next patch directly after them.
	const uint32_t column = patch.GetOriginColumn();
	const uint32_t row = patch.GetOriginRow();
	const float	   cell = terrain->GetCellSize();
	const float	   px = static_cast<float>( column ) * cell;
	const float	   py = static_cast<float>( row ) * cell;
	const float	   a = static_cast<float>( settings.subdivision );
	const float	   H = settings.height;
	const float	   sideF = static_cast<float>( side );
	const uint32_t firstVertex = column + row * terrain->GetVerticesAcross();
	Q_Vector	   n;
	terrain->GetVertexNormal( firstVertex, n );
	// The terrain normal is averaged with straight up, so blades on a slope lean only half as far
	// as the ground does.
	n = Q_Vector( ( n.x + 0.0f ) * 0.5f, ( n.y + 0.0f ) * 0.5f, ( n.z + 1.0f ) * 0.5f );
	const UnitInfluenceGrid &grid = g_UnitInfluenceGrid;

	const bool	   texSet1 = terrain->GetCoordinateSetCount() > 1 && terrain->GetChannelCount() > 1;
	// Coordinate blocks have one more point than cells in each direction; the remainders below
	// repeat the block across the terrain.
	const uint32_t blockW = texSet1 ? terrain->GetChannelBlockWidth( 1 ) + 1 : 1;
	const uint32_t blockH = texSet1 ? terrain->GetChannelBlockHeight( 1 ) + 1 : 1;
	const uint32_t frames = bladeAnimator.GetFrameCount();
	Q_Color		   grass = settings.colour;

	uint32_t written = 0;
	for ( uint32_t j = 0; j < bladesPerTile; j++ ) {
		const uint32_t c = j % side;
		const uint32_t r = j / side;
		float		   fade = 1.0f;
		if ( partly ) {
			const float fu = static_cast<float>( c ) / sideF;
			const float fv = static_cast<float>( r ) / sideF;
			// Blends the four corner fades bilinearly: 0 and 1 lie on the patch's own row, 2 and 3
			// on the row 4 cells further. The caller clears partly when no corner is below 1, and
			// this work is skipped.
			const float low = fades[0] + ( fades[1] - fades[0] ) * fu;
			const float high = fades[2] + ( fades[3] - fades[2] ) * fu;
			fade = low + ( high - low ) * fv;
		}
		float h = fade * density[mask][c][r] * H;
		// Tested before the alpha lookup and the blade step to save that work. The blade's offset
		// and velocity stay as they were until it is drawn again.
		if ( !( h > 0.0002f * H ) ) {
			continue;
		}
		const float x0 = px + static_cast<float>( c ) / a * cell;
		const float y0 = py + static_cast<float>( r ) / a * cell;
		// Shifts the root by up to 0.6 units on each axis to hide the regular grid. The shift
		// comes from the position alone, so a blade stays in place from frame to frame; y uses the
		// x already shifted.
		const float x = x0 + 0.6f * SinOf( ( y0 * y0 + x0 ) * 13.0f * 100.0f );
		const float y = y0 + 0.6f * SinOf( ( x * x + y0 ) * 17.0f * 100.0f );

		uint32_t nearest;
		terrain->GetNearestVertexIndex( x, y, nearest );
		h *= terrain->GetVertexAlpha( nearest ) - 0.2f;
		h *= 1.0f + 0.1f * SinOf( ( y * y + x ) * 11.0f * 100.0f );

		float u1 = 0.0f, v1 = 0.0f;
		if ( texSet1 ) {
			uint32_t I, J;
			terrain->GetVertexAt( x, y, I, J );
			Q_Vector P;
			terrain->GetVertexPosition( I, J, P );
			const float	   tu = ( x - P.x ) / cell;
			const float	   tv = ( y - P.y ) / cell;
			const uint32_t i0 = I % blockW, j0 = J % blockH;
			const uint32_t i1 = ( I + 1 ) % blockW, j1 = ( J + 1 ) % blockH;
			u1 = ( ( cell - tu ) * terrain->GetCoordinateU( i0, j0, 1 ) + tu * terrain->GetCoordinateU( i1, j1, 1 ) ) / cell;
			v1 = ( ( cell - tv ) * terrain->GetCoordinateV( i0, j0, 1 ) + tv * terrain->GetCoordinateV( i1, j1, 1 ) ) / cell;
		}

		uint32_t fogAlpha = 255;
		float	 fog = 1.0f;
		if ( g_GrassServices.getFogFactor != nullptr && g_GrassServices.getFogFactor( x, y, fog ) ) {
			// A fog factor of 0.5 gives 127, which goes to the top byte of the specular colour;
			// 255 stands when there is no fog factor.
			fogAlpha = static_cast<uint32_t>( ClampFloat( fog, 0.0f, 1.0f ) * 255.0f );
		}

		const float ground = terrain->GetHeightAt( x, y );
		Q_Vector   &offset = tile.offsets[j];
		// From here on h is the height after flattening and clamping, since StepBlade changes it
		// through the reference.
		StepBlade( x, y, ground, grid.GetOriginX(), grid.GetOriginY(), offset, tile.velocities[j], h, elapsed );

		const float rel = H > 0.0f ? h / H : 0.0f;
		// The tip sinks by the horizontal length of its bend, and by slightly less than h when the
		// bend is longer than the blade.
		float		drop = offset.Length2D();
		if ( drop > h ) {
			drop = h - 0.01f;
		}
		{
			Q_Color ground0;
			terrain->GetColorAt( x, y, ground0 );
			Q_Color diffuse;
			diffuse.Lerp( ground0, grass, 0.5f );

			const Q_Vector t( h * offset.x + n.x, h * offset.y + n.y, ( h - drop ) + ( offset.z + h - drop ) + n.z );
			// The product of these two works out to twice sunAxis x t, a normal perpendicular to
			// both the blade's lean and the sun axis, so the shading follows the light and not the
			// camera-facing triangle.
			const Q_Vector a0 = sunAxis.Negated() - t;
			const Q_Vector a1 = sunAxis - t;
			Q_Vector	   normal = a0.Cross( a1 );
			normal.Normalize();

			const float hh = h * H;
			float		uv[6] = { 0.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f };
			if ( frames > 0 ) {
				// The animation cell is picked from the blade's column and row, so it stays the
				// same each frame. With 4 frames, column 1 and row 2 give 5 x 11 = 55 and cell 3.
				bladeAnimator.SetCell( ( r * r + c ) * 11 % frames );
				const Q_UVPair *cell = bladeAnimator.GetTexCoords();
				for ( int k = 0; k < 3; k++ ) {
					uv[k * 2] = cell[k].u;
					uv[k * 2 + 1] = cell[k].v;
				}
			}
			const uint32_t specular = fogAlpha << 24;
			const float	   px3[3] = { x - right.x * rel, x + hh * offset.x + n.x, x + right.x * rel };
			const float	   py3[3] = { y - right.y, y + hh * offset.y + n.y, y + right.y };
			const float	   pz3[3] = { ground - right.z, ground + hh + hh * offset.z - drop + n.z - 1.0f, ground + right.z };
			// The texture corners are ordered base, base, tip but the vertices base, tip, base,
			// hence the swapped second and third entries.
			const float	   us[3] = { uv[0], uv[4], uv[2] };
			const float	   vs[3] = { uv[1], uv[5], uv[3] };
			for ( int k = 0; k < 3; k++ ) {
				// Without a locked buffer the vertices go to scratch, so the simulation runs on
				// when nothing can be drawn.
				GrassVertex &vx = out != nullptr ? out[written * 3 + k] : scratch[k];
				vx.x = px3[k];
				vx.y = py3[k];
				vx.z = pz3[k];
				vx.nx = normal.x;
				vx.ny = normal.y;
				vx.nz = normal.z;
				vx.diffuse = PackNormalised( diffuse );
				vx.specular = specular;
				vx.u0 = us[k];
				vx.v0 = vs[k];
				vx.u1 = u1;
				vx.v1 = v1;
			}
		}
		written++;
	}
	return written;
}

/*
================
GrassRenderer::Draw

The visible patches in passes of at most tiles-per-pass tiles; a patch keeps its tile while it stays in
view, takes a settled one from the pool when it comes into view (none left: bare this frame), and tiles of
patches that left the view go back to the pool.
================
*/
void GrassRenderer::Draw() {
	lastBlades = lastPasses = 0;
	if ( terrain == nullptr || tiles == nullptr || !settings.on || !optionOn ) {
		return;
	}
	const uint32_t now = g_GrassServices.getGameTime != nullptr ? g_GrassServices.getGameTime() : lastFrame;
	// The unsigned difference stays right when the clock wraps. Frames that return early above do
	// not update lastFrame, so the first one after grass is switched on again can see a long time,
	// which StepBlade cuts to 1000 ms.
	const uint32_t elapsed = now - lastFrame;
	lastFrame = now;

	Q_Material *m = material != nullptr ? Q_MaterialManager::GetMaterial( material ) : nullptr;
	if ( m != nullptr ) {
		m->diffuse = { 0.75f, 0.75f, 0.75f, 1.0f };
		// Takes over the ground's texture pan for stage 1, so the ground texture on the blades
		// moves together with the one on the terrain.
		Q_Material *ground = terrain->GetMaterial( 0 ) != nullptr ? Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( terrain->GetMaterial( 0 ) ) ) : nullptr;
		if ( ground != nullptr ) {
			float u, v;
			ground->GetTexturePan( 1, u, v );
			m->SetTexturePan( 1, u, v );
		}
		m->SetAsCurrentMaterial();
	}

	Q_Vector axis( 1.0f, 0.0f, 0.0f );
	if ( g_GrassServices.getCameraRight != nullptr ) {
		g_GrassServices.getCameraRight( axis );
	}
	// Finer subdivisions get narrower blades: the scale is 2.5 at subdivision 1 and 0.3125 at 8.
	right = axis.Scaled( 1.0f / ( 0.4f * static_cast<float>( settings.subdivision ) ) );
	Q_Vector light( 0.0f, 0.0f, -1.0f );
	if ( g_GrassServices.getLightDirection != nullptr ) {
		g_GrassServices.getLightDirection( light );
	}
	// A horizontal axis at right angles to the light, used by DrawPatch for the blade normals.
	sunAxis = light.Cross( Q_Vector( 0.0f, 0.0f, 1.0f ) );
	sunAxis.Normalize();
	hasEye = g_GrassServices.getCameraEye != nullptr && g_GrassServices.getCameraEye( eye );

	// previous <- current: the lists exchange their contents node by node (no allocation).
	while ( GrassTile *t = previous.PopFront() ) {
		(void)t; // previous is empty after every frame
	}
	while ( GrassTile *t = current.PopFront() ) {
		// The tile gets a new node in the other list, so its slot has to be pointed at that node;
		// the old one would no longer be valid for the Remove below.
		Q_List<GrassTile>::Node *node = previous.Append( t );
		patchSlots[t->patchSlot] = node;
	}

	const uint32_t				  across = terrain->GetCellsAcross();
	const uint32_t				  down = terrain->GetCellsDown();
	Q_List<Q_TerrainPatch>		 &patches = terrain->GetVisiblePatches();
	Q_List<Q_TerrainPatch>::Node *node = patches.GetHeadNode();
	while ( node != nullptr ) {
		Q_VertexBuffer *vb = vertexBuffer != nullptr ? Q_VertexBufferManager::GetVertexBuffer( vertexBuffer ) : nullptr;
		Q_IndexBuffer  *ib = indexBuffer != nullptr ? Q_IndexBufferManager::GetIndexBuffer( indexBuffer ) : nullptr;
		GrassVertex	   *out = vb != nullptr && ib != nullptr ? static_cast<GrassVertex *>( vb->LockAll( LOCK_DISCARD ) ) : nullptr;
		uint16_t	   *indices = out != nullptr ? ib->LockAll( LOCK_DISCARD ) : nullptr;
		// Both buffers are needed for drawing, so the vertex lock is given back if the index lock
		// fails. The pass still runs to keep the tiles and blade motion going.
		if ( indices == nullptr && out != nullptr ) {
			vb->Unlock();
			out = nullptr;
		}
		uint32_t blades = 0;
		uint32_t filled = 0;
		// Only patches that get a tile count toward the limit. When it is reached, node already
		// points to the next patch, where the following pass resumes.
		for ( ; node != nullptr && filled < tilesPerPass; node = node->next ) {
			const Q_TerrainPatch &patch = *node->data;
			const uint32_t		  column = patch.GetOriginColumn();
			const uint32_t		  row = patch.GetOriginRow();
			if ( !IsPatchInGrassArea( column, row, across, down ) ) {
				continue;
			}
			float		   fades[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
			const uint32_t corners[4][2] = { { column, row }, { column + 4, row }, { column, row + 4 }, { column + 4, row + 4 } };
			bool		   any = false, partly = false;
			for ( int k = 0; k < 4; k++ ) {
				if ( hasEye ) {
					Q_Vector p;
					terrain->GetVertexPosition( corners[k][0], corners[k][1], p );
					const float q = p.DistanceSquared( eye );
					// Works on squared distance: full up to 1500, 0.5 at 2000 and gone at 2500,
					// about 39 to 50 units from the eye. The two branches meet at 1, so there is
					// no jump.
					fades[k] = q < 1500.0f ? 1.0f : ( 2500.0f - q ) * 0.001f;
					fades[k] = fades[k] > 0.0f ? fades[k] : 0.0f;
				}
				any = any || fades[k] > 0.0f;
				partly = partly || fades[k] < 1.0f;
			}
			if ( !any ) {
				continue;
			}
			const uint32_t mask = GetCornerMask( terrain->GetCompositionChannel().GetData() != nullptr ? terrain->GetCompositionChannel().GetCornerValues( column, row ) : 0u );
			// Mask 0 has zero density throughout, so such a patch is passed over before it can use
			// up a tile.
			if ( mask == 0 ) {
				continue;
			}
			const uint32_t			 slot = PatchSlotOf( patch );
			Q_List<GrassTile>::Node *held = slot < patchSlotCount ? patchSlots[slot] : nullptr;
			GrassTile				*tile = nullptr;
			if ( held != nullptr && held->data->owner == &patch ) {
				tile = held->data;
				// Taking the tile out of previous marks it as still in use; whatever remains there
				// after the passes is returned to the pool.
				previous.Remove( held );
			} else {
				tile = freeTiles.PopFront();
				if ( tile == nullptr || slot >= patchSlotCount ) {
					if ( tile != nullptr ) {
						// A tile was available but the patch has no slot, so the tile goes back to
						// avoid losing it from the pool.
						freeTiles.Prepend( tile );
					}
					continue;
				}
				// Owner and slot are what the next frame uses to recognise this patch and to
				// repoint its slot.
				tile->owner = const_cast<Q_TerrainPatch *>( &patch );
				tile->patchSlot = slot;
				SettleTile( *tile, patch, mask );
			}
			patchSlots[slot] = current.Append( tile );
			filled++;
			const uint32_t n = DrawPatch( *tile, patch, mask, fades, partly, elapsed, out != nullptr ? out + blades * 3 : nullptr );
			if ( indices != nullptr ) {
				for ( uint32_t k = 0; k < n * 3; k++ ) {
					// The vertices are used in order. tilesPerPass keeps the index below 64000, so
					// it fits 16 bits.
					indices[blades * 3 + k] = static_cast<uint16_t>( blades * 3 + k );
				}
			}
			blades += n;
		}
		if ( out != nullptr ) {
			vb->Unlock();
			ib->Unlock();
			if ( blades > 0 ) {
				Q_Rasterizer::SetWorldMatrix( Q_Matrix() );
				Q_Rasterizer::DrawIndexedTriangleList( vertexBuffer, indexBuffer, 0, blades );
			}
		}
		lastBlades += blades;
		lastPasses++;
	}

	// Tiles left here belong to patches not drawn this frame. They are returned only now because,
	// during the passes, a tile's own patch could still come up later in the visible list.
	while ( GrassTile *t = previous.PopFront() ) {
		if ( t->patchSlot < patchSlotCount ) {
			patchSlots[t->patchSlot] = nullptr;
		}
		t->owner = nullptr;
		freeTiles.Append( t );
	}
}
