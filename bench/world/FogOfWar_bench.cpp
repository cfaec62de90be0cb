/*
 * Times the two halves of the fog of war, the sight update and the display update, for 1000 moving
 * units of eight players. FogGame sets up the players, the terrain and the fog globals, and serves
 * as the sight source that hands the units over through ForEachUnit. Each iteration moves the
 * units outside the timing, so the timed call has fresh changes to work on.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_Frustum.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "tests/terrain/TerrainFixture.h"
#include "world/BaseObject.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/PlayerManager.h"
#include "world/SightOffsetTable.h"

namespace {

// Supplies the overrides FootprintObject needs. The culling and proximity hooks are empty, so a
// seer takes part in sight alone.
class Seer : public FootprintObject {
public:
	void SetScale( const Q_Vector &v ) override { StoreScale( v ); }
	void SetScaleModifier( const Q_Vector &v ) override { StoreScaleModifier( v ); }
	void UpdateCullingCell() override {}
	void UpdateProximityEntry() override {}
};

constexpr int32_t PLAYERS = 8;
constexpr int32_t UNITS = 1000;

// Eight enemies on a 256 x 256-cell terrain of cell 2 (16 x 16-cell patches, every one in view), 1000 units of
// sight radius 16 shared among them; every step each unit moves a little.
class FogGame : public FogSightSource {
public:
	Q_Terrain		  terrain;
	std::vector<Seer> seers = std::vector<Seer>( UNITS );
	std::mt19937	  random{ 777 };

	FogGame() {
		g_GameOptions.gameType = 2;
		g_GameSetup.ResetSlots();
		for ( int32_t s = 0; s < PLAYERS; s++ ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			// A team of its own for each slot makes the players enemies, so none shares sight as
			// an ally.
			g_GameSetup.slots[s].team = s;
		}
		TerrainForm				  form = SmallTerrainForm( 256, 256, {} );
		TerrainTextureChannelForm channel;
		channel.across = channel.down = 16;
		channel.indices.assign( 16 * 16, -1 );
		form.channels.push_back( channel );
		form.tileWidth = form.tileHeight = 64;
		LoadTerrainBytes( terrain, TerrainBytes( form ) );
		static Q_Frustum whole;
		Q_Matrix		 view;
		const Q_Vector	 eye( 256.0f, 256.0f, 2000.0f );
		Q_Rasterizer::BuildLookAtMatrix( view, eye, Q_Vector( 256.0f, 256.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
		whole.BuildForView( view, eye, 1.0f, 10000.0f, 1.0f, 1.0f );
		terrain.UpdateVisibility( whole );
		g_LevelTerrain = &terrain;
		g_PlayerManager.Kill();
		g_PlayerManager.Init( 0 );
		g_PlayerManager.SetLocalPlayerSlot( 0 );
		// The terrain is 512 wide, so units start at least 20 from an edge, more than their sight
		// radius of 16.
		std::uniform_real_distribution<float> where( 20.0f, 492.0f );
		for ( Seer &s : seers ) {
			s.position.Set( where( random ), where( random ), 0.0f );
			s.RememberPosition();
			s.SetRadius( 16.0f );
			s.sightResting = false;
		}
		g_SightOffsetTable.Free();
		g_FogOfWar.SetSightSource( this );
		g_FogOfWar.Init( g_SightOffsetTable );
		// The first update, with every unit marked dirty, runs here and so stays out of the
		// timing.
		g_FogOfWar.MarkAllUnitSightDirty();
		g_FogOfWar.UpdateSight( 10 );
	}
	// The fog is freed before the source and the offset table it was given. The level's terrain
	// pointer is cleared because the terrain dies with this object.
	~FogGame() {
		g_FogOfWar.Free();
		g_FogOfWar.SetSightSource( nullptr );
		g_SightOffsetTable.Free();
		g_PlayerManager.Kill();
		g_LevelTerrain = nullptr;
	}

	void Move() {
		std::uniform_real_distribution<float> step( -1.0f, 1.0f );
		for ( Seer &s : seers ) {
			// Must precede the shift, so that it records the place the unit is leaving.
			s.RememberPosition();
			s.position.x += step( random );
			s.position.y += step( random );
		}
	}

	void ForEachUnit( int32_t slot, FogSightVisitor &v ) override {
		// A unit's owner is its index modulo 8: slot 3 visits 3, 11, 19 up to 995, 125 units in
		// all.
		for ( int32_t i = slot; i < UNITS; i += PLAYERS ) {
			v.Visit( seers[i] );
		}
	}
};

void BM_FogUpdateSight( benchmark::State &state ) {
	FogGame		   game;
	const uint32_t players = static_cast<uint32_t>( state.range( 0 ) );
	for ( auto _ : state ) {
		state.PauseTiming();
		game.Move();
		state.ResumeTiming();
		g_FogOfWar.UpdateSight( players );
	}
}
BENCHMARK( BM_FogUpdateSight )->Arg( 2 )->Arg( 10 )->Unit( benchmark::kMicrosecond );

void BM_FogUpdateDisplay( benchmark::State &state ) {
	FogGame game;
	// 256 / 16 gives 16 patches a side, so 256 must be visible or the display would be timed on
	// less than the full terrain.
	if ( game.terrain.GetVisiblePatches().GetCount() != 256u ) {
		state.SkipWithError( "not every patch in view" );
		return;
	}
	for ( auto _ : state ) {
		state.PauseTiming();
		game.Move();
		g_FogOfWar.UpdateSight( 2 );
		state.ResumeTiming();
		g_FogOfWar.UpdateDisplay();
	}
}
BENCHMARK( BM_FogUpdateDisplay )->Unit( benchmark::kMicrosecond );

} // namespace
