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
    file names in the skeleton and model archives; each mesh slot gets its
    mesh and vertex weights at the entries it names.

===============================================================================
*/

// A mesh or vertex-weights file at its archive entry.
struct SampleResourceFile {
	uint32_t			 entry = 0;
	std::string			 name;
	std::vector<uint8_t> bytes;
};

struct SampleModelFiles {
	std::string						name;
	uint32_t						skeletonEntry = 0;
	std::vector<uint8_t>			skeleton;
	uint32_t						modelEntry = 0;
	std::vector<uint8_t>			model;
	// Per mesh slot (tools/SampleMeshes.h): slot 0 the body, later slots the banner.
	std::vector<SampleResourceFile> meshes;
	std::vector<SampleResourceFile> weights;
};

// One description file; false with a message naming the line on the first fault.
bool BuildSampleModel( const std::string &textPath, SampleModelFiles &out, std::string &error );
// Every "*.txt" of the folder, in name order (none when the folder is missing).
bool BuildSampleModels( const std::string &modelsFolder, std::vector<SampleModelFiles> &out, std::string &error );
// Adds the entries of an archive kind ("Skeletons", "Models", "Meshes", "Weights"), leaving unused
// entries below them.
void AddSampleModelEntries( const std::vector<SampleModelFiles> &models, const std::string &kind,
							ArchiveWriter &writer );
