#include "base/Q_Matrix.h"
#include "effects/Q_ProjectileSystem.h"
#include "render/device/Q_RasterizerState.h"
#include "render/modeldata/Q_Model.h"
#include "render/models/Q_ModelManager.h"

/*
===============================================================================

	The projectiles' definition table, what a projectile holds (model
	instance, effects) and its release, the impact and retired effect lists,
	and drawing.

===============================================================================
*/

/* ==== definition table ==== */

Q_ProjectileSystem::DefinitionEntry *Q_ProjectileSystem::InitDefinitionTable( uint32_t count, Q_ArchiveHandle archive ) {
	FreeDefinitionTable();
	definitionArchive = archive;
	if ( count == 0 ) {
		return nullptr;
	}
	table = new DefinitionEntry[count];
	for ( uint32_t i = 0; i < count; i++ ) {
		table[i].references = 0;
		table[i].definition = nullptr;
	}
	tableCount = count;
	return table;
}

void Q_ProjectileSystem::FreeDefinitionTable() {
	delete[] table;
	table = nullptr;
	tableCount = 0;
	definitionArchive = nullptr;
}

// A pooled definition read from the archive entry; null (the record back in the pool) when it fails.
const Q_ProjectileDefinition *Q_ProjectileSystem::LoadEntry( int32_t index ) {
	Q_ProjectileDefinition *d = definitionPool.Take();
	if ( d == nullptr ) {
		return nullptr;
	}
	if ( !d->LoadFromArchive( index, definitionArchive ) ) {
		definitionPool.GiveBack( d );
		return nullptr;
	}
	table[index].references = 1;
	table[index].definition = d;
	return d;
}

/*
================
Q_ProjectileSystem::AcquireDefinition

A definition the caller set comes first and is not counted.
================
*/
const Q_ProjectileDefinition *Q_ProjectileSystem::AcquireDefinition( int32_t index ) {
	if ( index < 0 ) {
		return nullptr;
	}
	if ( static_cast<size_t>( index ) < callerDefinitions.size() && callerDefinitions[static_cast<size_t>( index )] != nullptr ) {
		return callerDefinitions[static_cast<size_t>( index )];
	}
	if ( table == nullptr || definitionPool.GetFirstCount() == 0 || static_cast<uint32_t>( index ) >= tableCount || definitionArchive == nullptr ) {
		return nullptr;
	}
	DefinitionEntry &e = table[index];
	if ( e.definition != nullptr ) {
		e.references++;
		return e.definition;
	}
	return LoadEntry( index );
}

void Q_ProjectileSystem::ReleaseDefinition( const Q_ProjectileDefinition *definition ) {
	if ( definition == nullptr || definition->archiveIndex < 0 || static_cast<uint32_t>( definition->archiveIndex ) >= tableCount ) {
		return;
	}
	DefinitionEntry &e = table[definition->archiveIndex];
	if ( e.definition != definition ) {
		return; // not the table's: a caller's definition
	}
	if ( e.references > 1 ) {
		e.references--;
		return;
	}
	definitionPool.GiveBack( e.definition );
	e.references = 0;
	e.definition = nullptr;
}

uint32_t Q_ProjectileSystem::GetDefinitionReferences( int32_t index ) const {
	if ( index < 0 || static_cast<uint32_t>( index ) >= tableCount ) {
		return 0;
	}
	return table[index].references;
}

/*
================
Q_ProjectileSystem::TakeRecordForLoad

The table's checks of index and archive apply here too: a saved index is outside input.
================
*/
Q_Projectile *Q_ProjectileSystem::TakeRecordForLoad( int32_t index ) {
	Q_Projectile *p = recordPool.Take();
	if ( p == nullptr ) {
		return nullptr;
	}
	const Q_ProjectileDefinition *d = AcquireDefinition( index );
	if ( d == nullptr ) {
		recordPool.GiveBack( p );
		return nullptr;
	}
	p->Reset();
	p->definition = d;
	p->definitionIndex = index;
	return p;
}

/* ==== what a projectile holds ==== */

// Stops the effect and keeps its handle until it has finished; nothing for a handle without an effect.
void Q_ProjectileSystem::Retire( HQEFFECT handle ) {
	Q_Effect *e = Q_EffectGroup::Get( handle );
	if ( handle == nullptr || e == nullptr ) {
		return;
	}
	e->StopEmitting();
	retiredEffects.push_back( handle );
}

/*
================
Q_ProjectileSystem::ReleaseResources

The release callback first, then the model instance back to its pool and every effect retired.
================
*/
void Q_ProjectileSystem::ReleaseResources( Q_Projectile &p ) {
	Call( ON_RELEASE, p );
	Q_ProjectileVisualState &v = p.visual;
	if ( v.model != nullptr ) {
		v.model->Release();
		modelPool.GiveBack( v.model );
		v.model = nullptr;
	}
	Retire( v.effect );
	v.effect = nullptr;
	// every slot: a key may leave an empty slot below a held one
	for ( HQEFFECT &h : v.attached ) {
		Retire( h );
		h = nullptr;
	}
	if ( p.presentation != nullptr ) {
		p.presentation->visual = Q_ProjectileVisualState();
	}
}

// Releases the effects of the list that have finished (those gone from their group are dropped); order is kept.
void Q_ProjectileSystem::ReleaseFinished( std::vector<HQEFFECT> &list ) {
	size_t kept = 0;
	for ( size_t i = 0; i < list.size(); i++ ) {
		Q_Effect *e = Q_EffectGroup::Get( list[i] );
		if ( e == nullptr ) {
			continue;
		}
		if ( e->IsFinished() ) {
			if ( e->GetGroup() != nullptr ) {
				e->GetGroup()->ReleaseEffect( list[i] );
			}
			continue;
		}
		list[kept++] = list[i];
	}
	list.resize( kept );
}

void Q_ProjectileSystem::ReleaseEffects( std::vector<HQEFFECT> &list ) {
	for ( HQEFFECT h : list ) {
		Q_Effect *e = Q_EffectGroup::Get( h );
		if ( e != nullptr && e->GetGroup() != nullptr ) {
			e->GetGroup()->ReleaseEffect( h );
		}
	}
	list.clear();
}

// A one-shot effect at the projectile, while the list has room.
void Q_ProjectileSystem::StartImpactEffect( Q_Projectile &p, int32_t effect ) {
	if ( effectGroup == nullptr || effect < 0 || impactEffects.size() >= MAX_IMPACT_EFFECTS ) {
		return;
	}
	HQEFFECT  h = effectGroup->CreateEffectByIndex( static_cast<uint32_t>( effect ), true );
	Q_Effect *e = Q_EffectGroup::Get( h );
	if ( h == nullptr || e == nullptr ) {
		return;
	}
	e->SetPosition( p.nextPosition );
	e->SetOrientation( p.spin );
	e->Start( p.startTime + p.elapsed );
	impactEffects.push_back( h );
}

/*
================
Q_ProjectileSystem::Reset

Every projectile released as RemoveAll does and every retired effect released before the record pool is
rebuilt, so nothing the records held is lost.
================
*/
void Q_ProjectileSystem::Reset() {
	RemoveAll();
	ReleaseEffects( retiredEffects );
	recordPool.Init( NUM_RECORDS, 0 );
	liveHead = liveTail = nullptr;
	liveCount = 0;
}

/*
================
Q_ProjectileSystem::Shutdown

Reset first, so that no projectile keeps a definition or model instance the pools tear down.
================
*/
void Q_ProjectileSystem::Shutdown() {
	Reset();
	definitionPool.Init( NUM_DEFINITIONS, 0 );
	modelPool.Init( NUM_MODEL_INSTANCES, MODEL_INSTANCE_GROWTH );
	FreeDefinitionTable();
}

/* ==== transforms ==== */

void Q_Projectile::GetTransform( Q_Matrix &out ) const {
	Q_Quaternion rotation = spin;
	if ( transform.orientAlongPath != 0 ) {
		orientation.GetQuaternion( rotation );
		rotation.Multiply( spin );
	}
	out.SetRotationTranslation( rotation, position );
}

void Q_Projectile::GetPreviousTransform( Q_Matrix &out ) const {
	Q_Quaternion rotation = previousSpin;
	if ( transform.orientAlongPath != 0 ) {
		previousOrientation.GetQuaternion( rotation );
		rotation.Multiply( previousSpin );
	}
	out.SetRotationTranslation( rotation, previousPosition );
}

void Q_Projectile::GetPresentationTransform( Q_Matrix &out ) const {
	( presentation != nullptr ? presentation : this )->GetTransform( out );
}

bool Q_Projectile::GetImpact( int32_t surfaceKind, Q_ProjectileImpact &out ) const {
	if ( definition == nullptr ) {
		return false;
	}
	out = definition->FindImpact( surfaceKind );
	return true;
}

bool Q_Projectile::GetDefaultImpact( Q_ProjectileImpact &out ) const {
	if ( definition == nullptr ) {
		return false;
	}
	out = definition->defaultImpact;
	return true;
}

/* ==== drawing ==== */

/*
================
Q_ProjectileSystem::PlaceAttached

Each attached effect at W, or, for a slot bound to an attachment point of the model, at that bone of the
drawn pose: its translation scaled by the model's scale and moved by W, its rotation after W's.
================
*/
void Q_ProjectileSystem::PlaceAttached( const Q_Projectile &view, const Q_Matrix &W ) {
	const Q_ProjectileVisualState &v = view.visual;
	const Q_ProjectileVisualKey	  *key =
		  v.currentKey >= 0 && static_cast<uint32_t>( v.currentKey ) < view.definition->visualKeys.size() ? &view.definition->visualKeys[static_cast<uint32_t>( v.currentKey )] : nullptr;
	for ( uint32_t s = 0; s < Q_ProjectileVisualKey::NUM_SLOTS; s++ ) {
		Q_Effect *e = Q_EffectGroup::Get( v.attached[s] );
		if ( e == nullptr ) {
			continue;
		}
		const int32_t bone = key != nullptr ? key->slots[s].attachment : -1;
		if ( bone == -1 || v.model == nullptr ) {
			e->SetTransform( W );
			continue;
		}
		Q_Vector	 at;
		Q_Quaternion turn;
		v.model->GetBonePosition( at, bone, true, Q_ModelInstance::POSE_DRAWN );
		v.model->GetBoneRotation( turn, bone, Q_ModelInstance::POSE_DRAWN );
		Q_Vector world = at;
		world.TransformPoint( W );
		Q_Quaternion rotation;
		W.GetQuaternion( rotation );
		Q_Quaternion combined = turn;
		combined.Multiply( rotation );
		e->SetPosition( world );
		e->SetOrientation( combined );
	}
}

/*
================
Q_ProjectileSystem::DrawProjectile

A visible projectile sets the world transform and draws its model, or places its effect; an invisible one
still places its effect and attached effects, so their trails stay whole. Drawing only places and draws:
the model is animated by the simulation step.
================
*/
void Q_ProjectileSystem::DrawProjectile( Q_Projectile &view ) {
	const Q_ProjectileVisualState &v = view.visual;
	if ( view.definition == nullptr || ( !view.visible && v.kind != 1 ) ) {
		return;
	}
	Q_Matrix W;
	view.GetTransform( W );
	if ( view.visible ) {
		Q_Rasterizer::SetWorldMatrix( W );
		if ( v.kind == 0 && v.model != nullptr ) {
			W.ScaleXYZ( v.scale, v.scale, v.scale );
			if ( view.tinted ) {
				v.model->SetTintColor( view.tint, true );
			}
			v.model->SetTransform( view.startTime + view.elapsed, W );
			v.model->Draw( nullptr );
		}
	}
	if ( v.kind == 1 ) {
		if ( Q_Effect *e = Q_EffectGroup::Get( v.effect ) ) {
			e->SetSizeScale( v.scale );
			e->SetTransform( W );
		}
	}
	PlaceAttached( view, W );
}

void Q_ProjectileSystem::Draw( bool flush ) {
	for ( Q_Projectile *p = liveHead; p != nullptr; p = p->liveNext ) {
		if ( p->presentation != nullptr ) {
			DrawProjectile( *p->presentation );
		}
	}
	if ( flush && modelManager != nullptr ) {
		modelManager->Flush();
	}
}
