/*
 * Fills one device texture, cube map or depth surface, and keeps beside it the fields needed to
 * make it again. The loaders pick a reader by extension; the TGA reader goes through the manager's
 * scratch image, while the DDS reader copies blocks straight into locked levels or hands the whole
 * file to D3DX. Create, CreateDynamic, CreateCubeMap and the D3DX path end in ReadDescription,
 * which takes size and format from the device object itself. ReleaseBuffer drops the objects but
 * leaves size, format and kind, and Recreate depends on that after a device reset. Pixels are
 * reached between Lock and Unlock, one level at a time.
 */
#include "render/device/Q_Texture.h"

#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_ByteReader.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"
#include "platform/gfx/D3DX.h"
#include "platform/win/WinSystem.h"
#include "render/device/Q_RasterizerError.h"
#include "render/device/Q_RasterizerLocal.h"
#include "render/device/Q_TextureManager.h"
#include "render/device/Q_TgaWriter.h"

#include <cstring>
#include <string>

using namespace gfx;

namespace {

// The first four file bytes, 'D' 'D' 'S' and a space, read as a little-endian number.
const uint32_t DDS_MAGIC = 0x20534444;
const uint32_t TGA_MAX_SIDE = 4096; // the scratch image's limit: no texture is larger

// The text is given without a dot, as in "tga".
bool ExtensionIs( const Q_String &path, const char *text ) {
	Q_String extension, wanted;
	GetFileExtension( path, extension );
	wanted.AssignNarrow( text );
	return extension.Compare( wanted, false ) == 0;
}

} // namespace

// The last gate of ReadDescription: a texture the device has already made is released again when
// its level-0 format is not in this list. The DXT formats are four-character codes, far outside
// the small numbers, so they are tested one by one.
bool Q_IsAcceptedTextureFormat( uint32_t f ) {
	return ( f >= 20 && f <= 31 ) || f == 34 || f == 40 || f == 41 || f == 50 || f == 51 || f == 52 ||
		   ( f >= 60 && f <= 64 ) || f == 67 || f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 ||
		   f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

/*
================
Q_Texture::Q_Texture
================
*/
Q_Texture::Q_Texture() {
	texture = nullptr;
	videoTexture = nullptr;
	cubeTexture = nullptr;
	depthSurface = nullptr;
	ClearFields();
}

// Device objects belong to this class, so a texture that goes away gives back its references here.
Q_Texture::~Q_Texture() {
	ReleaseBuffer();
}

// Overwrites the pointers without releasing them, so ReleaseBuffer has to run first on a texture
// that holds device objects; Reset keeps that order.
void Q_Texture::ClearFields() {
	archiveIndex = -1;
	kind = KIND_EMPTY;
	width = height = format = 0;
	renderTarget = false;
	depthFormat = D3DFMT_D16;
	dynamic = false;
	lockedLevel = -1;
	texture = nullptr;
	videoTexture = nullptr;
	cubeTexture = nullptr;
	depthSurface = nullptr;
}

void Q_Texture::Reset() {
	ReleaseBuffer();
	ClearFields();
}

/*
================
Q_Texture::ReleaseBuffer

Each object is released with its own report; the pointers are cleared all the same.
================
*/
void Q_Texture::ReleaseBuffer() {
	// The shared base type lets one loop release four different kinds of object. A dynamic texture
	// fills two of the slots, the other kinds one.
	Resource *objects[4] = { texture, videoTexture, cubeTexture, depthSurface };
	for ( int i = 0; i < 4; i++ ) {
		if ( objects[i] != nullptr ) {
			objects[i]->Release();
		}
	}
	texture = nullptr;
	videoTexture = nullptr;
	cubeTexture = nullptr;
	depthSurface = nullptr;
	// A level left marked as locked would make Lock refuse the next texture created in this
	// object.
	lockedLevel = -1;
}

/*
================
Q_Texture::LoadFromFile
================
*/
bool Q_Texture::LoadFromFile( const Q_String &name, Q_ArchiveHandle archive ) {
	// These fields are set before anything is opened and stay set when the load fails; the manager
	// resets the texture in that case.
	kind = KIND_2D;
	renderTarget = false;
	dynamic = false;
	Q_File file;
	bool   open = archive != nullptr && file.OpenReadFrom( name, archive );
	if ( !open ) {
		open = file.OpenRead( name );
	}
	if ( !open ) {
		return false;
	}
	// The name serves twice: its extension picks the reader, and error reports quote it.
	const bool ok = ReadByExtension( name, file, name, archive );
	file.Close();
	return ok;
}

bool Q_Texture::LoadFromArchive( uint32_t index, Q_ArchiveHandle archive ) {
	Q_Archive	*a = GetArchiveFromHandle( archive );
	Q_PathString path;
	// The entry is opened by number, but its path is still needed because the extension picks the
	// reader.
	if ( a == nullptr || !a->GetEntryPath( index, path ) ) {
		return false;
	}
	// The manager finds the table entry of a shared texture through this index. A later failure in
	// ReadDescription puts it back to -1.
	archiveIndex = (int32_t)index;
	kind = KIND_2D;
	renderTarget = false;
	dynamic = false;
	Q_File file;
	if ( !file.OpenArchiveEntry( index, archive ) ) {
		return false;
	}
	const bool ok = ReadByExtension( path, file, path, archive );
	file.Close();
	return ok;
}

bool Q_Texture::ReadByExtension( const Q_String &path, Q_File &file, const Q_String &name,
								 Q_ArchiveHandle archive ) {
	if ( ExtensionIs( path, "tga" ) ) {
		return ReadTga( file );
	}
	if ( ExtensionIs( path, "dds" ) ) {
		return ReadDds( archive, file, name );
	}
	return false;
}

/*
================
Q_Texture::ReadTga

Uncompressed true colour only, rows bottom-up; sides above 4096 are refused before any pixel is read.
================
*/
bool Q_Texture::ReadTga( Q_File &file ) {
	uint8_t header[18];
	if ( !file.Read( header, 1, 18 ) ) {
		return false;
	}
	// The first header byte is the length of an optional text between header and pixels, which has
	// to be stepped over.
	if ( header[0] > 0 && !file.Skip( header[0] ) ) {
		return false;
	}
	const uint8_t type = header[2];
	const uint8_t descriptor = header[17];
	// Type 2 is uncompressed true colour. The two descriptor bits in 0x30 give the origin; both
	// clear means bottom-left, the only layout the row copy below handles.
	if ( type != 2 || ( descriptor & 0x30 ) != 0 ) {
		return false;
	}
	// Sides are stored low byte first: bytes 0x80 and 0x02 give 0x0280, which is 640.
	const uint32_t w = (uint32_t)header[12] | ( (uint32_t)header[13] << 8 );
	const uint32_t h = (uint32_t)header[14] | ( (uint32_t)header[15] << 8 );
	uint32_t	   textureFormat = 0, bytes = 0;
	// The texture format follows the bits per pixel. No 24-bit texture is created: those files
	// become X8R8G8B8 and are widened during the copy.
	switch ( header[16] ) {
		case 16:
			textureFormat = D3DFMT_X1R5G5B5;
			bytes = 2;
			break;
		case 24:
			textureFormat = D3DFMT_X8R8G8B8;
			bytes = 3;
			break;
		case 32:
			// The low four descriptor bits count the alpha bits, so a 32-bit file that declares
			// none has its fourth byte treated as padding.
			textureFormat = ( descriptor & 0x0F ) == 8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
			bytes = 4;
			break;
		default: return false;
	}
	// This check must come before EnsureScratchImage, which clamps larger sides to 4096 and still
	// returns true; the read would then run past the buffer.
	if ( w == 0 || h == 0 || w > TGA_MAX_SIDE || h > TGA_MAX_SIDE ) {
		return false;
	}
	if ( !Q_TextureManager::EnsureScratchImage( w, h ) ) {
		return false;
	}
	uint8_t		  *scratch = Q_TextureManager::GetScratchImage();
	const uint32_t rowBytes = w * bytes;
	// All pixels are read before the texture is created, so a file that is cut short never makes a
	// device object.
	bool		   ok = file.Read( scratch, rowBytes, h );
	if ( ok ) {
		ok = Create( textureFormat, w, h, false, 1 );
	}
	if ( ok ) {
		int32_t pitch = 0;
		void   *bits = nullptr;
		ok = Lock( 0, false, pitch, bits );
		if ( ok ) {
			uint8_t *out = static_cast<uint8_t *>( bits );
			for ( uint32_t y = 0; y < h; y++ ) {
				// Turns the bottom-up file into top-down texture rows. For a 2 x 2 file of 24 bits
				// rowBytes is 6: y = 0 reads from offset 6 and y = 1 from offset 0.
				const uint8_t *src = scratch + (size_t)( h - 1 - y ) * rowBytes;
				// Texture rows are pitch bytes apart, which may be more than the pixels need,
				// whereas scratch rows are packed.
				uint8_t		  *dst = out + (size_t)y * (uint32_t)pitch;
				if ( bytes == 3 ) {
					for ( uint32_t x = 0; x < w; x++ ) {
						dst[x * 4] = src[x * 3];
						dst[x * 4 + 1] = src[x * 3 + 1];
						dst[x * 4 + 2] = src[x * 3 + 2];
						dst[x * 4 + 3] = 0;
					}
				} else {
					std::memcpy( dst, src, rowBytes );
				}
			}
			Unlock();
		} else {
			ReleaseBuffer();
		}
	}
	// A big picture would otherwise leave its buffer allocated, up to 64 MB for 4096 x 4096. Going
	// back to 512 x 512 keeps 1 MB, and it happens on failure too.
	if ( w > 512 || h > 512 ) {
		Q_TextureManager::FreeScratchImage();
		Q_TextureManager::EnsureScratchImage( 512, 512 );
	}
	return ok;
}

/*
================
Q_Texture::ReadDds

Levels take max(1, (w + 3) / 4) x max(1, (h + 3) / 4) blocks, so sides that are not multiples of 4 keep
later levels in place.
================
*/
bool Q_Texture::ReadDds( Q_ArchiveHandle archive, Q_File &file, const Q_String &name ) {
	uint8_t header[128];
	if ( !file.Read( header, 1, 128 ) ) {
		return false;
	}
	Q_ByteReader reader( header, 128 );
	uint32_t	 magic = 0, size = 0, flags = 0, h = 0, w = 0, pitch = 0, depth = 0, mips = 0;
	reader.ReadU32( magic );
	reader.ReadU32( size );
	reader.ReadU32( flags );
	reader.ReadU32( h );
	reader.ReadU32( w );
	reader.ReadU32( pitch );
	reader.ReadU32( depth );
	reader.ReadU32( mips );
	// The eight values read so far cover 32 bytes; skipping 52 more reaches offset 84, where the
	// four-character format code stands.
	reader.Skip( 11 * 4 + 8 ); // reserved words, pixel-format size and flags
	uint32_t code = 0;
	reader.ReadU32( code );
	if ( !reader.IsOk() || magic != DDS_MAGIC ) {
		return false;
	}
	// Zero means the code is not a block format handled here, and the file is refused before the
	// device is asked for anything.
	const uint32_t blockBytes = BlockBytes( (D3DFORMAT)code );
	if ( blockBytes == 0 ) {
		return false;
	}
	if ( Q_Rasterizer::IsTextureFormatSupported( code ) ) {
		// A count of 0 in the header means the file has just the main picture.
		const uint32_t levels = mips == 0 ? 1 : mips;
		if ( !Create( code, w, h, false, levels ) ) {
			return false;
		}
		uint32_t lw = w, lh = h;
		for ( uint32_t level = 0; level < levels; level++ ) {
			int32_t lockedPitch = 0;
			void   *bits = nullptr;
			if ( !Lock( level, false, lockedPitch, bits ) ) {
				ReleaseBuffer();
				return false;
			}
			// Sides round up to whole blocks. A 10 x 6 picture with 8-byte blocks reads 3 x 2
			// blocks (48 bytes) for level 0, then as 5 x 3 it reads 2 x 1 blocks (16 bytes) for
			// level 1.
			const uint32_t across = ( lw + 3 ) / 4 > 0 ? ( lw + 3 ) / 4 : 1;
			const uint32_t down = ( lh + 3 ) / 4 > 0 ? ( lh + 3 ) / 4 : 1;
			const bool	   read = file.Read( bits, across * blockBytes, down );
			// Unlocking comes before the result is tested, so the level is no longer locked when a
			// failed read releases the texture.
			Unlock();
			if ( !read ) {
				// a cut file frees what was made
				ReleaseBuffer();
				return false;
			}
			// Each side halves, rounding down, and stops at 1, so a long narrow picture goes on
			// shrinking along its longer side.
			lw = lw > 1 ? lw / 2 : 1;
			lh = lh > 1 ? lh / 2 : 1;
		}
		return true;
	}
	// the device lacks the format: the converter decodes the whole file
	uint32_t fileSize = 0;
	// The header has already been consumed, and the converter needs the file from its first byte.
	if ( !file.GetSize( &fileSize ) || fileSize < 128 || !file.Seek( 0 ) ) {
		return false;
	}
	(void)archive;
	std::string data( fileSize, '\0' );
	if ( !file.Read( data.data(), 1, fileSize ) ) {
		return false;
	}
	IDirect3DTexture9 *created = nullptr;
	const HRESULT	   hr = D3DXCreateTextureFromFileInMemory( g_Rasterizer->device, data.data(), fileSize, &created );
	if ( FAILED( hr ) || created == nullptr ) {
		ReportError( 1, hr, name );
		return false;
	}
	texture = created;
	kind = KIND_2D;
	renderTarget = false;
	// The converter may choose another format than the file's, so size and format are taken from
	// the result.
	return ReadDescription( name );
}

/*
================
Q_Texture::ReadDescription
================
*/
bool Q_Texture::ReadDescription( const Q_String &name ) {
	// A dynamic texture is described by its system-memory copy. With neither a 2D texture nor a
	// cube map the result is an error, which ends in the failure path below.
	D3DSURFACE_DESC desc = {};
	HRESULT			hr = texture ? texture->GetLevelDesc( 0, &desc ) : cubeTexture ? cubeTexture->GetLevelDesc( 0, &desc ) :
																					 D3DERR_INVALIDCALL;
	if ( FAILED( hr ) ) {
		ReportError( 2, hr, name );
		FailAfterCreate( name );
		return false;
	}
	// Catches a device object made without render-target usage although one was asked for.
	if ( renderTarget && ( desc.Usage & D3DUSAGE_RENDERTARGET ) == 0 ) {
		ReportError( 3, E_FAIL, name );
		FailAfterCreate( name );
		return false;
	}
	width = desc.Width;
	height = desc.Height;
	depthFormat = D3DFMT_D16;
	depthSurface = nullptr;
	if ( !Q_IsAcceptedTextureFormat( desc.Format ) ) {
		ReportError( 5, E_FAIL, name );
		FailAfterCreate( name );
		return false;
	}
	format = desc.Format;
	return true;
}

// Clears the fields as well as the objects, so unlike after a failed device call, Recreate has
// nothing left to work from.
void Q_Texture::FailAfterCreate( const Q_String & ) {
	ReleaseBuffer();
	ClearFields();
}

/*
================
Q_Texture::Create
================
*/
bool Q_Texture::Create( uint32_t textureFormat, uint32_t w, uint32_t h, bool target, uint32_t levels ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( device == nullptr || textureFormat == 0 || levels == 0 ) {
		return false;
	}
	// The old objects go first, but the fields stay; if the device call fails, size and format are
	// still there for another Recreate.
	ReleaseBuffer();
	IDirect3DTexture9 *created = nullptr;
	// Render targets have to be in the default pool, which a device reset empties. Other textures
	// go to the managed pool, where Direct3D keeps a copy, and can be locked.
	const HRESULT	   hr = device->CreateTexture( w, h, levels, target ? D3DUSAGE_RENDERTARGET : 0,
												   (D3DFORMAT)textureFormat, target ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
												   &created, nullptr );
	if ( FAILED( hr ) ) {
		RasterizerError( 130, hr );
		return false;
	}
	texture = created;
	kind = KIND_2D;
	renderTarget = target;
	Q_String name;
	return ReadDescription( name );
}

bool Q_Texture::CreateDynamic( uint32_t w, uint32_t h, uint32_t textureFormat ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( device == nullptr || textureFormat == 0 ) {
		return false;
	}
	ReleaseBuffer();
	// UpdateTexture copies from system memory to the default pool, hence this pair of equal size
	// and format: the first is locked and written, the second is drawn.
	HRESULT hr = device->CreateTexture( w, h, 1, 0, (D3DFORMAT)textureFormat, D3DPOOL_SYSTEMMEM, &texture, nullptr );
	if ( FAILED( hr ) ) {
		texture = nullptr;
		RasterizerError( 131, hr );
		return false;
	}
	hr = device->CreateTexture( w, h, 1, 0, (D3DFORMAT)textureFormat, D3DPOOL_DEFAULT, &videoTexture, nullptr );
	if ( FAILED( hr ) ) {
		videoTexture = nullptr;
		RasterizerError( 132, hr );
		// Without its video copy the system-memory half is of no use, so it is released too.
		ReleaseBuffer();
		return false;
	}
	kind = KIND_2D;
	renderTarget = false;
	dynamic = true;
	Q_String name;
	return ReadDescription( name );
}

bool Q_Texture::CreateCubeMap( uint32_t textureFormat, uint32_t edge, bool target ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( device == nullptr || textureFormat == 0 ) {
		return false;
	}
	ReleaseBuffer();
	// A single level, with six square faces. ReadDescription stores the edge as width and height,
	// and Recreate passes the width back as the edge.
	const HRESULT hr = device->CreateCubeTexture( edge, 1, target ? D3DUSAGE_RENDERTARGET : 0,
												  (D3DFORMAT)textureFormat, target ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
												  &cubeTexture, nullptr );
	if ( FAILED( hr ) ) {
		cubeTexture = nullptr;
		RasterizerError( 133, hr );
		return false;
	}
	kind = KIND_CUBE;
	renderTarget = target;
	Q_String name;
	return ReadDescription( name );
}

bool Q_Texture::CreateZBuffer( uint32_t w, uint32_t h, uint32_t depth ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( device == nullptr ) {
		return false;
	}
	ReleaseBuffer();
	// These fields are kept as requested, since ReadDescription is not used for depth surfaces.
	// Set before the device call, they let Recreate try again after a failure.
	width = w;
	height = h;
	depthFormat = depth;
	kind = KIND_DEPTH;
	const HRESULT hr = device->CreateDepthStencilSurface( w, h, (D3DFORMAT)depth, D3DMULTISAMPLE_NONE, 0, 1,
														  &depthSurface, nullptr );
	if ( FAILED( hr ) ) {
		depthSurface = nullptr;
		RasterizerError( 134, hr );
		return false;
	}
	return true;
}

bool Q_Texture::Recreate() {
	// Managed textures survive a device reset, so they count as done.
	if ( !renderTarget && !dynamic && kind != KIND_DEPTH ) {
		return true;
	}
	switch ( kind ) {
		// Size and format go in by value, so the release inside the create methods cannot disturb
		// them.
		case KIND_2D: return dynamic ? CreateDynamic( width, height, format ) : Create( format, width, height, renderTarget, 1 );
		case KIND_CUBE: return CreateCubeMap( format, width, renderTarget );
		case KIND_DEPTH: return CreateZBuffer( width, height, depthFormat );
		default: return false;
	}
}

/*
================
Q_Texture::Lock
================
*/
bool Q_Texture::Lock( uint32_t level, bool readOnly, int32_t &pitch, void *&bits ) {
	// Lockable means a 2D texture that is no render target and has no level locked yet. For a
	// dynamic texture this locks the system-memory copy; pitch and bits are written only on
	// success.
	if ( g_Rasterizer->device == nullptr || texture == nullptr || depthSurface != nullptr || lockedLevel >= 0 ||
		 renderTarget ) {
		return false;
	}
	D3DLOCKED_RECT locked = {};
	const HRESULT  hr = texture->LockRect( level, &locked, nullptr, readOnly ? D3DLOCK_READONLY : 0 );
	if ( FAILED( hr ) ) {
		RasterizerError( 139, hr );
		return false;
	}
	pitch = locked.Pitch;
	bits = locked.pBits;
	lockedLevel = (int32_t)level;
	return true;
}

void Q_Texture::Unlock() {
	if ( texture != nullptr && lockedLevel >= 0 && !renderTarget ) {
		const HRESULT hr = texture->UnlockRect( (uint32_t)lockedLevel );
		if ( FAILED( hr ) ) {
			RasterizerError( 140, hr );
		}
	}
	// The mark is cleared even when the device reports an error, so the texture can be locked
	// again.
	lockedLevel = -1;
}

void Q_Texture::UpdateDynamic() {
	if ( !dynamic || texture == nullptr || videoTexture == nullptr || g_Rasterizer->device == nullptr ) {
		return;
	}
	// Writes made through Lock stay invisible until this copies them to the texture that is drawn.
	const HRESULT hr = g_Rasterizer->device->UpdateTexture( texture, videoTexture );
	if ( FAILED( hr ) ) {
		RasterizerError( 143, hr );
	}
}

/*
================
Q_Texture::CopyFrameBuffer
================
*/
void Q_Texture::CopyFrameBuffer() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	// GetRenderTargetData converts nothing, so the formats must be equal. A difference in size is
	// left to the device, whose failure is reported as 145.
	if ( r.device == nullptr || r.frameBuffer == nullptr || !dynamic || texture == nullptr ||
		 format != (uint32_t)r.backBufferFormat ) {
		return;
	}
	IDirect3DSurface9 *surface = nullptr;
	HRESULT			   hr = texture->GetSurfaceLevel( 0, &surface );
	if ( FAILED( hr ) ) {
		RasterizerError( 144, hr );
		return;
	}
	// Only the system-memory copy receives the picture. It can then be saved with SaveTga, or
	// drawn after UpdateDynamic.
	hr = r.device->GetRenderTargetData( r.frameBuffer, surface );
	if ( FAILED( hr ) ) {
		RasterizerError( 145, hr );
	}
	// GetSurfaceLevel added a reference, which has to be given back whether the copy worked or
	// not.
	surface->Release();
}

bool Q_Texture::SaveTga( const Q_String &name ) {
	if ( !dynamic ) {
		return false;
	}
	Q_String path( name );
	path.RemoveExtension();
	Q_String extension;
	extension.AssignNarrow( ".tga" );
	path.Append( extension );
	return WriteTga( path );
}

bool Q_Texture::WriteTga( const Q_String &path ) {
	if ( format != D3DFMT_X1R5G5B5 && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 ) {
		return false;
	}
	int32_t pitch = 0;
	void   *bits = nullptr;
	// Fails while a level is locked and for render targets, because Lock refuses both.
	if ( !Lock( 0, true, pitch, bits ) ) {
		return false;
	}
	// The leading :: picks the global writer; without it the name would mean this method.
	const bool ok = ::WriteTga( path, static_cast<const uint8_t *>( bits ), (uint32_t)pitch, width, height, format );
	Unlock();
	return ok;
}

/*
================
Q_Texture::BuildErrorReport

The prefix names Create whichever operation reports.
================
*/
void Q_Texture::BuildErrorReport( uint32_t code, int32_t result, const Q_String &fileName, Q_String &text ) {
	// For a file a.tga the text starts "Q_Texture::Create -- a.tga -- ", followed by the text for
	// the code.
	text.AssignNarrow( "Q_Texture::Create -- " );
	text.Append( fileName );
	Q_String part;
	part.AssignNarrow( " -- " );
	text.Append( part );
	part.AssignNarrow( GetTextureErrorText( code ) );
	text.Append( part );
	GetDirect3DErrorText( result, text );
	part.AssignNarrow( "\n" );
	text.Append( part );
}

/*
================
Q_Texture::ReportError

Shows the report in a box owned by the game window; the box never blocks without a display.
================
*/
void Q_Texture::ReportError( uint32_t code, int32_t result, const Q_String &fileName ) {
	Q_String text;
	BuildErrorReport( code, result, fileName, text );
	// The copy gives the message box a text that is sure to end in a zero.
	const std::u16string body( text.GetBuffer(), text.GetLength() );
	win::MessageBoxW( g_Rasterizer->window, body.c_str(), u"Q_Texture Error", win::MB_OK );
}
