#ifndef TERRAIN_MATTEBOXLIST_H
#define TERRAIN_MATTEBOXLIST_H

#include <cstdint>

#include "render/device/Q_Material.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_VertexBuffer.h"
#include "terrain/Sky.h"

class Q_File;
class Q_Terrain;

/*
===============================================================================

	MatteBoxList

	Up to eight textured bands standing around the map, each four walls
	that follow the terrain's rectangle at a distance outside it, kept sorted
	from the farthest to the nearest and drawn in that order from one static
	vertex buffer of ten vertices per box. Decoration only: saved with the game
	for its looks, never read by the simulation.

===============================================================================
*/

struct MatteBox {
	uint8_t	  enabled = 0;
	float	  distance = 0.0f;
	float	  bottom = 0.0f;
	float	  top = 0.0f;
	float	  repeat = 0.0f;
	int32_t	  textureIndex = -1;
	HQTEXTURE texture = nullptr;
};

class MatteBoxList {
public:
	static constexpr uint32_t MAX_BOXES = 8;
	static constexpr uint32_t STRIP_VERTICES = 10;
	static constexpr uint32_t FVF = 0x142;

	MatteBoxList();
	~MatteBoxList();
	MatteBoxList( const MatteBoxList & ) = delete;
	MatteBoxList &operator=( const MatteBoxList & ) = delete;

	// Game start: a material whose diffuse comes from the vertices, an empty list; false without a material.
	bool Init( const Q_Terrain *terrain );
	void Kill();
	// Every box released, count 0, no vertex buffer.
	void Clear();
	// Inserts a box by distance (farthest first); false when full, without texture, for a distance already
	// present, a repeat length that is not above 0, or when the buffer cannot be built.
	bool Add( int32_t textureIndex, float repeat, float distance, float top, float bottom, bool enabled );
	void Draw();

	// The saved game's matte box record (section 19): the count, then per box its enabled byte, distance,
	// bottom, top, repeat and texture id. Boxes past eight are read and dropped; the rest are sorted again.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

	// The ten-vertex strip of one box around a terrain of world size w x d.
	static void BuildStrip( const MatteBox &box, float w, float d, SkyVertex *out );

	uint32_t		GetCount() const { return count; }
	const MatteBox &GetBox( uint32_t i ) const { return boxes[i]; }
	bool			HasBuffer() const { return vertexBuffer != nullptr; }

private:
	bool RebuildBuffer();
	void Empty( MatteBox &box );

	uint32_t		 count;
	MatteBox		 boxes[MAX_BOXES];
	HQMATERIAL		 material;
	HQVERTEXBUFFER	 vertexBuffer;
	const Q_Terrain *terrain;
};

extern MatteBoxList g_MatteBoxList;

#endif
