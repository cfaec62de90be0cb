// The buildings section of the running sample game: written through the installed section, read back in place
// with its continuation entry, the buildings (but for their model instances' step clocks) and the bytes are the
// saved ones, and the game runs on.

#include "SampleGameFixture.h"

#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingSave.h"
#include "persist/SaveSections.h"
#include "tests/persist/RecordFiles.h"
#include "world/PlayerManager.h"

namespace {

// The buildings' state without their model instances, whose step clocks the model record restarts on loading.
std::vector<uint64_t> BuildingParts() {
	std::vector<uint64_t>	out;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		StateHash h;
		h.AddU32( b->GetHandleWord() );
		h.AddI32( b->GetType() );
		h.AddI32( b->GetState() );
		h.AddFloat( b->GetHitPoints() );
		b->FootprintObject::AddStateToHash( h );
		b->AddFireStateToHash( h );
		b->GetQueue().AddToStateHash( h );
		h.AddU32( b->GetGarrisonCount() );
		h.AddI32( b->GetWorkSlotCount() );
		h.AddI32( b->GetGatherPointCount() );
		out.push_back( h.Get() );
	}
	StateHash w;
	g_BoneControllerPool.AddToStateHash( w );
	out.push_back( w.Get() );
	return out;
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
	const std::vector<uint64_t> saved = BuildingParts();
	const uint32_t				word = queued->GetHandleWord();

	ASSERT_TRUE( files.Load( bytes, GetSaveSection( SECTION_BUILDINGS ).read ) );
	ASSERT_TRUE( files.Load( rest, LoadBuildingsContinuation ) );
	FinishBuildingsLoad();
	EXPECT_EQ( BuildingParts(), saved );
	const std::vector<uint8_t> again = files.Save( GetSaveSection( SECTION_BUILDINGS ).write );
	ASSERT_EQ( again.size(), bytes.size() );
	for ( size_t i = 0; i < bytes.size(); i++ ) {
		ASSERT_EQ( again[i], bytes[i] ) << "first difference at " << i;
	}
	g_SavedClassVersions = nullptr;

	Building *loaded = g_BuildingManager.Resolve( ObjectHandle( word ) );
	ASSERT_NE( loaded, nullptr );
	EXPECT_GT( loaded->GetQueueLength(), 0u );
	EXPECT_NE( loaded->visualBuilding, nullptr );
	EXPECT_TRUE( RunSteps( 100 ) );
}
