#ifndef MENUS_TUTORIALSELECT_H
#define MENUS_TUTORIALSELECT_H

#include <cstdint>

#include "ui/UiWindow.h"

/*
===============================================================================

	TutorialSelect

	The tutorial screen (state 40, layout 7): four buttons that grow under
	the pointer and show their tutorial's title and description; a click
	starts the tutorial as a scripted game on the tutorial level.

===============================================================================
*/

// What a tutorial start needs beyond the setup record: the profile's display name, and the start itself (unit
// damage on, the menus left, a new game). Null entries do nothing.
struct TutorialServices {
	void ( *getPlayerName )( Q_String &out ) = nullptr;
	void ( *startGame )() = nullptr;
};
extern TutorialServices g_TutorialServices;

class TutorialSelect : public UiWindow {
public:
	static constexpr int32_t  LAYOUT = 7;
	static constexpr int32_t  BUTTONS[4] = { 2006, 2007, 2008, 2009 };
	static constexpr int32_t  TITLES[4] = { 282, 1108, 1109, 1110 };
	static constexpr int32_t  DESCRIPTIONS[4] = { 283, 1111, 1112, 1113 };
	static constexpr int32_t  TITLE = 2013, DESCRIPTION = 2010, BACK = 2011;
	static constexpr uint32_t SCALE_MS = 100;
	static constexpr float	  HOVER_SCALE = 1.3f;
	static const char *const  SCRIPTS[4];
	static const char *const  LEVEL;

	void OnInit() override;
	void Update( uint32_t time ) override;
	void OnMouseMove( float x, float y, uint32_t modifiers ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	// Writes the game setup for tutorial t (0..3) and starts the game.
	void StartTutorial( int32_t t );

	int32_t GetHovered() const { return hovered; }
	float	GetScale( int32_t button ) const { return buttons[button].current; }

private:
	struct Button {
		uint32_t nextPulse = 0;
		uint32_t start = 0;
		float	 from = 1.0f, target = 1.0f, current = 1.0f;
		float	 x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
	};
	void	 ScaleTo( int32_t button, float target, uint32_t now );
	uint32_t Now() const;

	Button	buttons[4];
	int32_t hovered = -1;
	bool	fadingOut = false;
};

extern TutorialSelect g_TutorialSelect;

#endif
