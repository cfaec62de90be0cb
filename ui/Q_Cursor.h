#ifndef UI_Q_CURSOR_H
#define UI_Q_CURSOR_H

#include <cstdint>

#include "base/Q_File.h"

/*
===============================================================================

	Q_Cursor

	A pointer of the cursors archive: the CRSR file names the UV animation
	it shows, its size as fractions of the render area and its hotspot as
	fractions of its own size. Exactly version 1.0 is read.

===============================================================================
*/

constexpr uint32_t CURSOR_BODY_SIZE = 20;

class Q_Cursor {
public:
	int32_t EntryIndex = -1;
	int32_t Image = -1;
	float	Width = 0.1f;
	float	Height = 0.1f;
	float	HotspotX = 0.0f;
	float	HotspotY = 0.0f;

	bool	Load( uint32_t entry, Q_ArchiveHandle archive );
	// The chunk header and the 20-byte body; a failure leaves the reset state.
	bool	ReadChunk( Q_File &file );
	void	Reset();
	int32_t GetEntryIndex() const { return EntryIndex; }
};

#endif
