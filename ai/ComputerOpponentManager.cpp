/*
 * Owns the computer players, gives them their turns to think and feeds them what they need to know
 * of the game. Init builds a fixed pool, AddAIPlayer moves a record from the free list to the
 * active list, and Reset moves them all back. The simulation step drives Update, which hands out
 * turns by game time. Separately, a census begun by BeginTally adds the strength of units and
 * buildings to every active player's region map, using weights computed at Init, and the Notify
 * methods pass events to the computer player that owns the unit or building concerned.
 */
#include "ai/ComputerOpponentManager.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "ai/warparty/WarPartyOrders.h"
#include "app/GameClock.h"
#include "base/Q_StepZones.h"
#include "buildings/Building.h"
#include "buildings/BuildingTypeFields.h"
#include "database/DatLoader.h"
#include "units/Unit.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

ComputerOpponentManager g_ComputerOpponentManager;
// Its state enters the state hash, so draws belong in simulation code that runs alike on every
// machine; one extra local draw would change the hash and all later choices.
Q_Random				g_AIRandom;

namespace {

// These are positions in the database's table array; ComputeWeights uses them to read the row
// pointers and the row counts.
constexpr int TABLE_UNIT_TYPES = 24;
constexpr int TABLE_BUILDING_ROWS = 25;

// With no positive value found the weight is 0, which avoids a division by zero and drops that
// quantity from the strength sums.
float Inverse( float largest ) {
	return largest > 0.0f ? 1.0f / largest : 0.0f;
}

float Larger( float a, float b ) {
	return b > a ? b : a;
}

} // namespace

ComputerOpponentManager::~ComputerOpponentManager() {
	// The step and hash registries hold a pointer to this object, so it must leave them before it
	// goes away.
	Unregister();
	delete[] pool;
}

/*
================
ComputerOpponentManager::Init
================
*/
bool ComputerOpponentManager::Init() {
	// Frees an earlier pool, so Init may be called again without leaking it.
	Kill();
	// The nothrow form gives null on failure, which is reported before aborting; Init therefore
	// never returns false.
	pool = new ( std::nothrow ) ComputerPlayer[POOL_SIZE];
	if ( pool == nullptr ) {
		fprintf( stderr, "Out of memory.\n" );
		std::abort();
	}
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		freeList.push_back( &pool[i] );
	}
	// Reads the unit, weapon and building tables, so the database must be loaded before Init. The
	// weights are not recomputed by Reset.
	ComputeWeights();
	return true;
}

void ComputerOpponentManager::Kill() {
	// Must precede the delete, because it calls Reset on the active players, which live in the
	// pool.
	Reset();
	freeList.clear();
	active.clear();
	delete[] pool;
	// Lets a second Kill, or the destructor after Kill, run harmlessly.
	pool = nullptr;
}

void ComputerOpponentManager::Reset() {
	while ( !active.empty() ) {
		ComputerPlayer *p = active.front();
		// The player leaves the active list before its own Reset, so a lookup made during that
		// Reset does not find it.
		active.erase( active.begin() );
		p->Reset();
		freeList.push_back( p );
	}
	// Init's order again, so that the next game's players take the records a fresh program gives them
	if ( pool != nullptr ) {
		// With records 0, 1 and 2 active, the loop above leaves them behind the unused ones; the
		// next game's first player would then get record 3 instead of record 0.
		freeList.clear();
		for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
			freeList.push_back( &pool[i] );
		}
	}
	nextSlot = 0;
	lastSlotTime = 0;
	tallyDue = false;
	tallyTime = 0;
}

/*
================
ComputerOpponentManager::AddAIPlayer
================
*/
bool ComputerOpponentManager::AddAIPlayer( int32_t playerId ) {
	// A player id can be active only once, and an exhausted pool refuses further players.
	if ( FindAIPlayer( playerId ) != nullptr || freeList.empty() ) {
		return false;
	}
	ComputerPlayer *p = freeList.front();
	// The record leaves the free list only after a successful Init. On failure it is reset and
	// stays at the front for the next attempt, and until then FindAIPlayer does not know the
	// player.
	if ( !p->Init( playerId ) ) {
		p->Reset();
		return false;
	}
	freeList.erase( freeList.begin() );
	active.push_back( p );
	return true;
}

ComputerPlayer *ComputerOpponentManager::FindAIPlayer( int32_t playerId ) const {
	for ( ComputerPlayer *p : active ) {
		if ( p->GetPlayerId() == playerId ) {
			return p;
		}
	}
	return nullptr;
}

// Asks the player manager, not the active list, so callers here pair it with FindAIPlayer. The
// range test comes first so that a bad id never reaches the player manager.
bool ComputerOpponentManager::IsComputerSlot( int32_t playerId ) const {
	return playerId >= 0 && playerId < POOL_SIZE && g_PlayerManager.IsPlayerActive( playerId ) && g_PlayerManager.IsComputerPlayer( playerId );
}

/*
================
ComputerOpponentManager::Update

One slot per 50 ms of game time, slots 0 to 7 in turn; slot 8 shares slot 0's turn, after it.
================
*/
void ComputerOpponentManager::Update( uint32_t now ) {
	uint32_t elapsed = GameClock::TimeDifference( lastSlotTime, now );
	// Catches up one turn at a time and keeps the remainder. With a turn of 50, a last time of
	// 1000 and now at 1120, the last time moves to 1050 and then 1100, two slots are served and 20
	// ms carry over. Exactly 50 ms is not yet a turn.
	while ( elapsed > TURN_MS ) {
		lastSlotTime = now - ( elapsed - TURN_MS );
		elapsed = GameClock::TimeDifference( lastSlotTime, now );
		// The slot advances before it is used, so after a Reset the first turn goes to slot 1 and
		// slot 0 comes eighth.
		nextSlot = ( nextSlot + 1 ) % ROTATION_SLOTS;
		const int32_t	slot = static_cast<int32_t>( nextSlot );
		// An empty slot still uses up its turn, so a player's pace does not depend on how many
		// others there are.
		ComputerPlayer *p = IsComputerSlot( slot ) ? FindAIPlayer( slot ) : nullptr;
		if ( p != nullptr ) {
			p->Update( now );
		}
		if ( slot == 0 ) {
			ComputerPlayer *last = IsComputerSlot( ROTATION_SLOTS ) ? FindAIPlayer( ROTATION_SLOTS ) : nullptr;
			if ( last != nullptr ) {
				last->Update( now );
			}
		}
	}
}

// Leaves the rotation's slot and time alone, so the player's regular turn still comes when due.
void ComputerOpponentManager::ForceUpdate( int32_t playerId, uint32_t now ) {
	ComputerPlayer *p = IsComputerSlot( playerId ) ? FindAIPlayer( playerId ) : nullptr;
	if ( p != nullptr ) {
		p->Update( now );
	}
}

void ComputerOpponentManager::SetSwitch( int32_t playerId, ComputerSwitch s, bool on ) {
	if ( ComputerPlayer *p = FindAIPlayer( playerId ) ) {
		p->SetSwitch( s, on );
	}
}

// False means either that the switch is off or that no such computer player is active.
bool ComputerOpponentManager::GetSwitch( int32_t playerId, ComputerSwitch s ) const {
	const ComputerPlayer *p = FindAIPlayer( playerId );
	return p != nullptr && p->GetSwitch( s );
}

void ComputerOpponentManager::EnableAIUnitTraining( int32_t playerId, int32_t unitType, bool on ) {
	for ( ComputerPlayer *p : active ) {
		// A player id of -1 addresses all active players.
		if ( playerId == -1 || p->GetPlayerId() == playerId ) {
			p->SetUnitTypeTrainable( unitType, on );
		}
	}
}

// The players stay active and keep their turns; only the switches go off, and SetSwitch can turn
// them on again. A new switch is affected only if it is added to this list.
void ComputerOpponentManager::DisableComputerOpponents() {
	static const ComputerSwitch kOff[] = { SWITCH_BUILDING, SWITCH_FIGHTING, SWITCH_HARVESTING, SWITCH_TRAINING,
										   SWITCH_FREE_UNIT_DEFENSE, SWITCH_BATTLE_GEAR_USAGE, SWITCH_EXPANSION, SWITCH_ARMAGEDDON };
	for ( ComputerPlayer *p : active ) {
		if ( IsComputerSlot( p->GetPlayerId() ) ) {
			for ( ComputerSwitch s : kOff ) {
				p->SetSwitch( s, false );
			}
		}
	}
}

/*
================
ComputerOpponentManager::ComputeWeights

Each weight is 1 / the largest value of its quantity among the present rows: the damage of any weapon a unit
type names, the unit types' base health and damage resistance, the building types' attack and defence values
and hit points.
================
*/
void ComputerOpponentManager::ComputeWeights() {
	float		   damage = 0.0f, health = 0.0f, armour = 0.0f, attack = 0.0f, defence = 0.0f, hitPoints = 0.0f;
	// A table that is not loaded counts as having no rows, which leaves its largest values, and so
	// its weights, at 0.
	const uint32_t units = g_DatabaseTables[TABLE_UNIT_TYPES] != nullptr ? g_DatabaseTableLengths[TABLE_UNIT_TYPES] : 0;
	for ( uint32_t t = 0; t < units; t++ ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( TABLE_UNIT_TYPES, static_cast<int32_t>( t ) );
		if ( row == nullptr ) {
			continue;
		}
		// A weapon index without a row is passed over, so a unit type may lack either weapon.
		for ( int32_t w : { UnitTypeValue::MeleeWeapon( *row ), UnitTypeValue::RangedWeapon( *row ) } ) {
			if ( const WeaponTypeRecord *weapon = WeaponRow( w ) ) {
				damage = Larger( damage, weapon->field4 );
			}
		}
		health = Larger( health, static_cast<float>( UnitTypeValue::MaxHealth( *row ) ) );
		armour = Larger( armour, UnitTypeValue::DamageResistance( *row ) );
	}
	const uint32_t buildings = g_DatabaseTables[TABLE_BUILDING_ROWS] != nullptr ? g_DatabaseTableLengths[TABLE_BUILDING_ROWS] : 0;
	for ( uint32_t t = 0; t < buildings; t++ ) {
		const BuildingTypeRecord *row = BuildingTypeRow( static_cast<int32_t>( t ) );
		if ( row == nullptr ) {
			continue;
		}
		attack = Larger( attack, static_cast<float>( BuildingTypeValue::AIAttackValue( *row ) ) );
		defence = Larger( defence, static_cast<float>( BuildingTypeValue::AIDefenceValue( *row ) ) );
		hitPoints = Larger( hitPoints, static_cast<float>( BuildingTypeValue::HitPoints( *row ) ) );
	}
	// The weights bring unlike quantities to a common scale: if the largest base health is 2000
	// the weight is 0.0005, and a unit with 500 health scores 0.25.
	weights.unitDamage = Inverse( damage );
	weights.unitHealth = Inverse( health );
	weights.unitArmour = Inverse( armour );
	weights.buildingAttack = Inverse( attack );
	weights.buildingDefence = Inverse( defence );
	weights.buildingHealth = Inverse( hitPoints );
}

/*
================
ComputerOpponentManager::BeginTally

The unit manager's census step: every region map's tallies cleared; the buildings of this step's pass tally too.
================
*/
void ComputerOpponentManager::BeginTally() {
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_OPPONENTS );
	// The flag stays set until Reset; it is the stored time that ends the census once the game
	// clock moves on.
	tallyDue = true;
	tallyTime = g_GameClock.GetGameTime();
	for ( ComputerPlayer *p : active ) {
		p->GetRegionMap().ClearTallies();
	}
}

// On false both results are left as they were. Dead or incapacitated units and those of the nature
// slot have no strength.
bool ComputerOpponentManager::ComputeUnitStrength( const Unit *unit, float &attack, float &defence ) const {
	if ( unit == nullptr || unit->IsDeadOrIncapacitated() || unit->GetPlayer() == Player::NATURE_SLOT ) {
		return false;
	}
	float damage = unit->GetWeaponDamage( false, false );
	// Zero damage or resistance is raised to 0.01 so that such a unit still adds a little instead
	// of nothing.
	if ( damage == 0.0f ) {
		damage = 0.01f;
	}
	float armour = unit->GetDamageResistance();
	if ( armour == 0.0f ) {
		armour = 0.01f;
	}
	// Half the largest weapon damage gives an attack of 0.5 * 5 = 2.5. Half the largest health
	// with a quarter of the largest resistance gives a defence of 0.5 * 0.8 + 0.25 * 0.2 = 0.45.
	// Current health is used, so a wounded unit counts for less.
	attack = damage * weights.unitDamage * 5.0f;
	defence = unit->GetHealth() * weights.unitHealth * 0.8f + armour * weights.unitArmour * 0.2f;
	return true;
}

bool ComputerOpponentManager::ComputeBuildingStrength( const Building *building, float &attack, float &defence ) const {
	if ( building == nullptr || building->IsDestroyed() ) {
		return false;
	}
	const BuildingTypeRecord *row = building->GetTypeRecord();
	const float				  attackValue = row != nullptr ? static_cast<float>( BuildingTypeValue::AIAttackValue( *row ) ) : 0.0f;
	const float				  defenceValue = row != nullptr ? static_cast<float>( BuildingTypeValue::AIDefenceValue( *row ) ) : 0.0f;
	attack = attackValue * weights.buildingAttack * 5.0f;
	// A building with the largest defence value and half the largest hit points gets 0.8 + 0.1 =
	// 0.9. Without a type row only the hit points count.
	defence = defenceValue * weights.buildingDefence * 0.8f + building->GetHitPoints() * weights.buildingHealth * 0.2f;
	return true;
}

// Does not test for the census step itself, so it must be called only after BeginTally has cleared
// the maps; a repeated call would count the unit twice.
void ComputerOpponentManager::TallyUnit( Unit *unit ) {
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_OPPONENTS );
	float				   attack = 0.0f, defence = 0.0f;
	if ( active.empty() || !ComputeUnitStrength( unit, attack, defence ) ) {
		return;
	}
	// every map has the level's nodes in the same order: the unit's node and flags are found once
	UnitTallyEntry entry;
	if ( !active.front()->GetRegionMap().MakeUnitEntry( unit, attack, defence, entry ) ) {
		return;
	}
	for ( ComputerPlayer *p : active ) {
		p->GetRegionMap().AddUnitEntry( entry );
	}
}

// The flag is needed beside the time: after Reset the stored time is 0, which would otherwise
// match a game clock that also stands at 0.
bool ComputerOpponentManager::IsCensusStep() const {
	return tallyDue && tallyTime == g_GameClock.GetGameTime();
}

// Called for every standing building of every step: only the census step's pass tallies.
void ComputerOpponentManager::TallyBuilding( Building *building ) {
	if ( !IsCensusStep() || active.empty() ) {
		return;
	}
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_OPPONENTS );
	float				   attack = 0.0f, defence = 0.0f;
	if ( !ComputeBuildingStrength( building, attack, defence ) ) {
		return;
	}
	// The node belongs to the first player's map; only its index holds for the others.
	const RegionNode *node = active.front()->GetRegionMap().GetBuildingNode( building );
	if ( node == nullptr ) {
		return;
	}
	for ( ComputerPlayer *p : active ) {
		p->GetRegionMap().AddBuildingAt( node->index, building->GetOwner(), attack, defence );
	}
}

/*
================
ComputerOpponentManager::OwnerOf

The player of a unit's or a building's owner, when that is a computer player with a player; map objects have none.
================
*/
ComputerPlayer *ComputerOpponentManager::OwnerOf( const BaseObject *object ) const {
	// A released object has no owner here, so the Notify methods drop events about it.
	if ( object == nullptr || object->IsReleased() ) {
		return nullptr;
	}
	int32_t owner = -1;
	if ( object->IsUnit() ) {
		owner = static_cast<const Unit *>( object )->GetPlayer();
	} else if ( object->IsBuilding() ) {
		owner = static_cast<const Building *>( object )->GetOwner();
	} else {
		return nullptr;
	}
	// Null for units and buildings of human players, which is how their events end without further
	// tests in the Notify methods.
	return IsComputerSlot( owner ) ? FindAIPlayer( owner ) : nullptr;
}

// The victim's owner is told, not the attacker's; the attacker is passed on unchecked and may be
// null.
void ComputerOpponentManager::NotifyAttacked( BaseObject *victim, BaseObject *attacker ) {
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_OPPONENTS );
	if ( ComputerPlayer *p = OwnerOf( victim ) ) {
		p->OnAttacked( victim, attacker );
	}
}

void ComputerOpponentManager::NotifyAllyAttacked( Unit *unit, Unit *attackedAlly, BaseObject *attacker ) {
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_OPPONENTS );
	// The owner of the unit that is to react is told, not the owner of the ally under attack.
	if ( ComputerPlayer *p = OwnerOf( unit ) ) {
		p->OnAllyAttacked( unit, attackedAlly, attacker );
	}
}

void ComputerOpponentManager::NotifyAttackOrdered( Unit *unit, uint32_t target ) {
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_OPPONENTS );
	if ( ComputerPlayer *p = OwnerOf( unit ) ) {
		p->OnAttackOrdered( unit, target );
	}
}

void ComputerOpponentManager::NotifyFirstMarkArrival( Unit *unit ) {
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_OPPONENTS );
	if ( ComputerPlayer *p = OwnerOf( unit ) ) {
		p->OnFirstMarkArrival( unit );
	}
}

void ComputerOpponentManager::NotifySecondMarkArrival( Unit *unit ) {
	const Q_ScopedStepZone zone( STEP_ZONE_COMPUTER_OPPONENTS );
	if ( ComputerPlayer *p = OwnerOf( unit ) ) {
		p->OnSecondMarkArrival( unit );
	}
}

void ComputerOpponentManager::Register() {
	if ( registered ) {
		return;
	}
	g_SimulationStep.Register( SIM_COMPUTER_OPPONENTS, this );
	g_StateHashRegistry.Add( STATE_HASH_AI, this );
	registered = true;
}

void ComputerOpponentManager::Unregister() {
	if ( !registered ) {
		return;
	}
	// The place in the step is given up only while this object still holds it, so a client
	// registered there since is not removed.
	if ( g_SimulationStep.GetClient( SIM_COMPUTER_OPPONENTS ) == this ) {
		g_SimulationStep.Unregister( SIM_COMPUTER_OPPONENTS );
	}
	g_StateHashRegistry.RemoveContributor( this );
	registered = false;
}

void ComputerOpponentManager::StepUpdate( uint32_t t, uint32_t ) {
	Update( t );
}

/*
================
ComputerOpponentManager::AddToStateHash

The rotation, the tally's time and weights, the generator, then every active player in list order, then the
war-party order and task pools.
================
*/
void ComputerOpponentManager::AddToStateHash( StateHash &hash ) const {
	// The order of these additions is part of the result: machines agree only if they add the same
	// values in the same sequence.
	hash.AddU32( nextSlot );
	hash.AddU32( lastSlotTime );
	hash.AddBool( tallyDue );
	hash.AddU32( tallyTime );
	hash.AddFloat( weights.unitDamage );
	hash.AddFloat( weights.unitHealth );
	hash.AddFloat( weights.unitArmour );
	hash.AddFloat( weights.buildingAttack );
	hash.AddFloat( weights.buildingDefence );
	hash.AddFloat( weights.buildingHealth );
	// The copy is stepped and hashed in place of the real generator; stepping g_AIRandom here
	// would make the game's later draws depend on how often the state is hashed.
	Q_Random copy = g_AIRandom;
	copy.Next();
	hash.AddBytes( &copy, sizeof( copy ) );
	hash.AddU32( static_cast<uint32_t>( active.size() ) );
	for ( const ComputerPlayer *p : active ) {
		p->AddToStateHash( hash );
	}
	// These pools are shared by all computer players, so they are added once here and not with
	// each player.
	g_WarPartyOrderPool.AddToStateHash( hash );
	g_WarPartyTaskPool.AddToStateHash( hash );
}
