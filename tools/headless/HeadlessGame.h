#ifndef TOOLS_HEADLESS_HEADLESSGAME_H
#define TOOLS_HEADLESS_HEADLESSGAME_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/RunnerCommands.h"

/*
===============================================================================

	HeadlessGame

	A local game started the way the executable starts one (its bindings,
	start-up, the "map" or "replay" option, the loader and the in-game
	state) on the recording graphics device without sound, then stepped
	through the turn controller on a clock of its own: every Step is one
	simulation step, frames are simulated and never waited for or drawn.

	The setup (players, seed) is the shared game setup; every player but
	slot 0 is a computer player, played by the game's computer opponent
	(slot 0 too with allComputers, the local machine then only watching).
	Until the game's own command executors exist, the harness stands in:
	HeadlessCommandExecutor runs the turn messages' unit and building
	commands; it runs on every machine and in playback alike and joins
	the state hash. The harness's powers (heroes' gear, spells) follow
	the computer opponent's step; the spells are cast clear of the
	caster's base (a rock fall there walls in its farm and hall).

	One game at a time: the game is the process's globals.

===============================================================================
*/

struct HeadlessGameOptions {
	std::string dataDir;				// the built data set; empty: built from content/ into a temporary folder
	std::string contentDir;				// content/ for building the data set
	std::string level;					// level name as the "map" option takes it
	std::string script;					// mission-script name as the "script" option takes it; empty: none
	uint32_t	players = 2;			// taking part, slot 0 the local human
	uint32_t	unitsPerPlayer = 4;		// placed near each start besides the level's own units
	uint32_t	buildingsPerPlayer = 0; // placed complete near each start
	// 0: the extra units stand round their start. Above: round the point that share of the way from the start to
	// the start of the player paired with it (slot 1 with 0, 3 with 2, ...; the last of an odd count with slot 0),
	// so that the pairs' units meet early. Playback must use the recorded run's value.
	float		unitsForward = 0.0f;
	uint32_t	seed = 1;			  // the game seed
	std::string recordReplay;		  // host path of the replay to write; empty: none
	std::string playReplay;			  // host path of a replay to play back; the setup then comes from it
	bool		aiOff = false;		  // the "aioff" switches: the computer players' planning off
	bool		allComputers = false; // slot 0 a computer player too; the local machine only watches
	bool		stateHashing = true;  // the state hash after every step (the game itself never computes it)
	bool		harnessPowers = true; // the harness's spells and heroes' gear; off to play a replay the game recorded
	// A network game of humans, one per process, over UDP: 1 hosts a command-line room of roomPlayers players on
	// port, 2 joins joinAddress:joinPort from port (0: the first free game port). Every process must use the same
	// level, units, buildings and seed; the host's set-up reaches the others through the session, and the seed
	// given is the game's seed on every machine (in place of the start message's clock seed).
	int32_t		networkMode = 0;
	std::string joinAddress = "127.0.0.1";
	uint32_t	joinPort = 0;
	uint32_t	port = 0;
	uint32_t	roomPlayers = 2;
	// Of the host's room, slots 1 to roomComputers are computer players, played on every machine.
	uint32_t	roomComputers = 0;
	uint32_t	networkSeconds = 120; // at most this long for the room to start, and for any one step
	// The lobby server ("a.b.c.d:port") a host lists its game at; empty: none.
	std::string lobby;
	// Told what the harness was doing when the game raised a fatal error; the process then ends with code 1.
	void ( *onFatal )( const std::string &message ) = nullptr;
};

// Per-manager time of the last step, in microseconds (the bench's shares).
struct HeadlessStepTimes {
	double					  total = 0.0;
	double					  pathing = 0.0;   // group movement, and the path and clear-position searches wherever they are made
	double					  units = 0.0;	   // proximity and the units' step, less their orders
	double					  orders = 0.0;	   // the units' orders and suborders, less the searches they make
	double					  buildings = 0.0; // the building pass, the bone controllers (towers) and the catapults
	double					  fogOfWar = 0.0;
	double					  objects = 0.0;
	double					  projectiles = 0.0;
	double					  computerOpponents = 0.0; // the rotation, and the strength tally and notices wherever they are made
	double					  other = 0.0;
	// each computer player's think of the step, as computerOpponents counts it (less the searches and orders it
	// makes), and its whole time
	static constexpr uint32_t MAX_THINKS = 8;
	double					  thinks[MAX_THINKS] = {};
	double					  thinksWhole[MAX_THINKS] = {};
	uint32_t				  thinkCount = 0;
};

// The matchmaking adapters of this process reach the lobby server at "a.b.c.d:port" (127.0.0.1 their private
// address); false for another text.
bool SetLobbyKitFactory( const std::string &lobby );

class HeadlessGame {
public:
	HeadlessGame() = default;
	~HeadlessGame() { Stop(); }
	HeadlessGame( const HeadlessGame & ) = delete;
	HeadlessGame &operator=( const HeadlessGame & ) = delete;

	// Starts the game; false with a message in error (a missing level, more players than start positions, a
	// replay that cannot be read, a data set that cannot be built).
	bool Start( const HeadlessGameOptions &options, std::string &error );
	// One simulation step through the turn path; false when the game no longer steps (a replay ran out).
	bool Step();
	// Ends the game, finishes the replay and shuts the program down; safe when not started.
	void Stop();
	// Saves the running game between steps to a host path through the game's own save; false with a message.
	bool SaveGame( const std::string &path, std::string &error );
	// Loads a saved game into the running one, as the program loads one (the restart and the game
	// initialisation), with the harness's own state from the file; false with a message for a file the game
	// refuses or a load that does not come back to the game.
	bool LoadGame( const std::string &path, std::string &error );

	bool					 IsRunning() const { return running; }
	uint32_t				 GetStepNumber() const;
	// The state hash of the last step: a change made since then shows only in ComputeStateHash.
	uint64_t				 GetStateHash() const;
	// The state hash of the game as it stands now.
	uint64_t				 ComputeStateHash() const;
	// Each hash contributor's own part now, " key:hash" in key order.
	std::string				 DescribeStateHash() const;
	uint32_t				 GetPlayers() const { return players; }
	// Writes a runner command into the local player's command queue, resolved against the game as it stands.
	void					 WriteCommand( const RunnerCommand &command );
	// Times the managers of the following steps (off by default: the timing wraps the step's clients).
	void					 SetTiming( bool on );
	const HeadlessStepTimes &GetLastStepTimes() const;
	// Live units and buildings now.
	uint32_t				 CountUnits() const;
	uint32_t				 CountBuildings() const;
	// Unit orders the harness's executor gave for the turn messages' commands so far.
	uint32_t				 CountCommandOrders() const;

private:
	bool StartProgram( std::string &error );
	void BindStandIns();
	void UnbindStandIns();
	bool PlaceExtraUnits( std::string &error );
	bool WaitForNetworkGame( std::string &error );
	bool ListInLobby( std::string &error );

	HeadlessGameOptions	  options;
	std::filesystem::path dataDir;
	bool				  ownDataDir = false;
	bool				  started = false; // program start-up ran
	bool				  running = false;
	bool				  ownExecutor = false; // the harness's command executor and session players are bound
	bool				  ownPlayers = false;
	uint32_t			  players = 0;
	uint32_t			  now = 0; // the harness's real time
	void				 *window = nullptr;
	std::string			  previousDirectory;
	int32_t				  lobbyState = 0; // 0 not yet, 1 connecting, 2 listing, 3 listed, -1 failed
};

#endif
