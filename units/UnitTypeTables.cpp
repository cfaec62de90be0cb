/*
 * Turns database rows into arrays read by type, class, surface or event number: type averages,
 * animation speeds, impact, footstep, response and technique tables, and the attacker-target
 * damage matrix. The builders fetch rows through DbRowChecked, skip absent ones and drop keys out
 * of range, so the getters need only check their arguments and index. A lookup with a bad key
 * gives a neutral answer: NO_ROW, 0, or a multiplier of 1. ComputeMoveSpeedStatistics clears the
 * speed tables, so it has to run before MeasureMoveAnimations or SetAnimationSpeed fill in a type.
 */
#include <cstring>
#include <new>

#include "base/Q_Fatal.h"

#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "units/UnitVersusUnitTable.h"
#include "world/WorldModel.h"

static constexpr float	  MAX_FLOAT = 3.4028235e38f;
// Marks a cell that names no row. It equals -1 cast to uint32_t, so a -1 read from a column
// becomes the same marker.
static constexpr uint32_t NO_ROW = 0xFFFFFFFFu;

static float Reciprocal( float average ) {
	// An average of 4 gives 0.25; an average of 0 gives the largest finite float instead of an
	// infinity.
	return average != 0.0f ? 1.0f / average : MAX_FLOAT;
}

// The weapon value of a type: melee weapon when the row prefers melee, else ranged; -1 gives 4 or 13.
static const WeaponTypeRecord *TypeWeapon( const UnitTypeRecord &row ) {
	// Only -1 is replaced by a default id. Any other id without a present row makes the result
	// null, so callers must test it.
	int32_t id = UnitTypeValue::PrefersMelee( row ) ? row.field50 : row.field51;
	if ( id == -1 ) {
		id = UnitTypeValue::PrefersMelee( row ) ? 4 : 13;
	}
	return DbRowChecked<WeaponTypeRecord>( 29, id );
}

/*
================
UnitManagerClass::ComputeTypeStatistics

Averages over the present types, their reciprocals and maxima.
================
*/
void UnitManagerClass::ComputeTypeStatistics() {
	// Slots 0 to 9 of typeStatistics are averages, 10 to 19 their reciprocals and 20 to 24 maxima.
	// Slots 8, 18 and 23 belong to ComputeMoveSpeedStatistics and stay untouched here, so the two
	// methods can run in either order.
	float	 sums[10] = {};
	float	 maxima[10] = {};
	uint32_t count = 0;
	for ( int32_t t = 0; t < NUM_TYPE_ENTRIES; t++ ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, t );
		if ( row == nullptr ) {
			continue;
		}
		const WeaponTypeRecord *weapon = TypeWeapon( *row );
		float					v[10];
		v[0] = static_cast<float>( row->field40 );
		// A type without a weapon row adds 0 here but still counts in the divisor.
		v[1] = weapon != nullptr ? weapon->field15 : 0.0f;
		v[2] = row->field20;
		v[3] = static_cast<float>( row->field35 );
		v[4] = static_cast<float>( row->field36 );
		// Population cost less capacity: a type with cost 0 and capacity 5 adds -5, so this
		// average and its reciprocal can be negative.
		v[5] = static_cast<float>( row->field34 - row->field39 );
		v[6] = static_cast<float>( row->field37 );
		v[7] = static_cast<float>( row->field38 ) * 0.001f;
		v[8] = 0.0f;
		v[9] = weapon != nullptr ? weapon->field9 : 0.0f;
		for ( int32_t i = 0; i < 10; i++ ) {
			if ( i == 8 ) {
				continue;
			}
			sums[i] += v[i];
			if ( v[i] > maxima[i] ) {
				maxima[i] = v[i];
			}
		}
		count++;
	}
	for ( int32_t i = 0; i < 10; i++ ) {
		if ( i == 8 ) {
			continue;
		}
		typeStatistics[i] = count != 0 ? sums[i] / static_cast<float>( count ) : 0.0f;
		typeStatistics[10 + i] = Reciprocal( typeStatistics[i] );
	}
	typeStatistics[20] = maxima[0];
	typeStatistics[21] = maxima[1];
	typeStatistics[22] = maxima[2];
	typeStatistics[24] = maxima[9];
}

/*
================
UnitManagerClass::ComputeMoveSpeedStatistics

Statistic 9 and its reciprocal and maximum; the run table starts from the rows' movement speeds.
================
*/
void UnitManagerClass::ComputeMoveSpeedStatistics() {
	// Wipes all the speed tables, not just the run one, so speeds measured or set earlier are
	// lost.
	ClearSpeedTables();
	float	 sum = 0.0f;
	float	 maximum = 0.0f;
	uint32_t count = 0;
	for ( int32_t t = 0; t < NUM_TYPE_ENTRIES; t++ ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, t );
		if ( row == nullptr ) {
			continue;
		}
		const float speed = UnitTypeValue::MovementSpeed( *row );
		// This value stands until MeasureMoveAnimations or SetAnimationSpeed replaces it for the
		// type.
		animationSpeeds[SPEED_RUN][t] = speed;
		sum += speed;
		maximum = speed > maximum ? speed : maximum;
		count++;
	}
	typeStatistics[8] = count != 0 ? sum / static_cast<float>( count ) : 0.0f;
	typeStatistics[18] = Reciprocal( typeStatistics[8] );
	typeStatistics[23] = maximum;
}

void UnitManagerClass::ClearSpeedTables() {
	std::memset( animationSpeeds, 0, sizeof( animationSpeeds ) );
}

/*
================
UnitManagerClass::BuildSoundAndEffectTables

Rows naming a class or surface out of range are skipped.
================
*/
void UnitManagerClass::BuildSoundAndEffectTables() {
	for ( int32_t a = 0; a < NUM_STRIKE_CLASSES; a++ ) {
		const OneValueRecord *row = DbRowChecked<OneValueRecord>( 83, a );
		// The default of a strike class is the value held in its table 83 row, while a pair found
		// below stores the number of its table 84 row. The defaults must come first or they would
		// overwrite the pairs.
		for ( uint32_t &cell : impactTable[a] ) {
			cell = row != nullptr ? static_cast<uint32_t>( row->value1 ) : NO_ROW;
		}
	}
	for ( int32_t i = 0; i < 59; i++ ) {
		const ImpactRecord *row = DbRowChecked<ImpactRecord>( 84, i );
		if ( row == nullptr || row->value1 < 0 || row->value1 >= NUM_STRIKE_CLASSES || row->value2 < 0 ||
			 row->value2 >= NUM_TARGET_CLASSES ) {
			continue;
		}
		impactTable[row->value1][row->value2] = static_cast<uint32_t>( i );
	}
	for ( auto &typeRow : footstepTable ) {
		for ( uint32_t &cell : typeRow ) {
			cell = NO_ROW;
		}
	}
	// Three passes over the same rows let the more specific row win wherever it stands in the
	// table. If row 9 names type 7 and surface 2, row 5 type 7 and surface -1, and row 3 type -1
	// and surface 2, that cell becomes 3, then 5, then 9. A row with -1 in both columns matches no
	// pass.
	for ( int32_t pass = 0; pass < 3; pass++ ) {
		for ( int32_t i = 0; i < 29; i++ ) {
			const ElevenValueRecord *row = DbRowChecked<ElevenValueRecord>( 87, i );
			if ( row == nullptr ) {
				continue;
			}
			const int32_t type = row->value1;
			const int32_t surface = row->value2;
			const bool	  typeOk = type >= 0 && type < NUM_TYPE_ENTRIES;
			const bool	  surfaceOk = surface >= 0 && surface < NUM_SURFACES;
			if ( pass == 0 && type == -1 && surfaceOk ) {
				for ( auto &typeRow : footstepTable ) {
					typeRow[surface] = static_cast<uint32_t>( i );
				}
			} else if ( pass == 1 && typeOk && surface == -1 ) {
				for ( uint32_t &cell : footstepTable[type] ) {
					cell = static_cast<uint32_t>( i );
				}
			} else if ( pass == 2 && typeOk && surfaceOk ) {
				footstepTable[type][surface] = static_cast<uint32_t>( i );
			}
		}
	}
}

void UnitManagerClass::BuildResponseTable() {
	for ( auto &typeRow : responseTable ) {
		for ( uint32_t &cell : typeRow ) {
			cell = NO_ROW;
		}
	}
	for ( int32_t i = 0; i < 764; i++ ) {
		const UnitResponseRecord *row = DbRowChecked<UnitResponseRecord>( 22, i );
		if ( row == nullptr || row->value1 < 0 || row->value1 >= NUM_TYPE_ENTRIES || row->value2 < 0 ||
			 row->value2 >= NUM_RESPONSE_EVENTS ) {
			continue;
		}
		// The cell keeps the row number, not the row's contents; of two rows for the same type and
		// event the later one wins.
		responseTable[row->value1][row->value2] = static_cast<uint32_t>( i );
	}
}

void UnitManagerClass::BuildTechniqueTables() {
	std::memset( techniqueDamageBonus, 0, sizeof( techniqueDamageBonus ) );
	std::memset( techniqueResistanceBonus, 0, sizeof( techniqueResistanceBonus ) );
	for ( int32_t i = 0; i < 108; i++ ) {
		const FourValueRecord *row = DbRowChecked<FourValueRecord>( 144, i );
		if ( row == nullptr ) {
			continue;
		}
		// The columns are declared as floats but hold integers, so their bits are copied. A
		// numeric cast would fail: the bits of the integer 7 form a tiny float that casts to 0,
		// and those of -1 form a NaN.
		const int32_t type = DbInt( row->value1 );
		const int32_t technique = DbInt( row->value2 );
		if ( technique < 0 || technique >= NUM_TECHNIQUES || type < -1 || type >= NUM_TYPE_ENTRIES ) {
			continue;
		}
		const float damage = DbFloat( row->value3 );
		const float resistance = DbFloat( row->value4 );
		for ( int32_t t = 0; t < NUM_TYPE_ENTRIES; t++ ) {
			// Values replace each other in row order and are not summed, so a row for type -1 also
			// overwrites what earlier rows gave to single types.
			if ( type == -1 || type == t ) {
				techniqueDamageBonus[t][technique] = damage;
				techniqueResistanceBonus[t][technique] = resistance;
			}
		}
	}
}

uint32_t UnitManagerClass::GetImpact( int32_t strikeClass, int32_t targetClass ) const {
	if ( strikeClass < 0 || strikeClass >= NUM_STRIKE_CLASSES || targetClass < 0 || targetClass >= NUM_TARGET_CLASSES ) {
		return NO_ROW;
	}
	return impactTable[strikeClass][targetClass];
}

uint32_t UnitManagerClass::GetFootstep( int32_t type, int32_t surface ) const {
	if ( type < 0 || type >= NUM_TYPE_ENTRIES || surface < 0 || surface >= NUM_SURFACES ) {
		return NO_ROW;
	}
	return footstepTable[type][surface];
}

uint32_t UnitManagerClass::GetResponse( int32_t type, int32_t event ) const {
	if ( type < 0 || type >= NUM_TYPE_ENTRIES || event < 0 || event >= NUM_RESPONSE_EVENTS ) {
		return NO_ROW;
	}
	return responseTable[type][event];
}

float UnitManagerClass::GetTechniqueDamageBonus( int32_t type, int32_t technique ) const {
	if ( type < 0 || type >= NUM_TYPE_ENTRIES || technique < 0 || technique >= NUM_TECHNIQUES ) {
		return 0.0f;
	}
	return techniqueDamageBonus[type][technique];
}

float UnitManagerClass::GetTechniqueResistanceBonus( int32_t type, int32_t technique ) const {
	if ( type < 0 || type >= NUM_TYPE_ENTRIES || technique < 0 || technique >= NUM_TECHNIQUES ) {
		return 0.0f;
	}
	return techniqueResistanceBonus[type][technique];
}

/*
================
UnitManagerClass::MeasureMoveAnimations

Speeds of 87, 96, 81 and 86 (not mapped) from the root displacement of one pass over its length; an
animation the model lacks leaves its entry 0.
================
*/
void UnitManagerClass::MeasureMoveAnimations( Unit *unit ) {
	const int32_t t = unit->unitType;
	if ( t < 0 || t >= NUM_TYPE_ENTRIES ) {
		return;
	}
	// Cleared before the model is looked up, so a type whose unit has no model reads 0 in each
	// table, the row's movement speed included.
	for ( auto &table : animationSpeeds ) {
		table[t] = 0.0f;
	}
	const WorldModel *model = unit->GetModel();
	if ( model == nullptr ) {
		return;
	}
	// SPEED_ANIMATION_97 is not measured, so after this call it stays 0 until SetAnimationSpeed
	// stores a value.
	static const int32_t measured[][2] = { { 87, SPEED_RUN }, { 96, SPEED_WALK }, { 81, SPEED_CARRY_FOOD }, { 86, SPEED_CARRY_ORE } };
	for ( const auto &m : measured ) {
		if ( !model->HasAnimation( m[0] ) ) {
			continue;
		}
		const float length = model->GetAnimationLengthOf( m[0] );
		Q_Vector	d;
		model->GetAnimationDisplacementOf( m[0], d );
		// A displacement of length 3 over an animation length of 1.5 gives a speed of 2; a zero
		// length gives 0 instead of a division by zero.
		animationSpeeds[m[1]][t] = length != 0.0f ? d.GetLength() / length : 0.0f;
	}
}

float UnitManagerClass::GetAnimationSpeed( int32_t table, int32_t type ) const {
	if ( table < 0 || table >= NUM_SPEED_TABLES || type < 0 || type >= NUM_TYPE_ENTRIES ) {
		return 0.0f;
	}
	return animationSpeeds[table][type];
}

void UnitManagerClass::SetAnimationSpeed( int32_t table, int32_t type, float speed ) {
	if ( table >= 0 && table < NUM_SPEED_TABLES && type >= 0 && type < NUM_TYPE_ENTRIES ) {
		animationSpeeds[table][type] = speed;
	}
}

float UnitManagerClass::GetRunAnimationSpeed( const Unit *unit ) const {
	// The speed follows the animation that 87 maps to for this unit: if that is 86, the result is
	// the ore carrying speed of its type.
	return GetRunAnimationSpeedOf( unit->MapAnimationId( 87 ), unit->unitType );
}

float UnitManagerClass::GetRunAnimationSpeedOf( int32_t mappedRun, int32_t type ) const {
	switch ( mappedRun ) {
		case 71:
		case 87: return GetAnimationSpeed( SPEED_RUN, type );
		case 81: return GetAnimationSpeed( SPEED_CARRY_FOOD, type );
		case 86: return GetAnimationSpeed( SPEED_CARRY_ORE, type );
		case 96: return GetAnimationSpeed( SPEED_WALK, type );
		case 97: return GetAnimationSpeed( SPEED_ANIMATION_97, type );
		default: return 0.0f;
	}
}

float UnitManagerClass::GetWalkAnimationSpeed( const Unit *unit ) const {
	return GetWalkAnimationSpeedOf( unit->MapAnimationId( 96 ), unit->unitType );
}

float UnitManagerClass::GetWalkAnimationSpeedOf( int32_t mappedWalk, int32_t type ) const {
	// Differs from the run lookup only in pairing 72, not 71, with a table entry; 71 gives 0 here,
	// as 72 does there.
	switch ( mappedWalk ) {
		case 72:
		case 96: return GetAnimationSpeed( SPEED_WALK, type );
		case 81: return GetAnimationSpeed( SPEED_CARRY_FOOD, type );
		case 86: return GetAnimationSpeed( SPEED_CARRY_ORE, type );
		case 87: return GetAnimationSpeed( SPEED_RUN, type );
		case 97: return GetAnimationSpeed( SPEED_ANIMATION_97, type );
		default: return 0.0f;
	}
}

float UnitManagerClass::GetTypeRunSpeed( const Unit *unit ) const {
	// Reads the run entry without the mapping that GetRunAnimationSpeed applies, so units of one
	// type share the result.
	return GetAnimationSpeed( SPEED_RUN, unit->unitType );
}

float UnitManagerClass::GetTypeOreCarrySpeed( const Unit *unit ) const {
	return GetAnimationSpeed( SPEED_CARRY_ORE, unit->unitType );
}

float UnitManagerClass::GetTypeFoodCarrySpeed( const Unit *unit ) const {
	return GetAnimationSpeed( SPEED_CARRY_FOOD, unit->unitType );
}

float UnitManagerClass::GetTypeRunSpeedById( int32_t type ) const {
	return GetAnimationSpeed( SPEED_RUN, type );
}

UnitVersusUnitTable g_UnitVersusUnitTable;

/*
================
UnitVersusUnitTable::Load

Rows hold attacker and target type words, the multiplier and the blocked word; the row class declares
the first two as floats, so their bits are read.
================
*/
bool UnitVersusUnitTable::Load() {
	// Dropping the old matrix first lets Load be called again without a leak. If the allocation
	// then fails, cells stays null and lookups give the neutral answers.
	Free();
	cells = new ( std::nothrow ) Cell[NUM_TYPES * NUM_TYPES];
	if ( cells == nullptr ) {
		FatalAssert( u"Out of memory.", u"UnitVersusUnitTable::Load", u"UnitTypeTables", __LINE__ );
		return false;
	}
	for ( int32_t i = 0; i < NUM_TYPES * NUM_TYPES; i++ ) {
		cells[i] = Cell{ 1.0f, 0 };
	}
	for ( int32_t i = 0; i < NUM_ROWS; i++ ) {
		const FourValueRecord *row = DbRowChecked<FourValueRecord>( 110, i );
		if ( row == nullptr ) {
			continue;
		}
		const int32_t attacker = DbInt( row->value1 );
		const int32_t target = DbInt( row->value2 );
		if ( attacker < 0 || attacker >= NUM_TYPES || target < 0 || target >= NUM_TYPES ) {
			continue;
		}
		// The attacker picks the row and the target the column: attacker 3 and target 5 use cell 3
		// * 80 + 5 = 245, while the reverse pair uses 403. A later row for the same pair replaces
		// both the multiplier and the flag.
		cells[attacker * NUM_TYPES + target] = Cell{ DbFloat( row->value3 ), static_cast<uint8_t>( row->value4 != 0 ? 1 : 0 ) };
	}
	return true;
}

void UnitVersusUnitTable::Free() {
	delete[] cells;
	// The null keeps a second Free, such as the one in the destructor, from deleting the array
	// twice.
	cells = nullptr;
}

const UnitVersusUnitTable::Cell *UnitVersusUnitTable::Find( int32_t attacker, int32_t target ) const {
	if ( cells == nullptr || attacker < 0 || attacker >= NUM_TYPES || target < 0 || target >= NUM_TYPES ) {
		return nullptr;
	}
	return &cells[attacker * NUM_TYPES + target];
}

float UnitVersusUnitTable::GetMultiplier( int32_t attacker, int32_t target ) const {
	const Cell *c = Find( attacker, target );
	// The multiplier is returned whether or not the pair is blocked, so a caller that needs the
	// flag must also ask IsBlocked.
	return c != nullptr ? c->multiplier : 1.0f;
}

bool UnitVersusUnitTable::IsBlocked( int32_t attacker, int32_t target ) const {
	const Cell *c = Find( attacker, target );
	return c != nullptr && c->blocked != 0;
}
