// The buildings section of the running sample game: written through the installed section, read back in place
// with its continuation entry, the buildings' hash and the bytes are the saved ones, and the game runs on.

#include "SampleGameFixture.h"

#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingSave.h"
#include "persist/SaveSections.h"
#include "tests/persist/RecordFiles.h"
#include "world/PlayerManager.h"

namespace {

uint64_t BuildingsHash() {
	struct Found {
		uint64_t hash = 0;
	} found;
	g_StateHashRegistry.ComputeEach(
		[]( int32_t key, uint64_t hash, void *context ) {
			if ( key == STATE_HASH_BUILDINGS ) {
				static_cast<Found *>( context )->hash = hash;
			}
		},
		&found );
	return found.hash;
}

} // namespace

class GameSaveBuildingsTest : public SampleGameTest {};

TEST_F( GameSaveBuildingsTest, TheSectionReadsBackToTheSavedBuildings ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( RunSteps( 20 ) );
	ASSERT_NE( GetSaveSection( SECTION_BUILDINGS ).write, nullptr );
	ASSERT_GT( g_BuildingManager.CountLive(), 0u );
	// a queue with what its owner paid, on the first building that takes a unit
	Q_List<Building>::Node *it = nullptr;
	Building			   *queued = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr && queued == nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		for ( int32_t unitType = 0; unitType < 80 && queued == nullptr; unitType++ ) {
			if ( b->IsComplete() && b->Enqueue( ProductionQueue::KIND_UNIT, unitType, 20, 10, 0 ) ) {
				queued = b;
			}
		}
	}
	ASSERT_NE( queued, nullptr );
	ASSERT_TRUE( RunSteps( 5 ) );

	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );
	g_SavedClassVersions = table.get();
	const std::vector<uint8_t> bytes = files.Save( GetSaveSection( SECTION_BUILDINGS ).write );
	const std::vector<uint8_t> rest = files.Save( SaveBuildingsContinuation );
	ASSERT_FALSE( bytes.empty() );
	const uint64_t saved = BuildingsHash();
	const uint32_t word = queued->GetHandleWord();

	ASSERT_TRUE( files.Load( bytes, GetSaveSection( SECTION_BUILDINGS ).read ) );
	ASSERT_TRUE( files.Load( rest, LoadBuildingsContinuation ) );
	FinishBuildingsLoad();
	EXPECT_EQ( BuildingsHash(), saved );
	EXPECT_EQ( files.Save( GetSaveSection( SECTION_BUILDINGS ).write ), bytes );
	g_SavedClassVersions = nullptr;

	Building *loaded = g_BuildingManager.Resolve( ObjectHandle( word ) );
	ASSERT_NE( loaded, nullptr );
	EXPECT_GT( loaded->GetQueueLength(), 0u );
	EXPECT_NE( loaded->visualBuilding, nullptr );
	EXPECT_TRUE( RunSteps( 100 ) );
}
