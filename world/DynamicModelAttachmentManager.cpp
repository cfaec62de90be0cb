#include "world/DynamicModelAttachmentManager.h"

#include <cmath>
#include <cstdio>

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Fatal.h"
#include "base/Q_File.h"
#include "world/VisualModel.h"

DynamicAttachmentServices	  g_DynamicAttachmentServices = {};
DynamicModelAttachmentManager g_DynamicModelAttachmentManager;

namespace {

void ReleaseModel( VisualModel *m ) {
	if ( m != nullptr && g_DynamicAttachmentServices.releaseModel != nullptr ) {
		g_DynamicAttachmentServices.releaseModel( m );
	}
}

// The record's fixed part: index, time, owner, bone, three vectors, model id and opacity.
constexpr uint32_t RECORD_BYTES = 4u * 4u + 3u * 16u + 4u + 4u;

void WriteFloats( Q_ByteWriter &out, float a, float b, float c, float d ) {
	out.WriteFloat( a );
	out.WriteFloat( b );
	out.WriteFloat( c );
	out.WriteFloat( d );
}

bool ReadFloats( Q_ByteReader &in, float &a, float &b, float &c, float &d ) {
	in.ReadFloat( a );
	in.ReadFloat( b );
	in.ReadFloat( c );
	in.ReadFloat( d );
	return in.IsOk() && std::isfinite( a ) && std::isfinite( b ) && std::isfinite( c ) && std::isfinite( d );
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
DynamicModelAttachment::Save
================
*/
bool DynamicModelAttachment::Save( Q_File &file ) const {
	if ( modelInstance == nullptr ) {
		return false;
	}
	{
		Q_ByteWriter out( file );
		out.WriteS32( index );
		out.WriteU32( startTime );
		out.WriteU32( unit.word );
		out.WriteS32( bone );
		WriteFloats( out, scale.x, scale.y, scale.z, scale.w );
		WriteFloats( out, offset.x, offset.y, offset.z, offset.w );
		WriteFloats( out, rotation.x, rotation.y, rotation.z, rotation.w );
		out.WriteS32( model );
		out.WriteFloat( opacity );
		if ( !out.Flush() ) {
			return false;
		}
	}
	return modelInstance->SaveRecord( file );
}

/*
================
DynamicModelAttachment::Load

The model is made as a new attachment's is and starts animation 0 at the game time; its record then puts back
the animation it was playing. A record whose index is not this one's, or with a value that is not finite, is
damaged. A model that cannot be made fails the load (the game it was saved from had it, so the file or the
data set is wrong): its id is reported, and nothing is left half made.
================
*/
bool DynamicModelAttachment::Load( Q_File &file ) {
	const DynamicAttachmentServices &s = g_DynamicAttachmentServices;
	Reset();
	uint32_t unitWord = ObjectHandle::None().word;
	{
		Q_ByteReader in( file );
		int32_t		 savedIndex = -1;
		in.ReadS32( savedIndex );
		in.ReadU32( startTime );
		in.ReadU32( unitWord );
		in.ReadS32( bone );
		if ( !ReadFloats( in, scale.x, scale.y, scale.z, scale.w ) ||
			 !ReadFloats( in, offset.x, offset.y, offset.z, offset.w ) ||
			 !ReadFloats( in, rotation.x, rotation.y, rotation.z, rotation.w ) ) {
			return false;
		}
		in.ReadS32( model );
		in.ReadFloat( opacity );
		if ( !in.IsOk() || savedIndex != index || !std::isfinite( opacity ) ) {
			return false;
		}
	}
	unit = ObjectHandle( unitWord );
	VisualModel *m = s.createModel != nullptr ? s.createModel( model ) : nullptr;
	if ( m == nullptr ) {
		std::fprintf( stderr, "DynamicModelAttachment::Load: Model initialization failed: (%d)\n", model );
		return false;
	}
	m->PlayAnimation( 0, s.getGameTime != nullptr ? s.getGameTime() : 0u, true );
	modelInstance = m;
	if ( !m->LoadRecord( file ) ) {
		return false;
	}
	// An owner that is not live leaves the record used without a unit to draw it.
	if ( s.appendToUnit != nullptr ) {
		s.appendToUnit( unit, this );
	}
	return true;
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

/*
================
DynamicModelAttachmentManager::SaveState

A used record without a model (none is made so) has nothing to draw and is left out.
================
*/
bool DynamicModelAttachmentManager::SaveState( Q_File &file ) const {
	uint32_t count = 0;
	for ( const Q_List<DynamicModelAttachment>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		count += n->data->GetModelInstance() != nullptr ? 1u : 0u;
	}
	{
		Q_ByteWriter out( file );
		out.WriteU32( count );
		if ( !out.Flush() ) {
			return false;
		}
	}
	for ( const Q_List<DynamicModelAttachment>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		const DynamicModelAttachment *a = n->data;
		if ( a->GetModelInstance() == nullptr ) {
			continue;
		}
		{
			Q_ByteWriter out( file );
			out.WriteU32( static_cast<uint32_t>( a->GetIndex() ) );
			if ( !out.Flush() ) {
				return false;
			}
		}
		if ( !a->Save( file ) ) {
			return false;
		}
	}
	return true;
}

/*
================
DynamicModelAttachmentManager::LoadState
================
*/
bool DynamicModelAttachmentManager::LoadState( Q_File &file ) {
	if ( !initialised ) {
		Init();
	} else {
		ReleaseAll();
	}
	uint32_t count = 0;
	{
		Q_ByteReader in( file );
		if ( !in.ReadCountMax( count, NUM_ATTACHMENTS, 4u + RECORD_BYTES ) ) {
			return false;
		}
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t index = 0;
		{
			Q_ByteReader in( file );
			if ( !in.ReadU32( index ) ) {
				return false;
			}
		}
		DynamicModelAttachment *a = index < static_cast<uint32_t>( NUM_ATTACHMENTS ) ? TakeByIndex( static_cast<int32_t>( index ) ) : nullptr;
		if ( a == nullptr ) {
			return false;
		}
		if ( !a->Load( file ) ) {
			a->Reset();
			Release( a );
			return false;
		}
	}
	return true;
}
