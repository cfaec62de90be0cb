#include "world/VisualModelInstance.h"

#include "render/modeldata/Q_Model.h"
#include "world/DynamicModelAttachmentManager.h"

static Q_ModelManager *s_VisualManager = nullptr;

bool VisualModelInstance::PlayAnimation( int32_t animation, uint32_t time, bool restart ) {
	instance.PlayAnimation( animation, time, false, false, restart );
	return instance.GetAnimation() == animation;
}

bool VisualModelInstance::GetBounds( Q_Vector &centre, Q_Vector &halfExtents ) const {
	if ( CountCollisionBoxes( 0 ) == 0 ) {
		return false;
	}
	Q_OrientedBox box;
	instance.GetAttachmentPointTransform( 0, 0, box, true );
	centre = box.center;
	halfExtents = box.extents;
	return true;
}

uint32_t VisualModelInstance::CountCollisionBoxes( int32_t level ) const {
	const Q_Model *model = instance.GetModel();
	return model != nullptr && level >= 0 ? model->GetAttachmentPoints().GetCount( static_cast<uint32_t>( level ) ) : 0;
}

bool VisualModelInstance::GetCollisionBox( int32_t level, uint32_t index, Q_OrientedBox &out ) const {
	if ( index >= CountCollisionBoxes( level ) ) {
		return false;
	}
	instance.GetAttachmentPointTransform( level, static_cast<int32_t>( index ), out, false );
	return true;
}

/*
================
CreateVisualModel

Companions draw children and cloth; a load failure is the caller's fatal error.
================
*/
static VisualModel *CreateVisualModel( int32_t resource, int32_t detail, bool ) {
	if ( s_VisualManager == nullptr ) {
		return nullptr;
	}
	VisualModelInstance *model = new VisualModelInstance;
	if ( !model->GetInstance().Init( resource, s_VisualManager, detail, nullptr, nullptr ) ) {
		delete model;
		return nullptr;
	}
	return model;
}

static VisualModel *CreateAttachmentModel( int32_t resource ) {
	return CreateVisualModel( resource, 0, false );
}

static void ReleaseVisualModel( VisualModel *model ) {
	delete model;
}

void BindVisualModels( Q_ModelManager *manager ) {
	s_VisualManager = manager;
	g_VisualModelServices.createModel = manager != nullptr ? CreateVisualModel : nullptr;
	g_VisualModelServices.releaseModel = manager != nullptr ? ReleaseVisualModel : nullptr;
	g_DynamicAttachmentServices.createModel = manager != nullptr ? CreateAttachmentModel : nullptr;
	g_DynamicAttachmentServices.releaseModel = manager != nullptr ? ReleaseVisualModel : nullptr;
}

void UnbindVisualModels() {
	BindVisualModels( nullptr );
}
