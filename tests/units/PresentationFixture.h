/*
 * Gives units a small match to be seen and heard in, with fog, water and surface answers set by
 * the test, and records the sounds, splashes and effects they ask for. The service lambdas capture
 * nothing and go through the static pointer current, so it must be set while they can be called.
 * StepClockTo moves game time on, and QueuedCommands cuts the raw bytes of the command queue into
 * single commands that tests can count or inspect.
 */
#ifndef TESTS_UNITS_PRESENTATIONFIXTURE_H
#define TESTS_UNITS_PRESENTATIONFIXTURE_H

#include <vector>

#include "UnitTestFixture.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "net/GameCommandQueue.h"
#include "units/UnitPresentation.h"
#include "world/PlayerManager.h"
#include "world/PlayerSetUp.h"

// Units of three players: 0 the local player, 1 an enemy (another team), 2 an ally (the same team). The fog
// answers per slot what the test sets; the presentation services record what the units ask of them.
class PresentationFixture : public UnitFixture {
protected:
	struct Sound {
		int32_t	 id;
		float	 fade;
		bool	 playing;
		// The added 1 keeps a stop without fade apart from a sound still running: fade 0 is stored
		// as 1, fade 0.5 as 6.
		uint32_t stoppedWithFade; // 0 running, else 1 + fade x 10
	};

	static PresentationFixture *current;

	float				  fogLevel = 1.0f;
	bool				  fogVisible = true;
	float				  water = 0.0f;
	int32_t				  surface = 0;
	std::vector<Sound>	  sounds;	// handle = index + 1
	std::vector<float>	  splashes; // strengths
	std::vector<int32_t>  effects;	// handle = index + 1, type or -1 killed
	std::vector<uint32_t> dead;		// slots answering dead
	std::vector<uint32_t> running;	// slots that run
	uint32_t			  stateEntered = 0;

	void SetUp() override {
		UnitFixture::SetUp();
		current = this;
		for ( UnitTypeRecord &t : types ) {
			t.field80 = -1; // no looping sound
		}
		ResetPlayerConstants();
		g_PlayerServices = {};
		g_GameOptions.gameType = 2;
		g_GameSetup.ResetSlots();
		g_GameSetup.matchType = 0;
		for ( int32_t s : { 0, 1, 2 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			// Slot 1 gets team 1; slots 0 and 2 share team 2. This is filled in before the players
			// and alliances are set up.
			g_GameSetup.slots[s].team = s == 1 ? 1 : 2;
		}
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		SetUpAlliances();
		g_PlayerManager.SetLocalPlayerSlot( 0 );
		g_GameClock.Clear();
		g_GameCommandQueue.Reset();
		ClearUnitLocalSelection();
		g_UnitPresentation = {};
		UnitPresentationServices &p = g_UnitPresentation;
		p.isUnitVisible = []( int32_t, const Unit * ) { return current->fogVisible; };
		p.getVisibilityLevel = []( int32_t, float, float ) { return current->fogLevel; };
		p.getWaterDepth = []( float, float ) { return current->water; };
		p.getSurfaceType = []( float, float ) { return current->surface; };
		p.splashWater = []( float, float, float, float strength, bool ) { current->splashes.push_back( strength ); };
		p.playSound3D = []( int32_t id, const Q_Vector &, float fade, float, float, float ) {
			current->sounds.push_back( { id, fade, true, 0 } );
			// The size after the push is the handle, so the first sound is 1 and 0 stays free for
			// no sound.
			return static_cast<uint32_t>( current->sounds.size() );
		};
		p.isSoundPlaying = []( uint32_t h ) { return h != 0 && h <= current->sounds.size() && current->sounds[h - 1].playing; };
		p.stopSound = []( uint32_t h, float fade ) {
			if ( h != 0 && h <= current->sounds.size() ) {
				current->sounds[h - 1].playing = false;
				// Adding 0.5 rounds to the nearest tenth before the cast drops the fraction. The
				// entry stays in the list, so later handles keep their meaning.
				current->sounds[h - 1].stoppedWithFade = 1 + static_cast<uint32_t>( fade * 10.0f + 0.5f );
			}
		};
		p.createEffect = []( int32_t type, Unit *, uint32_t ) {
			current->effects.push_back( type );
			return static_cast<uint32_t>( current->effects.size() );
		};
		// A killed effect and an unknown handle both answer -1.
		p.getEffectType = []( uint32_t h ) { return h != 0 && h <= current->effects.size() ? current->effects[h - 1] : -1; };
		p.killEffect = []( uint32_t h ) {
			if ( h != 0 && h <= current->effects.size() ) {
				current->effects[h - 1] = -1;
			}
		};
		p.isRunning = []( const Unit *u ) { return current->Has( current->running, u ); };
		p.getStateEnterTime = []( const Unit * ) { return current->stateEntered; };
		g_UnitServices.isDead = []( const Unit *u ) { return current->Has( current->dead, u ); };
	}

	void TearDown() override {
		ClearUnitLocalSelection();
		g_UnitPresentation = {};
		g_GameCommandQueue.Reset();
		UnitFixture::TearDown();
		g_PlayerManager.Kill();
		g_GameClock.Clear();
		// Cleared last, because the isDead lambda in g_UnitServices also reads it.
		current = nullptr;
	}

	bool Has( const std::vector<uint32_t> &slots, const Unit *u ) const {
		for ( uint32_t s : slots ) {
			if ( s == u->GetSlot() ) {
				return true;
			}
		}
		return false;
	}

	// Game time t: the clock started at 0 and stepped in 100 ms steps up to t.
	static void StepClockTo( uint32_t t ) {
		// A step length of 0 means the clock is not started yet. A later call carries on from the
		// time already reached.
		if ( g_GameClock.GetStepLength() == 0 ) {
			g_GameClock.Start( 0, 100, false );
		}
		// Stops at the first step not before t, so 250 ends at 300, and a time already passed
		// changes nothing.
		while ( g_GameClock.GetGameTime() < t ) {
			g_GameClock.Step( 0 );
		}
	}

	// The commands in the queue: id and the command's bytes.
	struct Command {
		uint32_t			 id;
		std::vector<uint8_t> bytes;
	};
	static std::vector<Command> QueuedCommands() {
		std::vector<Command> out;
		const uint8_t		*b = g_GameCommandQueue.GetBuffer();
		uint32_t			 at = 0;
		// At least two bytes must be left, since the id is read from two, low byte first.
		while ( at + 2 <= g_GameCommandQueue.GetUsed() ) {
			const uint32_t id = ( b[at] | ( b[at + 1] << 8 ) ) & GAME_COMMAND_ID_MASK;
			uint32_t	   size = GetGameCommandSize( id );
			if ( IsUnitSetCommand( id ) ) {
				// The unit set follows the command's fixed part, and its size depends on the bits
				// in its bytes 4 to 7, lowest byte first. Bytes 1, 0, 0, 128 give 0x80000001. The
				// cast keeps the shift by 24 unsigned, as a byte of 128 or more would reach the
				// sign bit of an int.
				const uint8_t *set = b + at + size;
				const uint32_t bits = set[4] | ( set[5] << 8 ) | ( set[6] << 16 ) | ( static_cast<uint32_t>( set[7] ) << 24 );
				size += static_cast<uint32_t>( GetUnitSetBytes( bits ) );
			}
			// A size of 0 would leave at unchanged and loop forever, so the walk ends with the
			// commands found so far.
			if ( size == 0 ) {
				break;
			}
			out.push_back( { id, std::vector<uint8_t>( b + at, b + at + size ) } );
			at += size;
		}
		return out;
	}
	// Parses the whole queue again on each call and takes nothing out of it.
	static uint32_t CountCommands( uint32_t id ) {
		uint32_t n = 0;
		for ( const Command &c : QueuedCommands() ) {
			n += c.id == id ? 1 : 0;
		}
		return n;
	}
};

// Inline lets several test sources include this header and still share one pointer.
inline PresentationFixture *PresentationFixture::current = nullptr;

#endif
