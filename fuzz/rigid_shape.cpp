// Rigid-shape records: the first byte picks the class (sphere, box, plane, cylinder, capsule) that reads the
// rest; a shape read is of that class, and is tested against a box and a particle and rescaled through 0.

#include <cstdlib>
#include <memory>

#include "base/Q_ByteReader.h"
#include "fuzz/FuzzSupport.h"
#include "render/cloth/Q_RigidBody.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	std::unique_ptr<Q_RigidBodyShape> shape;
	switch ( data[0] % 5 ) {
		case 0: shape = std::make_unique<Q_RigidBodySphere>(); break;
		case 1: shape = std::make_unique<Q_RigidBodyBox>(); break;
		case 2: shape = std::make_unique<Q_RigidBodyPlane>(); break;
		case 3: shape = std::make_unique<Q_RigidBodyCylinder>(); break;
		default: shape = std::make_unique<Q_RigidBodyCapsule>(); break;
	}
	Q_ByteReader in( data + 1, static_cast<uint32_t>( size - 1 ) );
	if ( !shape->Load( in ) ) {
		return 0;
	}
	if ( shape->kind != shape->ClassKind() ) {
		abort();
	}
	Q_OrientedBox box( Q_Vector( 0.5f, 0.25f, 1.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
	volatile bool overlaps = shape->OverlapsBox( box );
	(void)overlaps;
	Q_Vector push, velocity;
	if ( shape->CollideParticle( Q_Vector( 0.1f, 0.2f, 0.3f ), Q_Vector( 0.0f, 0.0f, -1.0f ), push, velocity ) ) {
		FuzzTouch( &push, sizeof( push ) );
		FuzzTouch( &velocity, sizeof( velocity ) );
	}
	shape->SetScale( 2.0f );
	shape->SetScale( 0.0f );
	shape->SetScale( 1.0f );
	return 0;
}
