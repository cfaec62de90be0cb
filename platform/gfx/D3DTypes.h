/*
 * Gives the device, the backends and the texture helpers one shared vocabulary of constants, enums
 * and plain records, numbered as in Direct3D 9. The enums have fixed underlying types, so a state,
 * a format or a transform can travel as a bare integer and be cast back. The records have no
 * behaviour: callers fill them in, and the device checks them, copies them into its state and
 * hands them on to the backend. The few inline functions test results, build shader version words
 * and make the end marker of a vertex element list.
 */
#ifndef PLATFORM_GFX_D3DTYPES_H
#define PLATFORM_GFX_D3DTYPES_H

#include <cstdint>

#include "platform/win/WindowTypes.h"

/*
===============================================================================

	Values and records of the graphics device, with the numbers the engine
	uses: formats, render states, transforms, primitive types, FVF bits,
	vertex-element types, results and the presentation parameters.

===============================================================================
*/

namespace gfx {

// Signed on purpose of the tests below: a failure code has its top bit set and so reads as a
// negative number.
typedef int32_t	  HRESULT;
typedef uint32_t  D3DCOLOR;
typedef win::HWND HWND;
typedef win::RECT RECT;

// Zero and every positive value count as success, so a test against D3D_OK alone is stricter than
// this one.
inline bool SUCCEEDED( HRESULT r ) { return r >= 0; }
inline bool FAILED( HRESULT r ) { return r < 0; }

const HRESULT D3D_OK = 0;
// The cast turns the unsigned literal into a negative int32_t: 0x80004005 becomes -2147467259,
// which FAILED recognises.
const HRESULT E_FAIL = (HRESULT)0x80004005;
const HRESULT E_OUTOFMEMORY = (HRESULT)0x8007000E;
const HRESULT E_INVALIDARG = (HRESULT)0x80070057;
const HRESULT D3DERR_OUTOFVIDEOMEMORY = (HRESULT)0x8876017C;
const HRESULT D3DERR_WRONGTEXTUREFORMAT = (HRESULT)0x88760818;
const HRESULT D3DERR_NOTFOUND = (HRESULT)0x88760866;
const HRESULT D3DERR_DEVICELOST = (HRESULT)0x88760868;
const HRESULT D3DERR_DEVICENOTRESET = (HRESULT)0x88760869;
const HRESULT D3DERR_NOTAVAILABLE = (HRESULT)0x8876086A;
const HRESULT D3DERR_INVALIDDEVICE = (HRESULT)0x8876086B;
const HRESULT D3DERR_INVALIDCALL = (HRESULT)0x8876086C;

const uint32_t D3D_SDK_VERSION = 31;
const uint32_t D3DADAPTER_DEFAULT = 0;

enum D3DFORMAT : uint32_t {
	D3DFMT_UNKNOWN = 0,
	D3DFMT_R8G8B8 = 20,
	D3DFMT_A8R8G8B8 = 21,
	D3DFMT_X8R8G8B8 = 22,
	D3DFMT_R5G6B5 = 23,
	D3DFMT_X1R5G5B5 = 24,
	D3DFMT_A1R5G5B5 = 25,
	D3DFMT_A4R4G4B4 = 26,
	D3DFMT_R3G3B2 = 27,
	D3DFMT_A8 = 28,
	D3DFMT_A8R3G3B2 = 29,
	D3DFMT_X4R4G4B4 = 30,
	D3DFMT_A2B10G10R10 = 31,
	D3DFMT_G16R16 = 34,
	D3DFMT_A8P8 = 40,
	D3DFMT_P8 = 41,
	D3DFMT_L8 = 50,
	D3DFMT_A8L8 = 51,
	D3DFMT_A4L4 = 52,
	D3DFMT_V8U8 = 60,
	D3DFMT_L6V5U5 = 61,
	D3DFMT_X8L8V8U8 = 62,
	D3DFMT_Q8W8V8U8 = 63,
	D3DFMT_V16U16 = 64,
	D3DFMT_A2W10V10U10 = 67,
	D3DFMT_D32 = 71,
	D3DFMT_D24S8 = 75,
	D3DFMT_D24X8 = 77,
	D3DFMT_D16 = 80,
	D3DFMT_INDEX16 = 101,
	D3DFMT_INDEX32 = 102,
	// The compressed formats are numbered by their four-character code, low byte first: 0x31545844
	// is stored as the bytes D, X, T, 1. The format word of a DDS header can therefore be cast
	// straight to this enum.
	D3DFMT_DXT1 = 0x31545844,
	D3DFMT_DXT2 = 0x32545844,
	D3DFMT_DXT3 = 0x33545844,
	D3DFMT_DXT4 = 0x34545844,
	D3DFMT_DXT5 = 0x35545844,
};

enum D3DDEVTYPE : uint32_t {
	D3DDEVTYPE_HAL = 1,
	D3DDEVTYPE_REF = 2,
	D3DDEVTYPE_SW = 3,
};

enum D3DRESOURCETYPE : uint32_t {
	D3DRTYPE_SURFACE = 1,
	D3DRTYPE_TEXTURE = 3,
	D3DRTYPE_CUBETEXTURE = 5,
	D3DRTYPE_VERTEXBUFFER = 6,
	D3DRTYPE_INDEXBUFFER = 7,
};

// The pool decides what a Reset demands: the device counts default-pool resources and refuses to
// reset while one is left, whereas managed and system-memory ones may stay. Scratch is refused for
// buffers and textures.
enum D3DPOOL : uint32_t {
	D3DPOOL_DEFAULT = 0,
	D3DPOOL_MANAGED = 1,
	D3DPOOL_SYSTEMMEM = 2,
	D3DPOOL_SCRATCH = 3,
};

enum D3DMULTISAMPLE_TYPE : uint32_t {
	D3DMULTISAMPLE_NONE = 0,
	D3DMULTISAMPLE_2_SAMPLES = 2,
};

enum D3DSWAPEFFECT : uint32_t {
	D3DSWAPEFFECT_DISCARD = 1,
	D3DSWAPEFFECT_FLIP = 2,
	D3DSWAPEFFECT_COPY = 3,
};

enum D3DBACKBUFFER_TYPE : uint32_t {
	D3DBACKBUFFER_TYPE_MONO = 0,
};

// The type fixes how many vertices a primitive count stands for; VertexCount in Device.cpp holds
// that rule and must know each value added here.
enum D3DPRIMITIVETYPE : uint32_t {
	D3DPT_POINTLIST = 1,
	D3DPT_LINELIST = 2,
	D3DPT_LINESTRIP = 3,
	D3DPT_TRIANGLELIST = 4,
	D3DPT_TRIANGLESTRIP = 5,
	D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : uint32_t {
	D3DTS_VIEW = 2,
	D3DTS_PROJECTION = 3,
	// The texture transforms are consecutive numbers, and the device uses the distance from
	// D3DTS_TEXTURE0 as an array index: 18 selects matrix 2.
	D3DTS_TEXTURE0 = 16,
	D3DTS_TEXTURE7 = 23,
	D3DTS_WORLD = 256,
};

// Each value is a direct index into the device's render state array, so it must stay below
// D3DRS_COUNT. States that hold a float, such as the fog start, store its bit pattern in the
// uint32_t.
enum D3DRENDERSTATETYPE : uint32_t {
	D3DRS_ZENABLE = 7,
	D3DRS_FILLMODE = 8,
	D3DRS_SHADEMODE = 9,
	D3DRS_ZWRITEENABLE = 14,
	D3DRS_ALPHATESTENABLE = 15,
	D3DRS_LASTPIXEL = 16,
	D3DRS_SRCBLEND = 19,
	D3DRS_DESTBLEND = 20,
	D3DRS_CULLMODE = 22,
	D3DRS_ZFUNC = 23,
	D3DRS_ALPHAREF = 24,
	D3DRS_ALPHAFUNC = 25,
	D3DRS_DITHERENABLE = 26,
	D3DRS_ALPHABLENDENABLE = 27,
	D3DRS_FOGENABLE = 28,
	D3DRS_SPECULARENABLE = 29,
	D3DRS_FOGCOLOR = 34,
	D3DRS_FOGTABLEMODE = 35,
	D3DRS_FOGSTART = 36,
	D3DRS_FOGEND = 37,
	D3DRS_FOGDENSITY = 38,
	D3DRS_RANGEFOGENABLE = 48,
	D3DRS_STENCILENABLE = 52,
	D3DRS_STENCILFAIL = 53,
	D3DRS_STENCILZFAIL = 54,
	D3DRS_STENCILPASS = 55,
	D3DRS_STENCILFUNC = 56,
	D3DRS_STENCILREF = 57,
	D3DRS_STENCILMASK = 58,
	D3DRS_STENCILWRITEMASK = 59,
	D3DRS_TEXTUREFACTOR = 60,
	D3DRS_WRAP0 = 128,
	D3DRS_CLIPPING = 136,
	D3DRS_LIGHTING = 137,
	D3DRS_AMBIENT = 139,
	D3DRS_FOGVERTEXMODE = 140,
	D3DRS_COLORVERTEX = 141,
	D3DRS_LOCALVIEWER = 142,
	D3DRS_NORMALIZENORMALS = 143,
	D3DRS_DIFFUSEMATERIALSOURCE = 145,
	D3DRS_SPECULARMATERIALSOURCE = 146,
	D3DRS_AMBIENTMATERIALSOURCE = 147,
	D3DRS_EMISSIVEMATERIALSOURCE = 148,
	D3DRS_CLIPPLANEENABLE = 152,
	D3DRS_MULTISAMPLEANTIALIAS = 161,
	D3DRS_COLORWRITEENABLE = 168,
	D3DRS_ANTIALIASEDLINEENABLE = 176,
	D3DRS_DEPTHBIAS = 195,
};

const uint32_t D3DRS_COUNT = 256; // render states are numbered below this

// Counts up from 1 to D3DCMP_ALWAYS = 8. Zero is no comparison, so a zeroed state array still
// needs explicit defaults.
enum D3DCMPFUNC : uint32_t {
	D3DCMP_NEVER = 1,
	D3DCMP_LESS,
	D3DCMP_EQUAL,
	D3DCMP_LESSEQUAL,
	D3DCMP_GREATER,
	D3DCMP_NOTEQUAL,
	D3DCMP_GREATEREQUAL,
	D3DCMP_ALWAYS,
};

// Counts up from 1 to D3DBLEND_SRCALPHASAT = 11; as with the comparisons, zero is not a member.
enum D3DBLEND : uint32_t {
	D3DBLEND_ZERO = 1,
	D3DBLEND_ONE,
	D3DBLEND_SRCCOLOR,
	D3DBLEND_INVSRCCOLOR,
	D3DBLEND_SRCALPHA,
	D3DBLEND_INVSRCALPHA,
	D3DBLEND_DESTALPHA,
	D3DBLEND_INVDESTALPHA,
	D3DBLEND_DESTCOLOR,
	D3DBLEND_INVDESTCOLOR,
	D3DBLEND_SRCALPHASAT,
};

// Names the winding that is thrown away, not the one that is kept: D3DCULL_CCW drops
// counter-clockwise triangles.
enum D3DCULL : uint32_t {
	D3DCULL_NONE = 1,
	D3DCULL_CW = 2,
	D3DCULL_CCW = 3
};
enum D3DFILLMODE : uint32_t {
	D3DFILL_POINT = 1,
	D3DFILL_WIREFRAME = 2,
	D3DFILL_SOLID = 3
};
enum D3DSHADEMODE : uint32_t {
	D3DSHADE_FLAT = 1,
	D3DSHADE_GOURAUD = 2
};
enum D3DFOGMODE : uint32_t {
	D3DFOG_NONE = 0,
	D3DFOG_EXP = 1,
	D3DFOG_EXP2 = 2,
	D3DFOG_LINEAR = 3
};

// The SAT operations stop at the end of the stencil range, while plain INCR and DECR wrap around.
// The values run from 1 to 8.
enum D3DSTENCILOP : uint32_t {
	D3DSTENCILOP_KEEP = 1,
	D3DSTENCILOP_ZERO,
	D3DSTENCILOP_REPLACE,
	D3DSTENCILOP_INCRSAT,
	D3DSTENCILOP_DECRSAT,
	D3DSTENCILOP_INVERT,
	D3DSTENCILOP_INCR,
	D3DSTENCILOP_DECR,
};

// Clear flags
const uint32_t D3DCLEAR_TARGET = 0x1;
// Clear flags combine with OR. The device refuses the depth flag without a depth surface, and the
// stencil flag unless that surface is D24S8.
const uint32_t D3DCLEAR_ZBUFFER = 0x2;
const uint32_t D3DCLEAR_STENCIL = 0x4;

// CreateDevice behaviour flags
const uint32_t D3DCREATE_MULTITHREADED = 0x4;
const uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
const uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

// Resource usage
const uint32_t D3DUSAGE_RENDERTARGET = 0x1;
const uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
const uint32_t D3DUSAGE_WRITEONLY = 0x8;
// Refused together with the managed pool for vertex and index buffers; textures have the bit
// removed when they are created.
const uint32_t D3DUSAGE_DYNAMIC = 0x200;

// Lock flags
const uint32_t D3DLOCK_READONLY = 0x10;
const uint32_t D3DLOCK_DISCARD = 0x2000;
const uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
const uint32_t D3DLOCK_NOSYSLOCK = 0x800;

// Presentation intervals
const uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
const uint32_t D3DPRESENT_INTERVAL_ONE = 1;
// The one interval that presents without waiting for vertical sync; the device treats any other
// value as synchronised.
const uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// SetGammaRamp flags
const uint32_t D3DSGR_NO_CALIBRATION = 0;
const uint32_t D3DSGR_CALIBRATE = 1;

// Capability bits the engine reads
const uint32_t D3DCAPS2_FULLSCREENGAMMA = 0x20000;
const uint32_t D3DCAPS2_CANCALIBRATEGAMMA = 0x100000;
const uint32_t D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x400;
const uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
const uint32_t D3DDEVCAPS_HWRASTERIZATION = 0x80000;
const uint32_t D3DPMISCCAPS_TSSARGTEMP = 0x400;
const uint32_t D3DPTEXTURECAPS_CUBEMAP = 0x800;

// The high half names the shader kind and the low half holds major and minor, so versions of one
// kind compare as numbers: 2.0 gives 0xFFFE0200 and 3.0 gives 0xFFFE0300.
inline uint32_t D3DVS_VERSION( uint32_t major, uint32_t minor ) { return 0xFFFE0000 | ( major << 8 ) | minor; }
inline uint32_t D3DPS_VERSION( uint32_t major, uint32_t minor ) { return 0xFFFF0000 | ( major << 8 ) | minor; }

// Flexible vertex format bits
const uint32_t D3DFVF_XYZ = 0x002;
// The position kinds are values of one field, not independent flags: XYZB1 (0x006) contains the
// bits of both XYZ and XYZRHW. Mask with D3DFVF_POSITION_MASK and compare for equality.
const uint32_t D3DFVF_XYZRHW = 0x004;
const uint32_t D3DFVF_XYZB1 = 0x006;
const uint32_t D3DFVF_XYZB2 = 0x008;
const uint32_t D3DFVF_XYZB3 = 0x00A;
const uint32_t D3DFVF_XYZB4 = 0x00C;
const uint32_t D3DFVF_XYZB5 = 0x00E;
const uint32_t D3DFVF_XYZW = 0x4002;
// Covers the field 0x00E and also bit 0x4000, without which XYZW (0x4002) would read as XYZ.
const uint32_t D3DFVF_POSITION_MASK = 0x400E;
const uint32_t D3DFVF_NORMAL = 0x010;
const uint32_t D3DFVF_PSIZE = 0x020;
const uint32_t D3DFVF_DIFFUSE = 0x040;
const uint32_t D3DFVF_SPECULAR = 0x080;
const uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
// Shifts the masked count down: 0x212 is a position, a normal and ( 0x212 & 0xF00 ) >> 8 = 2
// texture coordinate sets.
const uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
const uint32_t D3DFVF_LASTBETA_UBYTE4 = 0x1000;

// Vertex element types, methods and usages
enum D3DDECLTYPE : uint8_t {
	// The device accepts element types up to D3DDECLTYPE_UBYTE4. D3DDECLTYPE_UNUSED belongs to the
	// end marker.
	D3DDECLTYPE_FLOAT1 = 0,
	D3DDECLTYPE_FLOAT2 = 1,
	D3DDECLTYPE_FLOAT3 = 2,
	D3DDECLTYPE_FLOAT4 = 3,
	D3DDECLTYPE_D3DCOLOR = 4,
	D3DDECLTYPE_UBYTE4 = 5,
	D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : uint8_t {
	D3DDECLMETHOD_DEFAULT = 0
};
enum D3DDECLUSAGE : uint8_t {
	D3DDECLUSAGE_POSITION = 0,
	D3DDECLUSAGE_BLENDWEIGHT = 1,
	D3DDECLUSAGE_BLENDINDICES = 2,
	D3DDECLUSAGE_NORMAL = 3,
	D3DDECLUSAGE_PSIZE = 4,
	D3DDECLUSAGE_TEXCOORD = 5,
	D3DDECLUSAGE_POSITIONT = 9,
	D3DDECLUSAGE_COLOR = 10,
};

// One 8-byte entry of a vertex layout. A list carries no length, so readers walk it until Stream
// is 0xFF and a list without that entry has no end.
struct D3DVERTEXELEMENT9 {
	uint16_t Stream; // 0xFF ends the list
	uint16_t Offset;
	uint8_t	 Type;
	uint8_t	 Method;
	uint8_t	 Usage;
	uint8_t	 UsageIndex;
};

inline D3DVERTEXELEMENT9 D3DDECL_END() { return { 0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0 }; }

struct D3DMATRIX {
	float m[4][4]; // row-vector convention: m[3] holds the translation
};

struct D3DCOLORVALUE {
	float r;
	float g;
	float b;
	float a;
};

struct D3DVECTOR {
	float x;
	float y;
	float z;
};

enum D3DLIGHTTYPE : uint32_t {
	D3DLIGHT_POINT = 1,
	D3DLIGHT_SPOT = 2,
	D3DLIGHT_DIRECTIONAL = 3
};

// Which fields count depends on Type: a directional light has no position or range, and the cone
// angles, in radians, matter to a spot light. The device refuses a negative Range unless the light
// is directional.
struct D3DLIGHT9 {
	D3DLIGHTTYPE  Type;
	D3DCOLORVALUE Diffuse;
	D3DCOLORVALUE Specular;
	D3DCOLORVALUE Ambient;
	D3DVECTOR	  Position;
	D3DVECTOR	  Direction;
	float		  Range;
	float		  Falloff;
	float		  Attenuation0;
	float		  Attenuation1;
	float		  Attenuation2;
	float		  Theta; // inner cone angle
	float		  Phi;	 // outer cone angle
};

struct D3DMATERIAL9 {
	D3DCOLORVALUE Diffuse;
	D3DCOLORVALUE Ambient;
	D3DCOLORVALUE Specular;
	D3DCOLORVALUE Emissive;
	float		  Power;
};

// Where a lit colour takes a material colour from (the material-source render states).
enum D3DMATERIALCOLORSOURCE : uint32_t {
	D3DMCS_MATERIAL = 0,
	D3DMCS_COLOR1 = 1,
	D3DMCS_COLOR2 = 2
};

// A rectangle in render target pixels with the depth range it maps to. The device requires it to
// be non-empty and to lie inside the target.
struct D3DVIEWPORT9 {
	uint32_t X;
	uint32_t Y;
	uint32_t Width;
	uint32_t Height;
	float	 MinZ;
	float	 MaxZ;
};

// The right and bottom edges are exclusive: { 0, 0, 640, 480 } covers 640 columns and 480 rows,
// and x1 == x2 is empty.
struct D3DRECT {
	int32_t x1;
	int32_t y1;
	int32_t x2;
	int32_t y2;
};

struct D3DDISPLAYMODE {
	uint32_t  Width;
	uint32_t  Height;
	uint32_t  RefreshRate;
	D3DFORMAT Format;
};

// Input to opening and resetting a device, and partly output too: Reset fills a null window and an
// unknown back-buffer format from the parameters already in use.
struct D3DPRESENT_PARAMETERS {
	uint32_t			BackBufferWidth;
	uint32_t			BackBufferHeight;
	D3DFORMAT			BackBufferFormat;
	uint32_t			BackBufferCount;
	D3DMULTISAMPLE_TYPE MultiSampleType;
	uint32_t			MultiSampleQuality;
	D3DSWAPEFFECT		SwapEffect;
	HWND				hDeviceWindow;
	int32_t				Windowed;
	int32_t				EnableAutoDepthStencil;
	D3DFORMAT			AutoDepthStencilFormat;
	uint32_t			Flags;
	uint32_t			FullScreen_RefreshRateInHz;
	uint32_t			PresentationInterval;
};

struct D3DADAPTER_IDENTIFIER9 {
	char	 Driver[512];
	char	 Description[512];
	char	 DeviceName[32];
	uint64_t DriverVersion; // four 16-bit parts, most significant first
	uint32_t VendorId;
	uint32_t DeviceId;
};

// The capability fields the engine reads.
struct D3DCAPS9 {
	D3DDEVTYPE DeviceType;
	uint32_t   AdapterOrdinal;
	uint32_t   Caps;
	uint32_t   Caps2;
	uint32_t   DevCaps;
	uint32_t   PrimitiveMiscCaps;
	// Cube textures are refused unless D3DPTEXTURECAPS_CUBEMAP is set here.
	uint32_t   TextureCaps;
	// Largest width of a texture; the device also holds the edge of a cube texture to it.
	uint32_t   MaxTextureWidth;
	uint32_t   MaxTextureHeight;
	uint32_t   MaxTextureBlendStages;
	uint32_t   MaxSimultaneousTextures;
	uint32_t   MaxActiveLights;
	uint32_t   MaxStreams;
	// A full version word as built by D3DVS_VERSION, kind included; creating a shader compares
	// against it.
	uint32_t   VertexShaderVersion;
	uint32_t   PixelShaderVersion;
};

// One output level for each 8-bit input of a channel. An identity ramp holds i * 257, which takes
// 255 to 65535.
struct D3DGAMMARAMP {
	uint16_t red[256];
	uint16_t green[256];
	uint16_t blue[256];
};

struct D3DSURFACE_DESC {
	D3DFORMAT		Format;
	D3DRESOURCETYPE Type;
	uint32_t		Usage;
	D3DPOOL			Pool;
	uint32_t		Width;
	uint32_t		Height;
};

// Pitch is the distance in bytes from one row to the next. Step rows by it and not by width times
// pixel size, since rows may be padded.
struct D3DLOCKED_RECT {
	int32_t Pitch;
	void   *pBits;
};

struct D3DVERTEXBUFFER_DESC {
	uint32_t Usage;
	D3DPOOL	 Pool;
	uint32_t Size;
	uint32_t FVF;
};

struct D3DINDEXBUFFER_DESC {
	D3DFORMAT Format;
	uint32_t  Usage;
	D3DPOOL	  Pool;
	uint32_t  Size;
};

// Bytes per pixel of a colour format the device stores (2 or 4); 0 for others.
uint32_t BytesPerPixel( D3DFORMAT format );

} // namespace gfx

#endif
