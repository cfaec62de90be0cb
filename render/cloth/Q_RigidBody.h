#ifndef RENDER_CLOTH_Q_RIGIDBODY_H
#define RENDER_CLOTH_Q_RIGIDBODY_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_Matrix.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Q_ByteReader;
class Q_ByteWriter;

/*
===============================================================================

	Rigid bodies

	Simple collision shapes that models carry for their cloth: sphere, box,
	plane, cylinder and capsule. Each reads and writes its record, resets,
	rescales, tests a box for overlap and answers where a cloth particle
	that entered it must go and with what velocity. The manager keeps one
	pool per kind and a candidate list that one cloth step fills and empties.

	Record: the base part (int32 100, damping, kind, flag byte) and the
	kind's part (int32 100 and its fields), little-endian.

	While the current or the new scale is 0 a rescale changes nothing, so a
	shape grown from 0 keeps its sizes instead of becoming infinite.

===============================================================================
*/

// The handle model instances hold.
struct Q_RigidBody {
	virtual ~Q_RigidBody() = default;
};

class Q_RigidBodyShape : public Q_RigidBody {
public:
	enum kind_t {
		KIND_SPHERE = 0,
		KIND_BOX = 1,
		KIND_PLANE = 2,
		KIND_CYLINDER = 3,
		KIND_CAPSULE = 4
	};
	static constexpr int32_t VERSION = 100;

	float	damping = 0.0f;
	int32_t kind = -1;
	float	scale = 1.0f;
	uint8_t flag = 0;

	~Q_RigidBodyShape() override = default;

	// Scale 1 and flag 0, then both parts; false on a short read, a version other than 100 or a stored kind
	// other than this class's.
	bool		 Load( Q_ByteReader &in );
	virtual bool LoadExtension( Q_ByteReader &in );
	bool		 Save( Q_ByteWriter &out ) const;
	virtual bool SaveExtension( Q_ByteWriter &out ) const;
	virtual void Reset();
	virtual void PrepareDebugDraw() const = 0;
	virtual void PrepareDebugDrawColored() const;
	virtual bool OverlapsBox( const Q_OrientedBox &box ) const = 0;
	virtual void SetScale( float s ) = 0;
	// True on contact: push moves the particle out, velocityOut = u + correction + push.
	virtual bool CollideParticle( const Q_Vector &position, const Q_Vector &velocity, Q_Vector &push, Q_Vector &velocityOut ) const = 0;

	// The kind of the class (the number its reset sets).
	virtual int32_t	 ClassKind() const = 0;
	// Copies the base fields and the kind's fields of a shape of the same class.
	virtual void	 CopyFrom( const Q_RigidBodyShape &other ) = 0;
	// The debug colour of the kind (packed ARGB).
	virtual uint32_t DebugColor() const = 0;

protected:
	virtual bool LoadKind( Q_ByteReader &in ) = 0;
	virtual void SaveKind( Q_ByteWriter &out ) const = 0;
	// The scale factor new / current, false (nothing to do) while either is 0.
	bool		 TakeScale( float s, float &k );
	void		 CopyBase( const Q_RigidBodyShape &other );
};

class Q_RigidBodySphere : public Q_RigidBodyShape {
public:
	Q_Vector center{ 0.0f, 0.0f, 0.0f };
	float	 radius = 0.0f;
	float	 radiusSquared = 0.0f;

	void	 Reset() override;
	void	 PrepareDebugDraw() const override;
	bool	 OverlapsBox( const Q_OrientedBox &box ) const override;
	void	 SetScale( float s ) override;
	bool	 CollideParticle( const Q_Vector &position, const Q_Vector &velocity, Q_Vector &push, Q_Vector &velocityOut ) const override;
	int32_t	 ClassKind() const override { return KIND_SPHERE; }
	void	 CopyFrom( const Q_RigidBodyShape &other ) override;
	uint32_t DebugColor() const override { return 0xFFFF8000u; }

protected:
	bool LoadKind( Q_ByteReader &in ) override;
	void SaveKind( Q_ByteWriter &out ) const override;
};

class Q_RigidBodyBox : public Q_RigidBodyShape {
public:
	Q_OrientedBox box;
	float		  bound = 0.0f; // squared length of the half extents

	Q_RigidBodyBox();
	void	 Reset() override;
	void	 PrepareDebugDraw() const override;
	bool	 OverlapsBox( const Q_OrientedBox &other ) const override;
	void	 SetScale( float s ) override;
	bool	 CollideParticle( const Q_Vector &position, const Q_Vector &velocity, Q_Vector &push, Q_Vector &velocityOut ) const override;
	int32_t	 ClassKind() const override { return KIND_BOX; }
	void	 CopyFrom( const Q_RigidBodyShape &other ) override;
	uint32_t DebugColor() const override { return 0xFF00FFFFu; }

protected:
	bool LoadKind( Q_ByteReader &in ) override;
	void SaveKind( Q_ByteWriter &out ) const override;
};

class Q_RigidBodyPlane : public Q_RigidBodyShape {
public:
	Q_Vector normal{ 0.0f, 0.0f, 0.0f };
	float	 distance = 0.0f;
	Q_Vector second{ 0.0f, 0.0f, 0.0f }; // stored, not used by any test

	void	 Reset() override;
	void	 PrepareDebugDraw() const override;
	bool	 OverlapsBox( const Q_OrientedBox &box ) const override;
	void	 SetScale( float s ) override;
	bool	 CollideParticle( const Q_Vector &position, const Q_Vector &velocity, Q_Vector &push, Q_Vector &velocityOut ) const override;
	int32_t	 ClassKind() const override { return KIND_PLANE; }
	void	 CopyFrom( const Q_RigidBodyShape &other ) override;
	uint32_t DebugColor() const override { return 0xFF0000FFu; }

protected:
	bool LoadKind( Q_ByteReader &in ) override;
	void SaveKind( Q_ByteWriter &out ) const override;
};

// Along the local z axis, centred on the centre; ends (or hemisphere centres) at z = +-L/2.
class Q_RigidBodyCylinder : public Q_RigidBodyShape {
public:
	Q_Vector	 center{ 0.0f, 0.0f, 0.0f };
	Q_Quaternion orientation;
	float		 radius = 0.0f;
	float		 radiusSquared = 0.0f;
	float		 length = 0.0f;
	float		 halfLength = 0.0f;
	float		 bound = 0.0f;

	void	 Reset() override;
	void	 PrepareDebugDraw() const override;
	bool	 OverlapsBox( const Q_OrientedBox &box ) const override;
	void	 SetScale( float s ) override;
	bool	 CollideParticle( const Q_Vector &position, const Q_Vector &velocity, Q_Vector &push, Q_Vector &velocityOut ) const override;
	int32_t	 ClassKind() const override { return KIND_CYLINDER; }
	void	 CopyFrom( const Q_RigidBodyShape &other ) override;
	uint32_t DebugColor() const override { return 0xFF00FF00u; }
	// Centre 0, identity, radius and length 0 (a shape back in its pool).
	void	 Empty();

protected:
	bool LoadKind( Q_ByteReader &in ) override;
	void SaveKind( Q_ByteWriter &out ) const override;
	// The particle in local space; false when the shape's matrix cannot be inverted.
	bool ToLocal( const Q_Vector &position, Q_Vector &local ) const;
	// The matrix of centre and orientation and its inverse, made again when either moved.
	void UpdateMatrices() const;
	// A local push turned into world space, its normal and the response.
	void Respond( const Q_Vector &localPush, const Q_Vector &velocity, Q_Vector &push, Q_Vector &velocityOut ) const;

	mutable Q_Vector	 matrixCenter{ 0.0f, 0.0f, 0.0f };
	mutable Q_Quaternion matrixOrientation;
	mutable Q_Matrix	 matrix;
	mutable Q_Matrix	 inverse;
	mutable bool		 matricesValid = false;
	mutable bool		 invertible = true;
};

class Q_RigidBodyCapsule : public Q_RigidBodyCylinder {
public:
	void	 Reset() override;
	void	 PrepareDebugDraw() const override;
	bool	 OverlapsBox( const Q_OrientedBox &box ) const override;
	bool	 CollideParticle( const Q_Vector &position, const Q_Vector &velocity, Q_Vector &push, Q_Vector &velocityOut ) const override;
	int32_t	 ClassKind() const override { return KIND_CAPSULE; }
	uint32_t DebugColor() const override { return 0xFFFF00FFu; }
};

class Q_RigidBodyManager {
public:
	static void Init();
	static void Kill();

	// A body of the template's kind with its fields; null when the pool is empty or the template is not of
	// the kind.
	static Q_RigidBodySphere   *CreateSphere( const Q_RigidBodySphere &shape );
	static Q_RigidBodyBox	   *CreateBox( const Q_RigidBodyBox &shape );
	static Q_RigidBodyCylinder *CreateCylinder( const Q_RigidBodyCylinder &shape );
	static Q_RigidBodyCapsule  *CreateCapsule( const Q_RigidBodyCapsule &shape );
	// By the template's class; null for a plane or an empty pool.
	static Q_RigidBodyShape	   *Create( const Q_RigidBodyShape &shape );
	// Back to the pool of its class; nothing for a shape that is not in use.
	static void					Destroy( Q_RigidBodyShape *shape );

	// The shapes of the list whose kind is 0 to 4 and that overlap the box become the candidates.
	static bool FindCandidates( const Q_OrientedBox &box, Q_RigidBodyShape *const *colliders, uint32_t count );
	static void ClearCandidates();
	// Pushes of every candidate hit added, their velocities averaged.
	static bool GetCollisionResultParticle( const Q_Vector &velocity, const Q_Vector &position, Q_Vector &push, Q_Vector &velocityOut );

	static uint32_t GetUsedCount( int32_t kind );
	static uint32_t GetFreeCount( int32_t kind );
	static uint32_t GetCandidateCount();
};

#endif
