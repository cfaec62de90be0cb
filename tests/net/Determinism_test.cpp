// The determinism harness: a local game runs the same command stream twice, and once more from its recorded
// replay, and the state hash after every step must agree, whatever the real timing of the frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/ApplicationObject.h"
#include "app/CommandLine.h"
#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "app/GameEventQueue.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/RealTimeSource.h"
#include "app/ReplayFile.h"
#include "app/ReplayProfileList.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "base/Q_ArchiveBlock.h"
#include "base/Q_BitArray.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PathingSystem.h"
#include "pathing/RoadblockManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "terrain/WeatherSystem.h"
#include "effects/EffectInstanceManager.h"
#include "effects/GameSwitches.h"
#include "base/Q_SinTable.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "tools/PathingBuilder.h"
#include "app/ObjectHandlePools.h"
#include "world/BaseObject.h"
#include "world/CorruptionSetUp.h"
#include "terrain/CorruptionSystem.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/PlayerManager.h"
#include "world/PlayerSetUp.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/VisualModel.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"
#include "world/WorldModel.h"
#include "hud/GameCamera.h"
#include "hud/ScriptCamera.h"
#include "world/CameraPath.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "qz/SourceDir.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tools/SampleData.h"
#include "app/GameRandom.h"
#include "effects/Q_ProjectileSystem.h"
#include "tests/tools/EnginePath.h"
#include "tests/tools/SampleDataSet.h"
#include <algorithm>

namespace {

class ManualTime : public RealTimeSource {
public:
	uint32_t now = 0;
	uint32_t GetMilliseconds() override { return now; }
	void	 Restart() override { now = 0; }
};

class NoProfiles : public ReplayProfileList {
public:
	bool WriteWithVersion( Q_File &file ) const override {
		const uint8_t zero[4] = {};
		return file.WriteNoFlush( zero, 1, 4 );
	}
	bool ReadWithVersion( Q_File &file ) override {
		uint8_t word[4];
		return file.Read( word, 1, 4 );
	}
};

// A small world with the traits that break lockstep when mishandled: float motion, the game's random
// generators (presentation draws once per frame, so as often as the frame timing gives), selections and
// targets changed only by commands.
class TestWorld : public SimulationStepClient, public StateHashContributor, public GameCommandExecutor, public SessionPlayers {
public:
	static constexpr int32_t NUM_UNITS = 8;
	struct WorldUnit {
		float	x, y, tx, ty;
		int32_t group;
		bool	selected;
	};
	WorldUnit				 units[NUM_UNITS];
	Q_Random				&random = g_GameRandom;
	uint32_t				 lastDraw = 0;
	std::vector<std::string> executed; // "step sender id crc" in execution order

	void Reset( uint32_t seed ) {
		ReseedGameRandom( seed );
		for ( int32_t i = 0; i < NUM_UNITS; i++ ) {
			units[i] = { 3.0f * static_cast<float>( i ), 1.5f, 3.0f * static_cast<float>( i ), 1.5f, -1, false };
		}
		executed.clear();
	}

	void StepUpdate( uint32_t t, uint32_t ) override {
		for ( WorldUnit &u : units ) {
			const float dx = u.tx - u.x;
			const float dy = u.ty - u.y;
			u.x += dx * 0.1f;
			u.y += dy * 0.1f;
			if ( random.GetInt( 100 ) < 5 ) {
				u.x += random.GetFloatInRange( -0.25f, 0.25f );
			}
		}
		lastDraw = random.Next() ^ t;
		if ( g_ObjectRandom.GetInt( 10 ) == 0 ) {
			g_WeatherRandom.Next();
		}
	}

	void AddToStateHash( StateHash &hash ) const override {
		for ( const WorldUnit &u : units ) {
			hash.AddFloat( u.x );
			hash.AddFloat( u.y );
			hash.AddFloat( u.tx );
			hash.AddFloat( u.ty );
			hash.AddI32( u.group );
			hash.AddBool( u.selected );
		}
		hash.AddU32( lastDraw );
	}

	void Log( int32_t sender, uint32_t id, const uint8_t *command, uint32_t size ) {
		executed.push_back( std::to_string( g_TurnController.GetTurnNumber() ) + " " + std::to_string( sender ) + " " +
							std::to_string( id ) + " " + std::to_string( ComputeCrc32( command, size ) ) );
	}

	bool Execute( int32_t sender, uint32_t id, const uint8_t *command, uint32_t size ) override {
		Log( sender, id, command, size );
		switch ( id ) {
			case CMD_SELECT_UNIT: {
				const uint32_t index = GetLE32( command + 2 );
				if ( index < NUM_UNITS ) {
					units[index].selected = true;
				}
				break;
			}
			case CMD_CLEAR_UNIT_SELECTION:
				for ( WorldUnit &u : units ) {
					u.selected = false;
				}
				break;
			case CMD_GUARD_LOCATION:
				for ( WorldUnit &u : units ) {
					if ( u.selected ) {
						u.tx = GetLEFloat( command + 4 );
						u.ty = GetLEFloat( command + 8 );
					}
				}
				break;
			case CMD_ASSIGN_CONTROL_GROUP:
				for ( WorldUnit &u : units ) {
					if ( u.selected ) {
						u.group = GetLE16( command + 2 );
					}
				}
				break;
			default:
				break;
		}
		return true;
	}

	bool ExecuteUnitSet( int32_t sender, uint32_t id, const uint8_t *command, uint32_t headerSize,
						 const GameCommandUnitSet &set ) override {
		Log( sender, id, command, headerSize );
		for ( uint32_t i = 0; i < set.bitCount && i < NUM_UNITS; i++ ) {
			units[i].selected = ( ( GetLE32( set.words + 4 * ( i / 32 ) ) >> ( i % 32 ) ) & 1u ) != 0;
		}
		return true;
	}

	bool	IsPlayerActive( int32_t slot ) override { return slot == 0; }
	bool	IsComputerPlayer( int32_t ) override { return false; }
	void	RemovePlayer( int32_t ) override {}
	int32_t GetLocalPlayerSlot() override { return 0; }
};

enum GameMode {
	PLAY,
	RECORD,
	PLAY_BACK
};

struct GameRun {
	std::vector<uint64_t>	 hashes; // after every step
	std::vector<std::string> executed;
	uint32_t				 flashFrames = 0; // frames with a thunder pending (presentation)
	uint32_t				 companionDraws = 0;
};

// Pathing joins the hash: a walled map set up by the shell's pathing steps; every step one unit of the
// test world asks for a path to its target, and the world keeps the last few.
class PathingWorld : public SimulationStepClient {
public:
	PathingTerrain	 terrain;
	BitGrid			 grid;
	Regions			 regions;
	Path			*paths[4] = {};
	const TestWorld *units = nullptr;
	uint32_t		 turn = 0;

	void Start() {
		HeightGridForm map;
		map.columns = 64;
		map.rows = 64;
		map.cellSize = 1.0f;
		map.heights.assign( 65 * 65, 0.0f );
		map.water.assign( 64 * 64, 0 );
		for ( uint32_t y = 0; y < 40; y++ ) {
			map.water[12 + y * 64] = 1;
		}
		PathingCategoryData data;
		ASSERT_TRUE( BuildPathingCategory( map, PathingCategoryLimits(), {}, data ) );
		ByteSink sink;
		WriteBitGrid( sink, 64, 64, data.bits );
		WriteRegions( sink, data.regions );
		Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
		terrain = PathingTerrain::Make( 64, 64, 1.0f );
		g_PathingTerrain = &terrain;
		regions.SetTerrain( &terrain );
		ASSERT_TRUE( grid.Read( reader, 64, 64 ) && regions.Load( reader ) );
		PathingLevelCategory walker;
		walker.enabled = true;
		walker.grid = &grid;
		walker.regions = &regions;
		SetPathingLevelCategory( 0, walker );
		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
		GameInit_Pathing();
		turn = 0;
	}

	void Stop() {
		GameReset_Pathing();
		DeletePathManagerAndGraphs();
		g_MetaRegionLinks.Free();
		g_RoadblockManager.Free();
		g_DynamicNeighborManager.Free();
		g_TileGridSet.Kill();
		g_PathPool.Release();
		ClearPathingLevel();
		g_PathingTerrain = nullptr;
		for ( Path *&p : paths ) {
			p = nullptr;
		}
	}

	void StepUpdate( uint32_t, uint32_t ) override {
		const TestWorld::WorldUnit &u = units->units[turn % TestWorld::NUM_UNITS];
		Path					  *&slot = paths[turn % 4];
		turn++;
		g_PathPool.FreePath( slot );
		slot = g_PathManager->FindPath( Q_Vector( 1.0f + u.x, 1.0f + u.y, 0.0f ), Q_Vector( 30.0f + u.tx, 2.0f + u.ty, 0.0f ),
										GetDefaultPathRequest(), true );
	}
};

// Players, fog of war and the time of day join the hash: two enemies from the set-up, each seeing with half
// of the test world's units, on a 64 x 64-cell terrain of cell 2, with a timed light change. The local slot
// differs between runs and reaches presentation only.
class PlayersWorld : public SimulationStepClient, public FogSightSource {
public:
	class Seer : public FootprintObject {
	public:
		void SetScale( const Q_Vector &v ) override { StoreScale( v ); }
		void SetScaleModifier( const Q_Vector &v ) override { StoreScaleModifier( v ); }
		void UpdateCullingCell() override {}
		void UpdateProximityEntry() override {}
	};
	Q_Terrain		 terrain;
	Seer			 seers[TestWorld::NUM_UNITS];
	const TestWorld *units = nullptr;

	void Start( int32_t localSlot ) {
		g_GameSetup.slots[1].takingPart = 1;
		g_GameSetup.slots[1].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
		g_GameSetup.slots[1].team = 1;
		ASSERT_TRUE( terrain.CreateVertices( 2.0f, 128.0f, 128.0f ) );
		g_LevelTerrain = &terrain;
		g_PlayerManager.Kill();
		const Q_Vector markers[2] = { Q_Vector( 20.0f, 20.0f, 0.0f ), Q_Vector( 100.0f, 90.0f, 0.0f ) };
		g_PlayerManager.SetStartMarkers( markers, 2 );
		ASSERT_TRUE( InitPlayers() );
		SetPlayerStart( 0, false );
		SetPlayerStart( 1, true );
		SetUpAlliances();
		g_PlayerManager.SetLocalPlayerSlot( localSlot );
		for ( int32_t i = 0; i < TestWorld::NUM_UNITS; i++ ) {
			seers[i].SetRadius( 4.0f + static_cast<float>( i ) );
			seers[i].sightResting = false;
		}
		Follow();
		g_FogOfWar.SetSightSource( this );
		SetUpFogOfWar();
		static const LevelLightKey keys[2] = {};
		LevelTimeOfDay			   level = {};
		level.dawn = 0.25f;
		level.dusk = 0.75f;
		level.dayLength = 20.0f;
		level.timeOfDay = 0.2f;
		level.ambientColour = Q_Color( 0.5f, 0.5f, 0.5f, 1.0f );
		level.ambientIntensity = 0.5f;
		level.keys = keys;
		level.keyCount = 0;
		g_TimeOfDay.SetWorldSize( 128.0f, 128.0f );
		g_TimeOfDay.StartLevel( 0, level );
		g_TimeOfDay.ChangeSunLightOverTime( 1.0f, Q_Color( 1.0f, 0.9f, 0.8f, 1.0f ), 0.75f, Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ), 1234, 0 );
		FinishWorldSetUp( true );
		// Land corruption grows where the local player may or may not see it; only what it owns is hashed.
		BuildSinCosTables();
		BindWorldCorruption();
		ASSERT_TRUE( SetUpLevelCorruption( &terrain ) );
		ASSERT_NE( g_CorruptionSystem.AddEpicenter( 60.0f, 50.0f, false, 0 ), 0u );
		ASSERT_NE( g_CorruptionSystem.AddEpicenter( 80.0f, 50.0f, true, 0 ), 0u );
	}

	void Stop() {
		UnbindWorldCorruption();
		TearDownWorldGame();
		g_FogOfWar.SetSightSource( nullptr );
		g_PlayerManager.Kill();
		g_LevelTerrain = nullptr;
	}

	// The seers stand where the test world's units stand, 40 units in from the edges.
	void Follow() {
		for ( int32_t i = 0; i < TestWorld::NUM_UNITS; i++ ) {
			seers[i].RememberPosition();
			seers[i].position.Set( 40.0f + units->units[i].x, 40.0f + units->units[i].y, 0.0f );
		}
	}

	void StepUpdate( uint32_t, uint32_t ) override { Follow(); }

	void ForEachUnit( int32_t slot, FogSightVisitor &v ) override {
		if ( slot != 0 && slot != 1 ) {
			return;
		}
		for ( int32_t i = slot * TestWorld::NUM_UNITS / 2; i < ( slot + 1 ) * TestWorld::NUM_UNITS / 2; i++ ) {
			v.Visit( seers[i] );
		}
	}
};

// How the map objects' companions are presented in a run: DRAWN_SLOWLY draws one frame in five; LEAKY
// lets drawing write to the simulation.
enum Visuals {
	DRAWN,
	DRAWN_SLOWLY,
	UNDRAWN,
	POOL_FULL,
	LEAKY
};

// A few map objects made through the object manager, with companions from the visual object manager.
// The first is destroyed at step 40 and later removed, so its companion outlives a dying object.
class MapObjectsWorld : public SimulationStepClient {
public:
	static constexpr int32_t  TYPE = 3;
	static constexpr int32_t  SWAYING = 4;
	static constexpr uint32_t COUNT = 6;
	static inline uint32_t	  s_Now = 0;
	static inline uint32_t	  s_Draws = 0;

	class Model : public VisualModel {
	public:
		void Draw( const Q_Material * ) override { s_Draws++; }
	};

	Visuals	 visuals = DRAWN;
	uint32_t steps = 0;
	uint32_t frames = 0;

	void Start( Visuals v ) {
		visuals = v;
		steps = 0;
		frames = 0;
		s_Now = 0;
		s_Draws = 0;
		g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * { return new WorldModel(); };
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
		g_VisualModelServices.createModel = []( int32_t, int32_t, bool ) -> VisualModel * { return new Model(); };
		g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
		g_VisualObjectServices = {};
		g_VisualObjectServices.getGameTime = [] { return s_Now; };
		SetUpVisualObjectHooks();
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() ); // joins the state hash
		const ObjectModelSet set = { { 100, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 0, &set );
		for ( int32_t t : { TYPE, SWAYING } ) {
			ObjectTypeValues values = MakeObjectTypeValues();
			values.modelSet = 0;
			values.destroyable = true;
			values.removalTimeMs = 3000;
			values.sway = t == SWAYING;
			values.swayMass = 1.0f;
			values.swaySpring = 2.0f;
			values.swayDamping = 1.0f;
			DefineObjectType( t, &values );
		}
		ASSERT_TRUE( g_VisualObjectManager.Init() );
		if ( v == POOL_FULL ) {
			for ( uint32_t i = 0; i < VisualObjectManager::POOL_SIZE; i++ ) {
				ASSERT_NE( g_VisualObjectManager.ClaimByHandle( ObjectHandle::Make( i, OBJECT_KIND_VISUAL_OBJECT ) ), nullptr );
			}
		}
		for ( uint32_t i = 0; i < COUNT; i++ ) {
			const Q_Vector at( 30.0f + 9.0f * static_cast<float>( i ), 40.0f + 5.0f * static_cast<float>( i % 3 ), 0.0f );
			Object		  *o = g_ObjectManager.CreateObject( i % 2 == 0 ? TYPE : SWAYING, ObjectManager::NATURE_SLOT, at, Q_Quaternion() );
			ASSERT_NE( o, nullptr );
			EXPECT_EQ( o->GetCompanion() == nullptr, v == POOL_FULL );
		}
		g_SimulationStep.Register( SIM_MAP_OBJECTS, this );
	}

	void Stop() {
		g_SimulationStep.Unregister( SIM_MAP_OBJECTS );
		g_ObjectVisibilityCuller.GetVisibleList( VisualObjectManager::CULLER_SLOT ).RemoveAll();
		g_VisualObjectManager.Kill();
		g_ObjectManager.Kill();
		g_ObjectHandlePools.Kill();
		SetDownVisualObjectHooks();
		ClearObjectTypes();
		g_VisualObjectServices = {};
		g_VisualModelServices = {};
		g_WorldModelServices = {};
	}

	void StepUpdate( uint32_t t, uint32_t ) override {
		if ( ++steps == 40 ) {
			g_ObjectManager.GetFirst()->SetHealth( 0.0f );
		}
		g_ObjectManager.Update( t );
	}

	// One rendered frame: every companion in view, updated, filed and drawn.
	void Frame( uint32_t now ) {
		s_Now = now;
		if ( visuals == UNDRAWN || visuals == POOL_FULL || ( visuals == DRAWN_SLOWLY && frames++ % 5 != 0 ) ) {
			return;
		}
		const uint32_t before = s_Draws;
		Q_List<void>  &inView = g_ObjectVisibilityCuller.GetVisibleList( VisualObjectManager::CULLER_SLOT );
		inView.RemoveAll();
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			if ( VisualObject *v = static_cast<VisualObject *>( o->GetCompanion() ) ) {
				inView.Append( static_cast<BaseObject *>( v ) );
			}
		}
		g_VisualObjectManager.BeginFrame();
		g_VisualObjectManager.UpdateVisible( now );
		g_VisualObjectManager.FileForDrawing();
		for ( int32_t list = 1; list <= 5; list++ ) {
			g_VisualObjectManager.DrawList( list );
		}
		if ( visuals == LEAKY && s_Draws != before ) { // a fault: drawing wears the last object down
			Object *last = g_ObjectManager.GetFirst();
			for ( Object *o = last; o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
				last = o;
			}
			last->SetHealth( last->GetHealth() - 0.01f );
		}
	}
};

// A scripted wait on the script camera's path: the path starts at step 10 and the wait resumes at the first step
// whose time has reached the path's end; both steps join the hash.
class CameraWaitWorld : public SimulationStepClient, public StateHashContributor {
public:
	CameraPath path;
	uint32_t   steps = 0, started = 0, resumed = 0;

	CameraWaitWorld() {
		CameraPathKey a, b;
		a.position = Q_Vector( 0.0f, 0.0f, 20.0f );
		b.position = Q_Vector( 50.0f, 0.0f, 20.0f );
		path.keys = { a, b };
		path.Build();
	}
	void Reset() { steps = started = resumed = 0; }
	void StepUpdate( uint32_t t, uint32_t ) override {
		steps++;
		if ( steps == 10 ) {
			g_ScriptCamera.FollowPath( &path, 700, false );
			started = steps;
		} else if ( started != 0 && resumed == 0 && g_ScriptCamera.IsPathDoneAt( t ) ) {
			resumed = steps;
		}
	}
	void AddToStateHash( StateHash &hash ) const override {
		hash.AddU32( started );
		hash.AddU32( resumed );
	}
};

// What a mission script and the switch command do in steps: a script effect every 7th step and the kill of an
// earlier one every 11th (tokens whatever the local pools did), both switches flipped at step 60 and flipped
// back at step 120.
class SwitchesAndScriptEffectsWorld : public SimulationStepClient {
public:
	uint32_t steps = 0;
	uint32_t lastToken = EffectInstanceManager::NONE;

	void Reset() {
		steps = 0;
		lastToken = EffectInstanceManager::NONE;
	}
	void StepUpdate( uint32_t, uint32_t ) override {
		steps++;
		if ( steps % 7 == 0 ) {
			lastToken = g_EffectInstanceManager.CreateScriptEffect( static_cast<int32_t>( steps % 5 ) );
		}
		if ( steps % 11 == 0 && lastToken != EffectInstanceManager::NONE ) {
			g_EffectInstanceManager.KillScriptEffect( lastToken );
		}
		if ( steps == 60 || steps == 120 ) {
			GameSwitches::ToggleFastProduction();
			GameSwitches::ToggleInstantBuildings();
		}
	}
};

// The computer players as every machine runs them: on or off from the set-up's choice at the game's start, then
// planning in every step from the simulation alone (a tally the hash sees).
class ComputerPlayersWorld : public SimulationStepClient, public StateHashContributor {
public:
	bool	 on = false;
	uint32_t plans = 0;

	void Start() {
		on = g_GameSetup.computerOpponentsOff == 0;
		plans = 0;
	}
	void StepUpdate( uint32_t t, uint32_t ) override {
		if ( on ) {
			plans = plans * 31u + t;
		}
	}
	void AddToStateHash( StateHash &hash ) const override {
		hash.AddU8( on ? 1 : 0 );
		hash.AddU32( plans );
	}
};

uint32_t s_CameraNow = 0;

class DeterminismTest : public ::testing::Test {
protected:
	CameraWaitWorld				  cameraWait;
	SwitchesAndScriptEffectsWorld switches;
	bool						  switchCommand = false; // the switches and script effects join the steps
	ComputerPlayersWorld		  computerPlayers;
	bool						  computers = false;	   // computer players join the steps
	int32_t						  sessionMode = 0;		   // this machine's part: 0 alone, 1 host, 2 client
	bool						  aiOffHere = false;	   // this machine was started with "aioff"
	bool						  cameras = false;		   // both cameras run every frame and a script waits on a path
	bool						  shakeEveryFrame = false; // the game camera shakes in every frame
	uint32_t					  framesPerStep = 0;	   // frames of even length per step; 0: the jittered frames
	ManualTime					  time;
	NoProfiles					  profiles;
	TestWorld					  world;
	PathingWorld				  pathing;
	PlayersWorld				  players;
	MapObjectsWorld				  objects;
	std::filesystem::path		  folder;

	void SetUp() override {
		std::random_device device;
		folder = std::filesystem::temp_directory_path() / ( "qz_net_test_" + std::to_string( device() ) );
		std::filesystem::create_directories( folder );
		g_GameClock.SetTimeSource( &time );
		g_GameEventQueue.Init();
		g_SimulationStep.Clear();
		g_StateHashRegistry.Clear();
		g_ReplayFile.SetProfileList( &profiles );
	}
	void TearDown() override {
		g_ReplayFile.Finish();
		g_ReplayFile.SetProfileList( nullptr );
		g_StateHashRegistry.Clear();
		g_SimulationStep.Clear();
		g_GameEventQueue.Kill();
		g_GameClock.SetTimeSource( nullptr );
		g_GameClock.Clear();
		g_ApplicationObject.SetState( APP_STATE_STARTUP );
		g_GameSetup.Reset();
		g_GameOptions.gameType = 0;
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}

	Q_PathString ReplayPath() const {
		std::string text = ( folder / "game.svy" ).string();
		for ( char &c : text ) {
			c = c == '/' ? '\\' : c;
		}
		Q_PathString path;
		path.AssignNarrow( text.c_str() );
		return path;
	}

	// The player's orders, written after the given step of a game that is not a playback.
	static void PlayerOrders( uint32_t step ) {
		switch ( step ) {
			case 3:
				g_GameCommandQueue.WriteSelectUnit( 1 );
				g_GameCommandQueue.WriteSelectUnit( 4 );
				g_GameCommandQueue.WriteGuardLocation( 0x30, 40.0f, -12.5f, 0.0f );
				break;
			case 17:
				g_GameCommandQueue.WriteAssignControlGroup( 2 );
				break;
			case 18: {
				Q_BitArray set;
				set.Create( TestWorld::NUM_UNITS );
				set.SetBit( 0, true );
				set.SetBit( 6, true );
				g_GameCommandQueue.WriteClearUnitSelection();
				g_GameCommandQueue.WriteSelectUnitSet( 0, static_cast<int32_t>( step + 1 ), set );
				g_GameCommandQueue.WriteGuardLocation( 0x33, -7.0f, 9.0f, 0.0f );
				break;
			}
			case 95:
				for ( int32_t i = 0; i < 20; i++ ) { // more than one message holds: an early send
					g_GameCommandQueue.WriteGuardLocation( 0, static_cast<float>( i ), 1.0f, 0.0f );
				}
				break;
			default:
				break;
		}
	}

	// Weather in rain with frequent lightning: humidity above both thresholds, wind drifting with gusts.
	static void StartWeather() {
		BuildSinCosTables();
		WeatherLevelSettings level;
		level.minHumidity = 80.0f;
		level.maxHumidity = 100.0f;
		level.initialHumidity = 95.0f;
		level.minWindSpeed = 10.0f;
		level.maxWindSpeed = 60.0f;
		level.initialWindSpeed = 30.0f;
		level.windDirection = Q_Vector( 1.0f, 0.5f, 0.0f );
		level.directionVariance = 60.0f;
		level.rainRow = 0;
		level.windRow = 0;
		WeatherRainRow rain;
		rain.rainThreshold = 70;
		rain.lightningThreshold = 85;
		rain.lightningLow = 10;
		rain.lightningHigh = 40;
		rain.dropRateLow = 64;
		rain.dropRateHigh = 256;
		WeatherWindRow wind;
		wind.present = true;
		wind.eventRateLow = 20;
		wind.eventRateHigh = 60;
		// a new game starts on a cleared clock
		ASSERT_TRUE( g_WeatherSystem.InitWithRows( level, 4, &rain, &wind, nullptr, 0, 0 ) );
	}

	// A game from the set-up (type 2, as its playback); the local slot reaches presentation only.
	GameRun Run( GameMode mode, uint32_t jitterSeed, uint32_t steps, uint32_t seed = 4242, int32_t localSlot = 0,
				 Visuals visuals = DRAWN ) {
		g_GameSetup.Reset();
		g_GameSetup.gameSpeed = 5;
		g_GameSetup.randomSeed = seed;
		g_GameSetup.slots[0].takingPart = 1;
		g_GameSetup.slots[0].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		g_GameOptions.gameType = 2;
		if ( computers ) { // the game start's choice on this machine, before the replay takes the set-up
			g_GameSetup.sessionMode = sessionMode;
			g_AIEnabled = aiOffHere ? 0 : 1;
			TakeComputerOpponentChoice( true, mode == PLAY_BACK );
			g_GameSetup.sessionMode = 0; // the harness's session runs on this machine alone
			g_AIEnabled = 1;
		}
		if ( mode == RECORD ) {
			EXPECT_TRUE( g_ReplayFile.StartRecording( ReplayPath() ) );
		} else if ( mode == PLAY_BACK ) {
			EXPECT_TRUE( g_ReplayFile.OpenForPlayback( ReplayPath() ) );
		}
		world.Reset( g_GameSetup.randomSeed );
		EXPECT_TRUE( g_NetworkSession.Start() );
		g_NetworkSession.SetPlayers( &world );
		g_NetworkSession.SetExecutor( &world );
		g_SimulationStep.Register( SIM_UNITS, &world );
		g_StateHashRegistry.Add( STATE_HASH_TESTS, &world );
		pathing.units = &world;
		pathing.Start();
		g_SimulationStep.Register( SIM_GROUP_MOVEMENT, &pathing );
		StartWeather();
		players.units = &world;
		players.Start( mode == PLAY_BACK ? 8 : localSlot );
		g_SimulationStep.Register( SIM_UNIT_PROXIMITY, &players );
		g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
		RegisterNetworkSessionServices();
		g_TurnController.SetStateHashing( true );
		g_TurnController.StartGame();
		objects.Start( visuals ); // on the new game's clock
		// a new game: both switches off and no script effects, each under its key
		GameSwitches::ClearAll();
		g_EffectInstanceManager.Reset();
		if ( computers ) {
			computerPlayers.Start();
			g_SimulationStep.Register( SIM_COMPUTER_OPPONENTS, &computerPlayers );
			g_StateHashRegistry.Add( STATE_HASH_AI, &computerPlayers );
		}
		if ( switchCommand ) {
			switches.Reset();
			g_SimulationStep.Register( SIM_SCRIPTS, &switches );
		}
		if ( cameras ) {
			cameraWait.Reset();
			g_SimulationStep.Register( SIM_SCRIPTS, &cameraWait );
			g_StateHashRegistry.Add( STATE_HASH_SCRIPT, &cameraWait );
			g_GameCameraServices = {};
			g_GameCameraServices.getTime = [] { return s_CameraNow; };
			g_ScriptCameraServices = {};
			g_ScriptCameraServices.getTime = [] { return s_CameraNow; };
			CameraArea area;
			area.worldWidth = area.worldHeight = 100.0f;
			g_GameCamera.InitArea( area );
			g_GameCamera.Activate();
			g_ScriptCamera.Reset();
			g_ScriptCamera.Enable();
		}

		GameRun	 run;
		uint32_t jitter = jitterSeed;
		uint32_t frames = 0;
		while ( run.hashes.size() < steps && frames++ < 100000 ) {
			jitter = jitter * 1103515245u + 12345u;
			if ( framesPerStep != 0 ) {
				const int32_t length = g_GameClock.GetStepLength() > 0 ? g_GameClock.GetStepLength() : 1;
				time.now += std::max<uint32_t>( 1u, static_cast<uint32_t>( length ) / framesPerStep );
			} else {
				time.now += 1 + ( jitter >> 16 ) % 23;
			}
			if ( cameras ) {
				s_CameraNow = g_GameClock.GetInterpolatedTime( time.now );
				if ( shakeEveryFrame ) {
					g_GameCamera.StartJitter( 0.2f, 0, 5.0f );
				}
				g_GameCamera.Update();
				g_ScriptCamera.Update();
			}
			g_PresentationRandom.Next();
			g_WeatherSystem.UpdateFrame( time.now ); // presentation: flashes and thunder once per frame
			g_WeatherSystem.DrawLightningFlash();
			run.flashFrames += g_WeatherSystem.IsThunderPending() ? 1 : 0;
			UpdateLandCorruptionFrame( time.now );
			objects.Frame( time.now );
			g_TurnController.Update( time.now );
			if ( g_TurnController.IsStepDue( time.now ) ) {
				g_TurnController.Step( time.now );
				run.hashes.push_back( g_TurnController.GetLastStateHash() );
				if ( mode != PLAY_BACK ) {
					PlayerOrders( g_TurnController.GetTurnNumber() );
				}
			}
		}
		run.executed = world.executed;
		if ( mode != PLAY ) {
			EXPECT_TRUE( g_ReplayFile.Finish() );
		}
		UnregisterNetworkSessionServices();
		g_TurnController.Reset();
		g_TurnController.SetStateHashing( false );
		g_NetworkSession.Shutdown();
		g_NetworkSession.SetPlayers( nullptr );
		g_NetworkSession.SetExecutor( nullptr );
		pathing.Stop();
		g_WeatherSystem.Reset();
		run.companionDraws = MapObjectsWorld::s_Draws;
		objects.Stop();
		players.Stop();
		if ( cameras ) {
			g_ScriptCamera.Reset();
			g_GameCamera.Kill();
			g_GameCameraServices = {};
			g_ScriptCameraServices = {};
		}
		g_SimulationStep.Clear();
		g_StateHashRegistry.Clear();
		return run;
	}
};

TEST_F( DeterminismTest, SameCommandStreamTwiceAndItsReplayGiveTheSameHashesAtEveryStep ) {
	const uint32_t steps = 300;
	const GameRun  recorded = Run( RECORD, 1, steps );
	const GameRun  again = Run( PLAY, 977, steps, 4242, 1 );
	const GameRun  replayed = Run( PLAY_BACK, 31337, steps );

	ASSERT_EQ( recorded.hashes.size(), steps );
	ASSERT_EQ( recorded.executed.size(), 3u + 1u + 3u + 20u );
	EXPECT_EQ( again.executed, recorded.executed ) << "the same commands at the same steps";
	EXPECT_EQ( replayed.executed, recorded.executed ) << "the replay issues the same commands at the same steps";
	for ( uint32_t i = 0; i < steps; i++ ) {
		ASSERT_EQ( again.hashes[i], recorded.hashes[i] ) << "step " << i + 1;
		ASSERT_EQ( replayed.hashes[i], recorded.hashes[i] ) << "replayed step " << i + 1;
	}
	EXPECT_EQ( g_GameOptions.gameType, 2 ) << "playback";
	EXPECT_GT( recorded.flashFrames, 0u ) << "lightning ran";
}

// Script effects started and killed in steps and the switch command mid-game: recorded, played again from another
// player's view at another frame pace and played back, the hashes agree at every step; a game without them
// parts from step 7 on (the first token).
TEST_F( DeterminismTest, ScriptEffectsAndTheSwitchCommandHashAlikeOnEveryMachine ) {
	const uint32_t steps = 150;
	switchCommand = true;
	const GameRun recorded = Run( RECORD, 1, steps );
	const bool	  restored = !GameSwitches::IsFastProduction() && !GameSwitches::IsInstantBuildings();
	const GameRun again = Run( PLAY, 977, steps, 4242, 1 );
	const GameRun replayed = Run( PLAY_BACK, 31337, steps );
	switchCommand = false;
	const GameRun without = Run( PLAY, 1, steps );

	EXPECT_TRUE( restored ) << "flipped twice";
	ASSERT_EQ( recorded.hashes.size(), steps );
	ASSERT_EQ( without.hashes.size(), steps );
	for ( uint32_t i = 0; i < steps; i++ ) {
		ASSERT_EQ( again.hashes[i], recorded.hashes[i] ) << "step " << i + 1;
		ASSERT_EQ( replayed.hashes[i], recorded.hashes[i] ) << "replayed step " << i + 1;
		if ( i + 1 < 7 ) {
			ASSERT_EQ( without.hashes[i], recorded.hashes[i] ) << "step " << i + 1;
		} else {
			ASSERT_NE( without.hashes[i], recorded.hashes[i] ) << "step " << i + 1;
		}
	}
}

// "aioff" given to one machine only. A network game keeps its computer players whoever was started with it, so
// the host started with it and the client started without play alike; a game alone takes the choice into its
// set-up, so its replay on a machine started without "aioff" plays with the computers off as well. The choice
// reaches the hash: the recorded game parts from the one with computers at the first step.
TEST_F( DeterminismTest, AiOffOnOneMachineOnlyHashesAlike ) {
	const uint32_t steps = 80;
	computers = true;
	sessionMode = 1;
	aiOffHere = true;
	const GameRun host = Run( PLAY, 1, steps );
	const bool	  hostComputers = computerPlayers.on;
	sessionMode = 2;
	aiOffHere = false;
	const GameRun client = Run( PLAY, 977, steps, 4242, 1 );
	const bool	  clientComputers = computerPlayers.on;
	sessionMode = 0;
	aiOffHere = true;
	const GameRun recorded = Run( RECORD, 1, steps );
	const bool	  recordedComputers = computerPlayers.on;
	aiOffHere = false;
	const GameRun replayed = Run( PLAY_BACK, 31337, steps );
	const bool	  replayedComputers = computerPlayers.on;
	computers = false;

	EXPECT_TRUE( hostComputers ) << "a network game keeps its computer players";
	EXPECT_TRUE( clientComputers );
	EXPECT_FALSE( recordedComputers ) << "aioff alone";
	EXPECT_FALSE( replayedComputers ) << "the replay's set-up holds the choice";
	ASSERT_EQ( host.hashes.size(), steps );
	ASSERT_EQ( recorded.hashes.size(), steps );
	for ( uint32_t i = 0; i < steps; i++ ) {
		ASSERT_EQ( client.hashes[i], host.hashes[i] ) << "step " << i + 1;
		ASSERT_EQ( replayed.hashes[i], recorded.hashes[i] ) << "replayed step " << i + 1;
		ASSERT_NE( recorded.hashes[i], host.hashes[i] ) << "step " << i + 1;
	}
}

TEST_F( DeterminismTest, TheHashSeesADifferentGame ) {
	const GameRun first = Run( PLAY, 1, 60 );
	const GameRun otherSeed = Run( PLAY, 1, 60, 9001 );
	ASSERT_EQ( otherSeed.hashes.size(), first.hashes.size() );
	for ( size_t i = 0; i < first.hashes.size(); i++ ) {
		EXPECT_NE( otherSeed.hashes[i], first.hashes[i] ) << "step " << i + 1;
	}
}

// Map objects step alike whether their companions are drawn, not drawn or missing for a full pool, at
// whatever frame rate; a presentation that writes to a map object is seen by the hash.
TEST_F( DeterminismTest, VisualObjectsNeverChangeTheSimulation ) {
	const uint32_t steps = 120;
	const GameRun  drawn = Run( PLAY, 1, steps );
	const GameRun  undrawn = Run( PLAY, 977, steps, 4242, 0, UNDRAWN );
	const GameRun  full = Run( PLAY, 31337, steps, 4242, 1, POOL_FULL );
	const GameRun  slower = Run( PLAY, 5, steps, 4242, 0, DRAWN_SLOWLY );

	ASSERT_EQ( drawn.hashes.size(), steps );
	EXPECT_GT( drawn.companionDraws, 0u ) << "companions were drawn";
	EXPECT_EQ( undrawn.companionDraws, 0u );
	EXPECT_EQ( full.companionDraws, 0u );
	EXPECT_GT( slower.companionDraws, 0u );
	EXPECT_LT( slower.companionDraws, drawn.companionDraws );
	for ( const GameRun *other : { &undrawn, &full, &slower } ) {
		ASSERT_EQ( other->hashes.size(), steps );
		for ( uint32_t i = 0; i < steps; i++ ) {
			ASSERT_EQ( other->hashes[i], drawn.hashes[i] ) << "step " << i + 1;
		}
	}

	const GameRun leaky = Run( PLAY, 1, steps, 4242, 0, LEAKY );
	ASSERT_EQ( leaky.hashes.size(), steps );
	EXPECT_NE( leaky.hashes.back(), drawn.hashes.back() ) << "the hash sees a drawn companion writing to its object";
}

// The cameras are presentation: a game camera shaking every frame and one that never shakes, at one and at three
// frames per step, give the same hashes at every step, and a script waiting on a camera path resumes at the same
// step at either frame rate.
TEST_F( DeterminismTest, CamerasNeverChangeTheSimulation ) {
	const uint32_t steps = 90;
	cameras = true;
	shakeEveryFrame = true;
	framesPerStep = 1;
	const GameRun  shaking = Run( PLAY, 1, steps );
	const uint32_t resumedShaking = cameraWait.resumed;
	shakeEveryFrame = false;
	framesPerStep = 3;
	const GameRun  still = Run( PLAY, 1, steps );
	const uint32_t resumedStill = cameraWait.resumed;
	cameras = false;
	framesPerStep = 0;

	EXPECT_GT( resumedShaking, 10u ) << "the wait resumed after the path's time";
	EXPECT_EQ( resumedStill, resumedShaking ) << "at the same step at either frame rate";
	ASSERT_EQ( shaking.hashes.size(), steps );
	ASSERT_EQ( still.hashes.size(), steps );
	for ( uint32_t i = 0; i < steps; i++ ) {
		ASSERT_EQ( still.hashes[i], shaking.hashes[i] ) << "step " << i + 1;
	}
}

// Model animation in lockstep: 50 swordsmen stepped alike whatever is drawn, at which detail level and
// frame rate, and whether the steps evaluate root bones only.
struct ModelCall {
	uint32_t step;
	intptr_t owner;
	int32_t	 opcode;
	bool	 operator==( const ModelCall &o ) const { return step == o.step && owner == o.owner && opcode == o.opcode; }
};
std::vector<ModelCall> s_ModelCalls;
uint32_t			   s_ModelStep = 0;

template <int32_t OP>
int32_t RecordModelCall( const uint8_t *, uint32_t, void *owner ) {
	s_ModelCalls.push_back( { s_ModelStep, reinterpret_cast<intptr_t>( owner ), OP } );
	return 0;
}

struct ModelRun {
	std::vector<uint64_t>  hashes;
	std::vector<ModelCall> calls;
};

ModelRun RunSwordsmen( const std::filesystem::path &data, bool drawn, int32_t level, bool rootOnly, uint32_t fps ) {
	constexpr uint32_t kCount = 50;
	constexpr uint32_t kStepMs = 100;
	Q_ArchiveHandle	   archives[NUM_MODEL_ARCHIVES] = {};
	const char		  *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
	for ( uint32_t i = 0; i < 4; i++ ) {
		std::string path = ( data / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ).string();
		std::replace( path.begin(), path.end(), '/', '\\' );
		Q_PathString name;
		name.AssignNarrow( path.c_str() );
		archives[i] = OpenArchive( name, false );
	}
	Q_Random random, second, visual;
	random.Seed( 11 );
	second.Seed( 12 );
	visual.Seed( 13 + fps );
	Q_ModelManager manager;
	EXPECT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &second, &visual, false ) );
	g_ToolScriptExecutor.Init( 44 );
	g_ToolScriptExecutor.RegisterHandler( RecordModelCall<4>, 4 );
	g_ToolScriptExecutor.RegisterHandler( RecordModelCall<28>, 28 );
	g_ToolScriptExecutor.RegisterHandler( RecordModelCall<9>, 9, TOOLSCRIPT_PRESENTATION );
	s_ModelCalls.clear();

	ModelRun					 run;
	std::vector<Q_ModelInstance> swordsmen( kCount );
	for ( uint32_t i = 0; i < kCount; i++ ) {
		EXPECT_TRUE( swordsmen[i].Init( 1, &manager, level, nullptr, nullptr ) );
		swordsmen[i].SetOwner( reinterpret_cast<void *>( static_cast<intptr_t>( i + 1 ) ) );
		swordsmen[i].PlayAnimation( i % 3 == 0 ? 3 : 0, ( i % 7 ) * 13, rootOnly, false, false );
	}
	uint32_t frame = 0;
	for ( uint32_t step = 1; step <= 200; step++ ) {
		const uint32_t t = step * kStepMs;
		if ( drawn && fps > 0 ) {
			for ( ; frame < t; frame += 1000u / fps ) {
				for ( Q_ModelInstance &m : swordsmen ) {
					m.SetTransform( frame, Q_Matrix() );
				}
			}
		}
		s_ModelStep = step;
		StateHash hash;
		for ( uint32_t i = 0; i < kCount; i++ ) {
			Q_ModelInstance &m = swordsmen[i];
			if ( step % 25 == 0 && i % 4 == 0 ) {
				m.PlayAnimation( 3, t, rootOnly, false, true );
			} else if ( m.IsAnimationFinished() ) {
				m.PlayAnimation( 0, t, rootOnly, false, false );
			}
			m.Animate( t, rootOnly, false, -1 );
			// what a hit reads: the hand and the hit box
			Q_Vector	  hand;
			Q_OrientedBox box;
			m.GetBonePosition( hand, 4, true );
			m.GetAttachmentPointTransform( 1, 0, box, true );
			hash.AddFloat( hand.x );
			hash.AddFloat( hand.y );
			hash.AddFloat( hand.z );
			hash.AddFloat( box.center.z );
			m.AddToStateHash( hash );
		}
		run.hashes.push_back( hash.Get() );
	}
	for ( const ModelCall &c : s_ModelCalls ) {
		if ( c.opcode != 9 ) {
			run.calls.push_back( c );
		}
	}
	swordsmen.clear();
	g_ToolScriptExecutor.Kill();
	manager.Kill();
	CloseAllArchives();
	return run;
}

TEST( ModelAnimationLockstep, DrawingDetailFrameRateAndRootOnlyStepsNeverChangeTheSimulation ) {
	SetFloatingPointMode();
	BuildSinCosTables();
	const std::filesystem::path data =
		std::filesystem::temp_directory_path() / ( "qz_model_lockstep_" + std::to_string( std::random_device{}() ) );
	std::string error;
	ASSERT_TRUE( CopySampleData( data.string(), error ) ) << error;
	const ModelRun	all = RunSwordsmen( data, true, 0, false, 60 );
	const ModelRun	none = RunSwordsmen( data, false, 2, true, 0 );
	const ModelRun	fast = RunSwordsmen( data, true, 1, true, 144 );
	const ModelRun	slow = RunSwordsmen( data, true, 0, true, 7 );
	std::error_code ignored;
	std::filesystem::remove_all( data, ignored );
	ASSERT_EQ( all.hashes.size(), 200u );
	EXPECT_GT( all.calls.size(), 100u ) << "gameplay events ran";
	for ( const ModelRun *other : { &none, &fast, &slow } ) {
		EXPECT_EQ( other->calls, all.calls ) << "the same gameplay calls at the same steps";
		for ( size_t i = 0; i < all.hashes.size(); i++ ) {
			ASSERT_EQ( other->hashes[i], all.hashes[i] ) << "step " << i + 1;
		}
	}
}

// Ballistic shots whose second motion key varies the launch speed: the presentation step crosses that key in its
// own frames and recomputes the launch velocity, which must draw from a generator other than the simulation's.
std::vector<uint64_t> RunVariedShots( int framesPerStep, std::vector<uint32_t> &draws ) {
	g_GameRandom.Seed( 777 );
	Q_ProjectileSystem	   system;
	Q_ProjectileDefinition varied;
	Q_ProjectileMotionKey  first, second;
	first.type = second.type = 0;
	first.speed = 12.0f;
	second.timeMs = 450;
	second.speed = 9.0f;
	second.speedSpread = 2.0f;
	second.variation = 0.3f;
	varied.motionKeys.push_back( first );
	varied.motionKeys.push_back( second );
	varied.hitOptions[0] = 0;
	system.Init( &g_GameRandom );
	system.SetDefinition( 0, &varied );
	for ( int i = 0; i < 6; i++ ) {
		const float f = static_cast<float>( i );
		EXPECT_NE( system.CreateProjectile( Q_Vector( f, 0.0f, 1.0f ), 0, 0, Q_Vector( 20.0f + f, 5.0f * f, 0.0f ) ), -1 );
	}
	std::vector<uint64_t> hashes;
	draws.clear();
	for ( uint32_t step = 1; step <= 30; step++ ) {
		const uint32_t now = step * 100;
		system.Update( now );
		for ( int k = 1; k <= framesPerStep; k++ ) {
			system.Advance( now + static_cast<uint32_t>( k * 100 / ( framesPerStep + 1 ) ) );
		}
		StateHash hash;
		system.AddToStateHash( hash );
		hashes.push_back( hash.Get() );
		Q_Random probe = g_GameRandom;
		draws.push_back( probe.Next() );
	}
	system.RemoveAll();
	system.ClearDefinitions();
	return hashes;
}

TEST( ProjectileLockstep, PresentationFramesNeverDrawFromTheSimulationsGenerator ) {
	BuildSinCosTables();
	std::vector<uint32_t>		none, one, seven;
	const std::vector<uint64_t> a = RunVariedShots( 0, none );
	const std::vector<uint64_t> b = RunVariedShots( 1, one );
	const std::vector<uint64_t> c = RunVariedShots( 7, seven );
	ASSERT_EQ( a.size(), 30u );
	for ( size_t i = 0; i < a.size(); i++ ) {
		ASSERT_EQ( b[i], a[i] ) << "step " << i + 1;
		ASSERT_EQ( c[i], a[i] ) << "step " << i + 1;
		ASSERT_EQ( one[i], none[i] ) << "generator after step " << i + 1;
		ASSERT_EQ( seven[i], none[i] ) << "generator after step " << i + 1;
	}
}

// The ground at height 0 for the bouncing boulders: a hit below it, in simulation steps only.
class BoulderGround : public Q_ProjectileCallback {
public:
	void Apply( Q_Projectile &p ) override {
		if ( p.simulating && p.position.z <= 0.0f ) {
			p.hit = 1;
			p.impactMaterial = 0;
		}
	}
};

// Boulders that bounce (loss 0.4 ± 0.2, limit 4, three impacts) and then lie 2 s and fade 1 s, with visual keys
// whose scales are rolled; launched in two volleys.
struct BoulderRun {
	Q_ProjectileSystem	   system;
	Q_ProjectileDefinition boulder;
	BoulderGround		   ground;

	BoulderRun() {
		Q_ProjectileMotionKey lob;
		lob.type = 0;
		lob.speed = 9.0f;
		boulder.lifetimeMs = 9000;
		boulder.motionKeys.push_back( lob );
		boulder.shape = 2;
		boulder.impactsBase = 3;
		boulder.defaultImpact.SetResponse( Q_ProjectileImpact::BOUNCE );
		boulder.defaultImpact.fadeDelay = 2.0f;
		boulder.defaultImpact.fadeLength = 1.0f;
		for ( uint32_t t : { 0u, 350u, 700u, 1050u } ) {
			Q_ProjectileVisualKey k;
			k.timeMs = t;
			k.scale = 1.0f + static_cast<float>( t ) / 1000.0f;
			k.scaleSpread = 0.5f;
			boulder.visualKeys.push_back( k );
		}
		system.Init( &g_GameRandom );
		system.SetDefinition( 0, &boulder );
		system.SetCallback( &ground, Q_ProjectileSystem::TEST_GROUND_HIT );
	}
	~BoulderRun() {
		system.Shutdown();
		system.ClearDefinitions();
	}
	void Volley( uint32_t now ) {
		for ( int i = 0; i < 5; i++ ) {
			const float f = static_cast<float>( i );
			EXPECT_NE( system.CreateProjectile( Q_Vector( f, 0.0f, 2.0f ), 0, now, Q_Vector( 8.0f + f, 3.0f * f, 0.0f ) ), -1 );
		}
	}
	// Steps from..to (inclusive), framesPerStep presentation frames after each; the hash after each step.
	void Run( uint32_t from, uint32_t to, int framesPerStep, std::vector<uint64_t> &hashes ) {
		for ( uint32_t step = from; step <= to; step++ ) {
			const uint32_t now = step * 100;
			if ( step == 1 || step == 20 ) {
				Volley( now );
			}
			system.Update( now );
			for ( int k = 1; k <= framesPerStep; k++ ) {
				system.Advance( now + static_cast<uint32_t>( k * 100 / ( framesPerStep + 1 ) ) );
			}
			StateHash hash;
			system.AddToStateHash( hash );
			hashes.push_back( hash.Get() );
		}
	}
};

TEST( ProjectileLockstep, BouncingBouldersHashAlikeAtAnyFrameRateAndAfterEveryLoadOfTheSameSave ) {
	BuildSinCosTables();
	std::vector<uint64_t> runs[3];
	const int			  frames[3] = { 0, 1, 7 };
	for ( int r = 0; r < 3; r++ ) {
		g_GameRandom.Seed( 2024 );
		BoulderRun run;
		run.Run( 1, 100, frames[r], runs[r] );
	}
	ASSERT_EQ( runs[0].size(), 100u );
	for ( size_t i = 0; i < runs[0].size(); i++ ) {
		ASSERT_EQ( runs[1][i], runs[0][i] ) << "step " << i + 1;
		ASSERT_EQ( runs[2][i], runs[0][i] ) << "step " << i + 1;
	}

	// saved at step 50, loaded twice: the same 50 further steps
	namespace fs = std::filesystem;
	const fs::path		 path = fs::temp_directory_path() / ( "qz_boulders_" + std::to_string( std::random_device{}() ) + ".bin" );
	std::vector<uint8_t> saved;
	Q_Random			 afterSave;
	{
		g_GameRandom.Seed( 2024 );
		BoulderRun			  run;
		std::vector<uint64_t> ignored;
		run.Run( 1, 50, 1, ignored );
		ASSERT_GT( run.system.GetLiveCount(), 0u );
		bool bounced = false;
		for ( Q_Projectile *p = run.system.GetFirst(); p != nullptr; p = run.system.GetNext( p ) ) {
			bounced = bounced || p->bounceCount > 0;
		}
		EXPECT_TRUE( bounced ) << "the save holds boulders between bounces";
		Q_File file;
		ASSERT_TRUE( file.OpenWrite( EnginePathOf( path ) ) );
		ASSERT_TRUE( run.system.Save( file ) );
		ASSERT_TRUE( file.Close() );
		afterSave = g_GameRandom;
	}
	{
		std::ifstream in( path, std::ios::binary );
		saved.assign( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}
	std::error_code ignored;
	fs::remove( path, ignored );
	std::vector<uint64_t> loaded[2];
	for ( int l = 0; l < 2; l++ ) {
		g_GameRandom = afterSave;
		BoulderRun run;
		Q_File	   file;
		ASSERT_TRUE( file.OpenMemory( saved.data(), static_cast<unsigned int>( saved.size() ), false ) );
		ASSERT_TRUE( run.system.Load( file ) );
		run.Run( 51, 100, l == 0 ? 0 : 7, loaded[l] );
	}
	ASSERT_EQ( loaded[0].size(), 50u );
	EXPECT_EQ( loaded[0], loaded[1] );
}

} // namespace
