/*
 * Builds pool decals from level records and gives them back by handle. Creation by type fetches
 * the end sizes from the type table, then goes through the general creator; on both paths 0 means
 * that no decal was made.
 */
#include "effects/LevelDecals.h"

#include "app/GameClock.h"
#include "database/DatLoader.h"
#include "effects/DecalPool.h"
#include "database/EffectRecords.h"
#include "world/Level.h"

/*
================
CreateLevelDecal
================
*/
uint32_t CreateLevelDecal( const LevelDecalRecord &record, uint32_t time, float endSizeX, float endSizeY ) {
	const uint32_t handle = g_DecalPool.CreateDecal( time, record.type );
	Decal		  *decal = g_DecalPool.GetDecal( handle );
	// The setters below all go through this pointer, so a refused creation leaves before them.
	if ( decal == nullptr ) {
		return 0;
	}
	decal->SetPosition( record.position );
	decal->SetScale( record.direction );
	// Degrees to radians: a record rotation of 90 becomes about 1.5708.
	decal->rotation = record.rotation * 0.017453292f;
	decal->diffuseColor = Q_Color( record.colour );
	// the record's two flag bytes: the detail level and additive blending
	decal->level = record.byteA;
	decal->additive = record.byteB != 0 ? 1 : 0;
	decal->SetAlpha( record.opacity, 0.0f );
	decal->SetFadeInDelay( 0, 0 );
	decal->SetLifetime( 0, -1 );
	decal->SetFadeInTime( 0, 0 );
	decal->SetScaleTime( 0, 0 );
	decal->SetScaleDelay( 0, 0 );
	decal->SetEndSizeX( endSizeX, 0.0f );
	decal->SetEndSizeY( endSizeY, 0.0f );
	return handle;
}

/*
================
CreateLevelDecalOfType
================
*/
uint32_t CreateLevelDecalOfType( const LevelDecalRecord &record ) {
	// the type comes from the level file: only a present row of the table
	const DecalTypeRecord *row = DecalTypeRow( record.type );
	// Without a row there are no end sizes to pass on, so no pool decal is taken.
	if ( row == nullptr ) {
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
