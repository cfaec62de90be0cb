#ifndef MENUS_MENUSCREENS_H
#define MENUS_MENUSCREENS_H

#include <cstdint>

#include "ui/UiWindow.h"

/*
===============================================================================

	The start and exit screens

	The title (layout 78) waits for a click on control 1992; the two exit
	screens (layouts 77 and 3) move on at any press, typed character, Return
	or Escape. None of them plays its template's timed events: their
	per-frame window update does nothing.

===============================================================================
*/

class TitleScreen : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 78;

	void Update( uint32_t ) override {}
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
};

// The input both exit screens answer; each override runs the window's own handling first.
class ExitScreenBase : public UiWindow {
public:
	void Update( uint32_t ) override {}
	bool OnLeftButtonDown( float x, float y, uint32_t modifiers ) override;
	bool OnRightButtonDown( float x, float y, uint32_t modifiers ) override;
	bool OnMiddleButtonDown( float x, float y, uint32_t modifiers ) override;
	bool OnChar( uint16_t character ) override;
	bool OnReturnKey( uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

protected:
	virtual void OnExitInput() = 0;
};

class ExitScreen : public ExitScreenBase {
public:
	static constexpr int32_t LAYOUT = 77;

protected:
	void OnExitInput() override;
};

class LastExitScreen : public ExitScreenBase {
public:
	static constexpr int32_t LAYOUT = 3;

protected:
	void OnExitInput() override;
};

/*
===============================================================================

	LoadingScreen

	Shown while the loader thread builds a game: not a menu state, pushed by
	the application itself. Its progress bar (control 219) follows
	g_LoadProgress, clamped to 0..1.

===============================================================================
*/

class LoadingScreen : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 0;
	static constexpr int32_t PROGRESS_BAR = 219;

	~LoadingScreen() override;
	// The base create; false when the template has no control 219.
	bool Create( int32_t layout ) override;
	void Update( uint32_t time ) override;
	void OnInit() override;
	void Unload() override;

	Q_ProgressBarControl *GetProgressBar() const { return progressBar; }

private:
	Q_ProgressBarControl *progressBar = nullptr;
};

extern TitleScreen	  g_TitleScreen;
extern ExitScreen	  g_ExitScreen;
extern LastExitScreen g_LastExitScreen;
extern LoadingScreen  g_LoadingScreen;

// The screens of the menus' states as the screen table takes them at its first build; each screen issue adds
// its lines.
struct MenuScreenEntry {
	int32_t	  state;
	UiWindow *screen;
};
extern const MenuScreenEntry g_MenuScreenList[];
extern const uint32_t		 g_MenuScreenListCount;

#endif
