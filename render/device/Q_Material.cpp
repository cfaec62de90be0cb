/*
 * Holds a complete fixed-function material (colours, texture stages, samplers, coordinate sets),
 * loads it from versioned records and sends it to the Direct3D 9 device. Loading and the setters
 * change only the object; nothing reaches the device until SetAsCurrentMaterial. That method
 * compares most states with a shared shadow of what was last sent and passes on the differences.
 * The shadow is made on first use and must be told when it no longer matches the device:
 * ResetDeviceState marks it unknown, and UnbindTexture removes a texture handle from it.
 */
#include "render/device/Q_Material.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "render/device/Q_RasterizerLocal.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_ShaderManager.h"
#include "render/device/Q_TextureManager.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace gfx;

namespace {

// Sizes in bytes. Version 2 is 96 larger than version 1: four colours grow from 4 to 16 bytes
// (48), and each of four stages gains three 4-byte mip fields (48).
const uint32_t RECORD_V1 = 516;
const uint32_t RECORD_V2 = 612;
const uint32_t RECORD_V3 = 2360;
// Marks a shadow field whose device value is not known; a real setting differs from it, so the
// next comparison sends the state.
const uint32_t UNKNOWN = 0xFFFFFFFFu;

// The shadow's "unknown" texture: no handle of the pool has this address.
HQTEXTURE UnknownTexture() {
	return reinterpret_cast<HQTEXTURE>( ~(uintptr_t)0 );
}

// The last values sent to the device, held as a material so that each field compares directly with
// its counterpart.
struct DeviceShadow {
	Q_Material state;
	uint32_t   pixelShader = 0;
};

DeviceShadow *s_shadow = nullptr;

Q_Material &Shadow() {
	if ( s_shadow == nullptr ) {
		s_shadow = new DeviceShadow;
		// A new Q_Material holds defaults, which the device need not have. Without this step
		// default values would look already sent and be skipped. The pointer is set first, so
		// ResetDeviceState does not allocate again.
		Q_Material::ResetDeviceState();
	}
	return s_shadow->state;
}

// Limits bump matrix entries to -8 .. 7.99, so 9 becomes 7.99. NaN fails both comparisons and
// passes through unchanged.
float ClampBump( float v ) {
	return v < -8.0f ? -8.0f : v > 7.99f ? 7.99f :
										   v;
}

// A stored float count rounded in the current rounding mode; out-of-range and NaN values give 1.
uint32_t RoundAnisotropy( float f ) {
	// The test is written negated so that NaN, which fails every comparison, also takes this
	// branch. The upper bound is 2 to the 32nd, which keeps the conversion below within range. In
	// the default rounding mode ties go to even: 2.5 gives 2 and 3.5 gives 4.
	if ( !( f >= 0.0f && f < 4294967296.0f ) ) {
		return 1;
	}
	return (uint32_t)(int64_t)std::nearbyint( f );
}

float ByteChannel( uint8_t b ) {
	return (float)b / 255.0f;
}

// Reads the four bytes in memory order blue, green, red, alpha, as a little-endian D3DCOLOR is
// stored. Bytes 00 80 FF FF give red 1, green 128 / 255 = 0.502, blue 0, alpha 1.
void PackedColor( Q_ByteReader &r, D3DCOLORVALUE &c ) {
	uint8_t bgra[4] = {};
	r.ReadBytes( bgra, 4 );
	c.b = ByteChannel( bgra[0] );
	c.g = ByteChannel( bgra[1] );
	c.r = ByteChannel( bgra[2] );
	c.a = ByteChannel( bgra[3] );
}

void FloatColor( Q_ByteReader &r, D3DCOLORVALUE &c ) {
	r.ReadFloat( c.r );
	r.ReadFloat( c.g );
	r.ReadFloat( c.b );
	r.ReadFloat( c.a );
}

// Records name a texture by index, while a material holds the handle.
HQTEXTURE ResolveTexture( uint32_t index ) {
	return Q_TextureManager::GetTexture( index );
}

// Sends a stage state where it differs from the shadow; the shadow takes it either way.
void StageState( uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value, uint32_t &shadow, uint32_t code ) {
	if ( value == shadow ) {
		return;
	}
	// Stored before the call, so a state the device rejects is reported once and not sent again on
	// each later activation.
	shadow = value;
	const HRESULT hr = g_Rasterizer->device->SetTextureStageState( stage, type, value );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
	}
}

// Direct3D takes float states as a 32-bit integer with the same bits, not as a converted number:
// 1.0 goes out as 0x3F800000. The memcpy avoids an aliasing violation.
uint32_t StateBits( float f ) {
	uint32_t u;
	std::memcpy( &u, &f, 4 );
	return u;
}

void StageFloat( uint32_t stage, D3DTEXTURESTAGESTATETYPE type, float value, float &shadow, uint32_t code ) {
	// Compared as floats, so 0 and -0 count as the same and are not resent, while NaN never
	// matches and is sent each time.
	if ( value == shadow ) {
		return;
	}
	shadow = value;
	const HRESULT hr = g_Rasterizer->device->SetTextureStageState( stage, type, StateBits( value ) );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
	}
}

void SamplerState( uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value, uint32_t &shadow, uint32_t code ) {
	if ( value == shadow ) {
		return;
	}
	shadow = value;
	const HRESULT hr = g_Rasterizer->device->SetSamplerState( sampler, type, value );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
	}
}

// The device's texture-coordinate index of a stage, compared with the rasterizer's cache first.
void SendTexCoordIndex( uint32_t stage, uint32_t value ) {
	// This cache lives in the rasterizer and not in the shadow, so ResetDeviceState does not clear
	// it. The reference lets the assignment below update it in place.
	uint32_t &cached = g_Rasterizer->stageTexCoordIndex[stage];
	if ( cached == value ) {
		return;
	}
	cached = value;
	const HRESULT hr = g_Rasterizer->device->SetTextureStageState( stage, D3DTSS_TEXCOORDINDEX, value );
	if ( FAILED( hr ) ) {
		RasterizerError( 99, hr );
	}
}

bool IsDeviceReady() {
	return g_Rasterizer->device != nullptr;
}

} // namespace

/*
================
Q_Material::Q_Material
================
*/
Q_Material::Q_Material() {
	SetDefaults();
}

Q_Material::~Q_Material() {
	// The material does not own its textures; clearing the handles releases nothing.
	SetDefaults();
}

void Q_Material::SetDefaults() {
	diffuse = { 1.0f, 1.0f, 1.0f, 1.0f };
	ambient = { 0.0f, 0.0f, 0.0f, 0.0f };
	specular = { 1.0f, 1.0f, 1.0f, 1.0f };
	emissive = { 0.0f, 0.0f, 0.0f, 0.0f };
	power = 0.0f;
	diffuseSource = D3DMCS_COLOR1;
	specularSource = D3DMCS_COLOR2;
	ambientSource = D3DMCS_MATERIAL;
	emissiveSource = D3DMCS_MATERIAL;
	pixelShader = 0;
	// Each stage starts disabled, with its own number as coordinate index and an identity bump
	// matrix, so a stage that is enabled later uses the set of the same number.
	for ( uint32_t s = 0; s < Q_MATERIAL_STAGES; s++ ) {
		// stages 8 to 15 have no device stage: their index s is never sent
		stages[s] = { D3DTOP_DISABLE, D3DTOP_SELECTARG1, 0, 0, 0, 0, 0, 0, D3DTA_CURRENT, s,
					  0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0 };
	}
	for ( Q_MaterialSampler &m : samplers ) {
		m = { nullptr, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0xFF000000u, D3DTEXF_LINEAR,
			  D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0.0f, 0, 1, false, 0, 0 };
	}
	for ( Q_MaterialTexCoord &t : texCoords ) {
		t = { 0, 0, 0, 0.0f, 0.0f };
	}
}

void Q_Material::Copy( const Q_Material &o ) {
	diffuse = o.diffuse;
	ambient = o.ambient;
	specular = o.specular;
	emissive = o.emissive;
	power = o.power;
	diffuseSource = o.diffuseSource;
	specularSource = o.specularSource;
	ambientSource = o.ambientSource;
	emissiveSource = o.emissiveSource;
	pixelShader = o.pixelShader;
	// Stages and coordinate sets are copied as raw bytes, which requires their structs to stay
	// trivially copyable. Samplers are assigned one by one, and the copied texture handles refer
	// to the same textures.
	std::memcpy( stages, o.stages, sizeof( stages ) );
	for ( uint32_t i = 0; i < Q_MATERIAL_SAMPLERS; i++ ) {
		samplers[i] = o.samplers[i];
	}
	std::memcpy( texCoords, o.texCoords, sizeof( texCoords ) );
}

/*
================
Q_Material::IsEqual

Field by field, floats compared as floats.
================
*/
bool Q_Material::IsEqual( const Q_Material &o ) const {
	// Comparing by value rather than by bytes makes 0 equal to -0, and a material holding NaN
	// unequal even to itself.
	auto sameColor = []( const D3DCOLORVALUE &a, const D3DCOLORVALUE &b ) {
		return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
	};
	if ( !sameColor( diffuse, o.diffuse ) || !sameColor( ambient, o.ambient ) || !sameColor( specular, o.specular ) ||
		 !sameColor( emissive, o.emissive ) || power != o.power || diffuseSource != o.diffuseSource ||
		 specularSource != o.specularSource || ambientSource != o.ambientSource ||
		 emissiveSource != o.emissiveSource || pixelShader != o.pixelShader ) {
		return false;
	}
	// Disabled stages count too, so two materials that draw alike can still be unequal.
	for ( uint32_t s = 0; s < Q_MATERIAL_STAGES; s++ ) {
		const Q_MaterialStage &a = stages[s];
		const Q_MaterialStage &b = o.stages[s];
		if ( a.colorOp != b.colorOp || a.alphaOp != b.alphaOp || a.colorArg1 != b.colorArg1 ||
			 a.colorArg2 != b.colorArg2 || a.colorArg0 != b.colorArg0 || a.alphaArg1 != b.alphaArg1 ||
			 a.alphaArg2 != b.alphaArg2 || a.alphaArg0 != b.alphaArg0 || a.resultArg != b.resultArg ||
			 a.texCoordIndex != b.texCoordIndex || a.luminanceScale != b.luminanceScale ||
			 a.luminanceOffset != b.luminanceOffset || a.matrix00 != b.matrix00 || a.matrix01 != b.matrix01 ||
			 a.matrix10 != b.matrix10 || a.matrix11 != b.matrix11 || a.constant != b.constant ) {
			return false;
		}
	}
	for ( uint32_t s = 0; s < Q_MATERIAL_SAMPLERS; s++ ) {
		const Q_MaterialSampler &a = samplers[s];
		const Q_MaterialSampler &b = o.samplers[s];
		// Textures match by handle, not by content: the same picture loaded twice gives different
		// materials.
		if ( a.texture != b.texture || a.addressU != b.addressU || a.addressV != b.addressV ||
			 a.addressW != b.addressW || a.borderColor != b.borderColor || a.magFilter != b.magFilter ||
			 a.minFilter != b.minFilter || a.mipFilter != b.mipFilter || a.lodBias != b.lodBias ||
			 a.maxMipLevel != b.maxMipLevel || a.maxAnisotropy != b.maxAnisotropy || a.srgb != b.srgb ||
			 a.elementIndex != b.elementIndex || a.displacementOffset != b.displacementOffset ) {
			return false;
		}
	}
	for ( uint32_t i = 0; i < Q_MATERIAL_TEXCOORDS; i++ ) {
		const Q_MaterialTexCoord &a = texCoords[i];
		const Q_MaterialTexCoord &b = o.texCoords[i];
		if ( a.wrap != b.wrap || a.generation != b.generation || a.transformFlags != b.transformFlags ||
			 a.panU != b.panU || a.panV != b.panV ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_Material::ReadFromFile
================
*/
bool Q_Material::ReadFromFile( Q_File &file ) {
	// Run first so that a rejected file leaves defaults, and fields an older record does not carry
	// keep theirs.
	SetDefaults();
	Q_ChunkHeader header;
	// The version test is negated so that a NaN version is refused along with those below 1.
	if ( !header.Read( file ) || !header.IsValid( Q_TAG_MATERIAL ) || !( header.GetVersion() >= 1.0f ) ) {
		return false;
	}
	const float	   version = header.GetVersion();
	const uint32_t size = version == 1.0f ? RECORD_V1 : version == 2.0f ? RECORD_V2 :
													version == 3.0f		? RECORD_V3 :
																		  0;
	// A version of at least 1 with no known layout, such as 1.5 or 4, succeeds with the defaults
	// in place and its record unread.
	if ( size == 0 ) {
		return true;
	}
	// One buffer per thread, large enough for the biggest record, keeps 2360 bytes off the stack.
	// A shorter record fills only its front, so each reader is given its own record size and
	// cannot run into bytes of an earlier load.
	static thread_local uint8_t record[RECORD_V3];
	if ( !file.Read( record, 1, size ) ) {
		return false;
	}
	return version == 3.0f ? ReadVersion3( record ) : ReadVersion1( record, version == 2.0f );
}

// Versions 1 and 2 share this layout and describe four stages; the remaining stages and samplers
// keep their defaults. Version 1 adds up as 16 bytes of colours, 24 of power, sources and shader,
// 4 x 112 for the stages and 28 of wrap flags, 516 in all.
bool Q_Material::ReadVersion1( const uint8_t *record, bool version2 ) {
	Q_ByteReader r( record, version2 ? RECORD_V2 : RECORD_V1 );
	if ( version2 ) {
		FloatColor( r, diffuse );
		FloatColor( r, ambient );
		FloatColor( r, specular );
		FloatColor( r, emissive );
	} else {
		PackedColor( r, diffuse );
		PackedColor( r, ambient );
		PackedColor( r, specular );
		PackedColor( r, emissive );
	}
	r.ReadFloat( power );
	r.ReadU32( diffuseSource );
	r.ReadU32( specularSource );
	r.ReadU32( ambientSource );
	r.ReadU32( emissiveSource );
	r.ReadU32( pixelShader );
	// One stored entry mixes stage, sampler and coordinate-set fields, so each pass fills element
	// k of three arrays. The reads must follow the stored order exactly.
	for ( uint32_t k = 0; k < 4; k++ ) {
		Q_MaterialStage	   &st = stages[k];
		Q_MaterialSampler  &sm = samplers[k];
		Q_MaterialTexCoord &tc = texCoords[k];
		uint32_t			textureIndex = 0;
		float				anisotropy = 1.0f;
		r.ReadU32( textureIndex );
		r.ReadU32( st.colorOp );
		r.ReadU32( st.alphaOp );
		r.ReadU32( st.colorArg1 );
		r.ReadU32( st.colorArg2 );
		r.ReadU32( st.colorArg0 );
		r.ReadU32( st.alphaArg1 );
		r.ReadU32( st.alphaArg2 );
		r.ReadU32( st.alphaArg0 );
		r.ReadU32( st.resultArg );
		r.ReadU32( sm.addressU );
		r.ReadU32( sm.addressV );
		r.ReadU32( sm.addressW );
		r.ReadU32( tc.transformFlags );
		r.ReadU32( st.texCoordIndex );
		r.ReadU32( sm.borderColor );
		r.ReadU32( sm.magFilter );
		r.ReadU32( sm.minFilter );
		// Version 1 has no mip fields, so its samplers keep the default linear mip filter, zero
		// bias and level 0.
		if ( version2 ) {
			r.ReadU32( sm.mipFilter );
			r.ReadFloat( sm.lodBias );
			r.ReadU32( sm.maxMipLevel );
		}
		r.ReadFloat( anisotropy );
		r.ReadFloat( st.luminanceScale );
		r.ReadFloat( st.luminanceOffset );
		r.ReadFloat( st.matrix00 );
		r.ReadFloat( st.matrix01 );
		r.ReadFloat( st.matrix10 );
		r.ReadFloat( st.matrix11 );
		r.ReadU32( tc.generation );
		r.ReadFloat( tc.panU );
		r.ReadFloat( tc.panV );
		// Anisotropy is a float in these two versions and an integer in version 3, hence the
		// rounding.
		sm.maxAnisotropy = RoundAnisotropy( anisotropy );
		// After a failed read the index may still be its initial 0, which would look up an
		// unrelated texture.
		if ( r.IsOk() ) {
			sm.texture = ResolveTexture( textureIndex );
		}
	}
	// The record holds seven wrap values; later sets keep the default 0.
	for ( uint32_t i = 0; i < 7; i++ ) {
		r.ReadU32( texCoords[i].wrap );
	}
	return r.IsOk();
}

// Unlike the older layouts, this one stores stages, samplers and coordinate sets as three separate
// runs of 76, 56 and 20 bytes per element. Only the field order here ties the values to their
// members, so each skip must stay where it is.
bool Q_Material::ReadVersion3( const uint8_t *record ) {
	Q_ByteReader r( record, RECORD_V3 );
	FloatColor( r, diffuse );
	FloatColor( r, ambient );
	FloatColor( r, specular );
	FloatColor( r, emissive );
	r.ReadFloat( power );
	r.ReadU32( diffuseSource );
	r.ReadU32( specularSource );
	r.ReadU32( ambientSource );
	r.ReadU32( emissiveSource );
	r.ReadU32( pixelShader );
	for ( Q_MaterialStage &st : stages ) {
		r.ReadU32( st.colorOp );
		r.ReadU32( st.alphaOp );
		r.ReadU32( st.colorArg1 );
		r.ReadU32( st.colorArg2 );
		r.ReadU32( st.colorArg0 );
		r.ReadU32( st.alphaArg1 );
		r.ReadU32( st.alphaArg2 );
		r.ReadU32( st.alphaArg0 );
		r.ReadU32( st.resultArg );
		// These four bytes have no member to go to, but must be passed over so that the coordinate
		// index is read from its own place.
		r.Skip( 4 );
		r.ReadU32( st.texCoordIndex );
		r.ReadFloat( st.luminanceScale );
		r.ReadFloat( st.luminanceOffset );
		r.ReadFloat( st.matrix00 );
		r.ReadFloat( st.matrix01 );
		r.ReadFloat( st.matrix10 );
		r.ReadFloat( st.matrix11 );
		r.Skip( 4 );
		r.ReadU32( st.constant );
	}
	for ( uint32_t k = 0; k < Q_MATERIAL_SAMPLERS; k++ ) {
		// Samplers from 8 up occupy space in the record but are not loaded. The 56 skipped bytes
		// match one entry: eleven 4-byte values, the flag with its padding (4), and two more
		// values (8).
		if ( k >= 8 ) {
			r.Skip( 56 );
			continue;
		}
		Q_MaterialSampler &sm = samplers[k];
		uint32_t		   textureIndex = 0;
		uint8_t			   srgb = 0;
		r.ReadU32( textureIndex );
		r.ReadU32( sm.addressU );
		r.ReadU32( sm.addressV );
		r.ReadU32( sm.addressW );
		r.ReadU32( sm.borderColor );
		r.ReadU32( sm.magFilter );
		r.ReadU32( sm.minFilter );
		r.ReadU32( sm.mipFilter );
		r.ReadFloat( sm.lodBias );
		r.ReadU32( sm.maxMipLevel );
		r.ReadU32( sm.maxAnisotropy );
		// Stored as one byte and padded to four; any nonzero value means true.
		r.ReadU8( srgb );
		r.Skip( 3 );
		r.ReadU32( sm.elementIndex );
		r.ReadU32( sm.displacementOffset );
		sm.srgb = srgb != 0;
		if ( r.IsOk() ) {
			sm.texture = ResolveTexture( textureIndex );
		}
	}
	for ( Q_MaterialTexCoord &tc : texCoords ) {
		r.ReadU32( tc.wrap );
		r.ReadU32( tc.generation );
		r.ReadU32( tc.transformFlags );
		r.ReadFloat( tc.panU );
		r.ReadFloat( tc.panV );
	}
	return r.IsOk();
}

bool Q_Material::LoadFromFile( const Q_String &name, Q_ArchiveHandle archive ) {
	Q_File file;
	// The archive is tried first when one is given, then the name is opened without it. If both
	// fail, the material is reset to defaults.
	bool   open = archive != nullptr && file.OpenReadFrom( name, archive );
	if ( !open ) {
		open = file.OpenRead( name );
	}
	if ( !open ) {
		SetDefaults();
		return false;
	}
	const bool ok = ReadFromFile( file );
	file.Close();
	return ok;
}

bool Q_Material::LoadFromArchive( uint32_t index, Q_ArchiveHandle archive ) {
	Q_File file;
	// A failure here returns before ReadFromFile, so the material keeps its previous values,
	// unlike in LoadFromFile.
	if ( archive == nullptr || !file.OpenArchiveEntry( index, archive ) ) {
		return false;
	}
	const bool ok = ReadFromFile( file );
	file.Close();
	return ok;
}

/*
================
Setters
================
*/
void Q_Material::SetTexture( uint32_t sampler, HQTEXTURE texture ) {
	if ( sampler < Q_MATERIAL_SAMPLERS ) {
		samplers[sampler].texture = texture;
	}
}

// Generates setters that ignore a stage out of range and otherwise store the value unchecked.
#define QZ_STAGE_SETTER( name, field )                        \
	void Q_Material::name( uint32_t stage, uint32_t value ) { \
		if ( stage < Q_MATERIAL_STAGES ) {                    \
			stages[stage].field = value;                      \
		}                                                     \
	}
QZ_STAGE_SETTER( SetColorOperation, colorOp )
QZ_STAGE_SETTER( SetColorArgument1, colorArg1 )
QZ_STAGE_SETTER( SetColorArgument2, colorArg2 )
QZ_STAGE_SETTER( SetColorArgument0, colorArg0 )
QZ_STAGE_SETTER( SetAlphaArgument1, alphaArg1 )
QZ_STAGE_SETTER( SetAlphaArgument2, alphaArg2 )
QZ_STAGE_SETTER( SetAlphaArgument0, alphaArg0 )
QZ_STAGE_SETTER( SetResultArgument, resultArg )
QZ_STAGE_SETTER( SetTexCoordIndex, texCoordIndex )
#undef QZ_STAGE_SETTER

void Q_Material::SetAlphaOperation( uint32_t stage, uint32_t op ) {
	// The operations from MODULATEALPHA_ADDCOLOR through BUMPENVMAPLUMINANCE are defined for
	// colour only, so they are refused and the previous alpha operation stays. Values loaded from
	// a record do not pass through this test.
	if ( stage < Q_MATERIAL_STAGES && ( op < D3DTOP_MODULATEALPHA_ADDCOLOR || op > D3DTOP_BUMPENVMAPLUMINANCE ) ) {
		stages[stage].alphaOp = op;
	}
}

// Generates the bump matrix setters, which clamp on the way in; a loaded record stores its matrix
// values as they are.
#define QZ_BUMP_SETTER( name, field )                      \
	void Q_Material::name( uint32_t stage, float value ) { \
		if ( stage < Q_MATERIAL_STAGES ) {                 \
			stages[stage].field = ClampBump( value );      \
		}                                                  \
	}
QZ_BUMP_SETTER( SetBumpEnvMat00, matrix00 )
QZ_BUMP_SETTER( SetBumpEnvMat01, matrix01 )
QZ_BUMP_SETTER( SetBumpEnvMat10, matrix10 )
QZ_BUMP_SETTER( SetBumpEnvMat11, matrix11 )
#undef QZ_BUMP_SETTER

#define QZ_SAMPLER_SETTER( name, field )                        \
	void Q_Material::name( uint32_t sampler, uint32_t value ) { \
		if ( sampler < Q_MATERIAL_SAMPLERS ) {                  \
			samplers[sampler].field = value;                    \
		}                                                       \
	}
QZ_SAMPLER_SETTER( SetAddressU, addressU )
QZ_SAMPLER_SETTER( SetAddressV, addressV )
QZ_SAMPLER_SETTER( SetAddressW, addressW )
#undef QZ_SAMPLER_SETTER

void Q_Material::SetFilters( uint32_t sampler, uint32_t mag, uint32_t min, uint32_t mip ) {
	if ( sampler < Q_MATERIAL_SAMPLERS ) {
		samplers[sampler].magFilter = mag;
		samplers[sampler].minFilter = min;
		samplers[sampler].mipFilter = mip;
	}
}

void Q_Material::SetWrap( uint32_t set, uint32_t flags ) {
	if ( set < Q_MATERIAL_TEXCOORDS ) {
		texCoords[set].wrap = flags;
	}
}

void Q_Material::SetTexCoordGeneration( uint32_t set, uint32_t flags ) {
	if ( set < Q_MATERIAL_TEXCOORDS ) {
		texCoords[set].generation = flags;
	}
}

void Q_Material::SetTextureTransformFlags( uint32_t set, uint32_t flags ) {
	if ( set < Q_MATERIAL_TEXCOORDS ) {
		texCoords[set].transformFlags = flags;
	}
}

void Q_Material::SetTexturePan( uint32_t set, float u, float v ) {
	if ( set < Q_MATERIAL_TEXCOORDS ) {
		texCoords[set].panU = u;
		texCoords[set].panV = v;
		// The pan also decides the transform flags, replacing any set earlier by
		// SetTextureTransformFlags: a pan of (0.5, 0) selects two coordinates, (0, 0) turns the
		// transform off. Flags that must differ have to be set after the pan.
		texCoords[set].transformFlags = ( u != 0.0f || v != 0.0f ) ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE;
	}
}

void Q_Material::GetTexturePan( uint32_t set, float &u, float &v ) const {
	// For a set out of range both outputs are left untouched, so the caller should initialise
	// them.
	if ( set < Q_MATERIAL_TEXCOORDS ) {
		u = texCoords[set].panU;
		v = texCoords[set].panV;
	}
}

/*
================
Presets
================
*/
void Q_Material::SetSingleTexture( HQTEXTURE texture ) {
	// Stage 0 multiplies texture by vertex diffuse for both colour and alpha: texture 0.5 with
	// diffuse 0.5 gives 0.25. Disabling stage 1 ends the chain there.
	samplers[0].texture = texture;
	diffuseSource = D3DMCS_COLOR1;
	Q_MaterialStage &s0 = stages[0];
	s0.colorOp = s0.alphaOp = D3DTOP_MODULATE;
	s0.colorArg1 = s0.alphaArg1 = D3DTA_TEXTURE;
	s0.colorArg2 = s0.alphaArg2 = D3DTA_DIFFUSE;
	stages[1].colorOp = stages[1].alphaOp = D3DTOP_DISABLE;
}

void Q_Material::SetTwoTextures( HQTEXTURE texture0, HQTEXTURE texture1 ) {
	// Must come first, because it disables stage 1, which is set up again below.
	SetSingleTexture( texture0 );
	samplers[1].texture = texture1;
	Q_MaterialStage &s1 = stages[1];
	// Multiplies the second texture with the result of stage 0 and doubles it, so a texture value
	// of 0.5 leaves the colour unchanged.
	s1.colorOp = D3DTOP_MODULATE2X;
	s1.colorArg1 = D3DTA_TEXTURE;
	s1.colorArg2 = D3DTA_CURRENT;
	s1.alphaOp = D3DTOP_DISABLE;
	// Ends the chain after two textures, whatever stage 2 held before.
	stages[2].colorOp = stages[2].alphaOp = D3DTOP_DISABLE;
}

void Q_Material::SetDefaultMaterial() {
	SetDefaults();
	SetSingleTexture( nullptr );
	// The defaults leave these arguments at 0, which is D3DTA_DIFFUSE. With CURRENT, a stage
	// enabled later blends with the previous stage's result instead of the vertex colour.
	for ( uint32_t s = 1; s <= 3; s++ ) {
		stages[s].colorArg2 = D3DTA_CURRENT;
		stages[s].alphaArg2 = D3DTA_CURRENT;
	}
}

/*
================
Q_Material::ResetDeviceState
================
*/
void Q_Material::ResetDeviceState() {
	if ( s_shadow == nullptr ) {
		s_shadow = new DeviceShadow;
	}
	// Only the shadow changes here; no device call is made. Fields marked unknown are sent again
	// when a material next reaches them.
	Q_Material &m = s_shadow->state;
	const float unknown = FLT_MAX;
	for ( D3DCOLORVALUE *c : { &m.diffuse, &m.ambient, &m.specular, &m.emissive } ) {
		*c = { unknown, unknown, unknown, unknown };
	}
	m.power = unknown;
	m.diffuseSource = m.specularSource = m.ambientSource = m.emissiveSource = UNKNOWN;
	m.pixelShader = UNKNOWN;
	for ( Q_MaterialStage &s : m.stages ) {
		s = { UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN,
			  unknown, unknown, unknown, unknown, unknown, unknown, 0 };
	}
	for ( Q_MaterialSampler &s : m.samplers ) {
		s = { UnknownTexture(), UNKNOWN, UNKNOWN, UNKNOWN, 0, UNKNOWN, UNKNOWN, UNKNOWN, unknown, UNKNOWN, UNKNOWN,
			  true, UNKNOWN, UNKNOWN };
	}
	for ( Q_MaterialTexCoord &t : m.texCoords ) {
		t = { UNKNOWN, UNKNOWN, UNKNOWN, unknown, unknown };
	}
}

void Q_Material::UnbindTexture( HQTEXTURE handle ) {
	// A null handle is refused because it would match every sampler that is already empty.
	if ( s_shadow == nullptr || handle == nullptr ) {
		return;
	}
	Q_Material &m = s_shadow->state;
	// Searches every sampler, since one texture may be bound to several. The shadow is cleared
	// even without a device: if the handle were later used for another texture, the old entry
	// would compare equal and the new texture would not be bound.
	for ( uint32_t s = 0; s < Q_MATERIAL_SAMPLERS; s++ ) {
		if ( m.samplers[s].texture == handle ) {
			m.samplers[s].texture = nullptr;
			if ( IsDeviceReady() ) {
				const HRESULT hr = g_Rasterizer->device->SetTexture( s, nullptr );
				if ( FAILED( hr ) ) {
					RasterizerError( 101, hr );
				}
			}
		}
	}
}

void Q_Material::FreeDeviceState() {
	delete s_shadow;
	// Nulled so that the next use builds a new shadow, starting from unknown values.
	s_shadow = nullptr;
}

uint32_t Q_Material::GetCurrentPixelShader() {
	return Q_PixelShaderManager::GetCurrentSlot();
}

/*
================
Q_Material::SetAsCurrentMaterial
================
*/
void Q_Material::SetAsCurrentMaterial() const {
	if ( !IsDeviceReady() ) {
		return;
	}
	IDirect3DDevice9  *device = g_Rasterizer->device;
	Q_Material		  &sh = Shadow();
	// The members follow the order of D3DMATERIAL9. Colours and power are sent on each call
	// without comparison; their shadow copies are only kept up to date.
	const D3DMATERIAL9 material = { diffuse, ambient, specular, emissive, power };
	sh.diffuse = diffuse;
	sh.ambient = ambient;
	sh.specular = specular;
	sh.emissive = emissive;
	sh.power = power;
	HRESULT hr = device->SetMaterial( &material );
	if ( FAILED( hr ) ) {
		RasterizerError( 94, hr );
	}
	if ( diffuseSource != sh.diffuseSource ) {
		Q_Rasterizer::SetDiffuseSource( diffuseSource );
		sh.diffuseSource = diffuseSource;
	}
	if ( specularSource != sh.specularSource ) {
		Q_Rasterizer::SetSpecularSource( specularSource );
		sh.specularSource = specularSource;
	}
	if ( ambientSource != sh.ambientSource ) {
		Q_Rasterizer::SetAmbientSource( ambientSource );
		sh.ambientSource = ambientSource;
	}
	if ( emissiveSource != sh.emissiveSource ) {
		Q_Rasterizer::SetEmissiveSource( emissiveSource );
		sh.emissiveSource = emissiveSource;
	}
	// Compared with the shader manager's slot rather than the shadow, so a shader changed through
	// the manager elsewhere is noticed. The slot is recorded after the device call for the next
	// comparison.
	if ( pixelShader != Q_PixelShaderManager::GetCurrentSlot() ) {
		Q_PixelShaderManager::SetD3DPixelShader( pixelShader );
		Q_PixelShaderManager::SetCurrentSlot( pixelShader );
	}
	sh.pixelShader = pixelShader;
	for ( uint32_t s = 0; s < Q_MATERIAL_STAGES; s++ ) {
		const Q_MaterialStage &st = stages[s];
		Q_MaterialStage		  &ss = sh.stages[s];
		StageState( s, D3DTSS_COLOROP, st.colorOp, ss.colorOp, 95 );
		StageState( s, D3DTSS_ALPHAOP, st.alphaOp, ss.alphaOp, 96 );
		// Direct3D stops at the first stage whose colour operation is disabled, so later stages
		// are not sent and their shadow entries keep describing the device. For a single-texture
		// material stage 0 goes out in full, stage 1 gives only its two operations, and stage 2
		// nothing.
		if ( st.colorOp == D3DTOP_DISABLE ) {
			break;
		}
		StageState( s, D3DTSS_COLORARG1, st.colorArg1, ss.colorArg1, 102 );
		StageState( s, D3DTSS_COLORARG2, st.colorArg2, ss.colorArg2, 103 );
		StageState( s, D3DTSS_COLORARG0, st.colorArg0, ss.colorArg0, 104 );
		StageState( s, D3DTSS_ALPHAARG1, st.alphaArg1, ss.alphaArg1, 105 );
		StageState( s, D3DTSS_ALPHAARG2, st.alphaArg2, ss.alphaArg2, 106 );
		StageState( s, D3DTSS_ALPHAARG0, st.alphaArg0, ss.alphaArg0, 107 );
		StageState( s, D3DTSS_RESULTARG, st.resultArg, ss.resultArg, 108 );
		StageFloat( s, D3DTSS_BUMPENVLSCALE, st.luminanceScale, ss.luminanceScale, 119 );
		StageFloat( s, D3DTSS_BUMPENVLOFFSET, st.luminanceOffset, ss.luminanceOffset, 120 );
		StageFloat( s, D3DTSS_BUMPENVMAT00, st.matrix00, ss.matrix00, 121 );
		StageFloat( s, D3DTSS_BUMPENVMAT01, st.matrix01, ss.matrix01, 122 );
		StageFloat( s, D3DTSS_BUMPENVMAT10, st.matrix10, ss.matrix10, 123 );
		StageFloat( s, D3DTSS_BUMPENVMAT11, st.matrix11, ss.matrix11, 124 );
		StageState( s, D3DTSS_CONSTANT, st.constant, ss.constant, 125 );
	}
	for ( uint32_t s = 0; s < Q_MATERIAL_SAMPLERS; s++ ) {
		// Runs before the disable test, so the first disabled stage still gets its texture, or has
		// the old one unbound if it has none. Samplers beyond it are not touched, and this holds
		// with a pixel shader set as well.
		SetAsCurrentMaterialTextureOnly( s );
		if ( stages[s].colorOp == D3DTOP_DISABLE ) {
			break;
		}
		const Q_MaterialSampler &sm = samplers[s];
		Q_MaterialSampler		&ss = sh.samplers[s];
		SamplerState( s, D3DSAMP_ADDRESSU, sm.addressU, ss.addressU, 109 );
		SamplerState( s, D3DSAMP_ADDRESSV, sm.addressV, ss.addressV, 110 );
		SamplerState( s, D3DSAMP_ADDRESSW, sm.addressW, ss.addressW, 111 );
		SamplerState( s, D3DSAMP_BORDERCOLOR, sm.borderColor, ss.borderColor, 112 );
		SamplerState( s, D3DSAMP_MAGFILTER, sm.magFilter, ss.magFilter, 113 );
		SamplerState( s, D3DSAMP_MINFILTER, sm.minFilter, ss.minFilter, 114 );
		SamplerState( s, D3DSAMP_MIPFILTER, sm.mipFilter, ss.mipFilter, 115 );
		// Handled apart from SamplerState because the value is a float: it is compared as one,
		// then sent as its bit pattern.
		if ( sm.lodBias != ss.lodBias ) {
			ss.lodBias = sm.lodBias;
			hr = device->SetSamplerState( s, D3DSAMP_MIPMAPLODBIAS, StateBits( sm.lodBias ) );
			if ( FAILED( hr ) ) {
				RasterizerError( 116, hr );
			}
		}
		SamplerState( s, D3DSAMP_MAXMIPLEVEL, sm.maxMipLevel, ss.maxMipLevel, 117 );
		SamplerState( s, D3DSAMP_MAXANISOTROPY, sm.maxAnisotropy, ss.maxAnisotropy, 118 );
		if ( sm.srgb != ss.srgb ) {
			ss.srgb = sm.srgb;
			hr = device->SetSamplerState( s, D3DSAMP_SRGBTEXTURE, sm.srgb ? 1 : 0 );
			if ( FAILED( hr ) ) {
				RasterizerError( 126, hr );
			}
		}
		SamplerState( s, D3DSAMP_ELEMENTINDEX, sm.elementIndex, ss.elementIndex, 127 );
		SamplerState( s, D3DSAMP_DMAPOFFSET, sm.displacementOffset, ss.displacementOffset, 128 );
	}
	for ( uint32_t i = 0; i < Q_MATERIAL_TEXCOORDS; i++ ) {
		if ( texCoords[i].wrap != sh.texCoords[i].wrap ) {
			sh.texCoords[i].wrap = texCoords[i].wrap;
			// The wrap render states are consecutive from D3DRS_WRAP0, so set 3 uses D3DRS_WRAP3.
			// All sets are checked, whichever stages are enabled.
			hr = device->SetRenderState( (D3DRENDERSTATETYPE)( D3DRS_WRAP0 + i ), texCoords[i].wrap );
			if ( FAILED( hr ) ) {
				RasterizerError( 129, hr );
			}
		}
	}
}

/*
================
Q_Material::SetAsCurrentMaterialTextureOnly
================
*/
void Q_Material::SetAsCurrentMaterialTextureOnly( uint32_t s ) const {
	if ( !IsDeviceReady() || s >= Q_MATERIAL_SAMPLERS ) {
		return;
	}
	IDirect3DDevice9 *device = g_Rasterizer->device;
	Q_Material		 &sh = Shadow();
	const HQTEXTURE	  handle = samplers[s].texture;
	// Only the handle is compared, not the texture behind it, which is why UnbindTexture has to
	// clear handles that go away. The coordinate index is sent only along with a changed texture.
	if ( handle != sh.samplers[s].texture ) {
		const uint32_t i = stages[s].texCoordIndex;
		// Coordinate indices and stages above 7 are not sent; the same test keeps the texCoords[i]
		// lookup for cube textures in range.
		const bool	   sendIndex = i < 8 && s < 8;
		Q_Texture	  *t = Q_TextureManager::GetTextureObject( handle );
		// A bindable texture is preferred, then a cube texture; a handle that yields neither
		// unbinds the sampler.
		if ( t != nullptr && t->GetBindTexture() != nullptr ) {
			const HRESULT hr = device->SetTexture( s, t->GetBindTexture() );
			if ( FAILED( hr ) ) {
				RasterizerError( 97, hr );
			}
			if ( sendIndex ) {
				SendTexCoordIndex( s, i );
			}
		} else if ( t != nullptr && t->GetCubeTexture() != nullptr ) {
			const HRESULT hr = device->SetTexture( s, t->GetCubeTexture() );
			if ( FAILED( hr ) ) {
				RasterizerError( 98, hr );
			}
			if ( sendIndex ) {
				const uint32_t generation = texCoords[i].generation;
				// Generation flags occupy the high 16 bits and the set number the low ones, so
				// both fit one value: camera-space reflection, 0x30000, with set 2 gives 0x30002.
				// The flags come from set i, not from the set numbered like the sampler.
				SendTexCoordIndex( s, generation == 0 ? 0 : ( generation | i ) );
			}
		} else {
			const HRESULT hr = device->SetTexture( s, nullptr );
			if ( FAILED( hr ) ) {
				RasterizerError( 101, hr );
			}
			if ( sendIndex ) {
				SendTexCoordIndex( s, i );
			}
		}
		// Recorded even after a failed call, so the same handle is not tried again until the
		// shadow entry changes.
		sh.samplers[s].texture = handle;
	}
	// Transform flags and pan are handled outside the texture comparison, so a moving pan takes
	// effect while the texture stays bound. Both come from the set numbered like the stage, and
	// only the first eight stages have them.
	if ( s < 8 ) {
		const uint32_t flags = texCoords[s].transformFlags;
		if ( flags != sh.texCoords[s].transformFlags ) {
			sh.texCoords[s].transformFlags = flags;
			const HRESULT hr = device->SetTextureStageState( s, D3DTSS_TEXTURETRANSFORMFLAGS, flags );
			if ( FAILED( hr ) ) {
				RasterizerError( 100, hr );
			}
		}
		Q_Rasterizer::SetTexturePan( s, texCoords[s].panU, texCoords[s].panV );
	}
}
