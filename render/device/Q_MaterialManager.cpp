/*
 * Hands out materials from two pools sized at Init: one for a caller's own materials, one for
 * shared records read from files. Archive materials go through a table indexed by archive number,
 * so a second request for an index raises a count instead of loading again. Shared records own
 * texture references, while destroying or killing plain materials releases none. A free slot is
 * peeked at, filled and then taken, so a failed load leaves the pool as it was.
 */
#include "render/device/Q_Material.h"

#include "render/device/Q_RasterizerLocal.h"
#include "render/device/Q_TextureManager.h"

namespace {

// One slot per archive index. A null handle goes with a count of 0 and means the material is not
// loaded.
struct SharedEntry {
	uint32_t		 references;
	HQSHAREDMATERIAL handle;
};

struct MaterialManagerState {
	Q_ResourcePool<Q_Material>		 materials;
	Q_ResourcePool<Q_SharedMaterial> shared;
	SharedEntry						*table = nullptr;
	uint32_t						 tableCount = 0;
	Q_ArchiveHandle					 archive = nullptr;
};

MaterialManagerState s_materials;

// Releases the 16 sampler textures of a shared record and forgets its index.
void ReleaseRecordTextures( Q_SharedMaterial &record ) {
	for ( Q_MaterialSampler &s : record.material.samplers ) {
		if ( s.texture != nullptr ) {
			Q_TextureManager::ReleaseTexture( s.texture );
			s.texture = nullptr;
		}
	}
	record.archiveIndex = -1;
}

} // namespace

/*
================
Q_MaterialManager::Init
================
*/
void Q_MaterialManager::Init( uint32_t materials, uint32_t sharedMaterials ) {
	Kill();
	s_materials.shared.Init( sharedMaterials );
	s_materials.materials.Init( materials );
	Q_Material::ResetDeviceState();
}

void Q_MaterialManager::Kill() {
	// Textures are released while the records still exist, since the pool's Kill below ends them.
	for ( HQSHAREDMATERIAL h = s_materials.shared.FirstUsed(); h != nullptr; h = h->next ) {
		ReleaseRecordTextures( *h->data );
	}
	// The entries are emptied but the table stays allocated with its archive, so after a new Init
	// an index can load again.
	for ( uint32_t i = 0; i < s_materials.tableCount; i++ ) {
		s_materials.table[i] = { 0, nullptr };
	}
	s_materials.shared.Kill();
	for ( HQMATERIAL h = s_materials.materials.FirstUsed(); h != nullptr; h = h->next ) {
		// These materials may hold handles copied from shared records without a reference, so they
		// are reset and no texture is released.
		h->data->SetDefaults();
	}
	s_materials.materials.Kill();
	Q_Material::FreeDeviceState();
}

HQMATERIAL Q_MaterialManager::CreateMaterial() {
	Q_Material *m = s_materials.materials.PeekFree();
	if ( m == nullptr ) {
		return nullptr;
	}
	m->SetDefaultMaterial();
	return s_materials.materials.TakeFree();
}

// The clone copies texture handles without taking references, so the shared material has to be
// held for as long as the clone draws with its textures.
HQMATERIAL Q_MaterialManager::CloneSharedMaterial( HQSHAREDMATERIAL sharedHandle ) {
	Q_SharedMaterial *record = s_materials.shared.Get( sharedHandle );
	Q_Material		 *m = s_materials.materials.PeekFree();
	if ( record == nullptr || m == nullptr ) {
		return nullptr;
	}
	m->Copy( record->material );
	return s_materials.materials.TakeFree();
}

void Q_MaterialManager::DestroyMaterial( HQMATERIAL handle ) {
	Q_Material *m = s_materials.materials.Get( handle );
	if ( m == nullptr ) {
		return;
	}
	m->SetDefaults();
	s_materials.materials.Free( handle );
}

Q_Material *Q_MaterialManager::GetMaterial( HQMATERIAL handle ) {
	return s_materials.materials.Get( handle );
}

/*
================
Q_MaterialManager::GetSharedMaterial
================
*/
HQSHAREDMATERIAL Q_MaterialManager::GetSharedMaterial( uint32_t index ) {
	if ( index >= s_materials.tableCount || s_materials.archive == nullptr ) {
		return nullptr;
	}
	SharedEntry &entry = s_materials.table[index];
	if ( entry.handle != nullptr ) {
		entry.references++;
		return entry.handle;
	}
	Q_SharedMaterial *record = s_materials.shared.PeekFree();
	if ( record == nullptr ) {
		return nullptr;
	}
	if ( !record->material.LoadFromArchive( index, s_materials.archive ) ) {
		// A load can fail after some samplers already hold textures. Those references are given
		// back, and the slot, never taken, remains free.
		ReleaseRecordTextures( *record );
		record->material.SetDefaults();
		return nullptr;
	}
	record->archiveIndex = (int32_t)index;
	HQSHAREDMATERIAL h = s_materials.shared.TakeFree();
	entry = { 1, h };
	return h;
}

// Files loaded by name bypass the table: loading the same name twice gives two separate records,
// each released once.
HQSHAREDMATERIAL Q_MaterialManager::LoadSharedMaterial( const Q_String &fileName ) {
	Q_SharedMaterial *record = s_materials.shared.PeekFree();
	if ( record == nullptr ) {
		return nullptr;
	}
	if ( !record->material.LoadFromFile( fileName, s_materials.archive ) ) {
		ReleaseRecordTextures( *record );
		record->material.SetDefaults();
		return nullptr;
	}
	record->archiveIndex = -1;
	return s_materials.shared.TakeFree();
}

void Q_MaterialManager::ReleaseSharedMaterial( HQSHAREDMATERIAL handle ) {
	Q_SharedMaterial *record = s_materials.shared.Get( handle );
	if ( !Q_Rasterizer::IsInitialized() || record == nullptr ) {
		return;
	}
	const int32_t index = record->archiveIndex;
	// The handle comparison makes sure the count belongs to this very record. With 3 references a
	// release leaves 2 and returns; at 1 the entry is emptied and the record freed. Index -1 goes
	// straight to freeing.
	if ( index >= 0 && (uint32_t)index < s_materials.tableCount && s_materials.table[index].handle == handle ) {
		SharedEntry &entry = s_materials.table[index];
		if ( entry.references > 1 ) {
			entry.references--;
			return;
		}
		entry = { 0, nullptr };
	}
	ReleaseRecordTextures( *record );
	record->material.SetDefaults();
	s_materials.shared.Free( handle );
}

Q_SharedMaterial *Q_MaterialManager::GetSharedMaterialRecord( HQSHAREDMATERIAL handle ) {
	return s_materials.shared.Get( handle );
}

void Q_MaterialManager::InitSharedTable( uint32_t count, Q_ArchiveHandle archive ) {
	FreeSharedTable();
	if ( count > 0 ) {
		s_materials.table = new SharedEntry[count];
		for ( uint32_t i = 0; i < count; i++ ) {
			s_materials.table[i] = { 0, nullptr };
		}
	}
	s_materials.tableCount = count;
	s_materials.archive = archive;
}

void Q_MaterialManager::FreeSharedTable() {
	delete[] s_materials.table;
	s_materials.table = nullptr;
	s_materials.tableCount = 0;
	s_materials.archive = nullptr;
}

uint32_t Q_MaterialManager::GetSharedReferenceCount( uint32_t index ) {
	return index < s_materials.tableCount ? s_materials.table[index].references : 0;
}

uint32_t Q_MaterialManager::GetUsedCount() {
	return s_materials.materials.GetUsedCount();
}

uint32_t Q_MaterialManager::GetSharedUsedCount() {
	return s_materials.shared.GetUsedCount();
}
