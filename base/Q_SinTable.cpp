#include "base/Q_SinTable.h"

#include <cfenv>
#include <cmath>

static float s_sinTable[SINTABLE_ENTRIES];
static bool	 s_sinTableBuilt = false;

const float *g_SinTable = nullptr;
const float *g_CosTable = nullptr;

/*
========================
BuildSinCosTables

Entry i is sin( i * 0.017453292 * 0.1 ) in double precision, rounded to single
precision. The table is built under round-to-nearest whatever the caller's
mode, so every machine fills it with the same values.
========================
*/
void BuildSinCosTables() {
	if ( s_sinTableBuilt ) {
		return;
	}
	std::fenv_t saved;
	std::feholdexcept( &saved );
	std::fesetround( FE_TONEAREST );
	const double degree = static_cast<double>( 0.017453292f );
	const double tenth = static_cast<double>( 0.1f );
	for ( int i = 0; i < SINTABLE_ENTRIES; i++ ) {
		s_sinTable[i] = static_cast<float>( std::sin( static_cast<double>( i ) * degree * tenth ) );
	}
	std::fesetenv( &saved );
	g_SinTable = s_sinTable;
	g_CosTable = s_sinTable + COSTABLE_OFFSET;
	s_sinTableBuilt = true;
}

bool SinCosTablesBuilt() {
	return s_sinTableBuilt;
}
