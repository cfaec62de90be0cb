#include "main/AppBindings.h"
#include "main/ConsoleBindings.h"
#include "main/SessionBindings.h"
#include "main/PlacesOfPowerBindings.h"
#include "main/PowersBindings.h"
#include "main/ComputerOpponentBindings.h"

#include <cstring>

#include "app/FrameTimeLog.h"
#include "app/GameClock.h"
#include "base/Q_Timing.h"
#include "app/AppServices.h"
#include "app/CommandLine.h"
#include "app/ApplicationObject.h"
#include "app/DisplaySettings.h"
#include "app/GameSetup.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/PoolLimits.h"
#include "effects/DynamicLight.h"
#include "app/TurnController.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "render/toolscript/ToolScriptHandlers.h"
#include "main/AudioBindings.h"
#include "main/ProfileBindings.h"
#include "main/CameraBindings.h"
#include "main/MinimapBindings.h"
#include "main/SaveGameBindings.h"
#include "main/ShadowBindings.h"
#include "main/ClothBindings.h"
#include "main/BuildingBindings.h"
#include "main/CatapultBindings.h"
#include "main/CommandBindings.h"
#include "main/OverlayBindings.h"
#include "main/LandedBindings.h"
#include "main/OwnerBindings.h"
#include "main/WorkerBindings.h"
#include "main/WorldBindings.h"
#include "main/ScriptBindings.h"
#include "main/ToolScriptBindings.h"
#include "main/UnitPresentationBindings.h"
#include "base/Q_Frustum.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_TextureManager.h"
#include "render/models/Q_WorldModelManagers.h"
#include "world/WorldModelInstance.h"
#include "app/ResourceArchives.h"

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerProfileList.h"
#include "ai/WarPartyOrderPools.h"
#include "audio/AudioManager.h"
#include "audio/MoviePlayerPool.h"
#include "buildings/PlayerHooks.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingCommandSlots.h"
#include "buildings/Building.h"
#include "buildings/BuildingGameSteps.h"
#include "buildings/BuildingManager.h"
#include "buildings/CatapultGameSteps.h"
#include "buildings/CatapultManager.h"
#include "buildings/PathingAdapter.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuildingManager.h"
#include "effects/DecalPool.h"
#include "main/DecalBindings.h"
#include "main/InterfaceBindings.h"
#include "effects/EffectInstanceManager.h"
#include "main/EffectBindings.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectModelPool.h"
#include "effects/engine/Q_TextureAnimation.h"
#include "effects/engine/Q_UVAnimation.h"
#include "effects/ProjectileEngineAdapter.h"
#include "hud/GameCamera.h"
#include "hud/GameFonts.h"
#include "hud/DialoguePortraitPanel.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "main/GameMouseBindings.h"
#include "hud/KeyBindingTable.h"
#include "main/KeyBindings.h"
#include "main/OptionsBindings.h"
#include "hud/OverlayPool.h"
#include "hud/OverlayPrimitives.h"
#include "hud/IconSpritePool.h"
#include "hud/SelectionManager.h"
#include "main/MenuBindings.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"
#include "net/Q_NetAddress.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/LevelObstacles.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingGlobals.h"
#include "pathing/PathingMemoryPools.h"
#include "pathing/PathingSystem.h"
#include "pathing/RoadblockManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "powers/BattleGearManager.h"
#include "powers/EffectTriggerTables.h"
#include "powers/GameplayEffectManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/TechniqueManager.h"
#include "script/LevelScriptData.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/GrassRenderer.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "terrain/TimeOfDay.h"
#include "world/CorruptionSetUp.h"
#include "world/FogOfWar.h"
#include "world/PlayerSetUp.h"
#include "terrain/MatteBoxList.h"
#include "terrain/Sky.h"
#include "terrain/WeatherSystem.h"
#include "ui/InterfaceRenderer.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"
#include "ui/Q_InterfaceResources.h"
#include "units/AreaDamage.h"
#include "units/ProjectileBehaviors.h"
#include "units/ProjectileManager.h"
#include "units/UnitGameSteps.h"
#include "units/UnitLinkedSystems.h"
#include "units/UnitManagerClass.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/Level.h"
#include "world/LevelSetUp.h"
#include "world/ObjectManager.h"
#include "world/BaseObject.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/SpatialIndexes.h"
#include "world/VisualObjectManager.h"
#include "world/VisualModelInstance.h"
#include "world/VisualObjectSetUp.h"
#include "terrain/UnitInfluenceGrid.h"

/*
================
SetUpWeather

The game initialisation's weather step: weather, sky dome and matte boxes, then the level's humidity for a
new game (a saved game loads its weather section instead), then the cloud texture for the level.
================
*/
static void SetUpWeather( bool newGame ) {
	WeatherLevelSettings settings = g_LevelWeatherSettings;
	settings.terrain = g_LevelTerrain;
	g_WeatherSystem.Init( settings, 4 );
	g_SkyDome.Init( g_GameClock.GetRenderTime() );
	g_MatteBoxList.Init( g_LevelTerrain );
	SetUpLevelGrass( g_GameOptions.switches[GameOptions::SWITCH_GRASS] );
	if ( newGame ) {
		g_WeatherSystem.SetMinHumidity( settings.minHumidity );
		g_WeatherSystem.SetMaxHumidity( settings.maxHumidity );
		g_WeatherSystem.SetHumidity( settings.initialHumidity );
	}
	g_WeatherSystem.GiveCloudTexture();
}

/*
================
SetRasterizerPoolLimits
================
*/
static void SetRasterizerPoolLimits() {
	Q_Rasterizer::PoolLimits limits;
	limits.materials = g_PoolLimits.materials;
	limits.sharedMaterials = g_PoolLimits.secondMaterials;
	limits.lights = g_PoolLimits.lights;
	limits.textures = g_PoolLimits.textures;
	limits.vertexBuffers = g_PoolLimits.vertexBuffers;
	limits.indexBuffers = g_PoolLimits.indexBuffers;
	limits.vertexDeclarations = g_PoolLimits.vertexDeclarations;
	limits.swapChains = g_PoolLimits.swapChains;
	Q_Rasterizer::SetPoolLimits( limits );
}

/*
================
StartNetwork
================
*/
static bool StartNetwork() {
	return g_NetworkSession.Start();
}

/*
================
RebuildVisibility

Both cullers against the view the frame draws with: the camera is applied first and the rasterizer's
frustum of it copied for the cullers and the objects' own view tests.
================
*/
static Q_Frustum s_ViewFrustum;

static void RebuildVisibility() {
	if ( Q_Rasterizer::IsInitialised() && g_AppServices.applyCamera != nullptr ) {
		g_AppServices.applyCamera( false );
		Q_Rasterizer::GetViewFrustum( s_ViewFrustum );
		g_ViewFrustum = &s_ViewFrustum;
	} else {
		g_ViewFrustum = nullptr;
	}
	g_VisualObjectManager.BeginFrame();
	g_VisualBuildingManager.ClearInView();
	g_GhostBuildingManager.ClearInViewMarks();
	g_ObjectManager.BeginDrawnFrame();
	g_ObjectVisibilityCuller.UpdateBounds();
	g_ObjectVisibilityCuller.BuildVisibleSet();
	g_SecondaryObjectCuller.UpdateBounds();
	g_SecondaryObjectCuller.BuildVisibleSet();
}

/*
================
TearDownGame

The game's end: every system's reset, in order.
================
*/
/*
================
GameSightSource

The fog's seers: the units of a slot, and its buildings in pool order (placed, not destroyed).
================
*/
class GameSightSource : public UnitFogSightSource {
public:
	void ForEachBuilding( int32_t slot, FogSightVisitor &visitor ) override {
		for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
			const Building *b = g_BuildingManager.GetBuilding( i );
			if ( b == nullptr ) {
				return;
			}
			if ( !b->IsReleased() && b->GetOwner() == slot && b->GetState() != Building::STATE_NOT_PLACED && !b->IsDestroyed() ) {
				visitor.Visit( *b );
			}
		}
	}
	void				   ForEachPlaceOfPower( int32_t slot, FogSightVisitor &visitor ) override { ForEachOwnedPlaceOfPower( slot, visitor ); }
	const FootprintObject *ResolveBuilding( ObjectHandle handle ) override { return g_BuildingManager.Resolve( handle ); }
	bool				   HasSelectedOwners( int32_t slot ) override { return g_SelectionManager.HasSelectedOwners( slot ); }
};

static GameSightSource s_GameSightSource;

static void TearDownGame() {
	// the scripts first: their aborts may still reach the game
	ResetScriptsForNewGame();
	// shots first: they refer to units and buildings by handle
	g_ProjectileManager.Reset();
	// controllers back to free, the modes off and a running slow motion ended
	g_CatapultManager.Reset();
	// the units leave the proximity index and give their paths back while both still exist
	g_UnitManager.ResetForLevel();
	// the buildings and their images, ghosts and remembered copies go with the game
	g_BuildingManager.Reset();
	g_GhostBuildingManager.Reset();
	g_VisualBuildingManager.Reset();
	// the places of power name their hosts by handle; the grants end with the game
	g_PlaceOfPowerManager.Reset();
	g_TechniqueManager.ReleaseAll();
	GameReset_Pathing();
	TearDownWorldGame();
	ReleaseSpatialIndexes();
	TearDownCameras();
	// the timed icons unlink their battle gear while its records still exist
	g_IconSpritePool.Reset();
}

/*
================
AcquireAttachedEffect

The definition of a model's effect attachment: by index from the definition cache; by name a blank one filled
from the file of that name in the effects folder of the effects archive (only the bare name is taken; a file
that is missing or fails to read leaves the blank empty).
================
*/
static Q_EffectDefinition *AcquireAttachedEffect( const Q_EffectAttachment &attachment ) {
	if ( attachment.byIndex != 0 ) {
		return attachment.index >= 0 ? Q_EffectDefinition::Get( Q_EffectDefinition::Acquire( static_cast<uint32_t>( attachment.index ) ) ) : nullptr;
	}
	Q_EffectDefinition *definition = Q_EffectDefinition::Get( Q_EffectDefinition::AcquireBlank() );
	if ( definition == nullptr ) {
		return nullptr;
	}
	Q_String name;
	GetFileNameFromPath( attachment.path, name, true );
	Q_PathString path;
	path.AssignNarrow( "Effects\\" );
	path.Append( name );
	Q_File file;
	if ( !name.IsEmpty() && file.OpenReadFrom( path, g_ResourceArchives[ARCHIVE_EFFECTS] ) ) {
		Q_EffectDefinition::Read( *definition, file );
		file.Close();
	}
	return definition;
}

static void ReleaseAttachedEffect( Q_EffectDefinition *definition ) {
	if ( definition != nullptr ) {
		Q_EffectDefinition::Release( definition->GetHandle() );
	}
}

static const Q_EffectDefinitionHooks kAttachedEffects = { AcquireAttachedEffect, ReleaseAttachedEffect };

/*
================
SetUpModelManagers

Both world managers over the resource archives (the eighth left unset); map objects take their models from
the first at the local detail level.
================
*/
static void SetUpModelManagers() {
	const Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {
		g_ResourceArchives[ARCHIVE_MODELS], g_ResourceArchives[ARCHIVE_SKELETONS], g_ResourceArchives[ARCHIVE_MESHES],
		g_ResourceArchives[ARCHIVE_WEIGHTS], g_ResourceArchives[ARCHIVE_TEXTURES], g_ResourceArchives[ARCHIVE_EFFECTS],
		g_ResourceArchives[ARCHIVE_MATERIALS], nullptr
	};
	Q_Model::SetEffectDefinitionHooks( &kAttachedEffects );
	if ( SetUpWorldModelManagers( archives ) ) {
		BindWorldModels( &g_ModelManagerWorld, static_cast<int32_t>( g_GameOptions.GetModelDetail() ) );
		BindVisualModels( &g_ModelManagerWorld );
	}
	const Q_ModelManagerSettings effectSizes = { 274, 2000, 1 };
	Q_EffectModelPool::SetUp( archives, &effectSizes, false );
}

/*
================
InitInterfaceToolkit

The interface over the seven model archives every model context reads.
================
*/
static bool InitInterfaceToolkit() {
	InterfaceArchiveSet		set;
	const resourceArchive_t order[7] = { ARCHIVE_MODELS, ARCHIVE_SKELETONS, ARCHIVE_MESHES, ARCHIVE_WEIGHTS,
										 ARCHIVE_TEXTURES, ARCHIVE_EFFECTS, ARCHIVE_MATERIALS };
	for ( uint32_t i = 0; i < 7; i++ ) {
		set.archives[i] = g_ResourceArchives[order[i]];
	}
	return WindowManager::InitInterface( set ) && g_GameFonts.Load();
}

/*
================
=======
BindAppServices
================
*/
void BindAppServices() {
	AppShellServices &s = g_AppServices;
	s = AppShellServices();
	// the step's zones timed for the frame-time lines (a harness that times the step installs its own)
	g_StepZoneHooks = &g_GameStepZoneHooks;

	s.updateListener = [] { g_TurnController.UpdateListener(); };
	s.setPoolLimits = SetRasterizerPoolLimits;
	s.initEffectInstances = [] { return g_EffectInstanceManager.Init(); };
	s.initAudio = [] { return g_AudioManager.Init(); };
	s.initEffectInstancesSecond = [] { g_EffectInstanceManager.InitSecond(); };
	s.initInterfaceToolkit = InitInterfaceToolkit;
	s.initGameInterface = [] { return g_GameInterface.Init(); };
	s.initOverlayPrimitives = [] { return g_OverlayPrimitives.Init(); };
	s.initDialoguePortrait = [] { return DialoguePortraitPanel::Init(); };
	s.initMoviePlayers = [] {
		if ( !Q_MoviePlayer::Init() ) {
			return false;
		}
		Q_MoviePlayer::SetSoundSystem( AudioManager::GetDirectSound() ); // null when the sound did not start: silent movies
		return true;
	};
	s.initProjectiles = [] {
		InstallProjectileEngine();
		return g_ProjectileManager.Init();
	};
	s.initDecalPool = InitDecalPools;
	s.initTerrainManager = [] {
		return g_TerrainList.Init( g_ResourceArchives[ARCHIVE_TERRAIN_SETS] );
	};
	// The visibility pass runs here until the frame has a slot right after the camera is set.
	s.drawTerrains = [] {
		if ( g_LevelTerrain != nullptr ) {
			g_LevelTerrain->UpdateVisibility();
		}
		g_TerrainList.DrawAll();
	};
	s.refreshTerrainColors = [] {
		if ( g_LevelTerrain != nullptr ) {
			g_LevelTerrain->RefreshVisibleDiffuse();
		}
	};
	s.resetViewStates = [] {
		if ( g_LevelTerrain != nullptr ) {
			g_LevelTerrain->UpdateVisibility();
		}
		g_WaterList.UpdateVisibility();
	};
	// The surfaces read the global level's water depth and wind.
	s.initWaterManager = [] {
		Q_WaterUseDeviceResources( g_WaterList );
		return g_WaterList.Init( Level::GetWaterDepthCallback, Level::GetWindFactorCallback );
	};
	// Visibility and animation (presentation time) of every active surface, ripples by the option; the level draws
	// its bodies by their water modes.
	s.drawWaterSurfaces = [] {
		g_WaterList.SetRipplesEnabled( g_GameOptions.switches[GameOptions::SWITCH_WATER_RIPPLES] );
		g_WaterList.UpdateVisibility();
		g_WaterList.UpdateAll( ReadTickCount() );
		g_Level.DrawWater();
	};
	s.initScriptManager = [] { g_ScriptManager.Init(); };
	s.initScriptScheduler = [] { g_ScriptThreadScheduler.Init(); };
	s.initSelection = [] { return g_SelectionManager.Init(); };
	s.initOrderPool = [] { return g_OrderPools[0].Init(); };
	s.initSuborderPool = [] { return g_OrderPools[1].Init(); };
	s.bindResourceCaches = [] {
		Q_TextureManager::InitTable( 3152, g_ResourceArchives[ARCHIVE_TEXTURES] );
		Q_MaterialManager::InitSharedTable( 22, g_ResourceArchives[ARCHIVE_MATERIALS] );
		Q_UVAnimation::SetSource( g_ResourceArchiveInfo[ARCHIVE_UVAS].cacheSlots, g_ResourceArchives[ARCHIVE_UVAS] );
		Q_TextureAnimation::SetSource( g_ResourceArchiveInfo[ARCHIVE_TEXTURE_ANIMATIONS].cacheSlots,
									   g_ResourceArchives[ARCHIVE_TEXTURE_ANIMATIONS] );
		Q_EffectDefinition::SetSource( g_ResourceArchiveInfo[ARCHIVE_EFFECTS].cacheSlots, g_ResourceArchives[ARCHIVE_EFFECTS] );
		Q_CursorManager::SetArchive( g_ResourceArchiveInfo[ARCHIVE_CURSORS].cacheSlots, g_ResourceArchives[ARCHIVE_CURSORS] );
		Q_FontManager::SetArchive( g_ResourceArchiveInfo[ARCHIVE_FONTS].cacheSlots, g_ResourceArchives[ARCHIVE_FONTS] );
		Q_ScreenTemplateManager::SetArchive( g_ResourceArchiveInfo[ARCHIVE_SCREENS].cacheSlots, g_ResourceArchives[ARCHIVE_SCREENS] );
		g_ProjectileSystem.InitDefinitionTable( 35, g_ResourceArchives[ARCHIVE_PROJECTILES] );
	};
	s.freeResourceCaches = [] {
		Q_TextureManager::FreeTable();
		Q_MaterialManager::FreeSharedTable();
		Q_UVAnimation::FreeTable();
		Q_TextureAnimation::FreeTable();
		Q_EffectDefinition::FreeTable();
		Q_CursorManager::FreeTable();
		Q_FontManager::FreeTable();
		Q_ScreenTemplateManager::FreeTable();
		g_ProjectileSystem.FreeDefinitionTable();
	};
	s.initWarPartyOrderPools = [] { return g_WarPartyOrderPools.Init(); };
	s.initUnitManager = [] { return g_UnitManager.Init(); };
	s.initBuildings = [] { return g_BuildingManager.Init() && RegisterBuildingSteps(); };
	s.initBoneControllers = [] {
		g_BoneControllerServices.setModelBoneCallback = []( VisualModel *model, BoneControllerCallback callback, uint32_t value ) {
			VisualModelInstance *drawn = dynamic_cast<VisualModelInstance *>( model );
			if ( drawn == nullptr || !drawn->GetInstance().HasSkeleton() ) {
				return false;
			}
			drawn->GetInstance().SetBoneCallback( callback, value );
			return true;
		};
		return g_BoneControllerPool.Init();
	};
	s.initVisualBuildings = [] { return g_VisualBuildingManager.Init(); };
	s.initPlacementPreviews = [] { return g_GhostBuildingManager.Init(); };
	s.initMapObjects = [] { return g_ObjectManager.Init(); };
	s.initLevelScriptData = [] { return g_LevelScriptData.Init(); };
	s.initVisualObjects = [] { return g_VisualObjectManager.Init(); };
	s.initComputerProfiles = [] { return g_ComputerProfileList.Init(); };
	s.initDataEffects = [] { return g_EffectTriggerTables.Init(); };
	s.initGameplayEffects = [] { return g_GameplayEffectManager.Init(); };
	s.initBattleGear = [] { return g_BattleGearManager.Init(); };
	s.initCatapults = [] { return g_CatapultManager.Init() && RegisterCatapultSteps(); };
	s.initPlacesOfPower = [] { return g_PlaceOfPowerManager.Init(); };
	s.initTechniques = [] { return g_TechniqueManager.Init(); };
	s.initMagicRadius = [] { return g_GrowingMagicRadiusManager.Init(); };
	s.initUnitTypeTable = [] { return g_UnitManager.InitTypeTable(); };
	s.initGlobalSpells = [] { return g_GlobalSpellManager.Init(); };
	s.initModelAttachments = [] { return g_DynamicModelAttachmentManager.Init(); };
	s.initPathingGlobals = [] { g_PathingGlobals.Init(); };
	s.initPathingPools = [] { return g_PathingMemoryPools.Init() && g_DynamicNeighborManager.Init(); };
	s.initPathPool = [] { return g_PathPool.Init(); };
	s.initTileGridSet = [] { return g_TileGridSet.Init(); };
	// the two area-adjacency steps: the roadblocks (sized again per game) and the metaregion links
	s.initAreaAdjacency = [] { return g_RoadblockManager.Init( 0 ) && g_MetaRegionLinks.Init(); };
	s.initGroupMove = [] {
		g_SimulationStep.Register( SIM_GROUP_MOVEMENT, &g_GroupMoveStep );
		return g_GroupMove.Init();
	};
	s.initStaticObstacles = [] { return g_StaticObstacleManager.Init(); };
	s.initDynamicObstacles = [] { return g_DynamicObstacleManager.Init(); };
	s.createPathManager = CreatePathManagerAndGraphs;
	s.startNetworkSession = StartNetwork;
	s.startNetworkSessionSecond = [] { return g_NetworkSession.StartSecond(); };

	s.closeNetworkSession = [] { g_NetworkSession.SetMode( 0, true ); g_NetworkSession.Shutdown(); };
	s.killScriptManager = [] { g_ScriptManager.Kill(); };
	s.stopScriptScheduler = [] { g_ScriptThreadScheduler.Kill(); };
	s.killComputerOpponents = [] { g_ComputerOpponentManager.Kill(); };
	s.killModelAttachments = [] { g_DynamicModelAttachmentManager.Kill(); };
	s.killGlobalSpells = [] { g_GlobalSpellManager.Kill(); };
	s.killMagicRadius = [] { g_GrowingMagicRadiusManager.Kill(); };
	s.killPlacesOfPower = [] { g_PlaceOfPowerManager.Kill(); };
	s.killTechniques = [] { g_TechniqueManager.Kill(); };
	s.killCatapults = [] {
		UnregisterCatapultSteps();
		g_CatapultManager.Kill();
	};
	s.killBattleGear = [] { g_BattleGearManager.Kill(); };
	s.killGameplayEffects = [] { g_GameplayEffectManager.Kill(); };
	s.killDataEffects = [] { g_EffectTriggerTables.Kill(); };
	s.killBuildings = [] {
		UnregisterBuildingSteps();
		g_BuildingManager.Kill();
	};
	// The decals leave the culler first, while everything filed beside them is still alive; the owners that
	// release theirs later find their handles resolving to nothing.
	s.killUnitManager = [] {
		ReleaseAllDecalPools();
		g_DynamicLightPool.StopAll();
		g_UnitManager.Kill();
	};
	s.killOrderPool = [] { g_OrderPools[0].Kill(); };
	s.killSuborderPool = [] { g_OrderPools[1].Kill(); };
	s.killWarPartyOrderPools = [] { g_WarPartyOrderPools.Kill(); };
	s.killBoneControllers = [] {
		g_BoneControllerPool.Kill();
		g_BoneControllerServices = {};
	};
	s.killVisualBuildings = [] { g_VisualBuildingManager.Kill(); };
	s.killPlacementPreviews = [] { g_GhostBuildingManager.Kill(); };
	s.killMapObjects = [] { g_ObjectManager.Kill(); };
	s.updateMapObjects = []( uint32_t ) { g_ObjectManager.UpdateFrame( g_GameClock.GetRealTime() ); };
	// The units' frame: render updates, the seven draw passes, health bars and overhead icons.
	s.updateUnits = []( uint32_t renderTime ) { g_UnitManager.RenderUpdate( renderTime ); };
	s.updateGlobalSpells = []( uint32_t renderTime ) { g_GlobalSpellManager.UpdateDrawn( renderTime ); };
	s.drawBattleGear = [] { g_BattleGearManager.RenderTargetCircle( g_GameClock.GetRenderTime() ); };
	s.drawUnits = []( int32_t pass ) { g_UnitManager.DrawPass( pass ); };
	// pass 1 places the shots between their last two steps, pass 2 draws them
	// pass 1 the ground effects, 2 and 3 update and draw the main ones (with the models' attachments), 4 and 5
	// the overlay ones
	s.drawEffects = []( int32_t pass ) {
		const uint32_t now = g_GameClock.GetRenderTime();
		switch ( pass ) {
			case 1:
				g_EffectInstanceManager.RenderGround( now );
				break;
			case 2:
				g_EffectInstanceManager.Update( now );
				break;
			case 3:
				g_EffectInstanceManager.RenderMain( now );
				break;
			case 4:
				g_EffectInstanceManager.UpdateOverlay( now );
				break;
			default:
				g_EffectInstanceManager.RenderOverlay( now );
				break;
		}
	};
	s.hasSecondEffectList = [] { return g_EffectInstanceManager.HasOverlayEffects(); };
	s.drawProjectiles = []( int32_t pass ) {
		if ( pass == 1 ) {
			g_ProjectileManager.Interpolate( g_GameClock.GetRenderTime() );
		} else {
			g_ProjectileManager.Render();
		}
	};
	s.killLevelScriptData = [] { g_LevelScriptData.Kill(); };
	s.killVisualObjects = [] { g_VisualObjectManager.Kill(); };
	s.sortVisualObjects = [] {
		g_VisualObjectManager.UpdateVisible( g_GameClock.GetGameTime() );
		g_VisualObjectManager.FileForDrawing();
	};
	s.drawVisualObjects = []( int32_t list ) { g_VisualObjectManager.DrawList( list ); };
	s.updateVisualBuildings = []( uint32_t renderTime ) {
		g_VisualBuildingManager.Update( renderTime );
		g_GhostBuildingManager.UpdateVisuals( renderTime );
	};
	// Pass 1 files the ghosts in view, 3 draws the flash overlay and 4 the ghosts.
	s.drawPlacementPreviews = []( int32_t pass ) {
		if ( pass == 1 ) {
			g_GhostBuildingManager.BuildDrawLists();
		} else if ( pass == 3 ) {
			g_GhostBuildingManager.DrawFlashOverlay( g_GameClock.GetRenderTime() );
		} else if ( pass == 4 ) {
			g_GhostBuildingManager.DrawGhosts( g_GameClock.GetRenderTime() );
		}
	};
	s.drawVisualBuildings = []( int32_t pass ) { g_VisualBuildingManager.DrawPass( pass ); };
	s.drawBoneControllers = [] { g_BoneControllerPool.UpdateFrame( g_GameClock.GetRenderTime() ); };
	s.fillGrassInfluence = [] { g_UnitInfluenceGrid.Fill( g_GameClock.GetGameTime() ); };
	s.drawGrass = [] { DrawLevelGrass( g_GameOptions.switches[GameOptions::SWITCH_GRASS] ); };
	// Units, buildings, map objects, building images, visual objects; models made later take the level too.
	// Only meshes and materials change, never what the simulation reads of a model.
	g_GameOptionsServices.applyModelDetail = []( uint32_t level ) {
		const uint32_t now = g_GameClock.GetGameTime();
		SetWorldModelDetail( static_cast<int32_t>( level ) );
		g_UnitManager.SetModelDetail( level, now );
		g_BuildingManager.SetModelDetail( level, now );
		g_ObjectManager.SetModelDetail( level, now );
		g_VisualBuildingManager.SetModelDetail( level );
		g_VisualObjectManager.ResetModelDetail( static_cast<int32_t>( level ) );
	};
	s.killSelection = [] { g_SelectionManager.Kill(); };
	s.killComputerProfiles = [] { g_ComputerProfileList.Kill(); };
	s.killCorruptionAndTimeOfDay = [] { g_CorruptionSystem.Kill(); g_TimeOfDay.Kill(); };
	s.killGrass = [] { g_GrassRenderer.Kill(); };
	s.unloadLevel = UnloadGameLevel;
	s.killPathingPools = [] { g_PathingMemoryPools.Kill(); g_DynamicNeighborManager.Free(); };
	s.killPathPool = [] { g_PathPool.Release(); };
	s.killTileGridSet = [] { g_TileGridSet.Kill(); };
	s.killAreaAdjacency = [] { g_RoadblockManager.Free(); g_MetaRegionLinks.Free(); };
	s.killGroupMove = [] {
		g_SimulationStep.Unregister( SIM_GROUP_MOVEMENT );
		g_GroupMove.Kill();
	};
	s.killStaticObstacles = [] { g_StaticObstacleManager.Kill(); };
	s.killDynamicObstacles = [] { g_DynamicObstacleManager.Kill(); };
	s.killToolScriptHandlers = KillToolScriptHandlers;
	s.registerToolScriptCallback = RegisterToolScriptCallback;
	g_GameInitServices.initToolScriptHandlers = InitToolScriptHandlers;
	g_GameInitServices.initGameMouse = [] { return g_GameMouse.Init(); };
	s.deletePathManager = DeletePathManagerAndGraphs;
	s.killGameMouse = [] { g_GameMouse.Kill(); };
	s.killGameInterface = [] { g_GameInterface.Kill(); };
	s.killInterfaceToolkit = [] {
		g_GameFonts.Release();
		WindowManager::KillInterface();
	};
	s.drawWindowStack = [] { InterfaceRenderer::Render( false ); };
	// the interface's effect context (the effect controls' effects), advanced with the windows
	s.runScreenEffects = []( uint32_t ticks ) { g_InterfaceEffectContext.Render( ticks ); };
	// the loading screen is the top window when it goes (0: none was pushed)
	s.popWindow = []( int32_t handle ) {
		if ( handle != 0 ) {
			WindowManager::PopWindow();
		}
	};
	s.popAllWindows = [] { WindowManager::RemoveAllWindows(); };
	s.resetGameMouseInput = [] { g_GameMouse.ResetInput(); };
	g_InterfaceSoundServices.playSound = []( int32_t sound ) { g_AudioManager.PlaySound( sound, -1.0f, 0.0f ); };
	g_InterfaceSoundServices.stopAllSounds = [] { g_AudioManager.StopAllSounds( 0.0f ); };
	s.killOverlayPrimitives = [] { g_OverlayPrimitives.Kill(); };
	s.killDialoguePortrait = [] { DialoguePortraitPanel::Kill(); };
	s.killMoviePlayers = [] {
		Q_MoviePlayer::Shutdown();
		Q_MoviePlayer::SetSoundSystem( nullptr );
	};
	s.killProjectiles = [] { g_ProjectileManager.Kill(); };
	s.killDecalPool = KillDecalPools;
	s.killWeather = [] { g_WeatherSystem.Reset(); };
	s.updateWeather = []( uint32_t renderTime ) {
		g_WeatherSystem.UpdateFrame( renderTime );
		UpdateLandCorruptionFrame( renderTime );
	};
	s.drawWeatherOverlay = [] { g_WeatherSystem.DrawLightningFlash(); };
	s.getWeatherWind = []( Q_Vector &wind, float &humidity ) {
		if ( !g_WeatherSystem.IsInitialised() ) {
			return false;
		}
		wind.CopyFrom( g_WeatherSystem.GetWindDirection() );
		humidity = g_WeatherSystem.GetHumidity();
		return true;
	};
	s.drawSkyBox = [] { g_Sky.Draw(); };
	s.setSkyDomeEye = []( const Q_Vector &eye ) { g_SkyDome.SetPosition( eye ); };
	s.drawSkyDome = [] {
		g_SkyDome.Update( g_GameClock.GetRenderTime(), g_WeatherSystem );
		g_SkyDome.Draw( g_WeatherSystem );
	};
	s.drawMatteBoxes = [] { g_MatteBoxList.Draw(); };
	s.resetCloudLayer = [] {
		g_WeatherSystem.ResetCloudLayer();
		g_WeatherSystem.GiveCloudTexture();
	};
	s.killTerrainManager = [] {
		g_SkyDome.Reset();	   // its buffers go before the rasterizer's pools
		g_MatteBoxList.Kill(); // and the matte boxes' material
		g_TerrainList.Clear();
	};
	s.killWaterManager = [] {
		g_WaterList.Clear();
	};
	s.killEffectInstances = [] { g_EffectInstanceManager.Kill(); };
	s.shutdownAudio = [] { g_AudioManager.Shutdown(); };
	s.clearPathingGlobals = [] { g_PathingGlobals.Kill(); };
	s.freeUnitTypeTable = [] { g_UnitManager.FreeTypeTable(); };

	s.pauseStreams = []( float fade ) { g_AudioManager.PauseStreams( fade ); };
	s.resumeStreams = []( float fade ) { g_AudioManager.ResumeStreams( fade ); };
	s.stopAllAudio = [] { g_AudioManager.StopEverything(); g_AudioManager.FinishPending(); };
	s.muteAll = []( bool mute, float fade ) { g_AudioManager.MuteAll( mute, fade ); };
	s.getNetworkMode = [] { return g_NetworkSession.GetMode(); };
	s.setNetworkMode = []( int32_t mode, bool force ) { g_NetworkSession.SetMode( mode, force ); };
	s.isFullScreen = [] { return Q_Rasterizer::IsFullScreen(); };
	s.getDisplayModeSize = []( int32_t mode, uint32_t &width, uint32_t &height ) {
		Q_Rasterizer::GetDisplayModeSize( mode, width, height );
	};

	s.setTurnsActive = []( bool active, int32_t ) { g_NetworkSession.SetTurnsActive( active ); };
	s.setSyncChecks = []( bool on ) { g_NetworkSession.SetSyncChecks( on ); };
	s.updateAudio = [] { g_AudioManager.Update(); };

	s.saveScreenshot = []( const Q_String &name ) { return Q_Rasterizer::SaveScreenshot( name ); };
	s.rebuildVisibility = RebuildVisibility;
	s.updateFogDisplay = [] { g_FogOfWar.UpdateDisplay(); };
	s.getFogOfWarColor = []( Q_Color &color ) {
		if ( !g_FogOfWar.IsFogEnabled() ) {
			return false;
		}
		g_FogOfWar.GetFogColor( color );
		return true;
	};
	BindWorldGameSetUp();
	BindShadows(); // wraps the time of day's sun-light entries that the world's set-up fills
	BindPlayerHooks();
	BindLevelSetUp();
	BindDecals();
	BindCloth();
	s.updateLevelAndSky = []( uint32_t renderTime ) {
		g_Level.UpdateCloudsAndWind( renderTime, g_WeatherSystem.GetWindSpeed(), g_WeatherSystem.GetWindDirection() );
		g_Level.UpdateWater( renderTime );
		g_Level.UpdateEnvironmentMap();
	};

	s.setUpModelManagers = SetUpModelManagers;
	s.killModelManagers = [] {
		UnbindWorldModels();
		UnbindVisualModels();
		Q_EffectModelPool::Kill(); // the effect particles' models go before their manager
		KillModelManagers();
	};
	s.flushWorldModels = [] { g_ModelManagerWorld.Flush(); };
	s.flushSecondWorldModels = [] { g_ModelManagerWorld2.Flush(); };
	g_GameInitServices.resetModels = [] {
		ResetModelArchiveList();
		ResetWorldModelManagers();
	};
	g_DisplaySettingsServices.restoreDeviceObjects = [] {
		RestoreClothBuffers();
		RefillWorldModelBuffers();
		g_VisualObjectManager.OnDeviceReset();
		WindowManager::RestoreInterfaceModels();
		Q_MoviePlayer::CopyAllFramesToTextures();
		// the windows lay themselves out for the new render area
		g_GameInterface.OnDisplayModeChanged();
	};

	g_GameInitServices.tearDownGame = TearDownGame;
	g_SyncDataSink = AppendSyncData;

	g_CommandLineServices.disableSound = [] { g_AudioManager.enabled = false; };
	g_CommandLineServices.setNetworkAddress = []( uint8_t *record, const char *text, int32_t kind, int32_t port ) {
		Q_String wide;
		wide.AssignNarrow( text );
		Q_NetAddress address;
		const bool	 parsed = address.SetFromString( wide.GetBuffer(), static_cast<uint32_t>( kind ),
													 static_cast<uint32_t>( port ) );
		static_assert( sizeof( Q_NetAddress ) <= GameSetup::NETWORK_ADDRESS_BYTES );
		std::memcpy( record, &address, sizeof( address ) );
		return parsed;
	};
	g_DisplaySettingsServices.getMainWindow = [] { return g_ApplicationObject.window; };
	g_DisplaySettingsServices.isLoadingGame = [] { return g_LoadingFlag != 0; };
	g_TurnController.SetSession( &g_NetworkSession );

	g_GameInitServices.getLocalPeer = [] { return g_NetworkSession.GetPeer().GetLocalPlayer(); };
	BindNetworkSession();
	g_GameInitServices.setUpPathing = GameInit_Pathing;
	g_GameInitServices.setUpLevelObstacles = GameInit_LevelObstacles;
	g_GameInitServices.setUpWeather = SetUpWeather;
	BindSaveGame();

	// The orders behind the units: the adapter over the unit records, the state hash of the unit states.
	InstallUnitOrderAdapter();
	// The hidden-unit detection pass runs at the unit-proximity slot of every step.
	RegisterUnitDetectionStep();
	// The units' step, their sync pass, their level reset and placement, and the fog's seers.
	RegisterUnitSteps();
	g_GameInitServices.resetUnitsAndCamera = [] {
		ReleaseAllDecalPools();
		g_UnitManager.ResetForLevel();
		ResetOrdersForLevel();
		g_GameCamera.Kill();
	};
	g_GameInitServices.placeLevelUnits = [] { return g_UnitManager.PlaceLevelUnits(); };
	// Level spawners and script unit generators: their steps and their set-up at game start.
	BindUnitLinkedSystems();
	BindLevelBuildings();
	g_GameInitServices.initMoveQueueModels = [] { g_UnitManager.InitMoveQueueModels(); };
	// Models fastened to a unit's bone: refused for a unit gone, dead or incapacitated.
	g_DynamicAttachmentServices.isUnitDeadOrIncapacitated = []( ObjectHandle h ) {
		const Unit *u = g_UnitManager.GetUnitByHandle( h );
		return u == nullptr || u->IsDeadOrIncapacitated();
	};
	g_DynamicAttachmentServices.findUnitBone = []( ObjectHandle h, uint32_t mask ) {
		const Unit *u = g_UnitManager.GetUnitByHandle( h );
		return u != nullptr && mask != 0 ? u->FindBoneByFlagBit( static_cast<uint32_t>( __builtin_ctz( mask ) ) ) : -1;
	};
	g_DynamicAttachmentServices.getGameTime = [] { return g_GameClock.GetGameTime(); };
	// A felled map object's impact: the weapon's area damage with the object as its source.
	g_ObjectServices.applyAreaDamage = []( const Q_Vector &point, int32_t weapon, ObjectHandle source, uint32_t ms ) {
		ApplyAreaDamage( g_ObjectHandlePools.ResolveBaseObject( source ), point, ProjectileWeapon::AreaDamage( weapon ), weapon, ms );
	};
	g_FogOfWar.SetSightSource( &s_GameSightSource );
	RegisterOrdersStateHash();
	// Clusters, detours and group moves over the unit and building records.
	InstallPathingAdapter();
	// What animation events do: the tool-script handlers reach the game through it.
	BindToolScriptGame();
	BindCatapultGame();
	BindWorkerGame();
	BindWorldGame();
	BindBuildingGame();
	BindUnitPresentation();
	BindOverlays();
	BindOwnerServices();
	BindLandedOwners();
	BindPowersGame();
	BindPlacesOfPowerGame();
	BindComputerOpponents();
	BindProfileServices();
	BindCommandGame();
	BindCameras();
	// After the unit presentation, the buildings and the cameras: it fills entries of their tables.
	BindGameMouse();
	// After the world's level objects: the scripts' name tables follow them.
	BindScripts();
	// The interface after the teardown it wraps and the overlays' entries it completes.
	BindGameInterface();
	// After the interface: the console is its panel and wraps its last draw layer.
	BindGameConsole();
	// The menus after the interface: they fill its menu entries and wrap its kill.
	BindMenus();
	// The key bindings and the hotkey actions: start-up's build, the game set-up's rebuild, the profile's defaults.
	BindKeyBindings();
	// After the key bindings: the key page takes their capture entry.
	BindOptions();
	// After the interface: it wraps the interface's frame and the teardown.
	BindMinimap();
	// Last: the sound entries of tables that the bindings above fill or empty.
	BindAudioGame();
	// The effect entries of tables the bindings above fill or empty; it wraps the game start's reset.
	BindEffects();
}

/*
================
UnbindAppServices
================
*/
void UnbindAppServices() {
	if ( g_StepZoneHooks == &g_GameStepZoneHooks ) {
		g_StepZoneHooks = nullptr;
	}
	UnbindOptions();
	UnbindKeyBindings();
	UnbindMenus();
	UnbindMinimap();
	UnbindEffects();
	UnbindAudioGame();
	UnbindScripts();
	UnbindDecals();
	UnbindCloth();
	UnbindGameMouse();
	UnbindCameras();
	UnbindCommandGame();
	UnbindProfileServices();
	UnbindComputerOpponents();
	UnbindPlacesOfPowerGame();
	UnbindPowersGame();
	UnbindOwnerServices();
	UnbindLandedOwners();
	UnbindOverlays();
	UnbindUnitPresentation();
	UnbindBuildingGame();
	g_AppServices = AppShellServices();
	g_CommandLineServices.disableSound = nullptr;
	g_GameInitServices.tearDownGame = nullptr;
	g_SyncDataSink = nullptr;
	g_CommandLineServices.setNetworkAddress = nullptr;
	g_DisplaySettingsServices.getMainWindow = nullptr;
	g_DisplaySettingsServices.isLoadingGame = nullptr;
	g_DisplaySettingsServices.restoreDeviceObjects = nullptr;
	g_InterfaceSoundServices = InterfaceSoundServices();
	g_GameInitServices.resetModels = nullptr;
	UnbindWorldModels();
	g_TurnController.SetSession( nullptr );
	g_GameInitServices.getLocalPeer = nullptr;
	UnbindNetworkSession();
	g_GameInitServices.setUpPathing = nullptr;
	g_GameInitServices.setUpLevelObstacles = nullptr;
	g_GameInitServices.setUpWeather = nullptr;
	UnbindSaveGame();
	UnbindLevelSetUp();
	UnbindPlayerHooks();
	UnbindShadows();
	UnbindWorldGameSetUp();
	UninstallPathingAdapter();
	UnregisterOrdersStateHash();
	UninstallUnitOrderAdapter();
	UnregisterUnitDetectionStep();
	UnregisterUnitSteps();
	g_GameInitServices.resetUnitsAndCamera = nullptr;
	g_GameInitServices.placeLevelUnits = nullptr;
	UnbindUnitLinkedSystems();
	UnbindLevelBuildings();
	g_FogOfWar.SetSightSource( nullptr );
	g_GameInitServices.initToolScriptHandlers = nullptr;
	UnbindToolScriptGame();
	UnbindCatapultGame();
	UnbindWorkerGame();
	UnbindWorldGame();
	g_GameInitServices.initMoveQueueModels = nullptr;
	g_DynamicAttachmentServices.isUnitDeadOrIncapacitated = nullptr;
	g_DynamicAttachmentServices.findUnitBone = nullptr;
	g_DynamicAttachmentServices.getGameTime = nullptr;
	g_ViewFrustum = nullptr;
}
