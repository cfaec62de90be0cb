/*
 * Assembles a base directory from a content folder. The text tables, models, textures, materials
 * and levels are built in memory first; loose level and screen files follow, then one loop fills
 * and writes the archives, and the database, computer profiles and player files come last.
 * BuildSampleData only fixes the floating-point mode around BuildSampleDataInDefaultMode, which
 * does the work. The first failure ends the run with a message and leaves the files already
 * written in place.
 */
#include "tools/SampleData.h"
#include "tools/ProfileWriter.h"

#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "tools/ArchiveWriter.h"
#include "tools/ClothWriter.h"
#include "tools/SampleScreens.h"
#include "tools/SampleAnimations.h"
#include "tools/DbCsv.h"
#include "tools/DbWriter.h"
#include "tools/SampleBridge.h"
#include "tools/SampleEffects.h"
#include "tools/SampleFonts.h"
#include "tools/SampleIcons.h"
#include "tools/SampleLevel.h"
#include "tools/SampleModels.h"
#include "tools/SampleProjectiles.h"
#include "tools/SampleTextures.h"
#include "tools/SampleWeather.h"
#include "tools/SkirmishLevel.h"
#include "tools/DuelLevel.h"
#include "tools/CrossingLevel.h"
#include "tools/TextTableWriter.h"
#include "tools/WaveSamples.h"
#include "tools/SampleMovies.h"
#include "platform/win/Profile.h"

namespace {

// Start-up's archives in the order it opens them.
const char *const kArchiveKinds[SAMPLE_NUM_ARCHIVES] = {
	"Levels",
	"Models",
	"Skeletons",
	"Meshes",
	"Weights",
	"Effects",
	"Textures",
	"Materials",
	"TerrainSets",
	"Cursors",
	"Cloths",
	"Fonts",
	"UVAs",
	"TextureAnimations",
	"Screens",
	"Text",
	"Projectiles",
	"SoundEffects",
	"SpeechFX",
	"Dialogue",
	"Music",
	"MeshPathLookups",
	"Movies",
};

const char *const kVideoStateSection = "VideoState";

// The column of a header cell, or -1.
int FindColumn( const DbCsvTable &table, const char *name ) {
	// The comparison is exact, so case and spaces count; of two equal header cells the first wins.
	for ( size_t c = 0; c < table.header.size(); c++ ) {
		if ( table.header[c] == name ) {
			return static_cast<int>( c );
		}
	}
	return -1;
}

// The table number a source file name starts with ("28_Game.csv" -> 28); false when it has none.
bool ParseTableNumber( const std::string &fileName, uint32_t &number ) {
	size_t	 digits = 0;
	uint64_t value = 0;
	// Stopping at nine digits keeps the value at 999999999 or less, which fits 32 bits. A tenth
	// digit is left unread and then fails the '_' test below.
	while ( digits < fileName.size() && fileName[digits] >= '0' && fileName[digits] <= '9' && digits < 9 ) {
		value = value * 10 + static_cast<uint64_t>( fileName[digits] - '0' );
		digits++;
	}
	// Digits alone are not enough: "28.csv" is refused, while "007_Menu.csv" gives 7. The output
	// number is left untouched on failure.
	if ( digits == 0 || digits >= fileName.size() || fileName[digits] != '_' ) {
		return false;
	}
	number = static_cast<uint32_t>( value );
	return true;
}

// Encodes one table's source rows; false with a message on a bad row.
bool EncodeTextTable( const DbCsvTable &source, std::vector<uint8_t> &out, std::string &error ) {
	// The columns are found by name, so they may stand in any order and other columns are ignored.
	const int idColumn = FindColumn( source, "id" );
	const int textColumn = FindColumn( source, "text" );
	if ( idColumn < 0 || textColumn < 0 ) {
		error = "the header must name the columns id and text";
		return false;
	}
	TextTableWriter	   writer;
	std::set<uint32_t> seen;
	for ( size_t r = 0; r < source.rows.size(); r++ ) {
		const std::vector<std::string> &cells = source.rows[r];
		// Rows are counted from 1 at the first entry of source.rows, for the messages only.
		const std::string				where = "row " + std::to_string( r + 1 ) + ": ";
		int32_t							id = 0;
		// A row may have fewer cells than the header, so the index is checked before the cell is
		// read. A missing id is an error; a missing text, below, just gives an empty string.
		if ( static_cast<size_t>( idColumn ) >= cells.size() || cells[idColumn].empty() ||
			 !DbParseIntCell( cells[idColumn], id ) ) {
			error = where + "bad id";
			return false;
		}
		// The set holds the id after the same unsigned conversion that AddEntry gets, so a
		// negative id such as -1 is kept as 4294967295 in both places.
		if ( !seen.insert( static_cast<uint32_t>( id ) ).second ) {
			error = where + "id " + cells[idColumn] + " occurs twice";
			return false;
		}
		std::u16string	  text;
		const std::string narrow = static_cast<size_t>( textColumn ) < cells.size() ? cells[textColumn] : std::string();
		if ( !DbUtf8ToUtf16( narrow, text ) ) {
			error = where + "malformed UTF-8";
			return false;
		}
		writer.AddEntry( static_cast<uint32_t>( id ), text );
	}
	// The output is replaced only after every row has passed; on failure it keeps what the caller
	// had in it.
	out = writer.Build();
	return true;
}

// Writes the Korvo.ini of a fresh base directory.
bool WriteVideoState( const std::string &path ) {
	const char *file = path.c_str();
	// The writes are chained, so the first one that fails skips the others and makes the result
	// false.
	return win::WritePrivateProfileString( kVideoStateSection, "Width", "1024", file ) &&
		   win::WritePrivateProfileString( kVideoStateSection, "Height", "768", file ) &&
		   win::WritePrivateProfileString( kVideoStateSection, "Depth", "32", file );
}

} // namespace

/*
============
SampleArchiveKind
============
*/
const char *SampleArchiveKind( int i ) {
	// The range check comes first so that an index outside the table is never used to read it.
	return ( i >= 0 && i < SAMPLE_NUM_ARCHIVES ) ? kArchiveKinds[i] : "";
}

/*
============
SampleArchivePath
============
*/
std::string SampleArchivePath( int i ) {
	return std::string( "Archives/" ) + SampleArchiveKind( i ) + "_Demo.ZAR";
}

/*
============
BuildSampleTextTables

Every table number below the count gets a file; one without a source holds no texts.
============
*/
bool BuildSampleTextTables( const std::string &textFolder, std::vector<std::vector<uint8_t>> &tables,
							std::string &error ) {
	// Filling every slot with a built table first means that a number without a source needs no
	// further work, and that earlier contents of the vector are dropped.
	tables.assign( SAMPLE_NUM_TEXT_TABLES, TextTableWriter().Build() );
	std::error_code						failure;
	// With the error code passed in, a missing or unreadable folder is reported through it instead
	// of by an exception.
	std::filesystem::directory_iterator it( textFolder, failure );
	if ( failure ) {
		error = "cannot read the folder " + textFolder;
		return false;
	}
	// A slot's bytes can't show whether a source was read, since each slot already holds an empty
	// table. The flags do, and they catch "3_A.csv" beside "03_B.csv", both table 3.
	std::vector<bool> sourced( SAMPLE_NUM_TEXT_TABLES, false );
	for ( const std::filesystem::directory_entry &entry : it ) {
		const std::string name = entry.path().filename().string();
		// Files of other extensions are skipped quietly, and the match is case-sensitive. A .csv
		// file without a table number is an error instead, so a misnamed source does not go
		// unnoticed.
		if ( entry.path().extension() != ".csv" ) {
			continue;
		}
		uint32_t number = 0;
		if ( !ParseTableNumber( name, number ) ) {
			error = name + ": the name must start with the table number and '_'";
			return false;
		}
		if ( number >= SAMPLE_NUM_TEXT_TABLES ) {
			error = name + ": table number out of range";
			return false;
		}
		if ( sourced[number] ) {
			error = name + ": a second source of table " + std::to_string( number );
			return false;
		}
		std::string text;
		DbCsvTable	source;
		if ( !DbReadText( entry.path().string(), text ) ) {
			error = "cannot read " + name;
			return false;
		}
		// Both calls leave their reason in error, which then gets the file name in front, as in
		// "28_Game.csv: row 3: bad id". A file that fails to parse is not encoded.
		if ( !DbParseCsv( text, source, error ) || !EncodeTextTable( source, tables[number], error ) ) {
			error = name + ": " + error;
			return false;
		}
		sourced[number] = true;
	}
	return true;
}

/*
============
BuildSampleData

The files do not depend on the caller's floating-point mode: text numbers and the arithmetic over them
run in the default mode (round to nearest), and the caller's mode is restored afterwards.
============
*/
static bool BuildSampleDataInDefaultMode( const std::string &contentFolder, const std::string &outFolder, std::string &error );

bool BuildSampleData( const std::string &contentFolder, const std::string &outFolder, std::string &error ) {
	std::fenv_t callerMode;
	std::fegetenv( &callerMode );
	std::fesetenv( FE_DFL_ENV );
	// The result is held back so that the caller's mode returns after a failed build as well as a
	// successful one.
	const bool built = BuildSampleDataInDefaultMode( contentFolder, outFolder, error );
	// This restores the saved exception flags too, so flags raised during the build do not reach
	// the caller.
	std::fesetenv( &callerMode );
	return built;
}

static bool BuildSampleDataInDefaultMode( const std::string &contentFolder, const std::string &outFolder, std::string &error ) {
	std::vector<std::vector<uint8_t>> tables;
	// Runs before any folder is created, so a bad text source leaves the output folder untouched.
	if ( !BuildSampleTextTables( contentFolder + "/text", tables, error ) ) {
		return false;
	}
	std::error_code failure;
	std::filesystem::create_directories( outFolder + "/Archives", failure );
	// The second call would overwrite the error code, so it runs only if the first succeeded; one
	// check then covers both.
	if ( !failure ) {
		std::filesystem::create_directories( outFolder + "/Database", failure );
	}
	if ( failure ) {
		error = "cannot create the folders of " + outFolder;
		return false;
	}

	std::vector<SampleModelFiles> models;
	if ( !BuildSampleModels( contentFolder + "/models", models, error ) ) {
		return false;
	}
	// Joins the models from the content folder, so the same AddSampleModelEntries calls handle the
	// bridge in the archive loop.
	models.push_back( SampleLevelBridgeModel() );

	std::vector<SampleFile> textures, materials;
	if ( !BuildSampleTextures( contentFolder + "/textures", textures, error ) ||
		 !BuildSampleMaterials( contentFolder + "/materials", materials, error ) ) {
		return false;
	}

	// Each level is built once into its own buffer, because some buffers are used several times
	// below. The messages get the level's name in front, as the builders share one error string.
	std::vector<uint8_t> level;
	if ( !BuildSampleLevel( contentFolder, level, error ) ) {
		error = "sample level: " + error;
		return false;
	}
	std::vector<uint8_t> skirmish;
	if ( !BuildSkirmishLevelBytes( contentFolder, skirmish, error ) ) {
		error = "skirmish level: " + error;
		return false;
	}

	std::vector<uint8_t> open;
	if ( !BuildOpenSkirmishLevelBytes( contentFolder, open, error ) ) {
		error = "open skirmish level: " + error;
		return false;
	}

	std::vector<uint8_t> duel;
	if ( !BuildDuelLevelBytes( contentFolder, duel, error ) ) {
		error = "duel level: " + error;
		return false;
	}

	std::vector<uint8_t> crossing;
	if ( !BuildCrossingLevelBytes( contentFolder, crossing, error ) ) {
		error = "crossing level: " + error;
		return false;
	}

	// the multiplayer maps the menus list: files of the "Levels\MultiPlayer" folder
	std::filesystem::create_directories( outFolder + "/Levels/MultiPlayer", failure );
	// The pairs hold pointers, so the level buffers are not copied. The same bytes also go into
	// the "Levels" archive later.
	for ( const auto &[name, file] : { std::pair<const char *, const std::vector<uint8_t> *>{ SKIRMISH_LEVEL_NAME, &skirmish },
									   { DUEL_LEVEL_NAME, &duel } } ) {
		const std::string path = outFolder + "/Levels/MultiPlayer/" + name;
		std::ofstream	  out( path, std::ios::binary );
		out.write( reinterpret_cast<const char *>( file->data() ), static_cast<std::streamsize>( file->size() ) );
		// Writing to a stream that did not open sets its failure state, so this one check also
		// catches a missing folder.
		if ( !out ) {
			error = "cannot write " + path;
			return false;
		}
	}

	// One call fills two lists: the screens go into the "Screens" archive, while the cards become
	// loose files.
	std::vector<SampleScreen> screens, cards;
	if ( !BuildSampleScreens( contentFolder + "/screens", screens, cards, error ) ) {
		error = "screens: " + error;
		return false;
	}
	if ( !cards.empty() ) {
		std::filesystem::create_directories( outFolder + "/Screens/Cards", failure );
	}
	for ( const SampleScreen &card : cards ) {
		const std::string path = outFolder + "/Screens/Cards/" + card.name + ".scn";
		std::ofstream	  out( path, std::ios::binary );
		out.write( reinterpret_cast<const char *>( card.bytes.data() ), static_cast<std::streamsize>( card.bytes.size() ) );
		if ( !out ) {
			error = "cannot write " + path;
			return false;
		}
	}

	for ( int i = 0; i < SAMPLE_NUM_ARCHIVES; i++ ) {
		// A new writer for each kind keeps entries from carrying over into the next archive.
		ArchiveWriter writer;
		if ( std::string( SampleArchiveKind( i ) ) == "Levels" ) {
			// These bytes are entered under three names: here, for the menu scene and for the
			// tutorials.
			writer.AddEntry( SAMPLE_LEVEL_NAME, level.data(), level.size() );
			writer.AddEntry( SKIRMISH_LEVEL_NAME, skirmish.data(), skirmish.size() );
			writer.AddEntry( SKIRMISH_OPEN_LEVEL_NAME, open.data(), open.size() );
			writer.AddEntry( MENU_SCENE_LEVEL_NAME, level.data(), level.size() ); // the menus' live scene
			writer.AddEntry( TUTORIAL_LEVEL_NAME, level.data(), level.size() );	  // the tutorials' level
			writer.AddEntry( DUEL_LEVEL_NAME, duel.data(), duel.size() );
			writer.AddEntry( CROSSING_LEVEL_NAME, crossing.data(), crossing.size() ); // the campaign's second mission
		}
		// Calls like this one are made for every kind, and the function picks by the name it is
		// given. AddSampleEffectEntries, for one, acts on "Effects" and "UVAs" and ignores the
		// rest.
		AddSampleModelEntries( models, SampleArchiveKind( i ), writer );
		if ( std::string( SampleArchiveKind( i ) ) == "Textures" ) {
			AddSampleFileEntries( textures, writer );
		} else if ( std::string( SampleArchiveKind( i ) ) == "Materials" ) {
			AddSampleFileEntries( materials, writer );
		}
		AddSampleWeatherEntries( SampleArchiveKind( i ), writer );
		AddSampleAnimationEntries( SampleArchiveKind( i ), writer );
		// Several functions add to this one archive: the animation entries, this table, the icons
		// and the effects. Their entry numbers have to stay apart.
		if ( std::string( SampleArchiveKind( i ) ) == "UVAs" &&
			 ( !AddSampleUvAnimationTable( contentFolder + "/uvanims", writer, error ) ||
			   !AddSampleIconAnimations( contentFolder + "/textures/Icons.csv", writer, error ) ) ) {
			return false;
		}
		AddSampleEffectEntries( SampleArchiveKind( i ), writer );
		AddSampleProjectileEntries( SampleArchiveKind( i ), writer );
		if ( std::string( SampleArchiveKind( i ) ) == "Screens" ) {
			for ( const SampleScreen &screen : screens ) {
				// The template's own number decides its place, so the order of the list does not
				// matter. A refusal is reported as two screens with one number.
				if ( !writer.SetEntry( screen.entry, screen.name + ".scn", screen.bytes.data(), screen.bytes.size() ) ) {
					error = "two screens of entry " + std::to_string( screen.entry );
					return false;
				}
			}
		}
		if ( std::string( SampleArchiveKind( i ) ) == "Cloths" ) {
			const std::vector<uint8_t> banner = ClothBytes( SampleBannerCloth() ); // entry 0: the flag pole's banner
			writer.AddEntry( "Cloths\\Banner.cth", banner.data(), banner.size() );
		}
		if ( std::string( SampleArchiveKind( i ) ) == "MeshPathLookups" ) {
			const std::vector<uint8_t> bridge = SampleBridgeRouteTables(); // entry 0: the sample bridge
			writer.AddEntry( "Bridge.lkp", bridge.data(), bridge.size() );
		}
		if ( i == SAMPLE_TEXT_ARCHIVE ) {
			// Added from 0 upwards, so that the entry order follows the table numbers.
			for ( uint32_t n = 0; n < tables.size(); n++ ) {
				char name[24];
				// Two digits suffice for 0 to 56, and the buffer would hold even a ten-digit
				// number: 5 + 10 + 4 characters and the terminator make 20.
				snprintf( name, sizeof( name ), "Table%02u.tbl", n );
				writer.AddEntry( name, tables[n].data(), tables[n].size() );
			}
		}
		if ( !AddSampleFontAndCursorEntries( SampleArchiveKind( i ), contentFolder, writer, error ) ) {
			return false;
		}
		if ( !AddSampleSounds( SampleArchiveKind( i ), contentFolder, writer, error ) ) {
			return false;
		}
		if ( !AddSampleMovies( SampleArchiveKind( i ), outFolder + "/Archives", writer, error ) ) {
			error = "movies: " + error;
			return false;
		}
		const std::string path = outFolder + "/" + SampleArchivePath( i );
		// Each archive is written at the end of its own pass, so a failure at a later kind leaves
		// the earlier archives on disk.
		if ( !writer.Write( path ) ) {
			error = "cannot write " + path;
			return false;
		}
	}

	if ( !DbWriteDatabase( contentFolder + "/database", outFolder + "/Database/Korvo.tzp", error ) ) {
		error = "database: " + error;
		return false;
	}

	// The computer opponents' profiles, as they stand in content/.
	std::filesystem::create_directories( outFolder + "/AIProfiles", failure );
	for ( const char *name : { "Bold.ini", "Careful.ini" } ) {
		// An existing copy is replaced, so edits made to these two files in the output folder are
		// lost on the next run.
		std::filesystem::copy_file( contentFolder + "/aiprofiles/" + name, outFolder + "/AIProfiles/" + name,
									std::filesystem::copy_options::overwrite_existing, failure );
		if ( failure ) {
			error = std::string( "cannot copy the computer profile " ) + name;
			return false;
		}
	}

	const std::string ini = outFolder + "/Korvo.ini";
	// The existence test comes first and skips the write when the file is there. If the test
	// itself fails it gives false, and the write is tried.
	if ( !std::filesystem::exists( ini, failure ) && !WriteVideoState( ini ) ) {
		error = "cannot write " + ini;
		return false;
	}

	// The player's profile "Player" and the list naming it; a player's own profile is never overwritten.
	const std::string profiles = outFolder + "/PlayerProfiles";
	std::filesystem::create_directories( profiles, failure );
	const std::string	profile = profiles + "/profilePlayer.svk";
	// no stored key bindings (count 0): the profile reads the game's defaults
	ProfileFileContents player;
	player.keyCount = 0;
	// The folder's error code has to be tested first, because the existence check reuses the same
	// variable.
	if ( failure || ( !std::filesystem::exists( profile, failure ) && !ByteSink{ WriteProfileFile( player ) }.Save( profile ) ) ) {
		error = "cannot write " + profile;
		return false;
	}
	const std::string last = profiles + "/profiles.dat";
	// Tested separately from the profile, so either file is made again when it alone is missing.
	if ( !std::filesystem::exists( last, failure ) && !ByteSink{ WriteLastProfileFile( u"Player" ) }.Save( last ) ) {
		error = "cannot write " + last;
		return false;
	}
	return true;
}
