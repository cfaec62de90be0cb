#ifndef AI_WARPARTY_WARPARTYCOMPOSITION_H
#define AI_WARPARTY_WARPARTYCOMPOSITION_H

#include <cstdint>
#include <vector>

/*
===============================================================================

	War-party composition: the tables and the unit metrics

	A role (a kind type) has a record of table 34: the unit count range and
	up to five criteria sets (rows of table 132) with their shares; a
	criteria set holds up to ten criteria (metric 0 to 11, mode 0 to 3,
	strength). A unit type's suitability for a role is one of the sixteen
	role percentages of its row. Rows, roles, metrics or modes outside their
	tables give none or a factor of 0; nothing is read outside a table.

===============================================================================
*/

struct WarPartyRoleRecord {
	int32_t minimum = 0;
	int32_t maximum = 0;
	int32_t criteriaRow[5] = { -1, -1, -1, -1, -1 };
	float	share[5] = {};
};

struct UnitCriterion {
	int32_t metric = -1;
	int32_t mode = 0;
	float	strength = 0.0f;
};

struct UnitCandidate {
	int32_t unitType = -1;
	float	weight = 0.0f;
};

struct UnitCandidateSet {
	std::vector<UnitCandidate> list;
	float					   share = 0.0f;
};

// The role's record; false for a role outside table 34 or an absent row.
bool  GetWarPartyRoleRecord( int32_t role, WarPartyRoleRecord &out );
// The ten criteria of a row of table 132; false outside the table.
bool  GetUnitCriteria( int32_t row, UnitCriterion out[10] );
// The unit type's suitability for the role, 0 to 1 (0.5 for role 1; 0 for roles without one).
float GetRoleSuitability( int32_t unitType, int32_t role );

// ---- metrics (unit type, player) ----
static constexpr int32_t NUM_UNIT_METRICS = 12;
// The weapon the metrics read: the melee one for melee types, else the ranged one.
int32_t					 ChooseUnitWeapon( int32_t unitType, int32_t player );
// Metrics 0, 1, 3 and 4 as numbers; the others as 0 or 1.
float					 GetUnitMetricValue( int32_t unitType, int32_t player, int32_t metric );
bool					 IsNumericUnitMetric( int32_t metric );
// The factor of a numeric value against its reference (h = v / reference in 0..1, threshold half the reference;
// a reference of 0 or less gives h = 0 and threshold 0).
float					 NumericCriterionFactor( float value, float reference, int32_t mode, float strength );
float					 BooleanCriterionFactor( bool value, int32_t mode, float strength );
// Every weight over the largest, clamped to 0..1; nothing for an empty list.
void					 NormaliseWeights( std::vector<UnitCandidate> &list, float largest );

#endif
