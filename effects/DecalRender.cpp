// The world decals' life and their drawing: each frame every shown decal lays the cells of the terrain it covers,
// with the terrain's own heights, as one strip into the pool's decal batch.

#include <cmath>
#include <cstring>

#include "base/Q_Color.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "effects/DecalPool.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/Q_Terrain.h"

namespace {

constexpr uint32_t DECAL_FVF = 0x2D2; // position, normal, diffuse, specular, two 2-float sets
constexpr uint32_t DECAL_CAPACITY = 20000;
constexpr int32_t  DECAL_BATCHES = 64;
// Raises the strip above the ground so that the two do not fight over the same depth.
constexpr float	   GROUND_LIFT = 0.01f;
constexpr float	   FULL_TURN = 6.2831855f;
// Half the diagonal of a square of side 1.
constexpr float	   HALF_DIAGONAL = 0.70710677f;

int32_t Clamp( int32_t v, int32_t lo, int32_t hi ) {
	return v < lo ? lo : ( v > hi ? hi : v );
}

} // namespace

/*
================
Q_Decal::Update
================
*/
bool Q_Decal::Update( uint32_t now ) {
	// a frame a little behind the time of creation counts as the creation
	const int32_t  signedAge = static_cast<int32_t>( now - creationTime );
	// The unsigned difference survives a wrap of the clock: created at 4294967290, a decal is 11
	// old at time 5. Created at 1005 and updated at 1000, it has a signed age of -5, which becomes
	// 0.
	const uint32_t age = signedAge > 0 ? static_cast<uint32_t>( signedAge ) : 0u;
	const uint32_t fadeIn = static_cast<uint32_t>( fadeInDelay > 0 ? fadeInDelay : 0 );
	const uint32_t fadeInLength = static_cast<uint32_t>( fadeInTime > 0 ? fadeInTime : 0 );
	// True tells the caller the decal is finished. With lifetime 1000 and fade-out 500 that
	// happens from age 1500 on; a lifetime of -1 never gets here.
	if ( lifetime != -1 ) {
		const int64_t into = static_cast<int64_t>( age ) - lifetime;
		const int64_t fadeOut = fadeOutTime > 0 ? fadeOutTime : 0;
		if ( into >= fadeOut ) {
			return true;
		}
	}
	if ( lifetime != -1 && static_cast<int64_t>( age ) >= lifetime ) {
		// fadeOutTime cannot be 0 here, since the test above has then already returned. The fade
		// starts from full alpha whatever the fade-in had reached: alpha 200, lifetime 1000 and
		// fade-out 500 give 100 at age 1250.
		currentAlpha = alpha - alpha * static_cast<float>( static_cast<int64_t>( age ) - lifetime ) / static_cast<float>( fadeOutTime );
	} else if ( age >= fadeIn + fadeInLength ) {
		currentAlpha = alpha;
	} else if ( age >= fadeIn ) {
		// This branch is reached only when fadeInLength is above 0, so the division holds. Delay
		// 100 and length 400 give a quarter of the alpha at age 200.
		currentAlpha = alpha * static_cast<float>( age - fadeIn ) / static_cast<float>( fadeInLength );
	} else {
		currentAlpha = 0.0f;
	}
	const uint32_t sizeDelay = static_cast<uint32_t>( scaleDelay > 0 ? scaleDelay : 0 );
	const uint32_t sizeTime = static_cast<uint32_t>( scaleTime > 0 ? scaleTime : 0 );
	// Same scheme as the fade-in. With neither delay nor time the decal has its end size from the
	// first update; growing from 2 to 6 over 1000, it measures 3 at age 250.
	if ( age >= sizeDelay + sizeTime ) {
		currentSizeX = endSizeX;
		currentSizeY = endSizeY;
	} else if ( age >= sizeDelay ) {
		const float f = static_cast<float>( age - sizeDelay ) / static_cast<float>( sizeTime );
		currentSizeX = startSizeX + ( endSizeX - startSizeX ) * f;
		currentSizeY = startSizeY + ( endSizeY - startSizeY ) * f;
	} else {
		currentSizeX = startSizeX;
		currentSizeY = startSizeY;
	}
	return false;
}

/*
================
BuildDecalGrid

The covered rectangle is made square by growing its shorter side at the high end, then clipped to the
terrain; the texture is mapped over the unclipped square, so clipping never shifts it.
================
*/
bool BuildDecalGrid( const Q_Vector &position, float width, float length, float rotation, float cellSize,
					 int32_t cellsAcross, int32_t cellsDown, DecalGrid &out ) {
	// Cleared first so that a refused decal leaves an empty grid. The negated comparisons below
	// also refuse NaN.
	out = DecalGrid();
	if ( !( width > 0.0f ) || !( length > 0.0f ) || !( cellSize > 0.0f ) ) {
		return false;
	}
	float hx = width / 2.0f, hy = length / 2.0f;
	// A turned decal gets a square around its longer side that covers it at any angle: 4 by 2
	// reaches about 2.83 each way. Rotations of 0 and exactly one full turn keep the tighter
	// rectangle.
	if ( rotation != 0.0f && rotation != FULL_TURN ) {
		hx = hy = ( width > length ? width : length ) * HALF_DIAGONAL;
	}
	const float	  k = 1.0f / cellSize;
	// Low edges round down and high edges up, so partly covered cells are included. With cells of
	// 2, a centre at 5 and a half width of 1.5, the range is 1 to 4, three cells.
	const int32_t x0 = static_cast<int32_t>( std::floor( k * ( position.x - hx ) ) );
	const int32_t y0 = static_cast<int32_t>( std::floor( k * ( position.y - hy ) ) );
	int32_t		  x1 = static_cast<int32_t>( std::ceil( k * ( position.x + hx ) ) );
	int32_t		  y1 = static_cast<int32_t>( std::ceil( k * ( position.y + hy ) ) );
	if ( x1 - x0 < y1 - y0 ) {
		x1 = x0 + ( y1 - y0 );
	} else if ( y1 - y0 < x1 - x0 ) {
		y1 = y0 + ( x1 - x0 );
	}
	// Both ends are clamped to the terrain before the count is taken: cells -2 to 3 become start
	// 0, count 3. A decal wholly outside gets a count of 0 but still returns true, so the caller
	// must test for an empty grid.
	out.startX = Clamp( x0, 0, cellsAcross );
	out.startY = Clamp( y0, 0, cellsDown );
	out.countX = Clamp( x1, 0, cellsAcross ) - out.startX;
	out.countY = Clamp( y1, 0, cellsDown ) - out.startY;
	// The unclipped sizes, known to be above 0 by now; WriteStrip divides by them.
	out.width = width;
	out.length = length;
	return true;
}

/*
================
DecalPool::Update
================
*/
void DecalPool::Update( uint32_t now ) {
	for ( uint32_t slot = 0; slot < handles.size(); slot++ ) {
		// A handle of 0 marks a slot without a decal, and its Update is not called.
		if ( handles[slot] != 0 && slots[slot].Update( now ) ) {
			ReleaseDecal( handles[slot] );
		}
	}
}

/*
================
DecalPool::LookOf

The material and first-layer texture of a decal type's row, taken once and kept while their records resolve.
================
*/
const DecalPool::TypeLook &DecalPool::LookOf( int32_t type ) {
	static const TypeLook none;
	// The upper bound keeps a stray type from growing the look table without limit.
	if ( type < 0 || type >= 4096 ) {
		return none;
	}
	if ( looks.size() <= static_cast<size_t>( type ) ) {
		// Growing can move the entries, so a reference returned earlier must not be kept across
		// another call.
		looks.resize( static_cast<size_t>( type ) + 1 );
	}
	TypeLook &look = looks[static_cast<size_t>( type )];
	if ( look.loaded && look.material != nullptr && Q_MaterialManager::GetSharedMaterialRecord( look.material ) == nullptr ) {
		look = TypeLook(); // the material table was made again
	}
	if ( !look.loaded ) {
		// Set before the row is looked up, so a type without a row or material is not looked up
		// again on each draw.
		look.loaded = true;
		const DecalTypeRecord *row = DatLoader::GetDecalType( type );
		if ( row != nullptr ) {
			if ( row->field5 >= 0 ) {
				look.material = Q_MaterialManager::GetSharedMaterial( static_cast<uint32_t>( row->field5 ) );
			}
			if ( row->field7 >= 0 ) {
				look.texture = Q_TextureManager::GetTexture( static_cast<uint32_t>( row->field7 ) );
			}
		}
	}
	return look;
}

// Gives back each material and texture that LookOf took. Clearing the table makes the next LookOf
// load them anew.
void DecalPool::ReleaseLooks() {
	for ( TypeLook &look : looks ) {
		if ( look.material != nullptr ) {
			Q_MaterialManager::ReleaseSharedMaterial( look.material );
		}
		if ( look.texture != nullptr ) {
			Q_TextureManager::ReleaseTexture( look.texture );
		}
	}
	looks.clear();
}

/*
================
DecalPool::Render
================
*/
void DecalPool::Render( const Q_Terrain *terrain ) {
	if ( !initialised || terrain == nullptr || !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	// The buffer is made on the first drawing that needs it. If that fails nothing is drawn, and
	// the next call tries again.
	if ( !batch.HasBuffer() ) {
		batch.Init( DECAL_FVF, DECAL_CAPACITY, false, DECAL_BATCHES );
		if ( !batch.HasBuffer() ) {
			return;
		}
	}
	const float	  cell = terrain->GetCellSize();
	const int32_t across = static_cast<int32_t>( terrain->GetCellsAcross() );
	const int32_t down = static_cast<int32_t>( terrain->GetCellsDown() );
	for ( uint32_t slot = 0; slot < handles.size(); slot++ ) {
		const Q_Decal &d = slots[slot];
		// Decals still in their fade-in delay have alpha 0 and cost no vertices.
		if ( handles[slot] == 0 || !d.IsVisible() || !( d.GetCurrentAlpha() > 0.0f ) ) {
			continue;
		}
		const DecalTypeRecord *row = DatLoader::GetDecalType( d.GetType() );
		if ( row == nullptr || row->field30 < minimumLevel ) {
			continue;
		}
		DecalGrid grid;
		// Scale enters here, so the grid covers the size as drawn.
		if ( !BuildDecalGrid( d.GetPosition(), d.GetCurrentSizeX() * d.GetScale().x, d.GetCurrentSizeY() * d.GetScale().y,
							  d.GetRotation(), cell, across, down, grid ) ) {
			continue;
		}
		const uint32_t count = grid.GetVertexCount();
		if ( count == 0 ) {
			continue;
		}
		const TypeLook &look = LookOf( d.GetType() );
		if ( const Q_SharedMaterial *shared = look.material != nullptr ? Q_MaterialManager::GetSharedMaterialRecord( look.material ) : nullptr ) {
			// A copy, so that setting the texture below leaves the shared record untouched for its
			// other users.
			decalMaterial.Copy( shared->material );
		} else {
			decalMaterial.SetDefaults();
		}
		decalMaterial.SetTexture( 0, look.texture );
		// row->field6 is the sort key. Without space the result is null and this decal is skipped
		// for the frame.
		uint8_t *vertices = static_cast<uint8_t *>( batch.Allocate( count, &decalMaterial, row->field6, false, true ) );
		if ( vertices != nullptr ) {
			WriteStrip( d, grid, *terrain, vertices );
		}
	}
	batch.Flush();
}

/*
================
DecalPool::WriteStrip

Column strip i runs up its rows two vertices at a time (column, column + 1); the last vertex of a strip and
the first of the next are written twice, which joins the strips with degenerate triangles. Texture set 0
maps the decal's rectangle, turned by its rotation, onto 0..1.
================
*/
void DecalPool::WriteStrip( const Q_Decal &d, const DecalGrid &grid, const Q_Terrain &terrain, uint8_t *vertices ) const {
	const Q_VertexFormat &f = batch.GetFormat();
	const float			  c = terrain.GetCellSize();
	// Heights and normals are looked up with column and row held to the last vertex, so a lookup
	// never runs past the terrain's arrays.
	const uint32_t		  lastColumn = terrain.GetVerticesAcross() - 1;
	const uint32_t		  lastRow = terrain.GetVerticesDown() - 1;
	const float			  ca = TableCos( d.GetRotation() ), sa = TableSin( d.GetRotation() );
	const Q_Vector		 &p = d.GetPosition();
	Q_Color				  diffuse( d.GetColour() );
	diffuse.SetAlpha( d.GetCurrentAlpha() );
	// Two vertices for each row line, and there is one more line than cells. With the doubled
	// joints, a grid of 3 by 2 writes 3 * 6 + 4 = 22 vertices; the count given to Allocate must
	// match.
	const uint32_t rows = 2u * static_cast<uint32_t>( grid.countY + 1 );
	uint32_t	   n = 0;
	auto		   write = [&]( uint32_t column, uint32_t row ) {
		  uint8_t		*v = vertices + static_cast<size_t>( n ) * f.stride;
		  const uint32_t tc = column < lastColumn ? column : lastColumn;
		  const uint32_t tr = row < lastRow ? row : lastRow;
		  const uint32_t index = tc + tr * terrain.GetVerticesAcross();
		  const float	 x = c * static_cast<float>( column ), y = c * static_cast<float>( row );
		  const float	 xyz[3] = { x, y, terrain.GetVertexHeight( index ) + GROUND_LIFT };
		  std::memcpy( v, xyz, sizeof( xyz ) );
		  if ( f.element[Q_VertexFormat::ELEMENT_NORMAL] >= 0 ) {
			  Q_Vector normal;
			  terrain.GetVertexNormal( index, normal );
			  const float nxyz[3] = { normal.x, normal.y, normal.z };
			  std::memcpy( v + f.normalOffset[0], nxyz, sizeof( nxyz ) );
		  }
		  if ( f.element[Q_VertexFormat::ELEMENT_DIFFUSE] >= 0 ) {
			  std::memcpy( v + f.diffuseOffset, &diffuse.value, sizeof( uint32_t ) );
		  }
		  if ( f.element[Q_VertexFormat::ELEMENT_SPECULAR] >= 0 ) {
			  const uint32_t white = 0xFFFFFFFFu;
			  std::memcpy( v + f.specularOffset, &white, sizeof( white ) );
		  }
		  // Each set of two or more floats is filled so that no old buffer contents stay in it;
		  // only set 0 carries the mapping, the others get 0.
		  for ( uint32_t set = 0; set < Q_VertexFormat::MAX_TEXCOORD_SETS; set++ ) {
			  if ( f.texCoordDimension[set] >= 2 ) {
				  float uv[2] = { 0.0f, 0.0f };
				  if ( set == 0 ) {
					  const float dx = x - p.x, dy = y - p.y;
					  // For a decal 4 wide centred at x 10, unturned, x 8 gives u 0 and x 12 gives
					  // u 1. v falls as y rises.
					  uv[0] = 0.5f + ( dx * ca - dy * sa ) / grid.width;
					  uv[1] = 0.5f - ( dx * sa + dy * ca ) / grid.length;
				  }
				  std::memcpy( v + f.texCoordOffset[set], uv, sizeof( uv ) );
			  }
		  }
		  n++;
	};
	for ( int32_t i = 0; i < grid.countX; i++ ) {
		for ( uint32_t j = 0; j < rows; j++ ) {
			// The low bit of j picks the left or right column and j / 2 the row, so the vertices
			// zigzag upwards: (c, r), (c + 1, r), (c, r + 1).
			const uint32_t column = static_cast<uint32_t>( grid.startX + i ) + ( j & 1u );
			const uint32_t row = static_cast<uint32_t>( grid.startY ) + j / 2u;
			write( column, row );
			// The first column has no repeated start and the last no repeated end, as nothing
			// joins there. Two extra vertices at each joint keep the next column on an even
			// position, which preserves the winding of its triangles.
			if ( ( j == 0 && i > 0 ) || ( j == rows - 1 && i < grid.countX - 1 ) ) {
				write( column, row );
			}
		}
	}
}
