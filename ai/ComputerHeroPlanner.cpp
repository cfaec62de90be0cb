#include <climits>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "ai/warparty/WarParty.h"
#include "app/GameSetup.h"
#include "base/Q_ValueList.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "powers/BattleGearManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

/*
The hero planner of a computer player: which hero it trains next, or which battle gear it buys for the heroes
it has, kept in heroChoice until it can pay. A gear purchase is made here in the think, the same on every
machine, never as a command of the local stream.
*/

namespace {

constexpr int32_t NUM_UNIT_TYPES = 80;
constexpr int32_t NUM_GEAR_TYPES = 55;
constexpr int32_t CLASS_TABLE = 145;
constexpr float	  HERO_BUILDING_PRIORITY = 50.0f;
constexpr int32_t HERO_BUILDING_REASON = 5;


const UnitTypeRecord *UnitRow( int32_t type ) {
	return type >= 0 && type < NUM_UNIT_TYPES ? DbRowChecked<UnitTypeRecord>( 24, type ) : nullptr;
}

const BattleGearTypeRecord *GearRow( int32_t type ) {
	return type >= 0 && type < NUM_GEAR_TYPES ? GetBattleGearRow( type ) : nullptr;
}

int32_t GearClass( int32_t type ) {
	const BattleGearTypeRecord *row = GearRow( type );
	return row != nullptr ? row->field21 : -1;
}

int32_t GearPowerCost( int32_t type ) {
	const BattleGearTypeRecord *row = GearRow( type );
	return row != nullptr ? BattleGearFields::PurchasePower( *row ) : 0;
}

int32_t HeroGear( const UnitTypeRecord &row, int32_t slot ) {
	return UnitTypeValue::DefaultGear( row, slot );
}

bool IsPurchased( int32_t player, int32_t gear ) {
	const Player *p = g_PlayerManager.GetPlayer( player );
	return p != nullptr && gear >= 0 && p->HasPurchasedBattleGear( static_cast<uint32_t>( gear ) );
}

// The hero types of a side (0: every side), in type order.
void HeroTypes( int32_t side, std::vector<int32_t> &out ) {
	out.clear();
	for ( int32_t t = 0; t < NUM_UNIT_TYPES; t++ ) {
		const UnitTypeRecord *row = UnitRow( t );
		if ( row != nullptr && UnitTypeValue::IsHero( *row ) && ( side == 0 || row->field8 == side ) ) {
			out.push_back( t );
		}
	}
}

HeroCensusTest g_LivingTest = nullptr;
HeroCensusTest g_ProductionTest = nullptr;

bool HasLivingUnit( int32_t player, int32_t type ) {
	if ( g_LivingTest != nullptr ) {
		return g_LivingTest( player, type );
	}
	if ( !g_UnitManager.IsInitialised() ) {
		return false;
	}
	for ( const Unit *u = g_UnitManager.GetFirstUnitOfType( player, type ); u != nullptr; u = u->GetNextOfType() ) {
		if ( !u->IsReleased() && !u->IsDeadOrIncapacitated() ) {
			return true;
		}
	}
	return false;
}

bool InProduction( int32_t player, int32_t type ) {
	if ( g_ProductionTest != nullptr ) {
		return g_ProductionTest( player, type );
	}
	return g_BuildingManager.CountUnitsInProduction( type, player ) > 0;
}

// The first hero type that lists the choice's first gear in a slot, else its second's, and so on; -1 none.
// With a player (not -1) its heroes in hand are asked first: the sides' heroes may carry the same gear, and the
// other side's hero, which this player never has, would drop the choice at every think.
int32_t HeroTypeForGear( const HeroChoice &c, int32_t player = -1 ) {
	std::vector<int32_t> heroes;
	HeroTypes( 0, heroes );
	for ( int32_t pass = player != -1 ? 0 : 1; pass < 2; pass++ ) {
		for ( int32_t gear : c.gear ) {
			if ( gear == -1 ) {
				continue;
			}
			for ( int32_t t : heroes ) {
				if ( pass == 0 && !HasLivingUnit( player, t ) && !InProduction( player, t ) ) {
					continue;
				}
				const UnitTypeRecord *row = UnitRow( t );
				for ( int32_t s = 0; s < 4; s++ ) {
					if ( HeroGear( *row, s ) == gear ) {
						return t;
					}
				}
			}
		}
	}
	return -1;
}

// Pays for the gear and marks it purchased; false when the player cannot afford it.
bool BuyGear( int32_t player, int32_t gear ) {
	Player *p = g_PlayerManager.GetPlayer( player );
	if ( p == nullptr || GearRow( gear ) == nullptr || !g_BattleGearManager.CanAffordPurchase( gear, player ) ) {
		return false;
	}
	g_BattleGearManager.PayPurchase( gear, player );
	p->PurchaseBattleGear( static_cast<uint32_t>( gear ), true );
	return true;
}

struct HeroCandidate {
	HeroChoice choice;
};

} // namespace

void SetHeroCensus( HeroCensusTest living, HeroCensusTest inProduction ) {
	g_LivingTest = living;
	g_ProductionTest = inProduction;
}

template <>
struct Q_SortKey<HeroCandidate> {
	static constexpr bool HasKey = true;
	static float		  Get( const HeroCandidate &c ) { return c.choice.weight; }
};

// The rank of a battle-gear class (table 145); a class outside the table ranks below every other.
int64_t GetBattleGearClassRank( int32_t gearClass ) {
	const OneValueRecord *row = gearClass >= 0 ? DbRowChecked<OneValueRecord>( CLASS_TABLE, gearClass ) : nullptr;
	return row != nullptr ? static_cast<int64_t>( row->value1 ) : static_cast<int64_t>( INT32_MIN ) - 1;
}

// Which of two gear types' classes ranks higher: 1 the first, -1 the second, 0 equal.
int32_t CompareBattleGearRank( int32_t gearA, int32_t gearB ) {
	const int64_t a = GetBattleGearClassRank( GearClass( gearA ) );
	const int64_t b = GetBattleGearClassRank( GearClass( gearB ) );
	return a > b ? 1 : ( a < b ? -1 : 0 );
}

// The first hero type that lists the gear type in one of its slots; -1 none.
int32_t FindHeroTypeForBattleGear( int32_t gear ) {
	HeroChoice c;
	c.gear[0] = gear;
	return gear == -1 ? -1 : HeroTypeForGear( c );
}

void ComputerPlayer::GetHeroesInHand( std::vector<int32_t> &out ) const {
	out.clear();
	std::vector<int32_t> heroes;
	HeroTypes( 0, heroes );
	for ( int32_t t : heroes ) {
		if ( HasLivingUnit( playerId, t ) || InProduction( playerId, t ) ) {
			out.push_back( t );
		}
	}
}

void ComputerPlayer::PlanHeroes( int32_t tactic ) {
	heroChoice.Clear();
	std::vector<int32_t> inHand;
	GetHeroesInHand( inHand );
	if ( inHand.empty() ) {
		ChooseHero( tactic );
	} else if ( inHand.size() <= 2 ) {
		ChooseHeroGear( tactic, true );
		if ( heroChoice.IsEmpty() ) {
			ChooseHero( tactic );
		}
	} else {
		ChooseHeroGear( tactic, false );
	}
	CarryOutHeroChoice( tactic );
}

/*
================
ComputerPlayer::ChooseHero

A weighted draw over the side's hero types not in hand; one draw per candidate in list order, then the value
list's sort by descending weight, whose first becomes the choice.
================
*/
void ComputerPlayer::ChooseHero( int32_t tactic ) {
	if ( !GetSwitch( SWITCH_TRAINING ) ) {
		return;
	}
	ComputerWorld		&world = GetComputerWorld();
	const int32_t		 side = world.GetSide( playerId ) == 1 ? 1 : 2;
	std::vector<int32_t> sideHeroes, inHand;
	HeroTypes( side, sideHeroes );
	GetHeroesInHand( inHand );
	std::vector<HeroChoice> candidates;
	for ( int32_t t : sideHeroes ) {
		bool held = false;
		for ( int32_t h : inHand ) {
			held = held || h == t;
		}
		const UnitTypeRecord *row = UnitRow( t );
		if ( held || !UnitTypeValue::IsEnabledByDefault( *row ) || row->field94 != 0 || GetTrainingBuildingType( t ) == -1 ||
			 !CanTrainUnitType( t ) || !g_UnitManager.IsTypeAvailableForPlayer( playerId, t ) || !g_UnitManager.IsTypeEnabled( t ) ||
			 world.GetTechLevel( playerId ) < ProducedUnitValue::RequiredTechLevel( *row ) ) {
			continue;
		}
		HeroChoice c;
		c.heroType = t;
		c.cost = ProducedUnitValue::PowerCost( *row );
		for ( int32_t s = 0; s < 4; s++ ) {
			const int32_t g = HeroGear( *row, s );
			if ( g != -1 && GearRow( g ) != nullptr && !IsPurchased( playerId, g ) && GearClass( g ) == 1 ) {
				c.gear[s] = g;
				c.cost += GearPowerCost( g );
			}
		}
		candidates.push_back( c );
	}
	auto scale = [&]( std::initializer_list<int32_t> types, float factor ) {
		for ( HeroChoice &c : candidates ) {
			for ( int32_t t : types ) {
				if ( c.heroType == t ) {
					c.weight *= factor;
				}
			}
		}
	};
	const ComputerProfile *profile = GetProfile();
	const float			   aggressiveness = profile != nullptr ? profile->values[PROFILE_AGGRESSIVENESS] : 50.0f;
	const float			   exploration = profile != nullptr ? profile->values[PROFILE_EXPLORATION] : 50.0f;
	const float			   harassment = profile != nullptr ? profile->values[PROFILE_HARASSMENT] : 50.0f;
	const float			   healerUsage = profile != nullptr ? profile->values[PROFILE_HEALER_USAGE] : 50.0f;
	if ( exploration > 75.0f ) {
		scale( { 12, 30 }, 2.0f );
	}
	if ( healerUsage > 50.0f || aggressiveness < 50.0f ) {
		scale( { 16, 1 }, 2.0f );
	}
	if ( harassment > 50.0f ) {
		scale( { 14, 32 }, 2.0f );
	}
	if ( aggressiveness > 50.0f ) {
		scale( { 11, 15, 14, 36, 35, 32 }, 2.0f );
	}
	if ( g_GameSetup.matchType == 1 ) {
		scale( { 15, 35 }, 30.0f );
	}
	if ( tactic != -1 ) {
		switch ( GetWarPartyKindRecord( tactic ).kindType ) {
			case 10: scale( { 15, 35 }, 3.0f ); break;
			case 11: scale( { 12, 30 }, 3.0f ); break;
			case 14: scale( { 12 }, 3.0f ); break;
			case 15:
				scale( { 15 }, 300.0f );
				scale( { 35 }, 3.0f );
				break;
			default: break;
		}
	}
	if ( inHand.size() == 2 ) {
		scale( { 11, 36 }, 3.0f );
	}
	if ( warParties.GetLaunchedCount() > 4 ) {
		scale( { 12, 30 }, 0.1f );
	}
	ComputerStock stock;
	const int32_t power = world.GetStock( playerId, stock ) ? stock.powerLevels : 0;
	float		  largest = 0.0f;
	for ( HeroChoice &c : candidates ) {
		StoredTypeRecord lost;
		if ( g_UnitManager.FindStoredTypeRecord( playerId, c.heroType, lost ) && lost.experience > 0.0f ) {
			c.weight *= 50.0f * static_cast<float>( lost.level + 1 );
		}
		if ( power < c.cost ) {
			float m = static_cast<float>( c.cost - power ) * 0.1f;
			m = m > 1.0f ? 1.0f : m;
			c.weight *= 1.0f - 0.2f * m;
		}
		largest = c.weight > largest ? c.weight : largest;
	}
	Q_ValueList<HeroCandidate> list;
	for ( HeroChoice &c : candidates ) {
		if ( largest > 0.0f ) {
			c.weight = c.weight / largest * g_AIRandom.GetFloatInRange( 0.8f, 1.2f );
		}
		list.Append( HeroCandidate{ c } );
	}
	if ( list.GetCount() == 0 ) {
		return;
	}
	list.Sort( 0 );
	heroChoice = list.GetFirstElement()->choice;
}

/*
================
ComputerPlayer::ChooseHeroGear

The unpurchased gear of the heroes in hand whose class ranks highest; on equal rank the first found, unless a
later one's hero type is strictly stronger.
================
*/
void ComputerPlayer::ChooseHeroGear( int32_t, bool requireHighClass ) {
	std::vector<int32_t> inHand;
	GetHeroesInHand( inHand );
	int32_t best = -1;
	int64_t bestRank = 0;
	int32_t bestStrength = 0;
	for ( int32_t t : inHand ) {
		const UnitTypeRecord *row = UnitRow( t );
		if ( HeroGear( *row, 0 ) == -1 ) {
			continue;
		}
		const int32_t strength = UnitTypeValue::DisplayClass( *row );
		for ( int32_t s = 0; s < 4; s++ ) {
			const int32_t g = HeroGear( *row, s );
			if ( g == -1 || GearRow( g ) == nullptr || IsPurchased( playerId, g ) ) {
				continue;
			}
			const int64_t rank = GetBattleGearClassRank( GearClass( g ) );
			if ( best == -1 || rank > bestRank || ( rank == bestRank && strength > bestStrength ) ) {
				best = g;
				bestRank = rank;
				bestStrength = strength;
			}
		}
	}
	if ( best == -1 || ( requireHighClass && bestRank < GetBattleGearClassRank( 2 ) ) ) {
		return;
	}
	heroChoice.Clear();
	heroChoice.gear[0] = best;
	heroChoice.cost = GearPowerCost( best );
}

/*
================
ComputerPlayer::CarryOutHeroChoice

True when the choice is empty afterwards; false at once for an empty one and while the power levels fall short
of its cost. Gear is paid and marked purchased here; gear a living hero carries is switched on as the purchase
command would (kind 0).
================
*/
bool ComputerPlayer::CarryOutHeroChoice( int32_t ) {
	if ( heroChoice.IsEmpty() ) {
		return false;
	}
	ComputerWorld &world = GetComputerWorld();
	ComputerStock  stock;
	if ( !world.GetStock( playerId, stock ) || stock.powerLevels < heroChoice.cost ) {
		return false;
	}
	if ( heroChoice.heroType == -1 ) {
		const int32_t hero = HeroTypeForGear( heroChoice, playerId );
		Unit		 *unit = hero != -1 && g_UnitManager.IsInitialised() ? g_UnitManager.GetFirstUnitOfType( playerId, hero ) : nullptr;
		for ( int32_t &g : heroChoice.gear ) {
			if ( g == -1 ) {
				continue;
			}
			if ( unit != nullptr ) {
				BattleGear *record = g_BattleGearManager.IsInitialised() ? g_BattleGearManager.FindUnitGear( unit, g ) : nullptr;
				if ( record != nullptr && BuyGear( playerId, g ) ) {
					if ( record->GetActivationKind() == 0 ) {
						record->Activate();
					}
					g = -1;
				}
			} else if ( hero != -1 && InProduction( playerId, hero ) ) {
				if ( !IsPurchased( playerId, g ) && BuyGear( playerId, g ) ) {
					g = -1;
				}
			}
		}
		return heroChoice.IsEmpty();
	}
	const int32_t hero = heroChoice.heroType;
	if ( HasLivingUnit( playerId, hero ) || InProduction( playerId, hero ) ) {
		return false;
	}
	if ( unitPlanner.TrainUnit( hero, -1, basePosition ) ) {
		heroChoice.heroType = -1;
		for ( int32_t &g : heroChoice.gear ) {
			if ( g != -1 && !IsPurchased( playerId, g ) && BuyGear( playerId, g ) ) {
				g = -1;
			}
		}
	} else if ( !unitPlanner.CanTrainUnit( hero, -1, false ) ) {
		const UnitTypeRecord *row = UnitRow( hero );
		const int32_t		  producer = GetTrainingBuildingType( hero );
		if ( producer != -1 ) {
			std::vector<int32_t> chain;
			world.GetUpgradeChain( producer, chain );
			bool found = false;
			for ( int32_t type : chain ) {
				found = found || world.HasBuildingOfTypeAtSite( playerId, type, -1 );
			}
			if ( !found ) {
				buildPlanner.RequestBuilding( producer, -1, basePosition, HERO_BUILDING_PRIORITY, HERO_BUILDING_REASON, -1, 0 );
			}
		}
		const int32_t required[4] = { row->field9, row->field10, row->field11, row->field12 };
		for ( int32_t b : required ) {
			if ( b != -1 && !world.PlayerHasBuildingOfType( playerId, b ) ) {
				buildPlanner.RequestBuilding( b, -1, basePosition, HERO_BUILDING_PRIORITY, HERO_BUILDING_REASON, -1, 0 );
			}
		}
	}
	return heroChoice.IsEmpty();
}

/*
================
ComputerPlayer::UpdateHeroTraining

The think's step: a gear choice whose hero is gone (none living, none in production) is dropped for a new
decision; otherwise the choice is carried out, and a new decision follows a carried-out one.
================
*/
void ComputerPlayer::UpdateHeroTraining( int32_t tactic ) {
	if ( heroChoice.IsEmpty() ) {
		return;
	}
	if ( heroChoice.heroType == -1 ) {
		const int32_t hero = HeroTypeForGear( heroChoice, playerId );
		if ( hero == -1 || ( !HasLivingUnit( playerId, hero ) && !InProduction( playerId, hero ) ) ) {
			heroChoice.Clear();
			PlanHeroes( tactic );
			return;
		}
	}
	if ( CarryOutHeroChoice( tactic ) ) {
		PlanHeroes( tactic );
	}
}
