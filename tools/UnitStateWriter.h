#ifndef TOOLS_UNITSTATEWRITER_H
#define TOOLS_UNITSTATEWRITER_H

#include <cstdint>
#include <vector>

#include "tools/ByteSink.h"

// One stored order or suborder: its pool index, owner handle, type, flags, issue time, phase, the type's stored
// data words (as many as the type keeps) and, for suborders, the index of the order it serves.
struct UnitStateRecordEntry {
	int32_t				  poolIndex = 0;
	uint32_t			  unitHandle = 0xFFFFFFFFu;
	int32_t				  type = 0;
	bool				  ignoreEnemies = false;
	bool				  run = false;
	uint32_t			  issueTime = 0;
	bool				  hasRun = false;
	bool				  scripted = false;
	int32_t				  phase = 0;
	std::vector<uint32_t> words;
	int32_t				  orderIndex = 0;
};

// A unit's behaviour state as its save record holds it.
struct UnitStateRecordForm {
	uint32_t						  unitHandle = 0xFFFFFFFFu;
	uint32_t						  stateStartTime = 0;
	uint32_t						  lastCheckTime = 0;
	int32_t							  state = 0;
	int32_t							  substate = 0;
	std::vector<UnitStateRecordEntry> orders;
	std::vector<UnitStateRecordEntry> suborders;
	float							  throwVector[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	int32_t							  spare = 0;
	int32_t							  state16Duration = -1;
	int32_t							  state5Duration = -1;
	uint32_t						  lastHealTime = 0;
	bool							  chainActive = false;
	float							  chainPosition[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
	std::vector<uint32_t>			  chainTargets;
	int32_t							  animationId = -1;
	int32_t							  animationParam = -1;
	bool							  animationLocked = false;
	int32_t							  lockSuborderIndex = -1;
};

// The save record, 4-byte little-endian values and 1-byte flags: handle, both times, state, substate; the order
// count and per order pool index, owner handle, type, ignore-enemies, run, issue time, has-run, scripted, phase,
// data words, pool index again; the suborder count and per suborder owner handle, pool index, the same fields,
// data words and order index; throw vector, spare, both durations, heal time, chain flag, chain position, chain
// count and handles; animation id and parameter, lock flag and lock suborder index.
void WriteUnitStateRecord( ByteSink &sink, const UnitStateRecordForm &form );

#endif
