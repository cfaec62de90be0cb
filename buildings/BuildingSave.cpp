/*
 * Saves and loads the state of weapons, catapults, placement previews, buildings and building
 * images, in that order, and a separate continuation with free list orders and values the main
 * records lack. LoadBuildingsSection resets the managers and then reads each part; parts refer to
 * one another by handle or index, so the order of the parts matters. LoadBuildingsContinuation
 * needs the lists the section has filled, and FinishBuildingsLoad drops stale weapon targets and
 * restores images once the section is in. A reader that returns false may leave its objects partly
 * filled.
 */
#include "buildings/BuildingSave.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/CatapultManager.h"
#include "buildings/GhostBuilding.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "terrain/Q_Terrain.h"
#include "units/ProjectileEngine.h"
#include "units/ProjectileManager.h"
#include "units/UnitManagerClass.h"
#include "world/Level.h"
#include "world/ObjectManager.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/SpatialIndexes.h"
#include "world/VisualModelInstance.h"
#include "world/WorldModelInstance.h"

/*
===============================================================================

	Section 16 records

	The building record keeps the members it has a place for and writes the
	reset value of the rest: the control group (buildings have none of their
	own) and the spare word as -1, the per-type bytes as 0. The model record
	is preceded by a byte that says whether the building's model is an
	instance with a record of its own (models of the tests have none).

	Rally points are the gather points: position, ignore-enemies and
	run flags as the two option bytes, the target handle. The gatherers are
	the workers inside, the region is the terrain cell, the computer area
	the planner's tag.

	The preview and visual-building records carry the same model byte
	before their model records. A preview's kind is its hint word (0 a
	planned building its owner's builders claim, 1 a site hint), its state
	the ghost state (0 claimed, 1 unclaimed since field 16, 2 fading since
	field 15, 3 expired); it writes the blink floor of a full-depth blink
	(0.1). A visual building's first word is the animation it copied from
	its building, its update bytes the dropped-decals and paused flags,
	its float word the copied progress; the blink fields are the flash.
	Both write their kept vector as (0, 0, 0, 1) and read it past. Decals
	are written as their handles (-1 none); those of the file that no
	longer name a live decal are dropped. The power circle has no field:
	a loaded image of a building makes it again.

===============================================================================
*/

namespace {

// The largest element count accepted for lists that have no pool size to bound them. A larger
// count in the file fails the load; the writers do not check against it.
constexpr uint32_t MAX_LIST = 4096;
constexpr uint32_t CONTINUATION_VERSION = 2;

// Four floats, 16 bytes, with w included. The element sizes passed to ReadCountMax further down
// count on this, such as 20 for a work slot: a vector and one handle word.
void WriteVector( Q_ByteWriter &out, const Q_Vector &v ) {
	out.WriteFloat( v.x );
	out.WriteFloat( v.y );
	out.WriteFloat( v.z );
	out.WriteFloat( v.w );
}

// Stops at the first float that cannot be read. Callers that ignore the result test the reader's
// IsOk later, before they report success.
bool ReadVector( Q_ByteReader &in, Q_Vector &v ) {
	return in.ReadFloat( v.x ) && in.ReadFloat( v.y ) && in.ReadFloat( v.z ) && in.ReadFloat( v.w );
}

// A decal by its handle word: none is 0 in memory and -1 in the file.
uint32_t DecalWord( uint32_t decal ) {
	return decal != 0 ? decal : ObjectHandle::NONE;
}

// A decal word of the file that names a live decal (the decals section is read earlier), else none.
uint32_t LiveDecal( uint32_t word ) {
	const ObjectHandle h( word );
	if ( word == ObjectHandle::NONE || word == 0 || h.IsReleased() || h.GetKind() != OBJECT_KIND_DECAL ) {
		return 0;
	}
	// Without a resolve service nothing can confirm the decal, and the word is kept as it stands.
	return g_BuildingDrawServices.resolveDecal == nullptr || g_BuildingDrawServices.resolveDecal( word ) ? word : 0;
}

// The word becomes 0 whether or not a release service is installed, so a second call on the same
// member does nothing.
void DropDecal( uint32_t &decal ) {
	if ( decal != 0 && g_BuildingDrawServices.releaseDecal != nullptr ) {
		g_BuildingDrawServices.releaseDecal( decal );
	}
	decal = 0;
}

// What previews and images keep of the 16 bytes the file holds for them: nothing; a new one writes this.
const Q_Vector KEPT_VECTOR( 0.0f, 0.0f, 0.0f, 1.0f );

// The blink floor of a preview, whose blinks always run to 0: a full depth clamped to the lowest floor.
constexpr float PREVIEW_BLINK_FLOOR = 0.1f;

// Writes a count and then one handle word per object in list order, which is the layout
// ReadHandleList expects.
template <class T>
void WriteHandleList( Q_ByteWriter &out, const Q_List<T> &list ) {
	out.WriteU32( list.GetCount() );
	for ( const typename Q_List<T>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteU32( n->data->GetHandleWord() );
	}
}

// A render list of handles: each that names a live object (`live` gives it or null) joins the list once; a
// count past the pool or the bytes left fails.
template <class T, class Live>
bool ReadHandleList( Q_ByteReader &in, Q_List<T> &list, uint32_t poolSize, Live live ) {
	uint32_t count = 0;
	// The last argument is the size of one element in bytes, here one handle word, so a damaged
	// count is refused before the loop starts.
	if ( !in.ReadCountMax( count, poolSize, 4 ) ) {
		return false;
	}
	list.RemoveAll();
	// One mark per pool slot stops an object from joining twice without searching the list:
	// handles for slots 3, 8, 3 give a list of 3, 8. A handle that resolves to nothing is passed
	// over and does not fail the load.
	std::vector<uint8_t> listed( poolSize, 0 );
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t word = ObjectHandle::NONE;
		in.ReadU32( word );
		T *t = in.IsOk() ? live( word ) : nullptr;
		if ( t != nullptr && listed[t->GetHandle().GetSlot()] == 0 ) {
			listed[t->GetHandle().GetSlot()] = 1;
			list.Append( t );
		}
	}
	return in.IsOk();
}

// A pool's set-up byte and its free list in order, by handle word: the generations name the next objects made in
// the slots.
template <class T>
void WriteFreeOrder( Q_ByteWriter &out, bool setUp, const Q_List<T> &freeList ) {
	out.WriteU8( setUp ? 1 : 0 );
	// A pool that was not set up is a single 0 byte with no count after it; ReadFreeOrder returns
	// at the same point.
	if ( !setUp ) {
		return;
	}
	out.WriteU32( freeList.GetCount() );
	for ( const typename Q_List<T>::Node *n = freeList.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteU32( n->data->GetHandleWord() );
	}
}

// The saved free order becomes the free list's when it names exactly the free slots, each once, by released
// handles of the pool's kind (one walk of the list, not a search per slot); a pool not set up here reads it past.
template <class T>
bool ReadFreeOrder( Q_ByteReader &in, Q_List<T> &freeList, T *pool, uint32_t poolSize, ObjectKind kind ) {
	uint8_t	 setUp = 0;
	uint32_t count = 0;
	if ( !in.ReadU8( setUp ) ) {
		return false;
	}
	// The saving side had no pool, so there is no order to restore and the free list stays as the
	// load left it.
	if ( setUp == 0 ) {
		return true;
	}
	if ( !in.ReadCountMax( count, poolSize, 4 ) ) {
		return false;
	}
	// The words are still consumed here, because another pool's record may follow in the same
	// stream. The 64-bit factor keeps the byte count from overflowing.
	if ( pool == nullptr ) {
		return in.Skip( 4ull * count );
	}
	if ( count != freeList.GetCount() ) {
		return false;
	}
	// 1: on the free list, 2: read already
	std::vector<uint8_t> state( poolSize, 0 );
	// Marks the free slots by pointer distance from the start of the pool, so each word below is
	// checked with one array lookup.
	for ( const typename Q_List<T>::Node *n = freeList.GetHeadNode(); n != nullptr; n = n->next ) {
		const ptrdiff_t slot = n->data - pool;
		if ( slot >= 0 && slot < static_cast<ptrdiff_t>( poolSize ) ) {
			state[static_cast<size_t>( slot )] = 1;
		}
	}
	std::vector<uint32_t> words;
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t word = 0;
		in.ReadU32( word );
		const ObjectHandle h( word );
		// The slot is range checked before it indexes the marks. With slots 2 and 5 free, words
		// for 5 then 2 are accepted and give that order; 5 then 5 fails because the mark is
		// already 2, and a word for slot 3 fails because its mark is 0.
		if ( !in.IsOk() || !h.IsReleased() || h.GetKind() != static_cast<uint32_t>( kind ) || h.GetSlot() >= poolSize || state[h.GetSlot()] != 1 ) {
			return false;
		}
		state[h.GetSlot()] = 2;
		words.push_back( word );
	}
	// Nothing has been changed up to here, so a refused order leaves the free list and the handles
	// as they were.
	freeList.RemoveAll();
	for ( const uint32_t word : words ) {
		T *t = &pool[ObjectHandle( word ).GetSlot()];
		// Putting the whole word back restores the saved generation along with the slot, so the
		// next object made in the slot continues from the same handle as in the saved game.
		t->handle = ObjectHandle( word );
		freeList.Append( t );
	}
	return true;
}

void WriteUnitList( Q_ByteWriter &out, const Q_List<Unit> &list ) {
	out.WriteU32( list.GetCount() );
	for ( const Q_List<Unit>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteU32( n->data->GetHandleWord() );
	}
}

// Units are read before buildings: each handle resolves to its live unit, or is dropped.
bool ReadUnitList( Q_ByteReader &in, Q_List<Unit> &list ) {
	uint32_t count = 0;
	if ( !in.ReadCountMax( count, MAX_LIST, 4 ) ) {
		return false;
	}
	list.RemoveAll();
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t word = 0;
		in.ReadU32( word );
		Unit *u = g_UnitManager.GetUnitByHandleWord( word );
		// A unit named twice joins once. The dropped handles leave the list shorter than the saved
		// count, so the count in the file is no measure of the list after loading.
		if ( u != nullptr && list.FindNode( u ) == nullptr ) {
			list.Append( u );
		}
	}
	return in.IsOk();
}

// Each value takes 32 bits in the file whatever T is, so a value type wider than that would lose
// its upper bits.
template <class T>
void WriteValueList( Q_ByteWriter &out, const Q_ValueList<T> &list ) {
	out.WriteU32( list.GetCount() );
	for ( const typename Q_ValueList<T>::Node *n = list.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteU32( static_cast<uint32_t>( n->data ) );
	}
}

template <class T>
bool ReadValueList( Q_ByteReader &in, Q_ValueList<T> &list ) {
	uint32_t count = 0;
	if ( !in.ReadCountMax( count, MAX_LIST, 4 ) ) {
		return false;
	}
	// Unlike the unit lists, values are not checked against anything and duplicates are kept, so
	// the list comes back with the saved count and order.
	list.Clear();
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t v = 0;
		in.ReadU32( v );
		list.Append( static_cast<T>( v ) );
	}
	return in.IsOk();
}

void WriteTarget( Q_ByteWriter &out, const TargetReference &t ) {
	// A target without an object writes the none handle, but its flag and three words are still
	// written, so the record has the same size in both cases.
	out.WriteU32( t.object != nullptr ? t.object->GetHandleWord() : ObjectHandle::NONE );
	out.WriteU8( t.flag );
	out.WriteS32( t.word1 );
	out.WriteS32( t.word2 );
	out.WriteS32( t.word3 );
}

// Any kind of object by slot; decals, lights and unknown kinds give none.
bool ReadTarget( Q_ByteReader &in, TargetReference &t, uint32_t &word ) {
	t.Clear();
	in.ReadU32( word );
	in.ReadU8( t.flag );
	in.ReadS32( t.word1 );
	in.ReadS32( t.word2 );
	in.ReadS32( t.word3 );
	// The object is looked up by slot alone, so the pointer may lead to a slot whose object has
	// not been loaded yet or is of another generation. The saved word goes back to the caller,
	// which keeps it until ValidateTargets can compare the two.
	const ObjectHandle h( word );
	if ( word == ObjectHandle::NONE ) {
		t.object = nullptr;
	} else if ( h.GetKind() == OBJECT_KIND_UNIT ) {
		// The unit manager and the slot range are checked before GetUnit is called; a slot past
		// NUM_UNITS gives no target and does not fail the record.
		t.object = g_UnitManager.IsInitialised() && h.GetSlot() < UnitManagerClass::NUM_UNITS ? g_UnitManager.GetUnit( h.GetSlot() ) : nullptr;
	} else if ( h.GetKind() == OBJECT_KIND_BUILDING ) {
		t.object = g_BuildingManager.GetBuilding( h.GetSlot() );
	} else {
		t.object = g_ObjectHandlePools.GetSlotBaseObject( h );
	}
	return in.IsOk();
}

} // namespace

// ---- production queue ----

void ProductionQueue::WriteRecord( Q_ByteWriter &out ) const {
	out.WriteU8( busy ? 1 : 0 );
	out.WriteU32( startTime );
	out.WriteU32( duration );
	out.WriteU32( currentTime );
	out.WriteU32( count );
	// Only kind and id go into this record, 8 bytes per item. What was paid for each item travels
	// in the continuation, matched to the item by its position in the queue.
	for ( uint32_t i = 0; i < count; i++ ) {
		out.WriteU32( items[i].kind );
		out.WriteS32( items[i].id );
	}
	out.WriteU32( finished.kind );
	out.WriteS32( finished.id );
}

bool ProductionQueue::ReadRecord( Q_ByteReader &in ) {
	Reset();
	uint8_t	 b = 0;
	uint32_t saved = 0;
	in.ReadU8( b );
	in.ReadU32( startTime );
	in.ReadU32( duration );
	in.ReadU32( currentTime );
	// The count is bounded by MAX_LIST and not by MAX_ITEMS, so a file with a longer queue still
	// loads: the first MAX_ITEMS are kept and the rest are read past, which leaves the reader at
	// the finished item.
	if ( !in.ReadCountMax( saved, MAX_LIST, 8 ) ) {
		return false;
	}
	busy = b != 0;
	for ( uint32_t i = 0; i < saved; i++ ) {
		ProductionItem item;
		in.ReadU32( item.kind );
		in.ReadS32( item.id );
		// KIND_UPGRADE is the highest kind accepted. The test also covers items beyond MAX_ITEMS,
		// so an unknown kind fails the load even where the item would have been dropped.
		if ( item.kind > KIND_UPGRADE ) {
			return false;
		}
		if ( i < MAX_ITEMS ) {
			items[i] = item; // a loaded item paid nothing until the continuation says otherwise
		}
	}
	count = saved < MAX_ITEMS ? saved : MAX_ITEMS;
	in.ReadU32( finished.kind );
	in.ReadS32( finished.id );
	return in.IsOk() && finished.kind <= KIND_UPGRADE;
}

void ProductionQueue::WriteContinuation( Q_ByteWriter &out ) const {
	out.WriteU32( blocked );
	out.WriteU32( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		out.WriteU32( items[i].foodCost );
		out.WriteU32( items[i].oreCost );
		out.WriteU32( items[i].powerCost );
	}
}

bool ProductionQueue::ReadContinuation( Q_ByteReader &in ) {
	uint32_t n = 0;
	in.ReadU32( blocked );
	// Each item has three 32-bit costs, 12 bytes. The number must equal the count that ReadRecord
	// has just set, since costs carry no item id and would otherwise be credited to the wrong
	// item.
	if ( !in.ReadCountMax( n, MAX_ITEMS, 12 ) || n != count ) {
		return false;
	}
	for ( uint32_t i = 0; i < n; i++ ) {
		in.ReadU32( items[i].foodCost );
		in.ReadU32( items[i].oreCost );
		in.ReadU32( items[i].powerCost );
	}
	return in.IsOk();
}

// ---- building weapons ----

void BoneController::WriteRecord( Q_ByteWriter &out ) const {
	out.WriteS32( type );
	// The building goes out as its full handle word, but ReadRecord uses only the kind and slot
	// from it.
	out.WriteU32( building != nullptr ? building->GetHandleWord() : ObjectHandle::NONE );
	out.WriteU32( lastFireTime );
	WriteTarget( out, forcedTarget );
	WriteTarget( out, currentTarget );
}

bool BoneController::ReadRecord( Q_ByteReader &in ) {
	Reset();
	uint32_t buildingWord = ObjectHandle::NONE;
	in.ReadS32( type );
	in.ReadU32( buildingWord );
	in.ReadU32( lastFireTime );
	// The target words are put aside in loadedTargetWords, because a target may be a building and
	// the buildings are read only after all weapons.
	if ( !ReadTarget( in, forcedTarget, loadedTargetWords[0] ) || !ReadTarget( in, currentTarget, loadedTargetWords[1] ) ) {
		return false;
	}
	typeRecord = BoneControllerTypeRow( type );
	const ObjectHandle h( buildingWord );
	// This points at the building's slot before that building has been read. Building::LoadState
	// later checks the link from its side and fails if a weapon it lists does not point back to
	// it.
	building = buildingWord != ObjectHandle::NONE && h.GetKind() == OBJECT_KIND_BUILDING ? g_BuildingManager.GetBuilding( h.GetSlot() ) : nullptr;
	return true;
}

void BoneController::WriteContinuation( Q_ByteWriter &out ) const {
	out.WriteU32( lastStepTime );
	out.WriteU32( lastFrameTime );
	out.WriteU8( fireAnimationPlaying ? 1 : 0 );
	out.WriteU32( fireAnimationStart );
	// Both aim vectors are stored, the wanted one and the displayed one, so a weapon saved in the
	// middle of a turn resumes from where it was drawn.
	WriteVector( out, aim );
	WriteVector( out, displayedAim );
}

bool BoneController::ReadContinuation( Q_ByteReader &in ) {
	uint8_t playing = 0;
	in.ReadU32( lastStepTime );
	in.ReadU32( lastFrameTime );
	in.ReadU8( playing );
	in.ReadU32( fireAnimationStart );
	fireAnimationPlaying = playing != 0;
	return ReadVector( in, aim ) && ReadVector( in, displayedAim );
}

// Does nothing unless the weapon aims and its building already has an image with a model, so it
// has to run after the image exists. An early return leaves hasCallback false, and a later call
// can try again; once it is true, further calls are ignored.
void BoneController::AttachCallback() {
	if ( hasCallback || !Aims() || building == nullptr || building->visualBuilding == nullptr || building->visualBuilding->GetModel() == nullptr ||
		 g_BoneControllerServices.setModelBoneCallback == nullptr ) {
		return;
	}
	hasCallback = g_BoneControllerServices.setModelBoneCallback( building->visualBuilding->GetModel(), BoneCallback, index );
}

void BoneController::ValidateTargets() {
	TargetReference *targets[2] = { &forcedTarget, &currentTarget };
	for ( int i = 0; i < 2; i++ ) {
		BaseObject *o = targets[i]->object;
		// The object was found by slot, so its present handle must equal the word from the file.
		// If the file named one generation of a slot and the slot now holds another, the words
		// differ and the target is cleared.
		if ( o != nullptr && ( o->IsReleased() || o->GetHandleWord() != loadedTargetWords[i] ) ) {
			targets[i]->Clear();
		}
		// The words serve for one check. A second call would compare a good target with the none
		// handle and clear it, so this must run once per load.
		loadedTargetWords[i] = ObjectHandle::NONE;
	}
}

bool BoneControllerPool::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU32( used.GetCount() );
	for ( const Q_List<BoneController>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		// The index comes ahead of the record, because LoadState has to take that very controller
		// before it has an object to read into.
		out.WriteU32( n->data->index );
		n->data->WriteRecord( out );
	}
	return out.Flush();
}

bool BoneControllerPool::LoadState( Q_File &file ) {
	if ( !initialised && !Init() ) {
		return false;
	}
	Q_ByteReader in( file );
	uint32_t	 count = 0;
	if ( !in.ReadCountMax( count, NUM_CONTROLLERS, 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t id = 0;
		if ( !in.ReadU32( id ) ) {
			return false;
		}
		// Out of range ids become null before the pool is asked, and a controller that cannot be
		// taken fails the load.
		BoneController *c = id < NUM_CONTROLLERS ? TakeByIndex( id ) : nullptr;
		if ( c == nullptr || !c->ReadRecord( in ) ) {
			return false;
		}
	}
	return in.IsOk();
}

void BoneControllerPool::WriteContinuation( Q_ByteWriter &out ) const {
	out.WriteU32( free.GetCount() );
	for ( const Q_List<BoneController>::Node *n = free.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteU32( n->data->index );
	}
	// These records carry no index. They are matched by position, so the used list must have the
	// same order at loading as it had when written.
	for ( const Q_List<BoneController>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->WriteContinuation( out );
	}
}

// The free list in its saved order; it must hold exactly the controllers that are free now.
bool BoneControllerPool::ReadContinuation( Q_ByteReader &in ) {
	uint32_t count = 0;
	// Equal counts, together with the marks below, prove that the saved order is a rearrangement
	// of the present free list, with no controller missing or added.
	if ( !in.ReadCountMax( count, NUM_CONTROLLERS, 4 ) || count != free.GetCount() ) {
		return false;
	}
	// 1: on the free list, 2: read already; one walk of the list, not a search per id
	std::vector<uint8_t> state( NUM_CONTROLLERS, 0 );
	for ( const Q_List<BoneController>::Node *n = free.GetHeadNode(); n != nullptr; n = n->next ) {
		const ptrdiff_t index = n->data - controllers;
		if ( index >= 0 && index < static_cast<ptrdiff_t>( NUM_CONTROLLERS ) ) {
			state[static_cast<size_t>( index )] = 1;
		}
	}
	// The new order is gathered in a list of its own, so an id that is refused leaves the free
	// list untouched.
	Q_List<BoneController> order;
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t id = 0;
		in.ReadU32( id );
		BoneController *c = GetController( id );
		if ( c == nullptr || state[id] != 1 ) {
			return false;
		}
		state[id] = 2;
		order.Append( c );
	}
	free.RemoveAll();
	for ( Q_List<BoneController>::Node *n = order.GetHeadNode(); n != nullptr; n = n->next ) {
		free.Append( n->data );
	}
	// The per-weapon values follow the free order directly and are taken in used list order, just
	// as WriteContinuation wrote them.
	for ( Q_List<BoneController>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( !n->data->ReadContinuation( in ) ) {
			return false;
		}
	}
	return in.IsOk();
}

// ---- catapults ----

void CatapultController::WriteRecord( Q_ByteWriter &out ) const {
	// The manager has already written this index ahead of the record. The copy inside lets
	// ReadRecord confirm that the record belongs to the controller it was called on.
	out.WriteS32( index );
	out.WriteU32( building != nullptr ? building->GetHandleWord() : ObjectHandle::NONE );
	out.WriteU32( fireTime );
	out.WriteU32( stateTime );
	WriteVector( out, target );
	// Five separate bytes whose order is fixed: ReadRecord takes them back as flags 0 to 4 in this
	// sequence, so a flag added or moved here must change there too.
	for ( bool f : { throwAnimationOn, launchInFlight, whistleOn, impactSoundsOn, slowMotionSoundOn } ) {
		out.WriteU8( f ? 1 : 0 );
	}
	out.WriteU32( stage1Start );
	out.WriteU8( shadowStarted ? 1 : 0 );
	out.WriteU32( shadowStart );
	out.WriteS32( launchBallEngine );
	out.WriteU32( stage2Start );
	out.WriteU8( mainShotFired ? 1 : 0 );
	out.WriteU32( mainShotTime );
	out.WriteU8( impactHappened ? 1 : 0 );
	out.WriteU32( impactTime );
	out.WriteU32( heavyShotsFired );
	out.WriteU32( lastHeavyShot );
	out.WriteU32( lightShotsFired );
	out.WriteU32( lastLightShot );
	out.WriteS32( state );
	out.WriteS32( stage );
	out.WriteU32( shadowDecal != 0 ? shadowDecal : ObjectHandle::NONE );
	const Projectile *first = g_ProjectileManager.GetSlot( 0 );
	const bool		  hasBall = launchBall != nullptr && first != nullptr;
	out.WriteU8( hasBall ? 1 : 0 );
	if ( hasBall ) {
		// The ball is a pointer into the projectile pool and is stored as its distance from slot
		// 0: a ball in slot 12 is written as 12. The preceding byte tells the reader whether this
		// number is present at all.
		out.WriteS32( static_cast<int32_t>( launchBall - first ) );
	}
	out.WriteS32( shooter );
}

bool CatapultController::ReadRecord( Q_ByteReader &in, int32_t version ) {
	uint32_t buildingWord = ObjectHandle::NONE;
	int32_t	 savedIndex = 0;
	uint8_t	 flags[5] = {};
	uint8_t	 b[3] = {};
	uint32_t decal = 0;
	in.ReadS32( savedIndex );
	in.ReadU32( buildingWord );
	in.ReadU32( fireTime );
	in.ReadU32( stateTime );
	ReadVector( in, target );
	// Reads the five consecutive flags in one go; the three single flags kept in b lie among the
	// time stamps and must be read in their places.
	in.ReadBytes( flags, 5 );
	in.ReadU32( stage1Start );
	in.ReadU8( b[0] );
	in.ReadU32( shadowStart );
	in.ReadS32( launchBallEngine );
	in.ReadU32( stage2Start );
	in.ReadU8( b[1] );
	in.ReadU32( mainShotTime );
	in.ReadU8( b[2] );
	in.ReadU32( impactTime );
	in.ReadU32( heavyShotsFired );
	in.ReadU32( lastHeavyShot );
	in.ReadU32( lightShotsFired );
	in.ReadU32( lastLightShot );
	in.ReadS32( state );
	in.ReadS32( stage );
	in.ReadU32( decal );
	uint8_t hasBall = 0;
	int32_t ball = -1;
	in.ReadU8( hasBall );
	if ( hasBall != 0 ) {
		in.ReadS32( ball );
	}
	shooter = -1; // version 1 has no shooter
	if ( version >= 2 ) {
		in.ReadS32( shooter );
	}
	// The plain values above have already gone into the members, but the flags and pointers below
	// are set only when the reads succeeded and the record's index is this controller's own.
	if ( !in.IsOk() || savedIndex != index ) {
		return false;
	}
	throwAnimationOn = flags[0] != 0;
	launchInFlight = flags[1] != 0;
	whistleOn = flags[2] != 0;
	impactSoundsOn = flags[3] != 0;
	slowMotionSoundOn = flags[4] != 0;
	shadowStarted = b[0] != 0;
	mainShotFired = b[1] != 0;
	impactHappened = b[2] != 0;
	// The shadow decal is presentation: the building's next barrage makes its own when it has none.
	shadowDecal = 0;
	// The pointer is found again from the pool index. When there is no ball, the engine's
	// projectile number is reset as well, so the two cannot disagree.
	launchBall = hasBall != 0 ? g_ProjectileManager.FindSlotByIndex( ball ) : nullptr;
	if ( launchBall == nullptr ) {
		launchBallEngine = NO_ENGINE_PROJECTILE;
	}
	const ObjectHandle h( buildingWord );
	// As with the weapons, this is a link by slot to a building that is read later;
	// Building::LoadState compares it with itself.
	building = buildingWord != ObjectHandle::NONE && h.GetKind() == OBJECT_KIND_BUILDING ? g_BuildingManager.GetBuilding( h.GetSlot() ) : nullptr;
	return true;
}

bool CatapultManager::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU8( cinematicMode ? 1 : 0 );
	out.WriteU8( slowMotion ? 1 : 0 );
	out.WriteU8( noWaitMode ? 1 : 0 );
	out.WriteU32( static_cast<uint32_t>( usedCount ) );
	for ( int32_t n = 0; n < usedCount; n++ ) {
		// Only the controllers in use are written, each with its index in front, in the order of
		// the used array.
		out.WriteS32( used[n] );
		controllers[used[n]].WriteRecord( out );
	}
	return out.Flush();
}

bool CatapultManager::LoadState( Q_File &file ) {
	if ( !initialised && !Init() ) {
		return false;
	}
	const int32_t managerVersion = GetSavedClassVersion( SAVED_CATAPULT_MANAGER );
	const int32_t controllerVersion = GetSavedClassVersion( SAVED_CATAPULT_CONTROLLER );
	Q_ByteReader  in( file );
	uint8_t		  b[3] = {};
	in.ReadU8( b[0] );
	in.ReadU8( b[1] );
	// Version 1 has two mode bytes. The third entry keeps its initial 0 there, so the no-wait mode
	// is off after loading such a file.
	if ( managerVersion >= 2 ) {
		in.ReadU8( b[2] );
	}
	uint32_t count = 0;
	if ( !in.ReadCountMax( count, NUM_CONTROLLERS, 4 ) ) {
		return false;
	}
	cinematicMode = b[0] != 0;
	slowMotion = b[1] != 0;
	noWaitMode = b[2] != 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		int32_t id = -1;
		if ( !in.ReadS32( id ) ) {
			return false;
		}
		CatapultController *c = id >= 0 && id < NUM_CONTROLLERS ? ClaimByIndex( id ) : nullptr;
		if ( c == nullptr || !c->ReadRecord( in, controllerVersion ) ) {
			return false;
		}
	}
	return in.IsOk();
}

void CatapultManager::WriteContinuation( Q_ByteWriter &out ) const {
	out.WriteU32( static_cast<uint32_t>( freeCount ) );
	for ( int32_t n = 0; n < freeCount; n++ ) {
		out.WriteS32( freeList[n] );
	}
}

bool CatapultManager::ReadContinuation( Q_ByteReader &in ) {
	uint32_t count = 0;
	// The loops below rely on this match: freeCount is not changed here, so the saved order must
	// fill exactly the same number of entries.
	if ( !in.ReadCountMax( count, NUM_CONTROLLERS, 4 ) || static_cast<int32_t>( count ) != freeCount ) {
		return false;
	}
	int32_t order[NUM_CONTROLLERS];
	bool	seen[NUM_CONTROLLERS] = {};
	for ( uint32_t n = 0; n < count; n++ ) {
		in.ReadS32( order[n] );
		if ( !in.IsOk() || order[n] < 0 || order[n] >= NUM_CONTROLLERS || seen[order[n]] ) {
			return false;
		}
		seen[order[n]] = true;
	}
	// The saved ids are distinct and as many as the free ones, so finding each free id among them
	// proves both sets equal. With 4 and 1 free, the order 1, 4 passes; 1, 3 fails because 4 was
	// not seen.
	for ( int32_t n = 0; n < freeCount; n++ ) {
		if ( !seen[freeList[n]] ) {
			return false;
		}
	}
	for ( uint32_t n = 0; n < count; n++ ) {
		freeList[n] = order[n];
	}
	return true;
}

// ---- buildings ----

bool Building::SaveState( Q_File &file, int32_t version ) const {
	{
		Q_ByteWriter out( file );
		FlammableObject::WriteRecord( out );
		out.WriteS32( type );
		out.WriteS32( state );
		out.WriteU32( stateTime );
		out.WriteU32( lastProgressTime );
		out.WriteS32( owner );
		out.WriteFloat( startHitPoints );
		out.WriteFloat( hitPoints );
		WorldModelInstance *instance = dynamic_cast<WorldModelInstance *>( model );
		out.WriteU8( instance != nullptr ? 1 : 0 );
		// The model instance writes to the file itself, so the buffered bytes must be flushed
		// first or they would land behind the model record. The scope ends this writer and a new
		// one continues afterwards.
		if ( !out.Flush() ) {
			return false;
		}
		if ( instance != nullptr && !instance->GetInstance().Save( file ) ) {
			return false;
		}
	}
	Q_ByteWriter out( file );
	WriteUnitList( out, garrison );
	WriteUnitList( out, builders );
	out.WriteU32( lastProductionTime );
	out.WriteU32( linkedObject != nullptr ? linkedObject->GetHandleWord() : ObjectHandle::NONE );
	// The catapult is written as a flag and then its index only when there is one; the
	// controller's own state is in the catapult manager's record.
	out.WriteU8( catapultController != nullptr ? 1 : 0 );
	if ( catapultController != nullptr ) {
		out.WriteS32( catapultController->index );
	}
	WriteValueList( out, placesOfPower );
	WriteValueList( out, effects );
	out.WriteS32( -1 ); // control group
	out.WriteS32( -1 ); // spare word
	out.WriteU32( static_cast<uint32_t>( workSlotCount ) );
	for ( int32_t i = 0; i < workSlotCount; i++ ) {
		WriteVector( out, workSlots[i].position );
		out.WriteU32( workSlots[i].occupant != nullptr ? workSlots[i].occupant->GetHandleWord() : ObjectHandle::NONE );
	}
	out.WriteU8( isHovered ? 1 : 0 );
	out.WriteU8( isSelected ? 1 : 0 );
	out.WriteFloat( highlight );
	// The layout follows the version passed in, which has to be the one the loader will find in
	// the saved class table. From version 2 each gather point takes 22 bytes: a vector, two option
	// bytes and a target handle.
	if ( version >= 2 ) {
		out.WriteU32( static_cast<uint32_t>( gatherPointCount ) );
		for ( int32_t i = 0; i < gatherPointCount; i++ ) {
			WriteVector( out, gatherPoints[i].position );
			out.WriteU8( gatherPoints[i].ignoreEnemies ? 1 : 0 );
			out.WriteU8( gatherPoints[i].isRunning ? 1 : 0 );
			out.WriteU32( gatherPoints[i].target );
		}
	} else {
		// The old layout has room for one point and no height or target. With no points set, the
		// fields of entry 0 are written all the same behind a 0 flag, and the reader then ignores
		// them.
		const GatherPoint &g = gatherPoints[0];
		out.WriteU8( gatherPointCount > 0 ? 1 : 0 );
		out.WriteFloat( g.position.x );
		out.WriteFloat( g.position.y );
		out.WriteU8( g.ignoreEnemies ? 1 : 0 );
		out.WriteU8( g.isRunning ? 1 : 0 );
	}
	out.WriteU32( terrainCell );
	WriteUnitList( out, workersInside );
	out.WriteU8( nightAttachmentsOn ? 1 : 0 );
	out.WriteU32( obstacle );
	footprintProxy.BaseObject::WriteRecord( out );
	out.WriteU32( footprintProxy.ownerHandle );
	out.WriteU32( footprintProxy.linkWord );
	out.WriteU8( isInvulnerable ? 1 : 0 );
	out.WriteS32( requestedWorkState );
	out.WriteS32( workState );
	out.WriteS32( damageState );
	queue.WriteRecord( out );
	// Empty weapon slots are not written, so the file holds indices without their slot numbers;
	// LoadState works the slots out again from the weapon types.
	uint32_t weapons = 0;
	for ( const BoneController *c : boneControllers ) {
		weapons += c != nullptr ? 1 : 0;
	}
	out.WriteU32( weapons );
	for ( const BoneController *c : boneControllers ) {
		if ( c != nullptr ) {
			out.WriteU32( c->index );
		}
	}
	WriteValueList( out, meleeAttackers );
	WriteValueList( out, rangedAttackers );
	// Up to version 3 a word stands between the attackers and the techniques; the reader skips it
	// under the same condition.
	if ( version <= 3 ) {
		out.WriteU32( 0 );
	}
	WriteValueList( out, techniques );
	out.WriteFloat( sightFactor );
	out.WriteFloat( healthFactor );
	out.WriteS32( weaponOverride );
	if ( version >= 3 ) {
		out.WriteS32( plannerTag );
	}
	return out.Flush();
}

/*
================
Building::LoadState

Into a slot the manager has taken: the record of the table's version, the model made from the type row
before its record, links by slot or by live unit. Filing is FinishLoad's.
================
*/
bool Building::LoadState( Q_File &file ) {
	const int32_t	   version = GetSavedClassVersion( SAVED_BUILDING );
	// Kept before the resets and before the base record is read, so the handle found in the record
	// can be compared with the slot this building was given.
	const ObjectHandle slotHandle = handle;
	Reset();
	ResetForLoad();
	uint8_t hasInstance = 0;
	{
		Q_ByteReader in( file );
		if ( !FlammableObject::ReadRecord( in ) ) {
			return false;
		}
		in.ReadS32( type );
		in.ReadS32( state );
		in.ReadU32( stateTime );
		in.ReadU32( lastProgressTime );
		in.ReadS32( owner );
		in.ReadFloat( startHitPoints );
		in.ReadFloat( hitPoints );
		in.ReadU8( hasInstance );
		// The owner and state are checked before they are put to use: FinishLoad files the
		// building in the list of its owner, so an owner outside 0 to NUM_PLAYERS - 1 must not get
		// that far.
		if ( !in.IsOk() || handle.word != slotHandle.word || owner < 0 || owner >= BuildingManager::NUM_PLAYERS || state < STATE_NOT_PLACED ||
			 state > STATE_DESTROYED ) {
			return false;
		}
		typeRecord = BuildingTypeRow( type );
		if ( typeRecord == nullptr ) {
			return false;
		}
	}
	// The model set-up recomputes what the base record holds (and a new scale lays out fresh emitters): keep the
	// saved values.
	const Q_Vector keptExtents( extents ), keptCulling( cullingExtents ), keptScale( scale ), keptModifier( scaleModifier ), keptOffset( offset );
	FireEmitter	  *keptEmitters = emitters;
	const uint32_t keptEmitterCount = emitterCount;
	// With the members emptied, FreeFireEmitters below releases only what the model set-up has
	// made. The emitters read from the file stay owned by keptEmitters until they are put back.
	emitters = nullptr;
	emitterCount = 0;
	InitModel();
	InitGatherFlagModel();
	EnsureGroundBox();
	CopyModelBounds();
	SetModelOwner();
	// Effects started by the set-up must go before the emitters are exchanged. FinishLoad starts
	// them again from the saved fire value.
	KillFireEffects();
	FreeFireEmitters();
	emitters = keptEmitters;
	emitterCount = keptEmitterCount;
	extents = keptExtents;
	cullingExtents = keptCulling;
	scale = keptScale;
	scaleModifier = keptModifier;
	offset = keptOffset;
	// The byte promises a model record at this point in the file. If the type's model cannot take
	// it, the load fails, because the fields behind it could not be read in their right places.
	if ( hasInstance != 0 ) {
		WorldModelInstance *instance = dynamic_cast<WorldModelInstance *>( model );
		if ( instance == nullptr || !instance->GetInstance().Load( file ) ) {
			return false;
		}
	}
	Q_ByteReader in( file );
	if ( !ReadUnitList( in, garrison ) || !ReadUnitList( in, builders ) ) {
		return false;
	}
	uint32_t objectWord = ObjectHandle::NONE;
	uint8_t	 hasCatapult = 0;
	in.ReadU32( lastProductionTime );
	in.ReadU32( objectWord );
	in.ReadU8( hasCatapult );
	linkedObject = g_ObjectManager.IsInitialised() ? g_ObjectManager.Resolve( ObjectHandle( objectWord ) ) : nullptr;
	if ( hasCatapult != 0 ) {
		int32_t id = -1;
		in.ReadS32( id );
		catapultController = g_CatapultManager.FindHandleByIndex( id );
		// The catapults have been read already, and each has pointed itself at its building's
		// slot. Both sides must agree, so two buildings cannot claim one controller.
		if ( catapultController == nullptr || catapultController->building != this ) {
			return false;
		}
	}
	if ( !ReadValueList( in, placesOfPower ) || !ReadValueList( in, effects ) ) {
		return false;
	}
	in.Skip( 8 ); // control group, spare word
	uint32_t slots = 0;
	if ( !in.ReadCountMax( slots, MAX_LIST, 20 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < slots; i++ ) {
		Q_Vector p( 0.0f, 0.0f, 0.0f, 1.0f );
		uint32_t word = 0;
		ReadVector( in, p );
		in.ReadU32( word );
		// Saved slots beyond the array are read and dropped. An occupant that no longer resolves
		// leaves the slot's position in place without a unit.
		if ( i < static_cast<uint32_t>( MAX_WORK_SLOTS ) ) {
			workSlots[i].position = p;
			workSlots[i].occupant = g_UnitManager.GetUnitByHandleWord( word );
		}
	}
	workSlotCount = static_cast<int32_t>( slots < static_cast<uint32_t>( MAX_WORK_SLOTS ) ? slots : MAX_WORK_SLOTS );
	FindDoorBone();
	uint8_t b[2] = {};
	in.ReadU8( b[0] );
	in.ReadU8( b[1] );
	in.ReadFloat( highlight );
	isHovered = b[0] != 0;
	isSelected = b[1] != 0;
	if ( version >= 2 ) {
		uint32_t points = 0;
		if ( !in.ReadCountMax( points, MAX_LIST, 22 ) ) {
			return false;
		}
		for ( uint32_t i = 0; i < points; i++ ) {
			GatherPoint g;
			uint8_t		o[2] = {};
			ReadVector( in, g.position );
			in.ReadU8( o[0] );
			in.ReadU8( o[1] );
			in.ReadU32( g.target );
			g.ignoreEnemies = o[0] != 0;
			g.isRunning = o[1] != 0;
			if ( i < static_cast<uint32_t>( MAX_GATHER_POINTS ) ) {
				gatherPoints[i] = g;
			}
		}
		gatherPointCount = static_cast<int32_t>( points < static_cast<uint32_t>( MAX_GATHER_POINTS ) ? points : MAX_GATHER_POINTS );
	} else {
		uint8_t flag = 0;
		float	x = 0.0f, y = 0.0f;
		uint8_t o[2] = {};
		in.ReadU8( flag );
		in.ReadFloat( x );
		in.ReadFloat( y );
		in.ReadU8( o[0] );
		in.ReadU8( o[1] );
		gatherPointCount = 0;
		if ( flag != 0 ) {
			GatherPoint &g = gatherPoints[0];
			// The old record has only x and y, so the height is taken from the terrain. A point at
			// x 10, y 20 over ground of height 3 becomes (10, 20, 3, 1); without a terrain the
			// height is 0.
			const float	 z = g_Level.GetTerrain() != nullptr ? g_Level.GetTerrain()->GetHeightAt( x, y ) : 0.0f;
			g.position = Q_Vector( x, y, z, 1.0f );
			g.ignoreEnemies = o[0] != 0;
			g.isRunning = o[1] != 0;
			g.target = ObjectHandle::NONE;
			gatherPointCount = 1;
		}
	}
	uint8_t night = 0;
	in.ReadU32( terrainCell );
	if ( !ReadUnitList( in, workersInside ) ) {
		return false;
	}
	in.ReadU8( night );
	in.ReadU32( obstacle );
	nightAttachmentsOn = night != 0;
	if ( !footprintProxy.BaseObject::ReadRecord( in ) ) {
		return false;
	}
	in.ReadU32( footprintProxy.ownerHandle );
	in.ReadU32( footprintProxy.linkWord );
	uint8_t invincible = 0;
	in.ReadU8( invincible );
	in.ReadS32( requestedWorkState );
	in.ReadS32( workState );
	in.ReadS32( damageState );
	isInvulnerable = invincible != 0;
	if ( !in.IsOk() || !queue.ReadRecord( in ) ) {
		return false;
	}
	uint32_t weapons = 0;
	if ( !in.ReadCountMax( weapons, MAX_LIST, 4 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < weapons; i++ ) {
		uint32_t id = 0;
		in.ReadU32( id );
		BoneController *c = g_BoneControllerPool.FindUsedByIndex( id );
		// A weapon must be in use and linked to this building by its own record, so an index
		// shared with another building fails here.
		if ( c == nullptr || c->building != this ) {
			return false;
		}
		// Into the slot of the type row that names its type, else the first empty one.
		int32_t slot = -1;
		// Filled slots are passed over, so repeated types spread out. If the row names types 5, 9,
		// 5 and the file lists weapons of types 5, 5, 9, they go to slots 0, 2 and 1.
		for ( int32_t k = 0; k < 3 && slot == -1; k++ ) {
			if ( boneControllers[k] == nullptr && BuildingTypeValue::BoneController( *typeRecord, k ) == c->type ) {
				slot = k;
			}
		}
		// Reached by a weapon whose type the row does not name or names only in filled slots. It
		// takes the lowest empty slot; with all three filled, slot stays -1 and the load fails.
		for ( int32_t k = 0; k < 3 && slot == -1; k++ ) {
			slot = boneControllers[k] == nullptr ? k : -1;
		}
		if ( slot == -1 ) {
			return false;
		}
		boneControllers[slot] = c;
	}
	if ( !ReadValueList( in, meleeAttackers ) || !ReadValueList( in, rangedAttackers ) ) {
		return false;
	}
	if ( version <= 3 ) {
		in.Skip( 4 );
	}
	if ( !ReadValueList( in, techniques ) ) {
		return false;
	}
	in.ReadFloat( sightFactor );
	in.ReadFloat( healthFactor );
	in.ReadS32( weaponOverride );
	// Versions before 3 have no tag, and the building then starts with -1.
	plannerTag = -1;
	if ( version >= 3 ) {
		in.ReadS32( plannerTag );
	}
	return in.IsOk();
}

/*
================
Building::FinishLoad
================
*/
void Building::FinishLoad() {
	// Files the building with the culler, the proximity index and the lists of its owner. The
	// manager calls this only after its whole record has been read, so a failed load files no
	// building.
	EnterCullingAndIndex();
	footprintProxy.handle = handle;
	if ( g_BuildingObstacleProximityIndex.IsInitialised() ) {
		// The proxy was read back through its base record, so any registration it holds is
		// forgotten before it is inserted anew.
		footprintProxy.ForgetRegistration();
		g_BuildingObstacleProximityIndex.Insert( &footprintProxy, GetHandle().GetSlot() );
	}
	g_BuildingManager.AppendToPlayerList( owner, this );
	// Only complete buildings belong to the chains by type, which ReadContinuation later compares
	// with the saved ones.
	if ( state == STATE_COMPLETE ) {
		g_BuildingManager.LinkTypeList( this, false );
	}
	if ( fireValue > 0.0f ) {
		UpdateFireEffects();
	}
}

void Building::RestoreImage() {
	// An image from the file has normally linked itself to the building while it was read; one is
	// created only when no image did so.
	if ( visualBuilding == nullptr ) {
		visualBuilding = g_VisualBuildingManager.CreateForBuilding( this );
	}
	SetImageTransform();
	ShowNightAttachments();
	// Comes last because AttachCallback needs the image and its model, which the lines above
	// provide.
	for ( BoneController *c : boneControllers ) {
		if ( c != nullptr ) {
			c->AttachCallback();
		}
	}
}

void Building::WriteContinuation( Q_ByteWriter &out ) const {
	queue.WriteContinuation( out );
	out.WriteS32( currentAnimation );
	out.WriteU8( currentAnimationLoops ? 1 : 0 );
	out.WriteFloat( animationProgress );
	out.WriteFloat( scaledHalfHeight );
}

bool Building::ReadContinuation( Q_ByteReader &in ) {
	uint8_t loops = 1;
	if ( !queue.ReadContinuation( in ) ) {
		return false;
	}
	in.ReadS32( currentAnimation );
	in.ReadU8( loops );
	in.ReadFloat( animationProgress );
	in.ReadFloat( scaledHalfHeight );
	currentAnimationLoops = loops != 0;
	return in.IsOk();
}

// ---- building manager ----

void BuildingManager::PrepareForLoad() {
	if ( pool == nullptr ) {
		Init();
	}
	// The reset follows a possible Init, so LoadState finds a pool in both cases and can take the
	// slots named by the saved handles.
	Reset(); // the weapon pool too
}

bool BuildingManager::SaveState( Q_File &file ) const {
	if ( pool == nullptr ) {
		Q_ByteWriter out( file );
		out.WriteU32( 0 );
		out.WriteS32( 0 );
		out.WriteU32( NUM_TYPES );
		// Writes the per-type bytes as 0 and then four 0xFF bytes for each limit of each player,
		// so every limit reads back as 0xFFFFFFFF. With 42 types and 10 players this is 42 * 41 =
		// 1722 bytes, of which the first 42 are 0.
		for ( int32_t i = 0; i < NUM_TYPES * ( 1 + NUM_PLAYERS * 4 ); i++ ) {
			out.WriteU8( i < NUM_TYPES ? 0 : 0xFF );
		}
		out.WriteU8( 1 );
		out.WriteFloat( 0.0f );
		out.WriteFloat( 0.0f );
		out.WriteU32( 0 );
		return out.Flush();
	}
	{
		Q_ByteWriter out( file );
		out.WriteU32( allBuildings.GetCount() );
		if ( !out.Flush() ) {
			return false;
		}
	}
	for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_ByteWriter out( file );
		out.WriteU32( n->data->GetHandleWord() );
		// The handle is flushed before the building opens its own writer on the same file, which
		// keeps it in front of the record.
		if ( !out.Flush() || !n->data->SaveState( file ) ) {
			return false;
		}
	}
	Q_ByteWriter out( file );
	out.WriteU32( burningCursor );
	out.WriteU32( NUM_TYPES );
	for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
		out.WriteU8( 0 );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		out.WriteU32Array( aiLimits[p], NUM_TYPES );
	}
	out.WriteU8( globalBuildingDamage ? 1 : 0 );
	out.WriteFloat( largestRadius );
	out.WriteFloat( fadeStep );
	out.WriteU32( lastFrameTime );
	return out.Flush();
}

/*
================
BuildingManager::LoadState

Each building into the free slot of its handle; a handle of another kind, outside the pool or not free fails.
Types past 42 and player rows past the tenth are read and dropped.
================
*/
bool BuildingManager::LoadState( Q_File &file ) {
	if ( pool == nullptr ) {
		return false;
	}
	uint32_t count = 0;
	{
		Q_ByteReader in( file );
		if ( !in.ReadCountMax( count, POOL_SIZE, 8 ) ) {
			return false;
		}
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t word = 0;
		{
			Q_ByteReader in( file );
			if ( !in.ReadU32( word ) ) {
				return false;
			}
		}
		// A live building's handle: the slot taken keeps the saved generation.
		Building *b = ObjectHandle( word ).IsReleased() ? nullptr : TakeSlot( ObjectHandle( word ) );
		if ( b == nullptr ) {
			return false;
		}
		// Must be set before LoadState, which compares the handle inside the record with the one
		// the slot holds.
		b->handle = ObjectHandle( word );
		if ( !b->LoadState( file ) ) {
			return false;
		}
	}
	Q_ByteReader in( file );
	uint32_t	 types = 0;
	in.ReadU32( burningCursor );
	// Skips the per-type bytes by the file's own type count, so a file with more or fewer types
	// stays readable.
	if ( !in.ReadCount( types, 1 ) || !in.Skip( types ) ) {
		return false;
	}
	const int32_t rows = g_SavedArrayCounts.playerSlots;
	// The number of rows comes from the saved array counts and not from this record, so the full
	// size is checked once before the loops. A table of 10 rows and 42 types needs 10 * 42 * 4 =
	// 1680 bytes. Negative rows are refused before the cast could turn them into a huge number.
	if ( rows < 0 || !in.CanRead( static_cast<uint64_t>( rows ) * types * 4 ) ) {
		return false;
	}
	for ( int32_t p = 0; p < rows; p++ ) {
		for ( uint32_t t = 0; t < types; t++ ) {
			uint32_t v = 0;
			in.ReadU32( v );
			// The whole saved table is consumed but only the part that fits aiLimits is stored;
			// entries the file does not have keep the value they had before.
			if ( p < NUM_PLAYERS && t < static_cast<uint32_t>( NUM_TYPES ) ) {
				aiLimits[p][t] = v;
			}
		}
	}
	uint8_t damage = 1;
	in.ReadU8( damage );
	in.ReadFloat( largestRadius );
	in.ReadFloat( fadeStep );
	in.ReadU32( lastFrameTime );
	globalBuildingDamage = damage != 0;
	if ( !in.IsOk() ) {
		return false;
	}
	// Filing follows the order of allBuildings. The lists by player and by type may have been in
	// another order when saved, which ReadContinuation puts right.
	for ( Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->FinishLoad();
	}
	return true;
}

void BuildingManager::WriteContinuation( Q_ByteWriter &out ) const {
	// free slots by handle word: their generations name the next buildings made in them
	out.WriteU32( freeBuildings.GetCount() );
	for ( const Q_List<Building>::Node *n = freeBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		out.WriteU32( n->data->GetHandleWord() );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		out.WriteU32( playerLists[p].GetCount() );
		for ( const Q_List<Building>::Node *n = playerLists[p].GetHeadNode(); n != nullptr; n = n->next ) {
			out.WriteU32( n->data->GetHandle().GetSlot() );
		}
		for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
			// The count is written from the chain's counter and the slots by following the links,
			// so the two must agree or the words behind them would be read out of step.
			out.WriteU32( chains[p][t].count );
			for ( const Building *b = chains[p][t].first; b != nullptr; b = b->GetNextOfType() ) {
				out.WriteU32( b->GetHandle().GetSlot() );
			}
		}
		out.WriteU32Array( allowances[p], NUM_ALLOWANCES );
	}
	// These records have no handle and are matched by position in allBuildings, which the load
	// fills in the order it was saved.
	for ( const Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->WriteContinuation( out );
	}
}

namespace {

// A list of slots (or, with `words`, released handle words) that must be exactly the members of `members` (any
// order), each once.
bool ReadSlotOrder( Q_ByteReader &in, BuildingManager &manager, const Q_List<Building> &members, Q_List<Building> &order,
					std::vector<uint32_t> *words = nullptr ) {
	uint32_t count = 0;
	// An equal count, membership of each entry and no repeats together make the result a
	// rearrangement of the members.
	if ( !in.ReadCountMax( count, BuildingManager::POOL_SIZE, 4 ) || count != members.GetCount() ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t slot = 0;
		in.ReadU32( slot );
		// Handle words are wanted only for the free list, where the generation must be restored.
		// They must be released ones of the building kind, and the slot taken from each then goes
		// through the same checks as a plain slot number.
		if ( words != nullptr ) {
			const ObjectHandle h( slot );
			if ( !h.IsReleased() || h.GetKind() != OBJECT_KIND_BUILDING ) {
				return false;
			}
			words->push_back( slot );
			slot = h.GetSlot();
		}
		Building *b = manager.GetBuilding( slot );
		// Repeats are found by looking in `order` itself, so it has to be empty on entry; the
		// callers clear it before each reuse.
		if ( b == nullptr || members.FindNode( b ) == nullptr || order.FindNode( b ) != nullptr ) {
			return false;
		}
		order.Append( b );
	}
	return in.IsOk();
}

} // namespace

bool BuildingManager::ReadContinuation( Q_ByteReader &in ) {
	if ( pool == nullptr ) {
		return false;
	}
	Q_List<Building>	  order;
	std::vector<uint32_t> words;
	if ( !ReadSlotOrder( in, *this, freeBuildings, order, &words ) ) {
		return false;
	}
	freeBuildings.RemoveAll();
	// The words and the buildings were collected side by side, so the word at position w belongs
	// to the building at the same position.
	size_t w = 0;
	for ( Q_List<Building>::Node *n = order.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->handle = ObjectHandle( words[w++] );
		freeBuildings.Append( n->data );
	}
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		order.RemoveAll();
		if ( !ReadSlotOrder( in, *this, playerLists[p], order ) ) {
			return false;
		}
		// Each list is replaced once its own order has passed. A failure further on leaves the
		// earlier lists in their saved order and the rest as the load filed them.
		playerLists[p].RemoveAll();
		for ( Q_List<Building>::Node *n = order.GetHeadNode(); n != nullptr; n = n->next ) {
			playerLists[p].Append( n->data );
		}
		for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
			Q_List<Building> members;
			// ReadSlotOrder works on lists, so the members of the chain are copied into one first.
			// The chain is then emptied and its buildings are linked again in the order read.
			for ( Building *b = chains[p][t].first; b != nullptr; b = b->GetNextOfType() ) {
				members.Append( b );
			}
			order.RemoveAll();
			if ( !ReadSlotOrder( in, *this, members, order ) ) {
				return false;
			}
			chains[p][t] = BuildingChain();
			for ( Q_List<Building>::Node *n = order.GetHeadNode(); n != nullptr; n = n->next ) {
				n->data->LinkIntoTypeList( &chains[p][t] );
			}
		}
		in.ReadU32Array( allowances[p], NUM_ALLOWANCES );
	}
	for ( Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( !n->data->ReadContinuation( in ) ) {
			return false;
		}
	}
	return in.IsOk();
}

void BuildingManager::FinishLoad() {
	if ( pool == nullptr ) {
		return;
	}
	// Targets are checked here and not while the weapons are read, since a weapon may aim at a
	// building that comes later in the section.
	for ( const Q_List<BoneController>::Node *n = g_BoneControllerPool.GetUsedList().GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->ValidateTargets();
	}
	for ( Q_List<Building>::Node *n = allBuildings.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->RestoreImage();
	}
}

// ---- placement previews ----

bool GhostBuilding::SaveState( Q_File &file ) const {
	// The cast gives null for a missing model and for one of another class. Both are saved as flag
	// 0, and the loader then expects no model record.
	const VisualModelInstance *drawn = dynamic_cast<const VisualModelInstance *>( model );
	{
		Q_ByteWriter out( file );
		BaseObject::WriteRecord( out );
		out.WriteS32( type );
		out.WriteS32( owner );
		out.WriteU32( hint );
		out.WriteS32( state );
		out.WriteU8( drawn != nullptr ? 1 : 0 );
		if ( !out.Flush() ) {
			return false;
		}
	}
	if ( drawn != nullptr && !drawn->SaveRecord( file ) ) {
		return false;
	}
	Q_ByteWriter out( file );
	out.WriteU32( DecalWord( decal ) );
	WriteVector( out, KEPT_VECTOR );
	out.WriteU32( flashCount );
	out.WriteU32( flashColor.value );
	out.WriteU32( flashPeriod );
	out.WriteU32( flashStart );
	out.WriteFloat( flashLevel );
	out.WriteFloat( PREVIEW_BLINK_FLOOR );
	out.WriteU32( fadeStart );
	out.WriteU32( unclaimedSince );
	return out.Flush();
}

void GhostBuilding::PrepareForLoad() {
	// The model and the decal are released while the preview still refers to them; after Reset the
	// references would be gone.
	ReleaseModel();
	DropDecal( decal );
	Reset();
}

/*
================
GhostBuilding::LoadState

The model is made from the type row before its record; a decal of the file that no longer lives is dropped.
================
*/
bool GhostBuilding::LoadState( Q_File &file ) {
	const ObjectHandle slotHandle = handle;
	PrepareForLoad();
	uint8_t hasInstance = 0;
	{
		Q_ByteReader in( file );
		if ( !BaseObject::ReadRecord( in ) ) {
			return false;
		}
		in.ReadS32( type );
		in.ReadS32( owner );
		in.ReadU32( hint );
		in.ReadS32( state );
		in.ReadU8( hasInstance );
		// The base record brings its own handle, which must be that of the slot the manager has
		// taken for it.
		if ( !in.IsOk() || handle.word != slotHandle.word ) {
			return false;
		}
	}
	typeRecord = BuildingTypeRow( type );
	InitModel();
	if ( hasInstance != 0 ) {
		VisualModelInstance *drawn = dynamic_cast<VisualModelInstance *>( model );
		if ( drawn == nullptr || !drawn->LoadRecord( file ) ) {
			return false;
		}
	}
	Q_ByteReader in( file );
	uint32_t	 decalWord = ObjectHandle::NONE;
	Q_Vector	 kept;
	// The kept vector and the blink floor are read only to reach the fields behind them, and their
	// values are dropped.
	float		 floor = 0.0f;
	in.ReadU32( decalWord );
	ReadVector( in, kept );
	in.ReadU32( flashCount );
	in.ReadU32( flashColor.value );
	in.ReadU32( flashPeriod );
	in.ReadU32( flashStart );
	in.ReadFloat( flashLevel );
	in.ReadFloat( floor );
	in.ReadU32( fadeStart );
	in.ReadU32( unclaimedSince );
	if ( !in.IsOk() ) {
		return false;
	}
	decal = LiveDecal( decalWord );
	return true;
}

void GhostBuilding::FinishLoad() {
	// A cell of -1 means that the preview is not in the culler yet, so it is not added twice.
	if ( cullingCell == -1 && g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
}

bool GhostBuildingManager::SaveState( Q_File &file ) const {
	{
		Q_ByteWriter out( file );
		out.WriteU32( ghosts != nullptr ? used.GetCount() : 0 );
		if ( !out.Flush() ) {
			return false;
		}
	}
	if ( ghosts != nullptr ) {
		for ( const Q_List<GhostBuilding>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
			Q_ByteWriter out( file );
			out.WriteU32( n->data->GetHandleWord() );
			if ( !out.Flush() || !n->data->SaveState( file ) ) {
				return false;
			}
		}
	}
	Q_ByteWriter out( file );
	// The two render lists are written even when there is no pool, as LoadState reads them in
	// either case.
	WriteHandleList( out, drawList );
	WriteHandleList( out, flashList );
	return out.Flush();
}

bool GhostBuildingManager::LoadState( Q_File &file ) {
	uint32_t count = 0;
	{
		Q_ByteReader in( file );
		// The smallest size of one entry is its handle word plus the shortest base record, which
		// bounds the count by the bytes that are left.
		if ( !in.ReadCountMax( count, POOL_SIZE, 4 + BaseObject::RECORD_BYTES_V1 ) ) {
			return false;
		}
	}
	// A save without previews does not set up the pool; ReadContinuation copes with a pool that is
	// missing.
	if ( count != 0 && ghosts == nullptr && !Init() ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t word = 0;
		{
			Q_ByteReader in( file );
			if ( !in.ReadU32( word ) ) {
				return false;
			}
		}
		const ObjectHandle h( word );
		GhostBuilding	  *g = !h.IsReleased() && h.GetKind() == OBJECT_KIND_GHOST_BUILDING ? TakeSlot( h.GetSlot() ) : nullptr;
		if ( g == nullptr ) {
			return false;
		}
		g->handle = h;
		if ( !g->LoadState( file ) ) {
			return false;
		}
		g->FinishLoad();
	}
	auto live = [this]( uint32_t word ) -> GhostBuilding * {
		const ObjectHandle h( word );
		GhostBuilding	  *g = h.GetKind() == OBJECT_KIND_GHOST_BUILDING ? GetGhostAt( h.GetSlot() ) : nullptr;
		// The full word has to match, so a handle from an earlier generation of the slot does not
		// put the present preview on a render list.
		return g != nullptr && !g->IsReleased() && g->GetHandleWord() == word ? g : nullptr;
	};
	Q_ByteReader in( file );
	return ReadHandleList( in, drawList, POOL_SIZE, live ) && ReadHandleList( in, flashList, POOL_SIZE, live );
}

void GhostBuildingManager::WriteContinuation( Q_ByteWriter &out ) const {
	WriteFreeOrder( out, ghosts != nullptr, freeList );
}

bool GhostBuildingManager::ReadContinuation( Q_ByteReader &in ) {
	return ReadFreeOrder( in, freeList, ghosts, POOL_SIZE, OBJECT_KIND_GHOST_BUILDING );
}

// ---- visual buildings ----

bool VisualBuilding::SaveState( Q_File &file ) const {
	const VisualModelInstance *drawn = dynamic_cast<const VisualModelInstance *>( model );
	{
		Q_ByteWriter out( file );
		BaseObject::WriteRecord( out );
		out.WriteS32( buildingType );
		WriteVector( out, KEPT_VECTOR );
		out.WriteS32( seenState );
		out.WriteS32( owner );
		out.WriteS32( modelAnimation );
		out.WriteS32( modelResource );
		out.WriteU32( building != nullptr ? building->GetHandleWord() : ObjectHandle::NONE );
		out.WriteU8( drawn != nullptr ? 1 : 0 );
		if ( !out.Flush() ) {
			return false;
		}
	}
	if ( drawn != nullptr && !drawn->SaveRecord( file ) ) {
		return false;
	}
	Q_ByteWriter out( file );
	out.WriteU32( DecalWord( groundDecal ) );
	out.WriteU32( DecalWord( buildRadiusDecal ) );
	// Three flags, then a float and a time, then two more flags. LoadState gathers all five in one
	// array, so the split after the third must stay the same on both sides.
	out.WriteU8( seen ? 1 : 0 );
	out.WriteU8( decalsDropped ? 1 : 0 );
	out.WriteU8( modelPaused ? 1 : 0 );
	out.WriteFloat( modelProgress );
	out.WriteU32( fadeInStart );
	out.WriteU8( fadingIn ? 1 : 0 );
	out.WriteU8( fadeInOnReveal ? 1 : 0 );
	out.WriteFloat( fade );
	out.WriteU32( flashCount );
	out.WriteU32( flashColor.value );
	out.WriteU32( flashPeriod );
	out.WriteU32( flashStart );
	out.WriteFloat( flashLevel );
	out.WriteFloat( flashMinimum );
	return out.Flush();
}

void VisualBuilding::PrepareForLoad() {
	// Model and decals, the power circle among them, are let go before Clear wipes the members
	// that name them.
	ReleaseModel();
	DropDecal( groundDecal );
	DropDecal( buildRadiusDecal );
	DropDecal( powerCircleDecal );
	Clear();
}

/*
================
VisualBuilding::LoadState

The building is the live one of the saved handle, and only while it has no image yet (a gone building's image
keeps none); the model is made from the saved resource before its record. A decal of the file that no longer
lives is dropped; the power circle is made again for a building.
================
*/
bool VisualBuilding::LoadState( Q_File &file ) {
	const ObjectHandle slotHandle = handle;
	PrepareForLoad();
	uint32_t buildingWord = ObjectHandle::NONE;
	uint8_t	 hasInstance = 0;
	{
		Q_ByteReader in( file );
		Q_Vector	 kept;
		if ( !BaseObject::ReadRecord( in ) ) {
			return false;
		}
		in.ReadS32( buildingType );
		ReadVector( in, kept );
		in.ReadS32( seenState );
		in.ReadS32( owner );
		in.ReadS32( modelAnimation );
		in.ReadS32( modelResource );
		in.ReadU32( buildingWord );
		in.ReadU8( hasInstance );
		if ( !in.IsOk() || handle.word != slotHandle.word ) {
			return false;
		}
	}
	Building *b = g_BuildingManager.Resolve( ObjectHandle( buildingWord ) );
	// The link is set on both sides at once, and the first image to claim a building keeps it. The
	// building must have been loaded already, which is why the images come last in the section.
	if ( b != nullptr && b->visualBuilding == nullptr ) {
		building = b;
		b->visualBuilding = this;
	}
	InitModel();
	if ( hasInstance != 0 ) {
		VisualModelInstance *drawn = dynamic_cast<VisualModelInstance *>( model );
		if ( drawn == nullptr || !drawn->LoadRecord( file ) ) {
			return false;
		}
	}
	Q_ByteReader in( file );
	uint32_t	 decals[2] = { ObjectHandle::NONE, ObjectHandle::NONE };
	uint8_t		 flags[5] = {};
	in.ReadU32( decals[0] );
	in.ReadU32( decals[1] );
	in.ReadBytes( flags, 3 );
	in.ReadFloat( modelProgress );
	in.ReadU32( fadeInStart );
	in.ReadBytes( flags + 3, 2 );
	in.ReadFloat( fade );
	in.ReadU32( flashCount );
	in.ReadU32( flashColor.value );
	in.ReadU32( flashPeriod );
	in.ReadU32( flashStart );
	in.ReadFloat( flashLevel );
	in.ReadFloat( flashMinimum );
	if ( !in.IsOk() ) {
		return false;
	}
	seen = flags[0] != 0;
	decalsDropped = flags[1] != 0;
	modelPaused = flags[2] != 0;
	fadingIn = flags[3] != 0;
	fadeInOnReveal = flags[4] != 0;
	groundDecal = LiveDecal( decals[0] );
	buildRadiusDecal = LiveDecal( decals[1] );
	// An image with a building takes the footprint from it and gets a new power circle, as the
	// file holds none.
	if ( building != nullptr ) {
		CopyFootprint();
		CreatePowerCircleDecal( g_VisualBuildingManager.GetFrameTime() );
		return true;
	}
	// a remembered image keeps the footprint of its building's model, which its type's model has
	WorldModel	   *typeModel = modelResource >= 0 && g_WorldModelServices.createModel != nullptr ? g_WorldModelServices.createModel( modelResource ) : nullptr;
	WorldModelPoint point;
	// The model is created just to read its footprint point and is released again below. Without a
	// model or without such a point, hasFootprint is false and the box stays at its default.
	hasFootprint = typeModel != nullptr && typeModel->GetAttachmentPoint( Building::POINT_FOOTPRINT, 0, point );
	footprint = hasFootprint ? Q_OrientedBox( point.centre, point.halfExtents ) : Q_OrientedBox();
	if ( typeModel != nullptr && g_WorldModelServices.releaseModel != nullptr ) {
		g_WorldModelServices.releaseModel( typeModel );
	}
	return true;
}

void VisualBuilding::FinishLoad() {
	AddToCuller();
	// Only seen images that have outlived their building go into this index, and an image that
	// already has an entry is not inserted again.
	if ( building == nullptr && seen && !HasProximityEntry() && g_VisualBuildingProximityIndex.IsInitialised() ) {
		g_VisualBuildingProximityIndex.Insert( this, handle.GetSlot() );
	}
}

void VisualBuildingManager::PrepareForLoad() {
	if ( pool == nullptr ) {
		return;
	}
	// The loop ends only because Release takes each image off the used list; it has to keep doing
	// so.
	while ( VisualBuilding *v = used.GetFirst() ) {
		Release( v );
	}
	// The free list is rebuilt in slot order with fresh handles, so what was played before the
	// load does not affect which slots come next. ReadContinuation then replaces this order with
	// the saved one.
	freeList.RemoveAll();
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i].InitHandle( i, OBJECT_KIND_VISUAL_BUILDING );
		pool[i].Clear();
		freeList.Append( &pool[i] );
	}
	inView.ClearAll();
	translucentList.RemoveAll();
	flashList.RemoveAll();
	opaqueCount = 0;
	showBuildRadius = false;
}

bool VisualBuildingManager::SaveState( Q_File &file ) const {
	{
		Q_ByteWriter out( file );
		out.WriteU32( pool != nullptr ? used.GetCount() : 0 );
		if ( !out.Flush() ) {
			return false;
		}
	}
	if ( pool != nullptr ) {
		for ( const Q_List<VisualBuilding>::Node *n = used.GetHeadNode(); n != nullptr; n = n->next ) {
			Q_ByteWriter out( file );
			out.WriteU32( n->data->GetHandleWord() );
			if ( !out.Flush() || !n->data->SaveState( file ) ) {
				return false;
			}
		}
	}
	Q_ByteWriter out( file );
	WriteHandleList( out, translucentList );
	WriteHandleList( out, flashList );
	out.WriteU8( showBuildRadius ? 1 : 0 );
	return out.Flush();
}

bool VisualBuildingManager::LoadState( Q_File &file ) {
	uint32_t count = 0;
	{
		Q_ByteReader in( file );
		if ( !in.ReadCountMax( count, POOL_SIZE, 4 + BaseObject::RECORD_BYTES_V1 ) ) {
			return false;
		}
	}
	if ( count != 0 && pool == nullptr && !Init() ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t word = 0;
		{
			Q_ByteReader in( file );
			if ( !in.ReadU32( word ) ) {
				return false;
			}
		}
		const ObjectHandle h( word );
		VisualBuilding	  *v = !h.IsReleased() && h.GetKind() == OBJECT_KIND_VISUAL_BUILDING ? ClaimSlot( h.GetSlot() ) : nullptr;
		if ( v == nullptr ) {
			return false;
		}
		v->handle = h;
		if ( !v->LoadState( file ) ) {
			return false;
		}
		// The image is filed at once, whereas buildings wait for the whole manager record; if a
		// later image fails, the earlier ones are already in the culler.
		v->FinishLoad();
	}
	auto live = [this]( uint32_t word ) -> VisualBuilding * {
		const ObjectHandle h( word );
		VisualBuilding	  *v = h.GetKind() == OBJECT_KIND_VISUAL_BUILDING ? GetBySlot( h.GetSlot() ) : nullptr;
		return v != nullptr && !v->IsReleased() && v->GetHandleWord() == word ? v : nullptr;
	};
	Q_ByteReader in( file );
	uint8_t		 placing = 0;
	// The render lists name images by handle, so they can be resolved only now that all of the
	// images are in their slots.
	if ( !ReadHandleList( in, translucentList, POOL_SIZE, live ) || !ReadHandleList( in, flashList, POOL_SIZE, live ) || !in.ReadU8( placing ) ) {
		return false;
	}
	showBuildRadius = placing != 0;
	return true;
}

void VisualBuildingManager::WriteContinuation( Q_ByteWriter &out ) const {
	WriteFreeOrder( out, pool != nullptr, freeList );
}

bool VisualBuildingManager::ReadContinuation( Q_ByteReader &in ) {
	return ReadFreeOrder( in, freeList, pool, POOL_SIZE, OBJECT_KIND_VISUAL_BUILDING );
}

// ---- the section ----

bool SaveBuildingsSection( Q_File &file ) {
	// The first part that fails ends the chain, and the order must be the same as in
	// LoadBuildingsSection, because the parts follow one another without markers.
	return g_BoneControllerPool.SaveState( file ) && g_CatapultManager.SaveState( file ) && g_GhostBuildingManager.SaveState( file ) &&
		   g_BuildingManager.SaveState( file ) && g_VisualBuildingManager.SaveState( file );
}

bool LoadBuildingsSection( Q_File &file ) {
	// All managers are emptied before the first part is read, because loading takes exact slots
	// and each of them must be free.
	g_BuildingManager.PrepareForLoad();
	g_CatapultManager.Reset();
	g_GhostBuildingManager.Reset();
	g_VisualBuildingManager.PrepareForLoad();
	// Weapons and catapults have to be in place before the buildings, which look them up by index
	// and check that they point back.
	return g_BoneControllerPool.LoadState( file ) && g_CatapultManager.LoadState( file ) && g_GhostBuildingManager.LoadState( file ) &&
		   g_BuildingManager.LoadState( file ) && g_VisualBuildingManager.LoadState( file );
}

bool SaveBuildingsContinuation( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteU32( CONTINUATION_VERSION );
	out.WriteU8( g_BuildingManager.IsInitialised() ? 1 : 0 );
	if ( g_BuildingManager.IsInitialised() ) {
		g_BuildingManager.WriteContinuation( out );
		g_BoneControllerPool.WriteContinuation( out );
		g_CatapultManager.WriteContinuation( out );
	}
	// Previews and images stand outside the condition because each writes a set-up byte of its own
	// and can be left out separately.
	g_GhostBuildingManager.WriteContinuation( out );
	g_VisualBuildingManager.WriteContinuation( out );
	return out.Flush();
}

// Version 1 ends after the catapults: the previews' and images' free lists keep the load's slot order.
bool LoadBuildingsContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0;
	uint8_t		 setUp = 0;
	in.ReadU32( version );
	in.ReadU8( setUp );
	// A version above the current one is refused, since its layout is unknown here.
	if ( !in.IsOk() || version < 1 || version > CONTINUATION_VERSION ) {
		return false;
	}
	// With the byte at 0 no building data follows, and the reader goes straight on to the
	// previews.
	if ( setUp != 0 &&
		 !( g_BuildingManager.ReadContinuation( in ) && g_BoneControllerPool.ReadContinuation( in ) && g_CatapultManager.ReadContinuation( in ) ) ) {
		return false;
	}
	// The two free orders are read in the order they were written; a pool that was never set up
	// takes up one byte.
	if ( version >= 2 && !( g_GhostBuildingManager.ReadContinuation( in ) && g_VisualBuildingManager.ReadContinuation( in ) ) ) {
		return false;
	}
	return in.IsOk();
}

// To be called after the section has loaded, and once per load, because it runs ValidateTargets on
// each weapon in use.
void FinishBuildingsLoad() {
	g_BuildingManager.FinishLoad();
}

// Lists the power circle decals of the images in use. These circles are made during the load and
// are not in the image records, so their handles can be learned only from the images themselves.
// The result is empty when the manager is not set up.
std::vector<uint32_t> CollectBuildingImageDecals() {
	std::vector<uint32_t> out;
	if ( g_VisualBuildingManager.IsInitialised() ) {
		Q_List<VisualBuilding>::Node *it = nullptr;
		g_VisualBuildingManager.GetFirst( &it );
		for ( ; it != nullptr; it = it->next ) {
			if ( it->data->GetPowerCircleDecal() != 0 ) {
				out.push_back( it->data->GetPowerCircleDecal() );
			}
		}
	}
	// Sorting by handle word makes the result independent of the order of the images in their
	// list.
	std::sort( out.begin(), out.end() );
	return out;
}
