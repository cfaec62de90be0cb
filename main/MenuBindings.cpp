#include "main/MenuBindings.h"

#include <cstring>
#include <vector>

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "hud/GameInterface.h"
#include "menus/MenuManager.h"
#include "menus/MenuScreens.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuGameSetup.h"
#include "menus/MultiplayerText.h"
#include "menus/MultiplayerMenu.h"
#include "net/SessionServices.h"
#include "menus/StagingRoom.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ImageControl.h"
#include "effects/engine/Q_UVAnimation.h"
#include "platform/matchmaking/TcpLobbyClient.h"
#include "app/CommandLine.h"
#include "app/AppStartup.h"
#include "database/RulesRecords.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_TextureManager.h"
#include "render/device/Q_Rasterizer.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "world/Level.h"
#include "ui/WindowManager.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ReplayFile.h"
#include "audio/AudioManager.h"
#include "database/DatLoader.h"
#include "hud/GameConsole.h"
#include "hud/InGameDialogs.h"
#include "hud/GameMouse.h"
#include "hud/HotkeyBinder.h"
#include "hud/Objectives.h"
#include "menus/InGameScreens.h"
#include "menus/LoadGameScreen.h"
#include "menus/ReplayScreens.h"
#include "menus/StatsScreens.h"
#include "menus/TutorialSelect.h"
#include "units/UnitManagerClass.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "persist/SaveFile.h"
#include "platform/win/Clock.h"
#include "world/PlayerManager.h"

#include <cstdio>
#include <cstring>

namespace {

bool ProfilePlaylist( int32_t side, int32_t *themes, int32_t &count, bool &flag, uint8_t &volume ) {
	const PlayerProfile &p = ProfileManager::GetCurrentProfile();
	const int32_t		 list = side == 1 ? 0 : 1;
	count = p.music.lengths[list];
	count = count < 0 ? 0 : ( count > MenuManager::MAX_PLAYLIST ? MenuManager::MAX_PLAYLIST : count );
	count = count > static_cast<int32_t>( PROFILE_PLAYLIST_TRACKS ) ? static_cast<int32_t>( PROFILE_PLAYLIST_TRACKS ) : count;
	for ( int32_t i = 0; i < count; i++ ) {
		themes[i] = p.music.playlists[list][i];
	}
	flag = p.music.shuffle != 0;
	volume = p.sound.musicVolume;
	return true;
}

// The loading screen, built anew from layout 0 and pushed straight on the window stack.
int32_t PushLoadingScreen() {
	if ( !WindowManager::IsWindowStackStarted() ) {
		return 0;
	}
	g_LoadingScreen.Create( LoadingScreen::LAYOUT );
	if ( !g_LoadingScreen.IsCreated() ) {
		return 0;
	}
	WindowManager::PushWindow( &g_LoadingScreen );
	g_LoadProgress = 0.0f;
	return 1;
}

void ( *s_KillGameInterface )() = nullptr;

// The 128 x 128 preview on the device; `failed` when made but not lockable.
HQTEXTURE CreatePreview( const uint32_t *pixels, bool &failed ) {
	constexpr uint32_t SIDE = MapCatalogue::PREVIEW_SIDE;
	if ( !Q_Rasterizer::IsInitialised() ) {
		return nullptr;
	}
	HQTEXTURE  texture = Q_TextureManager::CreateDynamicTexture( SIDE, SIDE, 22, true );
	Q_Texture *t = texture != nullptr ? Q_TextureManager::GetTextureObject( texture ) : nullptr;
	if ( t == nullptr ) {
		return nullptr;
	}
	int32_t pitch = 0;
	void   *bits = nullptr;
	if ( !t->Lock( 0, false, pitch, bits ) || bits == nullptr || pitch < static_cast<int32_t>( SIDE * 4 ) ) {
		if ( bits != nullptr ) {
			t->Unlock();
		}
		Q_TextureManager::ReleaseTexture( texture );
		failed = true;
		return nullptr;
	}
	for ( uint32_t row = 0; row < SIDE; row++ ) {
		std::memcpy( static_cast<uint8_t *>( bits ) + static_cast<size_t>( pitch ) * row, pixels + row * SIDE, SIDE * 4 );
	}
	t->Unlock();
	t->UpdateDynamic();
	return texture;
}

// The pictures the previews are shown through: a blank UV animation of the whole texture for each preview
// shown once, given back with its texture.
struct PreviewPicture {
	HQTEXTURE	  texture;
	HQUVANIMATION picture;
	uint32_t	  generation; // the UV-animation pool's when the record was taken
};
std::vector<PreviewPicture> s_PreviewPictures;

void ShowPreview( Q_ImageControl *image, HQTEXTURE texture ) {
	HQUVANIMATION picture = nullptr;
	if ( texture != nullptr ) {
		for ( const PreviewPicture &p : s_PreviewPictures ) {
			if ( p.texture == texture && p.generation == Q_UVAnimation::GetPoolGeneration() ) {
				picture = p.picture;
			}
		}
		if ( picture == nullptr && ( picture = Q_UVAnimation::AcquireBlank() ) != nullptr ) {
			Q_UVAnimation::SetTexture( texture, *Q_UVAnimation::Get( picture ) );
			s_PreviewPictures.push_back( { texture, picture, Q_UVAnimation::GetPoolGeneration() } );
		}
	}
	image->SetAnimation( picture );
}

void ReleasePreview( HQTEXTURE texture ) {
	for ( auto p = s_PreviewPictures.begin(); p != s_PreviewPictures.end(); ) {
		if ( p->texture != texture ) {
			++p;
			continue;
		}
		// the texture is the catalogue's: the record goes back without it; one of a killed pool is gone already
		Q_UVAnimation *record = Q_UVAnimation::Get( p->picture );
		if ( p->generation == Q_UVAnimation::GetPoolGeneration() && record != nullptr ) {
			record->texture = nullptr;
			Q_UVAnimation::Release( p->picture );
		}
		p = s_PreviewPictures.erase( p );
	}
	Q_TextureManager::ReleaseTexture( texture );
}

void KillMenusAndInterface() {
	g_MenuManager.Shutdown();
	if ( s_KillGameInterface != nullptr ) {
		s_KillGameInterface();
	}
}

// ---- in-game screens, statistics and replays ----

bool s_GameMouseOff = false;
void ( *s_MouseDown )( int32_t, int32_t, int32_t, uint32_t ) = nullptr;
void ( *s_MouseWheel )( int32_t ) = nullptr;
void ( *s_ShowEndOfGame )() = nullptr;

// The wrappers the menus put around the game's own hooks. A hook the game bound again (a program started anew in
// the same process) is wrapped again; a hook already wrapped is left as it is.
void MenuMouseDown( int32_t button, int32_t x, int32_t y, uint32_t modifiers ) {
	if ( !s_GameMouseOff && s_MouseDown != nullptr ) {
		s_MouseDown( button, x, y, modifiers );
	}
}

void MenuMouseWheel( int32_t delta ) {
	if ( !s_GameMouseOff && s_MouseWheel != nullptr ) {
		s_MouseWheel( delta );
	}
}

// The statistics screens are the menus' classes.
void MenuShowEndOfGame() {
	PrepareStatsScreens( g_GameInterface.statsScreens );
	g_GameInterface.CreateStatsScreens();
	if ( s_ShowEndOfGame != nullptr ) {
		s_ShowEndOfGame();
	}
}

void FinishReplay() {
	g_GameSetup.replayToPlay.Clear();
	g_ReplayFile.Finish();
}

// A new game from the same setup: a new seed from the tick count (only local games get here).
void RestartGame() {
	FinishReplay();
	GameEnd();
	g_GameSetup.randomSeed = static_cast<uint32_t>( win::GetTickCount() );
	g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
}

bool ProfileName( uint32_t index, Q_String &out ) {
	uint32_t i = 0;
	for ( PlayerProfile *p = ProfileManager::GetFirstProfile(); p != nullptr; p = ProfileManager::GetNextProfile(), i++ ) {
		if ( i == index ) {
			out = p->names.name;
			return true;
		}
	}
	return false;
}

uint32_t CountBits( const uint32_t *words, uint32_t bits ) {
	uint32_t n = 0;
	for ( uint32_t b = 0; b < bits; b++ ) {
		n += ( words[b / 32] >> ( b % 32 ) ) & 1u;
	}
	return n;
}

// The name a player's row shows. A mission's players are named by their slot ("Player_1"): the local player shows
// its profile's name, and a computer its number among the computers ("Computer 1", the interface's texts).
constexpr int32_t TEXT_COMPUTER_NAMES = 7100, COMPUTER_NAME_TEXTS = 8;
Q_String		  StatsPlayerName( const Player &p, bool local, int32_t computer ) {
			 const bool slotNamed = p.name.Equals( Q_String( "Player_%d", p.id ) );
			 if ( local && !p.computer ) {
				 const Q_String &profile = ProfileManager::GetCurrentProfileName();
				 if ( !profile.IsEmpty() ) {
					 return profile;
		 }
	 }
			 Q_String shown;
			 if ( slotNamed && p.computer && computer >= 0 && computer < COMPUTER_NAME_TEXTS && g_GameInterfaceServices.getMessageText != nullptr &&
		  g_GameInterfaceServices.getMessageText( TEXT_COMPUTER_NAMES + computer, shown ) && !shown.IsEmpty() ) {
				 return shown;
	 }
			 return p.name;
}

void FillStatsPlayer( const Player &p, StatsPlayer &out, bool local, int32_t computer ) {
	const PlayerStatistics &s = p.statistics;
	out.slot = p.id;
	out.reportSlot = p.homeSlot >= 0 ? p.homeSlot : p.id;
	out.inGame = p.present;
	out.kind = p.computer ? 2 : 1;
	out.name = StatsPlayerName( p, local, computer );
	const uint32_t values[STATS_COUNT] = { s.unitsKilled, s.unitsCreated, s.workersCreated, s.unitsLost,
										   s.buildingsCreated, s.buildingsLost, s.buildingsDestroyed, s.turretBuildingsCreated,
										   s.specialUnitsCreated, s.specialUnitsLost, s.specialUnitsKilled, s.spellsCast,
										   s.foodGathered, s.oreGathered, s.powerLevelsGained, 0 };
	for ( int32_t i = 0; i < STATS_COUNT; i++ ) {
		out.stats[i] = static_cast<int32_t>( values[i] );
	}
	// upgrades: gear and techniques beyond what every player starts with
	Player fresh;
	fresh.ResetBattleGear();
	const int64_t owned = static_cast<int64_t>( CountBits( p.purchasedBattleGear, Player::NUM_BATTLE_GEAR ) ) +
						  CountBits( p.techniques, Player::NUM_TECHNIQUES );
	const int64_t given = CountBits( fresh.purchasedBattleGear, Player::NUM_BATTLE_GEAR );
	out.stats[15] = owned > given ? static_cast<int32_t>( owned - given ) : 0;
}

int32_t StatsPlayers( StatsPlayer *out, int32_t capacity ) {
	int32_t		  n = 0;
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	if ( const Player *p = g_PlayerManager.GetPlayer( local ); p != nullptr && n < capacity ) {
		FillStatsPlayer( *p, out[n++], true, -1 );
	}
	int32_t others = 0, computers = 0;
	for ( int32_t slot = 0; slot < Player::NUM_SLOTS && n < capacity && others < STATS_ROWS; slot++ ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		if ( slot == local || p == nullptr ) {
			continue;
		}
		others++;
		FillStatsPlayer( *p, out[n++], false, p->computer ? computers++ : -1 );
	}
	return n;
}

bool StatsWeights( float weights[STATS_COUNT] ) {
	for ( int32_t i = 0; i < STATS_COUNT; i++ ) {
		const OneValueRecord *row = g_DatabaseLoaded ? DatLoader::GetTable136Row( i ) : nullptr;
		weights[i] = 0.0f;
		if ( row != nullptr && row->IsPresent() ) {
			std::memcpy( &weights[i], &row->value1, sizeof( float ) );
		}
	}
	return g_DatabaseLoaded;
}

bool StatsAwards( StatsAward awards[STATS_AWARD_ROWS] ) {
	for ( int32_t i = 0; i < STATS_AWARD_ROWS && g_DatabaseLoaded; i++ ) {
		const StatsScreenAwardRecord *row = DatLoader::GetStatsScreenAward( i );
		awards[i] = StatsAward();
		if ( row != nullptr && row->IsPresent() ) {
			awards[i].present = true;
			awards[i].priority = row->value1;
			awards[i].statistic[0] = row->value2;
			awards[i].statistic[1] = row->value3;
			awards[i].statistic[2] = row->value4;
			awards[i].statistic[3] = row->value5;
			awards[i].textId = row->value6;
		}
	}
	return g_DatabaseLoaded;
}

void BindPlayScreens() {
	InGameMenuServices &m = g_InGameMenuServices;
	m.saveGame = []( const Q_String &path ) { return SaveGameToFile( path, 0.09f ); };
	m.openSavedGame = []( const Q_String &path ) { return OpenSavedGame( path ); };
	m.getProfileName = ProfileName;
	m.getLastProfileName = []( Q_String &out ) {
		out = ProfileManager::GetLastProfileName();
		return !out.IsEmpty();
	};
	m.setGameMouseEnabled = []( bool enabled ) {
		s_GameMouseOff = !enabled;
		if ( !enabled ) {
			g_GameMouse.ResetInput();
		}
	};
	m.restartGame = RestartGame;
	// the game mouse takes no presses and no wheel while an in-game screen holds it (none holds it at the start)
	s_GameMouseOff = false;
	if ( g_GameMouseHooks.onButtonDown != nullptr && g_GameMouseHooks.onButtonDown != MenuMouseDown ) {
		s_MouseDown = g_GameMouseHooks.onButtonDown;
		g_GameMouseHooks.onButtonDown = MenuMouseDown;
	}
	if ( g_GameMouseHooks.onWheel != nullptr && g_GameMouseHooks.onWheel != MenuMouseWheel ) {
		s_MouseWheel = g_GameMouseHooks.onWheel;
		g_GameMouseHooks.onWheel = MenuMouseWheel;
	}

	StatsServices &st = g_StatsServices;
	st.getPlayers = StatsPlayers;
	st.getWeights = StatsWeights;
	st.getAwards = StatsAwards;
	st.isGameWon = [] {
		const int32_t id = g_GameInterface.GetLastEndTextId();
		return id >= 4600 && id < 4700;
	};
	st.getGameTime = [] { return GameClock::TimeDifference( 0, g_GameClock.GetGameTime() ); };
	// a game without a script is one of the multiplayer list's maps, shown by its level name
	st.getLevelDisplayName = []( Q_String &out ) {
		if ( !g_GameSetup.scriptName.IsEmpty() ) {
			return false;
		}
		out = g_GameSetup.levelName;
		out.RemoveExtension();
		return !out.IsEmpty();
	};
	// a mission's level by its own title, else by its file's name
	st.getMissionLevelName = []( Q_String &out ) {
		out = g_Level.GetLevelName();
		if ( out.IsEmpty() ) {
			out = g_GameSetup.levelName;
			out.RemoveExtension();
		}
		return !out.IsEmpty();
	};
	st.getGameKindName = []( Q_String &out ) {
		MultiplayerText::GetGameTypeText( out, g_GameSetup.matchType );
		return !out.IsEmpty();
	};
	// a campaign mission runs its script (game kind 0)
	st.isCampaign = [] { return g_GameOptions.gameType == 0 && !g_GameSetup.scriptName.IsEmpty(); };
	st.getRealTime = [] { return static_cast<uint32_t>( win::GetTickCount() ); };
	st.playSound = []( int32_t sound ) { g_AudioManager.PlaySound( sound, -1.0f, 0.0f ); };
	st.quietAudio = [] {
		g_AudioManager.SetMusicVolume( 0.5f, 5.0f );
		g_AudioManager.StopAllSounds( 0.5f );
		g_GameClock.Resume();
	};
	st.finishReplay = FinishReplay;
	st.playAgain = [] {
		GameEnd();
		g_GameSetup.randomSeed = static_cast<uint32_t>( win::GetTickCount() );
		g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
	};
	st.playReplayOfThisGame = [] {
		Q_String path;
		ProfileManager::GetReplayFilePath( path );
		g_GameSetup.replayToPlay.Assign( path );
		GameEnd();
		g_NetworkSession.SetMode( 0, true );
		g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
		return true;
	};

	ReplayServices &r = g_ReplayServices;
	r.getWorkingReplayPath = ProfileManager::GetReplayFilePath;
	r.getCurrentProfileName = []( Q_String &out ) {
		out = ProfileManager::GetCurrentProfile().names.name;
		return !out.IsEmpty();
	};
	r.playReplay = []( const Q_String &path ) {
		g_GameSetup.replayToPlay.Assign( path );
		GameEnd();
		g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
	};

	if ( g_AppServices.showEndOfGameScreens != nullptr && g_AppServices.showEndOfGameScreens != MenuShowEndOfGame ) {
		s_ShowEndOfGame = g_AppServices.showEndOfGameScreens;
		g_AppServices.showEndOfGameScreens = MenuShowEndOfGame;
	}

	// the console's two buttons (the game-menu key is the hotkey binder's action 1)
	g_GameConsoleServices.openInGameMenu = MenuManager::OpenInGameMenuFromConsole;
	g_GameConsoleServices.openObjectives = MenuManager::OpenObjectivesFromConsole;
	TutorialServices &t = g_TutorialServices;
	t.getPlayerName = []( Q_String &out ) { out = ProfileManager::GetCurrentProfileName(); };
	// the tutorial and skirmish starts: the menus (and their scene) go first, then the new game
	t.startGame = [] {
		g_UnitManager.SetUnitDamageEnabled( true );
		g_MenuManager.LeaveMenus( true );
		g_GameInterface.LeaveFrontEnd();
		g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
	};
	g_ObjectiveServices.appendHintHistory = []( const Q_String &text ) { g_ObjectivesLog.AddHint( text ); };
	// the networked start from the staging room: the menus (and their scene) go before the game loads
	g_AppServices.closeSetupScreens = [] {
		if ( g_MenuManager.GetState() != MenuManager::STATE_NONE ) {
			g_NetworkSession.SetChatCallback( nullptr, nullptr );
			g_UnitManager.SetUnitDamageEnabled( true );
			g_MenuManager.LeaveMenus( true );
			g_GameInterface.LeaveFrontEnd();
		}
	};
}

} // namespace

/*
================
BindMenus
================
*/
namespace {

std::string s_LobbyAddress;
uint16_t	s_LobbyPort = 0;

std::unique_ptr<mm::Kit> ConnectLobby( const mm::callbacks_t &callbacks ) {
	return mm::ConnectTcpLobby( s_LobbyAddress, s_LobbyPort, callbacks, 0x0100007Fu );
}

// "-lobby a.b.c.d:port": the lobby server the internet screens log in to; without it they cannot reach one. The
// bindings come before start-up reads the command line: it is read here.
void BindLobbyServer() {
	ReadCommandLine( g_CommandLine );
	Q_String value;
	if ( !FindCommandLineOption( "lobby", &value ) || !mm::ParseLobbyAddress( value.GetNarrow(), s_LobbyAddress, s_LobbyPort ) ) {
		return;
	}
	MatchmakingAdapter::SetKitFactory( ConnectLobby );
}

} // namespace

void BindMenus() {
	AppShellServices &s = g_AppServices;
	s.runMenuActions = [] { g_MenuManager.RunActions( 2 ); };
	s.isSceneMenuState = [] { return g_MenuManager.IsSceneMenuState(); };
	s.isPlainMenuState = [] { return g_MenuManager.IsPlainMenuState(); };
	s.enterMenuState = []( int32_t state ) { g_MenuManager.EnterState( state ); };
	s.freezeMenuCursor = FreezeMenuCursor;
	s.unfreezeMenuCursor = UnfreezeMenuCursor;
	s.createMenuCursor = [] { g_MenuManager.GetCursor().Start(); };
	s.pushLoadingScreen = PushLoadingScreen;
	// the menus' screens give their templates back before the interface that caches them goes
	if ( s.killGameInterface != KillMenusAndInterface ) {
		s_KillGameInterface = s.killGameInterface;
		s.killGameInterface = KillMenusAndInterface;
	}
	// the game interface's enter-menus step: its preparations, the menus, then its menus-active flag
	s.showMainMenuScreens = [] {
		g_GameInterface.CloseModalPanels();
		g_MenuManager.EnterMenus();
		g_GameInterface.EnterFrontEnd();
	};

	GameInterfaceServices &g = g_GameInterfaceServices;
	g.isOverMenuScreen = []( float x, float y ) { return g_MenuManager.IsPointOverMenu( x, y ); };
	g.isMenuFrameless = [] { return g_MenuManager.IsPlainMenuState() || g_MenuManager.IsSceneMenuState(); };
	g.updateMenus = [] { g_MenuManager.Update(); };
	g.drawMenus = []( int32_t pass ) { g_MenuManager.Draw( pass ); };
	g.introSkip = [] { g_MenuManager.SkipIntro(); };
	g.updateMenuLayouts = [] { g_MenuManager.UpdateScreenLayouts(); };
	g.enterMenuState = []( int32_t state ) { g_MenuManager.EnterState( state ); };
	g.setMenuExitFlag = [] { g_MenuManager.exitChosen = true; };

	g_GameInitServices.postMenuRequests = [] { g_MenuManager.PostLoaderRequests(); };

	MenuServices &m = g_MenuServices;
	m.shutdownGame = GameEnd;
	m.getProfilePlaylist = ProfilePlaylist;
	m.clearObjectivesFromMenu = [] { g_ObjectivesLog.openedFromMenu = false; };
	m.getTickCount = [] { return static_cast<uint32_t>( win::GetTickCount() ); };
	// the console's help step, so the box of the button pressed is asked for this frame too
	m.hoverInfoPanel = [] {
		if ( GameConsole *c = dynamic_cast<GameConsole *>( g_GameInterface.console ) ) {
			c->ShowHelp();
		}
	};
	m.isGameOverQuitting = [] { return g_GameInterface.gameOverPanel != nullptr && g_GameInterface.gameOverPanel->IsQuitting(); };
	// the staging room's start message: its screen leaves the window stack before the game is set up
	g_SessionServices.popTopScreen = [] { g_GameInterface.PopScreen(); };
	m.deleteSavedGameRow = []( int32_t row ) { g_LoadGameScreen.DeleteRow( row ); };
	BindPlayScreens();
	m.startMenuScene = MenuGameSetup::SetUpMenuScene;
	m.startCommandLineMultiplayer = MenuGameSetup::StartCommandLineMultiplayer;
	m.freeMapCatalogue = MapCatalogue::Clear;
	s.freeStagingRoomLevels = MapCatalogue::Clear;
	// a display change recreates the previews on the new device, then the screens show them again
	g.updateMenuLayouts = [] {
		MapCatalogue::Rebuild();
		g_MenuManager.UpdateScreenLayouts();
	};
	g_MapCatalogueServices.createPreview = CreatePreview;
	g_MapCatalogueServices.releasePreview = ReleasePreview;
	g_MapCatalogueServices.showPreview = ShowPreview;
	g_ProfileServices.getMultiplayerLevelCount = [] { return MapCatalogue::GetCount(); };
	g_ProfileServices.getMultiplayerLevelName = []( uint32_t index, Q_String &name ) {
		MapCatalogue::FileAt( static_cast<int32_t>( index ), name );
	};
	g_GameInitServices.getDefaultGameSpeed = [] { return g_GameConstants != nullptr ? g_GameConstants->field44 : 4; };
	g_SessionServices.isMatchmakingActive = InternetService::IsMatchmakingActive;
	g_SessionServices.leaveMatchmaking = InternetService::LeaveMatchmaking;
	BindLobbyServer();
	m.restartSceneAnimations = []( uint32_t time ) {
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			u->RestartAnimation( time );
		}
	};
	// a room asked for on the command line goes through the menus: the scene, then the staging room or the join
	g_CommandLineServices.runRoom = [] {
		g_MenuManager.commandLineMultiplayer = true;
		return 3;
	};
	// a game loaded while a session is open goes on as a networked game
	g_AppServices.isMultiplayerLoad = [] { return g_NetworkSession.GetMode() != 0; };
}

/*
================
UnbindMenus
================
*/
void UnbindMenus() {
	g_MenuManager.Reset();
	s_KillGameInterface = nullptr;
	g_MenuServices = MenuServices();
	g_CommandLineServices.runRoom = nullptr;
	g_AppServices.isMultiplayerLoad = nullptr;
	GameInterfaceServices &g = g_GameInterfaceServices;
	g.isOverMenuScreen = nullptr;
	g.isMenuFrameless = nullptr;
	g.updateMenus = nullptr;
	g.drawMenus = nullptr;
	g.introSkip = nullptr;
	g.updateMenuLayouts = nullptr;
	g.enterMenuState = nullptr;
	g.setMenuExitFlag = nullptr;
	g_GameInitServices.postMenuRequests = nullptr;
	MapCatalogue::Clear();
	g_MapCatalogueServices = MapCatalogueServices();
	g_ProfileServices = ProfileServices();
	g_GameInitServices.getDefaultGameSpeed = nullptr;
	g_SessionServices.isMatchmakingActive = nullptr;
	g_SessionServices.leaveMatchmaking = nullptr;
	g_SessionServices.popTopScreen = nullptr;
	g_AppServices.freeStagingRoomLevels = nullptr;
	g_AppServices.closeSetupScreens = nullptr;
}

namespace {

// " name=x,y"
void AppendPoint( char *out, unsigned int size, int &used, const char *name, float x, float y ) {
	if ( used > 0 && static_cast<unsigned int>( used ) < size ) {
		used += std::snprintf( out + used, size - static_cast<unsigned int>( used ), " %s=%.4f,%.4f", name, x, y );
	}
}

/*
================
FormatStagingRowsTrace

The slots' kinds, colours and teams as the set-up record holds them; the centres of the first row's
colour and team lists and the third row's slot-type list; and while one of those is open, the centre of each line
it shows (opt0 for its first line).
================
*/
void FormatStagingRowsTrace( char *out, unsigned int size, int &used ) {
	// kinds as one digit a slot, colours and teams as lists
	const char *const formats[3] = { " kinds=", " colours=", " teams=" };
	for ( int32_t field = 0; field < 3; field++ ) {
		for ( int32_t i = 0; i < GameSetup::NUM_PLAYER_SLOTS && used > 0 && static_cast<unsigned int>( used ) < size; i++ ) {
			const GameSetupSlot &slot = g_GameSetup.slots[i];
			const int32_t		 value = field == 0 ? slot.playerType : field == 1 ? slot.colour :
																					 slot.team;
			used += std::snprintf( out + used, size - static_cast<unsigned int>( used ), "%s%d",
								   i == 0 ? formats[field] : ( field == 0 ? "" : "," ), value );
		}
	}
	const struct {
		const char *name;
		int32_t		id;
	} lists[] = { { "colour0", StagingRoom::COLOUR[0] }, { "team0", StagingRoom::TEAM }, { "type2", StagingRoom::SELECTOR + 2 } };
	char name[16];
	for ( const auto &l : lists ) {
		const Q_ComboControl *c = dynamic_cast<const Q_ComboControl *>( g_StagingRoom.FindControl( l.id ) );
		if ( c == nullptr ) {
			continue;
		}
		AppendPoint( out, size, used, l.name, c->GetX() + c->GetWidth() * 0.5f, c->GetY() + c->GetHeight() * 0.5f );
		if ( !c->IsOpen() ) {
			continue;
		}
		float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
		c->GetTextArea( left, top, right, bottom );
		const uint32_t first = c->GetFirstVisibleLine();
		for ( uint32_t k = 0; k < c->GetLinesPerPage() && first + k < c->GetLineCount(); k++ ) {
			std::snprintf( name, sizeof( name ), "opt%u", k );
			AppendPoint( out, size, used, name, ( left + right ) * 0.5f,
						 c->GetFirstLineY() + ( static_cast<float>( first + k ) + 0.5f ) * c->GetLineHeight() );
		}
	}
}

} // namespace

void FormatMenusTrace( char *out, unsigned int size ) {
	if ( size == 0 ) {
		return;
	}
	out[0] = 0;
	const MenuCommonStats *stats = GetStatsScreen();
	if ( stats != nullptr && g_GameInterface.IsStatsScreenOpen() ) {
		// the players' rows it shows: the lines of its name list seen whole, none cut off or scrolled away
		const Q_Control *names = stats->FindControl( MenuCommonStats::NAMES );
		uint32_t		 rows = 0;
		if ( names != nullptr && names->GetControlType() == 4 ) {
			const Q_ListControl &list = *static_cast<const Q_ListControl *>( names );
			const float			 h = list.GetLineHeight(), top = list.GetListTop(), bottom = top + list.GetVisibleHeight();
			for ( uint32_t i = 0; i < list.GetItemCount() && h > 0.0f; i++ ) {
				const float y = list.GetFirstLineY() + static_cast<float>( i ) * h;
				rows += y >= top - 0.001f && y + h <= bottom + 0.001f ? 1u : 0u;
			}
		}
		std::snprintf( out, size, "stats=%d counted=%d result=%s statrows=%u", stats->GetPanel(), stats->IsCounting() ? 0 : 1,
					   stats->GetResultName(), rows );
		return;
	}
	// a networked set-up in the menus or its game: the session's mode and port, the slots taken and ready, the set-up
	// checksum, the players in the session and the last drop (slot,reason; -1 none); in the staging room also its
	// Start (or Ready) button's centre and whether it is enabled, and the rows' fields (FormatStagingRowsTrace)
	if ( g_NetworkSession.GetMode() != 0 ) {
		uint32_t occupied = 0, ready = 0;
		for ( int32_t s = 0; s < GameSetup::NUM_PLAYER_SLOTS; s++ ) {
			occupied |= g_GameSetup.slots[s].takingPart ? 1u << s : 0u;
			ready |= g_GameSetup.slots[s].takingPart && g_GameSetup.slots[s].ready ? 1u << s : 0u;
		}
		int				 used = std::snprintf( out, size, "net=%d port=%u occupied=%02x ready=%02x setup=%08x players=%d drop=%d,%d",
											   g_NetworkSession.GetMode(), static_cast<unsigned>( g_NetworkSession.GetPort() ), occupied, ready,
											   GameCommandQueue::ComputeSetupChecksum(), g_NetworkSession.CountPlayers(),
											   g_NetworkSession.GetLastDropSlot(), g_NetworkSession.GetLastDropReason() );
		const Q_Control *start = WindowManager::IsWindowStackStarted() && WindowManager::GetTopWindow() == &g_StagingRoom ? g_StagingRoom.FindControl( StagingRoom::START ) : nullptr;
		if ( start != nullptr && used > 0 && static_cast<unsigned int>( used ) < size ) {
			used += std::snprintf( out + used, size - static_cast<unsigned int>( used ), " startbtn=%.4f,%.4f startok=%d",
								   start->GetX() + start->GetWidth() * 0.5f, start->GetY() + start->GetHeight() * 0.5f,
								   g_StagingRoom.IsStartEnabled() ? 1 : 0 );
			FormatStagingRowsTrace( out, size, used );
		}
	}
}
