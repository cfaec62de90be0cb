#ifndef POWERS_POWERSSAVE_H
#define POWERS_POWERSSAVE_H

#include <cstdint>

class Q_File;

/*
===============================================================================

	Section 12: the powers

	Eight blocks in order: gameplay effects, battle gear, growing magic
	areas, places of power, techniques, global spell casts, the timed event
	queue and the icon sprites (format 3 and later). Each block is a count of
	records in use and, per record in list order, its id and the record.
	Records name objects by handle word and effects by pool index, so they
	resolve by slot whatever order the later sections come in.

	The icon sprites are the interface's: their block is installed from
	main/ (a section without one writes an empty block and reads past an
	empty one).

	What the records leave out (free-list orders, generations, the armour
	bonus table, the fields the landed classes add) travels in the
	continuation entry SAVE_TAG_POWERS.

===============================================================================
*/

typedef bool ( *PowersBlockWriter )( Q_File &file );
typedef bool ( *PowersBlockReader )( Q_File &file );

// Installs block 8's writer and reader; null for both gives the empty block.
void SetIconSpriteBlock( PowersBlockWriter write, PowersBlockReader read );

bool SavePowersSection( Q_File &file );
bool LoadPowersSection( Q_File &file );

bool SavePowersContinuation( Q_File &file );
bool LoadPowersContinuation( Q_File &payload );

// After every section: gear carried by map objects takes its owner from the object's gear list.
void FinishPowersLoad();

#endif
