#ifndef EFFECTS_DECALS_Q_DECAL_H
#define EFFECTS_DECALS_Q_DECAL_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"
#include "render/device/Q_Material.h"

class Q_DecalBatch;
class Q_File;
class Q_Terrain;
class Q_VertexFormat;
class Q_Decal;

// Per-vertex writer of one texture-coordinate set: decal, vertex column and row, the set, the format, the
// vertex and the callback's value.
typedef void ( *Q_DecalStageCallback )( Q_Decal *decal, float column, float row, uint32_t stage, const Q_VertexFormat &format,
										uint8_t *vertex, uint32_t value );
// Called once a frame before the decal's vertices are written.
typedef void ( *Q_DecalPreBuildCallback )( Q_Decal *decal, uint32_t value );
// Per-vertex colour: decal, vertex column and row, the callback's value, the colour out.
typedef void ( *Q_DecalColorCallback )( Q_Decal *decal, float column, float row, uint32_t value, Q_Color &out );

/*
===============================================================================

	Q_Decal

	A textured patch laid over the terrain. The record keeps its placement,
	size and turn, its material and textures, its life (delay, fade-in,
	hold, fade-out and a separate size change) and the rectangle of terrain
	cells its mesh covers; the mesh itself is written from the terrain's
	height grid each frame by its manager. Times are unsigned milliseconds
	whose sums wrap; a lifetime of -1 never fades out. Random terms come
	from the effect system's generator and are 0 while its switch is off.

===============================================================================
*/

class Q_Decal {
public:
	static constexpr uint32_t SAVE_VERSION = 2;
	static constexpr uint32_t RECORD_BYTES = 283; // version 2; version 1 has no no-height-cut byte
	static constexpr uint32_t RECORD_BYTES_V1 = 282;
	static constexpr uint32_t TEXTURE_SLOTS = 16;
	static constexpr uint32_t STAGE_CALLBACKS = 8;
	static constexpr uint32_t CALLBACK_PRE_BUILD = 8;
	static constexpr uint32_t CALLBACK_DIFFUSE = 9;
	static constexpr uint32_t CALLBACK_SPECULAR = 10;

	Q_Decal();
	Q_Decal( const Q_Decal & ) = delete;
	Q_Decal &operator=( const Q_Decal & ) = delete;
	virtual ~Q_Decal();

	// slot 1: releases the resources, then every field to its reset value
	virtual void Reset();
	// slot 2: the saved record (version 2); false on the first failed write
	virtual bool Save( Q_File &file ) const;
	// slot 3: Reset, then the record of version 1 or 2; false for another version or a short read
	virtual bool Load( Q_File &file );
	// slot 4: the life at a time, then the covered rectangle when something that shapes it changed
	virtual void Update( uint32_t now );
	// slot 5: scale x and y from the vector
	virtual void SetScale( const Q_Vector &v );
	// slot 6: the position, all four components
	virtual void SetPosition( const Q_Vector &v );

	// The shared material and the loaded slots' textures given back.
	void ReleaseResources();
	// Every field to its reset value, callbacks and their values cleared.
	void ClearState();

	// index 0 to 7 a stage callback, 8 the pre-build, 9 the diffuse, 10 the specular callback
	void SetCallback( void *callback, uint32_t index, uint32_t value );
	void SetStageCallback( uint32_t stage, Q_DecalStageCallback callback, uint32_t value );
	void SetPreBuildCallback( Q_DecalPreBuildCallback callback, uint32_t value );
	void SetDiffuseCallback( Q_DecalColorCallback callback, uint32_t value );
	void SetSpecularCallback( Q_DecalColorCallback callback, uint32_t value );

	// An own material of the caller's, never released here; a held shared material is released first.
	void SetMaterial( HQMATERIAL material );
	// The shared material of an archive index in place of any other.
	void LoadMaterial( uint32_t archiveIndex );
	// A texture of the caller's in a slot; the slot's loaded texture is released first.
	void SetLayerTexture( HQTEXTURE texture, uint32_t slot );
	// The texture of an archive index in a slot, held by the decal.
	void LoadLayerTexture( uint32_t archiveIndex, uint32_t slot );

	// value + spread( variance ), clamped to 0 .. 1
	void SetAlpha( float value, float variance );
	// value + spread( variance ), at least 0
	void SetStartSizeX( float value, float variance );
	void SetStartSizeY( float value, float variance );
	void SetEndSizeX( float value, float variance );
	void SetEndSizeY( float value, float variance );
	// vary( value, variance )
	void SetFadeInDelay( uint32_t variance, uint32_t value );
	void SetFadeInTime( uint32_t variance, uint32_t value );
	void SetFadeOutTime( uint32_t variance, uint32_t value );
	void SetScaleDelay( uint32_t variance, uint32_t value );
	void SetScaleTime( uint32_t variance, uint32_t value );
	// -1 as it stands, else vary( value, variance )
	void SetLifetime( uint32_t variance, int32_t value );

	// The covered cells, their texture mapping, clipping to the terrain and the bounds.
	void BuildGridRect();
	// The height range of the covered vertices (far column and row left out) and the bounds.
	void ComputeBounds();
	// The rotation matrix from the rotation.
	void BuildRotationMatrix();

	// The cells of the terrain's visible window that the rectangle covers: the draw fields.
	void	 ClipToVisibleWindow();
	// Vertices of the drawn strip: draw x x ( draw y + 2 ) x 2 - 2, 0 when a count is 0.
	uint32_t GetDrawVertexCount() const;
	// The drawn columns as one strip joined by doubled vertices; the height cut only with projected geometry.
	void	 WriteStrip( const Q_VertexFormat &format, uint8_t *vertices, bool projected );
	// Columns first to first + count - 1 of the drawn window, as WriteStrip writes them.
	void	 WriteColumns( const Q_VertexFormat &format, uint8_t *vertices, bool projected, int32_t first, int32_t count );
	// Copies the decal's material into the shared decal material and puts the texture slots into it.
	void	 CopyMaterial();
	// Draws the decal into a batch: the visible window, the pre-build callback, projected geometry, the strip.
	void	 Render( Q_DecalBatch &batch );

	// Stage callbacks: the decal's rectangle turned onto 0 .. 1, and the terrain's own layer of a set.
	static void PlanarTexCoords( Q_Decal *decal, float column, float row, uint32_t stage, const Q_VertexFormat &format,
								 uint8_t *vertex, uint32_t value );
	static void TerrainTexCoords( Q_Decal *decal, float column, float row, uint32_t stage, const Q_VertexFormat &format,
								  uint8_t *vertex, uint32_t value );
	// Pre-build callback: the pan of stage 1 of terrain material 0 onto the own material's stage 1.
	static void CopyTerrainPan( Q_Decal *decal, uint32_t value );

	// The one material every decal is copied into before it is drawn.
	static Q_Material &GetSharedDecalMaterial();

	// Read-only views the callers use.
	const Q_Vector		   &GetPosition() const { return position; }
	float					GetRotation() const { return rotation; }
	bool					IsVisible() const { return visible != 0; }
	float					GetAlpha() const { return fullAlpha; }
	float					GetCurrentAlpha() const { return currentAlpha; }
	float					GetCurrentSizeX() const { return currentSizeX; }
	float					GetCurrentSizeY() const { return currentSizeY; }
	float					GetEndSizeX() const { return endSizeX; }
	float					GetEndSizeY() const { return endSizeY; }
	uint32_t				GetColour() const { return diffuseColor.value; }
	bool					IsFinished() const { return finished != 0; }
	HQMATERIAL				GetOwnMaterial() const { return ownMaterial; }
	HQSHAREDMATERIAL		GetSharedMaterial() const { return sharedMaterial; }
	HQTEXTURE				GetLayerTexture( uint32_t slot ) const { return slot < TEXTURE_SLOTS ? textures[slot] : nullptr; }
	bool					IsLayerLoaded( uint32_t slot ) const { return slot < TEXTURE_SLOTS && textureLoaded[slot] != 0; }
	Q_DecalStageCallback	GetStageCallback( uint32_t stage ) const { return stage < STAGE_CALLBACKS ? stageCallbacks[stage] : nullptr; }
	Q_DecalPreBuildCallback GetPreBuildCallback() const { return preBuildCallback; }

	// A random term of the effect system: spread in [-v/2, v/2], vary in value - v/4 + [0, v], at least 0.
	static float	Spread( float variance );
	static uint32_t Vary( uint32_t value, uint32_t variance );

	HQMATERIAL				ownMaterial;
	HQSHAREDMATERIAL		sharedMaterial;
	HQTEXTURE				textures[TEXTURE_SLOTS];
	uint8_t					textureLoaded[TEXTURE_SLOTS];
	Q_DecalStageCallback	stageCallbacks[STAGE_CALLBACKS];
	Q_DecalPreBuildCallback preBuildCallback;
	Q_DecalColorCallback	diffuseCallback;
	Q_DecalColorCallback	specularCallback;
	uint32_t				stageValues[STAGE_CALLBACKS];
	uint32_t				preBuildValue, diffuseValue, specularValue;
	Q_Terrain			   *terrain;
	Q_Vector				scale;
	Q_Vector				lastScale;
	Q_Vector				position;
	Q_Vector				lastPosition;
	float					rotation;
	float					lastRotation;
	float					rotationMatrix[4]; // cos, sin, -sin, cos
	float					currentAlpha;
	float					fullAlpha;
	float					currentSizeX, currentSizeY;
	float					lastSizeX, lastSizeY;
	float					startSizeX, startSizeY;
	float					endSizeX, endSizeY;
	uint32_t				startTime;
	uint32_t				fadeInDelay;
	uint32_t				fadeInTime;
	int32_t					lifetime;
	uint32_t				fadeOutTime;
	uint32_t				sizeDelay;
	uint32_t				sizeTime;
	uint8_t					finished;
	Q_Color					diffuseColor;
	Q_Color					specularColor;
	int32_t					sortKey;
	int32_t					level;
	uint8_t					neverCull;
	uint8_t					terrainColors;
	uint8_t					allowedOverWater;
	uint8_t					floatOnWater;
	uint8_t					detailFlag;
	uint8_t					noHeightCut;
	uint8_t					dirty;
	uint8_t					meshReady;
	int32_t					gridXStart, gridYStart;
	int32_t					lowXCut, highYCut;
	int32_t					gridXCount, gridYCount;
	int32_t					drawXStart, drawYStart;
	int32_t					drawXOffset, drawYOffset;
	int32_t					drawXCount, drawYCount;
	float					uSpan, vSpan;
	float					uOffset, vOffset;
	float					uStep, vStep;
	Q_Vector				boundsHalfExtents;
	Q_Vector				boundsCenter;
	float					halfHeight;
	uint8_t					visible;
	uint8_t					drawThisFrame;
	uint8_t					additive;
	uint8_t					updateEnabled; // always 1, saved
	uint8_t					spare[2];	   // always 0, saved

private:
	// The half extents of the covered square for the current size, scale and rotation.
	void GetHalfExtents( float &hx, float &hy ) const;
	void WriteVertex( const Q_VertexFormat &format, uint8_t *vertex, uint32_t column, uint32_t row, bool heightCut );
};

#endif
