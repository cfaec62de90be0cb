// The buildings section of the running sample game: written through the installed section with the decals, read
// back in place as a load reads them (the previews and images gone first) with its continuation entry, the
// buildings (but for their model instances' step clocks), the previews and images and the bytes are the saved
// ones, and the game runs on.

#include "SampleGameFixture.h"

#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingSave.h"
#include "buildings/GhostBuilding.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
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
	// the local player plans a building of the same type beside it
	GhostBuilding *ghost = g_GhostBuildingManager.Create( queued->GetType(), queued->GetOwner(), queued->position + Q_Vector( 12.0f, 0.0f, 0.0f ),
														  Q_Quaternion(), 0 );
	ASSERT_NE( ghost, nullptr );
	const uint32_t ghostWord = ghost->GetHandleWord();
	const Q_Vector ghostAt = ghost->position;
	ASSERT_TRUE( RunSteps( 5 ) );

	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );
	g_SavedClassVersions = table.get();
	const std::vector<uint8_t> decals = files.Save( GetSaveSection( SECTION_DECALS ).write );
	const std::vector<uint8_t> bytes = files.Save( GetSaveSection( SECTION_BUILDINGS ).write );
	const std::vector<uint8_t> rest = files.Save( SaveBuildingsContinuation );
	ASSERT_FALSE( bytes.empty() );
	const std::vector<uint64_t> saved = BuildingParts();
	const uint32_t				word = queued->GetHandleWord();
	const uint32_t				imageWord = queued->visualBuilding->GetHandleWord();
	const uint32_t				images = g_VisualBuildingManager.GetUsedCount();

	// as after a game's end: the previews and images go with their decals, then the decals come back
	g_GhostBuildingManager.Reset();
	g_VisualBuildingManager.PrepareForLoad();
	ASSERT_TRUE( files.Load( decals, GetSaveSection( SECTION_DECALS ).read ) );
	ASSERT_TRUE( files.Load( bytes, GetSaveSection( SECTION_BUILDINGS ).read ) );
	ASSERT_TRUE( files.Load( rest, LoadBuildingsContinuation ) );
	FinishBuildingsLoad();
	EXPECT_EQ( BuildingParts(), saved );
	for ( const std::vector<uint8_t> *before : { &decals, &bytes } ) {
		const std::vector<uint8_t> again = files.Save( GetSaveSection( before == &decals ? SECTION_DECALS : SECTION_BUILDINGS ).write );
		ASSERT_EQ( again.size(), before->size() );
		for ( size_t i = 0; i < before->size(); i++ ) {
			ASSERT_EQ( again[i], ( *before )[i] ) << "first difference at " << i << ( before == &decals ? " of the decals" : "" );
		}
	}
	g_SavedClassVersions = nullptr;

	Building *loaded = g_BuildingManager.Resolve( ObjectHandle( word ) );
	ASSERT_NE( loaded, nullptr );
	EXPECT_GT( loaded->GetQueueLength(), 0u );
	ASSERT_NE( loaded->visualBuilding, nullptr );
	EXPECT_EQ( loaded->visualBuilding->GetHandleWord(), imageWord );
	EXPECT_EQ( loaded->visualBuilding->GetBuilding(), loaded );
	EXPECT_NE( loaded->visualBuilding->GetModel(), nullptr );
	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), images );
	const GhostBuilding *back = g_GhostBuildingManager.GetGhostAt( ObjectHandle( ghostWord ).GetSlot() );
	EXPECT_EQ( back->GetHandleWord(), ghostWord );
	EXPECT_EQ( back->GetType(), queued->GetType() );
	EXPECT_TRUE( back->position.IsNear( ghostAt, 0.0f ) );
	EXPECT_NE( back->GetModel(), nullptr );
	EXPECT_TRUE( RunSteps( 100 ) );
}
