/*
 * Carries out commands embedded in model animations: InitToolScriptHandlers files the handlers by
 * opcode in the global executor, which later calls them with raw operand bytes and an owner. A
 * handler decodes its operands through the executor's shared cursor, checks the game pointer and
 * usually the owner's kind, then acts through s_game. Until SetToolScriptGame has supplied that
 * pointer, the handlers here do nothing. Helpers at the top serve handlers defined elsewhere too,
 * with g_FoundUnits passing query results between them. ApplyAnimationEventSettings is separate:
 * it adjusts the flags of model events as they are read.
 */
#include "render/toolscript/ToolScriptHandlers.h"

#include "app/GameRandom.h"
#include "render/modeldata/Q_Model.h"
#include "render/modeldata/Q_ModelAnimation.h"
#include "render/models/Q_ModelInstance.h"
#include "render/toolscript/ToolScriptInternal.h"

// One list serves all the queries, so a query started while its results are still being walked
// changes them underneath the walk. ToolScriptCopyFoundUnits exists to take a private copy first.
Q_ValueList<int32_t> g_FoundUnits;

// Borrowed, not owned: nothing here deletes it. The handlers test it before use because it stays
// null until a game is installed.
static ToolScriptGame *s_game;

/*
================
SetToolScriptGame
================
*/
void SetToolScriptGame( ToolScriptGame *game ) {
	s_game = game;
}

ToolScriptGame *GetToolScriptGame() {
	return s_game;
}

/* ==== Shared helpers ==== */

bool ToolScriptReadWeapon( int32_t weapon, ToolScriptWeapon &out ) {
	const WeaponTypeRecord *w = ToolScriptRow<WeaponTypeRecord>( 29, weapon );
	// On failure out keeps its previous contents, so callers must test the result before reading
	// any field.
	if ( w == nullptr ) {
		return false;
	}
	out.strikeClass = w->field10;
	out.heightLimit = w->field22;
	out.uphillPercent = w->field23;
	out.downhillPercent = w->field24;
	out.areaRadius = w->field30;
	return true;
}

const ImpactRecord *ToolScriptImpactRow( ToolScriptGame &game, int32_t strikeClass, int32_t targetClass ) {
	// Both classes are checked before GetImpact is asked, so the game's lookup sees only pairs
	// from (0, 0) to (17, 15). The index it returns is checked in turn by ToolScriptRow, which
	// turns -1 or an index past the end of table 84 into null.
	if ( strikeClass < 0 || strikeClass >= 18 || targetClass < 0 || targetClass >= 16 ) {
		return nullptr;
	}
	return ToolScriptRow<ImpactRecord>( 84, game.GetImpact( strikeClass, targetClass ) );
}

const ElevenValueRecord *ToolScriptSurfaceRow( ToolScriptGame &game, int32_t unitType, int32_t surface ) {
	// The same two-stage check as for impacts: the pair is bounded here, the resulting row index
	// in ToolScriptRow. Surface 7 or unit type 80 is already outside.
	if ( unitType < 0 || unitType >= 80 || surface < 0 || surface >= 7 ) {
		return nullptr;
	}
	return ToolScriptRow<ElevenValueRecord>( 87, game.GetSurfaceEffect( unitType, surface ) );
}

void ToolScriptPlaySoundAt( ToolScriptGame &game, int32_t sound, const Q_Vector &p ) {
	// Table rows use -1 for "no sound", so callers can pass a row's value straight through. Unlike
	// the ToolScriptPlaySound3D command, this path does not ask IsSoundFlagged.
	if ( sound != -1 ) {
		game.PlaySound3D( sound, p, 0, -1.0f, 20.0f, 40.0f );
	}
}

void ToolScriptCopyFoundUnits( int32_t *out, uint32_t capacity, uint32_t &count ) {
	count = 0;
	// Keeps list order and drops what does not fit: with capacity 1024 and 1500 units found, the
	// first 1024 are copied and count ends at 1024. The loop stops before writing out[capacity].
	for ( Q_ValueList<int32_t>::Node *n = g_FoundUnits.GetHeadNode(); n != nullptr && count < capacity; n = n->next ) {
		out[count++] = n->data;
	}
}

/*
================
CollectUnitsCallback
================
*/
bool CollectUnitsCallback( void *, int32_t slot, int32_t ) {
	// Adds to whatever the list already holds; clearing it is the job of the code that starts the
	// query.
	g_FoundUnits.Append( slot );
	return false;
}

/*
================
CollectOtherPlayersUnitsCallback

`user` is the querying unit's player.
================
*/
bool CollectOtherPlayersUnitsCallback( void *unit, int32_t slot, int32_t user ) {
	// Without a game no unit's player can be looked up, so nothing is collected. The comparison
	// only separates equal from different players; alliances play no part.
	if ( s_game != nullptr && s_game->GetUnitPlayer( unit ) != user ) {
		g_FoundUnits.Append( slot );
	}
	return false;
}

// The owner's model instance for the attachment and texture handlers; a visual object reaches its
// parent's only when `visualParent`.
static Q_ModelInstance *OwnerInstance( ToolScriptGame &game, void *owner, bool visualParent ) {
	// Kinds not listed, map objects among them, get null, so the model commands below leave them
	// alone. GetModelInstance may also yield null, which is why callers test the result in either
	// case.
	switch ( game.GetOwnerKind( owner ) ) {
		case TSOWNER_UNIT:
		case TSOWNER_BUILDING:
		case TSOWNER_VISUAL_BUILDING:
			return game.GetModelInstance( owner );
		case TSOWNER_VISUAL_OBJECT: {
			// Only the effect attachment commands pass true here. For child models, cloth and
			// textures a visual object therefore resolves to null, even when it has a parent.
			void *parent = visualParent ? game.GetParentObject( owner ) : nullptr;
			return parent != nullptr ? game.GetModelInstance( parent ) : nullptr;
		}
		default:
			return nullptr;
	}
}

// The null tests come first because GetOwnerKind is called on the game with the owner. A true
// result also tells the caller that s_game can be dereferenced.
static bool IsUnitOwner( ToolScriptGame *game, void *owner ) {
	return game != nullptr && owner != nullptr && game->GetOwnerKind( owner ) == TSOWNER_UNIT;
}

static bool InRange( int32_t index, uint32_t count ) {
	// Operand indices are signed and may be anything, so negatives are refused before the cast to
	// unsigned. A count of 3 admits 0, 1 and 2; a count of 0 admits nothing.
	return index >= 0 && static_cast<uint32_t>( index ) < count;
}

/* ==== Attachments and textures ==== */

static int32_t ChildModel( const uint8_t *operands, uint32_t bytes, void *owner, bool visible ) {
	// Common body of the show and hide commands. Building the reader points the executor's cursor
	// at this command's bytes; the Int call in the condition below then consumes the index, and a
	// missing one ends the command.
	ToolScriptOperands in( operands, bytes );
	int32_t			   index = 0;
	if ( s_game == nullptr || owner == nullptr || !in.Int( index ) ) {
		return 0;
	}
	Q_ModelInstance *m = OwnerInstance( *s_game, owner, false );
	if ( m != nullptr && InRange( index, m->GetChildCount() ) ) {
		m->SetChildModelVisible( false, index, visible, false );
	}
	return 0;
}

int32_t ToolScriptShowChildModel( const uint8_t *operands, uint32_t bytes, void *owner ) {
	return ChildModel( operands, bytes, owner, true );
}

int32_t ToolScriptHideChildModel( const uint8_t *operands, uint32_t bytes, void *owner ) {
	return ChildModel( operands, bytes, owner, false );
}

static int32_t EffectAttachment( const uint8_t *operands, uint32_t bytes, void *owner, bool on ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   index = 0;
	if ( s_game == nullptr || owner == nullptr || !in.Int( index ) ) {
		return 0;
	}
	Q_ModelInstance *m = OwnerInstance( *s_game, owner, true );
	// The attachment count belongs to the model, not the instance, so an instance without a model
	// must be ruled out before the index can be checked.
	if ( m != nullptr && m->GetModel() != nullptr && InRange( index, m->GetModel()->GetEffectAttachmentCount() ) ) {
		m->SetEffectAttachmentEnabled( false, index, on );
	}
	return 0;
}

int32_t ToolScriptEnableEffectAttachment( const uint8_t *operands, uint32_t bytes, void *owner ) {
	return EffectAttachment( operands, bytes, owner, true );
}

int32_t ToolScriptDisableEffectAttachment( const uint8_t *operands, uint32_t bytes, void *owner ) {
	return EffectAttachment( operands, bytes, owner, false );
}

static int32_t ClothAttachment( const uint8_t *operands, uint32_t bytes, void *owner, bool on ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   index = 0;
	if ( s_game == nullptr || owner == nullptr || !in.Int( index ) ) {
		return 0;
	}
	Q_ModelInstance *m = OwnerInstance( *s_game, owner, false );
	// Follows the effect attachment check, but against the cloth count, and a visual object never
	// gets this far because its parent was not requested.
	if ( m != nullptr && m->GetModel() != nullptr && InRange( index, m->GetModel()->GetClothAttachmentCount() ) ) {
		m->SetClothAttachmentEnabled( false, index, on );
	}
	return 0;
}

int32_t ToolScriptHideClothAttachment( const uint8_t *operands, uint32_t bytes, void *owner ) {
	return ClothAttachment( operands, bytes, owner, false );
}

int32_t ToolScriptShowClothAttachment( const uint8_t *operands, uint32_t bytes, void *owner ) {
	return ClothAttachment( operands, bytes, owner, true );
}

int32_t ToolScriptSetTextureVariant( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	uint8_t			   recursive = 0;
	int32_t			   index = 0;
	// The reads must follow the operand layout, one byte and then 32 bits. Swapping them would
	// build the index from the wrong bytes.
	if ( s_game == nullptr || owner == nullptr || !in.Byte( recursive ) || !in.Int( index ) ) {
		return 0;
	}
	Q_ModelInstance *m = OwnerInstance( *s_game, owner, false );
	if ( m != nullptr && m->IsInitialized() && m->GetModel() != nullptr &&
		 InRange( index, m->GetModel()->GetTextureSetCount() ) ) {
		m->SetTextureVariant( index, false, recursive != 0 );
	}
	return 0;
}

int32_t ToolScriptSetTextureVariantsByFlags( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	uint8_t			   recursive = 0;
	uint32_t		   a = 0;
	uint32_t		   b = 0;
	// The two flag words travel as one 64-bit operand, low half first: 0x0000000200000001 gives a
	// = 1 and b = 2.
	if ( s_game == nullptr || owner == nullptr || !in.Byte( recursive ) || !in.Pair( a, b ) ) {
		return 0;
	}
	Q_ModelInstance *m = OwnerInstance( *s_game, owner, false );
	// There is no index to bound here, since the flags select the variants; only a usable instance
	// and model are required.
	if ( m != nullptr && m->IsInitialized() && m->GetModel() != nullptr ) {
		m->SetTextureVariantsByFlags( a, b, false, recursive != 0 );
	}
	return 0;
}

/* ==== Sounds and voices ==== */

int32_t ToolScriptPlaySound3D( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   sound = 0;
	int32_t			   ignored = 0;
	if ( s_game == nullptr || owner == nullptr || !in.Int( sound ) ) {
		return 0;
	}
	// A second operand is optional: its value is discarded and a failed read does not stop the
	// sound. Compare ToolScriptFireCatapult, where the unused operand must be present.
	in.Int( ignored );
	Q_Vector p;
	// A flagged sound is skipped before the position is fetched, and an owner without a position
	// plays nothing rather than sounding at an arbitrary point.
	if ( !s_game->IsSoundFlagged( sound ) && s_game->GetPosition( owner, p ) ) {
		s_game->PlaySound3D( sound, p, 0, -1.0f, 20.0f, 40.0f );
	}
	return 0;
}

// The owner is not used, so this command also works with a null owner; the sound has no position.
int32_t ToolScriptPlaySound( const uint8_t *operands, uint32_t bytes, void * ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   sound = 0;
	int32_t			   ignored = 0;
	if ( s_game == nullptr || !in.Int( sound ) ) {
		return 0;
	}
	in.Int( ignored );
	if ( !s_game->IsSoundFlagged( sound ) ) {
		s_game->PlaySound( sound, -1.0f, 0 );
	}
	return 0;
}

int32_t ToolScriptPlayUnitVoice( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   event = 0;
	// IsUnitOwner has to come first: it covers the null game and null owner that the calls below
	// rely on.
	if ( !IsUnitOwner( s_game, owner ) || !in.Int( event ) ) {
		return 0;
	}
	Q_Vector p;
	s_game->GetPosition( owner, p );
	// The event number alone does not choose the voice; the owner's unit type is passed with it.
	s_game->PlayUnitResponse3D( event, s_game->GetUnitType( owner ), p );
	return 0;
}

// Registered for opcodes 14 and 39. Operand bytes are accepted and left unread.
int32_t ToolScriptNoOperation( const uint8_t *, uint32_t, void * ) {
	return 0;
}

int32_t ToolScriptNoOperationSecond( const uint8_t *, uint32_t, void * ) {
	return 0;
}

/* ==== Decal at a bone ==== */

/*
================
ToolScriptDecalAtBone

A presentation handler: it may run from a frame and only for what the local player sees, so the decal's
type and angle come from the presentation generator, never from a game stream.
================
*/
int32_t ToolScriptDecalAtBone( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   bone = 0;
	if ( !IsUnitOwner( s_game, owner ) || !in.Int( bone ) ) {
		return 0;
	}
	// Tested before the random draws and before CreateDecal, so a unit the local player cannot see
	// uses up neither a random number nor a decal.
	if ( !s_game->IsUnitVisibleToLocal( owner ) ) {
		return 0;
	}
	// Decal types for this command start at 11; the random offset picks a variant from there.
	const int32_t type = 11 + g_PresentationRandom.GetIntInRange( 0, 2 );
	const int32_t decal = s_game->CreateDecal( s_game->GetGameTime(), type );
	// -1 means no decal was created, and MoveDecal must not be given that handle.
	if ( decal == -1 ) {
		return 0;
	}
	Q_Vector		 p;
	Q_ModelInstance *m = s_game->GetModelInstance( owner );
	if ( m != nullptr && InRange( bone, m->GetBoneCount() ) ) {
		m->GetBonePosition( p, bone, true );
	}
	Q_Vector	 position;
	Q_Quaternion orientation;
	// Uses the displayed transform rather than the simulation position, so that the mark lies
	// where the unit is drawn. MapObjectBonePosition, which serves gameplay, uses GetPosition and
	// GetOrientation instead.
	s_game->GetDisplayedTransform( owner, position, orientation );
	Q_Matrix world;
	world.SetRotationTranslation( orientation, position );
	// The bone position is relative to the model until this step; moving the decal before it would
	// place it near the world's origin instead of at the unit.
	p.TransformPoint( world );
	// The angle is in radians and spans a full turn, 2 pi being about 6.2831855.
	s_game->MoveDecal( decal, p, g_PresentationRandom.GetFloatInRange( 0.0f, 6.2831855f ) );
	return 0;
}

/* ==== Unit states and notifications ==== */

int32_t ToolScriptFinishDeath( const uint8_t *, uint32_t, void *owner ) {
	if ( !IsUnitOwner( s_game, owner ) ) {
		return 0;
	}
	// The unit passes through dying into dead before the notification goes out, so whatever reacts
	// to event 16 finds it already dead. Here, as in the other notifying commands below, the event
	// number equals the opcode.
	s_game->BeginDying( owner );
	s_game->EnterDeadState( owner );
	s_game->NotifyUnitEvent( owner, 16 );
	return 0;
}

static int32_t LoopSound( void *owner, bool on, int32_t event ) {
	if ( IsUnitOwner( s_game, owner ) ) {
		// The setting changes before the event is sent, so a reaction to the event sees the new
		// state. Owners that are not units get neither.
		s_game->SetLoopSound( owner, on );
		s_game->NotifyUnitEvent( owner, event );
	}
	return 0;
}

int32_t ToolScriptEnableUnitLoopSound( const uint8_t *, uint32_t, void *owner ) {
	return LoopSound( owner, true, 22 );
}

int32_t ToolScriptDisableUnitLoopSound( const uint8_t *, uint32_t, void *owner ) {
	return LoopSound( owner, false, 23 );
}

// Common body of the four notification commands, which differ only in the event number they pass.
static int32_t Notify( void *owner, int32_t event ) {
	if ( s_game != nullptr ) {
		s_game->NotifyUnitEvent( owner, event );
	}
	return 0;
}

int32_t ToolScriptNotifyGameplayEffects28( const uint8_t *, uint32_t, void *owner ) {
	return Notify( owner, 28 );
}

int32_t ToolScriptNotifyGameplayEffects29( const uint8_t *, uint32_t, void *owner ) {
	return Notify( owner, 29 );
}

int32_t ToolScriptNotifyGameplayEffects30( const uint8_t *, uint32_t, void *owner ) {
	return Notify( owner, 30 );
}

int32_t ToolScriptNotifyGameplayEffects43( const uint8_t *, uint32_t, void *owner ) {
	return Notify( owner, 43 );
}

/* ==== Weather and camera ==== */

int32_t ToolScriptWindShockwave( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   bone = 0;
	float			   speed = 0.0f;
	float			   strength = 0.0f;
	float			   decay = 0.0f;
	// All four operands are required, in this order. The chain stops at the first one missing, so
	// a shockwave is never started with a default speed, strength or decay.
	if ( !IsUnitOwner( s_game, owner ) || !in.Int( bone ) || !in.Float( speed ) || !in.Float( strength ) ||
		 !in.Float( decay ) ) {
		return 0;
	}
	Q_Vector p;
	// A bone without a world position cancels the shockwave.
	if ( s_game->GetBoneWorldPosition( owner, bone, p ) ) {
		s_game->AddWindShockwave( p, speed, strength, decay );
	}
	return 0;
}

/*
================
ToolScriptCameraShake

Full magnitude on screen or within 20 of the active camera's target, fading to nothing at 30.
================
*/
int32_t ToolScriptCameraShake( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	float			   duration = 0.0f;
	float			   magnitude = 0.0f;
	// Magnitude is read only after duration succeeded, so an empty command leaves both at 0 and
	// still continues; a jitter of magnitude 0 is then started if the checks below pass.
	if ( in.Float( duration ) ) {
		in.Float( magnitude ); // missing operands count as 0
	}
	Q_Vector p;
	// Visibility is judged at the owner's ground position and comes before the screen test: a
	// point hidden from the local player shakes nothing, however near the camera it is.
	if ( s_game == nullptr || owner == nullptr || !s_game->GetPosition( owner, p ) ||
		 !s_game->IsPointVisibleToLocal( p.x, p.y ) ) {
		return 0;
	}
	// Read once and used for both the target lookup and the jitter, so distance is measured from
	// the same camera that is shaken.
	const bool script = s_game->IsScriptCameraActive();
	float	   sx = 0.0f;
	float	   sy = 0.0f;
	float	   width = 0.0f;
	float	   height = 0.0f;
	const bool projected = s_game->ProjectToScreen( p, sx, sy );
	s_game->GetRenderAreaSize( width, height );
	float scale = 1.0f;
	// The far edges are exclusive: with width 800, sx = 799.5 is on screen and sx = 800 is not.
	// Only a point off screen needs the distance test; one on screen keeps scale 1.
	if ( !projected || sx < 0.0f || sx >= width || sy < 0.0f || sy >= height ) {
		Q_Vector target;
		if ( !s_game->GetCameraTarget( script, target ) ) {
			return 0;
		}
		// Distance is measured in the ground plane; height is ignored. It stays squared, which
		// saves a square root, so 900 and 400 stand for 30 and 20.
		const float dx = p.x - target.x;
		const float dy = p.y - target.y;
		const float d2 = dx * dx + dy * dy;
		if ( d2 >= 900.0f ) {
			return 0;
		}
		if ( d2 >= 400.0f ) {
			// The fade is linear in the squared distance, not in the distance. At 25 units d2 is
			// 625, giving 1 - 225 / 500 = 0.55. It runs from 1 at 400 to 0 at 900, so it joins
			// both limits without a jump.
			scale = 1.0f - ( d2 - 400.0f ) / 500.0f;
		}
	}
	s_game->StartCameraJitter( script, duration, 2, magnitude * scale );
	return 0;
}

/* ==== Map objects ==== */

// The world position of a map object's bone: the bone's scaled simulation position, times the object's
// orientation and position.
static bool MapObjectBonePosition( ToolScriptGame &game, void *object, int32_t bone, Q_Vector &out ) {
	Q_ModelInstance *m = game.GetModelInstance( object );
	Q_Vector		 position;
	Q_Quaternion	 orientation;
	// All preconditions are settled before out is written, so after false the caller's vector is
	// unchanged.
	if ( m == nullptr || !InRange( bone, m->GetBoneCount() ) || !game.GetPosition( object, position ) ) {
		return false;
	}
	game.GetOrientation( object, orientation );
	// This fills out with a position relative to the model; the transform below converts it in
	// place, so the two steps cannot be swapped.
	m->GetBonePosition( out, bone, true );
	Q_Matrix world;
	world.SetRotationTranslation( orientation, position );
	out.TransformPoint( world );
	return true;
}

/*
================
ToolScriptSetPassageActive

Only a map object's own (simulation) instance switches passages; a visual object's instance animates by
frame and by sight, which differ between machines.
================
*/
int32_t ToolScriptSetPassageActive( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	uint8_t			   on = 0;
	if ( s_game == nullptr || owner == nullptr || !in.Byte( on ) ) {
		return 0;
	}
	// Other owner kinds pass through silently; the command is not treated as an error for them.
	if ( s_game->GetOwnerKind( owner ) == TSOWNER_MAP_OBJECT ) {
		s_game->SetPassageActive( owner, on != 0 );
	}
	return 0;
}

int32_t ToolScriptDropUnitsFromObstacle( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   bone = 0;
	float			   radius = 0.0f;
	if ( s_game == nullptr || owner == nullptr || !in.Int( bone ) || !in.Float( radius ) ) {
		return 0;
	}
	Q_Vector p;
	// The kind is tested first, so bone work is done only for map objects. The radius is measured
	// around the bone, not around the object's own position.
	if ( s_game->GetOwnerKind( owner ) == TSOWNER_MAP_OBJECT && MapObjectBonePosition( *s_game, owner, bone, p ) ) {
		s_game->DropUnitsFromObstacle( owner, p, radius );
	}
	return 0;
}

/* ==== Catapults ==== */

int32_t ToolScriptFireCatapult( const uint8_t *operands, uint32_t bytes, void *owner ) {
	ToolScriptOperands in( operands, bytes );
	int32_t			   bone = 0;
	int32_t			   ignored = 0;
	// The second operand has no effect on the shot but must be there: a command with only the bone
	// is dropped.
	if ( s_game == nullptr || owner == nullptr || !in.Int( bone ) || !in.Int( ignored ) ) {
		return 0;
	}
	// A catapult destroyed while its animation is still running no longer fires.
	if ( s_game->GetOwnerKind( owner ) == TSOWNER_BUILDING && !s_game->IsBuildingDead( owner ) ) {
		s_game->FireCatapultFromBone( owner, bone );
	}
	return 0;
}

// The shot's ground position (z on the surface) and its impact value.
static bool CatapultShot( void *owner, Q_Vector &ground, int32_t &value ) {
	// The impact commands take no operands; position and value come from the shot the game finds
	// for this owner. If it finds none, the command ends here.
	if ( s_game == nullptr || owner == nullptr || !s_game->GetCatapultShot( owner, ground, value ) ) {
		return false;
	}
	ground.z = s_game->GetSurfaceHeight( ground );
	return true;
}

int32_t ToolScriptCatapultImpactDelayed( const uint8_t *, uint32_t, void *owner ) {
	Q_Vector p;
	int32_t	 value = 0;
	if ( CatapultShot( owner, p, value ) ) {
		// The event is queued for 200 time units after the current game time. It carries the
		// position and value found now, not the owner.
		s_game->AddPositionEvent( s_game->GetGameTime() + 200, 4, p, value );
	}
	return 0;
}

int32_t ToolScriptCatapultImpactMedium( const uint8_t *, uint32_t, void *owner ) {
	Q_Vector p;
	int32_t	 value = 0;
	if ( CatapultShot( owner, p, value ) ) {
		// Applied at once, unlike the delayed variant, which goes through the position event
		// queue.
		s_game->CatapultMediumImpact( p, value );
	}
	return 0;
}

int32_t ToolScriptCatapultImpactSmall( const uint8_t *, uint32_t, void *owner ) {
	Q_Vector p;
	int32_t	 value = 0;
	if ( CatapultShot( owner, p, value ) ) {
		s_game->CatapultSmallImpact( p, value );
	}
	return 0;
}

/* ==== Registration ==== */

/*
================
InitToolScriptHandlers

Gameplay handlers change the simulation and run only in steps; presentation handlers may also run from a
rendered frame.
================
*/
bool InitToolScriptHandlers() {
	// The table must exist before handlers can be registered. Its 44 slots cover opcodes 0 to 43,
	// so a new opcode of 44 or more needs a larger TOOLSCRIPT_OPCODES. On failure nothing is
	// registered.
	if ( !g_ToolScriptExecutor.Init( TOOLSCRIPT_OPCODES ) ) {
		return false;
	}
	struct entry_t {
		int32_t				opcode;
		Q_ToolScriptHandler handler;
		Q_ToolScriptKind	kind;
	};
	const Q_ToolScriptKind G = TOOLSCRIPT_GAMEPLAY;
	const Q_ToolScriptKind P = TOOLSCRIPT_PRESENTATION;
	// Each entry names its own opcode, so the order of the rows does not decide the slot. Opcodes
	// 7, 8, 10, 17, 24, 31 and 41 get no handler here. The kind must match what the handler
	// touches: marking one that changes the simulation as P would let it run from a frame.
	static const entry_t   order[] = {
		  { 4, ToolScriptAttackHit, G },
		  { 42, ToolScriptKnockBackFromBone, G },
		  { 15, ToolScriptDecalAtBone, P },
		  { 18, ToolScriptHideClothAttachment, P },
		  { 11, ToolScriptDisableEffectAttachment, P },
		  { 1, ToolScriptHideChildModel, P },
		  { 19, ToolScriptShowClothAttachment, P },
		  { 3, ToolScriptEnableEffectAttachment, P },
		  { 0, ToolScriptShowChildModel, P },
		  { 2, ToolScriptSetTextureVariant, P },
		  { 12, ToolScriptSetTextureVariantsByFlags, P },
		  { 6, ToolScriptImpactEffects, P },
		  { 5, ToolScriptKnockBackLanding, G },
		  { 14, ToolScriptNoOperation, P },
		  { 13, ToolScriptLaunchProjectile, G },
		  { 33, ToolScriptLaunchProjectileAlt, G },
		  { 9, ToolScriptPlaySound3D, P },
		  { 26, ToolScriptPlaySound, P },
		  { 27, ToolScriptPlayUnitVoice, P },
		  { 16, ToolScriptFinishDeath, G },
		  { 21, ToolScriptCameraShake, P },
		  { 20, ToolScriptWindShockwave, G },
		  { 22, ToolScriptEnableUnitLoopSound, G },
		  { 23, ToolScriptDisableUnitLoopSound, G },
		  { 25, ToolScriptSetPassageActive, G },
		  { 32, ToolScriptDropUnitsFromObstacle, G },
		  { 28, ToolScriptNotifyGameplayEffects28, G },
		  { 29, ToolScriptNotifyGameplayEffects29, G },
		  { 30, ToolScriptNotifyGameplayEffects30, G },
		  { 43, ToolScriptNotifyGameplayEffects43, G },
		  { 40, ToolScriptPlaceOrderBuilding, G },
		  { 34, ToolScriptFireCatapult, G },
		  { 37, ToolScriptCatapultImpactSmall, G },
		  { 36, ToolScriptCatapultImpactMedium, G },
		  { 35, ToolScriptCatapultImpactDelayed, G },
		  { 38, ToolScriptNoOperationSecond, P },
		  { 39, ToolScriptNoOperation, P },
	};
	for ( const entry_t &e : order ) {
		g_ToolScriptExecutor.RegisterHandler( e.handler, e.opcode, e.kind );
	}
	return true;
}

void KillToolScriptHandlers() {
	// Only the executor is shut down; s_game and g_FoundUnits keep their contents.
	g_ToolScriptExecutor.Kill();
}

/* ==== Animation event settings ==== */

/*
================
ApplyAnimationEventSettings

Reads only the rows the table holds, at most 38; absent rows are skipped.
================
*/
void ApplyAnimationEventSettings( Q_ModelEvent &event ) {
	// Without table 56 the event keeps the flags it came with.
	if ( g_DatabaseTables[56] == nullptr ) {
		return;
	}
	// The smaller of the two limits: a table of 50 rows is read up to row 37, one of 20 rows up to
	// row 19.
	const uint32_t rows = g_DatabaseTableLengths[56] < TOOLSCRIPT_SETTINGS_ROWS ? g_DatabaseTableLengths[56] : static_cast<uint32_t>( TOOLSCRIPT_SETTINGS_ROWS );
	for ( uint32_t i = 0; i < rows; i++ ) {
		const NameThreeValueRecord *row = ToolScriptRow<NameThreeValueRecord>( 56, static_cast<int32_t>( i ) );
		// The loop goes on after a match, which is what lets a later row override an earlier one.
		// With no match both flags stay unchanged.
		if ( row != nullptr && row->value1 == event.opcode ) {
			// Any nonzero table value, 5 or -1 for instance, is reduced to 1.
			event.flagA = row->value2 != 0 ? 1 : 0;
			event.flagB = row->value3 != 0 ? 1 : 0;
		}
	}
}

void RegisterToolScriptCallback() {
	// Table 56 is looked up at each call of the hook, not here, so it may be loaded after this
	// call but must be there by the time events are read.
	Q_SetModelEventReadHook( ApplyAnimationEventSettings );
}
