#ifndef UI_Q_SCREENVERSION_H
#define UI_Q_SCREENVERSION_H

/*
===============================================================================

	Screen template format versions

	A "SCRN" file carries a float32 version from 1.00 to 1.09. Every reader
	compares it with float32 thresholds and takes the layout of the highest
	threshold not above it, so `version >= 1.06f` selects the 1.06 layout
	for 1.06 and everything after. NaN is no version.

===============================================================================
*/

constexpr float Q_SCREEN_VERSION_FIRST = 1.00f;
constexpr float Q_SCREEN_VERSION_LAST = 1.09f;

// Whether the version lies in 1.00 to 1.09 (false for NaN).
inline bool Q_IsScreenVersion( float version ) {
	return version >= Q_SCREEN_VERSION_FIRST && version <= Q_SCREEN_VERSION_LAST;
}

#endif
