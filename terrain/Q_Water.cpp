/*
 * Simulates and queries a rectangular water surface of grid vertices around a flat level.
 * CullVisible lists the patches in view, and Update then works on those alone: the ripple planes
 * give each height, the waves add to it, the depth limits it and the normals follow. Splashes and
 * random drops write into the current ripple plane, so they spread in later steps. The
 * intersection tests ignore the moving heights and use the level at the origin's z together with
 * the dry flags. CreateGrid has to come first, because the ripple planes are sized from the grid
 * and most methods do nothing without vertices. With an empty visible list Update moves only its
 * clock.
 */
#include "terrain/Q_Water.h"

#include <new>

#include "base/Q_Frustum.h"
#include "base/Q_Intersection.h"
#include "base/Q_Math.h"
#include "base/Q_SinTable.h"
#include "base/Q_Timing.h"

namespace {

// Stands in when no settings are attached, so GetSettings can always return a reference.
const Q_WaterSettings DEFAULT_SETTINGS;

// NaN fails both comparisons and comes back unchanged, so callers that turn the result into an
// index pass it through CellIndex.
float Clamp( float v, float lo, float hi ) {
	return v < lo ? lo : v > hi ? hi :
								  v;
}

// Truncates a cell coordinate into [0, count - 1]; negative, huge and NaN values land on the edges.
uint32_t CellIndex( float f, uint32_t count ) {
	// Written as a negated test so that NaN also takes this branch.
	if ( !( f > 0.0f ) || count == 0 ) {
		return 0u;
	}
	const float last = static_cast<float>( count - 1 );
	// The range is tested before the cast because converting a float too large for the integer
	// type is undefined. With a count of 8, 3.7 gives 3 and 9.2 gives 7.
	return f < last ? static_cast<uint32_t>( f ) : count - 1;
}

} // namespace

/*
================
Q_WaterVertex::SetDefaults
================
*/
void Q_WaterVertex::SetDefaults() {
	height = 0.0f;
	diffuse = Q_Color( 0xFFFFFFFFu );
	specular = Q_Color( 0xFF000000u );
	normal = Q_Vector( 0.0f, 0.0f, 1.0f, 1.0f );
	planeOne.SetFromNormalPoint( normal, Q_Vector( 0.0f, 0.0f, 0.0f ) );
	planeTwo.SetFromNormalPoint( normal, Q_Vector( 0.0f, 0.0f, 0.0f ) );
	// No bits set means not dry, so the intersection tests treat a fresh vertex as water.
	flags = 0;
	spare = 0;
}

/*
================
Q_WaterRipples::Q_WaterRipples
================
*/
Q_WaterRipples::Q_WaterRipples() : water( nullptr ), previous( nullptr ), current( nullptr ), next( nullptr ) {
	Reset();
}

Q_WaterRipples::~Q_WaterRipples() {
	FreePlanes();
}

/*
================
Q_WaterRipples::Reset

The defaults; the generator is seeded from the tick count (presentation only).
================
*/
void Q_WaterRipples::Reset() {
	FreePlanes();
	// Enabled does not mean allocated: there are no planes until Init is given an owner.
	enabled = 1;
	randomDrops = 0;
	lastStepTime = 0;
	lastDropTime = 0;
	damping = 0.05f;
	stepInterval = DEFAULT_STEP;
	dropMinimum = 0.006f;
	dropMaximum = 0.05f;
	dropInterval = DEFAULT_DROP_INTERVAL;
	dropDensity = 0.95f;
	random.Seed( ReadTickCount() );
}

// The owner's vertex counts must be final by now, as they set the plane size. Disabled ripples
// succeed without planes, and SetEnabled allocates them later.
bool Q_WaterRipples::Init( Q_Water *owner ) {
	FreePlanes();
	water = owner;
	return enabled == 0 || AllocatePlanes();
}

bool Q_WaterRipples::AllocatePlanes() {
	FreePlanes();
	if ( water == nullptr ) {
		return false;
	}
	const uint64_t n = static_cast<uint64_t>( water->GetVerticesAcross() ) * water->GetVerticesDown();
	// The trailing parentheses zero the arrays, so the water starts at rest.
	previous = new ( std::nothrow ) float[n]();
	current = new ( std::nothrow ) float[n]();
	next = new ( std::nothrow ) float[n]();
	// It is all three planes or none, so testing one pointer is enough elsewhere.
	if ( previous == nullptr || current == nullptr || next == nullptr ) {
		FreePlanes();
		return false;
	}
	return true;
}

void Q_WaterRipples::FreePlanes() {
	delete[] previous;
	delete[] current;
	delete[] next;
	previous = current = next = nullptr;
}

// Turning ripples off discards their motion, and turning them on starts from flat planes. If that
// allocation fails, enabled stays 1 with no planes, so callers have to check for planes too.
bool Q_WaterRipples::SetEnabled( bool on ) {
	if ( ( enabled != 0 ) == on ) {
		return true;
	}
	enabled = on ? 1 : 0;
	FreePlanes();
	return !on || AllocatePlanes();
}

// The upper limit of 0.5 is also the value Step blends towards as the water grows calm, so
// calmness never lowers the damping.
void Q_WaterRipples::SetDamping( float value ) {
	damping = Clamp( value, 0.001f, 0.5f );
}

// Flattens the surface without giving up the memory; does nothing when there are no planes.
void Q_WaterRipples::ClearPlanes() {
	if ( current == nullptr ) {
		return;
	}
	const uint32_t n = water->GetVerticesAcross() * water->GetVerticesDown();
	for ( uint32_t i = 0; i < n; i++ ) {
		previous[i] = current[i] = next[i] = 0.0f;
	}
}

/*
================
Q_WaterRipples::Step

One step when due over the visible interior vertices that may move, then the planes rotate;
random drops whether or not a step was due.
================
*/
void Q_WaterRipples::Step( uint32_t now ) {
	if ( enabled == 0 || current == nullptr || !water->GetSettings().ripples ) {
		return;
	}
	// The signed difference survives the tick counter wrapping: from 0xFFFFFFFB to 5 counts as 10.
	// At most one step runs per call, however late it is.
	if ( static_cast<int32_t>( now - lastStepTime ) >= static_cast<int32_t>( stepInterval ) ) {
		lastStepTime = now;
		// Calmness 0 leaves the damping as set and calmness 1 gives 0.5. With damping 0.05 and
		// calmness 0.5 the result is 0.05 + 0.45 * 0.5 = 0.275.
		const float	   effective = damping + ( 0.5f - damping ) * water->GetCalmness();
		const uint32_t W = water->GetVerticesAcross();
		const uint32_t H = water->GetVerticesDown();
		// The whole plane is cleared, not just the visible part, since next still holds an old
		// step. Vertices out of view, on the border or not moving therefore come out flat.
		for ( uint32_t i = 0; i < W * H; i++ ) {
			next[i] = 0.0f;
		}
		const Q_WaterVertex *v = water->GetVertices();
		water->ForEachVisibleVertex( [&]( uint32_t i, uint32_t c, uint32_t r ) {
			// Border vertices are left out because the sum below reads all four neighbours and
			// would run off the grid.
			if ( c == 0 || r == 0 || c + 1 >= W || r + 1 >= H || !v[i].IsMoving() ) {
				return;
			}
			// Half the sum of the four neighbours less the height one step ago: the usual
			// two-plane wave scheme. If the neighbours are all 0.1 and the previous height is 0.1,
			// s is 0.2 - 0.1 = 0.1, and damping then takes its share.
			const float s = ( current[i - 1] + current[i + 1] + current[i - W] + current[i + W] ) * 0.5f - previous[i];
			next[i] = s - s * effective;
		} );
		// Only pointers move. The oldest plane becomes the scratch plane for the next step.
		float *old = previous;
		previous = current;
		current = next;
		next = old;
	}
	// Drops go in after the rotation, so they land in the plane that Update is about to read.
	AddRandomDrops( now );
}

/*
================
Q_WaterRipples::AddRandomDrops

Every gap + 1-th eligible visible vertex gets a drop of strength within the wind-scaled range.
================
*/
void Q_WaterRipples::AddRandomDrops( uint32_t now ) {
	if ( randomDrops == 0 || current == nullptr ) {
		return;
	}
	if ( static_cast<int32_t>( now - lastDropTime ) < static_cast<int32_t>( dropInterval ) ) {
		return;
	}
	// Stamped before the strength test, so a maximum of 0 or less still waits a full interval
	// before the next try.
	lastDropTime = now;
	if ( dropMaximum <= 0.0f ) {
		return;
	}
	// No wind gives the minimum and wind 1 the maximum. With the defaults, wind 0.5 gives 0.5 *
	// 0.044 + 0.006 = 0.028.
	const float	   s = water->GetSettings().GetWind() * ( dropMaximum - dropMinimum ) + dropMinimum;
	const uint32_t n = water->GetPatchVerticesAcross() * water->GetPatchVerticesDown();
	// A higher density means a smaller gap. For a patch of 9 by 9 vertices and density 0.95, g is
	// 81 - 76.95 = 4.05, so four vertices are passed over before each drop. The gap is sized from
	// one patch, but the counter runs on across all visible ones.
	const float	   g = static_cast<float>( n ) - dropDensity * static_cast<float>( n );
	uint32_t	   gap = g <= 0.0f ? 0u : static_cast<uint32_t>( g );
	gap = gap < n ? gap : n;
	uint32_t			 counter = 0;
	const uint32_t		 W = water->GetVerticesAcross();
	const uint32_t		 H = water->GetVerticesDown();
	const Q_WaterVertex *v = water->GetVertices();
	water->ForEachVisibleVertex( [&]( uint32_t i, uint32_t c, uint32_t r ) {
		if ( c == 0 || r == 0 || c + 1 >= W || r + 1 >= H || !v[i].IsMoving() ) {
			return;
		}
		if ( counter < gap ) {
			counter++;
			return;
		}
		counter = 0;
		// Added to the ripple already there, and the sign may go either way.
		current[i] += random.GetFloatInRange( -s, s );
	} );
}

/*
================
Q_WaterWave::Apply

A wavelength of 0 after clamping adds nothing (it would divide by zero).
================
*/
void Q_WaterWave::Apply() {
	const Q_WaterSettings &settings = water->GetSettings();
	// Calm water cancels the wind: at calmness 1 the wind-scaled waves vanish.
	const float			   wf = settings.GetWind() * ( 1.0f - water->GetCalmness() );
	// The clamped value is written back, so the wave keeps it from here on.
	wavelength = Clamp( wavelength, 0.0f, 10.0f );
	if ( !( wavelength > 0.0f ) ) {
		return;
	}
	const float k = speed / wavelength;
	BuildSinCosTables(); // once for the process; nothing after
	const uint32_t	W = water->GetVerticesAcross();
	const uint32_t	H = water->GetVerticesDown();
	const float		cell = water->GetCellSize();
	const Q_Vector &o = water->GetOrigin();
	Q_WaterVertex  *vertices = water->GetVertices();
	for ( Q_List<Q_WaterPatch>::Node *n = water->GetVisiblePatches().GetHeadNode(); n != nullptr; n = n->next ) {
		const uint32_t X = n->data->GetOriginColumn();
		const uint32_t Y = n->data->GetOriginRow();
		// A patch's far row and column are left to the neighbouring patch. Heights are added to
		// here, so a vertex handled by both would be raised twice.
		for ( uint32_t r = Y; r < Y + water->GetPatchCellsDown() && r + 1 < H; r++ ) {
			for ( uint32_t c = X; c < X + water->GetPatchCellsAcross() && c + 1 < W; c++ ) {
				Q_WaterVertex &v = vertices[c + r * W];
				// Together with the loop limits this keeps the outer border of the grid free of
				// waves.
				if ( c == 0 || r == 0 || !v.IsMoving() ) {
					continue;
				}
				const float x = o.x + cell * static_cast<float>( c );
				const float y = o.y + cell * static_cast<float>( r );
				float		a = amplitude;
				if ( depthLimited ) {
					const float D = settings.GetDepth( x, y );
					// Waves shrink in shallow water: at depth 1.5 half the amplitude is left, at 3
					// and beyond all of it.
					if ( D < 3.0f ) {
						a = D * 0.33333334f * amplitude;
					}
					if ( windScaled ) {
						a = a * wf;
					}
					// The amplitude never exceeds the depth, which holds in deeper water too when
					// the wave is larger than the depth.
					a = Clamp( a, 0.0f, D );
				} else if ( windScaled ) {
					a = wf * amplitude;
				}
				// The position along the direction, scaled by speed over wavelength, less the
				// phase. Update advances the phase, which is what makes the wave travel.
				v.height += a * TableSinCoarse( ( x * direction.x + y * direction.y ) * k - phase );
			}
		}
	}
}

/*
================
Q_Water::Q_Water
================
*/
Q_Water::Q_Water()
	: channels( nullptr ), waves( nullptr ), emitters( nullptr ), material( nullptr ), vertexBuffer( nullptr ),
	  indexBuffer( nullptr ), batches( nullptr ), columnOffsets( nullptr ), rowOffsets( nullptr ), vertices( nullptr ),
	  textureSource{ nullptr, nullptr, nullptr }, settings( nullptr ) {
	Reset();
}

Q_Water::~Q_Water() {
	Reset();
}

/*
================
Q_Water::Reset

Everything the surface holds goes back (textures, material, buffers); every count and setting 0.
================
*/
void Q_Water::Reset() {
	// The list is emptied before the tree whose culling fills it is freed.
	visiblePatches.ClearNodes();
	quadTree.Free();
	FreeBatches();
	FreeBuffers();
	FreeMaterial();
	delete[] channels;
	delete[] waves;
	delete[] emitters;
	delete[] columnOffsets;
	delete[] rowOffsets;
	delete[] vertices;
	channels = nullptr;
	waves = nullptr;
	emitters = nullptr;
	columnOffsets = nullptr;
	rowOffsets = nullptr;
	vertices = nullptr;
	// Frees the ripple planes as well, which are sized for the grid just deleted.
	ripples.Reset();
	cellSize = inverseCellSize = width = depth = 0.0f;
	cellsAcross = cellsDown = verticesAcross = verticesDown = 0;
	blockCellsAcross = blockCellsDown = 0;
	origin = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	channelCount = keyedChannelCount = 0;
	patchCellsAcross = patchCellsDown = patchVerticesAcross = patchVerticesDown = verticesPerPatch = 0;
	waveCount = 0;
	calmness = 0.0f;
	lastUpdateTime = 0;
	emitterCount = 0;
	vertexFormat = 0;
	vertexLayout.Clear();
	batchCapacity = batchCount = 0;
	vertexCapacity = indexCapacity = 0;
	plane = Q_Plane();
	drawnPasses = drawnBatches = 0;
}

// Without an acquire callback the result is null, so a surface can be used with no texture source.
Q_TerrainTexture Q_Water::AcquireTexture( int32_t archiveIndex ) const {
	return textureSource.acquire != nullptr ? textureSource.acquire( archiveIndex, textureSource.user ) : nullptr;
}

void Q_Water::ReleaseTexture( Q_TerrainTexture texture ) const {
	if ( textureSource.release != nullptr && texture != nullptr ) {
		textureSource.release( texture, textureSource.user );
	}
}

// The reference follows the settings pointer, so fetch it again after attaching other settings.
const Q_WaterSettings &Q_Water::GetSettings() const {
	return settings != nullptr ? *settings : DEFAULT_SETTINGS;
}

// Discards the old channels even when the new allocation fails, in which case the count stays 0.
// The batches' texture arrays are sized from this count, so AllocateBatches has to come
// afterwards.
bool Q_Water::AllocateChannels( uint32_t count ) {
	delete[] channels;
	channels = nullptr;
	channelCount = 0;
	if ( count == 0 ) {
		return true;
	}
	channels = new ( std::nothrow ) Q_WaterTextureChannel[count];
	channelCount = channels != nullptr ? count : 0;
	return channels != nullptr;
}

bool Q_Water::AllocateWaves( uint32_t count ) {
	delete[] waves;
	waves = nullptr;
	waveCount = 0;
	if ( count == 0 ) {
		return true;
	}
	waves = new ( std::nothrow ) Q_WaterWave[count];
	if ( waves == nullptr ) {
		return false;
	}
	waveCount = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		// Each wave reads the wind, depth and visible patches through this pointer, so it must be
		// set before Apply.
		waves[i].water = this;
	}
	return true;
}

// Gives each batch one texture entry per channel, so it must be run again when the channel count
// changes. With no channels the entries are null and that is not a failure.
bool Q_Water::AllocateBatches() {
	FreeBatches();
	batches = new ( std::nothrow ) Q_WaterBatch[BATCHES];
	if ( batches == nullptr ) {
		return false;
	}
	for ( uint32_t b = 0; b < BATCHES; b++ ) {
		batches[b].startIndex = 0;
		batches[b].primitiveCount = 0;
		batches[b].textures = channelCount > 0 ? new ( std::nothrow ) Q_TerrainTexture[channelCount]() : nullptr;
		if ( channelCount > 0 && batches[b].textures == nullptr ) {
			// The capacity covers just the batches whose texture pointer has been set, so
			// FreeBatches never deletes an unset one.
			batchCapacity = b + 1;
			return false;
		}
	}
	batchCapacity = BATCHES;
	return true;
}

void Q_Water::FreeBatches() {
	if ( batches != nullptr ) {
		for ( uint32_t b = 0; b < batchCapacity; b++ ) {
			delete[] batches[b].textures;
		}
		delete[] batches;
	}
	batches = nullptr;
	batchCapacity = batchCount = 0;
}

/*
================
Q_Water::CreateGrid

For builders and tests: a reset surface of default vertices at the level of the origin's z.
================
*/
bool Q_Water::CreateGrid( float size, uint32_t across, uint32_t down, const Q_Vector &where ) {
	// Comes before the size check, so a refused size still leaves an empty surface.
	Reset();
	if ( !( size > 0.0f ) || across == 0 || down == 0 ) {
		return false;
	}
	cellSize = size;
	inverseCellSize = 1.0f / size;
	cellsAcross = across;
	cellsDown = down;
	// One more vertex than cells each way, because the cells share their edges: 8 by 8 cells have
	// 9 * 9 = 81 vertices.
	verticesAcross = across + 1;
	verticesDown = down + 1;
	width = size * static_cast<float>( across );
	depth = size * static_cast<float>( down );
	origin = where;
	// Three points at the same height make the level plane that the intersection tests hand out.
	plane.SetFromTriangle( Q_Vector( 0.0f, 0.0f, origin.z ), Q_Vector( 1.0f, 0.0f, origin.z ),
						   Q_Vector( 0.0f, 1.0f, origin.z ) );
	const uint32_t n = verticesAcross * verticesDown;
	vertices = new ( std::nothrow ) Q_WaterVertex[n];
	columnOffsets = new ( std::nothrow ) uint32_t[MAX_CHANNELS + 1]();
	rowOffsets = new ( std::nothrow ) uint32_t[MAX_CHANNELS + 1]();
	if ( vertices == nullptr || columnOffsets == nullptr || rowOffsets == nullptr ) {
		return false;
	}
	for ( uint32_t i = 0; i < n; i++ ) {
		vertices[i].SetDefaults();
	}
	// Last, because the ripples take their size from the vertex counts set above.
	return ripples.Init( this );
}

// Refuses any zero and changes nothing in that case. The vertex counts are derived here, so change
// the patch cells only through this method.
bool Q_Water::SetPatchLayout( uint32_t blockAcross, uint32_t blockDown, uint32_t patchAcross, uint32_t patchDown ) {
	if ( blockAcross == 0 || blockDown == 0 || patchAcross == 0 || patchDown == 0 ) {
		return false;
	}
	blockCellsAcross = blockAcross;
	blockCellsDown = blockDown;
	patchCellsAcross = patchAcross;
	patchCellsDown = patchDown;
	patchVerticesAcross = patchAcross + 1;
	patchVerticesDown = patchDown + 1;
	verticesPerPatch = patchVerticesAcross * patchVerticesDown;
	return true;
}

/*
================
Q_Water::BuildTree

The culling tree, the drawing resources and the batches from the channels and patch sizes.
================
*/
bool Q_Water::BuildTree() {
	// The visible list must not outlast the tree it was culled from.
	visiblePatches.ClearNodes();
	return quadTree.Init( this );
}

Q_Vector Q_Water::GetGridPoint( uint32_t column, uint32_t row ) const {
	return Q_Vector( origin.x + cellSize * static_cast<float>( column ), origin.y + cellSize * static_cast<float>( row ),
					 origin.z );
}

/*
================
Q_Water::GetVertexIndexAt

Clamped into the surface, truncated, clamped to the last vertex.
================
*/
uint32_t Q_Water::GetVertexIndexAt( float x, float y ) const {
	// Holding the point 0.01 inside the far edge puts it in the last cell rather than on the last
	// vertex. With cell size 2, 9 vertices across and the origin at 0, the point (5, 7) gives
	// column 2, row 3 and index 2 + 3 * 9 = 29.
	const float lx = Clamp( x - origin.x, 0.0f, width - 0.01f );
	const float ly = Clamp( y - origin.y, 0.0f, depth - 0.01f );
	const float fc = lx * inverseCellSize;
	const float fr = ly * inverseCellSize;
	return CellIndex( fc, verticesAcross ) + CellIndex( fr, verticesDown ) * verticesAcross;
}

/*
================
Q_Water::GetVertexFlags

The vertex below and left of the point; a point off the grid is dry (nothing there is water).
================
*/
uint32_t Q_Water::GetVertexFlags( float x, float y ) const {
	const float fc = ( x - origin.x ) * inverseCellSize;
	const float fr = ( y - origin.y ) * inverseCellSize;
	// The negated tests also catch NaN, so the casts below only see values in range.
	if ( vertices == nullptr || !( fc >= 0.0f ) || !( fr >= 0.0f ) || fc >= static_cast<float>( verticesAcross ) ||
		 fr >= static_cast<float>( verticesDown ) ) {
		return Q_WaterVertex::FLAG_DRY;
	}
	const uint32_t c = static_cast<uint32_t>( fc );
	const uint32_t r = static_cast<uint32_t>( fr );
	if ( c >= verticesAcross || r >= verticesDown ) {
		return Q_WaterVertex::FLAG_DRY;
	}
	return vertices[c + r * verticesAcross].flags;
}

/*
================
Q_Water::BuildCellPlanes

Both planes of every cell from the corner heights, then the vertex normals as the mean of the
touching triangles' normals; on the last column and row triangle one is remade from the
neighbour's triangle two.
================
*/
void Q_Water::BuildCellPlanes() {
	if ( vertices == nullptr ) {
		return;
	}
	const uint32_t W = verticesAcross;
	const uint32_t H = verticesDown;
	// A vertex position at its present height, where GetGridPoint alone gives the flat level.
	auto		   point = [&]( uint32_t c, uint32_t r ) {
		  Q_Vector p = GetGridPoint( c, r );
		  p.z += vertices[c + r * W].height;
		  return p;
	};
	for ( uint32_t r = 0; r < H; r++ ) {
		for ( uint32_t c = 0; c < W; c++ ) {
			const bool lastC = c + 1 == W;
			const bool lastR = r + 1 == H;
			Q_Vector   p00 = point( c, r );
			Q_Vector   p10 = lastC ? p00 : point( c + 1, r );
			Q_Vector   p01 = lastR ? p00 : point( c, r + 1 );
			Q_Vector   p11 = ( lastC || lastR ) ? p00 : point( c + 1, r + 1 );
			// Past the last column there are no vertices, so the missing corners are laid one cell
			// further out at this vertex's own height. Without them the edges would have no length
			// and the cross products would be zero.
			if ( lastC && !lastR ) {
				p10.z = p00.z;
				p10.x += cellSize;
				p11 = p10;
				p11.y += cellSize;
			}
			if ( lastR && !lastC ) {
				p01.z = p00.z;
				p01.y += cellSize;
				p11 = p01;
				p11.x += cellSize;
			}
			if ( lastC && lastR ) {
				p10.x += cellSize;
				p01.y += cellSize;
				p11.x += cellSize;
				p11.y += cellSize;
			}
			Q_WaterVertex &v = vertices[c + r * W];
			// The cell is split along the diagonal from p10 to p01, and triangle one holds p00.
			// The order of the edges makes the normal point up: on flat ground it is (s, 0) cross
			// (0, s), which gives +s * s in z.
			Q_Vector	   n1 = ( p10 - p00 ).Cross( p01 - p00 );
			n1.FastNormalize();
			v.planeOne.normal = n1;
			v.planeOne.distance = -n1.Dot( p00 );
			// Triangle two holds p11 and is wound the same way, so its normal points up as well.
			Q_Vector n2 = ( p11 - p10 ).Cross( p01 - p10 );
			n2.FastNormalize();
			v.planeTwo.normal = n2;
			v.planeTwo.distance = -n2.Dot( p11 );
		}
	}
	for ( uint32_t r = 0; r < H; r++ ) {
		for ( uint32_t c = 0; c < W; c++ ) {
			Q_Vector sum( 0.0f, 0.0f, 0.0f );
			float	 count = 0.0f;
			// Only cells that really exist count here, not the ones extended past the edge. An
			// inner vertex touches six triangles, 1 + 2 + 1 + 2, while the vertex at column 0, row
			// 0 touches just one.
			if ( c + 1 < W && r + 1 < H ) {
				sum += vertices[c + r * W].planeOne.normal;
				count += 1.0f;
			}
			if ( c > 0 && r + 1 < H ) {
				sum += vertices[c - 1 + r * W].planeOne.normal;
				sum += vertices[c - 1 + r * W].planeTwo.normal;
				count += 2.0f;
			}
			if ( c > 0 && r > 0 ) {
				sum += vertices[c - 1 + ( r - 1 ) * W].planeTwo.normal;
				count += 1.0f;
			}
			if ( r > 0 && c + 1 < W ) {
				sum += vertices[c + ( r - 1 ) * W].planeOne.normal;
				sum += vertices[c + ( r - 1 ) * W].planeTwo.normal;
				count += 2.0f;
			}
			// With a single row or column of vertices nothing touches, and the normal falls back
			// to straight up.
			Q_Vector n = count > 0.0f ? sum / count : Q_Vector( 0.0f, 0.0f, 1.0f );
			n.FastNormalize();
			n.w = 1.0f;
			vertices[c + r * W].normal = n;
		}
	}
	for ( uint32_t r = 0; r < H; r++ ) {
		for ( uint32_t c = 0; c < W; c++ ) {
			Q_WaterVertex *from = nullptr;
			if ( c + 1 == W && c > 0 ) {
				from = &vertices[c - 1 + r * W];
			} else if ( r + 1 == H && r > 0 ) {
				from = &vertices[c + ( r - 1 ) * W];
			}
			if ( from != nullptr ) {
				// The plane keeps the neighbour's slope but is moved to pass through this vertex,
				// so the surface carries on smoothly past the edge.
				vertices[c + r * W].planeOne.SetFromNormalPoint( from->planeTwo.normal, point( c, r ) );
			}
		}
	}
}

/*
================
Q_Water::Update

Ripples, waves, the depth clamp and normals, over the visible patches' vertices only.
================
*/
void Q_Water::Update( uint32_t now ) {
	// Unsigned subtraction stays right when the tick count wraps. The time is stored even when
	// nothing is visible, so the waves do not jump ahead when the water comes back into view.
	const uint32_t elapsed = now - lastUpdateTime;
	lastUpdateTime = now;
	if ( vertices == nullptr || visiblePatches.IsEmpty() ) {
		return;
	}
	if ( ripples.IsEnabled() ) {
		ripples.Step( now );
	}
	const bool planes = ripples.IsEnabled() && ripples.HasPlanes();
	// Sets the height rather than adding to it. The waves only add, so without this fresh start
	// they would pile up from one update to the next.
	ForEachVisibleVertex( [&]( uint32_t i, uint32_t, uint32_t ) {
		vertices[i].height = planes ? ripples.GetCurrent( i ) : 0.0f;
	} );
	if ( waveCount > 0 ) {
		const float seconds = static_cast<float>( elapsed ) * 0.001f;
		for ( uint32_t w = 0; w < waveCount; w++ ) {
			// Milliseconds became seconds above, so at speed 2 an update after 50 ms moves the
			// phase by 0.1.
			waves[w].phase += seconds * waves[w].speed;
			waves[w].Apply();
		}
	}
	const Q_WaterSettings &s = GetSettings();
	ForEachVisibleVertex( [&]( uint32_t i, uint32_t c, uint32_t r ) {
		float h = Clamp( vertices[i].height, -2.0f, 2.0f );
		float d = s.GetDepth( origin.x + cellSize * static_cast<float>( c ), origin.y + cellSize * static_cast<float>( r ) ) -
				  0.1f;
		d = d > 0.0f ? d : 0.0f;
		// Keeps a trough from sinking through the bed. At depth 1.1 d is 1.0, so a height of -1.5
		// becomes -0.99; where there is no depth, any negative height becomes 0.01.
		if ( h < -d ) {
			h = 0.01f - d;
		}
		vertices[i].height = h;
	} );
	// Has to wait for the final heights, since a normal is taken from its neighbours.
	UpdateNormals();
}

void Q_Water::UpdateNormals() {
	const uint32_t W = verticesAcross;
	const uint32_t H = verticesDown;
	const float	   fw = static_cast<float>( W );
	// Equals 0.75 * (1 + W / H), which is 1.5 on a square grid. It is the z part before
	// normalising, so a larger value flattens the shading.
	const float	   k = 0.75f * fw * ( 1.0f / fw + 1.0f / static_cast<float>( H ) );
	ForEachVisibleVertex( [&]( uint32_t i, uint32_t c, uint32_t r ) {
		// At the edge of the grid the missing neighbour is replaced by the vertex itself, which
		// halves the slope there but stays inside the array.
		const float left = vertices[c > 0 ? i - 1 : i].height;
		const float right = vertices[c + 1 < W ? i + 1 : i].height;
		const float below = vertices[r > 0 ? i - W : i].height;
		const float above = vertices[r + 1 < H ? i + W : i].height;
		Q_Vector	n( left - right, below - above, k );
		n.FastNormalize();
		vertices[i].normal = n;
	} );
}

/*
================
Q_Water::Splash

Dents the current plane inside the radius, sparing the two outermost rings of vertices.
================
*/
void Q_Water::Splash( float x, float y, float radius, float strength ) {
	if ( vertices == nullptr || !( radius > 0.0f ) || !ripples.IsEnabled() || !ripples.HasPlanes() ||
		 !GetSettings().ripples ) {
		return;
	}
	// The square around the splash is cut to the surface first, so one reaching over the edge
	// still dents the part that is inside.
	const float	   x0 = Clamp( x - radius - origin.x, 0.0f, width - 0.01f );
	const float	   x1 = Clamp( x + radius - origin.x, 0.0f, width - 0.01f );
	const float	   y0 = Clamp( y - radius - origin.y, 0.0f, depth - 0.01f );
	const float	   y1 = Clamp( y + radius - origin.y, 0.0f, depth - 0.01f );
	const uint32_t first = GetVertexIndexAt( x0 + origin.x, y0 + origin.y );
	const uint32_t last = GetVertexIndexAt( x1 + origin.x, y1 + origin.y );
	// Turns the vertex indices back into columns and rows: with 9 across, index 29 is column 2,
	// row 3.
	const uint32_t c0 = first % verticesAcross, r0 = first / verticesAcross;
	const uint32_t c1 = last % verticesAcross, r1 = last / verticesAcross;
	for ( uint32_t r = r0, j = 0; r < r1; r++, j++ ) {
		for ( uint32_t c = c0, k = 0; c < c1; c++, k++ ) {
			const uint32_t i = c + r * verticesAcross;
			if ( !vertices[i].IsMoving() || c <= 1 || c + 2 >= verticesAcross || r <= 1 || r + 2 >= verticesDown ) {
				continue;
			}
			const float px = origin.x + x0 + static_cast<float>( k ) * cellSize;
			const float py = origin.y + y0 + static_cast<float>( j ) * cellSize;
			const float dx = px - x;
			const float dy = py - y;
			const float dist = SquareRoot( dx * dx + dy * dy );
			if ( dist <= radius ) {
				// The dent is deepest in the middle and fades to nothing at the radius: radius 4,
				// distance 1 and strength 0.2 give -0.15. It replaces the height there rather than
				// adding to it, and the next Step makes it spread.
				ripples.SetCurrent( i, -( radius - dist ) / radius * strength );
			}
		}
	}
}

float Q_Water::GetRippleHeight( float x, float y ) const {
	if ( vertices == nullptr || !ripples.IsEnabled() || !ripples.HasPlanes() || !GetSettings().ripples ) {
		return 0.0f;
	}
	return ripples.GetCurrent( GetVertexIndexAt( x, y ) );
}

// The change in height over the last ripple step, not per second. Drops and splashes written since
// that step are included, as they alter the current plane only.
float Q_Water::GetRippleVelocity( float x, float y ) const {
	if ( vertices == nullptr || !ripples.IsEnabled() || !ripples.HasPlanes() || !GetSettings().ripples ) {
		return 0.0f;
	}
	const uint32_t i = GetVertexIndexAt( x, y );
	return ripples.GetCurrent( i ) - ripples.GetPrevious( i );
}

bool Q_Water::IntersectRay( const Q_Vector &start, const Q_Vector &direction, Q_Vector &hit, Q_Plane *out ) const {
	// The reach is 100000 times the length of direction, so a direction that is not of unit length
	// changes how far the ray goes.
	return IntersectSegment( start, start + direction.Scaled( 100000.0f ), hit, out );
}

/*
================
Q_Water::IntersectVertical

Inside the surface, over a wet vertex, with the level between the ends (ends included).
================
*/
bool Q_Water::IntersectVertical( float x, float y, float z0, float z1, Q_Vector &hit, Q_Plane *out ) const {
	if ( vertices == nullptr || x < origin.x || x > origin.x + width || y < origin.y || y > origin.y + depth ) {
		return false;
	}
	if ( GetVertexFlags( x, y ) & Q_WaterVertex::FLAG_DRY ) {
		return false;
	}
	const float level = origin.z;
	// The ends may come in either order.
	const float lo = z0 < z1 ? z0 : z1;
	const float hi = z0 < z1 ? z1 : z0;
	if ( level < lo || level > hi ) {
		return false;
	}
	hit = Q_Vector( x, y, level );
	if ( out != nullptr ) {
		*out = plane;
	}
	return true;
}

/*
================
Q_Water::IntersectSegment

Every cell lies flat at the level, so the first hit is where the clipped segment crosses the
level, when that point lies in a cell whose first vertex is wet.
================
*/
bool Q_Water::IntersectSegment( const Q_Vector &start, const Q_Vector &end, Q_Vector &hit, Q_Plane *out ) const {
	if ( vertices == nullptr ) {
		return false;
	}
	// The far sides are drawn in by 0.01, as in GetVertexIndexAt, so a point on them belongs to
	// the last cell.
	const float minX = origin.x, maxX = origin.x + width - 0.01f;
	const float minY = origin.y, maxY = origin.y + depth - 0.01f;
	float		t0 = 0.0f, t1 = 1.0f;
	const float d[2] = { end.x - start.x, end.y - start.y };
	const float s[2] = { start.x, start.y };
	const float lo[2] = { minX, minY };
	const float hi[2] = { maxX, maxY };
	// Clips the segment to the surface's rectangle, one axis at a time. With x running from -8 to
	// 8 over a surface from 0 to 15.99, ta is 0.5 and tb about 1.5, so the half from 0.5 to 1 is
	// kept.
	for ( int a = 0; a < 2; a++ ) {
		// A segment parallel to this side would divide by zero. It is either wholly outside or not
		// limited by this axis.
		if ( d[a] == 0.0f ) {
			if ( s[a] < lo[a] || s[a] > hi[a] ) {
				return false;
			}
			continue;
		}
		float ta = ( lo[a] - s[a] ) / d[a];
		float tb = ( hi[a] - s[a] ) / d[a];
		// A segment running towards lower values meets the far side first, so the two are swapped.
		if ( ta > tb ) {
			const float t = ta;
			ta = tb;
			tb = t;
		}
		t0 = ta > t0 ? ta : t0;
		t1 = tb < t1 ? tb : t1;
		if ( t0 > t1 ) {
			return false;
		}
	}
	const Q_Vector a = start + ( end - start ).Scaled( t0 );
	const Q_Vector b = start + ( end - start ).Scaled( t1 );
	// Straight up or down, or clipped to a single point: IntersectVertical accepts these,
	// including a segment that just touches the level.
	if ( a.x == b.x && a.y == b.y ) {
		return IntersectVertical( a.x, a.y, a.z, b.z, hit, out );
	}
	const float level = origin.z;
	const float dz = b.z - a.z;
	// A sloping test needs a change in height, so a horizontal segment never hits, even one lying
	// in the surface.
	if ( dz == 0.0f ) {
		return false;
	}
	// The fraction of the clipped part at which the level is reached: from z 3 to -1 with the
	// level at 0 it is -3 / -4 = 0.75. Outside 0 to 1 the crossing lies off the surface or past
	// the ends.
	const float t = ( level - a.z ) / dz;
	if ( t < 0.0f || t > 1.0f ) {
		return false;
	}
	const Q_Vector p = a + ( b - a ).Scaled( t );
	const float	   fc = ( p.x - origin.x ) * inverseCellSize;
	const float	   fr = ( p.y - origin.y ) * inverseCellSize;
	// Limited by the number of cells, while the row below is still multiplied by the number of
	// vertices, as the flags are stored per vertex.
	const uint32_t c = CellIndex( fc, cellsAcross );
	const uint32_t r = CellIndex( fr, cellsDown );
	if ( vertices[c + r * verticesAcross].flags & Q_WaterVertex::FLAG_DRY ) {
		return false;
	}
	hit = Q_Vector( p.x, p.y, level );
	if ( out != nullptr ) {
		*out = plane;
	}
	return true;
}

/*
================
Q_Water::IntersectSphere

The wet cells under the sphere's square, first to last cell both included, tested triangle by
triangle at the level.
================
*/
bool Q_Water::IntersectSphere( const Q_Vector &center, float radius, Q_Vector &hit, Q_Plane *out ) const {
	if ( vertices == nullptr ) {
		return false;
	}
	const float lx0 = center.x - radius - origin.x, lx1 = center.x + radius - origin.x;
	const float ly0 = center.y - radius - origin.y, ly1 = center.y + radius - origin.y;
	// Rejected before clamping, which would otherwise pull a distant sphere onto the edge cells.
	if ( lx1 < 0.0f || ly1 < 0.0f || lx0 > width || ly0 > depth ) {
		return false;
	}
	auto cellOf = [&]( float v, float extent, uint32_t cells ) {
		return CellIndex( Clamp( v, 0.0f, extent - 0.01f ) * inverseCellSize, cells );
	};
	const uint32_t c0 = cellOf( lx0, width, cellsAcross ), c1 = cellOf( lx1, width, cellsAcross );
	const uint32_t r0 = cellOf( ly0, depth, cellsDown ), r1 = cellOf( ly1, depth, cellsDown );
	for ( uint32_t r = r0; r <= r1; r++ ) {
		for ( uint32_t c = c0; c <= c1; c++ ) {
			if ( vertices[c + r * verticesAcross].flags & Q_WaterVertex::FLAG_DRY ) {
				continue;
			}
			const Q_Vector p00 = GetGridPoint( c, r ), p10 = GetGridPoint( c + 1, r );
			const Q_Vector p01 = GetGridPoint( c, r + 1 ), p11 = GetGridPoint( c + 1, r + 1 );
			// The same split as in BuildCellPlanes, along the diagonal from p10 to p01. The first
			// touching triangle in row order ends the search, which need not be the one nearest
			// the centre.
			if ( SphereTouchesTriangle( p00, p10, p01, center, radius, hit ) ||
				 SphereTouchesTriangle( p10, p11, p01, center, radius, hit ) ) {
				if ( out != nullptr ) {
					*out = plane;
				}
				return true;
			}
		}
	}
	return false;
}

/*
================
Q_Water channel operations

Out-of-range channels are ignored.
================
*/
void Q_Water::SetChannelU( uint32_t column, uint32_t row, uint32_t channel, float value ) {
	// U is coordinate 0, so one coordinate per vertex is enough; V below is coordinate 1 and needs
	// two. The column and row count within the channel's tile, not over the whole surface.
	if ( channel < channelCount && channels[channel].GetCoordinateCount() >= 1 ) {
		Q_WaterTextureChannel &ch = channels[channel];
		if ( column < ch.GetTileVerticesAcross() && row < ch.GetTileVerticesDown() ) {
			ch.SetCoordinate( column + row * ch.GetTileVerticesAcross(), 0, value );
		}
	}
}

void Q_Water::SetChannelV( uint32_t column, uint32_t row, uint32_t channel, float value ) {
	if ( channel < channelCount && channels[channel].GetCoordinateCount() >= 2 ) {
		Q_WaterTextureChannel &ch = channels[channel];
		if ( column < ch.GetTileVerticesAcross() && row < ch.GetTileVerticesDown() ) {
			ch.SetCoordinate( column + row * ch.GetTileVerticesAcross(), 1, value );
		}
	}
}

void Q_Water::SetChannelCoordinateCount( uint32_t channel, uint32_t count ) {
	// A count outside 1 to 4 is ignored and the present one stays.
	if ( channel < channelCount && count >= 1 && count <= 4 ) {
		channels[channel].SetCoordinateCount( count );
	}
}

uint32_t Q_Water::GetChannelCoordinateCount( uint32_t channel ) const {
	return channel < channelCount ? channels[channel].GetCoordinateCount() : 0u;
}

void Q_Water::SetChannelTexture( uint32_t channel, Q_TerrainTexture texture ) {
	if ( channel < channelCount ) {
		channels[channel].FillTexture( texture );
	}
}

void Q_Water::SetChannelEnabled( uint32_t channel, uint8_t flag ) {
	if ( channel < channelCount ) {
		channels[channel].SetEnabled( flag );
	}
}

void Q_Water::SwapChannels( uint32_t a, uint32_t b ) {
	// Swapping a channel with itself would only copy it three times, so it is skipped.
	if ( a >= channelCount || b >= channelCount || a == b ) {
		return;
	}
	Q_WaterTextureChannel temporary;
	temporary.CopyFrom( channels[a] );
	channels[a].CopyFrom( channels[b] );
	channels[b].CopyFrom( temporary );
}

/*
================
Q_Water::CullVisible

Empties the visible list, culls the four roots, sorts when two or more patches are listed.
================
*/
void Q_Water::CullVisible( const Q_Frustum &frustum ) {
	// Cleared before the tree is checked, so a surface without a tree ends with nothing visible
	// and Update leaves it alone.
	visiblePatches.ClearNodes();
	if ( !quadTree.IsBuilt() ) {
		return;
	}
	for ( uint32_t n = 0; n < 4; n++ ) {
		quadTree.CullNode( n, frustum, false );
	}
	if ( visiblePatches.GetCount() >= 2 ) {
		visiblePatches.Sort( 1 );
	}
}
