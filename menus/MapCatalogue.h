#ifndef MENUS_MAPCATALOGUE_H
#define MENUS_MAPCATALOGUE_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"
#include "base/Q_ValueList.h"

class Q_ImageControl;
template <class T>
struct Q_PoolNode;
class Q_Texture;
typedef Q_PoolNode<Q_Texture> *HQTEXTURE;

// One listed multiplayer map.
struct MapEntry {
	static constexpr int32_t GAME_TYPES = 5;

	int32_t	  maxPlayers = 0; // 2 to 8
	Q_String  title;
	HQTEXTURE preview = nullptr; // 128 x 128 X8R8G8B8, null without a device
	bool	  gameTypes[GAME_TYPES] = {};
};

// What the catalogue reaches beyond the menus; null entries do nothing. main/ fills them, tests replace them.
struct MapCatalogueServices {
	// A 128 x 128 X8R8G8B8 preview holding the pixels (rows of 128); null: no texture. `failed` is set when a
	// texture was made but could not be locked (the build stops there).
	HQTEXTURE( *createPreview )
	( const uint32_t *pixels, bool &failed ) = nullptr;
	void ( *releasePreview )( HQTEXTURE texture ) = nullptr;
	// Binds the texture (null: none) as the image control's picture.
	void ( *showPreview )( Q_ImageControl *image, HQTEXTURE texture ) = nullptr;
};
extern MapCatalogueServices g_MapCatalogueServices;

/*
===============================================================================

	MapCatalogue

	The levels that several players can play: every "*.stv" of the base
	directory's "Levels\MultiPlayer\" folder in scan order, then the
	enabled multiplayer rows of level table 17 not listed yet. A level whose
	header cannot be read, that has no name or whose player count lies
	outside 2..8 is left out. Entries and file names are kept in step: a
	position is the map's catalogue index. Built on first use; comparisons
	are exact (case-sensitive). Main thread only.

===============================================================================
*/

namespace MapCatalogue {

static constexpr uint32_t PREVIEW_SIDE = 128;

struct Iterator {
	Q_List<MapEntry>::Node *node = nullptr;
};

void			Build();
void			Clear();
void			Rebuild();
bool			IsBuilt();
uint32_t		GetCount();
const MapEntry *First();
const MapEntry *Next();
const MapEntry *FirstWith( Iterator &it );
const MapEntry *NextWith( Iterator &it );
void			ShowPreview( Q_ImageControl *image, HQTEXTURE texture );
void			FileOfTitle( const Q_String &title, Q_String &out );
void			RelativeLevelPath( const Q_String &path, Q_String &out );
int32_t			IndexOfFile( const Q_String &file );
int32_t			IndexOfTitle( const Q_String &title );
int32_t			IndexOfEntry( const MapEntry *entry );
void			TitleAt( int32_t index, Q_String &out );
void			TitleOfFile( const Q_String &file, Q_String &out );
void			FileAt( int32_t index, Q_String &out );
const MapEntry *EntryAt( int32_t index );
// A random entry with that many players (-1: any), going up to 8 when none has; -1 when none qualifies.
int32_t			PickRandom( int32_t players );

// A header's R5G6B5 preview as opaque 32-bit pixels (low bits zero).
void ConvertPreview( const uint16_t *source, uint32_t *out, uint32_t count );

} // namespace MapCatalogue

#endif
