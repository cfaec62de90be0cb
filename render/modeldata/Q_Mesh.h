#ifndef RENDER_MODELDATA_Q_MESH_H
#define RENDER_MODELDATA_Q_MESH_H

#include <cstdint>
#include <vector>

#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_Plane.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "render/device/Q_VertexBuffer.h"

class Q_ByteReader;
class Q_VertexFormat;

// Components in their stored order: positions, normals, diffuse, specular, texture sets 0..7.
enum {
	MESH_POSITIONS = 0,
	MESH_NORMALS = 1,
	MESH_DIFFUSE = 2,
	MESH_SPECULAR = 3,
	MESH_TEXTURE_SET_0 = 4,
	MESH_COMPONENT_COUNT = 12,
	MESH_MAX_TEXTURE_SETS = 8
};

// Mesh flag bits.
enum {
	MESH_FLAG_SKINNED = 1 << 0,
	MESH_FLAG_VERTEX_ANIMATED = 1 << 1,
	MESH_FLAG_COLLISION_A = 1 << 2,
	MESH_FLAG_SHADOW = 1 << 3,
	MESH_FLAG_NO_BUFFERS = 1 << 4,
	MESH_FLAG_COLLISION_B = 1 << 5,
	MESH_FLAG_OWN_DIFFUSE = 1 << 6,	 // takes an instance's own vertex colours
	MESH_FLAG_OWN_SPECULAR = 1 << 7, // takes an instance's own specular colours
	MESH_FLAG_TEAM_COLOUR = 1 << 30	 // takes the owner's team colour
};

// The values of one component: vectors (positions, normals), colours, or dimension floats per value.
struct Q_MeshValues {
	std::vector<Q_Vector> vectors;
	std::vector<Q_Color>  colors;
	std::vector<float>	  floats;

	bool Empty() const { return vectors.empty() && colors.empty() && floats.empty(); }
};

struct Q_MeshComponent {
	uint32_t			  uniqueCount = 0; // 0: the mesh has none of it
	Q_MeshValues		  values;
	std::vector<int32_t>  vertexMap;   // per vertex, its unique value
	std::vector<uint32_t> usageCounts; // per unique value, its vertex count
	std::vector<int32_t>  usageList;   // the vertices of value 0, then of value 1, ...
};

struct Q_MeshAnimationFrame {
	Q_MeshValues components[MESH_COMPONENT_COUNT]; // empty where the frame carries none
};

struct Q_MeshAnimation {
	Q_String						  name;
	uint32_t						  keyCount = 0;
	uint32_t						  flags = 0;
	float							  duration = 0.0f;
	std::vector<float>				  keyTimes;
	uint32_t						  animatedCounts[MESH_COMPONENT_COUNT] = {};
	Q_MeshValues					  ownBase[MESH_COMPONENT_COUNT];
	std::vector<Q_MeshAnimationFrame> frames; // keys 1..keyCount-1

	// The animated / interpolated / own-base flag bit of a component.
	static uint32_t AnimatedBit( uint32_t component );
	bool			Animates( uint32_t component ) const { return ( flags & AnimatedBit( component ) ) != 0; }
	bool			Interpolates( uint32_t component ) const { return ( flags & ( AnimatedBit( component ) << 8 ) ) != 0; }
	bool			HasOwnBase( uint32_t component ) const { return ( flags & ( AnimatedBit( component ) << 16 ) ) != 0; }
};

struct Q_MeshFace {
	int32_t	 triangle = 0;
	int32_t	 value = 0;
	uint32_t neighbourCount = 0;
	int32_t	 neighbours[3] = { -1, -1, -1 }; // edge 0: corner 0-1, edge 1: 1-2, edge 2: 2-0
	int32_t	 vertices[3] = { -1, -1, -1 };
	int32_t	 reserved[3] = {};
	Q_Vector centre;
	Q_Plane	 plane;
};

/*
===============================================================================

	Mesh

	Triangles over vertices whose components are pools of unique values,
	each with the vertices that use it, plus key-framed vertex animations of
	those values, read from a "0QMS" chunk file (any version). Every stored
	count and index is checked: vertex maps, usage lists and triangle
	corners inside their ranges, usage counts summing to the vertex count,
	animated counts within the unique counts. A failed read leaves the mesh
	empty and not loaded. This headless form makes no device buffers.

===============================================================================
*/

class Q_Mesh {
public:
	static constexpr float PER_TRIANGLE_VERSION = 1.1f; // from here: per-triangle values
	static constexpr float OWN_COUNTS_VERSION = 2.0f;	// from here: animated counts per animation

	Q_Mesh();

	Q_Mesh( const Q_Mesh & ) = delete;
	Q_Mesh &operator=( const Q_Mesh & ) = delete;
	~Q_Mesh();

	bool LoadFromFile( const Q_String &path, const Q_VertexFormat *format = nullptr );
	bool LoadFromArchive( uint32_t entry, Q_ArchiveHandle archive, const Q_VertexFormat *format = nullptr );
	// Reads the chunk and closes the file; false, emptied, on any failure.
	bool Load( Q_File &file );
	// The same, then the buffers for the format when one is given.
	bool Load( const Q_VertexFormat *format, Q_File &file );
	// Static buffers per the format's components and the index buffer (nothing with flags bit 4 or no rasterizer).
	void CreateBuffers( const Q_VertexFormat &format );
	// Each existing buffer written whole; texture values with the smaller of the mesh's and the format's dimension.
	void FillBuffers( const Q_VertexFormat &format );
	// Releases the buffers (handles go back to their pools only while the rasterizer exists).
	void ReleaseBuffers();
	bool ReadChunk( Q_ByteReader &in );
	void Free();

	// Faces without per-triangle values; nothing when the faces exist.
	void BuildFaces();
	// The box around every base, own-base and frame position; both corners 0 without positions.
	void GetBounds( Q_Vector &min, Q_Vector &max ) const;

	bool				   IsLoaded() const { return loaded; }
	uint32_t			   GetFlags() const { return flags; }
	bool				   IsSkinned() const { return ( flags & MESH_FLAG_SKINNED ) != 0; }
	uint32_t			   GetAnimationCount() const { return static_cast<uint32_t>( animations.size() ); }
	uint32_t			   GetTriangleCount() const { return triangleCount; }
	int32_t				   GetVertexCount() const { return vertexCount; }
	uint32_t			   GetTextureSetCount() const { return textureSetCount; }
	uint32_t			   GetTextureSetDimension( uint32_t i ) const { return i < MESH_MAX_TEXTURE_SETS ? dimensions[i] : 0; }
	const Q_String		  &GetName() const { return name; }
	const Q_MeshComponent &GetComponent( uint32_t c ) const { return components[c]; }
	const Q_MeshAnimation *GetAnimation( uint32_t k ) const { return k < animations.size() ? &animations[k] : nullptr; }
	const uint16_t		  *GetTriangles() const { return triangles.data(); }
	// The static buffer of component c; null when the component has none.
	HQVERTEXBUFFER		   GetStaticBuffer( uint32_t c ) const { return c < MESH_COMPONENT_COUNT ? staticBuffers[c] : nullptr; }
	HQINDEXBUFFER		   GetIndexBuffer() const { return indexBuffer; }
	// True when any vertex animation animates component c.
	bool				   AnyAnimationAnimates( uint32_t c ) const;
	const Q_MeshFace	  *GetFaces() const { return faces.empty() ? nullptr : faces.data(); }
	// Frame f's values of component c in animation k: the stored frame's when c is animated and f > 0,
	// else the animation's own base when it has one, else the mesh's unique values.
	const Q_MeshValues	  &GetFrameValues( uint32_t k, uint32_t c, uint32_t f ) const;

private:
	bool ReadValues( Q_ByteReader &in, uint32_t c, uint32_t count, Q_MeshValues &out ) const;
	bool ReadAnimation( Q_ByteReader &in, float v, const uint32_t meshCounts[], Q_MeshAnimation &a ) const;
	bool CheckIndices() const;
	void MakeFaces( const std::vector<int32_t> *values );

	bool						 loaded;
	uint32_t					 triangleCount;
	int32_t						 vertexCount;
	uint32_t					 flags;
	uint32_t					 textureSetCount;
	Q_String					 name;
	uint32_t					 dimensions[MESH_MAX_TEXTURE_SETS];
	Q_MeshComponent				 components[MESH_COMPONENT_COUNT];
	std::vector<uint16_t>		 triangles;
	std::vector<Q_MeshFace>		 faces;
	std::vector<Q_MeshAnimation> animations;
	HQVERTEXBUFFER				 staticBuffers[MESH_COMPONENT_COUNT];
	HQINDEXBUFFER				 indexBuffer;
};

#endif
