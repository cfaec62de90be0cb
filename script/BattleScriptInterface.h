#ifndef SCRIPT_BATTLESCRIPTINTERFACE_H
#define SCRIPT_BATTLESCRIPTINTERFACE_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "script/BSEvent.h"

class DatLoader;
class Q_Color;
class Q_ColorFloat;
class Q_File;
class Q_String;
class ScriptEvent;
class StateHash;
class Unit;
class Q_Vector;

/*
===============================================================================

	BattleScriptInterface

	The one object a mission-script library sees: the manager makes one per
	loaded library, stores the library's six entries in it and hands it to
	every entry call; the script calls back into the game through its
	exported members (declared here by family, defined one file per family
	in script/exports/). Every entry call runs on a script thread of the
	scheduler and returns when the call has ended or blocked.

	A waypoint or vector id is the 0-based position in its list; an id past
	the list reads (0, 0, 0). The registered events fire at most once each, in
	registration order.

===============================================================================
*/

class BattleScriptInterface {
public:
	typedef void ( *SetupFunc )( BattleScriptInterface * );
	typedef void ( *EventFunc )( BattleScriptInterface *, BSEvent, unsigned int, unsigned int );
	typedef void ( *SkipFunc )( BattleScriptInterface * );
	typedef void ( *AbortFunc )( BattleScriptInterface * );
	typedef bool ( *SaveFunc )( const BattleScriptInterface *, Q_File & );
	typedef bool ( *LoadFunc )( BattleScriptInterface *, Q_File & );

	struct Position {
		float x;
		float y;
		float z;
	};

	static const unsigned int MAX_CINEMATIC_PLAYERS;
	static const unsigned int BATTLESCRIPTINTERFACE_MAX_SCRIPTGLOBAL_COUNT;

	BattleScriptInterface();
	~BattleScriptInterface();
	// Copies the plain fields; the lists are copied, never shared.
	BattleScriptInterface &operator=( const BattleScriptInterface &other );
	BattleScriptInterface( const BattleScriptInterface & ) = delete;

	void Init();

	// Entries.
	void	   SetSetupFunction( SetupFunc fn ) { setupFunc = fn; }
	void	   SetEventFunction( EventFunc fn ) { eventFunc = fn; }
	void	   SetSkipFunction( SkipFunc fn ) { skipFunc = fn; }
	void	   SetAbortFunction( AbortFunc fn ) { abortFunc = fn; }
	void	   SetSaveFunction( SaveFunc fn ) { saveFunc = fn; }
	void	   SetLoadFunction( LoadFunc fn ) { loadFunc = fn; }
	SetupFunc  GetSetupFunc() const { return setupFunc; }
	EventFunc  GetEventFunc() const { return eventFunc; }
	SkipFunc   GetSkipFunc() const { return skipFunc; }
	AbortFunc  GetAbortFunc() const { return abortFunc; }
	SaveFunc   GetSaveFunc() const { return saveFunc; }
	LoadFunc   GetLoadFunc() const { return loadFunc; }
	// Script libraries get no direct access to the rules database.
	DatLoader *GetGameData() const { return nullptr; }

	// Entry calls on a script thread; each returns when the call has ended or blocked.
	void CallSetup();
	// Deferred while another event call is blocked.
	void CallEvent( BSEvent kind, unsigned int a, unsigned int b );
	void CallSkip();
	// Ends this interface's blocked calls, then runs Abort, which cannot block.
	void CallAbort();
	// The entry's result; false without the entry. Neither entry can block.
	bool CallSave( Q_File &file ) const;
	bool CallLoad( Q_File &file );

	// Once per step: the event pass.
	void Update();
	void GetWaypoint( unsigned int id, float &x, float &y, float &z ) const;
	void GetVector( unsigned int id, float &x, float &y, float &z ) const;

	// The interface's block of the scripts' saved-game section; Load fails on a marker that does not match.
	bool Save( Q_File &file ) const;
	bool Load( Q_File &file );
	void AddToStateHash( StateHash &hash ) const;

	// State read by the engine.
	bool							  AreEventsPaused() const { return eventsPaused != 0; }
	const std::vector<ScriptEvent *> &GetEvents() const { return events; }
	bool							  IsCinematicMode() const { return cinematicMode != 0; }

	// Events (script/exports/EventExports.cpp).
	void RegisterCountdownGameTimer( unsigned int id, float seconds );
	void EnableScriptEventType( BSEvent type, bool enable );

	// Control (script/exports/ControlExports.cpp).
	void WaitGameTime( float seconds );
	void LoadScript( const Q_String &name );
	void SetScriptStatus( int status );
	int	 GetScriptStatus() const;
	void PauseAllEvents();
	void UnpauseAllEvents();
	void ClearAllEvents( BSEvent kind );
	void LoadMap( const Q_String &level, const Q_String &script );
	void SetMissionType( int type );
	void EnableUserControl();
	void DisableUserControl();
	void EnableUserSkip();
	void DisableUserSkip();
	void EnableInterface();
	void DisableInterface();
	void FadeGameConsoleOut();
	void FadeGameConsoleIn();
	void SetGameConsoleGood();
	void SetGameConsoleEvil();
	void SetCampaignTypeGood();
	void SetCampaignTypeEvil();
	void SetCampaignTypeTutorial();
	void HideCursor();
	void ShowCursor();
	void EnableGameViewPort( bool on );
	void ShowCinematicBars();
	void HideCinematicBars();
	void EnableFogOfWar();
	void DisableFogOfWar( bool keepLineOfSight );

	// Cameras (script/exports/CameraExports.cpp). Non-finite numbers and unresolved objects do nothing.
	void		 CameraEnable();
	void		 CameraDisable();
	void		 CameraEnterCinematicMode( float seconds, bool wait );
	void		 CameraExitCinematicMode( float seconds, bool wait );
	void		 CameraLockUnit( unsigned int unitId, float seconds );
	void		 CameraLockUnitGround( unsigned int unitId, float seconds, float height );
	void		 CameraLockBuilding( unsigned int buildingId, float seconds );
	void		 CameraLockObject( unsigned int objectId, float seconds );
	void		 CameraLockPosition( float x, float y, float z, float seconds );
	void		 CameraUnlock( float seconds );
	void		 CameraFaceUnit( unsigned int unitId, float seconds );
	void		 CameraFaceBuilding( unsigned int buildingId, float seconds );
	void		 CameraFaceObject( unsigned int objectId, float seconds );
	void		 CameraFacePosition( float x, float y, float z, float seconds );
	void		 CameraMoveTo( float x, float y, float z, float seconds );
	void		 CameraMoveRel( float dx, float dy, float dz, float seconds );
	void		 CameraFollowUnit( unsigned int unitId, float seconds );
	void		 CameraFollowUnitGround( unsigned int unitId, float seconds, float height );
	void		 CameraFollowUnitRel( unsigned int unitId, float dx, float dy, float dz, float seconds );
	void		 CameraFollowObject( unsigned int objectId, float seconds );
	void		 CameraFollowObjectRel( unsigned int objectId, float dx, float dy, float dz, float seconds );
	void		 CameraUnfollow( float seconds );
	void		 CameraRestore( float seconds );
	void		 CameraMoveToCamWaypoint( const Q_String &name, float seconds, bool moveEye, bool faceTarget );
	void		 CameraFollowPath( const Q_String &name );
	void		 CameraFollowPath( const Q_String &name, bool flag );
	void		 CameraFollowPath( const Q_String &name, float seconds, bool flag );
	void		 CameraAbortPath();
	void		 CameraJitterFull( float seconds, float magnitude );
	void		 CameraJitterFadeOut( float seconds, float magnitude );
	void		 CameraJitterFadeIn( float seconds, float magnitude );
	void		 CameraJitterFadeBoth( float seconds, float magnitude );
	void		 GameCameraSetTarget( float x, float y );
	void		 GameCameraMoveToUnit( unsigned int unitId );
	void		 GameCameraMoveToBuilding( unsigned int buildingId );
	void		 GameCameraEnableScrolling();
	void		 GameCameraDisableScrolling();
	void		 GameCameraScrollToLocation( float x, float y, float seconds );
	void		 GameCameraScrollToUnit( unsigned int unitId, float seconds );
	void		 GameCameraScrollToBuilding( unsigned int buildingId, float seconds );
	void		 GameCameraScrollToWayPoint( unsigned int waypoint, float seconds );
	void		 GameCameraScrollToCamWayPoint( const Q_String &name, float seconds );
	void		 GameCameraJitterFull( float seconds, float magnitude );
	void		 GameCameraJitterFadeOut( float seconds, float magnitude );
	void		 GameCameraJitterFadeIn( float seconds, float magnitude );
	void		 GameCameraJitterFadeBoth( float seconds, float magnitude );
	void		 GameCameraResetUserScrollWithKeyboardFlag();
	void		 GameCameraResetUserClickOnMinimapFlag();
	// Presentation: the far distance must not steer the script's simulation calls.
	void		 CameraSetFarClipPlane( float farPlane );
	void		 CameraGetFarClipPlane( float &farPlane );
	unsigned int GetCameraBoundaryID( const Q_String &name );
	void		 GetCameraBoundaryID( const Q_String &name, unsigned int &id );
	void		 SetActiveCameraBoundary( unsigned int id );
	void		 ResetCameraBoundary();
	bool		 IsScriptCameraActive() const { return scriptCameraActive != 0; }
	uint32_t	 GetSavedGameSpeed() const { return savedGameSpeed; }

	// Cut-scenes, screen texts and dialogue (script/exports/CinematicExports.cpp).
	void		 CinematicBegin();
	void		 CinematicEnd();
	void		 CinematicTextClear();
	void		 CinematicTextAddLine( const Q_String &text, unsigned int ms );
	void		 CinematicTextSetAutoClear( bool on );
	void		 CinematicTextSetColor( float r, float g, float b, float a );
	void		 CinematicTextSetFade( unsigned int fadeInMs, unsigned int fadeOutMs );
	void		 CinematicTitleClear();
	void		 CinematicTitleAddLine( const Q_String &text, unsigned int ms );
	void		 CinematicTitleSetAutoClear( bool on );
	void		 CinematicTitleSetColor( float r, float g, float b, float a );
	void		 CinematicTitleSetFade( unsigned int fadeInMs, unsigned int fadeOutMs );
	void		 DialogueEnableSpeech();
	void		 DialogueDisableSpeech();
	void		 DialogueEnableSubtitles();
	void		 DialogueDisableSubtitles();
	// Actors 0..37; others do nothing.
	void		 DialogueLoadActor( unsigned int actor );
	void		 DialogueUnloadActor( unsigned int actor );
	void		 DialogueUnloadAllActors();
	// The line's length in ms (0 during a skip); waits that long when asked.
	unsigned int DialoguePlayLine( unsigned int actor, unsigned int line, bool wait, unsigned int extraMs, unsigned int unitId, int animation, int animationArg );
	// The dialogue portraits (script/exports/EffectExports.cpp): actors 0..37 (0xFFFFFFFF no name), alphas 0..1.
	void		 DialogueEnableRightPortrait( bool on );
	void		 DialogueEnableLeftPortrait( bool on );
	void		 DialogueSetRightPortraitActor( unsigned int actor, unsigned int unitId );
	void		 DialogueSetLeftPortraitActor( unsigned int actor, unsigned int unitId );
	void		 DialogueSetRightPortraitColor( const Q_Color &colour );
	void		 DialogueSetLeftPortraitColor( const Q_Color &colour );
	void		 DialogueSetRightPortraitBackgroundAlpha( float alpha );
	void		 DialogueSetLeftPortraitBackgroundAlpha( float alpha );
	void		 DialogueSetRightPortraitUnitAlpha( float alpha );
	void		 DialogueSetLeftPortraitUnitAlpha( float alpha );
	// With wait, the script waits waitMs (not the fade's own time).
	void		 DialogueFadeRightPortraitBackgroundToAlpha( unsigned int ms, float alpha, bool wait, unsigned int waitMs );
	void		 DialogueFadeLeftPortraitBackgroundToAlpha( unsigned int ms, float alpha, bool wait, unsigned int waitMs );
	void		 DialogueFadeRightPortraitUnitToAlpha( unsigned int ms, float alpha, bool wait, unsigned int waitMs );
	void		 DialogueFadeLeftPortraitUnitToAlpha( unsigned int ms, float alpha, bool wait, unsigned int waitMs );
	// Effects: the effect is a script token, the same on every machine; 0xFFFFFFFF when refused.
	void		 EffectPlayPosition( unsigned int effectType, Q_Vector &position, unsigned int &effect );
	void		 EffectPlayPosition( unsigned int effectType, Q_Vector &position, float angle, unsigned int &effect );
	void		 EffectPlayWayPoint( unsigned int effectType, unsigned int waypointId, unsigned int &effect );
	void		 EffectPlayWayPoint( unsigned int effectType, unsigned int waypointId, float angle, unsigned int &effect );
	void		 EffectKillEffect( unsigned int effect );
	void		 EffectSplashWater( float x, float y, float strength );

	// Time of day, music and sound (script/exports/SoundExports.cpp). Volumes are clamped to 0..1; the
	// answers (volumes, handles) are presentation and must not steer the script's simulation calls.
	void		 TimeOfDaySetSunLight( float intensity1, const Q_ColorFloat &colour1, float intensity2, const Q_ColorFloat &colour2 );
	void		 TimeOfDayChangeSunLightOverTime( float intensity1, const Q_ColorFloat &colour1, float intensity2, const Q_ColorFloat &colour2, unsigned int ms );
	void		 MusicSetMusicPlayList( bool flag, unsigned int track1, unsigned int track2, unsigned int track3, unsigned int track4, unsigned int track5, unsigned int track6,
										unsigned int track7, unsigned int track8, unsigned int track9, unsigned int track10 );
	void		 MusicClearPlaylist();
	void		 MusicAddToPlaylist( int track );
	void		 MusicStartMusic();
	void		 MusicStopMusic();
	void		 MusicLockToTheme( int theme, bool immediately );
	void		 MusicUnlockFromTheme();
	void		 MusicPauseMusic( float fade );
	void		 MusicUnpauseMusic( float fade );
	void		 MusicSetVolume( float volume, float fade );
	void		 MusicSetThemeVolume( int theme, float volume );
	void		 MusicPlayMusic( int track, int theme, float volume, float fade, bool flag );
	// 0 when nothing plays: sound ids of 388 or more, or during a skip the player asked for.
	unsigned int SoundPlaySound( int sound, float volume, float value );
	void		 SoundStopSound( unsigned int handle, float fade );
	void		 SoundStopAllSounds( float fade );
	void		 SoundEnableSpeechFX( bool on );
	void		 SoundSetMasterSystemVolume( float volume, float fade );
	void		 SoundSetSoundEffectSystemVolume( float volume, float fade );
	void		 SoundSetDialogueSystemVolume( float volume );
	void		 SoundSetMusicSystemVolume( float volume, float fade );
	float		 SoundGetMasterSystemVolume();
	float		 SoundGetSoundEffectSystemVolume();
	float		 SoundGetDialogueSystemVolume();
	float		 SoundGetMusicSystemVolume();

	// Sky, shroud and world settings (script/exports/WorldExports.cpp). Sky, dome and matte boxes are
	// presentation; the switches, menus, command slots and shared sight are simulation.
	void EnableShroud( bool on );
	void HideFOWBuildings();
	void EnableSky();
	void DisableSky();
	void SetSkyTexture( unsigned int texture );
	void SetSkyTexture( unsigned int texture1, unsigned int texture2 );
	void SetSkyColor( float r, float g, float b );
	void SetSkyDomeCloudyTexture( unsigned int texture );
	void SetSkyDomeTextureWrap( float u, float v );
	// Refused when 8 boxes exist, the texture does not load, or a box with the same b exists.
	void AddMatteBox( unsigned int texture, float a, float b, float c, float d );
	void ClearMatteBoxes();
	void EnableFateAccumulation( bool on );
	void EnableExperienceAccumulation( bool on );
	void EnableBuildingTypeGood( int buildingType, bool on );
	void EnableBuildingTypeEvil( int buildingType, bool on );
	void EnableTechnique( unsigned int technique, bool on );
	// Players 0..9.
	void ShareLOS( unsigned int player, unsigned int otherPlayer, bool on );
	// Players 0..9; a level above the largest int keeps every type offered.
	void SetPlayerTechLevel( unsigned int player, unsigned int level );
	void GainTechnique( unsigned int player, unsigned int technique );
	int	 GetDifficultyLevel();
	// A spell without a row leaves cost unchanged.
	void GlobalSpellGetCost( unsigned int spell, unsigned int &cost );

	// Screen, messages and every unit at once (script/exports/ScreenExports.cpp): channels 0..1, non-finite
	// values do nothing.
	void		 FadeScreen( float r, float g, float b, float a, float seconds );
	void		 FadeScreen( const Q_Color &colour, float seconds );
	// Opaque red without a colour.
	void		 TextMessage( const Q_String &text );
	void		 TextMessage( const Q_String &text, const Q_Color &colour );
	void		 EnableSilhouettes();
	void		 DisableSilhouettes();
	// The local model detail back to the full level (0) on every model; presentation only.
	void		 RestoreModelLOD();
	// Every unit out of the game: no deaths, no events; live units give their population back.
	void		 DeleteAllUnits();
	void		 DisengageAllUnits();
	// Every live unit idle with an empty queue.
	void		 ClearAllUnitOrders();
	unsigned int GetGameTime();
	// Exports without effect.
	void		 EnableSaveLoad( bool on, bool quiet );
	void		 EnableDemolish( bool on );
	void		 EnableMiniMapInput( bool on );
	void		 SetTreeFade( bool on );
	void		 SetGoal( unsigned int goal );
	void		 ClearGoal();
	void		 SetMaxUnits( unsigned int player, unsigned int count );
	void		 TutorialHighlightControl( unsigned int control, bool on );
	void		 ShowTutorialCompleteMenu();
	void		 MoviePlayMovie( unsigned int movie );
	void		 IncreaseModelLOD();
	void		 SoundPlaySpeechFX();

	// Alliances, player fate and the end of the game (script/exports/AllianceExports.cpp). Players 0..8.
	void MakeEveryoneNeutral();
	void RestoreAlliances();
	void SetAllianceOn( unsigned int player, unsigned int otherPlayer );
	void SetAllianceOff( unsigned int player, unsigned int otherPlayer );
	void SetPlayerNeutralOn( unsigned int player, unsigned int otherPlayer );
	void SetPlayerNeutralOff( unsigned int player, unsigned int otherPlayer );
	void KillAllUnitsForPlayer( unsigned int player );
	void KillPlayer( unsigned int player );
	void SetPlayerDead( unsigned int player, bool dead );
	// Every unit that can act replaced by one of its type for toPlayer, every building handed over.
	void ConvertPlayer( unsigned int fromPlayer, unsigned int toPlayer );
	void DeleteAllUnitsForPlayer( unsigned int player );
	// The shared result (won: 0, else 1) and the game-over flag; the local player's screens follow.
	void EndGame( bool won );
	// The shared result and the game-over flag, then the end-of-game screens (application state 14).
	void CinematicEndGame( bool won );
	void EnableCheckForEndGame( bool on );
	bool AreAlliancesSaved() const { return alliancesSaved != 0; }

	// Objectives, hints, markers and the mission log (script/exports/ObjectiveExports.cpp); ids are interface
	// text ids, -1 none.
	void AddNewMainObjective( int objective );
	void AddNewChildObjective( int parent, int objective );
	void MarkObjectiveAsComplete( int objective );
	void MarkObjectiveAsPersistantUntilComplete( int objective, bool on );
	void SetObjectiveDescriptionID( int objective, int description );
	void SetObjectiveType( int objective, int type );
	void SetObjectiveLocation( int objective, const Q_Vector &location );
	void SetObjectiveWaypoint( int objective, unsigned int waypoint );
	void SetCurrentHighlightedObjective( int objective );
	void ClearEntireObjectiveList();
	void ShowGoals();
	void PopObjectivesScreen();
	void AddObjectivesText( const Q_String &title, const Q_String &text );
	void AddObjectivesText( int title, int text );
	void AddHintText( int text );
	void AddNewUnitHint( int type );
	void AddNewBuildingHint( int type );
	void AddNewBattleGearHint( int type );
	void AddNewUpgradeHint( int type );
	void AddNewSpellPowerHint( int type );
	void AddDialogueText( const Q_String &text );
	void AddDialogueText( unsigned int line, unsigned int actor );
	void AddMinimapMarker( const Q_Vector &position, int type );
	void AddMinimapMarker( unsigned int waypoint, int type );
	void RemoveMinimapMarker( const Q_Vector &position, int type );
	void RemoveMinimapMarker( unsigned int waypoint, int type );

	// Unit animation, presentation and special states (script/exports/UnitPresentationExports.cpp); acting units.
	void UnitPlayAnimation( unsigned int unitId, unsigned int animation, int start, bool lock );
	void UnitPlayAnimationOnce( unsigned int unitId, unsigned int animation, int start );
	void UnitPlayAnimationLooped( unsigned int unitId, unsigned int animation, int start );
	void UnitGlobalLockIdle( unsigned int unitId );
	void UnitGlobalUnlockIdle( unsigned int unitId );
	void UnitGlobalLockReady( unsigned int unitId );
	void UnitGlobalUnlockReady( unsigned int unitId );
	void UnitCelebrateVictory( unsigned int unitId );
	// Every unit of the player that can act cheers; only the voices follow what the local player sees.
	void UnitCelebrateVictoryAll( unsigned int player );
	void UnitSetSummoning( unsigned int unitId );
	void UnitSetSpiderInTreeWaiting( unsigned int unitId );
	void UnitSetSpiderInTreeNotWaiting( unsigned int unitId );
	void UnitMakeSpiderDescendFromTree( unsigned int unitId );
	void UnitSetSpiderInEggSac( unsigned int unitId );
	void UnitStartSpiderGestating( unsigned int unitId );
	void UnitSetRangerCaughtInWeb( unsigned int unitId );
	// Any resolved unit: count flashes of seconds each; the floor of the intensity is 1 - strength.
	void UnitFlash( unsigned int unitId, float seconds, const Q_Color &colour, unsigned int count, float strength );
	// A spot light 10 above the unit, left where it is; on is not read.
	void UnitSpotlightUnit( unsigned int unitId, bool on, float red, float green, float blue );
	// Both add the unit's type to the hero portrait (one shared body).
	void UnitAddToGlobalHeroPortrait( unsigned int unitId );
	void UnitRemoveFromGlobalHeroPortrait( unsigned int unitId );
	void UnitDeselectAll();

	// The interface's unit group (script/exports/UnitGroupExports.cpp): handles without duplicates, moved
	// together through the group mover; with wait, the script waits for the first member that can act.
	void	 UnitGroupClear();
	void	 UnitGroupAddUnit( unsigned int unitId );
	void	 UnitGroupMovePosition( float x, float y, bool run, bool wait, bool queue, bool noEngage );
	void	 UnitGroupMoveWaypoint( unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage );
	void	 UnitGroupMoveWaypointOnBuilding( unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage );
	uint32_t GetUnitGroupCount() const { return static_cast<uint32_t>( unitGroup.size() ); }
	uint32_t GetUnitGroupMember( uint32_t i ) const { return unitGroup[i]; }

	// The game-wide script groups (script/exports/ScriptGroupExports.cpp, the table in script/ScriptGroupTable.h):
	// 32 groups of 64 members; ids from 1001 after ScriptGroupInitialize. Group commands loop over the
	// single-unit exports in member order.
	void		 ScriptGroupInitialize();
	bool		 ScriptGroupCreateGroup( unsigned int &groupId );
	bool		 ScriptGroupAddUnit( unsigned int unitId, unsigned int groupId );
	bool		 ScriptGroupFindGroup( unsigned int groupId, unsigned int &groupIndex );
	bool		 ScriptGroupFindUnit( unsigned int unitId, unsigned int &groupIndex, unsigned int &memberIndex );
	bool		 ScriptGroupFindUnitGroup( unsigned int unitId, unsigned int &groupId );
	unsigned int ScriptGroupGetTotalUnits( unsigned int groupId );
	bool		 ScriptGroupIsGroupKilled( unsigned int groupId );
	void		 ScriptGroupUnitKilled( unsigned int unitId );
	void		 ScriptGroupRemove( unsigned int groupIndex );
	void		 ScriptGroupRemoveGroup( unsigned int groupId );
	void		 ScriptGroupAttackPlayer( unsigned int groupId, unsigned int player );
	void		 ScriptGroupAttackBuilding( unsigned int groupId, unsigned int buildingId );
	void		 ScriptGroupMoveToWaypoint( unsigned int groupId, unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage );
	void		 ScriptGroupGuard( unsigned int groupId );
	void		 ScriptGroupGuardBuilding( unsigned int groupId, unsigned int buildingId );
	void		 ScriptGroupHideUnits( unsigned int groupId, bool hide );
	void		 ScriptGroupRegisterGroupNearWaypoint( unsigned int groupId, unsigned int waypoint, unsigned int radius );
	void		 ScriptGroupDeleteAllUnitsInGroup( unsigned int groupId );
	// The table's saved form: version 1, count, id counter, then per group its members and id.
	bool		 SaveScriptGroups( Q_File &file ) const;
	bool		 LoadScriptGroups( Q_File &file );

	// Unit generators (script/exports/UnitGeneratorExports.cpp): ids 0..31; others and free ones do nothing.
	unsigned int UnitGeneratorCreate( unsigned int waypoint, unsigned int player, unsigned int type, unsigned int spare, float intervalSeconds,
									  unsigned int refillBelow, unsigned int maximum );
	void		 UnitGeneratorStart( unsigned int generatorId );
	void		 UnitGeneratorStop( unsigned int generatorId );
	void		 UnitGeneratorDelete( unsigned int generatorId );
	void		 UnitGeneratorDeleteAll();
	void		 UnitGeneratorSetModeMoveWaypoint( unsigned int generatorId, unsigned int waypoint, bool run, bool noEngage, bool append );
	void		 UnitGeneratorSetModeMoveWaypointOnBuilding( unsigned int generatorId, unsigned int waypoint, bool run, bool noEngage, bool append );
	void		 UnitGeneratorSetModeAttackPlayerUnit( unsigned int generatorId, unsigned int player, bool run, bool noEngage );
	void		 UnitGeneratorSetModeAttackPlayerBuilding( unsigned int generatorId, unsigned int player, bool run, bool noEngage );
	void		 UnitGeneratorSetModeAttackPlayer( unsigned int generatorId, unsigned int player, bool run, bool noEngage );
	void		 UnitGeneratorSetModeDefendWaypoint( unsigned int generatorId, unsigned int waypoint, float radius, bool run, bool noEngage );
	void		 UnitGeneratorSetModeDefendWaypointOnBuilding( unsigned int generatorId, unsigned int waypoint, float radius, bool run, bool noEngage );
	void		 UnitGeneratorClearMode( unsigned int generatorId );

	// Battle gear (script/exports/BattleGearExports.cpp): kinds outside the gear table do nothing, answer false.
	void		 UnitBattleGearGiveBattleGear( unsigned int unitId, unsigned int gear );
	void		 UnitBattleGearRemoveBattleGear( unsigned int unitId, unsigned int gear );
	bool		 UnitBattleGearHasBattleGear( unsigned int unitId, unsigned int gear );
	bool		 UnitBattleGearIsUnitValidTarget( unsigned int unitId, unsigned int gear, unsigned int targetUnitId, bool checkRange );
	bool		 UnitBattleGearIsBuildingValidTarget( unsigned int unitId, unsigned int gear, unsigned int buildingId, bool checkRange );
	bool		 UnitBattleGearIsObjectValidTarget( unsigned int unitId, unsigned int gear, unsigned int objectId, bool checkRange );
	bool		 UnitBattleGearIsLocationValidTarget( unsigned int unitId, unsigned int gear, float x, float y, bool checkRange );
	bool		 UnitBattleGearIsLocationValidTarget( unsigned int unitId, unsigned int gear, unsigned int waypoint, bool checkRange );
	void		 UnitBattleGearActivate( unsigned int unitId, unsigned int gear, bool queue );
	void		 UnitBattleGearDeactivate( unsigned int unitId, unsigned int gear, bool queue );
	void		 UnitBattleGearActivateTargetUnit( unsigned int unitId, unsigned int gear, unsigned int targetUnitId, bool run, bool queue, bool noEngage );
	void		 UnitBattleGearActivateTargetBuilding( unsigned int unitId, unsigned int gear, unsigned int buildingId, bool run, bool queue, bool noEngage );
	void		 UnitBattleGearActivateTargetObject( unsigned int unitId, unsigned int gear, unsigned int objectId, bool run, bool queue, bool noEngage );
	void		 UnitBattleGearActivateTargetLocation( unsigned int unitId, unsigned int gear, float x, float y, bool run, bool queue, bool noEngage );
	void		 UnitBattleGearActivateTargetLocation( unsigned int unitId, unsigned int gear, unsigned int waypoint, bool run, bool queue, bool noEngage );
	// 0xFFFFFFFF unless the gear can be bought.
	unsigned int UnitBattleGearGetPowerPurchaseCost( unsigned int gear );
	void		 UnitBattleGearSetOverrideMeleeWeapon( unsigned int unitId, unsigned int weapon );
	// Off strips the kind from every unit; on again gives nothing back.
	void		 UnitEnableBattleGearType( unsigned int gear, bool enable );

	// Weather (script/exports/WeatherExports.cpp): most setters do nothing while the weather is paused.
	void WeatherSetHumidity( unsigned int humidity );
	void WeatherGetHumidity( unsigned int &humidity );
	void WeatherSetMinHumidity( unsigned int humidity );
	void WeatherSetMaxHumidity( unsigned int humidity );
	void WeatherSetDesiredHumidity( unsigned int humidity, float seconds );
	void WeatherSetWindSpeed( unsigned int speed );
	void WeatherSetWindDirection( float x, float y );
	void WeatherFlashLightning();
	void WeatherPauseWeather();
	void WeatherUnPauseWeather();
	void WeatherLightningStrike( float x, float y );

	// The visual countdown and the script timer (script/exports/TimerExports.cpp).
	void  TimerStartVisualCountdown( float seconds, Q_String &text );
	void  TimerKillVisualCountdown();
	void  TimerPauseVisualCountdown();
	void  TimerUnpauseVisualCountdown();
	void  TimerSetVisualCountdownLength( float seconds );
	float TimerGetVisualCountdownLength();
	void  TimerAddVisualCountdownLength( float seconds );
	void  TimerSubtractVisualCountdownLength( float seconds );
	// Minutes above 71582 are taken as 71582 (the largest whose milliseconds fit 32 bits).
	void  TimerStartScriptTimer( unsigned int minutes );
	void  TimerStopScriptTimer();

	// Players, resources, names and vectors (script/exports/PlayerExports.cpp). Players are slots 0..8.
	void		 PlayerSetTeamColor( unsigned int player, const Q_Color &colour );
	void		 PlayerGetTeamColor( unsigned int player, Q_Color &colour );
	void		 PlayerSetPopulationCapacity( unsigned int player, unsigned int capacity );
	void		 PlayerAddTechnique( unsigned int player, unsigned int technique );
	void		 PlayerPurchaseBattleGear( unsigned int player, unsigned int gear, bool purchased );
	bool		 PlayerHasPlayerPurchasedBattleGear( unsigned int player, unsigned int gear );
	void		 PlayerSetName( unsigned int player, int text );
	void		 PlayerSetNameAsProfileName( unsigned int player );
	// The slot the player's statistics count toward in the score report; -1 leaves the player out.
	void		 PlayerContributeScoreToAnotherPlayer( unsigned int player, unsigned int otherPlayer );
	void		 PlayerOmitPlayerFromScoreReport( unsigned int player );
	void		 ResourceSetFoodCapacity( unsigned int player, unsigned int capacity );
	void		 ResourceSetFood( unsigned int player, unsigned int amount );
	void		 ResourceGetFood( unsigned int player, unsigned int &food );
	void		 ResourceAddFood( unsigned int player, unsigned int amount );
	void		 ResourceSetOreCapacity( unsigned int player, unsigned int capacity );
	void		 ResourceSetOre( unsigned int player, unsigned int amount );
	void		 ResourceGetOre( unsigned int player, unsigned int &ore );
	void		 ResourceAddOre( unsigned int player, unsigned int amount );
	void		 ResourceAddPower( unsigned int player, unsigned int levels );
	void		 ResourceGetPower( unsigned int player, unsigned int &levels );
	// A name that is not found leaves id unchanged.
	void		 GetObjectID( const Q_String &name, unsigned int &id );
	// Appends the named map waypoint (the origin for an unknown name) to the waypoint list; the new entry's id.
	unsigned int GetMapWaypointID( const Q_String &name );
	void		 GetMapWaypointID( const Q_String &name, unsigned int &id );
	// Removing an entry moves every later entry one place forward.
	void		 WaypointDestroy( unsigned int id );
	void		 VectorCreate( float x, float y, float z, unsigned int &id );
	void		 VectorModify( unsigned int id, float x, float y, float z );
	void		 VectorDestroy( unsigned int id );
	uint32_t	 GetWaypointCount() const { return static_cast<uint32_t>( waypoints.size() ); }
	uint32_t	 GetVectorCount() const { return static_cast<uint32_t>( vectors.size() ); }

	// Unit creation, removal and ownership (script/exports/UnitCreationExports.cpp). A failed creation writes
	// 0xFFFFFFFF to unitId; a type without a row, a player outside 0..9 or a non-finite value creates nothing.
	void UnitCreate( unsigned int type, unsigned int player, unsigned int &unitId, unsigned int waypoint, bool placeNear );
	void UnitCreateWithScale( unsigned int type, unsigned int player, unsigned int &unitId, unsigned int waypoint, float scale, bool placeNear );
	void UnitCreateAtLocation( unsigned int type, unsigned int player, unsigned int &unitId, float x, float y, bool placeNear );
	void UnitCreateAtLocationWithScale( unsigned int type, unsigned int player, unsigned int &unitId, float scale, float x, float y, float z, bool placeNear );
	void UnitCreateOnBuilding( unsigned int type, unsigned int player, unsigned int &unitId, unsigned int waypoint );
	void UnitCreateOnBuildingWithScale( unsigned int type, unsigned int player, unsigned int &unitId, unsigned int waypoint, float scale );
	void UnitCreateAtLocationOnBuilding( unsigned int type, unsigned int player, unsigned int &unitId, const Q_Vector &position );
	void UnitCreateAtLocationOnBuildingWithScale( unsigned int type, unsigned int player, unsigned int &unitId, const Q_Vector &position, float scale );
	void UnitKill( unsigned int unitId );
	void UnitKillAll( unsigned int player, unsigned int type );
	void UnitDelete( unsigned int unitId );
	void UnitSetCollision( unsigned int unitId, bool enable );
	void UnitSetPosition( unsigned int unitId, float x, float y );
	void UnitSetWaypoint( unsigned int unitId, unsigned int waypoint, bool placeNear );
	void UnitSetWaypointOnBuilding( unsigned int unitId, unsigned int waypoint );
	void UnitChangePlayer( unsigned int unitId, unsigned int player );
	void UnitMorphUnit( unsigned int unitId, unsigned int type, int player );

	// Unit movement and facing (script/exports/UnitMovementExports.cpp).
	void UnitMovePosition( unsigned int unitId, float x, float y, bool run, bool wait, bool queue, bool noEngage );
	void UnitMoveWaypoint( unsigned int unitId, unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage );
	void UnitMoveWaypointAndClearArea( unsigned int unitId, unsigned int waypoint, bool run, bool allPlayers, bool wait, bool queue, bool noEngage );
	void UnitMoveWaypointOnBuilding( unsigned int unitId, unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage );
	void UnitMoveToUnit( unsigned int unitId, unsigned int targetUnitId, bool run, bool queue, bool noEngage );
	void UnitMoveToBuilding( unsigned int unitId, unsigned int buildingId, bool run, bool queue, bool noEngage );
	void UnitMoveToGatherpoint( unsigned int unitId, unsigned int buildingId );
	void UnitPatrolToWaypoint( unsigned int unitId, unsigned int waypoint, bool run, bool queue, bool noEngage );
	void UnitPatrolToWaypointOnBuilding( unsigned int unitId, unsigned int waypoint, bool run, bool queue, bool noEngage );
	void UnitFacePosition( unsigned int unitId, float x, float y, bool wait );
	void UnitFaceWaypoint( unsigned int unitId, unsigned int waypoint, bool wait );
	void UnitFaceUnit( unsigned int unitId, unsigned int targetUnitId, bool wait );
	void UnitSetIdle( unsigned int unitId );
	void UnitSetReadyMelee( unsigned int unitId );
	void UnitPrepareUnitForFramedCinematicShot( unsigned int unitId, unsigned int frameWaypoint, float radius, unsigned int startWaypoint, bool run, bool placeNear, bool queue, bool noEngage );

	// Unit combat, guard and work (script/exports/UnitCombatExports.cpp).
	void UnitAttackUnit( unsigned int unitId, unsigned int targetUnitId, bool wait );
	void UnitAdvAttackUnit( unsigned int unitId, unsigned int targetUnitId, bool run, bool queue, bool noEngage, bool wait );
	void UnitAttackBuilding( unsigned int unitId, unsigned int buildingId, bool wait );
	void UnitAdvAttackBuilding( unsigned int unitId, unsigned int buildingId, bool run, bool queue, bool noEngage, bool wait );
	void UnitAttackObject( unsigned int unitId, unsigned int objectId, bool wait );
	void UnitAttackPlayerUnit( unsigned int unitId, unsigned int player, bool queue );
	void UnitGuardUnit( unsigned int unitId, unsigned int targetUnitId, bool run, bool queue );
	void UnitGuardBuilding( unsigned int unitId, unsigned int buildingId, bool run, bool queue );
	void UnitGuardLocation( unsigned int unitId, float x, float y, bool run, bool queue );
	void UnitGuardObject( unsigned int unitId, unsigned int objectId, bool run, bool queue );
	void UnitGuardWaypoint( unsigned int unitId, unsigned int waypoint, bool run, bool queue );
	void UnitStandGuard( unsigned int unitId, bool run, bool queue );
	void UnitStandGround( unsigned int unitId, bool run, bool queue );
	void UnitGarrisonBuilding( unsigned int unitId, unsigned int buildingId );
	void UnitMineSuppliesObject( unsigned int unitId, unsigned int objectId, bool noEngage, bool run );
	void UnitConstructBuilding( unsigned int unitId, unsigned int buildingId, bool run, bool queue, bool noEngage );
	void UnitPlaceWarpost( unsigned int unitId, float x, float y, float angle, bool run, bool queue, bool noEngage );
	void UnitPlaceWarpost( unsigned int unitId, unsigned int waypoint, float angle, bool run, bool queue, bool noEngage );
	void UnitBombardLocation( unsigned int unitId, float x, float y, float radius );
	void UnitBombardWaypoint( unsigned int unitId, unsigned int waypoint, float radius );
	void BatteringRamAttackObject( unsigned int ramUnitId, unsigned int objectId );
	void UnitClearTarget( unsigned int unitId );

	// Unit events (script/events/UnitEvents.cpp).
	void RegisterUnitSelected( unsigned int unitId );
	void RegisterUnitDeselected( unsigned int unitId );
	void RegisterUnitKilled( unsigned int unitId );
	void RegisterUnitHealthAbove( unsigned int unitId, unsigned int health );
	void RegisterUnitHealthBelow( unsigned int unitId, unsigned int health );
	void RegisterUnitHealthAbovePercentage( unsigned int unitId, float percent );
	void RegisterUnitHealthBelowPercentage( unsigned int unitId, float percent );
	void RegisterUnitIdle( unsigned int unitId );
	void RegisterUnitInLOS( unsigned int unitId, unsigned int player );
	void RegisterAnimationComplete( unsigned int unitId, unsigned int animation );
	void RegisterUnitMounted( unsigned int unitId );
	void RegisterUnitNearUnit( unsigned int unitId, unsigned int otherId, float radius );
	void RegisterUnitLevelsUp( unsigned int unitId, unsigned int level );
	void RegisterRangerFreedFromWeb( unsigned int unitId );
	void RegisterUnitHasOrderType( unsigned int unitId, unsigned int order );
	void RegisterUnitHasRunOrder( unsigned int unitId );
	void RegisterUnitHasAttackMoveOrder( unsigned int unitId );
	void RegisterBattleGearReady( unsigned int unitId, unsigned int gear );
	void RegisterBattleGearActivated( unsigned int unitId, unsigned int gear );
	void RegisterBattleGearDeactivated( unsigned int unitId, unsigned int gear );
	void RegisterUnitAffectedBySpellType( unsigned int unitId, unsigned int spell );

	// Computer-opponent switches (script/exports/AIExports.cpp). Players 0..8; the five first setters are
	// remembered in the interface even for a slot without a computer player.
	void EnableAIBuilding( unsigned int player, bool on );
	void EnableAITraining( unsigned int player, bool on );
	void EnableAIHarvesting( unsigned int player, bool on );
	void EnableAIFighting( unsigned int player, bool on );
	void EnableAIWorkerFighting( unsigned int player, bool on );
	void EnableAIFreeTraining( unsigned int player, bool on );
	void EnableAIFreeUnitDefense( unsigned int player, bool on );
	void EnableAIBattleGearUsage( unsigned int player, bool on );
	void EnableAIExpansion( unsigned int player, bool on );
	void EnableAIArmageddon( unsigned int player, bool on );
	// Exports without effect.
	void EnableAICorruption( unsigned int player, bool on );
	void EnableAIRebuildOnly( unsigned int player, bool on );
	void UnitExtinguishFire( unsigned int unitId, unsigned int value );
	bool IsAIBuildingEnabled( unsigned int player ) const;
	bool IsAITrainingEnabled( unsigned int player ) const;
	bool IsAIHarvestingEnabled( unsigned int player ) const;
	bool IsAIFightingEnabled( unsigned int player ) const;
	bool IsAIWorkerFightingEnabled( unsigned int player ) const;
	bool IsAIFreeUnitDefenseEnabled( unsigned int player ) const;
	bool IsAIBattleGearUsageEnabled( unsigned int player ) const;
	bool IsAIExpansionEnabled( unsigned int player ) const;
	bool IsAIArmageddonEnabled( unsigned int player ) const;
	// Player 0xFFFFFFFF: every active computer player.
	void EnableAIUnitTraining( unsigned int player, unsigned int unitType, bool allowed );
	void LimitAIBuildings( unsigned int player, unsigned int buildingType, unsigned int limit );
	void ResetAIBuildingsDefault( unsigned int player );
	void ForceAIUpdate( unsigned int player );
	// The remembered switch of a slot 0..8 (building, fighting, training, harvesting, worker fighting); false outside.
	bool GetRememberedAISwitch( unsigned int player, unsigned int table ) const;

	// War parties of a computer player (script/exports/WarPartyExports.cpp); a creator writes 0xFFFFFFFF when refused.
	void CreateAssaultWarParty( unsigned int player, unsigned int &warPartyId );
	void CreateAssaultFlankWarParty( unsigned int player, unsigned int &warPartyId );
	void CreateChargeWarParty( unsigned int player, unsigned int &warPartyId );
	void CreateRaidingWarParty( unsigned int player, unsigned int &warPartyId );
	void CreateRaidFlankWarParty( unsigned int player, unsigned int &warPartyId );
	void CreateAssaultDoubleFlankWarParty( unsigned int player, unsigned int &warPartyId );
	void CreateRaidFixWarParty( unsigned int player, unsigned int &warPartyId );
	void CreateScoutWarParty( unsigned int player, unsigned int &warPartyId );
	void CreateRaidDistractWarParty( unsigned int player, unsigned int &warPartyId );
	void AddUnitToWarParty( unsigned int player, unsigned int warPartyId, unsigned int unitId );
	void DeployWarPartyToPosition( unsigned int player, unsigned int warPartyId, float x, float y, float z );
	void DeployWarPartyToUnit( unsigned int player, unsigned int warPartyId, unsigned int unitId );
	void DeployWarPartyToBuilding( unsigned int player, unsigned int warPartyId, unsigned int buildingId );
	void DeployWarPartyToObject( unsigned int player, unsigned int warPartyId, unsigned int objectId );
	void DeployWarPartyToWayPoint( unsigned int player, unsigned int warPartyId, unsigned int waypoint );
	void DeployWarPartyToPlayerID( unsigned int player, unsigned int warPartyId, unsigned int targetPlayer );
	void DeployWarPartyToLargestThreat( unsigned int player, unsigned int warPartyId );
	// Adds the living members to count (not reset first).
	void AIWarPartyGetNumUnits( unsigned int player, unsigned int warPartyId, unsigned int &count );
	void AIWarPartyDeleteWarParty( unsigned int player, unsigned int warPartyId );
	void AIWarPartyClearOrders( unsigned int player, unsigned int warPartyId );
	void AIWarPartyConvergeWaypoint( unsigned int player, unsigned int warPartyId, unsigned int waypoint, bool flag1, bool flag2, bool queue );
	void AIWarPartyMoveToWaypoint( unsigned int player, unsigned int warPartyId, unsigned int waypoint, bool flag1, bool flag2, bool queue );
	void AIWarPartyAttackWithFocus( unsigned int player, unsigned int warPartyId, unsigned int waypoint, float radius, bool flag1, bool flag2, bool queue );
	void AIWarPartyWaitForOrders( unsigned int player, unsigned int warPartyId, bool queue );
	void AIWarPartyPatrol( unsigned int player, unsigned int warPartyId, unsigned int waypoint, bool flag1, bool flag2, bool queue );
	void AIWarPartyGuardUnit( unsigned int player, unsigned int warPartyId, unsigned int unitId, bool flag1, bool flag2, bool queue );
	void AIWarPartyGuardBuilding( unsigned int player, unsigned int warPartyId, unsigned int buildingId, bool flag1, bool flag2, bool queue );
	void AIWarPartyGuardObject( unsigned int player, unsigned int warPartyId, unsigned int objectId, bool flag1, bool flag2, bool queue );
	void AIWarPartyGuardWaypoint( unsigned int player, unsigned int warPartyId, unsigned int waypoint, bool flag1, bool flag2, bool queue );
	void ClearWarPartyAttackFocusList( unsigned int player, unsigned int warPartyId );
	void ResetWarPartyAttackFocusList( unsigned int player, unsigned int warPartyId );
	void AddWarPartyAttackFocusType( unsigned int player, unsigned int warPartyId, int focus, unsigned int targetPlayer, int unitType, int buildingType );

	// Buildings (script/exports/BuildingExports.cpp). Building types 0..41, players 0..8, command slots 0..11;
	// anything else does nothing, and a getter leaves its output as it was.
	unsigned int BuildingCreateBuilding( unsigned int buildingType, unsigned int player, float x, float y, float angle, bool complete );
	unsigned int BuildingCreateBuildingAtWaypoint( unsigned int buildingType, unsigned int player, unsigned int waypoint, float angle, bool complete );
	void		 BuildingDeleteBuilding( unsigned int buildingId );
	void		 BuildingDeleteAll( unsigned int player );
	void		 BuildingChangePlayer( unsigned int buildingId, unsigned int player );
	void		 BuildingMorphBuilding( unsigned int &buildingId, unsigned int buildingType, int player );
	void		 BuildingSetHealthPct( unsigned int buildingId, unsigned int percent );
	void		 BuildingSetFireValue( unsigned int buildingId, float value, unsigned int player );
	void		 BuildingFlash( unsigned int buildingId, float seconds, const Q_Color &colour, unsigned int value, float strength );
	void		 BuildingSetInvincible( unsigned int buildingId, bool on );
	void		 BuildingSetRevealed( unsigned int buildingId, bool on );
	void		 BuildingEnableGlobalBuildingDamage( bool on );
	void		 BuildingEnableLOS( unsigned int buildingId );
	void		 BuildingDisableLOS( unsigned int buildingId );
	void		 BuildingSetContainedResource( unsigned int buildingId, float amount );
	void		 BuildingGetAttachedResourceID( unsigned int buildingId, unsigned int &objectId );
	void		 BuildingSetCorruptionEpicenter( unsigned int waypoint, bool on );
	void		 BuildingSetBuildingCorruption( unsigned int buildingId, bool on );
	void		 BuildingAddUnit( unsigned int buildingType, unsigned int unitType );
	void		 BuildingAddUnitToIndex( unsigned int buildingType, unsigned int unitType, unsigned int index );
	void		 BuildingRemoveUnit( unsigned int buildingType, unsigned int unitType );
	void		 BuildingEnableTechnique( int buildingType, int technique, bool on );
	void		 BuildingGetBuildingCost( int buildingType, unsigned int &food, unsigned int &ore );
	void		 BuildingGetNumBuildingsOfType( unsigned int player, int buildingType, unsigned int &count );
	void		 BuildingGetFirstBuildingOfType( unsigned int player, int buildingType, unsigned int &buildingId );
	void		 BuildingGetNumFoodDropOffBuildings( unsigned int player, unsigned int &count );
	// Player 0xFFFFFFFF counts every player's buildings.
	void		 BuildingGetNumBuildingsNearWaypoint( unsigned int player, unsigned int waypoint, float radius, unsigned int &count );
	void		 BuildingGetFirstBuildingOfTypeNearWaypoint( int buildingType, unsigned int player, unsigned int waypoint, float radius, unsigned int &buildingId );
	unsigned int BuildingGetPlayerID( unsigned int buildingId );
	bool		 BuildingIsBuildingKilled( unsigned int buildingId );
	void		 BuildingFireCatapult( unsigned int buildingId, unsigned int waypoint, bool force );
	void		 BuildingSetCatapultInCinematicMode( bool on );
	void		 BuildingSetCatapultInNoWaitMode( bool on );
	// Every player's synchronised building entry is cleared; the local selection and highlight go too.
	void		 BuildingDeselectAll();

	// Map objects, places of power, magic radii and projectiles (script/exports/ObjectExports.cpp).
	unsigned int ObjectCreateObject( int type, unsigned int player, float x, float y, float angle );
	void		 ObjectCreate( unsigned int type, unsigned int player, unsigned int &objectId, unsigned int waypoint, float angle );
	void		 ObjectKillObject( unsigned int objectId );
	void		 ObjectDeleteObject( unsigned int objectId );
	// Every player's synchronised object entry is cleared; the local selection and highlight go too.
	void		 ObjectDeselectAll();
	// Animations 0..7.
	void		 ObjectPlayAnimation( unsigned int objectId, unsigned int animation, unsigned int variant );
	void		 ObjectFlash( unsigned int objectId, float seconds, const Q_Color &colour, unsigned int value, float strength );
	void		 ObjectSetDestroyable( unsigned int objectId, bool on );
	void		 ObjectSetDestroyableByUnitType( unsigned int objectId, int unitType );
	void		 ObjectEnableWalkableMesh( unsigned int objectId, bool on );
	void		 ObjectSetContainedFood( unsigned int objectId, float amount );
	void		 ObjectSetContainedOre( unsigned int objectId, float amount );
	void		 ObjectAddFood( unsigned int objectId, float amount );
	void		 ObjectAddOre( unsigned int objectId, float amount );
	void		 ObjectSetObjectCorruption( unsigned int objectId, bool on );
	void		 ObjectEnableScriptedEffectAttachments( unsigned int objectId, bool on );
	void		 ObjectEnableLOS( unsigned int objectId );
	void		 ObjectDisableLOS( unsigned int objectId );
	void		 ObjectSetInvincible( unsigned int objectId, bool on );
	void		 ObjectSetHealth( unsigned int objectId, float health );
	void		 ObjectSetHealthPercent( unsigned int objectId, float percent );
	void		 ObjectGetHealth( unsigned int objectId, float &health );
	// A fraction 0..1.
	void		 ObjectGetHealthPercent( unsigned int objectId, float &fraction );
	void		 ObjectGetMaxHealth( unsigned int objectId, float &health );
	void		 ObjectStartCrossFade( unsigned int objectId, unsigned int ms, float targetAlpha );
	void		 ObjectInitMeshes( unsigned int objectId, float alpha, bool alsoVisual );
	void		 ObjectBattleGearGiveBattleGear( unsigned int objectId, int gear );
	void		 ObjectBattleGearRemoveBattleGear( unsigned int objectId, int gear );
	void		 ObjectBattleGearActivate( unsigned int objectId, int gear );
	void		 ObjectBattleGearDeactivate( unsigned int objectId, int gear );
	void		 PlaceOfPowerCreateAtObject( int type, unsigned int objectId );
	void		 PlaceOfPowerCreateAtBuilding( int type, unsigned int buildingId );
	void		 PlaceOfPowerSetPlayerIDAtObject( unsigned int objectId, unsigned int player );
	void		 PlaceOfPowerSetPlayerIDAtBuilding( unsigned int buildingId, unsigned int player );
	void		 GrowingMagicRadiusCreateKillUnits( unsigned int player, unsigned int waypoint, float radius, float seconds );
	void		 GrowingMagicRadiusCreateDamageUnits( unsigned int player, unsigned int waypoint, float radius, float seconds, float damage, bool flag );
	void		 GrowingMagicRadiusCreateKnockbackUnits( unsigned int player, unsigned int waypoint, float radius, float seconds, float value1, float value2, bool flag );
	void		 SetRoadblockPassability( unsigned int roadblock, bool passable );
	// Exports without effect.
	void		 PlaceFightHere( float x, float y );
	void		 PlaceLookHere( float x, float y );
	void		 ProjectileLaunchProjectile( unsigned int projectileType, unsigned int fromWaypoint, unsigned int toWaypoint, unsigned int player, float value );

	// Units in an area and unit queries (script/exports/UnitQueryExports.cpp). Player 0xFFFFFFFF: every player
	// (never a match for the first-unit queries).
	void UnitMoveAllUnitsInRadiusWaypoint( unsigned int player, unsigned int waypoint, float radius, unsigned int targetWaypoint, bool run, bool noEngage );
	void UnitStandGroundAllUnitsInRadiusWaypoint( unsigned int player, unsigned int waypoint, float radius );
	void UnitGetFirstUnitOfTypeNearWaypoint( unsigned int type, unsigned int waypoint, unsigned int player, float radius, unsigned int &unitId );
	void UnitGetFirstUnitNearWaypoint( unsigned int waypoint, unsigned int player, float radius, unsigned int &unitId );
	void UnitGetNumUnitsOfTypeNearWaypoint( unsigned int type, unsigned int waypoint, unsigned int player, float radius, unsigned int &count );
	void UnitGetNumUnitsNearWaypoint( unsigned int player, unsigned int waypoint, float radius, unsigned int &count );
	void UnitGetNumUnitsOfType( unsigned int type, unsigned int player, unsigned int &count );
	void UnitGetTotalUnitsOnSide( unsigned int player, unsigned int &count );
	void UnitGetIDFromType( unsigned int &unitId, unsigned int player, unsigned int type );

	// Unit state (script/exports/UnitStateExports.cpp).
	void UnitGetHealth( unsigned int unitId, unsigned int &percent );
	void UnitSetHealth( unsigned int unitId, unsigned int percent );
	void UnitAddHealth( unsigned int unitId, float amount );
	void UnitGetMaxHealth( unsigned int type, unsigned int &maxHealth );
	void UnitSetInvincible( unsigned int unitId, bool invincible );
	void UnitGetExperience( unsigned int unitId, float &experience );
	void UnitAddExperience( unsigned int unitId, float amount );
	void UnitSetExperienceLevel( unsigned int unitId, unsigned int level );
	void UnitSetUnitVisible( unsigned int unitId, bool visible );
	void UnitHide( unsigned int unitId, bool hide, bool altState );
	void UnitHideAll( bool hide, bool altState );
	void UnitEnableLOS( unsigned int unitId );
	void UnitDisableLOS( unsigned int unitId );
	void UnitIsUnitInLOS( unsigned int unitId, unsigned int player, unsigned int &visible );
	bool UnitIsUnitAlive( unsigned int unitId );
	void UnitGetType( unsigned int unitId, unsigned int &type );
	void UnitGetUnitCost( unsigned int type, unsigned int &food, unsigned int &ore, unsigned int &power );
	void UnitAddCarriedOre( unsigned int unitId, float amount );
	void UnitEnableGlobalUnitDamage( bool enable );
	void UnitSetTypeEnabled( unsigned int type, bool enable );

	// Building and map-object events (script/events/BuildingEvents.cpp).
	void RegisterBuildingSelected( unsigned int buildingId );
	void RegisterBuildingDeselected( unsigned int buildingId );
	void RegisterBuildingKilled( unsigned int buildingId );
	void RegisterBuildingHealthAbove( unsigned int buildingId, unsigned int hitPoints );
	void RegisterBuildingHealthBelow( unsigned int buildingId, unsigned int hitPoints );
	void RegisterBuildingHealthAbovePercentage( unsigned int buildingId, float percent );
	void RegisterBuildingHealthBelowPercentage( unsigned int buildingId, float percent );
	void RegisterBuildingDoneTraining( unsigned int buildingId );
	void RegisterBuildingInLOS( unsigned int buildingId, unsigned int player );
	void RegisterUnitEnteredBuilding( unsigned int a, unsigned int b );
	void RegisterBuildingIsEmpty( unsigned int buildingId );
	void RegisterObjectDestroyed( unsigned int objectId );
	void RegisterBuildingFireAboveValue( unsigned int buildingId, float value );
	void RegisterBuildingFireBelowValue( unsigned int buildingId, float value );
	void RegisterBuildingPlacement( unsigned int player, unsigned int buildingType );
	void RegisterBuildingTypeIsConstructing( unsigned int player, unsigned int buildingType );
	void RegisterForestAlertTriggered( unsigned int objectId );
	void RegisterPlayerGainedPlaceOfPowerAtObject( unsigned int player, unsigned int objectId );
	void RegisterPlayerGainedPlaceOfPowerAtBuilding( unsigned int player, unsigned int buildingId );
	void RegisterPlayerLostPlaceOfPowerAtObject( unsigned int player, unsigned int objectId );
	void RegisterPlayerLostPlaceOfPowerAtBuilding( unsigned int player, unsigned int buildingId );
	void RegisterGiantCatapultReadyToFire( unsigned int buildingId );
	void RegisterBuildingHasBeenFullyConstructed( unsigned int buildingId );
	void RegisterObjectInLOS( unsigned int objectId, unsigned int player );
	void RegisterObjectHealthBelowPercentage( unsigned int objectId, float percent );
	void RegisterObjectHealthAbovePercentage( unsigned int objectId, float percent );
	void RegisterObjectMoving( unsigned int objectId );
	void RegisterBuildingDestroyed( unsigned int buildingId );

	// Player, count and resource events (script/events/PlayerEvents.cpp). Players 0..9; other slots never hold.
	void RegisterUnitTypeSelected( unsigned int unitType, unsigned int player );
	void RegisterBuildingTypeSelected( unsigned int buildingType, unsigned int player );
	void RegisterAllBuildingsDead( unsigned int player );
	void RegisterAllUnitsDead( unsigned int player );
	void RegisterEverythingDead( unsigned int player );
	void RegisterNumBuildingsBuilt( unsigned int player, unsigned int count, int buildingType );
	void RegisterNumUnitsLost( unsigned int player, unsigned int count, BSE_OPERATORS op, int byPlayer );
	void RegisterNumBuildingsLost( unsigned int player, unsigned int count, BSE_OPERATORS op, int byPlayer );
	void RegisterTotalFoodStored( unsigned int player, unsigned int amount );
	void RegisterTotalOreStored( unsigned int player, unsigned int amount );
	void RegisterFoodCollected( unsigned int player, unsigned int amount );
	void RegisterOreCollected( unsigned int player, unsigned int amount );
	// The tag comes back as the event's second word.
	void RegisterNumUnitsOnSide( unsigned int player, unsigned int count, unsigned int tag, BSE_OPERATORS op, int unitType );
	void RegisterUnitTypeEnteredBuildingType( unsigned int a, unsigned int b, unsigned int c );
	void RegisterTechniqueLearned( unsigned int player, unsigned int technique );
	void RegisterTechniqueStarted( unsigned int a, unsigned int b );
	void RegisterPlayerDisabled( unsigned int player );
	void RegisterPowerStored( unsigned int player, unsigned int amount );
	void RegisterProductionHalted( unsigned int player, unsigned int buildingType, unsigned int unitType );
	void RegisterBattleGearLearned( unsigned int player, unsigned int gear );
	void RegisterPopulationReached( unsigned int player, unsigned int population );
	void RegisterTotalFatePoints( unsigned int player, unsigned int amount, BSE_OPERATORS op );
	void RegisterUnitTrainingStartedForType( unsigned int player, unsigned int unitType );
	void RegisterTotalWorkersHired( unsigned int player, unsigned int count, BSE_OPERATORS op );
	void RegisterTotalSoldiersTrained( unsigned int player, unsigned int count, BSE_OPERATORS op );
	void RegisterPlayerMiningOre( unsigned int player );
	void RegisterPlayerHarvestingFood( unsigned int player );

	// Area events (script/events/AreaEvents.cpp): a candidate exactly at the radius counts.
	void RegisterPlayerNearWaypoint( unsigned int player, unsigned int waypoint, unsigned int radius );
	void RegisterUnitNearWaypoint( unsigned int unitId, unsigned int waypoint, unsigned int radius );
	void RegisterUnitTypeNearWaypoint( unsigned int unitType, unsigned int count, unsigned int waypoint, unsigned int radius );
	void RegisterNumUnitsNearWaypoint( unsigned int count, unsigned int player, unsigned int waypoint, float radius );
	void RegisterNumBuildingsNearWaypoint( unsigned int count, unsigned int player, unsigned int waypoint, float radius, BSE_OPERATORS op, unsigned int extra );
	void RegisterUnitNearPlayerUnit( unsigned int unitId, unsigned int player, float radius );
	void RegisterPlayerVisibleNearWaypoint( unsigned int player, unsigned int waypoint, float radius, unsigned int viewer );

	// Timer, camera, input and war-party events (script/events/TimerEvents.cpp).
	void RegisterLocationOnScreen( float x, float y, float radius, unsigned int id );
	void RegisterCameraPathCompleted();
	void RegisterWeatherIsTimeOfDay( float time );
	void RegisterNextKeyEvent();
	void RegisterPrevKeyEvent();
	void RegisterAIWarPartyDisbanded( unsigned int player, unsigned int warParty );
	void RegisterScriptTimerCompleted();
	void RegsiterAIWarPartyHasCompletedOrder( unsigned int player, unsigned int warParty, unsigned int order );
	void RegisterAIWarPartyAverageHealthReached( unsigned int player, unsigned int warParty, unsigned int divisor, float health, unsigned int op );
	void RegisterPlayerScrolledWithKeyboard();
	void RegisterPlayerScrolledMinimapWaypoint( unsigned int waypoint, float radius );
	void RegisterBuildingPlacementStartedForType( unsigned int type );
	void RegisterWarpostPlacementStarted();
	void RegisterFatePowerTargettingStartedForType( unsigned int spell );
	void RegisterFatePowersActivated();
	// Whether a record of the kind is registered (the script-input commands a machine writes).
	bool HasEventOfType( uint32_t type ) const;

private:
	// The blocking waits (script/exports/UnitWaitExports.cpp): park the calling script until the unit has
	// stopped its move, faces the point, or has run out of orders.
	static void WaitForArrival( uint32_t unitId, float x, float y );
	static void WaitForFacing( uint32_t unitId, float x, float y );
	static void WaitForIdle( uint32_t unitId );
	// The nearest-unit filter of UnitAttackPlayerUnit: data points at the wanted player and the regions.
	static bool ClosestPlayerUnitFunc( uint32_t slot, void *data );
	// The proximity callbacks of the building and unit area searches (data: the export's search record).
	static bool FindBuildingCountInRadiusFunc( uint32_t slot, void *data );
	static bool FindBuildingInRadiusFunc( uint32_t slot, void *data );
	static bool MoveUnitsToPosition( uint32_t slot, void *data );
	static bool StandGroundUnits( uint32_t slot, void *data );
	static bool FindUnitInRadiusFunc( uint32_t slot, void *data );
	static bool FindUnitCountInRadiusFunc( uint32_t slot, void *data );
	void		CreateWarParty( uint32_t player, int32_t kind, unsigned int &warPartyId );
	void		AppendWords( uint32_t kind, std::initializer_list<uint32_t> words );
	void		RegisterUnitEvent( uint32_t kind, uint32_t unitId );
	void		RegisterPlainEvent( uint32_t kind );

	void Clear();
	bool PreLoad() { return true; }
	void UpdateEvents();
	void AppendEvent( ScriptEvent *event );
	void RemoveEventAt( size_t index );

	SetupFunc				   setupFunc;
	EventFunc				   eventFunc;
	SkipFunc				   skipFunc;
	AbortFunc				   abortFunc;
	SaveFunc				   saveFunc;
	LoadFunc				   loadFunc;
	uint8_t					   eventsPaused;
	int32_t					   scriptStatus;
	std::vector<Position>	   waypoints;
	std::vector<Position>	   vectors;
	std::vector<ScriptEvent *> events;
	int32_t					   reserved[2];
	uint8_t					   cinematicMode;
	uint8_t					   scriptCameraActive;
	uint32_t				   savedGameSpeed;
	uint32_t				   savedAlliances[9];
	uint32_t				   savedNeutrals[9];
	uint8_t					   aiBuilding[9];
	uint8_t					   aiFighting[9];
	uint8_t					   aiTraining[9];
	uint8_t					   aiHarvesting[9];
	uint8_t					   aiWorkerFighting[9];
	uint8_t					   alliancesSaved;
	std::vector<uint32_t>	   unitGroup;
	// The event pass in progress: the next record and the end of the records there at its start.
	size_t					   passCursor = 0;
	size_t					   passLimit = 0;
};

#endif
