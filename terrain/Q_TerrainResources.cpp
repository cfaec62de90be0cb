#include "base/Q_File.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/Q_Terrain.h"

namespace {

Q_TerrainTexture AcquireManagedTexture( int32_t index, void * ) {
	return index < 0 ? nullptr : Q_TextureManager::GetTexture( static_cast<uint32_t>( index ) );
}

void ReleaseManagedTexture( Q_TerrainTexture texture, void * ) {
	Q_TextureManager::ReleaseTexture( static_cast<HQTEXTURE>( texture ) );
}

// A new pool material filled from the MATL chunk; a failed read gives it back.
bool ReadManagedMaterial( Q_File &file, void **material, void * ) {
	HQMATERIAL handle = Q_MaterialManager::CreateMaterial();
	if ( handle == nullptr ) {
		return false;
	}
	*material = handle;
	return Q_MaterialManager::GetMaterial( handle )->ReadFromFile( file );
}

bool CreateManagedMaterial( void **material, void * ) {
	*material = Q_MaterialManager::CreateMaterial();
	return *material != nullptr;
}

void ReleaseManagedMaterial( void *material, void * ) {
	HQMATERIAL handle = static_cast<HQMATERIAL>( material );
	// After the material manager has shut down (a fatal exit) the handle resolves to nothing.
	if ( Q_Material *m = Q_MaterialManager::GetMaterial( handle ) ) {
		m->SetDefaults();
	}
	Q_MaterialManager::DestroyMaterial( handle );
}

} // namespace

/*
================
Q_TerrainUseDeviceResources
================
*/
void Q_TerrainUseDeviceResources( Q_Terrain &terrain ) {
	terrain.SetTextureSource( { &AcquireManagedTexture, &ReleaseManagedTexture, nullptr } );
	terrain.SetMaterialReader( &ReadManagedMaterial, &ReleaseManagedMaterial, nullptr, &CreateManagedMaterial );
}
