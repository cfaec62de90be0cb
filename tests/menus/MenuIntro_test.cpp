#include "MenuFixture.h"

#include "app/ApplicationObject.h"
#include "menus/MenuScreens.h"
#include "tools/ScreenTemplateSource.h"

namespace {

float Alpha( const OverlayQuad &quad ) { return static_cast<float>( quad.vertices[0].color >> 24 ) / 255.0f; }

// A screen of the class built from a source and given the state.
template <class T>
void Build( T &screen, int32_t state, const std::string &source ) {
	Q_ScreenTemplate t;
	std::string		 error;
	ASSERT_TRUE( ParseScreenSource( source, t, error ) ) << error;
	ASSERT_TRUE( screen.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	g_MenuManager.RegisterScreen( state, &screen );
}

} // namespace

// The logo waits 4 s, faded in and out over a second each; a click moves on at once.
TEST_F( MenuTest, TheLogoFadesAndAClickSkipsIt ) {
	g_MenuManager.EnterMenus();
	ASSERT_EQ( g_MenuManager.GetState(), 0 );
	const std::pair<uint32_t, float> fades[] = { { 0, 1.0f }, { 500, 0.5f }, { 1000, 0.0f }, { 3000, 0.0f }, { 3500, 0.5f }, { 4000, 1.0f } };
	for ( const auto &[at, alpha] : fades ) {
		ticks = 1000 + at;
		g_MenuManager.Update();
		EXPECT_NEAR( Alpha( g_MenuManager.GetFadeQuad() ), alpha, 0.01f ) << at << " ms";
		EXPECT_EQ( g_MenuManager.GetState(), 0 ) << at << " ms";
	}
	ticks = 5001;
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 1 ) << "past 4000 ms";

	g_MenuManager.Reset();
	g_MenuServices.getTickCount = [] { return ticks; };
	g_ShowIntro = 1;
	g_MenuManager.EnterMenus();
	g_MenuManager.SkipIntroOnChar( 'x' );
	EXPECT_EQ( g_MenuManager.GetState(), 0 );
	g_MenuManager.SkipIntro();
	EXPECT_EQ( g_MenuManager.GetState(), 1 );
}

// Without a movie player both movie states last one frame; skipping the title is not possible.
TEST_F( MenuTest, WithoutPlayersTheMoviesLastAFrameEach ) {
	ASSERT_FALSE( g_MoviePlayerPool.IsInitialised() );
	g_MenuManager.EnterState( 0 );
	g_MenuManager.NextState();
	ASSERT_EQ( g_MenuManager.GetState(), 1 );
	EXPECT_FALSE( g_MenuManager.HasMoviePlayer() );
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 2 );
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 56 );
	g_MenuManager.SkipIntro();
	g_MenuManager.SkipIntroOnChar( 32 );
	EXPECT_EQ( g_MenuManager.GetState(), 56 );
}

// The title fades in over 750 ms; a click on 1992 plays its sound and fades out, a second click changes
// nothing, and 750 ms after the first the menus move on to state 3.
TEST_F( MenuTest, TheTitleMovesOnOnceAfterItsClick ) {
	TitleScreen title;
	Build( title, 56, "image Id=1 key=0,0,0,1,1,0xFF203048,0xFF000000\n"
					  "button Id=1992 key=0,0,0,1,1,0x00000000,0x00000000,0x00000000,0x00000000\n"
					  "button Id=7 key=0,0,0,0.1,0.1,0x00000000,0x00000000,0x00000000,0x00000000\n" );
	g_MenuManager.EnterState( 56 );
	ASSERT_EQ( WindowManager::GetTopWindow(), &title );
	EXPECT_FALSE( g_MenuManager.GetCursor().IsHidden() );
	ticks = 1375;
	g_MenuManager.Update();
	EXPECT_NEAR( Alpha( g_MenuManager.GetFadeQuad() ), 0.5f, 0.01f );
	ticks = 1750;
	g_MenuManager.Update();
	EXPECT_NEAR( Alpha( g_MenuManager.GetFadeQuad() ), 0.0f, 0.01f );

	title.OnCommand( 0, title.FindControl( 7 ), 0 );
	title.OnCommand( 1, title.FindControl( 1992 ), 0 );
	EXPECT_FALSE( g_MenuManager.IsTitleClicked() ) << "only an activation of 1992 counts";
	ticks = 2000;
	title.OnCommand( 0, title.FindControl( 1992 ), 0 );
	ASSERT_TRUE( g_MenuManager.IsTitleClicked() );
	ticks = 2375;
	title.OnCommand( 0, title.FindControl( 1992 ), 0 );
	g_MenuManager.Update();
	EXPECT_NEAR( Alpha( g_MenuManager.GetFadeQuad() ), 0.5f, 0.01f ) << "the second click did not restart the fade";
	ticks = 2749;
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 56 );
	ticks = 2750;
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 3 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &title ) );
	EXPECT_TRUE( g_MenuManager.GetCursor().IsHidden() );
	WindowManager::RemoveAllWindows();
	g_MenuManager.RegisterScreen( 56, nullptr );
	title.Unload();
}

// Input on the exit screens: the first fades to the last, the last leaves the menus once the fade has ended,
// also when asked twice.
TEST_F( MenuTest, TheLastExitScreenEndsTheProgramEvenWhenAskedTwice ) {
	ExitScreen	   first;
	LastExitScreen last;
	Build( first, 57, FullScreenImage() );
	Build( last, 58, FullScreenImage() );
	g_ApplicationObject.SetState( APP_STATE_MENUS );
	g_MenuManager.EnterState( 57 );
	EXPECT_TRUE( g_ScreenFader.IsActive() ) << "fading in from black";
	first.OnEscapeKey( 0 );
	g_ScreenFader.Reset();
	g_MenuManager.Update();
	ASSERT_EQ( g_MenuManager.GetState(), 58 );
	ASSERT_EQ( WindowManager::GetTopWindow(), &last );
	g_ScreenFader.Reset();

	static int s_Shutdowns = 0;
	s_Shutdowns = 0;
	g_MenuServices.shutdownGame = [] { s_Shutdowns++; };
	last.OnChar( 'q' );
	last.OnLeftButtonDown( 0.5f, 0.5f, 0 );
	g_MenuManager.RunActions( 2 );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_MENUS ) << "the fade to black runs";
	g_ScreenFader.Reset();
	g_MenuManager.RunActions( 2 );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_EXIT );
	EXPECT_EQ( s_Shutdowns, 2 ) << "both requests left the menus";
	WindowManager::RemoveAllWindows();
	g_MenuManager.Reset();
	first.Unload();
	last.Unload();
	g_ApplicationObject.Reset();
}

// The screen table's broadcasts: a screen that refuses input is no menu under the point; input comes back
// also on screens that were never opened.
TEST_F( MenuTest, PointOverMenuAndInputBroadcasts ) {
	ProbeWindow *menu = Screen( 5 );
	ProbeWindow *later = Screen( 13 );
	EXPECT_FALSE( g_MenuManager.IsPointOverMenu( 0.5f, 0.5f ) ) << "not on the stack";
	g_MenuManager.EnterState( 5 );
	EXPECT_TRUE( g_MenuManager.IsPointOverMenu( 0.5f, 0.5f ) );
	EXPECT_FALSE( g_MenuManager.IsPointOverMenu( 1.5f, 0.5f ) ) << "no control there";
	g_MenuManager.FadeInScreen();
	EXPECT_FALSE( g_MenuManager.IsPointOverMenu( 0.5f, 0.5f ) ) << "during the fade";
	menu->Hide();
	g_MenuManager.EnableInputAll();
	EXPECT_FALSE( g_MenuManager.IsPointOverMenu( 0.5f, 0.5f ) ) << "hidden";
	menu->Show();
	EXPECT_TRUE( g_MenuManager.IsPointOverMenu( 0.5f, 0.5f ) );
	EXPECT_TRUE( later->IsEnabled() );
	g_MenuManager.EnterState( 13 );
	EXPECT_TRUE( WindowManager::GetTopWindow() == later && later->IsEnabled() );
}
