/*
 * Runs places of power: sites on an object or building whose owner gains bonuses for units. Create
 * takes a pooled record and fills it from a type row, and the host and owner follow separately.
 * Each step Update lets every active place pay score, change hands by the units present and
 * rebuild its list of affected units. SetOwner carries all side effects of a change of owner, from
 * health scaling to the host building and attached gear. Other code reads the result through
 * GetBonus and GetDamageAgainstTypeFactor, which combine the active places that apply. Init must
 * come before Create.
 */
#include "powers/PlaceOfPowerManager.h"

#include "powers/PoolLinks.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/ObjectHandlePools.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "database/UnitTypeRecord.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/SessionServices.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffect.h"
#include "powers/PowersServices.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

PlaceOfPowerManager g_PlaceOfPowerManager;

namespace {

constexpr int32_t NUM_PLAYERS = 10;
// PayPoints pays only slots below this one, while SetOwner and Capture accept it as an owner.
constexpr int32_t NEUTRAL_PLAYER = 9;
constexpr int32_t POINTS_GAME_TYPE = 3;
constexpr int32_t ANNOUNCING_GAME_TYPE = 4;
constexpr int32_t ANNOUNCED_BUILDING_TYPE = 41;
constexpr int32_t REPLAY_MODE_WORD = 2;
constexpr int32_t TEXT_NEW_OWNER = 21;

// The class flag that unit-class places of power and techniques test.
bool HasClassFlag( const UnitTypeRecord &t ) {
	return t.field100 != 0;
}

// The null test must come first, as the other tests read the unit.
bool IsFit( const Unit *u ) {
	return u != nullptr && !u->IsReleased() && u->GetHandleWord() != 0xFFFFFFFFu && !u->IsDeadOrIncapacitated();
}

struct RectUnits {
	uint32_t slots[UnitManagerClass::NUM_UNITS];
	uint32_t count;
};

// One buffer is shared by all queries, so a new QueryUnitsAround overwrites the last result.
// Finish reading it through FoundUnit before anything queries again.
RectUnits s_Found;

bool CollectSlot( uint32_t id, void *user ) {
	RectUnits *r = static_cast<RectUnits *>( user );
	if ( r->count < UnitManagerClass::NUM_UNITS ) {
		r->slots[r->count++] = id;
	}
	return true;
}

// The units in the square of side 2 r around p whose x and y lie within r of it, in index order.
void QueryUnitsAround( const Q_Vector &p, float r ) {
	// Cleared before the early return, so callers find an empty result and not the previous one
	// when the index or the units are not set up.
	s_Found.count = 0;
	if ( !g_UnitProximityIndex.IsInitialised() || !g_UnitManager.IsInitialised() ) {
		return;
	}
	const float rect[4] = { p.x - r, p.y - r, p.x + r, p.y + r };
	g_UnitProximityIndex.QueryRect( CollectSlot, &s_Found, rect, false );
}

// Narrows the square of the query to a circle and drops unfit units; null means skip this entry.
// With r = 100 a unit offset by 80 and 80 lies in the square, but 12800 exceeds 10000, so it is
// left out.
Unit *FoundUnit( uint32_t i, const Q_Vector &p, float r ) {
	const uint32_t slot = s_Found.slots[i];
	if ( slot >= UnitManagerClass::NUM_UNITS ) {
		return nullptr;
	}
	Unit *u = g_UnitManager.GetUnit( slot );
	if ( !IsFit( u ) ) {
		return nullptr;
	}
	const float dx = u->position.x - p.x;
	const float dy = u->position.y - p.y;
	return dx * dx + dy * dy <= r * r ? u : nullptr;
}

} // namespace

/*
===============================================================================

	Type row values (table 109)

===============================================================================
*/

namespace PlaceOfPowerValue {
bool CapturedByPresence( const PlaceOfPowerTypeRecord &r ) {
	return r.field4 != 0;
}
bool AreaList( const PlaceOfPowerTypeRecord &r ) {
	return r.field5 != 0;
}
float Radius( const PlaceOfPowerTypeRecord &r ) {
	return DbFloat( r.field6 );
}
bool AllUnits( const PlaceOfPowerTypeRecord &r ) {
	return r.field7 != 0;
}
bool UnitClassOnly( const PlaceOfPowerTypeRecord &r ) {
	return r.field9 != 0;
}
// An index outside the six columns gives -1, which IsUnitTypeListed never matches because it turns
// negative types away first.
int32_t UnitType( const PlaceOfPowerTypeRecord &r, int32_t i ) {
	const int32_t types[6] = { r.field10, r.field11, r.field12, r.field13, r.field14, r.field15 };
	return i >= 0 && i < 6 ? types[i] : -1;
}
int32_t BonusKind( const PlaceOfPowerTypeRecord &r ) {
	return r.field16;
}
float Multiplier( const PlaceOfPowerTypeRecord &r ) {
	return DbFloat( r.field17 );
}
int32_t Amount( const PlaceOfPowerTypeRecord &r ) {
	return r.field18;
}
} // namespace PlaceOfPowerValue

static const PlaceOfPowerTypeRecord *PlaceRow( int32_t type ) {
	// The sign is tested before the cast, since a negative type would turn into a huge unsigned
	// index.
	if ( type < 0 || g_DatabaseTables[109] == nullptr || static_cast<uint32_t>( type ) >= g_DatabaseTableLengths[109] ) {
		return nullptr;
	}
	const PlaceOfPowerTypeRecord *row = DatLoader::GetPlaceOfPowerType( type );
	return row != nullptr && row->IsPresent() ? row : nullptr;
}

// Points per interval and the interval in seconds (game constants row 0).
static void PointsRules( int32_t &points, int32_t &intervalSeconds ) {
	// Both values stay 0 when the row cannot be read, and PayPoints then stops at its interval
	// test.
	points = intervalSeconds = 0;
	if ( g_DatabaseTables[31] == nullptr || g_DatabaseTableLengths[31] == 0 ) {
		return;
	}
	const GameConstantsRecord *r = DatLoader::GetGameConstants( 0 );
	if ( r != nullptr && r->IsPresent() ) {
		intervalSeconds = r->field49;
		points = r->field64;
	}
}

/*
===============================================================================

	PlaceOfPower

===============================================================================
*/

PlaceOfPower::PlaceOfPower() : id( -1 ), listPrevious( -1 ), listNext( -1 ), live( 0 ) {
	// The list is set up before Clear empties it. Clear leaves id, the links and live alone, so
	// those belong to the manager.
	affectedUnits.Init( 15, 15 );
	Clear();
}

void PlaceOfPower::Clear() {
	type = -1;
	row = nullptr;
	hostObject = NO_HOST;
	hostBuilding = NO_HOST;
	owner = -1;
	radius = 0.0f;
	scoreTimer = NO_TIMER;
	affectedUnits.Clear();
	bonusKind = -1;
	multiplier = amount = 0.0f;
	areaList = allUnits = 0;
}

bool PlaceOfPower::SetType( int32_t newType ) {
	// The row is looked up before anything is written, so an unknown type returns false and leaves
	// the place as it was.
	const PlaceOfPowerTypeRecord *r = PlaceRow( newType );
	if ( r == nullptr ) {
		return false;
	}
	type = newType;
	row = r;
	radius = PlaceOfPowerValue::Radius( *r );
	// The bonus values are copied into the place, and Product and Sum read these copies.
	// AffectsUnit goes back to the row for its tests.
	bonusKind = PlaceOfPowerValue::BonusKind( *r );
	multiplier = PlaceOfPowerValue::Multiplier( *r );
	amount = static_cast<float>( PlaceOfPowerValue::Amount( *r ) );
	areaList = PlaceOfPowerValue::AreaList( *r ) ? 1 : 0;
	allUnits = PlaceOfPowerValue::AllUnits( *r ) ? 1 : 0;
	return true;
}

int32_t PlaceOfPower::GetBonusKind() const {
	return row != nullptr ? PlaceOfPowerValue::BonusKind( *row ) : -1;
}

bool PlaceOfPower::IsUnitTypeListed( int32_t unitType ) const {
	if ( row == nullptr || unitType < 0 ) {
		return false;
	}
	for ( int32_t i = 0; i < 6; i++ ) {
		if ( PlaceOfPowerValue::UnitType( *row, i ) == unitType ) {
			return true;
		}
	}
	return false;
}

/*
================
PlaceOfPower::AffectsUnit

Area-list types: exactly the units in the list. Else the unit qualifies by type and is allied to the owner.
================
*/
bool PlaceOfPower::AffectsUnit( const Unit *unit ) const {
	if ( row == nullptr || unit == nullptr ) {
		return false;
	}
	// For these places neither type nor owner is tested here; RefillAffected has already decided,
	// so the answer is as old as its last run.
	if ( PlaceOfPowerValue::AreaList( *row ) ) {
		return affectedUnits.Find( unit->GetHandleWord() ) != nullptr;
	}
	// The tests go from wide to narrow: all units, then the class flag, then the six listed types.
	// A row with the class flag test set does not consult its list here.
	if ( !PlaceOfPowerValue::AllUnits( *row ) ) {
		if ( PlaceOfPowerValue::UnitClassOnly( *row ) ) {
			const UnitTypeRecord *t = unit->GetTypeRecord();
			if ( t == nullptr || !HasClassFlag( *t ) ) {
				return false;
			}
		} else if ( !IsUnitTypeListed( unit->GetUnitType() ) ) {
			return false;
		}
	}
	// A place without an owner gives nothing to anyone.
	return owner != -1 && g_PlayerManager.AreAllies( unit->player, owner );
}

bool PlaceOfPower::AffectsPlayer( int32_t player ) const {
	// Only a place that serves all units can be answered for a player alone. The others need a
	// particular unit, so they go through AffectsUnit.
	if ( row == nullptr || areaList != 0 || allUnits == 0 || owner == -1 ) {
		return false;
	}
	return g_PlayerManager.AreAllies( player, owner );
}

Q_Vector PlaceOfPower::GetPosition() const {
	Q_Vector p( 0.0f, 0.0f, 0.0f );
	// The object host comes first. If its handle no longer resolves, the building host is tried,
	// and with neither the position is the origin.
	if ( hostObject != NO_HOST ) {
		if ( const Object *o = GetObjectByHandle( ObjectHandle( hostObject ) ) ) {
			o->GetPosition( p );
			return p;
		}
	}
	if ( hostBuilding != NO_HOST ) {
		if ( const Building *b = g_BuildingManager.Resolve( ObjectHandle( hostBuilding ) ) ) {
			b->GetPosition( p );
		}
	}
	return p;
}

/*
================
PlaceOfPower::RescaleHealth

The player's affected units lose (leaving) or gain the kind-8 multiplier on their health. A multiplier of 0
rescales nothing.
================
*/
void PlaceOfPower::RescaleHealth( int32_t player, bool leaving ) const {
	// Reads the row without a test, so callers must have a type set, as SetOwner ensures.
	const float m = PlaceOfPowerValue::Multiplier( *row );
	// Leaving divides by the multiplier, so 0 has to be turned away. With 1.25 a health of 400
	// becomes 500 on gaining and 400 again on leaving.
	if ( m == 0.0f ) {
		fprintf( stderr, "Places of power: type %d has a health multiplier of 0; health is not rescaled\n", type );
		return;
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
		// AffectsUnit compares with the current owner, so the result depends on whether this runs
		// before or after SetOwner changes the owner.
		if ( AffectsUnit( u ) ) {
			u->SetHealth( leaving ? u->GetHealth() / m : u->GetHealth() * m );
		}
	}
}

void PlaceOfPower::SetOwner( int32_t player ) {
	SetOwner( player, g_GameClock.GetGameTime() );
}

/*
================
PlaceOfPower::SetOwner
================
*/
void PlaceOfPower::SetOwner( int32_t player, uint32_t now ) {
	// Accepts -1 for no owner up to the last player slot. Setting the same owner again does
	// nothing, so the score timer and health are not touched twice.
	if ( row == nullptr || player == owner || player < -1 || player >= NUM_PLAYERS ) {
		return;
	}
	const int32_t old = owner;
	const bool	  health = PlaceOfPowerValue::BonusKind( *row ) == POP_BONUS_MAX_HEALTH;
	// 2
	if ( health && old != -1 && ( player == -1 || !g_PlayerManager.AreAllies( player, old ) ) ) {
		// Must run while owner is still the old one, or AffectsUnit would reject these units. A
		// change between allies skips both this and the gain at the end, so health stays as it is.
		RescaleHealth( old, true );
	}
	// 3, 4
	owner = player;
	// Restarting the timer means the new owner is not paid for time the previous owner held the
	// place.
	scoreTimer = now;
	RefreshColours();
	// 5: the command travels in the stream, so every machine clears the selection at one turn
	if ( old != -1 && old == g_PlayerManager.GetLocalPlayerSlot() ) {
		// Only the losing player's own machine writes the command, and a building host takes
		// precedence over an object host.
		if ( hostBuilding != NO_HOST ) {
			g_GameCommandQueue.WriteClearBuildingSelection();
		} else if ( hostObject != NO_HOST ) {
			g_GameCommandQueue.WriteClearObjectSelection();
		}
	}
	// 6
	if ( hostBuilding != NO_HOST ) {
		Building *b = g_BuildingManager.Resolve( ObjectHandle( hostBuilding ) );
		// The handle may no longer resolve, and with no new owner the building stays with the one
		// it has.
		if ( b != nullptr && player != -1 ) {
			// The type is read first and passed back unchanged, so the call alters only the owner.
			// The later test uses this copy and not b.
			const int32_t buildingType = b->GetType();
			g_BuildingManager.ChangeBuilding( b, buildingType, player, false );
			// The message appears only for this building type and match type, and only in a
			// network game or a replay.
			if ( buildingType == ANNOUNCED_BUILDING_TYPE && g_GameSetup.matchType == ANNOUNCING_GAME_TYPE &&
				 ( g_NetworkMode != 0 || g_GameOptions.gameType == REPLAY_MODE_WORD ) && g_SessionServices.addConsoleLine != nullptr ) {
				Q_String line;
				if ( GetGameText( TEXT_NEW_OWNER, line ) ) {
					const Player *p = g_PlayerManager.GetPlayer( player );
					line.AppendWide( u" " );
					// Without a player record the line is still shown, just without a name.
					if ( p != nullptr ) {
						line.Append( p->name );
					}
					g_SessionServices.addConsoleLine( line );
				}
			}
		}
	}
	// 7
	if ( hostObject != NO_HOST ) {
		for ( BattleGear *g = g_BattleGearManager.GetFirstActive(); g != nullptr; g = g_BattleGearManager.GetNextActive( g ) ) {
			// Only gear on this host object counts, and gear without an effect is passed over.
			// Unlike the building above, the effect also receives -1 when the place loses its
			// owner.
			GameplayEffect *e = g->ownerObject == hostObject ? g->GetEffect() : nullptr;
			if ( e != nullptr ) {
				e->ownerPlayer = player;
			}
		}
	}
	// 8
	if ( health && player != -1 && ( old == -1 || !g_PlayerManager.AreAllies( player, old ) ) ) {
		// Must run after owner is set, because AffectsUnit now has to accept the new owner's
		// units.
		RescaleHealth( player, false );
	}
}

void PlaceOfPower::RefreshColours() const {
	if ( g_PowersServices.showPlaceOfPowerOwner == nullptr ) {
		return;
	}
	// A place shows its owner on one host only, with the building taking precedence.
	if ( hostBuilding != NO_HOST ) {
		g_PowersServices.showPlaceOfPowerOwner( hostBuilding, owner );
	} else if ( hostObject != NO_HOST ) {
		g_PowersServices.showPlaceOfPowerOwner( hostObject, owner );
	}
}

void PlaceOfPower::PayPoints( uint32_t now ) {
	// A place that has never had an owner has no running timer and pays nothing.
	if ( g_GameSetup.matchType != POINTS_GAME_TYPE || scoreTimer == NO_TIMER || owner < 0 || owner >= NEUTRAL_PLAYER ) {
		return;
	}
	int32_t points, interval;
	PointsRules( points, interval );
	// This also protects the division further down from an interval of 0.
	if ( interval <= 0 ) {
		return;
	}
	const uint32_t elapsed = GameClock::TimeDifference( scoreTimer, now );
	if ( elapsed < static_cast<uint32_t>( interval ) * 1000u ) {
		return;
	}
	Player *p = g_PlayerManager.GetPlayer( owner );
	if ( p != nullptr && points > 0 ) {
		// Integer division counts whole intervals: with 10 seconds, 5 points and 25000 ms elapsed,
		// 25 / 10 gives 2 and the owner gets 10 points.
		p->AddScore( elapsed / 1000u / static_cast<uint32_t>( interval ) * static_cast<uint32_t>( points ) );
	}
	scoreTimer = now;
}

/*
================
PlaceOfPower::Capture

Present players form a set; a contested place (two enemies present) keeps its owner. Otherwise a place whose
owner is absent goes to a present player: the only one, or one drawn from g_WorldRandom.
================
*/
void PlaceOfPower::Capture( uint32_t now ) {
	const Q_Vector p = GetPosition();
	QueryUnitsAround( p, radius );
	uint32_t present = 0;
	for ( uint32_t i = 0; i < s_Found.count; i++ ) {
		const Unit *u = FoundUnit( i, p, radius );
		if ( u != nullptr && u->player >= 0 && u->player < NUM_PLAYERS ) {
			// One bit stands for each player, so any number of units of one player counts once.
			// Players 0 and 3 give binary 1001.
			present |= 1u << u->player;
		}
	}
	// An empty place keeps its owner.
	if ( present == 0 ) {
		return;
	}
	int32_t n = 0;
	for ( int32_t a = 0; a < NUM_PLAYERS; a++ ) {
		if ( ( present & ( 1u << a ) ) == 0 ) {
			continue;
		}
		n++;
		// Starting at a + 1 checks each pair once. One hostile pair ends the capture, even if the
		// owner is not among those present.
		for ( int32_t b = a + 1; b < NUM_PLAYERS; b++ ) {
			if ( ( present & ( 1u << b ) ) != 0 && g_PlayerManager.AreEnemies( a, b ) ) {
				return;
			}
		}
	}
	// An owner with a unit present keeps the place, even with allies or neutral players beside it.
	if ( owner != -1 && ( present & ( 1u << owner ) ) != 0 ) {
		return;
	}
	// A lone player draws no random number, so the g_WorldRandom sequence advances only when there
	// is a choice to make.
	const int32_t index = n < 2 ? 0 : static_cast<int32_t>( g_WorldRandom.GetInt( static_cast<uint32_t>( n ) ) );
	int32_t		  seen = 0;
	for ( int32_t a = 0; a < NUM_PLAYERS; a++ ) {
		// The counter moves only for present players, as the bit is tested first. With players 1,
		// 4 and 6 present and index 1, player 4 gets the place.
		if ( ( present & ( 1u << a ) ) != 0 && seen++ == index ) {
			SetOwner( a, now );
			return;
		}
	}
}

void PlaceOfPower::RefillAffected() {
	// The list is built anew each time, so units that have left or died drop out without separate
	// bookkeeping.
	affectedUnits.Clear();
	const Q_Vector p = GetPosition();
	QueryUnitsAround( p, radius );
	const bool all = PlaceOfPowerValue::AllUnits( *row );
	const bool byPresence = PlaceOfPowerValue::CapturedByPresence( *row );
	for ( uint32_t i = 0; i < s_Found.count; i++ ) {
		const Unit *u = FoundUnit( i, p, radius );
		if ( u == nullptr || ( !all && !IsUnitTypeListed( u->GetUnitType() ) ) ) {
			continue;
		}
		// Sides matter only for places captured by presence. Other area places list units of any
		// player.
		if ( byPresence && ( owner == -1 || !g_PlayerManager.AreAllies( u->player, owner ) ) ) {
			continue;
		}
		affectedUnits.Append( u->GetHandleWord() );
	}
}

void PlaceOfPower::Update( uint32_t now ) {
	if ( row == nullptr ) {
		return;
	}
	// The order matters. Paying comes before Capture, whose SetOwner restarts the timer, so the
	// owner who held the place is paid. The list is refilled last, so it already follows the new
	// owner.
	PayPoints( now );
	if ( PlaceOfPowerValue::CapturedByPresence( *row ) ) {
		Capture( now );
	}
	if ( PlaceOfPowerValue::AreaList( *row ) ) {
		RefillAffected();
	}
}

void PlaceOfPower::AddToStateHash( StateHash &hash ) const {
	hash.AddI32( id );
	hash.AddI32( type );
	hash.AddU32( hostObject );
	hash.AddU32( hostBuilding );
	hash.AddI32( owner );
	hash.AddFloat( radius );
	hash.AddU32( scoreTimer );
	// The list goes in by count and then in its own order. The bonus values are left out, as
	// SetType takes them from the row of the type added above.
	hash.AddU32( affectedUnits.GetCount() );
	for ( const Q_ValueList<uint32_t>::Node *n = affectedUnits.GetHeadNode(); n != nullptr; n = n->next ) {
		hash.AddU32( n->data );
	}
}

/*
===============================================================================

	PlaceOfPowerManager

===============================================================================
*/

PlaceOfPowerManager::~PlaceOfPowerManager() {
	// Leaves the step and the hash registry before the pool goes, so neither can call a destroyed
	// manager.
	Unregister();
	delete[] pool;
}

bool PlaceOfPowerManager::Init() {
	// Releases an earlier pool, so a second Init does not leak it.
	Shutdown();
	pool = NewLinkedPool<PlaceOfPower>( POOL_SIZE, freeHead, freeTail );
	return true;
}

void PlaceOfPowerManager::Shutdown() {
	// Pointers to places held elsewhere are invalid after this. Registration stays, and Unregister
	// ends it.
	delete[] pool;
	pool = nullptr;
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
}

void PlaceOfPowerManager::Register() {
	if ( registered ) {
		return;
	}
	g_SimulationStep.Register( SIM_PLACES_OF_POWER, this );
	g_StateHashRegistry.Add( STATE_HASH_PLACES_OF_POWER, this );
	registered = true;
}

void PlaceOfPowerManager::Unregister() {
	if ( !registered ) {
		return;
	}
	// Clears the slot only if this manager still holds it, so another client there is not removed.
	if ( g_SimulationStep.GetClient( SIM_PLACES_OF_POWER ) == this ) {
		g_SimulationStep.Unregister( SIM_PLACES_OF_POWER );
	}
	g_StateHashRegistry.RemoveContributor( this );
	registered = false;
}

/*
================
PlaceOfPowerManager::Reset

The free list is rebuilt in id order, so places are handed out from the lowest id again.
================
*/
void PlaceOfPowerManager::Reset() {
	if ( pool == nullptr ) {
		return;
	}
	activeHead = activeTail = freeHead = freeTail = -1;
	activeCount = 0;
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i].Clear();
		pool[i].live = 0;
		// The list heads were dropped without unlinking anything, so old links are wiped before
		// each record joins the free list.
		pool[i].listPrevious = pool[i].listNext = -1;
		LinkPoolRecordAtTail( pool, pool[i], i, freeHead, freeTail );
	}
}

PlaceOfPower *PlaceOfPowerManager::Create( int32_t type ) {
	const PlaceOfPowerTypeRecord *row = PlaceRow( type );
	// The row is checked before a record is taken, so SetType below cannot fail and leave a live
	// place without a type.
	if ( pool == nullptr || freeHead < 0 || row == nullptr ) {
		return nullptr;
	}
	PlaceOfPower &p = pool[freeHead];
	UnlinkPoolRecord( pool, p, freeHead, freeTail );
	// A new place starts with no host, no owner and no running timer; the callers below set the
	// host, and SetOwner does the rest.
	p.Clear();
	p.SetType( type );
	p.live = 1;
	LinkPoolRecordAtTail( pool, p, p.id, activeHead, activeTail );
	activeCount++;
	return &p;
}

PlaceOfPower *PlaceOfPowerManager::CreateAtObject( int32_t type, uint32_t object ) {
	PlaceOfPower *p = Create( type );
	if ( p != nullptr ) {
		p->hostObject = object;
	}
	return p;
}

PlaceOfPower *PlaceOfPowerManager::CreateAtBuilding( int32_t type, uint32_t building ) {
	PlaceOfPower *p = Create( type );
	if ( p != nullptr ) {
		p->hostBuilding = building;
	}
	return p;
}

void PlaceOfPowerManager::Release( PlaceOfPower *place ) {
	// Ignores null, pointers outside the pool and places already free, so a second release cannot
	// link a record twice or push activeCount below 0.
	if ( pool == nullptr || place == nullptr || place < pool || place >= pool + POOL_SIZE || place->live == 0 ) {
		return;
	}
	UnlinkPoolRecord( pool, *place, activeHead, activeTail );
	activeCount--;
	place->Clear();
	place->live = 0;
	LinkPoolRecordAtTail( pool, *place, place->id, freeHead, freeTail );
}

void PlaceOfPowerManager::ReleaseForBuilding( uint32_t building ) {
	for ( PlaceOfPower *p = GetFirst(); p != nullptr; ) {
		// Read before Release, which moves the record to the free list and changes its links. The
		// loop goes on after a match, so several places on one building are all released.
		PlaceOfPower *next = GetNext( p );
		if ( p->hostBuilding == building ) {
			Release( p );
		}
		p = next;
	}
}

void PlaceOfPowerManager::ReleaseForObject( uint32_t object ) {
	for ( PlaceOfPower *p = GetFirst(); p != nullptr; ) {
		PlaceOfPower *next = GetNext( p );
		if ( p->hostObject == object ) {
			Release( p );
		}
		p = next;
	}
}

PlaceOfPower *PlaceOfPowerManager::FindById( int32_t id ) const {
	if ( pool == nullptr || id < 0 || id >= POOL_SIZE || pool[id].live == 0 ) {
		return nullptr;
	}
	return &pool[id];
}

// For loading: the free record with the id joins the active list (null when it is not free).
PlaceOfPower *PlaceOfPowerManager::TakeFromFreeList( int32_t id ) {
	if ( pool == nullptr || id < 0 || id >= POOL_SIZE || pool[id].live != 0 ) {
		return nullptr;
	}
	PlaceOfPower &p = pool[id];
	// The record may stand anywhere in the free list, not only at its head. Its fields are still
	// cleared, and the caller fills them.
	UnlinkPoolRecord( pool, p, freeHead, freeTail );
	p.live = 1;
	LinkPoolRecordAtTail( pool, p, id, activeHead, activeTail );
	activeCount++;
	return &p;
}

void PlaceOfPowerManager::Update( uint32_t now ) {
	// Places are updated in list order. This matters because a capture may draw from
	// g_WorldRandom, so the order decides which place gets which draw.
	for ( PlaceOfPower *p = GetFirst(); p != nullptr; p = GetNext( p ) ) {
		p->Update( now );
	}
}

void PlaceOfPowerManager::RefreshAllColours() const {
	for ( const PlaceOfPower *p = GetFirst(); p != nullptr; p = GetNext( p ) ) {
		p->RefreshColours();
	}
}

bool PlaceOfPowerManager::HoldsPlaceOfPower( int32_t player ) const {
	for ( const PlaceOfPower *p = GetFirst(); p != nullptr; p = GetNext( p ) ) {
		// The test for -1 keeps places without an owner from matching a query for no player.
		if ( player != -1 && p->owner == player ) {
			return true;
		}
	}
	return false;
}

float PlaceOfPowerManager::Product( int32_t kind, int32_t player, const Unit *unit ) const {
	float f = 1.0f;
	for ( const PlaceOfPower *p = GetFirst(); p != nullptr; p = GetNext( p ) ) {
		// With a unit the player argument is ignored and AffectsUnit decides; without one
		// AffectsPlayer does. Places with multipliers 1.5 and 2 give 3, and no match gives 1.
		if ( p->bonusKind == kind && ( unit != nullptr ? p->AffectsUnit( unit ) : p->AffectsPlayer( player ) ) ) {
			f = f * p->multiplier;
		}
	}
	return f;
}

float PlaceOfPowerManager::Sum( int32_t kind, int32_t player, const Unit *unit ) const {
	float s = 0.0f;
	for ( const PlaceOfPower *p = GetFirst(); p != nullptr; p = GetNext( p ) ) {
		if ( p->bonusKind == kind && ( unit != nullptr ? p->AffectsUnit( unit ) : p->AffectsPlayer( player ) ) ) {
			// Resistance adds the whole-number amount of each place and every other kind its
			// multiplier. Resistances of 10 and 15 give 25, and no match gives 0.
			s = s + ( kind == POP_BONUS_RESISTANCE ? p->amount : p->multiplier );
		}
	}
	return s;
}

float PlaceOfPowerManager::GetDamageAgainstTypeFactor( int32_t attacker, const Unit *target ) const {
	float f = 1.0f;
	if ( target == nullptr ) {
		return f;
	}
	for ( const PlaceOfPower *p = GetFirst(); p != nullptr; p = GetNext( p ) ) {
		// Here the listed types name the targets and not the units that benefit. The attacker
		// qualifies as a player, so the place must also serve all units.
		if ( p->bonusKind == POP_BONUS_DAMAGE_AGAINST && p->AffectsPlayer( attacker ) && p->IsUnitTypeListed( target->GetUnitType() ) ) {
			f = f * p->multiplier;
		}
	}
	return f;
}

float PlaceOfPowerManager::GetBonus( int32_t kind, int32_t player, const Unit *unit ) const {
	// These two kinds add up and all others multiply. With no place in effect the answer is 0 for
	// the first and 1 for the rest, so callers must add or multiply to match.
	if ( kind == POP_BONUS_RESISTANCE || kind == POP_BONUS_MOVE_SPEED ) {
		return Sum( kind, player, unit );
	}
	return Product( kind, player, unit );
}

void PlaceOfPowerManager::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( activeCount );
	// Follows the active list, so the order of the places is part of what is hashed.
	for ( const PlaceOfPower *p = GetFirst(); p != nullptr; p = GetNext( p ) ) {
		p->AddToStateHash( hash );
	}
}
