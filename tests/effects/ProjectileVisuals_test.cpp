/*
 * Tests what projectiles show, sound and leave behind, and how they are saved and loaded. The base
 * fixture writes a small effects archive, starts the effect pool and joins the projectile system
 * to a ground callback, two recording hooks and one definition that the tests adjust. Tests launch
 * shots, move time on by hand with Update for a simulation step and Advance for a frame, then
 * compare effect counts, reference counts and state hashes. The save fixture adds writing the
 * projectiles to a block, patching its bytes and loading it again. The effect pool and the
 * definition table are global, so setup and teardown must run in their given order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "effects/Q_ProjectileSystem.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/EffectWriter.h"

namespace {

// What the system's hooks were asked, in order.
struct Recording {
	struct Sound {
		int32_t	 cue;
		Q_Vector at;
	};
	std::vector<Sound>		 sounds;
	// Both hooks add to this one list, so a test can check the order between a command and a
	// sound, which two separate lists would lose.
	std::vector<std::string> order;
};
// The hooks are plain functions without a context argument, so they reach the running test's
// recording through this pointer. SetUp sets it and TearDown clears it.
Recording *s_Recording = nullptr;

void RecordSound( int32_t cue, const Q_Vector &at ) {
	s_Recording->sounds.push_back( { cue, at } );
	s_Recording->order.push_back( "sound" );
}

void RecordCommand( uint32_t opcode, const uint8_t *, uint32_t, Q_Projectile & ) {
	s_Recording->order.push_back( "command " + std::to_string( opcode ) );
}

// The ground at height 0: a hit below it (simulation records only, as the game's test).
class Ground : public Q_ProjectileCallback {
public:
	void Apply( Q_Projectile &p ) override {
		// The presentation record is passed over, so a hit comes from the simulation alone. Height
		// 0 itself counts as a hit.
		if ( p.simulating && p.position.z <= 0.0f ) {
			p.hit = 1;
			p.impactMaterial = 0;
		}
	}
};

// Effects archive entries 0..2: empty effects of 5 s; a pool of EFFECTS effects.
class ProjectileVisualsTest : public ::testing::Test {
protected:
	// Larger than the limit of 1024 impact effects, so that limit is reached before the pool runs
	// dry.
	static constexpr uint32_t EFFECTS = 1200;
	static constexpr int32_t  FLAT = 0;

	void SetUp() override {
		namespace fs = std::filesystem;
		BuildSinCosTables();
		// The random suffix keeps test processes running side by side out of each other's folders.
		dir = fs::temp_directory_path() / ( "qz_projectile_visuals_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		ArchiveWriter writer;
		EffectForm	  form;
		form.duration = 5000;
		const std::vector<uint8_t> bytes = EffectDefinitionBytes( form );
		for ( int i = 0; i < 3; i++ ) {
			writer.SetEntry( i, "e" + std::to_string( i ) + ".eft", bytes.data(), bytes.size() );
		}
		ASSERT_TRUE( writer.Write( ( dir / "Effects.ZAR" ).string() ) );
		archive = OpenArchive( EnginePathOf( dir / "Effects.ZAR" ), false );
		ASSERT_NE( archive, nullptr );
		// The pool is global: whatever an earlier test left is dropped before Init sets the new
		// sizes.
		EffectSystem::Kill();
		EffectPoolSizes sizes;
		sizes.definitions = 8;
		sizes.effects = EFFECTS;
		sizes.pathEmitters = 16;
		sizes.movingEmitters = 16;
		sizes.particles = 16;
		sizes.batches = 8;
		ASSERT_TRUE( EffectSystem::Init( sizes ) );
		// The three archive entries become definitions 0 to 2. This follows Init and needs the
		// archive open.
		Q_EffectDefinition::SetSource( 3, archive );
		random.Seed( 99 );
		system.Init( nullptr, &random, &group );
		system.SetCallback( &ground, Q_ProjectileSystem::TEST_GROUND_HIT );
		system.SetSoundPlayer( RecordSound );
		system.SetCommandRunner( RecordCommand );
		s_Recording = &recording;
		// a ballistic shot that stops on the ground with sound 1, effect 0 and command 35
		Q_ProjectileMotionKey lob;
		lob.type = 0;
		lob.speed = 10.0f;
		flat.lifetimeMs = 20000;
		flat.motionKeys.push_back( lob );
		flat.shape = 2;
		flat.defaultImpact.SetResponse( Q_ProjectileImpact::STOP );
		flat.defaultImpact.sound = 1;
		flat.defaultImpact.effect = 0;
		flat.defaultImpact.commandKind = 0;
		flat.defaultImpact.commandSize = 4;
		flat.defaultImpact.command[0] = 35;
		// The system keeps the address and not a copy, so tests can still change flat after this
		// call and the next shot uses the new values.
		system.SetDefinition( FLAT, &flat );
	}
	void TearDown() override {
		// Teardown runs from user to owner: the system lets go of its effects, the group releases
		// the rest, then the definition table, the pool and the archive go. The folder is removed
		// last, since an open archive file can block deletion on some platforms.
		system.Shutdown();
		system.ClearDefinitions();
		group.ReleaseAll();
		Q_EffectDefinition::FreeTable();
		EffectSystem::Kill();
		CloseArchive( archive );
		s_Recording = nullptr;
		// With an error code, a failed removal is ignored instead of throwing out of the teardown.
		std::error_code ignored;
		std::filesystem::remove_all( dir, ignored );
	}

	int32_t Lob( int32_t definition, float x = 0.0f, uint32_t t = 0 ) {
		// Starts at height 1 and aims at the ground 6 units further along x. Shots with different
		// x fly the same path side by side.
		return system.CreateProjectile( Q_Vector( x, 0.0f, 1.0f ), definition, t, Q_Vector( x + 6.0f, 0.0f, 0.0f ) );
	}
	uint64_t Hash() {
		StateHash h;
		system.AddToStateHash( h );
		return h.Get();
	}
	// Effects the group holds beside those on the system's lists.
	uint32_t Held() { return group.GetEffectCount() - system.GetImpactEffectCount() - system.GetRetiredEffectCount(); }

	std::filesystem::path  dir;
	Q_ArchiveHandle		   archive = nullptr;
	Q_Random			   random;
	Q_EffectGroup		   group;
	Q_ProjectileSystem	   system;
	Ground				   ground;
	Recording			   recording;
	Q_ProjectileDefinition flat;
};

TEST_F( ProjectileVisualsTest, AnImpactRunsItsCommandThenPlaysOneCueAtThePositionThenStartsItsEffect ) {
	const int32_t id = Lob( FLAT );
	Q_Vector	  at;
	for ( uint32_t t = 100; t <= 3000 && recording.sounds.empty(); t += 100 ) {
		system.Update( t );
		// The last position seen is kept, because the projectile may be gone after a step. The
		// loop ends with the step that plays the sound, so this is the place of impact.
		if ( const Q_Projectile *p = system.FindProjectile( id ) ) {
			at = p->position;
		}
	}
	ASSERT_EQ( recording.sounds.size(), 1u );
	EXPECT_EQ( recording.sounds[0].cue, 1 );
	EXPECT_EQ( recording.sounds[0].at.x, at.x );
	EXPECT_EQ( recording.sounds[0].at.z, at.z );
	EXPECT_EQ( recording.order, ( std::vector<std::string>{ "command 35", "sound" } ) );
	ASSERT_EQ( system.GetImpactEffectCount(), 1u );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 0 ), 1u );
	// a finished impact effect is released with its definition reference
	for ( uint32_t t = 3100; t <= 9000; t += 100 ) {
		// The group moves its effects on in time and the system then drops those that have
		// finished, so both must be updated. The effect lasts 5 s and started by 3000 ms, so 9000
		// ms is late enough.
		group.Update( t );
		system.Update( t );
	}
	EXPECT_EQ( system.GetImpactEffectCount(), 0u );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 0 ), 0u );
	EXPECT_EQ( group.GetEffectCount(), 0u );
}

// 1200 shots strike in the same step: 1024 effects are made, the rest not, and the simulation is the one
// of a game without any effects.
TEST_F( ProjectileVisualsTest, ImpactEffectsStopAt1024AndChangeNothingSimulated ) {
	// A value of -1 turns off the sound and the command, leaving the effect as the only result of
	// an impact.
	flat.defaultImpact.sound = -1;
	flat.defaultImpact.commandKind = -1;
	std::vector<uint64_t> hashes[2];
	for ( int run = 0; run < 2; run++ ) {
		// Both runs start from an empty system and the same seed, so the group is the only
		// difference between them. The definition set in SetUp outlasts Reset and Init.
		system.Reset();
		random.Seed( 5 );
		system.Init( nullptr, &random, run == 0 ? &group : nullptr );
		system.SetCallback( &ground, Q_ProjectileSystem::TEST_GROUND_HIT );
		// These 1020 shots and the 20 launched at 1500 ms make 1040 impacts, 16 more than the
		// limit. Effects last 5 s and the run ends at 3 s, so none makes room for another.
		for ( int i = 0; i < 1020; i++ ) {
			ASSERT_NE( Lob( FLAT, static_cast<float>( i ) ), -1 );
		}
		uint32_t most = 0;
		for ( uint32_t t = 100; t <= 3000; t += 100 ) {
			system.Update( t );
			// One hash per step gives 30 for each run, so a difference shows at the step where it
			// begins and not just at the end.
			hashes[run].push_back( Hash() );
			most = most > system.GetImpactEffectCount() ? most : system.GetImpactEffectCount();
			if ( t == 1500 && run == 0 ) {
				// a second volley while the first's effects still run
				for ( int i = 0; i < 20; i++ ) {
					ASSERT_NE( Lob( FLAT, static_cast<float>( i ), t ), -1 );
				}
			}
			// The run without a group needs the same volley at the same step, or the hashes would
			// differ for that reason alone.
			if ( t == 1500 && run == 1 ) {
				for ( int i = 0; i < 20; i++ ) {
					ASSERT_NE( Lob( FLAT, static_cast<float>( i ), t ), -1 );
				}
			}
		}
		EXPECT_EQ( most, run == 0 ? Q_ProjectileSystem::MAX_IMPACT_EFFECTS : 0u );
		system.Reset();
	}
	EXPECT_EQ( hashes[0], hashes[1] );
}

// An effect visual that fades: with its effect it is faded; without one (the pool used up) it ends in the
// same step all the same.
TEST_F( ProjectileVisualsTest, ADyingEffectVisualFadesAndEndsInTheSameStepWithOrWithoutItsEffect ) {
	Q_ProjectileVisualKey glow;
	// Kind 1 shows an effect: entry 1 of the archive as the visual itself, with entry 2 attached
	// in slot 0.
	glow.kind = 1;
	glow.id = 1;
	glow.slots[0].effect = 2;
	flat.visualKeys.push_back( glow );
	flat.defaultImpact.effect = -1;
	// In seconds: after death the visual stays full for 2 s, then fades out over 1 s.
	flat.defaultImpact.fadeDelay = 2.0f;
	flat.defaultImpact.fadeLength = 1.0f;
	// Zero means not ended yet, which works because the steps begin at 100.
	uint32_t ended[2] = {};
	for ( int run = 0; run < 2; run++ ) {
		std::vector<HQEFFECT> taken;
		if ( run == 1 ) {
			// Takes effects until the group returns null, so the shot of the second run finds the
			// pool empty and has no visual effect.
			while ( HQEFFECT h = group.CreateEffectByIndex( 1, false ) ) {
				taken.push_back( h );
			}
		}
		const int32_t id = Lob( FLAT );
		ASSERT_NE( id, -1 );
		Q_Projectile *p = system.FindProjectile( id );
		EXPECT_EQ( p->visual.kind, 1 );
		EXPECT_EQ( p->visual.effect != nullptr, run == 0 );
		bool  sawHalf = false;
		float deathAt = 0.0f;
		for ( uint32_t t = 100; t <= 10000 && ended[run] == 0; t += 100 ) {
			system.Update( t );
			p = system.FindProjectile( id );
			if ( p == nullptr ) {
				ended[run] = t;
				break;
			}
			// Remembers the first step seen in state 4, from which the fade is timed.
			if ( p->state == 4 && deathAt == 0.0f ) {
				deathAt = static_cast<float>( t );
			}
			if ( run == 0 && p->state == 4 ) {
				const float alpha = Q_EffectGroup::Get( p->visual.effect )->GetAlpha();
				const float e = static_cast<float>( t ) - deathAt;
				if ( e <= 2000.0f ) {
					EXPECT_EQ( alpha, 1.0f ) << t;
				}
				// At 2500 ms, 500 of the 1000 ms of fading have passed, so alpha is 1 - 0.5 = 0.5.
				// Whole multiples of 100 are exact as floats, so the equality test does meet this
				// step.
				if ( e == 2500.0f ) {
					EXPECT_NEAR( alpha, 0.5f, 1e-4f );
					EXPECT_NEAR( Q_EffectGroup::Get( p->visual.attached[0] )->GetAlpha(), 0.5f, 1e-4f );
					sawHalf = true;
				}
			}
		}
		EXPECT_EQ( sawHalf, run == 0 );
		for ( HQEFFECT h : taken ) {
			group.ReleaseEffect( h );
		}
		system.Reset();
	}
	EXPECT_NE( ended[0], 0u );
	EXPECT_EQ( ended[0], ended[1] );
}

// Keys over a straight flight: effect (attached 0 and 1), none (attached 1 kept), effect again, a missing
// model. Every effect is made by the simulation step only and let go exactly once.
TEST_F( ProjectileVisualsTest, VisualKeysMakeAndLetGoOfEveryEffectOnceAndOnlyInTheSimulationStep ) {
	Q_ProjectileDefinition keyed;
	keyed.lifetimeMs = 4000;
	keyed.motionKeys.push_back( Q_ProjectileMotionKey() );
	Q_ProjectileVisualKey k0, k1, k2, k3;
	k0.kind = 1;
	k0.id = 0;
	k0.slots[0].effect = 1;
	k0.slots[1].effect = 2;
	k1.timeMs = 500;
	k1.slots[1].effect = 2; // kind -1: no visual, the effect of key 0 runs on; slot 1 kept
	k1.scale = 3.0f;
	k2.timeMs = 1000;
	k2.kind = 1;
	k2.id = 1;
	k2.alwaysShown = 1;
	k3.timeMs = 1500;
	k3.kind = 0;
	k3.id = 7; // no model manager: shows nothing
	for ( const Q_ProjectileVisualKey &k : { k0, k1, k2, k3 } ) {
		keyed.visualKeys.push_back( k );
	}
	system.SetDefinition( 1, &keyed );
	const int32_t id = system.CreateProjectile( Q_Vector( 0.0f, 0.0f, 5.0f ), 1, 0, Q_Vector( 100.0f, 0.0f, 5.0f ) );
	Q_Projectile *p = system.FindProjectile( id );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->visual.scale, 1.0f ); // the key default
	const HQEFFECT first = p->visual.effect;
	const HQEFFECT kept = p->visual.attached[1];
	EXPECT_NE( first, nullptr );
	EXPECT_NE( p->visual.attached[0], nullptr );
	// The visual effect and the two attached ones. Held leaves out retired effects, which stay in
	// the group until they finish.
	EXPECT_EQ( Held(), 3u );
	const uint64_t before = Hash();
	// a frame past the key change makes and lets go of nothing; the scale follows the rolled values
	system.Update( 400 );
	// The simulation stands at 400 ms, before key 1, while the frame at 600 ms is already past it.
	// The presentation must still show the effect of key 0.
	system.Advance( 600 );
	EXPECT_EQ( Held(), 3u );
	EXPECT_EQ( p->presentation->visual.effect, first );
	// 600 ms is 100 of the 500 ms between the two keys: 3.0 + (1.0 - 3.0) * 0.2 = 2.6.
	EXPECT_FLOAT_EQ( p->presentation->visual.scale, 2.6f ); // key 1's 3.0 toward key 2's 1.0
	EXPECT_NE( Hash(), before );
	const uint64_t stepped = Hash();
	system.Advance( 650 );
	EXPECT_EQ( Hash(), stepped ) << "frames change no simulation state";
	// key 1: slot 0 retired, slot 1 and the visual effect kept
	system.Update( 500 );
	EXPECT_EQ( p->visual.kind, -1 );
	EXPECT_EQ( p->visual.effect, first );
	EXPECT_EQ( p->visual.attached[0], nullptr );
	// Key 1 names the same effect as key 0 in this slot, so the running one is kept and not
	// started afresh.
	EXPECT_EQ( p->visual.attached[1], kept );
	EXPECT_EQ( system.GetRetiredEffectCount(), 1u );
	EXPECT_FLOAT_EQ( p->visual.scale, 3.0f );
	// key 2: the old visual effect and slot 1 retired, a new visual effect always shown
	system.Update( 1000 );
	EXPECT_NE( p->visual.effect, first );
	EXPECT_TRUE( Q_EffectGroup::Get( p->visual.effect )->IsShown() );
	EXPECT_EQ( p->visual.attached[1], nullptr );
	// One from key 1 and two from this step.
	EXPECT_EQ( system.GetRetiredEffectCount(), 3u );
	// key 3: a model the archives lack shows nothing; the effect of key 2 runs on
	system.Update( 1500 );
	EXPECT_EQ( p->visual.kind, 0 );
	EXPECT_EQ( p->visual.model, nullptr );
	// Equal counts mean that no model instance was taken for the missing model.
	EXPECT_EQ( system.GetFreeModelInstanceCount(), system.GetModelInstanceTotal() );
	EXPECT_EQ( Held(), 1u );
	// its end retires what is left; once finished, nothing remains
	for ( uint32_t t = 1600; t <= 12000; t += 100 ) {
		// The flight ends at 4000 ms, and the remaining 8 s let the retired 5 s effects run out.
		group.Update( t );
		system.Update( t );
	}
	EXPECT_EQ( system.GetLiveCount(), 0u );
	EXPECT_EQ( group.GetEffectCount(), 0u );
	EXPECT_EQ( Q_Effect::GetFreeCount(), EFFECTS );
	for ( uint32_t i = 0; i < 3; i++ ) {
		EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( i ), 0u ) << i;
	}
}

/* ==== saved projectiles ==== */

class ProjectileVisualsSaveTest : public ProjectileVisualsTest {
protected:
	std::vector<uint8_t> Save() {
		const std::filesystem::path path = dir / "block.bin";
		Q_File						file;
		// EXPECT is used because ASSERT cannot return from a function with a result. The file is
		// closed before it is read back, so that all bytes have been written out.
		EXPECT_TRUE( file.OpenWrite( EnginePathOf( path ) ) );
		const bool ok = system.Save( file );
		EXPECT_TRUE( file.Close() );
		EXPECT_TRUE( ok );
		std::ifstream in( path, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}
	bool Load( const std::vector<uint8_t> &bytes ) {
		Q_File file;
		EXPECT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
		return system.Load( file );
	}
	static void PutS32( std::vector<uint8_t> &b, size_t at, int32_t v ) {
		for ( int i = 0; i < 4; i++ ) {
			// Lowest byte first: 9 becomes 09 00 00 00. The cast to unsigned gives negative values
			// a well-defined shift.
			b[at + i] = static_cast<uint8_t>( static_cast<uint32_t>( v ) >> ( 8 * i ) );
		}
	}

	// offsets in a block of one projectile: its record at 12, the presentation record after the flag
	static constexpr size_t RECORD = 12;
	// These offsets hold while the outer record has no pierced handles: 405 here, then 433, 449
	// and 454. Each pierced handle moves them on by 4.
	static constexpr size_t IMPACT_STATE = RECORD + 393;
	static constexpr size_t RANDOMS = IMPACT_STATE + 28;
	static constexpr size_t FLAG = RANDOMS + 16;
	// Past the flag byte and the 4 bytes of the presentation's definition index.
	static constexpr size_t NESTED = FLAG + 1 + 4;
};

TEST_F( ProjectileVisualsSaveTest, TheBlockHasItsSizesAndEveryStoredFieldComesBack ) {
	system.SetGravity( -7.5f );
	// Without projectiles, 8 bytes stand in front, version and count, and 8 more at the end.
	EXPECT_EQ( Save().size(), 16u );
	const int32_t id = Lob( FLAT );
	system.Update( 200 );
	Q_Projectile *p = system.FindProjectile( id );
	ASSERT_NE( p, nullptr );
	p->pierced.Append( 11 );
	p->furtherTargets.Append( 12 );
	p->furtherTargets.Append( 13 );
	p->chainCount = 2;
	p->tinted = 1;
	p->tint.value = 0x80402010u;
	p->targetHandle = 77;
	for ( Q_Projectile *r : { p, p->presentation } ) {
		r->impactCount = 3; // an impact count other than the bounce count: each comes back as its own
		r->bounceCount = 2;
		r->firstImpactTime = 150;
		r->tinted = 1;
		r->tint.value = 0x80402010u;
		r->targetHandle = 77;
	}
	// Taken by value before loading, since Load replaces the live projectiles and p must not be
	// used afterwards.
	const Q_Projectile	 copy = *p;
	std::vector<uint8_t> bytes = Save();
	// 908 bytes with empty lists, plus 4 for each of the three handles: one pierced and two
	// further targets.
	EXPECT_EQ( bytes.size(), 908u + 4u * 3u );
	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( system.GetGravity(), -7.5f );
	ASSERT_EQ( system.GetLiveCount(), 1u );
	const Q_Projectile &q = *system.FindProjectile( id );
	EXPECT_EQ( q.state, copy.state );
	EXPECT_EQ( q.startTime, copy.startTime );
	EXPECT_EQ( q.elapsed, copy.elapsed );
	EXPECT_EQ( q.previousElapsed, copy.previousElapsed );
	EXPECT_EQ( q.distanceTravelled, copy.distanceTravelled );
	// Compared as bytes, so the floats must come back bit for bit.
	EXPECT_EQ( 0, std::memcmp( &q.velocity, &copy.velocity, sizeof( Q_Vector ) ) );
	EXPECT_EQ( 0, std::memcmp( &q.position, &copy.position, sizeof( Q_Vector ) ) );
	EXPECT_EQ( 0, std::memcmp( &q.nextPosition, &copy.nextPosition, sizeof( Q_Vector ) ) );
	EXPECT_EQ( 0, std::memcmp( q.orientation.m, copy.orientation.m, sizeof( q.orientation.m ) ) );
	EXPECT_EQ( q.spin.w, copy.spin.w );
	EXPECT_EQ( q.impact.impactsAllowed, copy.impact.impactsAllowed );
	EXPECT_EQ( q.impact.randomA, copy.impact.randomA );
	EXPECT_EQ( 0, std::memcmp( q.randoms, copy.randoms, sizeof( q.randoms ) ) );
	EXPECT_EQ( q.pierced.count, 1u );
	EXPECT_EQ( q.furtherTargets.count, 2u );
	EXPECT_EQ( q.furtherTargets.handles[1], 13u );
	EXPECT_EQ( q.chainCount, 2u );
	EXPECT_EQ( q.tint.value, 0x80402010u );
	EXPECT_EQ( q.targetHandle, 77u );
	EXPECT_EQ( q.impactCount, 3u );
	EXPECT_EQ( q.bounceCount, 2u );
	EXPECT_EQ( q.firstImpactTime, 150u );
	ASSERT_NE( q.presentation, nullptr );
	EXPECT_EQ( q.presentation->simulation, &q );
	EXPECT_EQ( q.presentation->position.x, q.position.x );
	// saved again it is the same block; ids go on from the saved next id
	const std::vector<uint8_t> again = Save();
	ASSERT_EQ( again.size(), bytes.size() );
	for ( size_t i = 0; i < bytes.size(); i++ ) {
		EXPECT_EQ( again[i], bytes[i] ) << "byte " << i;
	}
	EXPECT_EQ( Lob( FLAT ), id + 2 );

	// a version-1 record: no second hit list in either record
	std::vector<uint8_t> old = bytes;
	const size_t		 nested = NESTED + 4; // after the one pierced handle
	// The nested record is 438 bytes up to and including its own flag, followed by the 4-byte
	// count of its empty second list.
	const size_t		 nestedEnd = nested + 438 + 4;
	// The outer record's second list follows the nested record: a 4-byte count and two handles, 12
	// bytes. It is cut first because it lies later, so the offsets of the nested count stay valid.
	old.erase( old.begin() + static_cast<long>( nestedEnd ), old.begin() + static_cast<long>( nestedEnd + 4 + 8 ) );
	old.erase( old.begin() + static_cast<long>( nestedEnd - 4 ), old.begin() + static_cast<long>( nestedEnd ) );
	PutS32( old, RECORD, 1 );
	PutS32( old, nested, 1 );
	ASSERT_TRUE( Load( old ) );
	EXPECT_EQ( system.FindProjectile( id )->furtherTargets.count, 0u );
	EXPECT_EQ( system.FindProjectile( id )->pierced.count, 1u );
	system.Reset();
	// Both the simulation record and its presentation record are back in the pool.
	EXPECT_EQ( system.GetFreeRecordCount(), Q_ProjectileSystem::NUM_RECORDS );
}

TEST_F( ProjectileVisualsSaveTest, ABadBlockFailsAtOnceAndKeepsNothing ) {
	Q_ProjectileVisualKey glow;
	glow.kind = 1;
	glow.id = 1;
	flat.visualKeys.push_back( glow );
	Lob( FLAT );
	system.Update( 100 );
	const std::vector<uint8_t> good = Save();
	struct Case {
		const char *what;
		size_t		at;
		int32_t		value;
		// True patches the single byte at the offset, false writes four bytes.
		bool		byte;
	} cases[] = {
		{ "block version", 0, 2, false },
		{ "count beyond the bytes", 4, 3, false },
		{ "unknown definition", 8, 9, false },
		{ "record version 0", RECORD, 0, false },
		{ "record version 3", RECORD, 3, false },
		{ "impact state version", IMPACT_STATE, 2, false },
		{ "random version", RANDOMS, 0, false },
		{ "presentation flag", FLAG, 2, true },
		{ "presentation definition", FLAG + 1, 1, false },
		{ "nested presentation flag", NESTED + 437, 1, true },
		{ "hit list count", RECORD + 389, 17, false },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		std::vector<uint8_t> bad = good;
		if ( c.byte ) {
			bad[c.at] = static_cast<uint8_t>( c.value );
		} else {
			PutS32( bad, c.at, c.value );
		}
		EXPECT_FALSE( Load( bad ) );
		EXPECT_EQ( system.GetLiveCount(), 0u );
		// Checked before Reset, so the failed Load itself must have given back the records it
		// took.
		EXPECT_EQ( system.GetFreeRecordCount(), Q_ProjectileSystem::NUM_RECORDS );
		system.Reset();
		EXPECT_EQ( group.GetEffectCount(), 0u );
	}
	// The cuts fall in the closing fields, inside the projectile's record and inside the block
	// version.
	for ( size_t cut : { good.size() - 1, size_t{ 100 }, size_t{ 3 } } ) {
		SCOPED_TRACE( cut );
		EXPECT_FALSE( Load( std::vector<uint8_t>( good.begin(), good.begin() + static_cast<long>( cut ) ) ) );
	}
	// After all the failures the untouched block still loads into the same system.
	EXPECT_TRUE( Load( good ) );
	EXPECT_EQ( Held(), 1u ); // its effect made again, once
	system.Reset();
}

} // namespace
