/*
 * Owns the device's vertex buffers, index buffers and vertex declarations through three pools, and
 * hands out pool nodes as handles. The managers find or free a slot, while the wrapper in the slot
 * makes, locks, binds and releases the device object. All of them share the binding cache in
 * g_Rasterizer, which saves repeated device calls and so must forget an object before it is
 * released. A manager's Init comes before any creation. Around a device reset, ReleaseAll runs
 * first and RestoreAll afterwards, and the handles stay the same throughout.
 */
#include "render/device/Q_VertexBuffer.h"

#include "render/device/Q_RasterizerLocal.h"

#include <vector>

using namespace gfx;

namespace {

Q_ResourcePool<Q_VertexBuffer>		s_vertexBuffers;
Q_ResourcePool<Q_IndexBuffer>		s_indexBuffers;
Q_ResourcePool<Q_VertexDeclaration> s_declarations;

// Drops the cache entries of a buffer whose device buffer goes away, so the next draw binds it again.
void ForgetBinding( const Q_VertexBuffer *vb ) {
	// One buffer may be bound to several streams, so the loop goes on after a match.
	for ( Q_VertexBuffer *&s : g_Rasterizer->streams ) {
		if ( s == vb ) {
			s = nullptr;
		}
	}
}

// There is a single index binding to compare. Lock calls this too, not only the release path.
void ForgetBinding( const Q_IndexBuffer *ib ) {
	if ( g_Rasterizer->boundIndices == ib ) {
		g_Rasterizer->boundIndices = nullptr;
	}
}

} // namespace

/*
===============================================================================

	Q_VertexBuffer

===============================================================================
*/
Q_VertexBuffer::~Q_VertexBuffer() {
	ReleaseDeviceBuffer();
}

// Replaces whatever the object held. The values are stored only after the device call succeeds, so
// a failure past the device check leaves the object empty, with a count of 0.
bool Q_VertexBuffer::Create( uint32_t fvf_, uint32_t stride_, uint32_t count_, bool dynamic_, bool writeOnly_ ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	// This test comes before the release, so a missing device leaves the old buffer and its values
	// untouched.
	if ( device == nullptr ) {
		return false;
	}
	ReleaseBuffer();
	if ( fvf_ == 0 || stride_ == 0 || count_ == 0 ) {
		return false;
	}
	// The product is formed in 64 bits so that an oversized request is refused: 65536 * 65536
	// would wrap to 0 in 32 bits.
	const uint64_t bytes = (uint64_t)stride_ * count_;
	if ( bytes > 0xFFFFFFFFu ) {
		return false;
	}
	uint32_t usage = dynamic_ ? D3DUSAGE_DYNAMIC : 0;
	if ( writeOnly_ ) {
		usage |= D3DUSAGE_WRITEONLY;
	}
	// Direct3D 9 does not accept dynamic usage in the managed pool, so the usage and the pool must
	// change together. Default-pool buffers have to be released before a device reset, which is
	// what ReleaseAll is for.
	const HRESULT hr = device->CreateVertexBuffer( (uint32_t)bytes, usage, fvf_,
												   dynamic_ ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &buffer, nullptr );
	if ( FAILED( hr ) ) {
		buffer = nullptr;
		RasterizerError( 150, hr );
		return false;
	}
	fvf = fvf_;
	stride = stride_;
	count = count_;
	dynamic = dynamic_;
	writeOnly = writeOnly_;
	return true;
}

// A count of 0 marks an object with nothing to create again. When the device refuses the new
// buffer, Create has already cleared the values, so a later Recreate returns false as well.
bool Q_VertexBuffer::Recreate() {
	if ( count == 0 ) {
		return false;
	}
	const uint32_t f = fvf, s = stride, c = count;
	const bool	   d = dynamic, w = writeOnly;
	return Create( f, s, c, d, w );
}

void Q_VertexBuffer::ReleaseDeviceBuffer() {
	// The cache holds the wrapper's address, which stays the same after a Recreate. Were the entry
	// kept, SetStreamSource would take the new device buffer for bound and skip the call.
	ForgetBinding( this );
	if ( buffer != nullptr ) {
		buffer->Release();
		buffer = nullptr;
	}
	// Pointers from an open lock end with the buffer; clearing the flag turns a late Unlock into a
	// no-op.
	locked = false;
}

void Q_VertexBuffer::ReleaseBuffer() {
	ReleaseDeviceBuffer();
	fvf = 0;
	stride = 0;
	count = 0;
	// These match the member initialisers, so a released object equals a newly constructed one.
	dynamic = true;
	writeOnly = true;
}

// Allows one lock at a time: a second call before Unlock returns null. For a static buffer the
// caller's flags are ignored.
void *Q_VertexBuffer::Lock( uint32_t flags, uint32_t lockCount, uint32_t first ) {
	if ( buffer == nullptr || locked ) {
		return nullptr;
	}
	const uint32_t lockFlags = dynamic ? ( flags | D3DLOCK_NOSYSLOCK ) : 0;
	// The sum is taken in 64 bits; with first 0xFFFFFFFF and a lockCount of 2 a 32-bit sum would
	// wrap to 1 and pass.
	if ( (uint64_t)first + lockCount > count ) {
		return nullptr;
	}
	// Makes the next SetStreamSource( 0 ) call the device again. Until then stream 0 counts as
	// empty, and SetFVFFlags would select code 0, so bind after locking and before choosing the
	// FVF.
	if ( g_Rasterizer->streams[0] == this ) {
		g_Rasterizer->streams[0] = nullptr;
	}
	return Direct3DLock( first, lockCount, lockFlags );
}

void *Q_VertexBuffer::LockAll( uint32_t flags ) {
	return Lock( flags, count, 0 );
}

// Turns vertex numbers into bytes: with a stride of 24, first 10 and lockCount 4 give offset 240
// and size 96. The range and the already-locked state are tested in Lock, so a direct caller has
// to ensure both.
void *Q_VertexBuffer::Direct3DLock( uint32_t first, uint32_t lockCount, uint32_t flags ) {
	// A count of 0 is refused because Direct3D 9 reads offset 0 with size 0 as a request for the
	// whole buffer.
	if ( buffer == nullptr || lockCount == 0 ) {
		return nullptr;
	}
	void		 *data = nullptr;
	const HRESULT hr = buffer->Lock( stride * first, stride * lockCount, &data, flags );
	if ( FAILED( hr ) ) {
		RasterizerError( 156, hr );
		return nullptr;
	}
	// Set only after the device has locked, so Unlock reaches the device just for a lock that
	// succeeded.
	locked = true;
	return data;
}

void Q_VertexBuffer::Unlock() {
	if ( !locked ) {
		return;
	}
	// Cleared before the device call: even when that fails and is reported, the buffer can be
	// locked again.
	locked = false;
	const HRESULT hr = buffer->Unlock();
	if ( FAILED( hr ) ) {
		RasterizerError( 152, hr );
	}
}

void Q_VertexBuffer::SetStreamSource( uint32_t stream ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	// The range test must stand first, since it guards the array access next to it.
	if ( stream >= 16 || r.streams[stream] == this || r.device == nullptr ) {
		return;
	}
	r.streams[stream] = this;
	const HRESULT hr = r.device->SetStreamSource( stream, buffer, 0, stride );
	if ( FAILED( hr ) ) {
		RasterizerError( 153, hr );
	}
}

// Reads the code from the stream 0 cache entry, so SetStreamSource( 0 ) has to come first. Nothing
// happens while vertexShaderSlot is not 0.
void Q_VertexBuffer::SetFVFFlags() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.vertexShaderSlot != 0 || r.device == nullptr ) {
		return;
	}
	HRESULT hr = r.device->SetVertexShader( nullptr );
	if ( FAILED( hr ) ) {
		RasterizerError( 154, hr );
	}
	const uint32_t code = r.streams[0] ? r.streams[0]->GetFVF() : 0;
	// Widening to a signed 64-bit value keeps the code from ever equalling a negative currentFvf.
	if ( (int64_t)code != r.currentFvf ) {
		hr = r.device->SetFVF( code );
		if ( FAILED( hr ) ) {
			RasterizerError( 155, hr );
		}
		r.currentFvf = code;
		// In Direct3D 9 setting an FVF replaces the current vertex declaration, so the cached one
		// no longer holds.
		r.currentDeclaration = nullptr;
	}
}

/*
===============================================================================

	Q_IndexBuffer

===============================================================================
*/
Q_IndexBuffer::~Q_IndexBuffer() {
	ReleaseDeviceBuffer();
}

bool Q_IndexBuffer::Create( uint32_t count_, bool dynamic_, bool writeOnly_ ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	// The upper limit keeps the byte size in 32 bits: 0x7FFFFFFF * 2 is 0xFFFFFFFE. Unlike the
	// vertex version, all argument checks come before the release, so a refused count keeps the
	// old buffer.
	if ( device == nullptr || count_ == 0 || count_ > 0x7FFFFFFFu ) {
		return false;
	}
	ReleaseBuffer();
	uint32_t usage = dynamic_ ? D3DUSAGE_DYNAMIC : 0;
	if ( writeOnly_ ) {
		usage |= D3DUSAGE_WRITEONLY;
	}
	const HRESULT hr = device->CreateIndexBuffer( count_ * 2, usage, D3DFMT_INDEX16,
												  dynamic_ ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &buffer, nullptr );
	if ( FAILED( hr ) ) {
		buffer = nullptr;
		RasterizerError( 157, hr );
		return false;
	}
	count = count_;
	dynamic = dynamic_;
	writeOnly = writeOnly_;
	return true;
}

// Follows the vertex version: a count of 0 means nothing to restore, and a refusal by the device
// leaves the object empty.
bool Q_IndexBuffer::Recreate() {
	if ( count == 0 ) {
		return false;
	}
	const uint32_t c = count;
	const bool	   d = dynamic, w = writeOnly;
	return Create( c, d, w );
}

void Q_IndexBuffer::ReleaseDeviceBuffer() {
	// Without this SetIndices would see the same wrapper and skip binding its new device buffer.
	ForgetBinding( this );
	if ( buffer != nullptr ) {
		buffer->Release();
		buffer = nullptr;
	}
	locked = false;
}

void Q_IndexBuffer::ReleaseBuffer() {
	ReleaseDeviceBuffer();
	count = 0;
	dynamic = true;
	writeOnly = true;
}

// Has the rules of the vertex lock, counted in indices.
uint16_t *Q_IndexBuffer::Lock( uint32_t flags, uint32_t lockCount, uint32_t first ) {
	if ( buffer == nullptr || locked ) {
		return nullptr;
	}
	const uint32_t lockFlags = dynamic ? ( flags | D3DLOCK_NOSYSLOCK ) : 0;
	if ( (uint64_t)first + lockCount > count ) {
		return nullptr;
	}
	// The next SetIndices then reaches the device even for the same buffer.
	ForgetBinding( this );
	return Direct3DLock( first, lockCount, lockFlags );
}

uint16_t *Q_IndexBuffer::LockAll( uint32_t flags ) {
	return Lock( flags, count, 0 );
}

// Each index takes 2 bytes, so first 6 and lockCount 3 give offset 12 and size 6. As with
// vertices, the range test is left to Lock and a count of 0 is refused.
uint16_t *Q_IndexBuffer::Direct3DLock( uint32_t first, uint32_t lockCount, uint32_t flags ) {
	if ( buffer == nullptr || lockCount == 0 ) {
		return nullptr;
	}
	void		 *data = nullptr;
	const HRESULT hr = buffer->Lock( 2 * first, 2 * lockCount, &data, flags );
	if ( FAILED( hr ) ) {
		RasterizerError( 164, hr );
		return nullptr;
	}
	locked = true;
	return static_cast<uint16_t *>( data );
}

void Q_IndexBuffer::Unlock() {
	if ( !locked ) {
		return;
	}
	locked = false;
	const HRESULT hr = buffer->Unlock();
	if ( FAILED( hr ) ) {
		RasterizerError( 159, hr );
	}
}

void Q_IndexBuffer::SetIndices() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	if ( r.boundIndices == this || r.device == nullptr ) {
		return;
	}
	r.boundIndices = this;
	const HRESULT hr = r.device->SetIndices( buffer );
	if ( FAILED( hr ) ) {
		RasterizerError( 163, hr );
	}
}

/*
===============================================================================

	Q_VertexDeclaration

===============================================================================
*/
Q_VertexDeclaration::~Q_VertexDeclaration() {
	Kill();
}

/*
================
Q_VertexDeclaration::Create

Elements per stream in the order position, pre-transformed position, normal, point size, diffuse,
specular, texture sets; texture usage indices continue across the streams.
================
*/
bool Q_VertexDeclaration::Create( const uint32_t *codes ) {
	// The old declaration goes before any check, so every failing call leaves the object empty.
	Kill();
	IDirect3DDevice9 *device = g_Rasterizer->device;
	if ( codes == nullptr || codes[0] == 0 || device == nullptr ) {
		return false;
	}
	std::vector<D3DVERTEXELEMENT9> elements;
	// Counts the texture sets of earlier streams: if stream 0 has two sets, the first set of
	// stream 1 gets usage index 2.
	uint8_t						   texIndex = 0;
	// the list holds at most 16 elements; further ones are refused
	auto						   add = [&elements]( uint16_t stream, uint16_t &offset, uint8_t type, uint8_t usage, uint8_t index,
							  uint16_t size ) {
		  if ( elements.size() >= 16 ) {
			  return false;
		  }
		  // The offset is a reference to the stream's running position, so each element lands
		  // directly behind the one before it.
		  elements.push_back( { stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, index } );
		  offset = (uint16_t)( offset + size );
		  return true;
	};
	bool ok = true;
	// Reading stops at the first 0 code, so later entries are never seen; a full list of 16 needs
	// no terminator. Offsets start again at 0 in each stream.
	for ( uint16_t s = 0; s < 16 && codes[s] != 0 && ok; s++ ) {
		const uint32_t c = codes[s];
		uint16_t	   offset = 0;
		if ( c & D3DFVF_XYZ ) ok = ok && add( s, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12 );
		if ( c & D3DFVF_XYZRHW ) ok = ok && add( s, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16 );
		if ( c & D3DFVF_NORMAL ) ok = ok && add( s, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12 );
		if ( c & D3DFVF_PSIZE ) ok = ok && add( s, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4 );
		if ( c & D3DFVF_DIFFUSE ) ok = ok && add( s, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4 );
		if ( c & D3DFVF_SPECULAR ) ok = ok && add( s, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4 );
		uint32_t sets = 0;
		// Bits 8 to 11 hold the number of sets. The larger patterns are tested first because they
		// contain the smaller ones: 0x500 fails the tests for 7 and 6, matches the one for 5, and
		// would also match the one for 4.
		if ( c & 0x800 )
			sets = 8;
		else if ( ( c & 0x700 ) == 0x700 )
			sets = 7;
		else if ( ( c & 0x600 ) == 0x600 )
			sets = 6;
		else if ( ( c & 0x500 ) == 0x500 )
			sets = 5;
		else if ( c & 0x400 )
			sets = 4;
		else if ( ( c & 0x300 ) == 0x300 )
			sets = 3;
		else if ( c & 0x200 )
			sets = 2;
		else if ( c & 0x100 )
			sets = 1;
		for ( uint32_t i = 0; i < sets && ok; i++ ) {
			// Each set has two size bits starting at bit 16, where 0 means two floats, 1 three, 2
			// four and 3 one. For code 0x40200 set 0 reads 0 and takes 8 bytes, while set 1 reads
			// 1 and takes 12.
			const uint32_t bits = ( c >> ( 16 + 2 * i ) ) & 3;
			const uint8_t  index = (uint8_t)( texIndex + i );
			if ( bits == 3 )
				ok = add( s, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, index, 4 );
			else if ( bits == 2 )
				ok = add( s, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, index, 16 );
			else if ( bits == 1 )
				ok = add( s, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, index, 12 );
			else
				ok = add( s, offset, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, index, 8 );
		}
		texIndex = (uint8_t)( texIndex + sets );
	}
	if ( !ok ) {
		return false;
	}
	// The end marker bypasses the limit of 16, so the array may hold 17 entries.
	elements.push_back( D3DDECL_END() );
	const HRESULT hr = device->CreateVertexDeclaration( elements.data(), &declaration );
	if ( FAILED( hr ) ) {
		declaration = nullptr;
		RasterizerError( 160, hr );
		return false;
	}
	return true;
}

void Q_VertexDeclaration::Kill() {
	if ( declaration != nullptr ) {
		// The cache holds the device pointer here, not the wrapper. A later declaration could get
		// the same address and be mistaken for the one already set.
		if ( g_Rasterizer->currentDeclaration == declaration ) {
			g_Rasterizer->currentDeclaration = nullptr;
		}
		declaration->Release();
		declaration = nullptr;
	}
}

/*
===============================================================================

	The buffer pools

===============================================================================
*/
void Q_VertexBufferManager::Init( uint32_t size ) {
	// Emptying the pool first lets Init be called again; handles from before are then invalid.
	Kill();
	s_vertexBuffers.Init( size );
	for ( Q_VertexBuffer *&s : g_Rasterizer->streams ) {
		s = nullptr;
	}
}

void Q_VertexBufferManager::Kill() {
	// Free takes the node out of the used list, so the loop asks for the first used node again
	// instead of following next.
	for ( HQVERTEXBUFFER h = s_vertexBuffers.FirstUsed(); h != nullptr; h = s_vertexBuffers.FirstUsed() ) {
		h->data->ReleaseBuffer();
		s_vertexBuffers.Free( h );
	}
	s_vertexBuffers.Kill();
}

static HQVERTEXBUFFER CreateVertexBuffer( uint32_t count, uint32_t fvf, uint32_t stride, bool dynamic,
										  bool writeOnly ) {
	// The slot is only peeked at until the device buffer exists, so a failure leaves it free.
	// Nothing may take a slot between PeekFree and TakeFree, or the handle would name another
	// buffer.
	Q_VertexBuffer *vb = s_vertexBuffers.PeekFree();
	if ( vb == nullptr || !vb->Create( fvf, stride, count, dynamic, writeOnly ) ) {
		return nullptr;
	}
	return s_vertexBuffers.TakeFree();
}

HQVERTEXBUFFER Q_VertexBufferManager::CreateDynamicVertexBuffer( uint32_t count, uint32_t fvf, uint32_t stride,
																 bool writeOnly ) {
	return CreateVertexBuffer( count, fvf, stride, true, writeOnly );
}

HQVERTEXBUFFER Q_VertexBufferManager::CreateStaticVertexBuffer( uint32_t count, uint32_t fvf, uint32_t stride,
																bool writeOnly ) {
	return CreateVertexBuffer( count, fvf, stride, false, writeOnly );
}

void Q_VertexBufferManager::DestroyVertexBuffer( HQVERTEXBUFFER handle ) {
	if ( !Q_Rasterizer::IsInitialized() ) {
		return;
	}
	Q_VertexBuffer *vb = s_vertexBuffers.Get( handle );
	if ( vb == nullptr ) {
		return;
	}
	// The device buffer goes before the slot, so that a free slot holds none.
	vb->ReleaseBuffer();
	s_vertexBuffers.Free( handle );
}

Q_VertexBuffer *Q_VertexBufferManager::GetVertexBuffer( HQVERTEXBUFFER handle ) {
	return s_vertexBuffers.Get( handle );
}

// Both ReleaseAll and RestoreAll add 1, so a full reset adds 2. Compare a remembered value for
// inequality; it is not a number of resets.
static uint32_t s_vertexBufferLosses = 0;

uint32_t Q_VertexBufferManager::GetLossCount() {
	return s_vertexBufferLosses;
}

void Q_VertexBufferManager::ReleaseAll() {
	s_vertexBufferLosses++;
	// Static buffers are released too, so their contents also have to be written again. The nodes
	// stay in use, which makes following next valid here.
	for ( HQVERTEXBUFFER h = s_vertexBuffers.FirstUsed(); h != nullptr; h = h->next ) {
		h->data->ReleaseDeviceBuffer();
	}
}

void Q_VertexBufferManager::RestoreAll() {
	s_vertexBufferLosses++;
	for ( HQVERTEXBUFFER h = s_vertexBuffers.FirstUsed(); h != nullptr; h = h->next ) {
		// The result is not used: a buffer that fails keeps its slot and handle, and its Lock
		// returns null.
		h->data->Recreate();
	}
}

uint32_t Q_VertexBufferManager::GetUsedCount() {
	return s_vertexBuffers.GetUsedCount();
}

void Q_IndexBufferManager::Init( uint32_t size ) {
	Kill();
	s_indexBuffers.Init( size );
	g_Rasterizer->boundIndices = nullptr;
}

void Q_IndexBufferManager::Kill() {
	// Restarts from the first used node each time, as in the vertex pool.
	for ( HQINDEXBUFFER h = s_indexBuffers.FirstUsed(); h != nullptr; h = s_indexBuffers.FirstUsed() ) {
		h->data->ReleaseBuffer();
		s_indexBuffers.Free( h );
	}
	s_indexBuffers.Kill();
}

static HQINDEXBUFFER CreateIndexBuffer( uint32_t count, bool dynamic, bool writeOnly ) {
	// Peek, create, then take, so a failed creation uses up no slot.
	Q_IndexBuffer *ib = s_indexBuffers.PeekFree();
	if ( ib == nullptr || !ib->Create( count, dynamic, writeOnly ) ) {
		return nullptr;
	}
	return s_indexBuffers.TakeFree();
}

HQINDEXBUFFER Q_IndexBufferManager::CreateDynamicIndexBuffer( uint32_t count, bool writeOnly ) {
	return CreateIndexBuffer( count, true, writeOnly );
}

HQINDEXBUFFER Q_IndexBufferManager::CreateStaticIndexBuffer( uint32_t count, bool writeOnly ) {
	return CreateIndexBuffer( count, false, writeOnly );
}

void Q_IndexBufferManager::DestroyIndexBuffer( HQINDEXBUFFER handle ) {
	if ( !Q_Rasterizer::IsInitialized() ) {
		return;
	}
	Q_IndexBuffer *ib = s_indexBuffers.Get( handle );
	if ( ib == nullptr ) {
		return;
	}
	ib->ReleaseBuffer();
	s_indexBuffers.Free( handle );
}

Q_IndexBuffer *Q_IndexBufferManager::GetIndexBuffer( HQINDEXBUFFER handle ) {
	return s_indexBuffers.Get( handle );
}

void Q_IndexBufferManager::ReleaseAll() {
	// The vertex loss counter is not touched here.
	for ( HQINDEXBUFFER h = s_indexBuffers.FirstUsed(); h != nullptr; h = h->next ) {
		h->data->ReleaseDeviceBuffer();
	}
}

void Q_IndexBufferManager::RestoreAll() {
	for ( HQINDEXBUFFER h = s_indexBuffers.FirstUsed(); h != nullptr; h = h->next ) {
		if ( h->data->GetCount() != 0 && !h->data->Recreate() ) {
			// Create has reported; the loop goes on
		}
	}
}

uint32_t Q_IndexBufferManager::GetUsedCount() {
	return s_indexBuffers.GetUsedCount();
}

void Q_VertexDeclarationManager::Init( uint32_t size ) {
	Kill();
	s_declarations.Init( size );
}

void Q_VertexDeclarationManager::Kill() {
	// Kill on the wrapper also clears currentDeclaration if it was the one set.
	for ( HQVERTEXDECLARATION h = s_declarations.FirstUsed(); h != nullptr; h = s_declarations.FirstUsed() ) {
		h->data->Kill();
		s_declarations.Free( h );
	}
	s_declarations.Kill();
}

// The codes are read during the call and not kept, so the caller's array may be temporary.
HQVERTEXDECLARATION Q_VertexDeclarationManager::CreateVertexDeclaration( const uint32_t *codes ) {
	Q_VertexDeclaration *decl = s_declarations.PeekFree();
	if ( decl == nullptr || !decl->Create( codes ) ) {
		return nullptr;
	}
	return s_declarations.TakeFree();
}

void Q_VertexDeclarationManager::DestroyVertexDeclaration( HQVERTEXDECLARATION handle ) {
	Q_VertexDeclaration *decl = s_declarations.Get( handle );
	if ( decl == nullptr ) {
		return;
	}
	// Releases the device object first, so the slot goes back empty.
	decl->Kill();
	s_declarations.Free( handle );
}

Q_VertexDeclaration *Q_VertexDeclarationManager::GetVertexDeclaration( HQVERTEXDECLARATION handle ) {
	return s_declarations.Get( handle );
}
