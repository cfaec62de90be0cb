// Group moves on the 256 x 256 sample map: 1000 units of 10 players in groups of about 30 crossing the map in
// formation (the steady-state step and, reported apart, the ordering step that plans every formation's move), and
// 100 against 100 standing in melee as obstacle clusters while passers-by walk around them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "base/Q_ByteReader.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "database/ValueRecords.h"
#include "pathing/DetourBuilder.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PathingSystem.h"
#include "pathing/PlacementQueries.h"
#include "pathing/RoadblockManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "tools/PathingBuilder.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/SpatialIndexes.h"
#include "bench/units/MovementWorld.h"

namespace {

// ---- the services over the unit records, with no orders: an ordered unit holds its formation move until its
// path ends ----

bool s_Ordered[UnitManagerClass::NUM_UNITS];

// Copies the plain values and hands out addresses for the request, the formation handle, the
// formation offset and the leader flag. Those addresses point into the unit record itself, so they
// hold only as long as that unit does. A handle without a unit returns false and leaves out
// untouched.
bool GetUnitService( uint32_t handle, GroupUnit &out ) {
	Unit *u = g_UnitManager.GetUnitByHandleWord( handle );
	if ( u == nullptr ) {
		return false;
	}
	out.handle = handle;
	out.player = u->GetPlayer();
	out.position = u->position;
	out.request = &u->pathRequest;
	out.path = u->path;
	out.radius = u->GetRadius();
	out.stepSpeed = u->steering.maxSpeed;
	out.walkSpeed = u->GetWalkSpeed();
	out.runSpeed = u->GetRunSpeed();
	out.moving = u->path != nullptr;
	// The flag stands in for a real order: it is set when the group is ordered and dropped by
	// processState below once the unit has no path.
	out.hasFormationOrder = s_Ordered[u->GetSlot()];
	out.orderType = s_Ordered[u->GetSlot()] ? 29 : 0;
	out.formationHandle = &u->formationHandle;
	out.formationOffset = &u->formationOffset;
	out.leader = &u->groupMoveFlags[0];
	return true;
}

// Connects the group, obstacle and unit code to the unit manager. The callbacks take handles and
// look the unit up on each call, so a handle whose unit is gone ends in a false or in no action.
// The group and obstacle tables are reset first, which leaves no callback from an earlier binding.
void BindServices() {
	GroupMoveServices &g = g_GroupMoveServices;
	g = GroupMoveServices();
	g.getUnit = GetUnitService;
	// The callback takes over the path: it goes to the unit or, when the unit no longer exists,
	// back to the pool, since nobody else would return it.
	g.setPath = []( uint32_t h, Path *p ) {
		if ( Unit *u = g_UnitManager.GetUnitByHandleWord( h ) ) {
			u->SetPath( p );
		} else {
			g_PathPool.FreePath( p );
		}
	};
	g.clearPath = []( uint32_t h ) {
		if ( Unit *u = g_UnitManager.GetUnitByHandleWord( h ) ) {
			u->ClearPath();
		}
	};
	g.ensurePathTo = []( uint32_t h, const Q_Vector &goal ) {
		Unit *u = g_UnitManager.GetUnitByHandleWord( h );
		return u != nullptr && u->EnsurePathTo( goal );
	};
	g.reserveDestination = []( uint32_t h, const Q_Vector &p ) {
		if ( Unit *u = g_UnitManager.GetUnitByHandleWord( h ) ) {
			u->ReserveDestination( p );
		}
	};
	DynamicObstacleServices &d = g_DynamicObstacleServices;
	d = DynamicObstacleServices();
	d.getUnitAt = []( uint32_t slot, uint32_t &h ) {
		// The range test has to come first, because the slot is used as an index right after it.
		// Released slots report false, so a caller walking the slots sees live units only.
		if ( slot >= UnitManagerClass::NUM_UNITS || g_UnitManager.GetUnit( slot )->IsReleased() ) {
			return false;
		}
		h = g_UnitManager.GetUnit( slot )->GetHandleWord();
		return true;
	};
	d.getOwner = []( uint32_t h, ObstacleOwner &out ) {
		const Unit *u = g_UnitManager.GetUnitByHandleWord( h );
		if ( u == nullptr ) {
			return false;
		}
		out = ObstacleOwner();
		out.proxy = &u->obstacleProxy;
		out.position = u->position;
		// The unit keeps its cluster as an untyped link; setClusterLink below is what stores it,
		// which is why the cast back is valid.
		out.cluster = static_cast<ObstacleCluster *>( u->obstacleCluster );
		out.player = u->GetPlayer();
		return true;
	};
	d.setClusterLink = []( uint32_t h, ObstacleCluster *c ) {
		if ( Unit *u = g_UnitManager.GetUnitByHandleWord( h ) ) {
			u->obstacleCluster = c;
		}
	};
	d.removeObstacleProxy = []( uint32_t h ) {
		if ( Unit *u = g_UnitManager.GetUnitByHandleWord( h ) ) {
			u->RemoveObstacleProxy();
		}
	};
	// Any two different player numbers count as enemies, so the ten players of the formation
	// benchmark are all hostile to one another.
	d.areEnemies = []( int32_t a, int32_t b ) { return a != b; };
	g_UnitServices.joinObstacleCluster = []( Unit *u ) { g_DynamicObstacleManager.JoinUnit( u->GetHandleWord() ); };
	g_UnitServices.leaveObstacleCluster = []( Unit *u ) { g_DynamicObstacleManager.LeaveUnit( u->GetHandleWord() ); };
	// Looks only at the stretch from the unit to its first waypoint. Returns 0 when there is no
	// path or nothing blocks it, 1 when a detour was put into the path, and 2 when something
	// blocks it but no detour could be inserted.
	g_UnitServices.detourDynamicObstacle = []( Unit *u ) -> int32_t {
		if ( u->path == nullptr || u->path->IsEmpty() ) {
			return 0;
		}
		const uint32_t o = g_DetourBuilder.FindBlockingObject( u->position, u->path->GetFirstWaypoint()->position );
		if ( o == DetourBuilder::NO_OBJECT ) {
			return 0;
		}
		return g_DetourBuilder.InsertDetour( u->position, *u->path, o ) ? 1 : 2;
	};
	g_UnitServices.getFormationSpeed = []( uint32_t h ) {
		const Formation *f = g_GroupMove.GetFormation( h );
		// A negative speed tells the caller that the handle has no formation.
		return f != nullptr ? f->speed : -1.0f;
	};
	// Walks the unit while it has a path. The ordered flag falls on the first call that finds the
	// path gone, one call after the move that ended it.
	g_UnitServices.processState = []( Unit *u, uint32_t ) {
		if ( u->path != nullptr ) {
			u->MoveAlongPath( false, false, true );
		} else {
			s_Ordered[u->GetSlot()] = false;
		}
	};
}

// Adds group movement and obstacle clusters to the base world. The base constructor empties
// g_UnitServices, so BindServices can only run here, after it; and the base destructor runs last,
// so the units still exist while the group and obstacle managers are shut down.
struct GroupWorld : MovementWorld {
	TwoValueRecord	movementRows[1] = {};
	DatabaseRecord *savedRows = nullptr;
	uint32_t		savedRowCount = 0;

	GroupWorld() {
		// one movement row (the soldiers' class 0, pass mask 9)
		movementRows[0].present = 1;
		movementRows[0].value1 = 9;
		movementRows[0].value2 = -1;
		// Table 93 is global and is pointed at a member of this object, so the old pointer and
		// length are kept and put back in the destructor.
		savedRows = g_DatabaseTables[93];
		savedRowCount = g_DatabaseTableLengths[93];
		g_DatabaseTables[93] = movementRows;
		g_DatabaseTableLengths[93] = 1;
		g_DynamicObstacleManager.Init();
		g_GroupMove.Init();
		BindServices();
	}
	~GroupWorld() {
		// Both managers are shut down while their service tables are still bound; the tables are
		// emptied afterwards.
		g_GroupMove.Kill();
		g_DynamicObstacleManager.Kill();
		g_GroupMoveServices = GroupMoveServices();
		g_DynamicObstacleServices = DynamicObstacleServices();
		g_DatabaseTables[93] = savedRows;
		g_DatabaseTableLengths[93] = savedRowCount;
	}
	double groupMs = 0.0;
	// One steady-state step: SIM_UNIT_PROXIMITY, SIM_UNITS, then SIM_GROUP_MOVEMENT.
	void   GroupStep() {
		  // The clock was started with a step of 100, so adding 100 of real time moves the game on
		  // by one step.
		  realTime += 100;
		  g_GameClock.Step( realTime );
		  g_UnitManager.UpdateDetection();
		  g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
		  const auto t0 = std::chrono::steady_clock::now();
		  // Only this call is measured into groupMs; detection and unit updates count toward the
		  // iteration time but not toward this sum.
		  g_GroupMove.Update();
		  groupMs += std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - t0 ).count();
	}
};

// A walkable spot near (x, y) with the 6 x 6 square around it walkable; false when none within 40.
bool OpenSpot( float &x, float &y ) {
	// Tries the given point first, then squares that grow by 4 up to 36. Each square is scanned
	// whole from its low corner, so at r = 4 the nine offsets of -4, 0 and 4 are tried and the
	// first open one wins, not the nearest. x and y change only on success.
	for ( float r = 0.0f; r < 40.0f; r += 4.0f ) {
		for ( float dy = -r; dy <= r; dy += 4.0f ) {
			for ( float dx = -r; dx <= r; dx += 4.0f ) {
				bool open = true;
				// Samples a 7 x 7 grid of points 1.0 apart, 49 in all, and stops at the first
				// blocked one.
				for ( float oy = -3.0f; oy <= 3.0f && open; oy += 1.0f ) {
					for ( float ox = -3.0f; ox <= 3.0f && open; ox += 1.0f ) {
						open = MovementWorld::Walkable( x + dx + ox, y + dy + oy );
					}
				}
				if ( open ) {
					x += dx;
					y += dy;
					return true;
				}
			}
		}
	}
	return false;
}

void BM_GroupMoveThousandInFormations( benchmark::State &state ) {
	GroupWorld world;
	// 10 players x 100 units, in groups of 30, 30, 30 and 10, each group packed 1.0 apart around an open spot.
	struct Group {
		std::vector<uint32_t> units;
		Q_Vector			  target;
	};
	std::vector<Group> groups;
	uint32_t		   placed = 0;
	for ( int32_t player = 0; player < 10; player++ ) {
		for ( int32_t k = 0; k < 4; k++ ) {
			// Three groups of 30 and one of 10 make 100 units a player. A group without an open
			// spot is left out, so the units counter can end below 1000.
			const int32_t size = k < 3 ? 30 : 10;
			float		  x = 40.0f + 44.0f * static_cast<float>( player );
			float		  y = 40.0f + 30.0f * static_cast<float>( k );
			if ( !OpenSpot( x, y ) ) {
				continue;
			}
			Group g;
			for ( int32_t i = 0; i < size; i++ ) {
				// Six columns, so unit 13 stands in column 1, row 2, at x - 1.5, y - 0.5. A group
				// of 30 reaches 2.5 from the spot at most, inside the square of 3 that OpenSpot
				// tested.
				Unit *u = world.Soldier( x - 2.5f + static_cast<float>( i % 6 ), y - 2.5f + static_cast<float>( i / 6 ) );
				if ( u != nullptr ) {
					u->player = player;
					g.units.push_back( u->GetHandleWord() );
				}
			}
			// the mirrored spot, or the nearest open one to it that the group can reach
			const Unit *first = g_UnitManager.GetUnitByHandleWord( g.units[0] );
			bool		found = false;
			// Circles around the mirrored point widen by 24, with a try every 0.5 radians. For
			// player 0 and k = 0 the start is near (40, 40) and the search begins at (472, 470).
			for ( float r = 0.0f; r < 400.0f && !found; r += 24.0f ) {
				for ( float a = 0.0f; a < 6.2831855f && !found; a += 0.5f ) {
					float tx = 472.0f - 44.0f * static_cast<float>( player ) + r * TableCos( a );
					float ty = 470.0f - 30.0f * static_cast<float>( k ) + r * TableSin( a );
					// The cheap bounds test comes first and the reachability query last. OpenSpot
					// moves tx and ty to the open point, so the query and the target use the moved
					// values. The first unit speaks for the whole group.
					if ( tx > 8.0f && tx < 504.0f && ty > 8.0f && ty < 504.0f && OpenSpot( tx, ty ) &&
						 g_PathManager->IsReachable( first->position, Q_Vector( tx, ty, 0.0f ), first->pathRequest ) ) {
						g.target = Q_Vector( tx, ty, 0.0f );
						found = true;
					}
				}
			}
			placed += static_cast<uint32_t>( g.units.size() );
			groups.push_back( g );
		}
	}
	// The ordering step: every group made and every formation's move planned and handed out.
	const auto t0 = std::chrono::steady_clock::now();
	uint32_t   started = 0;
	for ( const Group &g : groups ) {
		// The unit list is shared by all groups; without clearing it, this group would also take
		// in the units of the one before.
		g_GroupMove.ClearUnits();
		for ( uint32_t h : g.units ) {
			g_GroupMove.AddUnit( h );
			// The low 16 bits of the handle word serve as the slot, the same index the services
			// get from GetSlot.
			s_Ordered[h & 0xFFFFu] = true;
		}
		MoveGroup *m = g_GroupMove.CreateGroup( g.target );
		// A group can hold several formations, and each is started on its own. A null group skips
		// the loop, and started counts only the moves that were accepted.
		for ( uint32_t i = 0; m != nullptr && i < m->GetFormationCount(); i++ ) {
			Formation *f = g_GroupMove.GetFormation( m->GetFormationHandle( i ) );
			started += f != nullptr && f->StartMove( g.target, false, false, false ) ? 1u : 0u;
		}
	}
	const double orderMs = std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - t0 ).count();
	uint32_t	 afterOrder = 0;
	for ( const Group &g : groups ) {
		for ( uint32_t h : g.units ) {
			const Unit *u = g_UnitManager.GetUnitByHandleWord( h );
			// Counts the units that left the ordering step with both a formation and a path,
			// before any step has run.
			afterOrder += u != nullptr && u->formationHandle != 0 && u->path != nullptr ? 1u : 0u;
		}
	}
	state.counters["ordered"] = static_cast<double>( afterOrder );
	// Thirty untimed steps let the formations get under way, so the timed loop measures steps 31
	// to 130.
	for ( int32_t i = 0; i < 30; i++ ) {
		world.GroupStep();
	}
	for ( auto _ : state ) {
		world.GroupStep();
	}
	uint32_t inFormation = 0;
	uint32_t moving = 0;
	for ( const Group &g : groups ) {
		for ( uint32_t h : g.units ) {
			const Unit *u = g_UnitManager.GetUnitByHandleWord( h );
			inFormation += u != nullptr && u->formationHandle != 0 ? 1u : 0u;
			moving += u != nullptr && u->path != nullptr ? 1u : 0u;
		}
	}
	state.counters["with_path"] = static_cast<double>( moving );
	state.counters["units"] = static_cast<double>( placed );
	state.counters["formations_started"] = static_cast<double>( started );
	state.counters["in_formation"] = static_cast<double>( inFormation );
	state.counters["order_ms"] = orderMs;
	// The sum covers the 30 warm-up steps and the 100 timed ones, hence 130. Changing either count
	// means changing this divisor too.
	state.counters["group_update_ms"] = world.groupMs / 130.0;
}
// The iteration count is fixed because the world changes with every step: a count chosen by the
// library would measure a different part of the march from run to run.
BENCHMARK( BM_GroupMoveThousandInFormations )->Unit( benchmark::kMillisecond )->Iterations( 100 )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_MeleeHundredAgainstHundredInClusters( benchmark::State &state ) {
	GroupWorld world;
	float	   x = 256.0f;
	float	   y = 256.0f;
	// Walks east from the map centre in steps of 8. A failed OpenSpot leaves y alone, so each try
	// starts again from y = 256.
	for ( float r = 0.0f; r < 200.0f; r += 8.0f ) {
		x = 256.0f + r;
		if ( OpenSpot( x, y ) ) {
			break;
		}
	}
	// Two lines of 100 facing each other 1.2 apart, every unit fighting (in a cluster).
	std::vector<Unit *> fighters;
	for ( int32_t side = 0; side < 2; side++ ) {
		for ( int32_t i = 0; i < 100; i++ ) {
			// Each side is a block of ten columns 1.0 apart and ten rows 0.6 apart. Side 0 fills y
			// - 6.0 to y - 0.6 and side 1 fills y to y + 5.4, so the front rows are as close as
			// the rows within a block.
			Unit *u = world.Soldier( x - 5.0f + static_cast<float>( i % 10 ), y - 6.0f + static_cast<float>( i / 10 ) * 0.6f +
																				  static_cast<float>( side ) * 6.0f );
			if ( u != nullptr ) {
				u->player = side;
				fighters.push_back( u );
			}
		}
	}
	// Joining starts only after both blocks stand complete, so no unit joins before its neighbours
	// exist.
	for ( Unit *u : fighters ) {
		u->JoinObstacleCluster();
	}
	// Passers-by crossing the melee, re-sent when they arrive.
	std::vector<Unit *> passers;
	for ( int32_t i = 0; i < 20; i++ ) {
		// The 20 start rows run from y - 9.5 to y + 9.5, wider than the melee, so some walk past
		// its edge while others head straight into it.
		Unit *u = world.Soldier( x - 20.0f, y - 9.5f + static_cast<float>( i ) );
		if ( u != nullptr ) {
			// Player 3 differs from both sides, so areEnemies makes the passers-by hostile to all
			// fighters.
			u->player = 3;
			u->RequestPath( u->position, Q_Vector( x + 20.0f, u->position.y, 0.0f ) );
			passers.push_back( u );
		}
	}
	for ( auto _ : state ) {
		world.GroupStep();
		for ( Unit *u : passers ) {
			if ( u->path == nullptr ) {
				// The side of the centre decides the way: with x at 256, a unit that ended at 276
				// is sent to 236 and the other way round. The request is made inside the timed
				// loop, so its cost is part of the result.
				u->RequestPath( u->position, Q_Vector( u->position.x < x ? x + 20.0f : x - 20.0f, u->position.y, 0.0f ) );
			}
		}
	}
	state.counters["clusters"] = static_cast<double>( g_DynamicObstacleManager.GetUsedClusterCount() );
	state.counters["members"] = static_cast<double>( g_DynamicObstacleManager.GetUsedMemberCount() );
}
BENCHMARK( BM_MeleeHundredAgainstHundredInClusters )->Unit( benchmark::kMillisecond )->Iterations( 100 )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
