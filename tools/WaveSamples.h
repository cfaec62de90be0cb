#ifndef QZ_TOOLS_WAVESAMPLES_H
#define QZ_TOOLS_WAVESAMPLES_H

#include <string>

class ArchiveWriter;

/*
===============================================================================

	WaveSamples: the sample sounds described by "<content>/sounds/sounds.csv".

	Columns: "archive" (the archive kind, such as "SoundEffects"), "entry"
	(the entry number in that archive), "name" (the entry's file name),
	"encoding" ("pcm", "adpcm" or "vorbis"), "channels", "rate", "seconds"
	and "generator" (a name of WaveGenerators.h). The entries of one
	archive must be numbered 0, 1, 2... without gaps.

===============================================================================
*/

// Adds the sounds of the archive kind to the writer in entry order; false with a message on bad rows.
bool AddSampleSounds( const std::string &archiveKind, const std::string &contentFolder, ArchiveWriter &writer,
					  std::string &error );

#endif
