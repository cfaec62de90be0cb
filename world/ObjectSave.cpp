#include "app/SavedClassVersions.h"
#include <cstddef>
#include <vector>

#include "base/Q_BitArray.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "world/ObjectManager.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/SpatialIndexes.h"
#include "world/VisualModel.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"
#include "world/WorldModel.h"

/*
===============================================================================

	Map objects and visual objects in the saved game

	The object record after its fire record, field by field against the
	object's members (words the record names without a role carry members
	that have no field of their own):

	  record field			  member
	  four flags			  destroyable, 0, invincible, activated
	  fade start ... to		  crossFadeStart, crossFadeDuration, crossFadeFrom, crossFadeTo (version 2 on)
	  alpha					  tintStrength (the model's tint alpha)
	  hidden flag			  corrupted (its switch starts the 5000 ms fade; version 2 on)
	  effect target			  activationTarget (version 4)
	  attacking unit types	  destroyingUnitTypes
	  two vectors			  position at the last update, previousOrientation
	  two words				  attachedSoundId, edgeDistance
	  death effect played	  destroyed (the effect starts when the object dies); not read
	  destroyed at			  deathAnimationEnd
	  fade clock, opacity	  fadeTime, opacity
	  three flags			  fadeRecovery, fading, fadedThisStep
	  four words			  fadeInStart, fadeOutStart, creationFadeStart, previousUpdateTime
	  four words			  gameTimeNow, falling, 0, 0
	  flag, word			  claimed, claimingUnit
	  harvest mode, word	  whether a host building stands on it, -1; not read (the host decides)
	  places of power		  record ids less one (the place ids), kept when the place is live
	  battle gear			  item ids less one (the gear ids); the gear type comes from the gear itself
	  gameplay effects		  none (the effects hold the object); read and dropped
	  two player bit arrays	  seenBy, seenBefore
	  two masks				  categoryMask, defaultCategoryMask
	  three words			  0

	The visual-object record: the word after the type is the owner, the two
	update flags are hidden and highlighted, the next word the last update,
	the model alpha the tint strength, the near flag and bone-motion flag the
	pending ground snap and the snapped bones; the first bone-motion entry
	holds the sway rotation and velocity, the others are zero.

===============================================================================
*/

namespace {

constexpr int32_t  OBJECT_FADE_VERSION = 2;
constexpr int32_t  OBJECT_GEAR_VERSION = 3;
constexpr int32_t  OBJECT_TARGET_VERSION = 4;
constexpr int32_t  VISUAL_ALPHA_VERSION = 2;
constexpr uint32_t PLAYER_BITS = 10;
constexpr uint32_t MAX_ID_LIST = 4096;
constexpr uint32_t BONE_MOTION_BYTES = 32;

void WriteVector( Q_ByteWriter &out, const Q_Vector &v ) {
	out.WriteFloat( v.x );
	out.WriteFloat( v.y );
	out.WriteFloat( v.z );
	out.WriteFloat( v.w );
}

void ReadVector( Q_ByteReader &in, Q_Vector &v ) {
	in.ReadFloat( v.x );
	in.ReadFloat( v.y );
	in.ReadFloat( v.z );
	in.ReadFloat( v.w );
}

void WriteQuaternion( Q_ByteWriter &out, const Q_Quaternion &q ) {
	out.WriteFloat( q.x );
	out.WriteFloat( q.y );
	out.WriteFloat( q.z );
	out.WriteFloat( q.w );
}

void ReadQuaternion( Q_ByteReader &in, Q_Quaternion &q ) {
	in.ReadFloat( q.x );
	in.ReadFloat( q.y );
	in.ReadFloat( q.z );
	in.ReadFloat( q.w );
}

// A decal: 0 in memory is -1 in the file.
int32_t DecalWord( uint32_t decal ) {
	return decal == 0 ? -1 : static_cast<int32_t>( decal );
}

uint32_t PopCount( uint32_t v ) {
	uint32_t n = 0;
	for ( ; v != 0; v &= v - 1 ) {
		n++;
	}
	return n;
}

// Ten player bits as a bit array.
void WritePlayerBits( Q_ByteWriter &out, uint16_t bits ) {
	const uint32_t word = bits & ( ( 1u << PLAYER_BITS ) - 1u );
	out.WriteU32( PopCount( word ) );
	out.WriteU32( PLAYER_BITS );
	out.WriteU32( word );
}

// A bit array of any size sized to ten bits, new bits set; a set count above the size is refused.
bool ReadPlayerBits( Q_ByteReader &in, uint16_t &bits ) {
	uint32_t setCount = 0, size = 0;
	if ( !in.ReadU32( setCount ) || !in.ReadU32( size ) || setCount > size ) {
		return false;
	}
	const uint32_t words = Q_BitArray::WordCount( size );
	if ( !in.CanRead( 4ull * words ) ) {
		return false;
	}
	uint32_t low = 0;
	for ( uint32_t w = 0; w < words; w++ ) {
		uint32_t v = 0;
		in.ReadU32( v );
		low = w == 0 ? v : low;
	}
	bits = 0;
	for ( uint32_t i = 0; i < PLAYER_BITS; i++ ) {
		if ( i >= size || ( ( low >> i ) & 1u ) != 0 ) {
			bits = static_cast<uint16_t>( bits | ( 1u << i ) );
		}
	}
	return true;
}

// A handle word straight from the file: no reader set up for four bytes.
bool ReadWord( Q_File &file, uint32_t &word ) {
	uint8_t b[4];
	if ( !file.Read( b, 4, 1 ) ) {
		return false;
	}
	word = static_cast<uint32_t>( b[0] ) | ( static_cast<uint32_t>( b[1] ) << 8 ) | ( static_cast<uint32_t>( b[2] ) << 16 ) |
		   ( static_cast<uint32_t>( b[3] ) << 24 );
	return true;
}

// An id list whose entries are read and dropped.
bool SkipIdList( Q_ByteReader &in ) {
	uint32_t count = 0;
	return in.ReadCountMax( count, MAX_ID_LIST, 4 ) && in.Skip( 4ull * count );
}

} // namespace

/*
================
Object::SaveState
================
*/
bool Object::SaveState( Q_File &file ) const {
	if ( !FlammableObject::SaveState( file ) ) {
		return false;
	}
	{
		Q_ByteWriter out( file );
		out.WriteS32( type );
		out.WriteS32( owner );
		out.WriteU32( creationTime );
		out.WriteU32( lastUpdateTime );
		out.WriteFloat( health );
		out.WriteS32( damageLevel );
		out.WriteU8( destroyed ? 1 : 0 );
		out.WriteU8( destroyable ? 1 : 0 );
		out.WriteU8( 0 );
		out.WriteU8( invincible ? 1 : 0 );
		out.WriteU8( activated ? 1 : 0 );
		out.WriteU8( model != nullptr ? 1 : 0 );
		if ( model != nullptr ) {
			out.WriteS32( modelResource );
		}
		if ( !out.Flush() ) {
			return false;
		}
	}
	if ( model != nullptr && !model->SaveRecord( file ) ) {
		return false;
	}
	Q_ByteWriter		out( file );
	const VisualObject *visual = dynamic_cast<const VisualObject *>( companion );
	out.WriteU32( tintColor.value );
	out.WriteU32( visual != nullptr ? visual->GetHandle().word : ObjectHandle::None().word );
	out.WriteU32( crossFadeStart );
	out.WriteU32( crossFadeDuration );
	out.WriteFloat( crossFadeFrom );
	out.WriteFloat( crossFadeTo );
	out.WriteFloat( tintStrength );
	out.WriteU8( corrupted ? 1 : 0 );
	out.WriteU32( activationTarget.word );
	out.WriteU32( destroyingUnitTypeCount );
	for ( uint32_t i = 0; i < destroyingUnitTypeCount; i++ ) {
		out.WriteS32( destroyingUnitTypes[i] );
	}
	WriteVector( out, previousPosition );
	WriteQuaternion( out, previousOrientation );
	out.WriteS32( attachedSoundId );
	out.WriteFloat( edgeDistance );
	out.WriteU8( destroyed ? 1 : 0 );
	out.WriteU32( deathAnimationEnd );
	out.WriteU32( fadeTime );
	out.WriteFloat( opacity );
	out.WriteU8( fadeRecovery ? 1 : 0 );
	out.WriteU8( fading ? 1 : 0 );
	out.WriteU8( fadedThisStep ? 1 : 0 );
	out.WriteU8( hovered ? 1 : 0 );
	out.WriteU8( selected ? 1 : 0 );
	out.WriteFloat( highlight );
	out.WriteU32( fadeInStart );
	out.WriteU32( fadeOutStart );
	out.WriteU32( creationFadeStart );
	out.WriteU32( previousUpdateTime );
	out.WriteU32( gameTimeNow );
	out.WriteU32( falling ? 1u : 0u );
	out.WriteU32( 0 );
	out.WriteU32( 0 );
	out.WriteU8( claimed ? 1 : 0 );
	out.WriteU32( claimingUnit.word );
	out.WriteFloat( containedResource );
	out.WriteU8( harvested ? 1 : 0 );
	out.WriteU8( HasHostBuilding() ? 1 : 0 );
	out.WriteS32( -1 );
	out.WriteU32( hostBuilding.word );
	out.WriteU32( placeOfPowerCount );
	for ( uint32_t i = 0; i < placeOfPowerCount; i++ ) {
		out.WriteU32( placesOfPower[i] - 1u ); // records are place ids + 1
	}
	out.WriteU32( battleGearCount );
	for ( uint32_t i = 0; i < battleGearCount; i++ ) {
		out.WriteU32( battleGear[i] - 1u ); // items are gear ids + 1
	}
	out.WriteU32( activeBattleGear - 1u );
	out.WriteU32( gatherSlotCount );
	for ( uint32_t i = 0; i < gatherSlotCount; i++ ) {
		WriteVector( out, slotPositions[i] );
		out.WriteU32( slotOccupants[i].word );
	}
	out.WriteU32( 0 ); // gameplay effects: the effects name their object
	WritePlayerBits( out, seenBy );
	WritePlayerBits( out, seenBefore );
	out.WriteU32( categoryMask );
	out.WriteU32( defaultCategoryMask );
	out.WriteU32( 0 );
	out.WriteU32( 0 );
	out.WriteU32( 0 );
	return out.Flush();
}

/*
================
Object::LoadState

The type row after the flags, the model before its record; the visual object of field 14 by slot (read
before the objects); battle gear by item, unknown items skipped; gather slots past the sixteenth dropped.
At the end the collision meshes are built again and the object filed in its culler and proximity index.
================
*/
bool Object::LoadState( Q_File &file, int32_t version ) {
	if ( !IsReleased() ) {
		return false;
	}
	ResetObject();
	if ( !FlammableObject::LoadState( file ) ) {
		return false;
	}
	uint8_t hasModel = 0;
	{
		Q_ByteReader in( file );
		uint8_t		 flags[5] = {};
		in.ReadS32( type );
		in.ReadS32( owner );
		in.ReadU32( creationTime );
		in.ReadU32( lastUpdateTime );
		in.ReadFloat( health );
		in.ReadS32( damageLevel );
		in.ReadBytes( flags, 5 );
		in.ReadU8( hasModel );
		destroyed = flags[0] != 0;
		destroyable = flags[1] != 0;
		invincible = flags[3] != 0;
		activated = flags[4] != 0;
		typeValues = GetObjectTypeValues( type );
		if ( !in.IsOk() || typeValues == nullptr ) {
			return false;
		}
		if ( hasModel != 0 && !in.ReadS32( modelResource ) ) {
			return false;
		}
	}
	gameTimeNow = lastUpdateTime;
	if ( hasModel != 0 ) {
		InitModel();
		if ( model == nullptr || !model->LoadRecord( file ) ) {
			return false;
		}
	}
	Q_ByteReader in( file );
	uint32_t	 visualWord = ObjectHandle::None().word;
	uint8_t		 b = 0;
	in.ReadU32( tintColor.value );
	in.ReadU32( visualWord );
	if ( version >= OBJECT_FADE_VERSION ) {
		in.ReadU32( crossFadeStart );
		in.ReadU32( crossFadeDuration );
		in.ReadFloat( crossFadeFrom );
		in.ReadFloat( crossFadeTo );
		in.ReadFloat( tintStrength );
		in.ReadU8( b );
		corrupted = b != 0;
	}
	if ( version >= OBJECT_TARGET_VERSION ) {
		in.ReadU32( activationTarget.word );
	}
	uint32_t count = 0;
	if ( !in.ReadCountMax( count, MAX_ID_LIST, 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t unitType = -1;
		in.ReadS32( unitType );
		if ( i < MAX_DESTROYING_TYPES ) {
			destroyingUnitTypes[destroyingUnitTypeCount++] = unitType;
		}
	}
	ReadVector( in, previousPosition );
	ReadQuaternion( in, previousOrientation );
	in.ReadS32( attachedSoundId );
	in.ReadFloat( edgeDistance );
	in.Skip( 1 ); // death effect played: follows from destroyed
	in.ReadU32( deathAnimationEnd );
	in.ReadU32( fadeTime );
	in.ReadFloat( opacity );
	uint8_t f[5] = {};
	in.ReadBytes( f, 5 );
	fadeRecovery = f[0] != 0;
	fading = f[1] != 0;
	fadedThisStep = f[2] != 0;
	hovered = f[3] != 0;
	selected = f[4] != 0;
	in.ReadFloat( highlight );
	in.ReadU32( fadeInStart );
	in.ReadU32( fadeOutStart );
	in.ReadU32( creationFadeStart );
	in.ReadU32( previousUpdateTime );
	uint32_t fallingWord = 0;
	in.ReadU32( gameTimeNow );
	in.ReadU32( fallingWord );
	in.Skip( 8 );
	falling = fallingWord != 0;
	in.ReadU8( b );
	claimed = b != 0;
	in.ReadU32( claimingUnit.word );
	in.ReadFloat( containedResource );
	in.ReadU8( b );
	harvested = b != 0;
	in.Skip( 1 + 4 ); // harvest mode and word: the host building decides
	in.ReadU32( hostBuilding.word );
	if ( !in.ReadCountMax( count, MAX_ID_LIST, 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t	   id = 0;
		const bool	   read = in.ReadU32( id );
		const uint32_t place = id + 1u;
		const bool	   live = read && place != 0 && g_ObjectServices.isPlaceOfPowerLive != nullptr && g_ObjectServices.isPlaceOfPowerLive( place );
		if ( live && placeOfPowerCount < MAX_PLACES_OF_POWER ) {
			placesOfPower[placeOfPowerCount++] = place;
		}
	}
	if ( version >= OBJECT_GEAR_VERSION ) {
		if ( !in.ReadCountMax( count, MAX_ID_LIST, 4 ) ) {
			return false;
		}
		for ( uint32_t i = 0; i < count; i++ ) {
			uint32_t	   id = 0;
			const bool	   read = in.ReadU32( id );
			const uint32_t item = id + 1u;
			const int32_t  gearType =
				 read && item != 0 && g_ObjectServices.getBattleGearType != nullptr ? g_ObjectServices.getBattleGearType( item ) : -1;
			if ( gearType != -1 && !HasBattleGear( gearType ) && battleGearCount < MAX_BATTLE_GEAR ) {
				battleGearTypes[battleGearCount] = gearType;
				battleGear[battleGearCount++] = item;
			}
		}
		uint32_t active = 0;
		in.ReadU32( active );
		for ( uint32_t i = 0; i < battleGearCount; i++ ) {
			activeBattleGear = battleGear[i] == active + 1u ? active + 1u : activeBattleGear;
		}
	}
	if ( !in.ReadCountMax( count, 1u << 16, 20 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_Vector	 where;
		ObjectHandle unit;
		ReadVector( in, where );
		in.ReadU32( unit.word );
		if ( i < MAX_GATHER_SLOTS ) {
			slotPositions[i] = where;
			slotOccupants[i] = unit;
			gatherSlotCount = i + 1;
		}
	}
	if ( !SkipIdList( in ) || !ReadPlayerBits( in, seenBy ) || !ReadPlayerBits( in, seenBefore ) ) {
		return false;
	}
	in.ReadU32( categoryMask );
	in.ReadU32( defaultCategoryMask );
	in.Skip( 12 );
	if ( !in.IsOk() ) {
		return false;
	}
	in.Release();
	const ObjectHandle visualHandle( visualWord );
	if ( !visualHandle.IsNone() ) {
		VisualObject *visual = visualHandle.GetKind() == OBJECT_KIND_VISUAL_OBJECT ? g_VisualObjectManager.GetSlot( visualHandle.GetSlot() ) : nullptr;
		if ( visual == nullptr || visual->IsReleased() || visual->GetHandle() != visualHandle || visual->GetObject() != nullptr ) {
			return false;
		}
		companion = visual;
		visual->AttachObject( this );
	}
	modelReady = model != nullptr;
	BuildCollisionMeshes();
	Register();
	ApplyTint();
	return true;
}

/*
================
VisualObject::SaveState
================
*/
bool VisualObject::SaveState( Q_File &file ) const {
	if ( !BaseObject::SaveState( file ) ) {
		return false;
	}
	{
		Q_ByteWriter out( file );
		out.WriteS32( type );
		out.WriteS32( owner );
		out.WriteS32( modelResource );
		out.WriteU32( color.value );
		if ( !out.Flush() ) {
			return false;
		}
	}
	if ( model != nullptr && !model->SaveRecord( file ) ) {
		return false;
	}
	Q_ByteWriter out( file );
	out.WriteS32( DecalWord( baseDecal ) );
	out.WriteS32( DecalWord( sideDecal ) );
	out.WriteS32( DecalWord( selectionDecal ) );
	out.WriteU8( shown ? 1 : 0 );
	out.WriteU8( hidden ? 1 : 0 );
	out.WriteU8( highlighted ? 1 : 0 );
	out.WriteU32( lastUpdate );
	out.WriteU32( fadeStart );
	out.WriteFloat( fadeAlpha );
	out.WriteU8( fadingIn ? 1 : 0 );
	out.WriteU8( hiddenAtCreation ? 1 : 0 );
	out.WriteFloat( tintStrength );
	out.WriteU32( flashColor.value );
	out.WriteS32( flashCount );
	out.WriteU32( flashPeriod );
	out.WriteU32( flashStart );
	out.WriteFloat( flashFactor );
	out.WriteFloat( flashMinimum );
	out.WriteU8( groundSnapPending ? 1 : 0 );
	out.WriteU8( bonesSnapped ? 1 : 0 );
	const bool motion = typeValues != nullptr && typeValues->sway;
	out.WriteU8( motion ? 1 : 0 );
	if ( motion ) {
		WriteQuaternion( out, swayRotation );
		WriteQuaternion( out, swayVelocity );
		for ( int32_t i = 1; i < SavedArrayCounts::BONE_MOTIONS; i++ ) {
			WriteVector( out, Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f ) );
			WriteVector( out, Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f ) );
		}
	}
	out.WriteU8( 0 );
	return out.Flush();
}

bool VisualObject::LoadState( Q_File &file, int32_t version ) {
	ReleaseDecal( baseDecal );
	ReleaseDecal( sideDecal );
	ReleaseDecal( selectionDecal );
	if ( !BaseObject::LoadState( file ) ) {
		return false;
	}
	{
		Q_ByteReader in( file );
		in.ReadS32( type );
		in.ReadS32( owner );
		in.ReadS32( modelResource );
		in.ReadU32( color.value );
		typeValues = GetObjectTypeValues( type );
		if ( !in.IsOk() || typeValues == nullptr ) {
			return false;
		}
	}
	InitModel();
	if ( model != nullptr && !model->LoadRecord( file ) ) {
		return false;
	}
	Q_ByteReader in( file );
	int32_t		 decals[3] = { -1, -1, -1 };
	uint8_t		 flags[3] = {};
	for ( int32_t &d : decals ) {
		in.ReadS32( d );
	}
	in.ReadBytes( flags, 3 );
	shown = flags[0] != 0;
	hidden = flags[1] != 0;
	highlighted = flags[2] != 0;
	in.ReadU32( lastUpdate );
	in.ReadU32( fadeStart );
	in.ReadFloat( fadeAlpha );
	in.ReadBytes( flags, 2 );
	fadingIn = flags[0] != 0;
	hiddenAtCreation = flags[1] != 0;
	tintStrength = 0.0f;
	if ( version >= VISUAL_ALPHA_VERSION ) {
		in.ReadFloat( tintStrength );
	}
	in.ReadU32( flashColor.value );
	in.ReadS32( flashCount );
	in.ReadU32( flashPeriod );
	in.ReadU32( flashStart );
	in.ReadFloat( flashFactor );
	in.ReadFloat( flashMinimum );
	in.ReadBytes( flags, 3 );
	groundSnapPending = flags[0] != 0;
	bonesSnapped = flags[1] != 0;
	if ( flags[2] != 0 ) {
		const uint32_t entries = static_cast<uint32_t>( g_SavedArrayCounts.boneMotions );
		if ( !in.CanRead( static_cast<uint64_t>( entries ) * BONE_MOTION_BYTES ) ) {
			return false;
		}
		if ( entries > 0 ) {
			ReadQuaternion( in, swayRotation );
			ReadQuaternion( in, swayVelocity );
			in.Skip( static_cast<uint64_t>( entries - 1 ) * BONE_MOTION_BYTES );
		}
	}
	in.Skip( 1 );
	if ( !in.IsOk() ) {
		return false;
	}
	uint32_t *slots[3] = { &baseDecal, &sideDecal, &selectionDecal };
	for ( uint32_t i = 0; i < 3; i++ ) {
		const uint32_t d = static_cast<uint32_t>( decals[i] );
		const bool	   live = decals[i] != -1 && d != 0 && g_VisualObjectServices.resolveDecal != nullptr && g_VisualObjectServices.resolveDecal( d );
		*slots[i] = live ? d : 0u;
	}
	RescaleDecals();
	if ( model != nullptr ) {
		model->SetScale( GetScale() );
		model->SetTintAlpha( tintStrength );
	}
	UpdateBounds();
	return true;
}

/*
================
VisualObjectManager::SaveState
================
*/
bool VisualObjectManager::SaveState( Q_File &file ) const {
	{
		Q_ByteWriter out( file );
		out.WriteU32( used.GetCount() );
		if ( !out.Flush() ) {
			return false;
		}
	}
	for ( const Q_List<VisualObject>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_ByteWriter out( file );
		out.WriteU32( n->data->GetHandle().word );
		if ( !out.Flush() || !n->data->SaveState( file ) ) {
			return false;
		}
	}
	Q_BitArray bits[2];
	bits[0].Assign( drawnNow );
	bits[1].Assign( drawnBefore );
	for ( Q_BitArray &a : bits ) {
		if ( a.GetSize() != POOL_SIZE ) {
			a.Resize( POOL_SIZE, true );
		}
		if ( !a.WriteToFile( file ) ) {
			return false;
		}
	}
	Q_ByteWriter out( file );
	out.WriteU8( sideDecalSwitch != 0 ? 1 : 0 );
	out.WriteS32( sideDecalExcludedType );
	return out.Flush();
}

/*
================
VisualObjectManager::LoadState

Each companion comes back in the slot of its saved handle; a slot in use, another kind or a released
handle fails the block. The companions are filed in their cullers and the unculled list.
================
*/
bool VisualObjectManager::LoadState( Q_File &file ) {
	if ( pool == nullptr ) {
		if ( !Init() ) {
			return false;
		}
	} else {
		Reset();
	}
	const int32_t version = GetSavedClassVersion( SAVED_VISUAL_OBJECT );
	uint32_t	  count = 0;
	{
		Q_ByteReader in( file );
		if ( !in.ReadCountMax( count, POOL_SIZE, 4 ) ) {
			return false;
		}
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t word = 0;
		if ( !ReadWord( file, word ) ) {
			return false;
		}
		const ObjectHandle h( word );
		if ( h.IsReleased() ) {
			return false;
		}
		VisualObject *v = ClaimByHandle( h );
		if ( v == nullptr ) {
			return false;
		}
		if ( !v->LoadState( file, version ) || v->GetHandle() != h ) {
			Release( v );
			v->InitHandle( h.GetSlot(), OBJECT_KIND_VISUAL_OBJECT );
			return false;
		}
		v->AddToCuller();
		if ( v->IsUnculled() ) {
			unculled.Append( v );
		}
	}
	for ( Q_BitArray *a : { &drawnNow, &drawnBefore } ) {
		if ( !a->ReadFromFile( file ) ) {
			return false;
		}
		if ( a->GetSize() != POOL_SIZE ) {
			a->Resize( POOL_SIZE, true );
		}
	}
	Q_ByteReader in( file );
	uint8_t		 placing = 0;
	in.ReadU8( placing );
	in.ReadS32( sideDecalExcludedType );
	sideDecalSwitch = placing != 0 ? 1u : 0u;
	return in.IsOk();
}

bool VisualObjectManager::SaveFreeOrder( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( 1 );
	out.WriteU32( freeList.GetCount() );
	for ( const Q_List<VisualObject>::Node *n = freeList.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteU32( n->data->GetHandle().GetSlot() );
	}
	return out.Flush();
}

bool VisualObjectManager::LoadFreeOrder( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0, count = 0;
	if ( pool == nullptr || !in.ReadU32( version ) || version != 1 || !in.ReadCountMax( count, POOL_SIZE, 4 ) ||
		 count != freeList.GetCount() ) {
		return false;
	}
	std::vector<uint8_t>		seen( POOL_SIZE, 0 );
	std::vector<VisualObject *> order;
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t slot = 0;
		if ( !in.ReadU32( slot ) || slot >= POOL_SIZE || seen[slot] != 0 || !pool[slot].IsReleased() ) {
			return false;
		}
		seen[slot] = 1;
		order.push_back( &pool[slot] );
	}
	// every saved slot must be on the free list: one walk of the list, not a search per slot
	for ( const Q_List<VisualObject>::Node *n = freeList.GetHeadNode(); n != nullptr; n = n->next ) {
		const ptrdiff_t slot = n->data - pool;
		if ( slot >= 0 && slot < static_cast<ptrdiff_t>( POOL_SIZE ) && seen[static_cast<size_t>( slot )] == 1 ) {
			seen[static_cast<size_t>( slot )] = 2;
		}
	}
	for ( VisualObject *v : order ) {
		if ( seen[static_cast<size_t>( v - pool )] != 2 ) {
			return false;
		}
	}
	freeList.RemoveAll();
	for ( VisualObject *v : order ) {
		freeList.Append( v );
	}
	return true;
}

/*
================
ObjectManager::SaveState
================
*/
bool ObjectManager::SaveState( Q_File &file ) const {
	{
		Q_ByteWriter out( file );
		out.WriteU32( liveCount );
		if ( !out.Flush() ) {
			return false;
		}
	}
	for ( const Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
		Q_ByteWriter out( file );
		out.WriteU32( o->GetHandle().word );
		if ( !out.Flush() || !o->SaveState( file ) ) {
			return false;
		}
	}
	Q_ByteWriter out( file );
	out.WriteU8( resourcesChanged ? 1 : 0 );
	out.WriteU8( resourcesChangedLastStep ? 1 : 0 );
	out.WriteU8( 1 ); // bone motion enabled
	out.WriteFloat( largestRadius );
	out.WriteFloat( highlightStep );
	out.WriteU32( lastFrameTime );
	out.WriteU8( 1 ); // damage enabled
	for ( int32_t p = 0; p < SavedArrayCounts::PLAYER_SLOTS; p++ ) {
		uint32_t entries = 0;
		for ( int32_t t = 0; t < NUM_OBJECT_TYPES; t++ ) {
			entries += typeCounts[p][t] != 0 ? 1u : 0u;
		}
		out.WriteU32( entries );
		for ( int32_t t = 0; t < NUM_OBJECT_TYPES; t++ ) {
			if ( typeCounts[p][t] == 0 ) {
				continue;
			}
			out.WriteS32( t );
			out.WriteU32( GetTypeLimit( p, t ) );
			out.WriteU32( typeCounts[p][t] );
			for ( const Object *o = GetFirst(); o != nullptr; o = GetNext( o ) ) {
				const uint32_t slot = o->GetHandle().GetSlot();
				if ( limitPlayer[slot] == p && limitType[slot] == t ) {
					out.WriteU32( o->GetHandle().word );
				}
			}
		}
	}
	return out.Flush();
}

/*
================
ObjectManager::LoadState

Objects come back in the slots of their handles (generations kept) and in the saved list order; the free
list holds the other slots in slot order until the continuation entry restores its order. Per-player type
lists keep only handles of live objects that are not dead.
================
*/
bool ObjectManager::LoadState( Q_File &file ) {
	if ( !initialised ) {
		if ( !Init() ) {
			return false;
		}
	} else {
		Reset();
	}
	const int32_t version = GetSavedClassVersion( SAVED_OBJECT );
	uint32_t	  count = 0;
	{
		Q_ByteReader in( file );
		if ( !in.ReadCountMax( count, POOL_SIZE, 4 ) ) {
			return false;
		}
	}
	bool ok = true;
	for ( uint32_t i = 0; i < count && ok; i++ ) {
		uint32_t word = 0;
		ok = ReadWord( file, word );
		const ObjectHandle h( word );
		if ( !ok || h.IsReleased() || h.IsNone() || h.GetKind() != OBJECT_KIND_MAP_OBJECT || h.GetSlot() >= POOL_SIZE ||
			 !pool[h.GetSlot()].IsReleased() ) {
			ok = false;
			break;
		}
		Object	  &o = pool[h.GetSlot()];
		const bool read = o.LoadState( file, version );
		if ( !read || o.GetHandle() != h ) {
			if ( read ) {
				o.UnfileLoaded(); // a whole record is filed: out of its culler and index before the slot empties
			}
			o.ResetForPool();
			o.InitHandle( h.GetSlot(), OBJECT_KIND_MAP_OBJECT );
			ok = false;
			break;
		}
		Link( h.GetSlot() );
	}
	// the free list: every slot not in use, in slot order
	freeHead = 0;
	freeCount = 0;
	for ( uint32_t s = 0; s < POOL_SIZE; s++ ) {
		if ( pool[s].IsReleased() ) {
			freeQueue[freeCount++] = s;
		}
	}
	if ( !ok ) {
		return false;
	}
	Q_ByteReader in( file );
	uint8_t		 flags[3] = {};
	in.ReadBytes( flags, 3 );
	in.ReadFloat( largestRadius );
	in.ReadFloat( highlightStep );
	in.ReadU32( lastFrameTime );
	in.Skip( 1 );
	resourcesChanged = flags[0] != 0;
	resourcesChangedLastStep = flags[1] != 0;
	ClearLimitCounts();
	const int32_t players = g_SavedArrayCounts.playerSlots;
	for ( int32_t p = 0; p < players; p++ ) {
		uint32_t entries = 0;
		if ( !in.ReadCountMax( entries, NUM_OBJECT_TYPES, 12 ) ) {
			return false;
		}
		for ( uint32_t e = 0; e < entries; e++ ) {
			int32_t	 type = -1;
			uint32_t second = 0, handles = 0;
			in.ReadS32( type );
			in.ReadU32( second );
			if ( !in.ReadCountMax( handles, POOL_SIZE, 4 ) ) {
				return false;
			}
			for ( uint32_t k = 0; k < handles; k++ ) {
				uint32_t w = 0;
				in.ReadU32( w );
				Object *o = p < 10 ? Resolve( ObjectHandle( w ) ) : nullptr;
				if ( o == nullptr || o->IsDead() || o->GetType() != type || o->GetOwner() != p || GetTypeLimit( p, type ) == NO_LIMIT ) {
					continue;
				}
				const uint32_t slot = o->GetHandle().GetSlot();
				if ( limitPlayer[slot] == -1 ) {
					typeCounts[p][type]++;
					limitPlayer[slot] = static_cast<int16_t>( p );
					limitType[slot] = static_cast<int16_t>( type );
				}
			}
		}
	}
	return in.IsOk();
}

bool ObjectManager::SaveFreeOrder( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( 1 );
	out.WriteU32( freeCount );
	for ( uint32_t i = 0; i < freeCount; i++ ) {
		out.WriteU32( freeQueue[( freeHead + i ) % POOL_SIZE] );
	}
	return out.Flush();
}

bool ObjectManager::LoadFreeOrder( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0, count = 0;
	if ( !initialised || !in.ReadU32( version ) || version != 1 || !in.ReadCountMax( count, POOL_SIZE, 4 ) || count != freeCount ) {
		return false;
	}
	std::vector<uint32_t> order( count );
	std::vector<uint8_t>  seen( POOL_SIZE, 0 );
	for ( uint32_t &slot : order ) {
		if ( !in.ReadU32( slot ) || slot >= POOL_SIZE || seen[slot] != 0 || !pool[slot].IsReleased() ) {
			return false;
		}
		seen[slot] = 1;
	}
	freeHead = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		freeQueue[i] = order[i];
	}
	return true;
}
