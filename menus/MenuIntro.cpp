/*
 * Runs the menu states around the main menus: the logo, two movies, the title and the exit
 * screens, along with the cursor sprite. A start or enter method prepares textures, quads and a
 * start time; the matching update works out the elapsed time, sets the black fade quad and calls
 * NextState when done. A logo or movie that fails to load does not block the sequence, since its
 * update still moves on. The exit screens use the global screen fader in place of the fade quad.
 */
#include "menus/MenuManager.h"

#include "app/DisplaySettings.h"
#include "app/Q_Input.h"
#include "app/ResourceArchives.h"
#include "audio/AudioManager.h"
#include "base/Q_Timer.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/MenuScreens.h"
#include "render/device/Q_TextureManager.h"
#include "ui/WindowManager.h"

namespace {

constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr uint32_t TRANSPARENT_BLACK = 0x00000000u;
constexpr float	   MUSIC_STOP_FADE = 2.0f;

void ScreenSize( float &w, float &h ) {
	uint32_t width = 0, height = 0;
	g_DisplaySettings.GetResolution( width, height );
	w = static_cast<float>( width );
	h = static_cast<float>( height );
}

float Clamp01( float v ) { return v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v ); }

// Black with the alpha; a quad below full alpha is drawn blended.
void SetFade( OverlayQuad &quad, float alpha ) {
	// The clamp keeps the value within one byte before the shift, and adding 0.5 rounds: an alpha
	// of 0.5 gives 128. Only a full 255 is drawn unblended.
	const uint32_t a = static_cast<uint32_t>( Clamp01( alpha ) * 255.0f + 0.5f );
	quad.SetColor( ( a << 24 ) | ( OPAQUE_BLACK & 0x00FFFFFFu ) );
	quad.blended = a < 255u ? 1 : 0;
}

void SetFaderAtOnce( uint32_t color ) {
	// Drops a fade still in progress, then sets the colour with a zero duration, so that the next
	// fade starts from it.
	g_ScreenFader.Reset();
	g_ScreenFader.FadeToColor( color, 0 );
}

} // namespace

// ---- the cursor ----

void MenuCursor::Start() {
	// Does nothing if the sprite exists, so repeated starts take no second cursor, and nothing
	// before the sprite pool is up.
	if ( sprite != nullptr || !Q_CursorSprite::IsPoolStarted() ) {
		return;
	}
	cursor = Q_CursorManager::GetCursor( CURSOR );
	sprite = Q_CursorSprite::Create( cursor );
	Q_CursorSprite *s = Q_CursorSprite::Get( sprite );
	// Without a sprite object the cursor is given back and both handles are cleared, so a later
	// Start can try again.
	if ( s == nullptr ) {
		Q_CursorManager::ReleaseCursor( cursor );
		cursor = nullptr;
		sprite = nullptr;
		return;
	}
	s->Reset();
	s->SetCursor( cursor );
	s->SetDepth( 0.0f );
	s->Show();
}

void MenuCursor::Stop() {
	// The sprite goes before the cursor it displays. Both handles are cleared, so a second Stop
	// does nothing.
	if ( sprite != nullptr ) {
		Q_CursorSprite::Destroy( sprite );
		sprite = nullptr;
	}
	if ( cursor != nullptr ) {
		Q_CursorManager::ReleaseCursor( cursor );
		cursor = nullptr;
	}
}

void MenuCursor::Update( uint32_t time ) {
	Q_CursorSprite *s = GetSprite();
	if ( hidden || s == nullptr ) {
		return;
	}
	int32_t x = 0, y = 0;
	// When the position can't be read the cursor is drawn at the top left corner.
	if ( !Q_Input::GetCursorPosition( &x, &y ) ) {
		x = y = 0;
	}
	s->SetPixelPosition( x, y );
	s->StartAnimation( time );
	s->UpdateAnimation( time );
}

void MenuCursor::Draw() {
	Q_CursorSprite *s = GetSprite();
	if ( !hidden && s != nullptr ) {
		s->Draw();
	}
}

void MenuCursor::UpdateLayout() {
	if ( Q_CursorSprite *s = GetSprite() ) {
		s->RefreshLayout();
	}
}

// ---- logo ----

void MenuManager::StartLogo() {
	// Stamped before the texture is loaded: if that fails, UpdateLogo still counts from here and
	// moves on after LOGO_MS.
	logoStart = Now();
	ReleaseLogo();
	logoTexture = Q_TextureManager::GetTexture( LOGO_TEXTURE );
	const Q_Texture *t = Q_TextureManager::GetTextureObject( logoTexture );
	// The height is a divisor below, so 0 is refused together with a missing texture.
	if ( t == nullptr || t->GetHeight() == 0 ) {
		return;
	}
	float w, h;
	ScreenSize( w, h );
	// Fills the screen's height and keeps the proportions: a 1024 by 768 logo on 1920 by 1080
	// becomes 1440 wide and starts at x 240.
	const float width = h * ( static_cast<float>( t->GetWidth() ) / static_cast<float>( t->GetHeight() ) );
	logoQuad.SetRect( ( w - width ) * 0.5f, 0.0f, width, h, nullptr );
	logoQuad.SetColor( OPAQUE_WHITE );
	logoQuad.SetTexture( logoTexture );
	fadeQuad.SetRect( 0.0f, 0.0f, w, h, nullptr );
	fadeQuad.SetTexture( nullptr );
	SetFade( fadeQuad, 1.0f );
	backgroundQuad.SetRect( 0.0f, 0.0f, w, h, nullptr );
	backgroundQuad.SetColor( OPAQUE_BLACK );
	backgroundQuad.SetTexture( nullptr );
}

void MenuManager::UpdateLogo() {
	const uint32_t e = Q_Timer::DifferenceMilliseconds( logoStart, Now() );
	if ( e > LOGO_MS ) {
		NextState();
		return;
	}
	float alpha = 0.0f;
	// The black cover clears during the first second, stays off until 3000 ms and then returns:
	// 250 ms gives 0.75, 3500 ms gives 0.5. SetFade clamps values above 1.
	if ( e < 1000 ) {
		alpha = 1.0f - static_cast<float>( e ) / 1000.0f;
	} else if ( e > 3000 ) {
		alpha = static_cast<float>( e - 3000 ) / 1000.0f;
	}
	SetFade( fadeQuad, alpha );
}

void MenuManager::ReleaseLogo() {
	if ( logoTexture != nullptr ) {
		// The quad lets go of the texture before it is released, so it doesn't keep a stale
		// handle.
		logoQuad.SetTexture( nullptr );
		Q_TextureManager::ReleaseTexture( logoTexture );
		logoTexture = nullptr;
	}
}

// ---- movies ----

void MenuManager::StartIntroMovie() {
	// Closes a movie that may still be open. Each failure below leaves moviePlayer null, and
	// UpdateIntroMovie goes to the next state when it gets no player object.
	CloseMovie();
	moviePlayer = Q_MoviePlayer::Acquire();
	Q_MoviePlayer *player = Q_MoviePlayer::GetObject( moviePlayer );
	if ( player == nullptr ) {
		moviePlayer = nullptr;
		return;
	}
	if ( !player->Open( 0, g_ResourceArchives[ARCHIVE_MOVIES], false ) ) {
		CloseMovie();
		return;
	}
	movieStart = Now();
	float w, h;
	ScreenSize( w, h );
	// Shown at its own size in the centre: 640 by 480 on a 1024 by 768 screen starts at 192, 144.
	// The fade quad covers just this rectangle.
	const float mw = static_cast<float>( player->GetWidth() ), mh = static_cast<float>( player->GetHeight() );
	movieQuad.SetRect( ( w - mw ) * 0.5f, ( h - mh ) * 0.5f, mw, mh, player->GetTexCoords() );
	movieQuad.SetColor( OPAQUE_WHITE );
	movieQuad.SetTexture( player->GetTexture() );
	fadeQuad.SetRect( ( w - mw ) * 0.5f, ( h - mh ) * 0.5f, mw, mh, nullptr );
	fadeQuad.SetTexture( nullptr );
	SetFade( fadeQuad, 1.0f );
}

void MenuManager::UpdateIntroMovie() {
	Q_MoviePlayer *player = Q_MoviePlayer::GetObject( moviePlayer );
	if ( player == nullptr || !player->Update() ) {
		NextState();
		return;
	}
	const uint32_t e = Q_Timer::DifferenceMilliseconds( movieStart, Now() );
	// Signed 64-bit, so that subtracting the fade time from a shorter movie gives a negative
	// number and does not wrap.
	const int64_t  length = player->GetDuration();
	float		   alpha = 0.0f;
	if ( e < MOVIE_FADE_MS ) {
		alpha = 1.0f - static_cast<float>( e ) / static_cast<float>( MOVIE_FADE_MS );
	} else if ( static_cast<int64_t>( e ) > length - MOVIE_FADE_MS ) {
		// Rises from 0 at one fade length before the end to 1 at the end.
		alpha = static_cast<float>( static_cast<int64_t>( e ) - length + MOVIE_FADE_MS ) / static_cast<float>( MOVIE_FADE_MS );
	}
	SetFade( fadeQuad, alpha );
}

void MenuManager::StartSecondMovie() {
	CloseMovie();
	moviePlayer = Q_MoviePlayer::Acquire();
	Q_MoviePlayer *player = Q_MoviePlayer::GetObject( moviePlayer );
	if ( player == nullptr ) {
		moviePlayer = nullptr;
		return;
	}
	// Unlike the first movie, this one is scaled to the screen's height, so a height of 0 has to
	// be refused before the division.
	if ( !player->Open( 1, g_ResourceArchives[ARCHIVE_MOVIES], false ) || player->GetHeight() == 0 ) {
		CloseMovie();
		return;
	}
	float w, h;
	ScreenSize( w, h );
	const float width = h * ( static_cast<float>( player->GetWidth() ) / static_cast<float>( player->GetHeight() ) );
	movieQuad.SetRect( ( w - width ) * 0.5f, 0.0f, width, h, player->GetTexCoords() );
	movieQuad.SetColor( OPAQUE_WHITE );
	movieQuad.SetTexture( player->GetTexture() );
	// The first update happens at once. If it fails, NextState is called from within this method,
	// so nothing that belongs to this state should follow it.
	UpdateSecondMovie();
}

void MenuManager::UpdateSecondMovie() {
	Q_MoviePlayer *player = Q_MoviePlayer::GetObject( moviePlayer );
	if ( player != nullptr && player->Update() ) {
		return;
	}
	NextState();
}

void MenuManager::CloseMovie() {
	if ( moviePlayer == nullptr ) {
		return;
	}
	// The player is closed, the quad detached and only then the handle released. Calling this
	// without an open movie is harmless, which the start methods rely on.
	if ( Q_MoviePlayer *player = Q_MoviePlayer::GetObject( moviePlayer ) ) {
		player->Close();
	}
	movieQuad.SetTexture( nullptr );
	Q_MoviePlayer::Release( moviePlayer );
	moviePlayer = nullptr;
}

// ---- title ----

void MenuManager::EnterTitle() {
	if ( UiWindow *title = GetScreen( STATE_TITLE ) ) {
		g_GameInterface.PushScreen( title, true );
	}
	cursor.Start();
	cursor.Show();
	// Times and click state are set anew on each entry, so a return to the title fades in again.
	titleStart = Now();
	titleClicked = false;
	clickTime = 0;
	float w, h;
	ScreenSize( w, h );
	fadeQuad.SetRect( 0.0f, 0.0f, w, h, nullptr );
	fadeQuad.SetTexture( nullptr );
	SetFade( fadeQuad, 1.0f );
}

void MenuManager::UpdateTitle() {
	float alpha = 0.0f;
	if ( titleClicked ) {
		const uint32_t e = Q_Timer::DifferenceMilliseconds( clickTime, Now() );
		// In whole milliseconds this means the full fade time has passed. The click state is
		// cleared before NextState, so the change is requested once.
		if ( e > TITLE_FADE_MS - 1 ) {
			titleClicked = false;
			clickTime = 0;
			NextState();
			return;
		}
		alpha = Clamp01( static_cast<float>( e ) / static_cast<float>( TITLE_FADE_MS ) );
	} else {
		// Before a click the cover fades out from the time of entry; after one it fades in from
		// the time of the click.
		const uint32_t e = Q_Timer::DifferenceMilliseconds( titleStart, Now() );
		alpha = e < TITLE_FADE_MS ? Clamp01( 1.0f - static_cast<float>( e ) / static_cast<float>( TITLE_FADE_MS ) ) : 0.0f;
	}
	SetFade( fadeQuad, alpha );
}

void MenuManager::LeaveTitle() {
	cursor.Hide();
	cursor.Stop();
	// The screen is popped only while the window stack is running.
	if ( WindowManager::IsWindowStackStarted() ) {
		g_GameInterface.PopScreen();
	}
}

void MenuManager::OnTitleClicked() {
	// Further clicks are ignored; they would restart the fade and repeat the sound. The state
	// change itself comes from UpdateTitle when the fade is over.
	if ( titleClicked ) {
		return;
	}
	g_AudioManager.PlaySound( TITLE_SOUND, -1.0f, 0.0f );
	titleClicked = true;
	clickTime = Now();
}

// ---- exit screens ----

void MenuManager::EnterExitScreen() {
	if ( UiWindow *screen = GetScreen( STATE_EXIT ) ) {
		g_GameInterface.PushScreen( screen, true );
	}
	cursor.Hide();
	// Black has to be set first: the fade to transparent then uncovers the new screen.
	SetFaderAtOnce( OPAQUE_BLACK );
	g_ScreenFader.FadeToColor( TRANSPARENT_BLACK, SCREEN_FADE_MS );
}

void MenuManager::EnterLastExitScreen() {
	if ( UiWindow *screen = GetScreen( STATE_LAST_EXIT ) ) {
		g_GameInterface.PushScreen( screen, true );
	}
	cursor.Hide();
	SetFaderAtOnce( OPAQUE_BLACK );
	g_ScreenFader.FadeToColor( TRANSPARENT_BLACK, SCREEN_FADE_MS );
}

void MenuManager::OnExitScreenInput() { FadeToState( STATE_LAST_EXIT ); }

void MenuManager::OnLastExitScreenInput() {
	g_ScreenFader.FadeToColor( OPAQUE_BLACK, SCREEN_FADE_MS );
	g_AudioManager.StopMusic( MUSIC_STOP_FADE );
	// Keeps further input from queueing the exit again while the fade runs.
	DisableInputAll();
	// The menus are left only once the fade has finished, so the fade must be started before this
	// call is queued.
	QueueCall( [] { g_MenuManager.LeaveMenus( true ); }, IsFadeFinished, 2 );
}
