/*
 * Writes and reads the saved state of the powers managers in two parts: a section of blocks, one
 * per manager, and a continuation holding what the blocks leave out. Saving walks a manager's
 * active list; loading empties the manager, takes each record's slot by its saved id and fills it,
 * so that indexes kept elsewhere go on naming the same record. The continuation must be read after
 * the section, because it checks the free lists against the records in use and walks the rebuilt
 * active lists. The records carry no field tags, so each writer and its reader must keep the same
 * fields in the same order.
 */
#include "powers/PowersSave.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/GameEventQueue.h"
#include "app/ObjectHandle.h"
#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteVector.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "buildings/BuildingTypeFields.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffectManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/PoolLinks.h"
#include "powers/TechniqueManager.h"
#include "units/UnitManagerClass.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

/*
===============================================================================

	Section 12 records

	The landed classes keep more than the records have room for; each record
	maps its fields onto the members as the tables below say, and the members
	left over go in the continuation entry. Presentation (kept visual
	effects, decals, the target circle, drawn orbit values) is written as
	none and starts afresh after a load.

	Gameplay effect (version 2):
		definition typeId, id poolIndex, active, owners ownerUnit/Building/
		Object, ownerIsPosition, ownerPosition, targets likewise, trigger bits
		enabled (321), timers, parent, children, six words: three kept effects
		(-1), owningPlayer, activationTime, releaseWhenDone; affected units
		trackedUnits, held, recharging, rechargeDuration, rechargeProgress,
		rechargeRate.
	Battle gear: type, id, ownerUnit, flag suppressed, effect effectIndex,
		targeted 0.
	Growing magic area (version 2): kind, id, player, centre, three words
		innerStart/outerStart/innerEnd (float bits), final radius outerEnd,
		startTime, duration, measure3D/oncePerTarget/fade, two words
		innerRadius/outerRadius (float bits), affectsUnits/Buildings/Objects,
		the hit lists, affectsEnemies/Allies/Neutrals, the type bits, six
		words knockBackAngle, angleSpread, knockBackStrength, strengthSpread,
		damage, healthFraction (float bits), flag keepWhole.
	Place of power (version 2): type, id, hostObject, hostBuilding, owner,
		word 0, affectedUnits, last payout scoreTimer.
	Technique (version 2): technique, id, player.
	Global spell cast (version 3): id, spellType, player, alive and
		typeKeptAvailable, position, target, hasDuration, remaining,
		lastUpdate, summoned createdObject, effect, decal -1, acting,
		startTime, targets (object, height bits, 0, heading, zero vector,
		rising, rising, speed), time word 0, lowestHeight and highestHeight
		bits, bobbing.

===============================================================================
*/

namespace {

// Limits the readers put on a count before they act on it, so a damaged count is refused instead
// of driving a long loop.
constexpr uint32_t MAX_LIST = 4096;
constexpr uint32_t MAX_BITS = 4096;
// The loader accepts 1 up to this number. Data added to the continuation needs a higher number and
// a version test around its read, as the fastened models have.
constexpr uint32_t CONTINUATION_VERSION = 2; // 2: the effects' fastened models; 1 is read too
// The handle word that names nothing. Readers also start a local word at this value before filling
// it.
constexpr uint32_t NO_WORD = 0xFFFFFFFFu;

// Both stay null until SetIconSpriteBlock is called; while the writer is null the section ends in
// two zero words instead.
PowersBlockWriter s_IconWrite = nullptr;
PowersBlockReader s_IconRead = nullptr;

// Copies the bit pattern, not the value: 1.0f gives 0x3F800000, where a cast would give 1. The
// copy through memcpy avoids reading a float through a pointer of another type.
uint32_t FloatBits( float f ) {
	uint32_t w = 0;
	std::memcpy( &w, &f, 4 );
	return w;
}

// The inverse of FloatBits; a value sent through both comes back bit for bit, which a conversion
// through text or an integer value would not give.
float BitsFloat( uint32_t w ) {
	float f = 0.0f;
	std::memcpy( &f, &w, 4 );
	return f;
}

// A bit array: set-bit count, bit count and the words; bits past `bits` in the last word are written clear.
void WriteBits( Q_ByteWriter &out, const uint32_t *words, uint32_t bits ) {
	// Rounds up to whole words: 80 bits take 3 words, 42 take 2, 321 take 11.
	const uint32_t n = ( bits + 31 ) / 32;
	uint32_t	   set = 0;
	for ( uint32_t i = 0; i < n; i++ ) {
		// Only the last word is masked, and only when it is partly used. For 321 bits, 321 % 32 is
		// 1, so the mask is 1 and just bit 0 of word 10 counts. With a full last word the mask
		// would come out as 0 and wipe it, hence the test for a remainder.
		const uint32_t w = i + 1 == n && bits % 32 != 0 ? words[i] & ( ( 1u << ( bits % 32 ) ) - 1u ) : words[i];
		set += static_cast<uint32_t>( __builtin_popcount( w ) );
	}
	out.WriteU32( set );
	out.WriteU32( bits );
	for ( uint32_t i = 0; i < n; i++ ) {
		// The same mask as in the count above, so that the set-bit count agrees with the words
		// that follow it.
		out.WriteU32( i + 1 == n && bits % 32 != 0 ? words[i] & ( ( 1u << ( bits % 32 ) ) - 1u ) : words[i] );
	}
}

// Reads a bit array sized to `bits`: bits the file lacks are clear, bits past the size are dropped.
bool ReadBits( Q_ByteReader &in, uint32_t *words, uint32_t bits ) {
	// The set-bit count is read to get past it and is not compared with the words.
	uint32_t set = 0, count = 0;
	in.ReadU32( set );
	// The size is tested before the destination is touched. Fail marks the reader itself, because
	// callers such as ReadEffect drop this result and look only at IsOk at the end.
	if ( !in.ReadU32( count ) || count > MAX_BITS || !in.CanRead( 4ull * ( ( count + 31 ) / 32 ) ) ) {
		in.Fail();
		return false;
	}
	const uint32_t n = ( bits + 31 ) / 32;
	std::memset( words, 0, 4ull * n );
	// Runs over the words the file has, not the words wanted: surplus words must still be consumed
	// or the fields after the array would be read from the wrong place.
	for ( uint32_t i = 0; i < ( count + 31 ) / 32; i++ ) {
		uint32_t w = 0;
		in.ReadU32( w );
		if ( i < n ) {
			words[i] = w;
		}
	}
	// With 321 bits wanted and 300 in the file, bits 300 to 351 are cleared; with 400 in the file,
	// bits 321 to 351 are. The loop therefore also cleans the spare bits of the last word.
	const uint32_t kept = count < bits ? count : bits;
	for ( uint32_t b = kept; b < n * 32; b++ ) {
		words[b / 32] &= ~( 1u << ( b % 32 ) );
	}
	return in.IsOk();
}

// The count goes first and the words follow in list order, which is the order ReadWords appends
// them in.
void WriteWords( Q_ByteWriter &out, const Q_ValueList<uint32_t> &list ) {
	out.WriteU32( list.GetCount() );
	for ( const Q_ValueList<uint32_t>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteU32( n->data );
	}
}

// Keeps what `keep` admits, in file order.
template <class Keep>
bool ReadWords( Q_ByteReader &in, Q_ValueList<uint32_t> &list, Keep keep ) {
	uint32_t count = 0;
	// A refused count returns before Clear, so the list then still holds what it held.
	if ( !in.ReadCountMax( count, MAX_LIST, 4 ) ) {
		return false;
	}
	list.Clear();
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t w = NO_WORD;
		in.ReadU32( w );
		// A word that is not admitted has already been consumed, so it shortens the list without
		// shifting the reads after it.
		if ( keep( w ) ) {
			list.Append( w );
		}
	}
	return in.IsOk();
}

// A handle of that kind with a slot in range; anything else names no slot.
bool NamesSlot( uint32_t word, ObjectKind kind, uint32_t slots ) {
	// Tests the form of the handle only: the kind and the slot range. Whether anything lives in
	// that slot is not looked at.
	const ObjectHandle h( word );
	return word != NO_WORD && h.GetKind() == kind && h.GetSlot() < slots;
}

// A function of its own so that it can be handed to ReadWords as the filter for unit lists.
bool IsUnitWord( uint32_t word ) {
	return NamesSlot( word, OBJECT_KIND_UNIT, UnitManagerClass::NUM_UNITS );
}

// The free list of a pool in order.
template <class T>
void WriteFreeOrder( Q_ByteWriter &out, const T *pool, int32_t freeHead ) {
	// The list is walked twice because the count has to precede the indexes. Both walks end at the
	// first link of -1, so the chain must be free of loops.
	uint32_t count = 0;
	for ( int32_t i = freeHead; i >= 0; i = pool[i].listNext ) {
		count++;
	}
	out.WriteU32( count );
	for ( int32_t i = freeHead; i >= 0; i = pool[i].listNext ) {
		out.WriteS32( i );
	}
}

// The free list again in the saved order; false unless the list names exactly the free records.
template <class T, class IsUsed>
bool ReadFreeOrder( Q_ByteReader &in, T *pool, int32_t size, int32_t &freeHead, int32_t &freeTail, IsUsed isUsed ) {
	// Order matters because new records are taken from the head. If the free order was 7, 2, 5
	// when saved and the section's load left 2, 5, 7, the next record would get id 2 instead of 7,
	// and the resumed game would run differently.
	uint32_t count = 0;
	if ( !in.ReadCountMax( count, static_cast<uint32_t>( size ), 4 ) ) {
		return false;
	}
	std::vector<int32_t> order( count );
	std::vector<uint8_t> seen( static_cast<size_t>( size ), 0 );
	// The free records are counted from the pool itself, by the caller's test for a used record,
	// so that the saved list is checked against something other than the current chain.
	uint32_t			 freeCount = 0;
	for ( int32_t i = 0; i < size; i++ ) {
		freeCount += isUsed( pool[i] ) ? 0u : 1u;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		in.ReadS32( order[i] );
		// The tests run from left to right, and the range checks must come before the index is
		// used on `seen` and `pool`. A repeated index has to be refused: linking one record twice
		// would corrupt the chain.
		if ( !in.IsOk() || order[i] < 0 || order[i] >= size || seen[static_cast<size_t>( order[i] )] != 0 || isUsed( pool[order[i]] ) ) {
			return false;
		}
		seen[static_cast<size_t>( order[i] )] = 1;
	}
	// The indexes are by now known to be distinct, in range and free, so an equal count means that
	// they are exactly the free records. A shorter list would leave some records in neither list.
	if ( count != freeCount ) {
		return false;
	}
	// The chain is first changed here, so a refused list leaves the old one whole. No record needs
	// unlinking, since LinkPoolRecordAtTail overwrites both links of each one.
	freeHead = freeTail = -1;
	for ( int32_t i : order ) {
		LinkPoolRecordAtTail( pool, pool[i], i, freeHead, freeTail );
	}
	return true;
}

// A pool's continuation alone: whether it is set up, then its free list in order.
template <class T>
bool SavePoolContinuation( Q_File &file, const T *pool, int32_t freeHead ) {
	// The first byte tells a manager that was not set up from one that was; without it an absent
	// pool and a pool with no free records could not be told apart.
	Q_ByteWriter out( file );
	out.WriteU8( pool != nullptr ? 1 : 0 );
	if ( pool != nullptr ) {
		WriteFreeOrder( out, pool, freeHead );
	}
	return out.Flush();
}

// False unless the saved set-up matches this one and the free list names exactly the free records.
template <class T, class IsUsed>
bool LoadPoolContinuation( Q_File &file, T *pool, int32_t size, int32_t &freeHead, int32_t &freeTail, IsUsed isUsed ) {
	Q_ByteReader in( file );
	uint8_t		 setUp = 0;
	in.ReadU8( setUp );
	// The saved byte must be exactly 0 or 1 to match, so any other value is refused too.
	if ( !in.IsOk() || setUp != ( pool != nullptr ? 1 : 0 ) ) {
		return false;
	}
	// Without a pool there is nothing after the byte, and the load succeeds without reading
	// further.
	return pool == nullptr || ReadFreeOrder( in, pool, size, freeHead, freeTail, isUsed );
}

/*
================
Gameplay effect record
================
*/
void WriteEffect( Q_ByteWriter &out, const GameplayEffect &e ) {
	// Writes one effect in the field order that ReadEffect follows; a change to one needs the same
	// change in the other, with a version test for records already saved.
	out.WriteS32( e.typeId );
	// SaveState has just written this index as the key in front of the record. The second copy
	// lets ReadEffect check that key and record belong together.
	out.WriteS32( static_cast<int32_t>( e.poolIndex ) );
	out.WriteU8( e.active );
	out.WriteU32( e.ownerUnit );
	out.WriteU32( e.ownerBuilding );
	out.WriteU32( e.ownerObject );
	out.WriteU8( e.ownerIsPosition );
	WriteVector( out, e.ownerPosition );
	out.WriteU32( e.targetUnit );
	out.WriteU32( e.targetBuilding );
	out.WriteU32( e.targetObject );
	out.WriteU8( e.targetIsPosition );
	WriteVector( out, e.targetPosition );
	WriteBits( out, e.enabled, EFFECT_TRIGGER_BITS );
	// No count goes in front of the timers; the loader learns how many a record holds from
	// g_SavedArrayCounts.effectTimers.
	for ( const EffectTimer &t : e.timers ) {
		out.WriteU32( t.start );
		out.WriteU32( t.interval );
		out.WriteU8( t.running );
	}
	// The parent is a pointer in memory, so its pool index is written instead, with -1 for no
	// parent. The index can be turned back into a pointer because effects return to their own
	// slots.
	out.WriteS32( e.parent != nullptr ? static_cast<int32_t>( e.parent->poolIndex ) : -1 );
	WriteWords( out, e.children );
	for ( int32_t i = 0; i < GameplayEffect::NUM_KEPT; i++ ) {
		out.WriteS32( -1 ); // kept visual effects are presentation
	}
	out.WriteS32( e.owningPlayer );
	out.WriteU32( e.activationTime );
	out.WriteU32( e.releaseWhenDone );
	WriteWords( out, e.trackedUnits );
	out.WriteU8( e.held );
	out.WriteU8( e.recharging );
	out.WriteU32( e.rechargeDuration );
	out.WriteFloat( e.rechargeProgress );
	out.WriteFloat( e.rechargeRate );
}

// Fills an effect whose poolIndex the caller has already set. The results of the single reads are
// not tested; the IsOk at the end stands for all of them, so on false the effect may be half
// filled and the caller must release it.
bool ReadEffect( Q_ByteReader &in, GameplayEffect &e, int32_t version, int32_t timers ) {
	int32_t id = -1, parentId = -1;
	in.ReadS32( e.typeId );
	in.ReadS32( id );
	in.ReadU8( e.active );
	in.ReadU32( e.ownerUnit );
	in.ReadU32( e.ownerBuilding );
	in.ReadU32( e.ownerObject );
	in.ReadU8( e.ownerIsPosition );
	ReadVector( in, e.ownerPosition );
	in.ReadU32( e.targetUnit );
	in.ReadU32( e.targetBuilding );
	in.ReadU32( e.targetObject );
	in.ReadU8( e.targetIsPosition );
	ReadVector( in, e.targetPosition );
	ReadBits( in, e.enabled, EFFECT_TRIGGER_BITS );
	// ReadBits has cleared the spare bits, so they are set again here. With 321 bits the last word
	// is word 10, the inner mask is 1, and its complement sets bits 1 to 31 while bit 0 keeps its
	// saved value.
	if ( EFFECT_TRIGGER_BITS % 32 != 0 ) { // a set-up effect holds the last word's spare bits set
		e.enabled[GameplayEffect::ENABLE_WORDS - 1] |= ~( ( 1u << ( EFFECT_TRIGGER_BITS % 32 ) ) - 1u );
	}
	// Goes by the number of timers in the file. Timers past NUM_TIMERS are read and dropped, so
	// that the parent index after them is read from the right place.
	for ( int32_t i = 0; i < timers; i++ ) {
		EffectTimer t;
		in.ReadU32( t.start );
		in.ReadU32( t.interval );
		in.ReadU8( t.running );
		if ( i < GameplayEffect::NUM_TIMERS ) {
			e.timers[i] = t;
		}
	}
	// A file with fewer timers than the class has leaves the rest at their default state.
	for ( int32_t i = timers; i < GameplayEffect::NUM_TIMERS; i++ ) {
		e.timers[i] = EffectTimer();
	}
	in.ReadS32( parentId );
	e.parent = parentId >= 0 ? g_GameplayEffectManager.GetEffect( static_cast<uint32_t>( parentId ) ) : nullptr;
	// Children are pool indexes, not handles, so the filter is a range test against the pool.
	ReadWords( in, e.children, []( uint32_t w ) { return w < GameplayEffectManager::POOL_SIZE; } );
	for ( int32_t i = 0; i < GameplayEffect::NUM_KEPT; i++ ) {
		// The saved words are passed over, because kept visual effects start afresh. The
		// attachment slots are emptied here and filled later by LoadKeptAttachments, if the
		// continuation has them.
		in.Skip( 4 );
		e.keptEffects[i] = 0;
		e.keptAttachments[i] = nullptr;
	}
	in.ReadS32( e.owningPlayer );
	in.ReadU32( e.activationTime );
	in.ReadU32( e.releaseWhenDone );
	ReadWords( in, e.trackedUnits, IsUnitWord );
	in.ReadU8( e.held );
	// Version 1 records end at `held`. These values stand for an effect that is not recharging,
	// and they are set first so that an old record does not leave them undefined.
	e.recharging = 0;
	e.rechargeDuration = 0;
	e.rechargeProgress = 0.0f;
	e.rechargeRate = 1.0f;
	if ( version >= 2 ) {
		in.ReadU8( e.recharging );
		in.ReadU32( e.rechargeDuration );
		in.ReadFloat( e.rechargeProgress );
		in.ReadFloat( e.rechargeRate );
	}
	// The record has no field for ownerPlayer, so it is derived: a position has no owner to ask,
	// hence owningPlayer, and other owners give -1. LoadContinuation then puts the saved value
	// over it.
	e.ownerPlayer = e.ownerIsPosition != 0 ? e.owningPlayer : -1;
	e.lastUpdateTime = 0;
	// The row and the trigger table are pointers looked up again from the type id. If either is
	// missing, the type is unknown here and the record is refused below.
	e.typeRow = GetEffectTypeRow( e.typeId );
	e.triggerTable = g_EffectTriggerTables.Get( e.typeId );
	return in.IsOk() && id == static_cast<int32_t>( e.poolIndex ) && e.typeRow != nullptr && e.triggerTable != nullptr;
}

/*
================
Global spell cast record
================
*/
void WriteCast( Q_ByteWriter &out, const GlobalSpellCast &c ) {
	// Writes a cast in the version 3 layout, the one ReadCast follows when the saved class version
	// is 3 or more.
	out.WriteS32( c.id );
	out.WriteS32( c.spellType );
	out.WriteS32( c.player );
	out.WriteU8( c.alive );
	out.WriteU8( c.typeKeptAvailable );
	WriteVector( out, c.position );
	out.WriteU32( c.target );
	out.WriteU8( c.hasDuration );
	out.WriteU32( c.remaining );
	out.WriteU32( c.lastUpdate );
	out.WriteU32( c.createdObject );
	out.WriteS32( c.effect );
	out.WriteS32( -1 ); // the decal is presentation
	out.WriteU8( c.acting );
	out.WriteU32( c.startTime );
	out.WriteU32( c.objects.GetCount() );
	// Each entry takes 50 bytes, the size ReadCastTargets requires per entry. The drawn height,
	// heading and flag have places in it but are not saved as such.
	for ( const Q_ValueList<OrbitEntry>::Node *n = c.objects.GetHeadNode(); n != nullptr; n = n->next ) {
		const OrbitEntry &o = n->data;
		out.WriteU32( o.object );
		out.WriteU32( FloatBits( o.height ) );
		out.WriteS32( 0 );
		out.WriteFloat( o.heading.x );
		out.WriteFloat( o.heading.y );
		out.WriteFloat( o.heading.z );
		out.WriteFloat( o.heading.w );
		WriteVector( out, Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f ) );
		out.WriteU8( o.rising );
		// The second flag has the place of the drawn one. It repeats the first, and the reader
		// skips it.
		out.WriteU8( o.rising );
		out.WriteFloat( o.speed );
	}
	out.WriteU32( 0 );
	out.WriteU32( FloatBits( c.lowestHeight ) );
	out.WriteU32( FloatBits( c.highestHeight ) );
	out.WriteU8( c.bobbing );
}

bool ReadCastTargets( Q_ByteReader &in, GlobalSpellCast &c, bool full ) {
	uint32_t count = 0;
	// A full entry is 50 bytes: object 4, height 4, spare word 4, heading 16, vector 16, two flags
	// and speed 4. The short form of version 2 is the object word alone.
	if ( !in.ReadCountMax( count, MAX_LIST, full ? 50u : 4u ) ) {
		return false;
	}
	c.objects.Clear();
	for ( uint32_t i = 0; i < count; i++ ) {
		OrbitEntry o;
		in.ReadU32( o.object );
		// In the short form only the object is known, and the height, heading, flag and speed stay
		// as OrbitEntry's construction leaves them.
		if ( full ) {
			uint32_t height = 0;
			Q_Vector drawn;
			in.ReadU32( height );
			in.Skip( 4 );
			in.ReadFloat( o.heading.x );
			in.ReadFloat( o.heading.y );
			in.ReadFloat( o.heading.z );
			in.ReadFloat( o.heading.w );
			ReadVector( in, drawn );
			in.ReadU8( o.rising );
			in.Skip( 1 );
			in.ReadFloat( o.speed );
			o.height = BitsFloat( height );
		}
		// The drawn state starts equal to the simulated one, so that the first frame after a load
		// does not move from some other height or heading.
		o.drawnHeight = o.height;
		o.drawnRising = o.rising;
		o.drawnHeading = o.heading;
		// Tested after the whole entry has been consumed, so leaving out an entry with no object
		// does not disturb the next one.
		if ( o.object != NO_WORD ) {
			c.objects.Append( o );
		}
	}
	return in.IsOk();
}

// Reads a cast into the slot whose id the caller has chosen. The fields grew with the class
// version, so the order of the version tests below is the layout of the older records.
bool ReadCast( Q_ByteReader &in, GlobalSpellCast &c, int32_t version ) {
	int32_t id = -1, decal = -1;
	in.ReadS32( id );
	in.ReadS32( c.spellType );
	in.ReadS32( c.player );
	in.ReadU8( c.alive );
	in.ReadU8( c.typeKeptAvailable );
	ReadVector( in, c.position );
	in.ReadU32( c.target );
	in.ReadU8( c.hasDuration );
	in.ReadU32( c.remaining );
	in.ReadU32( c.lastUpdate );
	in.ReadU32( c.createdObject );
	in.ReadS32( c.effect );
	in.ReadS32( decal );
	c.decal = 0;
	// Version 2 keeps the short target list in front of `acting`; version 3 moved a full list
	// behind `startTime`. A version 1 record ends at the decal.
	if ( version == 2 ) {
		ReadCastTargets( in, c, false );
	}
	if ( version >= 2 ) {
		in.ReadU8( c.acting );
		in.ReadU32( c.startTime );
	}
	if ( version >= 3 ) {
		uint32_t timeWord = 0, low = 0, high = 0;
		ReadCastTargets( in, c, true );
		in.ReadU32( timeWord );
		in.ReadU32( low );
		in.ReadU32( high );
		in.ReadU8( c.bobbing );
		c.lowestHeight = BitsFloat( low );
		c.highestHeight = BitsFloat( high );
	}
	c.lastDrawn = c.lastUpdate;
	// The pool must already hold the loaded effects, which is why block 1 is read before block 6.
	// An index that finds no effect becomes -1. The generation is that of the slot now, until
	// LoadContinuation replaces it with the saved one.
	const GameplayEffect *e = c.effect >= 0 ? g_GameplayEffectManager.GetEffect( static_cast<uint32_t>( c.effect ) ) : nullptr;
	c.effect = e != nullptr ? c.effect : -1;
	c.effectGeneration = e != nullptr ? e->poolGeneration : 0;
	// The id must be that of the slot, and the spell type must be in range, or LoadState gives up
	// the whole block.
	return in.IsOk() && id == c.id && c.spellType >= 0 && c.spellType < NUM_GLOBAL_SPELL_TYPES;
}

/*
================
Growing magic area record
================
*/
void WriteArea( Q_ByteWriter &out, const GrowingMagicRadius &a ) {
	// Writes one area; some floats go out as raw bit words and others through WriteFloat, and
	// ReadArea must take each field the same way.
	out.WriteS32( a.kind );
	out.WriteS32( a.id );
	out.WriteS32( a.player );
	WriteVector( out, a.centre );
	out.WriteU32( FloatBits( a.innerStart ) );
	out.WriteU32( FloatBits( a.outerStart ) );
	out.WriteU32( FloatBits( a.innerEnd ) );
	out.WriteFloat( a.outerEnd );
	out.WriteU32( a.startTime );
	out.WriteU32( a.duration );
	out.WriteU8( a.measure3D );
	out.WriteU8( a.oncePerTarget );
	out.WriteU8( a.fade );
	out.WriteU32( FloatBits( a.innerRadius ) );
	out.WriteU32( FloatBits( a.outerRadius ) );
	out.WriteU8( a.affectsUnits );
	out.WriteU8( a.affectsBuildings );
	out.WriteU8( a.affectsObjects );
	WriteWords( out, a.unitsHit );
	WriteWords( out, a.buildingsHit );
	WriteWords( out, a.objectsHit );
	out.WriteU8( a.affectsEnemies );
	out.WriteU8( a.affectsAllies );
	out.WriteU8( a.affectsNeutrals );
	// The lengths of these three arrays are repeated in ReadArea. The bit count is in the file, so
	// ReadBits can bring an array saved with another length to the length asked for.
	WriteBits( out, a.unitTypes, 80 );
	WriteBits( out, a.buildingTypes, 42 );
	WriteBits( out, a.objectTypes, 562 );
	// The order in this list is the order in which ReadArea unpacks w[0] to w[5].
	for ( float f : { a.knockBackAngle, a.angleSpread, a.knockBackStrength, a.strengthSpread, a.damage, a.healthFraction } ) {
		out.WriteU32( FloatBits( f ) );
	}
	out.WriteU8( a.keepWhole );
}

bool ReadArea( Q_ByteReader &in, GrowingMagicRadius &a, int32_t version ) {
	int32_t	 id = -1;
	// Scratch words for the fields saved as bit patterns, used three times over: each group must
	// be unpacked before the next read overwrites it.
	uint32_t w[6] = {};
	in.ReadS32( a.kind );
	in.ReadS32( id );
	in.ReadS32( a.player );
	ReadVector( in, a.centre );
	in.ReadU32( w[0] );
	in.ReadU32( w[1] );
	in.ReadU32( w[2] );
	a.innerStart = BitsFloat( w[0] );
	a.outerStart = BitsFloat( w[1] );
	a.innerEnd = BitsFloat( w[2] );
	in.ReadFloat( a.outerEnd );
	in.ReadU32( a.startTime );
	in.ReadU32( a.duration );
	in.ReadU8( a.measure3D );
	in.ReadU8( a.oncePerTarget );
	in.ReadU8( a.fade );
	in.ReadU32( w[0] );
	in.ReadU32( w[1] );
	a.innerRadius = BitsFloat( w[0] );
	a.outerRadius = BitsFloat( w[1] );
	in.ReadU8( a.affectsUnits );
	in.ReadU8( a.affectsBuildings );
	in.ReadU8( a.affectsObjects );
	// The hit lists keep only handles of the right kind. Units are limited to the unit pool, while
	// buildings and map objects may use slots 0 to 65535.
	ReadWords( in, a.unitsHit, IsUnitWord );
	ReadWords( in, a.buildingsHit, []( uint32_t h ) { return NamesSlot( h, OBJECT_KIND_BUILDING, 0x10000u ); } );
	ReadWords( in, a.objectsHit, []( uint32_t h ) { return NamesSlot( h, OBJECT_KIND_MAP_OBJECT, 0x10000u ); } );
	in.ReadU8( a.affectsEnemies );
	in.ReadU8( a.affectsAllies );
	in.ReadU8( a.affectsNeutrals );
	ReadBits( in, a.unitTypes, 80 );
	ReadBits( in, a.buildingTypes, 42 );
	ReadBits( in, a.objectTypes, 562 );
	for ( uint32_t &x : w ) {
		in.ReadU32( x );
	}
	a.knockBackAngle = BitsFloat( w[0] );
	a.angleSpread = BitsFloat( w[1] );
	a.knockBackStrength = BitsFloat( w[2] );
	a.strengthSpread = BitsFloat( w[3] );
	a.damage = BitsFloat( w[4] );
	a.healthFraction = BitsFloat( w[5] );
	// Version 1 records end at the six words, so the flag is 0 for them.
	a.keepWhole = 0;
	if ( version >= 2 ) {
		in.ReadU8( a.keepWhole );
	}
	return in.IsOk() && id == a.id;
}

/*
================
Place of power and technique records
================
*/
void WritePlace( Q_ByteWriter &out, const PlaceOfPower &p ) {
	// The radius and the bonus values are not written, because SetType derives them again from the
	// type's row when the record is read.
	out.WriteS32( p.type );
	out.WriteS32( p.id );
	out.WriteU32( p.hostObject );
	out.WriteU32( p.hostBuilding );
	out.WriteS32( p.owner );
	out.WriteS32( 0 );
	WriteWords( out, p.affectedUnits );
	out.WriteU32( p.scoreTimer );
}

// Reads the type into a local and applies it last: SetType runs only if the bytes were read and
// the id matches, and it returns false for a type without a row, which refuses the record.
bool ReadPlace( Q_ByteReader &in, PlaceOfPower &p, int32_t version ) {
	int32_t type = -1, id = -1;
	in.ReadS32( type );
	in.ReadS32( id );
	in.ReadU32( p.hostObject );
	in.ReadU32( p.hostBuilding );
	in.ReadS32( p.owner );
	in.Skip( 4 );
	ReadWords( in, p.affectedUnits, IsUnitWord );
	// Version 1 has no payout time, so such a place comes back with no timer, the same state that
	// Clear gives.
	p.scoreTimer = PlaceOfPower::NO_TIMER;
	if ( version >= 2 ) {
		in.ReadU32( p.scoreTimer );
	}
	return in.IsOk() && id == p.id && p.SetType( type );
}

bool ReadTechnique( Q_ByteReader &in, TechniqueGrant &g, int32_t version ) {
	int32_t id = -1;
	in.ReadS32( g.technique );
	in.ReadS32( id );
	in.ReadS32( g.player );
	// Version 1 records carry a counted list of words after the player. It is passed over, because
	// the next record begins behind it.
	if ( version < 2 ) {
		uint32_t count = 0;
		if ( in.ReadCount( count, 4 ) ) {
			in.Skip( 4ull * count );
		}
	}
	// The range is tested before the row is looked up; an unknown technique leaves a null row,
	// which refuses the record below.
	g.row = g.technique >= 0 && g.technique < TechniqueManager::NUM_TECHNIQUES ? TechniqueRow( g.technique ) : nullptr;
	return in.IsOk() && id == g.id && g.row != nullptr;
}

// Reads the block's count; false when the records cannot be in the bytes left.
bool ReadBlockCount( Q_ByteReader &in, uint32_t &count, uint32_t maximum, uint32_t minimumRecord ) {
	return in.ReadCountMax( count, maximum, minimumRecord );
}

} // namespace

/*
===============================================================================

	Gameplay effects (block 1)

===============================================================================
*/

bool GameplayEffectManager::SaveState( Q_File &file ) const {
	// A manager that is not set up writes a count of 0, so the block exists either way and the
	// next one is found. The records go out in active-list order, which the continuation relies
	// on.
	Q_ByteWriter out( file );
	out.WriteU32( pool != nullptr ? activeCount : 0u );
	for ( const GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
		out.WriteS32( static_cast<int32_t>( e->poolIndex ) );
		WriteEffect( out, *e );
	}
	return out.Flush();
}

bool GameplayEffectManager::LoadState( Q_File &file ) {
	// One expression for two cases: without a pool, Init must succeed; with one, ReleaseAll
	// empties it and the comma's `false` lets the load go on.
	if ( pool == nullptr ? !Init() : ( ReleaseAll(), false ) ) {
		return false;
	}
	const int32_t version = GetSavedClassVersion( SAVED_GAMEPLAY_EFFECT );
	// The number of timers per record is a property of the saved file, so it is not taken from
	// NUM_TIMERS.
	const int32_t timers = g_SavedArrayCounts.effectTimers;
	Q_ByteReader  in( file );
	uint32_t	  count = 0;
	// Refused before any slot is taken; the manager has already been emptied by then.
	if ( !ReadBlockCount( in, count, POOL_SIZE, 100 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t id = -1;
		in.ReadS32( id );
		GameplayEffect *e = in.IsOk() && id >= 0 ? TakeFreeEffect( static_cast<uint32_t>( id ) ) : nullptr;
		if ( e == nullptr ) {
			GameplayEffect scratch; // an id out of the pool or read twice: the record is read past
			// The scratch effect gets the key as its index, so that ReadEffect's comparison of key
			// and id works for a record that is being dropped as well.
			scratch.poolIndex = static_cast<uint32_t>( id );
			if ( !in.IsOk() || !ReadEffect( in, scratch, version, timers ) ) {
				ReleaseAll();
				return false;
			}
			scratch.parent = nullptr;
			continue;
		}
		// A failed read may leave this effect half filled and the earlier ones live, so all of
		// them are released.
		if ( !ReadEffect( in, *e, version, timers ) ) {
			ReleaseAll();
			return false;
		}
	}
	return in.IsOk();
}

bool GameplayEffectManager::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU8( pool != nullptr ? 1 : 0 );
	if ( pool != nullptr ) {
		WriteFreeOrder( out, pool, freeHead );
		// Written for all slots, free ones included, because a free slot has a generation too and
		// a link made earlier may still be compared with it.
		for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
			out.WriteU32( pool[i].poolGeneration );
		}
		// These entries carry no index: they are matched by their position in the active list
		// alone.
		for ( const GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
			out.WriteS32( e->ownerPlayer );
			out.WriteU32( e->lastUpdateTime );
			out.WriteU32( e->sourceUnit );
			out.WriteU32( e->sourceBuilding );
			out.WriteU32( e->sourceObject );
		}
	}
	return out.Flush();
}

bool GameplayEffectManager::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	uint8_t		 setUp = 0;
	in.ReadU8( setUp );
	if ( !in.IsOk() || setUp != ( pool != nullptr ? 1 : 0 ) ) {
		return false;
	}
	if ( pool == nullptr ) {
		return true;
	}
	// Depends on LoadState having run, since inActiveList decides which records the saved list may
	// name.
	if ( !ReadFreeOrder( in, pool, static_cast<int32_t>( POOL_SIZE ), freeHead, freeTail,
						 []( const GameplayEffect &e ) { return e.inActiveList != 0; } ) ) {
		return false;
	}
	// Replaces the generations left by the section's load. The generations saved with gear and
	// casts belong to these values.
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		in.ReadU32( pool[i].poolGeneration );
	}
	// Walks the list in the order SaveContinuation did; a different order would give one effect
	// the owner and source of another.
	for ( GameplayEffect *e = GetFirstActive(); e != nullptr; e = GetNextActive( e ) ) {
		in.ReadS32( e->ownerPlayer );
		in.ReadU32( e->lastUpdateTime );
		in.ReadU32( e->sourceUnit );
		in.ReadU32( e->sourceBuilding );
		in.ReadU32( e->sourceObject );
	}
	return in.IsOk();
}

// Writes only the occupied slots, each with its number. A handle of 0 marks an empty slot, so the
// table must not use 0 for a real entry.
bool EffectArmourBonus::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	uint32_t	 used = 0;
	for ( uint32_t i = 0; i < SLOTS; i++ ) {
		used += handles[i] != 0 ? 1u : 0u;
	}
	out.WriteU32( used );
	for ( uint32_t i = 0; i < SLOTS; i++ ) {
		if ( handles[i] != 0 ) {
			out.WriteU32( i );
			out.WriteU32( handles[i] );
			out.WriteFloat( bonus[i] );
		}
	}
	return out.Flush();
}

bool EffectArmourBonus::LoadState( Q_File &file ) {
	Clear();
	Q_ByteReader in( file );
	uint32_t	 used = 0;
	// An entry is 12 bytes: slot, handle and bonus, 4 each.
	if ( !in.ReadCountMax( used, SLOTS, 12 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < used; i++ ) {
		uint32_t slot = SLOTS;
		in.ReadU32( slot );
		// Clear has emptied the table, so a handle already in the slot means that the file names
		// the slot twice.
		if ( !in.IsOk() || slot >= SLOTS || handles[slot] != 0 ) {
			Clear();
			return false;
		}
		in.ReadU32( handles[slot] );
		in.ReadFloat( bonus[slot] );
	}
	return in.IsOk();
}

/*
===============================================================================

	Battle gear (block 2)

===============================================================================
*/

bool BattleGearManager::SaveState( Q_File &file ) const {
	// The id goes out twice, as the key that picks the slot and inside the record, where LoadState
	// compares the two.
	Q_ByteWriter out( file );
	out.WriteU32( pool != nullptr ? activeCount : 0u );
	for ( const BattleGear *g = GetFirstActive(); g != nullptr; g = GetNextActive( g ) ) {
		out.WriteS32( g->id );
		out.WriteS32( g->type );
		out.WriteS32( g->id );
		out.WriteU32( g->ownerUnit );
		out.WriteU8( g->suppressed );
		out.WriteU32( g->effectIndex );
		out.WriteU8( 0 );
	}
	WriteBits( out, enabledTypes, NUM_BATTLE_GEAR_TYPES );
	out.WriteU32( 0 ); // the target circle's decal pool, presentation: empty
	out.WriteS32( -1 );
	out.WriteS32( -1 );
	out.WriteU8( 0 );
	return out.Flush();
}

bool BattleGearManager::LoadState( Q_File &file ) {
	// Init also serves to start over: it is called again on failure below to drop the gear read so
	// far.
	if ( !Init() ) {
		return false;
	}
	Q_ByteReader in( file );
	uint32_t	 count = 0;
	// 18 bytes are the record behind its key: type 4, id 4, owner 4, flag 1, effect 4, targeted 1.
	if ( !ReadBlockCount( in, count, POOL_SIZE, 18 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t	   key = -1;
		BattleGear scratch;
		in.ReadS32( key );
		BattleGear *g = in.IsOk() ? TakeFromFreeList( key ) : nullptr;
		// When the key gives no free record, the fields go into the scratch gear so that the read
		// position stays right, and the loop moves on without linking anything.
		BattleGear &r = g != nullptr ? *g : scratch;
		int32_t		id = -1;
		uint8_t		targeted = 0;
		in.ReadS32( r.type );
		in.ReadS32( id );
		in.ReadU32( r.ownerUnit );
		in.ReadU8( r.suppressed );
		in.ReadU32( r.effectIndex );
		in.ReadU8( targeted );
		r.typeRow = GetBattleGearRow( r.type );
		if ( !in.IsOk() || r.typeRow == nullptr || ( g != nullptr && id != key ) ) {
			Init();
			return false;
		}
		if ( g == nullptr ) {
			continue;
		}
		// The effect is looked up in the pool block 1 has filled. Gear naming an effect that was
		// not loaded gets NO_EFFECT and generation 0. Past this test, an index other than
		// NO_EFFECT implies that `e` is not null.
		GameplayEffect *e = r.effectIndex != BattleGear::NO_EFFECT ? g_GameplayEffectManager.GetEffect( r.effectIndex ) : nullptr;
		r.effectIndex = e != nullptr && !e->IsReleasedEffect() ? r.effectIndex : BattleGear::NO_EFFECT;
		r.effectGeneration = r.effectIndex != BattleGear::NO_EFFECT ? e->poolGeneration : 0;
		if ( r.effectIndex != BattleGear::NO_EFFECT ) {
			// The callback is a pointer and cannot be saved, so it is attached again. It is given
			// the pool record, which outlives this loop, not the scratch one.
			e->SetRechargeCallback( BattleGear::OnRechargeStarted, g );
		}
	}
	// Starts at 1 so that a failed read cannot pass for the 0 that is required below.
	uint32_t decals = 1;
	int32_t	 decal = -1, aimed = -1;
	uint8_t	 aiming = 0;
	ReadBits( in, enabledTypes, NUM_BATTLE_GEAR_TYPES );
	in.ReadU32( decals );
	in.ReadS32( decal );
	in.ReadS32( aimed );
	in.ReadU8( aiming );
	if ( !in.IsOk() || decals != 0 ) { // the circle's pool is written empty; a decal in it is not ours
		Init();
		return false;
	}
	HideTargetCircle();
	return true;
}

bool BattleGearManager::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU8( pool != nullptr ? 1 : 0 );
	if ( pool != nullptr ) {
		WriteFreeOrder( out, pool, freeHead );
		for ( const BattleGear *g = GetFirstActive(); g != nullptr; g = GetNextActive( g ) ) {
			// The block's record has no field for these two, so they follow in active-list order,
			// without ids.
			out.WriteU32( g->ownerObject );
			out.WriteU32( g->effectGeneration );
		}
	}
	return out.Flush();
}

bool BattleGearManager::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	uint8_t		 setUp = 0;
	in.ReadU8( setUp );
	if ( !in.IsOk() || setUp != ( pool != nullptr ? 1 : 0 ) ) {
		return false;
	}
	if ( pool == nullptr ) {
		return true;
	}
	if ( !ReadFreeOrder( in, pool, POOL_SIZE, freeHead, freeTail, []( const BattleGear &g ) { return g.inActiveList != 0; } ) ) {
		return false;
	}
	for ( BattleGear *g = GetFirstActive(); g != nullptr; g = GetNextActive( g ) ) {
		// Replaces the generation LoadState took from the effect's slot with the one the gear had
		// when saved, so a link that was already stale does not come back looking current.
		in.ReadU32( g->ownerObject );
		in.ReadU32( g->effectGeneration );
	}
	return in.IsOk();
}

/*
===============================================================================

	Growing magic areas (block 3)

===============================================================================
*/

bool GrowingMagicRadiusManager::SaveState( Q_File &file ) const {
	// An area's id is written as the key and again by WriteArea; ReadArea returns false if they
	// differ.
	Q_ByteWriter out( file );
	out.WriteU32( pool != nullptr ? activeCount : 0u );
	for ( const GrowingMagicRadius *a = GetFirstActive(); a != nullptr; a = GetNextActive( a ) ) {
		out.WriteS32( a->id );
		WriteArea( out, *a );
	}
	return out.Flush();
}

bool GrowingMagicRadiusManager::LoadState( Q_File &file ) {
	// Init for a manager without a pool, otherwise Reset; only a failed Init ends the load here.
	if ( pool == nullptr ? !Init() : ( Reset(), false ) ) {
		return false;
	}
	const int32_t version = GetSavedClassVersion( SAVED_GROWING_MAGIC_RADIUS );
	Q_ByteReader  in( file );
	uint32_t	  count = 0;
	if ( !ReadBlockCount( in, count, POOL_SIZE, 100 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t key = -1;
		in.ReadS32( key );
		GrowingMagicRadius *a = in.IsOk() ? TakeFromFreeList( key ) : nullptr;
		GrowingMagicRadius	scratch;
		// With the key as its id, the scratch area passes the id test, so a record for which no
		// free slot was found is read past without refusing the block.
		scratch.id = key;
		if ( !ReadArea( in, a != nullptr ? *a : scratch, version ) ) {
			Reset();
			return false;
		}
	}
	return in.IsOk();
}

bool GrowingMagicRadiusManager::SaveContinuation( Q_File &file ) const { return SavePoolContinuation( file, pool, freeHead ); }

bool GrowingMagicRadiusManager::LoadContinuation( Q_File &file ) {
	// `live` is the mark of a used record here, where effects, gear and casts use inActiveList.
	return LoadPoolContinuation( file, pool, POOL_SIZE, freeHead, freeTail, []( const GrowingMagicRadius &a ) { return a.live != 0; } );
}

/*
===============================================================================

	Places of power (block 4)

===============================================================================
*/

bool PlaceOfPowerManager::SaveState( Q_File &file ) const {
	// An empty count is written when there is no pool; otherwise the places go out in list order,
	// the order in which the bonus queries walk them.
	Q_ByteWriter out( file );
	out.WriteU32( pool != nullptr ? activeCount : 0u );
	for ( const PlaceOfPower *p = GetFirst(); p != nullptr; p = GetNext( p ) ) {
		out.WriteS32( p->id );
		WritePlace( out, *p );
	}
	return out.Flush();
}

bool PlaceOfPowerManager::LoadState( Q_File &file ) {
	if ( pool == nullptr ? !Init() : ( Reset(), false ) ) {
		return false;
	}
	const int32_t version = GetSavedClassVersion( SAVED_PLACE_OF_POWER );
	Q_ByteReader  in( file );
	uint32_t	  count = 0;
	// 32 bytes are the smallest record, version 1 with no affected units: key 4, type 4, id 4, two
	// hosts 8, owner 4, spare word 4, unit count 4. Version 2 adds 4 for the payout time.
	if ( !ReadBlockCount( in, count, POOL_SIZE, 32 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t key = -1;
		in.ReadS32( key );
		PlaceOfPower *p = in.IsOk() ? TakeFromFreeList( key ) : nullptr;
		PlaceOfPower  scratch;
		scratch.id = key;
		// A place that fails to read takes the others with it: Reset returns every record, so no
		// half-loaded set of bonuses remains.
		if ( !ReadPlace( in, p != nullptr ? *p : scratch, version ) ) {
			Reset();
			return false;
		}
	}
	return in.IsOk();
}

bool PlaceOfPowerManager::SaveContinuation( Q_File &file ) const { return SavePoolContinuation( file, pool, freeHead ); }

bool PlaceOfPowerManager::LoadContinuation( Q_File &file ) {
	return LoadPoolContinuation( file, pool, POOL_SIZE, freeHead, freeTail, []( const PlaceOfPower &p ) { return p.live != 0; } );
}

/*
===============================================================================

	Techniques (block 5)

===============================================================================
*/

bool TechniqueManager::SaveState( Q_File &file ) const {
	// Writes the record inline in the order ReadTechnique expects: the key, then technique, id and
	// player.
	Q_ByteWriter out( file );
	out.WriteU32( pool != nullptr ? activeCount : 0u );
	for ( const TechniqueGrant *g = GetFirst(); g != nullptr; g = GetNext( g ) ) {
		out.WriteS32( g->id );
		out.WriteS32( g->technique );
		out.WriteS32( g->id );
		out.WriteS32( g->player );
	}
	return out.Flush();
}

bool TechniqueManager::LoadState( Q_File &file ) {
	if ( pool == nullptr ? !Init() : ( ReleaseAll(), false ) ) {
		return false;
	}
	const int32_t version = GetSavedClassVersion( SAVED_TECHNIQUE );
	Q_ByteReader  in( file );
	uint32_t	  count = 0;
	// 16 bytes are four words: key, technique, id and player. A version 1 record is longer by its
	// counted list.
	if ( !ReadBlockCount( in, count, POOL_SIZE, 16 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t key = -1;
		in.ReadS32( key );
		TechniqueGrant *g = in.IsOk() ? TakeFromFreeList( key ) : nullptr;
		TechniqueGrant	scratch;
		// Lets ReadTechnique's id test succeed for a grant that has no free slot; its bytes are
		// consumed and the grant is dropped.
		scratch.id = key;
		if ( !ReadTechnique( in, g != nullptr ? *g : scratch, version ) ) {
			ReleaseAll();
			return false;
		}
	}
	return in.IsOk();
}

bool TechniqueManager::SaveContinuation( Q_File &file ) const { return SavePoolContinuation( file, pool, freeHead ); }

bool TechniqueManager::LoadContinuation( Q_File &file ) {
	return LoadPoolContinuation( file, pool, POOL_SIZE, freeHead, freeTail, []( const TechniqueGrant &g ) { return g.live != 0; } );
}

/*
===============================================================================

	Global spell casts (block 6)

===============================================================================
*/

bool GlobalSpellManager::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( pool != nullptr ? activeCount : 0u );
	for ( const GlobalSpellCast *c = GetFirstActive(); c != nullptr; c = GetNextActive( c ) ) {
		out.WriteS32( c->id );
		WriteCast( out, *c );
	}
	// The per-player part follows even when there is no pool. The mask is copied to a 32-bit word
	// first, because WriteBits reads whole words.
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		const uint32_t bits = available[p];
		out.WriteU8( mayCast[p] );
		WriteBits( out, &bits, NUM_GLOBAL_SPELL_TYPES );
	}
	return out.Flush();
}

bool GlobalSpellManager::LoadState( Q_File &file ) {
	if ( pool == nullptr && !Init() ) {
		return false;
	}
	// Runs whether or not Init was just called, so the records are all free before the loop takes
	// them by id.
	ResetForGame();
	const int32_t version = GetSavedClassVersion( SAVED_GLOBAL_SPELL_CAST );
	Q_ByteReader  in( file );
	uint32_t	  count = 0;
	if ( !ReadBlockCount( in, count, POOL_SIZE, 60 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t id = -1;
		in.ReadS32( id );
		// Stricter than the other blocks: an id out of range or read twice refuses the load
		// instead of being read past. The range tests must come before the index is used.
		if ( !in.IsOk() || id < 0 || id >= POOL_SIZE || pool[id].inActiveList != 0 ) {
			ResetForGame();
			return false;
		}
		GlobalSpellCast &c = pool[id];
		// Moves the record from the free list to the tail of the active list, which rebuilds the
		// saved order. The flag and the count have to change with it, since ReadFreeOrder judges a
		// record by the flag.
		Unlink( c, freeHead, freeTail );
		LinkTail( c, activeHead, activeTail );
		c.inActiveList = 1;
		activeCount++;
		if ( !ReadCast( in, c, version ) ) {
			ResetForGame();
			return false;
		}
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		uint32_t bits = 0;
		in.ReadU8( mayCast[p] );
		ReadBits( in, &bits, NUM_GLOBAL_SPELL_TYPES );
		// ReadBits has cleared the bits from NUM_GLOBAL_SPELL_TYPES up, so the narrower type loses
		// nothing as long as there are at most 16 spell types.
		available[p] = static_cast<uint16_t>( bits );
	}
	// The casts may be fine while the player values are cut short, so this failure resets
	// everything as well.
	if ( !in.IsOk() ) {
		ResetForGame();
		return false;
	}
	return true;
}

bool GlobalSpellManager::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU8( pool != nullptr ? 1 : 0 );
	if ( pool != nullptr ) {
		WriteFreeOrder( out, pool, freeHead );
		for ( const GlobalSpellCast *c = GetFirstActive(); c != nullptr; c = GetNextActive( c ) ) {
			// One word per active cast, in list order; the cast record itself has no field for it.
			out.WriteU32( c->effectGeneration );
		}
	}
	return out.Flush();
}

bool GlobalSpellManager::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	uint8_t		 setUp = 0;
	in.ReadU8( setUp );
	if ( !in.IsOk() || setUp != ( pool != nullptr ? 1 : 0 ) ) {
		return false;
	}
	if ( pool == nullptr ) {
		return true;
	}
	if ( !ReadFreeOrder( in, pool, POOL_SIZE, freeHead, freeTail, []( const GlobalSpellCast &c ) { return c.inActiveList != 0; } ) ) {
		return false;
	}
	for ( GlobalSpellCast *c = GetFirstActive(); c != nullptr; c = GetNextActive( c ) ) {
		// ReadCast took the generation from the slot as it was then. The saved one restores the
		// state of the link, including a mismatch if the slot had been reused before saving.
		in.ReadU32( c->effectGeneration );
	}
	return in.IsOk();
}

/*
===============================================================================

	The section

===============================================================================
*/

void SetIconSpriteBlock( PowersBlockWriter write, PowersBlockReader read ) {
	// Writer and reader belong together: a block written by one must be readable by the other, so
	// both are set in one call.
	s_IconWrite = write;
	s_IconRead = read;
}

bool SavePowersSection( Q_File &file ) {
	// The order of these calls is the layout of the section. The first failure stops the rest, and
	// the section is then incomplete.
	if ( !g_GameplayEffectManager.SaveState( file ) || !g_BattleGearManager.SaveState( file ) ||
		 !g_GrowingMagicRadiusManager.SaveState( file ) || !g_PlaceOfPowerManager.SaveState( file ) ||
		 !g_TechniqueManager.SaveState( file ) || !g_GlobalSpellManager.SaveState( file ) || !g_GameEventQueue.SaveState( file ) ) {
		return false;
	}
	if ( s_IconWrite != nullptr ) {
		return s_IconWrite( file );
	}
	// Stands in for an icon block with no entries: a count of 0 and one more word.
	Q_ByteWriter out( file );
	out.WriteU32( 0 );
	out.WriteU32( 0 );
	return out.Flush();
}

bool LoadPowersSection( Q_File &file ) {
	// Gear of the game before goes first: its release must not reach the effects read here.
	if ( !g_BattleGearManager.Init() ) {
		return false;
	}
	// Effects come first because gear and casts turn their effect indexes into links while being
	// read. The rest follows the order in which the section is written.
	if ( !g_GameplayEffectManager.LoadState( file ) || !g_BattleGearManager.LoadState( file ) ||
		 !g_GrowingMagicRadiusManager.LoadState( file ) || !g_PlaceOfPowerManager.LoadState( file ) ||
		 !g_TechniqueManager.LoadState( file ) || !g_GlobalSpellManager.LoadState( file ) || !g_GameEventQueue.LoadState( file ) ) {
		return false;
	}
	// Sections of a format below 3 end here, so trying to read an icon block would take bytes that
	// belong to something else.
	if ( g_SaveFormatVersion < 3 ) {
		return true;
	}
	if ( s_IconRead != nullptr ) {
		return s_IconRead( file );
	}
	Q_ByteReader in( file );
	// Starts at 1, so that a failed read does not look like an empty block.
	uint32_t	 count = 1;
	in.ReadU32( count );
	in.Skip( 4 );
	// With no reader registered only an empty block is accepted, as there is nothing to take in
	// its entries.
	return in.IsOk() && count == 0;
}

namespace {

/*
================
Fastened models

The models an effect fastened to units (opcode 88) come back with their units in section 15, by attachment
index; the effect's slots name those indexes: per live effect with one, its pool index and three indexes (-1
none). An index that names no attachment brought back with a model leaves the slot empty.
================
*/
bool SaveKeptAttachments( Q_File &file ) {
	Q_ByteWriter out( file );
	// This count and the skip in the second loop use the same condition; if they differed, the
	// loader would read the wrong number of entries.
	uint32_t	 count = 0;
	for ( const GameplayEffect *e = g_GameplayEffectManager.GetFirstActive(); e != nullptr; e = g_GameplayEffectManager.GetNextActive( e ) ) {
		count += std::any_of( std::begin( e->keptAttachments ), std::end( e->keptAttachments ), []( const void *a ) { return a != nullptr; } ) ? 1u : 0u;
	}
	out.WriteU32( count );
	for ( const GameplayEffect *e = g_GameplayEffectManager.GetFirstActive(); e != nullptr; e = g_GameplayEffectManager.GetNextActive( e ) ) {
		if ( std::none_of( std::begin( e->keptAttachments ), std::end( e->keptAttachments ), []( const void *a ) { return a != nullptr; } ) ) {
			continue;
		}
		out.WriteU32( e->poolIndex );
		for ( const void *a : e->keptAttachments ) {
			// The slots are held as untyped pointers, so each is cast back to ask for the
			// attachment's index.
			out.WriteS32( a != nullptr ? static_cast<const DynamicModelAttachment *>( a )->GetIndex() : -1 );
		}
	}
	return out.Flush();
}

// Finds a used attachment by its index. It must also have a model, so the attachments have to be
// loaded before the continuation is read; otherwise the result is null.
DynamicModelAttachment *LoadedAttachment( int32_t index ) {
	for ( Q_List<DynamicModelAttachment>::Node *n = g_DynamicModelAttachmentManager.GetUsedList().GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->GetIndex() == index && n->data->GetModelInstance() != nullptr ) {
			return n->data;
		}
	}
	return nullptr;
}

// A count past the pool, an effect that is not live or named twice, an index outside -1 to 15: refused.
bool LoadKeptAttachments( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 count = 0;
	// An entry is the pool index and one index per kept slot: 16 bytes with three slots.
	if ( !in.ReadCountMax( count, GameplayEffectManager::POOL_SIZE, 4 + 4 * GameplayEffect::NUM_KEPT ) ) {
		return false;
	}
	std::vector<uint8_t> named( GameplayEffectManager::POOL_SIZE, 0 );
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t index = NO_WORD;
		int32_t	 slots[GameplayEffect::NUM_KEPT] = {};
		in.ReadU32( index );
		for ( int32_t &slot : slots ) {
			in.ReadS32( slot );
		}
		GameplayEffect *e = in.IsOk() && index < GameplayEffectManager::POOL_SIZE ? g_GameplayEffectManager.GetEffect( index ) : nullptr;
		// The index was checked against the pool before GetEffect, and a null effect ends this
		// test before `named` is indexed. An entry is checked whole before any of its slots is
		// stored.
		if ( e == nullptr || e->IsReleasedEffect() || named[index] != 0 ||
			 std::any_of( std::begin( slots ), std::end( slots ), []( int32_t a ) { return a < -1 || a >= DynamicModelAttachmentManager::NUM_ATTACHMENTS; } ) ) {
			return false;
		}
		named[index] = 1;
		for ( int32_t k = 0; k < GameplayEffect::NUM_KEPT; k++ ) {
			// An index in range that finds no loaded attachment is not an error: the slot is just
			// left empty.
			e->keptAttachments[k] = slots[k] >= 0 ? LoadedAttachment( slots[k] ) : nullptr;
		}
	}
	return in.IsOk();
}

} // namespace

// The inner block ends the version's writer, already flushed, before the managers open writers of
// their own on the same file; bytes still held back would otherwise land behind theirs.
bool SavePowersContinuation( Q_File &file ) {
	{
		Q_ByteWriter out( file );
		out.WriteU32( CONTINUATION_VERSION );
		if ( !out.Flush() ) {
			return false;
		}
	}
	// This order is the layout of the continuation. The armour bonuses stand right after the
	// effects, and the fastened models come last, where version 1 simply stops.
	return g_GameplayEffectManager.SaveContinuation( file ) && g_EffectArmourBonus.SaveState( file ) &&
		   g_BattleGearManager.SaveContinuation( file ) && g_GrowingMagicRadiusManager.SaveContinuation( file ) &&
		   g_PlaceOfPowerManager.SaveContinuation( file ) && g_TechniqueManager.SaveContinuation( file ) &&
		   g_GlobalSpellManager.SaveContinuation( file ) && g_GameEventQueue.SaveContinuation( file ) && SaveKeptAttachments( file );
}

// Reads the continuation over managers that LoadPowersSection has already filled. On false some of
// them may have taken their part and others not, so the caller must treat the load as failed.
bool LoadPowersContinuation( Q_File &payload ) {
	uint32_t version = 0;
	{
		Q_ByteReader in( payload );
		// Accepts versions 1 and 2; a newer one is refused because its layout is not known here.
		if ( !in.ReadU32( version ) || version < 1 || version > CONTINUATION_VERSION ) {
			return false;
		}
	}
	// The models are read only from version 2 on. They also need the effects to be live again,
	// since an entry that names a released effect is refused.
	return g_GameplayEffectManager.LoadContinuation( payload ) && g_EffectArmourBonus.LoadState( payload ) &&
		   g_BattleGearManager.LoadContinuation( payload ) && g_GrowingMagicRadiusManager.LoadContinuation( payload ) &&
		   g_PlaceOfPowerManager.LoadContinuation( payload ) && g_TechniqueManager.LoadContinuation( payload ) &&
		   g_GlobalSpellManager.LoadContinuation( payload ) && g_GameEventQueue.LoadContinuation( payload ) &&
		   ( version < 2 || LoadKeptAttachments( payload ) );
}

// Gives gear lying with a map object its owner again, working from the objects' own gear lists.
// The gear block has no field for ownerObject, so objects and gear must both be loaded before this
// runs.
void FinishPowersLoad() {
	if ( !g_BattleGearManager.IsInitialised() ) {
		return;
	}
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( o->GetBattleGearCount() == 0 ) {
			continue;
		}
		for ( int32_t type = 0; type < NUM_BATTLE_GEAR_TYPES; type++ ) {
			const uint32_t item = o->FindBattleGear( type );
			// FindBattleGear gives the gear id plus one, with 0 for none: an item of 5 means gear
			// 4.
			BattleGear	  *g = item != 0 ? g_BattleGearManager.FindBattleGear( static_cast<int32_t>( item - 1u ) ) : nullptr;
			// The type must agree, in case the id now belongs to other gear, and gear that a unit
			// owns is left to that unit.
			if ( g != nullptr && g->type == type && g->ownerUnit == BattleGear::NO_HANDLE ) {
				g->ownerObject = o->GetHandleWord();
			}
		}
	}
}
