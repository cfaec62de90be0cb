/*
 * Pushes single particles against planes, spheres, boxes, cylinders and capsules and checks the
 * push and velocity that come back. Reset gives a shape its default size at the origin, which the
 * expected numbers rest on; SetScale and Load are checked for the sizes they leave. The manager
 * needs its calls in order: Init, Create, FindCandidates with a box around the particle, then
 * GetCollisionResultParticle, which asks the candidates found.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Q_ByteReader.h"
#include "render/cloth/Q_RigidBody.h"
#include "tools/ClothWriter.h"

namespace {

bool Near( const Q_Vector &v, float x, float y, float z ) {
	return std::fabs( v.x - x ) < 1e-3f && std::fabs( v.y - y ) < 1e-3f && std::fabs( v.z - z ) < 1e-3f;
}

TEST( RigidBodyTest, PlaneContacts ) {
	Q_RigidBodyPlane plane;
	plane.Reset();
	Q_Vector push, velocity;
	// After Reset the plane is z = 0 with its normal along +z, so a particle at z = -0.5 is 0.5
	// deep and the push is that depth along the normal.
	ASSERT_TRUE( plane.CollideParticle( Q_Vector( 0.0f, 0.0f, -0.5f ), Q_Vector( 0.0f, 0.0f, -2.0f ), push, velocity ) );
	EXPECT_TRUE( Near( push, 0.0f, 0.0f, 0.5f ) );
	EXPECT_TRUE( Near( velocity, 0.0f, 0.0f, 0.6f ) ) << velocity.z;
	// moving out already: only the push
	ASSERT_TRUE( plane.CollideParticle( Q_Vector( 0.0f, 0.0f, -0.5f ), Q_Vector( 0.0f, 0.0f, 1.0f ), push, velocity ) );
	// This is its own 1.0 plus the push of 0.5; nothing is taken from a velocity that already
	// points outwards.
	EXPECT_TRUE( Near( velocity, 0.0f, 0.0f, 1.5f ) );
	EXPECT_FALSE( plane.CollideParticle( Q_Vector( 3.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, -2.0f ), push, velocity ) ) << "depth 0";
	EXPECT_FALSE( plane.CollideParticle( Q_Vector( 0.0f, 0.0f, 0.1f ), Q_Vector(), push, velocity ) );
}

TEST( RigidBodyTest, ShapesPushOutThroughTheNearestSide ) {
	struct Case {
		const char *name;
		int32_t		kind;
		Q_Vector	at;
		bool		hit;
		Q_Vector	push;
	};
	// The default sizes are radius 1, half length 1 and a box of half size 0.5. A cylinder takes
	// the shorter way out: at y = 0.8 the side is 0.2 away and the end 1.0. A capsule measures
	// from the nearest point of its axis: (0, 0.7, 1.8) is about 1.06 from the axis end at z = 1,
	// so it is a miss.
	const Case cases[] = {
		{ "sphere", 0, Q_Vector( 0.5f, 0.0f, 0.0f ), true, Q_Vector( 0.5f, 0.0f, 0.0f ) },
		{ "sphere outside", 0, Q_Vector( 1.0f, 0.0f, 0.0f ), false, Q_Vector() },
		{ "box", 1, Q_Vector( 0.0f, 0.0f, 0.4f ), true, Q_Vector( 0.0f, 0.0f, 0.1f ) },
		{ "box outside", 1, Q_Vector( 0.6f, 0.0f, 0.0f ), false, Q_Vector() },
		{ "cylinder side", 3, Q_Vector( 0.0f, 0.8f, 0.0f ), true, Q_Vector( 0.0f, 0.2f, 0.0f ) },
		{ "cylinder end", 3, Q_Vector( 0.0f, 0.0f, 0.9f ), true, Q_Vector( 0.0f, 0.0f, 0.1f ) },
		{ "cylinder beyond its end", 3, Q_Vector( 0.0f, 0.0f, 1.1f ), false, Q_Vector() },
		{ "capsule cap", 4, Q_Vector( 0.0f, 0.0f, 1.5f ), true, Q_Vector( 0.0f, 0.0f, 0.5f ) },
		{ "capsule past its cap", 4, Q_Vector( 0.0f, 0.7f, 1.8f ), false, Q_Vector() },
		{ "capsule side", 4, Q_Vector( -0.9f, 0.0f, 0.5f ), true, Q_Vector( -0.1f, 0.0f, 0.0f ) },
	};
	Q_RigidBodySphere	sphere;
	Q_RigidBodyBox		box;
	Q_RigidBodyCylinder cylinder;
	Q_RigidBodyCapsule	capsule;
	// Indexed by a case's kind; no case uses 2, so that place stays null and the Reset loop passes
	// over it.
	Q_RigidBodyShape   *shapes[5] = { &sphere, &box, nullptr, &cylinder, &capsule };
	for ( Q_RigidBodyShape *s : shapes ) {
		if ( s != nullptr ) {
			s->Reset();
		}
	}
	for ( const Case &c : cases ) {
		Q_Vector push, velocity;
		EXPECT_EQ( shapes[c.kind]->CollideParticle( c.at, Q_Vector( 0.0f, 0.0f, 0.0f ), push, velocity ), c.hit ) << c.name;
		if ( c.hit ) {
			EXPECT_TRUE( Near( push, c.push.x, c.push.y, c.push.z ) ) << c.name << ": " << push.x << " " << push.y << " " << push.z;
		}
	}
}

TEST( RigidBodyTest, TheManagerAddsPushesAndAveragesVelocities ) {
	Q_RigidBodyManager::Init();
	Q_RigidBodySphere a, b;
	a.Reset();
	b.Reset();
	b.center.Set( 0.5f, 0.0f, 0.0f );
	Q_RigidBodyShape *bodies[2] = { Q_RigidBodyManager::Create( a ), Q_RigidBodyManager::Create( b ) };
	ASSERT_NE( bodies[0], nullptr );
	ASSERT_NE( bodies[1], nullptr );
	// The particle sits halfway between the centres at 0 and 0.5, so the pushes are 0.75 and -0.75
	// and their sum is zero; it still counts as a hit.
	const Q_Vector x( 0.25f, 0.0f, 0.0f ), u( 0.0f, 0.0f, -1.0f );
	Q_Vector	   pa, va, pb, vb, push, velocity;
	ASSERT_TRUE( bodies[0]->CollideParticle( x, u, pa, va ) );
	ASSERT_TRUE( bodies[1]->CollideParticle( x, u, pb, vb ) );
	Q_OrientedBox around( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
	// The manager takes the velocity first and the position second, the other way round from
	// CollideParticle.
	EXPECT_FALSE( Q_RigidBodyManager::GetCollisionResultParticle( u, x, push, velocity ) ) << "no candidates yet";
	ASSERT_TRUE( Q_RigidBodyManager::FindCandidates( around, bodies, 2 ) );
	ASSERT_TRUE( Q_RigidBodyManager::GetCollisionResultParticle( u, x, push, velocity ) );
	EXPECT_TRUE( Near( push, pa.x + pb.x, pa.y + pb.y, pa.z + pb.z ) );
	EXPECT_TRUE( Near( velocity, ( va.x + vb.x ) / 2, ( va.y + vb.y ) / 2, ( va.z + vb.z ) / 2 ) );
	// a box far away finds none
	Q_OrientedBox far( Q_Vector( 50.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
	EXPECT_FALSE( Q_RigidBodyManager::FindCandidates( far, bodies, 2 ) );
	// the pools: 60 spheres, none more; a destroyed one is handed out again
	for ( uint32_t i = 2; i < 60; i++ ) {
		ASSERT_NE( Q_RigidBodyManager::Create( a ), nullptr ) << i;
	}
	EXPECT_EQ( Q_RigidBodyManager::Create( a ), nullptr );
	Q_RigidBodyManager::Destroy( bodies[1] );
	// Only one place is free, so the new sphere gets the same address; a pointer kept past Destroy
	// would now mean another body.
	EXPECT_EQ( Q_RigidBodyManager::Create( a ), bodies[1] );
	Q_RigidBodyPlane plane;
	plane.Reset();
	EXPECT_EQ( Q_RigidBodyManager::Create( plane ), nullptr ) << "planes are never created";
	Q_RigidBodyManager::Kill();
}

TEST( RigidBodyTest, ScalesAndTheirZeroes ) {
	Q_RigidBodyCylinder c;
	c.Reset();
	c.SetScale( 2.0f );
	EXPECT_FLOAT_EQ( c.radius, 2.0f );
	EXPECT_FLOAT_EQ( c.length, 4.0f );
	EXPECT_FLOAT_EQ( c.radiusSquared, 4.0f );
	EXPECT_FLOAT_EQ( c.halfLength, 2.0f );
	EXPECT_FLOAT_EQ( c.bound, 20.0f );
	// a scale of 0 and back keeps the sizes (no infinities)
	c.SetScale( 0.0f );
	// Sizes are rescaled by new scale / old scale, so a 0 is not taken and the scale stays 2; the
	// next call then halves 2 and 4 back to 1 and 2.
	EXPECT_FLOAT_EQ( c.radius, 2.0f );
	EXPECT_FLOAT_EQ( c.scale, 2.0f );
	c.SetScale( 1.0f );
	EXPECT_FLOAT_EQ( c.radius, 1.0f );
	EXPECT_FLOAT_EQ( c.length, 2.0f );
	Q_RigidBodySphere s;
	s.Reset();
	s.scale = 0.0f; // a template made at scale 0
	// With an old scale of 0 there is no ratio to apply, so the radius keeps its 1.
	s.SetScale( 3.0f );
	EXPECT_FLOAT_EQ( s.radius, 1.0f );
	Q_RigidBodyBox b;
	b.Reset();
	b.SetScale( 4.0f );
	EXPECT_FLOAT_EQ( b.box.extents.x, 2.0f );
	EXPECT_FLOAT_EQ( b.bound, 0.75f );
}

TEST( RigidBodyTest, RecordsAreReadByTheirOwnClassOnly ) {
	RigidShapeRecordForm capsule;
	capsule.kind = 4;
	capsule.radius = 0.3f;
	capsule.length = 3.0f;
	capsule.center = Q_Vector( 0.0f, 0.0f, 2.0f, 1.0f );
	std::vector<uint8_t> bytes = RigidShapeBytes( capsule );
	{
		Q_ByteReader	   in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		Q_RigidBodyCapsule read;
		ASSERT_TRUE( read.Load( in ) );
		EXPECT_FLOAT_EQ( read.radius, 0.3f );
		EXPECT_FLOAT_EQ( read.halfLength, 1.5f );
		EXPECT_FLOAT_EQ( read.center.z, 2.0f );
		EXPECT_EQ( read.flag, 1 );
		EXPECT_FLOAT_EQ( read.scale, 1.0f );
		EXPECT_EQ( in.GetRemaining(), 0u );
	}
	struct Case {
		const char *name;
		int32_t		baseVersion, kindVersion, kind;
		size_t		cut;
	};
	const Case cases[] = {
		{ "kind part of version 101", 100, 101, 4, 0 },
		{ "base part of version 99", 99, 100, 4, 0 },
		{ "a cylinder read as a capsule", 100, 100, 3, 0 },
		{ "a short record", 100, 100, 4, 6 },
	};
	// Each case spoils one thing in the good capsule record above: one of the two version numbers,
	// which must both be 100, the kind, or the last 6 bytes.
	for ( const Case &c : cases ) {
		RigidShapeRecordForm form = capsule;
		form.baseVersion = c.baseVersion;
		form.kindVersion = c.kindVersion;
		form.kind = c.kind;
		bytes = RigidShapeBytes( form );
		bytes.resize( bytes.size() - c.cut );
		Q_ByteReader	   in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		Q_RigidBodyCapsule read;
		EXPECT_FALSE( read.Load( in ) ) << c.name;
	}
}

} // namespace
