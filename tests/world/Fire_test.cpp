#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/GameRandom.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "world/FlammableObject.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

namespace {

// A model with bones of the given flag words, each at ( index, 0, 1 ).
class BoneModel : public WorldModel {
public:
	std::vector<uint32_t> flags;
	uint32_t			  GetBoneCount() const override { return static_cast<uint32_t>( flags.size() ); }
	uint32_t			  GetBoneFlags( uint32_t b ) const override { return flags[b]; }
	bool				  GetBonePosition( uint32_t b, Q_Vector &out ) const override {
		 out.Set( static_cast<float>( b ), 0.0f, 1.0f );
		 return true;
	}
};

// A burning thing with thresholds 0.2 / 0.4 / 0.6 of a maximum of 100 and resistance 5.
class Burner : public FlammableObject {
public:
	int32_t				 owner = 1;
	bool				 dead = false;
	bool				 burns = true;
	float				 t1 = 0.2f, t2 = 0.4f, t3 = 0.6f;
	BoneModel			 model;
	float				 damage = 0.0f;
	std::vector<int32_t> sounds; // played ids, -1 for a stop

	void		SetScale( const Q_Vector &v ) override { StoreScale( v ); }
	void		SetScaleModifier( const Q_Vector &v ) override { StoreScaleModifier( v ); }
	void		UpdateCullingCell() override {}
	void		UpdateProximityEntry() override {}
	int32_t		GetOwner() const override { return owner; }
	float		GetFireThreshold1() const override { return t1; }
	float		GetFireThreshold2() const override { return t2; }
	float		GetFireThreshold3() const override { return t3; }
	float		GetFireResistance() const override { return 5.0f; }
	float		GetFireDecayRate() const override { return 2.0f; }
	float		GetMaxFireValue() const override { return 100.0f; }
	bool		CanBurn() const override { return burns; }
	bool		IsDead() const override { return dead; }
	WorldModel *GetModelInstance() const override { return const_cast<BoneModel *>( &model ); }
	void		AddHitPoints( float amount, bool fromFire ) override {
		   EXPECT_TRUE( fromFire );
		   damage += amount;
	}
	void PlayAttachedSound( int32_t sound, float ) override { sounds.push_back( sound ); }
	void StopAttachedSound( float ) override { sounds.push_back( -1 ); }
};

struct Launch {
	Q_Vector	 target, start;
	int32_t		 slot;
	ObjectHandle owner;
};
std::vector<Launch> s_Launches;
int32_t				s_Alerts;
uint32_t			s_NextEffect;
std::vector<float>	s_Scales;

class Fire : public ::testing::Test {
protected:
	void SetUp() override {
		BuildSinCosTables();
		g_FireServices = {};
		g_FireConstants = { 10, 10.0f, 30.0f };
		s_Launches.clear();
		s_Alerts = 0;
		s_NextEffect = 1;
		s_Scales.clear();
		g_PlayerManager.SetLocalPlayerSlot( 1 );
		g_FireServices.addFireAlert = []( ObjectHandle ) { s_Alerts++; };
		g_FireServices.removeFireAlert = []( ObjectHandle ) { s_Alerts--; };
	}
	void TearDown() override {
		g_FireServices = {};
		g_PlayerManager.SetLocalPlayerSlot( -1 );
	}
};

} // namespace

// Resisted increases are never below 1.0 per second; the value stays within 0 and the maximum; the local
// owner's console hears of the start and the stop; dead or unburnable objects take no fire.
TEST_F( Fire, AddFireValueRulesAndClamps ) {
	Burner b;
	b.AddFireValue( 5.5f, 1000, true, 2 );
	EXPECT_FLOAT_EQ( b.GetFireValue(), 1.0f ) << "5.5 - 5 is below 1: 1.0 per second";
	EXPECT_EQ( s_Alerts, 1 );
	EXPECT_EQ( b.GetFireSourcePlayer(), 2 );
	b.AddFireValue( 25.0f, 2000, true, 2 );
	EXPECT_FLOAT_EQ( b.GetFireValue(), 41.0f );
	b.AddFireValue( 25.0f, 10000, false, 2 );
	EXPECT_EQ( b.GetFireValue(), 100.0f ) << "clamped at the maximum";
	b.AddFireValue( -50.0f, 10000, true, -1 );
	EXPECT_EQ( b.GetFireValue(), 0.0f ) << "a decrease is not resisted; clamped at 0";
	EXPECT_EQ( s_Alerts, 0 ) << "stopped";
	EXPECT_EQ( b.GetFireSourcePlayer(), -1 );

	b.owner = 4; // not the local player's
	b.AddFireValue( 10.0f, 1000, false, 3 );
	EXPECT_EQ( s_Alerts, 0 );
	b.dead = true;
	b.AddFireValue( 10.0f, 1000, false, 3 );
	EXPECT_FLOAT_EQ( b.GetFireValue(), 10.0f ) << "death freezes the fire";
	b.dead = false;
	b.burns = false;
	b.AddFireValue( 10.0f, 1000, false, 3 );
	EXPECT_FLOAT_EQ( b.GetFireValue(), 10.0f );
}

// Two players feeding one fire: the first is kept until another feeds it, then -1 until it restarts.
TEST_F( Fire, SourcePlayer ) {
	Burner b;
	b.AddFireValue( 10.0f, 1000, false, 2 );
	b.AddFireValue( 10.0f, 1000, false, 2 );
	b.AddFireValue( 10.0f, 1000, false, -1 );
	EXPECT_EQ( b.GetFireSourcePlayer(), 2 );
	b.AddFireValue( 10.0f, 1000, false, 5 );
	EXPECT_EQ( b.GetFireSourcePlayer(), -1 );
	b.AddFireValue( 10.0f, 1000, false, 2 );
	EXPECT_EQ( b.GetFireSourcePlayer(), -1 ) << "stays -1 while it burns";
	b.AddFireValue( -100.0f, 1000, false, -1 );
	b.AddFireValue( 10.0f, 1000, false, 5 );
	EXPECT_EQ( b.GetFireSourcePlayer(), 5 );
	b.SetFireValue( 500.0f, -1 );
	EXPECT_EQ( b.GetFireValue(), 100.0f );
	EXPECT_EQ( b.GetFireSourcePlayer(), 5 );
}

// The fire sound follows the strength (the fire value itself against the thresholds) and stops only below
// every threshold; damage is the value per second; decay and rain take their share.
TEST_F( Fire, UpdateSoundDamageDecayAndRain ) {
	Burner b;
	const struct {
		float	value;
		int32_t sound;
	} cases[] = { { 0.7f, 121 }, { 0.5f, 122 }, { 0.3f, 123 }, { 0.2f, -1 }, { 0.0f, -1 } };
	for ( const auto &c : cases ) {
		b.SetFireValue( c.value, -1 );
		b.sounds.clear();
		b.UpdateFire();
		ASSERT_EQ( b.sounds.size(), 1u ) << c.value;
		EXPECT_EQ( b.sounds[0], c.sound ) << c.value;
	}
	b.SetFireValue( 50.0f, -1 );
	b.damage = 0.0f;
	g_FireServices.getRainIntensity = []() { return 0.5f; };
	b.UpdateFire();
	EXPECT_FLOAT_EQ( b.damage, -5.0f );
	EXPECT_FLOAT_EQ( b.GetFireValue(), 50.0f - 0.2f - 0.5f ) << "decay 2 and rain 0.5 x 10 per second over 100 ms";
}

// Fire bones become emitters in bone order (0x100 before 0x40 before 0x80); the first of each kind starts
// at its threshold; without fire bones there is nothing to show or throw.
TEST_F( Fire, EmittersFromFireBones ) {
	Burner b;
	b.position.Set( 100.0f, 50.0f, 0.0f );
	b.model.flags = { 0x0, 0x100 | 0x80, 0x40, 0x80, 0x40, 0x1 };
	b.CreateFireEmitters();
	ASSERT_EQ( b.GetEmitterCount(), 4u );
	const FireEmitter *e = b.GetEmitters();
	const int32_t	   kinds[4] = { 6, 8, 7, 8 };
	const int32_t	   bones[4] = { 1, 2, 3, 4 };
	for ( int32_t i = 0; i < 4; i++ ) {
		EXPECT_EQ( e[i].kind, kinds[i] );
		EXPECT_EQ( e[i].bone, bones[i] );
		EXPECT_FLOAT_EQ( e[i].position.x, 100.0f + static_cast<float>( bones[i] ) );
		EXPECT_FLOAT_EQ( e[i].position.z, 1.0f );
		EXPECT_LE( e[i].fullFraction, 1.0f );
	}
	EXPECT_EQ( e[0].startFraction, 0.2f );
	EXPECT_EQ( e[1].startFraction, 0.4f );
	EXPECT_EQ( e[2].startFraction, 0.6f );
	EXPECT_GE( e[3].startFraction, 0.4f );
	EXPECT_LT( e[3].startFraction, 0.5f );

	Burner bare;
	bare.CreateFireEmitters();
	EXPECT_EQ( bare.GetEmitterCount(), 0u );
	bare.SetFireValue( 90.0f, -1 );
	bare.damage = 0.0f;
	bare.UpdateFire();
	EXPECT_LT( bare.damage, 0.0f ) << "burns and takes damage";
	g_FireServices.launchProjectile = []( int32_t, const Q_Vector &, const Q_Vector &, int32_t, ObjectHandle, int32_t, int32_t, int32_t ) {
		s_Launches.push_back( {} );
		return ObjectHandle::None();
	};
	bare.SpreadFire( 3 );
	EXPECT_TRUE( s_Launches.empty() );
}

// Effects follow the fraction; a band of no width shows at full size instead of dividing by zero; death
// removes them.
TEST_F( Fire, EffectIntensities ) {
	g_FireServices.createEffect = []( int32_t, const Q_Vector &, const Q_Quaternion & ) { return s_NextEffect++; };
	g_FireServices.setEffectScale = []( uint32_t, float s ) { s_Scales.push_back( s ); };
	g_FireServices.killEffect = []( uint32_t ) {};
	Burner b;
	b.t2 = b.t3 = 0.4f; // kind 8's band has no width
	b.model.flags = { 0x40 };
	b.CreateFireEmitters();
	ASSERT_EQ( b.GetEmitterCount(), 1u );
	b.SetFireValue( 40.0f, -1 );
	b.UpdateFireEffects();
	ASSERT_EQ( s_Scales.size(), 1u );
	EXPECT_EQ( s_Scales[0], 1.0f );
	EXPECT_TRUE( b.IsFireShown() );
	EXPECT_NE( b.GetEmitters()[0].effect, 0u );
	b.dead = true;
	b.UpdateFireEffects();
	EXPECT_FALSE( b.IsFireShown() );
	EXPECT_EQ( b.GetEmitters()[0].effect, 0u );
}

// A fire that goes out kills its effect once; lit again it makes a new one, and going out again kills that.
TEST_F( Fire, EffectsOfAFireThatGoesOutAndIsLitAgain ) {
	static std::vector<uint32_t> killed;
	killed.clear();
	g_FireServices.createEffect = []( int32_t, const Q_Vector &, const Q_Quaternion & ) { return s_NextEffect++; };
	g_FireServices.setEffectScale = []( uint32_t, float ) {};
	g_FireServices.killEffect = []( uint32_t effect ) { killed.push_back( effect ); };
	Burner b;
	b.model.flags = { 0x40, 0x40 };
	b.CreateFireEmitters();
	ASSERT_EQ( b.GetEmitterCount(), 2u );
	b.UpdateFireEffects(); // never lit
	EXPECT_TRUE( killed.empty() );
	for ( uint32_t round = 0; round < 2; round++ ) {
		b.SetFireValue( 100.0f, -1 ); // full: both emitters show
		b.UpdateFireEffects();
		const uint32_t first = b.GetEmitters()[0].effect, second = b.GetEmitters()[1].effect;
		ASSERT_NE( first, 0u );
		ASSERT_NE( second, 0u );
		b.SetFireValue( 0.0f, -1 );
		b.UpdateFireEffects();
		b.UpdateFireEffects();
		EXPECT_FALSE( b.IsFireShown() );
		EXPECT_EQ( killed, ( std::vector<uint32_t>{ first, second } ) ) << round;
		EXPECT_EQ( b.GetEmitters()[0].effect + b.GetEmitters()[1].effect, 0u );
		killed.clear();
	}
}

// No throw at exactly threshold 1; each throw draws distance, angle and emitter from the object
// generator in that order and launches from the emitter toward the drawn point as nature.
TEST_F( Fire, SpreadFireThrows ) {
	g_FireServices.launchProjectile = []( int32_t type, const Q_Vector &target, const Q_Vector &start, int32_t slot, ObjectHandle owner,
										  int32_t a, int32_t b, int32_t flag ) {
		EXPECT_EQ( type, 66 );
		EXPECT_EQ( a, 0 );
		EXPECT_EQ( b, 1000 );
		EXPECT_EQ( flag, 0 );
		s_Launches.push_back( { target, start, slot, owner } );
		return ObjectHandle( 77u );
	};
	static ObjectHandle ignored;
	g_FireServices.setProjectileIgnoredObject = []( ObjectHandle p, ObjectHandle o ) {
		EXPECT_EQ( p.word, 77u );
		ignored = o;
	};
	Burner b;
	b.InitHandle( 3, OBJECT_KIND_MAP_OBJECT );
	b.ActivateHandle();
	b.model.flags = { 0x40, 0x100, 0x40 };
	b.CreateFireEmitters();
	b.SetFireValue( 20.0f, -1 );
	b.SpreadFire( 2 );
	EXPECT_TRUE( s_Launches.empty() ) << "exactly at threshold 1";

	b.SetFireValue( 30.0f, -1 );
	Q_Random copy;
	copy.Seed( 31 );
	g_ObjectRandom.Seed( 31 );
	b.SpreadFire( 2 );
	ASSERT_EQ( s_Launches.size(), 2u );
	for ( const Launch &l : s_Launches ) {
		const float		   d = copy.GetFloatInRange( 10.0f, 30.0f );
		const float		   angle = copy.GetFloatInRange( 0.0f, 6.2831855f );
		const uint32_t	   which = copy.GetInt( 2 ) == 0 ? 0u : 2u;
		const FireEmitter &e = b.GetEmitters()[which];
		EXPECT_EQ( l.start.x, e.position.x );
		EXPECT_NEAR( l.target.x, e.position.x + d * std::cos( angle ), 1e-3f );
		EXPECT_NEAR( l.target.y, e.position.y + d * std::sin( angle ), 1e-3f );
		EXPECT_EQ( l.slot, 9 );
		EXPECT_EQ( l.owner, b.GetHandle() );
	}
	EXPECT_EQ( ignored, b.GetHandle() );
	EXPECT_EQ( g_ObjectRandom.Next(), copy.Next() ) << "three draws per throw";
}
