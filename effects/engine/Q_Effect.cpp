#include "effects/engine/Q_Effect.h"

#include <memory>

#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_EffectElement.h"
#include "effects/engine/Q_Emitter.h"
#include "render/device/Q_RasterizerState.h"

namespace {

struct EffectPool {
	std::unique_ptr<Q_Effect[]> records;
	uint32_t					count = 0;
	Q_List<Q_Effect>			free;
};

EffectPool &Pool() {
	static EffectPool *pool = new EffectPool();
	return *pool;
}

} // namespace

/*
===============================================================================

	Q_Effect

===============================================================================
*/

Q_Effect::Q_Effect() : duration( 0 ), startTime( 0 ), emitters( MAX_EMITTERS, MAX_EMITTERS ), group( nullptr ), runningNode( nullptr ) {
	Reset();
}

Q_Effect::~Q_Effect() {
	finished = 1;
	emitters.RemoveAll();
}

void Q_Effect::InitPool( uint32_t count ) {
	KillPool();
	EffectPool &p = Pool();
	if ( count == 0 ) {
		return;
	}
	p.records.reset( new Q_Effect[count] );
	p.count = count;
	p.free.Init( count, 0 );
	for ( uint32_t i = 0; i < count; i++ ) {
		p.free.Append( &p.records[i] );
	}
}

void Q_Effect::KillPool() {
	EffectPool &p = Pool();
	p.free.RemoveAll();
	p.records.reset();
	p.count = 0;
}

Q_Effect *Q_Effect::TakeFree() {
	return Pool().free.PopFront();
}

void Q_Effect::ReturnFront( Q_Effect *effect ) {
	Pool().free.Prepend( effect );
}

uint32_t Q_Effect::GetFreeCount() {
	return Pool().free.GetCount();
}

uint32_t Q_Effect::GetPoolSize() {
	return Pool().count;
}

void Q_Effect::LeaveRunningList() {
	if ( group != nullptr && runningNode != nullptr ) {
		group->running.Remove( runningNode );
	}
	runningNode = nullptr;
}

void Q_Effect::KillEmitters( uint32_t time ) {
	while ( Q_Emitter *e = emitters.PopFront() ) {
		e->Kill( time, false );
		Q_EmitterPools::Return( e );
	}
}

/*
================
Q_Effect::Reset
================
*/
void Q_Effect::Reset() {
	KillEmitters( startTime + duration );
	definition = nullptr;
	definitionNumber = -1;
	cacheIndex = -1;
	frustumCull = 0;
	finished = 1;
	playing = 0;
	shown = 1;
	visibleThisFrame = 1;
	duration = 0;
	timeScale = 1.0f;
	sizeScale = 1.0f;
	intervalScale = 1.0f;
	startTime = 0;
	position = Q_Vector();
	orientation.SetIdentity();
	effectColor = Q_Color( 0xFFFFFFFFu );
	tintColor = Q_Color( 0xFF000000u );
	alpha = 1.0f;
	targetPoint = Q_Vector();
	targetRadius = 0.1f;
	extraWind = Q_Vector();
	group = nullptr;
	runningNode = nullptr;
}

bool Q_Effect::Init( HQEFFECTDEFINITION handle, bool cull ) {
	LeaveRunningList();
	finished = 1;
	Reset();
	if ( handle == nullptr ) {
		return false;
	}
	definition = handle;
	frustumCull = cull ? 1 : 0;
	if ( const Q_EffectDefinition *record = Q_EffectDefinition::Get( handle ) ) {
		definitionNumber = record->index;
	}
	return true;
}

void Q_Effect::Clear() {
	LeaveRunningList();
	finished = 1;
	Reset();
}

void Q_Effect::Release() {
	LeaveRunningList();
	finished = 1;
	Reset();
	Pool().free.Append( this );
}

uint32_t Q_Effect::GetPathEmitterDefinitionCount() const {
	const Q_EffectDefinition *record = GetDefinitionRecord();
	return record != nullptr ? record->GetPathEmitterCount() : 0u;
}

Q_Vector Q_Effect::GetForward() const {
	Q_Vector f( 0.0f, 1.0f, 0.0f );
	orientation.RotateVector( f );
	return f;
}

/*
================
Q_Effect::AddPathEmitters

One path emitter per definition (fewer when the pool runs dry or 64 are held); with the respawn rule only
those CanRespawnEmitter allows, updated at once to updateTo.
================
*/
void Q_Effect::AddPathEmitters( uint32_t time, bool respawnRule, uint32_t updateTo ) {
	const Q_EffectDefinition *record = GetDefinitionRecord();
	if ( record == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < record->GetPathEmitterCount() && emitters.GetCount() < MAX_EMITTERS; i++ ) {
		const Q_PathEmitterDefinition *def = record->GetPathEmitter( i );
		if ( respawnRule && !CanRespawnEmitter( def ) ) {
			continue;
		}
		Q_PathEmitter *e = Q_EmitterPools::TakePath();
		if ( e == nullptr ) {
			continue;
		}
		e->Init( def, time, this );
		e->Restart( time );
		emitters.Append( e );
		if ( respawnRule ) {
			e->Update( updateTo );
		}
	}
}

/*
================
Q_Effect::Start
================
*/
void Q_Effect::Start( uint32_t now ) {
	if ( playing ) {
		return;
	}
	if ( !finished ) {
		LeaveRunningList();
		KillEmitters( now );
	}
	const Q_EffectDefinition *record = GetDefinitionRecord();
	if ( record == nullptr ) {
		return;
	}
	finished = 0;
	playing = 1;
	startTime = now;
	duration = record->duration + ( record->durationRange > 0 ? EffectSystem::RandomInt( record->durationRange ) : 0u );
	if ( group != nullptr && group->running.GetCount() < Q_EffectGroup::MAX_RUNNING ) {
		runningNode = group->running.Append( this );
	}
	AddPathEmitters( now, false, now );
}

void Q_Effect::Stop( uint32_t time ) {
	if ( !playing ) {
		return;
	}
	playing = 0;
	for ( Q_List<Q_Emitter>::Node *n = emitters.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Stop( time );
	}
}

void Q_Effect::Kill( uint32_t time ) {
	LeaveRunningList();
	KillEmitters( time );
	playing = 0;
	finished = 1;
}

void Q_Effect::StopEmitting() {
	if ( !playing ) {
		return;
	}
	playing = 0;
	for ( Q_List<Q_Emitter>::Node *n = emitters.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Stop( n->data->GetLastUpdate() );
	}
}

void Q_Effect::Expire() {
	playing = 0;
	for ( Q_List<Q_Emitter>::Node *n = emitters.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->Stop( startTime + duration );
	}
}

bool Q_Effect::IsOver( uint32_t time ) const {
	const Q_EffectDefinition *record = GetDefinitionRecord();
	return !playing || record == nullptr || ( !record->looping && time - startTime >= duration );
}

bool Q_Effect::CanRespawnEmitter( const Q_PathEmitterDefinition *def ) const {
	if ( def == nullptr ) {
		return false;
	}
	if ( def->emissionMode != Q_EmitterDefinition::EMIT_CONTINUOUS ) {
		return true;
	}
	for ( Q_List<Q_Emitter>::Node *n = emitters.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->GetDefinition() == def && n->data->IsEmitting() ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_Effect::BeginCycle

The start moves on by whole durations, never past now; a rolled duration of 0 takes now.
================
*/
void Q_Effect::BeginCycle( uint32_t now ) {
	if ( duration == 0 ) {
		startTime = now;
	} else {
		const uint32_t elapsed = now - startTime;
		if ( elapsed > duration ) {
			startTime += ( ( elapsed - 1 ) / duration ) * duration;
		}
	}
	AddPathEmitters( startTime, true, now );
}

/*
================
Q_Effect::Update
================
*/
void Q_Effect::Update( uint32_t now ) {
	const Q_EffectDefinition *record = GetDefinitionRecord();
	if ( finished || record == nullptr ) {
		return;
	}
	if ( playing && record->looping && static_cast<int32_t>( now - ( startTime + duration ) ) > 0 ) {
		BeginCycle( now );
	}
	for ( Q_List<Q_Emitter>::Node *n = emitters.GetHeadNode(); n != nullptr; ) {
		Q_List<Q_Emitter>::Node *next = n->next;
		Q_Emitter				*e = n->data;
		e->Update( now );
		next = n->next; // an emitter may have spawned moving emitters behind it
		if ( e->IsFinished() ) {
			emitters.Remove( n );
			Q_EmitterPools::Return( e );
		}
		n = next;
	}
	if ( ( !playing || IsOver( now ) ) && emitters.IsEmpty() ) {
		finished = 1;
	}
}

void Q_Effect::SetTransform( const Q_Matrix &m ) {
	m.GetTranslation( position );
	m.GetQuaternion( orientation );
}

void Q_Effect::SetAlpha( float a ) {
	alpha = a < 0.0f ? 0.0f : ( a > 1.0f ? 1.0f : a );
}

void Q_Effect::SetTintAlpha( float a ) {
	tintColor.SetAlpha( a < 0.0f ? 0.0f : ( a > 1.0f ? 1.0f : a ) );
}

/*
===============================================================================

	Q_EffectGroup

===============================================================================
*/

Q_EffectGroup::Q_EffectGroup() : effects( 1024, 1024 ), running( 1024, 1024 ), renderList( 128, 128 ), sized( 0 ) {}

Q_EffectGroup::~Q_EffectGroup() {
	effects.RemoveAll();
	running.RemoveAll();
	renderList.RemoveAll();
}

HQEFFECT Q_EffectGroup::CreateEffect( HQEFFECTDEFINITION definition, bool frustumCull ) {
	if ( !sized ) {
		const uint32_t pool = Q_Effect::GetPoolSize() > 0 ? Q_Effect::GetPoolSize() : 1u;
		effects.Init( pool, pool );
		running.Init( pool, pool );
		renderList.Init( MAX_RENDER, MAX_RENDER );
		sized = 1;
	}
	Q_Effect *effect = Q_Effect::TakeFree();
	if ( effect == nullptr ) {
		return nullptr;
	}
	if ( !effect->Init( definition, frustumCull ) ) {
		Q_Effect::ReturnFront( effect );
		return nullptr;
	}
	effect->group = this;
	return effects.Append( effect );
}

HQEFFECT Q_EffectGroup::CreateEffectByIndex( uint32_t index, bool frustumCull ) {
	HQEFFECTDEFINITION definition = Q_EffectDefinition::Acquire( index );
	if ( definition == nullptr ) {
		return nullptr;
	}
	HQEFFECT handle = CreateEffect( definition, frustumCull );
	if ( handle == nullptr ) {
		Q_EffectDefinition::Release( definition ); // the reference goes back with the failed creation
		return nullptr;
	}
	Get( handle )->cacheIndex = static_cast<int32_t>( index );
	return handle;
}

void Q_EffectGroup::ReleaseEffect( HQEFFECT handle ) {
	Q_Effect *effect = Get( handle );
	if ( effect == nullptr ) {
		return;
	}
	const int32_t			 cache = effect->cacheIndex;
	const HQEFFECTDEFINITION definition = effect->definition;
	effect->Release();
	if ( cache != -1 ) {
		Q_EffectDefinition::Release( definition );
	}
	effects.Remove( handle );
}

void Q_EffectGroup::ReleaseAll() {
	while ( HQEFFECT head = effects.GetHeadNode() ) {
		ReleaseEffect( head );
	}
}

void Q_EffectGroup::ClearRenderList() {
	renderList.ClearNodes();
}

/*
================
Q_EffectGroup::ReadCamera

The billboard's rows are the camera's right, back and up axes (the columns of the view rotation).
================
*/
void Q_EffectGroup::ReadCamera() {
	Q_Vector eye, target, up;
	Q_Rasterizer::GetViewVectors( eye, target, up );
	cameraPosition = eye;
	const float *v = Q_Rasterizer::GetViewMatrix().m;
	billboard.SetIdentity();
	billboard.SetRows( Q_Vector( v[0], v[4], v[8] ), Q_Vector( v[2], v[6], v[10] ), Q_Vector( v[1], v[5], v[9] ) );
}

/*
================
Q_EffectGroup::Update

An effect stopped while invisible is finished at once: its emitters and their elements go back to their
pools, as nothing would play them out.
================
*/
void Q_EffectGroup::Update( uint32_t time ) {
	ReadCamera();
	for ( Q_List<Q_Effect>::Node *n = running.GetHeadNode(); n != nullptr; ) {
		Q_List<Q_Effect>::Node	 *next = n->next;
		Q_Effect				 *effect = n->data;
		const bool				  visible = effect->frustumCull ? Q_Rasterizer::IsSphereInFrustum( effect->position, CULL_RADIUS ) : effect->shown != 0;
		const Q_EffectDefinition *record = effect->GetDefinitionRecord();
		if ( effect->playing && ( record == nullptr || ( !record->looping && time - effect->startTime >= effect->duration ) ) ) {
			effect->Expire();
		}
		if ( visible ) {
			effect->Update( time );
			effect->visibleThisFrame = 1;
		} else {
			effect->visibleThisFrame = 0;
			if ( !effect->playing ) {
				effect->KillEmitters( time );
				effect->finished = 1;
			}
		}
		if ( effect->finished ) {
			running.Remove( n );
			effect->runningNode = nullptr;
		}
		n = next;
	}
}

void Q_EffectGroup::AddToRenderList( Q_EffectElement *element ) {
	if ( renderList.GetCount() < MAX_RENDER ) {
		renderList.Append( element );
	}
}

void Q_EffectGroup::SortRenderList() {
	renderList.Sort( 0 );
}

/*
===============================================================================

	Q_EffectGroupSystem

===============================================================================
*/

Q_EffectHandle *Q_EffectGroupSystem::CreateEffect( Q_EffectDefinition *definition ) {
	if ( definition == nullptr ) {
		return nullptr;
	}
	return reinterpret_cast<Q_EffectHandle *>( group.CreateEffect( definition->GetHandle(), false ) );
}

Q_ModelEffect *Q_EffectGroupSystem::GetEffect( Q_EffectHandle *handle ) {
	return Q_EffectGroup::Get( reinterpret_cast<HQEFFECT>( handle ) );
}

void Q_EffectGroupSystem::ReleaseEffect( Q_EffectHandle *handle ) {
	group.ReleaseEffect( reinterpret_cast<HQEFFECT>( handle ) );
}
