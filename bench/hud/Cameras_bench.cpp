// The game camera's frame with a held scroll key against the boundary, its ground height, and a camera path
// evaluated by distance over 20 keys.

#include <benchmark/benchmark.h>

#include <cmath>

#include "hud/GameCamera.h"
#include "world/CameraPath.h"

namespace {

// The time that the getTime service returns. It stands at namespace scope because the lambda
// captures nothing, and it is not reset, so time keeps rising when the benchmark function is
// called again.
uint32_t s_Now = 0;

CameraArea HillyArea() {
	CameraArea a;
	a.worldWidth = a.worldHeight = 256.0f;
	a.grid.columns = a.grid.rows = 65;
	// 65 points a side make 64 cells of 4 units, which is exactly the world's 256.
	a.grid.spacing = 4.0f;
	a.grid.heights.resize( 65 * 65 );
	for ( uint32_t i = 0; i < a.grid.heights.size(); i++ ) {
		// Row by row, 65 heights to a row: index 70 is column 5 of row 1, so its height is 3 *
		// sin(1.5) + 0.05, about 3.04.
		a.grid.heights[i] = 3.0f * std::sin( static_cast<float>( i % 65 ) * 0.3f ) + static_cast<float>( i / 65 ) * 0.05f;
	}
	return a;
}

void BM_GameCameraUpdateScrollingAgainstTheBoundary( benchmark::State &state ) {
	g_GameCameraServices = {};
	g_GameCameraServices.getTime = [] { return s_Now; };
	g_GameCameraServices.isClockPaused = [] { return false; };
	g_GameCameraServices.getFramesPerSecond = [] { return 60.0f; };
	g_GameCameraServices.getScrollSpeed = [] { return 1.0f; };
	g_GameCameraServices.getMargins = []( float m[4] ) {
		m[0] = m[1] = m[2] = m[3] = 8.0f;
		return true;
	};
	GameCamera camera;
	camera.InitArea( HillyArea() );
	camera.Activate();
	// With a margin of 8 the right limit is 256 - 8 = 248, so a target at 250 starts beyond it and
	// the held key has no room to scroll.
	camera.SetTarget( 250.0f, 128.0f );
	for ( auto _ : state ) {
		s_Now += 16;
		camera.Keys().right = true; // pressed against the right margin every frame
		camera.Update();
		benchmark::DoNotOptimize( camera.GetTargetX() );
	}
	g_GameCameraServices = {};
}
BENCHMARK( BM_GameCameraUpdateScrollingAgainstTheBoundary );

void BM_GameCameraGroundHeight( benchmark::State &state ) {
	GameCamera camera;
	camera.InitArea( HillyArea() );
	float x = 0.0f;
	for ( auto _ : state ) {
		// Walks a diagonal of the area so that successive calls hit different cells. x wraps after
		// the first value above 250, about 250.4, where y is about 4.6, so both stay within 0 to
		// 256.
		x = x > 250.0f ? 0.0f : x + 0.73f;
		benchmark::DoNotOptimize( camera.GetGroundHeight( x, 255.0f - x ) );
	}
}
BENCHMARK( BM_GameCameraGroundHeight );

void BM_CameraPathEvaluateByDistance( benchmark::State &state ) {
	CameraPath path;
	path.byDistance = true;
	for ( int i = 0; i < 20; i++ ) {
		CameraPathKey k;
		k.position = Q_Vector( static_cast<float>( i ) * 10.0f, 20.0f * std::sin( static_cast<float>( i ) ), 15.0f );
		path.keys.push_back( k );
	}
	path.timing.AddKey( Q_Vector( 0.0f, 0.0f, 0.0f ) );
	path.timing.AddKey( Q_Vector( 0.5f, 0.3f, 0.0f ) );
	path.timing.AddKey( Q_Vector( 1.0f, 1.0f, 0.0f ) );
	// The tangents are prepared once the last timing key is in, and before Build.
	path.timing.PrepareTangents( false );
	path.Build();
	float		 t = 0.0f;
	Q_Vector	 p;
	Q_Quaternion q;
	for ( auto _ : state ) {
		// The wrap tests the previous value, so one evaluation a lap, of about 1430 steps, gets a
		// t slightly above 1.
		t = t > 1.0f ? 0.0f : t + 0.0007f;
		path.Evaluate( t, p, q );
		benchmark::DoNotOptimize( p );
	}
}
BENCHMARK( BM_CameraPathEvaluateByDistance );

} // namespace
