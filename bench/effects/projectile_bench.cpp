// The effect projectile system with the default callbacks: 1000 projectiles of the five motion types, one
// simulation step (Update) or one presentation step (Advance) per iteration; 1000 boulders bouncing on flat
// ground; Save and Load of the 1000 projectiles; and acquiring a definition the table already holds.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "effects/Q_ProjectileSystem.h"
#include "tools/ArchiveWriter.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleProjectiles.h"

namespace {

constexpr uint32_t SHOTS = 1000;

// One definition per motion type, each with a transform key that spins and wobbles.
struct MixedShots {
	Q_Random			   random;
	Q_ProjectileSystem	   system;
	// The system is given pointers to these definitions and to random, so they have to stay in
	// place while it is in use.
	Q_ProjectileDefinition kinds[5];

	MixedShots() {
		BuildSinCosTables();
		system.Init( &random );
		for ( int32_t t = 0; t < 5; t++ ) {
			Q_ProjectileDefinition &d = kinds[t];
			// About 46 days in milliseconds, close to the 32-bit limit of 4294967295. At 100 ms a
			// step that is 40 million steps, so shots do not run out of lifetime while measured.
			d.lifetimeMs = 4000000000u;
			Q_ProjectileMotionKey k;
			k.type = t;
			k.speed = 6.0f;
			k.turnRate = 90;
			d.motionKeys.push_back( k );
			Q_ProjectileTransformKey spin;
			spin.axisA.Set( 1.0f, 0.0f, 0.0f );
			spin.speedA = 180.0f;
			spin.wobbleAmplitude = 0.2f;
			spin.wobbleWavelength = 3.0f;
			d.transformKeys.push_back( spin );
			// The index equals the motion type, and i % 5 below picks it, so each type gets 200
			// shots.
			system.SetDefinition( t, &d );
		}
		for ( uint32_t i = 0; i < SHOTS; i++ ) {
			// x and y are drawn in separate statements because C++ does not fix the order in which
			// arguments are evaluated. The values are also needed again for the target: a shot
			// from (20, 10) aims at (-20, 40).
			const float x = random.GetFloatInRange( -50.0f, 50.0f );
			const float y = random.GetFloatInRange( -50.0f, 50.0f );
			system.CreateProjectile( Q_Vector( x, y, 5.0f ), static_cast<int32_t>( i % 5 ), 0, Q_Vector( -x, y + 30.0f, 0.0f ) );
		}
	}
	~MixedShots() {
		// Members are destroyed in reverse order, so kinds goes before system. The projectiles and
		// then the definition pointers are dropped here, while the definitions still exist.
		system.RemoveAll();
		system.ClearDefinitions();
	}
};

void BM_ProjectileSystemUpdate( benchmark::State &state ) {
	MixedShots shots;
	uint32_t   now = 0;
	for ( auto _ : state ) {
		now += 100;
		shots.system.Update( now );
	}
	state.counters["projectiles"] = static_cast<double>( shots.system.GetLiveCount() );
}

void BM_ProjectileSystemAdvance( benchmark::State &state ) {
	MixedShots shots;
	// Takes one step first, so that Advance has a simulated state to start from.
	shots.system.Update( 100 );
	uint32_t now = 100;
	for ( auto _ : state ) {
		// a frame after the step; the next step's copy sets the records back
		now += 100;
		// In the first round the last step was at 100, Advance is asked for 250, and the untimed
		// Update then steps to 200.
		shots.system.Advance( now + 50 );
		state.PauseTiming();
		shots.system.Update( now );
		state.ResumeTiming();
	}
	state.counters["projectiles"] = static_cast<double>( shots.system.GetLiveCount() );
}

// The ground at height 0: every shot that reaches it hits it.
class FlatGround : public Q_ProjectileCallback {
public:
	void Apply( Q_Projectile &p ) override {
		// The test applies only to records marked as simulating, so a projectile handed in outside
		// the simulation is left as it is.
		if ( p.simulating && p.position.z <= 0.0f ) {
			p.hit = 1;
			p.impactMaterial = 0;
		}
	}
};

// Boulders bouncing on flat ground (100 impacts each, no bounce limit); the volley is topped up, untimed, as
// they end.
void BM_ProjectileSystemUpdateOnGround( benchmark::State &state ) {
	BuildSinCosTables();
	Q_Random			   random;
	Q_ProjectileSystem	   system;
	Q_ProjectileDefinition boulder;
	FlatGround			   ground;
	system.Init( &random );
	// Replaces just the ground test; no other callback is set here.
	system.SetCallback( &ground, Q_ProjectileSystem::TEST_GROUND_HIT );
	Q_ProjectileMotionKey lob;
	lob.type = 0;
	lob.speed = 8.0f;
	boulder.lifetimeMs = 4000000000u;
	boulder.motionKeys.push_back( lob );
	boulder.shape = 2;
	boulder.impactsBase = 100;
	boulder.defaultImpact.SetResponse( Q_ProjectileImpact::BOUNCE );
	boulder.defaultImpact.parameters[0] = 0.1f;
	boulder.defaultImpact.parameters[2] = 1000.0f;
	system.SetDefinition( 0, &boulder );
	uint32_t now = 0;
	// Captures now by reference, so shots added later start at the current time. It loops until
	// the live count reaches 1000 and so depends on each creation raising that count.
	auto	 fill = [&] {
		while ( system.GetLiveCount() < SHOTS ) {
			const float x = random.GetFloatInRange( -50.0f, 50.0f );
			const float y = random.GetFloatInRange( -50.0f, 50.0f );
			system.CreateProjectile( Q_Vector( x, y, 3.0f ), 0, now, Q_Vector( x + 10.0f, y, 0.0f ) );
		}
	};
	fill();
	uint64_t hits = 0;
	for ( auto _ : state ) {
		now += 100;
		system.Update( now );
		if ( system.GetLiveCount() < SHOTS ) {
			state.PauseTiming();
			// Counts projectiles that ended, not single bounces, and has to come before the
			// refill: with 990 alive it adds 10, while afterwards the difference would be 0.
			hits += SHOTS - system.GetLiveCount();
			fill();
			state.ResumeTiming();
		}
	}
	state.counters["ended"] = static_cast<double>( hits );
	system.RemoveAll();
	system.ClearDefinitions();
}

// Save and Load of the 1000 mixed shots: the block written to a file and read back from memory.
void BM_ProjectileSaveLoad( benchmark::State &state ) {
	namespace fs = std::filesystem;
	MixedShots shots;
	shots.system.Update( 100 );
	// On Linux /dev/shm is held in memory, which keeps disk speed out of the timed write.
	// Elsewhere the temporary folder is used.
	const fs::path		 base = fs::exists( "/dev/shm" ) ? fs::path( "/dev/shm" ) : fs::temp_directory_path();
	const fs::path		 path = base / "qz_projectile_block.bin";
	const Q_PathString	 engine = EnginePathOf( path );
	std::vector<uint8_t> bytes;
	bool				 ok = true;
	for ( auto _ : state ) {
		Q_File out;
		// Once ok is false, the && chain skips the remaining saves and loads, and the "ok" counter
		// reports 0; the times mean nothing then. Close belongs to the chain because the file is
		// read back right after it.
		ok = ok && out.OpenWrite( engine ) && shots.system.Save( out ) && out.Close();
		state.PauseTiming();
		{
			std::ifstream in( path, std::ios::binary );
			// Read back untimed, so the measured load works from memory and not from the file.
			bytes.assign( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
		}
		state.ResumeTiming();
		Q_File file;
		// Loads into the same system that was saved, so the next round saves what this load
		// produced.
		ok = ok && file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) && shots.system.Load( file );
	}
	state.counters["projectiles"] = static_cast<double>( shots.system.GetLiveCount() );
	state.counters["bytes"] = static_cast<double>( bytes.size() );
	state.counters["ok"] = ok ? 1.0 : 0.0;
	std::error_code ignored;
	fs::remove( path, ignored );
}

void BM_AcquireLoadedDefinition( benchmark::State &state ) {
	namespace fs = std::filesystem;
	const fs::path dir = fs::temp_directory_path() / "qz_projectile_bench";
	fs::create_directories( dir );
	ArchiveWriter writer;
	AddSampleProjectileEntries( "Projectiles", writer );
	writer.Write( ( dir / "Projectiles_Demo.ZAR" ).string() );
	Q_ArchiveHandle	   archive = OpenArchive( EnginePathOf( dir / "Projectiles_Demo.ZAR" ), false );
	Q_ProjectileSystem system;
	system.InitDefinitionTable( 35, archive );
	// This extra reference keeps the definition in the table. Without it, the release in the loop
	// would drop the last reference in each round.
	const Q_ProjectileDefinition *held = system.AcquireDefinition( 3 );
	for ( auto _ : state ) {
		const Q_ProjectileDefinition *d = system.AcquireDefinition( 3 );
		benchmark::DoNotOptimize( d );
		system.ReleaseDefinition( d );
	}
	// The loop runs even if the definition was not found, so a 0 here means that the time is that
	// of a failed acquire.
	state.counters["loaded"] = held != nullptr ? 1.0 : 0.0;
	// The reference goes back before the table is shut down, and the archive is closed after the
	// system that was given it and before its folder is removed.
	system.ReleaseDefinition( held );
	system.Shutdown();
	CloseArchive( archive );
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}

} // namespace

// Each benchmark runs five times and reports only the statistics over the runs, such as mean and
// median. The function starts from the top each time, so its scene is built anew per run.
BENCHMARK( BM_ProjectileSystemUpdate )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
BENCHMARK( BM_ProjectileSystemAdvance )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
BENCHMARK( BM_ProjectileSystemUpdateOnGround )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
BENCHMARK( BM_ProjectileSaveLoad )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
BENCHMARK( BM_AcquireLoadedDefinition )->Repetitions( 5 )->ReportAggregatesOnly( true );
