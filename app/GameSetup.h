#ifndef APP_GAMESETUP_H
#define APP_GAMESETUP_H

#include <cstdint>

#include "base/Q_PathString.h"

class Q_File;

// What the setup's factors need of the player manager; the player manager fills it.
// A null entry counts as nobody playing at full strength.
struct GameSetupServices {
	bool ( *playsAtFullStrength )( int32_t slot ); // PlayerManager::PlaysAtFullStrength
};

extern GameSetupServices g_GameSetupServices;

/*
===============================================================================

	GameSetup

	Everything that defines a match before it starts: the level, the mission
	script, the match options and the ten player slots. The menus and the
	staging room fill it, the network session keeps it identical on every
	machine by comparing ComputeCrc, game initialisation builds the game from
	it, and its stored form (version 3) is kept in every replay and saved game.
	Whatever changes the simulation is stored and covered by the CRC, so that
	a peer or a replay never takes it from the local machine's options or
	profile.

	Slot 9 is the world's own player; during replay playback slot 8 is the
	observer. Teams 9 and 10 are observer teams.

===============================================================================
*/

struct GameSetupSlot {
	uint8_t		  occupied;	  // a peer holds the slot; not reset
	uint8_t		  takingPart; // the slot plays in the match
	uint8_t		  ready;	  // staging-room flag
	Q_ShortString playerName;
	int32_t		  handicap; // row of the handicap table
	int32_t		  slotOption;
	int32_t		  side;
	uint8_t		  slotFlag;
	int32_t		  team;
	int32_t		  colour;
	int32_t		  playerType;	   // 3 human, 1 computer, 2 left out of the open slots
	int32_t		  computerProfile; // computer-opponent profile index
	uint8_t		  slotByte;
	uint8_t		  slotDefaultByte; // set from the start-up default at each reset
};

class GameSetup {
public:
	static constexpr int32_t  NUM_SLOTS = 10;
	static constexpr int32_t  NUM_PLAYER_SLOTS = 8; // slots the CRC and AreAllSlotsFree look at
	static constexpr int32_t  STORED_VERSION = 4;
	static constexpr int32_t  PLAYER_TYPE_COMPUTER = 1;
	static constexpr int32_t  PLAYER_TYPE_CLOSED = 2;
	static constexpr int32_t  PLAYER_TYPE_HUMAN = 3;
	static constexpr int32_t  NETWORK_ADDRESS_BYTES = 64;
	static constexpr uint32_t CRC_BUFFER_BYTES = 4096;

	GameSetup();
	~GameSetup();
	GameSetup( const GameSetup & ) = delete;
	GameSetup &operator=( const GameSetup & ) = delete;

	// Names, session, options and slots to their reset values; a new random seed.
	void Reset();
	// Level, script and replay names empty, random seed = tick count, start turn count 0.
	void ResetNames();
	// Session name and password empty, password set 0, session mode 0.
	void ResetSession();
	// Match options to their reset values.
	void ResetOptions();
	// Every slot reset and every slot word 10.
	void ResetSlots();
	// The slot's fields to their reset values; occupied is kept.
	void ResetSlot( int32_t slot );
	// The start-up default that each slot reset gives the slot default byte.
	void SetSlotDefaultByte( uint8_t value );

	void	 SetGameSpeed( int32_t speed );
	// Slots whose player type is human or computer.
	uint32_t CountPlayers() const;
	// The slot's team is 9 or 10.
	bool	 IsObserver( int32_t slot ) const;
	// None of slots 0..7 is occupied.
	bool	 AreAllSlotsFree() const;

	// 1.0 for the slots that play at full strength, else value 2 (value 1) of the difficulty row.
	float GetDifficultyFactor( int32_t slot ) const;
	float GetDifficultyFactor2( int32_t slot ) const;
	// Value 2 (value 1) of the handicap row of the slot's handicap.
	float GetHandicapFactor( int32_t slot ) const;
	float GetHandicapFactor2( int32_t slot ) const;
	// The rules' factor of the power rate in a network game or replay, else 1.0.
	float GetPowerFactor() const;
	// A row missing from its table (or no database) gives 1.0 for all of these.

	// CRC-32 over the match options, the level name and the taking-part slots 0..7.
	uint32_t ComputeCrc() const;
	// Writes the stored form, preceded by the version word when withVersion; false at the first failed field.
	bool	 Write( Q_File &file, bool withVersion ) const;
	// Reads the stored form; without its version word, version and slotCount are the saved game's.
	// On failure the record is unchanged.
	bool	 Read( Q_File &file, bool withVersion, int32_t version = STORED_VERSION, int32_t slotCount = NUM_SLOTS );
	// Copies the fields of the stored form from another record.
	void	 CopyStoredFields( const GameSetup &from );

public:
	Q_PathString  levelName;
	Q_PathString  scriptName;	// empty: no mission script
	Q_PathString  replayToPlay; // played back and cleared at game initialisation
	uint32_t	  randomSeed;
	int32_t		  startTurnCount;
	Q_ShortString sessionName;
	Q_ShortString sessionPassword;
	uint8_t		  passwordSet;
	int32_t		  sessionMode; // 0 none, 1 host, 2 client
	uint8_t		  networkAddress[NETWORK_ADDRESS_BYTES];
	uint8_t		  recordReplay; // not reset
	uint8_t		  useLevelUnits;
	int32_t		  gameSpeed;
	int32_t		  playerCount; // not reset
	int32_t		  matchType;
	uint8_t		  timeLimitOn;
	uint16_t	  timeLimit; // minutes
	int32_t		  startingResources;
	int32_t		  powerRate;
	uint8_t		  optionByte1;
	uint8_t		  teamsStartTogether;
	uint8_t		  optionByte3;
	uint8_t		  optionByte4;
	uint8_t		  optionByte5;
	int32_t		  difficultyLevel;		// not reset; stored from version 3
	uint8_t		  experienceAllowed;	// units gain experience in this match; the starter decides; stored from version 3
	uint8_t		  computerOpponentsOff; // "aioff": the computer players' planning off on every machine; stored from version 4
	int32_t		  extraSize;			// extra data sent with the set-up between machines
	int32_t		  extraCapacity;
	uint8_t		 *extraData; // owned
	int32_t		  slotWords[NUM_SLOTS];
	GameSetupSlot slots[NUM_SLOTS];

private:
	uint8_t slotDefault;
};

extern GameSetup g_GameSetup;

#endif
