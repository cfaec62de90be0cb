/*
 * Measures what the visual object manager spends on a frame of visible companions: updating them,
 * then filing them for drawing. Objects of four types are created and their companions put by hand
 * into the culler's visible list, so no culling pass is needed. Everything lives in global
 * managers and service hooks, so the order of set-up and its undoing after the loop matter.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/ObjectHandlePools.h"
#include "base/Q_SinTable.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/VisualModel.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"

namespace {

// 2500 visible companions (a tenth always transparent, a tenth swaying, a tenth in the separate list),
// models that draw nothing: the per-frame update and filing of every one.
void BM_VisualObjectsUpdateAndFile( benchmark::State &state ) {
	BuildSinCosTables();
	g_ObjectHandlePools.Init();
	g_ObjectManager.Init();
	g_VisualObjectManager.Init();
	SetUpVisualObjectHooks();
	// Hands out a fresh default model for any request; releaseModel below is its counterpart and
	// must delete what this one allocates.
	g_VisualModelServices.createModel = []( int32_t, int32_t, bool ) -> VisualModel * { return new VisualModel(); };
	g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
	const ObjectModelSet set = { { 100, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
	DefineObjectModelSet( 0, &set );
	for ( int32_t t = 0; t < 4; t++ ) {
		ObjectTypeValues v = MakeObjectTypeValues();
		v.modelSet = 0;
		v.alwaysTransparent = t == 1;
		v.sway = t == 2;
		v.swaySpring = 2.0f;
		v.swayDamping = 1.0f;
		v.separateList = t == 3;
		DefineObjectType( t, &v );
	}
	Q_List<void> &visible = g_ObjectVisibilityCuller.GetVisibleList( VisualObjectManager::CULLER_SLOT );
	for ( uint32_t i = 0; i < ObjectManager::POOL_SIZE; i++ ) {
		// Last digits 0 to 6 give the plain type 0, then 7 gives 1, 8 gives 2 and 9 gives 3.
		const int32_t type = i % 10 < 7 ? 0 : static_cast<int32_t>( i % 10 ) - 6;
		Object		 *o = g_ObjectManager.CreateObject(
				  type, 9, Q_Vector( static_cast<float>( i % 50 ) * 5.0f, static_cast<float>( i / 50 ) * 5.0f, 0.0f ), Q_Quaternion() );
		if ( o != nullptr && o->GetCompanion() != nullptr ) {
			// The list holds void pointers, so the address stored must be that of the BaseObject
			// part for a cast back to BaseObject to be valid.
			visible.Append( static_cast<BaseObject *>( static_cast<VisualObject *>( o->GetCompanion() ) ) );
		}
	}
	uint32_t t = 0;
	for ( auto _ : state ) {
		t += 16;
		g_VisualObjectManager.UpdateVisible( t );
		g_VisualObjectManager.FileForDrawing();
		// The lists are drawn with the clock stopped, so the result covers updating and filing
		// alone.
		state.PauseTiming();
		for ( int32_t list = 1; list <= 5; list++ ) {
			g_VisualObjectManager.DrawList( list );
		}
		state.ResumeTiming();
	}
	state.counters["companions"] = static_cast<double>( visible.GetCount() );
	// The list belongs to the global culler and outlives this function, so it is emptied before
	// the objects it points to go away.
	visible.RemoveAll();
	g_VisualObjectManager.Kill();
	g_ObjectManager.Kill();
	SetDownVisualObjectHooks();
	// Reset only after both managers are killed, so releaseModel is still in place for models
	// given back until then.
	g_VisualModelServices = {};
	ClearObjectTypes();
	g_ObjectHandlePools.Kill();
}
BENCHMARK( BM_VisualObjectsUpdateAndFile )->Unit( benchmark::kMillisecond );

} // namespace
