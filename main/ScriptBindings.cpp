/*
 * Ties the script manager to the rest of the game in both directions. BindScripts registers the
 * scripts' simulation step, state hash, save section and continuation entry, and hands other
 * systems the calls that reach the scripts; the script services table lets scripts drive cameras,
 * overlays, dialogue, audio, the HUD and selections. What only the local machine can see, such as
 * a location on screen, goes out as a queued command, and RunScriptInput applies it when the
 * command is run. The level set-up wraps whatever function was bound before it, so that one has to
 * be installed before BindScripts runs.
 */
#include "main/ScriptBindings.h"
#include "base/Q_Quaternion.h"
#include "database/DatLoader.h"
#include "database/NamedRecords.h"
#include "effects/EffectInstanceManager.h"
#include "hud/DialoguePortraitPanel.h"
#include "hud/HotkeyActions.h"
#include "main/LandedBindings.h"
#include "render/device/Q_Light.h"
#include "render/device/Q_LightManager.h"

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "audio/AudioManager.h"
#include "audio/DialogueSystem.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"
#include "base/Q_File.h"
#include "buildings/BuildingServices.h"
#include "hud/GameCamera.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/HotkeyBinder.h"
#include "hud/KeyBindingTable.h"
#include "hud/CinematicTextOverlay.h"
#include "hud/Objectives.h"
#include "hud/MinimapView.h"
#include "hud/ScreenFader.h"
#include "hud/SelectionManager.h"
#include "app/GameClock.h"
#include "base/Q_Color.h"
#include "base/Q_Vector.h"
#include "world/CameraPath.h"
#include <algorithm>
#include <vector>
#include "hud/Minimap.h"
#include "hud/ScriptCamera.h"
#include "main/MinimapBindings.h"
#include "menus/InGameScreens.h"
#include "menus/MenuManager.h"
#include "pathing/PlacementQueries.h"
#include "persist/ProfileManager.h"
#include "net/CommandServices.h"
#include "net/GameCommandQueue.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveSections.h"
#include "script/LevelScriptData.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "script/ScriptEvent.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/CatapultServices.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "script/ScriptThreadScheduler.h"
#include "units/LevelSpawners.h"
#include "script/ScriptGroupTable.h"
#include "units/Unit.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"

namespace {

// Advances the scripts once per simulation step. The step's two arguments are not used, as the
// script manager takes none.
class ScriptsStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t, uint32_t ) override { g_ScriptManager.Update(); }
};

// Puts the script manager's state and then the level's script data into the state hash. The order
// is fixed here so that machines comparing their hashes build them alike.
class ScriptsHash : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override {
		g_ScriptManager.AddToStateHash( hash );
		g_LevelScriptData.AddToStateHash( hash );
	}
};

// The registries keep the addresses of these two objects, so they are statics that live as long as
// the program.
ScriptsStep s_ScriptsStep;
ScriptsHash s_ScriptsHash;
// The level set-up function that was bound before the wrapper below took its place; null when
// there was none.
void ( *s_SetUpLevelObjects )( bool newGame ) = nullptr;

/*
================
LoadLevelScriptData

The spawners come from the sorted records; the level's records are freed.
================
*/
bool LoadLevelScriptData() {
	g_LevelScriptData.Clear();
	g_LevelScriptData.Fill();
	// The spawners of the level before are dropped here, so loading another level does not add to
	// them.
	g_UnitSpawnerManager.Reset();
	for ( uint32_t i = 0; i < g_LevelScriptData.GetSpawnerCount(); i++ ) {
		const LevelSpawnerPoint *p = g_LevelScriptData.GetSpawnerRecord( i );
		UnitSpawnerRecord		 r;
		r.position = p->position;
		r.nameIndex = p->nameIndex;
		// The record's general field valueA carries the spawner's maximum.
		r.maximum = p->valueA;
		r.ambientKind = p->spawnerKind;
		r.radius = p->radius;
		g_UnitSpawnerManager.AddSpawner( r );
	}
	return true;
}

// The level's objects, then the name tables that name them.
void SetUpLevelObjectsAndNames( bool newGame ) {
	// The function bound earlier runs first; without one, only the script manager's tables are
	// loaded.
	if ( s_SetUpLevelObjects != nullptr ) {
		s_SetUpLevelObjects( newGame );
	}
	g_ScriptManager.LoadWaypoints();
	g_ScriptManager.LoadCameraWaypoints();
	g_ScriptManager.LoadCameraPaths();
	g_ScriptManager.LoadCameraBoundaries();
}

// The input kinds that travel in the commands. The skip is not one of those IsScriptInputKind is
// asked about, so the functions below test for it separately.
constexpr uint8_t SCRIPT_INPUT_USER_SKIP = 0;
constexpr uint8_t SCRIPT_INPUT_LOCATION_ON_SCREEN = 43;
constexpr uint8_t SCRIPT_INPUT_FATE_POWERS = 101;

// A player's skip, from a human taking part, is latched for the next script update on every machine; the
// other kinds set the sender's own input latch.
bool RunScriptInput( int32_t sender, uint8_t kind, int32_t value, float x, float y, float z ) {
	// The sender's range is checked here because it indexes the set-up slots just below. An
	// unknown kind or a bad sender is refused without touching any script state.
	if ( ( kind != SCRIPT_INPUT_USER_SKIP && !ScriptManager::IsScriptInputKind( kind ) ) || sender < 0 || sender >= GameSetup::NUM_PLAYER_SLOTS ) {
		return false;
	}
	const GameSetupSlot &slot = g_GameSetup.slots[sender];
	// A slot that takes no part, or that a computer plays, cannot feed input to the scripts.
	if ( slot.takingPart == 0 || slot.playerType != GameSetup::PLAYER_TYPE_HUMAN ) {
		return false;
	}
	if ( kind != SCRIPT_INPUT_USER_SKIP ) {
		return g_ScriptManager.SetInputLatch( sender, kind, value, x, y, z );
	}
	g_ScriptManager.RequestUserSkip();
	return true;
}

// The skip always; any other kind only while a loaded script has a record of it.
bool WantsScriptInput( uint8_t kind ) {
	return kind == SCRIPT_INPUT_USER_SKIP || g_ScriptManager.WantsScriptInput( kind );
}

// The registered locations in the local view last frame (presentation, this machine only).
std::vector<uint32_t> s_LocationsInView;

// Each registered location that came into the local view since the last frame is reported once, as script
// input 43 with its id; the command sets this player's latch in the step on every machine.
void ReportLocationsEnteringView() {
	std::vector<uint32_t> now;
	// Without a rasterizer the list stays empty, and the swap below then forgets the earlier one.
	// Whatever is in view once it is up counts as newly entered.
	if ( Q_Rasterizer::IsInitialised() ) {
		g_ScriptManager.CollectLocationsInView( []( const Q_Vector &c, float r ) { return Q_Rasterizer::IsSphereInFrustum( c, r ); }, now );
	}
	for ( const uint32_t id : now ) {
		// Compares this frame with the last: with 3 and 5 before and 5 and 8 now, only 8 is sent.
		// Location 3 drops off the list and is reported again if it comes back into view.
		if ( std::find( s_LocationsInView.begin(), s_LocationsInView.end(), id ) == s_LocationsInView.end() ) {
			g_GameCommandQueue.WriteScriptInput( SCRIPT_INPUT_LOCATION_ON_SCREEN, static_cast<int32_t>( id ), 0.0f, 0.0f, 0.0f );
		}
	}
	s_LocationsInView.swap( now );
}

// The console's fate-power panel as last reported (presentation, this machine only).
bool s_FatePanelReported = false;

// A change of the fate-power panel is reported as script input 101 (1 open, 0 closed) once a script watches it.
void ReportFatePowerPanel() {
	// The cast gives null when there is no console or it is of another class, and both count as a
	// closed panel.
	const GameConsole *c = dynamic_cast<const GameConsole *>( g_GameInterface.console );
	const bool		   open = c != nullptr && c->IsSpellPanelOpen();
	// The new state is noted only when the command was accepted; otherwise the comparison fails
	// again next frame and the report is retried. A panel opened before any script watches it is
	// thus reported later, while one opened and closed in the meantime sends nothing.
	if ( open != s_FatePanelReported &&
		 g_GameCommandQueue.WriteScriptInput( SCRIPT_INPUT_FATE_POWERS, open ? 1 : 0, 0.0f, 0.0f, 0.0f ) ) {
		s_FatePanelReported = open;
	}
}

// A clear spot for the unit between the two radii around centre.
bool FindClearPositionForUnit( Unit *unit, const Q_Vector &centre, float innerRadius, float outerRadius, Q_Vector &out ) {
	// The unit's own radius and pass mask go into the search, so a spot found for one unit need
	// not suit a larger one or one that moves differently.
	return FindClearPosition( centre, unit->GetRadius(), out, innerRadius, outerRadius, false, unit->pathRequest.passMask,
							  static_cast<int32_t>( unit->GetSlot() & 0xFFFFu ), -1, 39, false, true, nullptr, false );
}


// Carries out one camera command of a script. The record has fields for all operations and each
// case reads just those it needs, so the same field can mean different things. An unknown
// operation does nothing.
void RunCameraCommand( const ScriptCameraCommand &c ) {
	ScriptCamera &sc = g_ScriptCamera;
	GameCamera	 &gc = g_GameCamera;
	switch ( c.op ) {
		case SCRIPT_CAMERA_ENABLE:
			// One camera is put out of action before the other takes over, here and in the disable
			// case, so the two do not drive the view together.
			gc.Deactivate();
			sc.Enable();
			break;
		case SCRIPT_CAMERA_DISABLE:
			sc.Disable();
			gc.Activate();
			// The game camera is updated at once after its activation, without waiting for its
			// next regular update.
			gc.Update();
			break;
		case SCRIPT_CAMERA_ENTER_CINEMATIC:
			sc.EnterCinematicMode( c.seconds );
			break;
		case SCRIPT_CAMERA_EXIT_CINEMATIC:
			sc.ExitCinematicMode( c.seconds );
			break;
		case SCRIPT_CAMERA_LOCK:
			sc.Lock( c.object, c.seconds );
			break;
		case SCRIPT_CAMERA_LOCK_GROUND:
			sc.LockGround( c.object, c.seconds, c.value );
			break;
		case SCRIPT_CAMERA_LOCK_POSITION:
			sc.LockPosition( c.x, c.y, c.z, c.seconds );
			break;
		case SCRIPT_CAMERA_UNLOCK:
			// Unlocking is a lock onto no object, so the given seconds apply to the release as
			// they do to a lock. Unfollow below works in the same way.
			sc.Lock( ScriptCamera::NO_OBJECT, c.seconds );
			break;
		case SCRIPT_CAMERA_FACE_OBJECT:
			sc.FaceObject( c.object, c.seconds );
			break;
		case SCRIPT_CAMERA_FACE_POSITION:
			sc.FacePosition( c.x, c.y, c.z, c.seconds );
			break;
		case SCRIPT_CAMERA_MOVE_TO:
			sc.MoveTo( c.x, c.y, c.z, c.seconds );
			break;
		case SCRIPT_CAMERA_MOVE_REL:
			sc.MoveRel( c.x, c.y, c.z, c.seconds );
			break;
		case SCRIPT_CAMERA_FOLLOW:
			sc.Follow( c.object, c.seconds );
			break;
		case SCRIPT_CAMERA_FOLLOW_GROUND:
			sc.FollowGround( c.object, c.seconds, c.value );
			break;
		case SCRIPT_CAMERA_FOLLOW_REL:
			sc.FollowRel( c.object, c.x, c.y, c.z, c.seconds );
			break;
		case SCRIPT_CAMERA_UNFOLLOW:
			sc.Follow( ScriptCamera::NO_OBJECT, c.seconds );
			break;
		case SCRIPT_CAMERA_RESTORE:
			sc.Restore( c.seconds );
			break;
		case SCRIPT_CAMERA_FOLLOW_PATH:
			sc.FollowPath( c.path, c.ms, c.flag );
			break;
		case SCRIPT_CAMERA_ABORT_PATH:
			sc.AbortPath();
			break;
		case SCRIPT_CAMERA_JITTER:
			sc.StartJitter( c.seconds, c.mode, c.value );
			break;
		case GAME_CAMERA_SET_TARGET:
			gc.SetTarget( c.x, c.y );
			// The camera is refreshed straight after the target is set; the scroll case below does
			// not do this for its jump.
			gc.Refresh();
			break;
		case GAME_CAMERA_SCROLL_TO:
			// A scroll of zero seconds is a jump: the target is set directly and ScrollTo is not
			// given an empty duration.
			if ( c.seconds == 0.0f ) {
				gc.SetTarget( c.x, c.y );
			} else {
				gc.ScrollTo( c.x, c.y, c.seconds );
			}
			break;
		case GAME_CAMERA_CANCEL_SCROLL:
			gc.CancelScrollQueue();
			break;
		case GAME_CAMERA_USER_SCROLLING:
			gc.SetUserControl( c.flag );
			break;
		case GAME_CAMERA_JITTER:
			gc.StartJitter( c.seconds, c.mode, c.value );
			break;
		case GAME_CAMERA_RESET_KEY_SCROLL:
			g_KeyBindingTable.keyboardScrolled = 0;
			break;
		case GAME_CAMERA_RESET_MINIMAP_CLICK:
			// the interface keeps no record of a minimap click yet
			break;
		case CAMERA_SET_FAR_CLIP:
			// the default far distance is the least the level is drawn to
			gc.SetFarClipPlane( std::max( c.value, GameCamera::DEFAULT_FAR ) );
			break;
		default:
			break;
	}
}

// Applies one operation to the title overlay alone or, for any other overlay value, to the
// cinematic text and the subtitles together. The numbers a and b depend on the operation: a goes
// with an added line or serves as the auto-clear switch, and a fade takes both.
void RunTextOverlay( int32_t overlay, int32_t op, const Q_String *text, uint32_t a, uint32_t b, const float *rgba ) {
	CinematicTextOverlay  *text2[2] = { &g_CinematicTextOverlay, &g_SubtitleOverlay };
	CinematicTextOverlay  *title[1] = { &g_TitleOverlay };
	// Both arrays hold pointers, so one loop serves either choice, with count giving the length of
	// the one picked.
	CinematicTextOverlay **list = overlay == SCRIPT_OVERLAY_TITLE ? title : text2;
	const int32_t		   count = overlay == SCRIPT_OVERLAY_TITLE ? 1 : 2;
	for ( int32_t i = 0; i < count; i++ ) {
		CinematicTextOverlay &o = *list[i];
		switch ( op ) {
			case SCRIPT_OVERLAY_CLEAR:
				o.Clear();
				break;
			case SCRIPT_OVERLAY_ADD_LINE:
				// A missing text or colour is skipped, since callers may pass null for operations
				// that do not use it.
				if ( text != nullptr ) {
					o.AddLine( *text, a );
				}
				break;
			case SCRIPT_OVERLAY_AUTO_CLEAR:
				o.SetAutoClear( a != 0 );
				break;
			case SCRIPT_OVERLAY_COLOR:
				if ( rgba != nullptr ) {
					o.SetColor( Q_Color( rgba[0], rgba[1], rgba[2], rgba[3] ) );
				}
				break;
			case SCRIPT_OVERLAY_FADE:
				o.SetFade( a, b );
				break;
			default:
				break;
		}
	}
}

// Passes a script's dialogue command on. Turning speech on just sets the flag, whereas turning it
// off goes through DisableSpeech; the actor argument is read only by the load and unload cases.
void RunDialogue( int32_t op, uint32_t actor ) {
	switch ( op ) {
		case SCRIPT_DIALOGUE_SPEECH_ON:
			g_DialogueSystem.speechOn = true;
			break;
		case SCRIPT_DIALOGUE_SPEECH_OFF:
			g_DialogueSystem.DisableSpeech();
			break;
		case SCRIPT_DIALOGUE_SUBTITLES_ON:
			g_DialogueSystem.subtitlesOn = true;
			break;
		case SCRIPT_DIALOGUE_SUBTITLES_OFF:
			g_DialogueSystem.subtitlesOn = false;
			break;
		case SCRIPT_DIALOGUE_LOAD_ACTOR:
			g_DialogueSystem.LoadActor( actor );
			break;
		case SCRIPT_DIALOGUE_UNLOAD_ACTOR:
			g_DialogueSystem.UnloadActor( actor );
			break;
		case SCRIPT_DIALOGUE_UNLOAD_ALL:
			g_DialogueSystem.UnloadAllActors();
			break;
		default:
			break;
	}
}

void RunObjective( int32_t op, int32_t id, int32_t value, const float *position ) {
	ObjectiveTree &t = g_Objectives;
	// The point is built before the switch for any operation. A null position becomes the origin,
	// so callers whose operation uses no position can leave it out.
	const Q_Vector p = position != nullptr ? Q_Vector( position[0], position[1], position[2], 1.0f ) : Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	switch ( op ) {
		case SCRIPT_OBJECTIVE_ADD_MAIN:
			t.AddMainObjective( id );
			break;
		case SCRIPT_OBJECTIVE_ADD_CHILD:
			// Here, and for the new-item hint, value goes in front of id, the reverse of the other
			// two-number calls.
			t.AddChildObjective( value, id );
			break;
		case SCRIPT_OBJECTIVE_COMPLETE:
			t.MarkObjectiveComplete( id );
			break;
		case SCRIPT_OBJECTIVE_PERSISTENT:
			t.MarkObjectivePersistent( id, value != 0 );
			break;
		case SCRIPT_OBJECTIVE_DESCRIPTION:
			t.SetObjectiveDescription( id, value );
			break;
		case SCRIPT_OBJECTIVE_TYPE:
			t.SetObjectiveType( id, value );
			break;
		case SCRIPT_OBJECTIVE_LOCATION:
			t.SetObjectiveLocation( id, p );
			break;
		case SCRIPT_OBJECTIVE_HIGHLIGHT:
			t.SetHighlightedObjective( id );
			break;
		case SCRIPT_OBJECTIVE_CLEAR:
			t.ClearEntireObjectiveList();
			break;
		case SCRIPT_OBJECTIVE_POP_SCREEN:
			t.PopObjectivesScreen();
			break;
		case SCRIPT_OBJECTIVE_HINT_TEXT:
			// Hints are stamped with the game time, not with the render time that the portrait
			// fades use.
			t.AddHintText( id, g_GameClock.GetGameTime() );
			break;
		case SCRIPT_OBJECTIVE_NEW_ITEM_HINT:
			t.AddNewItemHint( value, id, g_GameClock.GetGameTime() );
			break;
		case SCRIPT_OBJECTIVE_ADD_MARKER:
			// A marker has no id of its own: adding and removing both pass the position and the
			// value, so a script has to repeat the pair it used.
			g_MinimapView.AddScriptMarker( p, value );
			break;
		case SCRIPT_OBJECTIVE_REMOVE_MARKER:
			g_MinimapView.RemoveScriptMarker( p, value );
			break;
		case SCRIPT_OBJECTIVE_SHOW_GOALS:
			g_ScreenFader.Reset();
			break;
		default:
			break;
	}
}

// The music and sound calls; all but the speech-effects switch and the dialogue volume wait for audio.
void RunAudio( int32_t op, int32_t value, float volume, float fade ) {
	AudioManager &a = g_AudioManager;
	if ( op == SCRIPT_SOUND_SPEECH_FX ) {
		a.SetSpeechEnabled( value != 0 );
		return;
	}
	if ( op == SCRIPT_VOLUME_DIALOGUE ) {
		g_DialogueSystem.SetVolume( volume );
		return;
	}
	if ( !a.IsInitialised() || !a.IsSoundEnabled() ) {
		return;
	}
	switch ( op ) {
		case SCRIPT_MUSIC_CLEAR_PLAYLIST:
			a.ClearMusicPlaylist();
			break;
		case SCRIPT_MUSIC_ADD_TO_PLAYLIST:
			a.AddToMusicPlaylist( value );
			break;
		case SCRIPT_MUSIC_PLAYLIST_MODE:
			a.SetMusicShuffle( value != 0 );
			break;
		case SCRIPT_MUSIC_START:
			a.StartMusic( volume, fade );
			break;
		case SCRIPT_MUSIC_STOP:
			a.StopMusic( fade );
			break;
		case SCRIPT_MUSIC_LOCK_THEME:
			// The automatic choice is switched off before the variant is set, so that it cannot
			// replace the one the script asked for. The second argument is true when there is no
			// fade time: a fade of 0 gives true, 2.5 gives false.
			a.SetAutoMusicVariant( false );
			a.SetMusicVariant( value, fade <= 0.0f );
			break;
		case SCRIPT_MUSIC_UNLOCK_THEME:
			a.SetAutoMusicVariant( true );
			break;
		case SCRIPT_MUSIC_PAUSE:
			a.PauseMusic( fade );
			break;
		case SCRIPT_MUSIC_UNPAUSE:
			a.ResumeMusic( fade );
			break;
		case SCRIPT_MUSIC_VOLUME:
			a.SetMusicVolume( volume, fade );
			break;
		case SCRIPT_MUSIC_THEME_VOLUME:
			// A negative value would become a huge index in the unsigned cast, so it is dropped.
			if ( value >= 0 ) {
				a.SetMusicVariantVolume( static_cast<uint32_t>( value ), volume );
			}
			break;
		case SCRIPT_SOUND_STOP:
			// The sound's unsigned token arrives as a signed value; the cast gives back the same
			// bits.
			a.StopSound( static_cast<uint32_t>( value ), fade );
			break;
		case SCRIPT_SOUND_STOP_ALL:
			a.StopAllSounds( fade );
			break;
		case SCRIPT_VOLUME_MASTER:
			a.SetMasterVolume( volume, fade );
			break;
		case SCRIPT_VOLUME_EFFECTS:
			a.SetSoundEffectsVolume( volume, fade );
			break;
		case SCRIPT_VOLUME_MUSIC_SYSTEM:
			a.SetMusicSystemVolume( volume, fade );
			break;
		default:
			break;
	}
}

// Without working audio the answer is 0 for any volume, the dialogue volume included, so a script
// cannot tell missing audio from a volume turned down to nothing. An unknown operation gives 0 as
// well.
float GetAudioVolume( int32_t op ) {
	AudioManager &a = g_AudioManager;
	if ( !a.IsInitialised() || !a.IsSoundEnabled() ) {
		return 0.0f;
	}
	switch ( op ) {
		case SCRIPT_VOLUME_MASTER:
			return a.GetMasterVolume();
		case SCRIPT_VOLUME_EFFECTS:
			return a.GetSoundEffectsVolume();
		case SCRIPT_VOLUME_DIALOGUE:
			return g_DialogueSystem.GetVolume();
		case SCRIPT_VOLUME_MUSIC_SYSTEM:
			return a.GetMusicSystemVolume();
		default:
			return 0.0f;
	}
}

// The portrait panel's calls, side 0 left and 1 right; nothing before the HUD panels exist.
void RunPortrait( int32_t side, int32_t op, uint32_t a, uint32_t b, float alpha ) {
	DialoguePortraitPanel *p = GetDialoguePortraitPanel();
	if ( p == nullptr ) {
		return;
	}
	const bool right = side != 0;
	switch ( op ) {
		case SCRIPT_PORTRAIT_SHOW:
			right ? p->EnableRightPortrait( a != 0 ) : p->EnableLeftPortrait( a != 0 );
			break;
		case SCRIPT_PORTRAIT_ACTOR: {
			Q_String name;
			// The name is looked up only when the table is loaded and the row lies inside it.
			// Otherwise the panel gets the string as constructed, and the actor b is still set.
			if ( g_DatabaseTables[23] != nullptr && a < g_DatabaseTableLengths[23] ) {
				name = DatLoader::GetDialogueActor( static_cast<int>( a ) )->string1;
			}
			if ( right ) {
				p->SetRightName( name );
				p->SetRightActor( b );
			} else {
				p->SetLeftName( name );
				p->SetLeftActor( b );
			}
			break;
		}
		case SCRIPT_PORTRAIT_COLOR:
			right ? p->SetRightPortraitColor( Q_Color( a ) ) : p->SetLeftPortraitColor( Q_Color( a ) );
			break;
		case SCRIPT_PORTRAIT_BACKGROUND_ALPHA:
			right ? p->SetRightBackgroundAlpha( alpha ) : p->SetLeftBackgroundAlpha( alpha );
			break;
		case SCRIPT_PORTRAIT_UNIT_ALPHA:
			right ? p->SetRightUnitAlpha( alpha ) : p->SetLeftUnitAlpha( alpha );
			break;
		case SCRIPT_PORTRAIT_FADE_BACKGROUND:
			// The fades start at the present render time, so they follow the drawing and not the
			// game clock.
			p->StartFade( right ? DialoguePortraitPanel::FADE_RIGHT_BACKGROUND : DialoguePortraitPanel::FADE_LEFT_BACKGROUND, a, alpha, g_GameClock.GetRenderTime() );
			break;
		case SCRIPT_PORTRAIT_FADE_UNIT:
			p->StartFade( right ? DialoguePortraitPanel::FADE_RIGHT_UNIT : DialoguePortraitPanel::FADE_LEFT_UNIT, a, alpha, g_GameClock.GetRenderTime() );
			break;
		default:
			break;
	}
}

// A spot light pointing down, left to the light pool.
void PlaceSpotlight( const float *position, const float *rgb ) {
	const HQLIGHT handle = Q_LightManager::CreateLight( Q_Light::SPOT );
	Q_Light		 *light = Q_LightManager::GetLight( handle );
	// When no light can be had, the script goes on without it.
	if ( light == nullptr ) {
		return;
	}
	light->diffuse = Q_ColorFloat( rgb[0], rgb[1], rgb[2], 1.0f );
	// The fourth component is 1 for a position and 0 for the direction below, the usual way of
	// telling a point from a vector.
	light->SetPosition( Q_Vector( position[0], position[1], position[2], 1.0f ) );
	light->SetDirection( Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	light->SetRange( 30.0f );
	light->SetAttenuation0( 1.0f );
	light->SetAttenuation1( 0.0f );
	light->SetAttenuation2( 1.0f );
	light->SetInnerConeAngle( 0.2443461f );
	// Twice the inner angle; the outer cone has to stay the wider of the two when either is
	// changed.
	light->SetOuterConeAngle( 0.4886922f );
	light->SetFalloff( 1.0f );
	light->SetEnabled( true );
	// The light is activated last, once all its values are set, so it does not shine with half of
	// them.
	Q_LightManager::ActivateLight( handle );
}

// The scripts' deselection: every slot's synchronised entry (the same on every machine), then the local selection
// and highlight, which are presentation.
void DeselectAllBuildings() {
	if ( g_SelectionManager.IsInitialised() ) {
		for ( int32_t slot = 0; slot < Unit::NUM_PLAYERS; slot++ ) {
			g_SelectionManager.ClearPlayerBuilding( slot );
		}
		g_SelectionManager.ClearSelectedBuilding( nullptr );
		g_SelectionManager.ClearHoveredBuilding( nullptr );
	}
	// The buildings carry selected and hovered marks of their own, apart from the selection
	// manager's, so those are cleared as well. The two guards are independent: either part runs
	// without the other.
	if ( g_BuildingManager.IsInitialised() ) {
		Q_List<Building>::Node *it = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
			b->ClearSelected();
			b->ClearHovered();
		}
	}
}

// Does for map objects what the function above does for buildings: the players' slots first, then
// the local selection, then the marks on the objects. Here the clear calls are made only for
// objects that carry the mark.
void DeselectAllObjects() {
	if ( g_SelectionManager.IsInitialised() ) {
		for ( int32_t slot = 0; slot < Unit::NUM_PLAYERS; slot++ ) {
			g_SelectionManager.ClearPlayerObject( slot );
		}
		g_SelectionManager.ClearSelectedObject();
	}
	if ( g_ObjectManager.IsInitialised() ) {
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			if ( o->IsSelected() ) {
				o->ClearSelected();
			}
			if ( o->IsHovered() ) {
				o->ClearHovered();
			}
		}
	}
}

// Until the selection manager is initialised the answer is 0xFFFFFFFF and no slot is looked up.
uint32_t PlayerSelectedBuilding( int32_t slot ) {
	return g_SelectionManager.IsInitialised() ? g_SelectionManager.GetPlayerBuilding( slot ).word : 0xFFFFFFFFu;
}

// Fills the table through which scripts reach the presentation and the interface. Entries with
// little to do are lambdas here, the larger ones are the functions above. A service added to
// another table, as the catapult event is, has to be cleared by name in UnbindScripts, since
// resetting the script table does not reach it.
void BindScriptServices() {
	ScriptServices &s = g_ScriptServices;
	// The caller supplies the step time, so the question is answered for that step and not for
	// whatever frame was drawn last.
	s.isCameraPathDoneAt = []( uint32_t stepTime ) { return g_ScriptCamera.IsPathDoneAt( stepTime ); };
	s.isLetterboxSettledAt = []( uint32_t stepTime ) { return g_ScriptCamera.IsLetterboxSettledAt( stepTime ); };
	s.getText = GetGameText;
	s.getLastProfileName = []( Q_String &out ) { out = ProfileManager::GetLastProfileName(); };
	s.silenceDialogue = [] {
		g_DialogueSystem.DisableSpeech();
		g_DialogueSystem.subtitlesOn = false;
	};
	s.stopDialogueLines = [] {
		// DisableSpeech cuts off what is playing, and the flag is then set again so that later
		// lines can be heard. Subtitles keep their setting, unlike in silenceDialogue.
		g_DialogueSystem.DisableSpeech();
		g_DialogueSystem.speechOn = true;
	};
	s.restoreDialogue = [] {
		g_DialogueSystem.subtitlesOn = true;
		g_DialogueSystem.speechOn = true;
	};
	s.redrawMinimap = [] {
		if ( g_Minimap.IsInitialised() ) {
			RefreshMinimapFromLevel();
		}
	};
	s.setUserControl = []( bool on ) {
		// The key context is pushed only when it is not the current one and popped only when it
		// is, which keeps the stack balanced. After off, off, on, the first call pushes, the
		// second finds it there and the third pops it once.
		const bool cinematicKeys = g_HotkeyBinder.GetCurrentContext() == HotkeyBinder::CONTEXT_SCRIPT;
		if ( on ) {
			if ( cinematicKeys ) {
				g_HotkeyBinder.PopInputContext();
			}
		} else {
			// Scroll keys held at this moment must not go on moving the camera once control is
			// taken away.
			g_GameCamera.ClearScrollKeys();
			if ( !cinematicKeys ) {
				g_HotkeyBinder.PushInputContext( HotkeyBinder::CONTEXT_SCRIPT );
			}
		}
		g_GameInterface.inputEnabled = on ? 1 : 0;
	};
	// Switches just the input flag; the key context and the held scroll keys stay as they are,
	// unlike in setUserControl.
	s.setInterfaceInput = []( bool on ) { g_GameInterface.inputEnabled = on ? 1 : 0; };
	s.showGameConsole = []( bool shown ) {
		if ( shown ) {
			g_GameInterface.ShowHud();
			// The flag goes up after the HUD is shown and comes down before it is hidden, so it is
			// not set by this code while the HUD is away.
			g_GameInterface.hudActive = 1;
		} else {
			g_GameInterface.hudActive = 0;
			g_GameInterface.HideHud();
		}
	};
	s.setConsoleSide = []( int32_t side ) { g_GameInterface.SetSide( side ); };
	// the menus keep no campaign side yet: only the tutorial list switch is kept
	s.setCampaignType = []( int32_t, bool tutorial ) { g_MenuManager.tutorialList = tutorial; };
	s.showCursor = []( bool shown ) {
		if ( shown ) {
			g_GameMouse.ShowCursor();
		} else {
			g_GameMouse.HideCursor();
		}
	};
	s.enableGameViewport = []( bool on ) { g_GameCamera.EnableGameViewport( on ); };
	s.camera = RunCameraCommand;
	s.getFarClipPlane = [] { return g_GameCamera.GetFarClipPlane(); };
	s.deselectAll = [] {
		if ( g_SelectionManager.IsInitialised() ) {
			g_SelectionManager.ClearSelection();
		}
	};
	s.fadeScreen = []( float r, float g, float b, float a, uint32_t ms ) { g_ScreenFader.FadeToColorFloats( r, g, b, a, ms ); };
	s.stopScreenFade = [] { g_ScreenFader.Stop(); };
	s.textOverlay = RunTextOverlay;
	s.dialogue = RunDialogue;
	s.playDialogueLine = []( uint32_t actor, uint32_t line, uint32_t extraMs, bool showName, uint32_t &ms ) {
		return g_DialogueSystem.PlayLine( actor, line, extraMs, showName, ms );
	};
	// the dialogue system keeps its line texts to itself yet: nothing is logged for a line
	s.getDialogueLineText = []( uint32_t, uint32_t, Q_String & ) { return false; };
	s.objective = RunObjective;
	s.appendMissionLog = []( int32_t list, const Q_String &text ) {
		switch ( list ) {
			case SCRIPT_LOG_OBJECTIVE_TITLES:
				g_ObjectivesLog.AddObjectiveCaption( text );
				break;
			case SCRIPT_LOG_OBJECTIVE_TEXTS:
				g_ObjectivesLog.AddObjectiveText( text );
				break;
			case SCRIPT_LOG_DIALOGUE:
				g_ObjectivesLog.AddDialogueLine( text );
				break;
			case SCRIPT_LOG_HINTS:
				g_ObjectivesLog.AddHint( text );
				break;
			default:
				break;
		}
	};
	s.showEndOfGame = []( bool won ) {
		if ( won ) {
			g_GameInterface.ShowVictory();
		} else {
			g_GameInterface.ShowDefeat();
		}
	};
	s.playUnitResponse = []( int32_t speechSet, int32_t event, const float *position ) {
		if ( position != nullptr ) {
			g_AudioManager.PlayUnitResponse3D( speechSet, event, Q_Vector( position[0], position[1], position[2], 1.0f ) );
		} else {
			g_AudioManager.PlayUnitResponse( speechSet, event );
		}
	};
	s.isUnitInLocalView = []( const Unit *u ) {
		// Being in view in either of two steps is enough, so a unit that has just left the view
		// still passes, but the local player's fog has to reveal its position too. The answer
		// differs between machines and must not steer the simulation.
		return ( u->inViewThisStep != 0 || u->inViewLastStep != 0 ) &&
			   g_FogOfWar.IsPointVisible( g_PlayerManager.GetLocalPlayerSlot(), u->position.x, u->position.y );
	};
	s.textMessage = []( const Q_String &text, uint32_t colour ) { g_MessageOverlay.AddLine( text, Q_Color( colour ) ); };
	s.audio = RunAudio;
	s.playSound = []( int32_t sound, float volume, float value ) {
		// A sound that cannot be played because audio is missing or switched off yields the token
		// 0.
		return g_AudioManager.IsInitialised() && g_AudioManager.IsSoundEnabled() ? g_AudioManager.PlaySound( sound, volume, value ) : 0u;
	};
	s.getVolume = GetAudioVolume;
	s.portrait = RunPortrait;
	s.playEffect = []( int32_t type, const float *p, float radians ) {
		Q_Quaternion turn;
		// The axis points down, so a positive angle turns the other way from one about the upward
		// axis: a quarter turn here equals minus a quarter turn about +z.
		turn.SetAxisAngle( 0.0f, 0.0f, -1.0f, radians );
		return g_EffectInstanceManager.CreateScriptEffect( type, Q_Vector( p[0], p[1], p[2], 1.0f ), turn );
	};
	s.killEffect = []( uint32_t token ) { g_EffectInstanceManager.KillScriptEffect( token ); };
	s.splashWater = []( float x, float y, float size, float strength ) {
		if ( g_UnitPresentation.splashWater != nullptr ) {
			// The last argument is the force flag. Splashes asked for by a script set it, whereas
			// those of the level's water points pass on their own value.
			g_UnitPresentation.splashWater( x, y, size, strength, true );
		}
	};
	s.spotlight = PlaceSpotlight;
	s.addHeroPortrait = []( int32_t unitType ) { hotkeys::AddHeroPortrait( unitType ); };
	s.setFateAccumulation = SetFateAccumulation;
	s.getPlayerBuilding = PlayerSelectedBuilding;
	s.deselectAllBuildings = DeselectAllBuildings;
	s.deselectAllObjects = DeselectAllObjects;
	g_CatapultServices.raiseScriptEvent = ScriptRaiseCatapultEvent;
	s.showCinematicBars = []( bool shown ) {
		if ( shown ) {
			g_GameInterface.ShowCinematicBars();
		} else {
			g_GameInterface.HideCinematicBars();
		}
	};
}

bool LoadGameScript( bool newGame ) {
	// A null result means that the script did not load, which becomes false for the game
	// initialisation.
	return g_ScriptManager.LoadScript( g_GameSetup.scriptName, newGame ) != nullptr;
}

} // namespace

void ResetScriptsForNewGame() {
	g_ScriptManager.Reset();
	// What was last reported belongs to the old game. With both records emptied, locations in view
	// and an open fate panel are reported afresh in the new one.
	s_LocationsInView.clear();
	s_FatePanelReported = false;
	// the script groups are the game's: a new game starts without the last one's
	ResetScriptGroups();
	g_ScriptThreadScheduler.ResetForNewGame();
	g_LevelScriptData.Clear();
}

void BindScripts() {
	// Removing the entry before adding it lets BindScripts run again without a second
	// registration; the state hash below is handled in the same way.
	g_SimulationStep.Unregister( SIM_SCRIPTS );
	g_SimulationStep.Register( SIM_SCRIPTS, &s_ScriptsStep );
	g_StateHashRegistry.Remove( STATE_HASH_SCRIPT );
	g_StateHashRegistry.Add( STATE_HASH_SCRIPT, &s_ScriptsHash );
	g_GameInitServices.loadLevelScriptData = LoadLevelScriptData;
	g_GameInitServices.loadScript = LoadGameScript;
	// The wrapper is installed only if it is not there yet. On a second run it would otherwise
	// store itself as the function to call first and then recurse without end.
	if ( g_GameInitServices.setUpLevelObjects != SetUpLevelObjectsAndNames ) {
		s_SetUpLevelObjects = g_GameInitServices.setUpLevelObjects;
		g_GameInitServices.setUpLevelObjects = SetUpLevelObjectsAndNames;
	}
	g_UnitServices.registerUnitName = []( const char *name, uint32_t handle ) {
		// The units hand over a narrow string, which is converted before the name is registered;
		// buildings and objects already pass a Q_String.
		Q_String text;
		text.AssignNarrow( name );
		g_ScriptManager.RegisterScriptName( text, handle );
	};
	g_BuildingServices.registerScriptName = []( const Q_String &name, uint32_t handle ) { g_ScriptManager.RegisterScriptName( name, handle ); };
	g_ObjectServices.registerScriptName = []( const Q_String &name, uint32_t handle ) { g_ScriptManager.RegisterScriptName( name, handle ); };
	g_CommandServices.wantsScriptInput = WantsScriptInput;
	g_CommandServices.runScriptInput = RunScriptInput;
	g_UnitServices.findClearPosition = FindClearPositionForUnit;
	// The flag is turned round: the service says whether to gib, and Kill receives the opposite,
	// so gib = true calls Kill( false ).
	g_UnitServices.kill = []( Unit *unit, bool gib ) { unit->Kill( !gib ); };
	BindScriptServices();
	g_LevelScriptData.splashWater = []( float x, float y, float size, float strength, bool force ) {
		if ( g_UnitPresentation.splashWater != nullptr ) {
			g_UnitPresentation.splashWater( x, y, size, strength, force );
		}
	};
	g_AppServices.updateLevelScriptData = []( uint32_t ) { g_LevelScriptData.SplashWaterPoints(); };
	// Frame work, apart from the step that runs the scripts. The two reports change no script
	// state themselves but write commands, so their effect reaches the scripts through
	// RunScriptInput.
	g_AppServices.updateMissionScripts = []( uint32_t ) {
		g_ScriptManager.FadeHiddenUnits();
		ReportLocationsEnteringView();
		ReportFatePowerPanel();
	};
	SetSaveSection(
		SECTION_SCRIPTS, []( Q_File &file ) { return g_ScriptManager.Save( file ); }, []( Q_File &file ) { return g_ScriptManager.Load( file ); } );
	RegisterContinuationEntry(
		SAVE_TAG_SCRIPT_INPUT, []( Q_File &file ) { return g_ScriptManager.SaveContinuation( file ); },
		[]( Q_File &file ) { return g_ScriptManager.LoadContinuation( file ); } );
}

// Undoes BindScripts. Where a function is compared first, the entry is cleared only if it still
// holds the one installed here, so a later replacement survives; the other entries are set to null
// outright.
void UnbindScripts() {
	g_SimulationStep.Unregister( SIM_SCRIPTS );
	g_StateHashRegistry.Remove( STATE_HASH_SCRIPT );
	if ( g_GameInitServices.loadLevelScriptData == LoadLevelScriptData ) {
		g_GameInitServices.loadLevelScriptData = nullptr;
	}
	if ( g_GameInitServices.loadScript == LoadGameScript ) {
		g_GameInitServices.loadScript = nullptr;
	}
	if ( g_GameInitServices.setUpLevelObjects == SetUpLevelObjectsAndNames ) {
		// Puts back the function that was wrapped, which may be null. This has to come before the
		// saved pointer is cleared below.
		g_GameInitServices.setUpLevelObjects = s_SetUpLevelObjects;
	}
	s_SetUpLevelObjects = nullptr;
	g_UnitServices.registerUnitName = nullptr;
	g_BuildingServices.registerScriptName = nullptr;
	g_ObjectServices.registerScriptName = nullptr;
	g_LevelScriptData.splashWater = nullptr;
	g_CommandServices.wantsScriptInput = nullptr;
	g_CommandServices.runScriptInput = nullptr;
	g_UnitServices.findClearPosition = nullptr;
	g_UnitServices.kill = nullptr;
	// A fresh table replaces the old one, which drops all the script services at once, including
	// any added later.
	g_ScriptServices = ScriptServices{};
	if ( g_CatapultServices.raiseScriptEvent == ScriptRaiseCatapultEvent ) {
		g_CatapultServices.raiseScriptEvent = nullptr;
	}
	g_AppServices.updateLevelScriptData = nullptr;
	g_AppServices.updateMissionScripts = nullptr;
	SetSaveSection( SECTION_SCRIPTS, nullptr, nullptr );
	UnregisterContinuationEntry( SAVE_TAG_SCRIPT_INPUT );
}
