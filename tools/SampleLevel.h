#pragma once

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    The sample level "Sample.stv" (version 124) from content/levels/Sample:
    the sample terrain with the lake as water body 1, two start markers,
    three player records, map objects around each start, both pathing
    categories with the lake cells blocked, the time of day, one light,
    the grass settings, one decal and the default camera boundary.

===============================================================================
*/

const char *const SAMPLE_LEVEL_NAME = "Sample.stv";

// The file's bytes; false with a message when a source is bad.
bool BuildSampleLevel( const std::string &contentFolder, std::vector<uint8_t> &bytes, std::string &error );
