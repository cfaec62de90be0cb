/*
 * Joins the presentation layers to the world by filling their tables of function pointers with
 * small callbacks. A callback looks up its global system at the moment it is called, and where
 * that system may be absent it gives a neutral answer, so binding does not depend on a level being
 * loaded. The remaining functions drive the global managers directly: materials and companions at
 * level set-up, grass from the level's settings and once per frame, and the release of it all at
 * teardown.
 */
#include "world/VisualObjectSetUp.h"

#include "app/GameClock.h"
#include "base/Q_Math.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/GrassRenderer.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "terrain/UnitInfluenceGrid.h"
#include "terrain/WeatherSystem.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/PlayerManager.h"
#include "world/TerrainState.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"
#include "world/VisualModel.h"

namespace {

// Without fog of war everything counts as seen, so companions are not hidden in a world that has
// none.
bool LocalSees( float x, float y ) {
	if ( !g_FogOfWar.IsInitialised() ) {
		return true;
	}
	return g_FogOfWar.IsPointVisible( g_PlayerManager.GetLocalPlayerSlot(), x, y );
}

// The out vector is written on both paths, so callers get still air rather than an unset value
// when there is no weather.
void WindAt( const Q_Vector &p, Q_Vector &out ) {
	if ( g_WeatherSystem.IsInitialised() ) {
		g_WeatherSystem.GetWindAt( p, out );
	} else {
		out.Set( 0.0f, 0.0f, 0.0f );
	}
}

bool CameraEye( Q_Vector &eye ) {
	return g_ObjectServices.getCameraEye != nullptr && g_ObjectServices.getCameraEye( eye );
}

// Terrain set 1 at the nearest vertex: the block of channel 1 that holds it gives the whole part, the
// coordinates inside the block the rest.
bool TerrainTexCoord( const Q_Vector &p, float &u, float &v ) {
	const Q_Terrain *t = g_LevelTerrain;
	// Set 1 and channel 1 are the second of each, hence the counts of at least 2. On false u and v
	// stay as the caller left them.
	if ( t == nullptr || t->GetCoordinateSetCount() < 2 || t->GetChannelCount() < 2 ) {
		return false;
	}
	uint32_t column, row;
	t->GetNearestVertexAt( p.x, p.y, column, row );
	const uint32_t bw = t->GetChannelBlockWidth( 1 ) + 1;
	const uint32_t bh = t->GetChannelBlockHeight( 1 ) + 1;
	// With bw 5, column 12 lies in block 2 at inner column 2, so u is the coordinate stored for
	// column 2 plus 2. With bh 5, row 7 gives v as the coordinate for row 2 minus 1: v falls from
	// block to block where u rises.
	u = t->GetCoordinateU( column % bw, row % bh, 1 ) + static_cast<float>( column / bw );
	v = t->GetCoordinateV( column % bw, row % bh, 1 ) - static_cast<float>( row / bh );
	return true;
}

// The texture the level puts on the terrain's channel-1 stage: the cloud layer's.
HQTEXTURE TerrainStageTexture() {
	return g_WeatherSystem.IsInitialised() ? g_WeatherSystem.GetCloudLayer().GetTexture() : nullptr;
}

} // namespace

/*
================
BindVisualObjects
================
*/
void BindVisualObjects() {
	SetUpVisualObjectHooks();
	VisualObjectServices &s = g_VisualObjectServices;
	s.isVisibleToLocalPlayer = []( const VisualObject *v ) { return LocalSees( v->position.x, v->position.y ); };
	s.isObjectPositionVisible = []( const Object *o ) { return LocalSees( o->position.x, o->position.y ); };
	s.isPointShrouded = []( float x, float y ) { return g_FogOfWar.IsInitialised() && g_FogOfWar.IsPointShrouded( x, y ); };
	// With no fog, or fog switched off, the factor is 1. The grass callback below reports the same
	// case by returning false instead.
	s.getObjectFogFactor = []( float x, float y ) {
		return g_FogOfWar.IsInitialised() && g_FogOfWar.IsFogEnabled() ? g_FogOfWar.GetObjectFogFactor( x, y ) : 1.0f;
	};
	s.isCorruptedAt = []( float x, float y ) {
		return g_CorruptionSystem.IsInitialised() && g_CorruptionSystem.IsCorruptedAt( x, y );
	};
	// Without a terrain the extents are so large that hardly any position lies past the far edge.
	s.getWorldWidth = [] { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldWidth() : 1.0e9f; };
	s.getWorldDepth = [] { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldHeight() : 1.0e9f; };
	s.getTerrainHeight = []( float x, float y ) { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f; };
	s.getNearestVertex = []( float x, float y, Q_Vector &out ) {
		if ( g_LevelTerrain == nullptr ) {
			return false;
		}
		uint32_t column, row;
		g_LevelTerrain->GetNearestVertexAt( x, y, column, row );
		g_LevelTerrain->GetVertexPosition( column, row, out );
		return true;
	};
	s.getWindAt = WindAt;
	s.getCameraEye = CameraEye;
	s.getGameTime = [] { return g_GameClock.GetGameTime(); };
	s.getLocalPlayer = [] { return g_PlayerManager.GetLocalPlayerSlot(); };
	g_VisualModelWorld.getTerrainTexCoord = TerrainTexCoord;
	// No blend texture is ever supplied. The result is true only when the weather's cloud layer
	// has a texture for the stage.
	g_VisualModelWorld.getTerrainTextures = []( HQTEXTURE &blend, HQTEXTURE &stage ) {
		blend = nullptr;
		stage = TerrainStageTexture();
		return stage != nullptr;
	};

	GrassServices &g = g_GrassServices;
	g.getCameraEye = CameraEye;
	g.getTerrainStage1Texture = TerrainStageTexture;
	g.getCameraRight = []( Q_Vector &right ) {
		Q_Vector eye, target, up;
		Q_Rasterizer::GetViewVectors( eye, target, up );
		right = ( target - eye ).Cross( up );
		// The cross product is zero when the camera looks straight along its up vector or the eye
		// sits on the target. Normalizing it would divide by zero, so the caller is told there is
		// no right vector; by then the output has already been overwritten.
		if ( right.LengthSquared() <= 0.0f ) {
			return false;
		}
		right.Normalize();
		return true;
	};
	g.getGameTime = [] { return g_GameClock.GetGameTime(); };
	g.getWindAt = WindAt;
	g.getLightDirection = []( Q_Vector &d ) {
		d = g_TimeOfDay.GetLightDirection();
		return true;
	};
	g.getFogFactor = []( float x, float y, float &factor ) {
		if ( !g_FogOfWar.IsInitialised() || !g_FogOfWar.IsFogEnabled() ) {
			return false;
		}
		factor = g_FogOfWar.GetTerrainFogFactor( x, y );
		return true;
	};
	g_UnitInfluenceSource.getCameraTarget = []( Q_Vector &target ) {
		Q_Vector eye, up;
		Q_Rasterizer::GetViewVectors( eye, target, up );
		return true;
	};
}

/*
================
UnbindVisualObjects
================
*/
void UnbindVisualObjects() {
	SetDownVisualObjectHooks();
	g_VisualObjectServices = {};
	// Resets the whole table, including entries BindVisualObjects did not fill, such as
	// getSunShadowLight.
	g_VisualModelWorld = {};
	g_GrassServices = {};
	// Only the one entry bound here is cleared; the rest of this source keeps its values.
	g_UnitInfluenceSource.getCameraTarget = nullptr;
}

/*
================
SetUpLevelVisualObjects
================
*/
void SetUpLevelVisualObjects() {
	// Both materials are destroyed by the manager's Reset at the game's end, so each level has to
	// create them again.
	g_VisualObjectManager.CreateDecalMaterial();
	g_VisualObjectManager.CreateFlashMaterial();
	g_VisualObjectManager.ShowAll();
}

/*
================
TearDownVisualObjects
================
*/
void TearDownVisualObjects() {
	g_VisualObjectManager.Reset();
	g_DynamicModelAttachmentManager.ReleaseAll();
	g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
	g_GrassRenderer.Kill(); // the level's terrain goes next
}

/*
================
SetUpLevelGrass
================
*/
void SetUpLevelGrass( bool grassOption ) {
	const LevelGrassSettings &words = g_Level.GetGrassSettings();
	// The renderer is handed the level terrain, so this must run once that terrain exists, and
	// TearDownVisualObjects must kill the grass before it is freed.
	g_GrassRenderer.Init( GrassSettings::FromWords( words.words, words.last ), g_LevelTerrain );
	g_GrassRenderer.SetOption( grassOption );
}

/*
================
DrawLevelGrass
================
*/
void DrawLevelGrass( bool grassOption ) {
	// Passing the option every frame lets a change made in mid-game take effect at the next draw
	// without building the grass again.
	g_GrassRenderer.SetOption( grassOption );
	g_GrassRenderer.Draw();
}
