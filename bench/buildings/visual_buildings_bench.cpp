/*
 * Times one manager update plus six draw passes over building images that are all in the culler's
 * visible list. ImageScene swaps its own rows into database table 25, installs hooks that hand out
 * empty models, then fills the building pool, and its destructor puts the table and hooks back.
 * The managers, tables and hooks are global, so the scene has to live as long as the timed loop.
 */
#include <benchmark/benchmark.h>

#include "base/Q_SinTable.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "database/DatLoader.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/VisualModel.h"

namespace {

// A model that only takes its settings: the images' own work is what is measured.
class NullModel : public VisualModel {};

// 500 buildings of one type with their images, all listed in view.
class ImageScene {
public:
	ImageScene() {
		for ( int32_t t = 0; t < 42; t++ ) {
			BuildingTypeRecord &r = types[t];
			r.id = static_cast<uint32_t>( t );
			// The array starts zeroed, and 0 is also the id of a real row, so these fields are set
			// to -1 explicitly.
			r.field27 = r.field28 = r.field29 = r.field36 = r.field50 = r.field94 = -1;
		}
		types[0].present = 1;
		types[0].field5 = 1;
		types[0].field7 = 1000;
		types[0].field74 = 10;
		saved = g_DatabaseTables[25];
		savedLength = g_DatabaseTableLengths[25];
		g_DatabaseTables[25] = types;
		g_DatabaseTableLengths[25] = 42;
		BuildSinCosTables();
		g_VisualModelServices.createModel = []( int32_t, int32_t, bool ) -> VisualModel * { return new NullModel; };
		g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
		g_VisualBuildingManager.Init();
		g_BuildingManager.Init();
		for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
			// Rows of 25 buildings, 4 apart: i = 27 gives x = 2 * 4 = 8 and y = 1 * 4 = 4.
			const Q_Vector at( static_cast<float>( i % 25 ) * 4.0f, static_cast<float>( i / 25 ) * 4.0f, 0.0f );
			Building	  *b = g_BuildingManager.CreateBuilding( 0, 0, at, Q_Quaternion(), 1 );
			if ( b != nullptr && b->visualBuilding != nullptr ) {
				// No culling pass runs in this benchmark, so the visible list is filled by hand.
				g_ObjectVisibilityCuller.GetVisibleList( VisualBuildingManager::CULLER_SLOT ).Append( static_cast<BaseObject *>( b->visualBuilding ) );
				g_VisualBuildingManager.MarkInView( b->visualBuilding );
				images++;
			}
		}
	}
	~ImageScene() {
		// The list holds plain pointers to the images, so it is emptied before the managers are
		// killed.
		g_ObjectVisibilityCuller.GetVisibleList( VisualBuildingManager::CULLER_SLOT ).RemoveAll();
		g_BuildingManager.Kill();
		g_VisualBuildingManager.Kill();
		// Reset only after both managers are killed, so releaseModel is still set while they shut
		// down.
		g_VisualModelServices = {};
		g_DatabaseTables[25] = saved;
		g_DatabaseTableLengths[25] = savedLength;
	}

	uint32_t images = 0;

private:
	BuildingTypeRecord types[42] = {};
	DatabaseRecord	  *saved;
	uint32_t		   savedLength;
};

} // namespace

// One frame of 500 images in view: the update and every draw pass.
static void BM_FiveHundredImagesFrame( benchmark::State &state ) {
	ImageScene scene;
	uint32_t   t = 1000;
	for ( auto _ : state ) {
		g_VisualBuildingManager.Update( t );
		for ( int32_t pass = 1; pass <= 6; pass++ ) {
			g_VisualBuildingManager.DrawPass( pass );
		}
		t += 16;
	}
	state.counters["images"] = scene.images;
	state.SetItemsProcessed( static_cast<int64_t>( state.iterations() ) * scene.images );
}
BENCHMARK( BM_FiveHundredImagesFrame )->Unit( benchmark::kMicrosecond );
