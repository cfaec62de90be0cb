#ifndef MENUS_SINGLEPLAYERMENU_H
#define MENUS_SINGLEPLAYERMENU_H

#include <cstdint>

#include "base/Q_Color.h"
#include "ui/UiWindow.h"

class Q_TextControl;
class Q_EffectControl;
class Q_ComboControl;

// The campaign side the menus and the mission scripts share: 0 good, 1 evil, -1 none.
extern int32_t g_CampaignSide;

/*
===============================================================================

	SinglePlayerMenu

	State 6 over the menu scene: the good campaign, the skirmish set-up
	and Back. The evil campaign and tutorial entries are hidden on entry;
	their handlers stay. The entry animation holds at its first stop.

===============================================================================
*/

class SinglePlayerMenu : public UiWindow {
public:
	static constexpr int32_t GOOD = 256;
	static constexpr int32_t EVIL = 260;
	static constexpr int32_t SKIRMISH = 636;
	static constexpr int32_t TUTORIALS = 639;
	static constexpr int32_t BACK = 328;
	static constexpr float	 HOLD_POSITION = 0.3837143f;

	bool Create( int32_t layout ) override;
	void Unload() override;
	void OnInit() override;
	void Update( uint32_t time ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void OnMouseMove( float x, float y, uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	void	HighlightGroup( int32_t group );
	int32_t GetHighlightedGroup() const { return highlighted; }
	// The state the last leave queued (-1: none).
	int32_t GetLeavingFor() const { return leavingFor; }

private:
	struct Entry {
		int32_t	   id, first, second, group;
		Q_Control *button, *overlays[2];
	};
	void LeaveFor( int32_t state );

	Entry entries[5] = {
		{ GOOD, 258, 259, 2, nullptr, {} },
		{ EVIL, 262, 263, 3, nullptr, {} },
		{ BACK, 329, 330, 6, nullptr, {} },
		{ SKIRMISH, 637, 638, 4, nullptr, {} },
		{ TUTORIALS, 640, 641, 5, nullptr, {} },
	};
	int32_t highlighted = -1;
	int32_t leavingFor = -1;
};

/*
===============================================================================

	CampaignMissionSelect

	State 7: the campaign map with one marker per mission of table 108, the
	title and the scrolling description of the mission under the mouse; a
	click on an available marker fades to black and starts the mission.
	The availability pass leaves markers 1 and 5 shown, whatever the side
	and the profile.

===============================================================================
*/

class CampaignMissionSelect : public UiWindow {
public:
	static constexpr int32_t  MISSIONS = 21;
	static constexpr int32_t  TITLE = 274;
	static constexpr int32_t  DESCRIPTION = 268;
	static constexpr int32_t  PANEL = 270;
	static constexpr int32_t  BACK = 332;
	static constexpr int32_t  RESET = 1988;
	static constexpr int32_t  DIFFICULTY = 1488;
	static constexpr int32_t  REAPPLY = 1414;
	static constexpr int32_t  LOCKED_TEXT = 5501;
	static constexpr int32_t  GOOD_IMAGE = 348;
	static constexpr int32_t  EVIL_IMAGE = 345;
	static constexpr float	  HOVER_SCALE = 1.3f;
	static constexpr uint32_t SCALE_MS = 100;
	static constexpr uint32_t PANEL_MS = 400;

	enum MarkerState : int32_t {
		AVAILABLE = 0,
		COMPLETED = 1,
		LOCKED = 2,
		HIDDEN = 3
	};

	bool Create( int32_t layout ) override;
	void Unload() override;
	void OnInit() override;
	void OnExit() override { OnLeave(); }
	void Update( uint32_t time ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void OnMouseMove( float x, float y, uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	void OnLeave();

	void		AvailabilityPass();
	// The marker looks: hidden (state 3), available (0), locked (2, alpha 0.6).
	void		Hide( int32_t m );
	void		MakeAvailable( int32_t m ) { MakeAvailable( m, 1.0f ); }
	void		Lock( int32_t m );
	void		SideSetUp();
	void		StartMission( int32_t mission );
	// The deferred launch: the selected mission's row to the campaign start.
	static void LaunchSelectedMission();

	int32_t		   GetMarkerState( int32_t mission ) const { return Valid( mission ) ? missions[mission].state : HIDDEN; }
	float		   GetMarkerScale( int32_t mission ) const { return Valid( mission ) ? missions[mission].scale : 0.0f; }
	uint32_t	   GetPulseCount( int32_t mission ) const { return Valid( mission ) ? missions[mission].pulses : 0; }
	Q_Control	  *GetMarker( int32_t mission ) const { return Valid( mission ) ? missions[mission].marker : nullptr; }
	int32_t		   GetHovered() const { return hovered; }
	float		   GetPanelAlpha() const { return panelAlpha; }
	static int32_t GetSelectedMission() { return s_SelectedMission; }

private:
	struct Mission {
		Q_Control		*marker = nullptr;
		Q_EffectControl *effect = nullptr;
		int32_t			 state = HIDDEN;
		uint32_t		 nextPulse = 0;
		uint32_t		 scaleStart = 0;
		float			 fromScale = 1.0f, toScale = 1.0f, scale = 1.0f;
		float			 rect[4] = {};
		uint32_t		 pulses = 0;
	};
	static bool Valid( int32_t m ) { return m >= 0 && m < MISSIONS; }
	void		MakeAvailable( int32_t m, float alpha );
	void		AnimateScale( int32_t m, float target, uint32_t now );
	void		ApplyPanelAlpha();
	void		ShowDescription( int32_t m );
	void		UpdateScroll( uint32_t now );
	uint32_t	Now() const;

	Mission			missions[MISSIONS];
	Q_TextControl  *title = nullptr;
	Q_TextControl  *description = nullptr;
	Q_Control	   *panel = nullptr;
	Q_ComboControl *difficulty = nullptr;
	float			panelAlpha = 0.0f, panelFrom = 0.0f, panelTo = 0.0f;
	uint32_t		panelStart = 0;
	uint32_t		lastScroll = 0, wrapTick = 0;
	bool			wrapWait = false, fadingOut = false;
	int32_t			hovered = -1;
	float			onePixel = 0.0f;

	static int32_t s_SelectedMission;
};

extern SinglePlayerMenu		 g_SinglePlayerMenu;
extern CampaignMissionSelect g_CampaignMissionSelect;

#endif
