/*
 * Hands out textures from a fixed pool and shares those loaded from the archive. Creation goes
 * through CreateWith, which fills a free texture and marks it used only on success; ReleaseTexture
 * empties it and returns it to the pool. A table indexed by archive entry maps to the loaded
 * handle and its reference count, and the index stored in the texture leads back to that entry.
 * One lock guards pool, table and scratch image during these steps. Around a device reset,
 * ReleaseDefaultPoolTextures comes before and RecreateDefaultPoolTextures after.
 */
#include "render/device/Q_TextureManager.h"

#include "base/Q_CriticalSection.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerLocal.h"

#include <mutex>

namespace {

// Either empty (0 and null) or loaded, with at least one reference; a null handle is what makes
// GetTexture load.
struct TableEntry {
	uint32_t  references;
	HQTEXTURE handle;
};

struct TextureManagerState {
	Q_ResourcePool<Q_Texture> pool;
	TableEntry				 *table = nullptr;
	uint32_t				  tableCount = 0;
	Q_ArchiveHandle			  archive = nullptr;
	uint8_t					 *scratch = nullptr;
	uint32_t				  scratchWidth = 0;
	uint32_t				  scratchHeight = 0;
};

TextureManagerState s_textures;

// The texture lock: made once, it outlives the pool so the table may be built before the rasterizer.
Q_CriticalSection &TextureLock() {
	// Never deleted, so code that runs while static objects are destroyed can still enter it.
	static Q_CriticalSection *lock = &( new Q_CriticalSection )->Init();
	return *lock;
}

// Scopes nest: Init holds the lock while Kill and FreeScratchImage take it again, so the lock must
// admit its own holder.
class LockScope {
public:
	LockScope() { TextureLock().Enter(); }
	~LockScope() { TextureLock().Leave(); }
};

// Takes a free texture, runs the step on it and moves it to the used list on success.
template <typename STEP>
HQTEXTURE CreateWith( STEP step ) {
	// Peeking leaves the texture on the free list, so a failed step needs only a Reset. The caller
	// must hold the lock, or another thread could take this texture before TakeFree does.
	Q_Texture *t = s_textures.pool.PeekFree();
	if ( t == nullptr ) {
		return nullptr;
	}
	if ( !step( *t ) ) {
		t->Reset();
		return nullptr;
	}
	return s_textures.pool.TakeFree();
}

} // namespace

/*
================
Q_TextureManager::Init
================
*/
void Q_TextureManager::Init( uint32_t size ) {
	LockScope lock;
	// Makes a second Init start from an empty pool.
	Kill();
	s_textures.pool.Init( size );
	EnsureScratchImage( 512, 512 );
}

void Q_TextureManager::Kill() {
	LockScope lock;
	for ( HQTEXTURE h = s_textures.pool.FirstUsed(); h != nullptr; h = h->next ) {
		h->data->ReleaseBuffer();
		h->data->ClearFields();
	}
	// The handles point into the pool that is about to go. Table size and archive stay, so after
	// another Init the textures load again on request.
	for ( uint32_t i = 0; i < s_textures.tableCount; i++ ) {
		s_textures.table[i] = { 0, nullptr };
	}
	s_textures.pool.Kill();
	FreeScratchImage();
}

HQTEXTURE Q_TextureManager::GetTexture( uint32_t index ) {
	LockScope lock;
	if ( index >= s_textures.tableCount || s_textures.archive == nullptr ) {
		return nullptr;
	}
	TableEntry &entry = s_textures.table[index];
	if ( entry.handle != nullptr ) {
		entry.references++;
		return entry.handle;
	}
	const Q_ArchiveHandle archive = s_textures.archive;
	HQTEXTURE			  h = CreateWith( [&]( Q_Texture &t ) { return t.LoadFromArchive( index, archive ); } );
	// A failed load leaves the entry empty, and the next request tries again.
	if ( h != nullptr ) {
		entry = { 1, h };
	}
	return h;
}

HQTEXTURE Q_TextureManager::AddReference( HQTEXTURE handle ) {
	LockScope  lock;
	Q_Texture *t = s_textures.pool.Get( handle );
	// The index alone proves nothing, as the table may have been rebuilt since; the entry must
	// hold this very handle.
	if ( !Q_Rasterizer::IsInitialized() || t == nullptr || t->GetArchiveIndex() < 0 ||
		 (uint32_t)t->GetArchiveIndex() >= s_textures.tableCount ||
		 s_textures.table[t->GetArchiveIndex()].handle != handle ) {
		return nullptr;
	}
	s_textures.table[t->GetArchiveIndex()].references++;
	return handle;
}

HQTEXTURE Q_TextureManager::LoadTexture( const Q_String &fileName ) {
	LockScope			  lock;
	const Q_ArchiveHandle archive = s_textures.archive;
	return CreateWith( [&]( Q_Texture &t ) {
		const bool ok = t.LoadFromFile( fileName, archive );
		// Marks the texture as outside the table, even if it came from the archive by name, so its
		// one release frees it.
		t.SetArchiveIndex( -1 );
		return ok;
	} );
}

HQTEXTURE Q_TextureManager::CreateTexture( uint32_t width, uint32_t height, uint32_t format, uint32_t levels,
										   bool renderTarget ) {
	LockScope lock;
	return CreateWith( [&]( Q_Texture &t ) { return t.Create( format, width, height, renderTarget, levels ); } );
}

// The last argument is ignored.
HQTEXTURE Q_TextureManager::CreateDynamicTexture( uint32_t width, uint32_t height, uint32_t format, bool ) {
	LockScope lock;
	return CreateWith( [&]( Q_Texture &t ) { return t.CreateDynamic( width, height, format ); } );
}

HQTEXTURE Q_TextureManager::CreateCubeMap( uint32_t edgeLength, uint32_t format, bool renderTarget ) {
	LockScope lock;
	return CreateWith( [&]( Q_Texture &t ) { return t.CreateCubeMap( format, edgeLength, renderTarget ); } );
}

/*
================
Q_TextureManager::ReleaseTexture
================
*/
void Q_TextureManager::ReleaseTexture( HQTEXTURE handle ) {
	LockScope  lock;
	Q_Texture *t = s_textures.pool.Get( handle );
	if ( !Q_Rasterizer::IsInitialized() || t == nullptr ) {
		return;
	}
	const int32_t index = t->GetArchiveIndex();
	if ( index >= 0 && (uint32_t)index < s_textures.tableCount && s_textures.table[index].handle == handle ) {
		TableEntry &entry = s_textures.table[index];
		// After two GetTexture calls the count is 2: the first release lowers it to 1 and returns,
		// the second empties the entry and frees the texture.
		if ( entry.references > 1 ) {
			entry.references--;
			return;
		}
		entry = { 0, nullptr };
	}
	// Emptying and unbinding come before Free, after which the pool may give the same handle to a
	// new texture.
	t->Reset();
	Q_Material::UnbindTexture( handle );
	s_textures.pool.Free( handle );
}

Q_Texture *Q_TextureManager::GetTextureObject( HQTEXTURE handle ) {
	LockScope lock;
	return s_textures.pool.Get( handle );
}

// Replaces the table without releasing textures loaded through the old one. A count of 0 leaves no
// table, and the index checks then turn every request away.
void Q_TextureManager::InitTable( uint32_t count, Q_ArchiveHandle archive ) {
	LockScope lock;
	FreeTable();
	if ( count > 0 ) {
		s_textures.table = new TableEntry[count];
		for ( uint32_t i = 0; i < count; i++ ) {
			s_textures.table[i] = { 0, nullptr };
		}
	}
	s_textures.tableCount = count;
	s_textures.archive = archive;
}

void Q_TextureManager::FreeTable() {
	LockScope lock;
	delete[] s_textures.table;
	s_textures.table = nullptr;
	s_textures.tableCount = 0;
	s_textures.archive = nullptr;
}

uint32_t Q_TextureManager::GetTableCount() {
	return s_textures.tableCount;
}

uint32_t Q_TextureManager::GetReferenceCount( uint32_t index ) {
	LockScope lock;
	return index < s_textures.tableCount ? s_textures.table[index].references : 0;
}

/*
================
Q_TextureManager::EnsureScratchImage
================
*/
bool Q_TextureManager::EnsureScratchImage( uint32_t width, uint32_t height ) {
	LockScope lock;
	// Each side is compared, not the area: 1024 x 256 has as many pixels as 512 x 512 but still
	// gets a new buffer.
	if ( s_textures.scratch != nullptr && s_textures.scratchWidth >= width && s_textures.scratchHeight >= height ) {
		return true;
	}
	FreeScratchImage();
	// Sides are clamped, 0 to 1 and 5000 to 4096, and the result is still true, so callers check
	// their own limits first.
	width = width < 1 ? 1 : width > 4096 ? 4096 :
										   width;
	height = height < 1 ? 1 : height > 4096 ? 4096 :
											  height;
	// Four bytes per pixel fit the widest TGA pixel. The old contents are not carried over.
	s_textures.scratch = new uint8_t[(size_t)width * height * 4];
	s_textures.scratchWidth = width;
	s_textures.scratchHeight = height;
	return true;
}

void Q_TextureManager::FreeScratchImage() {
	LockScope lock;
	delete[] s_textures.scratch;
	s_textures.scratch = nullptr;
	s_textures.scratchWidth = s_textures.scratchHeight = 0;
}

// The pointer holds until the image is freed or replaced by a larger one; a load through the
// manager keeps the lock for that whole time.
uint8_t *Q_TextureManager::GetScratchImage() {
	return s_textures.scratch;
}

void Q_TextureManager::GetScratchImageSize( uint32_t &width, uint32_t &height ) {
	width = s_textures.scratchWidth;
	height = s_textures.scratchHeight;
}

// Direct3D 9 refuses a reset while default-pool objects exist. The textures stay in use and keep
// their fields, so handles remain valid.
void Q_TextureManager::ReleaseDefaultPoolTextures() {
	LockScope lock;
	for ( HQTEXTURE h = s_textures.pool.FirstUsed(); h != nullptr; h = h->next ) {
		Q_Texture &t = *h->data;
		if ( t.IsRenderTarget() || t.IsDynamic() || t.GetDepthSurface() != nullptr ||
			 t.GetKind() == Q_Texture::KIND_DEPTH ) {
			t.ReleaseBuffer();
		}
	}
}

void Q_TextureManager::RecreateDefaultPoolTextures() {
	LockScope lock;
	for ( HQTEXTURE h = s_textures.pool.FirstUsed(); h != nullptr; h = h->next ) {
		// Managed textures return at once, and one failure does not stop the rest.
		h->data->Recreate();
	}
}

uint32_t Q_TextureManager::GetUsedCount() {
	return s_textures.pool.GetUsedCount();
}
