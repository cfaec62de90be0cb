/*
 * Keeps cloth out of solid shapes: spheres, boxes, planes, cylinders and capsules. Each shape can
 * be loaded, saved, rescaled, tested roughly against a cloth's box and asked to push a single
 * particle out. The manager copies a given shape into a pooled object of the same kind and takes
 * it back on Destroy, so Init has to run before shapes are created. For each substep a cloth calls
 * FindCandidates, then GetCollisionResultParticle per particle, then ClearCandidates. That
 * candidate list is one static list for all cloths.
 */
#include "render/cloth/Q_RigidBody.h"

#include <cmath>
#include <vector>

#include "app/PoolLimits.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Math.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerState.h"

/*
===============================================================================

	Shape records

===============================================================================
*/

static bool ReadVector( Q_ByteReader &in, Q_Vector &v ) {
	// The fourth component is part of the record, so a vector takes four floats. Reading stops at
	// the first failure and leaves the later components as they were.
	return in.ReadFloat( v.x ) && in.ReadFloat( v.y ) && in.ReadFloat( v.z ) && in.ReadFloat( v.w );
}

// Quaternions are stored with w first, unlike vectors, where w comes last.
static bool ReadQuaternion( Q_ByteReader &in, Q_Quaternion &q ) {
	return in.ReadFloat( q.w ) && in.ReadFloat( q.x ) && in.ReadFloat( q.y ) && in.ReadFloat( q.z );
}

static void WriteVector( Q_ByteWriter &out, const Q_Vector &v ) {
	out.WriteFloat( v.x );
	out.WriteFloat( v.y );
	out.WriteFloat( v.z );
	out.WriteFloat( v.w );
}

static void WriteQuaternion( Q_ByteWriter &out, const Q_Quaternion &q ) {
	out.WriteFloat( q.w );
	out.WriteFloat( q.x );
	out.WriteFloat( q.y );
	out.WriteFloat( q.z );
}

// A record carries the version twice, once before the common fields and once before those of the
// kind; both must match.
static bool ReadVersion( Q_ByteReader &in ) {
	int32_t version = 0;
	return in.ReadS32( version ) && version == Q_RigidBodyShape::VERSION;
}

/*
================
Q_RigidBodyShape::Load
================
*/
bool Q_RigidBodyShape::Load( Q_ByteReader &in ) {
	// The scale is not in the record, so the loaded sizes count as scale 1 and later SetScale
	// calls are relative to them.
	scale = 1.0f;
	flag = 0;
	if ( !ReadVersion( in ) || !in.ReadFloat( damping ) || !in.ReadS32( kind ) || !in.ReadU8( flag ) ) {
		return false;
	}
	// The layout that follows depends on the kind, so a record of another kind is refused before
	// LoadKind reads it. By then damping, kind and flag have been overwritten, so a shape that
	// failed to load should not be used.
	if ( kind != ClassKind() ) {
		return false;
	}
	return ReadVersion( in ) && LoadKind( in ) && LoadExtension( in );
}

bool Q_RigidBodyShape::LoadExtension( Q_ByteReader & ) {
	return true;
}

// Must write the fields in the order Load reads them. Sizes go out as currently scaled, and the
// scale itself is not written.
bool Q_RigidBodyShape::Save( Q_ByteWriter &out ) const {
	out.WriteS32( VERSION );
	out.WriteFloat( damping );
	out.WriteS32( kind );
	out.WriteU8( flag );
	out.WriteS32( VERSION );
	SaveKind( out );
	// Single writes are not checked; the writer's state is asked once, after everything has been
	// written.
	return SaveExtension( out ) && out.IsOk();
}

bool Q_RigidBodyShape::SaveExtension( Q_ByteWriter & ) const {
	return true;
}

void Q_RigidBodyShape::Reset() {
	flag = 1;
	damping = 0.95f;
	// The stored kind has to agree with the class: Load compares the two, and FindCandidates
	// filters on the stored one.
	kind = ClassKind();
}

// Turns an absolute scale into the factor from the present one: going from 2 to 3 gives k = 1.5.
// Zero is refused, since no later factor could bring the size back. The caller stores the new
// scale itself.
bool Q_RigidBodyShape::TakeScale( float s, float &k ) {
	if ( scale == 0.0f || s == 0.0f ) {
		return false;
	}
	k = s / scale;
	return true;
}

void Q_RigidBodyShape::CopyBase( const Q_RigidBodyShape &other ) {
	damping = other.damping;
	kind = other.kind;
	flag = other.flag;
	// The copied sizes are already at this scale, so it has to travel with them for later
	// rescaling to come out right.
	scale = other.scale;
}

/*
================
Q_RigidBodyShape::PrepareDebugDrawColored

The world matrix of the shape and a default material in its kind's colour made current.
================
*/
void Q_RigidBodyShape::PrepareDebugDrawColored() const {
	PrepareDebugDraw();
	const HQMATERIAL handle = Q_MaterialManager::CreateMaterial();
	Q_Material		*material = Q_MaterialManager::GetMaterial( handle );
	// Without a material the world matrix is still set, and the material in use before stays
	// current.
	if ( material == nullptr ) {
		return;
	}
	material->SetDefaultMaterial();
	const Q_ColorFloat c{ Q_Color( DebugColor() ) };
	material->diffuse = { c.r, c.g, c.b, c.a };
	material->specular = { c.r, c.g, c.b, c.a };
	material->SetAsCurrentMaterial();
	material->SetDefaults();
	// The material exists only for this call, so each call makes and releases its own.
	Q_MaterialManager::DestroyMaterial( handle );
}

// The response shared by box, cylinder and capsule: w = n (2 - d) |u . n| for n the push's direction.
static void PushResponse( const Q_Vector &push, const Q_Vector &velocity, float damping, Q_Vector &velocityOut ) {
	// With damping 0.95 and a speed of 4 into the surface, f is 1.05 x 4 = 4.2, which leaves 0.2
	// outwards plus the push. Damping 1 just stops the inward motion, and 0 returns it in full.
	// The absolute value makes the added part point outwards whichever way the particle was
	// moving.
	Q_Vector n = push;
	n.FastNormalize();
	const float t = std::fabs( velocity.Dot( n ) );
	const float f = ( 2.0f - damping ) * t;
	velocityOut.Set( velocity.x + n.x * f + push.x, velocity.y + n.y * f + push.y, velocity.z + n.z * f + push.z );
}

/*
===============================================================================

	Sphere

===============================================================================
*/

void Q_RigidBodySphere::Reset() {
	Q_RigidBodyShape::Reset();
	center.Set( 0.0f, 0.0f, 0.0f );
	radius = 1.0f;
	// Collisions test against the square, so radius and radiusSquared have to be changed together.
	radiusSquared = 1.0f;
}

void Q_RigidBodySphere::PrepareDebugDraw() const {
	Q_Rasterizer::SetWorldMatrix( Q_Matrix( center ) );
}

bool Q_RigidBodySphere::OverlapsBox( const Q_OrientedBox &box ) const {
	return box.IntersectsSphere( center, radius, false );
}

void Q_RigidBodySphere::SetScale( float s ) {
	float k;
	if ( !TakeScale( s, k ) ) {
		return;
	}
	// The old scale is divided out first, so scale may only be replaced afterwards. Radius 2 at
	// scale 1 becomes 6 at scale 3 and 2 again at scale 1.
	radius = radius / scale * s;
	radiusSquared = radius * radius;
	scale = s;
}

bool Q_RigidBodySphere::CollideParticle( const Q_Vector &x, const Q_Vector &u, Q_Vector &push, Q_Vector &velocityOut ) const {
	Q_Vector	d( x.x - center.x, x.y - center.y, x.z - center.z );
	const float q2 = d.LengthSquared();
	// Comparing squares avoids a root for the many particles outside; one exactly on the surface
	// is not a hit.
	if ( q2 >= radiusSquared ) {
		return false;
	}
	d.FastNormalize();
	// With a squared radius of 25 and a particle 3 from the centre, the depth is 2, just enough to
	// bring it to the surface.
	const float depth = std::sqrt( radiusSquared ) - std::sqrt( q2 );
	push.Set( d.x * depth, d.y * depth, d.z * depth );
	const float speed = u.GetLength();
	float		t = u.Dot( d );
	// A projection cannot be longer than the vector itself; the clamp removes any excess from a
	// direction that is not exactly of unit length.
	t = t < -speed ? -speed : ( t > speed ? speed : t );
	// Unlike PushResponse this keeps the sign of t, so motion along d is turned round in both
	// directions before the push is added.
	const float f = -( 2.0f - damping ) * t;
	velocityOut.Set( u.x + d.x * f + push.x, u.y + d.y * f + push.y, u.z + d.z * f + push.z );
	return true;
}

void Q_RigidBodySphere::CopyFrom( const Q_RigidBodyShape &other ) {
	// The cast is unchecked, so the source must be of the same class; the typed pools see to that.
	// The same holds for the other CopyFrom methods.
	const Q_RigidBodySphere &o = static_cast<const Q_RigidBodySphere &>( other );
	CopyBase( o );
	center = o.center;
	radius = o.radius;
	radiusSquared = o.radiusSquared;
}

bool Q_RigidBodySphere::LoadKind( Q_ByteReader &in ) {
	return ReadVector( in, center ) && in.ReadFloat( radius ) && in.ReadFloat( radiusSquared );
}

void Q_RigidBodySphere::SaveKind( Q_ByteWriter &out ) const {
	WriteVector( out, center );
	out.WriteFloat( radius );
	out.WriteFloat( radiusSquared );
}

/*
===============================================================================

	Box

===============================================================================
*/

Q_RigidBodyBox::Q_RigidBodyBox() {
	box.Clear();
}

void Q_RigidBodyBox::Reset() {
	Q_RigidBodyShape::Reset();
	box.Clear();
	// Extents are half sizes, so this is a cube with sides of 1, and the bound of 0.75 is its
	// squared half diagonal, 3 x 0.5 x 0.5.
	box.extents.Set( 0.5f, 0.5f, 0.5f );
	bound = 0.75f;
}

void Q_RigidBodyBox::PrepareDebugDraw() const {
	Q_Rasterizer::SetWorldMatrix( Q_Matrix() );
}

bool Q_RigidBodyBox::OverlapsBox( const Q_OrientedBox &other ) const {
	const float d2 = other.center.DistanceSquared( box.center );
	return other.extents.LengthSquared() + box.extents.LengthSquared() > d2;
}

void Q_RigidBodyBox::SetScale( float s ) {
	float k;
	if ( !TakeScale( s, k ) ) {
		return;
	}
	box.extents.Set( box.extents.x * k, box.extents.y * k, box.extents.z * k );
	scale = s;
}

bool Q_RigidBodyBox::CollideParticle( const Q_Vector &x, const Q_Vector &u, Q_Vector &push, Q_Vector &velocityOut ) const {
	Q_Vector face;
	if ( !box.ContainsPoint( x, face, false ) ) {
		return false;
	}
	// The push leads from the particle to the point ContainsPoint returned in face, so adding it
	// to the position lands the particle exactly there.
	push.Set( face.x - x.x, face.y - x.y, face.z - x.z );
	PushResponse( push, u, damping, velocityOut );
	return true;
}

void Q_RigidBodyBox::CopyFrom( const Q_RigidBodyShape &other ) {
	const Q_RigidBodyBox &o = static_cast<const Q_RigidBodyBox &>( other );
	CopyBase( o );
	box = o.box;
	bound = o.bound;
}

bool Q_RigidBodyBox::LoadKind( Q_ByteReader &in ) {
	return ReadVector( in, box.extents ) && ReadVector( in, box.center ) && ReadQuaternion( in, box.orientation ) &&
		   in.ReadFloat( bound );
}

void Q_RigidBodyBox::SaveKind( Q_ByteWriter &out ) const {
	WriteVector( out, box.extents );
	WriteVector( out, box.center );
	WriteQuaternion( out, box.orientation );
	out.WriteFloat( bound );
}

/*
===============================================================================

	Plane: the solid side is where position . n < c

===============================================================================
*/

void Q_RigidBodyPlane::Reset() {
	Q_RigidBodyShape::Reset();
	// The default solid is everything below z = 0.
	normal.Set( 0.0f, 0.0f, 1.0f );
	distance = 0.0f;
	second.Set( 0.0f, 0.0f, 0.0f );
}

void Q_RigidBodyPlane::PrepareDebugDraw() const {
	const Q_Vector up( 0.0f, 0.0f, 1.0f );
	Q_Vector	   axis = up.Cross( normal );
	const float	   angle = ArcCos( up.Dot( normal ) );
	Q_Quaternion   turn;
	// Turns the z axis onto the normal. The cross product vanishes when the two are parallel:
	// pointing the same way needs no turn, and pointing the opposite way needs a half turn, for
	// which the x axis is as good as any across z.
	if ( axis.LengthSquared() > 1e-8f ) {
		axis.FastNormalize();
		turn.SetAxisAngleVector( axis, angle );
	} else if ( up.Dot( normal ) < 0.0f ) {
		turn.SetAxisAngle( 1.0f, 0.0f, 0.0f, Q_PI );
	}
	Q_Rasterizer::SetWorldMatrix( Q_Matrix( normal.Scaled( distance ), turn ) );
}

bool Q_RigidBodyPlane::OverlapsBox( const Q_OrientedBox &box ) const {
	Q_Matrix m;
	box.GetMatrix( m );
	for ( int i = 0; i < 8; i++ ) {
		// The three bits of i choose the signs: i = 5 is the corner +x, -y, +z.
		Q_Vector corner( ( i & 1 ) ? box.extents.x : -box.extents.x, ( i & 2 ) ? box.extents.y : -box.extents.y,
						 ( i & 4 ) ? box.extents.z : -box.extents.z );
		corner.TransformPoint( m );
		// The plane has no edges, so a box reaches the solid side exactly when one of its corners
		// does. A corner lying on the plane counts as well.
		if ( distance - corner.Dot( normal ) >= 0.0f ) {
			return true;
		}
	}
	return false;
}

// A plane has no size to change; only the number is recorded, and zero is still refused.
void Q_RigidBodyPlane::SetScale( float s ) {
	float k;
	if ( TakeScale( s, k ) ) {
		scale = s;
	}
}

bool Q_RigidBodyPlane::CollideParticle( const Q_Vector &x, const Q_Vector &u, Q_Vector &push, Q_Vector &velocityOut ) const {
	// This is a true distance only for a normal of unit length. With normal (0, 0, 1), distance 0
	// and a particle at z = -0.5, the depth is 0.5.
	const float depth = distance - x.Dot( normal );
	if ( depth <= 0.0f ) {
		return false;
	}
	push.Set( normal.x * depth, normal.y * depth, normal.z * depth );
	const float t = u.Dot( normal );
	// Only motion into the solid is answered; a particle already on its way out keeps its velocity
	// and gets just the push. A speed of -4 at damping 0.95 and depth 0.5 becomes -4 + 4.2 + 0.5 =
	// 0.7.
	const float f = t < 0.0f ? -t * ( 2.0f - damping ) : 0.0f;
	velocityOut.Set( u.x + normal.x * f + push.x, u.y + normal.y * f + push.y, u.z + normal.z * f + push.z );
	return true;
}

void Q_RigidBodyPlane::CopyFrom( const Q_RigidBodyShape &other ) {
	const Q_RigidBodyPlane &o = static_cast<const Q_RigidBodyPlane &>( other );
	CopyBase( o );
	normal = o.normal;
	distance = o.distance;
	second = o.second;
}

bool Q_RigidBodyPlane::LoadKind( Q_ByteReader &in ) {
	return ReadVector( in, normal ) && in.ReadFloat( distance ) && ReadVector( in, second );
}

void Q_RigidBodyPlane::SaveKind( Q_ByteWriter &out ) const {
	WriteVector( out, normal );
	out.WriteFloat( distance );
	WriteVector( out, second );
}

/*
===============================================================================

	Cylinder

===============================================================================
*/

void Q_RigidBodyCylinder::Reset() {
	Q_RigidBodyShape::Reset();
	center.Set( 0.0f, 0.0f, 0.0f );
	orientation.SetIdentity();
	radius = 1.0f;
	radiusSquared = 1.0f;
	length = 2.0f;
	halfLength = 1.0f;
	// The bound is the squared radius plus the squared length, 1 + 4 here, the same sum SetScale
	// forms.
	bound = 5.0f;
}

// Run by Destroy on a returned cylinder or capsule. The fields it leaves alone are overwritten by
// CopyFrom when the object is next handed out.
void Q_RigidBodyCylinder::Empty() {
	center.Set( 0.0f, 0.0f, 0.0f );
	orientation.SetIdentity();
	radius = 0.0f;
	length = 0.0f;
}

void Q_RigidBodyCylinder::PrepareDebugDraw() const {
	Q_Rasterizer::SetWorldMatrix( Q_Matrix( center, orientation ) );
}

bool Q_RigidBodyCylinder::OverlapsBox( const Q_OrientedBox &box ) const {
	const float d2 = box.center.DistanceSquared( center );
	return box.extents.LengthSquared() + radius * radius + length * length > d2;
}

void Q_RigidBodyCylinder::SetScale( float s ) {
	float k;
	if ( !TakeScale( s, k ) ) {
		return;
	}
	radius *= k;
	length *= k;
	// Everything below derives from radius and length, so those are scaled first. Radius 1 and
	// length 2 at double scale give 2 and 4, hence a squared radius of 4, a half length of 2 and a
	// bound of 20.
	radiusSquared = radius * radius;
	halfLength = length * 0.5f;
	bound = radiusSquared + length * length;
	scale = s;
}

void Q_RigidBodyCylinder::UpdateMatrices() const {
	// The matrices are remembered with the centre and orientation they were built from. Code may
	// therefore write those two fields directly, and the next use notices the change and rebuilds.
	if ( matricesValid && matrixCenter.x == center.x && matrixCenter.y == center.y && matrixCenter.z == center.z &&
		 matrixOrientation == orientation ) {
		return;
	}
	matrixCenter = center;
	matrixOrientation = orientation;
	matrix = Q_Matrix( center, orientation );
	inverse = matrix;
	// Inverts the copy in place and keeps the outcome, so ToLocal can refuse a matrix without an
	// inverse each time without trying again.
	invertible = inverse.Invert();
	matricesValid = true;
}

// In local space the centre is the origin and the axis runs along z, which reduces the collision
// tests to a radius in x and y and a range in z.
bool Q_RigidBodyCylinder::ToLocal( const Q_Vector &position, Q_Vector &local ) const {
	UpdateMatrices();
	if ( !invertible ) {
		return false;
	}
	local = position;
	local.TransformPoint( inverse );
	return true;
}

void Q_RigidBodyCylinder::Respond( const Q_Vector &localPush, const Q_Vector &velocity, Q_Vector &push, Q_Vector &velocityOut ) const {
	UpdateMatrices();
	Q_Vector world = localPush;
	world.TransformPoint( matrix );
	// The push is a direction, but TransformPoint also moves it by the centre; subtracting the
	// centre leaves only the rotation. With centre (10, 0, 0), no turn and a local push of (0, 0,
	// 2), the point (10, 0, 2) gives back (0, 0, 2).
	push.Set( world.x - center.x, world.y - center.y, world.z - center.z );
	PushResponse( push, velocity, damping, velocityOut );
}

// The push out through the round side of a local point within the radius.
static Q_Vector RadialPush( const Q_Vector &local, float radius, float rho2 ) {
	Q_Vector r( local.x, local.y, 0.0f );
	r.FastNormalize();
	// With radius 5 and a local point at (3, 0, z) the result is (2, 0, 0); the height along the
	// axis does not change.
	const float out = radius - std::sqrt( rho2 );
	return Q_Vector( r.x * out, r.y * out, 0.0f );
}

bool Q_RigidBodyCylinder::CollideParticle( const Q_Vector &x, const Q_Vector &u, Q_Vector &push, Q_Vector &velocityOut ) const {
	Q_Vector local;
	if ( !ToLocal( x, local ) ) {
		return false;
	}
	const float rho2 = local.x * local.x + local.y * local.y;
	if ( rho2 > radiusSquared || local.z < -halfLength || local.z > halfLength ) {
		return false;
	}
	// b is the distance to the nearer flat end.
	const float b = local.z > 0.0f ? halfLength - local.z : local.z + halfLength;
	Q_Vector	localPush;
	// Chooses between the flat end and the round side by comparing squares. At radius 5 and 3 from
	// the axis the right side is 16: b = 3 gives 9 and leaves through the end, b = 4.5 gives 20.25
	// and leaves through the side.
	if ( b * b < radiusSquared - rho2 ) {
		localPush.Set( 0.0f, 0.0f, local.z > 0.0f ? halfLength - local.z : -( local.z + halfLength ) );
	} else {
		localPush = RadialPush( local, radius, rho2 );
	}
	Respond( localPush, u, push, velocityOut );
	return true;
}

void Q_RigidBodyCylinder::CopyFrom( const Q_RigidBodyShape &other ) {
	const Q_RigidBodyCylinder &o = static_cast<const Q_RigidBodyCylinder &>( other );
	CopyBase( o );
	center = o.center;
	orientation = o.orientation;
	radius = o.radius;
	radiusSquared = o.radiusSquared;
	length = o.length;
	halfLength = o.halfLength;
	bound = o.bound;
}

bool Q_RigidBodyCylinder::LoadKind( Q_ByteReader &in ) {
	return ReadVector( in, center ) && ReadQuaternion( in, orientation ) && in.ReadFloat( radius ) &&
		   in.ReadFloat( radiusSquared ) && in.ReadFloat( length ) && in.ReadFloat( halfLength ) && in.ReadFloat( bound );
}

void Q_RigidBodyCylinder::SaveKind( Q_ByteWriter &out ) const {
	WriteVector( out, center );
	WriteQuaternion( out, orientation );
	out.WriteFloat( radius );
	out.WriteFloat( radiusSquared );
	out.WriteFloat( length );
	out.WriteFloat( halfLength );
	out.WriteFloat( bound );
}

/*
===============================================================================

	Capsule: a cylinder with hemispheres about its end centres

===============================================================================
*/

void Q_RigidBodyCapsule::Reset() {
	// The cylinder's defaults serve here too; kind still becomes the capsule's, because the base
	// Reset asks ClassKind().
	Q_RigidBodyCylinder::Reset();
}

void Q_RigidBodyCapsule::PrepareDebugDraw() const {
	Q_Rasterizer::SetWorldMatrix( Q_Matrix( center, orientation ) );
	for ( const float z : { -halfLength, halfLength } ) {
		Q_Vector end( 0.0f, 0.0f, z );
		orientation.RotateVector( end );
		Q_Rasterizer::SetWorldMatrix( Q_Matrix( Q_Vector( center.x + end.x, center.y + end.y, center.z + end.z ), orientation ) );
	}
}

bool Q_RigidBodyCapsule::OverlapsBox( const Q_OrientedBox &box ) const {
	const float d2 = box.center.DistanceSquared( center );
	const float reach = length + radius;
	return box.extents.LengthSquared() + reach * reach > d2;
}

bool Q_RigidBodyCapsule::CollideParticle( const Q_Vector &x, const Q_Vector &u, Q_Vector &push, Q_Vector &velocityOut ) const {
	Q_Vector local;
	if ( !ToLocal( x, local ) ) {
		return false;
	}
	const float rho2 = local.x * local.x + local.y * local.y;
	// The hemispheres are no wider than the straight part, so a point farther from the axis than
	// the radius misses all of the capsule.
	if ( rho2 > radiusSquared ) {
		return false;
	}
	Q_Vector localPush;
	if ( local.z < -halfLength || local.z > halfLength ) {
		// Past an end centre the capsule acts as a sphere about that centre. With half length 4,
		// radius 2 and a point on the axis at z = 5, d is (0, 0, 1) and the push is 1 along z.
		const float end = local.z < -halfLength ? -halfLength : halfLength;
		Q_Vector	d( local.x, local.y, local.z - end );
		const float d2 = d.LengthSquared();
		if ( d2 > radiusSquared ) {
			return false;
		}
		const float out = radius - std::sqrt( d2 );
		d.FastNormalize();
		localPush.Set( d.x * out, d.y * out, d.z * out );
	} else {
		// Between the end centres there is no flat end to leave by, so the way out is sideways.
		localPush = RadialPush( local, radius, rho2 );
	}
	Respond( localPush, u, push, velocityOut );
	return true;
}

/*
===============================================================================

	Q_RigidBodyManager

===============================================================================
*/

namespace {

// One kind's objects with their used and free lists.
template <class T>
struct ShapePool {
	// One array owns all objects of the kind; the two lists only point into it, and each object is
	// in one of them.
	T		 *objects = nullptr;
	uint32_t  size = 0;
	Q_List<T> used;
	Q_List<T> free;

	void Init( uint32_t n ) {
		// Starting again frees the earlier array, so shapes handed out before a second Init are no
		// longer valid.
		Kill();
		size = n;
		// The lists are set up with at least 1 even for an empty pool.
		used.Init( n != 0 ? n : 1, 0 );
		free.Init( n != 0 ? n : 1, 0 );
		objects = n != 0 ? new T[n] : nullptr;
		for ( uint32_t i = 0; i < n; i++ ) {
			free.Append( &objects[i] );
		}
	}
	void Kill() {
		// The lists are reset before the array goes, so they do not keep pointers to deleted
		// objects.
		used.Init( 1, 0 );
		free.Init( 1, 0 );
		delete[] objects;
		objects = nullptr;
		size = 0;
	}
	T *Take( const T &from ) {
		T *shape = free.PopFront();
		// An exhausted pool answers null; it does not grow.
		if ( shape == nullptr ) {
			return nullptr;
		}
		used.Append( shape );
		shape->CopyFrom( from );
		return shape;
	}
	bool Give( T *shape ) {
		// Only a shape now in use is accepted. A second return of the same shape, or one that is
		// not from this pool, changes nothing and answers false.
		typename Q_List<T>::Node *node = used.FindNode( shape );
		if ( node == nullptr ) {
			return false;
		}
		used.Remove( node );
		shape->scale = 1.0f;
		free.Append( shape );
		return true;
	}
};

ShapePool<Q_RigidBodyPlane>		s_planes;
ShapePool<Q_RigidBodySphere>	s_spheres;
ShapePool<Q_RigidBodyCylinder>	s_cylinders;
ShapePool<Q_RigidBodyCapsule>	s_capsules;
ShapePool<Q_RigidBodyBox>		s_boxes;
std::vector<Q_RigidBodyShape *> s_candidates;

uint32_t PoolSize( uint32_t slot, uint32_t fallback ) {
	// A limit of 0 means not set, so it selects the default instead of an empty pool.
	return g_PoolLimits.rigidBodies[slot] != 0 ? g_PoolLimits.rigidBodies[slot] : fallback;
}

} // namespace

void Q_RigidBodyManager::Init() {
	// The slots run plane, sphere, cylinder, capsule, box, which is not the kind order the count
	// methods use.
	s_planes.Init( PoolSize( 0, 6 ) );
	s_spheres.Init( PoolSize( 1, 60 ) );
	s_cylinders.Init( PoolSize( 2, 60 ) );
	s_capsules.Init( PoolSize( 3, 200 ) );
	s_boxes.Init( PoolSize( 4, 200 ) );
	s_candidates.clear();
	// Room for 64 avoids most growth during simulation; it is not a limit.
	s_candidates.reserve( 64 );
}

void Q_RigidBodyManager::Kill() {
	s_planes.Kill();
	s_spheres.Kill();
	s_cylinders.Kill();
	s_capsules.Kill();
	s_boxes.Kill();
	// The candidates point into the arrays just freed, so they must go as well.
	s_candidates.clear();
}

Q_RigidBodySphere *Q_RigidBodyManager::CreateSphere( const Q_RigidBodySphere &shape ) {
	return s_spheres.Take( shape );
}

Q_RigidBodyBox *Q_RigidBodyManager::CreateBox( const Q_RigidBodyBox &shape ) {
	return s_boxes.Take( shape );
}

Q_RigidBodyCylinder *Q_RigidBodyManager::CreateCylinder( const Q_RigidBodyCylinder &shape ) {
	// A capsule is also a cylinder by inheritance and could be passed here; without the check it
	// would be copied into the cylinder pool and lose its rounded ends.
	return shape.ClassKind() == Q_RigidBodyShape::KIND_CYLINDER ? s_cylinders.Take( shape ) : nullptr;
}

Q_RigidBodyCapsule *Q_RigidBodyManager::CreateCapsule( const Q_RigidBodyCapsule &shape ) {
	return s_capsules.Take( shape );
}

Q_RigidBodyShape *Q_RigidBodyManager::Create( const Q_RigidBodyShape &shape ) {
	// Goes by the object's class, not by its stored kind, so the casts match the real type. Null
	// means the kind is not handled here or its pool is used up.
	switch ( shape.ClassKind() ) {
		case Q_RigidBodyShape::KIND_SPHERE: return CreateSphere( static_cast<const Q_RigidBodySphere &>( shape ) );
		case Q_RigidBodyShape::KIND_BOX: return CreateBox( static_cast<const Q_RigidBodyBox &>( shape ) );
		case Q_RigidBodyShape::KIND_CYLINDER: return CreateCylinder( static_cast<const Q_RigidBodyCylinder &>( shape ) );
		case Q_RigidBodyShape::KIND_CAPSULE: return CreateCapsule( static_cast<const Q_RigidBodyCapsule &>( shape ) );
		default: return nullptr;
	}
}

void Q_RigidBodyManager::Destroy( Q_RigidBodyShape *shape ) {
	if ( shape == nullptr ) {
		return;
	}
	switch ( shape->ClassKind() ) {
		case Q_RigidBodyShape::KIND_SPHERE: s_spheres.Give( static_cast<Q_RigidBodySphere *>( shape ) ); break;
		case Q_RigidBodyShape::KIND_BOX: s_boxes.Give( static_cast<Q_RigidBodyBox *>( shape ) ); break;
		case Q_RigidBodyShape::KIND_CYLINDER:
			// Only a shape the pool accepted is emptied, so a cylinder that was not created here
			// keeps its data.
			if ( s_cylinders.Give( static_cast<Q_RigidBodyCylinder *>( shape ) ) ) {
				static_cast<Q_RigidBodyCylinder *>( shape )->Empty();
			}
			break;
		case Q_RigidBodyShape::KIND_CAPSULE:
			if ( s_capsules.Give( static_cast<Q_RigidBodyCapsule *>( shape ) ) ) {
				static_cast<Q_RigidBodyCapsule *>( shape )->Empty();
			}
			break;
		default: break;
	}
}

bool Q_RigidBodyManager::FindCandidates( const Q_OrientedBox &box, Q_RigidBodyShape *const *colliders, uint32_t count ) {
	s_candidates.clear();
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_RigidBodyShape *shape = colliders[i];
		// Null entries and kinds outside 0 to 4 are passed over. The test is against the whole
		// cloth's box, so a candidate may still touch no particle.
		if ( shape != nullptr && shape->kind >= 0 && shape->kind <= 4 && shape->OverlapsBox( box ) ) {
			s_candidates.push_back( shape );
		}
	}
	return !s_candidates.empty();
}

void Q_RigidBodyManager::ClearCandidates() {
	s_candidates.clear();
}

bool Q_RigidBodyManager::GetCollisionResultParticle( const Q_Vector &velocity, const Q_Vector &position, Q_Vector &push,
													 Q_Vector &velocityOut ) {
	// Without a hit both results stay zero and the answer is false; the caller must then keep its
	// own velocity, or the particle would stop dead.
	push.Set( 0.0f, 0.0f, 0.0f );
	velocityOut.Set( 0.0f, 0.0f, 0.0f );
	uint32_t hits = 0;
	for ( const Q_RigidBodyShape *shape : s_candidates ) {
		Q_Vector p, v;
		// Every shape gets the original position and velocity, not the outcome of the shapes
		// before it. Position goes first here, the reverse of this method's own parameters.
		if ( shape->CollideParticle( position, velocity, p, v ) ) {
			push.Set( push.x + p.x, push.y + p.y, push.z + p.z );
			velocityOut.Set( velocityOut.x + v.x, velocityOut.y + v.y, velocityOut.z + v.z );
			hits++;
		}
	}
	if ( hits > 0 ) {
		// Pushes are summed but velocities averaged, so two contacts do not double the speed.
		// Velocities (0, 0, 2) and (2, 0, 0) give (1, 0, 1).
		const float inverse = 1.0f / static_cast<float>( hits );
		velocityOut.Set( velocityOut.x * inverse, velocityOut.y * inverse, velocityOut.z * inverse );
	}
	return hits > 0;
}

// Kinds here are 0 sphere, 1 box, 2 plane, 3 cylinder and 4 capsule. For each of them the used and
// free counts add up to the pool's size; an unknown kind gives 0.
uint32_t Q_RigidBodyManager::GetUsedCount( int32_t kind ) {
	switch ( kind ) {
		case 0: return s_spheres.used.GetCount();
		case 1: return s_boxes.used.GetCount();
		case 2: return s_planes.used.GetCount();
		case 3: return s_cylinders.used.GetCount();
		case 4: return s_capsules.used.GetCount();
		default: return 0;
	}
}

uint32_t Q_RigidBodyManager::GetFreeCount( int32_t kind ) {
	switch ( kind ) {
		case 0: return s_spheres.free.GetCount();
		case 1: return s_boxes.free.GetCount();
		case 2: return s_planes.free.GetCount();
		case 3: return s_cylinders.free.GetCount();
		case 4: return s_capsules.free.GetCount();
		default: return 0;
	}
}

uint32_t Q_RigidBodyManager::GetCandidateCount() {
	return static_cast<uint32_t>( s_candidates.size() );
}
