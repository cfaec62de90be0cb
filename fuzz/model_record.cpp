// Model instance saved records: the first byte picks the model the instance is initialised with (even: the
// holder with two children and an effect, odd: the clothed model with two cloths); the rest is the record.
// What reads is stepped, drawn and saved; the saved record has the length the instance's counts give and
// reads again into a fresh instance, whose record starts the same.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "render/models/Q_ModelInstance.h"
#include "tests/render/models/AttachmentFixture.h"

namespace {

attach::World &TheWorld() {
	static attach::World *world = [] {
		attach::World *w = new attach::World;
		if ( !w->Open( FuzzFolder() ) ) {
			abort();
		}
		return w;
	}();
	return *world;
}

std::vector<uint8_t> Saved( const Q_ModelInstance &instance ) {
	static const std::string path = FuzzHostPath( "record.bin" );
	Q_File					 out;
	if ( !out.OpenWrite( FuzzEnginePath( path ) ) || !instance.Save( out ) || !out.Close() ) {
		abort();
	}
	return FuzzReadFile( path );
}

bool Load( Q_ModelInstance &instance, const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return false;
	}
	const bool read = instance.Load( file );
	file.Close();
	return read;
}

// Every effect of the last input finished and handed back, so nothing piles up across inputs.
void Settle( attach::World &world ) {
	for ( attach::FakeEffect &effect : world.effects.effects ) {
		effect.finished = true;
	}
	world.manager.ReleaseFinishedEffects();
	world.effects.made = 0;
	world.effects.released.clear();
	world.effects.definitions.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 2 ) {
		return 0;
	}
	attach::World &world = TheWorld();
	Settle( world );
	const char	   *model = ( data[0] & 1 ) ? "clothed.qmd" : "holder.qmd";
	Q_ModelInstance instance;
	if ( !world.InitModel( instance, model ) ) {
		abort();
	}
	if ( !Load( instance, data + 1, size - 1 ) ) {
		return 0;
	}
	for ( uint32_t t = 0; t < 3; t++ ) {
		instance.Animate( 100 * t, false, false, -1 );
		instance.SetTransform( 100 * t + 50, instance.GetWorldMatrix() );
		instance.Draw( nullptr );
	}
	world.manager.Flush();
	const std::vector<uint8_t> saved = Saved( instance );
	const size_t			   masks = 24 + 4 * ( Q_BitArray::WordCount( instance.GetChildCount() ) +
									  Q_BitArray::WordCount( instance.GetEffectCount() ) +
									  Q_BitArray::WordCount( instance.GetClothCount() ) );
	if ( saved.size() != 41 + masks + 48 ) {
		abort();
	}
	Q_ModelInstance again;
	if ( !world.InitModel( again, model ) || !Load( again, saved.data(), saved.size() ) ) {
		abort();
	}
	const std::vector<uint8_t> resaved = Saved( again );
	if ( resaved.size() != saved.size() || std::memcmp( resaved.data(), saved.data(), 11 ) != 0 ||
		 std::memcmp( resaved.data() + 23, saved.data() + 23, 8 ) != 0 ) {
		abort();
	}
	return 0;
}
