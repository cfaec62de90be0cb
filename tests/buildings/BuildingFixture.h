/*
 * Declares the shared base of the building tests: a fake model with fixed geometry, a log that the
 * fake services read and write, and a fixture that owns the database rows. A test typically
 * adjusts a row or a g_Log input, creates buildings and units through the helpers, and then
 * inspects them or the log. A derived class must run this SetUp before its own MakeType calls,
 * because SetUp rewrites the rows.
 */
#ifndef TESTS_BUILDINGS_BUILDINGFIXTURE_H
#define TESTS_BUILDINGS_BUILDINGFIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "database/DatLoader.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

// A model of fixed boxes and bones: what a building reads of its model, without model files.
class FakeModel : public WorldModel {
public:
	struct Bone {
		uint32_t flags;
		Q_Vector position;
	};

	std::map<int32_t, std::vector<WorldModelPoint>> points;
	std::vector<Bone>								bones;
	// Nothing in this class changes these two; a test sets them to imitate an animation that has
	// ended or is held.
	bool											playing = true;
	bool											paused = false;

	bool IsAnimationPlaying() const override { return playing; }
	bool IsAnimationPaused() const override { return paused; }

	uint32_t GetBoneCount() const override { return static_cast<uint32_t>( bones.size() ); }
	uint32_t GetBoneFlags( uint32_t b ) const override { return b < bones.size() ? bones[b].flags : 0; }
	bool	 GetBonePosition( uint32_t b, Q_Vector &out ) const override {
		// Past the last bone the call fails and leaves out untouched, while GetBoneFlags answers 0
		// for the same index.
		if ( b >= bones.size() ) {
				return false;
		}
		out = bones[b].position;
		return true;
	}
	bool GetAttachmentPoint( int32_t kind, int32_t index, WorldModelPoint &out ) const override {
		auto it = points.find( kind );
		// An unknown kind, a negative index and one past the end all fail without writing out.
		// With a single box of a kind, index 0 succeeds and 1 fails.
		if ( it == points.end() || index < 0 || static_cast<size_t>( index ) >= it->second.size() ) {
			return false;
		}
		out = it->second[index];
		return true;
	}
	uint32_t CountAttachmentPoints( int32_t kind ) const override {
		auto it = points.find( kind );
		return it == points.end() ? 0 : static_cast<uint32_t>( it->second.size() );
	}

	void Add( int32_t kind, const Q_Vector &centre, const Q_Vector &halfExtents ) {
		WorldModelPoint p;
		p.centre = centre;
		p.halfExtents = halfExtents;
		// The first box of a kind creates its list; later ones append, so the order of Add calls
		// decides the index.
		points[kind].push_back( p );
	}
};

// What the services saw, for the tests to read.
struct ServiceLog {
	std::vector<int32_t>			 sounds;
	std::vector<int32_t>			 effects;
	std::vector<int32_t>			 alerts;
	std::vector<uint32_t>			 refunds;
	// An input: getQueueLength reports it, and clearQueue sets it to 0.
	int32_t							 queueLength = 0;
	int32_t							 queueClears = 0;
	std::vector<Unit *>				 exitMoves;
	std::vector<Q_Vector>			 exitPoints;
	std::map<const Unit *, int32_t>	 limboMode;
	std::map<const Unit *, uint32_t> limboTime;
	// Filled by tests; a unit without an entry has order type -1.
	std::map<const Unit *, int32_t>	 orderType;
	// Building handle words set by tests; a unit without an entry reads as 0xFFFFFFFF.
	std::map<const Unit *, uint32_t> attacking;
	std::vector<const Unit *>		 forced;
	// One answer for all units, whatever their type.
	bool							 unitTypeGarrisons = true;
	float							 harvestLoad = 0.0f;
	float							 harvestRate = 1.0f;
	std::vector<bool>				 notices; // depleted flags
	bool							 failModel = false;
};

extern ServiceLog g_Log;

// Building types, techniques, weapons and impacts in memory; players 0 and 1; a set-up unit manager and building pool.
class BuildingFixture : public ::testing::Test {
protected:
	static constexpr int32_t HALL = 0;		 // complete-able, 1000 hit points, armour 10
	static constexpr int32_t BIG = 2;		 // 2000 hit points
	static constexpr int32_t TOWER = 3;		 // garrison of 5
	static constexpr int32_t MINE = 4;		 // linked to object type 22, 4 work slots
	static constexpr int32_t MANY = 5;		 // 20 work slots
	static constexpr int32_t NONE_SLOTS = 6; // -3 work slots, garrison capacity 0
	// These two index unitTypes, not buildingTypes, so sharing the number 2 with BIG is no clash.
	static constexpr int32_t WORKER = 2;
	static constexpr int32_t SOLDIER = 1;

	// The global tables point straight into these arrays during a test, so their sizes must agree
	// with the counts SetUp passes to Install.
	BuildingTypeRecord	buildingTypes[42] = {};
	TechniqueTypeRecord techniqueTypes[69] = {};
	WeaponTypeRecord	weaponTypes[4] = {};
	ImpactRecord		impacts[59] = {};
	UnitTypeRecord		unitTypes[80] = {};
	DatabaseRecord	   *saved[147] = {};
	uint32_t			savedLengths[147] = {};

	void SetUp() override;
	void TearDown() override;

	BuildingTypeRecord &MakeType( int32_t t, int32_t hitPoints );
	Building		   *Create( int32_t type, int32_t owner, int32_t state, float x = 50.0f, float y = 50.0f );
	Unit			   *CreateUnit( int32_t type, int32_t player );
	void				Install( int table, DatabaseRecord *rows, uint32_t count );
};

#endif
