#ifndef EFFECTS_ENGINE_Q_UVANIMATION_H
#define EFFECTS_ENGINE_Q_UVANIMATION_H

#include <cstdint>

#include "base/Q_File.h"
#include "base/Q_List.h"
#include "base/Q_ListNode.h"
#include "render/device/Q_Texture.h"

/*
===============================================================================

	Q_UVAnimation

	One texture and a rule for the rectangle (or triangle) of it shown over
	time: a grid of frames played in an order, or a window that scrolls
	across the texture. Stand-alone animations are entries of the
	UV-animation archive, loaded and shared by reference count through the
	cache below; effect definitions embed whole "UVAD" chunks in their keys.
	Q_UVAnimator plays one.

	Frame f lies in column f mod columns and row f div columns (f div
	2 x columns for triangle pairs); its corner is origin + (column x step u,
	row x step v), a step being the cell size plus one texel when the texel
	gap is set. Texture v grows downward: the bottom-left corner of a cell
	is (U, V + h).

	The cache: a pool of records with used and free lists and a table of
	(reference count, handle) per archive entry. The first Acquire of an
	index loads it, the last Release clears it and gives its texture back.
	A handle is the record's node in the used list; it carries no
	generation, so a holder drops it when it releases.

===============================================================================
*/

// One texture coordinate pair.
struct Q_UVPair {
	float u;
	float v;
};

class Q_UVAnimation;
typedef Q_ListNode<Q_UVAnimation *> *HQUVANIMATION;

class Q_UVAnimation {
public:
	enum startFrameMode_t {
		START_FIRST = 0,
		START_RANDOM = 1,
		START_GIVEN = 2,
		START_LAST = 3
	};
	enum playbackMode_t {
		PLAY_ONCE = 0,
		PLAY_LOOP = 1,
		PLAY_PING_PONG = 2,
		PLAY_ONCE_BACKWARD = 3,
		PLAY_LOOP_BACKWARD = 4,
		PLAY_SCROLL = 5
	};
	enum shape_t {
		SHAPE_QUAD = 0,
		SHAPE_TRIANGLE_PAIRS = 1,
		SHAPE_TRIANGLE = 2
	};
	// Quad corners in the order of the slots GetCornerOrder reports.
	enum corner_t {
		CORNER_BL = 0,
		CORNER_BR = 1,
		CORNER_TL = 2,
		CORNER_TR = 3
	};

	static constexpr uint32_t RECORD_V1 = 80; // version 1.0
	static constexpr uint32_t RECORD_V2 = 84; // versions 2.0 and 3.0

	Q_UVAnimation() { Reset( *this ); }

	// Reads one "UVAD" chunk at the file's position into the record. A version of 1.0 or above other than
	// 1.0, 2.0 and 3.0 reads nothing more and succeeds; a bad header, a lower version or a short record fails.
	static bool Read( Q_File &file, Q_UVAnimation &record );
	// Reads archive entry index; on success the record keeps the index. False without an archive or entry.
	bool		Load( uint32_t index, Q_ArchiveHandle archive );
	// Back to the defaults: index -1, no texture, one frame of the whole texture, every mode 0, blended.
	static void Reset( Q_UVAnimation &record );
	// The texture (the caller's reference) and its texel sizes (0 for a missing texture or side).
	static void SetTexture( HQTEXTURE texture, Q_UVAnimation &record );
	// Equal in everything but the index and the texel sizes.
	bool		operator==( const Q_UVAnimation &other ) const;
	bool		operator!=( const Q_UVAnimation &other ) const { return !( *this == other ); }

	bool	 IsScrolling() const { return playbackMode == PLAY_SCROLL; }
	// Vertices an element draws with this animation: 3 for the triangle shapes, 4 for the quad.
	uint32_t GetVertexCount() const { return shape == SHAPE_QUAD ? 4u : 3u; }

	// The coordinates of a frame (nothing for a scrolling animation): three pairs for the triangle shapes,
	// four in quad slot order for the quad.
	void GetFrameTexCoords( uint32_t frame, Q_UVPair coords[4], int32_t rotation, int32_t mirror ) const;
	// The coordinates of the scroll window at the offsets (nothing for a frame animation).
	void GetScrollTexCoords( Q_UVPair coords[4], int32_t rotation, int32_t mirror, float offsetU, float offsetV ) const;
	// The quad slot of each corner (BL, BR, TL, TR) for a rotation and a mirror (both taken 0..3); for
	// address modes 1 to 3 also the whole-texture coordinates into their slots (coords may be null).
	void GetCornerOrder( int32_t rotation, int32_t mirror, uint32_t slots[4], Q_UVPair *coords ) const;

	// Cache.
	// The table of count archive entries and its archive; an earlier table is freed.
	static void			  SetSource( uint32_t count, Q_ArchiveHandle archive );
	static void			  FreeTable();
	// The pool of count records (kills an earlier one first); none for 0.
	static void			  InitPool( uint32_t count );
	// Every used record reset and unlisted, the records freed.
	static void			  KillPool();
	// The record of an archive entry with one more reference, loaded on its first; null past the table,
	// without a source, with no free record or when the load fails.
	static HQUVANIMATION  Acquire( uint32_t index );
	// One reference less; the last clears the entry, gives the texture back and frees the record. A blank
	// record (index -1) goes back at once without touching the table.
	static void			  Release( HQUVANIMATION handle );
	// A free record, reset, listed as used; null when none is free.
	static HQUVANIMATION  AcquireBlank();
	static int32_t		  GetIndex( HQUVANIMATION handle );
	static Q_UVAnimation *Get( HQUVANIMATION handle ) { return Q_List<Q_UVAnimation>::GetData( handle ); }
	// The entry's reference count (0 outside the table); records free and used.
	static uint32_t		  GetReferenceCount( uint32_t index );
	// Changes whenever the pool is killed; a handle held across a change is no longer valid.
	static uint32_t		  GetPoolGeneration();
	static uint32_t		  GetFreeCount();
	static uint32_t		  GetUsedCount();

	int32_t	  index;
	HQTEXTURE texture;
	uint32_t  frameCount;
	uint32_t  columns;
	uint32_t  frameTime;	  // ms
	uint32_t  frameTimeRange; // ms; a player adds a random part below it
	float	  originU, originV;
	float	  cellWidth, cellHeight;
	float	  scrollU, scrollV; // texture units per second
	float	  scrollRangeU, scrollRangeV;
	uint32_t  startFrameMode;
	uint32_t  cornerRotation;
	uint32_t  playbackMode;
	uint32_t  mirror;
	uint32_t  addressMode;
	uint32_t  cornerRandomisation; // 1 rotation, 2 mirror, 3 both drawn at random when bound
	uint32_t  shape;
	uint8_t	  alphaBlended;
	uint8_t	  texelGap;
	float	  texelWidth, texelHeight;

private:
	template <class T>
	friend class Q_IndexCache;

	void Clear() { Reset( *this ); }
	// A failed load: the texture it took given back, then the defaults.
	void Discard();
	// The coordinates of the cell whose corner is (u, v); second picks the second triangle of a pair.
	void CellTexCoords( float u, float v, bool second, Q_UVPair coords[4], int32_t rotation, int32_t mirror,
						float shiftU, float shiftV ) const;
	bool inUse = false; // listed as used by the cache
};

#endif
