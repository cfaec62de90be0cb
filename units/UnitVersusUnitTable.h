#ifndef UNITS_UNITVERSUSUNITTABLE_H
#define UNITS_UNITVERSUSUNITTABLE_H

#include <cstdint>

/*
===============================================================================

	UnitVersusUnitTable

	The damage multiplier and the no-damage flag of each pair of unit types
	(attacker, target), from database table 110. A pair without a row deals
	full damage; so does every pair before Load and after Free.

===============================================================================
*/

class UnitVersusUnitTable {
public:
	static constexpr int32_t NUM_TYPES = 80;
	static constexpr int32_t NUM_ROWS = 400;

	struct Cell {
		float	multiplier;
		uint8_t blocked;
	};

	UnitVersusUnitTable() = default;
	~UnitVersusUnitTable() { Free(); }
	UnitVersusUnitTable( const UnitVersusUnitTable & ) = delete;
	UnitVersusUnitTable &operator=( const UnitVersusUnitTable & ) = delete;

	// Every cell {1.0, not blocked}, then the present rows of table 110 in row order; types outside
	// 0..79 are skipped. Allocation failure is fatal.
	bool  Load();
	void  Free();
	bool  IsLoaded() const { return cells != nullptr; }
	float GetMultiplier( int32_t attacker, int32_t target ) const;
	bool  IsBlocked( int32_t attacker, int32_t target ) const;

private:
	const Cell *Find( int32_t attacker, int32_t target ) const;

	Cell *cells = nullptr; // NUM_TYPES rows of NUM_TYPES
};

extern UnitVersusUnitTable g_UnitVersusUnitTable;

#endif
