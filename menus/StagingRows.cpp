/*
 * Keeps the model behind the player rows and turns changes to it into commands. Sync copies the
 * shared slots into records and RefreshRows turns records into drop-down indices; SendRowChanges
 * compares the two in the other direction and sends what differs. A row is not tied to the slot of
 * the same number: row 0 is the local player's, the others are filled as players appear, and each
 * record carries its slot. The record count must move together with the hasRecord flags, since
 * PlaceRecord relies on it.
 */
#include "menus/StagingRows.h"

#include "app/GameSetup.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"

namespace {

constexpr int32_t GAME_TYPE_OWN_TEAMS = 3;
constexpr int32_t COLOURS = 8;
constexpr int32_t HANDICAPS = 5;
constexpr int32_t SIDES = 2;

// Passes the model's requests to the game command queue. The interface mostly takes the value
// first and the slot second, while the queue takes the slot first, so the arguments are swapped
// here.
class SessionSender : public StagingSender {
public:
	void Ready( int32_t ready, int32_t slot ) override { g_GameCommandQueue.SendReady( U16( slot ), ready != 0 ); }
	void Handicap( int32_t h, int32_t slot ) override { g_GameCommandQueue.SendHandicap( U16( slot ), U16( h ) ); }
	void Side( int32_t side, int32_t slot ) override { g_GameCommandQueue.SendSide( U16( slot ), U16( side ), 0 ); }
	void Team( int32_t team, int32_t slot ) override { g_GameCommandQueue.SendTeam( U16( slot ), U16( team ) ); }
	// The colour goes out signed, because a new computer player is sent with -1, which U16 would
	// turn into 0.
	void Colour( int32_t colour, int32_t slot ) override { g_GameCommandQueue.SendColour( U16( slot ), colour ); }
	void SlotType( int32_t slot, int32_t type ) override { g_GameCommandQueue.SendSlotKind( U16( slot ), U16( type ) ); }
	void AddComputer( int32_t slot, const Q_String &name ) override {
		g_GameCommandQueue.SendComputerPlayer( U16( slot ), name, 0, 0, NetworkSession::TO_ALL );
	}
	void	PlayerFlag( int32_t slot ) override { g_GameCommandQueue.SendMovementPreference( U16( slot ), false ); }
	int32_t FindFreeSlot() override { return g_NetworkSession.FindFreeSlot( true ); }

private:
	// Negative values become 0; a bare cast would turn -1 into 65535.
	static uint16_t U16( int32_t v ) { return static_cast<uint16_t>( v < 0 ? 0 : v ); }
};

SessionSender s_SessionSender;

// Clamped to the range 0 to ROWS, so that loops over the result stay inside the row array.
int32_t PlayerCount() {
	const int32_t n = g_GameSetup.playerCount;
	return n < 0 ? 0 : ( n > StagingRows::ROWS ? StagingRows::ROWS : n );
}

} // namespace

StagingSender &SessionStagingSender() { return s_SessionSender; }

// Playing and held are separate states: Sync keeps the record of a slot that is held but not
// playing, and drops it only when neither is true.
bool StagingRows::SlotPlays( int32_t slot ) { return g_GameSetup.slots[slot].takingPart != 0; }
bool StagingRows::SlotHeld( int32_t slot ) { return g_GameSetup.slots[slot].occupied != 0; }

void StagingRows::FillRecord( StagingSlot &r, int32_t slot ) {
	const GameSetupSlot &s = g_GameSetup.slots[slot];
	r.name = s.playerName;
	r.slot = slot;
	r.ready = s.ready != 0;
	r.colour = s.colour;
	// The set-up counts teams from 1 with 0 for none, the rows from 0 with -1 for none: team 3
	// becomes 2 and team 0 becomes -1. Side 1 becomes 0 and any other side 1. SendRowChanges adds
	// the 1 back.
	r.team = s.team - 1;
	r.side = s.side == 1 ? 0 : 1;
	r.handicap = s.handicap;
	r.type = s.playerType;
}

void StagingRows::SetComputerName( int32_t slot, const Q_String &name ) {
	if ( slot >= 0 && slot < ROWS ) {
		computerNames[slot] = name;
	}
}

void StagingRows::Enter( int32_t local, bool isHost ) {
	for ( StagingRow &r : rows ) {
		r = StagingRow();
	}
	records = 0;
	// The starting point for SetRowCount, which compares the new count with it: a count of 6
	// treats rows 4 and 5 as newly shown.
	visible = 4;
	host = isHost;
	localSlot = local;
	// Runs before the player's own record is placed. No row has a record yet, so no team command
	// goes out.
	SetRowCount( PlayerCount() );
	if ( localSlot >= 0 && localSlot < GameSetup::NUM_PLAYER_SLOTS ) {
		StagingSlot own;
		FillRecord( own, localSlot );
		own.team = -1;
		own.side = 0;
		// No other row has a record yet, so the slot number itself becomes the colour: slot 2
		// starts with colour 2.
		own.colour = ResolveColor( localSlot );
		rows[0].hasRecord = true;
		rows[0].record = own;
		records++;
		// The host counts as ready from the start, as its button starts the game instead of
		// toggling the flag.
		if ( host ) {
			rows[0].record.ready = true;
		}
	}
	// SetRowCount may have stored an earlier selector here.
	for ( StagingRow &r : rows ) {
		r.remembered = 0;
	}
	RefreshRows();
	UpdateRowControls();
}

// The selector outranks the record: a row set to computer reports ROW_COMPUTER with or without an
// occupant. The record only tells a player's row from an open one.
int32_t StagingRows::GetRowState( int32_t row ) const {
	if ( row < 0 || row >= visible ) {
		return ROW_UNUSED;
	}
	const StagingRow &r = rows[row];
	if ( r.selector == ITEM_CLOSED ) {
		return ROW_CLOSED;
	}
	if ( r.selector == ITEM_COMPUTER ) {
		return ROW_COMPUTER;
	}
	return r.hasRecord ? ROW_PLAYER : ROW_OPEN;
}

// Searches the visible rows only. The pointer leads into the row array, so its content changes
// when records are swapped or emptied.
StagingSlot *StagingRows::FindRecordOfSlot( int32_t slot ) {
	for ( int32_t i = 0; i < visible; i++ ) {
		if ( rows[i].hasRecord && rows[i].record.slot == slot ) {
			return &rows[i].record;
		}
	}
	return nullptr;
}

// Closed slots are searched from the front, other types from the back. With slots 2 and 3 closed,
// opening a row frees 2; with both of type 0, closing a row takes 3. Gives -1 when there is no
// match.
int32_t StagingRows::FindSlotOfType( int32_t type ) const {
	const int32_t n = PlayerCount();
	if ( type == GameSetup::PLAYER_TYPE_CLOSED ) {
		for ( int32_t s = 0; s < n; s++ ) {
			if ( g_GameSetup.slots[s].playerType == type ) {
				return s;
			}
		}
		return -1;
	}
	for ( int32_t s = n - 1; s >= 0; s-- ) {
		if ( g_GameSetup.slots[s].playerType == type ) {
			return s;
		}
	}
	return -1;
}

// The row must hold a record, as the count is lowered without a test. A closed row stays closed;
// any other becomes open.
void StagingRows::EmptyRow( int32_t row ) {
	StagingRow &r = rows[row];
	if ( r.selector != ITEM_CLOSED ) {
		r.selector = ITEM_OPEN;
		r.remembered = 0;
	}
	r.hasRecord = false;
	r.record = StagingSlot();
	records--;
}

void StagingRows::PlaceRecord( const StagingSlot &record ) {
	// A record that finds no place is dropped here, and the next Sync tries again while its slot
	// still plays.
	if ( records >= visible ) {
		return;
	}
	const bool computerOnHost = host && record.type == GameSetup::PLAYER_TYPE_COMPUTER;
	for ( int32_t i = 0; i < visible; i++ ) {
		if ( rows[i].hasRecord ) {
			continue;
		}
		const int32_t state = GetRowState( i );
		// On the host a computer goes only into a row set to computer, so it lands where the user
		// chose it. Otherwise an open row will do as well.
		const bool	  accepts = computerOnHost ? state == ROW_COMPUTER : ( state == ROW_OPEN || state == ROW_COMPUTER );
		if ( accepts ) {
			rows[i].hasRecord = true;
			rows[i].record = record;
			records++;
			return;
		}
	}
}

/*
================
StagingRows::Sync

Slots in order: a playing slot updates its record or places a new one; a slot that is neither playing nor held
loses its record, and when that was the local player or the host the room is left.
================
*/
bool StagingRows::Sync() {
	for ( int32_t s = 0; s < GameSetup::NUM_PLAYER_SLOTS; s++ ) {
		if ( SlotPlays( s ) ) {
			StagingSlot fresh;
			FillRecord( fresh, s );
			// The local player goes to row 0 whatever the slot number, and the record is created
			// again if it was lost.
			if ( s == localSlot ) {
				if ( !rows[0].hasRecord ) {
					rows[0].hasRecord = true;
					records++;
				}
				rows[0].record = fresh;
				continue;
			}
			StagingSlot *known = nullptr;
			// Hidden rows are searched too, so that a player held there is updated and not placed
			// a second time.
			for ( StagingRow &r : rows ) {
				if ( r.hasRecord && r.record.slot == s ) {
					known = &r.record;
				}
			}
			if ( known != nullptr ) {
				// The type stays as it was when the record was placed; the other fields follow the
				// slot.
				const int32_t type = known->type;
				*known = fresh;
				known->type = type;
			} else {
				PlaceRecord( fresh );
			}
			continue;
		}
		if ( SlotHeld( s ) ) {
			continue;
		}
		for ( int32_t i = 0; i < ROWS; i++ ) {
			if ( !rows[i].hasRecord || rows[i].record.slot != s ) {
				continue;
			}
			// Slot 0 is taken as the host's. The early return leaves the rows half updated, so the
			// caller must leave the room and not draw them.
			if ( s == localSlot || s == 0 ) {
				return true;
			}
			EmptyRow( i );
			ClearUnusedRows();
			UpdateRowControls();
		}
	}
	// Indices come first, then the enabled flags; the clearing is last because it blanks rows
	// without a player and moves records out of hidden rows.
	RefreshRows();
	UpdateRowControls();
	ClearUnusedRows();
	return false;
}

void StagingRows::RefreshRows() {
	for ( int32_t i = 0; i < ROWS; i++ ) {
		StagingRow &r = rows[i];
		if ( !r.hasRecord || ( i != 0 && GetRowState( i ) != ROW_PLAYER && GetRowState( i ) != ROW_COMPUTER ) ) {
			continue;
		}
		r.side = ListIndex( r.record.side, SIDES );
		r.team = ListIndex( r.record.team, r.teamItems );
		r.handicap = ListIndex( r.record.handicap, HANDICAPS );
		r.colour = ListIndex( r.record.colour, COLOURS );
	}
}

void StagingRows::SendRowChanges() {
	if ( !HasOwnRecord() ) {
		return;
	}
	// The host may change every counted row, which covers the computer players; a client speaks
	// only for row 0.
	const int32_t last = host ? PlayerCount() : 1;
	for ( int32_t i = 0; i < last && i < ROWS; i++ ) {
		StagingRow &r = rows[i];
		if ( !r.hasRecord ) {
			continue;
		}
		StagingSlot &rec = r.record;
		// A negative index means no choice and is not sent. The record takes the new value at
		// once, so a second call does not send it again.
		if ( r.handicap >= 0 && r.handicap != rec.handicap ) {
			sender->Handicap( r.handicap, rec.slot );
			rec.handicap = r.handicap;
		}
		if ( r.side >= 0 && r.side != rec.side ) {
			sender->Side( r.side + 1, rec.slot );
			rec.side = r.side;
		}
		if ( r.colour >= 0 && r.colour != rec.colour ) {
			sender->Colour( r.colour, rec.slot );
			rec.colour = r.colour;
		}
		// No team is sent in this game type. Otherwise index 2 goes out as team 3.
		if ( r.team >= 0 && r.team != rec.team && g_GameSetup.matchType != GAME_TYPE_OWN_TEAMS ) {
			sender->Team( r.team + 1, rec.slot );
			rec.team = r.team;
		}
	}
}

// Gives the colour back if no visible row after row 0 holds it, else the present colour of row 0,
// which undoes the choice. With row 0 on 2 and row 1 on 5, asking for 5 gives 2 and asking for 6
// gives 6.
int32_t StagingRows::ResolveColor( int32_t colour ) const {
	for ( int32_t i = 1; i < visible; i++ ) {
		if ( rows[i].hasRecord && rows[i].record.colour == colour ) {
			return rows[0].hasRecord ? rows[0].record.colour : -1;
		}
	}
	return colour;
}

void StagingRows::OnSlotTypeChosen( int32_t row, int32_t item, int32_t previous ) {
	if ( row < 0 || row >= ROWS || item == previous ) {
		return;
	}
	StagingRow &r = rows[row];
	r.selector = item;
	if ( item == ITEM_OPEN ) {
		// An occupied row changes its occupant's slot. An empty row has no slot of its own, so a
		// suitable one is looked up by type.
		const int32_t slot = r.hasRecord ? r.record.slot : FindSlotOfType( GameSetup::PLAYER_TYPE_CLOSED );
		if ( slot >= 0 ) {
			sender->SlotType( slot, 0 );
		}
	} else if ( item == ITEM_CLOSED ) {
		const int32_t slot = r.hasRecord ? r.record.slot : FindSlotOfType( 0 );
		if ( slot >= 0 ) {
			sender->SlotType( slot, GameSetup::PLAYER_TYPE_CLOSED );
		}
	} else if ( item == ITEM_COMPUTER ) {
		// An occupied row cannot be turned into a computer: the selector goes back and the
		// remembered item is left alone.
		if ( r.hasRecord ) {
			r.selector = previous;
			return;
		}
		const int32_t slot = sender->FindFreeSlot();
		if ( slot >= 0 ) {
			const Q_String name = slot < ROWS ? computerNames[slot] : Q_String();
			// The slot is closed before the computer is added, and the settings follow once there
			// is a player to apply them to. Side 1 is index 0 and team 0 is none. Ready is sent
			// because the start waits for every player.
			sender->SlotType( slot, GameSetup::PLAYER_TYPE_CLOSED );
			sender->AddComputer( slot, name );
			sender->Handicap( 0, slot );
			sender->Side( 1, slot );
			sender->Colour( -1, slot );
			sender->Team( 0, slot );
			sender->Ready( 1, slot );
			sender->PlayerFlag( slot );
		}
	}
	r.remembered = item;
}

/*
================
StagingRows::SetRowCount

Only the host clears the teams that no longer fit and says so: a client's record takes the host's settings.
================
*/
void StagingRows::SetRowCount( int32_t count ) {
	count = count < 0 ? 0 : ( count > ROWS ? ROWS : count );
	const int32_t before = visible;
	visible = count;
	for ( int32_t i = 0; i < ROWS; i++ ) {
		StagingRow &r = rows[i];
		r.visible = i < count;
		// Newly shown rows begin open. A row that falls out of range loses its record; if its slot
		// still plays, the next Sync places it in a visible row that accepts it.
		if ( i < count && i >= before ) {
			r.remembered = r.selector;
			r.selector = ITEM_OPEN;
		} else if ( i >= count && ( i < before || r.hasRecord ) ) {
			if ( r.hasRecord ) {
				r.hasRecord = false;
				r.record = StagingSlot();
				records--;
			}
			r.teamItems = 0;
			r.team = -1;
			r.selector = ITEM_OPEN;
		}
	}
	for ( int32_t i = 0; i < count; i++ ) {
		StagingRow	 &r = rows[i];
		// There are as many teams as rows, so a smaller count can strand a choice: going from 6
		// rows to 4 leaves indices 0 to 3, and index 5 is dropped. The old index is saved first
		// because the next lines overwrite it.
		const int32_t kept = r.team;
		r.teamItems = count;
		r.team = ListIndex( kept, count );
		if ( kept >= count && r.hasRecord && SlotPlays( r.record.slot ) && host ) {
			g_GameSetup.slots[r.record.slot].team = 0;
			r.record.team = -1;
			sender->Team( 0, r.record.slot );
		}
	}
	UpdateRowControls();
	ClearUnusedRows();
}

void StagingRows::BalanceClosedRows() {
	int32_t shown = 0;
	for ( int32_t i = 0; i < ROWS; i++ ) {
		shown += GetRowState( i ) == ROW_CLOSED ? 1 : 0;
	}
	// Players minus usable slots is the number of rows that should appear closed: 6 players with 4
	// usable slots make 2. Missing ones are closed from the bottom, surplus ones opened from the
	// top. Only rows in state open are closed, so an occupied row is not touched.
	const int32_t closed = PlayerCount() - g_NetworkSession.CountUsableSlots();
	for ( int32_t i = visible - 1; i >= 0 && shown < closed; i-- ) {
		if ( GetRowState( i ) == ROW_OPEN ) {
			rows[i].selector = ITEM_CLOSED;
			// The remembered item moves along, so that the next user choice is compared with what
			// the row now shows.
			rows[i].remembered = ITEM_CLOSED;
			shown++;
		}
	}
	for ( int32_t i = 0; i < visible && shown > closed; i++ ) {
		if ( GetRowState( i ) == ROW_CLOSED ) {
			rows[i].selector = ITEM_OPEN;
			rows[i].remembered = ITEM_OPEN;
			shown--;
		}
	}
}

// Only the record and its flag change places; selector, indices and enabled flags stay with the
// row, and the record count stays right.
void StagingRows::SwapRows( int32_t a, int32_t b ) {
	const bool		  h = rows[a].hasRecord;
	const StagingSlot r = rows[a].record;
	rows[a].hasRecord = rows[b].hasRecord;
	rows[a].record = rows[b].record;
	rows[b].hasRecord = h;
	rows[b].record = r;
}

void StagingRows::ClearUnusedRows() {
	const int32_t count = PlayerCount();
	for ( int32_t i = 1; i < ROWS; i++ ) {
		StagingRow	 &r = rows[i];
		const int32_t state = GetRowState( i );
		if ( state == ROW_OPEN || state == ROW_CLOSED || state == ROW_UNUSED ) {
			r.side = r.colour = r.team = r.handicap = -1;
		}
		// A record in a row past the count, whose slot is still in range, is moved to the first
		// row that is empty or whose record has type 0.
		if ( r.hasRecord && r.record.slot < count && i >= count ) {
			const int32_t slot = r.record.slot;
			// The slot's team counts from 1, so with 4 rows teams 1 to 4 fit and 5 is cleared.
			if ( host && g_GameSetup.slots[slot].team > count ) {
				sender->Team( 0, slot );
			}
			for ( int32_t j = 1; j < count; j++ ) {
				if ( !rows[j].hasRecord || rows[j].record.type == 0 ) {
					SwapRows( i, j );
					break;
				}
			}
		}
		if ( state == ROW_UNUSED ) {
			r.selector = -1;
			r.remembered = 0;
		}
	}
}

void StagingRows::UpdateRowControls() {
	const bool handicaps = g_GameSetup.optionByte4 != 0;
	for ( int32_t i = 0; i < ROWS; i++ ) {
		StagingRow &r = rows[i];
		if ( i == 0 ) {
			// A client who is ready must withdraw that before changing settings. The host is
			// exempt, being ready throughout.
			const bool locked = r.hasRecord && r.record.ready && !host;
			r.selectorEnabled = false;
			r.sideEnabled = r.colourEnabled = r.teamEnabled = !locked;
			r.handicapEnabled = !locked && handicaps;
			continue;
		}
		const int32_t state = GetRowState( i );
		if ( host && state == ROW_COMPUTER ) {
			r.selectorEnabled = r.sideEnabled = r.colourEnabled = r.teamEnabled = true;
			r.handicapEnabled = handicaps;
			continue;
		}
		// For another player's row the host can change only the slot type; side, colour, team and
		// handicap are left to that player. On a client every row but its own is disabled.
		r.selectorEnabled = host && ( state == ROW_OPEN || state == ROW_CLOSED || state == ROW_PLAYER );
		r.sideEnabled = r.colourEnabled = r.teamEnabled = r.handicapEnabled = false;
	}
}
