#ifndef MENUS_OPTIONSSCREENS_H
#define MENUS_OPTIONSSCREENS_H

#include <cstdint>

#include "menus/OptionLists.h"
#include "persist/PlayerProfile.h"
#include "ui/UiWindow.h"

class Q_CheckBoxControl;
class Q_ComboControl;
class Q_EditControl;
class Q_ListControl;
class Q_SliderControl;
struct MapEntry;

/*
===============================================================================

	The options

	OptionsScreen (state 13) is the frame: tabs, new and delete profile and
	OK. The body is one page at a time, each its own state drawn over the
	frame: the display and sound page (12), the keys (14), the music
	playlists (15), the player settings (16, shown first) and the replay
	browser (26). Every click on the frame first stores the shown page into
	the current profile (in memory); only OK writes the changed profiles and
	applies the current one. Escape anywhere leaves without applying, the
	edits stored so far staying in memory.

	The music tab, the replay browser's tab and 1989 stay disabled.

===============================================================================
*/

class OptionsPage : public UiWindow {
public:
	virtual void			LoadFromProfile( PlayerProfile &profile ) = 0;
	virtual void			SaveToProfile( PlayerProfile &profile ) = 0;
	// The window's Escape handling, then the options close.
	bool					OnEscapeKey( uint32_t modifiers ) override;
	// The profile drop-down of the page (null: none).
	virtual Q_ComboControl *GetProfileList() const { return nullptr; }

protected:
	// The selection of the page's profile drop-down changed: the page goes into the current profile, the
	// chosen profile becomes current and the page loads from it.
	void SwitchProfile();
};

// The state of the page shown (12, 14, 15, 16 or 26).
extern int32_t g_OptionsCurrentPage;
// The fade to black, then back to the main menu.
void		   CloseOptions();
// The page of a page state, null for others.
OptionsPage	  *GetOptionsPage( int32_t state );
// A slider's stored fraction: position / (positions - 1); a slider of one position stores 0.
float		   SliderFraction( const Q_SliderControl *slider );
// The position of a stored fraction: fraction x (positions - 1) + 0.5, cut.
void		   SetSliderFraction( Q_SliderControl *slider, float fraction );

class OptionsScreen : public UiWindow {
public:
	static constexpr int32_t TAB_KEYS = 534, TAB_MUSIC = 536, TAB_DISPLAY = 535, TAB_PLAYER = 533, TAB_REPLAYS = 1044,
							 TAB_NONE = 1989, OK = 524, NEW_PROFILE = 1051, DELETE_PROFILE = 1052;
	static constexpr int32_t NAME_TAKEN = 420, BAD_NAME = 26, DELETE_QUESTION = 410;

	bool	   Create( int32_t layout ) override;
	void	   OnInit() override;
	void	   OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool	   OnEscapeKey( uint32_t modifiers ) override;
	void	   Unload() override;
	void	   EnableTabs();
	Q_Control *GetDeleteButton() const { return deleteButton; }
	// The delete button by the profile count (more than one: enabled).
	void	   UpdateDeleteButton();

	// The continuations of the two profile buttons.
	static void CreateProfileFromNameEntry();
	static void DeleteSelectedProfile();

private:
	Q_Control *deleteButton = nullptr;
};

class VideoOptionsPage : public OptionsPage {
public:
	static constexpr int32_t MODES = 517, CHOICE_1 = 855, CHOICE_2 = 859, BRIGHTNESS = 519, CLOUDS = 861, RIPPLES = 862,
							 REFLECTIONS = 863, TREES = 864, SHADOWS = 865, CLOTH = 1490, GRASS = 1491, MASTER_OFF = 525,
							 MUSIC_OFF = 527, EFFECTS_OFF = 526, DIALOGUE_OFF = 528, MASTER = 520, MUSIC = 522, EFFECTS = 521,
							 DIALOGUE = 523, PROFILES = 853, APPLY = 1407;

	void			OnInit() override;
	void			OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void			LoadFromProfile( PlayerProfile &profile ) override;
	void			SaveToProfile( PlayerProfile &profile ) override;
	Q_ComboControl *GetProfileList() const override;
	// 1407: a copy of the current profile with the page in it is applied; the profile keeps its values.
	void			ApplyNow();
};

class KeyBindingsPage : public OptionsPage {
public:
	static constexpr int32_t CATEGORIES = 529, TABLE = 530, PROFILES = 849, CLASH_QUESTION = 5600, FIRST_CATEGORY = 2;

	bool			Create( int32_t layout ) override;
	void			OnInit() override;
	void			OnExit() override;
	void			OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void			LoadFromProfile( PlayerProfile &profile ) override;
	void			SaveToProfile( PlayerProfile &profile ) override;
	Q_ComboControl *GetProfileList() const override;

	// The key binder's capture of context 27: a key pressed with the modifiers held.
	static void KeyCaptureCallback( uint32_t key, bool pressed, uint32_t modifiers );
	// The answers to the clash question.
	static void AcceptClash();
	static void RefuseClash();

	int32_t			   GetRowCount() const { return rowCount; }
	const BindingItem &GetRow( int32_t i ) const { return rows[i]; }
	// The two cells of a row as shown.
	void			   GetRowText( int32_t row, Q_String &name, Q_String &key ) const;
	int32_t			   GetCategory() const { return category; }
	void			   SelectRow( int32_t row );
	int32_t			   GetSelectedRow() const;
	bool			   IsCapturing() const { return capturing; }

private:
	void Capture( uint32_t key, uint32_t modifiers );
	void WriteRow( int32_t row );

	BindingItem rows[OptionLists::MAX_BINDING_ITEMS];
	int32_t		rowCount = 0;
	int32_t		category = FIRST_CATEGORY;
	bool		capturing = false;
	// the clash waiting for its answer
	int32_t		clashAction = -1, clashRow = -1, clashKey = 0;
	uint32_t	clashModifiers = 0;
};

class SoundOptionsPage : public OptionsPage {
public:
	static constexpr int32_t SIDES = 623, TRACKS = 624, PLAYLIST = 625, ADD = 626, PREVIEW = 627, REMOVE = 629, SHUFFLE = 630,
							 PROFILES = 847, STOP = 1418;
	static constexpr int32_t BYTES = 76;

	bool			Create( int32_t layout ) override;
	void			OnInit() override;
	void			OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void			LoadFromProfile( PlayerProfile &profile ) override;
	void			SaveToProfile( PlayerProfile &profile ) override;
	Q_ComboControl *GetProfileList() const override;

	const ProfileMusic &GetWorkingCopy() const { return working; }
	// The side of the side drop-down (line 0: 1, line 1: 2).
	int32_t				GetSide() const;
	bool				IsPreviewPlaying() const { return previewPlaying; }

private:
	void ShowSide( int32_t side );
	void Rebuild();

	ProfileMusic working = {};
	bool		 previewPlaying = true;
};

class PlayerColorPage : public OptionsPage {
public:
	static constexpr int32_t PROFILES = 850, NAME = 645, NAME_2 = 866, NAME_3 = 867, SIDE = 652, COLOUR = 653, HANDICAP = 654,
							 FURTHER = 655, GAME_TYPE = 659, MAP = 647, OPTION_1 = 661, OPTION_2 = 662, DIFFICULTY = 1091,
							 SLIDER = 1083, DEFAULT_748 = 663, DEFAULT_749 = 664, LOCK = 1479, INVERTED = 1179, PREVIEW = 646,
							 TITLE = 648, PLAYERS_TEXT = 649, TYPES_TEXT = 1234;

	void			OnInit() override;
	void			OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void			LoadFromProfile( PlayerProfile &profile ) override;
	void			SaveToProfile( PlayerProfile &profile ) override;
	Q_ComboControl *GetProfileList() const override;
	// Checked: 661 and 662 on item 1 and disabled; cleared: both enabled.
	void			ApplyOptionLock( bool checked );
	// The map list for a game type with the wanted title selected (or the nearest by players) and its
	// information shown; -1 for none.
	int32_t			FillMaps( int32_t gameType, const Q_String &title );
	// The preview, the title, the player count and the game types of a map (none: cleared).
	void			ShowMapInformation( const MapEntry *entry );
	// The base re-layout, then the map list refilled for the game type with its selection kept.
	void			UpdateLayout() override;
	// The catalogue entry of the map list's selected row, null for none.
	const MapEntry *GetSelectedMap() const;

private:
	// The colour drop-down's text and box in the player colour of its selection.
	void ShowColour();
};

// The play trace's fields of the display page while its mode drop-down is open: the places (window fractions)
// of the first visible rows of 800 x 600 and 1024 x 768, "row800=x,y row1024=x,y"; empty otherwise.
void FormatOptionsTrace( char *out, unsigned int size );

extern OptionsScreen	g_OptionsScreen;
extern VideoOptionsPage g_VideoOptionsPage;
extern KeyBindingsPage	g_KeyBindingsPage;
extern SoundOptionsPage g_SoundOptionsPage;
extern PlayerColorPage	g_PlayerColorPage;

#endif
