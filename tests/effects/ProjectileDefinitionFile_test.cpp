/*
 * Checks that projectile definitions survive the way from form to bytes to loaded definition, and
 * that loaded definitions fly as their keys say. WriteProjectileDefinition turns a form into
 * bytes, which are opened as a file in memory and read by Q_ProjectileDefinition::Load; the
 * failure tests damage or shorten those same bytes. One test goes through an archive on disk,
 * where the system reads a kind when it is first shot. The flight tests hand a loaded definition
 * to a Q_ProjectileSystem and drive it with rising game times in milliseconds, after building the
 * sine tables. Callbacks stand in for the world and report the hits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "effects/Q_ProjectileSystem.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/ByteSink.h"
#include "tools/SampleProjectiles.h"

namespace {

// Reads a definition from bytes in memory. A failed open and a failed load both give false, so a
// test for a short file passes for zero bytes whichever of the two steps refuses them.
bool LoadBytes( const std::vector<uint8_t> &bytes, Q_ProjectileDefinition &d ) {
	Q_File file;
	if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	return d.Load( file );
}

// Starts from sample 0 and keeps what it does not overwrite: the lifetime of 4000 ms, the first
// motion key and the default impact that the round-trip test expects all come from there.
ProjectileDefinitionForm FullForm() {
	ProjectileDefinitionForm f = SampleProjectileForm( 0 );
	ProjectileMotionKeyForm	 later;
	later.timeMs = 500;
	later.type = 4;
	later.speed = 12.0f;
	later.turnRate = 90;
	f.motionKeys.push_back( later );
	f.visualKeys.clear(); // the visual as a kind and an id, written as one key
	f.visualKind = 0;
	f.visualId = 7;
	f.shape = 1;
	f.size[0] = 1.0f;
	f.size[1] = 2.0f;
	f.size[2] = 3.0f;
	f.hitOptions[4] = 1;
	f.impactsBase = 3;
	ProjectileImpactForm water;
	water.surfaceKind = 8;
	water.response = 1;
	water.parameters[4] = 0.5f;
	water.fade[2] = 1.5f;
	// The first four bytes are the opcode, low byte first, and the rest are its arguments: opcode
	// 5 with the arguments 9 and 9. Loaded, commandSize is 6, so it counts the opcode too.
	water.command = { 5, 0, 0, 0, 9, 9 };
	water.commandKind = 0;
	f.impacts.push_back( water );
	ProjectileEventForm near;
	near.commandKind = 0;
	near.command = { 1, 0, 0, 0 };
	near.trigger = 2;
	near.base = 2.5f;
	f.events.push_back( near );
	return f;
}

TEST( ProjectileDefinitionFile, WhatTheWriterWritesReadsBack ) {
	Q_ProjectileDefinition d;
	ASSERT_TRUE( LoadBytes( WriteProjectileDefinition( FullForm() ), d ) );
	EXPECT_EQ( d.lifetimeMs, 4000u );
	ASSERT_EQ( d.motionKeys.size(), 2u );
	EXPECT_EQ( d.motionKeys[0].type, 0 );
	EXPECT_EQ( d.motionKeys[0].speed, 20.0f );
	EXPECT_EQ( d.motionKeys[1].timeMs, 500u );
	EXPECT_EQ( d.motionKeys[1].turnRate, 90u );
	EXPECT_EQ( d.visualKind, 0 );
	EXPECT_EQ( d.shape, 1 );
	EXPECT_EQ( d.size[2], 3.0f ); // a box stores 36 bytes, of which three floats count
	EXPECT_EQ( d.hitOptions[4], 1 );
	EXPECT_EQ( d.impactsBase, 3u );
	EXPECT_EQ( d.defaultImpact.response, Q_ProjectileImpact::STOP );
	EXPECT_EQ( d.defaultImpact.parameters[0], -1.0f );
	ASSERT_EQ( d.impacts.size(), 1u );
	// FindImpact returns a reference into the definition, so the addresses tell which record was
	// chosen: surface 8 has an entry of its own, surface 3 has none and falls back to the default
	// impact.
	EXPECT_EQ( &d.FindImpact( 8 ), &d.impacts[0] );
	EXPECT_EQ( &d.FindImpact( 3 ), &d.defaultImpact );
	EXPECT_EQ( d.impacts[0].response, Q_ProjectileImpact::SKID );
	EXPECT_EQ( d.impacts[0].parameters[4], 0.5f );
	EXPECT_EQ( d.impacts[0].fadeLength, 1.5f );
	EXPECT_EQ( d.impacts[0].commandSize, 6u );
	EXPECT_EQ( d.impacts[0].command[4], 9 );
	ASSERT_EQ( d.events.size(), 1u );
	EXPECT_EQ( d.events[0].kind, 2 );
	EXPECT_EQ( d.events[0].base, 2.5f );
}

// A version-1 file: no attachment, hit options 1 to 5 by default, the 56-byte packed default impact.
TEST( ProjectileDefinitionFile, AVersionOneFileTakesTheDefaultsItDoesNotStore ) {
	// The order of the calls on the sink is the file layout. Leaving out or moving one field would
	// shift every field after it.
	ByteSink s;
	s.ChunkHeader( "PROJ", 1.0f );
	s.U32( 2000 );
	s.U32( 1 ); // one straight motion key
	s.F32( 0.0f );
	s.U32( 1 );
	s.U32( 1 );
	s.F32( 9.0f );
	s.F32( 0.0f );
	s.U32( 0 ); // visual keys
	s.U32( 0 ); // transform keys
	s.U32( 2 ); // a point
	s.U8( 0 );	// hit option 0: no ground
	s.U32( 2 );
	s.U32( 0 );
	for ( int i = 0; i < 4; i++ ) {
		s.U32( 0 );
	}
	// Fourteen words of 4 bytes make up the 56. Integers and float bits are mixed: counted from 0,
	// word 5 comes back as the effect 12, word 8 holds the bits of parameter 0, and word 10 is the
	// integer 6 that comes back as parameter 2, 6.0.
	const uint32_t packed[14] = { 0, 0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 12, 0xFFFFFFFFu, 0, 0x3E99999Au /* 0.3 */, 0, 6, 0, 0, 0 };
	for ( uint32_t w : packed ) {
		s.U32( w );
	}
	s.U32( 0 ); // impacts
	s.U32( 1 ); // one event: kind -1 at 3 s
	s.U32( 0xFFFFFFFFu );
	s.U32( 0 );
	// The time is a whole number of seconds here, while the loaded event holds a float: 3 becomes
	// a base of 3.0.
	s.U32( 3 );
	Q_ProjectileDefinition d;
	ASSERT_TRUE( LoadBytes( s.bytes, d ) );
	EXPECT_EQ( d.hitOptions[0], 0 );
	EXPECT_EQ( d.hitOptions[1], 1 );
	EXPECT_EQ( d.hitOptions[4], 1 );
	EXPECT_EQ( d.hitOptions[5], 0 );
	EXPECT_EQ( d.attachment, 0 );
	EXPECT_EQ( d.defaultImpact.effect, 12 );
	EXPECT_EQ( d.defaultImpact.response, Q_ProjectileImpact::BOUNCE );
	EXPECT_FLOAT_EQ( d.defaultImpact.parameters[0], 0.3f );
	EXPECT_EQ( d.defaultImpact.parameters[2], 6.0f );
	EXPECT_EQ( d.defaultImpact.options[2], 1 );
	ASSERT_EQ( d.events.size(), 1u );
	EXPECT_EQ( d.events[0].base, 3.0f );
}

TEST( ProjectileDefinitionFile, BadFilesFailAndEveryShortFileFails ) {
	const std::vector<uint8_t> good = WriteProjectileDefinition( FullForm() );
	// A case replaces one 32-bit field of a good file, so the failure can be put down to that
	// field. The version is a float, so 0x40E00000 is 7.0. Offset 16 is the motion key count,
	// after 12 bytes of header and 4 of lifetime.
	struct Case {
		const char *name;
		size_t		offset;
		uint32_t	value;
	};
	// offsets: tag 4, version 8, lifetime 12, first motion key version 24
	const Case cases[] = {
		{ "another tag", 4, 0x454C4946u /* "FILE" */ },
		{ "version 7", 8, 0x40E00000u },
		{ "version 0", 8, 0 },
		{ "a lifetime of 0", 12, 0 },
		{ "a motion key of version 2", 24, 2 },
		{ "a count beyond the file", 16, 0x7FFFFFFFu },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bad = good;
		for ( int i = 0; i < 4; i++ ) {
			// Stores the value low byte first: 0x454C4946 puts 46 49 4C 45 at offsets 4 to 7,
			// which reads F, I, L, E.
			bad[c.offset + static_cast<size_t>( i )] = static_cast<uint8_t>( c.value >> ( 8 * i ) );
		}
		Q_ProjectileDefinition d;
		EXPECT_FALSE( LoadBytes( bad, d ) ) << c.name;
	}
	// a command longer than the command area
	ProjectileDefinitionForm f = FullForm();
	f.impacts[0].command.assign( Q_ProjectileImpact::COMMAND_CAPACITY + 1, 0 );
	Q_ProjectileDefinition d;
	EXPECT_FALSE( LoadBytes( WriteProjectileDefinition( f ), d ) );
	// Tries every length from 0 to one byte less than the good file. A fresh definition for each
	// keeps an earlier read from filling a gap in a later one.
	for ( size_t n = 0; n < good.size(); n++ ) {
		const std::vector<uint8_t> shorter( good.begin(), good.begin() + static_cast<std::ptrdiff_t>( n ) );
		Q_ProjectileDefinition	   e;
		ASSERT_FALSE( LoadBytes( shorter, e ) ) << n << " bytes";
	}
}

// The sample archive's definitions, read by the system on first use.
TEST( ProjectileDefinitionFile, TheSystemReadsTheSampleDefinitionsFromItsArchive ) {
	namespace fs = std::filesystem;
	// The random number keeps two runs at the same time from sharing a directory.
	const fs::path dir = fs::temp_directory_path() / ( "qz_projectiles_" + std::to_string( std::random_device{}() ) );
	fs::create_directories( dir );
	ArchiveWriter writer;
	AddSampleProjectileEntries( "Projectiles", writer );
	ASSERT_TRUE( writer.Write( ( dir / "Projectiles_Demo.ZAR" ).string() ) );
	Q_ArchiveHandle archive = OpenArchive( EnginePathOf( dir / "Projectiles_Demo.ZAR" ), false );
	ASSERT_NE( archive, nullptr );
	BuildSinCosTables();
	Q_Random		   random;
	Q_ProjectileSystem system;
	system.Init( &random );
	// The archive has to stay open as long as the table is used, since a kind is read from it when
	// it is first shot.
	system.InitDefinitionTable( 35, archive );
	const int32_t bolt = system.CreateProjectile( Q_Vector( 0.0f, 0.0f, 1.0f ), 3, 0, Q_Vector( 10.0f, 0.0f, 1.0f ) );
	ASSERT_NE( bolt, -1 );
	EXPECT_EQ( system.FindProjectile( bolt )->motion.type, 4 );
	EXPECT_EQ( system.FindProjectile( bolt )->definition->archiveIndex, 3 );
	const int32_t arrow = system.CreateProjectile( Q_Vector( 0.0f, 0.0f, 1.0f ), 0, 0, Q_Vector( 10.0f, 0.0f, 1.0f ) );
	ASSERT_NE( arrow, -1 );
	EXPECT_EQ( system.FindProjectile( arrow )->collision.size[0], 0.1f );
	// The first index after the samples: it lies within the table of 35, but there is no
	// definition to read for it.
	EXPECT_EQ( system.CreateProjectile( Q_Vector(), SAMPLE_NUM_PROJECTILES, 0, Q_Vector() ), -1 );
	// Taken down from user to owner: the projectiles, the table they draw on, then the archive the
	// table reads from, and last the directory.
	system.RemoveAll();
	system.FreeDefinitionTable();
	CloseArchive( archive );
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}

} // namespace

namespace {

// A straight shot along +x at 10 with a wobble of amplitude 1 every 4 units, up and down, and a spin of 90
// degrees a second about z: after 0.1 s (1 unit) the wobble is at its top; the spin stops at the first impact.
TEST( ProjectileTransformTrack, WobbleFollowsTheDistanceAndTheSpinFreezesAtTheFirstImpact ) {
	BuildSinCosTables();
	ProjectileDefinitionForm   f = SampleProjectileForm( 1 );
	ProjectileTransformKeyForm k;
	k.wobbleAmplitude = 1.0f;
	k.wobbleWavelength = 4.0f;
	k.speedA = 90.0f;
	f.transformKeys.push_back( k );
	f.motionKeys[0].speed = 10.0f;
	Q_ProjectileDefinition d;
	ASSERT_TRUE( LoadBytes( WriteProjectileDefinition( f ), d ) );
	ASSERT_EQ( d.transformKeys.size(), 1u );
	EXPECT_EQ( d.transformKeys[0].wobbleWavelength, 4.0f );
	Q_Random		   random;
	Q_ProjectileSystem system;
	system.Init( &random );
	system.SetDefinition( 0, &d );
	Q_Projectile *p = system.FindProjectile( system.CreateProjectile( Q_Vector( 0.0f, 0.0f, 5.0f ), 0, 0, Q_Vector( 40.0f, 0.0f, 5.0f ) ) );
	ASSERT_NE( p, nullptr );
	system.Update( 100 );
	EXPECT_NEAR( p->position.x, 1.0f, 1e-4f );
	// One unit is a quarter of the wavelength 4, so the height is 5 + 1 = 6. After three units,
	// three quarters of a wave, it is 5 - 1 = 4.
	EXPECT_NEAR( p->position.z, 6.0f, 2e-3f );
	system.Update( 300 ); // 3 units: the bottom of the wobble
	EXPECT_NEAR( p->position.z, 4.0f, 2e-3f );
	EXPECT_EQ( p->presentation->position.z, p->position.z );
	system.Update( 1000 );
	Q_Vector axis;
	float	 angle = 0.0f;
	p->spin.GetAxisAngle( axis, angle );
	// 90 degrees a second for one second is a quarter turn, 1.5707964 radians.
	EXPECT_NEAR( angle, 1.5707964f, 2e-3f );
	// an impact: the spin keeps its angle from then on
	class Hit : public Q_ProjectileCallback {
	public:
		// Copying simulating makes a hit of the simulated record and leaves the presentation
		// record without one.
		void Apply( Q_Projectile &q ) override { q.hit = q.simulating; }
	} hit;
	d.defaultImpact.SetResponse( Q_ProjectileImpact::SCATTER );
	// The system works from d itself, so a change made after SetDefinition counts from the next
	// step. With 100 impacts allowed, this one does not start the shot's death and the state stays
	// at 2.
	d.impactsBase = 100;
	system.SetCallback( &hit, Q_ProjectileSystem::TEST_OBJECT_HIT );
	system.Update( 1100 );
	// Taken out after one step, so the shot is hit once. If the spin went on, the 400 ms up to
	// 1500 would turn it by another 36 degrees.
	system.SetCallback( nullptr, Q_ProjectileSystem::TEST_OBJECT_HIT );
	const Q_Quaternion frozen = p->spin;
	system.Update( 1500 );
	EXPECT_EQ( p->state, 2 );
	EXPECT_EQ( p->spin, frozen );
}

} // namespace

namespace {

// The sample catapult shots fall from height 100 onto flat ground and run their blast command once there:
// 35 the main shot (the delayed large blast), 36 a heavy and 37 a light shot.
TEST( SampleCatapultShots, EachLandsAndRaisesItsBlastOnce ) {
	BuildSinCosTables();
	// Static because the command runner is a lambda without captures and cannot reach a local
	// variable. It outlives each round, so every round clears it first.
	static std::vector<uint32_t> ran;
	class GroundAtZero : public Q_ProjectileCallback {
	public:
		void Apply( Q_Projectile &p ) override {
			if ( p.position.z <= 0.0f ) {
				p.hit = 1;
			}
		}
	} ground;
	for ( int32_t index : { 4, 5, 6 } ) {
		SCOPED_TRACE( index );
		ran.clear();
		Q_ProjectileDefinition d;
		ASSERT_TRUE( LoadBytes( WriteProjectileDefinition( SampleProjectileForm( index ) ), d ) );
		Q_Random		   random;
		Q_ProjectileSystem system;
		system.Init( &random );
		system.SetDefinition( index, &d );
		system.SetCallback( &ground, Q_ProjectileSystem::TEST_GROUND_HIT );
		system.SetCommandRunner( []( uint32_t opcode, const uint8_t *, uint32_t count, Q_Projectile & ) {
			EXPECT_EQ( count, 0u );
			ran.push_back( opcode );
		} );
		ASSERT_NE( system.CreateProjectile( Q_Vector( 30.0f, 35.0f, 100.0f ), index, 0, Q_Vector( 30.0f, 40.0f, 0.0f ) ), -1 );
		// Goes on to 10 s so that a blast raised a second time after the landing would be seen as
		// well.
		for ( uint32_t t = 100; t <= 10000; t += 100 ) {
			system.Update( t );
		}
		// Samples 4, 5 and 6 raise the opcodes 35, 36 and 37. Comparing the whole list fails on a
		// missing, a repeated and a wrong command alike.
		EXPECT_EQ( ran, std::vector<uint32_t>( { static_cast<uint32_t>( 31 + index ) } ) );
		system.RemoveAll();
		system.ClearDefinitions();
	}
}

} // namespace
