/*
 * Gathers units into groups, cuts each group into formations of nearby units with compatible
 * movement classes, and hands out move orders through the callbacks in g_GroupMoveServices.
 * Handles are collected with AddUnit or from a player's selection; CreateGroup then takes a group
 * off the free list, averages the positions and has BuildFormations fill it, with units that got
 * no formation slot listed in the loose array. Update later lets formations advance, sheds strays
 * and returns empty groups to the free list. Init must run before a group can be allocated, and
 * the order of the used and free lists matters because group ids go into the state hash.
 */
#include "pathing/GroupMove.h"

#include "app/StateHash.h"
#include "pathing/Path.h"
#include "pathing/PlacementQueries.h"

// MoveGroup reaches the formation pool through this global, while GroupMove uses its own pool
// member. Both are the same pool only for this instance, so groups of a second GroupMove would
// allocate formations in the wrong one.
GroupMove g_GroupMove;

// Above this count BuildFormations does not try to make the whole list one formation, and a nearby
// set stops growing once it has reached it.
static constexpr uint32_t MAX_FORMATION_UNITS = 32;
// Together with the seed unit, a full first pass gives 1 + 31 = 32 units, which is
// MAX_FORMATION_UNITS.
static constexpr uint32_t MAX_GATHERED_PER_PASS = 31;
// Compared with squared 2D distances, so the radius is 7.0 and the border counts as near: offsets
// of 5 and 4 give 41 and pass, 5 and 5 give 50 and fail.
static constexpr float	  NEAR_SQUARED = 49.0f;
static constexpr float	  CLEAR_SPOT_RADIUS = 35.0f;
static constexpr uint32_t CLEAR_SPOT_FLAGS = 39;

// A full list drops the value without telling the caller. Pushing 9 onto { 5, 7 } gives { 9, 5, 7
// }.
static void PushFront( uint32_t *list, uint32_t &count, uint32_t value, uint32_t capacity ) {
	if ( count >= capacity ) {
		return;
	}
	// Runs from the end down so that each entry is copied before its slot is overwritten.
	for ( uint32_t i = count; i > 0; i-- ) {
		list[i] = list[i - 1];
	}
	list[0] = value;
	count++;
}

// Keeps the order of the rest: taking index 1 from { 4, 6, 8 } leaves { 4, 8 }. The index must be
// below count, as nothing is checked here and count drops regardless.
static void RemoveIndex( uint32_t *list, uint32_t &count, uint32_t i ) {
	for ( uint32_t k = i + 1; k < count; k++ ) {
		list[k - 1] = list[k];
	}
	count--;
}

static bool Alive( const GroupUnit &u ) {
	return !u.deadOrIncapacitated;
}

// The GroupUnit is a local record, but its formation fields are pointers, so the writes below
// reach the storage they point to. Handles that don't resolve are skipped.
static void ClearFormationData( uint32_t handle ) {
	GroupUnit u;
	if ( !GetGroupUnit( handle, u ) ) {
		return;
	}
	if ( u.formationHandle != nullptr ) {
		*u.formationHandle = 0;
	}
	if ( u.formationOffset != nullptr ) {
		u.formationOffset->Set( 0.0f, 0.0f, 0.0f );
	}
}

/*
===============================================================================

	MoveGroup

===============================================================================
*/

MoveGroup::MoveGroup()
	: centre( 0.0f, 0.0f, 0.0f, 1.0f ), id( 0 ), updateCount( 0 ), poolPrev( nullptr ), poolNext( nullptr ), formationCount( 0 ),
	  strayCount( 0 ) {}

/*
================
MoveGroup::Clear
================
*/
void MoveGroup::Clear() {
	while ( formationCount > 0 ) {
		// Read before the removal, which shifts the next handle into slot 0.
		const uint32_t h = formations[0];
		RemoveFormationAt( 0 );
		g_GroupMove.GetFormationPool().Free( h );
	}
	updateCount = 0;
	centre.Set( 0.0f, 0.0f, 0.0f );
	strayCount = 0;
}

// Only takes the handle out of this group's list; the formation itself stays allocated until the
// caller also frees it in the pool.
void MoveGroup::RemoveFormationAt( uint32_t i ) {
	RemoveIndex( formations, formationCount, i );
}

/*
================
MoveGroup::AddFormation
================
*/
bool MoveGroup::AddFormation( uint32_t h ) {
	if ( formationCount >= MAX_FORMATIONS ) {
		return false;
	}
	formations[formationCount++] = h;
	return true;
}

void MoveGroup::ReplaceFormationHandle( uint32_t from, uint32_t to ) {
	for ( uint32_t i = 0; i < formationCount; i++ ) {
		if ( formations[i] == from ) {
			formations[i] = to;
		}
	}
}

/*
================
MoveGroup::Update

Formations of at most one member are freed; the stray check runs every fifth update.
================
*/
void MoveGroup::Update() {
	FormationPool &pool = g_GroupMove.GetFormationPool();
	for ( uint32_t i = 0; i < formationCount; ) {
		// The member count is tested after the formation's own update, so members lost during it
		// are already accounted for.
		Formation *f = pool.GetByHandle( formations[i] );
		if ( f != nullptr ) {
			f->Update();
		}
		if ( f == nullptr || f->GetMemberCount() <= 1 ) {
			const uint32_t h = formations[i];
			RemoveFormationAt( i );
			pool.Free( h );
			// The index stays put, since the removal moved the next formation into this slot.
			continue;
		}
		i++;
	}
	// From 0 the counter runs 1, 2, 3, 4 and then back to 0, and the stray check happens on that
	// return to 0.
	updateCount = updateCount > 3 ? 0 : updateCount + 1;
	if ( updateCount == 0 ) {
		CheckStrays();
	}
}

/*
================
MoveGroup::CheckStrays

Members farther than 8.0 from their formation's centroid leave it and are sent on alone to their own goal.
================
*/
void MoveGroup::CheckStrays() {
	// Runs after the loop in Update that frees small formations, so one reduced to a single member
	// here stays listed until the next update.
	FormationPool &pool = g_GroupMove.GetFormationPool();
	for ( uint32_t i = 0; i < formationCount; i++ ) {
		Formation *f = pool.GetByHandle( formations[i] );
		strayCount = 0;
		if ( f == nullptr || !f->CollectStrays( strays, strayCount ) ) {
			continue;
		}
		for ( uint32_t k = 0; k < strayCount; k++ ) {
			const uint32_t h = strays[k];
			f->RemoveMember( h );
			GroupUnit u;
			if ( !GetGroupUnit( h, u ) || u.path == nullptr || u.path->IsEmpty() ) {
				continue;
			}
			// Copied by value before clearPath is called, because the waypoint belongs to the path
			// being cleared.
			const Q_Vector goal = u.path->GetLastWaypoint()->position;
			if ( g_GroupMoveServices.clearPath != nullptr ) {
				g_GroupMoveServices.clearPath( h );
			}
			if ( g_GroupMoveServices.ensurePathTo != nullptr ) {
				g_GroupMoveServices.ensurePathTo( h, goal );
			}
		}
	}
	strayCount = 0;
}

/*
================
MoveGroup::MakeFormation
================
*/
void MoveGroup::MakeFormation( const uint32_t *list, uint32_t count, uint32_t *loose, uint32_t &looseCount ) {
	// Without a free slot in the group or the pool, the units lose their formation data and are
	// appended to the loose list, from which IssueMove orders them one by one.
	FormationPool &pool = g_GroupMove.GetFormationPool();
	// The group's limit is tested before allocating, so no formation is taken from the pool that
	// AddFormation would then refuse. That is why its result can be ignored below.
	const uint32_t h = formationCount < MAX_FORMATIONS ? pool.Alloc() : 0;
	Formation	  *f = pool.GetByHandle( h );
	if ( f == nullptr ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			ClearFormationData( list[i] );
			if ( looseCount < GroupMove::MAX_UNITS ) {
				loose[looseCount++] = list[i];
			}
		}
		return;
	}
	f->Create( list, count, this );
	AddFormation( h );
}

/*
================
MoveGroup::BuildFormations
================
*/
void MoveGroup::BuildFormations( const uint32_t *list, uint32_t count, const Q_Vector &, uint32_t *loose,
								 uint32_t &looseCount ) {
	if ( count == 0 ) {
		return;
	}
	GroupUnit first;
	// Tries the simple case first: the whole list becomes one formation when it is small enough,
	// everyone is near the group's centre, and categories and movement classes fit those of the
	// first unit. The request test here also guards the uses of first.request in the loop.
	bool	  one = count <= MAX_FORMATION_UNITS && GetGroupUnit( list[0], first ) && first.request != nullptr;
	for ( uint32_t i = 0; i < count && one; i++ ) {
		GroupUnit u;
		one = GetGroupUnit( list[i], u ) && u.request != nullptr && u.position.DistanceSquared2D( centre ) <= NEAR_SQUARED &&
			  u.request->category == first.request->category &&
			  FindCommonMovementClass( static_cast<int32_t>( u.request->movementClass ),
									   static_cast<int32_t>( first.request->movementClass ) ) >= 0;
	}
	uint32_t h[GroupMove::MAX_UNITS];
	uint32_t hCount = count < GroupMove::MAX_UNITS ? count : GroupMove::MAX_UNITS;
	for ( uint32_t i = 0; i < hCount; i++ ) {
		h[i] = list[i];
	}
	if ( one ) {
		MakeFormation( h, hCount, loose, looseCount );
		return;
	}
	// The compatible units: the first, then each whose class joins the ones taken so far (at the head).
	uint32_t k[GroupMove::MAX_UNITS];
	uint32_t kCount = 0;
	k[kCount++] = h[0];
	RemoveIndex( h, hCount, 0 );
	for ( uint32_t i = 0; i < hCount; ) {
		// The candidate is written just past the end and tested with a count of one more; it only
		// becomes a member if the test passes. The slot exists because k and h together never hold
		// more than MAX_UNITS handles.
		k[kCount] = h[i];
		if ( GroupMove::CommonMovementClass( k, kCount + 1 ) >= 0 ) {
			const uint32_t taken = h[i];
			// Joining at the head reverses the order: compatible units 1, 2, 3 end up as 3, 2, 1,
			// so unit 3 seeds the first nearby set.
			PushFront( k, kCount, taken, GroupMove::MAX_UNITS );
			RemoveIndex( h, hCount, i );
			continue;
		}
		i++;
	}
	// Nearby sets cut out of the compatible units.
	while ( kCount > 0 ) {
		uint32_t n[GroupMove::MAX_UNITS];
		uint32_t nCount = 0;
		n[nCount++] = k[0];
		RemoveIndex( k, kCount, 0 );
		GroupUnit seed;
		Q_Vector  reference = GetGroupUnit( n[0], seed ) ? seed.position : Q_Vector( 0.0f, 0.0f, 0.0f );
		// Grows the set around a moving reference, first the seed's position, then the members'
		// average. With units at x = 0, 6 and 10 and the seed at 0, the first pass takes 6 and the
		// reference moves to 3; now 10 is exactly 7 away and joins in the second pass. The third
		// finds nothing and ends the loop.
		for ( ;; ) {
			uint32_t gathered = 0;
			for ( uint32_t i = 0; i < kCount && gathered < MAX_GATHERED_PER_PASS; ) {
				GroupUnit u;
				if ( GetGroupUnit( k[i], u ) && u.position.DistanceSquared2D( reference ) <= NEAR_SQUARED ) {
					n[nCount++] = k[i];
					RemoveIndex( k, kCount, i );
					gathered++;
					continue;
				}
				i++;
			}
			if ( gathered == 0 ) {
				break;
			}
			Q_Vector sum( 0.0f, 0.0f, 0.0f );
			uint32_t resolved = 0;
			for ( uint32_t i = 0; i < nCount; i++ ) {
				GroupUnit u;
				if ( GetGroupUnit( n[i], u ) ) {
					sum += u.position;
					resolved++;
				}
			}
			if ( resolved > 0 ) {
				const float inv = 1.0f / static_cast<float>( resolved );
				reference.Set( sum.x * inv, sum.y * inv, sum.z * inv );
			}
			// Growth also ends when the new average has moved more than 7.0 from some member. That
			// member stays in the set; the test only stops the set from drifting further.
			bool complete = nCount >= MAX_FORMATION_UNITS;
			for ( uint32_t i = 0; i < nCount && !complete; i++ ) {
				GroupUnit u;
				complete = GetGroupUnit( n[i], u ) && u.position.DistanceSquared2D( reference ) > NEAR_SQUARED;
			}
			if ( complete ) {
				break;
			}
		}
		MakeFormation( n, nCount, loose, looseCount );
	}
}

/*
================
MoveGroup::AddToStateHash
================
*/
void MoveGroup::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( id );
	hash.AddFloat( centre.x );
	hash.AddFloat( centre.y );
	hash.AddFloat( centre.z );
	hash.AddU32( updateCount );
	hash.AddU32( formationCount );
	FormationPool &pool = g_GroupMove.GetFormationPool();
	for ( uint32_t i = 0; i < formationCount; i++ ) {
		const Formation *f = pool.GetByHandle( formations[i] );
		// The formation's id is hashed, not its handle, and an unresolved handle adds 0 so that
		// the number of hashed values still matches formationCount.
		hash.AddU32( f != nullptr ? f->id : 0u );
	}
}

/*
===============================================================================

	GroupMove

===============================================================================
*/

static void UnlinkGroup( MoveGroup *&head, MoveGroup *g ) {
	// The head must belong to the list that holds the group, since it is only moved when the group
	// is first in it.
	if ( g->poolPrev != nullptr ) {
		g->poolPrev->poolNext = g->poolNext;
	} else if ( head == g ) {
		head = g->poolNext;
	}
	if ( g->poolNext != nullptr ) {
		g->poolNext->poolPrev = g->poolPrev;
	}
	g->poolPrev = g->poolNext = nullptr;
}

static void PrependGroup( MoveGroup *&head, MoveGroup *g ) {
	g->poolPrev = nullptr;
	g->poolNext = head;
	if ( head != nullptr ) {
		head->poolPrev = g;
	}
	head = g;
}

/*
================
GroupMove::Init
================
*/
bool GroupMove::Init() {
	// Drops any earlier state, so calling Init again doesn't leak the group array.
	Kill();
	groups = new MoveGroup[GROUP_COUNT];
	// Prepending from the highest id down leaves the free list as 1, 2, 3 and so on, so the first
	// group allocated has id 1. Each id is its array index plus 1, which SetFreeOrder relies on.
	for ( uint32_t i = GROUP_COUNT; i > 0; i-- ) {
		groups[i - 1].id = i;
		PrependGroup( freeHead, &groups[i - 1] );
	}
	usedCount = 0;
	unitCount = looseCount = 0;
	pool.Init();
	initialised = true;
	return true;
}

/*
================
GroupMove::Kill
================
*/
void GroupMove::Kill() {
	delete[] groups;
	groups = nullptr;
	freeHead = usedHead = nullptr;
	usedCount = 0;
	unitCount = looseCount = 0;
	pool.Kill();
	initialised = false;
}

/*
================
GroupMove::Reset
================
*/
void GroupMove::Reset() {
	while ( MoveGroup *g = usedHead ) {
		// Clearing hands the group's formations back while the pool still knows their handles; the
		// pool is reset only at the end.
		g->Clear();
		UnlinkGroup( usedHead, g );
		PrependGroup( freeHead, g );
		usedCount--;
	}
	// Init's free order again: group ids are hashed, and the next game's must not depend on the games before it
	if ( groups != nullptr ) {
		// The old links can be ignored because every group is free by now and PrependGroup
		// rewrites both links of each.
		freeHead = nullptr;
		for ( uint32_t i = GROUP_COUNT; i > 0; i-- ) {
			PrependGroup( freeHead, &groups[i - 1] );
		}
	}
	unitCount = looseCount = 0;
	pool.Reset();
}

MoveGroup *GroupMove::AllocGroup() {
	MoveGroup *g = freeHead;
	if ( g == nullptr ) {
		return nullptr;
	}
	UnlinkGroup( freeHead, g );
	PrependGroup( usedHead, g );
	usedCount++;
	return g;
}

// Null is accepted, but any other group must be on the used list, because the unlinking works on
// usedHead and usedCount is lowered unconditionally.
void GroupMove::FreeGroup( MoveGroup *g ) {
	if ( g == nullptr ) {
		return;
	}
	g->Clear();
	UnlinkGroup( usedHead, g );
	PrependGroup( freeHead, g );
	usedCount--;
}

// Takes a particular group instead of the next free one; null when the id is already in use or
// doesn't exist.
MoveGroup *GroupMove::TakeGroup( uint32_t id ) {
	for ( MoveGroup *g = freeHead; g != nullptr; g = g->poolNext ) {
		if ( g->id == id ) {
			UnlinkGroup( freeHead, g );
			PrependGroup( usedHead, g );
			usedCount++;
			return g;
		}
	}
	return nullptr;
}

// The newest unit comes first, so units[0] is the last one added. Handles beyond MAX_UNITS are
// dropped, and duplicates are not filtered.
void GroupMove::AddUnit( uint32_t handle ) {
	PushFront( units, unitCount, handle, MAX_UNITS );
}

/*
================
GroupMove::CommonMovementClass
================
*/
int32_t GroupMove::CommonMovementClass( const uint32_t *handles, uint32_t count ) {
	GroupUnit u;
	if ( count == 0 || !GetGroupUnit( handles[0], u ) || u.request == nullptr ) {
		return -1;
	}
	int32_t common = static_cast<int32_t>( u.request->movementClass );
	for ( uint32_t i = 1; i < count; i++ ) {
		GroupUnit other;
		if ( !GetGroupUnit( handles[i], other ) || other.request == nullptr ) {
			return -1;
		}
		common = FindCommonMovementClass( common, static_cast<int32_t>( other.request->movementClass ) );
		if ( common < 0 ) {
			return -1;
		}
	}
	return common;
}

/*
================
GroupMove::IsTargetInsideSpread
================
*/
bool GroupMove::IsTargetInsideSpread( const Q_Vector &centre, const Q_Vector &target ) {
	// Holds the largest squared distance from the centre. With units 3 and 5 away it becomes 25,
	// so a target 4 away (16) is inside and one 6 away (36) is not; a target exactly as far as the
	// outermost unit counts as inside.
	float spread = 0.0f;
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		GroupUnit u;
		if ( GetGroupUnit( units[i], u ) ) {
			const float d = u.position.DistanceSquared2D( centre );
			spread = d > spread ? d : spread;
		}
	}
	if ( target.DistanceSquared2D( centre ) > spread ) {
		return false;
	}
	// A true result also has side effects: the gathered units lose their formation data and the
	// list is emptied, so the caller has nothing left to group.
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		ClearFormationData( units[i] );
	}
	unitCount = 0;
	return true;
}

/*
================
GroupMove::CreateGroup
================
*/
MoveGroup *GroupMove::CreateGroup( const Q_Vector &target ) {
	// Reset before the allocation, so loose units of an earlier call don't survive even when no
	// group is free.
	looseCount = 0;
	MoveGroup *g = AllocGroup();
	if ( g == nullptr ) {
		return nullptr;
	}
	Q_Vector sum( 0.0f, 0.0f, 0.0f );
	uint32_t n = 0;
	for ( uint32_t i = 0; i < unitCount; i++ ) {
		GroupUnit u;
		if ( GetGroupUnit( units[i], u ) ) {
			sum += u.position;
			n++;
		}
	}
	if ( n > 0 ) {
		const float inv = 1.0f / static_cast<float>( n );
		// The height is left at 0, which is enough for the 2D distances BuildFormations measures
		// from here.
		g->centre = Q_Vector( sum.x * inv, sum.y * inv, 0.0f, 1.0f );
	}
	g->BuildFormations( units, unitCount, target, loose, looseCount );
	return g;
}

/*
================
GroupMove::PrepareScriptGroup
================
*/
void GroupMove::PrepareScriptGroup() {
	GroupUnit head;
	// The mode is asked for the player of units[0], the unit added last, and decides for the whole
	// list.
	if ( unitCount < 2 || !GetGroupUnit( units[0], head ) || g_GroupMoveServices.isFormationMode == nullptr ||
		 !g_GroupMoveServices.isFormationMode( head.player ) ) {
		return;
	}
	// A zero target will do, since BuildFormations ignores the target passed to it.
	CreateGroup( Q_Vector( 0.0f, 0.0f, 0.0f ) );
}

// A plain move to a clear spot near the target.
static void IssueMoveNear( uint32_t handle, const Q_Vector &target, bool a, bool b, int32_t mode, bool c ) {
	GroupUnit u;
	if ( !GetGroupUnit( handle, u ) || g_GroupMoveServices.issueMoveTo == nullptr ) {
		return;
	}
	// The order is given only if a clear spot is found; otherwise the unit gets none. Units
	// without a request are searched for with pass mask 9.
	Q_Vector spot;
	if ( FindClearPositionWithFilter( target, u.radius, spot, CLEAR_SPOT_RADIUS, u.request != nullptr ? u.request->passMask : 9u,
									  static_cast<int32_t>( u.handle & 0xFFFFu ), CLEAR_SPOT_FLAGS, false, false, nullptr ) ) {
		g_GroupMoveServices.issueMoveTo( handle, spot, a, b, mode, c );
	}
}

/*
================
GroupMove::IssueMove
================
*/
void GroupMove::IssueMove( const Q_Vector &target, bool a, bool b, bool queue, bool c ) {
	const int32_t mode = queue ? 0 : 1;
	if ( unitCount == 0 ) {
		return;
	}
	// A single unit is sent straight to the target, with no group and no search for a clear spot.
	if ( unitCount == 1 ) {
		GroupUnit u;
		if ( GetGroupUnit( units[0], u ) && Alive( u ) && !u.released && g_GroupMoveServices.issueMove != nullptr ) {
			g_GroupMoveServices.issueMove( units[0], target, a, b, mode, c );
		}
		return;
	}
	MoveGroup *g = CreateGroup( target );
	if ( g == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < g->GetFormationCount(); i++ ) {
		const Formation *f = pool.GetByHandle( g->GetFormationHandle( i ) );
		for ( uint32_t m = 0; f != nullptr && m < f->GetMemberCount(); m++ ) {
			const uint32_t h = f->GetMember( m );
			GroupUnit	   u;
			if ( !GetGroupUnit( h, u ) ) {
				continue;
			}
			// The formation move needs a handle set on the unit itself; members whose handle is
			// missing or 0 get a plain move near the target instead.
			if ( u.formationHandle != nullptr && *u.formationHandle != 0 ) {
				if ( Alive( u ) && g_GroupMoveServices.issueFormationMove != nullptr ) {
					g_GroupMoveServices.issueFormationMove( h, target, a, b, mode, c );
				}
			} else {
				IssueMoveNear( h, target, a, b, mode, c );
			}
		}
	}
	for ( uint32_t i = 0; i < looseCount; i++ ) {
		IssueMoveNear( loose[i], target, a, b, mode, c );
	}
}

/*
================
GroupMove::IssueForSelection
================
*/
void GroupMove::IssueForSelection( int32_t player, bool queue, const Q_Vector &target ) {
	// Only regroups the selection: it creates the group and its formations but issues no move
	// itself.
	const GroupMoveServices &s = g_GroupMoveServices;
	if ( s.isFormationMode == nullptr || !s.isFormationMode( player ) || s.getSelectionCount == nullptr ||
		 s.getSelectedUnit == nullptr ) {
		return;
	}
	const uint32_t count = s.getSelectionCount( player );
	Q_Vector	   sum( 0.0f, 0.0f, 0.0f );
	for ( uint32_t i = 0; i < count; i++ ) {
		GroupUnit u;
		if ( !GetGroupUnit( s.getSelectedUnit( player, i ), u ) ) {
			continue;
		}
		// Without queueing, the selected units forget their formation first, so the gathering loop
		// below accepts every living one. This also happens for a selection of a single unit,
		// which then returns early.
		if ( !queue && u.formationHandle != nullptr ) {
			*u.formationHandle = 0;
		}
		if ( Alive( u ) ) {
			sum += u.position;
		}
	}
	if ( count < 2 ) {
		return;
	}
	const float	   inv = 1.0f / static_cast<float>( count );
	const Q_Vector centre( sum.x * inv, sum.y * inv, 0.0f );
	unitCount = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		const uint32_t h = s.getSelectedUnit( player, i );
		GroupUnit	   u;
		// When queueing, units still in a formation keep their handle and are left out here.
		if ( GetGroupUnit( h, u ) && Alive( u ) && ( u.formationHandle == nullptr || *u.formationHandle == 0 ) ) {
			AddUnit( h );
		}
	}
	if ( IsTargetInsideSpread( centre, target ) ) {
		return;
	}
	if ( !queue && unitCount > 1 ) {
		CreateGroup( target );
	}
}

/*
================
GroupMove::Update
================
*/
void GroupMove::Update() {
	MoveGroup *previous = nullptr;
	MoveGroup *g = usedHead;
	while ( g != nullptr ) {
		g->Update();
		if ( g->GetFormationCount() == 0 ) {
			FreeGroup( g );
			// The freed group's poolNext now leads into the free list, so the walk resumes from
			// the last group kept, or from the new head if none was kept yet.
			g = previous != nullptr ? previous->poolNext : usedHead;
			continue;
		}
		previous = g;
		g = g->poolNext;
	}
}

/*
================
GroupMove::AddToStateHash
================
*/
void GroupMove::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( usedCount );
	// Walks from the most recently used group to the oldest, so the order of allocation affects
	// the hash as well as the ids.
	for ( const MoveGroup *g = usedHead; g != nullptr; g = g->poolNext ) {
		g->AddToStateHash( hash );
	}
	hash.AddU32( pool.GetUsedCount() );
	for ( const Formation *f = pool.GetUsedHead(); f != nullptr; f = f->poolNext ) {
		f->AddToStateHash( hash );
	}
}

/*
================
GroupMove::SetFreeOrder
================
*/
bool GroupMove::SetFreeOrder( const uint32_t *ids, uint32_t count ) {
	if ( groups == nullptr || count != GROUP_COUNT - usedCount ) {
		return false;
	}
	// Sized one larger because ids start at 1.
	bool seen[GROUP_COUNT + 1] = {};
	for ( const MoveGroup *g = freeHead; g != nullptr; g = g->poolNext ) {
		seen[g->id] = true;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( ids[i] < 1 || ids[i] > GROUP_COUNT || !seen[ids[i]] ) {
			return false;
		}
		// Clearing the mark makes a repeated id fail. As count equals the number of free groups,
		// passing the loop means each free id was given exactly once, and the list is untouched
		// until then.
		seen[ids[i]] = false;
	}
	freeHead = nullptr;
	// Prepending from the back gives the requested order: for 3, 1, 2 the list starts with 3,
	// which AllocGroup hands out next.
	for ( uint32_t i = count; i-- > 0; ) {
		MoveGroup *g = &groups[ids[i] - 1];
		g->poolPrev = g->poolNext = nullptr;
		PrependGroup( freeHead, g );
	}
	return true;
}
