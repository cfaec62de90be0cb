#include "main/InterfaceBindings.h"
#include "main/MenuBindings.h"
#include "persist/ProfileManager.h"
#include "main/ConsoleBindings.h"
#include "main/GameMouseBindings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/Q_Input.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "audio/AudioManager.h"
#include "audio/SubtitleSink.h"
#include "base/Q_TextTable.h"
#include "buildings/Building.h"
#include "buildings/BuildingCommandSlots.h"
#include "buildings/BuildingHurtWatch.h"
#include "buildings/BuildingManager.h"
#include "hud/CinematicTextOverlay.h"
#include "hud/DialoguePortraitPanel.h"
#include "hud/GameFonts.h"
#include "hud/GameCamera.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/HotkeyBinder.h"
#include "hud/InGameDialogs.h"
#include "hud/ScreenFader.h"
#include "hud/Minimap.h"
#include "hud/Objectives.h"
#include "hud/ScriptCamera.h"
#include "menus/InGameScreens.h"
#include "menus/LoadGameScreen.h"
#include "menus/MenuManager.h"
#include "menus/OptionLists.h"
#include "menus/SkirmishSetup.h"
#include "ui/Q_ComboControl.h"
#include "menus/OptionsScreens.h"
#include "net/Chat.h"
#include "net/CommandServices.h"
#include "net/NetworkSession.h"
#include "platform/win/Clock.h"
#include "render/device/Q_Rasterizer.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_ListControl.h"
#include "ui/WindowManager.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t TEXT_TABLE_INTERFACE = 29;
constexpr int32_t TEXT_PAUSED = 5100;
constexpr int32_t CONTEXT_GAME = 0;
constexpr float	  STREAM_FADE = 0.5f;

void ( *s_TearDownGame )() = nullptr;
Q_TextTableHandle s_InterfaceTexts = nullptr;

Player *LocalPlayer() { return g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() ); }

int32_t LocalSide() {
	const Player *p = LocalPlayer();
	return p != nullptr ? p->side : 1;
}

bool InterfaceText( int32_t id, Q_String &out ) {
	if ( s_InterfaceTexts == nullptr ) {
		s_InterfaceTexts = Q_TextTable::Acquire( TEXT_TABLE_INTERFACE );
	}
	return s_InterfaceTexts != nullptr && id >= 0 && s_InterfaceTexts->data->GetText( static_cast<uint32_t>( id ), out );
}

constexpr int32_t SIDE_TABLE = 19;

// The side record's announcer line for a victory (field 56) or a defeat (field 57); -1 none.
int32_t AnnouncerSound( int32_t side, bool victory ) {
	const SideRecord *row = DbRowChecked<SideRecord>( SIDE_TABLE, side );
	return row == nullptr ? -1 : victory ? row->field56 :
										   row->field57;
}

bool OverlaysOff() { return g_GameInterface.gameMenuOpen != 0; }

void BindInterfaceServices() {
	// a handle of an earlier run points into a text-table pool that start-up builds anew
	s_InterfaceTexts = nullptr;
	GameInterfaceServices &g = g_GameInterfaceServices;
	g.getLocalSide = LocalSide;
	g.isNetworkGame = [] { return g_NetworkSession.GetMode() != 0; };
	g.pauseGame = [] {
		g_GameClock.Pause();
		g_AudioManager.PauseStreams( STREAM_FADE );
	};
	g.resumeGame = [] {
		g_GameClock.Resume();
		g_AudioManager.ResumeStreams( STREAM_FADE );
	};
	g.sendNetworkResume = [] { g_NetworkSession.RequestPause( g_PlayerManager.GetLocalPlayerSlot(), false ); };
	g.parseChatLine = ParseChatLine;
	g.pushInputContext = []( int32_t context ) { g_HotkeyBinder.PushInputContext( context ); };
	g.popInputContext = [] { g_HotkeyBinder.PopInputContext(); };
	g.getCursorPosition = []( int32_t &x, int32_t &y ) { return Q_Input::GetCursorPosition( &x, &y ); };
	g.getTickCount = [] { return static_cast<uint32_t>( win::GetTickCount() ); };
	g.randomIndex = []( uint32_t count ) { return g_PresentationRandom.GetInt( count ); };
	g.getMusicVolume = [] { return g_AudioManager.GetMusicSystemVolume(); };
	g.setMusicVolume = []( float volume ) { g_AudioManager.SetMusicSystemVolume( volume, 0.0f ); };
	g.playSound = []( int32_t sound ) { g_AudioManager.PlaySound( sound, -1.0f, 0.0f ); };
	g.playNotice = []( int32_t sound ) { g_AudioManager.PlayNotice( sound, true ); };
	g.getAnnouncerSound = AnnouncerSound;
	g.stopAllSounds = []( float fade ) { g_AudioManager.StopAllSounds( fade ); };
	g.getMessageText = InterfaceText;

	NoticeServices &n = g_NoticeServices;
	n.getInterfaceText = InterfaceText;
	n.getPlayerName = []( int32_t slot, Q_String &out ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		if ( p == nullptr ) {
			return false;
		}
		out = p->name;
		return true;
	};
	n.getPlayerSide = []( int32_t slot ) {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr ? p->side : 0;
	};
	g_OverlayClock = [] { return g_GameClock.GetRenderTime(); };
}

// The HUD: panels pushed, the console last, the HUD up.
void ShowInGameScreens() {
	GameInterface &gi = g_GameInterface;
	if ( gi.playerPanel != nullptr ) {
		gi.PushScreen( gi.playerPanel, false );
	}
	gi.PushScreen( gi.infoPanel, false );
	gi.hudActive = 1;
	gi.PushScreen( gi.console, false );
	gi.PushScreen( gi.minimapPanel, false );
	// here on the main thread, not on the loader: activating a context rewrites the input layer's handlers
	g_HotkeyBinder.SetBaseContext( CONTEXT_GAME );
}

void SetUpInterface() {
	// Built for every game, new or saved, whether or not an interface shows it: the end-of-game test reads it.
	g_BuildingCommandSlots.Build();
	GameInterface &gi = g_GameInterface;
	gi.Reset();
	if ( WindowManager::IsWindowStackStarted() ) { // the headless game has no panels to build
		if ( !gi.CreateHudPanels( g_GameOptions.gameType ) ) {
			std::fprintf( stderr, "The HUD panels could not be built (layout %d and on)\n",
						  gi.console != nullptr && !gi.console->IsCreated() ? GameInterface::LAYOUT_CONSOLE : -1 );
		}
	}
	gi.hudActive = 1;
	gi.inputEnabled = 1;
	// in campaign and mission games the script dresses the HUD for its side
	if ( g_GameOptions.gameType != 0 && g_GameOptions.gameType != 1 ) {
		gi.SetSide( LocalSide() );
	}
}

void TearDownInterface() {
	GameInterface &gi = g_GameInterface;
	gi.CloseModalPanels();
	gi.HideCinematicBars();
	gi.UnloadHudPanels();
	// a screen that held the game mouse (the in-game menu left by its Restart, the game-over panel) went with the
	// game: the next game's mouse takes presses from its start
	if ( g_InGameMenuServices.setGameMouseEnabled != nullptr ) {
		g_InGameMenuServices.setGameMouseEnabled( true );
	}
	ResetTextOverlays();
	if ( s_InterfaceTexts != nullptr ) {
		Q_TextTable::Release( s_InterfaceTexts );
		s_InterfaceTexts = nullptr;
	}
	if ( s_TearDownGame != nullptr ) {
		s_TearDownGame();
	}
}

// The game's front end to the turn controller.
void ShowPauseDialog( bool paused ) {
	if ( paused ) {
		g_GameInterface.ShowMessage( TEXT_PAUSED, MessageDialog::NetworkPauseContinuation, true, false );
		g_AudioManager.PauseStreams( STREAM_FADE );
		return;
	}
	if ( WindowManager::GetTopWindow() == g_GameInterface.messageDialog && g_GameInterface.messageDialog != nullptr ) {
		g_GameInterface.PopScreen();
	}
	g_AudioManager.ResumeStreams( STREAM_FADE );
}

/*
================
The play trace

With QZ_TRACE_FILE set, a line per change and per second after the interface's frame: game ms, application and
menu state, the top window's layout, the message dialog's text id while it shows (msg) and the focused control, the input, HUD and in-game flags, the last press's
target (layout:control or game), the last step and its state hash, the objectives set, in a networked game the
players the session counts (peers) and the frame rate (fps), in a game what its computer players did (cpus,
cpubuilt, cputrained, cpufought, cpuunfought, the local player's losses: lost, and its buildings hurt: hurt), the seconds its time limit has left (timeleft, "-" without one) and whether it
is over (over), and once the game-over state holds the world the first step it stood still in (held). With QZ_HASH_FILE set too, every step's
"step hash" line (as the headless runner prints them, then each contributor's "key:hash") goes there, each run of steps after a line "run". Written only; the game never reads either.
================
*/
std::FILE  *s_HashLines = nullptr;
uint32_t	s_LastHashedStep = 0;
bool		s_HashedAStep = false;
std::string s_LastHashedLevel;

// A step that does not follow the last, or one of another level (a new game, the menu scene, a loaded game), starts
// a run: "run" goes first. The level tells a game loaded at the step after the menu scene's last from that scene.
void WriteHashLine( uint32_t step, uint64_t hash ) {
	if ( s_HashLines != nullptr ) {
		const char *level = g_GameSetup.levelName.GetNarrow();
		if ( !s_HashedAStep || step != s_LastHashedStep + 1 || s_LastHashedLevel != level ) {
			std::fprintf( s_HashLines, "run\n" );
		}
		s_HashedAStep = true;
		s_LastHashedStep = step;
		s_LastHashedLevel = level;
		std::fprintf( s_HashLines, "%u %016llx", step, static_cast<unsigned long long>( hash ) );
		// each contributor's own part after it, "key:hash", for finding where two games part
		g_StateHashRegistry.ComputeEach(
			[]( int32_t key, uint64_t part, void * ) { std::fprintf( s_HashLines, " %d:%016llx", key, static_cast<unsigned long long>( part ) ); },
			nullptr );
		std::fprintf( s_HashLines, "\n" );
		std::fflush( s_HashLines );
	}
}

// The centre of a list's item as "x,y" (window fractions); false when the item is not in view.
bool ListItemPlace( const Q_ListControl &list, uint32_t item, char *out, unsigned int size ) {
	const float h = list.GetLineHeight();
	const float y = list.GetFirstLineY() + ( static_cast<float>( item ) + 0.5f ) * h;
	if ( !( h > 0.0f ) || y < list.GetListTop() || y > list.GetListTop() + list.GetVisibleHeight() ) {
		return false;
	}
	std::snprintf( out, size, "%.4f,%.4f", list.GetX() + list.GetWidth() * 0.3f, y );
	return true;
}

const Q_ListControl *ListIn( const UiWindow &w, int32_t id ) {
	const Q_Control *c = w.FindControl( id );
	return c != nullptr && c->GetControlType() == 4 ? static_cast<const Q_ListControl *>( c ) : nullptr;
}

// The key page: each category line's place ("keycat<category>"), each action row's place ("keyrow<action>") and
// key ("keyof<action>", "-" for none). The skirmish set-up: each map's line by its title's letters and digits
// ("map8Highlands"). The load screen: each row's ("save" and its name's first word), the quick save's also as
// "quicksave". Nothing elsewhere.
// The prefix and the text's letters and digits (those of its first word alone when firstWord), as one name.
static void TraceName( char *name, std::size_t size, const char *prefix, const char *text, bool firstWord ) {
	std::size_t n = std::strlen( std::strcpy( name, prefix ) );
	for ( const char *c = text; *c != 0 && !( firstWord && *c == ' ' ) && n + 1 < size; c++ ) {
		if ( std::isalnum( static_cast<unsigned char>( *c ) ) ) {
			name[n++] = *c;
		}
	}
	name[n] = 0;
}

void FormatListsTrace( char *out, unsigned int size ) {
	out[0] = 0;
	if ( !WindowManager::IsWindowStackStarted() ) {
		return;
	}
	const UiWindow *top = WindowManager::GetTopWindow();
	unsigned int	used = 0;
	char			name[48], place[32];
	auto			add = [&]( const char *value ) {
		   const int n = std::snprintf( out + used, size - used, "%s%s=%s", used > 0 ? " " : "", name, value );
		   used = n > 0 && used + static_cast<unsigned int>( n ) < size ? used + static_cast<unsigned int>( n ) : used;
	};
	if ( top == &g_KeyBindingsPage ) {
		if ( const Q_ListControl *cats = ListIn( g_KeyBindingsPage, KeyBindingsPage::CATEGORIES ) ) {
			for ( uint32_t i = 0; i < cats->GetItemCount(); i++ ) {
				const int32_t category = OptionLists::GetKeyCategoryByOrder( static_cast<int32_t>( i ) );
				if ( category >= 0 && ListItemPlace( *cats, i, place, sizeof( place ) ) ) {
					std::snprintf( name, sizeof( name ), "keycat%d", category );
					add( place );
				}
			}
		}
		const Q_ListControl *rows = ListIn( g_KeyBindingsPage, KeyBindingsPage::TABLE );
		for ( int32_t i = 0; rows != nullptr && i < g_KeyBindingsPage.GetRowCount(); i++ ) {
			const int32_t action = g_KeyBindingsPage.GetRow( i ).action;
			if ( ListItemPlace( *rows, static_cast<uint32_t>( i ), place, sizeof( place ) ) ) {
				std::snprintf( name, sizeof( name ), "keyrow%d", action );
				add( place );
			}
			Q_String text, key;
			g_KeyBindingsPage.GetRowText( i, text, key );
			char shown[24];
			std::snprintf( shown, sizeof( shown ), "%s", key.IsEmpty() ? "-" : key.GetNarrow() );
			for ( char *c = shown; *c != 0; c++ ) {
				*c = *c == ' ' ? '_' : *c;
			}
			std::snprintf( name, sizeof( name ), "keyof%d", action );
			add( shown );
		}
	} else if ( top == &g_SkirmishSetup ) {
		// a drop-down's centre under the name; while it is open, the centre of each line it shows ("opt<line>")
		const auto addCombo = [&]( const Q_ComboControl &box, const char *boxName ) {
			std::snprintf( name, sizeof( name ), "%s", boxName );
			std::snprintf( place, sizeof( place ), "%.4f,%.4f", box.GetX() + box.GetWidth() * 0.5f, box.GetY() + box.GetHeight() * 0.5f );
			add( place );
			if ( !box.IsOpen() ) {
				return;
			}
			float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
			box.GetTextArea( left, top, right, bottom );
			const uint32_t first = box.GetFirstVisibleLine();
			for ( uint32_t k = 0; k < box.GetLinesPerPage() && first + k < box.GetLineCount(); k++ ) {
				std::snprintf( name, sizeof( name ), "opt%u", k );
				std::snprintf( place, sizeof( place ), "%.4f,%.4f", ( left + right ) * 0.5f,
							   box.GetFirstLineY() + ( static_cast<float>( first + k ) + 0.5f ) * box.GetLineHeight() );
				add( place );
			}
		};
		const auto comboOf = []( int32_t id ) -> const Q_ComboControl * {
			const Q_Control *c = g_SkirmishSetup.FindControl( id );
			return c != nullptr && c->GetControlType() == 6 ? static_cast<const Q_ComboControl *>( c ) : nullptr;
		};
		// each slot's type list ("sktype<slot>") and its selected line as one digit a slot ("sktypes")
		char types[SkirmishSetup::SLOTS + 1] = {};
		for ( int32_t i = 0; i < SkirmishSetup::SLOTS; i++ ) {
			const Q_ComboControl *slot = comboOf( SkirmishSetup::SLOT_TYPE + i );
			const int32_t		  selected = slot != nullptr ? slot->GetSelection() : -1;
			types[i] = selected >= 0 && selected <= 9 ? static_cast<char>( '0' + selected ) : '-';
			if ( slot != nullptr ) {
				char boxName[24];
				std::snprintf( boxName, sizeof( boxName ), "sktype%d", i );
				addCombo( *slot, boxName );
			}
		}
		std::snprintf( name, sizeof( name ), "sktypes" );
		add( types );
		// each slot's team list ("skteam<slot>") and its selected line ("skteams", as the slot types)
		char teams[SkirmishSetup::SLOTS + 1] = {};
		for ( int32_t i = 0; i < SkirmishSetup::SLOTS; i++ ) {
			const Q_ComboControl *team = comboOf( SkirmishSetup::TEAM + i );
			const int32_t		  selected = team != nullptr && !team->IsHidden() ? team->GetSelection() : -1;
			teams[i] = selected >= 0 && selected <= 9 ? static_cast<char>( '0' + selected ) : '-';
			if ( team != nullptr && !team->IsHidden() ) {
				char boxName[24];
				std::snprintf( boxName, sizeof( boxName ), "skteam%d", i );
				addCombo( *team, boxName );
			}
		}
		std::snprintf( name, sizeof( name ), "skteams" );
		add( teams );
		// the game type list ("skgame") and its line ("skgametype"); the time limit's list ("sklimit") and its minutes
		// ("skminutes", "-" while the game type has no limit)
		if ( const Q_ComboControl *game = comboOf( SkirmishSetup::GAME_TYPE ) ) {
			addCombo( *game, "skgame" );
			std::snprintf( name, sizeof( name ), "skgametype" );
			std::snprintf( place, sizeof( place ), "%d", game->GetSelection() );
			add( place );
		}
		if ( const Q_ComboControl *limit = comboOf( SkirmishSetup::TIME_LIMIT ); limit != nullptr && !limit->IsHidden() ) {
			addCombo( *limit, "sklimit" );
			Q_String minutes;
			std::snprintf( name, sizeof( name ), "skminutes" );
			add( limit->GetItemText( limit->GetSelection(), minutes ) ? minutes.GetNarrow() : "-" );
		} else {
			std::snprintf( name, sizeof( name ), "skminutes" );
			add( "-" );
		}
		const Q_ListControl *maps = ListIn( g_SkirmishSetup, SkirmishSetup::MAP_LIST );
		for ( uint32_t i = 0; maps != nullptr && i < maps->GetItemCount(); i++ ) {
			Q_String text;
			if ( !maps->GetItemText( static_cast<int32_t>( i ), text ) || !ListItemPlace( *maps, i, place, sizeof( place ) ) ) {
				continue;
			}
			TraceName( name, sizeof( name ), "map", text.GetNarrow(), false );
			add( place );
		}
	} else if ( top == &g_LoadGameScreen ) {
		// each row under "save" and its first word's letters and digits; the first quick save's also as "quicksave"
		const Q_ListControl *saves = ListIn( g_LoadGameScreen, LoadGameScreen::TABLE );
		bool				 quick = false;
		for ( uint32_t i = 0; saves != nullptr && i < saves->GetItemCount(); i++ ) {
			Q_String text;
			if ( !saves->GetItemText( static_cast<int32_t>( i ), text ) || !ListItemPlace( *saves, i, place, sizeof( place ) ) ) {
				continue;
			}
			TraceName( name, sizeof( name ), "save", text.GetNarrow(), true );
			add( place );
			if ( !quick && std::strncmp( text.GetNarrow(), "QuickSave", 9 ) == 0 ) {
				quick = true;
				std::snprintf( name, sizeof( name ), "quicksave" );
				add( place );
			}
		}
	}
}

// What the computer players of a game did since its first traced frame: how many computers there are (cpus), and
// how many of them have built a building (cpubuilt), trained a unit (cputrained) and killed or lost one (cpufought),
// and the slots of those that have not fought yet (cpuunfought, "-" for none); the units and buildings the local
// player lost (lost), and how many of its buildings were seen losing strength with an attacker at them (hurt: its
// base attacked).
// The level's and the start's own units and buildings are counted before that frame and do not count.
struct ComputerActivity {
	uint32_t		   buildings[PlayerStatistics::NUM_SLOTS] = {};
	uint32_t		   units[PlayerStatistics::NUM_SLOTS] = {};
	uint32_t		   lastStep = 0;
	std::string		   level;
	bool			   counting = false;
	std::set<uint32_t> hurt; // handle words of the local player's buildings seen hurt
	BuildingHurtWatch  watch;

	void SeeLocalBuildings( int32_t local ) {
		watch.Look( [&]( Building *b ) {
			if ( b->GetOwner() == local ) {
				hurt.insert( static_cast<const BaseObject *>( b )->GetHandle().word );
			}
		} );
	}

	void Format( char *out, size_t size ) {
		const uint32_t step = g_TurnController.GetTurnNumber();
		const char	  *now = g_GameSetup.levelName.GetNarrow();
		const bool	   fresh = !counting || step < lastStep || level != now;
		if ( fresh ) {
			hurt.clear();
			watch.Clear();
		}
		counting = true;
		lastStep = step;
		level = now;
		uint32_t cpus = 0, built = 0, trained = 0, fought = 0;
		char	 unfought[PlayerStatistics::NUM_SLOTS + 2] = "-";
		size_t	 listed = 0;
		for ( int32_t slot = 0; slot < PlayerStatistics::NUM_SLOTS; slot++ ) {
			const Player *p = g_PlayerManager.GetPlayer( slot );
			if ( p == nullptr ) {
				continue;
			}
			const PlayerStatistics &st = p->statistics;
			if ( fresh ) {
				buildings[slot] = st.buildingsCreated;
				units[slot] = st.unitsCreated + st.workersCreated;
			}
			if ( !g_PlayerManager.IsComputerPlayer( slot ) ) {
				continue;
			}
			cpus++;
			built += st.buildingsCreated > buildings[slot] ? 1u : 0u;
			trained += st.unitsCreated + st.workersCreated > units[slot] ? 1u : 0u;
			if ( st.unitsKilled + st.unitsLost > 0 ) {
				fought++;
			} else {
				unfought[listed++] = static_cast<char>( '0' + slot );
				unfought[listed] = 0;
			}
		}
		const Player *local = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
		SeeLocalBuildings( g_PlayerManager.GetLocalPlayerSlot() );
		std::snprintf( out, size, "cpus=%u cpubuilt=%u cputrained=%u cpufought=%u cpuunfought=%s lost=%u,%u hurt=%zu", cpus, built,
					   trained, fought, unfought, local != nullptr ? local->statistics.unitsLost : 0u,
					   local != nullptr ? local->statistics.buildingsLost : 0u, hurt.size() );
	}
	void Forget() {
		counting = false;
		hurt.clear();
		watch.Clear();
	}
};

ComputerActivity s_ComputerActivity;

struct PlayTrace {
	std::FILE  *file = nullptr;
	std::FILE  *frames = nullptr; // QZ_FRAMES_FILE: the count of the interface's frames so far, rewritten each frame
	uint64_t	frameCount = 0;
	bool		checked = false;
	std::string last;
	uint32_t	lastTicks = 0;

	void Frame() {
		if ( !checked ) {
			checked = true;
			const char *path = std::getenv( "QZ_TRACE_FILE" );
			if ( path != nullptr && path[0] != '\0' ) {
				file = std::fopen( path, "a" );
			}
			const char *count = std::getenv( "QZ_FRAMES_FILE" );
			if ( count != nullptr && count[0] != '\0' ) {
				frames = std::fopen( count, "w" );
			}
			const char *hashes = std::getenv( "QZ_HASH_FILE" );
			if ( file != nullptr && hashes != nullptr && hashes[0] != '\0' ) {
				s_HashLines = std::fopen( hashes, "a" );
			}
			if ( file != nullptr ) {
				// the hash is computed after the step from its state: the step itself does not change
				g_TurnController.SetStateHashing( true );
				g_TurnController.SetStepObserver( WriteHashLine );
			}
		}
		if ( frames != nullptr ) {
			// a frame's update comes after the last frame was drawn: a reader that saw N knows frame N-1 is on screen
			std::rewind( frames );
			std::fprintf( frames, "%llu\n", static_cast<unsigned long long>( ++frameCount ) );
			std::fflush( frames );
		}
		if ( file == nullptr ) {
			return;
		}
		const GameInterface &gi = g_GameInterface;
		const UiWindow		*top = WindowManager::IsWindowStackStarted() ? WindowManager::GetTopWindow() : nullptr;
		const Q_Control		*focus = top != nullptr ? top->GetFocus() : nullptr;
		const int32_t		 state = g_ApplicationObject.GetState();
		const int32_t		 layout = gi.GetLastPressLayout();
		char				 press[32];
		if ( layout == -2 ) {
			std::snprintf( press, sizeof( press ), "none" );
		} else if ( layout == -1 ) {
			std::snprintf( press, sizeof( press ), "game" );
		} else {
			std::snprintf( press, sizeof( press ), "%d:%d", layout, gi.GetLastPressControl() );
		}
		const bool inGame = state == APP_STATE_LOCAL_GAME || state == APP_STATE_NETWORK_GAME;
		char	   console[256] = "";
		char	   computers[128] = "";
		if ( inGame ) {
			ConsoleTraceFields( console, sizeof( console ) );
			s_ComputerActivity.Format( computers, sizeof( computers ) );
		} else {
			s_ComputerActivity.Forget();
		}
		char orders[768];
		FormatGameMouseTrace( orders, sizeof( orders ) );
		// the current profile's name in one word
		char profile[40];
		std::snprintf( profile, sizeof( profile ), "%s", ProfileManager::GetCurrentProfileName().GetNarrow() );
		for ( char *c = profile; *c != 0; c++ ) {
			*c = *c == ' ' ? '_' : *c;
		}
		char menus[640];
		FormatMenusTrace( menus, sizeof( menus ) );
		char selection[96];
		FormatSelectionTrace( selection, sizeof( selection ) );
		// the render area's size (a display mode applied changes it)
		uint32_t areaWidth = 0, areaHeight = 0;
		if ( Q_Rasterizer::IsInitialised() ) {
			Q_Rasterizer::GetRenderAreaSize( areaWidth, areaHeight );
		}
		char options[96];
		FormatOptionsTrace( options, sizeof( options ) );
		char lists[1536];
		FormatListsTrace( lists, sizeof( lists ) );
		// the text id of the message dialog while it shows (-1 none)
		const int32_t message = gi.messageDialog != nullptr && WindowManager::IsWindowOpen( gi.messageDialog ) ? gi.GetLastMessageTextId() : -1;
		char		  fields[5120];
		std::snprintf( fields, sizeof( fields ), "app=%d menu=%d top=%d msg=%d focus=%d input=%d hud=%d ingame=%d press=%s fade=%d cam=%d,%d minimap=%u profile=%s area=%ux%u step=%u hash=%016llx objectives=%u %s %s %s %s %s %s %s", state,
					   g_MenuManager.GetState(), top != nullptr ? top->GetLayoutId() : -1, message,
					   focus != nullptr ? focus->GetId() : -1, gi.inputEnabled, gi.hudActive, inGame ? 1 : 0, press,
					   g_ScreenFader.IsActive() ? 1 : 0, static_cast<int32_t>( g_GameCamera.GetTargetX() ),
					   static_cast<int32_t>( g_GameCamera.GetTargetY() ), g_Minimap.GetRepaints(), profile, areaWidth, areaHeight, g_TurnController.GetTurnNumber(),
					   static_cast<unsigned long long>( g_TurnController.GetLastStateHash() ), g_Objectives.GetObjectiveCount(), console, orders, menus, selection, options, lists, computers );
		// in a game: the seconds its time limit has left while it runs, and whether the game is over
		if ( inGame ) {
			const size_t used = std::strlen( fields );
			if ( g_TurnController.IsTimeLimitOn() ) {
				std::snprintf( fields + used, sizeof( fields ) - used, " timeleft=%u over=%d", g_TurnController.GetTimeLeft() / 1000u,
							   g_TurnController.gameOver ? 1 : 0 );
			} else {
				std::snprintf( fields + used, sizeof( fields ) - used, " timeleft=- over=%d", g_TurnController.gameOver ? 1 : 0 );
			}
		}
		// in a game: the middle of the right dialogue portrait while it shows a unit (fractions), else "-"
		if ( inGame ) {
			const size_t				 used = std::strlen( fields );
			const DialoguePortraitPanel *panel = GetDialoguePortraitPanel();
			const PortraitView			*right = panel != nullptr && WindowManager::IsWindowOpen( panel ) ? &const_cast<DialoguePortraitPanel *>( panel )->GetRightView() : nullptr;
			if ( right != nullptr && right->enabled && right->GetActor() != nullptr && areaWidth != 0 && areaHeight != 0 ) {
				const Q_Viewport &v = right->GetView().viewport;
				std::snprintf( fields + used, sizeof( fields ) - used, " portrait=%.3f,%.3f",
							   ( static_cast<float>( v.x ) + static_cast<float>( v.width ) * 0.5f ) / static_cast<float>( areaWidth ),
							   ( static_cast<float>( v.y ) + static_cast<float>( v.height ) * 0.5f ) / static_cast<float>( areaHeight ) );
			} else {
				std::snprintf( fields + used, sizeof( fields ) - used, " portrait=-" );
			}
		}
		// the game-over state's held world: the first step it stood still in (its recording ended before it)
		if ( g_TurnController.GetHeldFromStep() != 0 ) {
			const size_t used = std::strlen( fields );
			std::snprintf( fields + used, sizeof( fields ) - used, " held=%u", g_TurnController.GetHeldFromStep() );
		}
		// a networked game: the players the session still counts as in it (a leaver goes; the set-up's slots stay), and
		// the frames drawn in the last second (two machines far apart in speed)
		if ( g_NetworkSession.GetMode() != 0 ) {
			const size_t used = std::strlen( fields );
			std::snprintf( fields + used, sizeof( fields ) - used, " peers=%u fps=%d joining=%d", g_NetworkSession.GetCountedPlayers(),
						   static_cast<int32_t>( g_PerformanceStats.frameRate.GetFramesPerSecond() ), g_NetworkSession.IsJoining() ? 1 : 0 );
		}
		const uint32_t ticks = static_cast<uint32_t>( win::GetTickCount() );
		if ( last == fields && ticks - lastTicks < 1000u ) {
			return;
		}
		last = fields;
		lastTicks = ticks;
		std::fprintf( file, "ms=%u %s\n", g_GameClock.GetGameTime(), fields );
		std::fflush( file );
	}
};

PlayTrace s_PlayTrace;

} // namespace

/*
================
BindGameInterface
================
*/
void BindGameInterface() {
	// a handle of an earlier run went with that run's text tables (it ended during a game: the menu scene)
	s_InterfaceTexts = nullptr;
	BindInterfaceServices();
	AppShellServices &s = g_AppServices;
	s.setGameInterfaceEnabled = []( bool enabled ) { g_GameInterface.inputEnabled = enabled ? 1 : 0; };
	s.updateGameInterface = []( uint32_t now ) {
		g_GameInterface.Update( now );
		s_PlayTrace.Frame();
	};
	s.drawGameInterface = []( bool ) { g_GameInterface.Draw( 1 ); };
	// the menus' 3D-layout screens come with their screens
	s.isInterface3DLayout = [] { return false; };
	s.drawCursorLayers = [] {
		g_GameInterface.Draw( 2 );
		DrawGameMouseCursor();
	};
	s.drawInterfaceLastLayer = [] { InterfaceRenderer::Render( false ); };
	// the interface takes input, its console is up and the game cursor is not hidden with the HUD
	s.isGameInterfaceShowing = [] {
		return g_GameInterface.inputEnabled != 0 && !g_GameInterface.IsConsoleHidden() && !g_GameMouse.GetCursorSet().IsHidden();
	};
	s.showInGameScreens = ShowInGameScreens;
	s.showEndOfGameScreens = [] {
		g_GameInterface.inputEnabled = 1;
		g_GameInterface.hudActive = 1;
		g_GameInterface.ShowStatsScreen();
	};
	s.pushHotkeyContext = []( int32_t context ) { g_HotkeyBinder.PushInputContext( context ); };
	s.drawCinematicText = []( int32_t overlay ) {
		if ( !OverlaysOff() ) {
			( overlay == 1 ? g_CinematicTextOverlay : g_SubtitleOverlay ).Draw();
		}
	};
	s.drawTextMessages = [] {
		if ( !OverlaysOff() ) {
			g_MessageOverlay.Draw();
		}
	};
	s.isCinematicTextShowing = [] { return g_SubtitleOverlay.GetLineCount() != 0; };
	s.drawChatOverlay = [] {
		if ( !OverlaysOff() ) {
			g_NoticeOverlay.Draw();
		}
	};
	s.drawCinematicTitle = [] {
		if ( !OverlaysOff() ) {
			g_TitleOverlay.Draw();
		}
	};

	g_GameInitServices.setInterfaceInGame = []( bool inGame ) {
		if ( !inGame ) {
			g_GameInterface.hudActive = 0;
		}
	};
	g_GameInitServices.setUpInterface = SetUpInterface;
	g_GameInitServices.setUpTextPanes = [] { SetUpTextOverlays( g_GameFonts.GetFont( 2 ) ); };
	// The interface's handler pair: the dialogue subtitles to the cinematic text and the subtitle box.
	g_GameInitServices.registerInterfaceCallbacks = [] {
		g_SubtitleSink.addCinematicText = []( const Q_String &text, uint32_t ms, uint32_t colour ) {
			g_CinematicTextOverlay.AddLine( text, ms, Q_Color( colour ) );
		};
		g_SubtitleSink.addGameText = []( const Q_String &text, uint32_t ms, uint32_t colour ) {
			g_SubtitleOverlay.AddLine( text, ms, Q_Color( colour ) );
		};
	};
	g_PlayerServices.showMessage = []( int32_t text, int32_t argument, uint32_t displayMs ) {
		Q_String line;
		InterfaceText( text, line );
		if ( argument >= 0 ) {
			line = FormatInterfaceText( line, static_cast<uint32_t>( argument ) );
		}
		const Q_Color red( 0xFFFF0000u );
		displayMs != 0 ? g_NoticeOverlay.AddLine( line, displayMs, red ) : g_NoticeOverlay.AddLine( line, red );
	};
	g_CommandServices.showPauseDialog = ShowPauseDialog;
	if ( g_GameInitServices.tearDownGame != TearDownInterface ) {
		s_TearDownGame = g_GameInitServices.tearDownGame;
		g_GameInitServices.tearDownGame = TearDownInterface;
	}
}
