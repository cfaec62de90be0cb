#include "world/DynamicModelAttachmentManager.h"

#include <cstdio>

#include "base/Q_Fatal.h"
#include "world/VisualModel.h"

DynamicAttachmentServices	  g_DynamicAttachmentServices = {};
DynamicModelAttachmentManager g_DynamicModelAttachmentManager;

namespace {

void ReleaseModel( VisualModel *m ) {
	if ( m != nullptr && g_DynamicAttachmentServices.releaseModel != nullptr ) {
		g_DynamicAttachmentServices.releaseModel( m );
	}
}

} // namespace

/*
================
DynamicModelAttachment::DynamicModelAttachment
================
*/
DynamicModelAttachment::DynamicModelAttachment( int32_t recordIndex )
	: index( recordIndex ), startTime( 0 ), bone( -1 ), modelInstance( nullptr ), model( -1 ), opacity( 1.0f ) {
	Reset();
}

DynamicModelAttachment::~DynamicModelAttachment() {
	Reset();
}

/*
================
DynamicModelAttachment::Reset

Start values and no model; the index stays.
================
*/
void DynamicModelAttachment::Reset() {
	model = -1;
	bone = -1;
	unit = ObjectHandle::None();
	opacity = 1.0f;
	scale.Set( 0.0f, 0.0f, 0.0f );
	offset.Set( 0.0f, 0.0f, 0.0f );
	rotation.SetIdentity();
	if ( modelInstance != nullptr ) {
		ReleaseModel( modelInstance );
		modelInstance = nullptr;
	}
}

/*
================
DynamicModelAttachment::Update

Opacity, scale (skipped by the model when unchanged), then the world matrix at the frame's time.
================
*/
void DynamicModelAttachment::Update( uint32_t time, const Q_Matrix &world ) {
	if ( modelInstance == nullptr ) {
		return;
	}
	modelInstance->SetOpacity( opacity );
	modelInstance->SetScale( scale );
	modelInstance->SetTransform( time, world );
}

/*
================
DynamicModelAttachment::Draw
================
*/
void DynamicModelAttachment::Draw() {
	if ( modelInstance != nullptr ) {
		modelInstance->Draw( nullptr );
	}
}

/*
================
DynamicModelAttachmentManager::DynamicModelAttachmentManager
================
*/
DynamicModelAttachmentManager::DynamicModelAttachmentManager() : initialised( false ) {}

/*
================
DynamicModelAttachmentManager::Init

Sixteen records with indices 0 to 15, appended to the free list in index order.
================
*/
bool DynamicModelAttachmentManager::Init() {
	Kill();
	used.Init( NUM_ATTACHMENTS, NUM_ATTACHMENTS );
	freeList.Init( NUM_ATTACHMENTS, NUM_ATTACHMENTS );
	for ( int32_t i = 0; i < NUM_ATTACHMENTS; i++ ) {
		freeList.Append( new DynamicModelAttachment( i ) );
	}
	initialised = true;
	return true;
}

/*
================
DynamicModelAttachmentManager::Kill
================
*/
void DynamicModelAttachmentManager::Kill() {
	while ( DynamicModelAttachment *a = used.PopFront() ) {
		delete a;
	}
	while ( DynamicModelAttachment *a = freeList.PopFront() ) {
		delete a;
	}
	used.ClearNodes();
	freeList.ClearNodes();
	initialised = false;
}

/*
================
DynamicModelAttachmentManager::ReleaseAll
================
*/
void DynamicModelAttachmentManager::ReleaseAll() {
	while ( DynamicModelAttachment *a = used.PopFront() ) {
		a->Reset();
		freeList.Append( a );
	}
}

/*
================
DynamicModelAttachmentManager::CreateDynamicModelAttachment

Refused for a dead or incapacitated unit, a unit model without a bone of the flag and an empty pool; a
refusal changes nothing, so only a fastened attachment leaves the free list.
================
*/
DynamicModelAttachment *DynamicModelAttachmentManager::CreateDynamicModelAttachment( int32_t boneBit, int32_t modelId,
																					 const Q_Vector &scale,
																					 ObjectHandle	 unit ) {
	const DynamicAttachmentServices &s = g_DynamicAttachmentServices;
	if ( s.isUnitDeadOrIncapacitated != nullptr && s.isUnitDeadOrIncapacitated( unit ) ) {
		return nullptr;
	}
	// The bone is looked up first, so a model without one leaves the pool exactly as it was.
	const uint32_t mask = boneBit >= 0 && boneBit < 32 ? 1u << boneBit : 0u;
	const int32_t  bone = mask != 0 && s.findUnitBone != nullptr ? s.findUnitBone( unit, mask ) : -1;
	if ( bone < 0 || freeList.IsEmpty() ) {
		return nullptr;
	}
	DynamicModelAttachment *a = freeList.PopFront();
	used.Append( a );

	const uint32_t now = s.getGameTime != nullptr ? s.getGameTime() : 0u;
	a->SetStartTime( now );
	a->SetScale( scale );
	a->SetUnit( unit );
	a->SetModel( modelId );

	VisualModel *m = s.createModel != nullptr ? s.createModel( modelId ) : nullptr;
	if ( m == nullptr ) {
		char	 narrow[64];
		char16_t wide[64];
		snprintf( narrow, sizeof( narrow ), "Model initialization failed: (%d)", modelId );
		uint32_t i = 0;
		for ( ; narrow[i] != 0 && i < 63; i++ ) {
			wide[i] = static_cast<char16_t>( narrow[i] );
		}
		wide[i] = 0;
		FatalAssert( wide, u"DynamicModelAttachmentManager::CreateDynamicModelAttachment",
					 u"DynamicModelAttachmentManager", 0 );
		a->Reset();
		Release( a );
		return nullptr;
	}
	m->PlayAnimation( 0, now, true );
	a->SetModelInstance( m );
	a->SetBone( bone );
	if ( s.appendToUnit != nullptr ) {
		s.appendToUnit( unit, a );
	}
	return a;
}

/*
================
DynamicModelAttachmentManager::Release
================
*/
void DynamicModelAttachmentManager::Release( DynamicModelAttachment *attachment ) {
	Q_List<DynamicModelAttachment>::Node *node = used.FindNode( attachment );
	if ( node == nullptr ) {
		return;
	}
	used.Remove( node );
	freeList.Append( attachment );
}

/*
================
DynamicModelAttachmentManager::TakeByIndex
================
*/
DynamicModelAttachment *DynamicModelAttachmentManager::TakeByIndex( int32_t index ) {
	for ( Q_List<DynamicModelAttachment>::Node *n = freeList.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->GetIndex() == index ) {
			DynamicModelAttachment *a = n->data;
			freeList.Remove( n );
			used.Append( a );
			return a;
		}
	}
	return nullptr;
}
