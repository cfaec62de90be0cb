#ifndef HUD_ICONSPRITEPOOL_H
#define HUD_ICONSPRITEPOOL_H

#include <cstdint>

#include "app/PoolHandle.h"
#include "base/Q_List.h"
#include "render/device/Q_VertexBuffer.h"

class Q_File;
class Q_Texture;
template <typename T>
struct Q_PoolNode;
typedef Q_PoolNode<Q_Texture> *HQTEXTURE;
class Q_Material;
typedef Q_PoolNode<Q_Material> *HQMATERIAL;

/*
===============================================================================

	IconSprite

	One timed icon: the first frame of a UV animation in a rectangle given
	as fractions of the screen, covered by a clock wipe that shrinks
	clockwise from twelve o'clock as the progress goes from 0 to 1. A
	battle-gear record may be linked to it; it is told (its icon cleared)
	when the icon goes away.

===============================================================================
*/

class IconSprite {
public:
	static constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;

	// Clears the icon of a battle-gear record by id; set by the game's bindings (null: nobody is told).
	static void ( *clearGearIcon )( int32_t gear );

	IconSprite();

	// The fields after set-up: no image, opaque white, duration 0, rate 1, no link, progress 0.
	void Init();
	// The battle-gear link and the texture given up.
	void Release();

	void SetPosition( float x, float y );
	void SetSize( float width, float height );
	void SetDuration( uint32_t ms ) { duration = ms; }
	void SetRate( float r ) { rate = r; }
	void SetColor( uint32_t c ) { color = c; }
	// The texture and first-frame rectangle of a UV animation; -1 none.
	void SetImage( int32_t index );
	void LinkBattleGear( int32_t gear );
	void UnlinkBattleGear();
	// Duration 0 finishes at once.
	void Advance( uint32_t elapsed );
	bool IsDone() const { return !( progress < 1.0f ); }

	int32_t	  id;
	float	  x, y, width, height;
	int32_t	  image;
	uint32_t  color;
	uint32_t  duration;
	float	  rate;
	int32_t	  battleGear;
	float	  progress;
	HQTEXTURE texture;
	float	  uL, vT, uR, vB;
	uint32_t  firstVertex;
	uint32_t  triangleCount;
};

typedef Q_ListNode<IconSprite *> *HICONSPRITE;

/*
===============================================================================

	IconSpritePool

	The 32 icons, free and live; a handle is the icon's node in the live
	list. Each frame the console shows the icons it wants drawn (each at
	most once); Update advances every live icon and frees the finished ones,
	Draw writes each shown icon's fan of up to ten vertices and draws them
	with the lighting off.

===============================================================================
*/

class IconSpritePool {
public:
	static constexpr uint32_t MAX_ICONS = 32;
	static constexpr uint32_t FAN_VERTICES = 10;
	static constexpr uint32_t MAX_VERTICES = MAX_ICONS * FAN_VERTICES;
	static constexpr uint32_t VERTEX_FORMAT = 0x144;

	IconSpritePool();
	~IconSpritePool();
	IconSpritePool( const IconSpritePool & ) = delete;
	IconSpritePool &operator=( const IconSpritePool & ) = delete;

	// Kill, then the icons (all free, by id), the vertex buffer and the material (clamped); false when the
	// rasterizer is up and either cannot be made.
	bool Init();
	// Safe when never set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// Every live icon released, the free list by id again.
	void Reset();

	// The first free icon, set up afresh; null when all are live.
	HICONSPRITE Acquire();
	// The free icon of that id, as it is; null when it is not free.
	IconSprite *AcquireById( int32_t id );
	void		Release( HICONSPRITE handle );
	// Drawn this frame; an icon already shown this frame is not added again.
	void		Show( HICONSPRITE handle );
	bool		IsValid( HICONSPRITE handle ) const { return ResolvePoolHandle( handle ) != nullptr; }

	void Update( uint32_t now );
	void Draw();

	// The handle as a word for records outside the interface (icon id + 1, 0 none) and back (null unless live).
	static uint32_t GetHandleWord( HICONSPRITE handle );
	HICONSPRITE		FindLive( uint32_t word ) const;

	uint32_t	   GetFreeCount() const { return freeList.GetCount(); }
	uint32_t	   GetLiveCount() const { return liveList.GetCount(); }
	uint32_t	   GetDrawCount() const { return drawList.GetCount(); }
	HICONSPRITE	   GetFirstLive() const { return liveList.GetHeadNode(); }
	HQVERTEXBUFFER GetVertexBuffer() const { return vertexBuffer; }

	// The saved-game block of the live icons (id, then id, x, y, width, height, image, colour, duration, rate,
	// battle-gear id, progress) and the last update time. Loading resets the pool first; each loaded icon that
	// names a battle gear is handed to `linkGear` with its handle word, so that the gear knows its icon again.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file, void ( *linkGear )( int32_t gear, uint32_t word ) );

private:
	void		ReleaseNode( HICONSPRITE node );
	// Writes one icon's fan at its first vertex; its triangle count (0 when finished).
	static void WriteFan( IconSprite &icon, uint32_t first, float screenWidth, float screenHeight, void *vertices );

	bool			   initialised;
	IconSprite		  *icons;
	Q_List<IconSprite> freeList;
	Q_List<IconSprite> liveList;
	HQVERTEXBUFFER	   vertexBuffer;
	HQMATERIAL		   material;
	Q_List<IconSprite> drawList;
	uint32_t		   lastUpdate;
};

extern IconSpritePool g_IconSpritePool;

#endif
