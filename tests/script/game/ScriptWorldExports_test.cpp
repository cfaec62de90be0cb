// The mission-script exports for sound, the look and rules of the world, the portraits and effects, a player's
// fate and the staging of units, in a headless game on the sample level. Recording services show what reaches
// the presentation; the bound ones where what the game keeps matters.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ai/ComputerWorld.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/MainFrame.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "audio/DialogueSystem.h"
#include "base/Q_Color.h"
#include "base/Q_Engine.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "buildings/Building.h"
#include "buildings/BuildingCommandSlots.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "database/DatLoader.h"
#include "effects/EffectInstanceManager.h"
#include "hud/GameConsole.h"
#include "hud/HotkeyActions.h"
#include "main/LandedBindings.h"
#include "orders/UnitState.h"
#include "render/device/Q_TextureManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "script/ScriptThreadScheduler.h"
#include "terrain/MatteBoxList.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Sky.h"
#include "terrain/TimeOfDay.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/BuildButtonSlots.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/WorldModelInstance.h"

namespace {

constexpr uint32_t SOLDIER = 5;
constexpr uint32_t NONE = 0xFFFFFFFFu;
constexpr float	   NaN = std::numeric_limits<float>::quiet_NaN();

std::vector<std::string> s_Calls;

std::string Num( float v ) {
	return std::to_string( static_cast<int>( v * 100.0f + ( v < 0.0f ? -0.5f : 0.5f ) ) );
}

class ScriptWorldTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_script_world_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 0;
		o.seed = 17;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_TRUE( game.Step() );
		bound = g_ScriptServices;
		s_Calls.clear();
	}
	void TearDown() override {
		g_ScriptServices = bound;
		g_ScriptManager.SetSkipState( false, false );
		g_ScriptThreadScheduler.KillParkedCalls( &script );
		game.Stop();
	}

	// Audio, portraits, effects, lights, the hero portrait and the fades record their calls (values x 100).
	void Record() {
		ScriptServices &s = g_ScriptServices;
		s.audio = []( int32_t op, int32_t value, float volume, float fade ) {
			s_Calls.push_back( "audio " + std::to_string( op ) + " " + std::to_string( value ) + " " + Num( volume ) + " " + Num( fade ) );
		};
		s.playSound = []( int32_t sound, float, float ) {
			s_Calls.push_back( "sound " + std::to_string( sound ) );
			return 77u;
		};
		s.portrait = []( int32_t side, int32_t op, uint32_t a, uint32_t b, float alpha ) {
			s_Calls.push_back( "portrait " + std::to_string( side ) + " " + std::to_string( op ) + " " + std::to_string( a ) + " " + std::to_string( b ) + " " + Num( alpha ) );
		};
		s.playEffect = []( int32_t type, const float *p, float radians ) {
			s_Calls.push_back( "effect " + std::to_string( type ) + " " + Num( p[0] ) + " " + Num( p[1] ) + " " + Num( radians ) );
			return 5u;
		};
		s.killEffect = []( uint32_t token ) { s_Calls.push_back( "kill " + std::to_string( token ) ); };
		s.spotlight = []( const float *p, const float *rgb ) {
			s_Calls.push_back( "light " + Num( p[2] ) + " " + Num( rgb[0] ) + " " + Num( rgb[1] ) + " " + Num( rgb[2] ) );
		};
		s.fadeScreen = []( float, float, float, float a, uint32_t ms ) { s_Calls.push_back( "fade " + Num( a ) + " " + std::to_string( ms ) ); };
	}

	uint32_t Create( uint32_t player, float x, float y ) {
		uint32_t id = 0;
		script.UnitCreateAtLocation( SOLDIER, player, id, x, y, false );
		return id;
	}

	uint32_t CountUnits( int32_t player, bool liveOnly ) {
		uint32_t n = 0;
		Unit	*it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			n += !liveOnly || !u->IsDeadOrIncapacitated() ? 1 : 0;
		}
		return n;
	}

	// Runs f as an event call on a script thread; the game time it took, after at most 600 steps.
	uint32_t RunBlocking( void ( *f )( BattleScriptInterface * ) ) {
		s_Body = f;
		s_Returned = NONE;
		script.SetEventFunction( []( BattleScriptInterface *iface, BSEvent, unsigned int, unsigned int ) {
			s_Body( iface );
			s_Returned = g_GameClock.GetGameTime();
		} );
		const uint32_t start = g_GameClock.GetGameTime();
		script.CallEvent( BSE_COUNTDOWN_GAME_TIMER, 0, 0 );
		for ( int i = 0; i < 600 && s_Returned == NONE; i++ ) {
			EXPECT_TRUE( game.Step() );
		}
		return s_Returned == NONE ? NONE : s_Returned - start;
	}

	static inline void ( *s_Body )( BattleScriptInterface * ) = nullptr;
	static inline uint32_t s_Returned = NONE;

	HeadlessGame		  game;
	BattleScriptInterface script;
	ScriptServices		  bound;
};

TEST_F( ScriptWorldTest, VolumesClampAndThePlaylistSkipsUnusedPlaces ) {
	Record();
	struct Case {
		const char				*what;
		std::function<void()>	 call;
		std::vector<std::string> calls;
	};
	const std::string		CLEAR = "audio " + std::to_string( SCRIPT_MUSIC_CLEAR_PLAYLIST ) + " 0 0 0";
	const auto				add = []( int track ) { return "audio " + std::to_string( SCRIPT_MUSIC_ADD_TO_PLAYLIST ) + " " + std::to_string( track ) + " 0 0"; };
	const std::string		MODE = "audio " + std::to_string( SCRIPT_MUSIC_PLAYLIST_MODE ) + " 1 0 0";
	const std::vector<Case> cases = {
		{ "master above 1", [&] { script.SoundSetMasterSystemVolume( 1.5f, 0.0f ); }, { "audio " + std::to_string( SCRIPT_VOLUME_MASTER ) + " 0 100 0" } },
		{ "master below 0", [&] { script.SoundSetMasterSystemVolume( -0.2f, 0.0f ); }, { "audio " + std::to_string( SCRIPT_VOLUME_MASTER ) + " 0 0 0" } },
		{ "effects with a fade", [&] { script.SoundSetSoundEffectSystemVolume( 0.5f, 2.0f ); }, { "audio " + std::to_string( SCRIPT_VOLUME_EFFECTS ) + " 0 50 200" } },
		{ "dialogue", [&] { script.SoundSetDialogueSystemVolume( 3.0f ); }, { "audio " + std::to_string( SCRIPT_VOLUME_DIALOGUE ) + " 0 100 0" } },
		{ "a NaN volume", [&] { script.SoundSetMusicSystemVolume( NaN, 0.0f ); }, {} },
		{ "the music's own volume is not clamped", [&] { script.MusicSetVolume( 2.0f, 1.0f ); }, { "audio " + std::to_string( SCRIPT_MUSIC_VOLUME ) + " 0 200 100" } },
		{ "a theme's volume is", [&] { script.MusicSetThemeVolume( 2, 7.0f ); }, { "audio " + std::to_string( SCRIPT_MUSIC_THEME_VOLUME ) + " 2 100 0" } },
		{ "a playlist with a gap", [&] { script.MusicSetMusicPlayList( true, 3, NONE, 5, NONE, NONE, NONE, NONE, NONE, NONE, NONE ); }, { CLEAR, add( 3 ), add( 5 ), MODE } },
		{ "the first place is taken as it is", [&] { script.MusicSetMusicPlayList( true, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE ); }, { CLEAR, add( -1 ), MODE } },
		{ "a theme at once", [&] { script.MusicLockToTheme( 4, true ); }, { "audio " + std::to_string( SCRIPT_MUSIC_LOCK_THEME ) + " 4 0 0" } },
		{ "a theme over 10 s", [&] { script.MusicLockToTheme( 4, false ); }, { "audio " + std::to_string( SCRIPT_MUSIC_LOCK_THEME ) + " 4 0 1000" } },
		{ "play music: clear, stop, add, lock, start",
		  [&] { script.MusicPlayMusic( 9, 2, 0.8f, 1.5f, true ); },
		  { CLEAR, "audio " + std::to_string( SCRIPT_MUSIC_STOP ) + " 0 0 150", add( 9 ), "audio " + std::to_string( SCRIPT_MUSIC_LOCK_THEME ) + " 2 0 0",
			"audio " + std::to_string( SCRIPT_MUSIC_START ) + " 0 80 150" } },
		{ "stop handle 0", [&] { script.SoundStopSound( 0, 1.0f ); }, {} },
		{ "sound 387 plays", [&] { EXPECT_EQ( script.SoundPlaySound( 387, -1.0f, 0.0f ), 77u ); }, { "sound 387" } },
		{ "sound 388 does not", [&] { EXPECT_EQ( script.SoundPlaySound( 388, -1.0f, 0.0f ), 0u ); }, {} },
		{ "a negative sound does not", [&] { EXPECT_EQ( script.SoundPlaySound( -1, -1.0f, 0.0f ), 0u ); }, {} },
	};
	for ( const Case &c : cases ) {
		s_Calls.clear();
		c.call();
		EXPECT_EQ( s_Calls, c.calls ) << c.what;
	}

	// a skip the player asked for silences the script's sounds; a skip of the script's own does not
	s_Calls.clear();
	g_ScriptManager.SetSkipState( true, true );
	EXPECT_EQ( script.SoundPlaySound( 10, 1.0f, 0.0f ), 0u );
	EXPECT_TRUE( s_Calls.empty() );
	g_ScriptManager.SetSkipState( true, false );
	EXPECT_EQ( script.SoundPlaySound( 10, 1.0f, 0.0f ), 77u );
	g_ScriptManager.SetSkipState( false, false );
}

TEST_F( ScriptWorldTest, WithAudioOffTheVolumesReadZeroButTheDialogueVolumeIsKept ) {
	// the headless game runs without audio: the bound services
	script.SoundSetDialogueSystemVolume( 0.25f );
	EXPECT_FLOAT_EQ( g_DialogueSystem.GetVolume(), 0.25f );
	EXPECT_EQ( script.SoundGetDialogueSystemVolume(), 0.0f );
	script.SoundSetMasterSystemVolume( 0.5f, 0.0f );
	EXPECT_EQ( script.SoundGetMasterSystemVolume(), 0.0f );
	EXPECT_EQ( script.SoundPlaySound( 5, 1.0f, 0.0f ), 0u );
	script.MusicStartMusic();
	script.MusicPlayMusic( 1, 1, 1.0f, 0.0f, false );
	script.SoundStopAllSounds( 0.0f );
	script.SoundEnableSpeechFX( true );
}

TEST_F( ScriptWorldTest, SetSunLightStopsARunningBlend ) {
	const Q_ColorFloat red( 1.0f, 0.0f, 0.0f, 1.0f ), blue( 0.0f, 0.0f, 1.0f, 1.0f );
	script.TimeOfDayChangeSunLightOverTime( 0.5f, red, 0.7f, blue, 4000 );
	EXPECT_TRUE( g_TimeOfDay.IsChanging() );
	script.TimeOfDaySetSunLight( 0.2f, blue, 0.9f, red );
	EXPECT_FALSE( g_TimeOfDay.IsChanging() );
	EXPECT_FLOAT_EQ( g_TimeOfDay.GetAmbientIntensity(), 0.2f );
	EXPECT_EQ( g_TimeOfDay.GetDiffuseColour().value, Q_Color( red ).value );
	// a NaN term changes nothing
	script.TimeOfDaySetSunLight( NaN, red, 0.9f, red );
	script.TimeOfDayChangeSunLightOverTime( 0.5f, Q_ColorFloat( NaN, 0.0f, 0.0f, 1.0f ), 0.7f, blue, 4000 );
	EXPECT_FLOAT_EQ( g_TimeOfDay.GetAmbientIntensity(), 0.2f );
	EXPECT_FALSE( g_TimeOfDay.IsChanging() );
}

TEST_F( ScriptWorldTest, SkyDomeAndMatteBoxes ) {
	script.DisableSky();
	EXPECT_FALSE( g_Sky.IsEnabled() );
	EXPECT_TRUE( g_SkyDome.IsEnabled() );
	const int32_t faceBefore = g_Sky.GetFaceIndex( 0 );
	script.SetSkyTexture( 900 );
	EXPECT_EQ( g_SkyDome.GetTextureIndex(), 900 ) << "with the sky off the dome takes the texture";
	EXPECT_EQ( g_Sky.GetFaceIndex( 0 ), faceBefore );
	script.SetSkyTexture( NONE );
	EXPECT_EQ( g_SkyDome.GetTextureIndex(), -1 );
	script.SetSkyColor( 0.0f, 1.0f, 0.0f );
	EXPECT_EQ( g_SkyDome.GetColor().value, Q_Color( 0.0f, 1.0f, 0.0f, 1.0f ).value );

	script.EnableSky();
	EXPECT_TRUE( g_Sky.IsEnabled() );
	EXPECT_FALSE( g_SkyDome.IsEnabled() );
	script.SetSkyTexture( 901, 902 );
	EXPECT_EQ( g_Sky.GetFaceIndex( 5 ), -1 ) << "the sixth face has none";

	// a texture that does not load adds no box
	g_MatteBoxList.Clear();
	script.AddMatteBox( 0x7FFFFFF0u, 1.0f, 10.0f, 1.0f, 0.0f );
	script.AddMatteBox( NONE, 1.0f, 11.0f, 1.0f, 0.0f );
	script.AddMatteBox( 877, NaN, 12.0f, 1.0f, 0.0f );
	EXPECT_EQ( g_MatteBoxList.GetCount(), 0u );

	// a ninth box is refused, and so is a second box at the same distance; the list stays farthest first
	const uint32_t texture = 877; // the sample data's sky texture
	HQTEXTURE	   probe = Q_TextureManager::GetTexture( texture );
	ASSERT_NE( probe, nullptr ) << "the headless game loads the sample textures";
	Q_TextureManager::ReleaseTexture( probe );
	for ( int i = 0; i < 8; i++ ) {
		script.AddMatteBox( texture, 1.0f, 10.0f + static_cast<float>( i ), 1.0f, 0.0f );
	}
	EXPECT_EQ( g_MatteBoxList.GetCount(), 8u );
	script.AddMatteBox( texture, 1.0f, 50.0f, 1.0f, 0.0f );
	EXPECT_EQ( g_MatteBoxList.GetCount(), 8u );
	EXPECT_EQ( g_MatteBoxList.GetBox( 0 ).distance, 17.0f );
	script.ClearMatteBoxes();
	script.AddMatteBox( texture, 1.0f, 10.0f, 1.0f, 0.0f );
	script.AddMatteBox( texture, 1.0f, 10.0f, 2.0f, 0.0f );
	EXPECT_EQ( g_MatteBoxList.GetCount(), 1u );
	script.ClearMatteBoxes();
	EXPECT_EQ( g_MatteBoxList.GetCount(), 0u );
}

TEST_F( ScriptWorldTest, SwitchesMenusCommandSlotsAndSharedSight ) {
	script.EnableFateAccumulation( false );
	EXPECT_FALSE( IsFateAccumulationOn() );
	EXPECT_FALSE( g_PlayerServices.isPowerAccumulationEnabled() );
	script.EnableFateAccumulation( true );
	EXPECT_TRUE( IsFateAccumulationOn() );
	script.EnableExperienceAccumulation( false );
	EXPECT_FALSE( g_GameOptions.experienceAccumulation );
	script.EnableExperienceAccumulation( true );

	script.EnableShroud( false );
	EXPECT_FALSE( g_FogOfWar.IsShroudEnabled() );
	script.EnableShroud( true );
	EXPECT_TRUE( g_FogOfWar.IsShroudEnabled() );

	script.ShareLOS( 0, 1, true );
	EXPECT_EQ( g_FogOfWar.GetShare( 0, 1 ), 1 );
	script.ShareLOS( 0, 1, false );
	EXPECT_EQ( g_FogOfWar.GetShare( 0, 1 ), 2 );
	script.ShareLOS( 0, 10, true );
	script.ShareLOS( NONE, 1, true );
	EXPECT_EQ( g_FogOfWar.GetShare( 0, 1 ), 2 );

	// builders' menu: two adds take two slots, one removal frees only the first
	int32_t type = -1;
	for ( int32_t t = 0; t < BuildingCommandSlots::NUM_TYPES && type < 0; t++ ) {
		type = static_cast<uint32_t>( t ) < g_DatabaseTableLengths[25] ? t : -1;
	}
	ASSERT_GE( type, 0 );
	g_BuildButtonSlots.Clear();
	const auto held = [&] {
		int n = 0;
		for ( int32_t i = 0; i < BuildButtonSlots::NUM_SLOTS; i++ ) {
			n += g_BuildButtonSlots.GetGood( i ).kind == 3 && g_BuildButtonSlots.GetGood( i ).id == type ? 1 : 0;
		}
		return n;
	};
	script.EnableBuildingTypeGood( type, true );
	script.EnableBuildingTypeGood( type, true );
	EXPECT_EQ( held(), 2 );
	script.EnableBuildingTypeGood( type, false );
	EXPECT_EQ( held(), 1 );
	EXPECT_EQ( g_BuildButtonSlots.GetGood( 0 ).kind, -1 ) << "the first slot holding it was freed";
	script.EnableBuildingTypeGood( 9999, true );
	script.EnableBuildingTypeEvil( type, true );
	EXPECT_EQ( g_BuildButtonSlots.GetEvil( 0 ).id, type );
	EXPECT_EQ( held(), 1 );

	// a technique taken off its building's slots leaves the slot empty (not removed), so a later add takes it again
	int32_t technique = -1, building = -1;
	for ( int32_t t = 0; t < static_cast<int32_t>( Player::NUM_TECHNIQUES ) && technique < 0; t++ ) {
		const int32_t b = static_cast<uint32_t>( t ) < g_DatabaseTableLengths[28] ? TechniqueValue::ResearchBuilding( *DatLoader::GetTechniqueType( t ) ) : -1;
		if ( b >= 0 && b < BuildingCommandSlots::NUM_TYPES ) {
			technique = t, building = b;
		}
	}
	ASSERT_GE( technique, 0 ) << "the sample data has a technique with its building";
	const auto slotOf = [&] {
		for ( int32_t i = 0; i < BuildingCommandSlots::NUM_SLOTS; i++ ) {
			const CommandSlot c = g_BuildingCommandSlots.GetSlot( building, i );
			if ( c.kind == BuildingCommandSlots::KIND_RESEARCH && c.id == technique ) {
				return i;
			}
		}
		return -1;
	};
	script.EnableTechnique( static_cast<unsigned int>( technique ), true );
	const int32_t slot = slotOf();
	ASSERT_GE( slot, 0 );
	script.EnableTechnique( static_cast<unsigned int>( technique ), false );
	EXPECT_EQ( slotOf(), -1 );
	EXPECT_EQ( g_BuildingCommandSlots.GetSlot( building, slot ).kind, BuildingCommandSlots::KIND_EMPTY );
	g_BuildingCommandSlots.AddFirstFree( building, BuildingCommandSlots::KIND_RESEARCH, technique ); // a building's own add
	EXPECT_EQ( slotOf(), slot ) << "the freed slot is reused";
	script.EnableTechnique( 69, true );

	// GainTechnique changes nothing
	const Player *p = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( p, nullptr );
	std::vector<bool> before;
	for ( uint32_t t = 0; t < Player::NUM_TECHNIQUES; t++ ) {
		before.push_back( p->HasTechnique( t ) );
	}
	for ( uint32_t t = 0; t < Player::NUM_TECHNIQUES; t++ ) {
		script.GainTechnique( 0, t );
	}
	for ( uint32_t t = 0; t < Player::NUM_TECHNIQUES; t++ ) {
		EXPECT_EQ( p->HasTechnique( t ), before[t] ) << t;
	}

	unsigned int cost = 12345;
	script.GlobalSpellGetCost( 0x7FFFFFF0u, cost );
	EXPECT_EQ( cost, 12345u ) << "a spell without a row leaves the cost";
	if ( g_DatabaseTableLengths[128] > 0 ) {
		script.GlobalSpellGetCost( 0, cost );
		EXPECT_NE( cost, 12345u );
	}
}

// The tech level is the player's set-up word (10 unless the set-up says otherwise): the computer players' plans
// and the command card read it, and it is simulation state.
TEST_F( ScriptWorldTest, SetPlayerTechLevelReachesThePlannersAndTheCommandCard ) {
	const Player *p = g_PlayerManager.GetPlayer( 0 );
	const Player *other = g_PlayerManager.GetPlayer( 1 );
	ASSERT_NE( p, nullptr );
	ASSERT_NE( other, nullptr );
	EXPECT_EQ( p->techLevel, 10 );
	ASSERT_NE( g_GameConsoleServices.getTechLevel, nullptr );
	ASSERT_NE( g_GameConsoleServices.getRequiredTechLevel, nullptr );

	const uint64_t before = g_StateHashRegistry.Compute();
	struct Case {
		uint32_t player;
		uint32_t level;
		int32_t	 expected; // player 0's level after the call
	};
	const Case cases[] = {
		{ 0, 0, 0 },
		{ 0, 3, 3 },
		{ 10, 7, 3 },	// no such player
		{ NONE, 7, 3 }, // no such player
		{ 0, NONE, std::numeric_limits<int32_t>::max() },
		{ 0, 1, 1 },
	};
	for ( const Case &c : cases ) {
		script.SetPlayerTechLevel( c.player, c.level );
		EXPECT_EQ( p->techLevel, c.expected ) << c.player << " " << c.level;
		EXPECT_EQ( GetComputerWorld().GetTechLevel( 0 ), c.expected );
		EXPECT_EQ( g_GameConsoleServices.getTechLevel( 0 ), c.expected );
	}
	EXPECT_EQ( other->techLevel, 10 ) << "only the named player changes";
	EXPECT_NE( g_StateHashRegistry.Compute(), before );

	// what the card and the planners compare it with: unit type 3 asks level 1, the sample buildings none
	EXPECT_EQ( g_GameConsoleServices.getRequiredTechLevel( 1, 3 ), 1 );
	EXPECT_EQ( g_GameConsoleServices.getRequiredTechLevel( 3, 0 ), 0 );
	EXPECT_EQ( GetComputerWorld().GetBuildingType( 0 )->techLevel, 0 );
	const TechniqueTypeRecord *technique = TechniqueRow( 0 );
	ASSERT_NE( technique, nullptr );
	EXPECT_EQ( g_GameConsoleServices.getRequiredTechLevel( 2, 0 ), TechniqueValue::RequiredTechLevel( *technique ) );
	EXPECT_EQ( g_GameConsoleServices.getRequiredTechLevel( 1, 9999 ), 0 ) << "no row, no level";
	EXPECT_EQ( g_GameConsoleServices.getRequiredTechLevel( 7, 0 ), 0 ) << "no such kind";
}

// The model detail is a local setting: every unit, building and map object model (and those made later) goes
// to the full level, and nothing the simulation reads changes.
TEST_F( ScriptWorldTest, RestoreModelLODPutsEveryModelAtFullDetailAndLeavesTheSimulation ) {
	Create( 0, 60.0f, 60.0f );
	Create( 1, 70.0f, 60.0f );
	const auto levels = [] {
		std::vector<int32_t> out;
		const auto			 add = [&out]( WorldModel *m ) {
			  if ( WorldModelInstance *w = dynamic_cast<WorldModelInstance *>( m ) ) {
				  out.push_back( w->GetInstance().GetDetailLevel() );
			  }
		};
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			add( u->GetModel() );
		}
		Q_List<Building>::Node *it = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
			add( b->GetModelInstance() );
		}
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			add( o->GetModelInstance() );
		}
		return out;
	};
	const size_t models = levels().size();
	ASSERT_GT( models, 3u );
	const uint64_t hash = g_StateHashRegistry.Compute();

	g_GameOptions.SetModelDetail( 2 );
	EXPECT_EQ( levels(), std::vector<int32_t>( models, 2 ) );
	EXPECT_EQ( g_StateHashRegistry.Compute(), hash ) << "the detail level is no simulation state";
	Create( 0, 65.0f, 65.0f );
	EXPECT_EQ( levels(), std::vector<int32_t>( models + 1, 2 ) ) << "a model made later takes the level";
	const uint64_t hashAtTwo = g_StateHashRegistry.Compute();

	script.RestoreModelLOD();
	EXPECT_EQ( g_GameOptions.GetModelDetail(), 0u );
	EXPECT_EQ( g_GameOptions.previousModelDetail, 2u );
	EXPECT_EQ( levels(), std::vector<int32_t>( models + 1, 0 ) );
	EXPECT_EQ( g_StateHashRegistry.Compute(), hashAtTwo );
}

TEST_F( ScriptWorldTest, PortraitsAndEffects ) {
	Record();
	const uint32_t	  u = Create( 0, 70.0f, 80.0f );
	const std::string ACTOR = " " + std::to_string( SCRIPT_PORTRAIT_ACTOR ) + " ";
	struct Case {
		const char				*what;
		std::function<void()>	 call;
		std::vector<std::string> calls;
	};
	const std::vector<Case> cases = {
		{ "right portrait shown", [&] { script.DialogueEnableRightPortrait( true ); }, { "portrait 1 " + std::to_string( SCRIPT_PORTRAIT_SHOW ) + " 1 0 0" } },
		{ "an actor and a unit", [&] { script.DialogueSetLeftPortraitActor( 3, u ); }, { "portrait 0" + ACTOR + "3 " + std::to_string( u ) + " 0" } },
		{ "no name, no unit", [&] { script.DialogueSetRightPortraitActor( NONE, 0x12345u ); }, { "portrait 1" + ACTOR + std::to_string( NONE ) + " " + std::to_string( NONE ) + " 0" } },
		{ "actor 38", [&] { script.DialogueSetRightPortraitActor( 38, u ); }, {} },
		{ "a NaN alpha", [&] { script.DialogueSetLeftPortraitUnitAlpha( NaN ); }, {} },
		{ "a background alpha", [&] { script.DialogueSetLeftPortraitBackgroundAlpha( 0.5f ); }, { "portrait 0 " + std::to_string( SCRIPT_PORTRAIT_BACKGROUND_ALPHA ) + " 0 0 50" } },
		{ "effect type -1", [&] {
			 Q_Vector		at( 10.0f, 10.0f, 0.0f, 1.0f );
			 unsigned int	e = 0;
			 script.EffectPlayPosition( NONE, at, e );
			 EXPECT_EQ( e, NONE );
		 },
		  {} },
		{ "an effect outside the map, turned", [&] {
			 Q_Vector		at( -5.0f, 20.0f, 0.0f, 1.0f );
			 unsigned int	e = 0;
			 script.EffectPlayPosition( 2, at, 90.0f, e );
			 EXPECT_EQ( e, 5u );
		 },
		  { "effect 2 1 2000 157" } },
		{ "an effect at a NaN point", [&] {
			 Q_Vector		at( NaN, 20.0f, 0.0f, 1.0f );
			 unsigned int	e = 0;
			 script.EffectPlayPosition( 2, at, e );
			 EXPECT_EQ( e, NONE );
		 },
		  {} },
		{ "kill a token", [&] { script.EffectKillEffect( 5 ); }, { "kill 5" } },
		{ "kill none", [&] { script.EffectKillEffect( NONE ); }, {} },
	};
	for ( const Case &c : cases ) {
		s_Calls.clear();
		c.call();
		EXPECT_EQ( s_Calls, c.calls ) << c.what;
	}

	// a fade with wait waits the script's own time, not the fade's
	const uint32_t call = RunBlocking( []( BattleScriptInterface * ) {} );
	// a wait of 0 ends at the next step, long before the 3 s fade
	EXPECT_LE( RunBlocking( []( BattleScriptInterface *s ) { s->DialogueFadeRightPortraitUnitToAlpha( 3000, 0.0f, true, 0 ); } ), call + 100u );
	const uint32_t waited = RunBlocking( []( BattleScriptInterface *s ) { s->DialogueFadeLeftPortraitBackgroundToAlpha( 3000, 1.0f, true, 500 ); } );
	EXPECT_GE( waited, call + 500u );
	EXPECT_LT( waited, call + 700u );
}

TEST_F( ScriptWorldTest, ScriptEffectTokensCountAlikeWhetherOrNotAnEffectIsDrawn ) {
	// bound: the headless game draws no effects, but the tokens still count
	Q_Vector	   at( 30.0f, 30.0f, 0.0f, 1.0f );
	unsigned int   a = NONE, b = NONE;
	const uint32_t counter = g_EffectInstanceManager.GetScriptTokenCounter();
	script.EffectPlayPosition( 1, at, a );
	script.EffectPlayWayPoint( 1, 0, 45.0f, b );
	EXPECT_EQ( a, counter );
	EXPECT_EQ( b, counter + 1 );
	script.EffectKillEffect( a );
	script.EffectKillEffect( 0x7FFFFFF0u );
	EXPECT_EQ( g_EffectInstanceManager.GetScriptTokenCounter(), counter + 2 );
}

TEST_F( ScriptWorldTest, ConvertAndDeleteAPlayersUnits ) {
	for ( int i = 0; i < 3; i++ ) {
		Create( 1, 60.0f + 4.0f * static_cast<float>( i ), 60.0f );
	}
	const uint32_t dying = Create( 1, 80.0f, 60.0f );
	script.UnitKill( dying );
	ASSERT_TRUE( ScriptResolveUnit( dying ) == nullptr || ScriptResolveUnit( dying )->IsDeadOrIncapacitated() );
	const uint32_t			ownBefore = CountUnits( 0, true );
	const uint32_t			theirs = CountUnits( 1, true );
	uint32_t				buildingsBefore = 0;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( 1, &it ); b != nullptr; b = g_BuildingManager.GetNextBuildingOfPlayer( 1, &it ) ) {
		buildingsBefore++;
	}
	const uint32_t ownBuildingsBefore = [] {
		uint32_t				n = 0;
		Q_List<Building>::Node *i = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( 0, &i ); b != nullptr; b = g_BuildingManager.GetNextBuildingOfPlayer( 0, &i ) ) {
			n++;
		}
		return n;
	}();

	script.ConvertPlayer( 1, 0 );
	EXPECT_EQ( CountUnits( 1, true ), 0u );
	EXPECT_EQ( CountUnits( 0, true ), ownBefore + theirs );
	if ( ScriptResolveUnit( dying ) != nullptr ) {
		EXPECT_EQ( ScriptResolveUnit( dying )->GetPlayer(), 1 ) << "the dying unit stays with the old player";
	}
	uint32_t ownBuildings = 0;
	it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( 0, &it ); b != nullptr; b = g_BuildingManager.GetNextBuildingOfPlayer( 0, &it ) ) {
		ownBuildings++;
	}
	EXPECT_EQ( ownBuildings, ownBuildingsBefore + buildingsBefore );
	script.ConvertPlayer( 0, 9 );
	script.ConvertPlayer( 0, 0 );
	EXPECT_EQ( CountUnits( 0, true ), ownBefore + theirs );

	// deleting one player's units gives their population back and leaves the other's
	Create( 1, 60.0f, 70.0f );
	Player		  *p0 = g_PlayerManager.GetPlayer( 0 );
	const uint32_t used = p0->populationUsed;
	const uint32_t other = CountUnits( 1, false );
	script.DeleteAllUnitsForPlayer( 0 );
	EXPECT_EQ( CountUnits( 0, false ), 0u );
	EXPECT_LT( p0->populationUsed, used );
	EXPECT_EQ( CountUnits( 1, false ), other );
}

TEST_F( ScriptWorldTest, KillAllUnitsForPlayerTakesEveryBodyStraightToItsRemoval ) {
	const uint32_t dying = Create( 1, 80.0f, 60.0f );
	script.UnitKill( dying ); // already dying: not killed again, but its body goes too
	Create( 1, 84.0f, 60.0f );
	const uint32_t own = CountUnits( 0, true );
	script.KillAllUnitsForPlayer( 1 );
	EXPECT_EQ( CountUnits( 1, true ), 0u );
	uint32_t bodies = 0;
	Unit	*it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 1, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 1, &it ) ) {
		const UnitState *s = GetUnitState( u );
		ASSERT_NE( s, nullptr );
		EXPECT_EQ( s->state, 3 );
		EXPECT_EQ( s->substate, 5 ) << "the corpse's removal phase";
		bodies++;
	}
	EXPECT_GE( bodies, 2u );
	EXPECT_EQ( CountUnits( 0, true ), own );
	script.KillAllUnitsForPlayer( 9 );
}

TEST_F( ScriptWorldTest, CinematicEndGameSetsTheSharedResultAndOpensTheEndScreens ) {
	Record();
	const int32_t state = g_ApplicationObject.GetState();
	script.CinematicEndGame( false );
	EXPECT_TRUE( g_TurnController.gameOver );
	EXPECT_EQ( g_TurnController.localResult, 1 );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_GAME_OVER );
	EXPECT_EQ( g_GameOverPending, 1 );
	EXPECT_EQ( s_Calls, std::vector<std::string>{ "fade 0 500" } );
	g_GameOverPending = 0;
	g_ApplicationObject.SetState( state );
}

TEST_F( ScriptWorldTest, FlashSpotlightAndHeroPortrait ) {
	Record();
	const uint32_t u = Create( 0, 70.0f, 80.0f );
	Unit		  *unit = ScriptResolveUnit( u );
	ASSERT_NE( unit, nullptr );
	script.UnitFlash( u, 0.5f, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 3, 0.5f );
	EXPECT_TRUE( unit->IsFlashing() );
	script.UnitFlash( u, 0.5f, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 0, 0.5f );
	EXPECT_FALSE( unit->IsFlashing() ) << "a new flash replaces the running one";
	script.UnitFlash( u, NaN, Q_Color(), 3, 0.5f );
	EXPECT_FALSE( unit->IsFlashing() );

	// two calls leave two lights; the colour is clamped, the light 10 above the unit
	script.UnitSpotlightUnit( u, false, 2.0f, -1.0f, 0.5f );
	script.UnitSpotlightUnit( u, true, 2.0f, -1.0f, 0.5f );
	const std::string light = "light " + Num( unit->position.z + 10.0f ) + " 100 0 50";
	EXPECT_EQ( s_Calls, ( std::vector<std::string>{ light, light } ) );
	s_Calls.clear();
	script.UnitSpotlightUnit( 0x12345u, true, 1.0f, 1.0f, 1.0f );
	EXPECT_TRUE( s_Calls.empty() );

	// bound: removing from the hero portrait adds too
	hotkeys::ClearHeroPortraits();
	script.UnitRemoveFromGlobalHeroPortrait( u );
	EXPECT_EQ( hotkeys::GetHeroPortrait( 0 ), static_cast<int32_t>( SOLDIER ) );
	script.UnitAddToGlobalHeroPortrait( u );
	EXPECT_EQ( hotkeys::GetHeroPortrait( 1 ), -1 ) << "a type already shown is not added again";
	hotkeys::ClearHeroPortraits();
}

} // namespace
