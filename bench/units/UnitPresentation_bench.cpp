/*
 * Times three parts of unit presentation over a full unit manager: the frame's update and sorting,
 * decoding a selection from a snapshot, and the mouse's box and hover work. The frame and mouse
 * benchmarks need RecordingWorld, which builds the sample data, a window, a recording device and
 * the world model manager. Each benchmark saves the globals it replaces, fills the manager through
 * InstallTypes and CreateThousand, and restores them after killing the units.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_BitArray.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_List.h"
#include "base/Q_Random.h"
#include "base/Q_Ray.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "net/GameCommandQueue.h"
#include "pathing/data/PathingTerrain.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "qz/SourceDir.h"
#include "render/device/Q_Rasterizer.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "world/PlayerManager.h"
#include "world/WorldModelInstance.h"

namespace {

namespace fs = std::filesystem;

UnitTypeRecord g_Types[80] = {};

// Only type 1 is marked present, and the model argument goes into its field76: 1 for the
// benchmarks that draw, 0 for the decode. Database table 24 is overwritten without being saved, so
// a caller must save its pointer and length first.
void InstallTypes( int32_t model ) {
	for ( int32_t t = 0; t < 80; t++ ) {
		UnitTypeRecord &r = g_Types[t];
		r.present = t == 1 ? 1 : 0;
		r.field40 = 100;
		r.field13 = 10.0f;
		r.field6 = r.field7 = r.field17 = r.field50 = r.field51 = r.field71 = r.field80 = -1;
		r.field27 = r.field28 = r.field29 = r.field30 = -1;
		r.field76 = model;
	}
	g_DatabaseTables[24] = g_Types;
	g_DatabaseTableLengths[24] = 80;
}

// Deals the units out by index modulo players, which must not be 0. The callers here pass 1, so
// every unit belongs to player 0.
void CreateThousand( int32_t players ) {
	for ( uint32_t i = 0; i < UnitManagerClass::NUM_UNITS; i++ ) {
		Q_Matrix m;
		m.SetTranslationXYZ( static_cast<float>( i % 40 ), static_cast<float>( i / 40 ), 0.0f );
		g_UnitManager.CreateUnit( 1, static_cast<int32_t>( i % static_cast<uint32_t>( players ) ), m, 1.0f, -1, false );
	}
}

// The sample swordsman for every unit, drawn into the world manager's batch on the recording device.
class RecordingWorld {
public:
	// Returns false at the first step that fails and leaves the earlier steps in place, so the
	// callers run Stop after a failure too.
	bool Start( uint32_t batchCapacity ) {
		// The random number in the name keeps runs from sharing a directory, which Stop deletes
		// whole.
		dir = fs::temp_directory_path() / ( "qz_unit_bench_" + std::to_string( std::random_device{}() ) );
		std::string error;
		if ( !BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) ) {
			return false;
		}
		// The backend is chosen before Q_Rasterizer::Init so that the device made there records
		// its calls, which the draw count relies on.
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "UnitBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "UnitBench", "UnitBench", win::WS_CAPTION, 0, 0, 320, 240, nullptr, nullptr, nullptr,
									  nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
			return false;
		}
		SetFloatingPointMode();
		BuildSinCosTables();
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		// The position in kinds is also the archive's index for the model manager: Models is 0 and
		// Weights is 3.
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			if ( archives[i] == nullptr ) {
				return false;
			}
		}
		if ( !g_ModelManagerWorld.Init( archives, { 530, 6100, batchCapacity }, &random, &random, &random, false ) ) {
			return false;
		}
		BindWorldModels( &g_ModelManagerWorld, 0 );
		return true;
	}
	// Takes things down in dependency order: the models are unbound before their manager is
	// killed, the archives close after the manager that was given them, and the window goes after
	// the rasterizer that was set up on it.
	void Stop() {
		UnbindWorldModels();
		g_ModelManagerWorld.Kill();
		CloseAllArchives();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "UnitBench", nullptr );
		win::ResetMessageQueue();
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
		// With an error code, remove_all reports a file it can't delete instead of throwing, and
		// the result is ignored.
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}

private:
	fs::path  dir;
	win::HWND window = nullptr;
	Q_Random  random;
};

} // namespace

// 1000 visible units with models on a 64 x 64 map; what runs each frame (0 both, 1 RenderUpdate only, 2 the
// sorting only, whose opaque units queue their draws and fill their meshes) and the world batch's capacity.
// With the game's capacity of 1 queueing an item draws the one before it on the recording device inside the
// timing (device_draws counts them per frame); with a frame's capacity the units only queue, and the batch's
// drawing is the flush outside the timing. The recording's clearing is outside in both.
static void BM_UnitFrameThousand( benchmark::State &state ) {
	RecordingWorld world;
	if ( !world.Start( static_cast<uint32_t>( state.range( 1 ) ) ) ) {
		state.SkipWithError( "no recording device or sample data" );
		world.Stop();
		return;
	}
	const int64_t		  mode = state.range( 0 );
	DatabaseRecord		 *saved = g_DatabaseTables[24];
	const uint32_t		  savedLength = g_DatabaseTableLengths[24];
	const PathingTerrain *savedTerrain = g_PathingTerrain;
	static PathingTerrain terrain = PathingTerrain::Make( 64, 64, 1.0f );
	g_PathingTerrain = &terrain;
	InstallTypes( 1 );
	g_UnitPresentation = {};
	ReseedGameRandom( 1 );
	g_GameClock.Clear();
	g_GameClock.Start( 0, 100, false );
	g_UnitManager.Init();
	CreateThousand( 1 );
	uint32_t t = 5000;
	// Game time is brought to at least 5000 before the first RenderUpdate. The loop ends only if
	// Step moves game time on although its argument stays 0.
	while ( g_GameClock.GetGameTime() < t ) {
		g_GameClock.Step( 0 );
	}
	g_UnitManager.RenderUpdate( t );
	// One whole frame is drawn and flushed before the timing, and the recorder is then cleared so
	// that these draws stay out of the count.
	for ( int32_t pass = 1; pass <= 7; pass++ ) {
		g_UnitManager.DrawPass( pass );
	}
	g_ModelManagerWorld.Flush();
	gfx::Recorder *recorder = Q_Rasterizer::GetDevice()->GetRecorder();
	recorder->Clear();
	size_t draws = 0;
	for ( auto _ : state ) {
		// Render time moves 16 per iteration while the game clock stands still, so no unit step
		// mixes into the measurement.
		t += 16;
		if ( mode != 2 ) {
			g_UnitManager.RenderUpdate( t );
		}
		if ( mode != 1 ) {
			g_UnitManager.SortUnitsForDrawing();
		}
		state.PauseTiming();
		// The count is taken before the flush, so it holds only the draws issued inside the timed
		// part. Counting after it would add the whole batch.
		draws += recorder->Count( gfx::OP_DRAWINDEXEDPRIMITIVE );
		g_ModelManagerWorld.Flush();
		recorder->Clear(); // a recording that grows all run is not the frame's work
		state.ResumeTiming();
	}
	// The draws add up over all iterations, so the division gives the average for one frame.
	state.counters["device_draws"] = static_cast<double>( draws ) / static_cast<double>( state.iterations() );
	state.counters["batch_capacity"] = static_cast<double>( g_ModelManagerWorld.GetRenderBatch().GetCapacity() );
	// The units go first, while the type table, the terrain and the model manager they were
	// created with are still in place.
	g_UnitManager.Kill();
	g_PathingTerrain = savedTerrain;
	g_DatabaseTables[24] = saved;
	g_DatabaseTableLengths[24] = savedLength;
	g_GameClock.Clear();
	world.Stop();
}
BENCHMARK( BM_UnitFrameThousand )
	->ArgNames( { "mode", "batch" } )
	->Args( { 0, 4096 } )
	->Args( { 1, 4096 } )
	->Args( { 2, 4096 } )
	->Args( { 0, 1 } )
	->Unit( benchmark::kMicrosecond );

// DecodeSelection of 100 units out of a player's 1000 from the newest snapshot.
static void BM_DecodeHundredOfThousand( benchmark::State &state ) {
	DatabaseRecord *saved = g_DatabaseTables[24];
	const uint32_t	savedLength = g_DatabaseTableLengths[24];
	InstallTypes( 0 );
	ReseedGameRandom( 1 );
	g_UnitManager.Init();
	CreateThousand( 1 );
	// The 9 names the snapshot, and DecodeSelection below must ask for the same number.
	g_UnitManager.TakeSelectionSnapshots( 9 );
	Q_BitArray bits;
	bits.Create( UnitManagerClass::NUM_UNITS );
	bits.ClearAll();
	// Bits 0, 10, 20 up to 990 are set, which is 100 of 1000 units and the count checked at the
	// end.
	for ( uint32_t i = 0; i < UnitManagerClass::NUM_UNITS; i += 10 ) {
		bits.SetBit( i, true );
	}
	Q_List<Unit> out( 100, 50 );
	for ( auto _ : state ) {
		g_UnitManager.DecodeSelection( 0, 9, bits, out );
		benchmark::DoNotOptimize( out.GetCount() );
	}
	// This also shows that a decode replaces the list's contents: if it appended, two iterations
	// would already leave 200.
	if ( out.GetCount() != 100 ) {
		state.SkipWithError( "the decode missed units" );
	}
	g_UnitManager.Kill();
	g_DatabaseTables[24] = saved;
	g_DatabaseTableLengths[24] = savedLength;
}
BENCHMARK( BM_DecodeHundredOfThousand )->Unit( benchmark::kMicrosecond );

namespace {

// The local selection the box fills: units in order, up to 100.
std::vector<Unit *> s_BoxSelection;

// Stands in for the local player's selection. The isSelected flag and the vector must change
// together: addToSelection refuses a flagged unit, so clearing the vector alone would keep its
// units from being chosen again.
void BindBoxSelection() {
	UnitPresentationServices &p = g_UnitPresentation;
	// the box: the rows of units with y below 5 (200 of the 1000)
	p.isUnitInScreenRect = []( const Unit *u, float, float, float, float ) { return u->position.y < 5.0f; };
	p.isUnitVisible = []( int32_t, const Unit * ) { return true; };
	p.addToSelection = []( Unit *u, bool ) {
		if ( u->isSelected != 0 || s_BoxSelection.size() >= 100 ) {
			return false;
		}
		u->isSelected = 1;
		s_BoxSelection.push_back( u );
		return true;
	};
	p.clearSelection = [] {
		for ( Unit *u : s_BoxSelection ) {
			u->isSelected = 0;
		}
		s_BoxSelection.clear();
	};
	p.isSelectionFull = [] { return s_BoxSelection.size() >= 100; };
	p.getFirstSelected = [] { return s_BoxSelection.empty() ? nullptr : s_BoxSelection.front(); };
}

} // namespace

// A box over 200 own units among 1000 visible (range 0 = 0) and the hover pass of a ray over the 1000 (range 0 =
// 1): the mouse's selection work in one frame. The box keeps 100 and announces them as one bit command.
static void BM_MouseSelectionThousand( benchmark::State &state ) {
	RecordingWorld world;
	if ( !world.Start( 4096 ) ) {
		state.SkipWithError( "no recording device or sample data" );
		world.Stop();
		return;
	}
	DatabaseRecord		 *saved = g_DatabaseTables[24];
	const uint32_t		  savedLength = g_DatabaseTableLengths[24];
	const PathingTerrain *savedTerrain = g_PathingTerrain;
	static PathingTerrain terrain = PathingTerrain::Make( 64, 64, 1.0f );
	g_PathingTerrain = &terrain;
	InstallTypes( 1 );
	g_UnitPresentation = {};
	BindBoxSelection();
	// The local player becomes slot 0, the owner of all the units created below, so that the box
	// covers own units.
	const int32_t savedLocal = g_PlayerManager.GetLocalPlayerSlot();
	g_PlayerManager.SetLocalPlayerSlot( 0 );
	ReseedGameRandom( 1 );
	g_GameClock.Clear();
	g_GameClock.Start( 0, 100, false );
	g_UnitManager.Init();
	CreateThousand( 1 );
	uint32_t t = 5000;
	while ( g_GameClock.GetGameTime() < t ) {
		g_GameClock.Step( 0 );
	}
	g_UnitManager.RenderUpdate( t );
	Q_Ray ray;
	// The ray points straight down from height 50 at x 20, y 12, where unit 500 stands (12 * 40 +
	// 20).
	ray.origin = Q_Vector( 20.0f, 12.0f, 50.0f );
	ray.direction = Q_Vector( 0.0f, 0.0f, -1.0f );
	for ( auto _ : state ) {
		if ( state.range( 0 ) == 0 ) {
			g_UnitManager.DragSelect( 0.0f, 0.0f, 100.0f, 100.0f, true );
			state.PauseTiming();
			// Each box queues a command, so the queue is emptied outside the timing to keep it
			// from growing over the run.
			g_GameCommandQueue.Reset();
			state.ResumeTiming();
		} else {
			g_UnitManager.UpdateHighlight( ray );
		}
	}
	// Read before clearSelection empties the vector.
	state.counters["selected"] = static_cast<double>( s_BoxSelection.size() );
	g_PlayerManager.SetLocalPlayerSlot( savedLocal );
	// Must come before the next line, which drops the function it calls, and before Kill, because
	// the vector holds pointers to the units.
	g_UnitPresentation.clearSelection();
	g_UnitPresentation = {};
	g_GameCommandQueue.Reset();
	g_UnitManager.Kill();
	g_PathingTerrain = savedTerrain;
	g_DatabaseTables[24] = saved;
	g_DatabaseTableLengths[24] = savedLength;
	g_GameClock.Clear();
	world.Stop();
}
BENCHMARK( BM_MouseSelectionThousand )->ArgName( "hover" )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMicrosecond );
