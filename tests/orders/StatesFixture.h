/*
 * Lets tests run the special unit states over a fake unit core and a fake world. StatesTest points
 * the global unit interfaces at its fakes and registers the state handlers; Make then ties a fake
 * unit to a slot, and StepAt sets the clock and runs one behaviour step. What a state asks is
 * answered from that slot's FakeBody or from the world settings, and what it does is written back
 * there for the test to read. Animation requests go through MappedUnits, which takes the id
 * mapping from the same bodies. Flights and time are computed from the game clock, so it must be
 * set before a step.
 */
#ifndef TESTS_ORDERS_STATESFIXTURE_H
#define TESTS_ORDERS_STATESFIXTURE_H

#include <cmath>
#include <functional>
#include <map>

#include "app/GameEventQueue.h"
#include "base/Q_SinTable.h"
#include "base/Q_Timer.h"
#include "orders/StateUnitInterface.h"
#include "units/BallisticArc.h"
#include "units/TimedDisplacement.h"
#include "OrdersFixture.h"

// What the fake unit core keeps of a unit for the special states.
struct FakeBody {
	std::map<int32_t, int32_t> mapped;	   // animation -> mapped id; the rest map to themselves
	// Only the presence of a key counts, so an entry set to false still makes the id unplayable.
	std::map<int32_t, bool>	   unplayable; // mapped ids that never become current
	float					   animationLength = 1.0f;
	bool					   hasSettle = false;
	float					   settle = 0.0f;
	Q_Vector				   root{ 0.0f, 0.0f, 0.0f };
	bool					   rootToThrowVector = false; // root displacement = throwVector - position (x, y)
	float					   health = 100.0f;
	float					   maxHealth = 100.0f;
	// Kill and OnDeath are counted apart, so a test can tell a unit whose health was taken from
	// one whose death was reported.
	int32_t					   kills = 0;
	int32_t					   deaths = 0;
	int32_t					   combatClears = 0;
	// Shared by the melee and the ranged clearing: a state that clears both adds 2.
	int32_t					   attackerClears = 0;
	bool					   deleted = false;
	bool					   released = false;
	bool					   passive = false;
	bool					   holdPose = false;
	int32_t					   type = 1;
	// The all-ones value means not marked yet, because 0 is a valid game time. removalTime and
	// restartedAt use it the same way.
	uint32_t				   summonTime = 0xFFFFFFFFu;
	uint32_t				   removalTime = 0xFFFFFFFFu;
	bool					   airborne = false;
	bool					   grounded = true;
	bool					   throwAnimation = false;
	float					   throwSpeed = 1.0f;
	float					   animationSpeed = 1.0f;
	Q_Vector				   throwVelocity{ 0.0f, 0.0f, 0.0f };
	uint32_t				   throwDuration = 0;
	int32_t					   throws = 0;
	int32_t					   falls = 0;
	// The real arc class, so heights and flight times follow the game's own ballistics.
	BallisticArc			   arc;
	TimedDisplacement		   slide;
	TimedDisplacement		   settle3;
	uint32_t				   settleDuration = 0xFFFFFFFFu;
	bool					   blendStarted = false;
	// Negative until a state sets it, which tells "never set" from a tint of 0; progress starts
	// the same way.
	float					   tint = -1.0f;
	float					   scale = 1.0f;
	float					   progress = -1.0f;
	bool					   paused = false;
	uint32_t				   restartedAt = 0xFFFFFFFFu;
	int32_t					   obstacleLink = -1;
	bool					   onObstacle = false;
	bool					   cheerPending = false;
	bool					   canCheer = true;
	uint32_t				   cheerCount = 0;
	uint32_t				   actionRestarts = 0;
	bool					   bone = false;
	Q_Vector				   boneOffset{ 0.0f, 0.0f, 0.0f };
};

class FakeStateUnits : public StateUnitInterface {
public:
	// Indexed by the fake unit's slot without a check, so slots must stay within 0 to 15.
	FakeBody								bodies[16];
	float									width = 100.0f;
	float									depth = 100.0f;
	// The terrain under (x, y); flat 0 by default.
	std::function<float( float, float )>	terrain = []( float, float ) { return 0.0f; };
	// Walkable points for the units; all by default.
	std::function<bool( const Q_Vector & )> walkable = []( const Q_Vector & ) { return true; };
	std::function<bool( const Q_Vector & )> blocked = []( const Q_Vector & ) { return false; };
	int32_t									corpseSeconds = 30;
	float									ambushRadius = 5.0f;
	float									fallFactor = 0.01f;
	CheerRules								cheer;
	SideCheer								side;
	bool									hasSide = true;
	int32_t									groupSounds[4] = { 201, 202, 203, 204 };
	// One entry per call, in call order and with repeats, so both the players and the number of
	// calls can be checked.
	std::vector<int32_t>					sightDirty;

	static FakeUnit *F( const Unit *u ) { return FakeUnits::F( u ); }
	FakeBody		&B( const Unit *u ) { return bodies[F( u )->slot]; }

	// With 26 mapped to 40, asking for 26 gives 40, while 27, which has no entry, gives 27.
	int32_t MapAnimation( const Unit *u, int32_t a ) override {
		auto it = B( u ).mapped.find( a );
		return it != B( u ).mapped.end() ? it->second : a;
	}
	void  SetAnimationProgress( Unit *u, float f ) override { B( u ).progress = f; }
	void  PauseAnimation( Unit *u, bool p ) override { B( u ).paused = p; }
	void  RestartAnimationAt( Unit *u, uint32_t t ) override { B( u ).restartedAt = t; }
	float GetAnimationLength( const Unit *u ) override { return B( u ).animationLength; }
	bool  GetAnimationEventValue( const Unit *u, int32_t kind, float &out ) override {
		 // Only event kind 1 has a value, and only when the test supplies it; otherwise out is
		 // left as it was.
		 if ( kind != 1 || !B( u ).hasSettle ) {
			 return false;
		 }
		 out = B( u ).settle;
		 return true;
	}
	void GetAnimationRootDisplacement( const Unit *u, Q_Vector &out ) override {
		out = B( u ).root;
		// Worked out afresh from the current position so that the animation's root motion ends on
		// the throw vector: a unit at (50, 50) with throwVector (53, 49) gets (3, -1, 0).
		if ( B( u ).rootToThrowVector ) {
			const UnitState *s = GetUnitState( u );
			out.Set( s->throwVector.x - F( u )->position.x, s->throwVector.y - F( u )->position.y, 0.0f );
		}
	}
	void SetAnimationSpeed( Unit *u, float s ) override { B( u ).animationSpeed = s; }
	void UpdateMeshPose( Unit * ) override {}
	void SetTintAlpha( Unit *u, float a ) override { B( u ).tint = a; }
	bool GetFlaggedBoneOffset( const Unit *u, uint32_t, Q_Vector &out ) override {
		// The offset is written even when the answer is false, so a caller has to go by the return
		// value.
		out = B( u ).boneOffset;
		return B( u ).bone;
	}
	void  GetOrientation( const Unit *, Q_Quaternion &out ) override { out.SetIdentity(); }
	void  TurnTowardPoint( Unit *, const Q_Vector  &) override {}
	void  SetPosition( Unit *u, const Q_Vector &p ) override { F( u )->position = p; }
	void  SetScale( Unit *u, float s ) override { B( u ).scale = s; }
	float GetHealth( const Unit *u ) override { return B( u ).health; }
	float GetMaxHealth( const Unit *u ) override { return B( u ).maxHealth; }
	void  Kill( Unit *u ) override {
		 B( u ).kills++;
		 B( u ).health = 0.0f;
	}
	void OnDeath( Unit *u ) override { B( u ).deaths++; }
	// The state is reset on the spot, so a handler that deletes its unit carries on with a reset
	// UnitState. The body itself stays, and the test can still read its counters.
	void DeleteUnit( Unit *u ) override {
		B( u ).deleted = true;
		F( u )->alive = false;
		GetUnitState( u )->Reset();
	}
	bool	 IsReleased( const Unit *u ) override { return B( u ).released; }
	bool	 IsPassive( const Unit *u ) override { return B( u ).passive; }
	bool	 IsHoldingPose( const Unit *u ) override { return B( u ).holdPose; }
	int32_t	 GetUnitType( const Unit *u ) override { return B( u ).type; }
	int32_t	 GetDeathEffect( const Unit	 *) override { return 7; }
	void	 MarkSummonTime( Unit *u ) override { B( u ).summonTime = g_GameClock.GetGameTime(); }
	void	 MarkRemovalTime( Unit *u ) override { B( u ).removalTime = g_GameClock.GetGameTime(); }
	// Returns the count before this call: 0 the first time, then 1.
	uint32_t RestartActionTimer( Unit *u ) override { return B( u ).actionRestarts++; }
	void	 ClearMeleeAttackers( Unit *u ) override { B( u ).attackerClears++; }
	void	 ClearRangedAttackers( Unit *u ) override { B( u ).attackerClears++; }
	void	 ClearCombatLinks( Unit *u ) override { B( u ).combatClears++; }
	void	 MarkUnitSightDirty( int32_t player ) override { sightDirty.push_back( player ); }
	void	 SetAirborne( Unit *u, bool a ) override { B( u ).airborne = a; }
	void	 SetGrounded( Unit *u, bool g ) override { B( u ).grounded = g; }
	void	 SetThrowAnimation( Unit *u, bool on ) override { B( u ).throwAnimation = on; }
	void	 SetThrowAnimationSpeed( Unit *u, float f ) override { B( u ).throwSpeed = f; }
	// The caller gives the duration, and the arc begins at the unit's current position. StartFall
	// differs in letting the arc solve its own landing time.
	void	 StartThrow( Unit *u, const Q_Vector &v, uint32_t d, uint32_t start ) override {
		FakeBody &b = B( u );
		b.throws++;
		b.throwVelocity = v;
		b.throwDuration = d;
		b.arc.Start( start, F( u )->position, v, d );
	}
	void StartFall( Unit *u, const Q_Vector &v, uint32_t start ) override {
		B( u ).falls++;
		B( u ).arc.SolveLanding( start, F( u )->position, v );
	}
	float	 GetFlightDuration( const Unit *u ) override { return B( u ).arc.GetDuration(); }
	uint32_t GetFlightTimeLeft( const Unit *u ) override {
		const BallisticArc &a = B( u ).arc;
		const uint32_t		e = Q_Timer::DifferenceMilliseconds( a.startTime, g_GameClock.GetGameTime() );
		// Clamped at 0, as the unsigned subtraction would wrap after landing. For a flight of 800
		// started at 1000, 500 is left at 1300 and 0 at 1900.
		return e < a.duration ? a.duration - e : 0u;
	}
	void UpdateHeightFromArc( Unit *u ) override {
		float h = 0.0f;
		// Only z is set. When the arc has no height for the present time, the unit is put on the
		// terrain under it.
		F( u )->position.z = B( u ).arc.GetHeightAt( g_GameClock.GetGameTime(), h ) ? h : terrain( F( u )->position.x, F( u )->position.y );
	}
	void ResetArc( Unit *u ) override { B( u ).arc.Reset(); }
	void ClearDisplacement( Unit *u ) override { B( u ).settle3.Clear(); }
	void StartDisplacement( Unit *u, const Q_Vector &d, uint32_t start, uint32_t ms ) override {
		B( u ).settle3.Start( d, start, ms );
		B( u ).settleDuration = ms;
	}
	void ClearRotationBlend( Unit *u ) override { B( u ).blendStarted = false; }
	void StartRotationBlend( Unit *u, const Q_Vector &, float, uint32_t, uint32_t ) override { B( u ).blendStarted = true; }
	void GetMapSize( float &w, float &d ) override {
		w = width;
		d = depth;
	}
	float GetTerrainHeightAndNormal( float x, float y, Q_Vector &n ) override {
		n.Set( 0.0f, 0.0f, 1.0f );
		return terrain( x, y );
	}
	float	GetSurfaceHeight( const Unit *, const Q_Vector &p ) override { return terrain( p.x, p.y ); }
	// Water, paths, standing surfaces and obstacles have fixed answers: dry ground, a path always
	// found, nothing else to stand on. Terrain, walkable and blocked are the parts of the world a
	// test can change.
	bool	IsUnderWater( float, float ) override { return false; }
	float	GetWaterDepth( float, float ) override { return 0.0f; }
	bool	IsPointWalkable( const Unit *, const Q_Vector &p ) override { return walkable( p ); }
	// Points and cells share one rule, so a test cannot make them disagree.
	bool	IsCellWalkable( const Unit *, const Q_Vector &p ) override { return walkable( p ); }
	bool	CanFindPath( Unit *, const Q_Vector &, const Q_Vector	 &) override { return true; }
	bool	IsBlockedByObject( Unit *, const Q_Vector &p ) override { return blocked( p ); }
	bool	GetStandingSurface( const Unit *, float, float, float &, Q_Vector	 &) override { return false; }
	int32_t FindObstacleUnder( const Unit *, const Q_Vector &, float, float & ) override { return -1; }
	void	SetObstacleLinks( Unit *u, int32_t o ) override { B( u ).obstacleLink = o; }
	void	SetOnObstacle( Unit *u, bool on ) override { B( u ).onObstacle = on; }
	int32_t GetCorpseTimeSeconds() override { return corpseSeconds; }
	float	GetAmbushRadius() override { return ambushRadius; }
	float	GetFallFactor() override { return fallFactor; }
	void	GetCheerRules( CheerRules &out ) override { out = cheer; }
	bool	GetSideCheer( int32_t, SideCheer &out ) override {
		   // Filled even when hasSide is false; the return value alone says whether the side has
		   // cheer data.
		   out = side;
		   return hasSide;
	}
	void GetGroupSounds( int32_t, int32_t out[4] ) override {
		for ( int i = 0; i < 4; i++ ) {
			out[i] = groupSounds[i];
		}
	}
	bool TryCheer( Unit *u ) override {
		FakeBody &b = B( u );
		// A refusal changes neither the count nor the pending flag. An accepted cheer stays
		// pending until ClearCheerPending is called.
		if ( !b.canCheer ) {
			return false;
		}
		b.cheerCount++;
		b.cheerPending = true;
		return true;
	}
	bool	 IsCheerPending( const Unit *u ) override { return B( u ).cheerPending; }
	void	 ClearCheerPending( Unit *u ) override { B( u ).cheerPending = false; }
	uint32_t GetCheerCount( const Unit *u ) override { return B( u ).cheerCount; }
};

// The fake unit core with the body's animation mapping: unplayable ids never become current, an animation
// already playing is not restarted.
class MappedUnits : public FakeUnits {
public:
	// Not owned, and must be set before the first animation is played; StatesTest::SetUp does it.
	FakeStateUnits *states = nullptr;

	void PlayAnimation( Unit *u, int32_t a, int32_t, bool ) override {
		// Ids outside 0 to 99 are ignored, leaving the current animation running.
		if ( a < 0 || a > 99 ) {
			return;
		}
		const int32_t m = states->MapAnimation( u, a );
		FakeUnit	 *f = F( u );
		// The mapped id is compared, not the requested one: with 26 mapped to 40 and 40 already
		// playing, a request for 26 does nothing and keeps animationFinished as it is.
		if ( states->B( u ).unplayable.count( m ) != 0 || f->animation == m ) {
			return;
		}
		f->animation = m;
		f->animationFinished = false;
		// The requested id is recorded, while animation holds the mapped one, so tests can check
		// both.
		f->played.push_back( a );
	}
};

// The orders fixture with the special states registered over a fake body and world.
class StatesTest : public OrdersTest {
protected:
	FakeStateUnits states;

	MappedUnits mapped;

	void SetUp() override {
		// The base runs first so that the interface pointers assigned below are the ones in force
		// during the test.
		OrdersTest::SetUp();
		// The tables outlast a single test, so they are built only if no earlier one has done it.
		if ( !SinCosTablesBuilt() ) {
			BuildSinCosTables();
		}
		mapped.states = &states;
		g_OrderUnits = &mapped;
		g_StateUnits = &states;
		// Emptied here and again in TearDown, so a hook set by one test does not reach the next.
		g_StateServices = StateServices{};
		UnitState::RegisterSpecialStateHandlers();
		ASSERT_TRUE( g_GameEventQueue.Init() );
	}
	void TearDown() override {
		g_GameEventQueue.Kill();
		UnitState::ClearStateHandlers();
		g_StateServices = StateServices{};
		// The fake is a member of this fixture and dies with it, so the global must not keep
		// pointing there.
		g_StateUnits = nullptr;
		OrdersTest::TearDown();
	}
	FakeBody &B( Unit *unit ) { return states.B( unit ); }
	// A unit in slot i at position, initialised with its resting order.
	Unit	 *Make( int32_t i, int32_t player = 0, const Q_Vector &position = Q_Vector( 50.0f, 50.0f, 0.0f ) ) {
			FakeUnit &u = storage[i];
			u.handle = 100u + static_cast<uint32_t>( i );
			// The slot links the unit to its body: Make( 3 ) gives handle 103 and uses bodies[3].
			// These fields are filled in before Init, which already works on the unit.
			u.slot = i;
			u.player = player;
			u.position = position;
			mapped.units.push_back( &u );
			Unit *unit = FakeUnits::AsUnit( &u );
			EXPECT_TRUE( State( unit )->Init( unit ) );
			return unit;
	}
	// The game clock at ms, then one behaviour step of the unit.
	void StepAt( Unit *unit, uint32_t ms ) {
		// The clock is set first because the states and the fakes read the time during the step.
		SetTime( ms );
		State( unit )->ProcessState();
	}
	// Makes the current animation count as over for the next step; starting another one clears the
	// flag again.
	void Finish( Unit *unit ) { F( unit )->animationFinished = true; }
};

#endif
