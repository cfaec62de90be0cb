#ifndef TERRAIN_SKY_H
#define TERRAIN_SKY_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_VertexBuffer.h"

class Q_File;
class WeatherSystem;

/*
===============================================================================

	Sky and SkyDome

	The two backgrounds behind the world, one shown at a time. Sky is a
	textured cube of six faces centred on the camera, built on first use.
	SkyDome is a hemisphere of horizontal circles drawn from its own centre
	with its own wide projection and view (restored afterwards); its base
	and cloudy textures scroll with the weather's wind and the cloudiness
	follows the humidity. Both are presentation only.

===============================================================================
*/

// Position, diffuse colour, one texture set (24 bytes).
struct SkyVertex {
	float	 x, y, z;
	uint32_t colour;
	float	 u, v;
};

// Position, diffuse colour, two texture sets (32 bytes).
struct SkyDomeVertex {
	float	 x, y, z;
	uint32_t colour;
	float	 u0, v0;
	float	 u1, v1;
};

class Sky {
public:
	static constexpr uint32_t FVF = 0x142;
	static constexpr uint32_t FACES = 6;
	static constexpr uint32_t VERTICES = 24;
	static constexpr uint32_t BUFFER_VERTICES = 36;
	static constexpr uint32_t INDICES = 36;
	static constexpr uint32_t DEFAULT_TEXTURE = 877;
	static constexpr float	  HALF_SIZE = 20.0f;

	Sky();
	~Sky();
	Sky( const Sky & ) = delete;
	Sky &operator=( const Sky & ) = delete;

	// Releases everything, then material, buffers and faces (texture 877); false when a part is missing.
	bool Create();
	void Release();
	// Builds the cube on first use, then sets the flag.
	void SetEnabled( bool on );
	// One texture for all six faces.
	void SetTexture( int32_t index );
	// Faces 0..3 the sides, 4 the top, 5 the bottom (-1: no texture).
	void SetTextures( int32_t sides, int32_t top, int32_t bottom );
	void SetColor( const Q_Color &colour );
	void Draw();

	// The 24 cube vertices of half size s and the 36 indices.
	static void BuildVertices( float s, uint32_t colour, SkyVertex *out );
	static void BuildIndices( uint16_t *out );

	// The saved game's sky dome record (section 19). The load sets the dome up when it is not, then takes the
	// colour, both texture ids and the geometry of the record; a circle count outside 1 to MAX_CIRCLES fails.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

	bool		   IsBuilt() const { return built != 0; }
	bool		   IsEnabled() const { return enabled != 0; }
	float		   GetHalfSize() const { return halfSize; }
	const Q_Color &GetColor() const { return colour; }
	int32_t		   GetFaceIndex( uint32_t face ) const { return face < FACES ? faceIndices[face] : -1; }

private:
	void SetFace( uint32_t face, int32_t index );
	void Fill();

	uint8_t		   built;
	uint8_t		   enabled;
	float		   halfSize;
	Q_Color		   colour;
	HQMATERIAL	   material;
	HQTEXTURE	   faces[FACES];
	int32_t		   faceIndices[FACES];
	HQVERTEXBUFFER vertexBuffer;
	HQINDEXBUFFER  indexBuffer;
};

class SkyDome {
public:
	static constexpr uint32_t FVF = 0x242;
	static constexpr uint32_t BASE_TEXTURE = 881;
	static constexpr uint32_t CLOUDY_TEXTURE = 1579;
	static constexpr uint32_t MATERIAL = 18;
	static constexpr uint32_t MAX_CIRCLES = 64; // 16-bit indices: 4 x 64^2 + 1 vertices

	SkyDome();
	~SkyDome();
	SkyDome( const SkyDome & ) = delete;
	SkyDome &operator=( const SkyDome & ) = delete;

	// Game start: reset, geometry, textures 881 and 1579, material 18; false when geometry or material fails.
	bool Init( uint32_t now );
	// The defaults; buffers, material and textures released.
	void Reset();
	void SetTexture( int32_t index );
	void SetCloudyTexture( int32_t index );
	// Rebuilds the geometry only when either value differs.
	void SetTextureWrap( float u, float v );
	void SetColor( const Q_Color &colour );
	// Scrolls the textures with the weather's wind since the last update.
	void Update( uint32_t now, const WeatherSystem &weather );
	// The dome's own projection and view; everything it changes is restored.
	void Draw( const WeatherSystem &weather );
	void SetEnabled( bool on ) { enabled = on ? 1 : 0; }
	void SetPosition( const Q_Vector &p ) { position.CopyFrom( p ); }

	static uint32_t VertexCount( uint32_t circles ) { return 4 * circles * circles + 1; }
	static uint32_t IndexCount( uint32_t circles ) { return 24 * circles * circles - 12 * circles; }
	// The dome's vertices and indices for circles (1..MAX_CIRCLES) up to the polar angle in degrees.
	static void		BuildVertices( uint32_t circles, float angle, float wrapU, float wrapV, uint32_t colour,
								   SkyDomeVertex *out );
	static void		BuildIndices( uint32_t circles, uint16_t *out );

	// The saved game's sky dome record (section 19). The load sets the dome up when it is not, then takes the
	// colour, both texture ids and the geometry of the record; a circle count outside 1 to MAX_CIRCLES fails.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

	bool		   IsBuilt() const { return built != 0; }
	bool		   IsEnabled() const { return enabled != 0; }
	uint32_t	   GetCircles() const { return circles; }
	float		   GetOffsetU() const { return offsetU; }
	float		   GetOffsetV() const { return offsetV; }
	uint32_t	   GetRebuildCount() const { return rebuilds; }
	uint32_t	   GetVertexCount() const { return vertexCount; }
	uint32_t	   GetIndexCount() const { return indexCount; }
	int32_t		   GetTextureIndex() const { return baseIndex; }
	int32_t		   GetCloudyTextureIndex() const { return cloudyIndex; }
	const Q_Color &GetColor() const { return colour; }

private:
	bool BuildGeometry();
	void ReleaseGeometry();
	void TakeTexture( HQTEXTURE &texture, int32_t &stored, int32_t index );

	uint8_t		   built;
	uint8_t		   enabled;
	float		   domeAngle;
	float		   reservedSize;
	uint32_t	   circles;
	float		   scrollSpeed;
	float		   wrapU, wrapV;
	Q_Vector	   position;
	uint32_t	   lastUpdate;
	HQVERTEXBUFFER vertexBuffer;
	HQINDEXBUFFER  indexBuffer;
	uint32_t	   vertexCount;
	uint32_t	   indexCount;
	Q_Color		   colour;
	HQMATERIAL	   material;
	int32_t		   baseIndex, cloudyIndex;
	HQTEXTURE	   baseTexture, cloudyTexture;
	float		   offsetU, offsetV;
	uint32_t	   rebuilds;
};

extern Sky	   g_Sky;
extern SkyDome g_SkyDome;

#endif
