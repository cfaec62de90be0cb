// The minimap's forced repaint with fog over a 256 x 256 map, 1000 units and 500 buildings; the marker pass with
// 32 markers, 8 pings and 256 waypoint lines (no device: the queues are emptied by the flush).

#include <benchmark/benchmark.h>

#include <vector>

#include "hud/ConsoleAlerts.h"
#include "hud/Minimap.h"
#include "hud/MinimapView.h"

namespace {

// A fixed world computed from the index alone, without random numbers, so runs are comparable.
// Owners, visibility and fog are mixed so that a repaint meets the different cases.
class BusySource : public MinimapSource {
public:
	BusySource() {
		for ( uint32_t i = 0; i < 1000; i++ ) {
			MinimapUnit u;
			// 37 and 91 are odd, so the positions scatter over the map and repeat after 256 units:
			// 1000 units share 256 points. Unit 7 is at (3, 125).
			u.x = static_cast<float>( ( i * 37 ) % 256 );
			u.y = static_cast<float>( ( i * 91 ) % 256 );
			u.owner = static_cast<int32_t>( i % 4 );
			u.hasPlayer = true;
			// Every third unit, from unit 0 on, is unseen: 334 of the 1000.
			u.seenByLocal = ( i % 3 ) != 0;
			// Gives each unit its own colour. From unit 256 the sum carries into the next bytes
			// (0xFF010000), but the top byte stays 0xFF.
			u.colour = 0xFF00FF00u + i;
			units.push_back( u );
		}
		for ( uint32_t i = 0; i < 500; i++ ) {
			MinimapBuilding b;
			b.x = static_cast<float>( ( i * 53 ) % 256 );
			b.y = static_cast<float>( ( i * 29 ) % 256 );
			b.owner = static_cast<int32_t>( i % 4 );
			b.revealed = ( i % 2 ) != 0;
			b.colour = 0xFFFF0000u + i;
			buildings.push_back( b );
		}
	}
	bool	HasFog() override { return true; }
	int32_t GetFogAt( float x, float y ) override {
		const int32_t k = static_cast<int32_t>( x ) ^ static_cast<int32_t>( y );
		// The low two bits of x xor y give a fine pattern: a quarter shrouded, a quarter unseen,
		// half seen. (5, 4) gives 1, which is unseen.
		return ( k & 3 ) == 0 ? FOG_SHROUDED : ( ( k & 3 ) == 1 ? FOG_UNSEEN : FOG_SEEN );
	}
	void ForEachBuilding( void ( *visit )( const MinimapBuilding &, void * ), void *d ) override {
		for ( const MinimapBuilding &b : buildings ) {
			visit( b, d );
		}
	}
	void ForEachUnit( void ( *visit )( const MinimapUnit &, void * ), void *d ) override {
		for ( const MinimapUnit &u : units ) {
			visit( u, d );
		}
	}

	std::vector<MinimapUnit>	 units;
	std::vector<MinimapBuilding> buildings;
};

bool InitMap( Minimap &map ) {
	const std::vector<uint16_t> picture( Minimap::SIZE * Minimap::SIZE, 0x7BEF );
	MinimapTerrain				t;
	t.extentX = t.extentY = 256.0f;
	// 128 cells of 2 units cover the extent of 256, so these three values must change together.
	t.cellSize = 2.0f;
	t.columns = t.rows = 128;
	const float borders[4] = { 4, 4, 4, 4 };
	return map.Init( t, picture.data(), borders );
}

void BM_MinimapForcedRefresh( benchmark::State &state ) {
	// Declared before the map, which is handed its address, so the source is destroyed after it.
	BusySource source;
	Minimap	   map;
	map.SetSource( &source );
	if ( !InitMap( map ) ) {
		state.SkipWithError( "no minimap" );
		return;
	}
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( map.Refresh( true ) );
	}
}
BENCHMARK( BM_MinimapForcedRefresh );

void BM_MinimapMarkerPass( benchmark::State &state ) {
	// Sets up the shared minimap and not a local one, so it has to be released by hand at the end.
	if ( !InitMap( g_Minimap ) ) {
		state.SkipWithError( "no minimap" );
		return;
	}
	g_MinimapViewServices = {};
	g_MinimapViewServices.getCameraTarget = []( float &x, float &y ) {
		x = y = 128.0f;
		return true;
	};
	g_MinimapViewServices.getWaypointLine = []( Q_Vector *out, uint32_t max ) {
		for ( uint32_t i = 0; i < max; i++ ) {
			out[i] = Q_Vector( static_cast<float>( i % 256 ), static_cast<float>( ( i * 7 ) % 256 ), 0.0f );
		}
		// Fills whatever room the caller offers, so the waypoint line is at its longest in every
		// pass.
		return max;
	};
	g_ConsoleAlerts.Reset();
	for ( uint32_t i = 0; i < 8; i++ ) {
		g_ConsoleAlerts.AddAttackPing( Q_Vector( static_cast<float>( i ) * 30.0f, 10.0f, 0.0f ), 0 );
	}
	MinimapView view;
	view.SetRect( 0.0f, 0.75f, 0.2f, 0.25f );
	for ( auto _ : state ) {
		// Markers are added again in each iteration because drawing uses them up. The kinds 0 to 4
		// take turns.
		for ( uint32_t i = 0; i < MinimapView::MARKERS; i++ ) {
			view.AddMarker( Q_Vector( static_cast<float>( i ) * 8.0f, 100.0f, 0.0f ), static_cast<int32_t>( i % 5 ) );
		}
		view.Draw();
		benchmark::DoNotOptimize( view.GetLineCount() );
	}
	g_Minimap.Release();
	g_MinimapViewServices = {};
}
BENCHMARK( BM_MinimapMarkerPass );

} // namespace
