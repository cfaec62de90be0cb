// Model definitions: a "0QMD" chunk read from memory, then every list walked through the accessors.

#include "base/Q_ByteReader.h"
#include "fuzz/FuzzSupport.h"
#include "render/modeldata/Q_Model.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_ByteReader in( data, static_cast<uint32_t>( size ) );
	Q_Model		 model;
	if ( !model.ReadChunk( in ) ) {
		if ( model.GetAnimationCount() != 0 || model.GetMeshSlotCount() != 0 || model.GetEventCount() != 0 ) {
			abort(); // a failed read leaves the model cleared
		}
		return 0;
	}
	uint32_t sum = 0;
	// The ids run one past each end: with 3 ids, -1 to 3 are asked. The cast keeps the comparison
	// signed; against an unsigned count, -1 would become huge and the loop would never start.
	for ( int32_t id = -1; id <= static_cast<int32_t>( model.GetAnimationIdCount() ) && id < 64; id++ ) {
		const uint32_t variants = model.GetVariantCount( id );
		for ( uint32_t v = 0; v < variants && v < 8; v++ ) {
			const Q_AnimationVariant *variant = model.GetAnimationVariant( id, v );
			if ( variant == nullptr ) {
				continue;
			}
			// Eight indices are asked whatever the variant holds, so a null event is an accepted
			// answer here.
			for ( uint32_t e = 0; e < 8; e++ ) {
				const Q_ModelEvent *event = model.GetVariantEvent( *variant, e );
				const uint8_t	   *command = nullptr;
				uint32_t			bytes = 0;
				if ( event != nullptr && model.GetEventCommand( *event, command, bytes ) ) {
					FuzzTouch( command, bytes );
				}
			}
			float value = 0.0f;
			sum += model.FindParameter( *variant, 0, value ) ? 1u : 0u;
		}
	}
	for ( uint32_t i = 0; i < model.GetEventCount() && i < 256; i++ ) {
		const uint8_t *command = nullptr;
		uint32_t	   bytes = 0;
		// The index is below the event count, so the event is dereferenced without the null test
		// used above.
		if ( model.GetEventCommand( *model.GetEvent( i ), command, bytes ) ) {
			FuzzTouch( command, bytes );
		}
	}
	for ( uint32_t i = 0; i < model.GetClothAttachmentCount() && i < 64; i++ ) {
		sum += model.GetClothBoneList( *model.GetClothAttachment( i ) ) != nullptr ? 1u : 0u;
	}
	// As with the animation ids, one group index below and one past the end are asked: with 2
	// groups, -1 to 2.
	for ( int32_t g = -1; g <= static_cast<int32_t>( model.GetShapeGroupCount() ) && g < 64; g++ ) {
		for ( uint32_t j = 0; j < 8; j++ ) {
			sum += model.GetShapeGroupShape( g, j ) != nullptr ? 1u : 0u;
		}
	}
	// The array starts uninitialised, so its entries must be filled by the calls below before the
	// whole of it is handed to FuzzTouch.
	int32_t sets[Q_Model::STAGES];
	model.ChooseTextureSets( 0xFFFFFFFFu, 0xFFFFFFFFu, sets );
	model.ChooseTextureSets( 1u, 0u, sets );
	FuzzTouch( sets, sizeof( sets ) );
	sum += static_cast<uint32_t>( model.GetFirstAnimationId() + model.GetSkeletonIndex() );
	FuzzTouch( &sum, sizeof( sum ) );
	return 0;
}
