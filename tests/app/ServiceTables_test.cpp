// Every service table the executable installs, read after its bindings: the entries still null are listed by name
// (taken from the table's header, in declaration order); each must be bound or listed in the README as not bound yet,
// and the entries whose owners are in the tree must be bound.

#include "SampleGameFixture.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "base/Q_StepZones.h"
#include "menus/ProfileSettings.h"
#include "net/CommandServices.h"
#include "ai/ComputerPlaces.h"
#include "hud/ConsoleAlerts.h"
#include "terrain/CorruptionSystem.h"
#include "effects/DecalPool.h"
#include "pathing/DynamicObstacleManager.h"
#include "hud/GameCamera.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouseOrders.h"
#include "hud/GameMouse.h"
#include "app/GameSetup.h"
#include "terrain/GrassRenderer.h"
#include "hud/HotkeyActions.h"
#include "menus/InGameScreens.h"
#include "hud/InfoPanel.h"
#include "ui/UiWindow.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuManager.h"
#include "hud/MinimapView.h"
#include "hud/CinematicTextOverlay.h"
#include "hud/Objectives.h"
#include "orders/OrderServices.h"
#include "buildings/PlacementSearch.h"
#include "hud/PlayerScorePanel.h"
#include "hud/PortraitView.h"
#include "persist/ProfileManager.h"
#include "menus/ReplayScreens.h"
#include "hud/ScriptCamera.h"
#include "net/SessionServices.h"
#include "menus/StatsScreens.h"
#include "audio/SubtitleSink.h"
#include "terrain/TimeOfDay.h"
#include "menus/TutorialSelect.h"
#include "world/WorldModel.h"
#include "app/CommandLine.h"
#include "app/DisplaySettings.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "buildings/BoneController.h"
#include "buildings/BuildingServices.h"
#include "buildings/CatapultServices.h"
#include "buildings/GhostBuilding.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "hud/GameMouse.h"
#include "hud/SelectionManager.h"
#include "orders/StateUnitInterface.h"
#include "orders/SupportServices.h"
#include "orders/WorkerServices.h"
#include "pathing/Formation.h"
#include "render/models/Q_ShadowServices.h"
#include "render/models/Q_ClothServices.h"
#include "pathing/PlacementQueries.h"
#include "qz/SourceDir.h"
#include "terrain/UnitInfluenceGrid.h"
#include "terrain/WeatherSystem.h"
#include "units/ProjectileServices.h"
#include "units/UnitLinkServices.h"
#include "powers/PowersServices.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "script/ScriptServices.h"
#include "world/CorruptionSetUp.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/FlammableObject.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/PlayerManager.h"
#include "world/VisualModel.h"
#include "world/VisualObject.h"

namespace {

// One row ties a table in memory to the header text that declares it. The names come from the text
// and the values from memory, and they meet only by position: name number i belongs to pointer
// number i. A row fills either table or installed and leaves the other null, and the reading loop
// picks the address by whether installed is null.
struct ServiceTable {
	const char		  *global;	  // "g_AppServices"
	// Spelled as in the header, because EntryNames looks for the text "struct " followed by this
	// name. An alias or a qualified name would not be found there, and the row would then fail the
	// size check with no names read.
	const char		  *type;	  // its struct
	const char		  *header;	  // relative to the source root
	const void		  *table;	  // the installed global
	// The compiler's own size of the struct. It is the independent measure against which the
	// number of names read from the header text is checked.
	size_t			   size;	  // sizeof the struct
	const void *const *installed; // a table installed by pointer: the pointer (null: every entry null)
};

// Both names are turned into strings from the same tokens the compiler resolves, so a row whose
// global or struct has been renamed stops compiling instead of searching for an old name. The
// header path is a plain string and is tested only when it is opened.
#define SERVICE_TABLE( global, type, header ) \
	{ #global, #type, header, &global, sizeof( type ), nullptr }
// Here the global is itself a pointer to the table. The row keeps the address of that pointer, not
// its present value, because this array may be filled before anything is installed. The test
// follows the pointer when it reads the row, and so sees what is installed by then.
#define SERVICE_TABLE_POINTER( global, type, header ) \
	{ #global, #type, header, nullptr, sizeof( type ), reinterpret_cast < const void *const *>( &global ) }

// The order of the rows matters only for the order of the printed list. One header may serve
// several rows, as hud/GameMouse.h does, since each row is found by its struct name. A table
// without a row is not looked at, and a name of such a table in OWNED_ENTRIES or in the README
// list fails the closing checks as naming no entry. For a row to pass, its struct must consist of
// pointer-sized members, static ones aside.
const ServiceTable TABLES[] = {
	SERVICE_TABLE( g_AppServices, AppShellServices, "app/AppServices.h" ),
	SERVICE_TABLE( g_CommandLineServices, CommandLineServices, "app/CommandLine.h" ),
	SERVICE_TABLE( g_DisplaySettingsServices, DisplaySettingsServices, "app/DisplaySettings.h" ),
	SERVICE_TABLE( g_GameInitServices, GameInitServices, "app/GameInitialize.h" ),
	SERVICE_TABLE( g_GameOptionsServices, GameOptionsServices, "app/GameOptions.h" ),
	SERVICE_TABLE( g_BoneControllerServices, BoneControllerServices, "buildings/BoneController.h" ),
	SERVICE_TABLE( g_BuildingServices, BuildingServices, "buildings/BuildingServices.h" ),
	SERVICE_TABLE( g_BuildingDrawServices, BuildingDrawServices, "buildings/VisualBuilding.h" ),
	SERVICE_TABLE( g_CatapultServices, CatapultServices, "buildings/CatapultServices.h" ),
	SERVICE_TABLE( g_GhostBuildingServices, GhostBuildingServices, "buildings/GhostBuilding.h" ),
	SERVICE_TABLE( g_GhostBuildingResources, GhostBuildingResources, "buildings/GhostBuildingManager.h" ),
	SERVICE_TABLE( g_VisualBuildingResources, VisualBuildingResources, "buildings/VisualBuildingManager.h" ),
	SERVICE_TABLE( g_StateServices, StateServices, "orders/StateUnitInterface.h" ),
	SERVICE_TABLE( g_PowersServices, PowersServices, "powers/PowersServices.h" ),
	SERVICE_TABLE( g_SupportOrderServices, SupportOrderServices, "orders/SupportServices.h" ),
	SERVICE_TABLE( g_WorkerServices, WorkerServices, "orders/WorkerServices.h" ),
	SERVICE_TABLE( g_GroupMoveServices, GroupMoveServices, "pathing/Formation.h" ),
	SERVICE_TABLE( g_PlacementServices, PlacementServices, "pathing/PlacementQueries.h" ),
	SERVICE_TABLE( g_UnitInfluenceSource, UnitInfluenceSource, "terrain/UnitInfluenceGrid.h" ),
	SERVICE_TABLE( g_WeatherServices, WeatherServices, "terrain/WeatherSystem.h" ),
	SERVICE_TABLE( g_ProjectileServices, ProjectileServices, "units/ProjectileServices.h" ),
	SERVICE_TABLE( g_UnitLinkServices, UnitLinkServices, "units/UnitLinkServices.h" ),
	SERVICE_TABLE( g_UnitPresentation, UnitPresentationServices, "units/UnitPresentation.h" ),
	SERVICE_TABLE( g_UnitServices, UnitServices, "units/UnitServices.h" ),
	SERVICE_TABLE( g_DynamicAttachmentServices, DynamicAttachmentServices, "world/DynamicModelAttachmentManager.h" ),
	SERVICE_TABLE( g_FireServices, FireServices, "world/FlammableObject.h" ),
	SERVICE_TABLE( g_FlammableResolvers, FlammableResolvers, "world/CorruptionSetUp.h" ),
	SERVICE_TABLE( g_LevelServices, LevelServices, "world/Level.h" ),
	SERVICE_TABLE( g_ObjectServices, ObjectServices, "world/Object.h" ),
	SERVICE_TABLE( g_PlayerServices, PlayerServices, "world/PlayerManager.h" ),
	SERVICE_TABLE( g_VisualModelServices, VisualModelServices, "world/VisualModel.h" ),
	SERVICE_TABLE( g_VisualModelWorld, VisualModelWorld, "world/VisualModel.h" ),
	SERVICE_TABLE( g_ShadowServices, Q_ShadowServices, "render/models/Q_ShadowServices.h" ),
	SERVICE_TABLE( g_VisualObjectServices, VisualObjectServices, "world/VisualObject.h" ),
	SERVICE_TABLE( g_ClothServices, Q_ClothServices, "render/models/Q_ClothServices.h" ),
	SERVICE_TABLE( g_ScriptServices, ScriptServices, "script/ScriptServices.h" ),
	SERVICE_TABLE( g_GameMouseServices, GameMouseServices, "hud/GameMouse.h" ),
	SERVICE_TABLE( g_GameMouseMarkerServices, GameMouseMarkerServices, "hud/GameMouse.h" ),
	SERVICE_TABLE( g_SelectionServices, SelectionServices, "hud/SelectionManager.h" ),
	SERVICE_TABLE( g_CommandServices, CommandServices, "net/CommandServices.h" ),
	SERVICE_TABLE( g_ComputerPlaceServices, ComputerPlaceServices, "ai/ComputerPlaces.h" ),
	SERVICE_TABLE( g_ConsoleAlertServices, ConsoleAlertServices, "hud/ConsoleAlerts.h" ),
	SERVICE_TABLE( g_CorruptionServices, CorruptionServices, "terrain/CorruptionSystem.h" ),
	SERVICE_TABLE( g_DecalObjectSource, DecalObjectSource, "effects/DecalPool.h" ),
	SERVICE_TABLE( g_DynamicObstacleServices, DynamicObstacleServices, "pathing/DynamicObstacleManager.h" ),
	SERVICE_TABLE( g_GameCameraServices, GameCameraServices, "hud/GameCamera.h" ),
	SERVICE_TABLE( g_GameConsoleServices, GameConsoleServices, "hud/GameConsole.h" ),
	SERVICE_TABLE( g_GameInterfaceServices, GameInterfaceServices, "hud/GameInterface.h" ),
	SERVICE_TABLE( g_GameMouseOrderServices, GameMouseOrderServices, "hud/GameMouseOrders.h" ),
	SERVICE_TABLE( g_GameMousePlacementServices, GameMousePlacementServices, "hud/GameMouse.h" ),
	SERVICE_TABLE( g_GameSetupServices, GameSetupServices, "app/GameSetup.h" ),
	SERVICE_TABLE( g_GrassServices, GrassServices, "terrain/GrassRenderer.h" ),
	SERVICE_TABLE( g_HotkeyServices, HotkeyServices, "hud/HotkeyActions.h" ),
	SERVICE_TABLE( g_InGameMenuServices, InGameMenuServices, "menus/InGameScreens.h" ),
	SERVICE_TABLE( g_InfoPanelServices, InfoPanelServices, "hud/InfoPanel.h" ),
	SERVICE_TABLE( g_InterfaceSoundServices, InterfaceSoundServices, "ui/UiWindow.h" ),
	SERVICE_TABLE( g_MapCatalogueServices, MapCatalogueServices, "menus/MapCatalogue.h" ),
	SERVICE_TABLE( g_MenuServices, MenuServices, "menus/MenuManager.h" ),
	SERVICE_TABLE( g_MinimapViewServices, MinimapViewServices, "hud/MinimapView.h" ),
	SERVICE_TABLE( g_NoticeServices, NoticeServices, "hud/CinematicTextOverlay.h" ),
	SERVICE_TABLE( g_ObjectiveServices, ObjectiveServices, "hud/Objectives.h" ),
	SERVICE_TABLE( g_OrderServices, OrderServices, "orders/OrderServices.h" ),
	SERVICE_TABLE( g_PlacementSearchServices, PlacementSearchServices, "buildings/PlacementSearch.h" ),
	SERVICE_TABLE( g_PlayerScoreServices, PlayerScoreServices, "hud/PlayerScorePanel.h" ),
	SERVICE_TABLE( g_PortraitServices, PortraitServices, "hud/PortraitView.h" ),
	SERVICE_TABLE( g_ProfileServices, ProfileServices, "persist/ProfileManager.h" ),
	SERVICE_TABLE( g_ReplayServices, ReplayServices, "menus/ReplayScreens.h" ),
	SERVICE_TABLE( g_ScriptCameraServices, ScriptCameraServices, "hud/ScriptCamera.h" ),
	SERVICE_TABLE( g_SessionServices, SessionServices, "net/SessionServices.h" ),
	SERVICE_TABLE( g_StatsServices, StatsServices, "menus/StatsScreens.h" ),
	SERVICE_TABLE( g_SubtitleSink, SubtitleSink, "audio/SubtitleSink.h" ),
	SERVICE_TABLE( g_TimeOfDayServices, TimeOfDayServices, "terrain/TimeOfDay.h" ),
	SERVICE_TABLE( g_TutorialServices, TutorialServices, "menus/TutorialSelect.h" ),
	SERVICE_TABLE( g_WorldModelServices, WorldModelServices, "world/WorldModel.h" ),
	SERVICE_TABLE( g_GameMouseHooks, GameMouseHooks, "hud/GameInterface.h" ),
	SERVICE_TABLE( g_ConsoleTargeting, ConsoleTargeting, "hud/GameConsole.h" ),
	SERVICE_TABLE( g_ProfileSettingsTargets, ProfileSettingsTargets, "menus/ProfileSettings.h" ),
	SERVICE_TABLE( g_DecalCloudShadowLook, DecalCloudShadowLook, "effects/DecalPool.h" ),
	SERVICE_TABLE_POINTER( g_StepZoneHooks, Q_StepZoneHooks, "base/Q_StepZones.h" ),
};

// The entries whose owners have landed: none of them may stay null in the game build.
const std::set<std::string> OWNED_ENTRIES = {
	"g_AppServices.closeSetupScreens",
	"g_AppServices.isMultiplayerLoad",
	"g_GameMouseServices.getRenderSize",
	"g_GameMouseServices.getGameViewSize",
	"g_GameMouseServices.isWindowActive",
	"g_GameMouseServices.isScriptCameraActive",
	"g_GameMouseServices.getTickCount",
	"g_GameMouseServices.getPickRay",
	"g_GameMouseServices.scroll",
	"g_GameMouseServices.beginCameraDrag",
	"g_GameMouseServices.endCameraDrag",
	"g_GameMouseServices.getCameraPitch",
	"g_GameMouseServices.setCameraTilt",
	"g_GameMouseServices.clickSelectUnits",
	"g_GameMouseServices.boxSelectUnits",
	"g_GameMouseServices.selectSameType",
	"g_GameMouseServices.clickSelectBuilding",
	"g_GameMouseServices.boxSelectBuilding",
	"g_GameMouseServices.clickSelectObject",
	"g_GameMouseServices.boxSelectObject",
	"g_GameMouseServices.hoverAtRay",
	"g_GameMouseServices.hoverInRect",
	"g_GameMouseServices.playSelectionResponse",
	"g_GameMouseServices.getSelectionKind",
	"g_GameMouseServices.hasSelectedUnits",
	"g_GameMouseServices.hasSelectedBuilding",
	"g_GameMouseServices.describeHover",
	"g_GameMouseServices.isPointerOverInterface",
	"g_GameMouseServices.isSpellPanelOpen",
	"g_GameMouseServices.closeSpellPanel",
	"g_GameMouseMarkerServices.createDecal",
	"g_GameMouseMarkerServices.releaseDecal",
	"g_GameMouseMarkerServices.placeDecal",
	"g_GameMouseMarkerServices.drawFootprint",
	"g_GameMouseMarkerServices.groundPoint",
	"g_GameMouseMarkerServices.syncSelectionHasUnits",
	"g_GameMouseMarkerServices.syncBuildingHasCatapult",
	"g_GameMouseMarkerServices.isPointVisible",
	"g_GameMouseMarkerServices.initCornerMarkers",
	"g_GameMouseMarkerServices.releaseCornerMarkers",
	"g_GameMouseMarkerServices.drawCornerMarker",
	"g_GameMouseMarkerServices.buildingSide",
	"g_GameMouseMarkerServices.linkedObjectType",
	"g_GameMouseMarkerServices.listObjects",
	"g_GameMouseMarkerServices.showGhost",
	"g_GameMouseMarkerServices.removeGhost",
	"g_SelectionServices.playSound",
	"g_SelectionServices.isSoundPlaying",
	"g_UnitPresentation.isUnitInScreenRect",
	"g_BuildingServices.hasSelectedUnits",
	"g_BuildingServices.addLevelUnitType",
	"g_BuildingServices.isShiftHeld",
	"g_BuildingServices.isBoxInSelectionRect",
	"g_ObjectServices.clearHover",
	"g_ObjectServices.setHoverObject",
	"g_ObjectServices.selectObject",
	"g_ObjectServices.hasSelectedObject",
	"g_ObjectServices.selectionHasUnits",
	"g_ObjectServices.isShiftDown",
	"g_ObjectServices.isBoxInSelectionRect",
	"g_AppServices.drawCursorLayers",
	"g_AppServices.resetGameMouseInput",
	"g_UnitServices.writeBehaviour",
	"g_UnitServices.readBehaviour",
	"g_ShadowServices.buildEdgeList",
	"g_ShadowServices.freeEdgeList",
	"g_ShadowServices.addCaster",
	"g_ShadowServices.removeCaster",
	"g_ShadowServices.setCasterScale",
	"g_ShadowServices.setCasterTransform",
	"g_ShadowServices.setCasterVisible",
	"g_ShadowServices.setCasterEnabled",
	"g_ShadowServices.isCasterEnabled",
	"g_VisualModelWorld.getSunShadowLight",
	"g_AppServices.initShadowManager",
	"g_AppServices.killShadowManager",
	"g_AppServices.areShadowsOn",
	"g_AppServices.resolveShadowLight",
	"g_AppServices.renderShadowVolumes",
	"g_AppServices.drawShadowPass",
	"g_AppServices.initPlayerProfiles",
	"g_AppServices.killPlayerProfiles",
	"g_AppServices.getProfileName",
	"g_GameInitServices.takeCurrentProfile",
	"g_GameInitServices.setSlotOrder",
	"g_GameInitServices.getReplayFilePath",
	"g_GameInitServices.getProfileMusicVolume",
	"g_GameInitServices.setUpMission",
	"g_PlayerServices.getProfileBattleGear",
	"g_PlayerServices.handOnProfileBattleGear",
	"g_DisplaySettingsServices.freeTextureTable",
	"g_DisplaySettingsServices.initDynamicLights",
	"g_DisplaySettingsServices.killDynamicLights",
	"g_AppServices.updateDynamicLights",
	"g_LevelServices.saveLight",
	"g_LevelServices.loadLight",
	"g_BuildingServices.isQuickProduction",
	"g_BuildingServices.isInstantBuild",
	"g_BuildingServices.areLimitsOn",
	"g_GameInitServices.startingUnits",
	"g_BuildingServices.getTerrainCell",
	"g_BuildingServices.isNight",
	"g_BuildingServices.isDay",
	"g_BuildingServices.getHumidity",
	"g_BuildingServices.addExperienceForDamage",
	"g_BuildingServices.issueExitMove",
	"g_BuildingServices.getCurrentOrderType",
	"g_BuildingServices.isDeadOrIncapacitated",
	"g_BuildingServices.getAttackedBuilding",
	"g_BuildingServices.getQueueLength",
	"g_BuildingServices.refundQueueItem",
	"g_BuildingServices.clearQueue",
	"g_BuildingServices.removeFromCorruption",
	"g_BuildingServices.startCorruption",
	"g_BuildingServices.findClearPosition",
	"g_BuildingServices.findPath",
	"g_BuildingServices.isGatherableBy",
	"g_GhostBuildingServices.forEachBuilderOrder",
	"g_BuildingDrawServices.isPointVisible",
	"g_BuildingDrawServices.isBuildingVisible",
	"g_WorkerServices.isPointVisible",
	"g_ProjectileServices.getLocalFogLevel",
	"g_FireServices.getRainIntensity",
	"g_FireServices.launchProjectile",
	"g_FireServices.setProjectileIgnoredObject",
	"g_FlammableResolvers.resolveBuilding",
	"g_LevelServices.getSimultaneousTextures",
	"g_LevelServices.hasTempRegister",
	"g_AppServices.applyCamera",
	"g_AppServices.updateCameras",
	"g_AppServices.isGameCameraActive",
	"g_AppServices.isScriptCameraActive",
	"g_AppServices.getCameraEye",
	"g_AppServices.clearScrollKeys",
	"g_GameInitServices.placeCamera",
	"g_GameInitServices.setCameraViewport",
	"g_GameInitServices.resetCameras",
	"g_GameInitServices.resetUnitsAndCamera",
	"g_DisplaySettingsServices.getCameraViewSize",
	"g_UnitServices.stopFollowing",
	"g_WeatherServices.getCamera",
	"g_ProjectileServices.isInCameraView",
	"g_CatapultServices.isGameCameraActive",
	"g_CatapultServices.isScriptCameraActive",
	"g_CatapultServices.getCameraTarget",
	"g_CatapultServices.isJitterActive",
	"g_CatapultServices.startJitter",
	"g_GameInitServices.initComputerOpponents",
	"g_GameInitServices.addComputerPlayer",
	"g_GameInitServices.startComputerPlayers",
	"g_GameInitServices.disableComputerOpponents",
	"g_UnitServices.startCensus",
	"g_UnitServices.censusUnit",
	"g_UnitServices.notifyAttacked",
	"g_UnitServices.notifyHelpCall",
	"g_UnitServices.dropUnitFromAIPlayer",
	"g_BuildingServices.rateBuilding",
	"g_BuildingServices.notifyAttacked",
	"g_ObjectServices.notifyAttacked",
	"g_GameOptionsServices.applyAIDifficulty",
	"g_AppServices.initDecalPool",
	"g_AppServices.killDecalPool",
	"g_AppServices.updateDecals",
	"g_AppServices.renderDecals",
	"g_LevelServices.createDecal",
	"g_LevelServices.releaseDecal",
	"g_UnitPresentation.createShadowDecal",
	"g_UnitPresentation.updateDecal",
	"g_UnitPresentation.releaseDecal",
	"g_VisualObjectServices.createDecal",
	"g_VisualObjectServices.resolveDecal",
	"g_VisualObjectServices.releaseDecal",
	"g_VisualObjectServices.showDecal",
	"g_VisualObjectServices.setDecalAlpha",
	"g_VisualObjectServices.resizeDecal",
	"g_VisualObjectServices.placeDecal",
	"g_PowersServices.placeDecal",
	"g_PowersServices.createSpellDecal",
	"g_PowersServices.fadeSpellDecal",
	"g_PowersServices.drawTargetCircle",
	"g_PowersServices.releaseTargetCircle",
	"g_AppServices.initMoviePlayers",
	"g_AppServices.killMoviePlayers",
	"g_DisplaySettingsServices.restoreDeviceObjects",
	"g_ClothServices.createFromModelData",
	"g_ClothServices.createFromFile",
	"g_ClothServices.destroy",
	"g_ClothServices.setUpMaterial",
	"g_ClothServices.setColliders",
	"g_ClothServices.getPinCount",
	"g_ClothServices.getPinNode",
	"g_ClothServices.getParticlePosition",
	"g_ClothServices.placeParticle",
	"g_ClothServices.transformParticles",
	"g_ClothServices.simulate",
	"g_ClothServices.queueDraw",
	"g_ClothServices.setDiffuse",
	"g_ClothServices.setSpecular",
	"g_ClothServices.setAmbient",
	"g_ClothServices.setOpacity",
	"g_ClothServices.setTint",
	"g_ClothServices.setTintAlpha",
	"g_ClothServices.setFade",
	"g_ClothServices.getKeyColor",
	"g_ClothServices.setKeyColor",
	"g_ClothServices.setKeyFactor",
	"g_ClothServices.markChanged",
	"g_ClothServices.getScale",
	"g_ClothServices.setScale",
	"g_ClothServices.scaleRestLengths",
	"g_ClothServices.createBody",
	"g_ClothServices.destroyBody",
	"g_ClothServices.setBodyScale",
	"g_ClothServices.placeBody",
	"g_AppServices.setUpClothManager",
	"g_AppServices.killClothManager",
	"g_AppServices.setClothWind",
	"g_AppServices.drawQueuedCloths",
	"g_GameInitServices.resetClothManager",
	"g_UnitServices.findClearPosition",
	"g_UnitServices.kill",
	"g_ScriptServices.isCameraPathDoneAt",
	"g_ScriptServices.isLetterboxSettledAt",
	"g_ScriptServices.getText",
	"g_ScriptServices.getLastProfileName",
	"g_ScriptServices.silenceDialogue",
	"g_ScriptServices.stopDialogueLines",
	"g_ScriptServices.restoreDialogue",
	"g_ScriptServices.redrawMinimap",
	"g_ScriptServices.setUserControl",
	"g_ScriptServices.setInterfaceInput",
	"g_ScriptServices.showGameConsole",
	"g_ScriptServices.setConsoleSide",
	"g_ScriptServices.setCampaignType",
	"g_ScriptServices.showCursor",
	"g_ScriptServices.enableGameViewport",
	"g_ScriptServices.showCinematicBars",
	"g_ScriptServices.audio",
	"g_ScriptServices.playSound",
	"g_ScriptServices.getVolume",
	"g_ScriptServices.portrait",
	"g_ScriptServices.playEffect",
	"g_ScriptServices.killEffect",
	"g_ScriptServices.splashWater",
	"g_ScriptServices.spotlight",
	"g_ScriptServices.addHeroPortrait",
	"g_ScriptServices.setFateAccumulation",
	"g_AppServices.updateMissionScripts",
	"g_BuildingServices.setNightAttachments",
	"g_WorkerServices.setPartsVisible",
	"g_UnitPresentation.getModelInstance",
	"g_PlacementServices.getObjectCollision",
	"g_UnitLinkServices.removeFromIncoming",
	"g_UnitLinkServices.removeFromWaiting",
	"g_UnitLinkServices.removeFromStored",
	"g_UnitLinkServices.getOrderBuilding",
	"g_UnitServices.releaseFromBuilding",
	"g_AppServices.updateEffectInstances",
	"g_ObjectServices.startEffect",
	"g_FireServices.createEffect",
	"g_FireServices.setEffectScale",
	"g_FireServices.killEffect",
	"g_WeatherServices.createEffect",
	"g_WeatherServices.isEffectFinished",
	"g_WeatherServices.releaseEffect",
	"g_WeatherServices.killEffect",
	"g_WeatherServices.setEffectPosition",
	"g_UnitServices.playEffectAt",
	"g_UnitServices.createCryEffect",
	"g_UnitServices.destroyEffect",
	"g_UnitServices.setEffectScale",
	"g_UnitServices.setEffectAlpha",
	"g_UnitPresentation.createEffect",
	"g_UnitPresentation.getEffectType",
	"g_UnitPresentation.killEffect",
	"g_ProjectileServices.playEffectAt",
	"g_StateServices.playEffectAt",
	"g_WorkerServices.playEffectOnUnit",
	"g_BuildingServices.playEffectAt",
	"g_BuildingServices.playEffect",
	"g_PowersServices.playVisualEffect",
	"g_PowersServices.playAttachedVisualEffect",
	"g_PowersServices.startVisualEffect",
	"g_PowersServices.startAttachedVisualEffect",
	"g_PowersServices.killVisualEffect",
	"g_AppServices.setGameInterfaceEnabled",
	"g_AppServices.updateGameInterface",
	"g_AppServices.drawGameInterface",
	"g_AppServices.isInterface3DLayout",
	"g_AppServices.drawCursorLayers",
	"g_AppServices.drawInterfaceLastLayer",
	"g_AppServices.isGameInterfaceShowing",
	"g_AppServices.showInGameScreens",
	"g_AppServices.showEndOfGameScreens",
	"g_AppServices.pushHotkeyContext",
	"g_AppServices.drawCinematicText",
	"g_AppServices.drawTextMessages",
	"g_AppServices.isCinematicTextShowing",
	"g_AppServices.drawChatOverlay",
	"g_AppServices.drawCinematicTitle",
	"g_GameInitServices.setInterfaceInGame",
	"g_GameInitServices.setUpInterface",
	"g_GameInitServices.setUpTextPanes",
	"g_GameInitServices.registerInterfaceCallbacks",
	"g_PlayerServices.showMessage",
	"g_PowersServices.playSound3D",
	"g_PowersServices.getCursorGroundPoint",
	"g_AppServices.restoreDeviceObjects",
	"g_AppServices.updateLevelVisuals",
	"g_AppServices.getTerrainDisplayMode",
	"g_GameInitServices.setTurnsActive",
	"g_GameInitServices.resetSyncRecords",
	"g_GameInitServices.enableAccumulation",
	"g_PlayerServices.isPowerAccumulationEnabled",
	"g_BuildingServices.isVisibleToLocalPlayer",
	"g_BuildingServices.playResourceNotice",
	"g_WorkerServices.getSideNotice",
	"g_CatapultServices.projectToScreen",
	"g_CatapultServices.getRenderAreaSize",
	"g_ProjectileServices.splashWater",
	"g_ObjectServices.clearSelection",
	"g_PowersServices.attachModel",
	"g_PowersServices.removeModel",
	"g_PowersServices.showPlaceOfPowerOwner",
	"g_PowersServices.placeDrawnObject",
	"g_WeatherServices.setRainEmitter",
	"g_WeatherServices.getRainElement",
	"g_UnitPresentation.updateRallyCryEffect",
	"g_AppServices.runScreenEffects",
	"g_AppServices.applyProfileSettings",
	"g_GameOptionsServices.setTerrainFowAveraging",
	"g_GameOptionsServices.setObjectFowAveraging",
	"g_ScriptServices.getPlayerBuilding",
	"g_ScriptServices.deselectAllBuildings",
	"g_ScriptServices.deselectAllObjects",
	"g_ObjectServices.registerScriptName",
	"g_CatapultServices.raiseScriptEvent",
};

// A file that cannot be opened gives an empty string and no error here. The callers make it
// visible: an empty header yields no names and fails the size check, and an empty README lists
// nothing, so each null entry is reported as unlisted.
std::string ReadSource( const char *relative ) {
	std::ifstream	  in( std::string( QZ_SOURCE_DIR ) + "/" + relative );
	std::stringstream text;
	// Inserting the buffer copies the whole file in one step. When there is nothing to copy the
	// insertion marks the stream as failed, but str() still returns the empty text.
	text << in.rdbuf();
	return text.str();
}

// Comments dropped: "//" to the line's end and "/* */" blocks.
std::string WithoutComments( const std::string &text ) {
	// The text is copied character by character, with i jumping over each comment. Names and
	// brackets inside comments must be gone before EntryNames counts depths, or a bracket in a
	// remark would shift where a declaration ends.
	std::string out;
	for ( size_t i = 0; i < text.size(); i++ ) {
		// compare() shortens the piece to what is left of the text, so a single '/' as the last
		// character is compared without reading past the end.
		if ( text.compare( i, 2, "//" ) == 0 ) {
			// i lands on the line break, not after it, and the break is then copied below. "a; //
			// b" followed by a line "c" thus becomes "a; ", a line break and "c", so the words of
			// two lines do not run together.
			i = text.find( '\n', i );
			if ( i == std::string::npos ) {
				// A line comment that ends the text without a line break leaves nothing more to
				// copy. The break also keeps npos from being used as an index.
				break;
			}
		} else if ( text.compare( i, 2, "/*" ) == 0 ) {
			i = text.find( "*/", i + 2 );
			if ( i == std::string::npos ) {
				// A block that is never closed swallows the rest of the text.
				break;
			}
			// i stands on the star of the closing pair. This step moves it to the slash and the
			// loop's own step moves it past, so neither is copied.
			i++;
			continue;
		}
		out += text[i];
	}
	return out;
}

// The cast is needed because isalnum is undefined for a negative value, which a plain char holds
// for bytes above 127 where char is signed.
bool IsNameCharacter( char c ) {
	return std::isalnum( static_cast<unsigned char>( c ) ) != 0 || c == '_';
}

// The name of the first "( *name )" of a declaration; empty when there is none.
std::string FirstEntryName( const std::string &declaration ) {
	// Each opening parenthesis is tried from left to right and the first that fits wins. In "void
	// ( *first )( bool ( *visit )( int a ) )" the first parenthesis gives "first", and the
	// callback parameter "visit" is not reached. A parenthesis that does not fit, such as one
	// opening a parameter list, only moves the search on to the next.
	for ( size_t open = declaration.find( '(' ); open != std::string::npos; open = declaration.find( '(', open + 1 ) ) {
		// Blanks are allowed between the parenthesis, the star and the name, so "(*name)" and "(
		// *name )" read the same.
		size_t k = declaration.find_first_not_of( " \t\r\n", open + 1 );
		if ( k == std::string::npos || declaration[k] != '*' ) {
			continue;
		}
		// When nothing follows the star, k and end are both npos. The scan below then does not
		// run, and the test "end > k" turns the candidate down without indexing the text.
		k = declaration.find_first_not_of( " \t\r\n", k + 1 );
		size_t end = k;
		while ( end < declaration.size() && IsNameCharacter( declaration[end] ) ) {
			end++;
		}
		// The closing parenthesis must come directly after the name, blanks aside. This separates
		// a pointer's name from other text that starts with a star, such as "( *a, b )", where a
		// comma follows the name. The test on end also rejects a star with no name behind it.
		const size_t close = declaration.find_first_not_of( " \t\r\n", end );
		if ( end > k && close != std::string::npos && declaration[close] == ')' ) {
			return declaration.substr( k, end - k );
		}
	}
	// An empty name is a result the callers use, not an error: it stands for a member that is no
	// function pointer, as "int count" is.
	return std::string();
}

// The names of a table's entries in declaration order: each member declaration (split at ';' outside parentheses)
// names its entry in its first "( *name )". Empty when the struct is not found; an empty name for a member that is
// no entry.
std::vector<std::string> EntryNames( const std::string &source, const std::string &type ) {
	// Comments go first, so that a struct which is only mentioned in a remark is not mistaken for
	// the definition.
	const std::string text = WithoutComments( source );
	size_t			  start = std::string::npos;
	// The name may occur before its definition, for instance in a forward declaration, so each
	// occurrence is tried until one is followed by an opening brace. Looking for "Serv" in "struct
	// Services {" finds the text, but the next character is 'i' and the search goes on.
	for ( size_t at = text.find( "struct " + type ); at != std::string::npos; at = text.find( "struct " + type, at + 1 ) ) {
		// The 7 is the length of "struct " with its blank, so the look ahead starts right behind
		// the name.
		const size_t brace = text.find_first_not_of( " \t\r\n", at + 7 + type.size() );
		if ( brace != std::string::npos && text[brace] == '{' ) {
			start = brace + 1;
			break;
		}
	}
	// An empty list cannot pass for a real table, because no names times the pointer size is 0 and
	// sizeof of a struct is at least 1.
	if ( start == std::string::npos ) {
		return {};
	}
	std::vector<std::string> names;
	std::string				 declaration;
	// The struct's own opening brace is already behind start, so the brace depth begins at 1 and
	// reaches 0 at the brace that closes the struct. The depth of parentheses begins at 0 for each
	// table.
	int						 braces = 1, parens = 0;
	for ( size_t i = start; i < text.size() && braces > 0; i++ ) {
		const char c = text[i];
		// Depths are updated before the test below, so the closing brace of the struct is seen as
		// depth 0 in the same round and does not become part of a declaration. Braces nested
		// inside a member go to 2 and back to 1, and do not end the struct.
		braces += c == '{' ? 1 : c == '}' ? -1 :
											0;
		parens += c == '(' ? 1 : c == ')' ? -1 :
											0;
		// A declaration ends at a semicolon outside parentheses, or at the end of the struct. What
		// is left between the last semicolon and the closing brace is normally only blanks, which
		// give no first character below and so add no name.
		if ( braces == 0 || ( c == ';' && parens == 0 ) ) {
			// Declarations start with the line break and the indentation that follow the previous
			// semicolon, so the word "static" has to be compared from the first character that is
			// not blank.
			const size_t first = declaration.find_first_not_of( " \t\r\n" );
			// a static member takes no room in the table
			if ( first != std::string::npos && declaration.compare( first, 7, "static " ) != 0 ) {
				// The name is added even when it is empty. Dropping it would move each later name
				// one slot forward, and the test would then report the pointer of one entry under
				// the name of another.
				names.push_back( FirstEntryName( declaration ) );
			}
			// Done for skipped static members and blank remains too, or their text would be put in
			// front of the next declaration.
			declaration.clear();
		} else {
			declaration += c;
		}
	}
	return names;
}

// The entries the README lists as not bound yet: the lines "- `g_Table`: `entry`, `entry`" under its heading
// "### Service entries not bound yet", each as "g_Table.entry".
std::set<std::string> ListedAsNotBound( const std::string &readme ) {
	// Returning a set means an entry listed twice counts once, and the checks can ask for it by
	// its full name. Without the heading the set is empty, which is also the state in which the
	// README claims that nothing is unbound.
	std::set<std::string> listed;
	const size_t		  heading = readme.find( "### Service entries not bound yet" );
	if ( heading == std::string::npos ) {
		return listed;
	}
	// Reading starts on the line after the heading. The heading itself begins with '#', so
	// including it would end the loop at once.
	std::istringstream lines( readme.substr( readme.find( '\n', heading ) + 1 ) );
	for ( std::string line; std::getline( lines, line ); ) {
		// A heading of any level closes the list, since only the first character is compared. An
		// empty line compares unequal and is passed over, so blank lines may stand between the
		// entries.
		if ( line.compare( 0, 1, "#" ) == 0 ) {
			break;
		}
		// Only a bullet that opens with a quoted name counts. Prose between the bullets may
		// therefore quote names freely, and an indented bullet is not read.
		if ( line.compare( 0, 3, "- `" ) != 0 ) {
			continue;
		}
		std::vector<std::string> quoted;
		// Backquotes are taken in pairs, and what lies between two pairs is ignored. "- `g_A`:
		// `one`, `two`" gives the three pieces g_A, one and two.
		for ( size_t open = line.find( '`' ); open != std::string::npos; open = line.find( '`', open + 1 ) ) {
			const size_t close = line.find( '`', open + 1 );
			// A backquote without a partner ends the reading of this line, and the pieces already
			// found are kept.
			if ( close == std::string::npos ) {
				break;
			}
			quoted.push_back( line.substr( open + 1, close - open - 1 ) );
			// Moving on to the closing backquote lets the next search begin behind it. Otherwise
			// the closing one would be taken as an opening, and ": " would be read as a name.
			open = close;
		}
		// Piece 0 is the table and the others are its entries, so three pieces give two names,
		// g_A.one and g_A.two. A line that names only a table adds nothing.
		for ( size_t i = 1; i < quoted.size(); i++ ) {
			listed.insert( quoted[0] + "." + quoted[i] );
		}
	}
	return listed;
}

} // namespace

// The text holds one case for each way out of the list: a quoted name in prose, which is no
// bullet, and a bullet after the next heading, which is of a higher level than the list's own.
// Neither g_Not.this nor g_C.four may appear in the result.
TEST( ServiceTablesTest, TheReadmeListReadsEachTablesEntriesUpToTheNextHeading ) {
	const std::string readme = "## Not done\n"
							   "### Service entries not bound yet\n"
							   "Some text with `g_Not.this`.\n"
							   "- `g_A`: `one`, `two`\n"
							   "- `g_B`: `three`\n"
							   "## Next\n"
							   "- `g_C`: `four`\n";
	EXPECT_EQ( ListedAsNotBound( readme ), ( std::set<std::string>{ "g_A.one", "g_A.two", "g_B.three" } ) );
	// The same kind of bullet that is accepted above must count for nothing when the heading is
	// absent.
	EXPECT_TRUE( ListedAsNotBound( "- `g_A`: `one`\n" ).empty() ) << "no heading, no list";
}

// The sample struct puts in one place what could mislead the reader: a callback among the
// parameters, names in both kinds of comment, and a return type with a star of its own in front of
// the entry.
TEST( ServiceTablesTest, TheHeaderReaderNamesEachEntryOnceAndSkipsParametersAndComments ) {
	const std::string source = "// struct Other { void ( *no )(); };\n"
							   "struct Services {\n"
							   "\tvoid ( *first )( bool ( *visit )( int a ), void *context ); // ( *notThis )\n"
							   "\t/* ( *norThis ) */ Object *( *second )( float x );\n"
							   "};\n";
	// "first" is found although its parameters hold another "( *visit )", and "second" although a
	// block comment stands before it. Exactly two names also shows that the commas and parentheses
	// of the parameter lists do not split a declaration.
	EXPECT_EQ( EntryNames( source, "Services" ), ( std::vector<std::string>{ "first", "second" } ) );
	EXPECT_TRUE( EntryNames( source, "Missing" ).empty() );
	EXPECT_TRUE( EntryNames( source, "Serv" ).empty() ) << "a longer struct name is another struct";
	// a member that is no entry keeps its place, so that the slot count no longer fills the struct
	EXPECT_EQ( EntryNames( "struct Mixed { int count; void ( *entry )(); };", "Mixed" ), ( std::vector<std::string>{ "", "entry" } ) );
	// A static member must not even leave an empty name, unlike an ordinary member, because sizeof
	// does not count it. One name here matches the one pointer the struct holds.
	EXPECT_EQ( EntryNames( "struct Limits { static constexpr int MAX = 4; void ( *entry )(); };", "Limits" ),
			   ( std::vector<std::string>{ "entry" } ) )
		<< "a static member is no slot";
}

using ServiceTablesGameTest = SampleGameTest;

// Every entry of the tables in the running game is bound, or the README lists it as not bound yet (and no longer
// once it is bound); the entries whose owners have landed are bound in any case.
TEST_F( ServiceTablesGameTest, TheGameBuildBindsEveryEntryTheReadmeDoesNotListAsNotDone ) {
	// The game must be started before a table is read, as the entries are judged by what is
	// installed in the running game. A fatal failure inside a called function ends only that
	// function, so the macro is needed to end this test as well.
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const std::set<std::string> notDone = ListedAsNotBound( ReadSource( "README.md" ) );
	// Collects the full name of each entry met, null or bound, so that the two lists can be
	// checked for names that match nothing once the loop is over.
	std::set<std::string>		seen;
	std::string					nulls;
	size_t						nullCount = 0;
	for ( const ServiceTable &t : TABLES ) {
		const std::vector<std::string> names = EntryNames( ReadSource( t.header ), t.type );
		// This has to hold before a slot is read, because names and pointers are matched by
		// position alone. With pointers of 8 bytes, three names need a struct of 24; if a member
		// were missed, the last slot would go unread and later names would sit on the wrong
		// pointers. Being an ASSERT, it ends the whole test at the first table that does not fit.
		ASSERT_EQ( names.size() * sizeof( void ( * )() ), t.size ) << t.type << " in " << t.header << ": the entries read do not fill the struct";
		// For a table installed by pointer, the pointer is followed here, after the start. If it
		// is null, bytes is null as well and the loop below treats each entry of that table as
		// null.
		const unsigned char *bytes = static_cast<const unsigned char *>( t.installed != nullptr ? *t.installed : t.table );
		for ( size_t i = 0; i < names.size(); i++ ) {
			if ( names[i].empty() ) {
				continue; // a member that is no entry (a handle beside the entries)
			}
			// Starts as null, so that a table which is not installed needs no case of its own
			// further down.
			void ( *entry )() = nullptr;
			if ( bytes != nullptr ) {
				// The bytes are copied, not read through a cast pointer, because the entries have
				// many different function types and reading them as this one type would be
				// undefined. Entry i lies i pointer sizes from the start, so with 8-byte pointers
				// entry 2 is at byte 16.
				std::memcpy( &entry, bytes + i * sizeof( entry ), sizeof( entry ) );
			}
			const std::string full = std::string( t.global ) + "." + names[i];
			seen.insert( full );
			// A null entry is allowed only when the README lists it and OWNED_ENTRIES does not. An
			// owned entry that is null fails once if the README lists it and twice if it does not,
			// so adding it to the README cannot excuse it.
			if ( entry == nullptr ) {
				nulls += "  " + full + "\n";
				nullCount++;
				EXPECT_EQ( OWNED_ENTRIES.count( full ), 0u ) << full << " is null although its owner is in the tree";
				EXPECT_EQ( notDone.count( full ), 1u ) << full << " is null: bind it, or list it in the README as not bound yet";
			} else {
				// The reverse check keeps the README list from growing stale: binding an entry
				// means deleting it from the list in the same change.
				EXPECT_EQ( notDone.count( full ), 0u ) << full << " is bound: take it off the README's list of entries not bound yet";
			}
		}
	}
	// An owned name is consulted only when an entry of that name turns up null. A misspelled or
	// renamed one would therefore match nothing and guard nothing, without a sign, if it were not
	// looked up here.
	for ( const std::string &owned : OWNED_ENTRIES ) {
		EXPECT_EQ( seen.count( owned ), 1u ) << owned << " names no entry of the tables";
	}
	// The same holds for the README: after an entry is renamed or removed, its old name has to
	// leave the list too.
	for ( const std::string &listed : notDone ) {
		EXPECT_EQ( seen.count( listed ), 1u ) << "the README lists " << listed << ", which names no entry of the tables";
	}
	// Printed whether the checks passed or failed, so that a passing run also shows which entries
	// are still null. Each name already ends with its line break, and with no null entries only
	// the count of 0 appears.
	std::printf( "%zu null entries of the game build:\n%s", nullCount, nulls.c_str() );
}
