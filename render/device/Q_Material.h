#ifndef QZ_RENDER_DEVICE_Q_MATERIAL_H
#define QZ_RENDER_DEVICE_Q_MATERIAL_H

#include <cstdint>

#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Texture.h"

class Q_File;
class Q_String;

/*
===============================================================================

	Q_Material: how a surface is shaded by the fixed-function pipeline.

	The lighting material and its colour sources, a pixel-shader number, 16
	texture stages, 16 samplers with their textures and 8 texture-coordinate
	sets. Materials are read from "MATL" chunk files (versions 1, 2 and 3; any
	other version from 1.0 up is the default material), copied and compared
	field by field, and made current against a shadow of what the device holds,
	so only the values that differ are sent. Failing device calls are reported
	by code and the material goes on being applied.

	Texture handles are references of the texture pool: reading a file takes
	one reference per texture; Copy takes none.

===============================================================================
*/

struct Q_MaterialStage {
	uint32_t colorOp;
	uint32_t alphaOp;
	uint32_t colorArg1;
	uint32_t colorArg2;
	uint32_t colorArg0;
	uint32_t alphaArg1;
	uint32_t alphaArg2;
	uint32_t alphaArg0;
	uint32_t resultArg;
	uint32_t texCoordIndex;
	float	 luminanceScale;
	float	 luminanceOffset;
	float	 matrix00;
	float	 matrix01;
	float	 matrix10;
	float	 matrix11;
	uint32_t constant;
};

struct Q_MaterialSampler {
	HQTEXTURE texture;
	uint32_t  addressU;
	uint32_t  addressV;
	uint32_t  addressW;
	uint32_t  borderColor;
	uint32_t  magFilter;
	uint32_t  minFilter;
	uint32_t  mipFilter;
	float	  lodBias;
	uint32_t  maxMipLevel;
	uint32_t  maxAnisotropy;
	bool	  srgb;
	uint32_t  elementIndex;
	uint32_t  displacementOffset;
};

struct Q_MaterialTexCoord {
	uint32_t wrap;
	uint32_t generation;
	uint32_t transformFlags;
	float	 panU;
	float	 panV;
};

const uint32_t Q_MATERIAL_STAGES = 16;
const uint32_t Q_MATERIAL_SAMPLERS = 16;
const uint32_t Q_MATERIAL_TEXCOORDS = 8;

class Q_Material {
public:
	Q_Material();
	~Q_Material();
	Q_Material( const Q_Material & ) = delete;
	Q_Material &operator=( const Q_Material & ) = delete;

	// A "MATL" chunk at the file's position; false for a bad header, a version below 1.0 or a short record.
	bool ReadFromFile( Q_File &file );
	// The archive's file of that name when an archive is given, else (or when that fails) the disk's.
	bool LoadFromFile( const Q_String &name, Q_ArchiveHandle archive );
	bool LoadFromArchive( uint32_t index, Q_ArchiveHandle archive );

	void SetDefaults();
	// Every field, texture handles included, without touching reference counts.
	void Copy( const Q_Material &other );
	bool IsEqual( const Q_Material &other ) const;

	void SetTexture( uint32_t sampler, HQTEXTURE texture );
	void SetColorOperation( uint32_t stage, uint32_t op );
	// The colour-only operations 18 to 23 are ignored.
	void SetAlphaOperation( uint32_t stage, uint32_t op );
	void SetColorArgument1( uint32_t stage, uint32_t arg );
	void SetColorArgument2( uint32_t stage, uint32_t arg );
	void SetColorArgument0( uint32_t stage, uint32_t arg );
	void SetAlphaArgument1( uint32_t stage, uint32_t arg );
	void SetAlphaArgument2( uint32_t stage, uint32_t arg );
	void SetAlphaArgument0( uint32_t stage, uint32_t arg );
	void SetResultArgument( uint32_t stage, uint32_t arg );
	void SetTexCoordIndex( uint32_t stage, uint32_t index );
	// Each clamped to -8 .. 7.99.
	void SetBumpEnvMat00( uint32_t stage, float value );
	void SetBumpEnvMat01( uint32_t stage, float value );
	void SetBumpEnvMat10( uint32_t stage, float value );
	void SetBumpEnvMat11( uint32_t stage, float value );
	void SetAddressU( uint32_t sampler, uint32_t mode );
	void SetAddressV( uint32_t sampler, uint32_t mode );
	void SetAddressW( uint32_t sampler, uint32_t mode );
	void SetFilters( uint32_t sampler, uint32_t mag, uint32_t min, uint32_t mip );
	void SetWrap( uint32_t set, uint32_t flags );
	void SetTexCoordGeneration( uint32_t set, uint32_t flags );
	void SetTextureTransformFlags( uint32_t set, uint32_t flags );
	// Also sets the set's transform flags: 2 when u or v is not 0, else 0.
	void SetTexturePan( uint32_t set, float u, float v );
	void GetTexturePan( uint32_t set, float &u, float &v ) const;
	void SetDiffuseSource( uint32_t source ) { diffuseSource = source; }
	void SetSpecularSource( uint32_t source ) { specularSource = source; }
	void SetAmbientSource( uint32_t source ) { ambientSource = source; }
	void SetEmissiveSource( uint32_t source ) { emissiveSource = source; }
	void SetPixelShader( uint32_t number ) { pixelShader = number; }

	void SetSingleTexture( HQTEXTURE texture );
	void SetTwoTextures( HQTEXTURE texture0, HQTEXTURE texture1 );
	void SetDefaultMaterial();

	void SetAsCurrentMaterial() const;
	void SetAsCurrentMaterialTextureOnly( uint32_t stage ) const;

	// The shadow of the device state becomes unknown, so the next material sends everything.
	static void		ResetDeviceState();
	// Clears the handle from the shadow and unbinds its device stages.
	static void		UnbindTexture( HQTEXTURE handle );
	// Frees the shadow (the material pool's Kill); the next use starts unknown again.
	static void		FreeDeviceState();
	// The pixel-shader number last made current (shaders are not built yet: only the number is kept).
	static uint32_t GetCurrentPixelShader();

	gfx::D3DCOLORVALUE diffuse;
	gfx::D3DCOLORVALUE ambient;
	gfx::D3DCOLORVALUE specular;
	gfx::D3DCOLORVALUE emissive;
	float			   power;
	uint32_t		   diffuseSource;
	uint32_t		   specularSource;
	uint32_t		   ambientSource;
	uint32_t		   emissiveSource;
	uint32_t		   pixelShader;
	Q_MaterialStage	   stages[Q_MATERIAL_STAGES];
	Q_MaterialSampler  samplers[Q_MATERIAL_SAMPLERS];
	Q_MaterialTexCoord texCoords[Q_MATERIAL_TEXCOORDS];

private:
	bool ReadVersion1( const uint8_t *record, bool version2 );
	bool ReadVersion3( const uint8_t *record );
};

/*
===============================================================================

	Q_MaterialManager: the material pool, and the shared materials of the
	materials archive counted by reference through their table.

===============================================================================
*/

struct Q_SharedMaterial {
	int32_t	   archiveIndex = -1; // -1 when not from the table
	Q_Material material;
};

typedef Q_PoolNode<Q_Material>		 *HQMATERIAL;
typedef Q_PoolNode<Q_SharedMaterial> *HQSHAREDMATERIAL;

class Q_MaterialManager {
public:
	static void Init( uint32_t materials, uint32_t sharedMaterials );
	static void Kill();

	// The default material (SetDefaultMaterial) from the pool; null when none is free.
	static HQMATERIAL  CreateMaterial();
	static HQMATERIAL  CloneSharedMaterial( HQSHAREDMATERIAL shared );
	static void		   DestroyMaterial( HQMATERIAL handle );
	static Q_Material *GetMaterial( HQMATERIAL handle );

	static HQSHAREDMATERIAL	 GetSharedMaterial( uint32_t index );
	static HQSHAREDMATERIAL	 LoadSharedMaterial( const Q_String &fileName );
	static void				 ReleaseSharedMaterial( HQSHAREDMATERIAL handle );
	static Q_SharedMaterial *GetSharedMaterialRecord( HQSHAREDMATERIAL handle );
	static void				 InitSharedTable( uint32_t count, Q_ArchiveHandle archive );
	static void				 FreeSharedTable();
	static uint32_t			 GetSharedReferenceCount( uint32_t index );
	static uint32_t			 GetUsedCount();
	static uint32_t			 GetSharedUsedCount();
};

#endif
