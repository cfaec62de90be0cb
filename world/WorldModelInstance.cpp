/*
 * Implements the world's view of a model on top of a model instance from the render layer, and
 * supplies the functions that create and free such models. The queries check their indices and the
 * presence of model data first, then forward to the instance or to the model data it shares.
 * BindWorldModels must run before any model can be made: it stores the manager and detail level
 * that creation uses and fills the service table through which map objects ask for models.
 */
#include "world/WorldModelInstance.h"

#include "app/StateHash.h"
#include "render/modeldata/Q_Model.h"
#include "world/VisualModel.h"

static Q_ModelManager *s_Manager = nullptr;
// Read only when a model is created.
static int32_t		   s_DetailLevel = 0;

uint32_t WorldModelInstance::GetBoneFlags( uint32_t bone ) const {
	return bone < instance.GetBoneCount() ? instance.GetBoneFlags( static_cast<int32_t>( bone ) ) : 0;
}

bool WorldModelInstance::GetBonePosition( uint32_t bone, Q_Vector &out ) const {
	if ( bone >= instance.GetBoneCount() ) {
		return false;
	}
	instance.GetBonePosition( out, static_cast<int32_t>( bone ), true );
	return true;
}

bool WorldModelInstance::GetBoneRotation( uint32_t bone, Q_Quaternion &out ) const {
	if ( bone >= instance.GetBoneCount() ) {
		return false;
	}
	instance.GetBoneRotation( out, static_cast<int32_t>( bone ) );
	return true;
}

int32_t WorldModelInstance::GetAttachmentPointBone( int32_t kind, int32_t index ) const {
	const Q_Model *model = instance.GetModel();
	// Negative values are turned away before the casts below, where -1 would become 4294967295.
	if ( model == nullptr || kind < 0 || index < 0 ) {
		return -1;
	}
	const Q_ModelAttachmentPoint *point = model->GetAttachmentPoints().GetPoint( static_cast<uint32_t>( kind ), static_cast<uint32_t>( index ) );
	return point != nullptr ? point->bone : -1;
}

/*
================
WorldModelInstance::ReplaceWithSquareBox

The box keeps the source point's centre, orientation and bone; only its half extents change.
================
*/
bool WorldModelInstance::ReplaceWithSquareBox( int32_t fromKind, int32_t toKind, float margin ) {
	// This is the data shared between instances, so the new box shows up in every instance of the
	// same model, not just this one.
	Q_Model *model = instance.GetSharedModel();
	if ( model == nullptr || fromKind < 0 || toKind < 0 ) {
		return false;
	}
	Q_ModelAttachmentPoint point;
	// Working on a copy keeps the source point intact, and it also makes equal kinds work: the
	// loop below may remove the original before the copy is added back.
	if ( !model->GetAttachmentPoints().CopyPoint( static_cast<uint32_t>( fromKind ), 0, point ) ) {
		return false;
	}
	const Q_Vector &e = point.box.extents;
	// Extents of 2, 3 and 1 with a margin of 0.5 give 3.5 on all three axes; z plays no part in
	// the choice. The side is worked out before Set because e refers to the very vector being
	// overwritten.
	const float		side = ( e.x > e.y ? e.x : e.y ) + margin;
	point.box.extents.Set( side, side, side );
	const uint32_t kind = static_cast<uint32_t>( toKind );
	// Removes the first point until none is left. A failed removal also ends the loop, which would
	// otherwise never finish.
	while ( model->GetAttachmentPoints().GetCount( kind ) != 0 && model->RemoveAttachmentPoint( 0, kind ) ) {
	}
	model->AddAttachmentPoint( point, kind );
	return true;
}

bool WorldModelInstance::GetAttachmentPoint( int32_t kind, int32_t index, WorldModelPoint &out ) const {
	// The count is 0 without a model, so this one test also covers a missing model.
	if ( kind < 0 || index < 0 || static_cast<uint32_t>( index ) >= CountAttachmentPoints( kind ) ) {
		return false;
	}
	Q_OrientedBox box;
	instance.GetAttachmentPointTransform( kind, index, box, true );
	out.centre = box.center;
	out.halfExtents = box.extents;
	return true;
}

uint32_t WorldModelInstance::CountAttachmentPoints( int32_t kind ) const {
	const Q_Model *model = instance.GetModel();
	return model != nullptr && kind >= 0 ? model->GetAttachmentPoints().GetCount( static_cast<uint32_t>( kind ) ) : 0;
}

bool WorldModelInstance::PlayAnimation( int32_t animation, uint32_t time, bool restart ) {
	instance.PlayAnimation( animation, time, true, false, restart );
	// Success is judged by what the instance is playing afterwards, so it is also true when this
	// animation was already running and restart is off.
	return instance.GetAnimation() == animation;
}

// Casts from the sun's shadow light when the world has one; the casters are presentation only.
void WorldModelInstance::SetCastsShadow( bool on ) {
	// A null light means casting from none. It is used both when switched off and when the world
	// offers no sun shadow light.
	Q_ShadowLight *light =
		on && g_VisualModelWorld.getSunShadowLight != nullptr ? g_VisualModelWorld.getSunShadowLight() : nullptr;
	instance.SetShadowLight( 0, light, true );
}

void WorldModelInstance::AddToStateHash( StateHash &hash ) const {
	instance.AddToStateHash( hash );
}

void WorldModelInstance::RestartAnimation( uint32_t time ) {
	instance.RestartAnimation( time, false );
}

// A variant the model lacks plays as if none were asked for (the model picks).
bool WorldModelInstance::PlayAnimationVariant( int32_t animation, int32_t variant, uint32_t time ) {
	// Asking for variant 3 of an animation that has 2 falls back to PlayAnimation with a restart.
	// An animation the model lacks has no variants and takes the same path.
	if ( variant < 0 || static_cast<uint32_t>( variant ) >= instance.GetVariantCount( animation ) ) {
		return PlayAnimation( animation, time, true );
	}
	instance.SetAnimation( animation, variant, time, true, 0, false, true );
	return instance.GetAnimation() == animation;
}

bool WorldModelInstance::HasAnimation( int32_t animation ) const {
	return instance.GetModel() != nullptr && instance.GetModel()->HasAnimation( animation );
}

const Q_Mesh *WorldModelInstance::GetMesh( uint32_t mesh ) const {
	const Q_MeshInstance *m = mesh < instance.GetMeshCount() ? instance.GetMesh( static_cast<int32_t>( mesh ) ) : nullptr;
	return m != nullptr ? m->GetMesh() : nullptr;
}

// The step time is ignored: the answer reflects the state the instance last reached. Having no
// animation counts as finished, so code waiting for an end is not held up forever.
bool WorldModelInstance::IsAnimationFinished( uint32_t ) const {
	return instance.GetAnimation() < 0 || instance.IsAnimationFinished();
}

float WorldModelInstance::GetAnimationLength() const {
	return instance.GetAnimationDuration( instance.GetAnimation(), instance.GetVariant() );
}

bool WorldModelInstance::GetAnimationValue( int32_t id, float &out ) const {
	Q_AnimationParameter parameter;
	// When the variant has no such value, out keeps what the caller put there.
	if ( !instance.FindVariantValue( parameter, id ) ) {
		return false;
	}
	out = parameter.value;
	return true;
}

void WorldModelInstance::GetAnimationRootDisplacement( Q_Vector &out ) const {
	instance.GetAnimationRootOffset( out, true );
}

/*
================
CreateWorldModel

Map objects load no weights, children or cloth.
================
*/
static WorldModel *CreateWorldModel( int32_t resource ) {
	if ( s_Manager == nullptr ) {
		return nullptr;
	}
	WorldModelInstance *model = new WorldModelInstance;
	const uint8_t		options[4] = { 0, 1, 1, 1 };
	// The model takes the detail level as it stands now. If Init fails the half-made instance is
	// deleted here, so the caller sees either a usable model or null and owns only the former.
	if ( !model->GetInstance().Init( resource, s_Manager, s_DetailLevel, nullptr, options ) ) {
		delete model;
		return nullptr;
	}
	return model;
}

// Deleting through the base pointer is correct because WorldModel has a virtual destructor; null
// is accepted.
static void ReleaseWorldModel( WorldModel *model ) {
	delete model;
}

// A null manager empties both service entries, which is how UnbindWorldModels works. Models still
// alive must be released before that, as the release entry goes too. The manager is only borrowed
// and has to outlive the binding.
void BindWorldModels( Q_ModelManager *manager, int32_t detailLevel ) {
	s_Manager = manager;
	s_DetailLevel = detailLevel;
	g_WorldModelServices.createModel = manager != nullptr ? CreateWorldModel : nullptr;
	g_WorldModelServices.releaseModel = manager != nullptr ? ReleaseWorldModel : nullptr;
}

// Affects models created from now on; those already alive are not touched here.
void SetWorldModelDetail( int32_t detailLevel ) {
	s_DetailLevel = detailLevel;
}

void UnbindWorldModels() {
	BindWorldModels( nullptr, 0 );
}
