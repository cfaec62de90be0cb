#ifndef TESTS_UNITS_PROJECTILEFIXTURE_H
#define TESTS_UNITS_PROJECTILEFIXTURE_H

// Shots on the combat fixture's flat world over the deterministic test engine: an arrow (straight, sphere
// 0.1), a boulder (falling straight, point, passing through units) and a homing bolt; weapons for each, a piercing spear and a chain bolt.
// Dying marks a unit dead; calls for help, building damage and the gameplay trigger are recorded here.

#include <vector>

#include "CombatFixture.h"
#include "TestProjectileEngine.h"
#include "database/NamedRecords.h"
#include "units/AreaDamage.h"
#include "units/ProjectileManager.h"
#include "units/ProjectileServices.h"

struct ProjectileRecorder {
	struct Event {
		int32_t		projectile;
		BaseObject *hit;
		bool		hasPoint;
	};
	struct BuildingHit {
		uint32_t slot;
		float	 damage;
	};
	std::vector<Event>		 events;
	std::vector<Unit *>		 helpCalls;
	uint32_t				 helpCallRounds = 0;
	std::vector<BuildingHit> buildingHits;
	std::vector<Q_Vector>	 splashes;

	static ProjectileRecorder *&Current() {
		static ProjectileRecorder *current = nullptr;
		return current;
	}
};

class ProjectileFixture : public CombatFixture {
protected:
	enum Definition : int32_t {
		ARROW_DEF = 0,
		BOULDER_DEF = 1,
		BOLT_DEF = 2
	};
	enum Weapon : int32_t {
		ARROW = 4,
		BOULDER = 5,
		PIERCER = 6,
		CHAIN = 7,
		NUM_WEAPONS = 8
	};

	TestProjectileEngine engine;
	ProjectileRecorder	 recorder;
	WeaponTypeRecord	 rows[NUM_WEAPONS] = {};
	NameFourValueRecord	 projectileRows[3] = {};
	DatabaseRecord		*savedProjectiles = nullptr;
	uint32_t			 savedProjectileCount = 0;
	// the call for help the unit manager bound, before the recorder replaces it
	void ( *boundCallForHelp )( BaseObject *, Unit *const *, uint32_t ) = nullptr;

	void SetUp() override {
		CombatFixture::SetUp();
		for ( int32_t i = 0; i < 4; i++ ) {
			rows[i] = weapons[i];
		}
		Row( ARROW, ARROW_DEF, 0.0f, 20.0f );
		Row( BOULDER, BOULDER_DEF, 0.0f, 30.0f );
		rows[BOULDER].field30 = 4.0f;
		rows[BOULDER].field31 = 1;
		rows[BOULDER].field8 = 30.0f;
		Row( PIERCER, ARROW_DEF, 0.0f, 30.0f );
		rows[PIERCER].field28 = 3;
		Row( CHAIN, BOLT_DEF, 0.0f, 30.0f );
		rows[CHAIN].field27 = 0.25f;
		rows[STAFF].field18 = 42; // a definition the engine does not have
		g_DatabaseTables[29] = rows;
		g_DatabaseTableLengths[29] = NUM_WEAPONS;
		for ( int32_t i = 0; i < 3; i++ ) {
			projectileRows[i].id = static_cast<uint32_t>( i );
			projectileRows[i].present = 1;
		}
		projectileRows[BOLT_DEF].value1 = 180;
		projectileRows[BOLT_DEF].value2 = 4;
		savedProjectiles = g_DatabaseTables[11];
		savedProjectileCount = g_DatabaseTableLengths[11];
		g_DatabaseTables[11] = projectileRows;
		g_DatabaseTableLengths[11] = 3;

		TestProjectileDefinition arrow;
		arrow.speed = 20.0f;
		arrow.collision.shape = 0;
		arrow.collision.size[0] = 0.1f;
		engine.definitions[ARROW_DEF] = arrow;
		// dropped straight down at 10 units a second: whole steps of 1 land it exactly on flat ground
		TestProjectileDefinition boulder;
		boulder.speed = 10.0f;
		boulder.collision.shape = 2;
		boulder.collision.hitsUnits = false;
		engine.definitions[BOULDER_DEF] = boulder;
		TestProjectileDefinition bolt = arrow;
		bolt.motionKind = 0;
		engine.definitions[BOLT_DEF] = bolt;

		ProjectileRecorder::Current() = &recorder;
		g_UnitServices.beginDying = []( Unit *u ) {
			CombatWorld::Of( u ).state = 3;
			CombatWorld::Of( u ).dead = true;
		};
		ProjectileServices &s = g_ProjectileServices;
		boundCallForHelp = s.callForHelpFromDamagedUnits;
		s = ProjectileServices();
		s.onProjectileEvent = []( int32_t id, BaseObject *hit, const Q_Vector *point ) {
			ProjectileRecorder::Current()->events.push_back( { id, hit, point != nullptr } );
		};
		s.callForHelpFromDamagedUnits = []( BaseObject *, Unit *const *units, uint32_t count ) {
			ProjectileRecorder::Current()->helpCallRounds++;
			for ( uint32_t i = 0; i < count; i++ ) {
				ProjectileRecorder::Current()->helpCalls.push_back( units[i] );
			}
		};
		s.damageBuilding = []( uint32_t slot, BaseObject *, float damage, uint32_t, const Q_Vector &, const Q_Quaternion &, int32_t ) {
			ProjectileRecorder::Current()->buildingHits.push_back( { slot, damage } );
		};
		s.getBuildingHitData = []( uint32_t slot, Q_OrientedBox &coarse, Q_Quaternion &orientation, bool &invulnerable ) {
			const FakeBuilding *b = CombatWorld::Building( slot );
			if ( b == nullptr || b->boxes.empty() ) {
				return false;
			}
			coarse = b->boxes[0];
			orientation = Q_Quaternion();
			invulnerable = b->view.fireValue < 0.0f; // tests mark invulnerable buildings so
			return true;
		};
		s.splashWater = []( float x, float y, float, float, bool ) { ProjectileRecorder::Current()->splashes.push_back( Q_Vector( x, y, 0.0f ) ); };
		g_ProjectileEngine = &engine;
		ASSERT_TRUE( g_ProjectileManager.Init() );
	}

	void TearDown() override {
		g_ProjectileManager.Kill();
		g_ProjectileEngine = nullptr;
		g_ProjectileServices = ProjectileServices();
		ProjectileRecorder::Current() = nullptr;
		g_DatabaseTables[11] = savedProjectiles;
		g_DatabaseTableLengths[11] = savedProjectileCount;
		CombatFixture::TearDown();
	}

	void Row( int32_t id, int32_t definition, float minimum, float maximum ) {
		rows[id] = WeaponTypeRecord();
		rows[id].id = static_cast<uint32_t>( id );
		rows[id].present = 1;
		rows[id].field18 = definition;
		rows[id].field26 = definition;
		rows[id].field20 = minimum;
		rows[id].field21 = maximum;
	}

	// A unit with the aim height of an archer.
	Unit *Place( int32_t player, float x, float y ) {
		Unit *u = Spawn( ARCHER, player, x, y );
		if ( u != nullptr ) {
			u->scaledTopHeight = 1.0f;
		}
		return u;
	}

	// One simulation step of the projectiles.
	void StepProjectiles() {
		Step();
		g_ProjectileManager.Update( g_GameClock.GetGameTime() );
	}

	void StepUntilIdle( uint32_t limit = 100 ) {
		for ( uint32_t i = 0; i < limit && ( g_ProjectileManager.GetUsedCount() > 0 || g_ProjectileManager.GetPendingCount() > 0 ); i++ ) {
			StepProjectiles();
		}
	}

	Projectile *Shoot( int32_t weapon, Unit *from, BaseObject *target, float damage, uint32_t ms = 1000 ) {
		Q_Vector start;
		from->GetTargetPoint( start );
		return g_ProjectileManager.LaunchProjectileAtTarget( weapon, target, start, from->GetPlayer(), from, damage, ms, false );
	}
};

#endif
