#ifndef MENUS_MENUMANAGER_H
#define MENUS_MENUMANAGER_H

#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/MoviePlayerPool.h"
#include "base/Q_List.h"
#include "base/Q_TextTable.h"
#include "hud/OverlayPrimitives.h"
#include "ui/Q_CursorSprite.h"
#include "ui/Q_InterfaceResources.h"

class UiWindow;

typedef bool ( *MenuGuard )();
typedef void ( *MenuFunction )();
typedef void ( *MenuFunctionWithArgument )( int32_t argument );

/*
===============================================================================

	Menu services

	What the menus reach beyond their own libraries: the menu scene game,
	the saved-game list, the profile's playlist and the in-game console.
	Null entries do nothing (queries answer false, 0 or none). main/ fills
	the table; tests replace entries.

===============================================================================
*/

struct MenuServices {
	// The tick count of the menu timers; null: the system's.
	uint32_t ( *getTickCount )() = nullptr;
	// State 4: set up the menu scene as a game and start loading it.
	void ( *startMenuScene )() = nullptr;
	// State 4 with the command-line multiplayer flag: the command-line multiplayer start.
	void ( *startCommandLineMultiplayer )() = nullptr;
	// Ends the running game (the menu scene).
	void ( *shutdownGame )() = nullptr;
	// Frees the multiplayer map catalogue.
	void ( *freeMapCatalogue )() = nullptr;
	// Kind 0: deletes the saved game of that row of the load-game list, and the row.
	void ( *deleteSavedGameRow )( int32_t row ) = nullptr;
	// The current profile's playlist for a side (1 or 2): up to 32 themes, the playlist flag and the music
	// volume (0 to 255); false when there is no profile.
	bool ( *getProfilePlaylist )( int32_t side, int32_t *themes, int32_t &count, bool &flag, uint8_t &volume ) = nullptr;
	// The console's hover step of the information panel.
	void ( *hoverInfoPanel )() = nullptr;
	// Starts closing the player slide-out (a 700 ms slide).
	void ( *closeSlideOut )() = nullptr;
	// The slide-out is sliding.
	bool ( *isSlideOutSliding )() = nullptr;
	// The game-over panel chose to quit.
	bool ( *isGameOverQuitting )() = nullptr;
	// Clears the objectives log's opened-from-the-in-game-menu flag.
	void ( *clearObjectivesFromMenu )() = nullptr;
	// Restarts every unit's current animation at that game time (the menu scene's, after multiplayer).
	void ( *restartSceneAnimations )( uint32_t gameTime ) = nullptr;
};
extern MenuServices g_MenuServices;

/*
===============================================================================

	MenuCursor

	The menus' animated pointer: cursor resource 54 on a sprite of its own,
	placed at the mouse position of the game window every frame unless
	hidden.

===============================================================================
*/

class MenuCursor {
public:
	static constexpr uint32_t CURSOR = 54;

	void Start();
	void Stop();
	void Hide() { hidden = true; }
	void Show() { hidden = false; }
	void Update( uint32_t time );
	void Draw();
	void UpdateLayout();

	bool			IsHidden() const { return hidden; }
	bool			IsStarted() const { return sprite != nullptr; }
	// The sprite, null until started.
	Q_CursorSprite *GetSprite() const { return Q_CursorSprite::Get( sprite ); }

private:
	Q_CursorHandle		 cursor = nullptr;
	Q_CursorSpriteHandle sprite = nullptr;
	bool				 hidden = true;
};

// One deferred menu action's data: the fields its kind uses.
struct MenuActionData {
	int32_t					 state = -1; // kinds 1, 2, 5 and 7; the row of kind 0
	MenuGuard				 guard = nullptr;
	MenuFunction			 function = nullptr;
	MenuFunctionWithArgument functionWithArgument = nullptr;
	int32_t					 argument = 0;
};

struct MenuAction {
	int32_t		   kind;
	int32_t		   timing;
	MenuActionData data;
	bool		   dead; // done or discarded; freed once no run walks it
};

/*
===============================================================================

	MenuManager

	The front end's state machine: 59 menu states, at most one current, each
	with an entry, a per-frame and a leave step from one table, and a class
	(drawn over the live menu scene, full screen, or neither) that the frame
	reads to choose its render path and how much of the world a step runs.
	Most states own a screen of the screen table and show it by pushing it
	through the game interface; states stack as their screens do.

	Deferred actions are queued at the head of one list and run by timing:
	0 at an explicit flush, 1 in the menu frame, 2 at the start of the
	application frame. The loader thread's requests go through a locked
	mailbox that the application frame's run drains first.

	Main thread only, but for PostFromLoader.

===============================================================================
*/

class MenuManager {
public:
	static constexpr int32_t STATE_COUNT = 59;

	// States named by the code.
	enum : int32_t {
		STATE_NONE = -1,
		STATE_LOGO = 0,
		STATE_FIRST_MOVIE = 1,
		STATE_SECOND_MOVIE = 2,
		STATE_FADE_IN = 3,
		STATE_MENU_SCENE = 4,
		STATE_MAIN_MENU = 5,
		STATE_SINGLE_PLAYER = 6,
		STATE_CAMPAIGN = 7,
		STATE_BACKDROP = 22,
		STATE_EXIT_CONFIRM = 23,
		STATE_TUTORIALS = 40,
		STATE_MULTIPLAYER_MESSAGE = 41,
		STATE_IN_GAME_MENU = 44,
		STATE_OBJECTIVES = 45,
		STATE_SLIDE_OUT = 50,
		STATE_TITLE = 56,
		STATE_EXIT = 57,
		STATE_LAST_EXIT = 58,
	};
	enum StateClass : uint8_t {
		CLASS_NONE,
		CLASS_SCENE,
		CLASS_PLAIN
	};

	static constexpr uint32_t LOGO_TEXTURE = 286;
	static constexpr uint32_t LOGO_MS = 4000;
	static constexpr uint32_t MOVIE_FADE_MS = 1500;
	static constexpr uint32_t TITLE_FADE_MS = 750;
	static constexpr int32_t  TITLE_CONTROL = 1992;
	static constexpr int32_t  TITLE_SOUND = 276;
	static constexpr uint32_t SCREEN_FADE_MS = 500;
	static constexpr int32_t  MENU_THEME = 11;
	static constexpr int32_t  MAX_PLAYLIST = 32;
	static constexpr int32_t  KEY_NAME_TEXTS = 30;

	MenuManager();
	~MenuManager();
	MenuManager( const MenuManager & ) = delete;
	MenuManager &operator=( const MenuManager & ) = delete;

	// State machine
	void			  EnterMenus();
	void			  EnterState( int32_t state );
	void			  LeaveState();
	void			  ChangeState( int32_t state );
	void			  NextState();
	void			  LeaveAllStates();
	void			  Update();
	void			  Draw( int32_t pass );
	void			  UpdateStateClass();
	bool			  IsSceneMenuState() const { return sceneClass; }
	bool			  IsPlainMenuState() const { return plainClass; }
	void			  SkipIntro();
	void			  SkipIntroOnChar( uint32_t character );
	void			  LeaveMenus( bool unload );
	void			  FadeInScreen();
	void			  CloseCurrentScreen();
	void			  ChangeStateAnimated( int32_t state );
	void			  FadeToState( int32_t state );
	int32_t			  GetState() const { return currentState; }
	// How often the scene class started the menu theme since the reset.
	uint32_t		  GetMenuMusicStarts() const { return menuMusicStarts; }
	int32_t			  GetPreviousState() const { return previousState; }
	// The class a state has in the table (CLASS_NONE outside 0..58).
	static StateClass GetStateClass( int32_t state );
	// The layout id of a state's screen (-1: none).
	static int32_t	  GetStateLayout( int32_t state );

	// Flags the other screens and the command line set.
	bool returnToMissionList = false;
	bool tutorialList = false;
	bool commandLineMultiplayer = false;
	// The game-over panel chose to leave the program: the objectives log no longer opens.
	bool exitChosen = false;

	// Screen table
	void		 InitScreenTable();
	bool		 IsScreenTableBuilt() const { return tableBuilt; }
	// Gives a state its screen (a later build of the table keeps it); a state outside 0..58 is ignored.
	void		 RegisterScreen( int32_t state, UiWindow *screen );
	UiWindow	*GetScreen( int32_t state );
	void		 CreateScreen( int32_t state );
	void		 CreateFrontEndScreens();
	bool		 IsPointOverMenu( float x, float y ) const;
	void		 UpdateScreenLayouts();
	void		 EnableInputAll();
	void		 DisableInputAll();
	void		 ShowMultiplayerMessage( int32_t textId );
	void		 ShowMultiplayerMessage( int32_t textId, MenuFunction continuation );
	// The continuation the multiplayer message dialog calls when closed (null: none).
	MenuFunction GetMultiplayerMessageContinuation() const { return messageContinuation; }
	int32_t		 GetMultiplayerMessageText() const { return messageText; }

	// Deferred actions
	// False (nothing queued) for a kind outside 0..8 or a timing outside 0..3.
	bool	 QueueAction( int32_t kind, const MenuActionData &data, int32_t timing );
	void	 RunActions( int32_t timing );
	void	 DiscardPendingActions();
	bool	 HasPendingActions() const { return !actions.IsEmpty(); }
	uint32_t GetPendingCount() const { return actions.GetCount(); }
	bool	 QueueFadeToState( int32_t state, MenuGuard guard, int32_t timing );
	bool	 QueueRestartTimeline( int32_t state, int32_t timing );
	bool	 QueueCall( MenuFunction function, MenuGuard guard, int32_t timing );
	bool	 QueueCallWithArgument( MenuFunctionWithArgument function, int32_t argument, MenuGuard guard, int32_t timing );
	// Game initialisation on the loader thread: the music action and the screens built ahead, handed to the
	// main thread's next run of timing 2.
	void	 PostLoaderRequests();
	// Frees every action and every posted request (program end, tests).
	void	 ClearActions();

	// Guards
	static bool IsFadeFinished();
	static bool IsCurrentScreenIdle();
	static bool IsCurrentScreenPastHalf();
	static bool IsSlideOutHidden();
	static bool IsSlideOutClosed();
	static bool IsMusicStopped();
	// Callbacks
	static void StartProfilePlaylist();
	static void OpenObjectivesFromConsole();
	static void OpenInGameMenuFromConsole();
	// A script takes the objectives slide-out away: input off, the slide-out closed once it rests, input on
	// again once it is hidden.
	static void PopObjectivesScreen();

	// The intro, title and exit sequence
	void		 StartLogo();
	void		 UpdateLogo();
	void		 ReleaseLogo();
	void		 StartIntroMovie();
	void		 UpdateIntroMovie();
	void		 StartSecondMovie();
	void		 UpdateSecondMovie();
	void		 CloseMovie();
	void		 EnterTitle();
	void		 UpdateTitle();
	void		 LeaveTitle();
	void		 OnTitleClicked();
	bool		 IsTitleClicked() const { return titleClicked; }
	void		 EnterExitScreen();
	void		 EnterLastExitScreen();
	void		 OnExitScreenInput();
	void		 OnLastExitScreenInput();
	OverlayQuad &GetFadeQuad() { return fadeQuad; }
	OverlayQuad &GetLogoQuad() { return logoQuad; }
	OverlayQuad &GetMovieQuad() { return movieQuad; }
	bool		 HasMoviePlayer() const { return moviePlayer != nullptr; }

	MenuCursor &GetCursor() { return cursor; }
	// The deprecated names of the shell: freeze hides, unfreeze starts and shows.
	void		FreezeCursor() { cursor.Hide(); }
	void		UnfreezeCursor() {
			   cursor.Start();
			   cursor.Show();
	}
	bool IsCursorFrozen() const { return cursor.IsHidden(); }

	// Back to the state at program start: actions freed, screens off the table, the cursor stopped.
	void Reset();
	// The shutdown before the interface goes: Reset, and every screen of the table, every screen registered since
	// the last Reset (the side pages are registered only while their viewer is open) and the loading screen give
	// back their controls, template and text table.
	void Shutdown();

private:
	typedef void ( *Step )( MenuManager &manager, int32_t state );
	template <void ( MenuManager::*F )( int32_t )>
	static void Call( MenuManager &manager, int32_t state ) {
		( manager.*F )( state );
	}
	struct StateInfo {
		int16_t	   layout;
		StateClass stateClass;
		Step	   entry;
		Step	   frame;
		Step	   leave;
	};
	static const StateInfo STATES[STATE_COUNT];

	// Table steps
	void StepNothing( int32_t ) {}
	void StepPush( int32_t state );
	void StepPop( int32_t state );
	void StepLogo( int32_t ) { StartLogo(); }
	void StepUpdateLogo( int32_t ) { UpdateLogo(); }
	void StepReleaseLogo( int32_t ) { ReleaseLogo(); }
	void StepFirstMovie( int32_t ) { StartIntroMovie(); }
	void StepUpdateFirstMovie( int32_t ) { UpdateIntroMovie(); }
	void StepSecondMovie( int32_t ) { StartSecondMovie(); }
	void StepUpdateSecondMovie( int32_t ) { UpdateSecondMovie(); }
	void StepCloseMovie( int32_t ) { CloseMovie(); }
	void StepNext( int32_t ) { NextState(); }
	void StepMenuScene( int32_t );
	void StepWaitForMenuScene( int32_t );
	void StepMainMenu( int32_t state );
	void StepMultiplayerMenu( int32_t state );
	void StepMultiplayerScreen( int32_t state );
	void StepCampaignLeave( int32_t state );
	void StepTitle( int32_t ) { EnterTitle(); }
	void StepUpdateTitle( int32_t ) { UpdateTitle(); }
	void StepLeaveTitle( int32_t ) { LeaveTitle(); }
	void StepExitScreen( int32_t ) { EnterExitScreen(); }
	void StepLastExitScreen( int32_t ) { EnterLastExitScreen(); }

	bool	 TryAction( MenuAction &action );
	void	 FreeDeadActions();
	void	 DrainMailbox();
	uint32_t Now() const;
	void	 StartMenuMusic();

	int32_t	 currentState;
	int32_t	 previousState;
	uint32_t menuMusicStarts = 0;
	bool	 sceneClass;
	bool	 plainClass;

	UiWindow			   *screens[STATE_COUNT];
	UiWindow			   *registered[STATE_COUNT];
	// every screen RegisterScreen was given since the last Reset, still on the table or not
	std::vector<UiWindow *> heldScreens;
	bool					tableBuilt;
	int32_t					messageText;
	MenuFunction			messageContinuation;

	Q_List<MenuAction>		  actions;
	std::vector<MenuAction *> graveyard; // dead actions a run may still hold
	int32_t					  runDepth;

	struct LoaderRequests {
		bool music = false;
		bool screens = false;
		bool firstEntry = false;
	};
	std::mutex	   mailboxLock;
	LoaderRequests mailbox;

	Q_TextTableHandle keyNames;

	OverlayQuad			  backgroundQuad;
	OverlayQuad			  logoQuad;
	OverlayQuad			  movieQuad;
	OverlayQuad			  fadeQuad;
	HQTEXTURE			  logoTexture;
	uint32_t			  logoStart;
	Q_MoviePlayer::Handle moviePlayer;
	uint32_t			  movieStart;
	uint32_t			  titleStart;
	bool				  titleClicked;
	uint32_t			  clickTime;

	MenuCursor cursor;
};

extern MenuManager g_MenuManager;

// Sets (clears) the frozen flag of the menus' mouse cursor.
void FreezeMenuCursor();
void UnfreezeMenuCursor();

#endif
