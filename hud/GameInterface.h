#ifndef HUD_GAMEINTERFACE_H
#define HUD_GAMEINTERFACE_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_String.h"

class UiWindow;
class InfoPanel;
class MessageDialog;
class GameOverPanel;
class ChatEntryPanel;

typedef void ( *InterfaceContinuation )();

/*
===============================================================================

	Game-mouse hooks

	Where the game interface hands the world its mouse: every press that no
	HUD panel or screen takes, the release of such a press, the wheel when
	no panel lies under the pointer, and the frame. Null entries do nothing;
	the game mouse binds them.

===============================================================================
*/

struct GameMouseHooks {
	// button 0 left, 1 middle, 2 right; pixels of the render area and the modifier state.
	void ( *onButtonDown )( int32_t button, int32_t x, int32_t y, uint32_t modifiers ) = nullptr;
	void ( *onButtonUp )( int32_t button, int32_t x, int32_t y, uint32_t modifiers ) = nullptr;
	void ( *onMouseMove )( int32_t x, int32_t y ) = nullptr;
	void ( *onWheel )( int32_t delta ) = nullptr;
	void ( *update )( uint32_t time ) = nullptr;
	// The default cursor set, and the game-mouse cursor suppressed (true) or lifted (false).
	void ( *setDefaultCursor )() = nullptr;
	void ( *suppressCursor )( bool suppressed ) = nullptr;
};
extern GameMouseHooks g_GameMouseHooks;

/*
===============================================================================

	Game interface services

	What the interface reaches above or beside it (menus, audio, the
	console, the shell's state); null entries do nothing (tests say false
	or 0).

===============================================================================
*/

struct GameInterfaceServices {
	// Menus
	bool ( *isOverMenuScreen )( float x, float y ) = nullptr; // a menu screen that takes input lies under the point
	bool ( *isMenuFrameless )() = nullptr;					  // the current menu state is a plain or a scene menu
	void ( *updateMenus )() = nullptr;
	void ( *drawMenus )( int32_t pass ) = nullptr;
	void ( *introSkip )() = nullptr;
	void ( *updateMenuLayouts )() = nullptr; // after a display-mode change
	void ( *enterMenuState )( int32_t state ) = nullptr;
	void ( *setMenuExitFlag )() = nullptr;
	// Shell
	int32_t ( *getLocalSide )() = nullptr;
	bool ( *isNetworkGame )() = nullptr;
	void ( *pauseGame )() = nullptr;  // the game clock and the streamed sounds (fade 0.5)
	void ( *resumeGame )() = nullptr; // the same resumed
	void ( *sendNetworkResume )() = nullptr;
	void ( *parseChatLine )( const Q_String &line ) = nullptr;
	void ( *pushInputContext )( int32_t context ) = nullptr;
	void ( *popInputContext )() = nullptr;
	bool ( *getCursorPosition )( int32_t &x, int32_t &y ) = nullptr; // client pixels of the game window
	uint32_t ( *getTickCount )() = nullptr;
	uint32_t ( *randomIndex )( uint32_t count ) = nullptr; // presentation random in [0, count - 1]
	// Audio
	float ( *getMusicVolume )() = nullptr;
	void ( *setMusicVolume )( float volume ) = nullptr;
	void ( *playSound )( int32_t sound ) = nullptr;
	void ( *playNotice )( int32_t sound ) = nullptr;						// queued when the notice channel is busy
	int32_t ( *getAnnouncerSound )( int32_t side, bool victory ) = nullptr; // -1 none
	void ( *stopAllSounds )( float fade ) = nullptr;
	// Console: made by its class (null: no console); its per-frame refresh.
	UiWindow *( *createConsole )() = nullptr;
	// The minimap's panel, over the console's minimap control or alone (null: none).
	UiWindow *( *createMinimapPanel )() = nullptr;
	void ( *updateConsole )() = nullptr;
	void ( *setConsoleSide )( int32_t side ) = nullptr;
	// The message dialog's text table lookup.
	bool ( *getMessageText )( int32_t textId, Q_String &out ) = nullptr;
};
extern GameInterfaceServices g_GameInterfaceServices;

/*
===============================================================================

	GameInterface

	The game's way to its interface: owns the HUD panels, shows and removes
	screens on the window stack, routes the mouse and the editing keys to
	the window stack and, where no panel takes them, to the game mouse,
	hides and restores the HUD for cinematics, shows message and question
	boxes and announces the end of the game.

	Main thread only; while the loader thread builds the panels the main
	thread only draws the loading screen.

===============================================================================
*/

class GameInterface {
public:
	static constexpr uint32_t DOUBLE_CLICK_MS = 350;
	static constexpr float	  DOUBLE_CLICK_DISTANCE_SQUARED = 0.000225f;
	static constexpr uint32_t REPEAT_COMMAND_MS = 2000;
	static constexpr int32_t  LAYOUT_CONSOLE = 5, LAYOUT_INFO = 10, LAYOUT_PLAYER_PANEL = 73, LAYOUT_PORTRAIT = 57,
							 LAYOUT_CHAT = 4, LAYOUT_GAME_OVER = 11, LAYOUT_MESSAGE = 56;
	static constexpr int32_t  GAME_TYPE_PLAYER_PANEL = 3;
	static constexpr uint32_t STATS_SCREENS = 5;
	static constexpr int32_t  STATS_LAYOUTS[STATS_SCREENS] = { 19, 20, 21, 23, 22 };

	GameInterface();
	~GameInterface();
	GameInterface( const GameInterface & ) = delete;
	GameInterface &operator=( const GameInterface & ) = delete;

	bool Init();
	void Reset();
	// The panels of the game in order; false at the first that cannot be built (those made stay).
	bool CreateHudPanels( int32_t gameType );
	void DestroyHudPanels();
	// The five statistics screens (MenuCommonStats first); false at the first that cannot be built.
	bool CreateStatsScreens();
	void DestroyStatsScreens();
	// Builds the statistics screens when missing, clears hudActive and shows the first with refresh.
	void ShowStatsScreen();
	bool IsStatsScreenOpen() const;
	// Every panel and statistics screen laid out again after a display-mode change.
	void OnDisplayModeChanged();
	// The side the HUD is dressed for (1 or 2); the console restyles itself through its hook.
	void SetSide( int32_t side );
	// The console, the info panel and the player panel unloaded, off the stack and freed.
	void UnloadHudPanels();
	void Shutdown();
	// Kill for the shell's shutdown: Shutdown, and the interface counts as not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// Screens
	// Null (nothing done) when the window is already shown.
	Q_List<UiWindow>::Node *PushScreen( UiWindow *window, bool refresh );
	void					PopScreen();
	UiWindow			   *GetTopScreen() const;
	void					HideHud();
	void					ShowHud();
	void					CloseModalPanels();
	void					ShowCinematicBars();
	void					HideCinematicBars();
	bool					IsConsoleHidden() const;
	void					EnterFrontEnd();
	void					LeaveFrontEnd();

	// Messages
	void	ShowMessage( int32_t textId, InterfaceContinuation onOk, bool sideStyled, bool extraShown );
	void	ShowMessageText( const Q_String &text, InterfaceContinuation onOk, bool sideStyled, bool extraShown );
	void	ShowQuestion( int32_t textId, InterfaceContinuation onYes, InterfaceContinuation onNo, bool sideStyled,
						  bool extraShown );
	void	ShowQuestionText( const Q_String &text, InterfaceContinuation onYes, InterfaceContinuation onNo,
							  bool sideStyled, bool extraShown );
	void	ShowVictory();
	void	ShowDefeat();
	// The text id ShowVictory or ShowDefeat last chose (0 none).
	int32_t GetLastEndTextId() const { return lastEndTextId; }
	// The text id ShowMessage last showed (-1 none).
	int32_t GetLastMessageTextId() const { return lastMessageTextId; }

	// Mouse tests and conversions
	void		GetMousePixel( int32_t &x, int32_t &y ) const;
	void		GetMouseRelative( float &x, float &y ) const;
	static void PixelToRelative( float &x, float &y, int32_t px, int32_t py );
	static bool IsDoubleClick( uint32_t elapsedMs, const float previous[2], const float current[2] );
	static bool IsRepeatedCommand( uint32_t elapsedMs, const float previous[2], const float current[2] );
	bool		IsOverHud( float x, float y ) const;
	bool		IsPixelOverHud( int32_t px, int32_t py ) const;

	// Per frame
	void Update( uint32_t time );
	void Draw( int32_t pass );

	// Input handlers: nothing while input is off.
	void OnButtonDown( int32_t button, int32_t x, int32_t y, uint32_t modifiers );
	void OnButtonUp( int32_t button, int32_t x, int32_t y, uint32_t modifiers );
	void OnLeftButtonDown( int32_t x, int32_t y, uint32_t m ) { OnButtonDown( 0, x, y, m ); }
	void OnLeftButtonUp( int32_t x, int32_t y, uint32_t m ) { OnButtonUp( 0, x, y, m ); }
	void OnMiddleButtonDown( int32_t x, int32_t y, uint32_t m ) { OnButtonDown( 1, x, y, m ); }
	void OnMiddleButtonUp( int32_t x, int32_t y, uint32_t m ) { OnButtonUp( 1, x, y, m ); }
	void OnRightButtonDown( int32_t x, int32_t y, uint32_t m ) { OnButtonDown( 2, x, y, m ); }
	void OnRightButtonUp( int32_t x, int32_t y, uint32_t m ) { OnButtonUp( 2, x, y, m ); }
	void OnMouseMove( int32_t x, int32_t y, uint32_t modifiers );
	void OnMouseWheel( int32_t delta, int32_t x, int32_t y );
	void OnChar( uint32_t character );
	// An editing key (scan code) pressed (or Return released) with the modifier state.
	void OnKey( uint32_t key, bool down, uint32_t modifiers );

	// The last press's target for the trace: the layout id and control id, or layout -1 for the game.
	int32_t GetLastPressLayout() const { return lastPressLayout; }
	int32_t GetLastPressControl() const { return lastPressControl; }

	// Flags
	uint8_t	 hudActive;
	uint8_t	 inputEnabled;
	uint8_t	 gameMenuOpen;
	uint8_t	 frontEndActive;
	int32_t	 mouseX, mouseY;
	uint8_t	 gameHasButton[3];
	uint32_t lastReleaseTime[3];
	float	 lastReleasePosition[3][2];

	// The information panel (null when the panel is a plain window of its layout, as in some tests).
	InfoPanel *GetInfoPanel() const;

	// Panels, owned; null until created.
	UiWindow		*console;
	UiWindow		*infoPanel;
	UiWindow		*playerPanel;
	UiWindow		*portraitPanel;
	UiWindow		*minimapPanel;
	ChatEntryPanel	*chatEntry;
	GameOverPanel	*gameOverPanel;
	MessageDialog	*messageDialog;
	UiWindow		*statsScreens[STATS_SCREENS];
	Q_List<UiWindow> hiddenPanels;

private:
	template <class T>
	bool CreatePanel( T *&panel, int32_t layout );
	void ShowEnd( bool victory );

	bool	initialised;
	int32_t lastEndTextId;
	int32_t lastMessageTextId;
	int32_t lastPressLayout;
	int32_t lastPressControl;
};

extern GameInterface g_GameInterface;

#endif
