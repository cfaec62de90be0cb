#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    SampleData: writes the data set the program starts from.

    Into an output folder (the game's base directory) it writes:
    - "Archives\<kind>_Demo.ZAR" for each of the 23 archive kinds start-up
      opens; the text archive holds the text tables, the skeleton and model
      archives the sample models of "<content>/models" (SampleModels.h), the
      sound archives the sounds of "<content>/sounds/sounds.csv" (WaveSamples.h),
      the texture and material archives the textures and materials of
      "<content>/textures" and "<content>/materials" (SampleTextures.h),
      the screens archive the numbered screen templates of "<content>/screens"
      (SampleScreens.h), the movies archive the front end's two movies
      (SampleMovies.h), the others are empty until their formats join the sample;
    - "Screens\Cards\<Name>.scn", the test cards of "<content>/screens/cards";
    - "Database\Korvo.tzp" and its table files, from "<content>/database";
    - "Korvo.ini" with the section "VideoState", only when the file does not
      exist yet, so that a display mode the game saved stays.

    The text archive holds SAMPLE_NUM_TEXT_TABLES entries, entry n being text
    table n. Table n's source is the file "<content>/text/NN_Name.csv" whose
    name starts with the number (any count of digits, then '_'), with the
    columns "id" and "text"; a table without a source file is written empty.

    Folders are host paths; '/' separates their parts.

===============================================================================
*/

const int	   SAMPLE_NUM_ARCHIVES = 23;
const uint32_t SAMPLE_NUM_TEXT_TABLES = 57;
const int	   SAMPLE_TEXT_ARCHIVE = 15; // index of "Text" among the kinds

// The archive kind of index i in start-up order ("Levels", "Models", ...).
const char *SampleArchiveKind( int i );

// "Archives/<kind>_Demo.ZAR": the archive's path relative to the base directory, '/'-separated.
std::string SampleArchivePath( int i );

// Builds the text table files from "<textFolder>/NN_Name.csv": tables[n] is table n's file bytes.
bool BuildSampleTextTables( const std::string &textFolder, std::vector<std::vector<uint8_t>> &tables,
							std::string &error );

// Writes the whole data set into outFolder from contentFolder; false with a message on the first failure.
bool BuildSampleData( const std::string &contentFolder, const std::string &outFolder, std::string &error );
