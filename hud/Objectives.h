#ifndef HUD_OBJECTIVES_H
#define HUD_OBJECTIVES_H

#include <cstdint>

#include "base/Q_String.h"
#include "base/Q_Vector.h"

class Q_File;

/*
===============================================================================

	Objectives and hints

	The mission's objectives: a tree under a root (id -1) of main objectives
	and their children, each an interface text id with a description, a
	minimap marker type and place, and its complete and persistent flags.
	Ids are found depth first, a node before its children. Hints: a text
	and a new-item picture that fade in over ten updates, stay 25 s from
	their start (step time) and fade out over ten updates.

	Never read by the simulation. Main thread.

===============================================================================
*/

// clang-format off
struct ObjectiveServices {
	bool	( *getText )( int32_t textId, Q_String &out ) = nullptr;	// the interface text table
	void	( *playSound )( int32_t sound ) = nullptr;
	void	( *postNotice )( const Q_String &text ) = nullptr;			// the notices overlay, default colour
	void	( *appendHintHistory )( const Q_String &text ) = nullptr;	// the objectives screen's list
	// A new-item row: kind 0 unit, 1 global spell, 2 battle gear, 3 building, 4 technique; its text (empty:
	// none) and icon (-1 none); false for a type without a row.
	bool	( *getNewItem )( int32_t kind, int32_t type, Q_String &text, int32_t &icon ) = nullptr;
	// The console's hint controls: which 0 new item, 1 hint text; shown, enabled and hidden as the fade goes.
	void	( *setHintText )( int32_t which, const Q_String &text, int32_t icon ) = nullptr;
	void	( *applyHint )( int32_t which, float alpha, bool visible ) = nullptr;
	// PopObjectivesScreen: the info panel's pop-up closed, input off, the slide-out closed when it rests.
	void	( *popObjectivesScreen )() = nullptr;
};
// clang-format on
extern ObjectiveServices g_ObjectiveServices;

struct Objective {
	static constexpr uint32_t MAX_CHILDREN = 64;

	int32_t	   id = -1;
	int32_t	   descriptionId = -1;
	Objective *parent = nullptr;
	Objective *children[MAX_CHILDREN] = {};
	uint32_t   childCount = 0;
	int32_t	   type = -1;
	Q_Vector   location;
	uint8_t	   complete = 0;
	uint8_t	   persistent = 0;
};

class ObjectiveTree {
public:
	static constexpr int32_t  TEXT_COMPLETE = 31;
	static constexpr int32_t  SOUND_HINT = 284;
	static constexpr uint32_t HINT_MS = 25000;
	static constexpr float	  HINT_STEP = 0.1f;
	static constexpr uint32_t MAX_OBJECTIVES = 512;

	struct Hint {
		bool	 shown = false;
		uint32_t start = 0;
		float	 alpha = 0.0f;
		bool	 visible = false; // the controls are shown
	};

	ObjectiveTree();
	~ObjectiveTree();
	ObjectiveTree( const ObjectiveTree & ) = delete;
	ObjectiveTree &operator=( const ObjectiveTree & ) = delete;

	void AddMainObjective( int32_t id );
	void AddChildObjective( int32_t parentId, int32_t id );
	void MarkObjectiveComplete( int32_t id );
	void MarkObjectivePersistent( int32_t id, bool on );
	void SetObjectiveType( int32_t id, int32_t type );
	void SetObjectiveLocation( int32_t id, const Q_Vector &location );
	void SetObjectiveDescription( int32_t id, int32_t descriptionId );
	void SetHighlightedObjective( int32_t id );
	// The whole tree goes; a fresh root (and no highlight).
	void ClearEntireObjectiveList();
	void PopObjectivesScreen();

	Objective		*FindObjective( int32_t id );
	const Objective *GetObjectiveRoot() const { return root; }
	const Objective *GetHighlighted() const { return highlighted; }
	static bool		 AreChildrenComplete( const Objective *objective );
	uint32_t		 GetObjectiveCount() const { return count; }

	// Hints (time: the game clock's step time).
	void		AddHintText( int32_t textId, uint32_t time );
	// kind: 0 unit, 1 global spell, 2 battle gear, 3 building, 4 technique.
	void		AddNewItemHint( int32_t kind, int32_t type, uint32_t time );
	void		AddNewUnitHint( int32_t type, uint32_t time ) { AddNewItemHint( 0, type, time ); }
	void		AddNewSpellPowerHint( int32_t type, uint32_t time ) { AddNewItemHint( 1, type, time ); }
	void		AddNewBattleGearHint( int32_t type, uint32_t time ) { AddNewItemHint( 2, type, time ); }
	void		AddNewBuildingHint( int32_t type, uint32_t time ) { AddNewItemHint( 3, type, time ); }
	void		AddNewUpgradeHint( int32_t type, uint32_t time ) { AddNewItemHint( 4, type, time ); }
	void		UpdateHints( uint32_t time );
	const Hint &GetNewItemHint() const { return hints[0]; }
	const Hint &GetHintText() const { return hints[1]; }
	// The whole tree and the hints back to their start.
	void		Reset();

	// The saved game's objective tree (section 24): from the root, each node its two ids, its children,
	// then its marker type, place and flags. Both walk the tree with their own stack. Objectives more than
	// MAX_LOAD_DEPTH levels below the root, more objectives than the tree holds or a node with more children than it may have
	// fails the read and leaves the tree as it was.
	static constexpr uint32_t MAX_LOAD_DEPTH = 64;
	bool					  SaveState( Q_File &file ) const;
	bool					  LoadState( Q_File &file );

private:
	Objective *Make( int32_t id, Objective *parent );
	void	   Delete( Objective *objective );
	void	   Unlink( Objective *objective );
	void	   RemoveMarker( const Objective *objective );
	void	   StepHint( int32_t which, uint32_t time );

	Objective *root;
	Objective *highlighted;
	uint32_t   count;
	Hint	   hints[2];
};

extern ObjectiveTree g_Objectives;

#endif
