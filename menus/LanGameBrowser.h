#ifndef MENUS_LANGAMEBROWSER_H
#define MENUS_LANGAMEBROWSER_H

#include <cstdint>
#include <vector>

#include "base/Q_String.h"
#include "ui/UiWindow.h"

class Q_ListControl;
struct Q_ListedSession;

/*
===============================================================================

	LanGameBrowser

	The LAN game list (state 31, layout 29). Every frame the list is
	rebuilt from the announcements the session currently hears; the
	selection is kept by the host's address, so a game that changes its
	name or player count stays selected. Join opens the password dialog
	for a protected game, else the connecting dialog.

	Announcements are a stranger's datagrams: one that does not parse, has
	LAN flag 0 or capacity 0 is skipped, at most MAX_GAMES hosts are
	listed, and the values are only ever indexes into the text tables
	(MultiplayerText) and a name to look up in the map catalogue.

===============================================================================
*/

struct LanGameEntry {
	Q_String name;
	Q_String address;
	int32_t	 players = 0;
	int32_t	 capacity = 0;
	int32_t	 ping = 0;
	int16_t	 gameType = 0;
	int16_t	 capacityShort = 0;
	int16_t	 powerRate = 0;
	int16_t	 startingResources = 0;
	int16_t	 handicapsAllowed = 0;
	int16_t	 teamsStartTogether = 0;
	int16_t	 defaultRules = 0;
	bool	 hasPassword = false;
	Q_String mapFile;
};

// The announced games, sorted by name (equal names in no particular order), one per address.
class LanGameList {
public:
	static constexpr uint32_t MAX_GAMES = 64;

	// Reads one announcement text from the address; false when it was skipped.
	bool AddAnnouncement( const Q_String &text, const Q_String &address );
	void Clear() {
		entries.clear();
		order.clear();
	}
	uint32_t			GetCount() const { return static_cast<uint32_t>( order.size() ); }
	const LanGameEntry &At( uint32_t index ) const { return entries[order[index]]; }
	// The first entry with exactly this address; -1 when none.
	int32_t				FindAddress( const Q_String &address ) const;
	static int32_t		CompareEntryNames( const LanGameEntry &a, const LanGameEntry &b );
	// The table emptied (no selection), then a row per game in list order: the name, then players / capacity.
	void				Fill( Q_ListControl *table ) const;

private:
	std::vector<LanGameEntry> entries; // in arrival order
	std::vector<uint32_t>	  order;   // the entries' indexes by name
};

class LanGameBrowser : public UiWindow {
public:
	static constexpr int32_t  LAYOUT = 29;
	static constexpr int32_t  TABLE = 830, HOST = 1016, JOIN = 1017, BACK = 1020;
	static constexpr int32_t  PREVIEW = 491, MAP_NAME = 482;
	static constexpr int32_t  GAME_TYPE = 486, PLAYERS = 483, RESOURCES = 805, POWER_RATE = 806;
	static constexpr int32_t  HANDICAPS = 808, TEAMS_TOGETHER = 807, DEFAULT_RULES = 1241;
	static constexpr int32_t  PLACEHOLDERS[2] = { 1237, 1238 };
	static constexpr uint16_t JOIN_PORT = 7175;

	void OnInit() override;
	void Update( uint32_t time ) override;
	void UpdateLayout() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	bool OnReturnKey( uint32_t ) override { return true; }

	// The session's LAN search hands every announcement here.
	static void OnSessionFound( const Q_ListedSession &session, void *browser );
	// Rebuilds the list from the session's announcements and refreshes the table, selection and Join.
	void		Rebuild();
	void		JoinSelectedGame();
	// Connects to the selected address on the game port (the password dialog calls it too).
	void		ConnectToSelectedGame();
	// The command line asked to host or join: connects to its address, or hosts on a random map.
	void		RunAutomaticStart();
	void		Back();
	// The way into LAN play from local play: turns off, the session a client, the network game state.
	static void EnterLanPlay();

	const LanGameList &GetGames() const { return games; }
	LanGameList		  &GetGames() { return games; }
	const Q_String	  &GetSelectedAddress() const { return selectedAddress; }
	void			   SetSelectedAddress( const Q_String &address ) { selectedAddress = address; }
	bool			   IsConnecting() const { return connecting; }
	bool			   IsJoined() const { return joined; }
	void			   SetConnecting( bool on ) { connecting = on; }
	void			   SetJoined( bool on ) { joined = on; }
	// The text the details show for the entry (control id -> text), for the screen and its checks.
	void			   ShowDetails( const LanGameEntry &entry );

private:
	void RefillTable();
	void ShowPlaceholder( bool on );

	LanGameList games;
	Q_String	selectedAddress;
	bool		connecting = false;
	bool		joined = false;
};

extern LanGameBrowser g_LanGameBrowser;

#endif
