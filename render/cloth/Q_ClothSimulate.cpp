/*
 * Moves a cloth's particles through the elapsed milliseconds in one or more substeps. Simulate
 * drives each substep in a fixed order: forces are gathered, pinned particles are stilled,
 * Integrate turns force into velocity and position, the bounding box picks the colliders that may
 * touch, and the normals are rebuilt for the next substep's forces. Particles carry position,
 * velocity and force, while nodes add the grid neighbours and the normal. The scratch array and
 * the rigid-body candidate list are shared between cloths, so one cloth has to finish a substep
 * before another begins.
 */
#include "render/cloth/Q_Cloth.h"

#include <cmath>

#include "render/cloth/Q_ClothManager.h"
#include "render/cloth/Q_RigidBody.h"
#include "render/models/Q_ClothServices.h"

/*
===============================================================================

	Cloth simulation

	Forces (gravity, drag, air, springs, self-collision), pins, one damped
	implicit step per substep, collision with the colliders and new normals.
	Each substep adds its length to this cloth's clock only, so its UV
	animations run at the simulated rate however many cloths are stepped.

===============================================================================
*/

static constexpr uint32_t kDefaultLongestStep = 100;

// Splits elapsed into the fewest equal steps that stay within the longest step, rounding up both
// times. With elapsed 250 and longest 100, n is 3 and the step 84, so Simulate runs 84, 84 and 82.
uint32_t Q_Cloth::StepLength( bool substeps, uint32_t elapsed ) const {
	if ( !substeps ) {
		return elapsed;
	}
	const uint32_t longest = settings.longestStep != 0 ? settings.longestStep : kDefaultLongestStep;
	const uint32_t n = ( elapsed + longest - 1 ) / longest;
	uint32_t	   step = n != 0 ? ( elapsed + n - 1 ) / n : 0;
	// An elapsed time of 0 gives n = 0 and would give a step of 0; Simulate's loop needs at least
	// 1 to make progress.
	if ( step < 1 ) {
		step = 1;
	}
	return step > longest ? longest : step;
}

/*
================
Q_Cloth::Simulate
================
*/
uint16_t Q_Cloth::Simulate( bool substeps, uint32_t elapsed ) {
	// A result of 0 therefore means either that nothing ran or that no substep had a force
	// clamped.
	if ( !g_ClothEnabled || elapsed == 0 || !loaded ) {
		return 0;
	}
	const uint32_t step = StepLength( substeps, elapsed );
	uint16_t	   clamped = 0;
	for ( uint32_t remaining = elapsed; remaining != 0; ) {
		// The last substep takes only what is left, so the substeps add up to elapsed exactly.
		const uint32_t s = step < remaining ? step : remaining;
		ComputeForces();
		// This has to come after the forces and before Integrate: with velocity and force both
		// zero, the step gives v' = 0 and p' = p, so the particle stays where it was placed.
		for ( const Q_ClothPin &pin : pins ) {
			Q_ClothParticle *p = nodes[pin.node].particle;
			p->velocity.Set( 0.0f, 0.0f, 0.0f );
			p->force.Set( 0.0f, 0.0f, 0.0f );
		}
		if ( !Integrate( s, 1.0f ) ) {
			clamped++;
		}
		// The box must follow the new positions, because the candidate search below tests the
		// colliders against it.
		UpdateBounds();
		if ( settings.collide && !colliders.empty() &&
			 Q_RigidBodyManager::FindCandidates( box, colliders.data(), static_cast<uint32_t>( colliders.size() ) ) ) {
			for ( uint32_t i = 0; i < particleCount; i++ ) {
				Q_ClothParticle &p = particles[i];
				Q_Vector		 push, velocity;
				// Velocity is passed before position here. On a hit the particle is moved by the
				// summed push and takes the averaged velocity; without one it keeps its own
				// values.
				if ( Q_RigidBodyManager::GetCollisionResultParticle( p.velocity, p.position, push, velocity ) ) {
					p.position.Set( p.position.x + push.x, p.position.y + push.y, p.position.z + push.z );
					p.velocity.Set( velocity.x, velocity.y, velocity.z );
				}
			}
			// The list holds bare pointers to shapes, so it is emptied as soon as this substep is
			// done with them.
			Q_RigidBodyManager::ClearCandidates();
		}
		UpdateNormals();
		remaining -= s;
	}
	return clamped;
}

// The external forces must come first: they overwrite each simulated particle's force, while
// springs and self-collision add to it. Level 4 switches on the spring levels 0 to 3.
void Q_Cloth::ComputeForces() {
	ApplyExternalForces( g_ClothWind );
	ApplySpringForces( 4 );
	ApplySelfCollision();
}

/*
================
Q_Cloth::ApplyExternalForces

Simulated nodes only: gravity times mass, linear drag, and the air's drag across the node's normal.
================
*/
void Q_Cloth::ApplyExternalForces( const Q_Vector &wind ) {
	const Q_Vector gravity( settings.gravity[0], settings.gravity[1], settings.gravity[2] );
	const float	   drag = settings.linearDrag;
	const float	   c = settings.aerodynamicCoefficient;
	for ( Q_ClothNode &node : nodes ) {
		if ( !node.simulated ) {
			continue;
		}
		Q_ClothParticle &p = *node.particle;
		Q_Vector		 f( gravity.x * p.mass, gravity.y * p.mass, gravity.z * p.mass );
		if ( drag > 0.0f ) {
			f.Set( f.x - drag * p.velocity.x, f.y - drag * p.velocity.y, f.z - drag * p.velocity.z );
		}
		if ( settings.aerodynamicDrag ) {
			Q_Vector a( p.velocity.x, p.velocity.y, p.velocity.z );
			if ( settings.globalWind ) {
				a.Set( a.x + wind.x, a.y + wind.y, a.z + wind.z );
			}
			if ( settings.ownWind ) {
				a.Set( a.x + settings.wind[0], a.y + settings.wind[1], a.z + settings.wind[2] );
			}
			// A node almost at rest relative to the air has no useful direction of motion, so it
			// gets no air drag.
			const float l = a.GetLength();
			if ( l > 0.0001f ) {
				a.Scale( l );
				// Only the part of the motion across the surface counts, so a node sliding along
				// its own plane feels nothing. The normal enters twice, so flipping it leaves the
				// force unchanged.
				const float k = c * a.Dot( node.normal );
				f.Set( f.x - node.normal.x * k, f.y - node.normal.y * k, f.z - node.normal.z * k );
			}
		}
		p.force.Set( f.x, f.y, f.z );
	}
}

/*
================
Q_Cloth::ApplySpringForces

Levels 0 and 3 always, 2 from level 2 and 1 from level 3 up; other levels never.
================
*/
void Q_Cloth::ApplySpringForces( int32_t level ) {
	for ( uint32_t i = 0; i < springCount; i++ ) {
		const Q_ClothSpring &s = springs[i];
		const bool			 on = s.level == 0 || s.level == 3 || ( s.level == 2 && level >= 2 ) || ( s.level == 1 && level >= 3 );
		if ( !s.enabled || !on ) {
			continue;
		}
		Q_ClothParticle &a = *s.a->particle;
		Q_ClothParticle &b = *s.b->particle;
		Q_Vector		 d( a.position.x - b.position.x, a.position.y - b.position.y, a.position.z - b.position.z );
		float			 l = d.GetLength();
		// The floor keeps damping / l finite when both ends lie on the same spot.
		if ( l < 0.001f ) {
			l = 0.001f;
		}
		const float e = ( l - s.restLength ) * s.stiffness;
		float		m = ( a.velocity.x - b.velocity.x ) * d.x + ( a.velocity.y - b.velocity.y ) * d.y + ( a.velocity.z - b.velocity.z ) * d.z;
		// Beyond 1 in size the damping term grows with the square and keeps its sign: 3 becomes 9
		// and -2 becomes -4.
		if ( m > 1.0f ) {
			m = m * m;
		} else if ( m < -1.0f ) {
			m = -m * m;
		}
		// Negative t pulls the ends together. With rest length 1, length 1.5, stiffness 10 and no
		// relative motion, e is 5 and t is -5: a is drawn towards b and b towards a by the same
		// amount.
		float t = -( s.damping / l * m + e );
		t = t < -100.0f ? -100.0f : ( t > 100.0f ? 100.0f : t );
		d.FastNormalize();
		const Q_Vector u( d.x * t, d.y * t, d.z * t );
		a.force.Set( a.force.x + u.x, a.force.y + u.y, a.force.z + u.z );
		b.force.Set( b.force.x - u.x, b.force.y - u.y, b.force.z - u.z );
	}
}

/*
================
Q_Cloth::ApplySelfCollision

Skipped while all normals share an open half-space of one of 14 directions (the cloth is not folded).
================
*/
bool Q_Cloth::ApplySelfCollision() {
	// The result tells whether the pair pass ran, not whether any pair touched.
	if ( !settings.selfCollision ) {
		return false;
	}
	static const float kDirections[14][3] = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, -1, 0 }, { 0, 1, 0 }, { 0, 0, -1 }, { 0, 0, 1 }, { 1, 1, 1 }, { 1, 1, -1 }, { 1, -1, 1 }, { 1, -1, -1 }, { -1, 1, 1 }, { -1, 1, -1 }, { -1, -1, 1 }, { -1, -1, -1 } };
	bool			   remaining[14];
	uint32_t		   left = 14;
	for ( bool &r : remaining ) {
		r = true;
	}
	for ( uint32_t i = 0; i < particleCount && left != 0; i++ ) {
		const Q_Vector &n = nodes[i].normal;
		for ( uint32_t k = 0; k < 14; k++ ) {
			// A direction survives only while every normal so far has a positive dot product with
			// it. A flat cloth with all normals (0, 0, 1) keeps five, so the pair pass is skipped.
			// One zero normal strikes out all 14 and forces the pass.
			if ( remaining[k] && kDirections[k][0] * n.x + kDirections[k][1] * n.y + kDirections[k][2] * n.z <= 0.0f ) {
				remaining[k] = false;
				left--;
			}
		}
	}
	if ( left != 0 ) {
		return false;
	}
	const float	  reach = 1.41f * settings.selfCollisionRadius;
	const float	  r2 = reach * reach;
	// Signed 64-bit indices let i - 2 * g go below zero in the first rows without wrapping round.
	const int64_t g = settings.columns;
	for ( int64_t i = 0; i < static_cast<int64_t>( particleCount ); i++ ) {
		Q_ClothParticle &pi = *nodes[i].particle;
		for ( int64_t j = 0; j < i; j++ ) {
			const int64_t gap = i - j;
			// Near neighbours in the grid can lie within reach even in a flat cloth and would be
			// pushed apart all the time. With 10 columns, particle 25 skips 23, 24, 5 and 14 to
			// 16.
			if ( gap == 1 || gap == 2 || j == i - 2 * g || j == i + 2 * g || ( j >= i - g - 1 && j <= i - g + 1 ) ||
				 ( j >= i + g - 1 && j <= i + g + 1 ) ) {
				continue;
			}
			Q_ClothParticle &pj = *nodes[j].particle;
			const float		 d = pi.position.DistanceSquared( pj.position );
			if ( r2 - d <= 0.0f ) {
				continue;
			}
			Q_Vector n( pj.position.x - pi.position.x, pj.position.y - pi.position.y, pj.position.z - pi.position.z );
			n.FastNormalize();
			const float t = ( pj.velocity.x - pi.velocity.x ) * n.x + ( pj.velocity.y - pi.velocity.y ) * n.y +
							( pj.velocity.z - pi.velocity.z ) * n.z;
			// n points from i to j, so a negative t means the two are closing in; pairs that part
			// or keep their distance are left alone.
			if ( t >= 0.0f ) {
				continue;
			}
			// Both terms in the bracket add up, so k is negative and the pair is driven apart.
			// With masses of 1, r2 - d = 2 and t = -1, k is -18: j gets 18 along n and i gets 18
			// against it.
			const float	   k = ( pi.mass + pj.mass ) * ( ( r2 - d ) - t ) * -3.0f;
			const Q_Vector w( n.x * k, n.y * k, n.z * k );
			pj.force.Set( pj.force.x - w.x, pj.force.y - w.y, pj.force.z - w.z );
			pi.force.Set( pi.force.x + w.x, pi.force.y + w.y, pi.force.z + w.z );
		}
	}
	return true;
}

// Sets the flag but does not reset it, so one flag can gather the three axes of all particles.
static float ClampForce( float f, float limit, bool &clamped ) {
	if ( f < -limit ) {
		clamped = true;
		return -limit;
	}
	if ( f > limit ) {
		clamped = true;
		return limit;
	}
	return f;
}

/*
================
Q_Cloth::Integrate

v' = ( v + dt f ) / ( 1 + k dt^2 ), p' = p + dt v', forces clamped to 10 dt first. The step counts on
this cloth's clock.
================
*/
bool Q_Cloth::Integrate( uint32_t step, float k ) {
	// Steps are in milliseconds, forces work in seconds. A step of 50 gives dt 0.05 and a limit of
	// 0.5 per axis, so one step adds at most 0.025 to a velocity component.
	const float					  dt = static_cast<float>( step ) * 0.001f;
	const float					  limit = 10.0f * dt;
	const float					  q = 1.0f + k * dt * dt;
	bool						  clamped = false;
	std::vector<Q_ClothParticle> &scratch = Q_ClothManager::Scratch( particleCount );
	for ( uint32_t i = 0; i < particleCount; i++ ) {
		Q_ClothParticle &p = particles[i];
		p.force.Set( ClampForce( p.force.x, limit, clamped ), ClampForce( p.force.y, limit, clamped ), ClampForce( p.force.z, limit, clamped ) );
		Q_ClothParticle &n = scratch[i];
		n.velocity.Set( ( p.velocity.x + dt * p.force.x ) / q, ( p.velocity.y + dt * p.force.y ) / q, ( p.velocity.z + dt * p.force.z ) / q );
		// The position uses the new velocity, not the old one, so it must be computed after it.
		n.position.Set( p.position.x + dt * n.velocity.x, p.position.y + dt * n.velocity.y, p.position.z + dt * n.velocity.z );
	}
	for ( uint32_t i = 0; i < particleCount; i++ ) {
		// Only velocity and position are copied back; the particle keeps its mass and the clamped
		// force.
		particles[i].velocity.Set( scratch[i].velocity.x, scratch[i].velocity.y, scratch[i].velocity.z );
		particles[i].position.Set( scratch[i].position.x, scratch[i].position.y, scratch[i].position.z );
	}
	clock += step;
	return !clamped;
}

// Leaves the box cleared when neither kind of collision is on or there are no particles.
void Q_Cloth::UpdateBounds() {
	box.Clear();
	if ( !( settings.selfCollision || settings.collide ) || particleCount == 0 ) {
		return;
	}
	const Q_Vector &first = particles[0].position;
	// The margin of 0.01 round the first particle keeps a perfectly flat cloth from getting a box
	// without thickness.
	Q_Vector		low( first.x - 0.01f, first.y - 0.01f, first.z - 0.01f );
	Q_Vector		high( first.x + 0.01f, first.y + 0.01f, first.z + 0.01f );
	for ( uint32_t i = 1; i < particleCount; i++ ) {
		const Q_Vector &p = particles[i].position;
		low.Set( p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z );
		high.Set( p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z );
	}
	box.SetCenterExtents( Q_Vector( ( low.x + high.x ) * 0.5f, ( low.y + high.y ) * 0.5f, ( low.z + high.z ) * 0.5f ),
						  Q_Vector( ( high.x - low.x ) * 0.5f, ( high.y - low.y ) * 0.5f, ( high.z - low.z ) * 0.5f ) );
}

/*
================
Q_Cloth::UpdateNormals

The first simulated neighbour pair of (left, down), (down, right), (right, up), (up, left) gives the normal.
================
*/
void Q_Cloth::UpdateNormals() {
	for ( Q_ClothNode &node : nodes ) {
		if ( !node.simulated ) {
			continue;
		}
		// The pairs go round the node in one direction, so whichever is used, the cross product
		// faces the same side of the cloth.
		Q_ClothNode *const pairs[4][2] = { { node.left, node.down }, { node.down, node.right }, { node.right, node.up }, { node.up, node.left } };
		// A node without a usable pair keeps this zero normal and so gets no air drag.
		node.normal.Set( 0.0f, 0.0f, 0.0f );
		for ( const auto &pair : pairs ) {
			if ( pair[0] == nullptr || pair[1] == nullptr || !pair[0]->simulated || !pair[1]->simulated ) {
				continue;
			}
			const Q_Vector &o = node.particle->position;
			const Q_Vector	a( pair[0]->particle->position.x - o.x, pair[0]->particle->position.y - o.y, pair[0]->particle->position.z - o.z );
			const Q_Vector	b( pair[1]->particle->position.x - o.x, pair[1]->particle->position.y - o.y, pair[1]->particle->position.z - o.z );
			Q_Vector		n = a.Cross( b );
			n.FastNormalize();
			node.normal.Set( n.x, n.y, n.z );
			break;
		}
	}
}
