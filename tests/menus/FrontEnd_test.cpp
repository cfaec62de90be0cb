// The front end in the running program: the logo, the movies and the title up to the main menu's state, the
// exit screens to the end of the program, and a "-map" start straight into the game behind the loading screen.

#include "MenuDriver.h"

#include "app/DisplaySettings.h"
#include "app/GameInitialize.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/MenuScreens.h"

AppShellTest *AppShellTest::current = nullptr;

TEST_F( MenuDriverTest, WithoutOptionsTheLogoAndTheTitleLeadToTheMenus ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
	Frame();
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_MENUS );
	EXPECT_TRUE( g_MenuManager.IsPlainMenuState() );
	// the logo holds 4 s of ticks
	const uint32_t logoStart = ticks;
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() != 0; }, 1000 ) );
	EXPECT_GE( ticks - logoStart, MenuManager::LOGO_MS );
	EXPECT_LE( ticks - logoStart, MenuManager::LOGO_MS + 3 * FRAME_MS );

	// the movies (when they play) lead to the title
	ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) ) << "stopped in state " << g_MenuManager.GetState() << " movie player "
												  << g_MenuManager.HasMoviePlayer();
	UiWindow *title = WindowManager::GetTopWindow();
	ASSERT_EQ( title, &g_TitleScreen );
	EXPECT_EQ( title->GetLayoutId(), 78 );
	EXPECT_FALSE( g_MenuManager.GetCursor().IsHidden() );
	ASSERT_NE( g_MenuManager.GetCursor().GetSprite(), nullptr ) << "cursor 54 started";
	RunUntil( [] { return false; }, 50 ); // the fade-in
	ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
	ASSERT_TRUE( g_MenuManager.IsTitleClicked() ) << "the posted click reached control 1992";
	const uint32_t clicked = ticks;
	ASSERT_TRUE( RunUntilMenuState( 3, 200 ) ) << "in state " << g_MenuManager.GetState() << " app " << g_ApplicationObject.GetState();
	EXPECT_GE( ticks - clicked, MenuManager::TITLE_FADE_MS - 2 * FRAME_MS );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_TitleScreen ) );
	ASSERT_TRUE( RunUntilMenuState( 4, 5 ) );
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == 5 || g_MenuManager.GetState() == 27; }, 200000, 1 ) )
		<< "the menu scene loads, then the main menu (and the new-profile dialog over it)";
	EXPECT_TRUE( g_MenuManager.IsSceneMenuState() );
	EXPECT_FALSE( g_MenuManager.GetCursor().IsHidden() );
	OnClose(); // the menu scene's game ends with the program
}

// The exit road: Escape on the first exit screen fades to the last, Escape there leaves the menus once the
// fade has ended and the program's state is the exit.
TEST_F( MenuDriverTest, EscapeOnTheExitScreensEndsTheProgram ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
	Key( 1 ); // Escape skips the logo
	EXPECT_NE( g_MenuManager.GetState(), 0 );
	ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
	RunUntil( [] { return false; }, 50 );
	ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == 5; }, 200000, 1 ) ) << "the menu scene loads first";
	// the main menu's fade-in, after which its input comes back
	ASSERT_TRUE( RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 ) );
	// the exit confirmation is the main menu's: the road goes on from its yes; the fader runs on the clock of
	// the menu scene's game, which is the game set-up's, so here each fade is ended by hand
	g_MenuManager.ChangeState( MenuManager::STATE_EXIT );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_ExitScreen );
	EXPECT_TRUE( g_ScreenFader.IsActive() );
	g_ScreenFader.Reset();
	Key( 1 );
	EXPECT_TRUE( g_ScreenFader.IsActive() ) << "Escape started the fade to the last screen";
	g_ScreenFader.Reset();
	ASSERT_TRUE( RunUntilMenuState( 58, 20 ) );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_LastExitScreen );
	g_ScreenFader.Reset();
	Key( 1 );
	Key( 1 );
	g_ScreenFader.Reset();
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_EXIT; }, 200 ) );
	EXPECT_FALSE( g_MenuManager.IsSceneMenuState() || g_MenuManager.IsPlainMenuState() );
}

// "-map" goes straight to the game: the loading screen shows with its progress rising, no menu state of a class.
TEST_F( MenuDriverTest, AMapStartGoesStraightToTheGameBehindTheLoadingScreen ) {
	ASSERT_NO_FATAL_FAILURE( Start( { "-map", SAMPLE_LEVEL_NAME } ) );
	std::vector<float> seen;
	bool			   updated = false; // the bar follows the progress from the screen's first update on
	ASSERT_TRUE( RunUntil(
		[&] {
			const bool shown = WindowManager::IsWindowStackStarted() && WindowManager::GetTopWindow() == &g_LoadingScreen &&
							   g_LoadingScreen.GetProgressBar() != nullptr;
			if ( shown && !updated ) {
				updated = true;
			} else if ( shown ) {
				const float f = g_LoadingScreen.GetProgressBar()->GetFraction();
				if ( seen.empty() || seen.back() != f ) {
					seen.push_back( f );
				}
			}
			return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME;
		},
		200000, 1 ) );
	EXPECT_NE( g_MenuManager.GetState(), 0 ) << "no logo";
	EXPECT_FALSE( g_MenuManager.IsPlainMenuState() || g_MenuManager.IsSceneMenuState() );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_LoadingScreen ) );
	ASSERT_FALSE( seen.empty() ) << "the loading screen was shown";
	for ( size_t i = 1; i < seen.size(); i++ ) {
		EXPECT_GE( seen[i], seen[i - 1] ) << i << " of " << seen.size() << ": " << ::testing::PrintToString( seen );
	}
	OnClose();
}

// The loading screen clamps the shared progress; a template without control 219 fails its create and still
// updates.
TEST_F( MenuDriverTest, TheLoadingScreenClampsItsProgress ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
	LoadingScreen screen;
	ASSERT_TRUE( screen.Create( LoadingScreen::LAYOUT ) );
	ASSERT_NE( screen.GetProgressBar(), nullptr );
	const std::pair<float, float> cases[] = { { -1.0f, 0.0f }, { 0.25f, 0.25f }, { 2.0f, 1.0f } };
	for ( const auto &[progress, shown] : cases ) {
		g_LoadProgress = progress;
		screen.Update( 100 );
		EXPECT_FLOAT_EQ( screen.GetProgressBar()->GetFraction(), shown ) << progress;
	}
	EXPECT_FALSE( screen.Create( 78 ) ) << "the title has no control 219";
	EXPECT_EQ( screen.GetProgressBar(), nullptr );
	screen.Update( 200 );
	screen.Unload();
	screen.CreateFromTemplate( nullptr );
	g_LoadProgress = 0.0f;
}

// The first sample movie (2000 ms) fades in over 1500 ms and its fade-out starts at once, at alpha 2/3; the
// movie lies centred at its own size.
TEST_F( MenuDriverTest, TheFirstMovieFadesInAndOutOverItsLength ) {
	ASSERT_NO_FATAL_FAILURE( Start() );
	ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
	Frame();
	g_MenuManager.SkipIntro();
	ASSERT_EQ( g_MenuManager.GetState(), 1 );
	ASSERT_TRUE( g_MenuManager.HasMoviePlayer() ) << "the sample movie opened";
	const uint32_t start = ticks;
	const auto	   alpha = [] { return static_cast<float>( g_MenuManager.GetFadeQuad().vertices[0].color >> 24 ) / 255.0f; };
	ASSERT_TRUE( RunUntil( [&] { return ticks - start >= 750; }, 100 ) );
	Frame();
	const float early = 1.0f - static_cast<float>( ticks - start ) / 1500.0f;
	EXPECT_NEAR( alpha(), early, 0.03f ) << "fading in";
	ASSERT_TRUE( RunUntil( [&] { return ticks - start >= 1500; }, 100 ) );
	Frame();
	EXPECT_NEAR( alpha(), 2.0f / 3.0f + static_cast<float>( ticks - start - 1500 ) / 1500.0f, 0.03f ) << "fading out";
	uint32_t w = 0, h = 0;
	g_DisplaySettings.GetResolution( w, h );
	const OverlayVertex *v = g_MenuManager.GetMovieQuad().vertices;
	float				 left = v[0].x, top = v[0].y;
	for ( int i = 1; i < 4; i++ ) {
		left = std::min( left, v[i].x );
		top = std::min( top, v[i].y );
	}
	EXPECT_NEAR( left, ( static_cast<float>( w ) - 512.0f ) * 0.5f, 1.0f );
	EXPECT_NEAR( top, ( static_cast<float>( h ) - 256.0f ) * 0.5f, 1.0f );
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() != 1; }, 200 ) );
	EXPECT_EQ( g_MenuManager.GetState(), 2 ) << "the second movie follows the end of the first";
}
