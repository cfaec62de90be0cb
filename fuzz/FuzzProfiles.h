#pragma once

#include <array>
#include <vector>

#include "app/ReplayProfileList.h"

/*
===============================================================================

    FuzzProfileList: the computer-opponent profiles a replay stores, in their
    stored shape (version 1, the list's first word, a count of at most 64, then
    per profile its version word and eleven floats), for the replay target and
    its seeds.

===============================================================================
*/

class FuzzProfileList : public ReplayProfileList {
public:
	uint32_t						   firstWord = 1;
	std::vector<std::array<float, 11>> profiles;

	bool WriteWithVersion( Q_File &file ) const override;
	bool ReadWithVersion( Q_File &file ) override;
};
