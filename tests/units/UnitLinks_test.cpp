#include <string>
#include <vector>

#include "CombatFixture.h"
#include "app/ObjectHandlePools.h"
#include "units/UnitLinkServices.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"

namespace {

constexpr int32_t FOOD_PILE_GOOD = 33;
constexpr int32_t FOOD_PILE_EVIL = 34;
constexpr int32_t ORE_PILE_GOOD = 286;
constexpr int32_t ORE_PILE_EVIL = 287;
constexpr int32_t SUPPLY = 233;
constexpr int32_t SOURCE = 40; // a plain source with gather slots

// A building as the units see it: a base object with a live handle of kind 1.
class FakeBuildingObject : public PositionProxy {
public:
	explicit FakeBuildingObject( uint32_t slot ) {
		InitHandle( slot, OBJECT_KIND_BUILDING );
		ActivateHandle();
		Live().push_back( this );
	}
	// Looks for its own address and not for its handle, because a test may re-initialise the
	// handle before the object is destroyed.
	~FakeBuildingObject() override {
		for ( size_t i = 0; i < Live().size(); i++ ) {
			if ( Live()[i] == this ) {
				Live().erase( Live().begin() + static_cast<long>( i ) );
				break;
			}
		}
	}
	static std::vector<FakeBuildingObject *> &Live() {
		static std::vector<FakeBuildingObject *> live;
		return live;
	}
	static BaseObject *Resolve( uint32_t handle ) {
		for ( FakeBuildingObject *b : Live() ) {
			if ( b->GetHandleWord() == handle ) {
				return b;
			}
		}
		return nullptr;
	}
};

// What the services were asked, in order.
struct LinkLog {
	std::vector<std::string> calls;
	// What removeFromStored answers in the DetachAll test: true means the building did hold the
	// unit in its store.
	bool					 storedHolds = false;
	// What getOrderBuilding answers; it does not look at the unit, so two units in one test get
	// the same building.
	uint32_t				 orderBuilding = 0xFFFFFFFFu;

	// Returns a reference to the pointer, so the fixture can assign through the call.
	static LinkLog *&Current() {
		static LinkLog *current = nullptr;
		return current;
	}
	// Entries are dropped while no log is set. The gear hook of the DetachAll test sits in
	// g_UnitServices, which this fixture's TearDown does not reset itself, so a call may still
	// come after the pointer is cleared.
	static void Add( const std::string &s ) {
		if ( Current() != nullptr ) {
			Current()->calls.push_back( s );
		}
	}
};

} // namespace

// Units, map objects and building stand-ins on the combat world, with the link services logged.
class UnitLinksFixture : public CombatFixture {
protected:
	LinkLog log;

	void SetUp() override {
		CombatFixture::SetUp();
		// The handle pools come up before the object manager and go down after it in TearDown.
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		for ( int32_t t : { FOOD_PILE_GOOD, FOOD_PILE_EVIL, ORE_PILE_GOOD, ORE_PILE_EVIL, SUPPLY, SOURCE } ) {
			ObjectTypeValues v = MakeObjectTypeValues();
			// The two ore piles get kind 1 and the other types kind 0.
			v.resourceKind = ( t == ORE_PILE_GOOD || t == ORE_PILE_EVIL ) ? 1 : 0;
			v.maximumResource = 1000.0f;
			v.lifetimeSeconds = 60;
			v.proximityCategory = 0;
			// Four slots let the tests occupy slots 0 and 1 of a source; the piles and the supply
			// have none to occupy.
			v.gatherSlotCount = t == SOURCE ? 4 : 0;
			DefineObjectType( t, &v );
		}
		// field8 picks the side in these tests: with 1 the soldier drops and finds the GOOD piles,
		// with 2 the worker drops the EVIL ones. BIG is not touched here and is expected to have
		// no pile type.
		types[SOLDIER].field8 = 1;
		types[WORKER].field8 = 2;
		LinkLog::Current() = &log;
		// Emptied before the three basic hooks are set, so that hooks from an earlier test cannot
		// add entries to this log.
		g_UnitLinkServices = {};
		UnitLinkServices &s = g_UnitLinkServices;
		s.resolveBuilding = FakeBuildingObject::Resolve;
		s.setBuildingSlot = []( BaseObject *, int32_t slot, Unit * ) { LinkLog::Add( "set slot " + std::to_string( slot ) ); };
		s.clearBuildingSlots = []( BaseObject *, const Unit * ) { LinkLog::Add( "clear slots" ); };
	}

	void TearDown() override {
		g_UnitLinkServices = {};
		LinkLog::Current() = nullptr;
		g_ObjectManager.Kill();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		CombatFixture::TearDown();
	}

	// Owners used by the tests are 0 for the unit's own player, 1 for an enemy, 2 for an ally and
	// 9 for nature.
	Object *Place( int32_t type, int32_t owner, float x, float y ) {
		return g_ObjectManager.CreateObject( type, owner, Q_Vector( x, y, 0.0f, 1.0f ), Q_Quaternion() );
	}
};

// Three link calls leave three log entries: the first takes slot 2, the second names the same
// building and succeeds without a call although it asks for slot 5, and the third clears the old
// building before it takes slot 1 on the new one.
TEST_F( UnitLinksFixture, BuildingLinksDetachFirstAndReleasedBuildingsKeepTheirSlots ) {
	Unit			  *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	FakeBuildingObject a( 3 ), b( 4 );
	ASSERT_TRUE( u->LinkToBuilding( &a, 2 ) );
	EXPECT_TRUE( u->LinkToBuilding( &a, 5 ) ); // already linked: nothing changes
	EXPECT_EQ( u->buildingSlot, 2 );
	ASSERT_TRUE( u->LinkToBuilding( &b, 1 ) );
	EXPECT_EQ( log.calls, ( std::vector<std::string>{ "set slot 2", "clear slots", "set slot 1" } ) );
	EXPECT_EQ( u->linkedBuilding, &b );

	// a released building is not asked to clear its slots; the unit's side is cleared all the same
	log.calls.clear();
	// A fresh handle on the same object plays the released building: the unit still holds its
	// pointer, but the link it made belongs to the earlier handle.
	b.InitHandle( 4, OBJECT_KIND_BUILDING );
	u->DetachFromBuilding();
	EXPECT_TRUE( log.calls.empty() );
	EXPECT_EQ( u->linkedBuilding, nullptr );
	EXPECT_EQ( u->buildingSlot, 0 );

	u->SetLinkedBuilding( &a );
	EXPECT_EQ( u->linkedBuilding, &a );
	EXPECT_TRUE( log.calls.empty() ); // no slot taken
	u->DetachFromBuilding();
}

TEST_F( UnitLinksFixture, ObjectSlotsAndThePlainWorker ) {
	Unit   *u = Spawn( WORKER, 0, 20.0f, 20.0f );
	Object *source = Place( SOURCE, 9, 24.0f, 20.0f );
	Object *other = Place( SOURCE, 9, 30.0f, 20.0f );
	ASSERT_NE( source, nullptr );
	ASSERT_NE( other, nullptr );
	// Slot 1 is taken further down, which needs at least two slots.
	ASSERT_GT( source->GetSlotCount(), 1u );

	// Slot -1 claims the object without occupying a gather slot, so the claim and the slot table
	// are checked separately. A slot number from 0 up is entered in the table.
	ASSERT_TRUE( u->LinkToObject( source, -1 ) );
	EXPECT_TRUE( source->IsClaimed() );
	EXPECT_EQ( source->FindSlotOfUnit( u->GetObjectHandle() ), -1 ); // the plain worker occupies no slot
	u->DetachFromObject();
	EXPECT_FALSE( source->IsClaimed() );
	EXPECT_EQ( u->linkedObject, nullptr );

	ASSERT_TRUE( u->LinkToObject( source, 1 ) );
	EXPECT_EQ( source->FindSlotOfUnit( u->GetObjectHandle() ), 1 );
	ASSERT_TRUE( u->LinkToObject( other, 0 ) ); // re-linking detaches from the first
	EXPECT_EQ( source->FindSlotOfUnit( u->GetObjectHandle() ), -1 );
	EXPECT_EQ( other->FindSlotOfUnit( u->GetObjectHandle() ), 0 );
	EXPECT_EQ( u->objectSlot, 0 );
}

// A reservation is held on both sides, as partner on the unit that reserves and reservedBy on the
// one reserved, and the two must change together. The refused call by b has to leave both
// untouched, or c would lose its link to a.
TEST_F( UnitLinksFixture, PartnersReserveOnceAndReleaseBothSides ) {
	Unit *a = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *b = Spawn( SOLDIER, 0, 24.0f, 20.0f );
	Unit *c = Spawn( SOLDIER, 0, 28.0f, 20.0f );
	ASSERT_TRUE( a->ReservePartner( c ) );
	EXPECT_FALSE( b->ReservePartner( c ) ); // a second reservation is refused
	EXPECT_EQ( b->partner, nullptr );
	EXPECT_EQ( c->reservedBy, a );
	a->ReleasePartner();
	EXPECT_EQ( a->partner, nullptr );
	EXPECT_EQ( c->reservedBy, nullptr );
	EXPECT_TRUE( b->ReservePartner( c ) );
}

TEST_F( UnitLinksFixture, LeavingTheStoreFadesInOnlyWhenAsked ) {
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	// Thirty steps of 100 ms move the clock on by 3000 ms, so a change time lying 1000 ms back is
	// still a valid time.
	for ( int i = 0; i < 30; i++ ) {
		Step();
	}
	u->SetStoredMode( 1 );
	Step();
	EXPECT_EQ( u->GetTimeSinceStoredChange(), 100u );
	u->ClearStoredMode( false );
	EXPECT_EQ( u->storedMode, 0 );
	// Without the fade the time since the change reads 1000 at once, as if the unit had long been
	// out. With it the count restarts at 0 and grows by 100 a step, even though the mode was
	// already 0 before the second call.
	EXPECT_EQ( u->GetTimeSinceStoredChange(), 1000u );
	u->ClearStoredMode( true );
	EXPECT_EQ( u->GetTimeSinceStoredChange(), 0u );
	Step();
	EXPECT_EQ( u->GetTimeSinceStoredChange(), 100u );
}

// One call drops one kind of resource. With food 10 and ore 5, the first call makes a food pile of
// 10 and keeps the ore, the second makes an ore pile of 5, and the third makes nothing.
TEST_F( UnitLinksFixture, CarriedFoodDropsBeforeOreAndEachSideHasItsPiles ) {
	const struct {
		int32_t type;
		// A pile type of -1 marks a unit without a side.
		int32_t foodPile;
		int32_t orePile;
	} cases[] = { { SOLDIER, FOOD_PILE_GOOD, ORE_PILE_GOOD }, { WORKER, FOOD_PILE_EVIL, ORE_PILE_EVIL }, { BIG, -1, -1 } };
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.type );
		Unit *u = Spawn( c.type, 0, 20.0f, 20.0f );
		u->SetCarriedFood( 10.0f );
		u->SetCarriedOre( 5.0f );
		const uint32_t before = g_ObjectManager.GetLiveCount();
		u->DropCarriedResources();
		if ( c.foodPile == -1 ) {
			EXPECT_EQ( g_ObjectManager.GetLiveCount(), before ); // no side: no pile, the load stays
			EXPECT_EQ( u->GetCarriedFood(), 10.0f );
			g_UnitManager.DeleteUnit( u );
			continue;
		}
		ASSERT_EQ( g_ObjectManager.GetLiveCount(), before + 1 );
		EXPECT_EQ( u->GetCarriedFood(), 0.0f );
		EXPECT_EQ( u->GetCarriedOre(), 5.0f );
		u->DropCarriedResources();
		ASSERT_EQ( g_ObjectManager.GetLiveCount(), before + 2 );
		EXPECT_EQ( u->GetCarriedOre(), 0.0f );
		// The piles are compared in the manager's list order, so the food pile must come first as
		// the older one. This works because no other object exists at this point.
		std::vector<std::pair<int32_t, float>> piles;
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			piles.emplace_back( o->GetType(), o->GetContainedResource() );
			EXPECT_EQ( o->GetOwner(), 0 );
		}
		EXPECT_EQ( piles, ( std::vector<std::pair<int32_t, float>>{ { c.foodPile, 10.0f }, { c.orePile, 5.0f } } ) );
		u->DropCarriedResources(); // nothing left to drop
		EXPECT_EQ( g_ObjectManager.GetLiveCount(), before + 2 );
		// The head is fetched anew each time, since a deleted object cannot be used to step on.
		// Emptying the list keeps these piles out of the next case's comparison.
		while ( g_ObjectManager.GetFirst() != nullptr ) {
			g_ObjectManager.DeleteObject( g_ObjectManager.GetFirst() );
		}
		g_UnitManager.DeleteUnit( u );
	}
}

TEST_F( UnitLinksFixture, APileOnABlockedSpotLandsOnTheNearestClearOneWithinFour ) {
	AddBuilding( Q_Vector( 20.0f, 20.0f, 0.0f ), 1.5f, 1.5f );
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	u->SetCarriedFood( 10.0f );
	u->DropCarriedResources();
	Object *pile = g_ObjectManager.GetFirst();
	ASSERT_NE( pile, nullptr );
	const float dx = pile->position.x - 20.0f;
	const float dy = pile->position.y - 20.0f;
	EXPECT_TRUE( dx * dx + dy * dy <= 16.0f ) << pile->position.x << ", " << pile->position.y;
	EXPECT_TRUE( dx * dx > 1.5f * 1.5f || dy * dy > 1.5f * 1.5f ) << "the pile lies under the building";
}

// Gives one unit every kind of link the fixture offers and expects DetachAll to undo them in a
// fixed order, which the log records. A second unit then takes the other branches.
TEST_F( UnitLinksFixture, DetachAllUndoesEveryLinkInOrder ) {
	UnitLinkServices &s = g_UnitLinkServices;
	s.removeFromGameplayEffects = []( Unit * ) { LinkLog::Add( "effects forget" ); };
	s.removeFromAllSelections = []( Unit * ) { LinkLog::Add( "selections" ); };
	s.removeFromIncoming = []( uint32_t b, uint32_t ) { LinkLog::Add( "incoming " + std::to_string( b ) ); };
	s.removeFromWaiting = []( uint32_t b, Unit * ) {
		LinkLog::Add( "waiting " + std::to_string( b ) );
		return true;
	};
	s.getOrderBuilding = []( const Unit * ) { return LinkLog::Current()->orderBuilding; };
	s.removeFromStored = []( uint32_t b, Unit * ) {
		LinkLog::Add( "stored " + std::to_string( b ) );
		return LinkLog::Current()->storedHolds;
	};
	s.releaseGameplayEffects = []( Unit * ) { LinkLog::Add( "effects released" ); };
	g_UnitServices.removeAllBattleGear = []( Unit * ) { LinkLog::Add( "gear" ); };

	types[SOLDIER].field15 = 1; // a hero: its record is kept for its player
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *partner = Spawn( BIG, 0, 24.0f, 20.0f );
	Unit *reserver = Spawn( BIG, 0, 28.0f, 20.0f );
	Unit *attacker = Spawn( BIG, 1, 22.0f, 20.0f );
	// Set before detaching, so that the value can be recognised in the record kept for player 0.
	u->experience = 42.0f;
	FakeBuildingObject building( 7 );
	Object			  *source = Place( SOURCE, 9, 24.0f, 24.0f );
	ASSERT_TRUE( u->LinkToBuilding( &building, 3 ) );
	ASSERT_TRUE( u->LinkToObject( source, -1 ) );
	ASSERT_TRUE( u->ReservePartner( partner ) );
	ASSERT_TRUE( reserver->ReservePartner( u ) );
	u->AddMeleeAttacker( attacker->GetObjectHandle().word );
	g_FogOfWar.EnableUnitLOS( u->GetObjectHandle() );
	// Suborder type 10 leads to the incoming list of building 77, and order type 13 to the store
	// of the building getOrderBuilding names, 88. The second unit uses 15 for the waiting list and
	// 14 for the same store.
	Behaviour( u ).suborderType = 10;
	Behaviour( u ).suborderBuilding = 77;
	Behaviour( u ).orderType = 13;
	log.orderBuilding = 88;
	log.storedHolds = true;
	g_UnitManager.StoreUnit( u, 1 );
	// Drops the "set slot 3" entry of the preparation, so that the comparison covers DetachAll
	// alone.
	log.calls.clear();

	u->DetachAll();
	EXPECT_EQ( log.calls, ( std::vector<std::string>{ "effects forget", "selections", "incoming 77", "stored 88", "clear slots",
													  "gear", "effects released" } ) );
	StoredTypeRecord record;
	ASSERT_TRUE( g_UnitManager.FindStoredTypeRecord( 0, SOLDIER, record ) );
	EXPECT_EQ( record.experience, 42.0f );
	// The store hook answered true, and that answer is what brings the unit back to the active
	// list; the second unit gets false and stays stored.
	EXPECT_EQ( u->listId, UnitManagerClass::LIST_ACTIVE ); // the building's store gave it back to the world
	EXPECT_EQ( u->storedMode, 0 );
	EXPECT_EQ( u->linkedBuilding, nullptr );
	EXPECT_EQ( u->linkedObject, nullptr );
	EXPECT_FALSE( source->IsClaimed() );
	EXPECT_EQ( u->partner, nullptr );
	EXPECT_EQ( partner->reservedBy, nullptr );
	EXPECT_EQ( reserver->partner, nullptr );
	EXPECT_EQ( u->reservedBy, nullptr );
	EXPECT_EQ( u->GetMeleeAttackerListCount(), 0u );

	// suborder 15: the waiting list; a building that does not hold the unit in store leaves it stored
	Unit *v = Spawn( BIG, 0, 30.0f, 30.0f );
	Behaviour( v ).suborderType = 15;
	Behaviour( v ).suborderBuilding = 55;
	Behaviour( v ).orderType = 14;
	log.storedHolds = false;
	g_UnitManager.StoreUnit( v, 1 );
	log.calls.clear();
	v->DetachAll();
	// No "clear slots" here, because this unit was not linked to a building.
	EXPECT_EQ( log.calls, ( std::vector<std::string>{ "effects forget", "selections", "waiting 55", "stored 88", "gear",
													  "effects released" } ) );
	EXPECT_EQ( v->listId, UnitManagerClass::LIST_STORED );
}

// Dying lets go of every link at once: the building, the object's claim and the partners on both sides.
TEST_F( UnitLinksFixture, ADyingUnitLetsGoOfItsLinks ) {
	Unit			  *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit			  *partner = Spawn( BIG, 0, 24.0f, 20.0f );
	Unit			  *reserver = Spawn( BIG, 0, 28.0f, 20.0f );
	FakeBuildingObject building( 7 );
	Object			  *source = Place( SOURCE, 9, 24.0f, 24.0f );
	ASSERT_TRUE( u->LinkToBuilding( &building, 3 ) );
	ASSERT_TRUE( u->LinkToObject( source, -1 ) );
	ASSERT_TRUE( u->ReservePartner( partner ) );
	ASSERT_TRUE( reserver->ReservePartner( u ) );
	// OnDeath does not delete the unit, so its own fields can still be read next to those of its
	// former partners.
	u->OnDeath();
	EXPECT_EQ( u->linkedBuilding, nullptr );
	EXPECT_EQ( u->linkedObject, nullptr );
	EXPECT_FALSE( source->IsClaimed() );
	EXPECT_EQ( partner->reservedBy, nullptr );
	EXPECT_EQ( reserver->partner, nullptr );
}

TEST_F( UnitLinksFixture, ADeadReserverKeepsNoPointerToTheLeavingUnit ) {
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *reserver = Spawn( BIG, 0, 28.0f, 20.0f );
	ASSERT_TRUE( reserver->ReservePartner( u ) );
	// The flag is set by hand without OnDeath, which would have released the partner. This gives a
	// dead unit that still holds a reservation when its partner is deleted.
	Behaviour( reserver ).dead = true;
	g_UnitManager.DeleteUnit( u );
	EXPECT_EQ( reserver->partner, nullptr );
	// the slot's next unit is not released by the dead reserver's own leaving
	Unit *next = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *other = Spawn( BIG, 0, 32.0f, 20.0f );
	ASSERT_TRUE( other->ReservePartner( next ) );
	// The reserver releases its partner as it leaves. Had it kept the old pointer, it could wipe a
	// reservation that now belongs to another unit.
	g_UnitManager.DeleteUnit( reserver );
	EXPECT_EQ( next->reservedBy, other );
}

// ---- nearest map objects and buildings ----

TEST_F( UnitLinksFixture, ObjectSearchesTakeOwnAndNeutralPilesOnly ) {
	const struct {
		int32_t type;
		int32_t owner;
		bool	claimed;
		bool	found;
	} cases[] = {
		{ FOOD_PILE_GOOD, 0, false, true },	 // the own player's
		{ FOOD_PILE_GOOD, 2, false, false }, // an ally's
		{ FOOD_PILE_GOOD, 1, false, false }, // an enemy's
		{ FOOD_PILE_GOOD, 9, false, true },	 // the nature player is nobody's enemy
		{ FOOD_PILE_GOOD, 0, true, false },	 // occupied
		{ FOOD_PILE_EVIL, 0, false, false }, // the other side's pile type
	};
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	for ( const auto &c : cases ) {
		SCOPED_TRACE( testing::Message() << "type " << c.type << " owner " << c.owner << " claimed " << c.claimed );
		Object *o = Place( c.type, c.owner, 25.0f, 20.0f );
		ASSERT_NE( o, nullptr );
		o->SetClaim( c.claimed, ObjectHandle::None() );
		EXPECT_EQ( u->FindNearestSideObjectA( 20.0f ), c.found ? o : nullptr );
		// Each case must see a single pile, or a leftover from an earlier case could be the one
		// found.
		g_ObjectManager.DeleteObject( o );
	}
	// The supply lies nearer than the ore, at 3 against 5, so finding the ore shows that type goes
	// before distance. The same 3 puts the supply outside the last search's range of 2.
	Object *ore = Place( ORE_PILE_GOOD, 0, 25.0f, 20.0f );
	Object *supply = Place( SUPPLY, 9, 23.0f, 20.0f );
	EXPECT_EQ( u->FindNearestSideObjectB( 20.0f ), ore );
	EXPECT_EQ( u->FindNearestObject233( 20.0f ), supply );
	EXPECT_EQ( u->FindNearestObject233( 2.0f ), nullptr );
}

// The range starts at 20 and a hit cuts it to its own distance. For 6 and 3 the later pile lies
// within 6 and replaces the first; for 6 and 8 it lies beyond; with no first pile the range is
// still 20, so 8 wins; 25 is out of range from the start.
TEST_F( UnitLinksFixture, EachIndexHitShrinksTheMaximumOfTheNextAndTheLastHitWins ) {
	const struct {
		float far;	// distance of the pile in the first index, 0: none
		float near; // distance of the pile moved to the third index
		bool  nearWins;
	} cases[] = { { 6.0f, 3.0f, true }, { 6.0f, 8.0f, false }, { 0.0f, 8.0f, true }, { 6.0f, 25.0f, false } };
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	for ( const auto &c : cases ) {
		SCOPED_TRACE( testing::Message() << c.far << " / " << c.near );
		Object *first = c.far > 0.0f ? Place( FOOD_PILE_GOOD, 0, 20.0f + c.far, 20.0f ) : nullptr;
		Object *third = Place( FOOD_PILE_GOOD, 0, 20.0f, 20.0f + c.near );
		ASSERT_NE( third, nullptr );
		// The index takes the low 16 bits of the handle word as the id, and the same id is used
		// when the pile is put back.
		const uint32_t id = third->GetHandleWord() & 0xFFFFu;
		// Taken out of the first index before it enters the third, or the search would meet the
		// same pile in both.
		g_ObjectProximityIndexes[0].Remove( third );
		ASSERT_TRUE( g_ObjectProximityIndexes[2].Insert( third, id ) );
		EXPECT_EQ( u->FindNearestSideObjectA( 20.0f ), c.nearWins ? third : first );
		// The pile returns to the index it was created in before it is deleted, so the manager
		// finds it where it put it.
		g_ObjectProximityIndexes[2].Remove( third );
		ASSERT_TRUE( g_ObjectProximityIndexes[0].Insert( third, id ) );
		g_ObjectManager.DeleteObject( third );
		if ( first != nullptr ) {
			g_ObjectManager.DeleteObject( first );
		}
	}
}

namespace {

std::vector<UnitSearchBuilding> s_SearchBuildings;

// Hands out a copy made at the time of the call, so changes to the table between two searches take
// effect in the second. A slot past the end gives false and leaves out as it was.
bool GetSearchBuilding( uint32_t slot, UnitSearchBuilding &out ) {
	if ( slot >= s_SearchBuildings.size() ) {
		return false;
	}
	out = s_SearchBuildings[slot];
	return true;
}

} // namespace

TEST_F( UnitLinksFixture, BuildingSearchesFilterByOwnerStateAndServiceFlag ) {
	FakeBuildingObject objects[4] = { FakeBuildingObject( 0 ), FakeBuildingObject( 1 ), FakeBuildingObject( 2 ), FakeBuildingObject( 3 ) };
	const struct {
		float	x;
		int32_t owner;
		int32_t state;
		bool	destroyed;
		int32_t flag; // the service flag set, -1 none
	} buildings[4] = {
		{ 22.0f, 1, 0, false, 0 }, // an enemy's site, flagged A: nearest, never taken
		{ 24.0f, 0, 1, false, 1 }, // own, complete, flagged B
		{ 26.0f, 2, 0, false, 0 }, // an ally's site, flagged A
		{ 28.0f, 2, 1, true, 2 },  // an ally's, destroyed, flagged C
	};
	s_SearchBuildings.clear();
	for ( int32_t i = 0; i < 4; i++ ) {
		// Buildings enter the world in the same order as the table, so that slot i means the same
		// building in both.
		AddBuilding( Q_Vector( buildings[i].x, 20.0f, 0.0f ), 0.5f, 0.5f );
		UnitSearchBuilding b;
		b.object = &objects[i];
		b.type = 10 + i;
		b.owner = buildings[i].owner;
		b.state = buildings[i].state;
		b.destroyed = buildings[i].destroyed;
		b.underConstruction = buildings[i].state == 0;
		if ( buildings[i].flag != -1 ) {
			b.serviceFlags[buildings[i].flag] = 1;
		}
		s_SearchBuildings.push_back( b );
	}
	g_UnitLinkServices.getSearchBuilding = GetSearchBuilding;
	Unit *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	// The enemy's site at distance 2 is passed over and the ally's at 6 is taken, so allied
	// buildings count here, unlike allied piles in the object searches.
	EXPECT_EQ( u->FindNearestBuildingUnderConstruction( 20.0f ), &objects[2] );
	EXPECT_EQ( u->FindNearestFlaggedBuildingA( 20.0f ), nullptr ); // the ally's flagged A is still a site
	EXPECT_EQ( u->FindNearestFlaggedBuildingB( 20.0f ), &objects[1] );
	EXPECT_EQ( u->FindNearestFlaggedBuildingC( 20.0f ), nullptr ); // destroyed
	// Both values change together, as they did when the table was filled; the ally's building
	// moves from the construction search to the flag A search.
	s_SearchBuildings[2].underConstruction = false;
	s_SearchBuildings[2].state = 1;
	EXPECT_EQ( u->FindNearestFlaggedBuildingA( 20.0f ), &objects[2] );
	EXPECT_EQ( u->FindNearestFlaggedBuildingA( 3.0f ), nullptr );
	EXPECT_EQ( u->FindNearestBuildingUnderConstruction( 20.0f ), nullptr );
	g_UnitLinkServices.getSearchBuilding = nullptr;
}
