/*
 * Paints the level's map into arrays of 128 x 128 texels and copies the finished one into a
 * texture. Init converts the picture into base, derives the greyed shaded copy from it and works
 * out where the playable rectangle lies in the texture. Refresh then rebuilds display in a fixed
 * order, base, fog and dots, since each step paints over the one before, and Upload copies it out.
 * The mappings between world and texture rest on the borders and spans that Init stores, so they
 * give zeros until it has succeeded.
 */
#include "hud/Minimap.h"

#include <cstring>
#include <new>

#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_TextureManager.h"

Minimap g_Minimap;

namespace {

constexpr uint32_t TEXELS = Minimap::SIZE * Minimap::SIZE;
constexpr int32_t  LAST = static_cast<int32_t>( Minimap::SIZE ) - 1;

float Clamp01( float a ) { return a < 0.0f ? 0.0f : ( a > 1.0f ? 1.0f : a ); }

float ClampTo( float a, float lo, float hi ) { return a < lo ? lo : ( a > hi ? hi : a ); }

// Toward zero, as the interface's floating-point mode converts; callers pass finite values in range.
int32_t Trunc( float a ) { return static_cast<int32_t>( a ); }

} // namespace

Minimap::Minimap()
	: initialised( false ), source( nullptr ), extentX( 0.0f ), extentY( 0.0f ), spanX( 0.0f ), spanY( 0.0f ),
	  u0( 0.0f ), v0( 0.0f ), u1( 1.0f ), v1( 1.0f ), countdown( 0 ), repaints( 0 ), texture( nullptr ),
	  base( nullptr ), shaded( nullptr ), display( nullptr ) {
	for ( float &b : borders ) {
		b = 0.0f;
	}
}

Minimap::~Minimap() {
	delete[] base;
	delete[] shaded;
	delete[] display;
}

// Puts back the state of a new object except for source and repaints, which carry over to the next
// Init. Init also calls it to undo its work when the texture or the first paint fails.
void Minimap::Release() {
	if ( texture != nullptr ) {
		Q_TextureManager::ReleaseTexture( texture );
		texture = nullptr;
	}
	delete[] base;
	delete[] shaded;
	delete[] display;
	base = shaded = display = nullptr;
	initialised = false;
	terrain = MinimapTerrain();
	extentX = extentY = spanX = spanY = 0.0f;
	u0 = v0 = 0.0f;
	u1 = v1 = 1.0f;
	countdown = 0;
	for ( float &b : borders ) {
		b = 0.0f;
	}
}

/*
================
Minimap::Init

A playable span of 0 or less would divide by zero in both mappings: such a level gets no minimap.
================
*/
bool Minimap::Init( const MinimapTerrain &t, const uint16_t *picture, const float b[4] ) {
	Release();
	if ( t.columns == 0 || t.rows == 0 || !( t.cellSize > 0.0f ) || picture == nullptr || b == nullptr ) {
		return false;
	}
	const float sx = t.extentX - ( b[0] + b[2] );
	const float sy = t.extentY - ( b[1] + b[3] );
	// Written as negated comparisons so that a NaN span fails too; the upper limit turns away
	// infinite ones.
	if ( !( sx > 0.0f ) || !( sy > 0.0f ) || !( sx < 1e30f ) || !( sy < 1e30f ) ) {
		return false;
	}
	terrain = t;
	for ( int i = 0; i < 4; i++ ) {
		borders[i] = b[i];
	}
	extentX = t.extentX;
	extentY = t.extentY;
	spanX = sx;
	spanY = sy;

	base = new uint32_t[TEXELS];
	shaded = new uint32_t[TEXELS];
	display = new uint32_t[TEXELS];
	for ( uint32_t i = 0; i < TEXELS; i++ ) {
		const uint32_t c = picture[i];
		const uint32_t r = ( c >> 11 ) & 0x1Fu, g = ( c >> 5 ) & 0x3Fu, bl = c & 0x1Fu;
		// Widens 5-6-5 to 8 bits by shifting, the low bits staying 0: 0xFFFF becomes 0xFFF8FCF8,
		// not pure white.
		base[i] = 0xFF000000u | ( r << 3 ) << 16 | ( g << 2 ) << 8 | ( bl << 3 );
	}
	std::memcpy( shaded, base, TEXELS * sizeof( uint32_t ) );
	std::memcpy( display, base, TEXELS * sizeof( uint32_t ) );
	Darken();

	if ( spanY > spanX ) {
		// The longer side fills the texture and the shorter one is centred: spans of 100 by 200
		// give r = 0.5, so u runs from 0.25 to 0.75 and v from 0 to 1.
		const float r = spanX / spanY;
		u0 = ( 1.0f - r ) * 0.5f;
		u1 = ( 1.0f + r ) * 0.5f;
		v0 = 0.0f;
		v1 = 1.0f;
	} else if ( spanY < spanX ) {
		const float r = spanY / spanX;
		v0 = ( 1.0f - r ) * 0.5f;
		v1 = ( 1.0f + r ) * 0.5f;
		u0 = 0.0f;
		u1 = 1.0f;
	} else {
		u0 = v0 = 0.0f;
		u1 = v1 = 1.0f;
	}

	if ( Q_Rasterizer::IsInitialised() ) {
		texture = Q_TextureManager::CreateDynamicTexture( SIZE, SIZE, TEXEL_FORMAT, false );
		if ( texture == nullptr ) {
			Release();
			return false;
		}
	}
	// Set before the first paint because Refresh turns back while it is false.
	initialised = true;
	if ( !Refresh( true ) && texture != nullptr ) {
		Release();
		return false;
	}
	return true;
}

/*
================
Minimap::Darken

The shaded copy in grey where a texel maps onto a terrain cell; the mapping centres the shorter side.
================
*/
void Minimap::Darken() {
	const float size = terrain.cellSize;
	for ( uint32_t row = 0; row < SIZE; row++ ) {
		const float t = static_cast<float>( row ) / static_cast<float>( SIZE );
		bool		rowEnds = false;
		for ( uint32_t column = 0; column < SIZE; column++ ) {
			const float s = static_cast<float>( column ) / static_cast<float>( SIZE );
			float		cx, cy;
			if ( terrain.rows > terrain.columns ) {
				// With 100 by 200 units and cells of 1, s = 0.25 gives 50 - 100 + 50 = cell 0 and
				// s = 0.75 gives cell 100, past the end: columns 32 to 95 are greyed.
				cx = ( s * extentY - extentY * 0.5f + extentX * 0.5f ) / size;
				cy = static_cast<float>( terrain.rows ) * t;
			} else if ( terrain.columns > terrain.rows ) {
				cy = ( t * extentX - extentX * 0.5f + extentY * 0.5f ) / size;
				cx = static_cast<float>( terrain.columns ) * s;
			} else {
				cx = static_cast<float>( terrain.columns ) * s;
				cy = static_cast<float>( terrain.rows ) * t;
			}
			// cy depends on the row alone and grows with it, so past the last cell no later row
			// can match; cx does the same along a row. Negative values are only skipped, as later
			// texels may still come onto the terrain.
			if ( cy >= static_cast<float>( terrain.rows ) ) {
				rowEnds = true;
				break;
			}
			if ( cx >= static_cast<float>( terrain.columns ) ) {
				break;
			}
			if ( cx < 0.0f || cy < 0.0f ) {
				continue;
			}
			uint32_t &texel = shaded[row * SIZE + column];
			// The grey is three quarters of the red channel alone: red 248 gives 248 - 62 = 186 in
			// all three channels.
			uint32_t  c = ( texel >> 16 ) & 0xFFu;
			c = c - ( c >> 2 );
			texel = 0xFF000000u | c << 16 | c << 8 | c;
		}
		if ( rowEnds ) {
			break;
		}
	}
}

void Minimap::GetCorner( int32_t i, float &u, float &v ) const {
	u = ( i & 1 ) != 0 ? 1.0f : 0.0f;
	v = ( i & 2 ) != 0 ? 1.0f : 0.0f;
}

void Minimap::GetMapRect( float &a, float &b, float &c, float &d ) const {
	a = u0;
	b = v0;
	c = u1;
	d = v1;
}

void Minimap::WorldToMinimap( float x, float y, float &u, float &v ) const {
	if ( !initialised ) {
		u = v = 0.0f;
		return;
	}
	// Points outside the playable rectangle land on its edge. v is flipped because row 0 is the
	// high-y edge, so the lowest y gives 1 - v0.
	const float a = Clamp01( ( x - borders[0] ) / spanX );
	const float b = Clamp01( ( y - borders[3] ) / spanY );
	u = u0 + ( u1 - u0 ) * a;
	v = 1.0f - ( v0 + ( v1 - v0 ) * b );
}

void Minimap::MinimapToWorld( float u, float v, float &x, float &y ) const {
	if ( !initialised ) {
		x = y = 0.0f;
		return;
	}
	// The inverse of WorldToMinimap: the flip is undone first, and a point in the strips beside
	// the map is pulled onto the nearest edge. Where v0 to v1 is 0 to 1, v = 0 gives y = extentY -
	// borders[1].
	const float e = ClampTo( 1.0f - v, v0, v1 );
	u = ClampTo( u, u0, u1 );
	x = borders[0] + ( extentX - borders[2] - borders[0] ) * ( u - u0 ) / ( u1 - u0 );
	y = borders[3] + ( extentY - borders[1] - borders[3] ) * ( e - v0 ) / ( v1 - v0 );
}

bool Minimap::IsInPlayableArea( float x, float y ) const {
	return x >= borders[0] && x <= extentX - borders[2] && y >= borders[3] && y <= extentY - borders[1];
}

/*
================
Minimap::Refresh
================
*/
bool Minimap::Refresh( bool force ) {
	if ( !initialised ) {
		return false;
	}
	if ( !force && countdown != 0 ) {
		// A paint sets the countdown to 4, so four calls return here and the fifth paints; a
		// forced call paints at once and restarts the count.
		countdown--;
		return false;
	}
	countdown = REFRESH_PERIOD - 1;
	std::memcpy( display, base, TEXELS * sizeof( uint32_t ) );
	PaintFog();
	PaintDots();
	repaints++;
	return Upload();
}

/*
================
Minimap::PaintFog

The texels of the map rectangle, bounds included but never past the last column and row (a full-width map's
upper bound is 128).
================
*/
void Minimap::PaintFog() {
	if ( source == nullptr || !source->HasFog() ) {
		return;
	}
	const uint32_t shroud = source->GetShroudColour() | 0xFF000000u;
	const int32_t  c0 = Trunc( u0 * SIZE ), c1 = Trunc( u1 * SIZE ) < LAST ? Trunc( u1 * SIZE ) : LAST;
	const int32_t  r0 = Trunc( v0 * SIZE ), r1 = Trunc( v1 * SIZE ) < LAST ? Trunc( v1 * SIZE ) : LAST;
	for ( int32_t row = r0; row <= r1; row++ ) {
		for ( int32_t column = c0; column <= c1; column++ ) {
			float x, y;
			MinimapToWorld( static_cast<float>( column ) / SIZE, static_cast<float>( row ) / SIZE, x, y );
			const uint32_t k = static_cast<uint32_t>( row ) * SIZE + static_cast<uint32_t>( column );
			switch ( source->GetFogAt( x, y ) ) {
				case MinimapSource::FOG_SHROUDED: display[k] = shroud; break;
				case MinimapSource::FOG_UNSEEN: display[k] = shaded[k]; break;
				default: break;
			}
		}
	}
}

void Minimap::PlotDot( float x, float y, uint32_t colour, int32_t n ) {
	if ( display == nullptr ) {
		return;
	}
	float u, v;
	WorldToMinimap( x, y, u, v );
	// The point gives the dot's corner with the lowest column and row, not its centre: u = 0.5 is
	// 63.5, so column 63. At column 127 clipping leaves one column of the dot.
	int32_t column = Trunc( Clamp01( u ) * LAST ), row = Trunc( Clamp01( v ) * LAST );
	column = column < LAST ? column : LAST;
	row = row < LAST ? row : LAST;
	colour |= 0xFF000000u;
	for ( int32_t j = row; j < row + n && j <= LAST; j++ ) {
		for ( int32_t i = column; i < column + n && i <= LAST; i++ ) {
			display[static_cast<uint32_t>( j ) * SIZE + static_cast<uint32_t>( i )] = colour;
		}
	}
}

/*
================
Minimap::PaintDots

Buildings first, then units on top.
================
*/
void Minimap::PaintDots() {
	if ( source == nullptr ) {
		return;
	}
	// Lambdas passed as plain function pointers cannot capture, so the map and the local slot
	// travel through data. pass lives on this stack frame, so the source must make its calls
	// before it returns.
	struct Pass {
		Minimap *map;
		int32_t	 local;
	} pass{ this, source->GetLocalSlot() };
	source->ForEachBuilding(
		[]( const MinimapBuilding &b, void *data ) {
			const Pass &p = *static_cast<Pass *>( data );
			// The local player's own buildings show without being revealed; others need it, and
			// even then those of the neutral slot stay off the map.
			if ( b.destroyed || !( b.owner == p.local || ( b.revealed && b.owner != NEUTRAL_SLOT ) ) ||
				 !p.map->IsInPlayableArea( b.x, b.y ) ) {
				return;
			}
			p.map->PlotDot( b.x, b.y, b.colour, BUILDING_DOT );
		},
		&pass );
	source->ForEachUnit(
		[]( const MinimapUnit &u, void *data ) {
			const Pass &p = *static_cast<Pass *>( data );
			const bool	foreign = u.owner != p.local;
			if ( !u.hasPlayer || u.deadOrIncapacitated || u.behaviourState == HIDDEN_BEHAVIOUR_STATE ) {
				return;
			}
			// These two tests spare the local player's own units. A foreign hidden unit needs
			// detection or an owner that shows hidden units, and then still has to stand where the
			// local player sees.
			if ( foreign && u.hidden && !u.detected && !u.ownerShowsHidden ) {
				return;
			}
			if ( foreign && !u.seenByLocal ) {
				return;
			}
			if ( !p.map->IsInPlayableArea( u.x, u.y ) ) {
				return;
			}
			p.map->PlotDot( u.x, u.y, u.colour, UNIT_DOT );
		},
		&pass );
}

bool Minimap::Upload() {
	// No texture is not a failure, which lets Init and Refresh succeed without a device.
	if ( texture == nullptr ) {
		return true;
	}
	Q_Texture *t = Q_TextureManager::GetTextureObject( texture );
	int32_t	   pitch = 0;
	void	  *bits = nullptr;
	if ( t == nullptr || !t->Lock( 0, false, pitch, bits ) || bits == nullptr ) {
		return false;
	}
	if ( pitch < static_cast<int32_t>( SIZE * sizeof( uint32_t ) ) ) {
		t->Unlock();
		return false;
	}
	// Copied row by row because the pitch may exceed the 512 bytes of a texel row.
	for ( uint32_t row = 0; row < SIZE; row++ ) {
		std::memcpy( static_cast<uint8_t *>( bits ) + static_cast<size_t>( pitch ) * row, display + row * SIZE,
					 SIZE * sizeof( uint32_t ) );
	}
	t->Unlock();
	t->UpdateDynamic();
	return true;
}
