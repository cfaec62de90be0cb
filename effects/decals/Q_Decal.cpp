/*
 * Holds the state of one terrain decal and works out, for a given time, its opacity, its size and
 * the rectangle of terrain cells it covers. Setters only store values; Update turns them into the
 * current alpha and size, compares placement with the copies kept from the previous call, and
 * marks the decal dirty on a difference. A dirty decal passes the water test, then BuildGridRect,
 * which calls ComputeBounds when culling applies. Textures and shared materials are counted
 * references, so each path that replaces one gives the old one back first. Save and Load move the
 * plain fields through a fixed byte sequence, while pointers and callbacks stay out of the record.
 */
#include "effects/decals/Q_Decal.h"

#include <cmath>
#include <cstring>

#include "base/Q_File.h"
#include "base/Q_Math.h"
#include "base/Q_SinTable.h"
#include "effects/decals/Q_DecalManager.h"
#include "effects/engine/EffectSystem.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/Q_Terrain.h"

namespace {

constexpr float FULL_TURN = 6.2831855f;
// Half the diagonal of a square with side 1; times the longer side it gives a reach that covers
// the decal at every angle.
constexpr float HALF_DIAGONAL = 0.70710677f;
constexpr float GROUND_LIFT = 0.01f;

int32_t Clamp( int32_t v, int32_t lo, int32_t hi ) {
	return v < lo ? lo : ( v > hi ? hi : v );
}

// Field-by-field writes and reads of the saved record; the first failure sticks.
struct RecordWriter {
	Q_File &file;
	bool	ok = true;
	// The short circuit on ok means nothing more is written after a failure, so callers can chain
	// writes and test ok once at the end.
	void	Put( const void *p, unsigned int n ) { ok = ok && file.Write( p, 1, n, false ); }
	void	Byte( uint8_t b ) { Put( &b, 1 ); }
	void	Vector( const Q_Vector &v ) {
		   // The components are copied to a plain array, so a vector takes 16 bytes in the record
		   // whatever the layout of Q_Vector.
		   const float f[4] = { v.x, v.y, v.z, v.w };
		   Put( f, sizeof( f ) );
	}
};

struct RecordReader {
	Q_File &file;
	bool	ok = true;
	bool	Get( void *p, unsigned int n ) { return ok = ok && file.Read( p, 1, n ); }
	bool	Vector( Q_Vector &v ) {
		   // Reading goes through a local array, so v keeps its old value when the read fails.
		   float f[4];
		   if ( !Get( f, sizeof( f ) ) ) {
			   return false;
		   }
		   v = Q_Vector( f[0], f[1], f[2], f[3] );
		   return true;
	}
};

} // namespace

/*
================
Q_Decal::Q_Decal
================
*/
Q_Decal::Q_Decal() {
	ownMaterial = nullptr;
	sharedMaterial = nullptr;
	for ( uint32_t i = 0; i < TEXTURE_SLOTS; i++ ) {
		textures[i] = nullptr;
		textureLoaded[i] = 0;
	}
	ClearState();
}

Q_Decal::~Q_Decal() {
	// The own material belongs to the caller and is left alone here.
	ReleaseResources();
}

/*
================
Q_Decal::Reset
================
*/
void Q_Decal::Reset() {
	// Release must come first: ClearState nulls the handles without giving them back, so the other
	// order would lose the references.
	ReleaseResources();
	ClearState();
}

/*
================
Q_Decal::ReleaseResources
================
*/
void Q_Decal::ReleaseResources() {
	if ( sharedMaterial != nullptr ) {
		Q_MaterialManager::ReleaseSharedMaterial( sharedMaterial );
		sharedMaterial = nullptr;
	}
	for ( uint32_t i = 0; i < TEXTURE_SLOTS; i++ ) {
		// Only slots filled by LoadLayerTexture carry the flag; a texture lent through
		// SetLayerTexture is just forgotten. Handles are nulled afterwards, so a second call, such
		// as the destructor after Reset, releases nothing twice.
		if ( textureLoaded[i] != 0 && textures[i] != nullptr ) {
			Q_TextureManager::ReleaseTexture( textures[i] );
		}
		textures[i] = nullptr;
		textureLoaded[i] = 0;
	}
}

/*
================
Q_Decal::ClearState
================
*/
void Q_Decal::ClearState() {
	ownMaterial = nullptr;
	sharedMaterial = nullptr;
	for ( uint32_t i = 0; i < TEXTURE_SLOTS; i++ ) {
		textures[i] = nullptr;
		textureLoaded[i] = 0;
	}
	for ( uint32_t i = 0; i < STAGE_CALLBACKS; i++ ) {
		stageCallbacks[i] = nullptr;
		stageValues[i] = 0;
	}
	preBuildCallback = nullptr;
	diffuseCallback = nullptr;
	specularCallback = nullptr;
	preBuildValue = diffuseValue = specularValue = 0;
	terrain = nullptr;
	scale = Q_Vector( 1.0f, 1.0f, 1.0f );
	// Differs from the scale of 1 set above, so the first Update that gets as far as the
	// comparison sees a change.
	lastScale = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	position = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	lastPosition = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	rotation = lastRotation = 0.0f;
	// The identity matches a rotation of 0. Since rotation and lastRotation start equal, Update
	// would not build the matrix by itself.
	rotationMatrix[0] = 1.0f;
	rotationMatrix[1] = 0.0f;
	rotationMatrix[2] = -0.0f;
	rotationMatrix[3] = 1.0f;
	currentAlpha = fullAlpha = 0.0f;
	currentSizeX = currentSizeY = lastSizeX = lastSizeY = 0.0f;
	startSizeX = startSizeY = endSizeX = endSizeY = 0.0f;
	startTime = fadeInDelay = fadeInTime = fadeOutTime = sizeDelay = sizeTime = 0;
	lifetime = -1;
	finished = 0;
	diffuseColor = Q_Color( 0xFFFFFFFFu );
	specularColor = Q_Color( 0xFFFFFFFFu );
	sortKey = 0;
	level = 0;
	neverCull = 1;
	terrainColors = 1;
	allowedOverWater = 0;
	floatOnWater = 0;
	detailFlag = 0;
	noHeightCut = 0;
	dirty = 1;
	meshReady = 1;
	gridXStart = gridYStart = -1;
	lowXCut = highYCut = 0;
	gridXCount = gridYCount = 0;
	drawXStart = drawYStart = -1;
	drawXOffset = drawYOffset = 0;
	drawXCount = drawYCount = 0;
	uSpan = vSpan = uOffset = vOffset = uStep = vStep = 0.0f;
	boundsHalfExtents = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	boundsCenter = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	halfHeight = 0.0f;
	visible = 1;
	drawThisFrame = 0;
	additive = 0;
	updateEnabled = 1;
	spare[0] = spare[1] = 0;
}

void Q_Decal::SetScale( const Q_Vector &v ) {
	// z keeps its value, although Update compares it too.
	scale.x = v.x;
	scale.y = v.y;
}

void Q_Decal::SetPosition( const Q_Vector &v ) {
	// Nothing is marked here; the next Update finds the move by comparing x, y and z with
	// lastPosition.
	position = v;
}

/*
================
Q_Decal::SetCallback
================
*/
void Q_Decal::SetCallback( void *callback, uint32_t index, uint32_t value ) {
	if ( index < STAGE_CALLBACKS ) {
		// The index alone decides which signature the pointer is cast to, so the caller must pass
		// a function of the matching type. The typed setters below ensure that. An index above 10
		// is ignored.
		stageCallbacks[index] = reinterpret_cast<Q_DecalStageCallback>( callback );
		stageValues[index] = value;
	} else if ( index == CALLBACK_PRE_BUILD ) {
		preBuildCallback = reinterpret_cast<Q_DecalPreBuildCallback>( callback );
		preBuildValue = value;
	} else if ( index == CALLBACK_DIFFUSE ) {
		diffuseCallback = reinterpret_cast<Q_DecalColorCallback>( callback );
		diffuseValue = value;
	} else if ( index == CALLBACK_SPECULAR ) {
		specularCallback = reinterpret_cast<Q_DecalColorCallback>( callback );
		specularValue = value;
	}
}

void Q_Decal::SetStageCallback( uint32_t stage, Q_DecalStageCallback callback, uint32_t value ) {
	// Indices 8 to 10 mean other callbacks in SetCallback, so a stage out of range is sent to
	// 0xFF, which matches none. Without this, stage 9 would replace the diffuse callback.
	SetCallback( reinterpret_cast<void *>( callback ), stage < STAGE_CALLBACKS ? stage : 0xFFu, value );
}

void Q_Decal::SetPreBuildCallback( Q_DecalPreBuildCallback callback, uint32_t value ) {
	SetCallback( reinterpret_cast<void *>( callback ), CALLBACK_PRE_BUILD, value );
}

void Q_Decal::SetDiffuseCallback( Q_DecalColorCallback callback, uint32_t value ) {
	SetCallback( reinterpret_cast<void *>( callback ), CALLBACK_DIFFUSE, value );
}

void Q_Decal::SetSpecularCallback( Q_DecalColorCallback callback, uint32_t value ) {
	SetCallback( reinterpret_cast<void *>( callback ), CALLBACK_SPECULAR, value );
}

/*
================
Q_Decal::SetMaterial
================
*/
void Q_Decal::SetMaterial( HQMATERIAL material ) {
	if ( sharedMaterial != nullptr ) {
		Q_MaterialManager::ReleaseSharedMaterial( sharedMaterial );
		sharedMaterial = nullptr;
	}
	// At most one of ownMaterial and sharedMaterial is set after this call, as LoadMaterial also
	// ensures from its side.
	ownMaterial = material;
}

/*
================
Q_Decal::LoadMaterial
================
*/
void Q_Decal::LoadMaterial( uint32_t archiveIndex ) {
	if ( sharedMaterial != nullptr ) {
		Q_MaterialManager::ReleaseSharedMaterial( sharedMaterial );
		sharedMaterial = nullptr;
	}
	ownMaterial = nullptr;
	sharedMaterial = Q_MaterialManager::GetSharedMaterial( archiveIndex );
}

/*
================
Q_Decal::SetLayerTexture
================
*/
void Q_Decal::SetLayerTexture( HQTEXTURE texture, uint32_t slot ) {
	if ( slot >= TEXTURE_SLOTS ) {
		return;
	}
	if ( textureLoaded[slot] != 0 && textures[slot] != nullptr ) {
		Q_TextureManager::ReleaseTexture( textures[slot] );
	}
	textures[slot] = texture;
	// Flag 0 marks the texture as the caller's, so no later call here releases it.
	textureLoaded[slot] = 0;
}

/*
================
Q_Decal::LoadLayerTexture

A reference taken again for the texture the slot already holds is given back at once, so the slot keeps one.
================
*/
void Q_Decal::LoadLayerTexture( uint32_t archiveIndex, uint32_t slot ) {
	if ( slot >= TEXTURE_SLOTS ) {
		return;
	}
	// The new reference is taken before the old one is dropped. If the slot already shows this
	// texture but only on loan (flag 0), the test below fails and the reference is kept, which
	// makes the decal a holder.
	HQTEXTURE texture = Q_TextureManager::GetTexture( archiveIndex );
	if ( texture != nullptr && texture == textures[slot] && textureLoaded[slot] != 0 ) {
		Q_TextureManager::ReleaseTexture( texture );
		return;
	}
	if ( textureLoaded[slot] != 0 && textures[slot] != nullptr ) {
		Q_TextureManager::ReleaseTexture( textures[slot] );
	}
	textures[slot] = texture;
	// The flag is set even when the lookup gave null, which is why the releases test the handle as
	// well as the flag.
	textureLoaded[slot] = 1;
}

/*
================
Q_Decal::Spread / Q_Decal::Vary
================
*/
float Q_Decal::Spread( float variance ) {
	// A variance of 0 gives the exact value without asking the effect system for a random number.
	return variance == 0.0f ? 0.0f : EffectSystem::Spread( variance );
}

uint32_t Q_Decal::Vary( uint32_t value, uint32_t variance ) {
	const uint32_t r = variance == 0 ? 0u : EffectSystem::RandomInt( variance );
	// The sum is done in 64 signed bits so that it can fall below zero instead of wrapping. With
	// value 10 and variance 100, a draw of 0 gives 10 + 0 - 25 = -15, returned as 0, and a draw of
	// 80 gives 65.
	const int64_t  result = static_cast<int64_t>( value ) + r - variance / 4u;
	return result < 0 ? 0u : static_cast<uint32_t>( result );
}

void Q_Decal::SetAlpha( float value, float variance ) {
	// This sets the peak that the fades scale; the alpha of the moment is written by Update.
	const float a = value + Spread( variance );
	fullAlpha = a < 0.0f ? 0.0f : ( a > 1.0f ? 1.0f : a );
}

static float NotNegative( float v ) {
	// A size of 0 is allowed; BuildGridRect then leaves the rectangle as it was.
	return v < 0.0f ? 0.0f : v;
}

void Q_Decal::SetStartSizeX( float value, float variance ) { startSizeX = NotNegative( value + Spread( variance ) ); }
void Q_Decal::SetStartSizeY( float value, float variance ) { startSizeY = NotNegative( value + Spread( variance ) ); }
void Q_Decal::SetEndSizeX( float value, float variance ) { endSizeX = NotNegative( value + Spread( variance ) ); }
void Q_Decal::SetEndSizeY( float value, float variance ) { endSizeY = NotNegative( value + Spread( variance ) ); }
// The time setters take the variance first and the value second, the reverse of the size and alpha
// setters. Both are unsigned, so swapped arguments compile without complaint.
void Q_Decal::SetFadeInDelay( uint32_t variance, uint32_t value ) { fadeInDelay = Vary( value, variance ); }
void Q_Decal::SetFadeInTime( uint32_t variance, uint32_t value ) { fadeInTime = Vary( value, variance ); }
void Q_Decal::SetFadeOutTime( uint32_t variance, uint32_t value ) { fadeOutTime = Vary( value, variance ); }
void Q_Decal::SetScaleDelay( uint32_t variance, uint32_t value ) { sizeDelay = Vary( value, variance ); }
void Q_Decal::SetScaleTime( uint32_t variance, uint32_t value ) { sizeTime = Vary( value, variance ); }

void Q_Decal::SetLifetime( uint32_t variance, int32_t value ) {
	// -1 means endless and must not be varied. Other negative values count as 0.
	if ( value == -1 ) {
		lifetime = -1;
		return;
	}
	const uint32_t v = Vary( value < 0 ? 0u : static_cast<uint32_t>( value ), variance );
	// The cap keeps a large result from turning negative in the cast, where 0xFFFFFFFF would read
	// as the endless -1.
	lifetime = v > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>( v );
}

void Q_Decal::BuildRotationMatrix() {
	// Update calls this when the rotation changes and Load after reading it, so a rotation written
	// directly to the field reaches the matrix at the next Update.
	const float c = TableCos( rotation ), s = TableSin( rotation );
	rotationMatrix[0] = c;
	rotationMatrix[1] = s;
	rotationMatrix[2] = -s;
	rotationMatrix[3] = c;
}

/*
================
Q_Decal::Update

Times are compared as wrapped sums, as the record keeps them.
================
*/
void Q_Decal::Update( uint32_t now ) {
	// For a lifetime of -1 this sum has no meaning; both tests that use it check the lifetime
	// first.
	const uint32_t fadeOutStart = startTime + static_cast<uint32_t>( lifetime );
	// 1
	if ( lifetime != -1 && now >= fadeOutStart + fadeOutTime ) {
		// The early return keeps the alpha, size and rectangle of the last call, and nothing in
		// Update clears the flag again.
		finished = 1;
		return;
	}
	// 2
	if ( lifetime != -1 && now >= fadeOutStart ) {
		// The lifetime counts from startTime, not from the end of the fade-in, and the fade-out
		// starts at full alpha even if the fade-in was cut short. With full alpha 0.8, start 0,
		// lifetime 1000 and fade-out 500, time 1250 gives 0.8 - 0.8 * 250 / 500 = 0.4. A fade-out
		// time of 0 never reaches the division, because the test above has then already finished
		// the decal.
		currentAlpha = fullAlpha - fullAlpha * static_cast<float>( now - startTime - static_cast<uint32_t>( lifetime ) ) / static_cast<float>( fadeOutTime );
	} else if ( now >= startTime + fadeInDelay + fadeInTime ) {
		currentAlpha = fullAlpha;
	} else if ( now >= startTime + fadeInDelay ) {
		// A fade-in time of 0 is caught by the branch before, so the divisor is not 0 here.
		currentAlpha = fullAlpha * static_cast<float>( now - startTime - fadeInDelay ) / static_cast<float>( fadeInTime );
	} else {
		currentAlpha = 0.0f;
	}
	// 3
	if ( now >= startTime + sizeDelay + sizeTime ) {
		currentSizeX = endSizeX;
		currentSizeY = endSizeY;
	} else if ( now >= startTime + sizeDelay ) {
		const float f = static_cast<float>( now - startTime - sizeDelay ) / static_cast<float>( sizeTime );
		currentSizeX = startSizeX + ( endSizeX - startSizeX ) * f;
		currentSizeY = startSizeY + ( endSizeY - startSizeY ) * f;
	} else {
		currentSizeX = startSizeX;
		currentSizeY = startSizeY;
	}
	// 4
	if ( position.x != lastPosition.x || position.y != lastPosition.y || position.z != lastPosition.z ) {
		dirty = 1;
		lastPosition = position;
	}
	if ( rotation != lastRotation ) {
		dirty = 1;
		BuildRotationMatrix();
		lastRotation = rotation;
	}
	if ( currentSizeX != lastSizeX || currentSizeY != lastSizeY ) {
		dirty = 1;
		lastSizeX = currentSizeX;
		lastSizeY = currentSizeY;
	}
	if ( scale.x != lastScale.x || scale.y != lastScale.y || scale.z != lastScale.z ) {
		dirty = 1;
		lastScale = scale;
	}
	// 5
	if ( dirty != 0 ) {
		meshReady = 1;
		if ( allowedOverWater == 0 && g_DecalWaterTest != nullptr && g_DecalWaterTest( position.x, position.y ) ) {
			// dirty stays set on this path, so the water test runs again at each Update until the
			// decal may be built. Without a registered water test the decal is built anywhere.
			meshReady = 0;
			return;
		}
		BuildGridRect();
	}
}

void Q_Decal::GetHalfExtents( float &hx, float &hy ) const {
	const float w = currentSizeX * scale.x, h = currentSizeY * scale.y;
	// Unturned, the extents are exact; at any other angle both take the reach of a square on the
	// longer side, whatever the angle. A 4 by 2 decal gives 2 and 1 unturned, and about 2.83 for
	// both once turned.
	if ( rotation == 0.0f || rotation == FULL_TURN ) {
		hx = w / 2.0f;
		hy = h / 2.0f;
	} else {
		hx = hy = ( w > h ? w : h ) * HALF_DIAGONAL;
	}
}

/*
================
Q_Decal::BuildGridRect

The covered rectangle is made square by growing its shorter side at the high end, then clipped to the
terrain; the texture is mapped over the unclipped square, so clipping never shifts it.
================
*/
void Q_Decal::BuildGridRect() {
	const float w = currentSizeX * scale.x, h = currentSizeY * scale.y;
	// The negated tests also reject NaN, and w and h are divisors below. On this return the old
	// rectangle stays and dirty remains set, so the next Update tries again, for instance once a
	// terrain is attached.
	if ( !( w > 0.0f ) || !( h > 0.0f ) || terrain == nullptr ) {
		return;
	}
	const float	  c = terrain->GetCellSize();
	const float	  k = terrain->GetInverseCellSize();
	const int32_t cx = static_cast<int32_t>( terrain->GetCellsAcross() );
	const int32_t cy = static_cast<int32_t>( terrain->GetCellsDown() );
	float		  hx, hy;
	GetHalfExtents( hx, hy );
	// Rounding outward, floor on the low side and ceil on the high side, keeps partly covered
	// cells in the rectangle.
	const int32_t x0 = static_cast<int32_t>( std::floor( k * ( position.x - hx ) ) );
	const int32_t y0 = static_cast<int32_t>( std::floor( k * ( position.y - hy ) ) );
	int32_t		  x1 = static_cast<int32_t>( std::ceil( k * ( position.x + hx ) ) );
	int32_t		  y1 = static_cast<int32_t>( std::ceil( k * ( position.y + hy ) ) );
	const int32_t nx = x1 - x0, ny = y1 - y0;
	// With cell size 1, a 4 by 2 decal unturned at (10, 10) covers x 8 to 12 and y 9 to 11; y1
	// grows to 13, giving a square of n = 4 cells.
	if ( nx < ny ) {
		x1 += ny - nx;
	} else if ( ny < nx ) {
		y1 += nx - ny;
	}
	const int32_t n = x1 - x0;
	// The spans count how many decal widths and heights fit in the square, and the steps are the
	// share of one cell. In the example above uSpan is 1 and vSpan is 2.
	uSpan = c * static_cast<float>( n ) / w;
	vSpan = c * static_cast<float>( n ) / h;
	uStep = n > 0 ? uSpan / static_cast<float>( n ) : 0.0f;
	vStep = n > 0 ? vSpan / static_cast<float>( n ) : 0.0f;
	// The offsets are the distance from the square's centre to the decal's, in decal sizes, with v
	// running against y. In the example x is centred, so uOffset is 0, while the square's y centre
	// is 11, so vOffset is -(10 - 11) / 2 = 0.5.
	uOffset = ( position.x - c * static_cast<float>( x0 + x1 ) / 2.0f ) / w;
	vOffset = -( position.y - c * static_cast<float>( y0 + y1 ) / 2.0f ) / h;
	// These need the unclipped x0 and y1: they record how many cells the clip takes off the low x
	// and high y sides, so x0 = -2 gives a lowXCut of 2.
	lowXCut = x0 < 0 ? -x0 : 0;
	highYCut = y1 > cy ? y1 - cy : 0;
	gridXStart = Clamp( x0, 0, cx );
	gridYStart = Clamp( y0, 0, cy );
	// Both ends are clamped before subtracting, so a decal wholly off the terrain gets a count of
	// 0, not a negative one.
	gridXCount = Clamp( x1, 0, cx ) - gridXStart;
	gridYCount = Clamp( y1, 0, cy ) - gridYStart;
	if ( neverCull == 0 ) {
		ComputeBounds();
	}
	dirty = 0;
}

/*
================
Q_Decal::ComputeBounds
================
*/
void Q_Decal::ComputeBounds() {
	if ( terrain == nullptr ) {
		return;
	}
	const float	   c = terrain->GetCellSize();
	const uint32_t cx = terrain->GetCellsAcross(), cy = terrain->GetCellsDown();
	const uint32_t rowWidth = terrain->GetVerticesAcross();
	float		   lowest = 0.0f, highest = 0.0f;
	bool		   any = false;
	// Here j is the column and i the row, and heights are stored row by row, rowWidth vertices to
	// a row.
	for ( int32_t j = gridXStart; j < gridXStart + gridXCount; j++ ) {
		for ( int32_t i = gridYStart; i < gridYStart + gridYCount; i++ ) {
			float h = terrain->GetVertexHeight( static_cast<uint32_t>( j ) + static_cast<uint32_t>( i ) * rowWidth ) + GROUND_LIFT;
			if ( floatOnWater != 0 && g_DecalWaterTest != nullptr ) {
				const float x = static_cast<float>( static_cast<uint32_t>( j ) < cx - 1 ? static_cast<uint32_t>( j ) : cx - 1 ) * c;
				const float y = static_cast<float>( static_cast<uint32_t>( i ) < cy - 1 ? static_cast<uint32_t>( i ) : cy - 1 ) * c;
				if ( g_DecalWaterTest( x, y ) ) {
					// Over water the height becomes ground plus depth, with a second lift on top
					// of the one already added for the ground.
					h += ( g_DecalWaterDepth != nullptr ? g_DecalWaterDepth( x, y ) : 0.0f ) + GROUND_LIFT;
				}
			}
			// The first vertex sets both limits, so the starting zeros never widen the range of a
			// terrain that lies entirely above or below 0.
			if ( !any || h < lowest ) {
				lowest = h;
			}
			if ( !any || h > highest ) {
				highest = h;
			}
			any = true;
		}
	}
	float middle = 0.0f;
	halfHeight = 0.0f;
	if ( gridXCount != 0 && gridYCount != 0 ) {
		// Heights from 2.01 to 6.01 give a middle of 4.01 and a half height of 2.
		middle = ( highest + lowest ) / 2.0f;
		halfHeight = highest - middle;
	}
	// The z given by the caller is replaced by the middle height, or 0 for an empty rectangle.
	// This must precede the next line, since the bounds centre copies the position.
	position.z = middle;
	boundsCenter = position;
	float hx, hy;
	GetHalfExtents( hx, hy );
	boundsHalfExtents = Q_Vector( hx, hy, halfHeight );
}

/*
================
Q_Decal::Save
================
*/
bool Q_Decal::Save( Q_File &file ) const {
	// The order and width of these writes are the format, and Load must read them in step. They
	// add up to the 283 bytes of RECORD_BYTES, so a new field needs a new version number and a
	// matching branch in Load.
	RecordWriter   w{ file };
	const uint32_t version = SAVE_VERSION;
	w.Put( &version, 4 );
	w.Vector( scale );
	w.Vector( lastScale );
	w.Vector( position );
	w.Vector( lastPosition );
	w.Put( &rotation, 4 );
	w.Put( &lastRotation, 4 );
	w.Put( &currentAlpha, 4 );
	w.Put( &fullAlpha, 4 );
	const float sizes[8] = { currentSizeX, currentSizeY, lastSizeX, lastSizeY, startSizeX, startSizeY, endSizeX, endSizeY };
	w.Put( sizes, sizeof( sizes ) );
	// The lifetime travels as its bit pattern: -1 is stored as 0xFFFFFFFF and Load casts it back.
	const uint32_t times[7] = { startTime, fadeInDelay, fadeInTime, static_cast<uint32_t>( lifetime ), fadeOutTime, sizeDelay, sizeTime };
	w.Put( times, sizeof( times ) );
	w.Byte( finished );
	// A filler byte that Load reads into a local and drops; leaving it out would shift everything
	// after it.
	w.Byte( 0 );
	w.Put( &diffuseColor.value, 4 );
	w.Put( &specularColor.value, 4 );
	w.Put( &sortKey, 4 );
	w.Put( &level, 4 );
	w.Byte( neverCull );
	w.Byte( spare[0] );
	w.Byte( terrainColors );
	w.Byte( allowedOverWater );
	w.Byte( floatOnWater );
	w.Byte( detailFlag );
	w.Byte( noHeightCut );
	w.Byte( dirty );
	w.Byte( meshReady );
	const int32_t grid[12] = { gridXStart, gridYStart, lowXCut, highYCut, gridXCount, gridYCount,
							   drawXStart, drawYStart, drawXOffset, drawYOffset, drawXCount, drawYCount };
	w.Put( grid, sizeof( grid ) );
	const float spans[6] = { uSpan, vSpan, uOffset, vOffset, uStep, vStep };
	w.Put( spans, sizeof( spans ) );
	w.Vector( boundsHalfExtents );
	w.Vector( boundsCenter );
	w.Put( &halfHeight, 4 );
	w.Byte( updateEnabled );
	w.Byte( visible );
	w.Byte( drawThisFrame );
	w.Byte( additive );
	return w.ok;
}

/*
================
Q_Decal::Load
================
*/
bool Q_Decal::Load( Q_File &file ) {
	// Reset releases what the decal held and nulls the terrain, materials, textures and callbacks.
	// The record has none of these, so the caller must attach them again after loading. On a later
	// failure the fields already read stay in place.
	Reset();
	RecordReader r{ file };
	uint32_t	 version = 0;
	if ( !r.Get( &version, 4 ) || ( version != 1 && version != 2 ) ) {
		return false;
	}
	if ( !r.Vector( scale ) || !r.Vector( lastScale ) || !r.Vector( position ) || !r.Vector( lastPosition ) ) {
		return false;
	}
	if ( !r.Get( &rotation, 4 ) || !r.Get( &lastRotation, 4 ) ) {
		return false;
	}
	// The matrix is not in the record. A saved rotation normally equals its saved lastRotation, so
	// Update would see no change and leave the identity in place.
	BuildRotationMatrix();
	float	 sizes[8];
	uint32_t times[7];
	if ( !r.Get( &currentAlpha, 4 ) || !r.Get( &fullAlpha, 4 ) || !r.Get( sizes, sizeof( sizes ) ) ) {
		return false;
	}
	currentSizeX = sizes[0], currentSizeY = sizes[1], lastSizeX = sizes[2], lastSizeY = sizes[3];
	startSizeX = sizes[4], startSizeY = sizes[5], endSizeX = sizes[6], endSizeY = sizes[7];
	if ( !r.Get( times, sizeof( times ) ) ) {
		return false;
	}
	startTime = times[0], fadeInDelay = times[1], fadeInTime = times[2];
	lifetime = static_cast<int32_t>( times[3] );
	fadeOutTime = times[4], sizeDelay = times[5], sizeTime = times[6];
	uint8_t reserved = 0;
	if ( !r.Get( &finished, 1 ) || !r.Get( &reserved, 1 ) || !r.Get( &diffuseColor.value, 4 ) || !r.Get( &specularColor.value, 4 ) ||
		 !r.Get( &sortKey, 4 ) || !r.Get( &level, 4 ) ) {
		return false;
	}
	if ( !r.Get( &neverCull, 1 ) || !r.Get( &spare[0], 1 ) || !r.Get( &terrainColors, 1 ) || !r.Get( &allowedOverWater, 1 ) ||
		 !r.Get( &floatOnWater, 1 ) || !r.Get( &detailFlag, 1 ) ) {
		return false;
	}
	// A version 1 record goes straight on to the dirty byte, and the flag keeps the 0 that Reset
	// gave it.
	if ( version == 2 && !r.Get( &noHeightCut, 1 ) ) {
		return false;
	}
	int32_t grid[12];
	float	spans[6];
	// dirty comes back as saved, so a decal stored clean keeps its stored rectangle until Update
	// finds a change.
	if ( !r.Get( &dirty, 1 ) || !r.Get( &meshReady, 1 ) || !r.Get( grid, sizeof( grid ) ) || !r.Get( spans, sizeof( spans ) ) ) {
		return false;
	}
	gridXStart = grid[0], gridYStart = grid[1], lowXCut = grid[2], highYCut = grid[3], gridXCount = grid[4], gridYCount = grid[5];
	drawXStart = grid[6], drawYStart = grid[7], drawXOffset = grid[8], drawYOffset = grid[9], drawXCount = grid[10], drawYCount = grid[11];
	uSpan = spans[0], vSpan = spans[1], uOffset = spans[2], vOffset = spans[3], uStep = spans[4], vStep = spans[5];
	if ( !r.Vector( boundsHalfExtents ) || !r.Vector( boundsCenter ) || !r.Get( &halfHeight, 4 ) ) {
		return false;
	}
	return r.Get( &updateEnabled, 1 ) && r.Get( &visible, 1 ) && r.Get( &drawThisFrame, 1 ) && r.Get( &additive, 1 );
}
