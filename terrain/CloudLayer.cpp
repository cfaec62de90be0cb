/*
 * Turns a base texture into a grey cloud texture whose brightness rises with the base's red value
 * above a coverage threshold. Init must succeed first: it takes the base texture, makes the output
 * at its size and fills the table of powers. After that Update is called with the current coverage
 * and, on some of its calls, goes through Rebuild, which locks both textures and has RebuildPixels
 * write the texels. The brightness setters and the enabled flag only change stored values, so they
 * show from the next rebuild.
 */
#include "terrain/CloudLayer.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "render/device/Q_TextureManager.h"

CloudLayer::CloudLayer()
	: texture( nullptr ), baseTexture( nullptr ), enabled( true ), table( nullptr ), updateCounter( 0 ),
	  minBrightness( DEFAULT_MIN_BRIGHTNESS ), maxBrightness( DEFAULT_MAX_BRIGHTNESS ), coverage( 0.0f ), sharpness( 0.0f ),
	  rebuilds( 0 ) {
}

CloudLayer::~CloudLayer() {
	Destroy();
}

/*
================
CloudLayer::Destroy
================
*/
void CloudLayer::Destroy() {
	delete[] table;
	table = nullptr;
	updateCounter = 0;
	coverage = 0.0f;
	sharpness = 0.0f;
	minBrightness = DEFAULT_MIN_BRIGHTNESS;
	maxBrightness = DEFAULT_MAX_BRIGHTNESS;
	if ( texture != nullptr ) {
		Q_TextureManager::ReleaseTexture( texture );
		texture = nullptr;
	}
	if ( baseTexture != nullptr ) {
		Q_TextureManager::ReleaseTexture( baseTexture );
		baseTexture = nullptr;
	}
}

/*
================
CloudLayer::BuildTable

Entry i is sharpness to the power i, the argument clamped to 0..1.
================
*/
void CloudLayer::BuildTable( float value ) {
	sharpness = value < 0.0f ? 0.0f : ( value > 1.0f ? 1.0f : value );
	// A NaN fails both comparisons of the clamp and comes through unchanged; it is the one value
	// unequal to itself, and becomes 0.
	if ( !( sharpness == sharpness ) ) {
		sharpness = 0.0f;
	}
	if ( table == nullptr ) {
		table = new float[256];
	}
	for ( int32_t i = 0; i < 256; i++ ) {
		// Entry 0 is 1 for any sharpness, 0 included, so texels at or below the threshold get the
		// minimum brightness. Sharpness 0 gives a hard edge, sharpness 1 a table of ones and the
		// minimum everywhere.
		table[i] = static_cast<float>( std::pow( static_cast<double>( sharpness ), static_cast<double>( i ) ) );
	}
}

/*
================
CloudLayer::Init
================
*/
bool CloudLayer::Init( float value ) {
	Destroy();
	updateCounter = 0;
	minBrightness = DEFAULT_MIN_BRIGHTNESS;
	maxBrightness = DEFAULT_MAX_BRIGHTNESS;
	sharpness = value;
	baseTexture = Q_TextureManager::GetTexture( BASE_TEXTURE );
	const Q_Texture *base = Q_TextureManager::GetTextureObject( baseTexture );
	if ( base == nullptr ) {
		return false;
	}
	// When this fails the base texture stays held until the next Destroy, and the table stays
	// null.
	texture = Q_TextureManager::CreateDynamicTexture( base->GetWidth(), base->GetHeight(), FORMAT_A8R8G8B8, true );
	if ( texture == nullptr ) {
		return false;
	}
	BuildTable( value );
	return true;
}

/*
================
CloudLayer::Update
================
*/
void CloudLayer::Update( float value, bool force ) {
	coverage = value;
	if ( updateCounter == 0 || force ) {
		Rebuild();
		// The next five calls count down from 5 to 0, so unforced rebuilds fall on calls 1, 7 and
		// 13.
		updateCounter = REBUILD_EVERY;
	} else {
		updateCounter--;
	}
}

/*
================
CloudLayer::RebuildPixels
================
*/
void CloudLayer::RebuildPixels( const uint8_t *base, int32_t basePitch, uint8_t *out, int32_t outPitch, uint32_t width,
								uint32_t height ) const {
	if ( !enabled || table == nullptr ) {
		for ( uint32_t y = 0; y < height; y++ ) {
			uint32_t *row = reinterpret_cast<uint32_t *>( out + (std::ptrdiff_t)y * outPitch );
			for ( uint32_t x = 0; x < width; x++ ) {
				row[x] = 0xFFFFFFFFu;
			}
		}
		return;
	}
	// The output depends on the red byte alone: one word per red value, then one lookup per texel.
	const float threshold = coverage * 255.0f;
	const float low = static_cast<float>( minBrightness );
	const float range = static_cast<float>( maxBrightness ) - low;
	uint32_t	words[256];
	for ( int32_t r = 0; r < 256; r++ ) {
		float v = static_cast<float>( r ) - threshold;
		v = v < 0.0f ? 0.0f : ( v > 255.0f ? 255.0f : v );
		if ( !( v == v ) ) {
			v = 0.0f;
		}
		// With coverage 0.5, sharpness 0.98 and brightness 96 to 255, red 200 gives v = 72.5,
		// entry 72 = 0.233 and b = 96 + 159 x 0.767 = 217, the word 0xFFD9D9D9. Red 127 lies below
		// the threshold of 127.5 and gives 96.
		const float	   d = table[static_cast<int32_t>( v )];
		const uint32_t b = static_cast<uint32_t>( static_cast<int32_t>( low + range * ( 1.0f - d ) ) ) & 0xFFu;
		words[r] = 0xFF000000u + b * 0x010101u;
	}
	for ( uint32_t y = 0; y < height; y++ ) {
		const uint8_t *src = base + (std::ptrdiff_t)y * basePitch;
		uint32_t	  *row = reinterpret_cast<uint32_t *>( out + (std::ptrdiff_t)y * outPitch );
		for ( uint32_t x = 0; x < width; x++ ) {
			row[x] = words[src[x * 4 + 2]]; // red: bits 16..23 of the texel
		}
	}
}

/*
================
CloudLayer::Rebuild
================
*/
void CloudLayer::Rebuild() {
	rebuilds++;
	Q_Texture *out = Q_TextureManager::GetTextureObject( texture );
	Q_Texture *base = Q_TextureManager::GetTextureObject( baseTexture );
	if ( out == nullptr || base == nullptr ) {
		return;
	}
	int32_t basePitch = 0;
	void   *baseBits = nullptr;
	if ( !base->Lock( 0, true, basePitch, baseBits ) ) {
		return;
	}
	int32_t outPitch = 0;
	void   *outBits = nullptr;
	if ( !out->Lock( 0, false, outPitch, outBits ) ) {
		// The base is locked already, so it has to be unlocked on this way out as well.
		base->Unlock();
		return;
	}
	// The output has the base's size; the smaller of the two bounds the loops all the same.
	const uint32_t width = out->GetWidth() < base->GetWidth() ? out->GetWidth() : base->GetWidth();
	const uint32_t height = out->GetHeight() < base->GetHeight() ? out->GetHeight() : base->GetHeight();
	RebuildPixels( static_cast<const uint8_t *>( baseBits ), basePitch, static_cast<uint8_t *>( outBits ), outPitch, width,
				   height );
	out->Unlock();
	base->Unlock();
	out->UpdateDynamic();
}

/*
================
CloudLayer::SetMinBrightness
================
*/
void CloudLayer::SetMinBrightness( float value ) {
	value = value < 0.0f ? 0.0f : ( value > 1.0f ? 1.0f : value );
	if ( !( value == value ) ) {
		value = 0.0f;
	}
	minBrightness = static_cast<uint8_t>( static_cast<int32_t>( value * 255.0f ) );
	// Raising the minimum past the maximum takes the maximum along, and SetMaxBrightness does the
	// reverse, so the range in RebuildPixels is never negative; of two conflicting calls the last
	// one wins.
	if ( maxBrightness < minBrightness ) {
		maxBrightness = minBrightness;
	}
}

/*
================
CloudLayer::SetMaxBrightness
================
*/
void CloudLayer::SetMaxBrightness( float value ) {
	value = value < 0.0f ? 0.0f : ( value > 1.0f ? 1.0f : value );
	if ( !( value == value ) ) {
		value = 0.0f;
	}
	maxBrightness = static_cast<uint8_t>( static_cast<int32_t>( value * 255.0f ) );
	if ( maxBrightness < minBrightness ) {
		minBrightness = maxBrightness;
	}
}

bool CloudLayer::SetEnabled( bool flag ) {
	const bool previous = enabled;
	enabled = flag;
	return previous;
}
