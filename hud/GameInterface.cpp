/*
 * Owns the HUD panels, message boxes and statistics screens, and stands between the platform's
 * input and the game world. Panels are built once, pushed on and removed from the shared
 * WindowManager stack, and freed by the destroy calls. Mouse and key events go to that stack
 * first; a press that nothing on screen covers is handed on through g_GameMouseHooks, while menus,
 * audio and the console are reached through g_GameInterfaceServices, whose entries are tested for
 * null before use. Input handlers stay silent until inputEnabled is set, and Update keeps the
 * pointer position that the hit tests rely on.
 */
#include "hud/GameInterface.h"

#include <new>

#include "app/ApplicationObject.h"
#include "base/Q_TextTable.h"
#include "base/Q_Timing.h"
#include "hud/DialoguePortraitPanel.h"
#include "hud/InGameDialogs.h"
#include "hud/InfoPanel.h"
#include "hud/PlayerScorePanel.h"
#include "render/device/Q_Rasterizer.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"
#include "units/BuildButtonSlots.h"

GameInterface		  g_GameInterface;
GameMouseHooks		  g_GameMouseHooks;
GameInterfaceServices g_GameInterfaceServices;

namespace {

// Application states in which Update stops after the window stack, leaving menus, game mouse and
// panels alone.
constexpr int32_t STATE_LOADING_A = 3, STATE_LOADING_B = 5;
// Each is the first of three consecutive text ids; ShowEnd adds 0, 1 or 2.
constexpr int32_t VICTORY_TEXTS = 4600, DEFEAT_TEXTS = 4700;
constexpr int32_t SOUND_VICTORY_SIDE_1 = 369, SOUND_DEFEAT_SIDE_1 = 370, SOUND_VICTORY_SIDE_2 = 371,
				  SOUND_DEFEAT_SIDE_2 = 372;


// The render area's size; the display's default before the renderer exists.
void DisplaySize( uint32_t &w, uint32_t &h ) {
	w = h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	// If either dimension is zero both defaults apply, so Update's clamp to width - 1 and height -
	// 1 cannot get a negative upper bound.
	if ( w == 0 || h == 0 ) {
		w = 1024;
		h = 768;
	}
}

// Accepts null, so callers can pass panels that were not built for this game type.
bool IsShown( const UiWindow *w ) { return w != nullptr && WindowManager::IsWindowOpen( w ); }

// x and y are fractions of the render area, as PixelToRelative produces them, not pixels.
bool HitsAtMouse( const UiWindow *w, float x, float y ) { return IsShown( w ) && w->HitTest( x, y ); }

} // namespace

GameInterface::GameInterface()
	: console( nullptr ), infoPanel( nullptr ), playerPanel( nullptr ), portraitPanel( nullptr ), minimapPanel( nullptr ),
	  chatEntry( nullptr ),
	  gameOverPanel( nullptr ), messageDialog( nullptr ), hiddenPanels( 2, 2 ), initialised( false ), lastEndTextId( 0 ), lastMessageTextId( -1 ),
	  lastPressLayout( -2 ), lastPressControl( -1 ) {
	// Reset does not touch the panel pointers, so every slot has to be null here; the create
	// functions take a null slot to mean that nothing is built yet.
	for ( UiWindow *&w : statsScreens ) {
		w = nullptr;
	}
	Reset();
}

// The shutdown's Kill destroys the panels. A process that ends without it (a fatal stop, a test's exit) leaves
// them: their templates and fonts live in caches that may already be gone when this static is torn down.
GameInterface::~GameInterface() {}

// Builds no panels: CreateHudPanels and CreateStatsScreens do that later. Input is off after this,
// because Reset clears inputEnabled.
bool GameInterface::Init() {
	g_BuildButtonSlots.SetDefaults();
	Reset();
	initialised = true;
	return true;
}

// Clears flags, pointer and click history but frees no panel. Called alone while the HUD is
// hidden, it also drops the record of what ShowHud should bring back.
void GameInterface::Reset() {
	hudActive = inputEnabled = gameMenuOpen = frontEndActive = 0;
	mouseX = mouseY = 0;
	for ( int i = 0; i < 3; i++ ) {
		gameHasButton[i] = 0;
		lastReleaseTime[i] = 0;
		lastReleasePosition[i][0] = lastReleasePosition[i][1] = 0.0f;
	}
	hiddenPanels.Init( 2, 2 );
	// -2 means no press yet, which keeps it apart from the -1 OnButtonDown stores when a press
	// finds no window.
	lastPressLayout = -2;
	lastPressControl = -1;
}

// Makes the object from the pointer's static type, so a null UiWindow pointer yields a plain
// UiWindow. A panel with its own class behind such a pointer must be allocated by the caller
// first. Repeated calls are harmless: a created panel returns true at once, and one whose Create
// failed keeps its object and is tried again.
template <class T>
bool GameInterface::CreatePanel( T *&panel, int32_t layout ) {
	if ( panel == nullptr ) {
		panel = new T();
	}
	if ( panel->IsCreated() ) {
		return true;
	}
	return panel->Create( layout );
}

/*
================
GameInterface::CreateHudPanels

The console comes from its class's factory (none without it); a panel whose class is not in the tree yet is a
plain window of its layout.
================
*/
bool GameInterface::CreateHudPanels( int32_t gameType ) {
	if ( console == nullptr && g_GameInterfaceServices.createConsole != nullptr ) {
		console = g_GameInterfaceServices.createConsole();
	}
	if ( console != nullptr && !console->IsCreated() && !console->Create( LAYOUT_CONSOLE ) ) {
		return false;
	}
	// Allocated here because CreatePanel would see only a UiWindow pointer and make a plain
	// window, for which GetInfoPanel returns null.
	if ( infoPanel == nullptr ) {
		infoPanel = new InfoPanel();
	}
	// the minimap's panel lies over the console's minimap control, or stands alone without one
	if ( minimapPanel == nullptr && g_GameInterfaceServices.createMinimapPanel != nullptr ) {
		minimapPanel = g_GameInterfaceServices.createMinimapPanel();
	}
	if ( !CreatePanel( infoPanel, LAYOUT_INFO ) ) {
		return false;
	}
	// Only game type 3 gets this panel. For other types the pointer is left as it is, and the code
	// using it copes with null.
	if ( gameType == GAME_TYPE_PLAYER_PANEL && playerPanel == nullptr ) {
		playerPanel = new PlayerScorePanel();
	}
	if ( gameType == GAME_TYPE_PLAYER_PANEL && !CreatePanel( playerPanel, LAYOUT_PLAYER_PANEL ) ) {
		return false;
	}
	if ( portraitPanel == nullptr ) {
		portraitPanel = new DialoguePortraitPanel();
	}
	if ( !CreatePanel( portraitPanel, LAYOUT_PORTRAIT ) ) {
		return false;
	}
	if ( chatEntry == nullptr ) {
		chatEntry = new ChatEntryPanel();
	}
	// The chat entry is set up through CreateChat rather than Create, so it cannot go through
	// CreatePanel.
	if ( !chatEntry->IsCreated() && !chatEntry->CreateChat( LAYOUT_CHAT ) ) {
		return false;
	}
	// These two members have their concrete types, so CreatePanel can allocate the right class
	// itself. A failure of the first skips the second.
	return CreatePanel( gameOverPanel, LAYOUT_GAME_OVER ) && CreatePanel( messageDialog, LAYOUT_MESSAGE );
}

void GameInterface::DestroyHudPanels() {
	UiWindow *all[] = { console, infoPanel, playerPanel, portraitPanel, minimapPanel, chatEntry, gameOverPanel, messageDialog };
	for ( UiWindow *w : all ) {
		if ( w != nullptr ) {
			// The stack must let go of the window before it is deleted, or it would go on updating
			// and drawing freed memory. The started test comes first so that teardown also works
			// without a stack.
			if ( WindowManager::IsWindowStackStarted() && WindowManager::IsWindowOpen( w ) ) {
				WindowManager::RemoveWindow( w );
			}
			w->Unload();
			delete w;
		}
	}
	// The array held copies of the pointers, so the members are cleared by hand; CreateHudPanels
	// then builds everything anew.
	console = infoPanel = playerPanel = portraitPanel = minimapPanel = nullptr;
	chatEntry = nullptr;
	gameOverPanel = nullptr;
	messageDialog = nullptr;
	// The entries refer to panels just freed; left in the list, they would be pushed by the next
	// ShowHud.
	hiddenPanels.RemoveAll();
}

// The smaller teardown: portrait, chat entry, game-over panel and message dialog survive, and a
// later CreateHudPanels rebuilds only what is missing.
void GameInterface::UnloadHudPanels() {
	// Addresses of the members rather than copies, so the loop can null each one as it frees it.
	UiWindow **all[] = { &console, &infoPanel, &playerPanel, &minimapPanel };
	for ( UiWindow **p : all ) {
		if ( *p == nullptr ) {
			continue;
		}
		( *p )->Unload();
		if ( WindowManager::IsWindowStackStarted() && WindowManager::IsWindowOpen( *p ) ) {
			WindowManager::RemoveWindow( *p );
		}
		delete *p;
		*p = nullptr;
	}
	// HideHud remembers only the four panels freed here, so emptying the whole list loses nothing
	// that still exists.
	hiddenPanels.RemoveAll();
}

bool GameInterface::CreateStatsScreens() {
	for ( uint32_t i = 0; i < STATS_SCREENS; i++ ) {
		// The slot number is the position in STATS_LAYOUTS, which is not in ascending order: slot
		// 3 gets layout 23 and slot 4 layout 22.
		if ( !CreatePanel( statsScreens[i], STATS_LAYOUTS[i] ) ) {
			return false;
		}
	}
	return true;
}

void GameInterface::DestroyStatsScreens() {
	for ( UiWindow *&w : statsScreens ) {
		if ( w != nullptr ) {
			if ( WindowManager::IsWindowStackStarted() && WindowManager::IsWindowOpen( w ) ) {
				WindowManager::RemoveWindow( w );
			}
			w->Unload();
			delete w;
			w = nullptr;
		}
	}
}

// Safe to repeat while the screen is up, as PushScreen ignores a window that is already open.
// hudActive is cleared even then.
void GameInterface::ShowStatsScreen() {
	if ( statsScreens[0] == nullptr ) {
		CreateStatsScreens();
	}
	hudActive = 0;
	PushScreen( statsScreens[0], true );
}

bool GameInterface::IsStatsScreenOpen() const { return IsShown( statsScreens[0] ); }

void GameInterface::OnDisplayModeChanged() {
	UiWindow *all[] = { console, infoPanel, playerPanel, portraitPanel, chatEntry, gameOverPanel, messageDialog };
	for ( UiWindow *w : all ) {
		if ( w != nullptr ) {
			w->UpdateLayout();
		}
	}
	for ( UiWindow *w : statsScreens ) {
		if ( w != nullptr ) {
			w->UpdateLayout();
		}
	}
	if ( g_GameInterfaceServices.updateMenuLayouts != nullptr ) {
		g_GameInterfaceServices.updateMenuLayouts();
	}
}

// The side is not stored here and absent panels are skipped, so this has to be called after the
// panels are built.
void GameInterface::SetSide( int32_t side ) {
	if ( DialoguePortraitPanel *portraits = GetDialoguePortraitPanel() ) {
		portraits->SetSide( side );
	}
	if ( console != nullptr && g_GameInterfaceServices.setConsoleSide != nullptr ) {
		g_GameInterfaceServices.setConsoleSide( side );
	}
	if ( InfoPanel *info = GetInfoPanel() ) {
		info->SetSide( side );
	}
}

InfoPanel *GameInterface::GetInfoPanel() const {
	// The cast gives null both for a missing panel and for a plain window, so callers need just
	// one test.
	return dynamic_cast<InfoPanel *>( infoPanel );
}

void GameInterface::Shutdown() {
	DestroyHudPanels();
	DestroyStatsScreens();
}

void GameInterface::Kill() {
	// Panels go first, since Reset would only forget the state around them and leave them
	// allocated.
	Shutdown();
	Reset();
	initialised = false;
}

/*
================
GameInterface::PushScreen
================
*/
Q_List<UiWindow>::Node *GameInterface::PushScreen( UiWindow *window, bool refresh ) {
	if ( window == nullptr || WindowManager::IsWindowOpen( window ) ) {
		return nullptr;
	}
	// Guarantees that the window is built before its timeline is touched and before callers such
	// as ShowMessageText fill its controls.
	window->EnsureCreated();
	// Puts the window in the state at the start of its timeline: applied once, then stopped,
	// before the stack first sees it.
	if ( refresh ) {
		window->RewindTimeline();
		window->StartTimeline();
		window->ApplyTimeline();
		window->StopTimeline();
	}
	return WindowManager::PushWindow( window );
}

void GameInterface::PopScreen() { WindowManager::PopWindow(); }

UiWindow *GameInterface::GetTopScreen() const { return WindowManager::GetTopWindow(); }

void GameInterface::HideHud() {
	if ( g_GameMouseHooks.setDefaultCursor != nullptr ) {
		g_GameMouseHooks.setDefaultCursor();
	}
	if ( g_GameMouseHooks.suppressCursor != nullptr ) {
		g_GameMouseHooks.suppressCursor( true );
	}
	// prepended: the console comes back over the panels, and the minimap's panel over the console's minimap control
	UiWindow *remembered[] = { minimapPanel, console, infoPanel, playerPanel };
	// Only panels on the stack are remembered, so ShowHud restores just what was visible. A second
	// HideHud finds none of them open and adds nothing twice.
	for ( UiWindow *w : remembered ) {
		if ( IsShown( w ) ) {
			w->Hide();
			WindowManager::RemoveWindow( w );
			hiddenPanels.Prepend( w );
		}
	}
	// These are closed for good: ShowHud does not bring them back. The message dialog and portrait
	// panel are left alone.
	UiWindow *dropped[] = { chatEntry, gameOverPanel };
	for ( UiWindow *w : dropped ) {
		if ( IsShown( w ) ) {
			WindowManager::RemoveWindow( w );
		}
	}
}

void GameInterface::ShowHud() {
	if ( g_GameMouseHooks.suppressCursor != nullptr ) {
		g_GameMouseHooks.suppressCursor( false );
	}
	// Takes from the head, the reverse of the order of hiding. With all four hidden, the pushes
	// run player panel, info panel, console, minimap panel, so the minimap ends on top. The list
	// is empty afterwards, and another call pushes nothing.
	while ( UiWindow *w = hiddenPanels.RemoveHead() ) {
		WindowManager::PushWindow( w );
		w->Show();
	}
}

void GameInterface::CloseModalPanels() {
	UiWindow *all[] = { chatEntry, gameOverPanel, messageDialog };
	for ( UiWindow *w : all ) {
		if ( IsShown( w ) ) {
			WindowManager::RemoveWindow( w );
		}
	}
}

void GameInterface::ShowCinematicBars() { PushScreen( portraitPanel, false ); }

void GameInterface::HideCinematicBars() {
	if ( IsShown( portraitPanel ) ) {
		WindowManager::RemoveWindow( portraitPanel );
	}
}

// Asks the console's own hidden flag, not whether it is on the stack; without a console the answer
// is false.
bool GameInterface::IsConsoleHidden() const { return console != nullptr && console->IsHidden(); }

void GameInterface::EnterFrontEnd() {
	CloseModalPanels();
	inputEnabled = 1;
	frontEndActive = 1;
}

// Frees the HUD panels and statistics screens, so they must be created again before use. Input
// stays enabled.
void GameInterface::LeaveFrontEnd() {
	frontEndActive = 0;
	Shutdown();
}

/*
================
Messages
================
*/
void GameInterface::ShowMessage( int32_t textId, InterfaceContinuation onOk, bool sideStyled, bool extraShown ) {
	// Recorded before the dialog is looked for, so the id is kept even when there is no dialog to
	// show it.
	lastMessageTextId = textId;
	Q_String text;
	// The dialog's own table comes first. Without a dialog or table, or with a negative id, the
	// service is asked instead; if that is unbound too, the text stays empty.
	if ( messageDialog != nullptr && messageDialog->GetTextTable() != nullptr && textId >= 0 ) {
		messageDialog->GetTextTable()->data->GetText( static_cast<uint32_t>( textId ), text );
	} else if ( g_GameInterfaceServices.getMessageText != nullptr ) {
		g_GameInterfaceServices.getMessageText( textId, text );
	}
	ShowMessageText( text, onOk, sideStyled, extraShown );
}

void GameInterface::ShowMessageText( const Q_String &text, InterfaceContinuation onOk, bool sideStyled,
									 bool extraShown ) {
	if ( messageDialog == nullptr ) {
		return;
	}
	// Pushed first so that the controls exist when they are filled. If the dialog is already open
	// the push does nothing, and the lines below replace its text and continuation: messages do
	// not queue.
	PushScreen( messageDialog, true );
	messageDialog->SetMode( 0 );
	messageDialog->SetMessageText( text );
	messageDialog->SetContinuations( onOk, nullptr );
	messageDialog->ShowExtraControl( extraShown );
	messageDialog->StyleForSide( sideStyled );
}

// Finds its text as ShowMessage does, but leaves lastMessageTextId unchanged.
void GameInterface::ShowQuestion( int32_t textId, InterfaceContinuation onYes, InterfaceContinuation onNo,
								  bool sideStyled, bool extraShown ) {
	Q_String text;
	if ( messageDialog != nullptr && messageDialog->GetTextTable() != nullptr && textId >= 0 ) {
		messageDialog->GetTextTable()->data->GetText( static_cast<uint32_t>( textId ), text );
	} else if ( g_GameInterfaceServices.getMessageText != nullptr ) {
		g_GameInterfaceServices.getMessageText( textId, text );
	}
	ShowQuestionText( text, onYes, onNo, sideStyled, extraShown );
}

void GameInterface::ShowQuestionText( const Q_String &text, InterfaceContinuation onYes, InterfaceContinuation onNo,
									  bool sideStyled, bool extraShown ) {
	if ( messageDialog == nullptr ) {
		return;
	}
	PushScreen( messageDialog, true );
	// Mode 1 goes with two continuations, where ShowMessageText uses mode 0 with one. The dialog
	// is shared, so the mode has to be set each time.
	messageDialog->SetMode( 1 );
	messageDialog->SetMessageText( text );
	messageDialog->SetContinuations( onYes, onNo );
	messageDialog->ShowExtraControl( extraShown );
	messageDialog->StyleForSide( sideStyled );
}

void GameInterface::ShowEnd( bool victory ) {
	// The remainder keeps the pick within the three texts whatever the service returns. A pick of
	// 2 gives 4602 for victory and 4702 for defeat; without the service the first text is used.
	const uint32_t pick = g_GameInterfaceServices.randomIndex != nullptr ? g_GameInterfaceServices.randomIndex( 3 ) % 3u : 0u;
	lastEndTextId = ( victory ? VICTORY_TEXTS : DEFEAT_TEXTS ) + static_cast<int32_t>( pick );
	ShowMessage( lastEndTextId, MessageDialog::EndOfMissionContinuation, true, true );
	if ( g_GameInterfaceServices.getMusicVolume != nullptr && g_GameInterfaceServices.setMusicVolume != nullptr ) {
		// Halves the current volume, so 0.8 becomes 0.4. The old value is not kept here, and a
		// second call would halve it again.
		g_GameInterfaceServices.setMusicVolume( g_GameInterfaceServices.getMusicVolume() * 0.5f );
	}
	// Side 0, the fallback, plays neither end sound, yet the announcer lookup below is still made
	// with it.
	const int32_t side = g_GameInterfaceServices.getLocalSide != nullptr ? g_GameInterfaceServices.getLocalSide() : 0;
	if ( g_GameInterfaceServices.playSound != nullptr ) {
		if ( side == 1 ) {
			g_GameInterfaceServices.playSound( victory ? SOUND_VICTORY_SIDE_1 : SOUND_DEFEAT_SIDE_1 );
		} else if ( side == 2 ) {
			g_GameInterfaceServices.playSound( victory ? SOUND_VICTORY_SIDE_2 : SOUND_DEFEAT_SIDE_2 );
		}
	}
	if ( g_GameInterfaceServices.getAnnouncerSound != nullptr && g_GameInterfaceServices.playNotice != nullptr ) {
		const int32_t announcer = g_GameInterfaceServices.getAnnouncerSound( side, victory );
		if ( announcer != -1 ) {
			g_GameInterfaceServices.playNotice( announcer );
		}
	}
}

void GameInterface::ShowVictory() { ShowEnd( true ); }

void GameInterface::ShowDefeat() { ShowEnd( false ); }

/*
================
Mouse tests and conversions
================
*/
void GameInterface::GetMousePixel( int32_t &x, int32_t &y ) const {
	x = mouseX;
	y = mouseY;
}

void GameInterface::GetMouseRelative( float &x, float &y ) const { PixelToRelative( x, y, mouseX, mouseY ); }

void GameInterface::PixelToRelative( float &x, float &y, int32_t px, int32_t py ) {
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	// Pixel 512 of 1024 gives 0.5. The unsigned cast turns a negative pixel into a huge positive
	// fraction, and a missing render area gives 0 instead of a division by zero.
	x = w != 0 ? static_cast<float>( static_cast<uint32_t>( px ) ) / static_cast<float>( w ) : 0.0f;
	y = h != 0 ? static_cast<float>( static_cast<uint32_t>( py ) ) / static_cast<float>( h ) : 0.0f;
}

bool GameInterface::IsDoubleClick( uint32_t elapsed, const float a[2], const float b[2] ) {
	const float dx = b[0] - a[0], dy = b[1] - a[1];
	const float d = dx * dx + dy * dy;
	return elapsed <= DOUBLE_CLICK_MS && d <= DOUBLE_CLICK_DISTANCE_SQUARED;
}

// Same test with wider limits: up to two seconds and one unit apart, in whatever units the
// caller's positions use.
bool GameInterface::IsRepeatedCommand( uint32_t elapsed, const float a[2], const float b[2] ) {
	const float dx = b[0] - a[0], dy = b[1] - a[1];
	const float d = dx * dx + dy * dy;
	return elapsed <= REPEAT_COMMAND_MS && d <= 1.0f;
}

/*
================
GameInterface::IsOverHud

The console and the chat entry are tested at the pointer, the player panel at the point; the modal screens
take every click; then the menus. The info and portrait panels are not tested.
================
*/
bool GameInterface::IsOverHud( float x, float y ) const {
	// The stored pointer is used here instead of the arguments, so a caller testing a fresh event
	// must update mouseX and mouseY first, as OnButtonDown does.
	float mx, my;
	GetMouseRelative( mx, my );
	if ( HitsAtMouse( console, mx, my ) || HitsAtMouse( minimapPanel, mx, my ) || HitsAtMouse( chatEntry, mx, my ) ) {
		return true;
	}
	if ( HitsAtMouse( playerPanel, x, y ) ) {
		return true;
	}
	// Being open is enough for these; the position does not matter, so no click reaches the world
	// behind them.
	if ( IsShown( gameOverPanel ) || IsShown( messageDialog ) || IsStatsScreenOpen() ) {
		return true;
	}
	return g_GameInterfaceServices.isOverMenuScreen != nullptr && g_GameInterfaceServices.isOverMenuScreen( x, y );
}

bool GameInterface::IsPixelOverHud( int32_t px, int32_t py ) const {
	float x, y;
	PixelToRelative( x, y, px, py );
	return IsOverHud( x, y );
}

/*
================
GameInterface::Update
================
*/
void GameInterface::Update( uint32_t time ) {
	// Read into copies, so a failed query leaves the last known pointer position in place.
	int32_t x = mouseX, y = mouseY;
	if ( g_GameInterfaceServices.getCursorPosition != nullptr && g_GameInterfaceServices.getCursorPosition( x, y ) ) {
		mouseX = x;
		mouseY = y;
	}
	uint32_t w, h;
	DisplaySize( w, h );
	// Keeps the pointer on a real pixel: with a width of 1024, a reading of 1024 becomes 1023 and
	// -5 becomes 0.
	mouseX = mouseX < 0 ? 0 : mouseX > static_cast<int32_t>( w ) - 1 ? static_cast<int32_t>( w ) - 1 :
																	   mouseX;
	mouseY = mouseY < 0 ? 0 : mouseY > static_cast<int32_t>( h ) - 1 ? static_cast<int32_t>( h ) - 1 :
																	   mouseY;
	if ( WindowManager::IsWindowStackStarted() ) {
		WindowManager::UpdateWindows( time );
	}
	const int32_t state = g_ApplicationObject.GetState();
	// While loading, only the pointer and the window stack are kept up to date; menus, game mouse,
	// info panel and console wait.
	if ( state == STATE_LOADING_A || state == STATE_LOADING_B ) {
		return;
	}
	if ( g_GameInterfaceServices.updateMenus != nullptr ) {
		g_GameInterfaceServices.updateMenus();
	}
	// The game mouse gets its frame unless the service reports a frameless menu; an unbound
	// service counts as no such menu.
	if ( g_GameInterfaceServices.isMenuFrameless == nullptr || !g_GameInterfaceServices.isMenuFrameless() ) {
		if ( g_GameMouseHooks.update != nullptr ) {
			g_GameMouseHooks.update( time );
		}
	}
	// the information panel's hover step comes before the console's show calls of the frame
	if ( InfoPanel *info = GetInfoPanel() ) {
		info->Update();
	}
	if ( console != nullptr && g_GameInterfaceServices.updateConsole != nullptr ) {
		g_GameInterfaceServices.updateConsole();
	}
}

void GameInterface::Draw( int32_t pass ) {
	if ( WindowManager::IsWindowStackStarted() ) {
		WindowManager::DrawWindows( pass );
	}
	if ( g_GameInterfaceServices.drawMenus != nullptr ) {
		g_GameInterfaceServices.drawMenus( pass );
	}
}

/*
================
GameInterface::OnButtonDown

Every press goes to the window stack; one that no panel or screen lies under goes to the game mouse too,
and so does its release. In the front end only the middle button reaches the game mouse.
================
*/
void GameInterface::OnButtonDown( int32_t button, int32_t x, int32_t y, uint32_t m ) {
	if ( !inputEnabled || button < 0 || button > 2 ) {
		return;
	}
	switch ( button ) {
		case 0: WindowManager::OnLeftButtonDown( x, y, m ); break;
		case 1: WindowManager::OnMiddleButtonDown( x, y, m ); break;
		default: WindowManager::OnRightButtonDown( x, y, m ); break;
	}
	// Cleared on each press and set again below only if the game takes it, so OnButtonUp knows
	// where to send the release.
	gameHasButton[button] = 0;
	mouseX = x; // the press tells where the pointer is, though no frame has read it there yet
	mouseY = y;
	float rx, ry;
	PixelToRelative( rx, ry, x, y );
	// Looked up after the stack has handled the press, so the trace shows the windows as the press
	// left them.
	const UiWindow	*target = WindowManager::IsWindowStackStarted() ? WindowManager::GetWindowAtPoint( rx, ry ) : nullptr;
	// A control holding the capture receives the mouse wherever the pointer is, so it is preferred
	// to the hovered one.
	const Q_Control *control = target == nullptr			   ? nullptr :
							   target->GetCapture() != nullptr ? target->GetCapture() :
																 target->GetHoveredControl();
	lastPressLayout = target != nullptr ? target->GetLayoutId() : -1;
	lastPressControl = control != nullptr ? control->GetId() : -1;
	// Left and right presses skip the intro here and end with gameHasButton clear, so their
	// releases go to the window stack.
	if ( frontEndActive && button != 1 ) {
		if ( g_GameInterfaceServices.introSkip != nullptr ) {
			g_GameInterfaceServices.introSkip();
		}
		return;
	}
	if ( !IsPixelOverHud( x, y ) ) {
		gameHasButton[button] = 1;
		if ( g_GameMouseHooks.onButtonDown != nullptr ) {
			g_GameMouseHooks.onButtonDown( button, x, y, m );
		}
	}
}

void GameInterface::OnButtonUp( int32_t button, int32_t x, int32_t y, uint32_t m ) {
	if ( !inputEnabled || button < 0 || button > 2 ) {
		return;
	}
	// The release follows its press even if the pointer has since moved over a panel. It also
	// leaves the double-click history alone, which counts only releases given to the windows.
	if ( gameHasButton[button] ) {
		if ( g_GameMouseHooks.onButtonUp != nullptr ) {
			g_GameMouseHooks.onButtonUp( button, x, y, m );
		}
		return;
	}
	switch ( button ) {
		case 0: WindowManager::OnLeftButtonUp( x, y, m ); break;
		case 1: WindowManager::OnMiddleButtonUp( x, y, m ); break;
		default: WindowManager::OnRightButtonUp( x, y, m ); break;
	}
	float current[2];
	PixelToRelative( current[0], current[1], x, y );
	const uint32_t now = g_GameInterfaceServices.getTickCount != nullptr ? g_GameInterfaceServices.getTickCount() : 0u;
	if ( lastReleaseTime[button] == 0 ) {
		lastReleaseTime[button] = now;
	}
	const uint32_t elapsed = TickDifference( lastReleaseTime[button], now );
	// Copied before the history is overwritten, since the double-click test needs the earlier
	// position.
	const float	   previous[2] = { lastReleasePosition[button][0], lastReleasePosition[button][1] };
	lastReleaseTime[button] = now;
	lastReleasePosition[button][0] = current[0];
	lastReleasePosition[button][1] = current[1];
	// A double click is sent in addition to the ordinary release. The history is not cleared
	// afterwards, so a quick third release counts as another double click.
	if ( IsDoubleClick( elapsed, previous, current ) ) {
		switch ( button ) {
			case 0: WindowManager::OnLeftDoubleClick( x, y, m ); break;
			case 1: WindowManager::OnMiddleDoubleClick( x, y, m ); break;
			default: WindowManager::OnRightDoubleClick( x, y, m ); break;
		}
	}
}

// Both the windows and the game mouse get every move, even over a panel. The stored pointer is not
// changed here; Update and OnButtonDown do that.
void GameInterface::OnMouseMove( int32_t x, int32_t y, uint32_t m ) {
	if ( !inputEnabled ) {
		return;
	}
	WindowManager::OnMouseMove( x, y, m );
	if ( g_GameMouseHooks.onMouseMove != nullptr ) {
		g_GameMouseHooks.onMouseMove( x, y );
	}
}

void GameInterface::OnMouseWheel( int32_t delta, int32_t x, int32_t y ) {
	if ( !inputEnabled ) {
		return;
	}
	WindowManager::OnMouseWheel( delta );
	// The game gets the wheel only outside the front end and with no HUD under the pointer, so
	// scrolling over a panel does not also act on the world.
	if ( !frontEndActive && !IsPixelOverHud( x, y ) && g_GameMouseHooks.onWheel != nullptr ) {
		g_GameMouseHooks.onWheel( delta );
	}
}

void GameInterface::OnChar( uint32_t character ) {
	if ( !inputEnabled ) {
		return;
	}
	WindowManager::OnChar( static_cast<uint16_t>( character ) );
	// 32 is the space character, which skips the intro; the windows have already received it.
	if ( frontEndActive && character == 32 && g_GameInterfaceServices.introSkip != nullptr ) {
		g_GameInterfaceServices.introSkip();
	}
}

void GameInterface::OnKey( uint32_t key, bool down, uint32_t m ) {
	if ( !inputEnabled ) {
		return;
	}
	if ( !down ) {
		// Return, scan code 28, is the only key whose release is passed on.
		if ( key == 28 ) {
			WindowManager::OnReturnKeyUp();
		}
		return;
	}
	switch ( key ) {
		case 203: WindowManager::OnLeftArrowKey( m ); break;
		case 205: WindowManager::OnRightArrowKey( m ); break;
		case 200: WindowManager::OnUpArrowKey( m ); break;
		case 208: WindowManager::OnDownArrowKey( m ); break;
		case 211: WindowManager::OnDeleteKey( m ); break;
		case 14: WindowManager::OnBackspaceKey( m ); break;
		case 199: WindowManager::OnHomeKey( m ); break;
		case 207: WindowManager::OnEndKey( m ); break;
		case 210: WindowManager::OnInsertKey( m ); break;
		case 28: WindowManager::OnReturnKey( m ); break;
		case 1:
			WindowManager::OnEscapeKey( m );
			// Escape reaches the windows first and then, in the front end, also skips the intro.
			if ( frontEndActive && g_GameInterfaceServices.introSkip != nullptr ) {
				g_GameInterfaceServices.introSkip();
			}
			break;
		case 15: WindowManager::OnTabKey( m ); break;
		// Scan codes 45, 46, 47 and 30 are the X, C, V and A keys of a US layout. They name key
		// positions, not characters, and go on without the modifier state.
		case 45: WindowManager::OnCutKey(); break;
		case 46: WindowManager::OnCopyKey(); break;
		case 47: WindowManager::OnPasteKey(); break;
		case 30: WindowManager::OnSelectAllKey(); break;
		default: break;
	}
}
