#include "hud/GameMouse.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"

/*
===============================================================================

	The game mouse's saved record

	| record field                  | member                                        |
	|-------------------------------|-----------------------------------------------|
	| byte 1                        | disabled                                      |
	| words 1, 2                    | pointer x, y                                  |
	| bytes 2, 3                    | mouse allowed, pointer known                  |
	| pending click                 | left button held (read and dropped: input is  |
	|                               | cleared on a load)                            |
	| battle gear, spell            | targetedGear, targetedSpell                   |
	| placement flag, building type | placing, placementType                        |
	| rotation, its base            | placementAngle, committedAngle                |
	| placement decal               | -1: the pointer decals are the mouse's own    |
	| mouse mode                    | mode                                          |

	Versions 1 and 2 have no mode word: twelve old flags (four after bytes 2
	and 3, behind version 1's spare vector, seven after the pending click,
	one after the battle gear) name it by the first one set.

===============================================================================
*/

namespace {

constexpr int32_t MOUSE_VERSION = 3;
// The mode each old flag stands for, in file order.
constexpr int32_t OLD_FLAG_MODES[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9, 12 };

} // namespace

bool GameMouse::SaveState( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteU8( disabled ? 1 : 0 );
	out.WriteS32( pointerX );
	out.WriteS32( pointerY );
	out.WriteU8( mouseAllowed ? 1 : 0 );
	out.WriteU8( pointerKnown ? 1 : 0 );
	out.WriteU8( leftPressed ? 1 : 0 );
	out.WriteS32( targetedGear );
	out.WriteS32( targetedSpell );
	out.WriteU8( placing ? 1 : 0 );
	out.WriteS32( placementType );
	out.WriteFloat( placementAngle );
	out.WriteFloat( committedAngle );
	out.WriteS32( -1 );
	out.WriteS32( mode );
	return out.Flush();
}

bool GameMouse::LoadState( Q_File &file, int32_t version, bool ( *gearExists )( int32_t gear ) ) {
	Q_ByteReader in( file );
	uint8_t		 off = 0, allowed = 0, known = 0, pending = 0, place = 0;
	int32_t		 x = 0, y = 0, gear = -1, spell = -1, type = -1, decal = -1, loadedMode = MODE_NONE;
	float		 angle = 0.0f, base = 0.0f;
	uint8_t		 flags[12] = {};
	in.ReadU8( off );
	in.ReadS32( x );
	in.ReadS32( y );
	in.ReadU8( allowed );
	in.ReadU8( known );
	if ( version < 2 ) {
		in.Skip( 16 );
	}
	if ( version < MOUSE_VERSION ) {
		in.ReadBytes( flags, 4 );
	}
	in.ReadU8( pending );
	if ( version < MOUSE_VERSION ) {
		in.ReadBytes( flags + 4, 7 );
	}
	in.ReadS32( gear );
	if ( version < MOUSE_VERSION ) {
		in.ReadBytes( flags + 11, 1 );
	}
	in.ReadS32( spell );
	in.ReadU8( place );
	in.ReadS32( type );
	in.ReadFloat( angle );
	in.ReadFloat( base );
	in.ReadS32( decal );
	if ( version >= MOUSE_VERSION ) {
		in.ReadS32( loadedMode );
	} else {
		for ( int32_t f = 0; f < 12; f++ ) {
			if ( flags[f] != 0 ) {
				loadedMode = OLD_FLAG_MODES[f];
				break;
			}
		}
	}
	if ( !in.IsOk() || loadedMode < MODE_NONE || loadedMode > MODE_GLOBAL_SPELL ) {
		return false;
	}

	if ( placing ) {
		EndPlacement();
	}
	ReleaseSpellRadiusDecal();
	ResetInput();
	disabled = off != 0;
	pointerX = x;
	pointerY = y;
	mouseAllowed = allowed != 0;
	pointerKnown = known != 0;
	targetedGear = gear >= 0 && gearExists != nullptr && gearExists( gear ) ? gear : -1;
	targetedSpell = spell;
	mode = loadedMode;
	if ( mode == MODE_BATTLE_GEAR && targetedGear == -1 ) {
		mode = MODE_NONE;
	}
	if ( mode == MODE_GLOBAL_SPELL ) {
		CreateSpellRadiusDecal();
	}
	SetCursor( mode == MODE_BATTLE_GEAR || mode == MODE_GLOBAL_SPELL ? CursorSet::KIND_TARGETING : 0 );
	float							  half = 0.0f;
	const GameMousePlacementServices &p = g_GameMousePlacementServices;
	if ( place != 0 && type >= 0 && p.beginPreview != nullptr && p.beginPreview( type, half ) ) {
		placementType = type;
		footprintSize = 2.0f * ( half + 0.5f );
		placing = true;
		placementValid = true;
		placementAngle = angle;
		committedAngle = base;
	}
	return true;
}
