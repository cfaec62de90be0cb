#ifndef TESTS_RENDER_MODELDATA_MODELFIXTURE_H
#define TESTS_RENDER_MODELDATA_MODELFIXTURE_H

#include "base/Q_ByteReader.h"
#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_Skeleton.h"
#include "tools/ModelWriters.h"

#include <vector>

// The file bytes of a form.
inline std::vector<uint8_t> ModelBytes( const ModelForm &form ) {
	ByteSink sink;
	WriteModel( sink, form );
	return sink.bytes;
}

inline bool ReadModel( const std::vector<uint8_t> &bytes, Q_Model &model ) {
	Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	return model.ReadChunk( in );
}

inline bool ReadModel( const ModelForm &form, Q_Model &model ) {
	return ReadModel( ModelBytes( form ), model );
}

inline std::vector<uint8_t> SkeletonBytes( const SkeletonForm &form ) {
	ByteSink sink;
	WriteSkeleton( sink, form );
	return sink.bytes;
}

inline bool ReadSkeleton( const SkeletonForm &form, Q_Skeleton &skeleton ) {
	const std::vector<uint8_t> bytes = SkeletonBytes( form );
	Q_ByteReader			   in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	return skeleton.ReadChunk( in );
}

// A model with one record of every kind the version stores (and some it does not).
ModelForm RichModel( float version );

#endif
