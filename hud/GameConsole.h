#ifndef HUD_GAMECONSOLE_H
#define HUD_GAMECONSOLE_H

#include <cstdint>
#include <span>

#include "base/Q_Color.h"
#include "base/Q_String.h"
#include "ui/UiWindow.h"

class Q_ImageControl;
class Q_TextControl;
class Q_ButtonControl;
class Q_ProgressBarControl;
class Q_BitArray;
class InfoPanel;

/*
===============================================================================

	What the console reads of the game

	Plain copies filled by the console's services (main/ConsoleBindings);
	the console never holds a pointer into the world between frames.

===============================================================================
*/

struct ConsolePlayerView {
	int32_t	 slot = -1;
	int32_t	 side = 0;
	uint32_t food = 0, ore = 0, powerLevels = 0;
	uint32_t populationUsed = 0, populationCapacity = 0;
};

struct ConsoleUnitView {
	uint32_t				  handle = 0;
	int32_t					  type = -1;
	int32_t					  owner = -1;
	bool					  worker = false;
	bool					  dead = false, incapacitated = false;
	float					  health = 0.0f, maxHealth = 0.0f;
	int32_t					  portrait = -1;
	int32_t					  nameText = -1, titleText = -1; // interface text rows, -1 none
	bool					  hasLevels = false;
	uint32_t				  level = 0;
	float					  experience = 0.0f, levelStart = 0.0f, nextLevel = 0.0f; // nextLevel <= levelStart at the last level
	float					  armour = 0.0f;										  // bonus + type + level bonus
	float					  armourChange = 0.0f;
	float					  damage = 0.0f; // difficulty x handicap x ( bonus + ( level + 1 ) x weapon damage )
	float					  damageFactor = 1.0f;
	uint32_t				  kills = 0;
	// What acts on the unit, in order: gameplay effects with an icon, then places of power (image 1275).
	static constexpr uint32_t EFFECT_ICONS = 14;
	enum {
		EFFECT_PLACE_OF_POWER = 1,
		EFFECT_GAMEPLAY = 2
	};
	uint32_t effectCount = 0;
	int32_t	 effectKind[EFFECT_ICONS] = {};
	int32_t	 effectId[EFFECT_ICONS] = {}; // place of power id, or gameplay effect type
	int32_t	 effectIcon[EFFECT_ICONS] = {};
};

struct ConsoleQueueItem {
	int32_t kind = 0; // 1 unit, 2 technique, 3 upgrade
	int32_t value = -1;
};

struct ConsoleBuildingView {
	static constexpr uint32_t QUEUE = 7, GARRISON = 4;
	uint32_t				  handle = 0;
	int32_t					  type = -1;
	int32_t					  owner = -1;
	int32_t					  side = 1;
	bool					  complete = false, underConstruction = false, upgrading = false;
	int32_t					  upgradeTarget = -1;
	float					  hitPoints = 0.0f, maxHitPoints = 0.0f; // the target type's maximum while upgrading
	int32_t					  icon = -1, nameText = -1;
	float					  armour = 0.0f;
	uint32_t				  queueCount = 0;
	ConsoleQueueItem		  queue[QUEUE];
	float					  progress = 0.0f;
	bool					  takesGarrison = false;
	uint32_t				  garrisonCount = 0;
	uint32_t				  garrisonHandle[GARRISON] = {};
	int32_t					  garrisonPortrait[GARRISON] = { -1, -1, -1, -1 };
	float					  garrisonHealth[GARRISON] = {};
	int32_t					  resourceKind = 0; // 0 none, 1 or 2 the two kinds of resource building
	float					  resourceLeft = 0.0f;
	int32_t					  weaponCount = 0;
	float					  weaponDamage[2] = {};
	bool					  hasCatapult = false, catapultReady = false;
};

struct ConsoleObjectView {
	uint32_t handle = 0;
	int32_t	 type = -1;
	bool	 readable = false, dead = false;
	int32_t	 icon = -1, nameText = -1, descriptionText = -1;
	bool	 hasHealth = false;
	float	 health = 0.0f, maxHealth = 0.0f;
	bool	 foodSource = false;
	float	 resourceLeft = 0.0f;
	bool	 hasButton = false;
	int32_t	 buttonImage = -1;
	int32_t	 gearType = -1;		  // the type's battle gear, -1 none
	bool	 placeDenied = false; // it carries a place of power that the local player may not use
};

// One battle gear of a unit as the card shows it.
struct ConsoleGearView {
	int32_t	 id = -1, type = -1;
	int32_t	 cardSlot = -1;	  // 0 to 3 on the unit card; -1 none
	int32_t	 activation = -1; // -1 none, 0 passive, 1 aimed, 2 used at once, 3 not from the card
	bool	 purchased = false, ready = false, on = false, recharging = false, switchable = false;
	float	 readiness = 0.0f; // the recharge progress while recharging, else 1 ready, 0 not
	int32_t	 image = -1, onImage = -1, rechargeImage = -1;
	int32_t	 rechargeAnimation = -1; // the timed icon's image while it recharges
	int32_t	 purchasePower = 0;
	uint32_t rechargeIcon = 0;	 // the timed icon it holds (a pool handle word, 0 none)
	bool	 affordable = true;	 // the local player meets its use costs (map objects' gear)
	bool	 suppressed = false; // held off by a script or effect (map objects' gear)
};

// Rows of the type tables the card reads; absent rows say false.
struct ConsoleTypeRow {
	int32_t icon = -1;
	int32_t successor = -1;	  // techniques: the next of the chain
	int32_t slot = -1;		  // techniques: the card slot in the research building
	bool	levelled = false; // unit types: gains experience levels
};

/*
===============================================================================

	Console services

	The console's way to the game; bound by main/ConsoleBindings. Null
	entries read as nothing (false, 0, -1) and do nothing.

===============================================================================
*/

struct GameConsoleServices {
	// Session
	int32_t ( *getLocalSlot )() = nullptr;
	bool ( *getPlayer )( int32_t slot, ConsolePlayerView &out ) = nullptr;
	bool ( *hasLeftGame )( int32_t slot ) = nullptr; // the team value 10
	int32_t ( *getGameType )() = nullptr;
	bool ( *isNetworkGame )() = nullptr;
	bool ( *isPaused )() = nullptr;
	bool ( *isReplay )() = nullptr;
	uint32_t ( *getGameTime )() = nullptr;
	bool ( *getScriptTimer )( uint32_t &remainingMs ) = nullptr; // false: no timer runs
	bool ( *areCostsEnabled )() = nullptr;
	// Players: 0 the same, 1 allied, 2 neutral, 3 hostile
	int32_t ( *getRelation )( int32_t from, int32_t to ) = nullptr;
	void ( *getHealthThresholds )( float &low, float &middle ) = nullptr; // percent
	bool ( *getDragBoxColours )( int32_t side, Q_Color &outer, Q_Color &inner ) = nullptr;
	// Selection
	uint32_t ( *getSelectedUnitCount )() = nullptr;
	bool ( *getSelectedUnit )( uint32_t index, ConsoleUnitView &out ) = nullptr;
	int32_t ( *getFocusType )() = nullptr;
	bool ( *getSelectedBuilding )( ConsoleBuildingView &out ) = nullptr;
	bool ( *getSelectedObject )( ConsoleObjectView &out ) = nullptr;
	void ( *setFocusType )( int32_t type ) = nullptr;
	void ( *selectOnlyUnit )( uint32_t handle ) = nullptr; // the unit selection cleared, the unit selected
	void ( *deselectUnit )( uint32_t handle ) = nullptr;
	void ( *clearSelections )() = nullptr; // buildings, units and objects
	void ( *clearBuildingSelection )() = nullptr;
	bool ( *getFocusUnitSet )( int32_t slot, int32_t type, Q_BitArray &bits ) = nullptr;
	// Quick buttons
	bool ( *hasIdleWorker )( int32_t slot ) = nullptr;
	bool ( *hasBurningBuilding )( int32_t slot ) = nullptr;
	void ( *selectNextIdleWorker )() = nullptr;
	void ( *selectNextBurningBuilding )() = nullptr;
	// Types
	bool ( *getUnitType )( int32_t type, ConsoleTypeRow &out ) = nullptr;
	bool ( *getBuildingType )( int32_t type, ConsoleTypeRow &out ) = nullptr;
	bool ( *getTechnique )( int32_t technique, ConsoleTypeRow &out ) = nullptr;
	bool ( *isUnitTypeOffered )( int32_t type, int32_t slot ) = nullptr; // in the type mask and available
	bool ( *isUnitTypeHeld )( int32_t type, int32_t slot ) = nullptr;	 // the limited-type rule holds it back
	bool ( *hasResearched )( int32_t slot, int32_t technique ) = nullptr;
	bool ( *isResearching )( int32_t slot, int32_t technique ) = nullptr;
	bool ( *isUpgradeQueued )( uint32_t building, int32_t target ) = nullptr;
	int32_t ( *getTechLevel )( int32_t slot ) = nullptr;
	int32_t ( *getRequiredTechLevel )( int32_t kind, int32_t type ) = nullptr; // kind 1 unit, 2 technique, 3 building
	// The lockstep requirement tests (buildings/ProductionRequirements)
	bool ( *canTrainUnit )( int32_t type, int32_t slot ) = nullptr;
	bool ( *canResearchTechnique )( int32_t technique, int32_t slot ) = nullptr;
	bool ( *canBuildBuilding )( int32_t type, int32_t slot ) = nullptr;
	bool ( *canUpgradeBuilding )( int32_t type, int32_t slot ) = nullptr;
	// Panel actions
	void ( *openInGameMenu )() = nullptr;
	void ( *openObjectives )() = nullptr;
	void ( *togglePlayerPanel )() = nullptr;
	void ( *setCursorSide )( int32_t side ) = nullptr;
	void ( *clearPerTypeCursors )() = nullptr;
	void ( *followUnit )( uint32_t handle, bool on ) = nullptr; // centre the camera on it and follow, or stop
	void ( *playVoice )( uint32_t handle, int32_t response ) = nullptr;
	void ( *setClockPaused )( bool paused ) = nullptr;
	void ( *setStepFactor )( float factor ) = nullptr;
	// The drag-scroll anchor: true while the game mouse drags the view, with its start pixel.
	bool ( *getDragScroll )( int32_t &x, int32_t &y ) = nullptr;
	bool ( *getMousePosition )( float &x, float &y ) = nullptr;
	uint32_t ( *getTickCount )() = nullptr;
	// The key-binding context
	int32_t ( *getInputContext )() = nullptr;
	void ( *pushInputContext )( int32_t context ) = nullptr;
	void ( *popInputContext )() = nullptr;
	bool ( *getText )( int32_t row, Q_String &out ) = nullptr; // the interface text of a row
	// Global spells: the lockstep cast test of a player, and a spell's power cost (-1 for an absent row).
	bool ( *canCastSpell )( int32_t spell, int32_t slot ) = nullptr;
	int32_t ( *getSpellCost )( int32_t spell ) = nullptr;
	// Battle gear: the index-th gear of a unit in its order (false past the last), whether the player may buy
	// a type now, the range preview of a gear, and the key of the unit-set commands (the next turn).
	bool ( *getUnitGear )( uint32_t unit, uint32_t index, ConsoleGearView &out ) = nullptr;
	// A map object's gear of a type (false when it carries none), as the card shows it to the local player.
	bool ( *getObjectGear )( uint32_t object, int32_t type, ConsoleGearView &out ) = nullptr;
	bool ( *canPurchaseGear )( int32_t type, int32_t slot ) = nullptr;
	void ( *setGearRangePreview )( int32_t gearId, bool on ) = nullptr;
	int32_t ( *getCommandKey )() = nullptr;
	// A gear forgets its timed icon (the icon went away).
	void ( *forgetGearIcon )( int32_t gearId ) = nullptr;
	// The index-th technique applied to a unit (false past the last): its unit-card slot (0 none) and icon.
	bool ( *getUnitTechnique )( uint32_t unit, uint32_t index, int32_t &slot, int32_t &icon ) = nullptr;
};
extern GameConsoleServices g_GameConsoleServices;

/*
===============================================================================

	Console targeting

	What the card's buttons start in the game mouse: a mode with its
	cursor, a cursor alone, a building placement, a gear or spell aim. The
	default entries set the game mouse's mode and cursor and start its
	placement; the targeting rules fill their own.

===============================================================================
*/

struct ConsoleTargeting {
	void ( *startMode )( int32_t mode, int32_t cursor ) = nullptr;
	void ( *clearMode )() = nullptr;
	void ( *showCursor )( int32_t cursor ) = nullptr;
	void ( *placeBuilding )( int32_t buildingType ) = nullptr;
	void ( *cancelPlacement )() = nullptr;
	void ( *aimSpell )( int32_t spell ) = nullptr;
	void ( *aimGear )( int32_t gearType ) = nullptr;
};
extern ConsoleTargeting g_ConsoleTargeting;

/*
===============================================================================

	GameConsole

	The in-game panel of layout 5: resources and the power bar, the panel
	buttons, the command card of the selection and the selection read-out.
	The game interface owns it, pushes it last and runs Refresh after the
	window update. Every control of the table must be in the layout.

	Console controls never pop: they fade in within 62.5 ms and out within
	125 ms; a dimmed control is disabled and settles at half alpha.

===============================================================================
*/

class GameConsole : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 5;
	static constexpr int32_t POWER_ICONS = 21;
	// A run of control ids, first to last.
	struct IdRange {
		int32_t first, last;
	};
	// The selection read-out's controls.
	static std::span<const IdRange> ReadoutControls();
	static constexpr int32_t		FLASHES = 6;
	static constexpr int32_t		CARD_SLOTS = 12;
	static constexpr int32_t		GRID_CELLS = 16;

	// Selection kinds
	enum {
		KIND_NOTHING = 0,
		KIND_BUILDING,
		KIND_WORKERS,
		KIND_ONE_UNIT,
		KIND_UNITS,
		KIND_SPELLS,
		KIND_OBJECT
	};
	// Card entries
	enum {
		ENTRY_TRAIN = 1,
		ENTRY_RESEARCH = 2,
		ENTRY_NONE = 3,
		ENTRY_UPGRADE = 4,
		ENTRY_CURSOR = 5,
		ENTRY_DEMOLISH = 6,
		ENTRY_EJECT = 7,
		ENTRY_CATAPULT = 8,
		ENTRY_MODE_8 = 9
	};

	GameConsole();
	~GameConsole() override;

	bool Create( int32_t layout ) override;
	// The same from a template the caller made (tests); the layout id is taken as 5.
	bool CreateFrom( Q_ScreenTemplateHandle handle );
	void Unload() override;
	void Update( uint32_t time ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;

	// The id of the table the layout lacked at the last Create (-1 none).
	int32_t GetMissingId() const { return missingId; }

	void		   SetSide( int32_t side, bool reset );
	int32_t		   GetSide() const { return side; }
	// The drag box's outer and inner corner colours of the current side (white until a side record gives them).
	const Q_Color &GetDragBoxOuter() const { return dragBoxOuter; }
	// The first selected unit of the focus type (the unit card's); false for none.
	bool		   FocusUnit( ConsoleUnitView &out ) const;
	const Q_Color &GetDragBoxInner() const { return dragBoxInner; }
	void		   Reset();
	void		   ApplySideSkin( int32_t side );
	// The per-frame refresh after the window update: input context, read-out, card, help.
	void		   Refresh();
	bool		   IsMouseOver() const;
	void		   SetMinimapArea( float left, float top, float right, float bottom );

	// Fading
	void	FadeImageControl( Q_Control *control, bool visible, bool dimmed );
	void	FadeTextControl( Q_Control *control, bool visible, bool dimmed );
	void	SetFadeStep( float step ) { fadeStep = step; }
	// Flashing (game-clock ms)
	void	FlashButton( Q_Control *button, int32_t flashImage, uint32_t period, uint32_t duration );
	void	StopFlashing( const Q_Control *button );
	void	AdvanceFlashes( uint32_t now );
	int32_t GetFlashCount() const;

	// Parts of the frame
	void		   UpdateQuickButtons();
	void		   RefreshPowerIcons( bool force );
	void		   UpdateResources();
	void		   UpdateScriptTimer();
	void		   UpdateDragAnchor();
	void		   UpdateInputContext();
	// The information panel's help for the console button under the pointer.
	void		   ShowHelp();
	int32_t		   GetShownPowerIcons() const { return shownPowerIcons; }
	// The player whose resources show: the local one, or while it has left the selection's owner.
	bool		   GetShownPlayer( ConsolePlayerView &out ) const;
	static void	   FormatTimer( uint32_t remainingMs, char *out, uint32_t size );
	static int32_t BuildingContext( int32_t buildingType );

	// Selection and card
	int32_t		   GetSelectionKind() const;
	void		   UpdateCommandCard();
	bool		   IsBuildingTechAvailable( int32_t type ) const;
	bool		   IsUnitTechAvailable( int32_t type ) const;
	bool		   CanBuildBuilding( int32_t type, int32_t slot ) const;
	bool		   CanTrainUnit( int32_t type, int32_t slot ) const;
	bool		   CanResearchTechnique( int32_t technique, int32_t slot ) const;
	bool		   CanUpgradeBuilding( int32_t type, int32_t slot ) const;
	// The technique a research entry shows: the chain walked past what the player has researched.
	int32_t		   ShownTechnique( int32_t technique, int32_t slot ) const;
	void		   SetDemolishPending( bool on ) { demolishPending = on; }
	bool		   IsDemolishPending() const { return demolishPending; }
	void		   ConfirmDemolish( const ConsoleBuildingView &building );
	bool		   IsSpellPanelOpen() const { return spellPanelOpen; }
	void		   SetSpellPanelOpen( bool on ) { spellPanelOpen = on; }
	// The spell of a spell-panel slot for a side (-1 outside 0 to 4).
	static int32_t SpellOfSlot( int32_t side, int32_t slot );
	// The power bar previews a cost: the first min( cost, levels ) icons blue, the next ones up to the 21st red.
	void		   PreviewPowerCost( int32_t cost );
	int32_t		   GetCardKind() const { return cardKind; }
	// The selected unit whose gear of the type a gear slot shows and uses: the first of the focus type, or a
	// later one of the run of that type, alive and able, whose gear is strictly readier. False: none.
	bool		   FindGearUser( int32_t gearType, ConsoleUnitView &user, ConsoleGearView &gear ) const;
	void		   UseGearSlot( int32_t slot, uint32_t modifiers );
	void		   PreviewGearSlot( int32_t slot );
	void		   EndGearPreview( int32_t slot );
	// A gear began to recharge for `ms`: a timed icon over its card button (a unit's: the slot of its type on
	// the unit's gears; an object's: slot 0 when the object type carries that gear type). The icon's handle
	// word for the gear to hold; 0 when there is no button or no free icon.
	uint32_t	   OnUnitGearRecharge( uint32_t ms, const ConsoleGearView &gear, uint32_t unit );
	uint32_t	   OnObjectGearRecharge( uint32_t ms, const ConsoleGearView &gear, int32_t objectGearType );

	// Read-out
	void					  UpdateReadout();
	static Q_Color			  HealthColour( float fraction, float lowPercent, float middlePercent );
	static void				  FormatChange( float change, char *out, uint32_t size );
	static uint32_t			  Rounded( float v ) { return v + 0.5f > 0.0f ? static_cast<uint32_t>( v + 0.5f ) : 0u; }
	static uint32_t			  Truncated( float v ) { return v > 0.0f ? static_cast<uint32_t>( v ) : 0u; }
	int32_t					  LayoutPortraitPage( int32_t count );
	// The local player's unit types with experience levels that came out of production, five at most, each once.
	static constexpr uint32_t LEVEL_UNIT_TYPES = 5;
	void					  AddLevelUnitType( int32_t type );
	int32_t					  GetLevelUnitType( uint32_t i ) const { return i < LEVEL_UNIT_TYPES ? levelUnitTypes[i] : -1; }
	void					  SetPortraitPage( int32_t page ) { portraitPage = page; }
	int32_t					  GetPortraitPage() const { return portraitPage; }
	// The effect icon i of the read-out: kind 0 none, 1 place of power, 2 gameplay effect.
	int32_t					  GetEffectIconKind( uint32_t i ) const { return i < ConsoleUnitView::EFFECT_ICONS ? effectKind[i] : 0; }
	bool					  GetPortraitUnit( int32_t cell, ConsoleUnitView &out ) const;
	void					  OnPortraitClick( int32_t cell, uint32_t modifiers );

	// Controls by id (null when absent).
	Q_Control *Control( int32_t id ) const;
	Q_Control *PowerIcon( int32_t i ) const { return i >= 0 && i < POWER_ICONS ? powerIcons[i] : nullptr; }

	uint32_t GetNow() const { return now; }

private:
	struct Flash {
		Q_Control *control = nullptr;
		int32_t	   flashImage = -1;
		int32_t	   ownImage = -1;
		uint32_t   period = 0, duration = 0, start = 0, nextSwitch = 0;
		bool	   showingFlash = false;
	};
	struct Rect {
		float x = 0, y = 0, w = 0, h = 0;
	};

	bool	FinishCreate();
	bool	BindControls();
	void	FadeOutReadout();
	void	FadeOutCard();
	void	FadeColour( Q_Control *control, bool visible, bool dimmed, bool text );
	void	SetImage( Q_Control *control, int32_t image, bool pressedToo );
	void	SetText( int32_t id, const char *text );
	void	SetText( int32_t id, const Q_String &text );
	void	SetBar( int32_t id, float fraction, const Q_Color &colour );
	void	ShowIn( int32_t id, bool dimmed = false );
	Q_Color Health( float fraction ) const;

	// The card
	void	 ShowBuildingCard( const ConsoleBuildingView &b );
	void	 ShowWorkerOrders();
	void	 ShowUnitCard();
	void	 ShowSpellPanel();
	void	 ShowObjectCard();
	void	 ShowReplayPanel();
	void	 ShowCardButton( int32_t slot, int32_t image, bool dimmed );
	bool	 OnPanelButton( int32_t id );
	void	 OnBuildingPress( int32_t code, int32_t id );
	void	 OnWorkerPress( int32_t code, int32_t id, uint32_t modifiers );
	void	 OnUnitPress( int32_t code, int32_t id, uint32_t modifiers );
	void	 OnReplayPress( int32_t code, int32_t id );
	void	 OnSpellPress( int32_t code, int32_t id );
	void	 OnObjectPress( int32_t code, int32_t id );
	bool	 ObjectGear( const ConsoleObjectView &object, ConsoleGearView &gear ) const;
	bool	 FocusGearOfSlot( int32_t slot, ConsoleUnitView &user, ConsoleGearView &gear ) const;
	void	 ShowGearSlots( const ConsoleUnitView &focus );
	void	 ShowTechniqueMarks( const ConsoleUnitView &focus );
	void	 UpdateFatePowerFlag();
	void	 ShowRechargeIcon( const ConsoleGearView &gear );
	uint32_t PlaceRechargeIcon( uint32_t ms, const ConsoleGearView &gear, int32_t slot );
	int32_t	 HelpControlAt( float x, float y, int32_t first, int32_t last ) const;
	void	 ShowBuildingHelp( InfoPanel &info, const ConsoleBuildingView &b, int32_t slot );
	void	 SendStop( uint32_t modifiers );

	// The read-out
	void ShowUnitReadout( const ConsoleUnitView &u );
	void ShowBuildingReadout( const ConsoleBuildingView &b );
	void ShowObjectReadout( const ConsoleObjectView &o );
	void ShowGroupReadout();
	void ShowWorkerGrid();
	void ShowPortrait( int32_t cell, const ConsoleUnitView &u );
	void SizePortraitCell( int32_t cell, const ConsoleUnitView &u );
	void ColourPortraitFrame( int32_t cell, const ConsoleUnitView &u );

	int32_t	   side;
	Q_Color	   dragBoxOuter, dragBoxInner;
	uint32_t   now;
	float	   fadeStep;
	int32_t	   missingId;
	bool	   bound;
	int32_t	   shownFood, shownOre, shownPopulation, shownCapacity;
	int32_t	   shownPowerIcons;
	bool	   spellPanelOpen;
	int32_t	   portraitPage;
	bool	   demolishPending;
	int32_t	   levelUnitTypes[LEVEL_UNIT_TYPES];
	bool	   sentFatePowerFlag; // the spell panel latch as the scripts last heard it
	int32_t	   cardKind;
	bool	   timerBlinkUp;
	float	   timerBlink;
	int32_t	   anchorImage;
	uint32_t   shownTimerSeconds;
	// The effect icons the unit read-out shows (kind 0: none), for their help.
	int32_t	   effectKind[ConsoleUnitView::EFFECT_ICONS];
	int32_t	   effectId[ConsoleUnitView::EFFECT_ICONS];
	Flash	   flashes[FLASHES];
	Rect	   gridLayout[GRID_CELLS];
	Q_Control *powerIcons[POWER_ICONS];
};

// The console's text of a number pair "%u/%u".
Q_String ConsolePair( uint32_t a, uint32_t b );

#endif
