// The map catalogue's build over level headers of the multiplayer folder: the input (a 32-bit length, the first
// file, the second file) becomes two level files of a private base directory; the catalogue is built, walked,
// searched and freed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/Q_PathString.h"
#include "fuzz/FuzzSupport.h"
#include "menus/MapCatalogue.h"

namespace {

std::string s_Folder;

HQTEXTURE FakePreview( const uint32_t *pixels, bool &failed ) {
	FuzzTouch( pixels, MapCatalogue::PREVIEW_SIDE * MapCatalogue::PREVIEW_SIDE * sizeof( uint32_t ) );
	failed = ( pixels[0] & 1u ) != 0 && ( pixels[1] & 0x100u ) != 0; // now and then a lock that fails
	return nullptr;
}

void WriteFile( const std::string &path, const uint8_t *data, size_t size ) {
	FILE *f = std::fopen( path.c_str(), "wb" );
	if ( f != nullptr ) {
		if ( size > 0 ) {
			std::fwrite( data, 1, size, f );
		}
		std::fclose( f );
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( s_Folder.empty() ) {
		char pattern[] = "/tmp/fuzz_catalogue_XXXXXX";
		if ( mkdtemp( pattern ) == nullptr || chdir( pattern ) != 0 ) {
			std::abort();
		}
		s_Folder = pattern;
		std::filesystem::create_directories( s_Folder + "/Levels/MultiPlayer" );
		RefreshBaseDirectory();
		g_MapCatalogueServices.createPreview = FakePreview;
	}
	if ( size < 4 ) {
		return 0;
	}
	size_t first = static_cast<size_t>( data[0] ) | static_cast<size_t>( data[1] ) << 8 | static_cast<size_t>( data[2] ) << 16 |
				   static_cast<size_t>( data[3] ) << 24;
	data += 4;
	size -= 4;
	first = first > size ? size : first;
	WriteFile( s_Folder + "/Levels/MultiPlayer/A.stv", data, first );
	WriteFile( s_Folder + "/Levels/MultiPlayer/B.stv", data + first, size - first );

	MapCatalogue::Rebuild();
	uint32_t			   sum = MapCatalogue::GetCount();
	MapCatalogue::Iterator it;
	for ( const MapEntry *e = MapCatalogue::FirstWith( it ); e != nullptr; e = MapCatalogue::NextWith( it ) ) {
		sum += static_cast<uint32_t>( e->maxPlayers ) + e->title.GetLength();
		Q_String file;
		MapCatalogue::FileOfTitle( e->title, file );
		sum += static_cast<uint32_t>( MapCatalogue::IndexOfFile( file ) + MapCatalogue::IndexOfTitle( e->title ) );
	}
	Q_String text;
	MapCatalogue::FileAt( 1, text );
	MapCatalogue::TitleAt( 0, text );
	sum += static_cast<uint32_t>( MapCatalogue::PickRandom( 2 ) + MapCatalogue::PickRandom( -1 ) );
	FuzzTouch( &sum, sizeof( sum ) );
	MapCatalogue::Clear();
	return 0;
}
