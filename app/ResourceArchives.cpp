/*
 * Opens the game's resource archives into one global handle array and ties them to override
 * directories, caches and text tables. The info table, the handle array and resourceArchive_t
 * share one index, so a new kind needs its table row and its enum value at the same position.
 * OpenResourceArchives does the work in a fixed order, and CloseResourceArchives undoes it.
 */
#include "app/ResourceArchives.h"

#include "app/AppServices.h"
#include "app/CommandLine.h"
#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_TextTable.h"

// clang-format off
const ResourceArchiveInfo g_ResourceArchiveInfo[NUM_RESOURCE_ARCHIVES] = {
	{ "Levels",				"Levels",							0 },
	{ "Models",				"Archives\\Models",					0 },
	{ "Skeletons",			"Archives\\Skeletons",				0 },
	{ "Meshes",				"Archives\\Meshes",					0 },
	{ "Weights",			"Archives\\Weights",				0 },
	{ "Effects",			"Archives\\Effects",				329 },
	{ "Textures",			"Archives\\Textures",				3152 },
	{ "Materials",			"Archives\\Materials",				22 },
	{ "TerrainSets",		"Archives\\TerrainSets",			0 },
	{ "Cursors",			"Archives\\Cursors",				85 },
	{ "Cloths",				nullptr,							0 },
	{ "Fonts",				"Archives\\Fonts",					4 },
	{ "UVAs",				"Archives\\UVAs",					1282 },
	{ "TextureAnimations",	"Archives\\TextureAnimations",		4 },
	{ "Screens",			"Archives\\Screens",				79 },
	{ "Text",				"Archives\\Text",					57 },
	{ "Projectiles",		"Archives\\Projectiles",			35 },
	{ "SoundEffects",		"Archives\\SoundEffects",			0 },
	{ "SpeechFX",			"Archives\\SpeechFX",				0 },
	{ "Dialogue",			"Archives\\Dialogue",				0 },
	{ "Music",				"Archives\\Music",					0 },
	{ "MeshPathLookups",	"Archives\\MeshPathLookups",		0 },
	{ "Movies",				"Archives\\Movies",					0 },
};
// clang-format on

Q_ArchiveHandle			g_ResourceArchives[NUM_RESOURCE_ARCHIVES];
// Holds the address of a slot in g_ResourceArchives, not a copy of the handle stored there, so an
// entry follows later changes to that slot.
Q_List<Q_ArchiveHandle> g_ModelArchiveList;

/*
================
GetResourceArchivePath
================
*/
void GetResourceArchivePath( resourceArchive_t archive, Q_String &out ) {
	// Replaces the old content of out. The archive value indexes the table unchecked, so it must
	// be below NUM_RESOURCE_ARCHIVES. ARCHIVE_UVAS, for example, gives "Archives\UVAs_Demo.ZAR".
	out.AssignNarrow( "Archives\\" );
	Q_String kind;
	kind.AssignNarrow( g_ResourceArchiveInfo[archive].kind );
	out.Append( kind );
	Q_String suffix;
	suffix.AssignNarrow( "_Demo.ZAR" );
	out.Append( suffix );
}

/*
================
ResetModelArchiveList
================
*/
void ResetModelArchiveList() {
	// Emptying first keeps repeated calls from adding the models archive twice.
	g_ModelArchiveList.RemoveAll();
	g_ModelArchiveList.Append( &g_ResourceArchives[ARCHIVE_MODELS] );
}

/*
================
OpenResourceArchives
================
*/
bool OpenResourceArchives() {
	for ( int i = 0; i < NUM_RESOURCE_ARCHIVES; i++ ) {
		Q_String path;
		GetResourceArchivePath( (resourceArchive_t)i, path );
		g_ResourceArchives[i] = OpenArchive( path, true );
	}
	// Checked only after every open was tried. On failure the handles already opened stay in the
	// array, where CloseResourceArchives can find them.
	for ( int i = 0; i < NUM_RESOURCE_ARCHIVES; i++ ) {
		if ( i != ARCHIVE_CLOTHS && g_ResourceArchives[i] == nullptr ) {
			return false;
		}
	}

	if ( g_UseOverrideDirs != 0 ) {
		for ( int i = 0; i < NUM_RESOURCE_ARCHIVES; i++ ) {
			// Cloths is left out because its handle may be null and its table row names no
			// directory.
			if ( i == ARCHIVE_CLOTHS || g_ResourceArchiveInfo[i].overrideDirectory == nullptr ) {
				continue;
			}
			Q_Archive *archive = GetArchiveFromHandle( g_ResourceArchives[i] );
			Q_String   directory;
			directory.AssignNarrow( g_ResourceArchiveInfo[i].overrideDirectory );
			// A directory that does not exist is no error; the archive then simply gets no
			// override.
			if ( archive != nullptr && IsDirectory( directory ) ) {
				archive->SetOverrideDirectory( directory );
			}
		}
	}

	ResetModelArchiveList();

	// Caches and text tables come last, when the handles are filled in and the overrides are set.
	// The text tables take their 57 slots from the Text row.
	AppCallStep( "bindResourceCaches", g_AppServices.bindResourceCaches );
	InitTextTables( g_ResourceArchiveInfo[ARCHIVE_TEXT].cacheSlots, g_ResourceArchives[ARCHIVE_TEXT] );
	return true;
}

/*
================
CloseResourceArchives
================
*/
void CloseResourceArchives() {
	for ( int i = 0; i < NUM_RESOURCE_ARCHIVES; i++ ) {
		// Skipping null covers an absent Cloths archive, and clearing each handle keeps a second
		// call from closing it again.
		if ( g_ResourceArchives[i] != nullptr ) {
			CloseArchive( g_ResourceArchives[i] );
			g_ResourceArchives[i] = nullptr;
		}
	}
	g_ModelArchiveList.RemoveAll();
	AppCallStep( "freeResourceCaches", g_AppServices.freeResourceCaches );
	ShutdownTextTables();
}
