#ifndef EFFECTS_DECALPOOL_H
#define EFFECTS_DECALPOOL_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"
#include "render/device/Q_DecalBatch.h"
#include "render/device/Q_Material.h"

class Q_Terrain;

/*
===============================================================================

	Q_Decal

	One ground decal: its type, creation time, placement (position, scale,
	rotation), colour, flag bytes and the timing of its fade and size change.
	Times are milliseconds; a lifetime of -1 never fades out.

===============================================================================
*/

class Q_Decal {
public:
	Q_Decal() { Reset( -1, 0 ); }

	// Returns the decal to a new decal of a type made at a time.
	void Reset( int32_t type, uint32_t time );

	void SetAlpha( float value, float variance ) {
		alpha = value;
		alphaVariance = variance;
	}
	void SetStartSizeX( float v ) { startSizeX = v; }
	void SetStartSizeY( float v ) { startSizeY = v; }
	void SetEndSizeX( float v ) { endSizeX = v; }
	void SetEndSizeY( float v ) { endSizeY = v; }
	void SetFadeInDelay( int32_t ms ) { fadeInDelay = ms; }
	void SetFadeInTime( int32_t ms ) { fadeInTime = ms; }
	void SetLifetime( int32_t ms ) { lifetime = ms; }
	void SetFadeOutTime( int32_t ms ) { fadeOutTime = ms; }
	void SetScaleTime( int32_t ms ) { scaleTime = ms; }
	void SetScaleDelay( int32_t ms ) { scaleDelay = ms; }
	void SetVisible( bool v ) { visible = v; }
	void SetRotation( float radians ) { rotation = radians; }
	void SetColour( uint32_t argb ) { colour = argb; }
	void SetPosition( const Q_Vector &v ) { position = v; }
	void SetScale( const Q_Vector &v ) { scale = v; }
	void SetFlags( uint8_t a, uint8_t b ) {
		flagA = a;
		flagB = b;
	}

	int32_t			GetType() const { return type; }
	uint32_t		GetCreationTime() const { return creationTime; }
	float			GetAlpha() const { return alpha; }
	float			GetAlphaVariance() const { return alphaVariance; }
	float			GetStartSizeX() const { return startSizeX; }
	float			GetStartSizeY() const { return startSizeY; }
	float			GetEndSizeX() const { return endSizeX; }
	float			GetEndSizeY() const { return endSizeY; }
	int32_t			GetFadeInDelay() const { return fadeInDelay; }
	int32_t			GetFadeInTime() const { return fadeInTime; }
	int32_t			GetLifetime() const { return lifetime; }
	int32_t			GetFadeOutTime() const { return fadeOutTime; }
	int32_t			GetScaleTime() const { return scaleTime; }
	int32_t			GetScaleDelay() const { return scaleDelay; }
	bool			IsVisible() const { return visible; }
	float			GetRotation() const { return rotation; }
	uint32_t		GetColour() const { return colour; }
	const Q_Vector &GetPosition() const { return position; }
	const Q_Vector &GetScale() const { return scale; }
	uint8_t			GetFlagA() const { return flagA; }
	uint8_t			GetFlagB() const { return flagB; }

	// The life of the decal at a time: its opacity and size now; true once its fade-out has ended.
	bool  Update( uint32_t now );
	float GetCurrentAlpha() const { return currentAlpha; }
	float GetCurrentSizeX() const { return currentSizeX; }
	float GetCurrentSizeY() const { return currentSizeY; }

private:
	int32_t	 type;
	uint32_t creationTime;
	float	 alpha, alphaVariance;
	float	 startSizeX, startSizeY, endSizeX, endSizeY;
	int32_t	 fadeInDelay, fadeInTime, lifetime, fadeOutTime, scaleTime, scaleDelay;
	bool	 visible;
	float	 rotation;
	uint32_t colour;
	Q_Vector position;
	Q_Vector scale;
	uint8_t	 flagA, flagB;
	float	 currentAlpha, currentSizeX, currentSizeY;
};

// The cell rectangle of the terrain that a decal covers, its texture mapping and the part of it drawn.
struct DecalGrid {
	int32_t startX = 0, startY = 0; // first cell drawn
	int32_t countX = 0, countY = 0; // cells drawn
	float	width = 0.0f, length = 0.0f;

	// The strip's vertices: two per vertex of each column strip, the strips joined by doubled vertices.
	uint32_t GetVertexCount() const { return countX > 0 && countY > 0 ? static_cast<uint32_t>( countX * ( countY + 2 ) * 2 - 2 ) : 0; }
};

// The covered cells of a decal of a size, turned and placed, on a terrain of cells x cells of a cell size;
// false when the size is not positive. A turned decal covers the square around every turn of it.
bool BuildDecalGrid( const Q_Vector &position, float width, float length, float rotation, float cellSize,
					 int32_t cellsAcross, int32_t cellsDown, DecalGrid &out );

/*
===============================================================================

	DecalPool

	The world decals in a fixed pool, kept by handle. A handle is the slot
	with a serial number, so a released handle stops resolving even after
	its slot is reused. Start-up sets it up and shutdown kills it.

===============================================================================
*/

class DecalPool {
public:
	static constexpr uint32_t MAX_DECALS = 2048;

	DecalPool() : initialised( false ), serial( 0 ) {}

	// Sets the manager up with every slot free; true when it is set up.
	bool Init();
	// Frees every decal; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// A new decal of a type made at a time; 0 when not set up, the type is negative or the pool is full.
	uint32_t CreateDecal( uint32_t time, int32_t type );
	// The decal of a handle; null when the handle no longer resolves.
	Q_Decal *GetDecal( uint32_t handle );
	// Frees the decal of a handle; a handle that does not resolve is ignored.
	void	 ReleaseDecal( uint32_t handle );
	uint32_t GetCount() const { return static_cast<uint32_t>( slots.size() - freeSlots.size() ); }

	// Each live decal's life at a time; a decal whose fade-out has ended is freed.
	void				Update( uint32_t now );
	// Every live, shown decal whose level is not below the minimum, laid over the terrain's height grid
	// with its type's material and texture, then the batch is flushed. Nothing without a terrain.
	void				Render( const Q_Terrain *terrain );
	void				SetMinimumLevel( int32_t level ) { minimumLevel = level; }
	// The decal batch, made at the first render that has a device.
	const Q_DecalBatch &GetBatch() const { return batch; }

private:
	struct TypeLook {
		HQSHAREDMATERIAL material = nullptr;
		HQTEXTURE		 texture = nullptr;
		bool			 loaded = false;
	};
	const TypeLook &LookOf( int32_t type );
	void			ReleaseLooks();
	void			WriteStrip( const Q_Decal &decal, const DecalGrid &grid, const Q_Terrain &terrain, uint8_t *vertices ) const;

	Q_DecalBatch		  batch;
	Q_Material			  decalMaterial; // each decal's material is copied in before it is drawn
	std::vector<TypeLook> looks;
	int32_t				  minimumLevel = 0;

	bool				  initialised;
	uint32_t			  serial;
	std::vector<Q_Decal>  slots;
	std::vector<uint32_t> handles; // per slot, 0 when free
	std::vector<uint32_t> freeSlots;
};

extern DecalPool g_DecalPool;

#endif
