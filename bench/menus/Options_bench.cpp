// Applying a profile with nothing changed since the last application: the mutes and the detail switches are set
// again, nothing else (the targets are no-ops, so the figure is the comparison and the game options' own work);
// and filling the key page's category.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "database/DatLoader.h"
#include "menus/OptionLists.h"
#include "menus/ProfileSettings.h"
#include "qz/SourceDir.h"
#include "tools/DbWriter.h"
#include "ui/Q_ListControl.h"

namespace {

void ApplyUnchangedProfile( benchmark::State &state ) {
	ProfileSettingsTargets &t = g_ProfileSettingsTargets;
	t.muteDialogue = []( bool ) {};
	t.setDialogueVolume = []( float ) {};
	t.muteMaster = []( bool ) {};
	t.setMasterVolume = []( float, float ) {};
	t.muteMusic = []( bool, float ) {};
	t.setMusicVolume = []( float, float ) {};
	t.muteEffects = []( bool, float ) {};
	t.setEffectsVolume = []( float, float ) {};
	t.canChangeDisplayMode = [] { return false; };
	t.applyDisplayMode = []( const DisplayMode & ) {};
	t.setGammaRamp = []( const uint16_t( & )[3][256] ) {};
	t.setWaterRipples = []( bool ) {};
	t.rebuildWaterReflections = []( bool ) {};
	t.setClouds = []( bool, bool ) {};
	t.setClothAndGrass = []( bool, bool ) {};
	t.isLocalLiveGame = [] { return false; };
	t.setDifficulty = []( int32_t ) {};
	PlayerProfile profile;
	profile.SetDefaults();
	ApplyProfileSettings( profile, false, true );
	for ( auto _ : state ) {
		ApplyProfileSettings( profile, true, false );
	}
	g_ProfileSettingsTargets = DefaultProfileSettingsTargets();
}
BENCHMARK( ApplyUnchangedProfile )->Unit( benchmark::kMicrosecond );

} // namespace

namespace {

// The key page's first category over the sample rules database: its rows collected from a binding table by
// display order (242 actions walked once a row) and every row's line written into the table, as the page
// fills them (without text tables: the texts are empty).
void FillKeyCategory( benchmark::State &state ) {
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / ( "qz_keys_bench_" + std::to_string( getpid() ) );
	std::filesystem::create_directories( folder );
	const std::string main = folder.string() + "\\Korvo.tzp";
	std::string		  error;
	if ( !DbWriteDatabase( ( std::filesystem::path( QZ_SOURCE_DIR ) / "content" / "database" ).string(), main, error ) ||
		 !DatLoader::Load( Q_String( main.c_str() ) ) ) {
		state.SkipWithError( "the sample database" );
		std::filesystem::remove_all( folder );
		return;
	}
	PlayerProfile profile;
	profile.SetDefaults();
	const int32_t category = OptionLists::GetKeyCategoryByOrder( 0 );
	BindingItem	  items[OptionLists::MAX_BINDING_ITEMS];
	int32_t		  rows = 0;
	Q_ListControl table;
	for ( auto _ : state ) {
		rows = OptionLists::CollectCategoryBindings( profile.keyBindings, category, items, OptionLists::MAX_BINDING_ITEMS );
		if ( static_cast<int32_t>( table.GetItemCount() ) != rows ) {
			table.Clear();
			for ( int32_t i = 0; i < rows; i++ ) {
				table.AddItem( Q_String(), Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ), i );
			}
		}
		for ( int32_t i = 0; i < rows; i++ ) {
			Q_String name, key;
			OptionLists::GetBindingRowText( items[i], nullptr, nullptr, name, key );
			name.Append( Q_String( "  " ) );
			name.Append( key );
			table.SetItem( i, name, i );
		}
	}
	state.counters["rows"] = rows;
	DatLoader::Unload();
	std::filesystem::remove_all( folder );
}
BENCHMARK( FillKeyCategory )->Unit( benchmark::kMicrosecond );

} // namespace
