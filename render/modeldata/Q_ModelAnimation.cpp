/*
 * Decodes a model animation record from a byte reader into variants, each holding index lists,
 * masks and timed keys. Control runs from Q_ModelAnimation::Read to Q_AnimationVariant::Read, then
 * through the key group and key list templates to the ReadKey overload for the key type. The calls
 * must stay in stored order, since the reader has one position and the masks supply the list
 * counts of later groups. A false result passes straight up the && chains and leaves the output
 * partly filled, so the caller has to discard it. The event read hook is separate state, held here
 * behind a setter and a getter.
 */
#include "render/modeldata/Q_ModelAnimation.h"

#include "base/Q_ByteReader.h"
#include "render/modeldata/Q_ModelRead.h"

#include <cstring>

// Zero-initialized as a static, so the getter yields an empty hook until one has been set.
static Q_ModelEventReadHook s_eventReadHook;

// Smallest stored key records, each after its 4-byte key time.
static constexpr uint32_t kMeshKeyBytes = 4 + 2 + 5 + 39;
static constexpr uint32_t kChildKeyBytes = 4 + 3 + 5 + 5 + 39;
static constexpr uint32_t kEffectKeyBytes = 4 + 3 + 5 + 5 + 21;
// The key time is not part of these sums: version 4, present byte 1 and flag field 5 make 10,
// while a stored mask key with its time takes 14. The sums are lower bounds for checking counts,
// so a change to a ReadKey layout has to be matched here.
static constexpr uint32_t kMaskKeyBytes = 4 + 1 + 5;
static constexpr uint32_t kMaterialKeyBytes = 4 + 4 + 4 + 1;
static constexpr uint32_t kStageKeyBytes = 4 + 4 + 4;
// A version 1 variant with empty lists: six 32-bit header fields, 24 bytes, plus 8 for each of the
// three masks, 48 in all.
static constexpr uint32_t kMinimumVariantBytes = 4 * 6 + 3 * 8;

/*
================
Q_SetModelEventReadHook
================
*/
void Q_SetModelEventReadHook( Q_ModelEventReadHook hook ) {
	s_eventReadHook = hook;
}

/*
================
Q_GetModelEventReadHook
================
*/
Q_ModelEventReadHook Q_GetModelEventReadHook() {
	return s_eventReadHook;
}

/*
================
ResetColorState
================
*/
void ResetColorState( Q_ColorState &state ) {
	memset( state.flags, 0, sizeof( state.flags ) );
	for ( Q_Color &c : state.colors ) {
		// All bits set, so each color byte starts at 255 rather than 0.
		c.value = 0xFFFFFFFFu;
	}
	state.value = 0.0f;
}

/*
================
ResetEffectState
================
*/
void ResetEffectState( Q_EffectState &state ) {
	memset( state.flags, 0, sizeof( state.flags ) );
	for ( Q_Color &c : state.colors ) {
		c.value = 0xFFFFFFFFu;
	}
	// Starts at 1, unlike the value of a color state, which starts at 0.
	state.value = 1.0f;
}

/*
================
ResetMeshKey
================
*/
void ResetMeshKey( Q_MeshKey &key ) {
	key.switchPresent = 0;
	key.colorsPresent = 0;
	key.shown = 0;
	ResetColorState( key.colors );
}

/*
================
ResetChildKey
================
*/
void ResetChildKey( Q_ChildKey &key ) {
	key.switchPresent = 0;
	key.triggerPresent = 0;
	key.colorsPresent = 0;
	key.on = 0;
	key.trigger = 0;
	ResetColorState( key.colors );
}

/*
================
ResetEffectKey
================
*/
void ResetEffectKey( Q_EffectKey &key ) {
	key.switchPresent = 0;
	key.triggerPresent = 0;
	key.colorsPresent = 0;
	key.on = 0;
	key.trigger = 0;
	ResetEffectState( key.state );
}

/*
================
ResetStageKey
================
*/
void ResetStageKey( Q_StageKey &key ) {
	for ( int s = 0; s < 16; s++ ) {
		key.stageFlags[s] = 0;
		// -1 rather than 0, because 0 is a usable index. Stages that a stored key does not reach
		// keep this value.
		key.textureSets[s] = -1;
		key.children[s] = 0;
	}
}

/*
================
ReadVersion

A 32-bit unsigned version from lowest to highest.
================
*/
static bool ReadVersion( Q_ByteReader &in, uint32_t lowest, uint32_t highest ) {
	uint32_t version = 0;
	if ( !in.ReadU32( version ) ) {
		return false;
	}
	if ( version < lowest || version > highest ) {
		// The read itself succeeded, so the reader has to be marked as failed explicitly. The
		// version number is dropped afterwards, which means the accepted versions share one layout
		// here.
		in.Fail();
		return false;
	}
	return true;
}

/*
================
ReadFlagField

Version 0 or 1 (exactly 1 when asked), then the byte.
================
*/
static bool ReadFlagField( Q_ByteReader &in, uint8_t &out, bool exactlyOne = false ) {
	// Takes 5 bytes. The byte is read after the version has passed, so a bad version leaves out
	// unchanged.
	return ReadVersion( in, exactlyOne ? 1 : 0, 1 ) && in.ReadU8( out );
}

/*
================
ReadColorState
================
*/
static bool ReadColorState( Q_ByteReader &in, Q_ColorState &out ) {
	if ( !ReadVersion( in, 1, 1 ) || !in.ReadBytes( out.flags, sizeof( out.flags ) ) ) {
		return false;
	}
	for ( Q_Color &c : out.colors ) {
		if ( !ReadModelColor( in, c ) ) {
			return false;
		}
	}
	return in.ReadFloat( out.value );
}

/*
================
ReadEffectState
================
*/
static bool ReadEffectState( Q_ByteReader &in, Q_EffectState &out ) {
	return ReadVersion( in, 1, 1 ) && in.ReadBytes( out.flags, sizeof( out.flags ) ) &&
		   ReadModelColor( in, out.colors[0] ) && ReadModelColor( in, out.colors[1] ) && in.ReadFloat( out.value );
}

/*
================
ReadKey (mesh and cloth)
================
*/
static bool ReadKey( Q_ByteReader &in, Q_MeshKey &key ) {
	ResetMeshKey( key );
	// The present bytes do not steer the reading: the switch and the colors are read even when
	// their byte is 0. Skipping them would misplace all that follows.
	return ReadVersion( in, 1, 1 ) && in.ReadU8( key.switchPresent ) && in.ReadU8( key.colorsPresent ) &&
		   ReadFlagField( in, key.shown ) && ReadColorState( in, key.colors );
}

/*
================
ReadKey (child)
================
*/
static bool ReadKey( Q_ByteReader &in, Q_ChildKey &key ) {
	ResetChildKey( key );
	return ReadVersion( in, 1, 1 ) && in.ReadU8( key.switchPresent ) && in.ReadU8( key.triggerPresent ) &&
		   in.ReadU8( key.colorsPresent ) && ReadFlagField( in, key.on ) && ReadFlagField( in, key.trigger, true ) &&
		   ReadColorState( in, key.colors );
}

/*
================
ReadKey (effect)
================
*/
static bool ReadKey( Q_ByteReader &in, Q_EffectKey &key ) {
	ResetEffectKey( key );
	return ReadVersion( in, 1, 1 ) && in.ReadU8( key.switchPresent ) && in.ReadU8( key.triggerPresent ) &&
		   in.ReadU8( key.colorsPresent ) && ReadFlagField( in, key.on ) && ReadFlagField( in, key.trigger, true ) &&
		   ReadEffectState( in, key.state );
}

/*
================
ReadKey (two-byte)
================
*/
static bool ReadKey( Q_ByteReader &in, Q_MaskKey &key ) {
	key.present = 0;
	key.value = 0;
	return ReadVersion( in, 1, 1 ) && in.ReadU8( key.present ) && ReadFlagField( in, key.value );
}

/*
================
ReadKey (material)
================
*/
static bool ReadKey( Q_ByteReader &in, Q_MaterialKey &key ) {
	key.materialSet = -1;
	key.children = 0;
	return ReadVersion( in, 1, 1 ) && ReadVersion( in, 0, 1 ) && in.ReadS32( key.materialSet ) &&
		   in.ReadU8( key.children );
}

/*
================
ReadKey (texture stage)

n entries per array; beyond 16 the rest of each array is skipped.
================
*/
static bool ReadKey( Q_ByteReader &in, Q_StageKey &key ) {
	ResetStageKey( key );
	uint32_t n = 0;
	// An entry costs 6 bytes spread over three arrays: 1 flag, 4 for the texture set and 1 child
	// byte.
	if ( !ReadVersion( in, 1, 1 ) || !ReadVersion( in, 1, 1 ) || !in.ReadCount( n, 6 ) ) {
		return false;
	}
	// The arrays are stored one after another, so the surplus is skipped after each one. With n =
	// 20, 16 are kept and 4 skipped: 16 + 4 flag bytes, 64 + 16 texture set bytes, 16 + 4 child
	// bytes, together 120 = 20 * 6. With n = 3, stages 3 to 15 keep their reset values.
	const uint32_t kept = n < 16 ? n : 16;
	const uint32_t skipped = n - kept;
	if ( !in.ReadBytes( key.stageFlags, kept ) || !in.Skip( skipped ) ) {
		return false;
	}
	for ( uint32_t s = 0; s < kept; s++ ) {
		if ( !in.ReadS32( key.textureSets[s] ) ) {
			return false;
		}
	}
	// Widened before multiplying, as a large surplus times 4 could wrap in 32 bits and skip too
	// little.
	return in.Skip( static_cast<uint64_t>( skipped ) * 4 ) && in.ReadBytes( key.children, kept ) && in.Skip( skipped );
}

/*
================
ReadKeyList

Key count, then count times ( key time, key record ).
================
*/
template <class KEY>
static bool ReadKeyList( Q_ByteReader &in, Q_KeyList<KEY> &list, uint32_t minimumKeyBytes ) {
	uint32_t count = 0;
	if ( !in.ReadCount( count, minimumKeyBytes ) ) {
		return false;
	}
	// Times and keys are parallel arrays: entry k of one belongs to entry k of the other.
	list.times.resize( count );
	list.keys.resize( count );
	for ( uint32_t k = 0; k < count; k++ ) {
		if ( !in.ReadFloat( list.times[k] ) || !ReadKey( in, list.keys[k] ) ) {
			return false;
		}
	}
	return true;
}

/*
================
ReadKeyGroup

A present flag; when set, `lists` key lists. Without it the group holds no lists (every list reads empty).
================
*/
template <class KEY>
static bool ReadKeyGroup( Q_ByteReader &in, std::vector<Q_KeyList<KEY>> &group, uint32_t lists,
						  uint32_t minimumKeyBytes ) {
	uint8_t present = 0;
	group.clear();
	if ( !in.ReadU8( present ) ) {
		return false;
	}
	if ( !present ) {
		return true;
	}
	// The list count comes from the caller, not from this place in the stream, so it is checked
	// before the resize. Even an empty list stores its 4-byte key count.
	if ( !CheckModelCount( in, lists, 4 ) ) {
		return false;
	}
	group.resize( lists );
	for ( uint32_t i = 0; i < lists; i++ ) {
		if ( !ReadKeyList( in, group[i], minimumKeyBytes ) ) {
			return false;
		}
	}
	return true;
}

/*
================
ReadS32List
================
*/
static bool ReadS32List( Q_ByteReader &in, std::vector<int32_t> &out, uint32_t count ) {
	// Sizes the list without checking the count, so the caller must first make sure that the bytes
	// are there.
	out.resize( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !in.ReadS32( out[i] ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_AnimationVariant::Q_AnimationVariant
================
*/
Q_AnimationVariant::Q_AnimationVariant() : weight( 0 ), skeletalAnimation( -1 ) {
}

/*
================
Q_AnimationVariant::Read

Version 1 or 2: counts, the three index lists, the masks (mesh key mask last, version 2), then in
version 2 the five key-list groups and the material and stage key lists.
================
*/
bool Q_AnimationVariant::Read( Q_ByteReader &in ) {
	uint32_t version = 0;
	uint32_t meshes = 0;
	uint32_t eventCount = 0;
	uint32_t parameterCount = 0;
	if ( !in.ReadU32( version ) ) {
		return false;
	}
	// Tested here instead of through ReadVersion because the number is needed again below to
	// choose the layout.
	if ( version != 1 && version != 2 ) {
		in.Fail();
		return false;
	}
	if ( !in.ReadS32( weight ) || !in.ReadU32( meshes ) || !in.ReadU32( eventCount ) || !in.ReadU32( parameterCount ) ||
		 !in.ReadS32( skeletalAnimation ) ) {
		return false;
	}
	// One check covers all three lists before they are sized. The cast makes the sum and the
	// product 64-bit: 0x40000000 meshes alone times 4 would wrap to 0 in 32 bits and pass.
	if ( !in.CanRead( ( static_cast<uint64_t>( meshes ) + eventCount + parameterCount ) * 4 ) ) {
		in.Fail();
		return false;
	}
	if ( !ReadS32List( in, meshTracks, meshes ) || !ReadS32List( in, events, eventCount ) ||
		 !ReadS32List( in, parameters, parameterCount ) || !childMask.Read( in ) || !effectMask.Read( in ) ||
		 !clothMask.Read( in ) ) {
		return false;
	}
	// The key groups and key lists are not touched, so they stay empty in a newly constructed
	// variant.
	if ( version == 1 ) {
		return true;
	}
	// Mesh keys get one list per mesh track, the other four groups as many as the setCount of
	// their mask. With 5 mesh tracks and a child setCount of 2, a present mesh group holds 5 lists
	// and a present child group 2. The material and stage keys are single lists without a present
	// flag.
	return meshKeyMask.Read( in ) && ReadKeyGroup( in, meshKeys, meshes, kMeshKeyBytes ) &&
		   ReadKeyGroup( in, maskKeys, meshKeyMask.setCount, kMaskKeyBytes ) &&
		   ReadKeyGroup( in, childKeys, childMask.setCount, kChildKeyBytes ) &&
		   ReadKeyGroup( in, effectKeys, effectMask.setCount, kEffectKeyBytes ) &&
		   ReadKeyGroup( in, clothKeys, clothMask.setCount, kMeshKeyBytes ) &&
		   ReadKeyList( in, materialKeys, kMaterialKeyBytes ) && ReadKeyList( in, stageKeys, kStageKeyBytes );
}

/*
================
Q_ModelAnimation::Q_ModelAnimation
================
*/
Q_ModelAnimation::Q_ModelAnimation() : identifier( -1 ), totalWeight( 0 ), flags( 0 ) {
}

/*
================
Q_ModelAnimation::Read

Version 100, identifier, total weight, variant count, flags, the variants.
================
*/
bool Q_ModelAnimation::Read( Q_ByteReader &in ) {
	uint32_t count = 0;
	// The total weight is kept as stored and not compared with the weights of the variants. The
	// variant count is checked at 48 bytes each before it sizes the vector.
	if ( !ExpectModelS32( in, 100 ) || !in.ReadS32( identifier ) || !in.ReadU32( totalWeight ) ||
		 !in.ReadU32( count ) || !in.ReadU32( flags ) || !CheckModelCount( in, count, kMinimumVariantBytes ) ) {
		return false;
	}
	variants.resize( count );
	for ( uint32_t v = 0; v < count; v++ ) {
		if ( !variants[v].Read( in ) ) {
			return false;
		}
	}
	return true;
}
