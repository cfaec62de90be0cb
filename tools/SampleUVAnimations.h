#ifndef QZ_TOOLS_SAMPLEUVANIMATIONS_H
#define QZ_TOOLS_SAMPLEUVANIMATIONS_H

#include <cstdint>
#include <string>
#include <vector>

class ArchiveWriter;

/*
===============================================================================

	The stand-alone UV animations of the sample (the interface's images):
	content/uvanims/UvAnimations.csv, one row per archive entry with the
	columns index, path, texture, originU, originV, cellWidth, cellHeight
	(one frame of a texture's rectangle, alpha blended).

===============================================================================
*/

struct SampleUVAnimation {
	uint32_t			 index = 0;
	std::string			 path;
	std::vector<uint8_t> bytes;
};

// The rows of the folder's UvAnimations.csv as version 3.0 records; false with a message naming the row.
bool BuildSampleUVAnimations( const std::string &folder, std::vector<SampleUVAnimation> &entries, std::string &error );
// Each at its entry number of the UV-animation archive; false when a number is taken.
bool AddSampleUVAnimationEntries( const std::vector<SampleUVAnimation> &entries, ArchiveWriter &writer, std::string &error );

#endif
