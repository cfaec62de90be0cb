#ifndef WORLD_WORLDSAVESECTIONS_H
#define WORLD_WORLDSAVESECTIONS_H

class Q_File;

/*
===============================================================================

	The world's saved-game sections

	Level data: the level's own state with its lights, the time of day and
	the land corruption. Players: the player manager. Fog of war: its
	record. Each covers the section's data; the marker is the section
	table's. The continuation entries carry what the records leave out:
	the corruption free lists, the players' other fields and the sight
	planes.

===============================================================================
*/

bool SaveLevelDataSection( Q_File &file );
bool LoadLevelDataSection( Q_File &file );
bool SavePlayersSection( Q_File &file );
bool LoadPlayersSection( Q_File &file );
bool SaveFogOfWarSection( Q_File &file );
bool LoadFogOfWarSection( Q_File &file );

// Section 14: the visual-object block, then the object block.
bool SaveObjectsSection( Q_File &file );
bool LoadObjectsSection( Q_File &file );

bool SaveObjectsContinuation( Q_File &file );
bool LoadObjectsContinuation( Q_File &file );
bool SaveCorruptionContinuation( Q_File &file );
bool LoadCorruptionContinuation( Q_File &file );
bool SavePlayersContinuation( Q_File &file );
bool LoadPlayersContinuation( Q_File &file );
bool SaveFogContinuation( Q_File &file );
bool LoadFogContinuation( Q_File &file );

#endif
