#include <gtest/gtest.h>

#include <functional>

#include "base/Q_Random.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectModelPool.h"
#include "tests/effects/engine/AnimationFixture.h"
#include "tests/effects/engine/EffectForms.h"
#include "tools/EffectWriter.h"
#include "tools/SampleEffects.h"

namespace {

// Reads the bytes; on success also checks that the reader stopped exactly at their end.
bool ReadBytes( const std::vector<uint8_t> &bytes, Q_EffectDefinition &d ) {
	MemoryFile in( bytes );
	const bool ok = Q_EffectDefinition::Read( d, in.file );
	if ( ok ) {
		EXPECT_EQ( in.Position(), bytes.size() );
	}
	return ok;
}

void ExpectCleared( const Q_EffectDefinition &d ) {
	EXPECT_EQ( d.index, -1 );
	EXPECT_EQ( d.duration, 1000u );
	EXPECT_FALSE( d.looping );
	EXPECT_EQ( d.GetParticleCount() + d.GetTrailSegmentCount() + d.GetTrailCount() + d.GetLightCount() +
				   d.GetPathEmitterCount() + d.GetMovingEmitterCount(),
			   0u );
}

// A definition of one particle definition with one motion key of a version, for the length checks.
EffectForm OneMotionKey( float version ) {
	EffectForm	 e;
	ParticleForm p;
	p.element.motion.keys.resize( 1 );
	p.element.motion.keys[0].version = version;
	e.particles.push_back( p );
	return e;
}

} // namespace

// Every record and key of the newest versions reads back as written, names cut at 31 units.
TEST( EffectDefinitionFile, EveryRecordRoundTrips ) {
	const EffectForm   form = RichEffectForm( 1.0f );
	Q_EffectDefinition d;
	ASSERT_TRUE( ReadBytes( EffectDefinitionBytes( form ), d ) );
	ExpectEffectMatches( form, d );
	EXPECT_EQ( d.GetParticle( 0 )->name.GetLength(), 31u );
	EXPECT_EQ( d.GetParticle( 1 ), nullptr );
}

// The version forms: each reads back what its version stores and leaves the rest at the start values, and
// the reader ends where the writer did.
TEST( EffectDefinitionFile, VersionForms ) {
	struct Case {
		const char						   *what;
		std::function<void( EffectForm & )> edit;
	};
	const Case cases[] = {
		{ "particle 1.0: no loop, no size flags", []( EffectForm &e ) { e.particles[0].version = 1.0f; } },
		{ "particle 1.01: the loop only", []( EffectForm &e ) { e.particles[0].version = 1.01f; } },
		{ "particle 2.5: all three", []( EffectForm &e ) { e.particles[0].version = 2.5f; } },
		{ "trail 0.01: no extra bytes", []( EffectForm &e ) { e.trails[0].version = 0.01f; } },
		{ "trail 0.02: own orientation", []( EffectForm &e ) { e.trails[0].version = 0.02f; } },
		{ "trail 1.0: no extra bytes", []( EffectForm &e ) { e.trails[0].version = 1.0f; } },
		{ "motion keys 1.0: no wander",
		  []( EffectForm &e ) {
			  for ( MotionKeyForm &k : e.particles[0].element.motion.keys ) {
				  k.version = 1.0f;
			  }
		  } },
		{ "motion keys 2.0: nothing stored",
		  []( EffectForm &e ) {
			  e.movingEmitters[0].motion.keys[0].version = 2.0f;
			  e.lights[0].element.motion.keys[1].version = 1.5f;
		  } },
		{ "embedded UV animations 1.5 and 1.0",
		  []( EffectForm &e ) {
			  e.particles[0].keys[0].uvVersion = 1.5f;
			  e.trails[0].keys[1].uvVersion = 1.0f;
		  } },
		{ "enumerations past their range read as 0",
		  []( EffectForm &e ) {
			  e.pathEmitters[0].emitter.keys[0].spawnShape = 7;
			  e.pathEmitters[0].emitter.keys[1].directionMode = 0xFFFFFFFFu;
		  } },
		{ "definition counts past the eight slots read as 8",
		  []( EffectForm &e ) {
			  e.pathEmitters[0].emitter.keys[0].definitionCount = 12;
			  e.movingEmitters[0].emitter.keys[1].definitionCount = 0xFFFFFFFFu;
			  e.trails[0].keys[0].definitionCount = 9;
		  } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		EffectForm form = RichEffectForm( 3.0f );
		c.edit( form );
		Q_EffectDefinition d;
		ASSERT_TRUE( ReadBytes( EffectDefinitionBytes( form ), d ) );
		ExpectEffectMatches( form, d );
	}
	// the stored lengths: a motion key of 1.0 takes 144 bytes, of 1.01 152, of another version 4
	const size_t none = EffectDefinitionBytes( OneMotionKey( 1.0f ) ).size() - 144;
	EXPECT_EQ( EffectDefinitionBytes( OneMotionKey( 1.01f ) ).size(), none + 152 );
	EXPECT_EQ( EffectDefinitionBytes( OneMotionKey( 3.0f ) ).size(), none + 4 );
}

// A header with every count 0 is an effect that plays nothing for its duration.
TEST( EffectDefinitionFile, AllCountsZero ) {
	EffectForm form;
	form.duration = 2500;
	form.looping = 1;
	Q_EffectDefinition d;
	ASSERT_TRUE( ReadBytes( EffectDefinitionBytes( form ), d ) );
	ExpectEffectMatches( form, d );
	EXPECT_EQ( d.GetPathEmitter( 0 ), nullptr );
}

// Every track is built of the file's keys: a time equal to an earlier one stays in the array but out of the
// track, a time past 1.0 is filed at 1.0, and the keys are found in time order whatever the file order.
TEST( EffectDefinitionFile, KeyTracks ) {
	EffectForm	 form;
	ParticleForm p;
	for ( float time : { 0.5f, 0.0f, 0.5f, 1.5f } ) {
		ParticleKeyForm k;
		k.time = time;
		k.size[0] = time + 1.0f;
		p.keys.push_back( k );
	}
	form.particles.push_back( p );
	Q_EffectDefinition d;
	ASSERT_TRUE( ReadBytes( EffectDefinitionBytes( form ), d ) );
	Q_KeyArray<Q_ParticleKey> &keys = d.GetParticle( 0 )->keys;
	EXPECT_EQ( keys.count, 4u );
	EXPECT_EQ( keys.track.GetKeyCount(), 3u );
	void	   *current = nullptr, *next = nullptr;
	const float fraction = keys.track.Evaluate( 0.75f, &current, &next );
	EXPECT_EQ( current, &keys.keys[0] );
	EXPECT_EQ( next, &keys.keys[3] );
	EXPECT_FLOAT_EQ( fraction, 0.5f );
	EXPECT_FLOAT_EQ( keys.track.GetLastKey()->time, 1.0f );
	EXPECT_EQ( keys.track.Find( 0.1f ), &keys.keys[1] );
}

// Bad input fails the whole definition and leaves it cleared: another tag, low versions anywhere, counts
// the bytes cannot hold (before any allocation), a failing embedded chunk.
TEST( EffectDefinitionFile, BadInputFailsCleanly ) {
	struct Case {
		const char									 *what;
		std::function<void( EffectForm & )>			  edit;
		std::function<void( std::vector<uint8_t> & )> patch;
	};
	auto put = []( std::vector<uint8_t> &b, size_t at, uint32_t v ) {
		for ( int i = 0; i < 4; i++ ) {
			b[at + i] = static_cast<uint8_t>( v >> ( 8 * i ) );
		}
	};
	const size_t header = 12;
	const Case	 cases[] = {
		  { "another tag", nullptr, []( std::vector<uint8_t> &b ) { b[4] = 'X'; } },
		{ "file version below 1.0", []( EffectForm &e ) { e.version = 0.99f; }, nullptr },
		{ "particle version below 1.0", []( EffectForm &e ) { e.particles[0].version = 0.5f; }, nullptr },
		{ "element version below 1.0", []( EffectForm &e ) { e.lights[0].element.version = 0.0f; }, nullptr },
		{ "motion version below 1.0", []( EffectForm &e ) { e.trails[0].element.motion.version = -1.0f; }, nullptr },
		{ "motion key version below 1.0",
		  []( EffectForm &e ) { e.movingEmitters[0].motion.keys[1].version = 0.5f; }, nullptr },
		{ "particle key version below 1.0", []( EffectForm &e ) { e.particles[0].keys[1].version = 0.9f; }, nullptr },
		{ "light key version below 1.0", []( EffectForm &e ) { e.lights[0].keys[0].version = 0.9f; }, nullptr },
		{ "emitter key version below 1.0",
		  []( EffectForm &e ) { e.pathEmitters[0].emitter.keys[0].version = 0.9f; }, nullptr },
		{ "path version below 1.0", []( EffectForm &e ) { e.pathEmitters[0].pathVersion = 0.9f; }, nullptr },
		{ "path key version below 1.0", []( EffectForm &e ) { e.pathEmitters[0].path[1].version = 0.9f; }, nullptr },
		{ "moving emitter version below 1.0", []( EffectForm &e ) { e.movingEmitters[0].version = 0.9f; }, nullptr },
		{ "embedded UV animation below 1.0", []( EffectForm &e ) { e.trails[0].keys[1].uvVersion = 0.5f; }, nullptr },
		{ "particle count past the bytes", nullptr,
		  [&]( std::vector<uint8_t> &b ) { put( b, header + 0x14, 0xFFFFFFFFu ); } },
		{ "moving emitter count past the bytes", nullptr,
		  [&]( std::vector<uint8_t> &b ) { put( b, header + 0x10, 2 ); } },
		{ "particle key count past the bytes", nullptr,
		  [&]( std::vector<uint8_t> &b ) { put( b, header + 40 + 4, 0x40000000u ); } },
		{ "a trailing record missing", nullptr, []( std::vector<uint8_t> &b ) { b.resize( b.size() - 1 ); } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		EffectForm form = RichEffectForm( 5.0f );
		if ( c.edit ) {
			c.edit( form );
		}
		std::vector<uint8_t> bytes = EffectDefinitionBytes( form );
		if ( c.patch ) {
			c.patch( bytes );
		}
		Q_EffectDefinition d;
		d.duration = 7;
		EXPECT_FALSE( ReadBytes( bytes, d ) );
		ExpectCleared( d );
	}
}

// Every sample definition, and the rich form, cut at any byte fails and leaves the definition cleared.
TEST( EffectDefinitionFile, CutAtEveryByte ) {
	std::vector<std::vector<uint8_t>> files;
	for ( int i = 0; i < SAMPLE_NUM_EFFECTS; i++ ) {
		files.push_back( EffectDefinitionBytes( SampleEffectForm( i ) ) );
	}
	files.push_back( EffectDefinitionBytes( RichEffectForm( 2.0f ) ) );
	for ( size_t f = 0; f < files.size(); f++ ) {
		Q_EffectDefinition whole;
		ASSERT_TRUE( ReadBytes( files[f], whole ) ) << "file " << f;
		for ( size_t n = 0; n < files[f].size(); n++ ) {
			const std::vector<uint8_t> cut( files[f].begin(), files[f].begin() + static_cast<std::ptrdiff_t>( n ) );
			Q_EffectDefinition		   d;
			ASSERT_FALSE( ReadBytes( cut, d ) ) << "file " << f << " cut at " << n;
			ExpectCleared( d );
		}
	}
}

// A source-1 key naming a model whose load fails keeps no model, and the instance goes back to the pool.
TEST( EffectDefinitionFile, ModelKeyWithoutModel ) {
	Q_EffectModelPool::Init();
	EffectForm	 form;
	ParticleForm p;
	p.keys.resize( 2 );
	p.keys[0].source = 1;
	p.keys[0].model = 7;
	p.keys[1].source = 1;
	p.keys[1].model = 0;
	p.keys[1].time = 0.5f;
	form.particles.push_back( p );
	Q_EffectDefinition d;
	ASSERT_TRUE( ReadBytes( EffectDefinitionBytes( form ), d ) );
	EXPECT_EQ( d.GetParticle( 0 )->keys.keys[0].model, nullptr );
	EXPECT_EQ( d.GetParticle( 0 )->keys.keys[1].model, nullptr );
	EXPECT_EQ( Q_EffectModelPool::GetFreeCount(), Q_EffectModelPool::INSTANCES );
	EXPECT_EQ( Q_EffectModelPool::GetUsedCount(), 0u );
	Q_EffectModelPool::Kill();
}

// With the switch on the helpers stay in their ranges and reach both ends of the integers; off, they yield 0
// and leave the generator where it was.
TEST( EffectSystemGlobals, RandomHelpers ) {
	EffectSystem::Init( 0, 0 );
	bool seen[4] = {};
	for ( int i = 0; i < 400; i++ ) {
		const float r = EffectSystem::Random( 2.0f );
		const float s = EffectSystem::Spread( 2.0f );
		EXPECT_GE( r, 0.0f );
		EXPECT_LE( r, 2.0f );
		EXPECT_GE( s, -1.0f );
		EXPECT_LE( s, 1.0f );
		const uint32_t n = EffectSystem::RandomInt( 3 );
		ASSERT_LE( n, 3u );
		seen[n] = true;
	}
	EXPECT_TRUE( seen[0] && seen[1] && seen[2] && seen[3] );
	EXPECT_EQ( EffectSystem::Spread( 0.0f ), 0.0f );

	Q_Random copy = EffectSystem::GetRandom();
	EffectSystem::SetRandomised( false );
	EXPECT_EQ( EffectSystem::Random( 5.0f ), 0.0f );
	EXPECT_EQ( EffectSystem::Spread( 5.0f ), 0.0f );
	EXPECT_EQ( EffectSystem::RandomInt( 9 ), 0u );
	EffectSystem::SetRandomised( true );
	EXPECT_EQ( EffectSystem::GetRandom().Next(), copy.Next() );

	EXPECT_EQ( EffectSystem::GetGravity().z, -9.8f );
	const Q_Vector wind( 1.0f, 2.0f, 0.0f );
	EffectSystem::SetWindSource( &wind );
	EXPECT_EQ( EffectSystem::GetWind().y, 2.0f );
	EffectSystem::SetWindSource( nullptr );
	EXPECT_EQ( EffectSystem::GetWind().y, 0.0f );
	EffectSystem::Kill();
}

// The definition cache over an effects archive, with textures that count their references.
class EffectCache : public AnimationArchives {
protected:
	void SetUp() override {
		AnimationArchives::SetUp();
		EffectSystem::Kill();
		EffectPoolSizes sizes;
		sizes.definitions = 3;
		sizes.uvAnimations = 4;
		sizes.textureAnimations = 2;
		EffectSystem::Init( sizes );
	}
	void TearDown() override {
		EffectSystem::Kill();
		Q_EffectDefinition::FreeTable();
		AnimationArchives::TearDown();
	}

	// A definition of one particle definition whose two keys show the small texture.
	static std::vector<uint8_t> Textured( uint32_t duration ) {
		EffectForm	 form;
		ParticleForm p;
		p.keys.resize( 2 );
		p.keys[0].uv.texture = TEXTURE_SMALL;
		p.keys[1].uv.texture = TEXTURE_SMALL;
		p.keys[1].time = 1.0f;
		form.particles.push_back( p );
		form.duration = duration;
		return EffectDefinitionBytes( form );
	}

	void SetEffects( const std::vector<std::vector<uint8_t>> &entries, const std::string &name = "Effects.ZAR" ) {
		ArchiveWriter writer;
		for ( size_t i = 0; i < entries.size(); i++ ) {
			writer.SetEntry( static_cast<int>( i ), "e" + std::to_string( i ) + ".eft", entries[i].data(), entries[i].size() );
		}
		Q_ArchiveHandle archive = Write( writer, name );
		ASSERT_NE( archive, nullptr );
		Q_EffectDefinition::SetSource( 329, archive );
	}
};

// Twice acquired is one record with two references; the last release clears it and gives its textures back.
// Past the table there is nothing; a failed read leaves the entry empty and the record free, and a later
// acquisition tries again.
TEST_F( EffectCache, ReferenceCounting ) {
	std::vector<uint8_t> broken = Textured( 10 );
	broken.resize( broken.size() - 3 );
	SetEffects( { Textured( 1500 ), broken } );

	HQEFFECTDEFINITION a = Q_EffectDefinition::Acquire( 0 );
	HQEFFECTDEFINITION b = Q_EffectDefinition::Acquire( 0 );
	ASSERT_NE( a, nullptr );
	EXPECT_EQ( a, b );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 0 ), 2u );
	EXPECT_EQ( Q_EffectDefinition::Get( a )->duration, 1500u );
	EXPECT_EQ( Q_EffectDefinition::Get( a )->index, 0 );
	EXPECT_EQ( Q_EffectDefinition::Get( a )->GetHandle(), a );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 2u );
	Q_EffectDefinition::Release( a );
	EXPECT_EQ( Q_EffectDefinition::GetUsedCount(), 1u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 2u );
	Q_EffectDefinition::Release( b );
	EXPECT_EQ( Q_EffectDefinition::GetUsedCount(), 0u );
	EXPECT_EQ( Q_EffectDefinition::GetFreeCount(), 3u );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 0 ), 0u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 0u );

	EXPECT_EQ( Q_EffectDefinition::Acquire( 329 ), nullptr );
	EXPECT_EQ( Q_EffectDefinition::Acquire( 1 ), nullptr );
	EXPECT_EQ( Q_EffectDefinition::GetFreeCount(), 3u );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 1 ), 0u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 0u ); // the key read before the cut

	SetEffects( { Textured( 1500 ), Textured( 20 ) }, "Effects2.ZAR" );
	HQEFFECTDEFINITION again = Q_EffectDefinition::Acquire( 1 );
	ASSERT_NE( again, nullptr );
	EXPECT_EQ( Q_EffectDefinition::Get( again )->duration, 20u );
	Q_EffectDefinition::Release( again );
}

// A blank definition is filled by its taker and goes back without touching the table; the pool runs dry at
// its size; killing the pool gives back what the definitions still in use hold.
TEST_F( EffectCache, BlanksAndKill ) {
	SetEffects( { Textured( 100 ) } );
	HQEFFECTDEFINITION tabled = Q_EffectDefinition::Acquire( 0 );
	HQEFFECTDEFINITION blank = Q_EffectDefinition::AcquireBlank();
	ASSERT_NE( blank, nullptr );
	EXPECT_EQ( Q_EffectDefinition::Get( blank )->index, -1 );
	MemoryFile in( Textured( 300 ) );
	ASSERT_TRUE( Q_EffectDefinition::Read( *Q_EffectDefinition::Get( blank ), in.file ) );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 4u );
	EXPECT_NE( Q_EffectDefinition::AcquireBlank(), nullptr );
	EXPECT_EQ( Q_EffectDefinition::AcquireBlank(), nullptr ); // three records

	Q_EffectDefinition::Release( blank );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 0 ), 1u );
	EXPECT_EQ( Q_EffectDefinition::GetFreeCount(), 1u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 2u );
	EXPECT_EQ( Q_EffectDefinition::Acquire( 0 ), tabled );

	EffectSystem::Kill();
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( TEXTURE_SMALL ), 0u );
	EXPECT_EQ( Q_EffectDefinition::GetReferenceCount( 0 ), 0u );
	EXPECT_EQ( Q_EffectDefinition::GetUsedCount(), 0u );
}
