#include "effects/DynamicLight.h"

#include <cmath>

#include "app/MainFrame.h"
#include "base/Q_File.h"
#include "world/ObjectVisibilityCuller.h"

DynamicLightPool g_DynamicLightPool;

namespace {

constexpr uint32_t LIGHT_LIST = 9; // the culler's visible-list slot of kind 8

void *MarkLightVisible( BaseObject *object ) {
	return static_cast<DynamicLight *>( object );
}

bool Finite( const Q_Vector &v ) {
	return std::isfinite( v.x ) && std::isfinite( v.y ) && std::isfinite( v.z ) && std::isfinite( v.w );
}

// The saved light fields (the active flag is the light manager's).
void CopyLightFields( Q_Light &to, const Q_Light &from ) {
	to.ownerFlag = from.ownerFlag;
	to.priority = from.priority;
	to.intensity = from.intensity;
	to.type = from.type;
	to.diffuse = from.diffuse;
	to.specular = from.specular;
	to.ambient = from.ambient;
	to.position = from.position;
	to.direction = from.direction;
	to.range = from.range;
	to.attenuation0 = from.attenuation0;
	to.attenuation1 = from.attenuation1;
	to.attenuation2 = from.attenuation2;
	to.innerConeAngle = from.innerConeAngle;
	to.outerConeAngle = from.outerConeAngle;
	to.falloff = from.falloff;
}

// The light part of a record, read into a plain light; false for a record the game cannot use.
bool ReadLightPart( Q_File &file, Q_Light &read ) {
	if ( !read.Q_Light::Load( file ) ) {
		return false;
	}
	return read.type >= Q_Light::POINT && read.type <= Q_Light::DIRECTIONAL && Finite( read.position ) &&
		   Finite( read.direction ) && std::isfinite( read.range ) && read.range >= 0.0f;
}

// Highest priority first.
int ComparePriority( const void *a, const void *b ) {
	const DynamicLight *x = static_cast<const DynamicLight *>( a );
	const DynamicLight *y = static_cast<const DynamicLight *>( b );
	return x->Less( *y ) ? -1 : x->Greater( *y ) ? 1 :
												   0;
}

} // namespace

DynamicLight::DynamicLight() {
}

DynamicLight::~DynamicLight() {
	DynamicLight::Reset();
}

/*
================
DynamicLight::Init

The type stored (Q_Light::Init resets through this class first), the handle activated and the light
filed; a light made after this frame's culling and in view joins this frame's visible lights.
================
*/
bool DynamicLight::Init( uint32_t lightType ) {
	if ( lightType < POINT || lightType > DIRECTIONAL || !Q_Light::Init( lightType ) ) {
		return false;
	}
	ActivateHandle();
	priority = 0;
	UpdateCullingCell();
	Start();
	if ( DynamicLightPool::AreVisibleSetsBuilt() && IsInView() ) {
		AddToVisibleList();
	}
	return true;
}

void DynamicLight::Reset() {
	Stop();
	if ( !BaseObject::IsReleased() ) {
		BaseObject::ResetForReuse();
	}
	Q_Light::Reset();
}

void DynamicLight::Start() {
	if ( !IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
}

// Without a culler the filing is forgotten: a culler built later starts with empty cells.
void DynamicLight::Stop() {
	if ( IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.RemoveObject( this );
		ForgetRegistration();
	}
}

void DynamicLight::AddToVisibleList() {
	if ( IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.GetVisibleList( LIGHT_LIST ).Append( this );
	}
}

void DynamicLight::SetPosition( const Q_Vector &v ) {
	BaseObject::position = v;
	Q_Light::SetPosition( v );
	UpdateCullingCell();
}

void DynamicLight::SetDirection( const Q_Vector &v ) {
	Q_Light::SetDirection( v );
	UpdateCullingCell();
}

void DynamicLight::SetRange( float r ) {
	Q_Light::SetRange( r );
	UpdateCullingCell();
}

/*
================
DynamicLight::UpdateCullingCell

A spot light's box is centred halfway along its cone. A directional light's range reaches everywhere;
its reach stays finite so that the culler's spheres do.
================
*/
void DynamicLight::UpdateCullingCell() {
	BaseObject::position = Q_Light::position;
	float reach = range;
	offset = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	if ( type == SPOT ) {
		reach = range / 2.0f;
		offset = Q_Vector( direction.x * reach, direction.y * reach, direction.z * reach, direction.w );
	}
	if ( !( reach <= MAX_REACH ) ) {
		reach = MAX_REACH;
	}
	cullingExtents = Q_Vector( reach, reach, reach, 1.0f );
	if ( IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.MoveObject( this );
	}
}

/*
================
DynamicLight::Save
================
*/
bool DynamicLight::Save( Q_File &file ) const {
	return Q_Light::Save( file ) && BaseObject::SaveState( file );
}

/*
================
DynamicLight::Load

The light part is checked before anything changes; the object part keeps this slot's handle (with the saved
generation when the saved handle names this slot) and the culling box follows the loaded light.
================
*/
bool DynamicLight::Load( Q_File &file ) {
	Q_Light read;
	if ( !ReadLightPart( file, read ) ) {
		return false;
	}
	Stop();
	const ObjectHandle own = handle;
	const bool		   loaded = BaseObject::LoadState( file );
	const ObjectHandle saved = handle;
	handle = own;
	if ( loaded && saved.GetSlot() == own.GetSlot() && saved.GetKind() == own.GetKind() ) {
		// the saved light of this slot: its generation too, so the light writes back the record it was read from
		handle = ObjectHandle( ( own.word & ~ObjectHandle::GENERATION_MASK ) | ( saved.word & ObjectHandle::GENERATION_MASK ) );
	}
	if ( loaded ) {
		CopyLightFields( *this, read );
	}
	UpdateCullingCell();
	if ( !BaseObject::IsReleased() ) {
		Start();
	}
	return loaded;
}

bool DynamicLight::SkipRecord( Q_File &file ) {
	Q_Light read;
	if ( !ReadLightPart( file, read ) ) {
		return false;
	}
	DynamicLight scratch;
	const bool	 loaded = scratch.BaseObject::LoadState( file );
	scratch.ForgetRegistration();
	return loaded;
}

DynamicLight *DynamicLight::FromHandle( HQLIGHT handle ) {
	return handle != nullptr ? dynamic_cast<DynamicLight *>( Q_LightManager::GetLight( handle ) ) : nullptr;
}

/*
================
DynamicLightPool
================
*/
// At the process's exit the light manager and the culler may be gone already: the lights go without them.
DynamicLightPool::~DynamicLightPool() {
	for ( uint32_t i = 0; i < count; i++ ) {
		lights[i].ReleaseHandle();
	}
	delete[] lights;
	lights = nullptr;
	count = 0;
}

bool DynamicLightPool::AreVisibleSetsBuilt() {
	return g_VisibilityRebuilt != 0;
}

void DynamicLightPool::Init( uint32_t lightCount ) {
	Shutdown();
	if ( lightCount == 0 ) {
		return;
	}
	lights = new DynamicLight[lightCount];
	count = lightCount;
	Q_LightManager::Init( lightCount, false );
	for ( uint32_t i = 0; i < lightCount; i++ ) {
		lights[i].InitHandle( i, OBJECT_KIND_LIGHT );
		Q_LightManager::AddLight( &lights[i] );
	}
	g_CullerVisibleHooks[OBJECT_KIND_LIGHT] = MarkLightVisible;
}

void DynamicLightPool::Shutdown() {
	if ( lights == nullptr ) {
		return;
	}
	Q_LightManager::Kill();
	delete[] lights;
	lights = nullptr;
	count = 0;
	if ( g_CullerVisibleHooks[OBJECT_KIND_LIGHT] == MarkLightVisible ) {
		g_CullerVisibleHooks[OBJECT_KIND_LIGHT] = nullptr;
	}
}

void DynamicLightPool::StopAll() {
	for ( uint32_t i = 0; i < count; i++ ) {
		lights[i].Stop();
	}
}

void DynamicLightPool::StartAll() {
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !lights[i].IsReleased() ) {
			lights[i].UpdateCullingCell();
			lights[i].Start();
		}
	}
}

/*
================
DynamicLightPool::ActivateVisibleLights

Every device light off, the visible lights sorted by priority (highest first), then switched on in that
order until a light finds no free slot; lights that are off take none.
================
*/
void DynamicLightPool::ActivateVisibleLights() {
	if ( lights == nullptr ) {
		return;
	}
	Q_LightManager::DeactivateAllLights();
	Q_List<void> &visible = g_ObjectVisibilityCuller.GetVisibleList( LIGHT_LIST );
	const auto	  previous = visible.GetCompareFunction();
	visible.SetCompareFunction( ComparePriority );
	visible.Sort( 0 );
	visible.SetCompareFunction( previous );
	Q_List<void>::Node *node = nullptr;
	for ( void *entry = visible.GetFirst( &node ); entry != nullptr; entry = visible.GetNextFromIterator( &node, node ) ) {
		DynamicLight *light = static_cast<DynamicLight *>( entry );
		if ( light < lights || light >= lights + count || !light->IsEnabled() ) {
			continue;
		}
		const HQLIGHT handle = Q_LightManager::FindLight( light );
		if ( handle == nullptr ) {
			continue;
		}
		if ( !Q_LightManager::ActivateLight( handle ) ) {
			break;
		}
	}
}
