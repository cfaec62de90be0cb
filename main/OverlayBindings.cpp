#include "main/OverlayBindings.h"

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "app/GameClock.h"
#include "base/Q_OrientedBox.h"
#include "buildings/VisualBuilding.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/IconSpritePool.h"
#include "hud/OverlayPool.h"
#include "hud/OverlayPrimitives.h"
#include "hud/ScreenFader.h"
#include "hud/SelectionMarkerBatch.h"
#include "powers/BattleGearManager.h"
#include "powers/PowersServices.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/WeatherSystem.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "world/FogOfWar.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"

namespace {

// The buildings' status bars come from their images' last draw pass, before the frame's bar pass that draws
// them: they wait here, stamped with the frame's render time, until that pass (stale ones are dropped).
struct StatusBarRequest {
	Q_OrientedBox box;
	float		  health;
	float		  alpha;
	float		  progress;
	uint32_t	  renderTime;
	bool		  withProgress;
	bool		  technique;
};

constexpr uint32_t MAX_STATUS_BARS = 500; // one per building image
StatusBarRequest   s_StatusBars[MAX_STATUS_BARS];
uint32_t		   s_StatusBarCount = 0;

OverlayQuad s_FlashQuad;

bool InterfaceShowing() {
	return g_AppServices.isGameInterfaceShowing != nullptr && g_AppServices.isGameInterfaceShowing();
}

void AddStatusBar( const Q_OrientedBox &box, float health, float alpha, bool withProgress, float progress, bool technique ) {
	if ( !InterfaceShowing() || s_StatusBarCount >= MAX_STATUS_BARS ) {
		return;
	}
	StatusBarRequest &r = s_StatusBars[s_StatusBarCount++];
	r.box = box;
	r.health = health;
	r.alpha = alpha;
	r.progress = progress;
	r.renderTime = g_GameClock.GetRenderTime();
	r.withProgress = withProgress;
	r.technique = technique;
}

void DrawStatusBars() {
	const uint32_t now = g_GameClock.GetRenderTime();
	for ( uint32_t i = 0; i < s_StatusBarCount; i++ ) {
		const StatusBarRequest &r = s_StatusBars[i];
		if ( r.renderTime != now ) {
			continue;
		}
		float x = 0.0f, y = 0.0f;
		if ( r.withProgress ) {
			g_OverlayPool.DrawFootprintBars( r.box, r.health, r.progress, x, y, r.technique, r.alpha );
		} else {
			g_OverlayPool.DrawFootprintHealthBar( r.box, r.health, x, y, r.alpha );
		}
	}
	s_StatusBarCount = 0;
}

// The unit's bounds (its culling box) at its drawn position.
void DrawnBounds( const Unit *u, Q_Vector &centre, Q_Vector &half ) {
	centre = u->renderPosition + u->offset;
	half = u->GetScaledCullingExtents();
}

// The bars hang below the unit's foot: the centre of its bounds lowered by the half height.
Q_Vector FootPoint( const Unit *u ) {
	Q_Vector centre, half;
	DrawnBounds( u, centre, half );
	return Q_Vector( centre.x, centre.y, centre.z - half.z );
}

bool GetScreenTop( const Unit *u, Q_Vector &out ) {
	Q_Vector centre, half;
	DrawnBounds( u, centre, half );
	if ( !( half.z > 0.0f ) ) {
		return false;
	}
	out = Q_Vector( centre.x, centre.y, centre.z + half.z );
	return true;
}


// The units hand over a flag set when the damage-over-time list is empty; the bar turns orange under damage.
void DrawHealthBar( const Unit *u, const Q_Vector &, float health, bool noDamageOverTime, float alpha ) {
	g_OverlayPool.DrawUnitHealthBar( FootPoint( u ), health, !noDamageOverTime, alpha );
}

void DrawHealthAndCarryBar( const Unit *u, const Q_Vector &, float health, float carry, bool noDamageOverTime, float alpha ) {
	g_OverlayPool.DrawUnitBars( FootPoint( u ), health, carry, !noDamageOverTime, alpha );
}

// A unit's overhead icon is its control-group number.
void DrawOverheadIcon( int32_t icon, float x, float y, float alpha ) {
	g_OverlayPool.DrawGroupNumber( x, y, icon, alpha );
}

// A highlighted map object's health bar at the foot of its proximity bounds, faded by its highlight.
void AddHighlightOverlay( const Q_OrientedBox &box, float, float health, float highlight ) {
	float x = 0.0f, y = 0.0f;
	g_OverlayPool.DrawFootprintHealthBar( box, health, x, y, highlight );
}

// The recharge icons of a unit's battle gear.
void SetUnitIconRate( Unit *unit, float rate ) {
	for ( uint32_t i = 0;; i++ ) {
		const BattleGear *g = g_BattleGearManager.GetUnitGear( unit, i );
		if ( g == nullptr ) {
			return;
		}
		if ( IconSprite *icon = ResolvePoolHandle( g_IconSpritePool.FindLive( g->rechargeIcon ) ) ) {
			icon->SetRate( rate );
		}
	}
}

void QueueFlashQuad( float x, float y, float width, float height, uint32_t colour ) {
	s_FlashQuad.SetRect( x, y, width, height, nullptr );
	s_FlashQuad.SetColor( colour );
	QueueOverlayPrimitive( &s_FlashQuad );
}

} // namespace

/*
================
BindOverlays

After the shell's and the buildings' bindings: the frame's overlay step (the pool's frame start, the unit,
building and map-object bars, the flushes, the units' icons), the drawers the units and buildings call, the
images' fog shade, the weather's flash, the screen fader, the selection markers and the timed icons.
================
*/
void BindOverlays() {
	AppShellServices &s = g_AppServices;
	s.initOverlayPool = [] { return g_OverlayPool.Init() && g_OverlayPool.LoadGroupIcons(); };
	s.killOverlayPool = [] {
		g_OverlayPool.Kill();
		s_StatusBarCount = 0;
	};
	s.drawOverlayPool = [] { g_OverlayPool.BeginFrame(); };
	s.drawHealthBars = [] {
		g_UnitManager.DrawHealthBars();
		DrawStatusBars();
		g_VisualObjectManager.DrawHighlights();
	};
	s.drawUnitOverlays = [] { g_UnitManager.DrawUnitIcons(); };
	s.flushOverlayPrimitives = FlushOverlayPrimitives;

	s.updateScreenFader = []( uint32_t renderTime ) { g_ScreenFader.Update( renderTime ); };
	s.drawScreenFader = []( uint32_t renderTime ) { g_ScreenFader.Draw( renderTime ); };
	s.isScreenFaderRunning = [] { return g_ScreenFader.IsActive(); };

	// the screen-space sprites are the selection markers: collected every frame, drawn while the HUD shows
	s.initScreenSprites = [] { return g_SelectionMarkerBatch.Init(); };
	// the timed icons go with the markers: their buffer and material belong to the rasterizer that shutdown ends
	s.killScreenSprites = [] {
		g_SelectionMarkerBatch.Kill();
		g_IconSpritePool.Kill();
	};
	s.drawScreenSprites = []( int32_t layer ) {
		if ( layer == 1 ) {
			g_SelectionMarkerBatch.Collect();
		} else if ( layer == 2 ) {
			g_SelectionMarkerBatch.Flush();
		}
	};

	g_GameInitServices.initIconSprites = [] { return g_IconSpritePool.Init(); };
	s.updateIconSprites = []( uint32_t renderTime ) { g_IconSpritePool.Update( renderTime ); };
	IconSprite::clearGearIcon = []( int32_t gear ) {
		if ( BattleGear *g = g_BattleGearManager.FindBattleGear( gear ) ) {
			g->rechargeIcon = 0;
		}
	};
	g_PowersServices.setIconRate = SetUnitIconRate;
	g_PowersServices.setRechargeIconRate = []( uint32_t sprite, float rate ) {
		if ( IconSprite *icon = ResolvePoolHandle( g_IconSpritePool.FindLive( sprite ) ) ) {
			icon->SetRate( rate );
		}
	};
	g_VisualObjectServices.addHighlightOverlay = AddHighlightOverlay;

	UnitPresentationServices &u = g_UnitPresentation;
	u.projectToScreen = ProjectToScreen;
	u.getScreenTop = GetScreenTop;
	u.drawHealthBar = DrawHealthBar;
	u.drawHealthAndCarryBar = DrawHealthAndCarryBar;
	u.drawOverheadIcon = DrawOverheadIcon;

	g_BuildingDrawServices.addStatusBar = AddStatusBar;
	g_BuildingDrawServices.getShadeAt = []( float x, float y ) { return g_FogOfWar.GetShadeAt( x, y ); };

	g_WeatherServices.queueOverlayQuad = QueueFlashQuad;
	g_WeatherServices.getRenderAreaSize = []( uint32_t &width, uint32_t &height ) {
		if ( Q_Rasterizer::IsInitialised() ) {
			Q_Rasterizer::GetRenderAreaSize( width, height );
		}
	};
}

void UnbindOverlays() {
	AppShellServices &s = g_AppServices;
	s.isGameInterfaceShowing = nullptr;
	s.drawOverlayPool = nullptr;
	s.drawHealthBars = nullptr;
	s.drawUnitOverlays = nullptr;
	s.flushOverlayPrimitives = nullptr;
	s.updateScreenFader = nullptr;
	s.drawScreenFader = nullptr;
	s.isScreenFaderRunning = nullptr;
	s.initScreenSprites = nullptr;
	s.killScreenSprites = nullptr;
	s.drawScreenSprites = nullptr;
	g_GameInitServices.initIconSprites = nullptr;
	s.updateIconSprites = nullptr;
	IconSprite::clearGearIcon = nullptr;
	g_PowersServices.setIconRate = nullptr;
	g_PowersServices.setRechargeIconRate = nullptr;
	g_VisualObjectServices.addHighlightOverlay = nullptr;
	UnitPresentationServices &u = g_UnitPresentation;
	u.projectToScreen = nullptr;
	u.getScreenTop = nullptr;
	u.drawHealthBar = nullptr;
	u.drawHealthAndCarryBar = nullptr;
	u.drawOverheadIcon = nullptr;
	g_BuildingDrawServices.addStatusBar = nullptr;
	g_BuildingDrawServices.getShadeAt = nullptr;
	g_WeatherServices.queueOverlayQuad = nullptr;
	g_WeatherServices.getRenderAreaSize = nullptr;
	s_StatusBarCount = 0;
}

/*
================
ProjectToScreen

The frame's view and viewport; false behind the eye (the view looks down its negative z) or without a device.
================
*/
bool ProjectToScreen( const Q_Vector &point, float &x, float &y ) {
	if ( !Q_Rasterizer::IsInitialised() ) {
		return false;
	}
	Q_Vector v = point;
	v.TransformPoint( Q_Rasterizer::GetViewMatrix() );
	if ( !( v.z < 0.0f ) ) {
		return false;
	}
	int32_t sx = 0, sy = 0;
	Q_Rasterizer::ProjectToScreen( point, sx, sy );
	x = static_cast<float>( sx );
	y = static_cast<float>( sy );
	return true;
}
