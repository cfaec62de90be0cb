#ifndef HUD_MINIMAP_H
#define HUD_MINIMAP_H

#include <cstdint>

class Q_Texture;
template <typename T>
struct Q_PoolNode;
typedef Q_PoolNode<Q_Texture> *HQTEXTURE;

/*
===============================================================================

	Minimap

	A 128 x 128 picture of the whole map painted on the processor: the
	level's picture, the local player's fog (shroud, and a darkened grey
	copy where the player sees nothing now), then dots for buildings and
	units by their owner's team colour. The texels live in system memory;
	with a device the display copy is uploaded to one dynamic X8R8G8B8
	texture. Row 0 is the map's high-y edge.

	The playable rectangle (the terrain less the four border widths: low x,
	high y, high x, low y) is fitted into the texture keeping its
	proportions, centred on the shorter side. A level whose playable span is
	0 or less in either direction gets no minimap.

	What the world holds comes through a MinimapSource; main thread only.

===============================================================================
*/

// The terrain's measures as the minimap reads them.
struct MinimapTerrain {
	float	 extentX = 0.0f; // world units
	float	 extentY = 0.0f;
	float	 cellSize = 1.0f;
	uint32_t columns = 0; // cells across and down
	uint32_t rows = 0;
};

// A visual building as the minimap weighs it.
struct MinimapBuilding {
	float	 x = 0.0f, y = 0.0f;
	int32_t	 owner = -1;
	bool	 revealed = false;	// the local player has seen it (or a script revealed it)
	bool	 destroyed = false; // building state 2
	uint32_t colour = 0;		// the owner's team colour
};

// A unit as the minimap weighs it.
struct MinimapUnit {
	float	 x = 0.0f, y = 0.0f;
	int32_t	 owner = -1;
	bool	 hasPlayer = false;		   // the owner's slot holds a player
	bool	 hidden = false;		   // not visible through its visibility flags
	bool	 detected = false;		   // detected by the local player
	bool	 ownerShowsHidden = false; // the owner's player kind is 2
	bool	 deadOrIncapacitated = false;
	int32_t	 behaviourState = 0;
	bool	 seenByLocal = false; // the local player sees its position now
	uint32_t colour = 0;
};

class MinimapSource {
public:
	enum Fog : int32_t {
		FOG_SEEN = 0,
		FOG_UNSEEN = 1,	 // explored, not seen now
		FOG_SHROUDED = 2 // never explored, shroud on
	};

	virtual ~MinimapSource() = default;
	virtual int32_t	 GetLocalSlot() { return 0; }
	// The fog of war is on and the local player has a visibility plane.
	virtual bool	 HasFog() { return false; }
	virtual uint32_t GetShroudColour() { return 0xFF000000u; }
	// The local player's fog at a ground point.
	virtual int32_t	 GetFogAt( float, float ) { return FOG_SEEN; }
	virtual void	 ForEachBuilding( void (	 *)( const MinimapBuilding &, void		*), void	  *) {}
	virtual void	 ForEachUnit( void (	 *)( const MinimapUnit &, void		*), void	  *) {}
};

class Minimap {
public:
	static constexpr uint32_t SIZE = 128;
	static constexpr uint32_t TEXEL_FORMAT = 22; // X8R8G8B8
	static constexpr uint32_t REFRESH_PERIOD = 5;
	static constexpr int32_t  BUILDING_DOT = 4;
	static constexpr int32_t  UNIT_DOT = 3;
	static constexpr int32_t  HIDDEN_BEHAVIOUR_STATE = 10;
	static constexpr int32_t  NEUTRAL_SLOT = 9;

	Minimap();
	~Minimap();
	Minimap( const Minimap & ) = delete;
	Minimap &operator=( const Minimap & ) = delete;

	// picture: SIZE x SIZE R5G6B5 colours row by row from the high-y edge; borders: low x, high y, high x,
	// low y. False (nothing kept) without a terrain, for a playable span of 0 or less, or when the device
	// texture cannot be made.
	bool Init( const MinimapTerrain &terrain, const uint16_t *picture, const float borders[4] );
	void Release();
	bool IsInitialised() const { return initialised; }
	// Repaints every REFRESH_PERIOD-th call, or at once when forced; false when nothing was painted.
	bool Refresh( bool force );

	void SetSource( MinimapSource *s ) { source = s; }

	HQTEXTURE GetTexture() const { return texture; }
	// Corner i (0..3) of the whole texture: (0, 0), (1, 0), (0, 1), (1, 1).
	void	  GetCorner( int32_t i, float &u, float &v ) const;
	// The playable rectangle in texture coordinates.
	void	  GetMapRect( float &u0, float &v0, float &u1, float &v1 ) const;
	void	  WorldToMinimap( float x, float y, float &u, float &v ) const;
	void	  MinimapToWorld( float u, float v, float &x, float &y ) const;
	// Inside the playable rectangle, bounds included.
	bool	  IsInPlayableArea( float x, float y ) const;
	float	  GetExtentX() const { return extentX; }
	float	  GetExtentY() const { return extentY; }

	const uint32_t *GetDisplayTexels() const { return display; }
	const uint32_t *GetBaseTexels() const { return base; }
	const uint32_t *GetShadedTexels() const { return shaded; }
	uint32_t		GetRepaints() const { return repaints; }

	// The dot of size n at a ground point, clipped to the texture.
	void PlotDot( float x, float y, uint32_t colour, int32_t n );

private:
	void Darken();
	void PaintFog();
	void PaintDots();
	bool Upload();

	bool		   initialised;
	MinimapSource *source;
	MinimapTerrain terrain;
	float		   borders[4];
	float		   extentX, extentY, spanX, spanY;
	float		   u0, v0, u1, v1;
	uint32_t	   countdown;
	uint32_t	   repaints;
	HQTEXTURE	   texture;
	uint32_t	  *base;
	uint32_t	  *shaded;
	uint32_t	  *display;
};

extern Minimap g_Minimap;

#endif
