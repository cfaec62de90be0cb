#include "main/LandedBindings.h"

#include <vector>

#include "main/OverlayBindings.h"

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/DisplaySettings.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "audio/AudioManager.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/VisualBuilding.h"
#include "buildings/BuildingServices.h"
#include "buildings/CatapultServices.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"
#include "effects/EffectInstance.h"
#include "effects/EffectInstanceManager.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_EffectRecords.h"
#include "effects/engine/Q_Emitter.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"
#include "orders/WorkerServices.h"
#include "powers/PowersServices.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_ModelAttachment.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "terrain/WeatherSystem.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitPresentation.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/Level.h"
#include "world/VisualModelInstance.h"
#include "world/VisualObject.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t TABLE_SIDES = 19;

// ---- the frame ----

// A device restore that waited for the loader runs once the loader is done.
void RestoreDeferredDeviceObjects() {
	g_DeferredRestorePending = 0;
	if ( g_DisplaySettingsServices.restoreDeviceObjects != nullptr ) {
		g_DisplaySettingsServices.restoreDeviceObjects();
	}
}

// The level's terrain detail is its display mode: at 0 the second material slot takes its alpha from the vertex
// colour, so the terrain draws blended; -1 while no level is loaded.
int32_t TerrainDisplayMode() {
	return g_Level.GetTerrainDetail();
}

// ---- the local view ----

int32_t LocalSlot() {
	return g_PlayerManager.GetLocalPlayerSlot();
}

bool IsBuildingVisibleToLocal( const Building *b ) {
	if ( b->GetOwner() == LocalSlot() || !g_FogOfWar.IsInitialised() ) {
		return true;
	}
	return g_FogOfWar.IsPointVisible( LocalSlot(), b->position.x, b->position.y );
}

void RenderAreaSize( float &width, float &height ) {
	uint32_t w = 0, h = 0;
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetRenderAreaSize( w, h );
	}
	width = static_cast<float>( w );
	height = static_cast<float>( h );
}

// ---- the side's resource notices ----

// The side row's notice when a deposit runs out (field 48 food, 49 ore); the row names no running-low notice.
int32_t ExhaustedNotice( int32_t side, bool ore ) {
	const SideRecord *row = DbRowChecked<SideRecord>( TABLE_SIDES, side );
	if ( row == nullptr ) {
		return -1;
	}
	return ore ? row->field49 : row->field48;
}

void PlayResourceNotice( int32_t side, bool ore, bool depleted ) {
	const int32_t id = depleted ? ExhaustedNotice( side, ore ) : -1;
	if ( id != -1 ) {
		g_AudioManager.PlayNotice( id, true );
	}
}

int32_t WorkerSideNotice( const Unit *unit, int32_t notice ) {
	const UnitTypeRecord *type = unit != nullptr ? unit->GetTypeRecord() : nullptr;
	if ( type == nullptr ) {
		return -1;
	}
	switch ( notice ) {
		case WORKER_NOTICE_FOOD_EXHAUSTED:
			return ExhaustedNotice( type->field8, false );
		case WORKER_NOTICE_ORE_EXHAUSTED:
			return ExhaustedNotice( type->field8, true );
		default:
			return -1;
	}
}

// ---- selection ----

// The object leaves the interface's selection; with sendCommand the synchronised selection learns it.
void ClearObjectSelection( ObjectHandle handle, bool sendCommand ) {
	if ( Object *o = g_ObjectManager.Resolve( handle ) ) {
		o->ClearSelected();
	}
	if ( g_SelectionManager.GetSelectedObject() == handle ) {
		g_SelectionManager.ClearSelectedObject();
		if ( sendCommand ) {
			g_GameCommandQueue.WriteClearObjectSelection();
		}
	}
}

} // namespace

// ---- the powers' presentation ----

// A gameplay effect's model on the unit's first bone of that flag bit, at scale 1 with the effect's opacity; null
// when the unit is dead or incapacitated, has no such bone or the pool is empty.
static void *AttachEffectModel( Unit *unit, int32_t model, int32_t attachmentPoint, float opacity ) {
	if ( unit == nullptr || !g_DynamicModelAttachmentManager.IsInitialised() ) {
		return nullptr;
	}
	DynamicModelAttachment *a = g_DynamicModelAttachmentManager.CreateDynamicModelAttachment(
		attachmentPoint, model, Q_Vector( 1.0f, 1.0f, 1.0f, 1.0f ), unit->GetObjectHandle() );
	if ( a != nullptr ) {
		a->SetOpacity( opacity );
	}
	return a;
}

// Off the unit and back to the pool; an attachment the pool already took back is only dropped from the list.
static void RemoveEffectModel( Unit *unit, void *attachment ) {
	if ( unit != nullptr && attachment != nullptr ) {
		unit->RemoveAttachment( static_cast<DynamicModelAttachment *>( attachment ) );
	}
}

// The effect attachments that show a place of power's owner.
constexpr uint32_t OWNER_COLOUR_ATTACHMENTS = 0x10000000u;

// The drawn model of a place of power's host: the visual building of a building, else the map object's visual
// object; null when the handle names neither or the host has no drawn model.
static Q_ModelInstance *HostModel( uint32_t hostHandle, Q_Matrix &placement ) {
	VisualModel *model = nullptr;
	if ( Building *b = g_BuildingManager.Resolve( ObjectHandle( hostHandle ) ) ) {
		model = b->visualBuilding != nullptr ? b->visualBuilding->GetModel() : nullptr;
		placement.SetRotationTranslation( b->orientation, b->position );
	} else if ( Object *o = g_ObjectManager.Resolve( ObjectHandle( hostHandle ) ) ) {
		VisualObject *v = dynamic_cast<VisualObject *>( o->GetCompanion() );
		model = v != nullptr ? v->GetModel() : nullptr;
		placement.SetRotationTranslation( o->orientation, o->position );
	}
	VisualModelInstance *instance = dynamic_cast<VisualModelInstance *>( model );
	return instance != nullptr ? &instance->GetInstance() : nullptr;
}

// The host's owner-colour attachments on in the owner's colour, or off without an owner; the model is placed again
// so the change shows at once.
static void ShowPlaceOfPowerOwner( uint32_t hostHandle, int32_t owner ) {
	Q_Matrix		 placement;
	Q_ModelInstance *m = HostModel( hostHandle, placement );
	if ( m == nullptr ) {
		return;
	}
	const Player *p = owner >= 0 ? g_PlayerManager.GetPlayer( owner ) : nullptr;
	m->EnableEffectAttachments( true, OWNER_COLOUR_ATTACHMENTS, 0, p != nullptr );
	m->SetTransform( g_GameClock.GetGameTime(), placement );
	if ( p == nullptr || m->GetModel() == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < m->GetEffectCount(); i++ ) {
		const Q_EffectAttachment *entry = m->GetModel()->GetEffectAttachment( i );
		Q_ModelEffect			 *effect = entry != nullptr && entry->MatchesMasks( OWNER_COLOUR_ATTACHMENTS, 0 ) ? m->GetEffect( static_cast<int32_t>( i ) ) : nullptr;
		if ( effect != nullptr ) {
			effect->SetColor( p->color );
		}
	}
}

// An orbiting map object's drawn model for this frame: moved and turned there, hidden where the local player does
// not see; the simulation's object stays where it is.
static void PlaceDrawnObject( uint32_t objectHandle, const Q_Vector &position, const Q_Quaternion &heading, bool visible ) {
	Object		 *o = g_ObjectManager.Resolve( ObjectHandle( objectHandle ) );
	VisualObject *v = o != nullptr ? dynamic_cast<VisualObject *>( o->GetCompanion() ) : nullptr;
	if ( v == nullptr ) {
		return;
	}
	v->SetPosition( position );
	v->StoreOrientation( heading );
	v->SetHidden( !visible );
}

// The rain effect's first path emitter: its live limit, and on its emission key at time 0 the interval (0 keeps
// it), the amount as the key's speed (its variance kept within 0..2 x the amount) and the emission box.
static void SetRainEmitter( uint32_t effect, const RainEmitterSettings &settings ) {
	const EffectInstance	 *instance = g_EffectInstanceManager.GetEffect( effect );
	const Q_Effect			 *e = instance != nullptr ? instance->GetEffect() : nullptr;
	const Q_EffectDefinition *definition = e != nullptr ? e->GetDefinitionRecord() : nullptr;
	Q_PathEmitterDefinition	 *emitter = definition != nullptr ? definition->GetPathEmitter( 0 ) : nullptr;
	if ( emitter == nullptr ) {
		return;
	}
	emitter->count = settings.limit;
	void *current = nullptr, *next = nullptr;
	emitter->keys.track.Lookup( 0.0f, &current, &next );
	Q_EmitterKey *key = static_cast<Q_EmitterKey *>( current );
	if ( key == nullptr ) {
		return;
	}
	if ( settings.interval > 0 ) { // 0 keeps the key's interval, as does a negative one
		key->interval = static_cast<uint32_t>( settings.interval );
	}
	const float amount = settings.amount > 0.0f ? settings.amount : 0.0f;
	key->speed = amount;
	key->speedVariance = key->speedVariance < 0.0f ? 0.0f : ( key->speedVariance > 2.0f * amount ? 2.0f * amount : key->speedVariance );
	key->extents = Q_Vector( settings.boxX > 0.0f ? settings.boxX : 0.0f, settings.boxY > 0.0f ? settings.boxY : 0.0f, 0.0f );
}

// The rain effect's running emitter of the index that has a definition and an emission key at time 0: its
// position, that key's box and its live elements' positions (gathered into one list, reused each call).
static bool GetRainElement( uint32_t effect, uint32_t index, RainElementView &view ) {
	static std::vector<Q_Vector *> s_Positions;
	const EffectInstance		  *instance = g_EffectInstanceManager.GetEffect( effect );
	Q_Effect					  *e = instance != nullptr ? instance->GetEffect() : nullptr;
	if ( e == nullptr ) {
		return false;
	}
	uint32_t seen = 0;
	for ( Q_ListNode<Q_Emitter *> *n = e->GetEmitters().GetHeadNode(); n != nullptr; n = n->next ) {
		Q_Emitter				  *emitter = n->data;
		const Q_EmitterDefinition *definition = emitter != nullptr ? emitter->GetDefinition() : nullptr;
		void					  *current = nullptr, *next = nullptr;
		if ( definition == nullptr ) {
			continue;
		}
		const_cast<Q_EmitterDefinition *>( definition )->keys.track.Lookup( 0.0f, &current, &next );
		const Q_EmitterKey *key = static_cast<const Q_EmitterKey *>( current );
		if ( key == nullptr || seen++ != index ) {
			continue;
		}
		emitter->GetPosition( view.position );
		view.boxX = key->extents.x;
		view.boxY = key->extents.y;
		s_Positions.clear();
		for ( Q_ListNode<Q_EffectElement *> *m = emitter->GetElements().GetHeadNode(); m != nullptr; m = m->next ) {
			if ( m->data != nullptr ) {
				s_Positions.push_back( &m->data->GetMotion().position );
			}
		}
		view.particles = s_Positions.data();
		view.count = static_cast<uint32_t>( s_Positions.size() );
		return true;
	}
	return false;
}

// The players' power accumulation: on at every game start; the script's switch turns it off and on.
static bool s_FateAccumulation = true;

void SetFateAccumulation( bool on ) {
	s_FateAccumulation = on;
}

bool IsFateAccumulationOn() {
	return s_FateAccumulation;
}

/*
================
BindLandedOwners
================
*/
void BindLandedOwners() {
	AppShellServices &s = g_AppServices;
	s.restoreDeviceObjects = RestoreDeferredDeviceObjects;
	s.updateLevelVisuals = []( uint32_t renderTime ) { g_Level.UpdateWater( renderTime ); };
	s.getTerrainDisplayMode = TerrainDisplayMode;

	// The game's start switches the session's turns on and empties its sync records; its end switches them off.
	g_GameInitServices.setTurnsActive = []( bool on ) { g_NetworkSession.SetTurnsActive( on ); };
	g_GameInitServices.resetSyncRecords = ResetSyncRecords;
	g_GameInitServices.enableAccumulation = [] {
		s_FateAccumulation = true;
		g_GameOptions.experienceAccumulation = true;
	};
	g_PlayerServices.isPowerAccumulationEnabled = [] { return s_FateAccumulation; };

	g_BuildingServices.isVisibleToLocalPlayer = IsBuildingVisibleToLocal;
	g_BuildingServices.playResourceNotice = PlayResourceNotice;
	g_WorkerServices.getSideNotice = WorkerSideNotice;
	g_CatapultServices.projectToScreen = ProjectToScreen;
	g_CatapultServices.getRenderAreaSize = RenderAreaSize;
	g_ProjectileServices.splashWater = []( float x, float y, float size, float strength, bool forced ) {
		if ( g_UnitPresentation.splashWater != nullptr ) {
			g_UnitPresentation.splashWater( x, y, size, strength, forced );
		}
	};
	g_ObjectServices.clearSelection = ClearObjectSelection;
	g_PowersServices.attachModel = AttachEffectModel;
	g_PowersServices.removeModel = RemoveEffectModel;
	g_PowersServices.showPlaceOfPowerOwner = ShowPlaceOfPowerOwner;
	g_PowersServices.placeDrawnObject = PlaceDrawnObject;
	g_WeatherServices.setRainEmitter = SetRainEmitter;
	g_WeatherServices.getRainElement = GetRainElement;
}

/*
================
UnbindLandedOwners
================
*/
void UnbindLandedOwners() {
	g_AppServices.restoreDeviceObjects = nullptr;
	g_AppServices.updateLevelVisuals = nullptr;
	g_AppServices.getTerrainDisplayMode = nullptr;
	g_GameInitServices.setTurnsActive = nullptr;
	g_GameInitServices.resetSyncRecords = nullptr;
	g_GameInitServices.enableAccumulation = nullptr;
	g_PlayerServices.isPowerAccumulationEnabled = nullptr;
	g_BuildingServices.isVisibleToLocalPlayer = nullptr;
	g_BuildingServices.playResourceNotice = nullptr;
	g_WorkerServices.getSideNotice = nullptr;
	g_CatapultServices.projectToScreen = nullptr;
	g_CatapultServices.getRenderAreaSize = nullptr;
	g_ProjectileServices.splashWater = nullptr;
	g_ObjectServices.clearSelection = nullptr;
	g_PowersServices.attachModel = nullptr;
	g_PowersServices.removeModel = nullptr;
	g_PowersServices.showPlaceOfPowerOwner = nullptr;
	g_PowersServices.placeDrawnObject = nullptr;
	g_WeatherServices.setRainEmitter = nullptr;
	g_WeatherServices.getRainElement = nullptr;
}
