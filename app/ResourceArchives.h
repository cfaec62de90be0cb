#ifndef APP_RESOURCEARCHIVES_H
#define APP_RESOURCEARCHIVES_H

#include "base/Q_File.h"
#include "base/Q_List.h"

#include <cstdint>

/*
===============================================================================

	The resource archives

	Start-up opens 23 archives, "Archives\<kind>_Demo.ZAR", in a fixed order
	and keeps their handles for the whole run. Every archive but Cloths must
	exist. With "useOverrideDirs" an existing directory of loose files takes
	precedence over an archive. Each resource cache of the table is bound to
	its archive with its slot count.

===============================================================================
*/

enum resourceArchive_t {
	ARCHIVE_LEVELS,
	ARCHIVE_MODELS,
	ARCHIVE_SKELETONS,
	ARCHIVE_MESHES,
	ARCHIVE_WEIGHTS,
	ARCHIVE_EFFECTS,
	ARCHIVE_TEXTURES,
	ARCHIVE_MATERIALS,
	ARCHIVE_TERRAIN_SETS,
	ARCHIVE_CURSORS,
	ARCHIVE_CLOTHS,
	ARCHIVE_FONTS,
	ARCHIVE_UVAS,
	ARCHIVE_TEXTURE_ANIMATIONS,
	ARCHIVE_SCREENS,
	ARCHIVE_TEXT,
	ARCHIVE_PROJECTILES,
	ARCHIVE_SOUND_EFFECTS,
	ARCHIVE_SPEECH_FX,
	ARCHIVE_DIALOGUE,
	ARCHIVE_MUSIC,
	ARCHIVE_MESH_PATH_LOOKUPS,
	ARCHIVE_MOVIES,
	NUM_RESOURCE_ARCHIVES
};

struct ResourceArchiveInfo {
	const char *kind;			   // the file name is "Archives\" kind "_Demo.ZAR"
	const char *overrideDirectory; // null: none
	uint32_t	cacheSlots;		   // slots of the cache bound at start-up; 0: none
};

extern const ResourceArchiveInfo g_ResourceArchiveInfo[NUM_RESOURCE_ARCHIVES];
extern Q_ArchiveHandle			 g_ResourceArchives[NUM_RESOURCE_ARCHIVES];
extern Q_List<Q_ArchiveHandle>	 g_ModelArchiveList; // addresses of archive handle variables

// The archive's file name ("Archives\Models_Demo.ZAR").
void GetResourceArchivePath( resourceArchive_t archive, Q_String &out );
// Opens the 23 archives, sets override directories, binds the caches; false when one but Cloths is missing.
bool OpenResourceArchives();
// Closes the 23 handles and frees the caches (not the texture and effect-definition caches).
void CloseResourceArchives();
// Empties the model archive list and appends the models archive's handle.
void ResetModelArchiveList();

#endif
