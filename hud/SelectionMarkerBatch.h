#ifndef HUD_SELECTIONMARKERBATCH_H
#define HUD_SELECTIONMARKERBATCH_H

#include <cstdint>

#include "render/device/Q_VertexBuffer.h"

class Q_Texture;
template <typename T>
struct Q_PoolNode;
typedef Q_PoolNode<Q_Texture> *HQTEXTURE;
class Q_Material;
typedef Q_PoolNode<Q_Material> *HQMATERIAL;

/*
===============================================================================

	SelectionMarkerBatch

	The turning markers under selected and highlighted units: one textured
	square on the ground per unit whose selection fade is above 0, its
	opacity the fade, collected into a dynamic vertex and index buffer and
	drawn in one indexed call. The marker texture holds two images in its
	left half: the top one for marker style 1, the bottom one for the rest.
	Every collection starts empty, so a frame that is not drawn leaves
	nothing behind for the next.

===============================================================================
*/

struct SelectionMarkerVertex {
	float	 x;
	float	 y;
	float	 z;
	uint32_t color; // packed Q_Color
	float	 u;
	float	 v;
};
static_assert( sizeof( SelectionMarkerVertex ) == 24, "the marker vertex is the 24-byte world layout" );

class SelectionMarkerBatch {
public:
	static constexpr uint32_t MAX_MARKERS = 256; // the smallest power of two holding 200
	static constexpr uint32_t MAX_VERTICES = 4 * MAX_MARKERS;
	static constexpr uint32_t MAX_INDICES = 6 * MAX_MARKERS;
	static constexpr uint32_t VERTEX_FORMAT = 0x142;
	static constexpr uint32_t MARKER_TEXTURE = 1870;
	static constexpr float	  TURN_TIME = 24000.0f; // ms per turn

	SelectionMarkerBatch();
	~SelectionMarkerBatch();
	SelectionMarkerBatch( const SelectionMarkerBatch & ) = delete;
	SelectionMarkerBatch &operator=( const SelectionMarkerBatch & ) = delete;

	// The material (diffuse from the vertex colour), the marker texture and both buffers; false on any failure.
	bool Init();
	void Kill();
	bool IsInitialised() const { return initialised; }

	// The rotation of the step time, then one marker per qualifying visible unit, from an empty batch.
	void Collect();
	// The rotation terms of a step time.
	void SetAngle( uint32_t stepTime );
	// A square of half-side size turned by the angle, at alpha 0..1; nothing once the batch is full.
	void AddMarker( float x, float y, float z, float size, int32_t style, float alpha );
	// One indexed draw of the collected markers with the marker texture; the batch empty afterwards.
	void Flush();

	uint16_t	   GetVertexCount() const { return vertexCount; }
	uint16_t	   GetIndexCount() const { return indexCount; }
	float		   GetCosTerm() const { return cosTerm; }
	float		   GetSinTerm() const { return sinTerm; }
	HQTEXTURE	   GetTexture() const { return texture; }
	HQVERTEXBUFFER GetVertexBuffer() const { return vertexBuffer; }
	HQINDEXBUFFER  GetIndexBuffer() const { return indexBuffer; }

private:
	HQVERTEXBUFFER vertexBuffer;
	HQINDEXBUFFER  indexBuffer;
	HQTEXTURE	   texture;
	uint16_t	   vertexCount;
	uint16_t	   indexCount;
	HQMATERIAL	   material;
	float		   cosTerm;
	float		   sinTerm;
	bool		   initialised;
};

extern SelectionMarkerBatch g_SelectionMarkerBatch;

#endif
