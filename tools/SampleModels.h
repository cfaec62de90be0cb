#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ArchiveWriter;

/*
===============================================================================

    SampleModels: the sample models of "<content>/models".

    Each "*.txt" file there describes one skeleton and one model definition
    in readable text (the format is documented in content/models/README.md).
    The builder turns it into the skeleton file ("0QSK", version 2.0) and the
    model file ("0QMD", version 1.7) and places them at the entry numbers the
    file names in the skeleton and model archives.

===============================================================================
*/

struct SampleModelFiles {
	std::string			 name;
	uint32_t			 skeletonEntry = 0;
	std::vector<uint8_t> skeleton;
	uint32_t			 modelEntry = 0;
	std::vector<uint8_t> model;
};

// One description file; false with a message naming the line on the first fault.
bool BuildSampleModel( const std::string &textPath, SampleModelFiles &out, std::string &error );
// Every "*.txt" of the folder, in name order (none when the folder is missing).
bool BuildSampleModels( const std::string &modelsFolder, std::vector<SampleModelFiles> &out, std::string &error );
// Adds the entries of an archive kind ("Skeletons", "Models"), leaving unused entries below them.
void AddSampleModelEntries( const std::vector<SampleModelFiles> &models, const std::string &kind,
							ArchiveWriter &writer );
