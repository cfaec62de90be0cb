/*
 * Keeps object types and model sets in two fixed tables, filled from database tables 33 and 62 or
 * by direct definition. LoadObjectTypes empties both, turns each present row into a value struct
 * and passes it to the Define functions, which copy it in. The Get functions hand out pointers
 * into the same static storage, and a flag per entry decides whether it counts as present.
 */
#include "world/ObjectType.h"

#include <cstring>

#include "database/DatLoader.h"
#include "database/MapTypeRecords.h"
#include "database/ValueRecords.h"

namespace {

constexpr int32_t NUM_MODEL_SETS = 256;

ObjectTypeValues s_Types[NUM_OBJECT_TYPES];
// Presence is kept apart from the values: clearing or removing a type only drops its flag, and the
// old values stay until the next definition overwrites them.
bool			 s_TypePresent[NUM_OBJECT_TYPES];
ObjectModelSet	 s_Sets[NUM_MODEL_SETS];
bool			 s_SetPresent[NUM_MODEL_SETS];

// Reinterprets the 32 bits of an integer column as a float without converting the number:
// 0x3F800000 gives 1.0f. Going through memcpy avoids the undefined behaviour of a pointer cast.
float Bits( int32_t v ) {
	float f;
	std::memcpy( &f, &v, sizeof( f ) );
	return f;
}

// When no database is loaded or the table is absent, count is left as it was, so use it only after
// a true result.
bool Rows( int table, uint32_t &count ) {
	if ( !g_DatabaseLoaded || g_DatabaseTables[table] == nullptr ) {
		return false;
	}
	count = g_DatabaseTableLengths[table];
	return true;
}

// Starts from the defaults, but the row then overwrites every field except meshPathLookup, which
// keeps -1 unless field10 is set. Columns passed through Bits hold float bits; those assigned or
// cast directly are converted by value.
ObjectTypeValues FromRow( const ObjectTypeRecord &r ) {
	ObjectTypeValues v = MakeObjectTypeValues();
	v.nameText = r.field4;
	v.descriptionText = r.field5;
	v.portrait = r.field6;
	v.classValue = r.field7;
	v.secondaryCuller = r.field10 != 0;
	v.lifetimeSeconds = r.field11;
	// Column 11 has two meanings, chosen by column 10. With field11 = 7, a nonzero field10 gives
	// meshPathLookup 7 and lifetimeSeconds 0; a zero field10 gives lifetimeSeconds 7 and
	// meshPathLookup -1.
	if ( v.secondaryCuller ) {
		v.meshPathLookup = r.field11;
		v.lifetimeSeconds = 0;
	}
	v.expiryEffect = r.field12;
	v.fogReveal = r.field13 != 0;
	v.startEffect = r.field14;
	v.limitPerPlayer = r.field15;
	v.limitReplacement = r.field16 != 0;
	v.gatherSlotCount = r.field17;
	v.slotGroundSnap = r.field18 != 0;
	v.activationEffect = r.field19;
	v.modelOption = r.field20 != 0;
	v.placesOfPower[0] = r.field26;
	v.placesOfPower[1] = r.field27;
	v.placesOfPower[2] = r.field28;
	v.startBattleGear = r.field29;
	v.objectButton = r.field30 != 0;
	v.buttonImage = r.field31;
	v.maxHealth = r.field32;
	v.armour = r.field33;
	v.remains = r.field34 != 0;
	v.walkable = r.field35 != 0;
	v.destroyable = r.field36 != 0;
	v.removalTimeMs = r.field37;
	v.selectionExclusion = r.field38 != 0;
	v.owned = r.field39 != 0;
	v.radius = Bits( r.field40 );
	v.fall = r.field41 != 0;
	v.fallWeapon = r.field42;
	v.hiddenUntilSeen = r.field49 != 0;
	v.blocksShots = r.field43 != 0;
	v.detectsHidden = r.field44 != 0;
	v.categories[0] = r.field50;
	v.categories[1] = r.field51;
	v.watcher = r.field52 != 0;
	v.radiusValue = r.field53;
	v.clearedByBuildings = r.field54 != 0;
	v.unitObstacle = r.field55 != 0;
	v.damageEffect = r.field56;
	v.deathEffect = r.field57;
	v.fallEffect = r.field58;
	v.damageSound = r.field59;
	v.deathSound = r.field60;
	v.fallSound = r.field61;
	v.collisionMesh = r.field62 != 0;
	v.cameraFade = r.field64 != 0;
	v.occlusionFade = r.field65 != 0;
	v.secondModelPool = r.field66 != 0;
	v.cameraFadeRadius = r.field67;
	v.minimumOpacity = Bits( r.field68 );
	v.unseenAnimation = r.field69 != 0;
	// Only 0, 1 and 2 pass; any other value, such as 3, becomes 0.
	v.proximityCategory = r.field78 >= 0 && r.field78 <= 2 ? r.field78 : 0;
	v.modelSet = r.field79;
	v.initialResource = Bits( r.field112 );
	// This column holds a plain number, unlike the initial resource before it: 500 becomes 500.0f,
	// where Bits would give a tiny fraction.
	v.maximumResource = static_cast<float>( r.field113 );
	v.regrowth[0] = Bits( r.field114 );
	v.regrowth[1] = Bits( r.field115 );
	v.harvestRate[0] = r.field116;
	v.harvestRate[1] = r.field117;
	v.harvestLoad[0] = r.field118;
	v.harvestLoad[1] = r.field119;
	v.resourceKind = r.field120 == 0 || r.field120 == 1 ? r.field120 : -1;
	v.burnable = r.field121 != 0;
	v.fireThresholds[0] = r.field122;
	v.fireThresholds[1] = r.field123;
	v.fireThresholds[2] = r.field124;
	v.fireResistance = r.field125;
	v.fireDecayRate = r.field126;
	v.maxFireValue = r.field127;
	v.cloth = r.field80 != 0;
	v.drawnUnculled = r.field81 != 0;
	v.defaultAttachmentMasks = r.field82 != 0;
	v.baseDecalType = r.field83;
	v.sideDecalSize = Bits( r.field84 );
	v.groundSnap = r.field85 != 0;
	v.perVertexFog = r.field86 != 0;
	v.terrainTexture = r.field87 != 0;
	v.shadow = r.field88 != 0;
	v.alwaysTransparent = r.field89 != 0;
	v.separateList = r.field90 != 0;
	v.highlightEffect = r.field91 != 0;
	v.sway = r.field92 != 0;
	v.swayMass = Bits( r.field93 );
	v.swayWindGain = Bits( r.field94 );
	v.swaySpring = Bits( r.field95 );
	v.swayDamping = Bits( r.field96 );
	v.selectionRadius = Bits( r.field97 );
	v.occluder = r.field98 != 0;
	return v;
}

} // namespace

ObjectTypeValues MakeObjectTypeValues() {
	ObjectTypeValues v;
	// Zeroing the bytes works because the struct holds only numbers, bools and arrays of them.
	// Fields not named below therefore start as 0, 0.0f or false.
	std::memset( &v, 0, sizeof( v ) );
	v.nameText = v.descriptionText = -1;
	v.classValue = -1;
	v.expiryEffect = v.startEffect = v.activationEffect = -1;
	v.meshPathLookup = -1;
	v.placesOfPower[0] = v.placesOfPower[1] = v.placesOfPower[2] = -1;
	v.startBattleGear = -1;
	v.buttonImage = -1;
	v.maxHealth = 100;
	v.fallWeapon = -1;
	v.categories[0] = v.categories[1] = -1;
	v.damageEffect = v.deathEffect = v.fallEffect = -1;
	v.damageSound = v.deathSound = v.fallSound = -1;
	v.minimumOpacity = 0.3f;
	v.modelSet = -1;
	v.resourceKind = -1;
	v.fireThresholds[0] = 0.2f;
	v.fireThresholds[1] = 0.4f;
	v.fireThresholds[2] = 0.6f;
	v.maxFireValue = 100.0f;
	v.baseDecalType = -1;
	v.swayMass = 1.0f;
	return v;
}

// Any integer may be passed, as the range test comes before the lookup. A later definition of the
// same type changes the values behind a pointer already handed out.
const ObjectTypeValues *GetObjectTypeValues( int32_t type ) {
	return type >= 0 && type < NUM_OBJECT_TYPES && s_TypePresent[type] ? &s_Types[type] : nullptr;
}

const ObjectModelSet *GetObjectModelSet( int32_t set ) {
	return set >= 0 && set < NUM_MODEL_SETS && s_SetPresent[set] ? &s_Sets[set] : nullptr;
}

// The values are copied, so the caller may pass a local, as LoadObjectTypes does. An out-of-range
// type is ignored silently.
void DefineObjectType( int32_t type, const ObjectTypeValues *values ) {
	if ( type < 0 || type >= NUM_OBJECT_TYPES ) {
		return;
	}
	s_TypePresent[type] = values != nullptr;
	if ( values != nullptr ) {
		s_Types[type] = *values;
	}
}

void DefineObjectModelSet( int32_t set, const ObjectModelSet *entries ) {
	if ( set < 0 || set >= NUM_MODEL_SETS ) {
		return;
	}
	s_SetPresent[set] = entries != nullptr;
	if ( entries != nullptr ) {
		s_Sets[set] = *entries;
	}
}

void ClearObjectTypes() {
	for ( bool &p : s_TypePresent ) {
		p = false;
	}
	for ( bool &p : s_SetPresent ) {
		p = false;
	}
}

/*
================
LoadObjectTypes
================
*/
void LoadObjectTypes() {
	// Clearing first keeps types of an earlier load from surviving where the row is now absent,
	// and leaves both tables empty when there is no database.
	ClearObjectTypes();
	uint32_t count = 0;
	if ( Rows( 33, count ) ) {
		for ( uint32_t t = 0; t < count && t < static_cast<uint32_t>( NUM_OBJECT_TYPES ); t++ ) {
			const ObjectTypeRecord *row = DatLoader::GetObjectType( static_cast<int>( t ) );
			if ( row->IsPresent() ) {
				const ObjectTypeValues v = FromRow( *row );
				DefineObjectType( static_cast<int32_t>( t ), &v );
			}
		}
	}
	if ( Rows( 62, count ) ) {
		for ( uint32_t s = 0; s < count && s < static_cast<uint32_t>( NUM_MODEL_SETS ); s++ ) {
			const TwentyValueRecord *row = DatLoader::GetTable62Row( static_cast<int>( s ) );
			if ( !row->IsPresent() ) {
				continue;
			}
			const int32_t  values[20] = { row->value1, row->value2, row->value3, row->value4, row->value5, row->value6, row->value7,
										  row->value8, row->value9, row->value10, row->value11, row->value12, row->value13, row->value14,
										  row->value15, row->value16, row->value17, row->value18, row->value19, row->value20 };
			ObjectModelSet set;
			for ( int32_t i = 0; i < 10; i++ ) {
				// Columns alternate id and weight: value1 and value2 fill entry 0, value19 and
				// value20 entry 9.
				set.models[i] = values[2 * i];
				set.weights[i] = values[2 * i + 1];
			}
			DefineObjectModelSet( static_cast<int32_t>( s ), &set );
		}
	}
}
