/*
 * Connects the corruption system to the world, the simulation step and the state hash.
 * BindWorldCorruption installs the callbacks through which the system asks about sources and
 * visibility; SetUpLevelCorruption then prepares the grid for a level and registers the step and
 * hash clients, and TearDownLevelCorruption takes them out again. Handles are turned into objects
 * through g_FlammableResolvers, whose entries may be null.
 */
#include "world/CorruptionSetUp.h"

#include "app/GameRandom.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "terrain/CorruptionSystem.h"
#include "world/FlammableObject.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

FlammableResolvers g_FlammableResolvers = {};

namespace {

class CorruptionStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_CorruptionSystem.Update( t ); }
};

class CorruptionState : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override {
		const CorruptionSystem &c = g_CorruptionSystem;
		hash.AddBool( c.IsInitialised() );
		hash.AddU32( c.GetVertexCount() );
		for ( uint32_t v = 0; v < c.GetVertexCount(); v++ ) {
			// The mask keeps bits that are not simulation state out of the hash; otherwise equal
			// simulations could hash differently.
			hash.AddU32( c.GetVertexWord( v ) & CorruptionSystem::SIMULATION_BITS );
		}
		// Number 0 ends the chain, so it cannot stand for an active epicentre.
		for ( uint32_t n = c.FirstActiveEpicenter(); n != 0; n = c.NextActiveEpicenter( n ) ) {
			const CorruptionEpicenter &e = c.GetEpicenter( n );
			hash.AddU32( e.number );
			hash.AddI32( e.state );
			hash.AddFloat( e.x );
			hash.AddFloat( e.y );
			hash.AddFloat( e.radius );
			hash.AddI32( e.claimedCount );
			hash.AddU32( e.sourceBuilding );
			hash.AddU32( e.sourceObject );
			hash.AddU32( e.startTime );
			hash.AddU32( e.fadeStartTime );
		}
	}
};

CorruptionStep	s_CorruptionStep;
CorruptionState s_CorruptionState;

bool GetSource( uint32_t handle, float &x, float &y, int32_t &owner ) {
	const FlammableObject *o = ResolveFlammable( ObjectHandle( handle ) );
	// ResolveFlammable does not test for death, so it is done here. On false the three outputs
	// stay untouched.
	if ( o == nullptr || o->IsDead() ) {
		return false;
	}
	x = o->position.x;
	y = o->position.y;
	owner = o->GetOwner();
	return true;
}

bool IsVertexSeen( uint32_t column, uint32_t row ) {
	// The answer depends on the local player and so differs between machines; simulation state
	// must not be derived from it.
	return g_FogOfWar.IsCellVisible( g_PlayerManager.GetLocalPlayerSlot(), static_cast<int32_t>( column ), static_cast<int32_t>( row ) );
}

void TintObjects( float x, float y, float radius, bool on ) {
	if ( g_FlammableResolvers.tintObjects != nullptr ) {
		g_FlammableResolvers.tintObjects( x, y, radius, on );
	}
}

} // namespace

FlammableObject *ResolveFlammable( ObjectHandle handle ) {
	if ( handle.IsNone() ) {
		return nullptr;
	}
	// A kind whose resolver is not set falls through to the null at the end, like any other kind
	// of object.
	if ( handle.GetKind() == OBJECT_KIND_BUILDING && g_FlammableResolvers.resolveBuilding != nullptr ) {
		return g_FlammableResolvers.resolveBuilding( handle );
	}
	if ( handle.GetKind() == OBJECT_KIND_MAP_OBJECT && g_FlammableResolvers.resolveMapObject != nullptr ) {
		return g_FlammableResolvers.resolveMapObject( handle );
	}
	return nullptr;
}

bool SetUpLevelCorruption( Q_Terrain *terrain ) {
	if ( !g_CorruptionSystem.Init( terrain ) ) {
		return false;
	}
	// Each slot is emptied before it is filled, so a set-up without a tear-down before it does not
	// meet the previous registration.
	g_SimulationStep.Unregister( SIM_LAND_CORRUPTION );
	g_SimulationStep.Register( SIM_LAND_CORRUPTION, &s_CorruptionStep );
	g_StateHashRegistry.Remove( STATE_HASH_CORRUPTION );
	g_StateHashRegistry.Add( STATE_HASH_CORRUPTION, &s_CorruptionState );
	return true;
}

void TearDownLevelCorruption() {
	// Step and hash are detached first, so neither works on the grid once it is cleared.
	g_SimulationStep.Unregister( SIM_LAND_CORRUPTION );
	g_StateHashRegistry.RemoveContributor( &s_CorruptionState );
	g_CorruptionSystem.Clear();
}

void UpdateLandCorruptionFrame( uint32_t renderTime ) {
	g_CorruptionSystem.UpdateFrame( renderTime );
}

void BindWorldCorruption() {
	g_CorruptionServices.getSource = GetSource;
	g_CorruptionServices.isVertexSeen = IsVertexSeen;
	g_CorruptionServices.tintObjects = TintObjects;
	// Two generators are kept apart so that draws for display do not shift the simulation's random
	// sequence.
	g_CorruptionServices.simulationRandom = &g_CorruptionRandom;
	g_CorruptionServices.presentationRandom = &g_PresentationRandom;
	g_PlayerServices.getCorruptedVertexCount = []( int32_t slot ) { return g_CorruptionSystem.GetCorruptedVertexCount( slot ); };
}

void UnbindWorldCorruption() {
	g_CorruptionServices = {};
	// Only the entry set by BindWorldCorruption is cleared; the other player services stay in
	// place.
	g_PlayerServices.getCorruptedVertexCount = nullptr;
}
