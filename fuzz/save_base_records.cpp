// A base object record of a saved game. The first byte picks the class (bits 0-1: the root record of a
// position proxy, a footprint proxy, a flammable object) and the BaseObject version of the class table
// (bit 2: 1, else 2). What reads is saved, read again and saved again: both saves must be equal.

#include <cstdlib>
#include <memory>

#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "tests/persist/SaveFixture.h"
#include "world/BaseObject.h"
#include "world/FlammableObject.h"

namespace {

class FuzzBurner : public FlammableObject {
public:
	void		SetScale( const Q_Vector &v ) override { StoreScale( v ); }
	void		SetScaleModifier( const Q_Vector &v ) override { StoreScaleModifier( v ); }
	void		UpdateCullingCell() override {}
	void		UpdateProximityEntry() override {}
	int32_t		GetOwner() const override { return 0; }
	float		GetFireThreshold1() const override { return 0.2f; }
	float		GetFireThreshold2() const override { return 0.4f; }
	float		GetFireThreshold3() const override { return 0.6f; }
	float		GetFireResistance() const override { return 1.0f; }
	float		GetFireDecayRate() const override { return 1.0f; }
	float		GetMaxFireValue() const override { return 100.0f; }
	bool		CanBurn() const override { return true; }
	bool		IsDead() const override { return false; }
	WorldModel *GetModelInstance() const override { return nullptr; }
	void		AddHitPoints( float, bool ) override {}
	void		PlayAttachedSound( int32_t, float ) override {}
	void		StopAttachedSound( float ) override {}
};

SavedClassVersions *TableOf( int32_t baseObjectVersion ) {
	std::vector<std::vector<int32_t>> groups = ProgramClassGroups( 11 );
	groups[SAVED_BASE_OBJECT.group - 1][SAVED_BASE_OBJECT.entry - 1] = baseObjectVersion;
	SaveFileWriter writer;
	writer.ClassTable( 11, groups );
	SavedClassVersions *table = new SavedClassVersions();
	Q_File				file;
	if ( !file.OpenMemory( writer.sink.bytes.data(), static_cast<unsigned int>( writer.sink.bytes.size() ), false ) ||
		 !table->Read( file ) ) {
		abort();
	}
	return table;
}

template <class T>
std::vector<uint8_t> SaveOf( const T &object, const std::string &host ) {
	Q_File file;
	if ( !file.OpenWrite( FuzzEnginePath( host ) ) || !object.SaveState( file ) || !file.Close() ) {
		abort();
	}
	return FuzzReadFile( host );
}

// Load, save, load the save, save again: the two saves agree.
template <class T>
void RoundTrip( const uint8_t *data, size_t size, SavedClassVersions *current ) {
	static const std::string first = FuzzHostPath( "first.bin" );
	static const std::string second = FuzzHostPath( "second.bin" );
	Q_File					 file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return;
	}
	std::unique_ptr<T> object( new T() );
	if ( !object->LoadState( file ) ) {
		return;
	}
	const std::vector<uint8_t> saved = SaveOf( *object, first );
	g_SavedClassVersions = current; // what is saved has the current layout
	Q_File			   again;
	std::unique_ptr<T> reloaded( new T() );
	if ( !again.OpenMemory( saved.data(), static_cast<unsigned int>( saved.size() ), false ) ||
		 !reloaded->LoadState( again ) ) {
		abort();
	}
	if ( SaveOf( *reloaded, second ) != saved ) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static SavedClassVersions *tables[2] = { TableOf( 1 ), TableOf( 2 ) };
	if ( size == 0 || size > 0xFFFFu ) {
		return 0;
	}
	const uint8_t selector = data[0];
	g_SavedClassVersions = tables[( selector & 4 ) != 0 ? 0 : 1];
	switch ( selector & 3 ) {
		case 0: RoundTrip<PositionProxy>( data + 1, size - 1, tables[1] ); break;
		case 1: RoundTrip<FootprintProxy>( data + 1, size - 1, tables[1] ); break;
		default: RoundTrip<FuzzBurner>( data + 1, size - 1, tables[1] ); break;
	}
	g_SavedClassVersions = nullptr;
	return 0;
}
