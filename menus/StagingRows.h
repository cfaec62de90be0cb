#ifndef MENUS_STAGINGROWS_H
#define MENUS_STAGINGROWS_H

#include <cstdint>

#include "base/Q_String.h"

/*
===============================================================================

	StagingRows

	The staging room's eight player rows as a model: what each row shows,
	who may change it and which session message a local change sends. The
	game set-up record is the truth: Sync brings the rows back in line with
	it every frame, and a local choice only ever becomes a message. Only
	the host clears teams that no longer fit the player count; a client
	takes the host's settings and speaks for its own slot alone.

	Slot types of the record: 0 open, 1 computer, 2 closed, 3 human.
	Selector items: 0 Open, 1 Closed, 2 Computer.

===============================================================================
*/

// The session messages the rows send (the staging room's senders; tests record them).
class StagingSender {
public:
	virtual ~StagingSender() = default;
	virtual void	Ready( int32_t ready, int32_t slot ) = 0;
	virtual void	Handicap( int32_t handicap, int32_t slot ) = 0;
	virtual void	Side( int32_t side, int32_t slot ) = 0;
	virtual void	Team( int32_t team, int32_t slot ) = 0;
	virtual void	Colour( int32_t colour, int32_t slot ) = 0;
	virtual void	SlotType( int32_t slot, int32_t type ) = 0;
	virtual void	AddComputer( int32_t slot, const Q_String &name ) = 0;
	virtual void	PlayerFlag( int32_t slot ) = 0;
	// A free slot for a computer (closed slots too); -1 none.
	virtual int32_t FindFreeSlot() = 0;
};

// The senders through the game's session.
StagingSender &SessionStagingSender();

struct StagingSlot {
	Q_String name;
	int32_t	 slot = -1;
	bool	 ready = false;
	int32_t	 colour = -1;
	int32_t	 team = -1; // team - 1; -1 none
	int32_t	 handicap = 0;
	int32_t	 side = 0; // 0 for side 1, else 1
	int32_t	 type = 0;
};

struct StagingRow {
	bool		hasRecord = false;
	StagingSlot record;
	int32_t		selector = 0;									  // the slot selector's item; -1 none
	int32_t		remembered = 0;									  // the item before the last change
	int32_t		side = -1, colour = -1, team = -1, handicap = -1; // the drop-downs' selections; -1 none
	int32_t		teamItems = 0;
	bool		selectorEnabled = false, sideEnabled = false, colourEnabled = false, teamEnabled = false,
		 handicapEnabled = false;
	bool visible = false;
};

class StagingRows {
public:
	static constexpr int32_t ROWS = 8;
	enum rowState_t {
		ROW_OPEN = 0,
		ROW_CLOSED = 1,
		ROW_PLAYER = 2,
		ROW_COMPUTER = 3,
		ROW_UNUSED = 4
	};
	enum item_t {
		ITEM_OPEN = 0,
		ITEM_CLOSED = 1,
		ITEM_COMPUTER = 2
	};

	explicit StagingRows( StagingSender &sender ) : sender( &sender ) {}
	void SetSender( StagingSender &s ) { sender = &s; }

	// Entry: every row emptied, 4 visible, then the player count's rows; the local player's own record in row 0.
	void		 Enter( int32_t localSlot, bool host );
	int32_t		 GetRowState( int32_t row ) const;
	// One frame: the records follow the set-up; true when the local player or the host has gone (leave).
	bool		 Sync();
	void		 RefreshRows();
	// The local edits of the drop-downs as messages.
	void		 SendRowChanges();
	int32_t		 ResolveColor( int32_t colour ) const;
	void		 OnSlotTypeChosen( int32_t row, int32_t item, int32_t previous );
	void		 SetRowCount( int32_t count );
	void		 BalanceClosedRows();
	void		 ClearUnusedRows();
	void		 UpdateRowControls();
	int32_t		 FindSlotOfType( int32_t type ) const;
	// The record of the slot among the visible rows; null when none.
	StagingSlot *FindRecordOfSlot( int32_t slot );

	StagingRow		 &Row( int32_t row ) { return rows[row]; }
	const StagingRow &Row( int32_t row ) const { return rows[row]; }
	int32_t			  GetVisibleRows() const { return visible; }
	int32_t			  GetRecordCount() const { return records; }
	bool			  IsHost() const { return host; }
	int32_t			  GetLocalSlot() const { return localSlot; }
	bool			  HasOwnRecord() const { return rows[0].hasRecord && rows[0].record.slot == localSlot; }
	// The computer names 7100 + slot (the screen's texts; empty by default).
	void			  SetComputerName( int32_t slot, const Q_String &name );
	// A row's colour list holds eight items; a selection outside shows none.
	static int32_t	  ListIndex( int32_t value, int32_t items ) { return value >= 0 && value < items ? value : -1; }

private:
	void		EmptyRow( int32_t row );
	void		PlaceRecord( const StagingSlot &record );
	void		SwapRows( int32_t a, int32_t b );
	static void FillRecord( StagingSlot &r, int32_t slot );
	static bool SlotPlays( int32_t slot );
	static bool SlotHeld( int32_t slot );

	StagingSender *sender;
	StagingRow	   rows[ROWS];
	int32_t		   visible = 4;
	int32_t		   records = 0;
	int32_t		   localSlot = -1;
	bool		   host = false;
	Q_String	   computerNames[ROWS];
};

#endif
