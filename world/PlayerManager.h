#ifndef WORLD_PLAYERMANAGER_H
#define WORLD_PLAYERMANAGER_H

#include <cstdint>

#include "app/StateHash.h"
#include "base/Q_Color.h"
#include "base/Q_PathString.h"
#include "base/Q_Vector.h"
#include "world/PlayerStatistics.h"

class Q_File;
struct GameConstantsRecord;

/*
===============================================================================

	Players

	Ten player slots, 0 to 9; slot 9 is nature, the owner of unowned map
	objects, never an enemy and never a computer player. Each slot has one
	Player record: identity, relations, food, ore, power and population,
	income histories, techniques, base centre, defeat countdown, score and
	statistics. PlayerManager owns the ten records, knows the local slot and
	answers the relation questions.

	What players need of the rest of the game (buildings, units, places of
	power, corruption, sounds and messages) comes through g_PlayerServices;
	a null entry counts as "nothing there". The values of the game-constants
	table come through g_PlayerConstants.

	Simulation state: every field but the camera bookmarks and the name. The
	local slot is read only for notices, messages and sounds.

===============================================================================
*/

// The game-constants values that players read.
struct PlayerConstants {
	uint32_t foodCapacity;
	uint32_t oreCapacity;
	uint32_t populationCapacity;
	uint32_t startingFood;
	uint32_t startingOre;
	uint32_t populationLimit;
	uint32_t countdownSeconds;
	uint32_t pausesPerPlayer;
	uint32_t maxPowerLevels;
	uint32_t powerPointsPerLevel;
	float	 farFromBaseFactor;
	float	 corruptionPowerRate;
	float	 powerGrowthDivisor;
	float	 powerRateFactors[3];
	uint32_t scorePoints;
	uint32_t scoreInterval; // seconds
};

extern PlayerConstants g_PlayerConstants;

// Resets g_PlayerConstants to the built-in values used without a database.
void ResetPlayerConstants();

// Takes g_PlayerConstants from row 0 of the game-constants table; the built-in values when the row
// is missing or absent. Counts below zero read as 0.
void LoadPlayerConstants( const GameConstantsRecord *row );

// The colour of a colour-table row (red, green, blue bytes over 255, alpha 1); false when the row
// is missing or absent.
bool GetColourTableColour( int32_t index, Q_Color &out );
// The set-up palette: rows 0 to 7 of the player colour table; false above 7 or for an absent row.
bool GetSetupPaletteColour( int32_t index, Q_Color &out );

struct PlayerServices {
	bool ( *getColourTableColour )( int32_t index, Q_Color &out ); // false: no such row
	bool ( *getPaletteColour )( int32_t index, Q_Color &out );	   // the set-up palette; false: none
	bool ( *isBaseGone )( int32_t slot );
	bool ( *hasFoodDropOff )( int32_t slot );	  // one of the side's drop-off types or their upgrades
	void ( *markUnitsSeenByAll )( int32_t slot ); // every unit of the slot seen by every active player
	bool ( *holdsPlaceOfPower )( int32_t slot );
	uint32_t ( *getCorruptedVertexCount )( int32_t slot );
	float ( *getPlaceOfPowerFactor )( int32_t slot ); // null: 1
	float ( *getPowerRateFactor )();				  // null: 1
	bool ( *isPowerAccumulationEnabled )();			  // null: enabled
	// Sum of x and y and the count of the slot's base buildings.
	void ( *getBaseBuildings )( int32_t slot, float &sumX, float &sumY, uint32_t &count );
	void ( *eliminate )( int32_t slot ); // destroys the buildings and kills the living units
	// Presentation.
	void ( *playNotice )( int32_t side, bool ore ); // out-of-food or out-of-ore notice
	void ( *playPowerLevelSound )();
	void ( *showMessage )( int32_t text, int32_t argument, uint32_t displayMs ); // argument -1: none
	// Path length between two points; false when there is no path.
	bool ( *getPathLength )( const Q_Vector &from, const Q_Vector &to, float &length );
	// Appends bytes to the current turn's synchronisation record.
	void ( *appendSync )( const void *bytes, uint32_t length );
	// The current profile's purchased battle-gear bits (60 bits in two words); false: no profile.
	bool ( *getProfileBattleGear )( uint32_t bits[2] );
	// Hands the profile's battle-gear records to the unit manager's list for the slot.
	void ( *handOnProfileBattleGear )( int32_t slot );
};

extern PlayerServices g_PlayerServices;

// A player record of the level.
struct LevelPlayerRecord {
	int32_t slot;
	int32_t playerValue; // the side
	int32_t colourIndex;
	bool	computer;
	int32_t relations[10]; // 0 allied, 1 enemy, 2 neutral
};

struct IncomeEntry {
	uint32_t amount;
	uint32_t time;
};

class Player {
public:
	static constexpr int32_t  NUM_SLOTS = 10;
	static constexpr int32_t  NATURE_SLOT = 9;
	static constexpr uint32_t INCOME_ENTRIES = 30;
	static constexpr uint32_t NUM_TECHNIQUES = 69;
	static constexpr uint32_t NUM_BATTLE_GEAR = 60;
	static constexpr uint32_t NUM_UNIT_TYPES = 80;
	static constexpr uint32_t NUM_BOOKMARKS = 9;
	static constexpr uint32_t NO_COUNTDOWN = 0xFFFFFFFFu;

	Player();

	// Set-up at game start for slot with name and side.
	void Setup( int32_t slot, const Q_String &playerName, int32_t playerSide, uint32_t gameTime );
	void Clear();
	void Update( uint32_t time );
	void SetSide( int32_t s ) { side = s; }

	void SetNeutralOn( int32_t p ) { neutralMask |= Bit( p ); }
	void SetNeutralOff( int32_t p ) { neutralMask &= ~Bit( p ); }
	bool IsNeutralTo( int32_t p ) const { return ( neutralMask & Bit( p ) ) != 0; }
	void SetAllianceOn( int32_t p ) { allianceMask |= Bit( p ); }
	void SetAllianceOff( int32_t p ) { allianceMask &= ~Bit( p ); }
	bool IsAlliedTo( int32_t p ) const { return ( allianceMask & Bit( p ) ) != 0; }

	void	 SetFood( uint32_t n );
	void	 SetOre( uint32_t n );
	void	 AddFood( uint32_t n, bool countInStatistics, uint32_t gameTime );
	void	 AddOre( uint32_t n, bool countInStatistics, uint32_t gameTime );
	void	 SpendFood( uint32_t n, bool local );
	void	 SpendOre( uint32_t n, bool local );
	uint32_t GetFreeFoodCapacity() const { return food < foodCapacity ? foodCapacity - food : 0; }
	uint32_t GetFreeOreCapacity() const { return ore < oreCapacity ? oreCapacity - ore : 0; }
	bool	 IsFoodFull() const { return foodCapacity <= food; }
	bool	 IsOreFull() const { return oreCapacity <= ore; }
	void	 SetFoodCapacity( uint32_t n ) { foodCapacity = n; }
	void	 SetOreCapacity( uint32_t n ) { oreCapacity = n; }

	void	 AddPopulation( uint32_t n ) { populationUsed += n; }
	void	 RemovePopulation( uint32_t n ) { populationUsed = n >= populationUsed ? 0 : populationUsed - n; }
	void	 AddPopulationCapacity( uint32_t n );
	void	 RemovePopulationCapacity( uint32_t n );
	void	 SetPopulationCapacity( uint32_t n );
	uint32_t GetFreePopulation() const { return populationUsed >= populationCapacity ? 0 : populationCapacity - populationUsed; }
	bool	 IsPopulationFull() const { return populationCapacity <= populationUsed; }

	void  AddPower( uint32_t levels, bool local );
	void  SpendPower( uint32_t levels, bool local );
	void  SetPowerLevels( uint32_t levels, bool local );
	void  SetPowerPoints( float x, bool local );
	void  AddPowerPoints( float x, bool local );
	void  RemovePowerPoints( float x, bool local );
	void  AccumulatePower( float amount, const Q_Vector &source, bool local );
	void  AccumulateCorruptionPower( uint32_t time, bool local );
	// Distance factor of a power source.
	float GetDistanceFactor( const Q_Vector &source ) const;

	void SetTechnique( uint32_t t, bool on );
	bool HasTechnique( uint32_t t ) const;
	void PurchaseBattleGear( uint32_t g, bool on );
	bool HasPurchasedBattleGear( uint32_t g ) const;
	// Clears the purchases, then marks every battle-gear type that needs none (row present, needs-purchase 0).
	void ResetBattleGear();
	// The profile's purchased bits replace the player's; its records go to the unit manager.
	void ApplyPurchasedBattleGear();

	void	 SetCameraBookmark( uint32_t i, const Q_Vector &p );
	uint32_t GetPausesLeft() const;
	bool	 UsePause();
	void	 AddScore( uint32_t n ) { score += n; }
	void	 SetScore( uint32_t n ) { score = n; }
	void	 SetSpecialUnitReadyTime( uint32_t unitType, uint32_t time );
	bool	 IsSpecialUnitReady( uint32_t unitType, uint32_t now ) const;
	// Mean of the base buildings; reach to the farthest corner of a world of the given size.
	void	 UpdateBaseCentre( float worldWidth, float worldHeight );
	void	 UpdateDefeatCountdown( uint32_t time, bool scriptedGame, int32_t gameMode, bool local );
	// id, food, ore, power levels, population used (little-endian).
	void	 AppendSyncState() const;
	void	 AddToStateHash( StateHash &hash ) const;

	// The saved record (the player entry's version); false on a short write or read, a slot outside 0 to 9
	// or a bad income buffer index.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	// A fresh player before a saved record is read into it.
	void ResetForLoad();

	// Entry i of the food (ore) history, oldest first; count entries.
	uint32_t		   GetFoodIncomeCount() const { return foodCount; }
	uint32_t		   GetFoodIncomeSum() const { return foodSum; }
	uint32_t		   GetOreIncomeSum() const { return oreSum; }
	const IncomeEntry &GetFoodIncome( uint32_t index ) const { return foodIncome[index]; }
	uint32_t		   GetFoodOldest() const { return foodOldest; }
	uint32_t		   GetFoodHead() const { return foodHead; }

	static uint32_t Bit( int32_t p ) { return 1u << ( static_cast<uint32_t>( p ) % 32u ); }

public:
	PlayerStatistics statistics;
	int32_t			 id;
	int32_t			 homeSlot;
	uint32_t		 neutralMask;
	uint32_t		 allianceMask;
	bool			 active;
	bool			 present;
	bool			 computer;
	bool			 eliminated;
	Q_Color			 color;
	Q_ShortString	 name;
	int32_t			 side;
	Q_Vector		 startPosition;
	bool			 hasStartPosition;
	bool			 hadBuilding;
	bool			 hasBuilding;
	bool			 hasUnit;
	bool			 hasKeyBuilding; // owns a building of a key type (set on creation)
	int32_t			 techLevel;		 // the slot's set-up word; types whose required level is above it are not offered or planned
	int32_t			 defeatState;
	uint32_t		 countdownLeft;
	uint32_t		 countdownNotice;
	uint32_t		 lastUpdateTime;
	uint32_t		 powerLevels;
	float			 powerPoints;
	uint32_t		 food;
	uint32_t		 ore;
	uint32_t		 foodCapacity;
	uint32_t		 oreCapacity;
	uint32_t		 rawPopulationCapacity;
	uint32_t		 populationCapacity;
	uint32_t		 populationUsed;
	Q_Vector		 baseCentre;
	bool			 hasBase;
	float			 baseReach;
	IncomeEntry		 foodIncome[INCOME_ENTRIES];
	IncomeEntry		 oreIncome[INCOME_ENTRIES];
	uint32_t		 foodHead;
	uint32_t		 foodOldest;
	uint32_t		 foodCount;
	uint32_t		 oreHead;
	uint32_t		 oreOldest;
	uint32_t		 oreCount;
	uint32_t		 foodSum;
	uint32_t		 oreSum;
	uint32_t		 techniques[3];
	uint32_t		 techniquesSecond[3];
	uint32_t		 purchasedBattleGear[2];
	Q_Vector		 cameraBookmarks[NUM_BOOKMARKS];
	bool			 baseEstablished;
	uint32_t		 pausesUsed;
	uint32_t		 score;
	uint32_t		 specialUnitReadyTime[NUM_UNIT_TYPES];
	bool			 holdsPlaceOfPower;
	bool			 groupMoveOption;

private:
	void		UpdatePowerLevel( bool local );
	void		ClampPowerPoints();
	static void RecordIncome( IncomeEntry *entries, uint32_t &head, uint32_t &oldest, uint32_t &count, uint32_t &sum, uint32_t n, uint32_t time );
};

class PlayerManager : public StateHashContributor {
public:
	static constexpr int32_t  NUM_SLOTS = Player::NUM_SLOTS;
	static constexpr int32_t  MAX_LEVEL_RECORDS = 16;
	static constexpr int32_t  MAX_START_MARKERS = 16;
	static constexpr uint32_t NO_SCORE_TARGET = 0xFFFFFFFFu;

	PlayerManager();

	// What the level supplies: its player records and start markers (the level sets them before Init).
	// Records with a slot outside 0..9 are skipped; a repeated slot keeps its first record.
	void	SetLevelPlayers( const LevelPlayerRecord *records, int32_t count );
	void	SetStartMarkers( const Q_Vector *markers, int32_t count );
	int32_t GetStartPositionCount() const { return markerCount; }
	// A networked game hands the markers out in slot order on every machine (raised before Init, cleared by Kill).
	void	SetSlotOrder( bool on ) { slotOrder = on; }
	bool	UsesSlotOrder() const { return slotOrder; }

	// Fresh records, then the players of this game; registers the state hash.
	bool Init( uint32_t gameTime );
	// Clears the records and the list; unregisters the state hash.
	void FreePlayers();
	void Kill();

	void		  SetupPlayer( int32_t slot, const Q_String &playerName, int32_t side, uint32_t gameTime );
	Player		 *AddToPlayerList( int32_t slot );
	// Null for an empty slot or one outside 0..9.
	Player		 *GetPlayer( int32_t slot );
	const Player *GetPlayer( int32_t slot ) const;

	bool	IsPlayerActive( int32_t slot ) const;
	void	SetPlayerActive( int32_t slot, bool on );
	bool	IsComputerPlayer( int32_t slot ) const;
	int32_t GetLocalPlayerSlot() const { return localSlot; }
	void	SetLocalPlayerSlot( int32_t slot ) { localSlot = slot; }
	bool	IsExposed( int32_t slot ) const;

	bool HadBuilding( int32_t slot ) const;
	bool HasBuilding( int32_t slot ) const;
	void MarkHadBuilding( int32_t slot );
	void MarkHasBuilding( int32_t slot );
	void ClearHasBuilding();
	void MarkHasUnit( int32_t slot );
	void ClearHasUnit();

	// Purchases and spells cost their prices (on at start).
	bool AreCostsEnabled() const { return costsEnabled; }
	void SetCostsEnabled( bool on ) { costsEnabled = on; }

	bool AreAllies( int32_t a, int32_t b ) const;
	bool AreAllied( int32_t a, int32_t b ) const;
	bool AreEnemies( int32_t a, int32_t b ) const;
	bool AreNeutral( int32_t a, int32_t b ) const;
	// Full strength (difficulty factor 1) for taking-part human players and their allies.
	bool PlaysAtFullStrength( int32_t slot ) const;

	void EliminatePlayer( int32_t slot );
	void ClearDefeatStates();

	void	 Update( uint32_t gameTime );
	void	 LogSyncState( uint32_t turn, bool syncChecking ) const;
	void	 ComputeScoreTarget();
	uint32_t GetScoreTargetAt( uint32_t seconds ) const;
	uint32_t GetScoreTarget() const { return scoreTarget; }

	// Start positions at game start.
	void	AssignStartPositions( bool fixedStart );
	void	AssignStartPositionsInOrder();
	void	AssignStartPositionsRandomly();
	void	AssignStartPositionsByTeam();
	// Markers sorted by path length from fromMarker, shortest first, ties by the higher index.
	int32_t BuildStartDistanceList( int32_t fromMarker, int32_t *out ) const;
	// The first marker of the list not used; -1 when none.
	int32_t FindNearestFreeStart( const bool *used, const int32_t *distances, int32_t count ) const;

	int32_t GetListedCount() const { return listedCount; }
	int32_t GetListed( int32_t index ) const { return listed[index]; }

	void AddToStateHash( StateHash &hash ) const override;

	// The saved record: the listed players with their slots, the local slot and the score target. Load
	// starts from ten fresh players; a slot of 10 or more or one listed twice fails.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );
	void ResetForLoad();
	// The fields the records do not hold, for the continuation block.
	bool SaveContinuation( Q_File &file ) const;
	bool LoadContinuation( Q_File &file );

	// The players come from the level's records (scripted local games), not from the set-up's slots.
	bool UsesLevelRecords() const;

private:
	void CreatePlayers( uint32_t gameTime );
	bool TakesPart( int32_t slot ) const;

	int32_t			  listed[NUM_SLOTS];
	int32_t			  listedCount;
	Player			  players[NUM_SLOTS];
	int32_t			  localSlot;
	bool			  costsEnabled = true;
	uint32_t		  scoreTarget;
	bool			  setUpFlag;
	bool			  registered;
	LevelPlayerRecord levelRecords[MAX_LEVEL_RECORDS];
	int32_t			  levelRecordCount;
	Q_Vector		  markers[MAX_START_MARKERS];
	int32_t			  markerCount;
	bool			  slotOrder = false;
};

extern PlayerManager g_PlayerManager;

#endif
