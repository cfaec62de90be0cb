#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/ByteSink.h"

/*
===============================================================================

	ComputerSaveWriter: the computer players' saved records (section 17)
	byte by byte at any of their versions, for tests and fuzz seeds.

	Each record is given by its fields as the file has them; the versions
	say which fields are written. Nothing is checked: a caller may write
	any value, counts and versions included.

===============================================================================
*/

struct ComputerRecordVersions {
	int32_t player = 8;
	int32_t regionMap = 2;
	int32_t warParty = 4;
	int32_t task = 2;
	int32_t baseManager = 2;
	int32_t goal = 2;
	int32_t request = 2;
	int32_t playerSlots = 10; // per-player words of a launch record
};

struct ComputerPointFields {
	float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ComputerPathPointFields {
	ComputerPointFields position;
	uint8_t				flags[2] = {};
};

struct ComputerOrderFields {
	int32_t				  owner = -1;
	int32_t				  party = -1;
	int32_t				  kind = 0;
	uint8_t				  flags[2] = {};
	uint8_t				  fromScript = 0;
	int32_t				  issued = 0;
	uint8_t				  progress = 0;
	std::vector<uint32_t> payload; // written as it stands
};

struct ComputerTaskFields {
	int32_t								 owner = -1;
	int32_t								 party = -1;
	int32_t								 started = 0;
	int32_t								 state = -1;
	std::vector<ComputerOrderFields>	 orders, second;
	std::vector<ComputerPathPointFields> path; // version 2
	bool								 hasCurrent = false;
	ComputerPathPointFields				 current;
};

struct ComputerWaypointFields {
	ComputerPointFields position;
	int32_t				kind = 0;
	int32_t				word = 0;
};

struct ComputerWarPartyFields {
	int32_t								owner = -1;
	uint8_t								launched = 0;
	uint8_t								free = 0;
	int32_t								created = 0;
	int32_t								deadline = 0; // version 2
	float								fill = 0.0f;
	float								required = 0.0f;
	uint32_t							leader = 0xFFFFFFFFu;
	int32_t								goal[5] = { -1, -1, -1, -1, -1 };
	int32_t								tactic[5] = { -1, -1, -1, -1, -1 }; // tactic, row, step, two region ids
	std::vector<int32_t>				route;
	ComputerTaskFields					task;
	ComputerPointFields					launchPosition;
	std::vector<uint32_t>				launchWords = std::vector<uint32_t>( 10, 0 ); // one per saved player slot
	int32_t								launchWord = 0;
	float								launchHealth = 0.0f;
	uint8_t								launchBytes[2] = {};
	std::vector<std::vector<uint32_t>>	members; // unit, building, unit type, role
	int32_t								parent = -1;
	std::vector<int32_t>				children;
	std::vector<std::vector<int32_t>>	focus;				 // four words each
	std::vector<ComputerWaypointFields> points;				 // version 3
	int32_t								tacticWords[3] = {}; // version 4
};

struct ComputerSiteFields {
	ComputerPointFields	  centre;
	float				  initialFood = 0.0f, initialOre = 0.0f, remainingFood = 0.0f, remainingOre = 0.0f;
	std::vector<uint32_t> food, ore;
	int32_t				  region = -1;
};

struct ComputerRegionMapFields {
	int32_t							  owner = -1;
	int32_t							  updatePosition = 0;
	uint8_t							  firstPass = 0;
	std::vector<ComputerSiteFields>	  sites;
	std::vector<std::vector<int32_t>> places; // object, building, holder, option; version 2
};

struct ComputerRequestFields {
	int32_t				kind = 0;
	int32_t				type = 0;
	ComputerPointFields position;
	float				priority = 0.0f;
	int32_t				argument = -1; // version 2
};

struct ComputerExpansionFields {
	ComputerPointFields position;
	int32_t				region = -1;
	int32_t				site = -1;
};

struct ComputerPlayerFields {
	int32_t													slot = 0;
	int32_t													profile = -1;
	ComputerPointFields										home;
	int32_t													state = 0;
	uint8_t													switches[10] = { 1, 1, 1, 1, 1, 0, 1, 1, 1, 1 };
	uint8_t													hasThought = 0;
	int32_t													budgets[4] = {}; // version 2
	uint8_t													endGame[3] = {}; // version 7
	std::vector<uint32_t>									trainable = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFu };
	uint32_t												trainableBits = 80;
	int32_t													goal[5] = { 0, -1, -1, -1, -1 };
	ComputerRegionMapFields									regionMap;
	int32_t													baseOwner = -1;
	std::vector<uint32_t>									workers, warposts;
	int32_t													counters[4] = {}; // base manager version 2
	int32_t													attacks = 0;
	std::vector<std::pair<int32_t, ComputerWarPartyFields>> warParties;
	int32_t													homeSite = -1;
	int32_t													regions[3] = { -1, -1, -1 };
	std::vector<ComputerRequestFields>						requests;
	std::vector<uint32_t>									idle;
	std::vector<ComputerExpansionFields>					expansions;											   // version 3
	int32_t													attackSelection[8] = { -1, -1, -1, -1, -1, -1, 0, 0 }; // version 8
};

class ComputerSaveWriter {
public:
	ByteSink			   sink;
	ComputerRecordVersions versions;

	// The profile list without version words: the header word, then each profile's file name and name, its
	// eleven values 50 (the built-in entry is "No FileName" without a name).
	void ProfileList( const std::vector<std::pair<std::string, std::string>> &profiles, int32_t headerWord = 1 );
	void Goal( const int32_t words[5] );
	void PathPoint( const ComputerPathPointFields &p );
	void Order( const ComputerOrderFields &o );
	void Task( const ComputerTaskFields &t );
	void WarParty( const ComputerWarPartyFields &w );
	void RegionMap( const ComputerRegionMapFields &m );
	void Player( const ComputerPlayerFields &p );
	// The manager: count, per player its slot and record, the scheduler slot and time.
	void Manager( const std::vector<ComputerPlayerFields> &players, int32_t schedulerSlot = 0, int32_t schedulerTime = 0 );

private:
	void S32( int32_t v ) { sink.U32( static_cast<uint32_t>( v ) ); }
	void Point( const ComputerPointFields &p );
};
