/*
 * Turns decal records read from a level file into decals of the shared pool. Creation by type
 * checks the record against the decal type table first, and both creators return 0 when they make
 * no decal.
 */
#include "world/LevelDecals.h"

#include "app/GameClock.h"
#include "database/DatLoader.h"
#include "effects/DecalPool.h"
#include "world/Level.h"

/*
================
CreateLevelDecal
================
*/
uint32_t CreateLevelDecal( const LevelDecalRecord &record, uint32_t time, float endSizeX, float endSizeY ) {
	const uint32_t handle = g_DecalPool.CreateDecal( time, record.type );
	Q_Decal		  *decal = g_DecalPool.GetDecal( handle );
	if ( decal == nullptr ) {
		return 0;
	}
	decal->SetPosition( record.position );
	decal->SetScale( record.direction );
	// The record holds degrees and the pool decal gets radians: 90 becomes about 1.5708.
	decal->SetRotation( record.rotation * 0.017453292f );
	decal->SetColour( record.colour );
	decal->SetFlags( record.byteA, record.byteB );
	decal->SetAlpha( record.opacity, 0.0f );
	decal->SetFadeInDelay( 0 );
	decal->SetLifetime( -1 );
	decal->SetFadeInTime( 0 );
	decal->SetScaleTime( 0 );
	decal->SetScaleDelay( 0 );
	decal->SetEndSizeX( endSizeX );
	decal->SetEndSizeY( endSizeY );
	return handle;
}

/*
================
CreateLevelDecalOfType
================
*/
uint32_t CreateLevelDecalOfType( const LevelDecalRecord &record ) {
	// the type comes from the level file: only a present row of the table
	const uint32_t table = 49;
	// The sign test must come before the cast, as -1 would turn into 4294967295. The null test
	// keeps the row lookup below from running without a table.
	if ( record.type < 0 || g_DatabaseTables[table] == nullptr || static_cast<uint32_t>( record.type ) >= g_DatabaseTableLengths[table] ) {
		return 0;
	}
	const DecalTypeRecord *row = DatLoader::GetDecalType( record.type );
	if ( !row->IsPresent() ) {
		return 0;
	}
	return CreateLevelDecal( record, g_GameClock.GetGameTime(), row->field12, row->field14 );
}

/*
================
ReleaseLevelDecal
================
*/
void ReleaseLevelDecal( uint32_t decal ) {
	g_DecalPool.ReleaseDecal( decal );
}
