#ifndef QZ_TOOLS_SAMPLESCREENS_H
#define QZ_TOOLS_SAMPLESCREENS_H

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

	The sample screen templates: "<content>/screens/NN_Name.txt" become
	entry NN of the screens archive, "<content>/screens/cards/Name.txt" the
	loose files "Screens\Cards\Name.scn"; all as version 1.09
	(content/screens/README.md gives the source form).

===============================================================================
*/

struct SampleScreen {
	int					 entry = -1; // -1 for a card
	std::string			 name;		 // "Name" of the source file
	std::vector<uint8_t> bytes;
};

const float SAMPLE_SCREEN_VERSION = 1.09f;

// Parses and writes every source of the folder (a missing folder gives none).
bool BuildSampleScreens( const std::string &folder, std::vector<SampleScreen> &entries, std::vector<SampleScreen> &cards,
						 std::string &error );

#endif
