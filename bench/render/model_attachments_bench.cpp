/*
 * Times models that carry attachments: a frame of the whole crowd, and a round trip of their saved
 * records through a file. BenchEffects gives the model code numbered effect slots that only
 * remember a position and an orientation, so hardly any effect cost enters the figures.
 * ArmedSwordsmen installs the definition hooks, starts the recording device, opens the archives
 * and passes the effect system to the manager before it makes an instance. Both benchmarks build
 * their own ArmedSwordsmen and go on only if it is ready.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "qz/SourceDir.h"
#include "bench/BenchSampleData.h"
#include "render/device/Q_Rasterizer.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tools/SampleData.h"

// 1000 sample swordsmen, each with his sword (a child model on the hand) and the effect on his head (a fake
// effect system that only stores what it is told): the frame (SetTransform, Draw, Flush) on the recording
// device, and the saved records of all of them written and read back.

namespace {

const uint32_t ATTACHED_SWORDSMEN = 1000;


struct BenchEffect : Q_ModelEffect {
	Q_Vector	 position;
	Q_Quaternion orientation;
	// An effect never reports its end, so the attachments stay live for the whole run.
	bool		 IsFinished() const override { return false; }
	void		 SetPosition( const Q_Vector &p ) override { position = p; }
	void		 SetOrientation( const Q_Quaternion &q ) override { orientation = q; }
};

struct BenchEffects : Q_EffectSystem {
	// Room for 4000 effects, four for each swordsman.
	std::vector<BenchEffect> effects = std::vector<BenchEffect>( 4 * ATTACHED_SWORDSMEN );
	// Counts the effects handed out, and is also the highest valid handle.
	uintptr_t				 made = 0;
	Q_EffectHandle			*CreateEffect( Q_EffectDefinition		   *) override {
		 // A handle is a number from 1 up cast to a pointer, never an address to follow. Raising
		 // made first keeps null free to mean failure, which is the answer once the 4000 slots are
		 // used up.
		 return made < effects.size() ? reinterpret_cast<Q_EffectHandle *>( ++made ) : nullptr;
	}
	Q_ModelEffect *GetEffect( Q_EffectHandle *h ) override {
		const uintptr_t i = reinterpret_cast<uintptr_t>( h );
		// Handle 1 is effects[0]; null and numbers not handed out yet give null.
		return i >= 1 && i <= made ? &effects[i - 1] : nullptr;
	}
	// Slots are not reused: made never goes down, and a released handle still finds its effect.
	void ReleaseEffect( Q_EffectHandle * ) override {}
	void ReleaseAllEffects() override {}
};

// Every attachment gets the same non-null token, the address of a static int. CreateEffect ignores
// its argument, so nothing here reads through it.
Q_EffectDefinition *AnyDefinition( const Q_EffectAttachment & ) {
	static int definition;
	return reinterpret_cast<Q_EffectDefinition *>( &definition );
}
void KeepDefinition( Q_EffectDefinition * ) {
}
// Handed over by address, so it has to exist as long as the hooks are installed; the destructor of
// ArmedSwordsmen removes them.
const Q_EffectDefinitionHooks kHooks = { AnyDefinition, KeepDefinition };

class ArmedSwordsmen {
public:
	ArmedSwordsmen() {
		SetFloatingPointMode();
		BuildSinCosTables();
		Q_Model::SetEffectDefinitionHooks( &kHooks );
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "AttachmentBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "AttachmentBench", "AttachmentBench", win::WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr,
									  nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
			return;
		}
		const std::filesystem::path &data = BenchSampleFolder();
		const char					*kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle				 archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			std::string path = ( data / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ).string();
			std::replace( path.begin(), path.end(), '/', '\\' );
			Q_PathString name;
			name.AssignNarrow( path.c_str() );
			archives[i] = OpenArchive( name, false );
		}
		if ( data.empty() || !manager.Init( archives, { 530, 6100, 1 }, &random, &second, &visual, false ) ) {
			return;
		}
		// Done before the instances are initialised, so the effect system is there when they start
		// to use the manager.
		manager.SetEffectSystem( &effects );
		instances = std::vector<Q_ModelInstance>( ATTACHED_SWORDSMEN );
		for ( uint32_t i = 0; i < ATTACHED_SWORDSMEN; i++ ) {
			// Exactly one child, the sword, is required; with other sample data the run is skipped
			// and not timed on bare models.
			if ( !instances[i].Init( 1, &manager, 0, nullptr, nullptr ) || instances[i].GetChildCount() != 1 ) {
				return;
			}
			instances[i].PlayAnimation( 0, ( i % 10 ) * 10, true, false, false );
			Q_Matrix &w = worlds.emplace_back();
			w.m[12] = ( static_cast<float>( i % 40 ) - 19.5f ) * 1.0f;
			w.m[13] = 45.0f;
			w.m[14] = ( static_cast<float>( i / 40 ) - 12.5f ) * 1.4f;
		}
		ready = true;
	}
	~ArmedSwordsmen() {
		instances.clear();
		// Needed here and not left to the member destructors: effects is declared after manager,
		// so it is destroyed first, and the manager was given its address.
		manager.Kill();
		CloseAllArchives();
		// Removed only after the manager and the archives are closed.
		Q_Model::SetEffectDefinitionHooks( nullptr );
		if ( window != nullptr ) {
			Q_Rasterizer::Kill();
			win::DestroyWindow( window );
			win::UnregisterClass( "AttachmentBench", nullptr );
			gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
		}
	}

	void Frame() {
		frameTime += 16;
		// With steps of 16 against 100, the animation runs on frames 7, 13, 19 and 25, so frames
		// differ in cost. On frame 25 both clocks stand at 500.
		if ( frameTime >= time + 100 ) {
			time += 100;
			for ( Q_ModelInstance &m : instances ) {
				m.Animate( time, true, false, -1 );
			}
		}
		for ( uint32_t i = 0; i < ATTACHED_SWORDSMEN; i++ ) {
			instances[i].SetTransform( frameTime, worlds[i] );
			instances[i].Draw( nullptr );
		}
		manager.Flush();
	}

	win::HWND					 window = nullptr;
	bool						 ready = false;
	Q_Random					 random, second, visual;
	Q_ModelManager				 manager;
	BenchEffects				 effects;
	std::vector<Q_ModelInstance> instances;
	std::vector<Q_Matrix>		 worlds;
	uint32_t					 time = 100;
	uint32_t					 frameTime = 100;
};

// One frame of every armed swordsman on the recording device (the record cleared outside the timing).
void BM_AttachmentFrame( benchmark::State &state ) {
	ArmedSwordsmen swordsmen;
	if ( !swordsmen.ready ) {
		state.SkipWithError( "no device or no sample data" );
		return;
	}
	for ( auto _ : state ) {
		swordsmen.Frame();
		state.PauseTiming();
		Q_Rasterizer::GetDevice()->GetRecorder()->Clear();
		state.ResumeTiming();
	}
	state.counters["fps"] = benchmark::Counter( static_cast<double>( state.iterations() ), benchmark::Counter::kIsRate );
}
BENCHMARK( BM_AttachmentFrame )->Unit( benchmark::kMillisecond )->UseRealTime()->Repetitions( 5 )->ReportAggregatesOnly( true );

// The saved records of every swordsman into one file, then read from memory into the same instances.
void BM_RecordSaveLoad( benchmark::State &state ) {
	ArmedSwordsmen swordsmen;
	if ( !swordsmen.ready ) {
		state.SkipWithError( "no device or no sample data" );
		return;
	}
	// Ten frames take frameTime to 260 with one animation step on the way, so the records hold
	// models in motion and not fresh ones.
	for ( int f = 0; f < 10; f++ ) {
		swordsmen.Frame();
	}
	// in memory where there is a memory file system
	const std::filesystem::path shm( "/dev/shm" );
	std::error_code				failure;
	// The error code overload returns false where the folder does not exist, and the sample folder
	// is used. The random number keeps runs at the same time out of each other's file.
	const std::filesystem::path host = ( std::filesystem::is_directory( shm, failure ) ? shm : BenchSampleFolder() ) /
									   ( "qz_attachment_records_" + std::to_string( std::random_device{}() ) + ".bin" );
	// One file under two spellings: host for the standard library, path with backslashes for
	// Q_File.
	std::string text = host.string();
	std::replace( text.begin(), text.end(), '/', '\\' );
	Q_PathString path;
	path.AssignNarrow( text.c_str() );
	std::vector<uint8_t> bytes;
	for ( auto _ : state ) {
		Q_File out;
		bool   ok = out.OpenWrite( path );
		for ( const Q_ModelInstance &m : swordsmen.instances ) {
			// Once ok is false the remaining saves are skipped.
			ok = ok && m.Save( out );
		}
		// Close stands on the left so that it runs even after a failed save; its own result counts
		// as well. The file has to be closed before it is read below.
		ok = out.Close() && ok;
		std::ifstream in( host, std::ios::binary );
		bytes.assign( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
		Q_File memory;
		// The reader works on bytes, which must not change until memory is closed.
		ok = ok && memory.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		for ( Q_ModelInstance &m : swordsmen.instances ) {
			// Records follow one another with no index, so they are loaded in the order they were
			// saved; a record that read too much or too little would shift all those after it.
			ok = ok && m.Load( memory );
		}
		memory.Close();
		if ( !ok ) {
			state.SkipWithError( "a record failed" );
			break;
		}
	}
	// One record is a save and a load together: 3 iterations count as 3000.
	state.counters["records/s"] = benchmark::Counter( static_cast<double>( state.iterations() ) * ATTACHED_SWORDSMEN, benchmark::Counter::kIsRate );
	// Also reached after a failed iteration; with the error code a missing file does not throw.
	std::filesystem::remove( host, failure );
}
BENCHMARK( BM_RecordSaveLoad )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
