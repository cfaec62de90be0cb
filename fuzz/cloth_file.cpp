// Cloth files: the reader over the input; an accepted cloth is stepped (forces, springs, self-collision,
// pins, collision with a capsule) and its strip indices and both walks are built, all within its arrays.

#include <vector>

#include "base/Q_ByteReader.h"
#include "fuzz/FuzzSupport.h"
#include "render/cloth/Q_Cloth.h"
#include "render/cloth/Q_RigidBody.h"
#include "render/models/Q_ClothServices.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const bool pools = ( Q_MaterialManager::Init( 4, 1 ), true );
	(void)pools;
	Q_Cloth		 cloth;
	Q_ByteReader in( data, static_cast<uint32_t>( size ) );
	if ( !cloth.Read( in ) ) {
		cloth.Clear();
		return 0;
	}
	cloth.FinishLoad();
	std::vector<uint16_t> indices( cloth.GridIndexCount() );
	cloth.BuildIndices( indices.data() );
	for ( uint16_t i : indices ) {
		if ( i >= 2u * cloth.particleCount ) {
			__builtin_trap();
		}
	}
	FuzzTouch( indices.data(), static_cast<uint32_t>( indices.size() * sizeof( uint16_t ) ) );
	if ( cloth.particleCount <= 400 ) {
		Q_RigidBodyManager::Init();
		Q_RigidBodyCapsule capsule;
		capsule.Reset();
		Q_RigidBodyShape *body = Q_RigidBodyManager::Create( capsule );
		cloth.AddCollider( body );
		cloth.settings.selfCollision = 1;
		g_ClothEnabled = true;
		cloth.Simulate( true, 250 );
		FuzzTouch( cloth.particles.data(), static_cast<uint32_t>( cloth.particles.size() * sizeof( Q_ClothParticle ) ) );
		cloth.Clear();
		Q_RigidBodyManager::Kill();
	}
	cloth.Clear();
	return 0;
}
