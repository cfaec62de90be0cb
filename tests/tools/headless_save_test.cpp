// A headless game saved between steps and loaded back into the running game through the game's own restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerSave.h"
#include "app/GameClock.h"
#include "app/SavedClassVersions.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/PlacementSearch.h"
#include "effects/DecalPool.h"
#include "effects/Q_ProjectileSystem.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffect.h"
#include "powers/GameplayEffectManager.h"
#include "tests/tools/EnginePath.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/ProjectileManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/PlayerManager.h"
#include "world/VisualModelInstance.h"

namespace {

// Each live unit's own state hash (record, behaviour, movement, markers and model clocks) by slot.
std::map<uint32_t, uint64_t> UnitHashes() {
	std::map<uint32_t, uint64_t> out;
	for ( const Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = u->listNext ) {
		StateHash h;
		u->AddStateToHash( h );
		out[u->GetSlot()] = h.Get();
	}
	return out;
}

// " key:hash" parts by key.
std::map<int32_t, std::string> PartsByKey( const std::string &parts ) {
	std::map<int32_t, std::string> out;
	std::istringstream			   in( parts );
	std::string					   part;
	while ( in >> part ) {
		const size_t colon = part.find( ':' );
		out[std::stoi( part.substr( 0, colon ) )] = part.substr( colon + 1 );
	}
	return out;
}

// The sample heroes (Sun Champion 3, Night Warlord 7) and the gear their type gives them.
constexpr int32_t SUN_HERO = 3;
constexpr int32_t NIGHT_HERO = 7;
constexpr int32_t VALOUR_AURA = 1;	 // passive: 2 armour while on
constexpr int32_t BLESSED_BLADE = 3; // passive once bought: speeds the hero's animations by 1.25

// A hero beside the start of its player.
Unit *AddHero( int32_t type, int32_t player ) {
	const Player *p = g_PlayerManager.GetPlayer( player );
	Q_Matrix	  at;
	at.SetTranslationXYZ( p->startPosition.x + 3.0f, p->startPosition.y + 3.0f, p->startPosition.z );
	return g_UnitManager.CreateUnit( type, player, at, 1.0f, -1, true );
}

// The unit's own model fastened to its bone 2, playing animation 1, as a gameplay effect fastens one.
DynamicModelAttachment *FastenModel( Unit *u ) {
	DynamicModelAttachment *a = g_DynamicModelAttachmentManager.TakeByIndex( 5 );
	const int32_t			model = UnitTypeValue::Model( *u->typeRecord );
	VisualModel			   *m = a != nullptr && g_DynamicAttachmentServices.createModel != nullptr ? g_DynamicAttachmentServices.createModel( model ) : nullptr;
	if ( m == nullptr ) {
		return nullptr;
	}
	a->SetStartTime( g_GameClock.GetGameTime() );
	a->SetScale( Q_Vector( 1.0f, 1.0f, 1.0f, 1.0f ) );
	a->SetUnit( u->GetObjectHandle() );
	a->SetModel( model );
	a->SetBone( 2 );
	a->SetOpacity( 0.75f );
	m->PlayAnimation( 1, g_GameClock.GetGameTime(), true );
	a->SetModelInstance( m );
	u->AddAttachment( a );
	return a;
}

int32_t AnimationOf( const DynamicModelAttachment *a ) {
	VisualModelInstance *m = dynamic_cast<VisualModelInstance *>( a->GetModelInstance() );
	return m != nullptr ? m->GetInstance().GetAnimation() : -2;
}

class HeadlessSaveTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_headless_save_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	HeadlessGame			   game;
	std::vector<RunnerCommand> commands;
	size_t					   next = 0;

	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 3;
		o.seed = 11;
		o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		commands = GenerateRunnerCommands( 11, 3, 400 );
	}
	void TearDown() override { game.Stop(); }

	void Run( uint32_t untilStep ) {
		while ( game.GetStepNumber() < untilStep && game.Step() ) {
			for ( ; next < commands.size() && commands[next].step <= game.GetStepNumber(); next++ ) {
				game.WriteCommand( commands[next] );
			}
		}
	}
};

TEST_F( HeadlessSaveTest, ALoadedGameGoesOnFromItsSavedStep ) {
	const std::filesystem::path file = data / "continued.sav";
	Run( 60 );
	std::string error;
	ASSERT_TRUE( game.SaveGame( file.string(), error ) ) << error;
	const std::map<int32_t, std::string> saved = PartsByKey( game.DescribeStateHash() );
	const std::map<uint32_t, uint64_t>	 savedUnits = UnitHashes();
	const uint32_t						 savedDecals = g_DecalPool.GetCount();
	Run( 90 );
	ASSERT_TRUE( game.LoadGame( file.string(), error ) ) << error;
	EXPECT_EQ( game.GetStepNumber(), 60u ) << "the turn controller resumes its saved step";
	// Every part, the computer players, the unit manager's snapshots, the projectiles and the order pools included
	const std::map<int32_t, std::string> loaded = PartsByKey( game.DescribeStateHash() );
	for ( const auto &[key, hash] : saved ) {
		const auto it = loaded.find( key );
		EXPECT_TRUE( it != loaded.end() && it->second == hash ) << "part " << key;
	}
	EXPECT_EQ( UnitHashes(), savedUnits ) << "every unit comes back whole, its model's clocks and its markers too";
	EXPECT_EQ( g_DecalPool.GetCount(), savedDecals ) << "the buildings' images make their decals again, once";
	ASSERT_TRUE( game.Step() );
	EXPECT_EQ( game.GetStepNumber(), 61u );
}

// A saved game's parts by file order: the sections from 4 on (each up to its marker), then the continuation block.
std::vector<std::vector<uint8_t>> FileParts( const std::filesystem::path &path ) {
	std::ifstream					  in( path, std::ios::binary );
	const std::vector<uint8_t>		  bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	std::vector<std::vector<uint8_t>> parts;
	const auto						  markerAt = [&bytes]( uint64_t at ) {
		   uint64_t value = 0;
		   std::memcpy( &value, bytes.data() + at, 8 );
		   return value == at;
	};
	uint64_t at = 16 + SavedClassVersions::SECTION_BYTES + SavedArrayCounts::SECTION_BYTES, start = 0;
	bool	 third = true;
	for ( ; at + 8 <= bytes.size(); at++ ) {
		if ( markerAt( at ) ) {
			if ( !third ) {
				parts.emplace_back( bytes.begin() + static_cast<std::ptrdiff_t>( start ), bytes.begin() + static_cast<std::ptrdiff_t>( at ) );
			}
			third = false;
			start = at + 8;
			at += 7;
			if ( parts.size() == 21 ) {
				break;
			}
		}
	}
	parts.emplace_back( bytes.begin() + static_cast<std::ptrdiff_t>( start ), bytes.end() );
	return parts;
}

// A game saved, loaded into the same process and saved again writes the same bytes: every section but the clock's
// render times (4) and the turn controller's real times (22), and the continuation block. The loaded level's
// lights take their saved handles, and the model masks are written without the bits past their size.
TEST_F( HeadlessSaveTest, AGameSavedLoadedAndSavedAgainWritesTheSameBytes ) {
	const std::filesystem::path first = data / "first.sav", second = data / "second.sav";
	Run( 60 );
	std::string error;
	ASSERT_TRUE( game.SaveGame( first.string(), error ) ) << error;
	ASSERT_TRUE( game.LoadGame( first.string(), error ) ) << error;
	// every loaded player has its building placement search, and a slot without a player none
	for ( int32_t slot = 0; slot < PLACEMENT_SLOTS; slot++ ) {
		const PlacementSearch *search = GetPlacementSearch( slot );
		EXPECT_EQ( search != nullptr, g_PlayerManager.GetPlayer( slot ) != nullptr ) << slot;
		EXPECT_TRUE( search == nullptr || search->owner == slot ) << slot;
	}
	ASSERT_TRUE( game.SaveGame( second.string(), error ) ) << error;
	const std::vector<std::vector<uint8_t>> a = FileParts( first ), b = FileParts( second );
	ASSERT_EQ( a.size(), 22u );
	ASSERT_EQ( b.size(), 22u );
	for ( size_t i = 0; i < a.size(); i++ ) {
		const int32_t section = static_cast<int32_t>( i ) + 4;
		if ( section == 4 || section == 22 ) {
			continue;
		}
		EXPECT_EQ( a[i], b[i] ) << ( i == 21 ? "the continuation block" : "section " + std::to_string( section ) );
	}
}

// The continuation contract: a game saved between steps and loaded computes, at every later step, every part of
// the state hash the uninterrupted game computes: loaded into the game that played on past the save (as the in-game
// menu loads) and into a fresh game of the same process. Each case gives commands at every one of
// the twelve steps before the save, so turn messages sent and not yet run and commands not yet sent are in the
// file; the Highlands case plays against a computer player with twenty units a side. The third case saves while
// a unit's shot is in flight: it must come back whole (its collision, swirl and rolled states) and strike as the
// uninterrupted game's does.
TEST( HeadlessContinuationTest, ALoadedGameComputesTheUninterruptedGamesHashesAtEveryStep ) {
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	std::filesystem::path data;
	BuildSampleDataSet( data, "qz_headless_continued_" );
	const struct {
		const char *name;
		const char *level;
		uint32_t	units;
		uint32_t	saveAt;
		uint32_t	until;
		bool		inFlight;
		bool		heroes;
	} cases[] = {
		{ "the sample skirmish", SAMPLE_LEVEL_NAME, 3, 200, 400, false, false },
		{ "Highlands against a computer player", SKIRMISH_LEVEL_NAME, 20, 150, 300, false, false },
		{ "the sample skirmish with a shot in flight", SAMPLE_LEVEL_NAME, 3, 30, 130, true, false },
		// passive gear on (the aura) and off (the blade not bought), a model fastened to a hero
		{ "the sample skirmish with heroes", SAMPLE_LEVEL_NAME, 3, 60, 110, false, true },
	};
	for ( const auto &c : cases ) {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = c.level;
		o.players = 2;
		o.unitsPerPlayer = c.units;
		o.seed = 11;
		// the steps are compared by their parts' hashes, taken below: the whole hash after every step is not needed
		o.stateHashing = false;
		std::string	  error;
		HeadlessGame  first;
		HeadlessGame *game = &first;
		ASSERT_TRUE( game->Start( o, error ) ) << c.name << ": " << error;
		std::vector<RunnerCommand> commands = GenerateRunnerCommands( 11, c.units, c.until );
		for ( uint32_t step = c.saveAt - 12; step <= c.saveAt; step++ ) {
			const RunnerCommand select = { step, RUNNER_BOX_SELECT, RUNNER_REPLACE, step % 3, 2, 0.0f, 0.0f };
			const RunnerCommand move = { step, RUNNER_MOVE, static_cast<uint8_t>( step % 2 ), 0, 0, 60.0f + static_cast<float>( step % 7 ),
										 70.0f + static_cast<float>( step % 5 ) };
			commands.push_back( select );
			commands.push_back( move );
		}
		std::stable_sort( commands.begin(), commands.end(), []( const RunnerCommand &a, const RunnerCommand &b ) { return a.step < b.step; } );
		size_t next = 0;
		auto   run = [&]( uint32_t untilStep ) {
			  while ( game->GetStepNumber() < untilStep && game->Step() ) {
				  for ( ; next < commands.size() && commands[next].step <= game->GetStepNumber(); next++ ) {
					  game->WriteCommand( commands[next] );
				  }
			  }
		};
		const std::filesystem::path file = data / "continued.sav";
		uint32_t					heroWord = 0;
		int32_t						heroAnimation = -1;
		if ( c.heroes ) {
			Unit *hero = AddHero( SUN_HERO, 0 );
			ASSERT_NE( hero, nullptr ) << c.name;
			ASSERT_NE( AddHero( NIGHT_HERO, 1 ), nullptr ) << c.name;
			ASSERT_TRUE( g_BattleGearManager.FindUnitGear( hero, VALOUR_AURA )->IsActive() ) << c.name;
			ASSERT_FALSE( g_BattleGearManager.FindUnitGear( hero, BLESSED_BLADE )->IsActive() ) << c.name;
			DynamicModelAttachment *a = FastenModel( hero );
			ASSERT_NE( a, nullptr ) << c.name;
			// the aura keeps it in its second slot, as its opcode 88 would
			g_BattleGearManager.FindUnitGear( hero, VALOUR_AURA )->GetEffect()->keptAttachments[1] = a;
			heroWord = hero->GetHandleWord();
			heroAnimation = AnimationOf( a );
		}
		run( c.saveAt );
		const uint32_t inFlight = g_ProjectileSystem.GetLiveCount();
		ASSERT_TRUE( !c.inFlight || ( inFlight > 0 && g_ProjectileManager.GetUsedCount() > 0 ) ) << c.name << ": no shot flies";
		ASSERT_TRUE( game->SaveGame( file.string(), error ) ) << c.name << ": " << error;
		const size_t			 resume = next;
		std::vector<std::string> uninterrupted;
		while ( game->GetStepNumber() < c.until ) {
			run( game->GetStepNumber() + 1 );
			uninterrupted.push_back( game->DescribeStateHash() );
		}
		ASSERT_EQ( uninterrupted.size(), c.until - c.saveAt ) << c.name;
		auto goOn = [&]( const char *how ) {
			ASSERT_TRUE( game->LoadGame( file.string(), error ) ) << c.name << ", " << how << ": " << error;
			ASSERT_EQ( game->GetStepNumber(), c.saveAt ) << c.name << ", " << how;
			ASSERT_EQ( g_ProjectileSystem.GetLiveCount(), inFlight ) << c.name << ", " << how;
			if ( c.heroes ) {
				const Unit *hero = g_UnitManager.GetUnitByHandleWord( heroWord );
				ASSERT_NE( hero, nullptr ) << how;
				ASSERT_EQ( hero->GetAttachmentCount(), 1u ) << how;
				const DynamicModelAttachment *a = hero->GetAttachment( 0 );
				EXPECT_EQ( a->GetBone(), 2 ) << how;
				EXPECT_EQ( a->GetUnit().word, heroWord ) << how;
				EXPECT_FLOAT_EQ( a->GetOpacity(), 0.75f ) << how;
				EXPECT_EQ( AnimationOf( a ), heroAnimation ) << how;
				EXPECT_EQ( g_EffectArmourBonus.Get( hero ), 2.0f ) << how << ": the aura's armour once";
				const GameplayEffect *aura = g_BattleGearManager.FindUnitGear( hero, VALOUR_AURA )->GetEffect();
				EXPECT_EQ( aura->keptAttachments[0], nullptr ) << how;
				EXPECT_EQ( aura->keptAttachments[1], a ) << how << ": the aura's fastened model";
				EXPECT_EQ( aura->keptAttachments[2], nullptr ) << how;
			}
			next = resume;
			for ( uint32_t step = c.saveAt + 1; step <= c.until; step++ ) {
				run( step );
				ASSERT_EQ( game->GetStepNumber(), step ) << c.name << ", " << how;
				const std::string got = game->DescribeStateHash();
				if ( got == uninterrupted[step - c.saveAt - 1] ) {
					continue;
				}
				const std::map<int32_t, std::string> want = PartsByKey( uninterrupted[step - c.saveAt - 1] );
				const std::map<int32_t, std::string> have = PartsByKey( got );
				std::string							 parts;
				for ( const auto &[key, hash] : want ) {
					const auto it = have.find( key );
					parts += it == have.end() || it->second != hash ? " " + std::to_string( key ) : "";
				}
				FAIL() << c.name << ", " << how << ": step " << step << " differs in the parts" << parts;
			}
		};
		// the game that played on loads it, as the in-game menu does
		goOn( "loaded into the game that played on" );
		game->Stop();
		// a fresh game of the same process loads the file
		HeadlessGame second;
		game = &second;
		ASSERT_TRUE( game->Start( o, error ) ) << c.name << ": " << error;
		goOn( "loaded into a fresh game" );
		game->Stop();
	}
	RemoveSampleDataSet( data );
}

// The live units held in a work slot of an enemy building (handle words), and whether any slot holds a unit that
// is dead or no longer in the pool.
std::vector<uint32_t> AttackersInWorkSlots( bool &deadHeld ) {
	std::vector<uint32_t>	out;
	Q_List<Building>::Node *it = nullptr;
	deadHeld = false;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		for ( int32_t i = 0; i < b->GetWorkSlotCount(); i++ ) {
			const Unit *u = b->GetWorkSlotOccupant( i );
			if ( u == nullptr ) {
				continue;
			}
			if ( u->IsReleased() || u->IsDeadOrIncapacitated() ) {
				deadHeld = true;
			} else if ( u->GetPlayer() != b->GetOwner() ) {
				out.push_back( u->GetHandleWord() );
			}
		}
	}
	return out;
}

// A fight over buildings: the sample mission's wave attacks the local player's hall beside the runner's commands,
// and each attacker that takes a work slot of an enemy building is killed in it (those of even pool slots with
// gibbing allowed), by a rule of the game's state that every run follows alike. The game is saved at several
// steps: as the first attacker dies, once a killed one has left the pool, and twice as the fight goes on; each save
// loaded into the game that played on (the last one into a fresh game too) computes every part of the
// uninterrupted game's hash at every later step, and no work slot ever holds a dead unit or one no longer in the
// pool.
TEST( HeadlessContinuationTest, AFightOverBuildingsGoesOnFromEverySave ) {
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	std::filesystem::path data;
	BuildSampleDataSet( data, "qz_headless_fight_" );
	std::filesystem::create_directories( data / "Scripts" );
	std::filesystem::copy_file( QZ_SAMPLE_MISSION, data / "Scripts" / "SampleMission_Demo.so" );
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = SAMPLE_LEVEL_NAME;
	o.script = "SampleMission";
	o.players = 2;
	o.unitsPerPlayer = 3;
	o.seed = 11;
	o.stateHashing = false;
	o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
	const uint32_t					 until = 1200;
	const std::vector<RunnerCommand> commands = GenerateRunnerCommands( 11, 3, until );
	HeadlessGame					 first;
	HeadlessGame					*game = &first;
	std::string						 error;
	ASSERT_TRUE( game->Start( o, error ) ) << error;
	size_t				  next = 0;
	uint32_t			  killed = 0;
	std::vector<uint32_t> killedWords;
	bool				  deadHeld = false;
	// one step, the rule (a live attacker in a slot dies there), then the commands due, as the runner gives them
	auto				  step = [&]() {
		 if ( !game->Step() ) {
			 return false;
		 }
		 for ( const uint32_t word : AttackersInWorkSlots( deadHeld ) ) {
			 Unit *u = g_UnitManager.GetUnitByHandleWord( word );
			 killed++;
			 killedWords.push_back( word );
			 u->Kill( u->GetSlot() % 2 != 0 );
		 }
		 AttackersInWorkSlots( deadHeld );
		 return true;
	};
	auto give = [&]() {
		for ( ; next < commands.size() && commands[next].step <= game->GetStepNumber(); next++ ) {
			game->WriteCommand( commands[next] );
		}
	};
	std::vector<uint32_t>	 saveAt;
	std::vector<std::string> uninterrupted;
	bool					 anyGone = false;
	while ( game->GetStepNumber() < until ) {
		ASSERT_TRUE( step() );
		ASSERT_FALSE( deadHeld ) << "step " << game->GetStepNumber() << ": a work slot holds a dead unit";
		uninterrupted.push_back( game->DescribeStateHash() );
		const uint32_t n = game->GetStepNumber();
		const bool	   gone = std::any_of( killedWords.begin(), killedWords.end(),
										   []( uint32_t w ) { return g_UnitManager.GetUnitByHandleWord( w ) == nullptr; } );
		const bool	   save = ( killed > 0 && saveAt.empty() ) || ( gone && !anyGone ) ||
						  ( !saveAt.empty() && ( n == saveAt[0] + 150 || n == saveAt[0] + 400 ) );
		anyGone = anyGone || gone;
		if ( save && n + 50 < until ) {
			saveAt.push_back( n );
			ASSERT_TRUE( game->SaveGame( ( data / ( "fight" + std::to_string( n ) + ".sav" ) ).string(), error ) ) << error;
		}
		give();
	}
	ASSERT_GE( killed, 3u ) << "the attackers took too few work slots";
	ASSERT_GE( saveAt.size(), 3u );
	ASSERT_TRUE( anyGone ) << "no killed attacker left the pool";
	const uint32_t kills = killed;
	auto		   goOn = [&]( size_t k, const char *how ) {
		  const uint32_t from = saveAt[k];
		  ASSERT_TRUE( game->LoadGame( ( data / ( "fight" + std::to_string( from ) + ".sav" ) ).string(), error ) ) << how << ": " << error;
		  ASSERT_EQ( game->GetStepNumber(), from ) << how;
		  // the commands of the saved step come after the load, as the saving run gave them after its save
		  next = 0;
		  for ( ; next < commands.size() && commands[next].step < from; next++ ) {
		  }
		  give();
		  while ( game->GetStepNumber() < until ) {
			  ASSERT_TRUE( step() ) << how;
			  ASSERT_FALSE( deadHeld ) << how << ", step " << game->GetStepNumber() << ": a work slot holds a dead unit";
			  const uint32_t	 n = game->GetStepNumber();
			  const std::string &want = uninterrupted[n - 1];
			  const std::string	 got = game->DescribeStateHash();
			  give();
			  if ( got == want ) {
				  continue;
			  }
			  const std::map<int32_t, std::string> wantParts = PartsByKey( want ), gotParts = PartsByKey( got );
			  std::string						   parts;
			  for ( const auto &[key, hash] : wantParts ) {
				  const auto at = gotParts.find( key );
				  parts += at == gotParts.end() || at->second != hash ? " " + std::to_string( key ) : "";
			  }
			  FAIL() << how << " (saved at step " << from << "): step " << n << " differs in the parts" << parts;
		  }
	};
	for ( size_t k = 0; k < saveAt.size(); k++ ) {
		goOn( k, "loaded into the game that played on" );
	}
	EXPECT_GT( killed, kills ) << "the continued games kill as the first did";
	game->Stop();
	HeadlessGame second;
	game = &second;
	ASSERT_TRUE( game->Start( o, error ) ) << error;
	goOn( saveAt.size() - 1, "loaded into a fresh game" );
	game->Stop();
	RemoveSampleDataSet( data );
}

// Passive gear after a load, each effect as it stood when saved: one on stays on with its work done once (the
// aura's armour once, its activation time kept); a bought one left off (a purchase switches on only the gear it
// names), a suppressed one and one not bought stay off, as in the game that went on.
TEST_F( HeadlessSaveTest, PassiveGearHasItsEffectOnceAfterALoad ) {
	const std::filesystem::path file = data / "gear.sav";
	Run( 20 );
	Unit *sun = AddHero( SUN_HERO, 0 );
	// player 1's computer buys its level hero's blade at the start: taken back, so that this hero has it unbought
	// (a computer buys again only for a new decision, at its next war party)
	g_PlayerManager.GetPlayer( 1 )->PurchaseBattleGear( BLESSED_BLADE, false );
	Unit *night = AddHero( NIGHT_HERO, 1 );
	ASSERT_TRUE( sun != nullptr && night != nullptr );
	g_PlayerManager.GetPlayer( 0 )->PurchaseBattleGear( BLESSED_BLADE, true );
	g_BattleGearManager.FindUnitGear( night, VALOUR_AURA )->Suppress( false );
	Run( 40 );
	const uint32_t sunWord = sun->GetHandleWord(), nightWord = night->GetHandleWord();
	const float	   nightArmour = g_EffectArmourBonus.Get( night );
	const uint32_t auraStart = g_BattleGearManager.FindUnitGear( sun, VALOUR_AURA )->GetEffect()->activationTime;
	const float	   speed = sun->animationSpeedFactorA;
	std::string	   error;
	ASSERT_TRUE( game.SaveGame( file.string(), error ) ) << error;
	Run( 60 );
	ASSERT_TRUE( game.LoadGame( file.string(), error ) ) << error;

	sun = g_UnitManager.GetUnitByHandleWord( sunWord );
	night = g_UnitManager.GetUnitByHandleWord( nightWord );
	ASSERT_TRUE( sun != nullptr && night != nullptr );
	const struct {
		const char *name;
		Unit	   *unit;
		int32_t		gear;
		bool		on;
	} cases[] = {
		{ "the aura", sun, VALOUR_AURA, true },
		{ "the blade bought after it was given", sun, BLESSED_BLADE, false },
		{ "the suppressed aura", night, VALOUR_AURA, false },
		{ "the blade not bought", night, BLESSED_BLADE, false },
	};
	for ( const auto &c : cases ) {
		const BattleGear *g = g_BattleGearManager.FindUnitGear( c.unit, c.gear );
		ASSERT_NE( g, nullptr ) << c.name;
		EXPECT_EQ( g->IsActive(), c.on ) << c.name;
	}
	EXPECT_EQ( g_EffectArmourBonus.Get( sun ), 2.0f ) << "the aura's armour once";
	EXPECT_EQ( g_BattleGearManager.FindUnitGear( sun, VALOUR_AURA )->GetEffect()->activationTime, auraStart );
	EXPECT_FLOAT_EQ( sun->animationSpeedFactorA, speed );
	EXPECT_EQ( g_EffectArmourBonus.Get( night ), nightArmour );
	EXPECT_TRUE( g_BattleGearManager.FindUnitGear( night, VALOUR_AURA )->suppressed != 0 );
	// the blade switched on (as the purchase command does for the gear it names), saved and loaded: on, its
	// blessing once
	ASSERT_TRUE( g_BattleGearManager.FindUnitGear( sun, BLESSED_BLADE )->Activate() );
	ASSERT_FLOAT_EQ( sun->animationSpeedFactorA, speed * 1.25f );
	ASSERT_TRUE( game.SaveGame( file.string(), error ) ) << error;
	ASSERT_TRUE( game.LoadGame( file.string(), error ) ) << error;
	sun = g_UnitManager.GetUnitByHandleWord( sunWord );
	EXPECT_TRUE( g_BattleGearManager.FindUnitGear( sun, BLESSED_BLADE )->IsActive() );
	EXPECT_FLOAT_EQ( sun->animationSpeedFactorA, speed * 1.25f );
	EXPECT_EQ( g_EffectArmourBonus.Get( sun ), 2.0f );
}

// The computer players' section and its continuation entry of a running game with a computer player, read with
// the program's class versions: read back they give the same part and the same bytes; the section cut short is
// refused and leaves no computer player half read.
TEST_F( HeadlessSaveTest, TheComputerPlayersSectionReadsBackWhole ) {
	Run( 120 );
	ASSERT_GT( g_ComputerOpponentManager.GetActiveCount(), 0u );
	SavedClassVersions table;
	{
		const std::filesystem::path path = data / "versions.bin";
		Q_File						out, in;
		ASSERT_TRUE( out.OpenWrite( EnginePathOf( path ) ) && table.Write( out ) && out.Close() );
		ASSERT_TRUE( in.OpenRead( EnginePathOf( path ) ) && table.Read( in ) );
	}
	g_SavedClassVersions = &table;
	auto write = [this]( const char *name, bool ( *save )( Q_File & ) ) {
		const std::filesystem::path path = data / name;
		{
			Q_File file;
			EXPECT_TRUE( file.OpenWrite( EnginePathOf( path ) ) );
			EXPECT_TRUE( save( file ) );
			file.Close();
		}
		std::ifstream in( path, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	};
	const std::vector<uint8_t> bytes = write( "ai.bin", SaveComputerSection );
	const std::vector<uint8_t> entry = write( "ai-entry.bin", SaveComputerContinuation );
	ASSERT_GT( bytes.size(), 100u );
	const std::string part = PartsByKey( game.DescribeStateHash() )[STATE_HASH_AI];
	for ( const size_t cut : { size_t( 5 ), bytes.size() / 2, bytes.size() - 1 } ) {
		Q_ByteReader in( bytes.data(), static_cast<uint32_t>( cut ) );
		EXPECT_FALSE( ReadComputerSection( in ) ) << cut;
		EXPECT_FALSE( g_ComputerOpponentManager.IsInitialised() ) << cut;
	}
	Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	ASSERT_TRUE( ReadComputerSection( in ) );
	EXPECT_EQ( in.GetRemaining(), 0u );
	Q_ByteReader rest( entry.data(), static_cast<uint32_t>( entry.size() ) );
	ASSERT_TRUE( ReadComputerContinuation( rest ) );
	EXPECT_EQ( PartsByKey( game.DescribeStateHash() )[STATE_HASH_AI], part );
	EXPECT_EQ( write( "ai-again.bin", SaveComputerSection ), bytes );
	EXPECT_EQ( write( "ai-entry-again.bin", SaveComputerContinuation ), entry );
	g_SavedClassVersions = nullptr;
}

TEST_F( HeadlessSaveTest, AFileTheGameRefusesLeavesTheGameRunning ) {
	Run( 10 );
	const std::filesystem::path file = data / "damaged.sav";
	{
		std::ofstream out( file, std::ios::binary );
		out << "STVL this is no saved game";
	}
	std::string error;
	EXPECT_FALSE( game.LoadGame( file.string(), error ) );
	EXPECT_NE( error.find( "refused" ), std::string::npos ) << error;
	EXPECT_FALSE( game.LoadGame( ( data / "missing.sav" ).string(), error ) );
	ASSERT_TRUE( game.Step() );
	EXPECT_EQ( game.GetStepNumber(), 11u );
}

} // namespace
