/*
 * Keeps the players of a game, from resources, power and the defeat countdown to the list of who
 * takes part, their relations and their start positions. Init wipes the records, grants the
 * starting gear and creates players from the level's records or the game set-up; after that Update
 * runs each listed player with the game time. Calls into the rest of the game go through the
 * function table g_PlayerServices, and each entry is tested for null first. Setup copies
 * capacities out of g_PlayerConstants, so the constants have to be loaded before Init. Level
 * records and start markers must also be handed over before they are used, by Init and
 * AssignStartPositions respectively. An id of -1 marks an empty record, and GetPlayer turns that
 * into null for the other queries.
 */
#include "world/PlayerManager.h"

#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "base/Q_Math.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/ValueRecords.h"

// These three are initialised from top to bottom. The manager's constructor builds Player objects
// whose Setup reads g_PlayerConstants, so the constants must stay above the manager.
PlayerConstants g_PlayerConstants;
PlayerServices	g_PlayerServices = {};
PlayerManager	g_PlayerManager;

static constexpr int32_t  GAME_TYPE_MISSION = 1;
static constexpr int32_t  GAME_TYPE_PLAYBACK = 2;
static constexpr int32_t  REPLAY_OBSERVER_SLOT = 8;
static constexpr int32_t  OBSERVER_TEAM = 10;
static constexpr int32_t  TEXT_BASE_LOST = 18;
static constexpr int32_t  TEXT_BASE_LOST_SIDE_1 = 19;
static constexpr int32_t  TEXT_COUNTDOWN = 22;
// The gathered time is compared with a strict greater-than, so in steps of 100 ms a notice falls
// due at 5000 ms. With a 60 second countdown the first one therefore reads 55.
static constexpr uint32_t COUNTDOWN_NOTICE_MS = 4999;
static constexpr uint32_t COUNTDOWN_TEXT_MS = 2000;
static constexpr uint32_t MESSAGE_DEFAULT_MS = 0; // the interface's default display time
static constexpr uint32_t SYNC_TURN_PERIOD = 40;
static constexpr uint32_t SYNC_TURN_PHASE = 30;

// Scripted games (campaign and mission) take their players from the level; the value is shared by every machine.
static bool IsScriptedGame() {
	// Types 0 and 1 are scripted; a negative type is not.
	return g_GameOptions.gameType >= 0 && g_GameOptions.gameType <= GAME_TYPE_MISSION;
}

/*
================
ResetPlayerConstants
================
*/
void ResetPlayerConstants() {
	PlayerConstants &c = g_PlayerConstants;
	c.foodCapacity = 1000;
	c.oreCapacity = 1000;
	c.populationCapacity = 10;
	c.startingFood = 500;
	c.startingOre = 500;
	c.populationLimit = 100;
	c.countdownSeconds = 60;
	c.pausesPerPlayer = 3;
	c.maxPowerLevels = 5;
	c.powerPointsPerLevel = 100;
	c.farFromBaseFactor = 2.0f;
	c.corruptionPowerRate = 0.01f;
	c.powerGrowthDivisor = 1.0f;
	c.powerRateFactors[0] = 0.5f;
	c.powerRateFactors[1] = 1.0f;
	c.powerRateFactors[2] = 2.0f;
	c.scorePoints = 1;
	c.scoreInterval = 10;
}

// Runs ResetPlayerConstants during static initialisation, so the defaults stand even if no
// database row is ever loaded. It comes after g_PlayerManager is constructed, which does no harm
// because the Player constructor ends with Clear and so zeroes the capacities it copied.
[[maybe_unused]] static const bool s_ConstantsReset = ( ResetPlayerConstants(), true );

// Turns a signed database value into an unsigned one with negatives as 0. A plain cast would make
// -1 into 4294967295, in effect an unlimited capacity.
static uint32_t Count( int32_t value ) {
	return value > 0 ? static_cast<uint32_t>( value ) : 0u;
}

/*
================
LoadPlayerConstants
================
*/
void LoadPlayerConstants( const GameConstantsRecord *row ) {
	// The defaults go in first, so a null or absent row leaves a complete set. A present row then
	// replaces each of them, and a zero in it is kept: the code that divides by the points per
	// level, the score interval or the growth divisor guards against zero itself.
	ResetPlayerConstants();
	if ( row == nullptr || !row->IsPresent() ) {
		return;
	}
	PlayerConstants &c = g_PlayerConstants;
	c.foodCapacity = Count( row->field3 );
	c.oreCapacity = Count( row->field4 );
	c.populationCapacity = Count( row->field5 );
	c.countdownSeconds = Count( row->field6 );
	c.pausesPerPlayer = Count( row->field7 );
	c.startingOre = Count( row->field15 );
	c.startingFood = Count( row->field18 );
	c.scorePoints = Count( row->field22 );
	c.scoreInterval = Count( row->field27 );
	c.populationLimit = Count( row->field34 );
	c.maxPowerLevels = Count( row->field67 );
	c.powerPointsPerLevel = Count( row->field68 );
	c.corruptionPowerRate = row->field69;
	c.farFromBaseFactor = row->field70;
	c.powerGrowthDivisor = row->field71;
	c.powerRateFactors[0] = row->field73;
	c.powerRateFactors[1] = row->field74;
	c.powerRateFactors[2] = row->field75;
}

/*
================
GetColourTableColour
================
*/
bool GetColourTableColour( int32_t index, Q_Color &out ) {
	// The length test must pass before the row is fetched, and index is checked for being negative
	// first because the cast would turn -1 into a huge number. On any failure out is left as it
	// was.
	if ( !g_DatabaseLoaded || g_DatabaseTables[20] == nullptr || index < 0 || static_cast<uint32_t>( index ) >= g_DatabaseTableLengths[20] ) {
		return false;
	}
	const ThreeValueRecord *row = DatLoader::GetPlayerColor( index );
	if ( !row->IsPresent() ) {
		return false;
	}
	// Channels are stored as 0 to 255 and scaled to 0 to 1, so 51 becomes 0.2. Alpha is always
	// opaque.
	out = Q_Color( static_cast<float>( row->value1 ) / 255.0f, static_cast<float>( row->value2 ) / 255.0f, static_cast<float>( row->value3 ) / 255.0f, 1.0f );
	return true;
}

// Restricts a set-up colour to the first eight rows of the colour table; higher rows stay
// reachable through GetColourTableColour.
bool GetSetupPaletteColour( int32_t index, Q_Color &out ) {
	return index >= 0 && index <= 7 && GetColourTableColour( index, out );
}

//===============================================================================
// Player
//===============================================================================

Player::Player() {
	// Neither Clear nor Setup touches the gear words, so the constructor has to zero them itself.
	for ( uint32_t &w : purchasedBattleGear ) {
		w = 0;
	}
	// Both calls are needed because each sets fields the other leaves alone: Clear covers stocks,
	// flags and colour, Setup the histories, power, defeat state and statistics. The closing Clear
	// then takes the capacities back to 0 and leaves the record empty with id -1.
	Clear();
	Setup( -1, Q_ShortString(), -1, 0 );
	Clear();
}

/*
================
Player::Setup
================
*/
void Player::Setup( int32_t slot, const Q_String &playerName, int32_t playerSide, uint32_t gameTime ) {
	// Expects a cleared record: food, ore, the relation masks, the active, present and computer
	// flags and the colour are not reset here. Init provides that by reconstructing every player
	// first.
	id = slot;
	homeSlot = slot;
	name = playerName;
	side = playerSide;
	// The constructor passes slot -1, which must not index the set-up's array, so the tech level
	// falls back to 0.
	techLevel = slot >= 0 && slot < NUM_SLOTS ? g_GameSetup.slotWords[slot] : 0;
	// A player counts as neutral and allied towards its own slot.
	SetNeutralOn( slot );
	SetAllianceOn( slot );
	foodCapacity = g_PlayerConstants.foodCapacity;
	oreCapacity = g_PlayerConstants.oreCapacity;
	populationCapacity = g_PlayerConstants.populationCapacity;
	rawPopulationCapacity = populationCapacity;
	eliminated = false;
	for ( uint32_t i = 0; i < INCOME_ENTRIES; i++ ) {
		foodIncome[i] = { 0, 0 };
		oreIncome[i] = { 0, 0 };
	}
	// A count of 0 marks the history as empty; head and oldest both at 0 let the first entry land
	// at index 0.
	foodHead = foodOldest = foodCount = 0;
	oreHead = oreOldest = oreCount = 0;
	foodSum = oreSum = 0;
	powerLevels = 0;
	defeatState = 0;
	countdownLeft = NO_COUNTDOWN;
	countdownNotice = 0;
	baseEstablished = false;
	pausesUsed = 0;
	score = 0;
	holdsPlaceOfPower = false;
	groupMoveOption = true;
	for ( uint32_t w = 0; w < 3; w++ ) {
		techniques[w] = 0;
		techniquesSecond[w] = 0;
	}
	hadBuilding = hasBuilding = hasUnit = false;
	hasKeyBuilding = false;
	powerPoints = 0.0f;
	// Elapsed time is measured from here, so a player set up at 90000 ms is not credited with 90
	// seconds on its first update.
	lastUpdateTime = gameTime;
	baseCentre.Set( 0.0f, 0.0f, 0.0f );
	hasBase = false;
	baseReach = 0.0f;
	startPosition.Set( 0.0f, 0.0f, 0.0f );
	hasStartPosition = false;
	for ( uint32_t &t : specialUnitReadyTime ) {
		t = 0;
	}
	statistics.Reset();
	for ( Q_Vector &b : cameraBookmarks ) {
		b = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	}
}

/*
================
Player::Clear
================
*/
void Player::Clear() {
	// From here on GetPlayer returns null for this slot. Statistics, techniques, defeat state and
	// gear survive a Clear; Init and Kill assign a fresh Player to drop those too.
	id = -1;
	homeSlot = -1;
	neutralMask = 0;
	allianceMask = 0;
	active = false;
	present = false;
	computer = false;
	name.Clear();
	side = -1;
	color = Q_Color( 0.0f, 0.0f, 0.0f, 1.0f );
	food = ore = 0;
	foodCapacity = oreCapacity = 0;
	rawPopulationCapacity = populationCapacity = populationUsed = 0;
	for ( Q_Vector &b : cameraBookmarks ) {
		b = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	}
}

/*
================
Player::Update
================
*/
void Player::Update( uint32_t time ) {
	const bool local = g_PlayerManager.GetLocalPlayerSlot() == id;
	// Both calls work out the elapsed time from lastUpdateTime, so it may be overwritten only
	// after them. Moving that assignment up would make every step 0 ms long, and neither
	// corruption power nor the countdown would advance.
	AccumulateCorruptionPower( time, local );
	UpdateDefeatCountdown( time, IsScriptedGame(), g_GameSetup.matchType, local );
	holdsPlaceOfPower = g_PlayerServices.holdsPlaceOfPower != nullptr && g_PlayerServices.holdsPlaceOfPower( id );
	lastUpdateTime = time;
}

void Player::SetFood( uint32_t n ) {
	food = n < foodCapacity ? n : foodCapacity;
}

void Player::SetOre( uint32_t n ) {
	ore = n < oreCapacity ? n : oreCapacity;
}

/*
================
Player::RecordIncome

The first entry goes to the oldest index; later ones advance the head; a full history replaces its oldest.
================
*/
void Player::RecordIncome( IncomeEntry *entries, uint32_t &head, uint32_t &oldest, uint32_t &count, uint32_t &sum, uint32_t n, uint32_t time ) {
	// The sum always equals the total of the stored amounts, so readers need not walk the ring. It
	// is kept by adding the new amount here and subtracting the one that gets replaced below.
	sum += n;
	if ( count < INCOME_ENTRIES ) {
		if ( count == 0 ) {
			head = oldest;
		} else {
			head = ( head + 1 ) % INCOME_ENTRIES;
		}
		entries[head] = { n, time };
		count++;
		return;
	}
	// The full case. Right after filling, head is the last index and oldest is 0, so the next
	// entry overwrites index 0, head becomes 0 and oldest moves to 1. The old amount must be
	// subtracted before its entry is overwritten.
	sum -= entries[oldest].amount;
	entries[oldest] = { n, time };
	head = oldest;
	oldest = head + 1 < INCOME_ENTRIES ? head + 1 : 0;
}

/*
================
Player::AddFood
================
*/
void Player::AddFood( uint32_t n, bool countInStatistics, uint32_t gameTime ) {
	// Besides skipping a full store, this protects the unsigned subtraction below, which would
	// wrap if food stood above the capacity.
	if ( food >= foodCapacity ) {
		return;
	}
	// Only what fits is added, and the same reduced amount goes to the history and the statistics.
	// With 950 of 1000 stored, a delivery of 100 counts as 50 everywhere.
	n = n < foodCapacity - food ? n : foodCapacity - food;
	food += n;
	RecordIncome( foodIncome, foodHead, foodOldest, foodCount, foodSum, n, gameTime );
	if ( countInStatistics ) {
		statistics.AddFoodGathered( n );
	}
}

// Works like AddFood, with the ore store and its own income history.
void Player::AddOre( uint32_t n, bool countInStatistics, uint32_t gameTime ) {
	if ( ore >= oreCapacity ) {
		return;
	}
	n = n < oreCapacity - ore ? n : oreCapacity - ore;
	ore += n;
	RecordIncome( oreIncome, oreHead, oreOldest, oreCount, oreSum, n, gameTime );
	if ( countInStatistics ) {
		statistics.AddOreGathered( n );
	}
}

// Never refuses: spending 80 of 50 leaves 0 and reports nothing back, so a caller that needs the
// full price must compare it with the stock beforehand.
void Player::SpendFood( uint32_t n, bool local ) {
	const bool had = food > 0;
	food -= n < food ? n : food;
	// The notice sounds only on the step from some food to none, so repeated spending from an
	// empty store stays silent. The second argument is false for food and true for ore.
	if ( had && food == 0 && local && g_PlayerServices.playNotice != nullptr ) {
		g_PlayerServices.playNotice( side, false );
	}
}

void Player::SpendOre( uint32_t n, bool local ) {
	const bool had = ore > 0;
	ore -= n < ore ? n : ore;
	if ( had && ore == 0 && local && g_PlayerServices.playNotice != nullptr ) {
		g_PlayerServices.playNotice( side, true );
	}
}

// The raw figure may pass the limit while the usable one is cut to it. With a limit of 100, raw 95
// plus 10 gives 105 and a capacity of 100; taking the 10 away again returns to 95. Subtracting
// from the cut value would wrongly end at 90.
void Player::AddPopulationCapacity( uint32_t n ) {
	rawPopulationCapacity += n;
	populationCapacity = rawPopulationCapacity < g_PlayerConstants.populationLimit ? rawPopulationCapacity : g_PlayerConstants.populationLimit;
}

void Player::RemovePopulationCapacity( uint32_t n ) {
	// Removing more than is held stops at 0 instead of wrapping round to a huge capacity.
	rawPopulationCapacity = n >= rawPopulationCapacity ? 0 : rawPopulationCapacity - n;
	populationCapacity = rawPopulationCapacity < g_PlayerConstants.populationLimit ? rawPopulationCapacity : g_PlayerConstants.populationLimit;
}

void Player::SetPopulationCapacity( uint32_t n ) {
	rawPopulationCapacity = n;
	populationCapacity = rawPopulationCapacity < g_PlayerConstants.populationLimit ? rawPopulationCapacity : g_PlayerConstants.populationLimit;
}

/*
================
Player::UpdatePowerLevel

Levels are the rounded points over the points per level; a rise counts in the statistics.
================
*/
void Player::UpdatePowerLevel( bool local ) {
	// The previous level is kept so that only a rise is counted and announced; a fall changes
	// powerLevels silently.
	const uint32_t old = powerLevels;
	const uint32_t per = g_PlayerConstants.powerPointsPerLevel != 0 ? g_PlayerConstants.powerPointsPerLevel : 1;
	// With 100 points per level, 199.6 points round to 200 and give level 2, while 199.4 give
	// level 1. The points must already be clamped, because converting a negative float to an
	// unsigned integer is undefined.
	powerLevels = static_cast<uint32_t>( powerPoints + 0.5f ) / per;
	if ( powerLevels > old ) {
		statistics.AddPowerLevelsGained( powerLevels - old );
		if ( local && g_PlayerServices.playPowerLevelSound != nullptr ) {
			g_PlayerServices.playPowerLevelSound();
		}
	}
}

void Player::ClampPowerPoints() {
	const float top = static_cast<float>( g_PlayerConstants.maxPowerLevels * g_PlayerConstants.powerPointsPerLevel );
	// Written as a negated comparison so that NaN, for which every comparison is false, also ends
	// up as 0.
	if ( !( powerPoints > 0.0f ) ) {
		powerPoints = 0.0f;
	} else if ( powerPoints > top ) {
		powerPoints = top;
	}
}

// Sets, adds and removes all follow the same order: change the points, clamp them, then derive the
// level. powerLevels is never set independently of powerPoints during play.
void Player::SetPowerPoints( float x, bool local ) {
	powerPoints = x;
	ClampPowerPoints();
	UpdatePowerLevel( local );
}

void Player::AddPowerPoints( float x, bool local ) {
	powerPoints += x;
	ClampPowerPoints();
	UpdatePowerLevel( local );
}

void Player::RemovePowerPoints( float x, bool local ) {
	powerPoints -= x;
	ClampPowerPoints();
	UpdatePowerLevel( local );
}

// Adds whole levels on top of any partial progress. Limiting n before the multiplication keeps a
// huge request from overflowing; the sum is still clamped afterwards.
void Player::AddPower( uint32_t n, bool local ) {
	n = n < g_PlayerConstants.maxPowerLevels ? n : g_PlayerConstants.maxPowerLevels;
	AddPowerPoints( static_cast<float>( n * g_PlayerConstants.powerPointsPerLevel ), local );
}

// Takes at most the levels held and keeps the remainder: 250 points less one level of 100 leaves
// 150, which is level 1. Since levels are rounded, 199.6 points can pay for two levels, and the
// clamp lifts the resulting -0.4 to 0.
void Player::SpendPower( uint32_t n, bool local ) {
	n = n < powerLevels ? n : powerLevels;
	RemovePowerPoints( static_cast<float>( n * g_PlayerConstants.powerPointsPerLevel ), local );
}

// Unlike AddPower this discards partial progress: setting level 2 leaves exactly 200 points at 100
// per level.
void Player::SetPowerLevels( uint32_t n, bool local ) {
	n = n < g_PlayerConstants.maxPowerLevels ? n : g_PlayerConstants.maxPowerLevels;
	SetPowerPoints( static_cast<float>( n * g_PlayerConstants.powerPointsPerLevel ), local );
}

/*
================
Player::GetDistanceFactor

The far-from-base factor without a base; else growing linearly from 1 at the centre to it at the reach.
================
*/
float Player::GetDistanceFactor( const Q_Vector &source ) const {
	const float far = g_PlayerConstants.farFromBaseFactor;
	// The reach is a divisor below, so a zero one is treated like having no base.
	if ( !hasBase || !( baseReach > 0.0f ) ) {
		return far;
	}
	const float dx = source.x - baseCentre.x;
	const float dy = source.y - baseCentre.y;
	// Distance is taken in the ground plane, ignoring height. With a far factor of 2 and a reach
	// of 100, a source 50 away gives 1 + 1 * 50 / 100 = 1.5.
	return 1.0f + ( far - 1.0f ) * SquareRoot( dx * dx + dy * dy ) / baseReach;
}

// Without a service to ask, accumulation is on.
static bool PowerAccumulationEnabled() {
	return g_PlayerServices.isPowerAccumulationEnabled == nullptr || g_PlayerServices.isPowerAccumulationEnabled();
}

// A missing service contributes a neutral factor of 1.
static float PowerMultiplier( int32_t slot ) {
	const float f = g_PlayerServices.getPlaceOfPowerFactor != nullptr ? g_PlayerServices.getPlaceOfPowerFactor( slot ) : 1.0f;
	const float r = g_PlayerServices.getPowerRateFactor != nullptr ? g_PlayerServices.getPowerRateFactor() : 1.0f;
	return f * r;
}

void Player::AccumulatePower( float amount, const Q_Vector &source, bool local ) {
	if ( !PowerAccumulationEnabled() ) {
		return;
	}
	const float g = g_PlayerConstants.powerGrowthDivisor != 0.0f ? g_PlayerConstants.powerGrowthDivisor : 1.0f;
	// Each level already held makes the next gain smaller. An amount of 30 at distance factor 1.5,
	// with the other factors at 1, yields 45 points at level 0 but 15 at level 2. Adding 1 to the
	// level also keeps the divisor from being zero at level 0.
	AddPowerPoints( PowerMultiplier( id ) * GetDistanceFactor( source ) * amount / ( static_cast<float>( powerLevels + 1 ) * g ), local );
}

void Player::AccumulateCorruptionPower( uint32_t time, bool local ) {
	// Time that passes while accumulation is off is not made up later, because Update moves
	// lastUpdateTime on regardless.
	if ( !PowerAccumulationEnabled() || g_PlayerServices.getCorruptedVertexCount == nullptr ) {
		return;
	}
	const uint32_t elapsed = time - lastUpdateTime;
	const uint32_t c = g_PlayerServices.getCorruptedVertexCount( id );
	if ( c == 0 ) {
		return;
	}
	const float cell = 1.0f; // the terrain's cell size joins when players reach the terrain
	// Depends on time and not on distance or level, unlike AccumulatePower. Half a second with 40
	// vertices at a rate of 0.01 gives 0.5 * 40 * 0.01 = 0.2 points before the multiplier.
	AddPowerPoints( PowerMultiplier( id ) * ( static_cast<float>( elapsed ) / 1000.0f ) * static_cast<float>( c ) * cell * g_PlayerConstants.corruptionPowerRate, local );
}

void Player::SetTechnique( uint32_t t, bool on ) {
	if ( t >= NUM_TECHNIQUES ) {
		return;
	}
	if ( on ) {
		// The set is packed 32 to a word, so number 37 is bit 5 of word 1. An unsigned 1 is
		// shifted so that bit 31 works as well.
		techniques[t / 32] |= 1u << ( t % 32 );
	} else {
		techniques[t / 32] &= ~( 1u << ( t % 32 ) );
	}
}

bool Player::HasTechnique( uint32_t t ) const {
	return t < NUM_TECHNIQUES && ( techniques[t / 32] & ( 1u << ( t % 32 ) ) ) != 0;
}

void Player::PurchaseBattleGear( uint32_t g, bool on ) {
	if ( g >= NUM_BATTLE_GEAR ) {
		return;
	}
	if ( on ) {
		purchasedBattleGear[g / 32] |= 1u << ( g % 32 );
	} else {
		purchasedBattleGear[g / 32] &= ~( 1u << ( g % 32 ) );
	}
}

// Numbers past the end simply count as not purchased, which keeps the word index inside the array.
bool Player::HasPurchasedBattleGear( uint32_t g ) const {
	return g < NUM_BATTLE_GEAR && ( purchasedBattleGear[g / 32] & ( 1u << ( g % 32 ) ) ) != 0;
}

/*
================
Player::ResetBattleGear
================
*/
void Player::ResetBattleGear() {
	// Cleared before the database test, so without a gear table the player owns none.
	purchasedBattleGear[0] = purchasedBattleGear[1] = 0;
	if ( !g_DatabaseLoaded || g_DatabaseTables[26] == nullptr ) {
		return;
	}
	const uint32_t rows = g_DatabaseTableLengths[26] < NUM_BATTLE_GEAR ? g_DatabaseTableLengths[26] : NUM_BATTLE_GEAR;
	for ( uint32_t g = 0; g < rows; g++ ) {
		const BattleGearTypeRecord *row = DatLoader::GetBattleGearType( static_cast<int>( g ) );
		// Rows whose field20 is 0 are owned from the start; the rest have to be purchased. The row
		// count is limited to NUM_BATTLE_GEAR above because the bit set has no room for more.
		if ( row->IsPresent() && row->field20 == 0 ) {
			PurchaseBattleGear( g, true );
		}
	}
}

/*
================
Player::ApplyPurchasedBattleGear
================
*/
void Player::ApplyPurchasedBattleGear() {
	uint32_t bits[2] = {};
	// Without a profile the set from ResetBattleGear stays in force.
	if ( g_PlayerServices.getProfileBattleGear == nullptr || !g_PlayerServices.getProfileBattleGear( bits ) ) {
		return;
	}
	purchasedBattleGear[0] = bits[0];
	// Drops bits beyond the last gear number. The words go into the state hash as raw bytes, so
	// stray bits would change the hash without standing for any gear. The shift is valid only
	// while NUM_BATTLE_GEAR lies between 32 and 63.
	purchasedBattleGear[1] = bits[1] & ( ( 1u << ( NUM_BATTLE_GEAR - 32 ) ) - 1u );
	if ( g_PlayerServices.handOnProfileBattleGear != nullptr ) {
		g_PlayerServices.handOnProfileBattleGear( id );
	}
}

void Player::SetCameraBookmark( uint32_t i, const Q_Vector &p ) {
	if ( i < NUM_BOOKMARKS ) {
		cameraBookmarks[i] = Q_Vector( p.x, p.y, p.z, 1.0f );
	}
}

uint32_t Player::GetPausesLeft() const {
	// pausesUsed may exceed the allowance if the constants are reloaded with a smaller one, hence
	// the comparison before the unsigned subtraction.
	return pausesUsed < g_PlayerConstants.pausesPerPlayer ? g_PlayerConstants.pausesPerPlayer - pausesUsed : 0;
}

bool Player::UsePause() {
	if ( pausesUsed >= g_PlayerConstants.pausesPerPlayer ) {
		return false;
	}
	pausesUsed++;
	return true;
}

void Player::SetSpecialUnitReadyTime( uint32_t unitType, uint32_t time ) {
	if ( unitType < NUM_UNIT_TYPES ) {
		specialUnitReadyTime[unitType] = time;
	}
}

bool Player::IsSpecialUnitReady( uint32_t unitType, uint32_t now ) const {
	// The comparison is strict: a unit with ready time 5000 is not ready at 5000 but is at 5001. A
	// time never set is 0, so such a unit is ready as soon as the clock has left 0.
	return unitType < NUM_UNIT_TYPES && specialUnitReadyTime[unitType] < now;
}

/*
================
Player::UpdateBaseCentre
================
*/
void Player::UpdateBaseCentre( float worldWidth, float worldHeight ) {
	float	 sx = 0.0f;
	float	 sy = 0.0f;
	uint32_t n = 0;
	if ( g_PlayerServices.getBaseBuildings != nullptr ) {
		// The service delivers the sums of the building positions and their number, from which the
		// average is taken. If it is missing, the zeros stand and the player has no base.
		g_PlayerServices.getBaseBuildings( id, sx, sy, n );
	}
	hasBase = n > 0;
	// With no building the centre falls back to the origin. That point has no meaning, and
	// GetDistanceFactor tests hasBase before using it.
	baseCentre.Set( n > 0 ? sx / static_cast<float>( n ) : 0.0f, n > 0 ? sy / static_cast<float>( n ) : 0.0f, 0.0f );
	const float corners[4][2] = { { 0.0f, 0.0f }, { worldWidth, 0.0f }, { 0.0f, worldHeight }, { worldWidth, worldHeight } };
	// The reach is the distance to the farthest corner of the world, so no point inside the world
	// lies beyond it and the distance factor peaks at the far-from-base value. In a 100 by 100
	// world with a central base it is about 70.7.
	baseReach = 0.0f;
	for ( const auto &c : corners ) {
		const float dx = c[0] - baseCentre.x;
		const float dy = c[1] - baseCentre.y;
		const float d = SquareRoot( dx * dx + dy * dy );
		baseReach = d > baseReach ? d : baseReach;
	}
}

/*
================
Player::UpdateDefeatCountdown

Runs only in games from the set-up or playback, the same on every machine.
================
*/
void Player::UpdateDefeatCountdown( uint32_t time, bool scriptedGame, int32_t gameMode, bool local ) {
	const bool hasDropOff = g_PlayerServices.hasFoodDropOff != nullptr && g_PlayerServices.hasFoodDropOff( id );
	// State 0 is normal, 1 is the running countdown and 2 is a countdown that ran out, which
	// IsExposed reports. A food drop-off brings the player back to 0 from either of the others.
	if ( defeatState == 0 ) {
		const bool baseGone = g_PlayerServices.isBaseGone == nullptr || g_PlayerServices.isBaseGone( id );
		// baseEstablished keeps a player who has not yet built a base from being counted as having
		// lost it at the start.
		if ( gameMode != 1 && !scriptedGame && baseEstablished && baseGone ) {
			if ( local && g_PlayerServices.showMessage != nullptr ) {
				g_PlayerServices.showMessage( side == 1 ? TEXT_BASE_LOST_SIDE_1 : TEXT_BASE_LOST, -1, MESSAGE_DEFAULT_MS );
			}
			defeatState = 1;
			// The update that starts the countdown takes nothing off it; the first deduction comes
			// with the next one.
			countdownLeft = g_PlayerConstants.countdownSeconds * 1000u;
			countdownNotice = 0;
		}
	} else if ( defeatState == 1 ) {
		if ( hasDropOff ) {
			defeatState = 0;
			countdownLeft = NO_COUNTDOWN;
			return;
		}
		const uint32_t elapsed = time - lastUpdateTime;
		// An elapsed time equal to what is left already ends the countdown, and the subtraction
		// below can therefore never wrap.
		if ( elapsed < countdownLeft ) {
			countdownNotice += elapsed;
			countdownLeft -= elapsed;
			if ( local && !scriptedGame && countdownNotice > COUNTDOWN_NOTICE_MS ) {
				countdownNotice = 0;
				if ( g_PlayerServices.showMessage != nullptr ) {
					g_PlayerServices.showMessage( TEXT_COUNTDOWN, static_cast<int32_t>( countdownLeft / 1000u ), COUNTDOWN_TEXT_MS );
				}
			}
		} else {
			defeatState = 2;
			countdownLeft = NO_COUNTDOWN;
		}
	} else if ( defeatState == 2 ) {
		// This branch is reached on every update while the player stays exposed, so the units are
		// marked anew each time, including any made since the last one.
		if ( hasDropOff ) {
			defeatState = 0;
		} else if ( g_PlayerServices.markUnitsSeenByAll != nullptr ) {
			g_PlayerServices.markUnitsSeenByAll( id );
		}
	}
}

/*
================
Player::AppendSyncState
================
*/
void Player::AppendSyncState() const {
	if ( g_PlayerServices.appendSync == nullptr ) {
		return;
	}
	const uint32_t values[5] = { static_cast<uint32_t>( id ), food, ore, powerLevels, populationUsed };
	uint8_t		   bytes[20];
	for ( uint32_t i = 0; i < 5; i++ ) {
		for ( uint32_t b = 0; b < 4; b++ ) {
			// Bytes are written lowest first whatever the machine's own order, so every machine
			// produces the same 20 bytes for the same state. Food of 500 is written as 244, 1, 0,
			// 0.
			bytes[i * 4 + b] = static_cast<uint8_t>( values[i] >> ( 8 * b ) );
		}
	}
	g_PlayerServices.appendSync( bytes, sizeof( bytes ) );
}

static void AddVector( StateHash &hash, const Q_Vector &v ) {
	hash.AddFloat( v.x );
	hash.AddFloat( v.y );
	hash.AddFloat( v.z );
	hash.AddFloat( v.w );
}

/*
================
Player::AddToStateHash

Every field but the camera bookmarks and the name.
================
*/
void Player::AddToStateHash( StateHash &hash ) const {
	// Machines compare the resulting hash, so all of them must feed the same fields in the same
	// order. A new field that affects the simulation belongs here too, or a difference in it goes
	// unnoticed.
	statistics.AddToStateHash( hash );
	hash.AddI32( id );
	hash.AddI32( homeSlot );
	hash.AddU32( neutralMask );
	hash.AddU32( allianceMask );
	hash.AddBool( active );
	hash.AddBool( present );
	hash.AddBool( computer );
	hash.AddBool( eliminated );
	hash.AddU32( color.value );
	hash.AddI32( side );
	AddVector( hash, startPosition );
	hash.AddBool( hasStartPosition );
	hash.AddBool( hadBuilding );
	hash.AddBool( hasBuilding );
	hash.AddBool( hasUnit );
	hash.AddBool( hasKeyBuilding );
	hash.AddI32( techLevel );
	hash.AddI32( defeatState );
	hash.AddU32( countdownLeft );
	hash.AddU32( countdownNotice );
	hash.AddU32( lastUpdateTime );
	hash.AddU32( powerLevels );
	hash.AddFloat( powerPoints );
	hash.AddU32( food );
	hash.AddU32( ore );
	hash.AddU32( foodCapacity );
	hash.AddU32( oreCapacity );
	hash.AddU32( rawPopulationCapacity );
	hash.AddU32( populationCapacity );
	hash.AddU32( populationUsed );
	AddVector( hash, baseCentre );
	hash.AddBool( hasBase );
	hash.AddFloat( baseReach );
	// Whole rings are hashed, unused entries included, which works because Setup zeroes every
	// entry.
	for ( uint32_t i = 0; i < INCOME_ENTRIES; i++ ) {
		hash.AddU32( foodIncome[i].amount );
		hash.AddU32( foodIncome[i].time );
		hash.AddU32( oreIncome[i].amount );
		hash.AddU32( oreIncome[i].time );
	}
	hash.AddU32( foodHead );
	hash.AddU32( foodOldest );
	hash.AddU32( foodCount );
	hash.AddU32( oreHead );
	hash.AddU32( oreOldest );
	hash.AddU32( oreCount );
	hash.AddU32( foodSum );
	hash.AddU32( oreSum );
	hash.AddBytes( techniques, sizeof( techniques ) );
	hash.AddBytes( techniquesSecond, sizeof( techniquesSecond ) );
	hash.AddBytes( purchasedBattleGear, sizeof( purchasedBattleGear ) );
	hash.AddBool( baseEstablished );
	hash.AddU32( pausesUsed );
	hash.AddU32( score );
	hash.AddBytes( specialUnitReadyTime, sizeof( specialUnitReadyTime ) );
	hash.AddBool( holdsPlaceOfPower );
	hash.AddBool( groupMoveOption );
}

//===============================================================================
// PlayerManager
//===============================================================================

PlayerManager::PlayerManager()
	: listedCount( 0 ), localSlot( -1 ), scoreTarget( NO_SCORE_TARGET ), setUpFlag( true ), registered( false ), levelRecordCount( 0 ), markerCount( 0 ) {
	for ( int32_t &s : listed ) {
		s = -1;
	}
}

/*
================
PlayerManager::SetLevelPlayers

A record with a slot outside 0..9 is skipped; a repeated slot keeps its first record.
================
*/
void PlayerManager::SetLevelPlayers( const LevelPlayerRecord *records, int32_t count ) {
	levelRecordCount = 0;
	for ( int32_t r = 0; r < count && levelRecordCount < MAX_LEVEL_RECORDS; r++ ) {
		const int32_t slot = records[r].slot;
		// CreatePlayers indexes the player array directly with the slots kept here, so this test
		// is what keeps that access in bounds. Given the slots 2, 12, 2 and 0, the records for 2
		// and 0 remain, in that order.
		if ( slot < 0 || slot >= NUM_SLOTS ) {
			continue;
		}
		bool repeated = false;
		for ( int32_t k = 0; k < levelRecordCount; k++ ) {
			repeated = repeated || levelRecords[k].slot == slot;
		}
		if ( !repeated ) {
			levelRecords[levelRecordCount++] = records[r];
		}
	}
}

// Markers beyond MAX_START_MARKERS are dropped. The start assignment relies on that limit, since
// its work arrays on the stack have exactly that size.
void PlayerManager::SetStartMarkers( const Q_Vector *positions, int32_t count ) {
	markerCount = 0;
	for ( int32_t i = 0; i < count && markerCount < MAX_START_MARKERS; i++ ) {
		markers[markerCount++] = positions[i];
	}
}

/*
================
PlayerManager::Init
================
*/
bool PlayerManager::Init( uint32_t gameTime ) {
	// Also takes an earlier registration out of the hash registry, so calling Init again does not
	// register the manager twice. Level records and markers are kept, as CreatePlayers is about to
	// read the former.
	FreePlayers();
	// Every record starts as constructed: a slot that takes no part keeps nothing of an earlier game (its start,
	// statistics, techniques, defeat state).
	for ( Player &p : players ) {
		p = Player();
		// Has to follow the reconstruction, which zeroes the gear.
		p.ResetBattleGear();
	}
	CreatePlayers( gameTime );
	setUpFlag = true;
	// Remembers whether the registration worked, so that FreePlayers removes only one that exists.
	// A failed registration does not make Init fail.
	registered = g_StateHashRegistry.Add( STATE_HASH_PLAYERS, this );
	return true;
}

void PlayerManager::FreePlayers() {
	for ( Player &p : players ) {
		p.Clear();
	}
	for ( int32_t &s : listed ) {
		s = -1;
	}
	listedCount = 0;
	// The score target goes with the list it was computed from, so ComputeScoreTarget has to be
	// called again after each Init.
	scoreTarget = NO_SCORE_TARGET;
	if ( registered ) {
		g_StateHashRegistry.Remove( STATE_HASH_PLAYERS );
		registered = false;
	}
}

/*
================
PlayerManager::Kill

Nothing of a game survives: records, list, level records, markers and the local slot.
================
*/
void PlayerManager::Kill() {
	FreePlayers();
	// FreePlayers only clears the records, which leaves statistics, techniques and gear behind;
	// assigning a fresh Player removes those as well.
	for ( Player &p : players ) {
		p = Player();
	}
	levelRecordCount = 0;
	markerCount = 0;
	slotOrder = false;
	localSlot = -1;
	costsEnabled = true;
}

void PlayerManager::SetupPlayer( int32_t slot, const Q_String &playerName, int32_t side, uint32_t gameTime ) {
	if ( slot < 0 || slot >= NUM_SLOTS ) {
		return;
	}
	// Setting up a slot that is already listed overwrites its record but does not list it a second
	// time.
	players[slot].Setup( slot, playerName, side, gameTime );
	AddToPlayerList( slot );
}

Player *PlayerManager::AddToPlayerList( int32_t slot ) {
	if ( slot < 0 || slot >= NUM_SLOTS ) {
		return nullptr;
	}
	// A slot listed twice would be updated twice per step and counted twice in the score target,
	// so a repeat is turned away with null.
	for ( int32_t i = 0; i < listedCount; i++ ) {
		if ( listed[i] == slot ) {
			return nullptr;
		}
	}
	listed[listedCount++] = slot;
	return &players[slot];
}

// A scripted game played over the network has a session mode other than 0 and takes its players
// from the set-up instead.
bool PlayerManager::UsesLevelRecords() const {
	return IsScriptedGame() && g_GameSetup.sessionMode == 0;
}

/*
================
PlayerManager::CreatePlayers

Scripted games take the level's player records; games from the set-up (and playback) take the set-up's
slots. The choice follows the options' game type, the same on every machine.
================
*/
void PlayerManager::CreatePlayers( uint32_t gameTime ) {
	if ( UsesLevelRecords() ) {
		for ( int32_t r = 0; r < levelRecordCount; r++ ) {
			const LevelPlayerRecord &rec = levelRecords[r];
			SetupPlayer( rec.slot, Q_ShortString( "Player_%d", rec.slot ), rec.playerValue, gameTime );
			Player &p = players[rec.slot];
			p.active = true;
			p.present = true;
			p.groupMoveOption = g_GameOptions.switches[0];
			Q_Color colour( 0.0f, 0.0f, 0.0f, 1.0f );
			if ( g_PlayerServices.getColourTableColour == nullptr || !g_PlayerServices.getColourTableColour( rec.colourIndex, colour ) ) {
				// Puts black back in case the failed lookup had already written to the colour.
				colour = Q_Color( 0.0f, 0.0f, 0.0f, 1.0f );
			}
			p.color = colour;
			p.computer = rec.computer;
			for ( int32_t q = 0; q < NUM_SLOTS; q++ ) {
				// Relation 0 makes the other slot both ally and neutral, 2 makes it neutral only,
				// and any other value sets neither and so leaves it hostile. Each record sets its
				// own side alone, while AreAllies asks for both.
				if ( rec.relations[q] == 0 ) {
					p.SetAllianceOn( q );
					p.SetNeutralOn( q );
				} else if ( rec.relations[q] == 2 ) {
					p.SetNeutralOn( q );
				}
			}
		}
		// The nature slot must exist even if the level has no record for it. A level record for
		// that slot takes precedence and keeps its own relations.
		if ( players[Player::NATURE_SLOT].id == -1 ) {
			SetupPlayer( Player::NATURE_SLOT, Q_ShortString( "Nature" ), 0, gameTime );
			Player &n = players[Player::NATURE_SLOT];
			n.present = true;
			for ( int32_t q = 0; q < NUM_SLOTS; q++ ) {
				n.SetNeutralOn( q );
			}
		}
	} else {
		const bool playback = g_GameOptions.gameType == GAME_TYPE_PLAYBACK;
		for ( int32_t slot = 0; slot < NUM_SLOTS; slot++ ) {
			const GameSetupSlot &s = g_GameSetup.slots[slot];
			// The nature slot is always present and the observer slot during playback, whatever
			// the set-up says; other slots need a computer or human player.
			const bool			 present = slot == Player::NATURE_SLOT || ( slot == REPLAY_OBSERVER_SLOT && playback ) ||
								 s.playerType == GameSetup::PLAYER_TYPE_COMPUTER || s.playerType == GameSetup::PLAYER_TYPE_HUMAN;
			if ( !present ) {
				continue;
			}
			Q_ShortString slotName;
			if ( slot == Player::NATURE_SLOT ) {
				slotName = Q_ShortString( "Nature" );
			} else if ( slot == REPLAY_OBSERVER_SLOT && playback ) {
				slotName = Q_ShortString( "Replay" );
			} else if ( s.playerName.IsEmpty() ) {
				slotName = Q_ShortString( "Player_%d", slot );
			} else {
				slotName = s.playerName;
			}
			SetupPlayer( slot, slotName, 0, gameTime );
			Player &p = players[slot];
			p.active = true;
			p.present = true;
			p.groupMoveOption = s.slotByte != 0;
			Q_Color colour;
			if ( s.colour >= 0 && s.colour <= 7 && g_PlayerServices.getPaletteColour != nullptr && g_PlayerServices.getPaletteColour( s.colour, colour ) ) {
				p.color = colour;
			} else {
				p.color = Q_Color();
			}
			p.computer = s.playerType == GameSetup::PLAYER_TYPE_COMPUTER;
			for ( int32_t q = 0; q < NUM_SLOTS; q++ ) {
				// Every player starts neutral towards every slot, so AreEnemies finds no hostile
				// pair until the relations are changed after creation.
				p.SetNeutralOn( q );
			}
		}
	}
	// Applies to both ways of creating players and overrides the active flag and colour that the
	// nature slot was given above.
	Player &nature = players[Player::NATURE_SLOT];
	nature.active = true;
	Q_Color colour( 0.0f, 0.0f, 0.0f, 1.0f );
	if ( g_PlayerServices.getColourTableColour != nullptr ) {
		g_PlayerServices.getColourTableColour( 0, colour );
	}
	nature.color = colour;
}

// Null for a slot out of range and for an empty record alike, so callers can pass any number and
// need a single test.
Player *PlayerManager::GetPlayer( int32_t slot ) {
	return slot >= 0 && slot < NUM_SLOTS && players[slot].id != -1 ? &players[slot] : nullptr;
}

const Player *PlayerManager::GetPlayer( int32_t slot ) const {
	return slot >= 0 && slot < NUM_SLOTS && players[slot].id != -1 ? &players[slot] : nullptr;
}

bool PlayerManager::IsPlayerActive( int32_t slot ) const {
	const Player *p = GetPlayer( slot );
	return p != nullptr && p->active;
}

void PlayerManager::SetPlayerActive( int32_t slot, bool on ) {
	Player *p = GetPlayer( slot );
	if ( p != nullptr ) {
		p->active = on;
	}
}

// The nature slot is never reported as a computer player, even if its record carries the flag.
bool PlayerManager::IsComputerPlayer( int32_t slot ) const {
	const Player *p = GetPlayer( slot );
	return slot != Player::NATURE_SLOT && p != nullptr && p->computer;
}

bool PlayerManager::IsExposed( int32_t slot ) const {
	const Player *p = GetPlayer( slot );
	return p != nullptr && p->defeatState == 2;
}

bool PlayerManager::HadBuilding( int32_t slot ) const {
	const Player *p = GetPlayer( slot );
	return p != nullptr && p->hadBuilding;
}

bool PlayerManager::HasBuilding( int32_t slot ) const {
	const Player *p = GetPlayer( slot );
	return p != nullptr && p->hasBuilding;
}

// This mark stays for the rest of the game, while hasBuilding can be dropped for all players by
// ClearHasBuilding and marked again.
void PlayerManager::MarkHadBuilding( int32_t slot ) {
	if ( Player *p = GetPlayer( slot ) ) {
		p->hadBuilding = true;
	}
}

void PlayerManager::MarkHasBuilding( int32_t slot ) {
	if ( Player *p = GetPlayer( slot ) ) {
		p->hasBuilding = true;
	}
}

void PlayerManager::ClearHasBuilding() {
	for ( Player &p : players ) {
		p.hasBuilding = false;
	}
}

void PlayerManager::MarkHasUnit( int32_t slot ) {
	if ( Player *p = GetPlayer( slot ) ) {
		p->hasUnit = true;
	}
}

void PlayerManager::ClearHasUnit() {
	for ( Player &p : players ) {
		p.hasUnit = false;
	}
}

/*
================
PlayerManager::AreAllies
================
*/
bool PlayerManager::AreAllies( int32_t a, int32_t b ) const {
	const Player *pa = GetPlayer( a );
	const Player *pb = GetPlayer( b );
	if ( pa == nullptr || pb == nullptr ) {
		return false;
	}
	// An alliance holds only when both sides have declared it; one side alone is not enough. A
	// player is always its own ally, provided the slot is in use.
	return a == b || ( pa->IsAlliedTo( b ) && pb->IsAlliedTo( a ) );
}

bool PlayerManager::AreAllied( int32_t a, int32_t b ) const {
	const Player *pa = GetPlayer( a );
	if ( pa == nullptr || GetPlayer( b ) == nullptr ) {
		return false;
	}
	if ( a == b ) {
		return true;
	}
	// Stricter than AreAllies in that an eliminated first player has no ally but itself. Only the
	// first player is tested, so the order of the arguments matters.
	return !pa->eliminated && AreAllies( a, b );
}

/*
================
PlayerManager::AreEnemies
================
*/
bool PlayerManager::AreEnemies( int32_t a, int32_t b ) const {
	const Player *pa = GetPlayer( a );
	const Player *pb = GetPlayer( b );
	// Nature, empty slots and a player paired with itself are never enemies, whatever the masks
	// say.
	if ( pa == nullptr || pb == nullptr || a == b || a == Player::NATURE_SLOT || b == Player::NATURE_SLOT ) {
		return false;
	}
	if ( AreAllies( a, b ) ) {
		return false;
	}
	// Neutrality also has to be mutual: if only one of the two is neutral towards the other, they
	// are enemies.
	return !( pa->IsNeutralTo( b ) && pb->IsNeutralTo( a ) );
}

bool PlayerManager::AreNeutral( int32_t a, int32_t b ) const {
	// Whatever is neither allied nor hostile is neutral, which includes any pair with an empty
	// slot and nature with a player it is not allied to.
	return !AreAllies( a, b ) && !AreEnemies( a, b );
}

/*
================
PlayerManager::PlaysAtFullStrength

Taking-part human players (not observers) and their allies; the same answer on every machine and in a replay.
================
*/
bool PlayerManager::PlaysAtFullStrength( int32_t slot ) const {
	for ( int32_t h = 0; h < GameSetup::NUM_PLAYER_SLOTS; h++ ) {
		const GameSetupSlot &s = g_GameSetup.slots[h];
		if ( !s.takingPart || s.playerType != GameSetup::PLAYER_TYPE_HUMAN || g_GameSetup.IsObserver( h ) ) {
			continue;
		}
		// The direct comparison comes first so that a human's own slot qualifies even without a
		// player record; AreAllies would return false there.
		if ( h == slot || AreAllies( slot, h ) ) {
			return true;
		}
	}
	return false;
}

/*
================
PlayerManager::EliminatePlayer
================
*/
void PlayerManager::EliminatePlayer( int32_t slot ) {
	Player *p = GetPlayer( slot );
	if ( p == nullptr ) {
		return;
	}
	if ( g_PlayerServices.eliminate != nullptr ) {
		// The service runs before the flag, the score and the team change, so it still finds the
		// player as it was in play.
		g_PlayerServices.eliminate( slot );
	}
	p->eliminated = true;
	p->score = 0;
	if ( slot == localSlot ) {
		g_TurnController.localResult = TurnController::RESULT_ELIMINATED;
	}
	// Moves the slot to the observers' team in the set-up as well, which later readers of the
	// set-up will see.
	g_GameSetup.slots[slot].team = OBSERVER_TEAM;
}

void PlayerManager::ClearDefeatStates() {
	for ( int32_t i = 0; i < listedCount; i++ ) {
		// The remaining countdown time is left alone, since entering state 1 sets it afresh.
		players[listed[i]].defeatState = 0;
	}
}

/*
================
PlayerManager::Update
================
*/
void PlayerManager::Update( uint32_t gameTime ) {
	for ( int32_t i = 0; i < listedCount; i++ ) {
		players[listed[i]].Update( gameTime );
	}
}

/*
================
PlayerManager::LogSyncState

On turns whose number is 30 modulo 40, when synchronisation checking is on in a networked game.
================
*/
void PlayerManager::LogSyncState( uint32_t turn, bool syncChecking ) const {
	// That is turns 30, 70, 110 and so on.
	if ( !syncChecking || turn % SYNC_TURN_PERIOD != SYNC_TURN_PHASE ) {
		return;
	}
	for ( int32_t i = 0; i < listedCount; i++ ) {
		if ( players[listed[i]].active ) {
			players[listed[i]].AppendSyncState();
		}
	}
}

void PlayerManager::ComputeScoreTarget() {
	const uint32_t interval = g_PlayerConstants.scoreInterval != 0 ? g_PlayerConstants.scoreInterval : 1;
	if ( !g_GameSetup.timeLimitOn ) {
		scoreTarget = NO_SCORE_TARGET;
		return;
	}
	// Whole intervals are counted before multiplying. With 4 listed players, a limit of 20
	// minutes, an interval of 10 seconds and 1 point, the target is 4 * (1200 / 10) * 1 = 480.
	scoreTarget = static_cast<uint32_t>( listedCount ) * ( ( g_GameSetup.timeLimit * 60u ) / interval ) * g_PlayerConstants.scorePoints;
}

uint32_t PlayerManager::GetScoreTargetAt( uint32_t seconds ) const {
	const uint32_t interval = g_PlayerConstants.scoreInterval != 0 ? g_PlayerConstants.scoreInterval : 1;
	if ( seconds == 0 ) {
		return 0;
	}
	// The same formula for a moment in the game: 4 players after 95 seconds give 4 * 9 * 1 = 36,
	// as the unfinished tenth interval does not count. It works without a time limit too.
	return static_cast<uint32_t>( listedCount ) * ( seconds / interval ) * g_PlayerConstants.scorePoints;
}

/*
================
PlayerManager::AddToStateHash
================
*/
void PlayerManager::AddToStateHash( StateHash &hash ) const {
	hash.AddI32( listedCount );
	for ( int32_t i = 0; i < listedCount; i++ ) {
		hash.AddI32( listed[i] );
	}
	// All records are hashed, not just the listed ones, so a change to an unused slot shows up as
	// well.
	for ( const Player &p : players ) {
		p.AddToStateHash( hash );
	}
	hash.AddU32( scoreTarget );
	hash.AddBool( setUpFlag );
}

//===============================================================================
// Start positions
//===============================================================================

bool PlayerManager::TakesPart( int32_t slot ) const {
	// Narrower than the test in CreatePlayers: the nature and replay slots do not get a start
	// unless the set-up gives them a computer or human player. The slot is not checked, so callers
	// must stay within the set-up's slots.
	const int32_t type = g_GameSetup.slots[slot].playerType;
	return type == GameSetup::PLAYER_TYPE_COMPUTER || type == GameSetup::PLAYER_TYPE_HUMAN;
}

static void GiveStart( Player *p, const Q_Vector &position ) {
	if ( p != nullptr ) {
		p->startPosition = position;
		p->hasStartPosition = true;
	}
}

/*
================
PlayerManager::AssignStartPositions

In order: scripted games, a fixed start, a networked game (its slot-order flag) and a game on one machine, whose
local slot is always 0. Only a networked game without the flag shuffles, by team when asked: every machine of it
takes the same form, never one that follows its own local slot.
================
*/
void PlayerManager::AssignStartPositions( bool fixedStart ) {
	// All four conditions must hold for a shuffle; failing any one of them leads to the fixed
	// order, which draws no random number.
	if ( !fixedStart && !IsScriptedGame() && !slotOrder && g_GameSetup.sessionMode != 0 ) {
		if ( g_GameSetup.teamsStartTogether ) {
			AssignStartPositionsByTeam();
		} else {
			AssignStartPositionsRandomly();
		}
	} else {
		AssignStartPositionsInOrder();
	}
}

/*
================
PlayerManager::AssignStartPositionsInOrder

Players from the level: slot i takes marker i for every record but the last; a missing marker is skipped. Players
from the set-up: the taking-part slots in slot order take the markers in index order; when they run out, the rest
get none.
================
*/
void PlayerManager::AssignStartPositionsInOrder() {
	if ( !UsesLevelRecords() ) {
		int32_t next = 0;
		for ( int32_t slot = 0; slot < NUM_SLOTS && next < markerCount; slot++ ) {
			if ( TakesPart( slot ) ) {
				// The marker is used up even if the slot has no player record, so the later slots
				// keep the same markers either way.
				GiveStart( GetPlayer( slot ), markers[next++] );
			}
		}
		return;
	}
	for ( int32_t i = 0; i + 1 < levelRecordCount && i < NUM_SLOTS; i++ ) {
		if ( i < markerCount ) {
			GiveStart( GetPlayer( i ), markers[i] );
		}
	}
}

/*
================
PlayerManager::AssignStartPositionsRandomly
================
*/
void PlayerManager::AssignStartPositionsRandomly() {
	const int32_t n = markerCount;
	int32_t		  order[MAX_START_MARKERS];
	bool		  used[MAX_START_MARKERS] = {};
	for ( int32_t d = 0; d < n; d++ ) {
		// Builds a random order of all the markers, drawing once per marker however many players
		// there are, so the random sequence advances equally on each machine with the same
		// markers. With no markers nothing is drawn.
		int32_t r = static_cast<int32_t>( g_TeamRandom.GetInt( static_cast<uint32_t>( n ) ) );
		// Steps forward, with wrap-round, to the next unused marker: with four markers and 2 and 3
		// taken, a draw of 2 ends at 0. The loop ends because fewer than n are used at this point.
		while ( used[r] ) {
			r = ( r + 1 ) % n;
		}
		used[r] = true;
		order[d] = r;
	}
	int32_t next = 0;
	for ( int32_t slot = 0; slot < NUM_SLOTS && next < n; slot++ ) {
		if ( TakesPart( slot ) ) {
			GiveStart( GetPlayer( slot ), markers[order[next++]] );
		}
	}
}

/*
================
PlayerManager::BuildStartDistanceList
================
*/
int32_t PlayerManager::BuildStartDistanceList( int32_t fromMarker, int32_t *out ) const {
	float lengths[MAX_START_MARKERS];
	for ( int32_t k = 0; k < markerCount; k++ ) {
		float length = 0.0f;
		if ( g_PlayerServices.getPathLength == nullptr || !g_PlayerServices.getPathLength( markers[fromMarker], markers[k], length ) ) {
			length = 0.0f;
		}
		lengths[k] = length;
		// Insert after every shorter entry and every equal one of a higher index.
		int32_t at = k;
		// Among equal lengths the higher index comes first. Lengths 0, 5, 3, 5 for markers 0 to 3
		// give the order 0, 2, 3, 1. A fixed rule for ties matters because every machine must
		// arrive at the same list.
		while ( at > 0 && ( lengths[out[at - 1]] > length || ( lengths[out[at - 1]] == length && out[at - 1] < k ) ) ) {
			out[at] = out[at - 1];
			at--;
		}
		out[at] = k;
	}
	return markerCount;
}

// distances holds marker indices sorted nearest first, so the first unused one is the nearest.
// Returns -1 when all are taken.
int32_t PlayerManager::FindNearestFreeStart( const bool *used, const int32_t *distances, int32_t count ) const {
	for ( int32_t i = 0; i < count; i++ ) {
		if ( !used[distances[i]] ) {
			return distances[i];
		}
	}
	return -1;
}

/*
================
PlayerManager::AssignStartPositionsByTeam

Teams in the order of the list (the last to gain a member first), largest first; members in descending slot order.
================
*/
void PlayerManager::AssignStartPositionsByTeam() {
	struct TeamRecord {
		int32_t team;
		int32_t count;
		int32_t members[NUM_SLOTS];
	};
	// Each slot adds at most one team and one member, so neither array can outgrow NUM_SLOTS.
	TeamRecord teams[NUM_SLOTS];
	int32_t	   teamCount = 0;
	for ( int32_t slot = 0; slot < NUM_SLOTS; slot++ ) {
		if ( !TakesPart( slot ) ) {
			continue;
		}
		const int32_t team = g_GameSetup.slots[slot].team;
		int32_t		  found = -1;
		for ( int32_t t = 0; t < teamCount; t++ ) {
			found = found < 0 && teams[t].team == team ? t : found;
		}
		TeamRecord record;
		if ( found >= 0 ) {
			// The record is copied out first because the shift below overwrites its place. It then
			// returns to the front of the list with the new slot as its first member. Slots 0 to 3
			// in teams 1, 2, 1, 2 end as team 2 with slots 3 and 1, then team 1 with slots 2 and
			// 0.
			record = teams[found];
			for ( int32_t t = found; t > 0; t-- ) {
				teams[t] = teams[t - 1];
			}
			for ( int32_t m = record.count; m > 0; m-- ) {
				record.members[m] = record.members[m - 1];
			}
			record.members[0] = slot;
			record.count++;
		} else {
			record.team = team;
			record.count = 1;
			record.members[0] = slot;
			for ( int32_t t = teamCount; t > 0; t-- ) {
				teams[t] = teams[t - 1];
			}
			teamCount++;
		}
		teams[0] = record;
	}
	// Stable: largest first, list order among equals.
	for ( int32_t i = 1; i < teamCount; i++ ) {
		const TeamRecord r = teams[i];
		int32_t			 at = i;
		// The strict comparison leaves teams of equal size in their list order; with less-or-equal
		// they would swap.
		while ( at > 0 && teams[at - 1].count < r.count ) {
			teams[at] = teams[at - 1];
			at--;
		}
		teams[at] = r;
	}
	const int32_t n = markerCount;
	bool		  used[MAX_START_MARKERS] = {};
	int32_t		  usedCount = 0;
	for ( int32_t t = 0; t < teamCount; t++ ) {
		// Guarantees a free marker for the search below, which would otherwise never end, and
		// avoids a draw from an empty range when there are no markers.
		if ( usedCount >= n ) {
			return;
		}
		int32_t r = static_cast<int32_t>( g_TeamRandom.GetInt( static_cast<uint32_t>( n ) ) );
		while ( used[r] ) {
			r = ( r + 1 ) % n;
		}
		used[r] = true;
		usedCount++;
		// The team's first member, its highest slot, takes the random marker, and the others
		// gather around that one.
		GiveStart( GetPlayer( teams[t].members[0] ), markers[r] );
		int32_t		  distances[MAX_START_MARKERS];
		// Distances are measured once from the first member's marker, not from one member to the
		// next.
		const int32_t count = BuildStartDistanceList( r, distances );
		for ( int32_t m = 1; m < teams[t].count; m++ ) {
			const int32_t k = FindNearestFreeStart( used, distances, count );
			if ( k < 0 ) {
				// Once the markers run out, the remaining members and all later, smaller or
				// equally large teams get no start position.
				return;
			}
			used[k] = true;
			usedCount++;
			GiveStart( GetPlayer( teams[t].members[m] ), markers[k] );
		}
	}
}
