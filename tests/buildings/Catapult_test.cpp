/*
 * Drives the catapults through whole firing cycles on a hand-stepped game clock and checks what
 * they launch, play, mark and shake. The tests replace the model factory, the projectile engine
 * and the catapult services with recorders, so each outcome is read from a log or from the
 * controller's fields. Each simulation step advances the clock first and then updates the catapult
 * manager with the new time; nothing moves between steps. A shot passes through launch, warning,
 * barrage and ending stages before the controller cools again. The recording engine never reports
 * an impact, so tests that need a blast call the manager's impact methods themselves.
 */
#include <cmath>
#include <string>
#include <vector>

#include "BuildingFixture.h"
#include "app/StateHash.h"
#include "buildings/CatapultManager.h"
#include "buildings/CatapultServices.h"
#include "units/ProjectileEngine.h"
#include "units/ProjectileManager.h"

namespace {

// The tests' building types carry this number in field74, and CreateCatapultModel compares against
// it to hand out a CatapultModel. The static_cast from a building's model to CatapultModel relies
// on that match.
constexpr int32_t  MODEL_CATAPULT = 20;
constexpr int32_t  GIANT = CatapultManager::TYPE_GIANT;
constexpr int32_t  SIEGE = CatapultManager::TYPE_SIEGE;
// Both lengths are whole multiples of the usual 100 ms step, so an animation ends exactly on a
// step and the expected times need no rounding.
constexpr uint32_t THROW_MS = 1000;
constexpr uint32_t RELOAD_MS = 1000;

// The catapult model: animations 0, 3, 11 and 14; the ones that play once end after their length.
class CatapultModel : public FakeModel {
public:
	int32_t	 animation = -1;
	uint32_t started = 0;
	bool	 loops = false;

	bool HasAnimation( int32_t id ) const override { return id == 0 || id == 3 || id == 11 || id == 14; }
	// An unknown animation is refused and leaves the current one, its start time and its loop flag
	// as they were.
	bool PlayAnimation( int32_t id, uint32_t time, bool loop ) override {
		if ( !HasAnimation( id ) ) {
			return false;
		}
		animation = id;
		started = time;
		loops = loop;
		return true;
	}
	// A looping animation never finishes. One that plays once is finished from the step at which
	// its full length has passed: started at 5200, the reload is finished at 6200 but not at 6100.
	bool IsAnimationFinished( uint32_t time ) const override {
		const uint32_t length = animation == 14 ? THROW_MS : RELOAD_MS;
		return !loops && time - started >= length;
	}
};

// The factory that the fixture had installed, saved in SetUp before it is replaced.
// CreateCatapultModel calls it through this pointer; going through
// g_WorldModelServices.createModel instead would recurse.
WorldModel *( *s_BaseCreateModel )( int32_t ) = nullptr;

WorldModel *CreateCatapultModel( int32_t resource ) {
	if ( resource != MODEL_CATAPULT ) {
		return s_BaseCreateModel( resource );
	}
	// The base factory fills in an ordinary fake model, whose FakeModel part is copied into the
	// catapult model. The donor can then be released, because only the copy is returned.
	WorldModel	  *plain = s_BaseCreateModel( 10 );
	CatapultModel *m = new CatapultModel;
	static_cast<FakeModel &>( *m ) = *static_cast<FakeModel *>( plain );
	g_WorldModelServices.releaseModel( plain );
	m->bones.push_back( { 0u, Q_Vector( 0.0f, 2.0f, 6.0f ) } ); // bone 2: the release point
	return m;
}

// Records what the projectile manager launches; a record's height can be set to fly the launch ball out.
class RecordingEngine : public ProjectileEngine {
public:
	// One launch as the engine received it, with the record the game code works on. The record
	// starts at the launch position and stays there unless a test moves it, since the engine's
	// Update does nothing.
	struct Shot {
		int32_t			 definition;
		Q_Vector		 start;
		Q_Vector		 target;
		uint32_t		 time;
		EngineProjectile record;
		bool			 live = true;
	};
	std::vector<Shot> shots;
	bool			  refuse = false;

	bool	Init( Q_Random	  *) override { return true; }
	void	Shutdown() override { shots.clear(); }
	void	SetBehavior( int32_t, ProjectileBehavior	*) override {}
	int32_t Create( int32_t definition, const Q_Vector &start, const Q_Vector &target, uint32_t time ) override {
		if ( refuse ) {
			return NO_ENGINE_PROJECTILE;
		}
		Shot s{ definition, start, target, time, EngineProjectile() };
		// The id is the shot's index in the vector. Shots are therefore marked dead rather than
		// erased, or later ids would point at the wrong entry.
		s.record.id = static_cast<int32_t>( shots.size() );
		s.record.position = start;
		shots.push_back( s );
		return s.record.id;
	}
	// Gives null for a negative id, one past the end, or a destroyed shot. The pointer leads into
	// the vector, so it holds only until the next Create, which may move the elements.
	EngineProjectile *Find( int32_t id ) override {
		return id >= 0 && static_cast<size_t>( id ) < shots.size() && shots[id].live ? &shots[id].record : nullptr;
	}
	void Destroy( int32_t id ) override {
		if ( Find( id ) != nullptr ) {
			shots[id].live = false;
		}
	}
	void Update( uint32_t ) override {}
	void Interpolate( uint32_t ) override {}
	void Render() override {}
	// Ends all flights but keeps the records, so launches made before a reset can still be
	// counted.
	void Reset() override {
		for ( Shot &s : shots ) {
			s.live = false;
		}
	}
	void RecomputeTrajectory( EngineProjectile & ) override {}
	bool GetImpactResponse( const EngineProjectile &, int32_t, ProjectileImpactView & ) override { return false; }
	void AddToStateHash( StateHash & ) const override {}
};

// What the catapult services saw.
struct CatapultLog {
	struct Decal {
		int32_t			  type;
		uint32_t		  time;
		CatapultDecalLook look;
		bool			  visible = false;
		bool			  released = false;
	};
	struct Jitter {
		bool  script;
		float duration;
		float magnitude;
	};
	// Areas, sounds, jitters and events are appended in call order, which lets a test compare a
	// whole sequence and not just totals.
	std::vector<CatapultArea> areas;
	std::vector<Decal>		  decals;
	std::vector<std::string>  sounds; // "play 107", "stop 107", "pause 116", "resume 127"
	// One entry for each sound played, in order. A sound's handle is its position here plus one,
	// and stopping a sound does not remove its entry.
	std::vector<int32_t>	  soundIds;
	std::vector<Jitter>		  jitters;
	std::vector<uint32_t>	  events;
	bool					  decalsRefused = false;
	bool					  visible = true;
	bool					  onScreen = false;
	Q_Vector				  cameraTarget;
};

// The service callbacks capture nothing, so they share their state through this global. SetUp
// replaces it with a fresh log before each test.
CatapultLog g_Cat;

// Turns a handle back into the sound number, so the log reads by sound and not by play order. The
// handle must be one that playSound3D returned; 0 has no entry.
std::string SoundName( const char *what, uint32_t handle ) {
	return std::string( what ) + " " + std::to_string( g_Cat.soundIds[handle - 1] );
}

void InstallCatapultServices() {
	CatapultServices &s = g_CatapultServices;
	s = {};
	s.createArea = []( const CatapultArea &a ) { g_Cat.areas.push_back( a ); };
	// Handles count from 1, which leaves 0 to mean that no decal was made. The other decal
	// callbacks subtract 1 and do not check for 0.
	s.createDecal = []( int32_t type, uint32_t time ) -> uint32_t {
		if ( g_Cat.decalsRefused ) {
			return 0;
		}
		g_Cat.decals.push_back( { type, time, CatapultDecalLook() } );
		return static_cast<uint32_t>( g_Cat.decals.size() );
	};
	// The look is stored even for a released decal; the result tells the caller whether the decal
	// is still held.
	s.setDecalLook = []( uint32_t d, const CatapultDecalLook &look ) {
		g_Cat.decals[d - 1].look = look;
		return !g_Cat.decals[d - 1].released;
	};
	s.showDecal = []( uint32_t d, bool on ) { g_Cat.decals[d - 1].visible = on; };
	s.releaseDecal = []( uint32_t d ) { g_Cat.decals[d - 1].released = true; };
	s.playSound3D = []( int32_t sound, const Q_Vector & ) -> uint32_t {
		g_Cat.soundIds.push_back( sound );
		g_Cat.sounds.push_back( "play " + std::to_string( sound ) );
		return static_cast<uint32_t>( g_Cat.soundIds.size() );
	};
	s.stopSound = []( uint32_t h, float ) { g_Cat.sounds.push_back( SoundName( "stop", h ) ); };
	s.pauseSound = []( uint32_t h, float ) { g_Cat.sounds.push_back( SoundName( "pause", h ) ); };
	s.resumeSound = []( uint32_t h, float ) { g_Cat.sounds.push_back( SoundName( "resume", h ) ); };
	s.isPointVisibleToLocal = []( float, float ) { return g_Cat.visible; };
	// The projection succeeds in both cases, so only the coordinates tell them apart: (10, 10)
	// lies inside the 640 by 480 area, while x = -5 lies left of it.
	s.projectToScreen = []( const Q_Vector &, float &sx, float &sy ) {
		sx = g_Cat.onScreen ? 10.0f : -5.0f;
		sy = 10.0f;
		return true;
	};
	s.getRenderAreaSize = []( float &w, float &h ) {
		w = 640.0f;
		h = 480.0f;
	};
	s.isGameCameraActive = [] { return true; };
	s.getCameraTarget = []( bool, Q_Vector &t ) {
		t = g_Cat.cameraTarget;
		return true;
	};
	s.startJitter = []( bool script, float duration, int32_t, float magnitude ) {
		g_Cat.jitters.push_back( { script, duration, magnitude } );
	};
	// Only the event number is kept; the two other arguments are dropped.
	s.raiseScriptEvent = []( int32_t event, uint32_t, uint32_t ) { g_Cat.events.push_back( static_cast<uint32_t>( event ) ); };
}

} // namespace

// Sets up a world in which both catapult types have 1000 hit points and use the recording model.
// Helpers bring a catapult to a wanted point of its cycle by stepping the clock, so tests can
// measure from there.
class CatapultTest : public BuildingFixture {
protected:
	RecordingEngine	 engine;
	WeaponTypeRecord weaponRows[40] = {};
	Q_Vector		 target = Q_Vector( 60.0f, 80.0f, 0.0f );

	void SetUp() override {
		BuildingFixture::SetUp();
		MakeType( GIANT, 1000 ).field74 = MODEL_CATAPULT;
		MakeType( SIEGE, 1000 ).field74 = MODEL_CATAPULT;
		// The base SetUp must have run by now, because the factory saved here is the one that
		// CreateCatapultModel falls back on.
		s_BaseCreateModel = g_WorldModelServices.createModel;
		g_WorldModelServices.createModel = CreateCatapultModel;
		for ( int32_t w = 0; w < 40; w++ ) {
			// The first four rows come from the fixture and the rest start blank. Each id equals
			// its row number.
			weaponRows[w] = w < 4 ? weaponTypes[w] : WeaponTypeRecord();
			weaponRows[w].id = static_cast<uint32_t>( w );
		}
		for ( int32_t w : { 33, 35, 36, 39 } ) {
			weaponRows[w].present = 1;
			// Each of these weapons uses its own number as engine definition, so a recorded shot's
			// definition names the weapon directly: 33 is the main shot, 35 and 36 the scattered
			// ones, 39 the launch ball.
			weaponRows[w].field18 = w; // the engine definition
		}
		Install( 29, weaponRows, 40 );
		g_Cat = CatapultLog();
		InstallCatapultServices();
		// The engine and the services are in place before either manager is initialised, so calls
		// made during Init reach the recorders.
		g_ProjectileEngine = &engine;
		ASSERT_TRUE( g_ProjectileManager.Init() );
		ASSERT_TRUE( g_CatapultManager.Init() );
		g_GameClock.Start( 0, 100, false );
	}
	void TearDown() override {
		// The managers go first, while the engine and the service callbacks are still installed,
		// so whatever they let go of during Kill still has somewhere to go.
		g_CatapultManager.Kill();
		g_ProjectileManager.Kill();
		g_ProjectileEngine = nullptr;
		g_CatapultServices = {};
		BuildingFixture::TearDown();
	}

	// One simulation step: the clock, then the catapults.
	void Step() {
		g_GameClock.Step( 0 );
		g_CatapultManager.Update( g_GameClock.GetGameTime() );
	}
	// Stops on the first step at or after the given time. With 100 ms steps a time between two
	// steps is overshot, and a time already reached takes no step.
	void StepUntil( uint32_t time ) {
		while ( g_GameClock.GetGameTime() < time ) {
			Step();
		}
	}
	Building *Catapult( int32_t type = GIANT, int32_t owner = 0 ) {
		Building *b = Create( type, owner, Building::STATE_COMPLETE, 20.0f, 20.0f );
		return b;
	}
	// A catapult past its cooling and reload.
	CatapultController *Ready( Building *b ) {
		CatapultController *c = b->catapultController;
		// A new, undamaged catapult needs 62 steps; the limit of 200 keeps one that never becomes
		// ready from hanging the test. The controller is returned either way, and the building
		// must have one.
		for ( int32_t i = 0; i < 200 && !c->CanFire(); i++ ) {
			Step();
		}
		return c;
	}
	int32_t CountShots( int32_t definition ) const {
		int32_t n = 0;
		// Destroyed shots count too, since their records stay in the vector.
		for ( const RecordingEngine::Shot &s : engine.shots ) {
			n += s.definition == definition ? 1 : 0;
		}
		return n;
	}
	bool Played( int32_t sound ) const {
		for ( int32_t s : g_Cat.soundIds ) {
			if ( s == sound ) {
				return true;
			}
		}
		return false;
	}
	// Fires and steps to the start of stage 2; the barrage's first step follows.
	uint32_t FireToBarrage( CatapultController *c ) {
		// Fire is called on the controller directly, past the manager's entry points, so the
		// target has to be set beforehand.
		c->target = target;
		c->Fire( 0, false );
		// EXPECT and not ASSERT, because a googletest ASSERT needs a function that returns void. A
		// failed launch therefore carries on to the end of the loop.
		EXPECT_EQ( c->stage, CatapultController::STAGE_LAUNCH );
		for ( int32_t i = 0; i < 200 && c->stage != CatapultController::STAGE_BARRAGE; i++ ) {
			Step();
		}
		EXPECT_EQ( c->stage, CatapultController::STAGE_BARRAGE );
		// Game time at which the barrage stage began. The tests subtract it to get shot times that
		// do not depend on how long the launch and warning took.
		return c->stage2Start;
	}
};

TEST_F( CatapultTest, ANewCatapultCoolsFor5000MsThenReloadsToReady ) {
	Building			*b = Catapult();
	CatapultController	*c = b->catapultController;
	const CatapultModel *m = static_cast<const CatapultModel *>( b->model );
	ASSERT_NE( c, nullptr );
	EXPECT_EQ( c->state, CatapultController::STATE_COOLING );
	StepUntil( 5000 );
	EXPECT_EQ( c->state, CatapultController::STATE_COOLING );
	EXPECT_EQ( m->animation, 0 );
	Step(); // 5100: more than 5000 ms
	EXPECT_EQ( c->state, CatapultController::STATE_RELOADING );
	Step(); // 5200: the reload animation starts
	EXPECT_EQ( m->animation, 11 );
	StepUntil( 6100 );
	EXPECT_FALSE( c->CanFire() );
	Step(); // 6200: the reload animation has run its 1000 ms
	EXPECT_EQ( c->state, CatapultController::STATE_READY );
	EXPECT_TRUE( c->CanFire() );
	Step();
	EXPECT_EQ( m->animation, 3 );

	// below two thirds of the hit points: cooling again, and 5000 ms more after the repair
	b->AddHitPoints( -400.0f, false );
	Step();
	EXPECT_EQ( c->state, CatapultController::STATE_COOLING );
	EXPECT_FALSE( c->CanFire() );
	b->AddHitPoints( 400.0f, false );
	// The step before the repair came at 6400, so the catapult should be ready at 12600.
	const uint32_t repaired = g_GameClock.GetGameTime();
	Ready( b );
	// 5100 is the first step past 5000 ms of cooling, 100 the further step that starts the reload
	// animation, and 1000 the animation itself: 6200 ms, the same as for a new catapult.
	EXPECT_EQ( g_GameClock.GetGameTime() - repaired, 5100u + 100u + RELOAD_MS );
}

TEST_F( CatapultTest, ForceFiresAReadyableCatapultButNeverADamagedOrBusyOne ) {
	struct Case {
		const char *name;
		uint32_t	stepsFirst; // steps after set-up before the shot
		bool		damaged;	// hit points at 600 of 1000
		bool		busy;		// a barrage already runs
		bool		force;
		bool		fires;
		int32_t		stateAfter;	   // right after the call
		int32_t		stateNextStep; // after one more step
	};
	// With 100 ms steps from time 0, 10 steps stop at 1000 while cooling, 52 at 5200 where the
	// reload animation starts, and 70 at 7000, past the 6200 needed to be ready.
	const Case cases[] = {
		{ "cooling, forced", 10, false, false, true, true, 3, 3 },
		{ "reloading, forced", 52, false, false, true, true, 3, 3 },
		{ "cooling, not forced", 10, false, false, false, false, 0, 0 },
		{ "damaged, forced", 10, true, false, true, false, 2, 0 },
		{ "barrage running, forced", 70, false, true, true, false, 2, 2 },
	};
	for ( const Case &k : cases ) {
		SCOPED_TRACE( k.name );
		// Each case needs a fresh building and a clock at 0, because stepsFirst is counted from
		// the start of the game.
		g_BuildingManager.Reset();
		g_CatapultManager.Reset();
		g_GameClock.Start( 0, 100, false );
		Building		   *b = Catapult();
		CatapultController *c = b->catapultController;
		for ( uint32_t i = 0; i < k.stepsFirst; i++ ) {
			Step();
		}
		if ( k.busy ) {
			ASSERT_TRUE( c->CanFire() );
			ASSERT_TRUE( g_CatapultManager.ScriptFire( b, target, false ) );
		}
		if ( k.damaged ) {
			b->AddHitPoints( -400.0f, false );
		}
		// Whether a shot began is judged by the stage changing across the call. In the busy case a
		// stage is already running, so comparing with STAGE_NONE would wrongly count as fired.
		const int32_t stageBefore = c->stage;
		g_CatapultManager.ScriptFire( b, target, k.force );
		EXPECT_EQ( c->stage != stageBefore, k.fires );
		// A refused forced shot still changes the state: the damaged catapult goes from 0 to 2 in
		// the call and is back at 0 after the next step, because its hit points are too low.
		EXPECT_EQ( c->state, k.stateAfter );
		Step();
		EXPECT_EQ( c->state, k.stateNextStep );
	}
}

TEST_F( CatapultTest, A100MsBarrageFiresAtTheListedTimesAndEndsOnTheFirstStepOfStage3 ) {
	CatapultController *c = Ready( Catapult() );
	const uint32_t		s2 = FireToBarrage( c );
	// From here on only the barrage's own shots are recorded. The sorting below puts every
	// definition other than 33 and 35 among the light ones, so a stray launch ball would be
	// counted there.
	engine.shots.clear();
	// A copy of the stream, taken before the first scattered shot, so the draws can be replayed
	// later.
	const Q_Random before = g_GameRandomStreams[8];
	int32_t		   stage3At = -1;
	int32_t		   endedAt = -1;
	// The time limit ends the loop if the barrage never does; endedAt then stays -1 and the check
	// below fails instead of the test hanging.
	while ( endedAt < 0 && g_GameClock.GetGameTime() < s2 + 6000 ) {
		Step();
		const int32_t t = static_cast<int32_t>( g_GameClock.GetGameTime() - s2 );
		if ( c->stage == CatapultController::STAGE_ENDING && stage3At < 0 ) {
			stage3At = t;
		}
		if ( c->stage == CatapultController::STAGE_NONE ) {
			endedAt = t;
		}
	}
	std::vector<uint32_t> mains, heavies, lights;
	for ( const RecordingEngine::Shot &s : engine.shots ) {
		( s.definition == 33 ? mains : s.definition == 35 ? heavies :
															lights )
			.push_back( s.time - s2 );
	}
	EXPECT_EQ( mains, std::vector<uint32_t>( { 100 } ) );
	// Five heavy shots 700 ms apart run from 1700 to 1700 + 4 * 700 = 4500. Light shots come every
	// 200 ms, so the fifteenth also falls at 4500; the last five follow at 100 ms steps, two of
	// them sharing 4900.
	EXPECT_EQ( heavies, std::vector<uint32_t>( { 1700, 2400, 3100, 3800, 4500 } ) );
	EXPECT_EQ( lights, std::vector<uint32_t>( { 1700, 1900, 2100, 2300, 2500, 2700, 2900, 3100, 3300, 3500, 3700, 3900, 4100, 4300, 4500,
												4600, 4700, 4800, 4900, 4900 } ) );
	EXPECT_EQ( stage3At, 5100 );
	// no sound service says the impact sound stopped: the barrage still ends at once
	EXPECT_EQ( endedAt, 5200 );
	EXPECT_EQ( c->state, CatapultController::STATE_COOLING );

	// two draws per scattered shot from stream 8, nothing for the main shot
	Q_Random expected = before;
	// 5 heavy and 20 light shots make 25 scattered ones. The next value of the real stream must
	// equal the next value of the replayed copy, so an extra or missing draw shows up.
	for ( int32_t i = 0; i < 25 * 2; i++ ) {
		expected.GetFloatInRange( 0.0f, 1.0f );
	}
	EXPECT_EQ( g_GameRandomStreams[8].GetFloatInRange( 0.0f, 1.0f ), expected.GetFloatInRange( 0.0f, 1.0f ) );

	// the main shot lands on the point; the others within 10 units; all start at 100, 5 units back toward the catapult
	for ( const RecordingEngine::Shot &s : engine.shots ) {
		const float dx = s.target.x - target.x, dy = s.target.y - target.y;
		EXPECT_LT( dx * dx + dy * dy, s.definition == 33 ? 1e-6f : 100.0f );
		EXPECT_FLOAT_EQ( s.start.z, 100.0f );
		// The start is measured from the aimed point, not from each shot's scattered target. With
		// the catapult at (20, 20) and the point at (60, 80), it lies near (57.2, 75.8).
		EXPECT_NEAR( std::hypot( s.start.x - target.x, s.start.y - target.y ), 5.0f, 1e-3f );
		EXPECT_LT( std::hypot( s.start.x - 20.0f, s.start.y - 20.0f ), std::hypot( target.x - 20.0f, target.y - 20.0f ) );
	}
}

TEST_F( CatapultTest, ShortStepsNeverFireMoreThanTheBarrageHolds ) {
	CatapultController *c = Ready( Catapult() );
	const uint32_t		s2 = FireToBarrage( c );
	engine.shots.clear();
	// Steps of 10 ms give many more updates than there are shots, so firing once per update would
	// overrun the counts.
	g_GameClock.SetStepLength( 10 );
	StepUntil( s2 + 4000 );
	// This single step goes from 4000 to 5000 ms into the barrage, past the last listed shot at
	// 4900. Shots that fell due inside it must still be fired, neither dropped nor doubled.
	g_GameClock.SetStepLength( 1000 ); // a step past the end of the barrage's time
	Step();
	g_GameClock.SetStepLength( 100 );
	while ( c->stage != CatapultController::STAGE_NONE ) {
		Step();
	}
	EXPECT_EQ( CountShots( 33 ), 1 );
	EXPECT_EQ( CountShots( 35 ), 5 );
	EXPECT_EQ( CountShots( 36 ), 20 );
}

TEST_F( CatapultTest, NoWaitModeSkipsTheLaunchAndWarnsForSingleSteps ) {
	CatapultController *c = Ready( Catapult() );
	// Without the throw, each stage is seen on its own step: warning, then its whistle and shadow,
	// then the barrage, then the main shot.
	g_CatapultManager.SetNoWaitMode( true );
	c->target = target;
	c->Fire( 0, false );
	Step();
	EXPECT_EQ( c->stage, CatapultController::STAGE_WARNING );
	EXPECT_FALSE( Played( 107 ) );
	Step();
	EXPECT_TRUE( Played( 107 ) );
	EXPECT_TRUE( c->shadowStarted );
	Step();
	EXPECT_EQ( c->stage, CatapultController::STAGE_BARRAGE );
	EXPECT_EQ( CountShots( 33 ), 0 );
	Step();
	EXPECT_EQ( CountShots( 33 ), 1 );
	// Decal handles start at 1, hence the subtraction.
	const CatapultLog::Decal &shadow = g_Cat.decals[c->shadowDecal - 1];
	EXPECT_EQ( shadow.type, 40 );
	EXPECT_TRUE( shadow.visible );
	EXPECT_FLOAT_EQ( shadow.look.endSizeX, 10.0f );
	EXPECT_FLOAT_EQ( shadow.look.alpha, 0.6f );
}

TEST_F( CatapultTest, TheThrowWaitsForTheBallToFlyOutOfView ) {
	Building		   *b = Catapult();
	CatapultController *c = Ready( b );
	c->target = target;
	c->Fire( 0, false );
	// Launched by hand from bone 2. The bone's offset (0, 2, 6) added to the building at (20, 20)
	// gives the start (20, 22, 6), and the ball is aimed straight up to height 100.
	c->LaunchBall( 2 );
	ASSERT_EQ( engine.shots.size(), 1u );
	const RecordingEngine::Shot &ball = engine.shots[0];
	EXPECT_EQ( ball.definition, 39 );
	EXPECT_FLOAT_EQ( ball.start.x, 20.0f );
	EXPECT_FLOAT_EQ( ball.start.y, 22.0f );
	EXPECT_FLOAT_EQ( ball.start.z, 6.0f );
	EXPECT_FLOAT_EQ( ball.target.x, 20.0f );
	EXPECT_FLOAT_EQ( ball.target.y, 22.0f );
	EXPECT_FLOAT_EQ( ball.target.z, 100.0f );
	StepUntil( g_GameClock.GetGameTime() + THROW_MS + 200 );
	EXPECT_EQ( c->stage, CatapultController::STAGE_LAUNCH ); // the throw is over, the ball still flies
	// The engine does not move its records, so the test lifts the ball itself. Just above 100
	// counts as out of view, and on the next step the controller destroys the ball and moves on to
	// the warning.
	engine.shots[0].record.position.z = 100.5f;
	Step();
	EXPECT_FALSE( c->launchInFlight );
	EXPECT_FALSE( engine.shots[0].live );
	EXPECT_EQ( c->stage, CatapultController::STAGE_WARNING );
}

TEST_F( CatapultTest, CinematicImpactSlowsTheGameFrom500To1000Ms ) {
	Building		   *b = Catapult();
	CatapultController *c = Ready( b );
	g_CatapultManager.SetCinematicMode( true );
	FireToBarrage( c );
	g_CatapultManager.LargeImpact( target, 0 );
	const uint32_t impact = g_GameClock.GetGameTime();
	EXPECT_TRUE( c->impactHappened );
	EXPECT_EQ( g_Cat.jitters.size(), 0u ); // cinematic blasts never shake
	struct Seen {
		uint32_t elapsed;
		int32_t	 stepLength;
	};
	std::vector<Seen> seen;
	// At 500 ms the step is still 100 long. The next one reaches 600 and shortens the steps to 10,
	// so 40 short steps lead to 1000, and the step to 1010 brings back 100.
	while ( g_GameClock.GetGameTime() - impact < 1200 ) {
		Step();
		seen.push_back( { g_GameClock.GetGameTime() - impact, g_GameClock.GetStepLength() } );
	}
	for ( const Seen &s : seen ) {
		SCOPED_TRACE( s.elapsed );
		const bool slow = s.elapsed > 500 && s.elapsed <= 1000;
		EXPECT_EQ( s.stepLength, slow ? 10 : 100 );
	}
	EXPECT_FALSE( g_CatapultManager.IsSlowMotion() );
	// the impact sound paused for the slow-motion sound, then back
	const std::vector<std::string> expected = { "play 116", "play 127", "pause 127", "pause 116", "resume 127", "stop 127",
												"resume 116" };
	std::vector<std::string>	   impactSounds;
	for ( const std::string &s : g_Cat.sounds ) {
		if ( s.find( "116" ) != std::string::npos || s.find( "127" ) != std::string::npos ) {
			impactSounds.push_back( s );
		}
	}
	EXPECT_EQ( impactSounds, expected );
}

TEST_F( CatapultTest, LeavingTheSlowMotionWindowEarlyRestoresTheGameSpeed ) {
	const char *ways[] = { "building destroyed", "building removed", "new game" };
	for ( const char *way : ways ) {
		SCOPED_TRACE( way );
		g_BuildingManager.Reset();
		g_CatapultManager.Reset();
		g_GameClock.Start( 0, 100, false );
		Building		   *b = Catapult();
		CatapultController *c = Ready( b );
		g_CatapultManager.SetCinematicMode( true );
		FireToBarrage( c );
		g_CatapultManager.LargeImpact( target, 0 );
		// 600 ms after the impact lies inside the slow window, which the two ASSERTs confirm
		// before the catapult is taken away.
		StepUntil( g_GameClock.GetGameTime() + 600 );
		ASSERT_TRUE( g_CatapultManager.IsSlowMotion() );
		ASSERT_EQ( g_GameClock.GetStepLength(), 10 );
		if ( std::string( way ) == "building destroyed" ) {
			b->Kill();
			// A killed building remains, and the speed is checked after the next update. Removing
			// the building or resetting the manager must restore it within the call, so those
			// branches take no step.
			Step();
		} else if ( std::string( way ) == "building removed" ) {
			g_BuildingManager.DeleteBuilding( b );
		} else {
			g_CatapultManager.Reset();
		}
		EXPECT_FALSE( g_CatapultManager.IsSlowMotion() );
		EXPECT_EQ( g_GameClock.GetStepLength(), 100 );
	}
}

TEST_F( CatapultTest, OnlyTheShootersFirstGiantCatapultHearsOfTheImpact ) {
	// Both catapults belong to player 0. The giant one has not fired, yet it is the one told of
	// the blast, because the choice goes by shooter and type and not by who launched the shot.
	Building		   *giant = Catapult( GIANT );
	Building		   *siege = Catapult( SIEGE );
	CatapultController *g = giant->catapultController;
	CatapultController *s = Ready( siege );
	FireToBarrage( s );
	EXPECT_TRUE( s->whistleOn );
	g_CatapultManager.LargeImpact( target, 0 );
	EXPECT_TRUE( g->impactHappened );
	EXPECT_TRUE( g->impactSoundsOn );
	EXPECT_FALSE( s->impactHappened );
	EXPECT_TRUE( s->whistleOn ); // the siege catapult's whistle lasts until its barrage ends
	EXPECT_TRUE( Played( 116 ) );

	// another player's blast, or a player without a giant catapult, tells nobody
	g_Cat.soundIds.clear();
	g_CatapultManager.LargeImpact( target, 1 );
	EXPECT_FALSE( Played( 116 ) );
}

TEST_F( CatapultTest, TheEleventhCatapultHasNoControllerAndFreedOnesGoOutByIndexAfterAReset ) {
	std::vector<Building *> built;
	for ( int32_t i = 0; i < 11; i++ ) {
		built.push_back( Create( GIANT, 0, Building::STATE_COMPLETE, 10.0f + i, 10.0f ) );
	}
	for ( int32_t i = 0; i < 10; i++ ) {
		ASSERT_NE( built[i]->catapultController, nullptr );
		EXPECT_EQ( built[i]->catapultController->index, i );
	}
	// The pool holds ten controllers. A further catapult is still built, but with a null
	// controller, so code that reads it must allow for that.
	EXPECT_EQ( built[10]->catapultController, nullptr );
	EXPECT_FALSE( g_CatapultManager.ScriptFire( built[10], target, true ) );

	// removal appends to the free list; the next catapult takes its head
	g_BuildingManager.DeleteBuilding( built[7] );
	g_BuildingManager.DeleteBuilding( built[2] );
	Building *next = Create( SIEGE, 0, Building::STATE_COMPLETE );
	EXPECT_EQ( next->catapultController->index, 7 );
	// The reset runs while buildings still stand, so it has to clear their controller pointers as
	// well as put the free list back in index order.
	g_CatapultManager.Reset();
	EXPECT_EQ( built[0]->catapultController, nullptr );
	EXPECT_EQ( g_CatapultManager.GetUsedCount(), 0 );
	EXPECT_EQ( g_CatapultManager.GetFirstFree()->index, 0 );
	// the buildings forgot their controllers: removing them now gives nothing back twice
	g_BuildingManager.Reset();
	EXPECT_EQ( Create( GIANT, 0, Building::STATE_COMPLETE )->catapultController->index, 0 );
}

TEST_F( CatapultTest, BlastAreasFollowTheGameType ) {
	struct Case {
		int32_t							gameType;
		int32_t							size;
		// (kind, radius, amount or angle) of each area made
		std::vector<std::vector<float>> areas;
	};
	// The kinds are kept as floats so that each expected area fits in one row of numbers; they are
	// cast back before the comparison.
	const float D = CatapultArea::DAMAGE_UNITS, K = CatapultArea::KNOCK_BACK_UNITS, B = CatapultArea::DAMAGE_BUILDINGS;
	const Case	cases[] = {
		 { 0, 2, { { D, 15, 1000 }, { D, 20, 1000 }, { K, 20, 45 }, { B, 15, 1000 } } },
		 { 3, 2, { { D, 5, 1000 }, { D, 20, 500 }, { K, 16, 70 }, { B, 5, 1000 } } },
		 { 1, 1, { { D, 10, 500 }, { D, 15, 500 }, { K, 10, 45 }, { B, 10, 500 } } },
		 { 4, 1, {} },
		 { 0, 0, { { D, 5, 250 }, { D, 7, 200 }, { K, 4, 45 }, { B, 5, 250 } } },
		 { 2, 0, {} },
	};
	for ( const Case &k : cases ) {
		SCOPED_TRACE( std::to_string( k.gameType ) + " size " + std::to_string( k.size ) );
		g_Cat.areas.clear();
		g_GameOptions.gameType = k.gameType;
		const Q_Vector p( 30.0f, 40.0f, 1.0f );
		k.size == 2 ? g_CatapultManager.LargeImpact( p, 1 ) : k.size == 1 ? g_CatapultManager.MediumImpact( p, 1 ) :
																			g_CatapultManager.SmallImpact( p, 1 );
		// Must stop the case on a mismatch, since the loop indexes both lists. Rows with no areas,
		// such as game type 4 with a medium blast, are checked by this line alone.
		ASSERT_EQ( g_Cat.areas.size(), k.areas.size() );
		for ( size_t i = 0; i < k.areas.size(); i++ ) {
			const CatapultArea &a = g_Cat.areas[i];
			EXPECT_EQ( a.kind, static_cast<int32_t>( k.areas[i][0] ) );
			EXPECT_FLOAT_EQ( a.radius, k.areas[i][1] );
			// The third number is an angle for knock back and an amount for the other kinds. In
			// the row for game type 3 the knock back pushes at 70 within 16 units, while the
			// damage areas deal 1000 and 500.
			EXPECT_FLOAT_EQ( a.kind == CatapultArea::KNOCK_BACK_UNITS ? a.angle : a.amount, k.areas[i][2] );
			EXPECT_EQ( a.shooter, 1 );
			EXPECT_EQ( a.growthMs, k.size == 2 ? 750u : k.size == 1 ? 375u :
																	  150u );
			// The wider damage area and the knock back area fade; the inner damage area and the
			// one for buildings do not.
			EXPECT_EQ( a.fading, i == 1 || i == 2 );
		}
	}
}

TEST_F( CatapultTest, CameraShakeFadesFrom20To30UnitsOffScreen ) {
	struct Case {
		const char *name;
		float		distance; // of the camera target from the blast
		bool		visible, onScreen, cinematic;
		int32_t		size;
		float		magnitude; // 0: no shake
	};
	// At 25 units, halfway through the fade, a medium blast shakes with 1.1 and not with half of
	// 2.0, yet at 30 it does not shake at all. Being on screen gives full strength even at 100
	// units, but a blast out of sight gives none.
	const Case cases[] = {
		{ "25 units, medium", 25.0f, true, false, false, 1, 1.1f },
		{ "on screen, large", 100.0f, true, true, false, 2, 3.0f },
		{ "10 units, medium", 10.0f, true, false, false, 1, 2.0f },
		{ "30 units", 30.0f, true, false, false, 1, 0.0f },
		{ "not in sight", 0.0f, false, true, false, 1, 0.0f },
		{ "small never shakes", 0.0f, true, true, false, 0, 0.0f },
		{ "cinematic", 0.0f, true, true, true, 1, 0.0f },
	};
	for ( const Case &k : cases ) {
		SCOPED_TRACE( k.name );
		g_Cat.jitters.clear();
		g_Cat.visible = k.visible;
		g_Cat.onScreen = k.onScreen;
		g_CatapultManager.SetCinematicMode( k.cinematic );
		const Q_Vector p( 50.0f, 50.0f, 0.0f );
		// The camera target is moved along x only, so the distance in the table is the exact
		// distance from the blast.
		g_Cat.cameraTarget = Q_Vector( 50.0f + k.distance, 50.0f, 0.0f );
		k.size == 2 ? g_CatapultManager.LargeImpact( p, 0 ) : k.size == 1 ? g_CatapultManager.MediumImpact( p, 0 ) :
																			g_CatapultManager.SmallImpact( p, 0 );
		if ( k.magnitude == 0.0f ) {
			EXPECT_EQ( g_Cat.jitters.size(), 0u );
			continue;
		}
		ASSERT_EQ( g_Cat.jitters.size(), 1u );
		EXPECT_FALSE( g_Cat.jitters[0].script );
		EXPECT_NEAR( g_Cat.jitters[0].magnitude, k.magnitude, 1e-5f );
		EXPECT_FLOAT_EQ( g_Cat.jitters[0].duration, k.size == 2 ? 2.0f : 1.0f );
	}
}

// The random stream is part of the simulation, so how far it advances must not depend on whether a
// decal could be made.
TEST_F( CatapultTest, ImpactDecalsDrawTheirRotationsEvenWhenThePoolRefuses ) {
	const Q_Vector p( 30.0f, 40.0f, 1.0f );
	const Q_Random start = g_GameRandomStreams[8];
	g_CatapultManager.LargeImpact( p, 1 );
	ASSERT_EQ( g_Cat.decals.size(), 2u );
	EXPECT_EQ( g_Cat.decals[0].type, 64 );
	EXPECT_FLOAT_EQ( g_Cat.decals[0].look.endSizeX, 15.0f );
	EXPECT_EQ( g_Cat.decals[0].look.fadeOutStart, 300000 );
	EXPECT_EQ( g_Cat.decals[1].type, 65 );
	EXPECT_FLOAT_EQ( g_Cat.decals[1].look.endSizeX, 8.0f );
	EXPECT_TRUE( g_Cat.decals[1].look.extraDrawFlag );
	EXPECT_NE( g_Cat.decals[0].look.rotation, g_Cat.decals[1].look.rotation );
	const Q_Random withDecals = g_GameRandomStreams[8];

	// Rewinds the stream so that the refused blast starts from the same place as the first one.
	g_GameRandomStreams[8] = start;
	g_Cat.decalsRefused = true;
	g_CatapultManager.LargeImpact( p, 1 );
	// Compared on copies through their next values: equal values show that both blasts used up the
	// same draws.
	Q_Random a = withDecals, b = g_GameRandomStreams[8];
	EXPECT_EQ( a.GetFloatInRange( 0.0f, 1.0f ), b.GetFloatInRange( 0.0f, 1.0f ) );

	// the medium blast draws once
	g_GameRandomStreams[8] = start;
	// Decals are still refused here, so this also shows the medium blast drawing its rotation
	// without getting a decal.
	g_CatapultManager.MediumImpact( p, 1 );
	Q_Random once = start;
	once.GetFloatInRange( 0.0f, 1.0f );
	EXPECT_EQ( g_GameRandomStreams[8].GetFloatInRange( 0.0f, 1.0f ), once.GetFloatInRange( 0.0f, 1.0f ) );
}

TEST_F( CatapultTest, ScriptAndCommandEntriesRefuseBadInput ) {
	Building		   *b = Catapult();
	CatapultController *c = Ready( b );
	Building		   *hall = Create( HALL, 0, Building::STATE_COMPLETE );
	const float			nan = std::nanf( "" );
	EXPECT_FALSE( g_CatapultManager.ScriptFire( nullptr, target, true ) );
	EXPECT_FALSE( g_CatapultManager.ScriptFire( hall, target, true ) );
	// Force does not get past the checks: a NaN or infinite coordinate is refused, as are a null
	// building and one that is not a catapult.
	EXPECT_FALSE( g_CatapultManager.ScriptFire( b, Q_Vector( nan, 1.0f, 0.0f ), true ) );
	EXPECT_FALSE( g_CatapultManager.CommandFire( b, 0, 1.0f, INFINITY, 0.0f ) );
	EXPECT_FALSE( g_CatapultManager.CommandFire( hall, 0, 1.0f, 1.0f, 0.0f ) );
	// The catapult was ready all along, so an unchanged stage shows that none of the refused calls
	// started a shot.
	EXPECT_EQ( c->stage, CatapultController::STAGE_NONE );

	// the command fires for the shooter it carries
	EXPECT_TRUE( g_CatapultManager.CommandFire( b, 1, 5.0f, 6.0f, 0.0f ) );
	EXPECT_EQ( c->shooter, 1 );
	EXPECT_FLOAT_EQ( c->target.x, 5.0f );
	EXPECT_FLOAT_EQ( c->target.y, 6.0f );
	EXPECT_FLOAT_EQ( c->target.w, 1.0f );
	EXPECT_FALSE( g_CatapultManager.CommandFire( b, 1, 5.0f, 6.0f, 0.0f ) ); // busy now

	b->Kill();
	EXPECT_FALSE( g_CatapultManager.ScriptFire( b, target, true ) );
}

TEST_F( CatapultTest, ReadyToFireRegistrationRaisesEvent70OnceReady ) {
	Building	  *b = Catapult();
	Building	  *hall = Create( HALL, 0, Building::STATE_COMPLETE );
	// Kept as a plain value because the last check comes after the building is deleted, when the
	// pointer can no longer be used.
	const uint32_t h = b->GetHandleWord();
	EXPECT_EQ( g_CatapultManager.CheckReadyToFire( hall->GetHandleWord() ), CATAPULT_GONE );
	EXPECT_EQ( g_CatapultManager.CheckReadyToFire( h ), CATAPULT_NOT_READY );
	EXPECT_TRUE( g_Cat.events.empty() );
	Ready( b );
	EXPECT_EQ( g_CatapultManager.CheckReadyToFire( h ), CATAPULT_READY );
	// Exactly one event in all: the checks on the hall and on the cooling catapult must not have
	// added any.
	EXPECT_EQ( g_Cat.events, std::vector<uint32_t>( { 70 } ) );
	g_BuildingManager.DeleteBuilding( b );
	EXPECT_EQ( g_CatapultManager.CheckReadyToFire( h ), CATAPULT_GONE );
}

TEST_F( CatapultTest, TheHashTakesTheControllersButNotTheirHandles ) {
	CatapultController *c = Ready( Catapult() );
	StateHash			a, b;
	g_CatapultManager.AddToStateHash( a );
	// Decal and sound handles come from the local services, so two otherwise equal simulations may
	// hold different ones. Changing them must leave the hash alone.
	c->shadowDecal += 17;
	c->whistleSound = 99;
	g_CatapultManager.AddToStateHash( b );
	EXPECT_EQ( a.Get(), b.Get() );
	// The smallest change to a simulated field must show in the hash; otherwise the equality above
	// would also hold for a hash that ignored the controllers.
	c->stateTime++;
	StateHash d;
	g_CatapultManager.AddToStateHash( d );
	EXPECT_NE( a.Get(), d.Get() );
	// The real handles go back before TearDown. The service callbacks index their logs by handle,
	// so a made-up one would reach past the end.
	c->shadowDecal -= 17;
	c->whistleSound = 0;
}
