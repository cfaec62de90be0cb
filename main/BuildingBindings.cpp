#include "main/BuildingBindings.h"

#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "base/Q_Matrix.h"
#include "buildings/Building.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/PlacementSearch.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "effects/DecalPool.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/PlayerManager.h"
#include "world/VisualModel.h"

/*
===============================================================================

	Buildings over the game

	Placement: the player set-up makes one PlacementSearch per player slot
	once the players exist (the level terrain is loaded by then), and the
	game's end frees them; the searches ask the game's own state.

	Drawing: the images and ghosts hold plain Q_Material pointers while the
	material manager hands out pool handles. The materials made here are
	kept by handle next to the pointer given out, so that a pointer handed
	back is destroyed through its own handle; the pool is gone once the
	rasterizer is, and then only the records are dropped. Decals live in the
	decal pool, the marker and gather-flag models in the model layer.

	Units in buildings: a garrisoned unit or a worker inside is in the unit
	manager's limbo; unit type column 92 lets the type garrison and a
	unit's garrison exemption lets it into any garrison of the rules.

	Building type columns: ground decal type 86 (-1 none), always translucent
	87. Side columns: build-radius decal type 4, power-circle decal type 11,
	power-circle look decal type 13 (each -1 none), selection-marker models
	A 8 and B 9.

===============================================================================
*/

namespace {

// ---- placement ----

bool ( *s_InitPlayers )() = nullptr;
void ( *s_TearDownGame )() = nullptr;
void ( *s_SetUpFogOfWar )() = nullptr;

bool InitPlayersWithPlacement() {
	if ( s_InitPlayers != nullptr && !s_InitPlayers() ) {
		return false;
	}
	DestroyPlacementSearches();
	for ( int32_t slot = 0; slot < PLACEMENT_SLOTS; slot++ ) {
		if ( g_PlayerManager.GetPlayer( slot ) != nullptr ) {
			CreatePlacementSearch( slot );
		}
	}
	return true;
}

// ---- materials ----

struct OwnedMaterial {
	HQMATERIAL	handle;
	Q_Material *material;
};

constexpr uint32_t MAX_OWNED_MATERIALS = 8;
OwnedMaterial	   s_Materials[MAX_OWNED_MATERIALS];

Q_Material *Keep( HQMATERIAL handle ) {
	Q_Material *m = handle != nullptr ? Q_MaterialManager::GetMaterial( handle ) : nullptr;
	if ( m == nullptr ) {
		return nullptr;
	}
	for ( OwnedMaterial &o : s_Materials ) {
		if ( o.handle == nullptr ) {
			o = { handle, m };
			return m;
		}
	}
	Q_MaterialManager::DestroyMaterial( handle );
	return nullptr;
}

void DestroyOwnedMaterial( Q_Material *m ) {
	for ( OwnedMaterial &o : s_Materials ) {
		if ( o.handle != nullptr && o.material == m ) {
			if ( Q_Rasterizer::IsInitialised() ) {
				Q_MaterialManager::DestroyMaterial( o.handle );
			}
			o = { nullptr, nullptr };
			return;
		}
	}
}

Q_Material *CreateDecalMaterial() {
	return Q_Rasterizer::IsInitialised() ? Keep( Q_MaterialManager::CreateMaterial() ) : nullptr;
}

Q_Material *CopySharedMaterial( int32_t index ) {
	if ( !Q_Rasterizer::IsInitialised() || index < 0 ) {
		return nullptr;
	}
	HQSHAREDMATERIAL shared = Q_MaterialManager::GetSharedMaterial( static_cast<uint32_t>( index ) );
	if ( shared == nullptr ) {
		return nullptr;
	}
	Q_Material *m = Keep( Q_MaterialManager::CloneSharedMaterial( shared ) );
	Q_MaterialManager::ReleaseSharedMaterial( shared );
	return m;
}

Q_Material *CreateGhostFlashMaterial( int32_t sharedIndex, int32_t alphaOperation, int32_t alphaArgument1 ) {
	Q_Material *m = CopySharedMaterial( sharedIndex );
	if ( m != nullptr ) {
		m->stages[0].alphaOp = static_cast<uint32_t>( alphaOperation );
		m->stages[0].alphaArg1 = static_cast<uint32_t>( alphaArgument1 );
	}
	return m;
}

// ---- models ----

constexpr int32_t GATHER_FLAG_MODEL_SIDE_1 = 334;
constexpr int32_t GATHER_FLAG_MODEL_SIDE_2 = 333;
constexpr int32_t NUM_MARKERS = 4; // side 1 hovered, side 1 selected, side 2 hovered, side 2 selected

VisualModel *s_GatherFlags[3];
VisualModel *s_MarkersA[NUM_MARKERS];
VisualModel *s_MarkersB[NUM_MARKERS];

void ReleaseModel( VisualModel *&m ) {
	if ( m != nullptr && g_VisualModelServices.releaseModel != nullptr ) {
		g_VisualModelServices.releaseModel( m );
	}
	m = nullptr;
}

bool LoadModel( VisualModel *&m, int32_t resource, uint32_t gameTime ) {
	ReleaseModel( m );
	if ( resource < 0 || g_VisualModelServices.createModel == nullptr ) {
		return false;
	}
	m = g_VisualModelServices.createModel( resource, 0, false );
	if ( m != nullptr ) {
		m->Animate( gameTime );
	}
	return m != nullptr;
}

bool LoadGatherFlags( uint32_t gameTime ) {
	const bool one = LoadModel( s_GatherFlags[1], GATHER_FLAG_MODEL_SIDE_1, gameTime );
	const bool two = LoadModel( s_GatherFlags[2], GATHER_FLAG_MODEL_SIDE_2, gameTime );
	return one && two;
}

void *GetGatherFlag( int32_t side ) {
	return side == 1 || side == 2 ? s_GatherFlags[side] : nullptr;
}

// One flag of the local player's building: the owner's colour, standing at the gather point.
void DrawGatherFlag( void *flagModel, const Q_Vector &position, int32_t owner, uint32_t frameTime ) {
	VisualModel *m = static_cast<VisualModel *>( flagModel );
	if ( m == nullptr ) {
		return;
	}
	const Player *p = g_PlayerManager.GetPlayer( owner );
	m->SetTintColor( p != nullptr ? p->color : Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ) );
	m->SetOpacity( 1.0f );
	m->SetTransform( frameTime, Q_Matrix( position, Q_Quaternion() ) );
	m->Draw( nullptr );
}

bool LoadSelectionMarkers( uint32_t gameTime ) {
	bool all = true;
	for ( int32_t i = 0; i < NUM_MARKERS; i++ ) {
		const SideRecord *side = SideRow( i < 2 ? 1 : 2 );
		all = LoadModel( s_MarkersA[i], side != nullptr ? side->field8 : -1, gameTime ) && all;
		all = LoadModel( s_MarkersB[i], side != nullptr ? side->field9 : -1, gameTime ) && all;
	}
	return all;
}

void ReleaseModels() {
	for ( VisualModel *&m : s_GatherFlags ) {
		ReleaseModel( m );
	}
	for ( int32_t i = 0; i < NUM_MARKERS; i++ ) {
		ReleaseModel( s_MarkersA[i] );
		ReleaseModel( s_MarkersB[i] );
	}
}

void DrawMarker( int32_t index, bool modelB, const Q_Vector &position, const Q_Quaternion &q, const Q_Color &tint,
				 uint32_t frameTime ) {
	if ( index < 0 || index >= NUM_MARKERS ) {
		return;
	}
	VisualModel *m = modelB ? s_MarkersB[index] : s_MarkersA[index];
	if ( m == nullptr ) {
		return;
	}
	m->SetTintColor( tint );
	m->SetOpacity( 1.0f );
	m->SetTransform( frameTime, Q_Matrix( position, q ) );
	m->Animate( frameTime );
	m->Draw( nullptr );
}

// ---- database rows ----

int32_t GroundDecalType( int32_t buildingType ) {
	const BuildingTypeRecord *row = BuildingTypeRow( buildingType );
	return row != nullptr ? row->field86 : -1;
}

bool IsAlwaysTranslucent( int32_t buildingType ) {
	const BuildingTypeRecord *row = BuildingTypeRow( buildingType );
	return row != nullptr && row->field87 != 0;
}

bool SideDecalTypes( int32_t side, int32_t out[3] ) {
	const SideRecord *row = SideRow( side );
	if ( row == nullptr ) {
		return false;
	}
	out[0] = row->field4;
	out[1] = row->field11;
	out[2] = row->field13;
	return true;
}

// ---- decals ----

Decal *DecalOf( uint32_t handle ) { return g_DecalPool.GetDecal( handle ); }

uint32_t CreateDecal( int32_t decalType, uint32_t frameTime, int32_t, int32_t ) {
	return g_DecalPool.CreateDecal( frameTime, decalType );
}

uint32_t PackColour( const Q_Color &c ) { return ( c.GetAlphaByte() << 24 ) | ( c.GetRed() << 16 ) | ( c.GetGreen() << 8 ) | c.GetBlue(); }

void BindDrawServices() {
	BuildingDrawServices &s = g_BuildingDrawServices;
	s.getCameraEye = []( Q_Vector &eye ) { return g_ObjectServices.getCameraEye != nullptr && g_ObjectServices.getCameraEye( eye ); };
	s.getGroundDecalType = GroundDecalType;
	s.isAlwaysTranslucent = IsAlwaysTranslucent;
	s.getSideDecalTypes = SideDecalTypes;
	s.createDecal = CreateDecal;
	s.resolveDecal = []( uint32_t d ) { return DecalOf( d ) != nullptr; };
	s.releaseDecal = []( uint32_t d ) {
		if ( g_DecalPool.IsInitialised() ) {
			g_DecalPool.ReleaseDecal( d );
		}
	};
	s.showDecal = []( uint32_t d, bool shown ) {
		if ( Decal *p = DecalOf( d ) ) {
			p->visible = shown ? 1 : 0;
		}
	};
	s.setDecalAlpha = []( uint32_t d, float alpha ) {
		if ( Decal *p = DecalOf( d ) ) {
			p->SetAlpha( alpha, 0.0f );
		}
	};
	s.setDecalColor = []( uint32_t d, const Q_Color &c ) {
		if ( Decal *p = DecalOf( d ) ) {
			p->diffuseColor = Q_Color( PackColour( c ) );
		}
	};
	s.resizeDecal = []( uint32_t d, float x, float y ) {
		if ( Decal *p = DecalOf( d ) ) {
			p->SetStartSizeX( x, 0.0f );
			p->SetStartSizeY( y, 0.0f );
			p->SetEndSizeX( x, 0.0f );
			p->SetEndSizeY( y, 0.0f );
		}
	};
	s.placeDecal = []( uint32_t d, const Q_Vector &position, float rotation ) {
		if ( Decal *p = DecalOf( d ) ) {
			p->SetPosition( position );
			p->rotation = rotation;
		}
	};
	s.setDecalScaleModifier = []( uint32_t d, const Q_Vector &modifier ) {
		if ( Decal *p = DecalOf( d ) ) {
			p->SetScaleModifier( modifier );
		}
	};
	s.drawMarker = DrawMarker;
	g_BuildingServices.drawGatherFlag = DrawGatherFlag;
	g_BuildingServices.animateGatherFlag = []( void *flagModel, uint32_t now ) {
		if ( flagModel != nullptr ) {
			static_cast<VisualModel *>( flagModel )->Animate( now );
		}
	};
	s.drawGatherFlags = []( Building *b, uint32_t frameTime ) {
		if ( b != nullptr ) {
			b->DrawGatherFlags( frameTime );
		}
	};
}

// ---- the local player's building selection ----

void SelectBuilding( Building *b ) {
	g_SelectionManager.SelectBuilding( b );
}

// The other machines learn of it only when a building was selected.
void ClearSelectedBuilding( Building *b ) {
	if ( b != nullptr ) {
		b->ClearSelected();
	}
	const bool held = g_SelectionManager.GetSelectedBuilding() != nullptr;
	g_SelectionManager.ClearSelectedBuilding( b );
	if ( held && g_SelectionManager.GetSelectedBuilding() == nullptr ) {
		g_GameCommandQueue.WriteClearBuildingSelection();
	}
}

void HoverBuilding( Building *b ) {
	Building *previous = g_SelectionManager.GetHoveredBuilding();
	if ( previous != nullptr && previous != b ) {
		previous->ClearHovered();
	}
	g_SelectionManager.SetHoveredBuilding( b );
	if ( b != nullptr ) {
		b->SetHovered();
	}
}

void ClearHoveredBuilding( Building *b ) {
	if ( b != nullptr ) {
		b->ClearHovered();
	}
	g_SelectionManager.ClearHoveredBuilding( b );
}

void BindSelectionServices() {
	BuildingServices &s = g_BuildingServices;
	s.getSelectedBuilding = [] { return g_SelectionManager.GetSelectedBuilding(); };
	s.isSelectedBuilding = []( const Building *b ) { return b != nullptr && b == g_SelectionManager.GetSelectedBuilding(); };
	s.setSelectedBuilding = SelectBuilding;
	s.clearSelectedBuilding = ClearSelectedBuilding;
	s.setHoverBuilding = HoverBuilding;
	s.clearHoverBuilding = ClearHoveredBuilding;
	s.forgetBuilding = []( Building *b ) { g_SelectionManager.ForgetBuilding( b ); };
	g_BuildingDrawServices.getSelectedBuilding = [] { return g_SelectionManager.GetSelectedBuilding(); };
	g_BuildingDrawServices.getHoveredBuilding = [] { return g_SelectionManager.GetHoveredBuilding(); };
}

void UnbindSelectionServices() {
	BuildingServices &s = g_BuildingServices;
	s.getSelectedBuilding = nullptr;
	s.isSelectedBuilding = nullptr;
	s.setSelectedBuilding = nullptr;
	s.clearSelectedBuilding = nullptr;
	s.setHoverBuilding = nullptr;
	s.clearHoverBuilding = nullptr;
	s.forgetBuilding = nullptr;
}

// The materials and models of the images and ghosts, made for every game before its buildings.
void SetUpFogOfWarWithBuildingResources() {
	if ( s_SetUpFogOfWar != nullptr ) {
		s_SetUpFogOfWar();
	}
	const uint32_t t = g_GameClock.GetGameTime();
	g_VisualBuildingManager.CreateDecalMaterial();
	g_VisualBuildingManager.CreateBuildRadiusMaterial();
	g_VisualBuildingManager.CreateFlashMaterial();
	g_VisualBuildingManager.InitGatherModels( t );
	g_VisualBuildingManager.InitSelectionMarkers( t );
	g_GhostBuildingManager.CreateFlashMaterial();
}

void TearDownGameWithPlacement() {
	if ( s_TearDownGame != nullptr ) {
		s_TearDownGame();
	}
	DestroyPlacementSearches();
}

// ---- units in buildings ----

void BindUnitsInBuildings() {
	BuildingServices &s = g_BuildingServices;
	s.enterLimbo = []( Unit *u, int32_t mode ) { g_UnitManager.EnterLimbo( u, mode ); };
	s.leaveLimbo = []( Unit *u ) { g_UnitManager.LeaveLimbo( u ); };
	s.getLimboMode = []( const Unit *u ) { return u->GetLimboMode(); };
	s.getLimboTime = []( const Unit *u ) { return u->GetLimboStartTime(); };
	s.unitTypeMayGarrison = []( const Unit *u ) {
		return u->GetTypeRecord() != nullptr && UnitTypeValue::MayGarrison( *u->GetTypeRecord() );
	};
	s.hasForcedEntry = []( const Unit *u ) { return u->garrisonExempt != 0; };
	s.canDetectHidden = []( const Unit *u ) { return u->CanDetectHidden(); };
}

void UnbindUnitsInBuildings() {
	BuildingServices &s = g_BuildingServices;
	s.enterLimbo = nullptr;
	s.leaveLimbo = nullptr;
	s.getLimboMode = nullptr;
	s.getLimboTime = nullptr;
	s.unitTypeMayGarrison = nullptr;
	s.hasForcedEntry = nullptr;
	s.canDetectHidden = nullptr;
}

} // namespace

/*
================
BindBuildingGame

After the world's and the shell's game set-up are bound: the player set-up, the fog set-up and the game's end
are wrapped.
================
*/
void BindBuildingGame() {
	InstallPlacementSearchServices();
	if ( g_GameInitServices.initPlayers != InitPlayersWithPlacement ) {
		s_InitPlayers = g_GameInitServices.initPlayers;
		g_GameInitServices.initPlayers = InitPlayersWithPlacement;
	}
	if ( g_GameInitServices.tearDownGame != TearDownGameWithPlacement ) {
		s_TearDownGame = g_GameInitServices.tearDownGame;
		g_GameInitServices.tearDownGame = TearDownGameWithPlacement;
	}
	if ( g_GameInitServices.setUpFogOfWar != SetUpFogOfWarWithBuildingResources ) {
		s_SetUpFogOfWar = g_GameInitServices.setUpFogOfWar;
		g_GameInitServices.setUpFogOfWar = SetUpFogOfWarWithBuildingResources;
	}

	VisualBuildingResources &v = g_VisualBuildingResources;
	v.createDecalMaterial = CreateDecalMaterial;
	v.copySharedMaterial = CopySharedMaterial;
	v.destroyMaterial = DestroyOwnedMaterial;
	v.loadGatherFlags = LoadGatherFlags;
	v.getGatherFlag = GetGatherFlag;
	v.loadSelectionMarkers = LoadSelectionMarkers;
	v.releaseModels = ReleaseModels;
	GhostBuildingResources &g = g_GhostBuildingResources;
	g.createFlashMaterial = CreateGhostFlashMaterial;
	g.destroyMaterial = DestroyOwnedMaterial;
	BindDrawServices();
	BindUnitsInBuildings();
	BindSelectionServices();
}

void UnbindBuildingGame() {
	if ( g_GameInitServices.initPlayers == InitPlayersWithPlacement ) {
		g_GameInitServices.initPlayers = s_InitPlayers;
	}
	if ( g_GameInitServices.tearDownGame == TearDownGameWithPlacement ) {
		g_GameInitServices.tearDownGame = s_TearDownGame;
	}
	if ( g_GameInitServices.setUpFogOfWar == SetUpFogOfWarWithBuildingResources ) {
		g_GameInitServices.setUpFogOfWar = s_SetUpFogOfWar;
	}
	s_InitPlayers = nullptr;
	s_TearDownGame = nullptr;
	s_SetUpFogOfWar = nullptr;
	DestroyPlacementSearches();
	UninstallPlacementSearchServices();
	UnbindUnitsInBuildings();
	UnbindSelectionServices();
	g_BuildingDrawServices = BuildingDrawServices();
	g_BuildingServices.drawGatherFlag = nullptr;
	g_BuildingServices.animateGatherFlag = nullptr;
	g_GhostBuildingResources = GhostBuildingResources();
	// the managers keep their materials and models until they are killed; their releases still come here
}
