/*
 * Implements the projectile engine interface with arithmetic simple enough to predict by hand.
 * Create adds a record, aims it and runs the launch hooks; Update then steps the simulated copy
 * through the hooks in a fixed order and copies it over the presentation copy, which Interpolate
 * carries forward between updates. Ground, hit and retarget decisions come from the installed
 * behaviours, while the engine moves points and keeps lifetimes. Records are looked up by the
 * simulated copy's id, and references to them hold only until the vector grows or shrinks.
 */
#ifndef TESTS_UNITS_TESTPROJECTILEENGINE_H
#define TESTS_UNITS_TESTPROJECTILEENGINE_H

// A deterministic engine for the projectile tests: straight or ballistic flight at a fixed horizontal speed,
// a lifetime, a stop at the first impact (the projectile ends in the next update), a simulation and a
// presentation record per projectile, and the hooks called where the engine interface says.

#include <map>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "units/ProjectileBehaviors.h"
#include "units/ProjectileEngine.h"

struct TestProjectileDefinition {
	bool				 ballistic = false;
	float				 speed = 10.0f;
	uint32_t			 lifetimeMs = 10000;
	ProjectileCollision	 collision;
	int32_t				 motionKind = 1;
	ProjectileImpactView impact;
};

class TestProjectileEngine : public ProjectileEngine {
public:
	static constexpr float GRAVITY = -5.6f;

	struct Record {
		EngineProjectile sim;
		// Interpolate moves this copy alone and the next Sync overwrites it, so its drift does not
		// build up in sim.
		EngineProjectile view;
		int32_t			 definition = -1;
		uint32_t		 start = 0;
		uint32_t		 lastSim = 0;
		uint32_t		 lastView = 0;
		bool			 dead = false;
	};

	std::map<int32_t, TestProjectileDefinition> definitions;
	std::vector<Record>							live;
	ProjectileBehavior						   *hooks[14] = {};
	uint32_t									capacity = 1024;
	// Ids step by two, so a new engine hands out 0, 2, 4; a refused Create uses none up.
	int32_t										nextId = 0;
	Q_Random								   *random = nullptr;
	uint32_t									releases = 0;

	bool Init( Q_Random *r ) override {
		random = r;
		for ( ProjectileBehavior *&h : hooks ) {
			h = nullptr;
		}
		return true;
	}
	// Drops the records without the release hook and without counting them, unlike Reset.
	void Shutdown() override { live.clear(); }
	void SetBehavior( int32_t hook, ProjectileBehavior *b ) override {
		if ( hook >= 0 && hook < 14 ) {
			hooks[hook] = b;
		}
	}
	void Call( int32_t hook, EngineProjectile &p ) {
		if ( hooks[hook] != nullptr ) {
			hooks[hook]->UpdateProjectile( p );
		}
	}
	int32_t Create( int32_t definition, const Q_Vector &start, const Q_Vector &target, uint32_t time ) override {
		auto it = definitions.find( definition );
		if ( it == definitions.end() || live.size() >= capacity ) {
			return NO_ENGINE_PROJECTILE;
		}
		live.emplace_back();
		Record &r = live.back();
		// The record must be in the vector with its definition and id set before
		// RecomputeTrajectory runs, because that gets the speed through FindDefinition, which
		// searches live by id.
		r.definition = definition;
		r.start = r.lastSim = r.lastView = time;
		EngineProjectile &p = r.sim;
		p.id = nextId;
		nextId += 2;
		p.collision = it->second.collision;
		p.motionKind = it->second.motionKind;
		p.position = p.previousPosition = start;
		p.target = target;
		Call( ProjectileBehavior::HOOK_GROUND_HEIGHT, p );
		p.previousGroundHeight = p.groundHeight;
		RecomputeTrajectory( p );
		const int32_t id = p.id;
		Call( ProjectileBehavior::HOOK_LAUNCH, p );
		Call( ProjectileBehavior::HOOK_AFTER_STEP, p );
		// the hooks may have launched nothing else, but the vector may not move under them: find the record again
		Record *rec = FindRecord( id );
		Sync( *rec );
		return id;
	}
	Record *FindRecord( int32_t id ) {
		for ( Record &r : live ) {
			if ( r.sim.id == id ) {
				return &r;
			}
		}
		return nullptr;
	}
	EngineProjectile *Find( int32_t id ) override {
		Record *r = FindRecord( id );
		return r != nullptr ? &r->sim : nullptr;
	}
	void Remove( size_t i ) {
		// The hook runs while the record is still in the vector, so a behaviour can still find the
		// projectile by its id.
		Call( ProjectileBehavior::HOOK_RELEASE, live[i].sim );
		releases++;
		live.erase( live.begin() + static_cast<std::ptrdiff_t>( i ) );
	}
	void Destroy( int32_t id ) override {
		for ( size_t i = 0; i < live.size(); i++ ) {
			if ( live[i].sim.id == id ) {
				Remove( i );
				return;
			}
		}
	}
	void Move( EngineProjectile &p, const TestProjectileDefinition &d, float dt ) {
		p.previousPosition = p.position;
		p.previousGroundHeight = p.groundHeight;
		if ( d.ballistic || p.motionKind == 0 ) {
			Call( ProjectileBehavior::HOOK_RETARGET, p );
		}
		if ( d.ballistic ) {
			// Gravity changes the velocity before the position moves: from rest with dt 0.1 the
			// velocity becomes -0.56 and the height changes by -0.056.
			p.velocity.z += GRAVITY * dt;
		}
		p.position.x += p.velocity.x * dt;
		p.position.y += p.velocity.y * dt;
		p.position.z += p.velocity.z * dt;
	}
	void Update( uint32_t time ) override {
		for ( size_t i = 0; i < live.size(); ) {
			Record						   &r = live[i];
			const TestProjectileDefinition &d = definitions[r.definition];
			// The dead test comes before the equal-time test, so an impact is removed even by an
			// update with the same time. The lifetime's last millisecond still counts: launched at
			// 500 with 10000, a projectile steps at 10500 and goes at 10501. Remove shifts the
			// later records down, so the index stays.
			if ( r.dead || time - r.start > d.lifetimeMs ) {
				Remove( i );
				continue;
			}
			if ( time == r.lastSim ) {
				i++;
				continue;
			}
			const float		  dt = static_cast<float>( time - r.lastSim ) / 1000.0f;
			EngineProjectile &p = r.sim;
			p.simulating = 1;
			Move( p, d, dt );
			Call( ProjectileBehavior::HOOK_GROUND_HEIGHT, p );
			Call( ProjectileBehavior::HOOK_HIT_TEST, p );
			// A hit found by the hit test takes precedence; the ground is asked only when there
			// was none.
			if ( !p.hit ) {
				Call( ProjectileBehavior::HOOK_GROUND_IMPACT, p );
			}
			if ( p.hit ) {
				Call( ProjectileBehavior::HOOK_GROUND_NORMAL, p );
				p.velocity.Set( 0.0f, 0.0f, 0.0f );
				r.dead = true;
				// The flag lasts for this step only; dead carries the result to the next update.
				p.hit = 0;
			}
			Call( ProjectileBehavior::HOOK_AFTER_STEP, p );
			r.lastSim = r.lastView = time;
			Sync( r );
			i++;
		}
	}
	void Sync( Record &r ) {
		Projectile *none = nullptr;
		r.view = r.sim;
		// Hooks receive the view too, so it must not carry the link to the game's projectile.
		r.view.gameSlot = none;
		r.view.simulating = 0;
	}
	void Interpolate( uint32_t time ) override {
		for ( Record &r : live ) {
			if ( time == r.lastView || r.dead ) {
				continue;
			}
			// Each step builds on the last view: with calls 10 and 30 ms after an update, the
			// second moves the view by 20 ms.
			const float dt = static_cast<float>( time - r.lastView ) / 1000.0f;
			r.view.simulating = 0;
			Move( r.view, definitions[r.definition], dt );
			Call( ProjectileBehavior::HOOK_GROUND_HEIGHT, r.view );
			Call( ProjectileBehavior::HOOK_AFTER_STEP, r.view );
			r.lastView = time;
		}
	}
	void Render() override {}
	void Reset() override {
		while ( !live.empty() ) {
			Remove( live.size() - 1 );
		}
		nextId = 0;
	}
	void RecomputeTrajectory( EngineProjectile &p ) override {
		const TestProjectileDefinition &d = definitions[FindDefinition( p )];
		const float						dx = p.target.x - p.position.x;
		const float						dy = p.target.y - p.position.y;
		const float						dz = p.target.z - p.position.z;
		const float						horizontal = SquareRootOf( dx * dx + dy * dy );
		p.horizontalSpeed = d.speed;
		if ( horizontal <= 0.0f ) {
			p.velocity.Set( 0.0f, 0.0f, dz >= 0.0f ? d.speed : -d.speed );
			return;
		}
		const float t = horizontal / d.speed;
		p.velocity.x = dx / t;
		p.velocity.y = dy / t;
		// Solves dz = vz * t + GRAVITY * t * t / 2 for vz. At speed 10 a level target 20 away
		// takes 2 s, so vz = 0.5 * 5.6 * 4 / 2 = 5.6.
		p.velocity.z = d.ballistic ? ( dz - 0.5f * GRAVITY * t * t ) / t : dz / t;
	}
	int32_t FindDefinition( const EngineProjectile &p ) {
		for ( const Record &r : live ) {
			if ( r.sim.id == p.id ) {
				return r.definition;
			}
		}
		return -1;
	}
	bool GetImpactResponse( const EngineProjectile &p, int32_t, ProjectileImpactView &out ) override {
		auto it = definitions.find( FindDefinition( p ) );
		if ( it == definitions.end() ) {
			return false;
		}
		out = it->second.impact;
		return true;
	}
	void AddToStateHash( StateHash &hash ) const override {
		// Only simulated fields go in, so calls to Interpolate leave the hash alone; the order of
		// the records counts.
		hash.AddU32( static_cast<uint32_t>( live.size() ) );
		for ( const Record &r : live ) {
			hash.AddI32( r.sim.id );
			hash.AddFloat( r.sim.position.x );
			hash.AddFloat( r.sim.position.y );
			hash.AddFloat( r.sim.position.z );
			hash.AddU8( r.sim.visible );
		}
	}

	// The block of the projectiles in flight: each record's bytes as they stand (the game slot is linked again
	// by the manager's load).
	bool SaveState( Q_File &file ) const override {
		Q_ByteWriter out( file );
		out.WriteS32( 1 );
		out.WriteS32( static_cast<int32_t>( live.size() ) );
		for ( const Record &r : live ) {
			out.WriteBytes( &r, sizeof( Record ) );
		}
		out.WriteS32( nextId );
		out.WriteFloat( GRAVITY );
		return out.Flush();
	}
	bool LoadState( Q_File &file ) override {
		Reset();
		Q_ByteReader in( file );
		int32_t		 version, count;
		float		 gravity;
		// The count is checked against the bytes left before a record is read, in 64 bits so that
		// the product cannot wrap. Reset has already run, so a block refused here leaves the
		// engine empty.
		if ( !in.ReadS32( version ) || version != 1 || !in.ReadS32( count ) || count < 0 || !in.CanRead( uint64_t( count ) * sizeof( Record ) ) ) {
			return false;
		}
		for ( int32_t i = 0; i < count; i++ ) {
			Record r;
			in.ReadBytes( &r, sizeof( Record ) );
			// The saved bytes hold a pointer from the run that wrote them.
			r.sim.gameSlot = nullptr;
			live.push_back( r );
		}
		// Gravity is read so that a block cut short fails; its value is not compared.
		return in.ReadS32( nextId ) && in.ReadFloat( gravity );
	}

private:
	static float SquareRootOf( float v ) { return v > 0.0f ? std::sqrt( v ) : 0.0f; }
};

#endif
