#ifndef RENDER_CLOTH_Q_CLOTH_H
#define RENDER_CLOTH_Q_CLOTH_H

#include <cstdint>
#include <vector>

#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "effects/engine/Q_UVAnimator.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_VertexBuffer.h"
#include "render/device/Q_VertexFormat.h"

class Q_ByteReader;
class Q_Matrix;
class Q_RenderBatch;
class Q_RigidBodyShape;

/*
===============================================================================

	Q_Cloth

	One piece of simulated cloth: a rectangular grid of particles joined by
	springs, a few of them pinned, drawn two-sided as triangle strips. The
	node array is row-major (row x columns + column); vertex indexes are
	column-major (column x rows + row); vertex N + k is the back of vertex k.

	The cloth file (versions 100 to 102) is outside input: the grid must be
	at least 2 x 2, hold rows x columns nodes (at most 32768, so that both
	sides fit 16-bit indices), its vertex indexes must be each of 0 to N - 1
	once and every link, spring end and pin must name a node. Anything else
	refuses the file and the cloth is cleared.

	Presentation only: nothing simulated reads a cloth.

===============================================================================
*/

#pragma pack( push, 1 )
struct Q_ClothSettings {
	uint8_t	 selfCollision;
	uint8_t	 collide;
	uint8_t	 globalWind;
	uint8_t	 ownWind;
	uint8_t	 unused0[12];
	float	 wind[4];
	uint8_t	 unused1[32];
	float	 gravity[4];
	float	 linearDrag;
	uint8_t	 aerodynamicDrag;
	uint8_t	 unused2[3];
	float	 aerodynamicCoefficient;
	float	 selfCollisionRadius;
	uint16_t columns;
	uint16_t rows;
	uint16_t longestStep; // ms; 0 means the default 100
	uint8_t	 unused3[2];
	uint8_t	 unused4[8];

	void Reset();
};
#pragma pack( pop )
static_assert( sizeof( Q_ClothSettings ) == 112, "the cloth settings are stored as 112 bytes" );

struct Q_ClothParticle {
	Q_Vector position;
	Q_Vector velocity;
	Q_Vector force;
	float	 mass = 0.0f;
};

struct Q_ClothNode {
	Q_ClothParticle *particle = nullptr;
	uint16_t		 vertexIndex = 0;
	Q_Vector		 normal;
	uint8_t			 simulated = 0;
	Q_Color			 color;
	Q_ClothNode		*left = nullptr;
	Q_ClothNode		*right = nullptr;
	Q_ClothNode		*up = nullptr;
	Q_ClothNode		*down = nullptr;
};

struct Q_ClothSpring {
	int32_t		 level = 0;
	Q_ClothNode *a = nullptr;
	Q_ClothNode *b = nullptr;
	float		 restLength = 0.0f;
	float		 stiffness = 0.0f;
	float		 damping = 0.0f;
	uint8_t		 enabled = 0;
};

struct Q_ClothPin {
	uint32_t node; // row-major
	uint32_t second;
};

struct Q_Cloth {
	static constexpr uint32_t STAGES = 8;
	static constexpr uint32_t NONE = 0xFFFFFFFFu;
	static constexpr uint32_t MAX_PARTICLES = 32768;

	Q_Cloth();
	~Q_Cloth();
	Q_Cloth( const Q_Cloth & ) = delete;
	Q_Cloth &operator=( const Q_Cloth & ) = delete;

	bool LoadFromFile( const Q_String &path, Q_ArchiveHandle materials, const Q_VertexFormat &format );
	bool LoadFromArchiveEntry( uint32_t entry, Q_ArchiveHandle cloths, Q_ArchiveHandle materials, const Q_VertexFormat &format );
	// The file's parts from a reader; false refuses the file (the caller clears the cloth).
	bool Read( Q_ByteReader &in );
	void FinishLoad();
	void Clear();
	void ResetSettings() { settings.Reset(); }

	void SetUVAnimation( int32_t index, uint32_t stage );
	void ApplyMaterial( bool takeColors );
	void SetOpacity( float value );
	void AddCollider( Q_RigidBodyShape *body );
	void SetColliders( Q_RigidBodyShape *const *bodies, uint32_t count );

	// Steps of at most the longest step (with substeps) until elapsed is used up; the count of steps in which
	// a force had to be clamped.
	uint16_t Simulate( bool substeps, uint32_t elapsed );
	// The step length of an elapsed time.
	uint32_t StepLength( bool substeps, uint32_t elapsed ) const;
	void	 ComputeForces();
	void	 ApplyExternalForces( const Q_Vector &wind );
	void	 ApplySpringForces( int32_t level );
	// True when it ran (the normals left no common half-space).
	bool	 ApplySelfCollision();
	// False when a force component had to be clamped.
	bool	 Integrate( uint32_t step, float k );
	void	 UpdateBounds();
	void	 UpdateNormals();

	// Drawing.
	void	 CreateBuffers();
	void	 ReleaseBuffers();
	void	 FillVertices();
	void	 FillIndices();
	void	 FillTextureCoordinates();
	void	 FillStageCoordinates( uint32_t stage, float startU, float startV, float endU, float endV );
	void	 UpdateMaterialColors();
	void	 Draw( Q_RenderBatch &batch );
	// The strip index count of the grid.
	uint32_t GridIndexCount() const;
	// The 16-bit indices the fill writes (count from GridIndexCount).
	void	 BuildIndices( uint16_t *out ) const;

	uint32_t		 GetParticleCount() const { return loaded ? particleCount : 0; }
	Q_ClothParticle *GetParticles() { return particles.data(); }
	Q_ClothNode		*GetNodes() { return nodes.data(); }
	Q_Material		*GetMaterial() const;

	// streams
	HQVERTEXBUFFER	texCoordStreams[STAGES];
	HQVERTEXBUFFER	colorStreams[2];
	HQVERTEXBUFFER	normalStream;
	HQVERTEXBUFFER	positionStream;
	HQINDEXBUFFER	indexBuffer;
	Q_ArchiveHandle materialsArchive;
	uint32_t		indexCount;
	uint32_t		vertexCount;
	uint32_t		primitiveCount;
	uint8_t			rebuildIndices;

	std::vector<Q_ClothSpring>		springs;
	uint32_t						springCount;
	std::vector<Q_ClothNode>		nodes;
	std::vector<Q_ClothParticle>	particles;
	uint32_t						particleCount;
	uint32_t						serial;
	float							fade;
	Q_VertexFormat					format;
	float							scale;
	std::vector<Q_ClothPin>			pins;
	std::vector<Q_RigidBodyShape *> colliders;
	Q_ClothSettings					settings;

	Q_ColorFloat  colors[4]; // diffuse, ambient, specular, emissive
	Q_Color		  tint;
	float		  power;
	Q_Color		  modifiers[4];
	Q_Color		  keyColor; // the fifth colour animation keys blend
	float		  secondFactor;
	uint8_t		  loaded;
	uint32_t	  clock;
	Q_OrientedBox box;
	uint8_t		  colorsChanged;

	int32_t		  uvIndex[STAGES];
	HQUVANIMATION uvHandles[STAGES];
	Q_UVAnimator  animators[STAGES];
	uint32_t	  stagesInUse;
	uint32_t	  animatedStages; // stages whose coordinates follow an animation
	uint32_t	  filledClock;	  // the clock the coordinates were filled at
	int32_t		  materialEntry;
	HQMATERIAL	  material;

private:
	bool	 ReadHeader( Q_ByteReader &in );
	bool	 ReadNodes( Q_ByteReader &in, bool linked, std::vector<uint16_t> &links );
	bool	 ReadSprings( Q_ByteReader &in, bool columnMajor );
	bool	 ReadSettingsAndPins( Q_ByteReader &in, bool columnMajor );
	bool	 ReadMaterialPart( Q_ByteReader &in, int32_t version );
	bool	 Link( const std::vector<uint16_t> &links, bool rowMajorVertexIndexes );
	uint32_t ColumnMajorToNode( uint32_t i ) const;
	void	 ReleaseAnimations();

	std::vector<uint32_t> springEnds; // node indexes of the springs' ends as read, until they are linked
};

#endif
