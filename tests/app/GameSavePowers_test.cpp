// The powers and audio sections of the running sample game: written through the installed sections, read back in
// place with the powers entry, the powers' state and the bytes are the saved ones, and the game runs on.

#include "SampleGameFixture.h"

#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/StateHash.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveSections.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffectManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/PowersSave.h"
#include "powers/TechniqueManager.h"
#include "tests/persist/RecordFiles.h"

namespace {

// Gives one hash per manager, in the order of the list, and a last one for the pending events.
// Keeping them apart lets a failed comparison name the part by its index: 0 is the gameplay
// effects, 6 the event queue.
std::vector<uint64_t> PowersParts() {
	std::vector<uint64_t> out;
	for ( const StateHashContributor *c : std::initializer_list<const StateHashContributor *>{
			  &g_GameplayEffectManager, &g_BattleGearManager, &g_GrowingMagicRadiusManager, &g_PlaceOfPowerManager,
			  &g_TechniqueManager, &g_GlobalSpellManager } ) {
		StateHash h;
		c->AddToStateHash( h );
		out.push_back( h.Get() );
	}
	// Events are folded in queue order by index, time and type, so a reordered or renumbered queue
	// changes the hash as well as a lost event.
	StateHash events;
	for ( const GameEvent *e = g_GameEventQueue.GetFirstPending(); e != nullptr; e = g_GameEventQueue.GetNextPending( e ) ) {
		events.AddI32( e->index );
		events.AddU32( e->time );
		events.AddI32( e->type );
	}
	out.push_back( events.Get() );
	return out;
}

} // namespace

class GameSavePowersTest : public SampleGameTest {};

TEST_F( GameSavePowersTest, TheSectionsReadBackInTheRunningGame ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( RunSteps( 30 ) );
	for ( int32_t section : { SECTION_MAGIC, SECTION_AUDIO, SECTION_GAME_TIME, SECTION_TURN_SYSTEM, SECTION_UNIT_GENERATORS } ) {
		ASSERT_NE( GetSaveSection( section ).write, nullptr ) << section;
		ASSERT_NE( GetSaveSection( section ).read, nullptr ) << section;
	}
	// Puts a blast 500 past the current game time. No step runs before the saves, so the queue
	// still holds it when they are written.
	g_GameEventQueue.AddImpactBlast( g_GameClock.GetGameTime() + 500, Q_Vector( 5.0f, 5.0f, 0.0f ), 1 );

	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );
	// The global only borrows the table. The unique_ptr owns it, so the table has to live through
	// each save and load below.
	g_SavedClassVersions = table.get();
	const std::vector<uint8_t>	powers = files.Save( GetSaveSection( SECTION_MAGIC ).write );
	const std::vector<uint8_t>	rest = files.Save( SavePowersContinuation );
	const std::vector<uint8_t>	audio = files.Save( GetSaveSection( SECTION_AUDIO ).write );
	const std::vector<uint64_t> saved = PowersParts();
	ASSERT_FALSE( powers.empty() );
	ASSERT_FALSE( audio.empty() );

	// The section, its continuation and the finishing call come in this order, over the live
	// state. The hashes are compared after the finish.
	ASSERT_TRUE( files.Load( powers, GetSaveSection( SECTION_MAGIC ).read ) );
	ASSERT_TRUE( files.Load( rest, LoadPowersContinuation ) );
	FinishPowersLoad();
	ASSERT_TRUE( files.Load( audio, GetSaveSection( SECTION_AUDIO ).read ) );
	EXPECT_EQ( PowersParts(), saved );
	// Saving again and comparing bytes also covers stored values that the hashes leave out.
	EXPECT_EQ( files.Save( GetSaveSection( SECTION_MAGIC ).write ), powers );
	EXPECT_EQ( files.Save( SavePowersContinuation ), rest );
	EXPECT_EQ( files.Save( GetSaveSection( SECTION_AUDIO ).write ), audio );
	g_SavedClassVersions = nullptr;
	EXPECT_TRUE( RunSteps( 50 ) );
}
