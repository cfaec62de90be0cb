#ifndef TERRAIN_CLOUDLAYER_H
#define TERRAIN_CLOUDLAYER_H

#include <cstdint>

#include "render/device/Q_Texture.h"

/*
===============================================================================

	CloudLayer

	A grey cloud texture derived from base texture 197 by an exponential
	threshold on its red channel: the brighter a base texel stands above
	coverage x 255, the closer the output comes to the maximum brightness.
	The weather drives it from the simulation step, but nothing in the
	simulation reads the result. Without an output texture, or when a lock
	fails, a rebuild does nothing.

===============================================================================
*/

class CloudLayer {
public:
	static constexpr uint32_t BASE_TEXTURE = 197;
	static constexpr uint32_t FORMAT_A8R8G8B8 = 21;
	static constexpr uint32_t REBUILD_EVERY = 5; // steps skipped between rebuilds
	static constexpr uint8_t  DEFAULT_MIN_BRIGHTNESS = 96;
	static constexpr uint8_t  DEFAULT_MAX_BRIGHTNESS = 255;

	CloudLayer();
	~CloudLayer();
	CloudLayer( const CloudLayer & ) = delete;
	CloudLayer &operator=( const CloudLayer & ) = delete;

	// Frees the table and both textures and sets the defaults; the enabled flag stays.
	void Destroy();
	// Takes the base texture, creates the output of its size and builds the power table; false without output.
	bool Init( float sharpness );
	// The table alone (no textures): for callers that rebuild from memory.
	void BuildTable( float sharpness );
	// Stores the coverage; rebuilds on the first call, every sixth call and when forced.
	void Update( float coverage, bool force );
	// Locks both textures and rebuilds the output; nothing without an output or when a lock fails.
	void Rebuild();
	// The texel loop: base rows (32-bit texels, red in bits 16..23) into output rows of width x height.
	void RebuildPixels( const uint8_t *base, int32_t basePitch, uint8_t *out, int32_t outPitch, uint32_t width,
						uint32_t height ) const;

	void SetMinBrightness( float value );
	void SetMaxBrightness( float value );
	// Stores the flag; returns the previous one.
	bool SetEnabled( bool flag );

	HQTEXTURE	 GetTexture() const { return texture; }
	HQTEXTURE	 GetBaseTexture() const { return baseTexture; }
	bool		 IsEnabled() const { return enabled; }
	uint8_t		 GetMinBrightness() const { return minBrightness; }
	uint8_t		 GetMaxBrightness() const { return maxBrightness; }
	uint32_t	 GetUpdateCounter() const { return updateCounter; }
	float		 GetCoverage() const { return coverage; }
	float		 GetSharpness() const { return sharpness; }
	uint32_t	 GetRebuildCount() const { return rebuilds; }
	const float *GetTable() const { return table; }

private:
	HQTEXTURE texture;
	HQTEXTURE baseTexture;
	bool	  enabled;
	float	 *table; // 256 entries: sharpness to the power i
	uint32_t  updateCounter;
	uint8_t	  minBrightness;
	uint8_t	  maxBrightness;
	float	  coverage;
	float	  sharpness;
	uint32_t  rebuilds; // rebuild requests, for tests
};

#endif
