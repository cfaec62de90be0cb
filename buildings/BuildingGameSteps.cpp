/*
 * Connects the building system to the simulation step and to level loading. Registration puts two
 * clients into their step slots, one updating the buildings and writing sync data, the other
 * updating the bone controllers. Binding fills the function pointers through which building code
 * reaches the terrain and map objects. The callbacks look up the terrain and check the object
 * manager when called, so they may be bound before a level exists.
 */
#include "buildings/BuildingGameSteps.h"

#include <vector>

#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/SimulationStep.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"
#include "world/ObjectManager.h"

namespace {

class BuildingsStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t stepNumber ) override {
		g_BuildingManager.Update( t );
		// Appended after the update, so the record describes the buildings as this step left them.
		g_BuildingManager.AppendSyncData( stepNumber, true, g_GameSetup.sessionMode );
	}
};

BuildingsStep s_BuildingsStep;

class BoneControllersStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_BoneControllerPool.Update( t ); }
};

BoneControllersStep s_BoneControllersStep;

} // namespace

bool RegisterBuildingSteps() {
	// Both slots are emptied first, so a repeated call starts from the same state as the first.
	g_SimulationStep.Unregister( SIM_BUILDINGS );
	g_SimulationStep.Unregister( SIM_BONE_CONTROLLERS );
	// The second registration is tried only if the first succeeds; on false the bone controllers
	// are not registered.
	return g_SimulationStep.Register( SIM_BUILDINGS, &s_BuildingsStep ) &&
		   g_SimulationStep.Register( SIM_BONE_CONTROLLERS, &s_BoneControllersStep );
}

void UnregisterBuildingSteps() {
	g_SimulationStep.Unregister( SIM_BUILDINGS );
	g_SimulationStep.Unregister( SIM_BONE_CONTROLLERS );
}

void BindLevelBuildings() {
	g_GameInitServices.placeLevelBuildings = [] {
		const std::vector<LevelPlacedRecord> &records = g_Level.GetPlacedRecords();
		// the setup's match type 2 places level buildings without their resource objects
		g_BuildingManager.CreateLevelBuildings( records.data(), static_cast<uint32_t>( records.size() ), g_GameSetup.matchType );
	};
	BuildingServices &s = g_BuildingServices;
	s.getTerrainHeight = []( float x, float y ) { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f; };
	// Without terrain the size is huge rather than 0, so clamping a position to the map leaves
	// ordinary coordinates alone.
	s.getWorldWidth = [] { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldWidth() : 1.0e9f; };
	s.getWorldHeight = [] { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldHeight() : 1.0e9f; };
	s.getObjectAtPoint = []( float x, float y ) { return g_ObjectManager.IsInitialised() ? g_ObjectManager.FindObjectAt( x, y ) : nullptr; };
	s.createResourceObject = []( int32_t type, int32_t player, const Q_Vector &p, const Q_Quaternion &q ) -> Object * {
		// on the ground under the building: level records may leave the height at 0
		Q_Vector at = p;
		at.z = g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( p.x, p.y ) : p.z;
		return g_ObjectManager.IsInitialised() ? g_ObjectManager.CreateObject( type, player, at, q ) : nullptr;
	};
}

void UnbindLevelBuildings() {
	g_GameInitServices.placeLevelBuildings = nullptr;
	BuildingServices &s = g_BuildingServices;
	// Building code tests these pointers before calling and uses its own defaults on null, such as
	// height 0.
	s.getTerrainHeight = nullptr;
	s.getWorldWidth = nullptr;
	s.getWorldHeight = nullptr;
	s.getObjectAtPoint = nullptr;
	s.createResourceObject = nullptr;
}
