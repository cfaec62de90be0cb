#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ArchiveWriter;

/*
===============================================================================

    SampleTextures: the sample textures and materials, drawn and written from
    their sources.

    "<content>/textures/Textures.csv" has the columns index, path, format
    (tga24, tga32, dxt1, dxt3 or dxt5), size ("256" or "256x128"), mips (0:
    the full chain; TGA files hold one level), generator (flat, noise, waves,
    clouds, skin, bricks, leaves, cells, shades; icons: the icon sheet of
    Icons.csv, see SampleIcons.h) and colours (two 0xAARRGGBB words apart by a
    space). Each row becomes the texture archive's entry at its index, named
    by its path.

    The ".txt" files of "<content>/materials" hold one material each: "key = value"
    lines ('#' starts a comment) off the defaults of a fresh material, with
    "index" (its entry in the material archive, named "<file stem>.mat") and
    "version" (1, 2 or 3). Keys: diffuse, ambient, specular, emissive (four
    floats), power, diffuseSource ... emissiveSource, pixelShader,
    stageN.<field>, samplerN.<field>, texCoordN.<field> (the fields of
    MaterialRecord3). Values are numbers or the names of the stage operations,
    arguments (joined with '|' to "complement" or "alphareplicate"), address
    modes, filters and colour sources.

    The cells generator ignores the colours: it draws SAMPLE_CELLS flat cells
    of SampleCellColor, SAMPLE_CELL_COLUMNS across and SAMPLE_CELL_ROWS down,
    cell c at column c % columns and row c / columns from the top. The shades
    generator lays out the same cells, cell c flat at the mix of the two
    colours c / (SAMPLE_CELLS - 1) of the way from the first to the second.

    Index gaps become unused entries, so later data may take any index.

===============================================================================
*/

constexpr uint32_t SAMPLE_CELL_COLUMNS = 4;
constexpr uint32_t SAMPLE_CELL_ROWS = 2;
constexpr uint32_t SAMPLE_CELLS = SAMPLE_CELL_COLUMNS * SAMPLE_CELL_ROWS;

// The colour of a cell of the cells generator, 0xAARRGGBB (opaque); cells beyond the last wrap around.
uint32_t SampleCellColor( uint32_t cell );

struct SampleFile {
	std::string			 path; // empty: an unused entry
	std::vector<uint8_t> bytes;
};

// The texture archive's entries from the folder's Textures.csv; false with a message naming the row.
bool BuildSampleTextures( const std::string &folder, std::vector<SampleFile> &entries, std::string &error );
// The material archive's entries from the folder's .txt files; false with a message naming the file and line.
bool BuildSampleMaterials( const std::string &folder, std::vector<SampleFile> &entries, std::string &error );
// One archive entry per file in order, an unused one for each gap.
void AddSampleFileEntries( const std::vector<SampleFile> &entries, ArchiveWriter &writer );
