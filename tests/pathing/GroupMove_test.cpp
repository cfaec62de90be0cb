// Formations and group moves over fake units: slot lists and slot assignment, a formation's members, speed
// and release, the formation paths (gates, offsets, fitted member paths), the split of a move into formations,
// strays, and the pools running out.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PathingFixture.h"
#include "base/Q_ByteReader.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "database/ValueRecords.h"
#include "pathing/GroupMove.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/CollisionMesh.h"
#include "tools/PathingBuilder.h"
#include "tools/RouteTableWriter.h"
#include "tools/SampleBridge.h"
#include "world/BaseObject.h"
#include "world/SpatialIndexes.h"

namespace {

struct FakeUnit {
	bool		  live = false;
	GroupUnit	  view;
	PathRequest	  request;
	uint32_t	  formationHandle = 0;
	Q_Vector	  formationOffset;
	uint8_t		  leader = 0;
	Path		 *path = nullptr;
	bool		  markerFiled = false;
	Q_Vector	  marker;
	PositionProxy markerEntry;
};

struct Issued {
	std::string what;
	uint32_t	handle;
	Q_Vector	point;
};

constexpr uint32_t	  NUM_FAKES = 64;
FakeUnit			  s_Units[NUM_FAKES];
std::vector<Issued>	  s_Issued;
std::vector<uint32_t> s_Reserved;
std::vector<uint32_t> s_Selection;
bool				  s_FormationMode = true;

uint32_t HandleOf( uint32_t slot ) {
	return ObjectHandle::Make( slot, OBJECT_KIND_UNIT ).word;
}

FakeUnit *Find( uint32_t handle ) {
	const uint32_t slot = handle & 0xFFFFu;
	return slot < NUM_FAKES && s_Units[slot].live && HandleOf( slot ) == handle ? &s_Units[slot] : nullptr;
}

bool GetUnit( uint32_t handle, GroupUnit &out ) {
	FakeUnit *u = Find( handle );
	if ( u == nullptr ) {
		return false;
	}
	out = u->view;
	out.handle = handle;
	out.request = &u->request;
	out.path = u->path;
	out.formationHandle = &u->formationHandle;
	out.formationOffset = &u->formationOffset;
	out.leader = &u->leader;
	return true;
}

void SetPath( uint32_t handle, Path *p ) {
	FakeUnit *u = Find( handle );
	if ( u == nullptr ) {
		g_PathPool.FreePath( p );
		return;
	}
	if ( u->path != p ) {
		g_PathPool.FreePath( u->path );
	}
	u->path = p;
}

void ClearPath( uint32_t handle ) {
	if ( FakeUnit *u = Find( handle ) ) {
		g_PathPool.FreePath( u->path );
		u->path = nullptr;
	}
}

bool EnsurePathTo( uint32_t handle, const Q_Vector &goal ) {
	FakeUnit *u = Find( handle );
	if ( u == nullptr ) {
		return false;
	}
	s_Issued.push_back( { "path", handle, goal } );
	if ( u->path == nullptr ) {
		u->path = g_PathManager->FindPath( u->view.position, goal, u->request, true );
	}
	return u->path != nullptr;
}

void Reserve( uint32_t handle, const Q_Vector &p ) {
	FakeUnit *u = Find( handle );
	if ( u == nullptr ) {
		return;
	}
	s_Reserved.push_back( handle );
	u->marker = p;
	u->markerFiled = true;
	u->markerEntry.position = p;
	u->markerEntry.extents.Set( u->view.radius, u->view.radius, u->view.radius );
	PositionProxy &e = u->markerEntry;
	if ( e.HasProximityEntry() ) {
		g_UnitProxyProximityIndexes[UNIT_MARKER_DESTINATION].Update( &e );
	} else {
		g_UnitProxyProximityIndexes[UNIT_MARKER_DESTINATION].Insert( &e, handle & 0xFFFFu );
	}
}

bool GetPlacementUnit( uint32_t slot, PlacementUnit &out ) {
	if ( slot >= NUM_FAKES || !s_Units[slot].live ) {
		return false;
	}
	const FakeUnit &u = s_Units[slot];
	out = PlacementUnit();
	out.position = u.view.position;
	out.radius = u.view.radius;
	out.markerFiled[UNIT_MARKER_DESTINATION] = u.markerFiled;
	out.markerPosition[UNIT_MARKER_DESTINATION] = u.marker;
	out.request = &u.request;
	return true;
}

void Record( const char *what, uint32_t handle, const Q_Vector &p ) {
	s_Issued.push_back( { what, handle, p } );
}

} // namespace

class GroupMoveTest : public PathingTest {
protected:
	TwoValueRecord	rows[3] = {};
	DatabaseRecord *savedTable = nullptr;
	uint32_t		savedLength = 0;

	CollisionMeshSource deck = MakeDeckMesh( 10.0f, 50.0f, 34.0f, 54.0f, 1.0f, 24, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 );
	int					deckTag = 0;

	void SetUp() override {
		PathingTest::SetUp();
		BuildSinCosTables();
		g_StaticObstacleManager.Init();
		const HeightGridForm grid = Grid();
		ASSERT_TRUE( StartGame( grid, Settings() ) );
		const float size = static_cast<float>( grid.columns ) * grid.cellSize;
		ASSERT_TRUE( SetUpSpatialIndexes( size, size ) );
		InitPlacementQueries();
		// movement rows: 0 root, 1 -> 0, 2 a root of its own
		const int32_t parents[3] = { -1, 0, -1 };
		for ( int32_t i = 0; i < 3; i++ ) {
			rows[i].present = 1;
			rows[i].value1 = 9;
			rows[i].value2 = parents[i];
		}
		savedTable = g_DatabaseTables[93];
		savedLength = g_DatabaseTableLengths[93];
		g_DatabaseTables[93] = rows;
		g_DatabaseTableLengths[93] = 3;
		for ( FakeUnit &u : s_Units ) {
			u = FakeUnit();
		}
		s_Issued.clear();
		s_Reserved.clear();
		s_Selection.clear();
		s_FormationMode = true;
		ASSERT_TRUE( g_GroupMove.Init() );
		GroupMoveServices &s = g_GroupMoveServices;
		s = GroupMoveServices();
		s.getUnit = GetUnit;
		s.setPath = SetPath;
		s.clearPath = ClearPath;
		s.ensurePathTo = EnsurePathTo;
		s.reserveDestination = Reserve;
		s.setOrderTarget = []( uint32_t h, const Q_Vector &p ) { Record( "target", h, p ); };
		s.issueMove = []( uint32_t h, const Q_Vector &p, bool, bool, int32_t, bool ) { Record( "move", h, p ); };
		s.issueMoveTo = []( uint32_t h, const Q_Vector &p, bool, bool, int32_t, bool ) { Record( "moveTo", h, p ); };
		s.issueFormationMove = []( uint32_t h, const Q_Vector &p, bool, bool, int32_t, bool ) { Record( "formation", h, p ); };
		s.issuePathMoveSuborder = []( uint32_t h, const Q_Vector &p, bool, bool, int32_t, bool ) { Record( "suborder", h, p ); };
		s.isFormationMode = []( int32_t ) { return s_FormationMode; };
		s.getSelectionCount = []( int32_t ) { return static_cast<uint32_t>( s_Selection.size() ); };
		s.getSelectedUnit = []( int32_t, uint32_t i ) { return s_Selection[i]; };
		g_PlacementServices = {};
		g_PlacementServices.getUnit = GetPlacementUnit;
	}
	void TearDown() override {
		for ( FakeUnit &u : s_Units ) {
			g_PathPool.FreePath( u.path );
			u.path = nullptr;
		}
		g_GroupMove.Kill();
		g_GroupMoveServices = GroupMoveServices();
		g_PlacementServices = {};
		g_DatabaseTables[93] = savedTable;
		g_DatabaseTableLengths[93] = savedLength;
		ShutdownPlacementQueries();
		ReleaseSpatialIndexes();
		PathingTest::TearDown();
		g_StaticObstacleManager.Kill();
	}

	// 64 x 64 open cells of 1 with a wall at x = 40, y 0 to 40.
	virtual HeightGridForm Grid() {
		HeightGridForm grid = PathingWorld::Flat( 64, 64, 1.0f );
		for ( uint32_t y = 0; y < 40; y++ ) {
			PathingWorld::Block( grid, 40, y );
		}
		return grid;
	}
	virtual PathingSettings Settings() { return PathingSettings(); }

	// A walkable deck at height 1 over x 10 to 34, y 50 to 54, with exits at both ends.
	void AddDeck() {
		StaticObstacle *o = g_StaticObstacleManager.AddObstacle( deck, &deckTag, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() );
		ASSERT_NE( nullptr, o );
		ByteSink sink;
		WriteRouteTables( sink, BuildRouteTables( deck ) );
		Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
		ASSERT_TRUE( o->LoadRouteTables( reader ) );
		ASSERT_NE( nullptr, g_ObstacleAreaManager.RegisterObstacle( o, 0, 0 ) );
	}

	uint32_t Add( uint32_t slot, float x, float y, uint32_t movementClass = 0 ) {
		FakeUnit &u = s_Units[slot];
		u.live = true;
		u.view.position = Q_Vector( x, y, 0.0f );
		u.view.radius = 0.4f;
		u.view.walkSpeed = 2.0f;
		u.view.runSpeed = 4.0f;
		u.view.stepSpeed = 2.0f;
		u.view.moving = true;
		u.view.hasFormationOrder = true;
		u.view.orderType = 29;
		u.request.movementClass = movementClass;
		return HandleOf( slot );
	}
	// A formation of the units in the pool, members in reverse order.
	Formation *Make( std::initializer_list<uint32_t> handles, MoveGroup *group = nullptr ) {
		const uint32_t		  h = g_GroupMove.GetFormationPool().Alloc();
		Formation			 *f = g_GroupMove.GetFormation( h );
		std::vector<uint32_t> list( handles );
		f->Create( list.data(), static_cast<uint32_t>( list.size() ), group );
		return f;
	}
	static uint32_t Count( const char *what ) {
		uint32_t n = 0;
		for ( const Issued &i : s_Issued ) {
			n += i.what == what ? 1u : 0u;
		}
		return n;
	}
};

// Entries go before the first greater key (ascending) or smaller key (descending): equal keys keep their
// order of insertion.
TEST_F( GroupMoveTest, SlotListKeepsEqualKeysInInsertionOrder ) {
	for ( const bool ascending : { true, false } ) {
		SlotList	list;
		const float keys[5] = { 2.0f, 1.0f, 2.0f, 3.0f, 1.0f };
		for ( uint32_t i = 0; i < 5; i++ ) {
			SlotEntry e;
			e.handle = i;
			e.key = keys[i];
			list.InsertSorted( e, ascending );
		}
		const std::vector<uint32_t> want = ascending ? std::vector<uint32_t>{ 1, 4, 0, 2, 3 } : std::vector<uint32_t>{ 3, 0, 2, 1, 4 };
		std::vector<uint32_t>		got;
		SlotEntry					e;
		while ( list.PopFront( e ) ) {
			got.push_back( e.handle );
		}
		EXPECT_EQ( want, got ) << ascending;
	}
}

// Create: the first unit leads, members end in reverse order, offsets from the centroid are stored with the
// extents; walkers count with the first member's walk speed only; a group offset longer than 16 is dropped.
TEST_F( GroupMoveTest, CreateStoresOffsetsAndGroupOffset ) {
	const uint32_t a = Add( 0, 10.0f, 10.0f );
	const uint32_t b = Add( 1, 12.0f, 10.0f );
	const uint32_t c = Add( 2, 11.0f, 13.0f );
	s_Units[1].view.walkSpeed = 1.5f;
	MoveGroup near;
	near.centre = Q_Vector( 5.0f, 11.0f, 0.0f );
	Formation *f = Make( { a, b, c }, &near );
	EXPECT_EQ( 1, s_Units[0].leader );
	EXPECT_EQ( 0, s_Units[1].leader );
	ASSERT_EQ( 3u, f->GetMemberCount() );
	EXPECT_EQ( c, f->GetMember( 0 ) );
	EXPECT_EQ( a, f->GetMember( 2 ) );
	EXPECT_FLOAT_EQ( 11.0f, f->centroid.x );
	EXPECT_FLOAT_EQ( -1.0f, s_Units[0].formationOffset.x );
	EXPECT_FLOAT_EQ( 2.0f, s_Units[2].formationOffset.y );
	EXPECT_FLOAT_EQ( 2.0f, f->width );
	EXPECT_FLOAT_EQ( 3.0f, f->depth );
	EXPECT_FLOAT_EQ( 2.0f, f->speed ) << "c, the first member, walks at 2";
	EXPECT_FLOAT_EQ( 6.0f, f->groupOffset.x );
	EXPECT_EQ( f->handle, s_Units[1].formationHandle );

	MoveGroup far;
	far.centre = Q_Vector( 40.0f, 40.0f, 0.0f );
	f->UpdateGroupOffset( &far );
	EXPECT_TRUE( f->groupOffset.IsZero() );
}

// Every step a member is kept only while it moves in formation at a step speed of at least 0.8, and the
// centroid is the kept members' mean; when none is left moving the formation is released and its members'
// handles cleared.
TEST_F( GroupMoveTest, UpdateDropsSlowMembersAndReleasesWhenAllStopped ) {
	const uint32_t a = Add( 0, 10.0f, 10.0f );
	const uint32_t b = Add( 1, 11.0f, 10.0f );
	const uint32_t c = Add( 2, 12.0f, 10.0f );
	Formation	  *f = Make( { a, b, c } );
	s_Units[1].view.stepSpeed = 0.7f;
	s_Units[2].view.position.x = 14.0f;
	f->Update();
	EXPECT_FLOAT_EQ( 12.0f, f->centroid.x ); // (10 + 14) / 2: the dropped member at 11 counts no more
	EXPECT_FLOAT_EQ( 10.0f, f->centroid.y );
	EXPECT_EQ( 2u, f->GetMemberCount() );
	EXPECT_FALSE( f->HasMember( b ) );
	EXPECT_EQ( 0u, s_Units[1].formationHandle );
	EXPECT_NE( 0u, s_Units[0].formationHandle );

	for ( uint32_t slot : { 0u, 2u } ) {
		s_Units[slot].view.moving = false;
		s_Units[slot].view.orderType = 0;
	}
	f->Update();
	EXPECT_EQ( 0u, f->GetMemberCount() );
	EXPECT_FLOAT_EQ( 0.0f, f->centroid.x );
	EXPECT_EQ( 0u, s_Units[0].formationHandle );
	EXPECT_EQ( 0u, s_Units[2].formationHandle );
}

// Slots equally far from the target are tried in member order; a slot an earlier member's destination marker
// holds is moved to a clear spot on the circles around it.
TEST_F( GroupMoveTest, AssignSlotsInKeyOrderAndMovesTakenSlots ) {
	const uint32_t a = Add( 0, 9.0f, 10.0f );
	const uint32_t b = Add( 1, 11.0f, 10.0f );
	MoveGroup	   group;
	group.centre = Q_Vector( 10.0f, 10.0f, 0.0f );
	Formation	  *f = Make( { a, b }, &group );
	const Q_Vector target( 30.0f, 30.0f, 0.0f );
	f->AssignSlots( target );
	EXPECT_EQ( ( std::vector<uint32_t>{ b, a } ), s_Reserved ) << "member order: b was added last";
	SlotEntry ea, eb;
	ASSERT_TRUE( Formation::AcceptedSlot( a, ea ) );
	ASSERT_TRUE( Formation::AcceptedSlot( b, eb ) );
	EXPECT_FLOAT_EQ( 29.0f, ea.slot.x );
	EXPECT_FLOAT_EQ( 31.0f, eb.slot.x );

	// the same offset for both: the second finds the first's marker on its slot
	s_Reserved.clear();
	s_Units[0].formationOffset = s_Units[1].formationOffset;
	f->AssignSlots( Q_Vector( 20.0f, 50.0f, 0.0f ) );
	ASSERT_TRUE( Formation::AcceptedSlot( a, ea ) );
	ASSERT_TRUE( Formation::AcceptedSlot( b, eb ) );
	EXPECT_FLOAT_EQ( 21.0f, eb.slot.x );
	const float d = ea.slot.Distance2D( eb.slot );
	EXPECT_GT( d, 0.8f ) << "moved off the taken slot";
	EXPECT_LE( d, 35.0f );
}

// A slot on a top with the target on the ground is connected only when the top's exit nearest to it is a
// straight ground walk from the target and the slot lies fewer than 8 triangle steps inside.
TEST_F( GroupMoveTest, TopSlotsNeedANearExitAndFewHops ) {
	AddDeck();
	const uint32_t a = Add( 0, 6.0f, 40.0f );
	MoveGroup	   group;
	group.centre = Q_Vector( 6.0f, 40.0f, 0.0f );
	Formation	  *f = Make( { a }, &group );
	const Q_Vector target( 6.0f, 52.0f, 0.0f );
	f->AssignSlots( target );
	GroupUnit u;
	ASSERT_TRUE( GetGroupUnit( a, u ) );
	const Q_Vector nearSlot( 12.0f, 52.0f, 1.0f );
	const Q_Vector farSlot( 20.0f, 52.0f, 1.0f );
	ASSERT_EQ( 3, GetDirectPathMode( nearSlot, 9 ) );
	ASSERT_EQ( 3, GetDirectPathMode( farSlot, 9 ) );
	const StaticObstacle *before = g_PathManager->GetObstacleSearcher()->GetObstacle();
	EXPECT_TRUE( f->IsSlotConnected( u, nearSlot, 3 ) );
	EXPECT_FALSE( f->IsSlotConnected( u, farSlot, 3 ) ) << "about 20 steps from the exit at x = 10";
	EXPECT_TRUE( f->IsSlotConnected( u, Q_Vector( 6.0f, 46.0f, 0.0f ), 4 ) ) << "ground to ground: a straight walk";
	EXPECT_EQ( before, g_PathManager->GetObstacleSearcher()->GetObstacle() ) << "the searcher's obstacle is put back";
}

// Gates: a straight path keeps the heading at the identity with a gate square across it; a single waypoint
// gets none; an end cut short by a wall pulls the gate's midpoint toward the open side.
TEST_F( GroupMoveTest, FormationGates ) {
	Formation *f = Make( { Add( 0, 10.0f, 10.0f ), Add( 1, 12.0f, 10.0f ) } );
	f->width = 3.0f;
	f->depth = 4.0f;
	Path *p = g_PathPool.AllocatePath();
	for ( float x : { 10.0f, 20.0f, 30.0f } ) {
		p->AppendNewWaypoint( Q_Vector( x, 10.0f, 0.0f ), WAYPOINT_GROUND );
	}
	p->MarkForFormation();
	p->BuildFormationGates( *f, Q_Vector( 0.0f, 10.0f, 0.0f ) );
	EXPECT_EQ( Q_Quaternion(), f->heading );
	const Waypoint *w = p->GetWaypointAt( 1 );
	EXPECT_TRUE( w->isFormation );
	EXPECT_TRUE( w->marker );
	EXPECT_NEAR( 20.0f, w->formationLine[0].x, 1e-3f );
	EXPECT_NEAR( 20.0f, w->formationLine[1].x, 1e-3f );
	EXPECT_NEAR( 5.0f, std::fabs( w->formationLine[0].y - w->formationLine[1].y ), 1e-3f ) << "the diagonal";
	EXPECT_FALSE( p->GetLastWaypoint()->marker );
	g_PathPool.FreePath( p );

	p = g_PathPool.AllocatePath();
	p->AppendNewWaypoint( Q_Vector( 20.0f, 10.0f, 0.0f ), WAYPOINT_GROUND );
	p->MarkForFormation();
	p->BuildFormationGates( *f, Q_Vector( 0.0f, 10.0f, 0.0f ) );
	EXPECT_FALSE( p->GetFirstWaypoint()->marker );
	g_PathPool.FreePath( p );

	// south along x = 38, then west: the gate's outer end would reach into the wall at x = 40
	f->width = f->depth = 6.0f;
	f->heading.SetIdentity();
	p = g_PathPool.AllocatePath();
	p->AppendNewWaypoint( Q_Vector( 38.0f, 20.0f, 0.0f ), WAYPOINT_GROUND );
	p->AppendNewWaypoint( Q_Vector( 28.0f, 20.0f, 0.0f ), WAYPOINT_GROUND );
	p->MarkForFormation();
	p->BuildFormationGates( *f, Q_Vector( 38.0f, 30.0f, 0.0f ) );
	w = p->GetFirstWaypoint();
	EXPECT_LT( w->formationLine[0].x, 40.0f );
	EXPECT_LT( w->formationLine[1].x, 40.0f );
	EXPECT_LT( w->position.x, 38.0f ) << "moved away from the wall";
	EXPECT_LT( BitsToFloat( w->formationValue ), 0.0f ) << "a clockwise turn";
	g_PathPool.FreePath( p );
}

// On ground waypoints a member's heading turns only while successive turns keep their sense; a shifted gate
// point outside the map is brought 0.01 inside its far edge.
TEST_F( GroupMoveTest, OffsetsTurnWithTheSenseOfTurnsAndStayInsideTheMap ) {
	const uint32_t a = Add( 0, 10.0f, 10.0f );
	const uint32_t b = Add( 1, 12.0f, 10.0f );
	Formation	  *f = Make( { a, b } );
	GroupUnit	   u;
	ASSERT_TRUE( GetGroupUnit( a, u ) );
	*u.formationOffset = Q_Vector( 2.0f, 0.0f, 0.0f );
	struct Case {
		float previousTurn, turn;
		bool  turned;
	};
	const Case cases[] = { { 90.0f, 90.0f, true }, { 90.0f, -90.0f, false }, { -90.0f, -90.0f, true }, { 0.0f, 0.0f, false } };
	for ( const Case &k : cases ) {
		Path *p = g_PathPool.AllocatePath();
		p->AppendNewWaypoint( Q_Vector( 20.0f, 20.0f, 0.0f ), WAYPOINT_GROUND );
		p->AppendNewWaypoint( Q_Vector( 30.0f, 20.0f, 0.0f ), WAYPOINT_GROUND );
		p->AppendNewWaypoint( Q_Vector( 30.0f, 30.0f, 0.0f ), WAYPOINT_GROUND );
		p->MarkForFormation();
		Waypoint *w = p->GetWaypointAt( 1 );
		p->GetFirstWaypoint()->formationValue = FloatBits( k.previousTurn );
		w->formationValue = FloatBits( k.turn );
		w->formationLine[0] = Q_Vector( 25.0f, 20.0f, 0.0f );
		w->formationLine[1] = Q_Vector( 35.0f, 20.0f, 0.0f );
		f->memberHeading.SetIdentity();
		p->OffsetGraphWaypoint( *f, u, *w );
		EXPECT_NEAR( k.turned ? 30.0f : 32.0f, w->position.x, 1e-3f ) << k.previousTurn << " " << k.turn;
		g_PathPool.FreePath( p );
	}
	Path *p = g_PathPool.AllocatePath();
	p->AppendNewWaypoint( Q_Vector( 55.0f, 50.0f, 0.0f ), WAYPOINT_GROUND );
	p->AppendNewWaypoint( Q_Vector( 62.0f, 50.0f, 0.0f ), WAYPOINT_GROUND );
	p->AppendNewWaypoint( Q_Vector( 62.0f, 60.0f, 0.0f ), WAYPOINT_GROUND );
	p->MarkForFormation();
	Waypoint *w = p->GetWaypointAt( 1 );
	w->formationLine[0] = Q_Vector( 58.0f, 50.0f, 0.0f );
	w->formationLine[1] = Q_Vector( 70.0f, 50.0f, 0.0f );
	*u.formationOffset = Q_Vector( 5.0f, 0.0f, 0.0f );
	f->memberHeading.SetIdentity();
	p->OffsetGraphWaypoint( *f, u, *w );
	EXPECT_FLOAT_EQ( 64.0f - 0.01f, w->position.x );
	g_PathPool.FreePath( p );
}

// A whole formation move on open ground: every member gets a plain path ending on its own slot and the
// path-move suborder toward it; a member that can walk straight to the formation path's end gets a direct
// path to its slot.
TEST_F( GroupMoveTest, StartMoveFitsEveryMemberToItsSlot ) {
	const uint32_t a = Add( 0, 10.0f, 50.0f );
	const uint32_t b = Add( 1, 12.0f, 50.0f );
	const uint32_t c = Add( 2, 11.0f, 52.0f );
	Formation	  *f = Make( { a, b, c } );
	const Q_Vector target( 30.0f, 20.0f, 0.0f );
	ASSERT_TRUE( f->StartMove( target, false, false, false ) );
	EXPECT_EQ( 3u, f->GetMemberCount() );
	EXPECT_EQ( 3u, Count( "suborder" ) );
	for ( uint32_t slot = 0; slot < 3; slot++ ) {
		const FakeUnit &u = s_Units[slot];
		ASSERT_NE( nullptr, u.path ) << slot;
		SlotEntry e;
		ASSERT_TRUE( Formation::AcceptedSlot( HandleOf( slot ), e ) );
		EXPECT_NEAR( e.slot.x, u.path->GetLastWaypoint()->position.x, 1e-3f );
		EXPECT_NEAR( e.slot.y, u.path->GetLastWaypoint()->position.y, 1e-3f );
		for ( const Waypoint *w = u.path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			EXPECT_FALSE( w->isFormation );
		}
	}
	EXPECT_EQ( 0u, g_PathPool.GetWaypointPool().GetFormationUsedCount() );
	EXPECT_EQ( 3, g_PathPool.GetUsedCount() );
}

// One selected unit, a queued command, or formation mode off make no group; a target inside the selection's
// spread makes none either and clears every unit's formation data.
TEST_F( GroupMoveTest, SelectionsThatMakeNoGroup ) {
	s_Selection = { Add( 0, 10.0f, 10.0f ) };
	g_GroupMove.IssueForSelection( 0, false, Q_Vector( 30.0f, 30.0f, 0.0f ) );
	EXPECT_EQ( 0u, g_GroupMove.GetUsedCount() );
	s_Selection.push_back( Add( 1, 12.0f, 10.0f ) );
	s_Selection.push_back( Add( 2, 14.0f, 10.0f ) );
	g_GroupMove.IssueForSelection( 0, true, Q_Vector( 30.0f, 30.0f, 0.0f ) );
	EXPECT_EQ( 0u, g_GroupMove.GetUsedCount() );
	s_FormationMode = false;
	g_GroupMove.IssueForSelection( 0, false, Q_Vector( 30.0f, 30.0f, 0.0f ) );
	EXPECT_EQ( 0u, g_GroupMove.GetUsedCount() );
	s_FormationMode = true;
	s_Units[2].formationOffset = Q_Vector( 3.0f, 3.0f, 0.0f );
	g_GroupMove.IssueForSelection( 0, false, Q_Vector( 13.0f, 10.0f, 0.0f ) );
	EXPECT_EQ( 0u, g_GroupMove.GetUsedCount() );
	EXPECT_TRUE( s_Units[2].formationOffset.IsZero() );
	g_GroupMove.IssueForSelection( 0, false, Q_Vector( 30.0f, 30.0f, 0.0f ) );
	EXPECT_EQ( 1u, g_GroupMove.GetUsedCount() );
}

// 33 units standing together split into 32 (the first and 31 gathered in one pass) and 1; a unit whose class
// shares no ancestor takes no part and gets no order; a single living unit gets a plain move.
TEST_F( GroupMoveTest, IssueMoveSplitsFormationsAndSkipsIncompatibleUnits ) {
	g_GroupMove.ClearUnits();
	const uint32_t odd = Add( 40, 12.0f, 12.5f, 2 );
	g_GroupMove.AddUnit( odd ); // last in the list: the first unit's class decides
	for ( uint32_t i = 0; i < 33; i++ ) {
		g_GroupMove.AddUnit( Add( i, 10.0f + static_cast<float>( i % 6 ), 10.0f + static_cast<float>( i / 6 ) ) );
	}
	g_GroupMove.IssueMove( Q_Vector( 30.0f, 50.0f, 0.0f ), false, false, false, false );
	ASSERT_EQ( 1u, g_GroupMove.GetUsedCount() );
	const MoveGroup *g = g_GroupMove.GetUsedHead();
	ASSERT_EQ( 2u, g->GetFormationCount() );
	EXPECT_EQ( 32u, g_GroupMove.GetFormation( g->GetFormationHandle( 0 ) )->GetMemberCount() );
	EXPECT_EQ( 1u, g_GroupMove.GetFormation( g->GetFormationHandle( 1 ) )->GetMemberCount() );
	EXPECT_EQ( 33u, Count( "formation" ) );
	for ( const Issued &i : s_Issued ) {
		EXPECT_NE( odd, i.handle );
	}
	// the formation of one is freed at the next update
	g_GroupMove.Update();
	EXPECT_EQ( 1u, g_GroupMove.GetUsedHead()->GetFormationCount() );

	s_Issued.clear();
	g_GroupMove.ClearUnits();
	g_GroupMove.AddUnit( odd );
	g_GroupMove.IssueMove( Q_Vector( 30.0f, 50.0f, 0.0f ), false, false, false, false );
	EXPECT_EQ( 1u, Count( "move" ) );
	s_Units[40].view.deadOrIncapacitated = true;
	g_GroupMove.IssueMove( Q_Vector( 30.0f, 50.0f, 0.0f ), false, false, false, false );
	EXPECT_EQ( 1u, Count( "move" ) );
}

// A script's move: the prepared group loses its members to the group the move makes and is freed at the next
// update; without formation mode nothing is prepared.
TEST_F( GroupMoveTest, PreparedScriptGroupGivesWayToTheMove ) {
	g_GroupMove.ClearUnits();
	for ( uint32_t i = 0; i < 3; i++ ) {
		g_GroupMove.AddUnit( Add( i, 10.0f + static_cast<float>( i ), 10.0f ) );
	}
	s_FormationMode = false;
	g_GroupMove.PrepareScriptGroup();
	EXPECT_EQ( 0u, g_GroupMove.GetUsedCount() );
	s_FormationMode = true;
	g_GroupMove.PrepareScriptGroup();
	ASSERT_EQ( 1u, g_GroupMove.GetUsedCount() );
	const uint32_t prepared = g_GroupMove.GetUsedHead()->id;
	g_GroupMove.IssueMove( Q_Vector( 30.0f, 30.0f, 0.0f ), false, false, false, false );
	EXPECT_EQ( 2u, g_GroupMove.GetUsedCount() );
	EXPECT_EQ( 3u, Count( "formation" ) );
	g_GroupMove.Update();
	ASSERT_EQ( 1u, g_GroupMove.GetUsedCount() );
	EXPECT_NE( prepared, g_GroupMove.GetUsedHead()->id );
}

// Every fifth group update a member farther than 8 from its formation's centroid leaves it and is sent alone
// to its own path's end.
TEST_F( GroupMoveTest, StrayLeavesWithItsOwnPath ) {
	g_GroupMove.ClearUnits();
	for ( uint32_t i = 0; i < 4; i++ ) {
		g_GroupMove.AddUnit( Add( i, 10.0f + static_cast<float>( i ), 10.0f ) );
	}
	MoveGroup *g = g_GroupMove.CreateGroup( Q_Vector( 30.0f, 30.0f, 0.0f ) );
	ASSERT_NE( nullptr, g );
	s_Units[3].path = g_PathManager->FindPath( Q_Vector( 30.0f, 10.0f, 0.0f ), Q_Vector( 30.0f, 40.0f, 0.0f ),
											   GetDefaultPathRequest(), true );
	ASSERT_NE( nullptr, s_Units[3].path );
	s_Units[3].view.position = Q_Vector( 30.0f, 10.0f, 0.0f );
	for ( int32_t step = 0; step < 4; step++ ) {
		g_GroupMove.Update();
		EXPECT_NE( 0u, s_Units[3].formationHandle ) << step;
	}
	g_GroupMove.Update();
	EXPECT_EQ( 0u, s_Units[3].formationHandle );
	ASSERT_EQ( 1u, Count( "path" ) );
	EXPECT_EQ( HandleOf( 3 ), s_Issued[0].handle );
	EXPECT_FLOAT_EQ( 40.0f, s_Issued[0].point.y );
	ASSERT_NE( nullptr, s_Units[3].path );
	EXPECT_EQ( 3u, g_GroupMove.GetFormation( g->GetFormationHandle( 0 ) )->GetMemberCount() );
}

// With every formation in use no formation is made: the units get plain moves to clear spots near the
// target. With the formation waypoints used up a member's copy of the path fails: it leaves the formation
// with a plain move, and nothing leaks.
TEST_F( GroupMoveTest, ExhaustedFormationPools ) {
	FormationPool &pool = g_GroupMove.GetFormationPool();
	while ( pool.Alloc() != 0 ) {
	}
	g_GroupMove.ClearUnits();
	for ( uint32_t i = 0; i < 5; i++ ) {
		g_GroupMove.AddUnit( Add( i, 10.0f + static_cast<float>( i ), 10.0f ) );
	}
	g_GroupMove.IssueMove( Q_Vector( 30.0f, 30.0f, 0.0f ), false, false, false, false );
	EXPECT_EQ( 5u, Count( "moveTo" ) );
	EXPECT_EQ( 0u, Count( "formation" ) );
	for ( const Issued &i : s_Issued ) {
		EXPECT_LE( i.point.Distance2D( Q_Vector( 30.0f, 30.0f, 0.0f ) ), 35.0f );
	}
	pool.Reset();

	s_Issued.clear();
	Formation			   *f = Make( { HandleOf( 0 ), HandleOf( 1 ), HandleOf( 2 ) } );
	std::vector<Waypoint *> taken;
	while ( Waypoint *w = g_PathPool.GetWaypointPool().AllocateFormation() ) {
		taken.push_back( w );
	}
	// room for the planned path only
	for ( int32_t i = 0; i < 2; i++ ) {
		g_PathPool.FreeWaypoint( taken.back() );
		taken.pop_back();
	}
	const Q_Vector target( 50.0f, 50.0f, 0.0f );
	f->StartMove( target, false, false, false );
	EXPECT_EQ( 3u, Count( "move" ) );
	EXPECT_EQ( 0u, f->GetMemberCount() );
	for ( uint32_t slot = 0; slot < 3; slot++ ) {
		EXPECT_EQ( 0u, s_Units[slot].formationHandle );
		EXPECT_EQ( nullptr, s_Units[slot].path );
	}
	for ( Waypoint *w : taken ) {
		g_PathPool.FreeWaypoint( w );
	}
	EXPECT_EQ( 0u, g_PathPool.GetWaypointPool().GetFormationUsedCount() );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// The sample map: 30 units of one player sent across the river's bridge become one formation; every member
// walks a path over the deck to a slot near the target, keeps its offset on the way, and the formation is
// released once they all stopped.
class BridgeFormationTest : public GroupMoveTest {
protected:
	HeightGridForm	Grid() override { return MakeSampleHeightGrid( 256, 2.0f ); }
	PathingSettings Settings() override { return MakeSamplePathingSettings(); }
};

TEST_F( BridgeFormationTest, ThirtyUnitsCrossTheBridgeInFormation ) {
	const CollisionMeshSource deckMesh = SampleBridgeDeck();
	StaticObstacle			 *o = g_StaticObstacleManager.AddObstacle( deckMesh, &deckTag, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() );
	ASSERT_NE( nullptr, o );
	const std::vector<uint8_t> tables = SampleBridgeRouteTables();
	Q_ByteReader			   reader( tables.data(), static_cast<uint32_t>( tables.size() ) );
	ASSERT_TRUE( o->LoadRouteTables( reader ) );
	ASSERT_NE( nullptr, g_ObstacleAreaManager.RegisterObstacle( o, 0, 0 ) );

	g_GroupMove.ClearUnits();
	for ( uint32_t i = 0; i < 30; i++ ) {
		g_GroupMove.AddUnit( Add( i, 212.0f + static_cast<float>( i % 6 ), 254.0f + static_cast<float>( i / 6 ) ) );
	}
	const Q_Vector target( 290.0f, 256.0f, 0.0f );
	ASSERT_TRUE( g_PathManager->IsReachable( s_Units[0].view.position, target, s_Units[0].request ) );
	g_GroupMove.IssueMove( target, false, false, false, false );
	ASSERT_EQ( 1u, g_GroupMove.GetUsedCount() );
	const MoveGroup *g = g_GroupMove.GetUsedHead();
	ASSERT_EQ( 1u, g->GetFormationCount() );
	EXPECT_EQ( 30u, Count( "formation" ) );
	Formation *f = g_GroupMove.GetFormation( g->GetFormationHandle( 0 ) );
	ASSERT_NE( nullptr, f );
	Q_Vector offsets[30];
	for ( uint32_t i = 0; i < 30; i++ ) {
		offsets[i] = s_Units[i].formationOffset;
	}

	// the leader's formation move order starts the move
	ASSERT_TRUE( f->StartMove( target, false, false, false ) );
	EXPECT_EQ( 30u, f->GetMemberCount() );
	uint32_t crossing = 0;
	for ( uint32_t i = 0; i < 30; i++ ) {
		const FakeUnit &u = s_Units[i];
		ASSERT_NE( nullptr, u.path ) << i;
		EXPECT_LT( u.path->GetLastWaypoint()->position.Distance2D( target ), 12.0f ) << i;
		EXPECT_EQ( offsets[i].x, u.formationOffset.x ) << i;
		EXPECT_EQ( offsets[i].y, u.formationOffset.y ) << i;
		bool onTop = false;
		for ( const Waypoint *w = u.path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			onTop = onTop || w->IsTopKind();
			EXPECT_FALSE( w->isFormation );
		}
		crossing += onTop ? 1u : 0u;
	}
	EXPECT_EQ( 30u, crossing ) << "every member's path goes over the deck";
	EXPECT_EQ( 0u, g_PathPool.GetWaypointPool().GetFormationUsedCount() );

	// all arrive and stop: the formation is released and the group freed
	for ( uint32_t i = 0; i < 30; i++ ) {
		FakeUnit &u = s_Units[i];
		u.view.position = u.path->GetLastWaypoint()->position;
		ClearPath( HandleOf( i ) );
		u.view.moving = false;
		u.view.orderType = 0;
		u.view.hasFormationOrder = false;
	}
	g_GroupMove.Update();
	EXPECT_EQ( 0u, g_GroupMove.GetUsedCount() );
	for ( uint32_t i = 0; i < 30; i++ ) {
		EXPECT_EQ( 0u, s_Units[i].formationHandle ) << i;
	}
}
