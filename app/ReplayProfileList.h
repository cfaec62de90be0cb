#ifndef APP_REPLAYPROFILELIST_H
#define APP_REPLAYPROFILELIST_H

class Q_File;

/*
===============================================================================

	ReplayProfileList

	What the replay file needs of the computer-opponent profile list: to store
	the list, with its version words, after the game setup and to read it
	back before playback. The computer opponent's profile list implements it
	and attaches itself to the replay file.

===============================================================================
*/

class ReplayProfileList {
public:
	virtual ~ReplayProfileList() = default;

	// Writes the list with its version words; false at the first failed field.
	virtual bool WriteWithVersion( Q_File &file ) const = 0;
	// Replaces the list with one read with its version words; false when it cannot be read.
	virtual bool ReadWithVersion( Q_File &file ) = 0;
};

#endif
