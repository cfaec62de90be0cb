#include "app/SavedClassVersions.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "units/ProjectileBehaviors.h"
#include "units/ProjectileManager.h"
#include "world/BaseObject.h"

/*
===============================================================================

	Saved projectiles

	The engine's block first, then the manager record (projectile manager
	entry, current version 3). The landed slot fields map onto the record
	as follows:

		record field				slot field
		engine projectile id		engine
		slot id						index
		weapon type					weapon
		player slot					player
		launcher handle				owner
		launcher kind (u16)			ownerKind
		first attack value			damage
		second attack value			elapsed (u32 in the same four bytes)
		byte						finished

	The launch fields are the slot being launched and the launch context's
	target handle, weapon and ranges. A deferred launch is a pending chain
	shot: weapon, start object (target), start, player, first launcher
	(owner), damage, elapsed, hop count (chainCount), previous target, the
	further targets and, from version 3, the alternative flag. What the
	record does not hold (each slot's ignored object, the free list's
	order and, from the entry's version 2, what the engine's block leaves
	out of the projectiles in flight) is the continuation entry's.

===============================================================================
*/

namespace {

constexpr uint32_t PROJECTILE_RECORD_BYTES = 31;
constexpr uint32_t DEFERRED_LAUNCH_MIN_BYTES = 48;
constexpr int32_t  ENGINE_BLOCK_VERSION = 1;
constexpr int32_t  SLOTS_CONTINUATION_VERSION = 2;
constexpr int32_t  ENGINE_CONTINUATION_VERSION = 1;

} // namespace

/*
================
ProjectileEngine::SaveState

An engine without a saved form of its projectiles writes an empty block and reads only one.
================
*/
bool ProjectileEngine::SaveState( Q_File &file ) const {
	return SaveEmptyBlock( file );
}

bool ProjectileEngine::LoadState( Q_File &file ) {
	Reset();
	return LoadEmptyBlock( file );
}

bool ProjectileEngine::SaveEmptyContinuation( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteS32( ENGINE_CONTINUATION_VERSION );
	out.WriteU32( 0 );
	return out.Flush();
}

bool ProjectileEngine::LoadEmptyContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 version;
	uint32_t	 count;
	return in.ReadS32( version ) && version == ENGINE_CONTINUATION_VERSION && in.ReadU32( count ) && count == 0;
}

bool ProjectileManager::SaveState( Q_File &file ) const {
	if ( slots == nullptr ) {
		// a pool that is not set up has nothing in flight
		Q_ByteWriter out( file );
		out.WriteS32( ENGINE_BLOCK_VERSION );
		out.WriteS32( 0 );
		out.WriteS32( 0 );
		out.WriteFloat( 0.0f );
		out.WriteU32( 0 );
		out.WriteS32( -1 );
		out.WriteS32( -1 );
		out.WriteS32( -1 );
		out.WriteFloat( 0.0f );
		out.WriteFloat( 0.0f );
		out.WriteU32( 0 );
		return out.Flush();
	}
	if ( g_ProjectileEngine != nullptr ) {
		if ( !g_ProjectileEngine->SaveState( file ) ) {
			return false;
		}
	} else if ( !ProjectileEngine::SaveEmptyBlock( file ) ) {
		return false;
	}
	Q_ByteWriter out( file );
	out.WriteU32( usedCount );
	for ( int32_t i = usedHead; i >= 0; i = slots[i].next ) {
		const Projectile &s = slots[i];
		out.WriteU32( s.index );
		out.WriteS32( s.engine );
		out.WriteS32( static_cast<int32_t>( s.index ) );
		out.WriteS32( s.weapon );
		out.WriteS32( s.player );
		out.WriteU32( s.owner );
		out.WriteU16( s.ownerKind );
		out.WriteFloat( s.damage );
		out.WriteU32( s.elapsed );
		out.WriteU8( s.finished );
	}
	out.WriteS32( currentSlot != nullptr ? static_cast<int32_t>( currentSlot->index ) : -1 );
	out.WriteU32( launchContext.target != nullptr ? launchContext.target->GetHandle().word : 0xFFFFFFFFu );
	out.WriteS32( launchContext.weapon );
	out.WriteFloat( launchContext.minimumRange );
	out.WriteFloat( launchContext.maximumRange );
	out.WriteU32( pendingCount );
	for ( uint32_t k = 0; k < pendingCount; k++ ) {
		const PendingChainShot &shot = pending[( pendingFirst + k ) % NUM_SLOTS];
		out.WriteS32( shot.weapon );
		out.WriteU32( shot.target );
		out.WriteFloat( shot.start.x );
		out.WriteFloat( shot.start.y );
		out.WriteFloat( shot.start.z );
		out.WriteFloat( shot.start.w );
		out.WriteS32( shot.player );
		out.WriteU32( shot.owner );
		out.WriteFloat( shot.damage );
		out.WriteU32( shot.elapsed );
		out.WriteU32( shot.chainCount );
		out.WriteU32( shot.previousTarget );
		out.WriteU32( shot.furtherTargets.count );
		out.WriteU32Array( shot.furtherTargets.handles, shot.furtherTargets.count );
		out.WriteU8( shot.alternative );
	}
	return out.Flush();
}

/*
================
ProjectileManager::LoadState

Starts from a reset pool. Each saved slot is taken out of the free list by its id; a slot id outside the
pool, not free or differing from the record's own fails. A slot whose engine projectile did not come back
is finished, so that the next step frees it rather than holding it for ever. A failed load leaves the
pool reset.
================
*/
bool ProjectileManager::LoadState( Q_File &file ) {
	if ( slots == nullptr ) {
		return false;
	}
	Reset();
	if ( !LoadRecord( file ) ) {
		Reset();
		return false;
	}
	return true;
}

bool ProjectileManager::LoadRecord( Q_File &file ) {
	if ( g_ProjectileEngine != nullptr ? !g_ProjectileEngine->LoadState( file ) : !ProjectileEngine::LoadEmptyBlock( file ) ) {
		return false;
	}
	const int32_t version = GetSavedClassVersion( SAVED_PROJECTILE_MANAGER );
	Q_ByteReader  in( file );
	uint32_t	  count;
	if ( !in.ReadCount( count, 4 + PROJECTILE_RECORD_BYTES ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		uint32_t index;
		int32_t	 engine, ownIndex;
		if ( !in.ReadU32( index ) || index >= NUM_SLOTS || !in.ReadS32( engine ) || !in.ReadS32( ownIndex ) ||
			 ownIndex != static_cast<int32_t>( index ) ) {
			return false;
		}
		Projectile *s = ClaimSlotForLoad( static_cast<int32_t>( index ) );
		if ( s == nullptr ) {
			return false;
		}
		in.ReadS32( s->weapon );
		in.ReadS32( s->player );
		in.ReadU32( s->owner );
		in.ReadU16( s->ownerKind );
		in.ReadFloat( s->damage );
		in.ReadU32( s->elapsed );
		in.ReadU8( s->finished );
		if ( !in.IsOk() ) {
			return false;
		}
		EngineProjectile *p = g_ProjectileEngine != nullptr && engine != NO_ENGINE_PROJECTILE ? g_ProjectileEngine->Find( engine ) : nullptr;
		if ( p != nullptr ) {
			s->engine = engine;
			p->gameSlot = s;
			// the block does not keep the homing range: the weapon's, as a launch at a target object sets it
			float turnRate;
			if ( s->weapon != -1 && p->targetHandle != 0xFFFFFFFFu ) {
				ProjectileWeapon::Homing( ProjectileWeapon::Definition( s->weapon ), turnRate, p->homingRange );
			}
		} else {
			s->engine = NO_ENGINE_PROJECTILE;
			s->finished = 1;
		}
	}
	int32_t	 launching, weapon;
	uint32_t launcher;
	float	 minimum, maximum;
	if ( !in.ReadS32( launching ) || !in.ReadU32( launcher ) || !in.ReadS32( weapon ) || !in.ReadFloat( minimum ) || !in.ReadFloat( maximum ) ) {
		return false;
	}
	// between steps no launch is under way: the fields are read and the context stays clear
	currentSlot = FindSlotByIndex( launching );
	if ( version < 2 ) {
		return true;
	}
	if ( !in.ReadCountMax( count, NUM_SLOTS, DEFERRED_LAUNCH_MIN_BYTES ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		PendingChainShot *shot = AddPendingChainShot();
		float			  start[4];
		uint32_t		  further;
		if ( shot == nullptr || !in.ReadS32( shot->weapon ) || !in.ReadU32( shot->target ) || !in.ReadFloatArray( start, 4 ) ||
			 !in.ReadS32( shot->player ) || !in.ReadU32( shot->owner ) || !in.ReadFloat( shot->damage ) || !in.ReadU32( shot->elapsed ) ||
			 !in.ReadU32( shot->chainCount ) || !in.ReadU32( shot->previousTarget ) ||
			 !in.ReadCountMax( further, ProjectileHandleList::CAPACITY, 4 ) || !in.ReadU32Array( shot->furtherTargets.handles, further ) ) {
			return false;
		}
		shot->start = Q_Vector( start[0], start[1], start[2], start[3] );
		shot->furtherTargets.count = further;
		if ( version >= 3 && !in.ReadU8( shot->alternative ) ) {
			return false;
		}
	}
	return true;
}

bool ProjectileEngine::SaveEmptyBlock( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteS32( ENGINE_BLOCK_VERSION );
	out.WriteS32( 0 );
	out.WriteS32( 0 );
	out.WriteFloat( 0.0f );
	return out.Flush();
}

bool ProjectileEngine::LoadEmptyBlock( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 version, count, nextId;
	float		 gravity;
	return in.ReadS32( version ) && version == ENGINE_BLOCK_VERSION && in.ReadS32( count ) && count == 0 && in.ReadS32( nextId ) &&
		   in.ReadFloat( gravity );
}

/*
================
ProjectileManager::SaveContinuation

Whether the pool is set up; the free list in its order, then the ignored object of each used slot in list order,
then (version 2) the engine's part: what its block leaves out of the projectiles in flight. Version 1 is read
too; its projectiles keep what the block's load set up as at launch.
================
*/
bool ProjectileManager::SaveContinuation( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteS32( SLOTS_CONTINUATION_VERSION );
	out.WriteBool( slots != nullptr );
	if ( slots == nullptr ) {
		return out.Flush();
	}
	out.WriteU32( NUM_SLOTS - usedCount );
	for ( int32_t i = freeHead; i >= 0; i = slots[i].next ) {
		out.WriteU32( slots[i].index );
	}
	for ( int32_t i = usedHead; i >= 0; i = slots[i].next ) {
		out.WriteU32( slots[i].ignoredObject );
	}
	if ( !out.Flush() ) {
		return false;
	}
	return g_ProjectileEngine != nullptr ? g_ProjectileEngine->SaveContinuation( file ) : ProjectileEngine::SaveEmptyContinuation( file );
}

bool ProjectileManager::LoadContinuation( Q_File &file ) {
	Q_ByteReader in( file );
	int32_t		 version;
	bool		 setUp;
	uint32_t	 freeCount;
	if ( !in.ReadS32( version ) || version < 1 || version > SLOTS_CONTINUATION_VERSION || !in.ReadBool( setUp ) ||
		 setUp != ( slots != nullptr ) ) {
		return false;
	}
	if ( !setUp ) {
		return true;
	}
	if ( !in.ReadU32( freeCount ) || freeCount != NUM_SLOTS - usedCount ||
		 !in.CanRead( 4ull * freeCount ) ) {
		return false;
	}
	static thread_local uint32_t order[NUM_SLOTS];
	static thread_local bool	 seen[NUM_SLOTS];
	for ( uint32_t i = 0; i < NUM_SLOTS; i++ ) {
		seen[i] = false;
	}
	for ( uint32_t i = 0; i < freeCount; i++ ) {
		if ( !in.ReadU32( order[i] ) || order[i] >= NUM_SLOTS || slots[order[i]].used || seen[order[i]] ) {
			return false;
		}
		seen[order[i]] = true;
	}
	for ( int32_t i = usedHead; i >= 0; i = slots[i].next ) {
		if ( !in.ReadU32( slots[i].ignoredObject ) ) {
			return false;
		}
	}
	freeHead = freeTail = -1;
	for ( uint32_t i = 0; i < freeCount; i++ ) {
		AppendFree( &slots[order[i]] );
	}
	if ( version < 2 ) {
		return true;
	}
	in.Release();
	return g_ProjectileEngine != nullptr ? g_ProjectileEngine->LoadContinuation( file ) : ProjectileEngine::LoadEmptyContinuation( file );
}
