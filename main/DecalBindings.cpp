#include "main/DecalBindings.h"

#include <algorithm>

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "base/Q_Math.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "effects/DecalPool.h"
#include "effects/LevelDecals.h"
#include "pathing/StaticObstacleManager.h"
#include "powers/BattleGearManager.h"
#include "powers/PowersServices.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "terrain/WeatherSystem.h"
#include "units/UnitPresentation.h"
#include "world/Level.h"
#include "world/VisualObject.h"

namespace {

HQMATERIAL s_CloudShadowMaterial = nullptr;

bool LevelWaterTest( float x, float y ) {
	return g_Level.IsUnderWater( x, y );
}

float LevelWaterDepth( float x, float y ) {
	return g_Level.GetWaterDepth( x, y );
}

HQTEXTURE CloudTexture() {
	return g_WeatherSystem.IsInitialised() ? g_WeatherSystem.GetCloudLayer().GetTexture() : nullptr;
}

/*
Before a cloud shadow is built: its material's stage 1 takes the offset the clouds have on the ground (the
level's cloud stage of terrain material 0), so the shadow drifts with them; stages 0 and 1 read coordinate sets
0 and 1.
*/
void CloudShadowPreBuild( Q_Decal *decal, uint32_t ) {
	Q_Material		 *own = decal != nullptr ? Q_MaterialManager::GetMaterial( decal->GetOwnMaterial() ) : nullptr;
	const Q_Terrain	 *terrain = g_Level.GetTerrain();
	void			 *groundHandle = terrain != nullptr ? terrain->GetMaterial( 0 ) : nullptr;
	const Q_Material *ground = groundHandle != nullptr ? Q_MaterialManager::GetMaterial( static_cast<HQMATERIAL>( groundHandle ) ) : nullptr;
	if ( own == nullptr || ground == nullptr ) {
		return;
	}
	float u = 0.0f, v = 0.0f;
	ground->GetTexturePan( g_Level.GetCloudStage(), u, v );
	own->SetTexturePan( 1, u, v );
	own->SetTexCoordIndex( 0, 0 );
	own->SetTexCoordIndex( 1, 1 );
}

void SetAlphaByte( Decal &d, float alpha ) {
	d.SetAlpha( alpha, 0.0f );
	d.diffuseColor.SetAlpha( ClampFloat( alpha, 0.0f, 1.0f ) );
}

// A fixed size from now on: start and end alike, no variance.
void SetFixedSize( Decal &d, float x, float y ) {
	d.SetStartSizeX( x, 0.0f );
	d.SetEndSizeX( x, 0.0f );
	d.SetStartSizeY( y, 0.0f );
	d.SetEndSizeY( y, 0.0f );
}

// The companions' decals: placed, sized (a size of 0 keeps the type's), the alpha in the colour's alpha byte too.
uint32_t CreateCompanionDecal( int32_t decalType, const Q_Vector &position, float rotation, float alpha, float sizeX, float sizeY,
							   bool hidden ) {
	const uint32_t handle = g_DecalPool.CreateDecal( g_GameClock.GetGameTime(), decalType );
	Decal		  *d = g_DecalPool.GetDecal( handle );
	if ( d == nullptr ) {
		return 0;
	}
	d->SetPosition( position );
	d->rotation = rotation;
	SetAlphaByte( *d, alpha );
	if ( sizeX > 0.0f && sizeY > 0.0f ) {
		SetFixedSize( *d, sizeX, sizeY );
	}
	d->visible = hidden ? 0 : 1;
	return handle;
}

void BindVisualObjectDecals() {
	VisualObjectServices &s = g_VisualObjectServices;
	s.createDecal = CreateCompanionDecal;
	s.resolveDecal = []( uint32_t h ) { return WorldDecal( h ) != nullptr; };
	s.releaseDecal = []( uint32_t h ) { g_DecalPool.ReleaseDecal( h ); };
	s.showDecal = []( uint32_t h, bool on ) {
		if ( Decal *d = WorldDecal( h ) ) {
			d->visible = on ? 1 : 0;
		}
	};
	s.setDecalAlpha = []( uint32_t h, float a ) {
		if ( Decal *d = WorldDecal( h ) ) {
			SetAlphaByte( *d, a );
		}
	};
	s.resizeDecal = []( uint32_t h, float x, float y ) {
		if ( Decal *d = WorldDecal( h ) ) {
			SetFixedSize( *d, x, y );
		}
	};
	s.placeDecal = []( uint32_t h, const Q_Vector &p, float rotation ) {
		if ( Decal *d = WorldDecal( h ) ) {
			d->SetPosition( p );
			d->rotation = rotation;
		}
	};
}

// The unit's shadow: never fades, sized at once.
uint32_t CreateShadowDecal( int32_t type, uint32_t time, float sizeX, float sizeY, uint32_t colour ) {
	const uint32_t handle = g_DecalPool.CreateDecal( time, type );
	Decal		  *d = g_DecalPool.GetDecal( handle );
	if ( d == nullptr ) {
		return 0;
	}
	d->SetFadeInDelay( 0, 0 );
	d->SetFadeInTime( 0, 0 );
	d->SetLifetime( 0, -1 );
	d->SetScaleDelay( 0, 0 );
	d->SetScaleTime( 0, 0 );
	d->SetEndSizeX( sizeX, 0.0f );
	d->SetEndSizeY( sizeY, 0.0f );
	d->diffuseColor = Q_Color( colour );
	return handle;
}

void BindUnitDecals() {
	UnitPresentationServices &s = g_UnitPresentation;
	s.createShadowDecal = CreateShadowDecal;
	s.updateDecal = []( uint32_t h, bool visible, const Q_Vector &at, float rotation, float alpha ) {
		Decal *d = WorldDecal( h );
		if ( d == nullptr ) {
			return false;
		}
		d->visible = visible ? 1 : 0;
		d->SetPosition( at );
		d->rotation = rotation;
		d->SetAlpha( alpha, 0.0f );
		return true;
	};
	s.releaseDecal = []( uint32_t h ) { g_DecalPool.ReleaseDecal( h ); };
}

// The battle gear's target circle: one decal of its own pool, made again for another type, drawn while the
// manager shows it each frame.
void DrawTargetCircle( const TargetCircleLook &look ) {
	DecalPool &pool = g_BattleGearDecalPool;
	if ( !pool.IsInitialised() ) {
		return;
	}
	Q_List<Q_Decal>::Node *node = pool.GetUsedList().GetHeadNode();
	Decal				  *d = node != nullptr ? static_cast<Decal *>( node->data ) : nullptr;
	if ( d != nullptr && d->GetType() != look.decalType ) {
		pool.ReleaseDecal( d->GetHandleWord() );
		d = nullptr;
	}
	if ( d == nullptr ) {
		d = pool.GetDecal( pool.CreateDecal( look.frameTime, look.decalType ) );
		if ( d == nullptr ) {
			return;
		}
		d->SetLifetime( 0, -1 );
	}
	d->SetPosition( look.position );
	SetFixedSize( *d, look.size, look.size );
	d->SetAlpha( look.opacity, 0.0f );
	d->drawThisFrame = 1;
}

void BindPowersDecals() {
	PowersServices &s = g_PowersServices;
	s.placeDecal = []( int32_t type, const Q_Vector &position ) {
		if ( Decal *d = WorldDecal( g_DecalPool.CreateDecal( g_GameClock.GetRenderTime(), type ) ) ) {
			d->SetPosition( position );
		}
	};
	s.createSpellDecal = []( int32_t type, const Q_Vector &position ) {
		const uint32_t handle = g_DecalPool.CreateDecal( g_GameClock.GetRenderTime(), type );
		if ( Decal *d = WorldDecal( handle ) ) {
			d->SetPosition( position );
			d->SetLifetime( 0, -1 );
			return handle;
		}
		return 0u;
	};
	// the fade-out starts now; the pool frees the decal when it ends
	s.fadeSpellDecal = []( uint32_t h ) {
		if ( Decal *d = WorldDecal( h ) ) {
			const uint32_t age = g_GameClock.GetRenderTime() - d->startTime;
			d->lifetime = age > 0x7FFFFFFEu ? 0x7FFFFFFE : static_cast<int32_t>( age );
		}
	};
	s.drawTargetCircle = DrawTargetCircle;
	s.releaseTargetCircle = [] { g_BattleGearDecalPool.ReleaseAll(); };
}

} // namespace

Decal *WorldDecal( uint32_t handle ) {
	return g_DecalPool.GetDecal( handle );
}

/*
================
InitDecalPools

The world's decals and the one-decal pools of the game mouse and the battle gear, all laid over the level's
terrain with its water; the target circle is drawn in the frames the battle gear shows it.
================
*/
void InitDecalPools() {
	g_DecalPool.Init( DecalPool::WORLD_DECALS, DecalPool::FORMAT_CODE, DecalPool::CAPACITY, LevelWaterTest, LevelWaterDepth, false );
	// the game mouse's pointer decals (footprint, guard radius, catapult target, spell radius) stay out of the
	// world pool, which saved games carry: a loaded game would keep the old ones beside those the mouse makes again
	g_MouseDecalPool.Init( 4, DecalPool::FORMAT_CODE, DecalPool::CAPACITY, LevelWaterTest, LevelWaterDepth, false );
	g_BattleGearDecalPool.Init( 1, DecalPool::FORMAT_CODE, DecalPool::CAPACITY, LevelWaterTest, LevelWaterDepth, false );
	g_BattleGearDecalPool.SetDrawOnce( false );
	if ( s_CloudShadowMaterial == nullptr && Q_Rasterizer::IsInitialised() ) {
		s_CloudShadowMaterial = Q_MaterialManager::CreateMaterial();
		if ( Q_Material *m = Q_MaterialManager::GetMaterial( s_CloudShadowMaterial ) ) {
			m->SetDefaults();
		}
	}
	g_DecalCloudShadowLook.material = s_CloudShadowMaterial;
	g_DecalCloudShadowLook.preBuild = CloudShadowPreBuild;
	g_DecalCloudShadowLook.cloudTexture = CloudTexture;
}

void KillDecalPools() {
	g_BattleGearDecalPool.Shutdown();
	g_MouseDecalPool.Shutdown();
	g_DecalPool.Shutdown();
	if ( s_CloudShadowMaterial != nullptr && Q_Rasterizer::IsInitialised() ) {
		Q_MaterialManager::DestroyMaterial( s_CloudShadowMaterial );
	}
	s_CloudShadowMaterial = nullptr;
	g_DecalCloudShadowLook = DecalCloudShadowLook();
}

void ReleaseAllDecalPools() {
	g_DecalPool.ReleaseAll();
	g_MouseDecalPool.ReleaseAll();
	g_BattleGearDecalPool.ReleaseAll();
}

/*
================
CollectWalkableTops

The triangles of the active walkable tops (the map objects' collision meshes in the world) whose x-y bounds
meet the rectangle, in list and triangle order; those facing up are walkable.
================
*/
static uint32_t CollectWalkableTops( float x0, float y0, float x1, float y1, DecalObjectTriangle *out, uint32_t max ) {
	uint32_t n = 0;
	if ( !g_StaticObstacleManager.IsInitialised() || out == nullptr ) {
		return 0;
	}
	for ( const StaticObstacle *o : g_StaticObstacleManager.GetActiveList() ) {
		if ( o == nullptr || o->vertices == nullptr || o->triangles == nullptr ) {
			continue;
		}
		for ( uint32_t i = 0; i < o->triangleCount && n < max; i++ ) {
			const CollisionTriangle &t = o->triangles[i];
			bool					 inside = true;
			for ( int32_t c : t.corner ) {
				inside = inside && c >= 0 && static_cast<uint32_t>( c ) < o->vertexCount;
			}
			if ( !inside ) {
				continue;
			}
			const Q_Vector &a = o->vertices[t.corner[0]], &b = o->vertices[t.corner[1]], &c = o->vertices[t.corner[2]];
			const float		minX = std::min( { a.x, b.x, c.x } ), maxX = std::max( { a.x, b.x, c.x } );
			const float		minY = std::min( { a.y, b.y, c.y } ), maxY = std::max( { a.y, b.y, c.y } );
			if ( maxX < x0 || minX > x1 || maxY < y0 || minY > y1 ) {
				continue;
			}
			DecalObjectTriangle &d = out[n++];
			d.corners[0] = a;
			d.corners[1] = b;
			d.corners[2] = c;
			d.normal = t.plane.normal;
			d.flags = t.plane.normal.z > 0.0f ? 1u : 0u;
		}
	}
	return n;
}

/*
================
BindDecals
================
*/
void BindDecals() {
	BindVisualObjectDecals();
	BindUnitDecals();
	BindPowersDecals();
	g_DecalObjectSource.collect = CollectWalkableTops;
	g_LevelServices.createDecal = CreateLevelDecalOfType;
	g_LevelServices.releaseDecal = ReleaseLevelDecal;
	g_AppServices.initDecalPool = InitDecalPools;
	g_AppServices.killDecalPool = KillDecalPools;
	// the decals' life at each frame's start, drawn over the terrain after it
	g_AppServices.updateDecals = []( uint32_t renderTime ) {
		g_DecalPool.Update( renderTime );
		g_MouseDecalPool.Update( renderTime );
		g_BattleGearDecalPool.Update( renderTime );
	};
	g_AppServices.renderDecals = [] {
		g_DecalPool.Render();
		g_MouseDecalPool.Render();
		g_BattleGearDecalPool.Render();
	};
}

void UnbindDecals() {
	g_DecalObjectSource.collect = nullptr;
	g_VisualObjectServices.createDecal = nullptr;
	g_VisualObjectServices.resolveDecal = nullptr;
	g_VisualObjectServices.releaseDecal = nullptr;
	g_VisualObjectServices.showDecal = nullptr;
	g_VisualObjectServices.setDecalAlpha = nullptr;
	g_VisualObjectServices.resizeDecal = nullptr;
	g_VisualObjectServices.placeDecal = nullptr;
	g_UnitPresentation.createShadowDecal = nullptr;
	g_UnitPresentation.updateDecal = nullptr;
	g_UnitPresentation.releaseDecal = nullptr;
	g_PowersServices.placeDecal = nullptr;
	g_PowersServices.createSpellDecal = nullptr;
	g_PowersServices.fadeSpellDecal = nullptr;
	g_PowersServices.drawTargetCircle = nullptr;
	g_PowersServices.releaseTargetCircle = nullptr;
	g_LevelServices.createDecal = nullptr;
	g_LevelServices.releaseDecal = nullptr;
	g_AppServices.updateDecals = nullptr;
	g_AppServices.renderDecals = nullptr;
}
