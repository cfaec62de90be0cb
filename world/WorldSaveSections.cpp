/*
 * Forwards the saved-game sections to the global world managers, which read and write their own
 * data on the file passed in. Save and load functions come in pairs that call the same managers in
 * the same order, so a change on one side needs the same change on the other. Chained calls stop
 * at the first failure and return false, with the earlier managers already written or loaded.
 */
#include "world/WorldSaveSections.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/TimeOfDay.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/ObjectManager.h"
#include "world/VisualObjectManager.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t CORRUPTION_CONTINUATION_VERSION = 1;

} // namespace

bool SaveLevelDataSection( Q_File &file ) {
	return g_Level.SaveState( file ) && g_TimeOfDay.SaveState( file ) && g_CorruptionSystem.SaveState( file );
}

bool LoadLevelDataSection( Q_File &file ) {
	return g_Level.LoadState( file ) && g_TimeOfDay.LoadState( file ) && g_CorruptionSystem.LoadState( file );
}

bool SavePlayersSection( Q_File &file ) {
	return g_PlayerManager.SaveState( file );
}

bool LoadPlayersSection( Q_File &file ) {
	return g_PlayerManager.LoadState( file );
}

bool SaveObjectsSection( Q_File &file ) {
	return g_VisualObjectManager.SaveState( file ) && g_ObjectManager.SaveState( file );
}

bool LoadObjectsSection( Q_File &file ) {
	// If the visual objects fail to load, g_ObjectManager is not called.
	return g_VisualObjectManager.LoadState( file ) && g_ObjectManager.LoadState( file );
}

// The object free list, then the visual-object free list.
bool SaveObjectsContinuation( Q_File &file ) {
	return g_ObjectManager.SaveFreeOrder( file ) && g_VisualObjectManager.SaveFreeOrder( file );
}

bool LoadObjectsContinuation( Q_File &file ) {
	return g_ObjectManager.LoadFreeOrder( file ) && g_VisualObjectManager.LoadFreeOrder( file );
}

bool SaveFogOfWarSection( Q_File &file ) {
	return g_FogOfWar.SaveState( file );
}

bool LoadFogOfWarSection( Q_File &file ) {
	return g_FogOfWar.LoadState( file );
}

bool SaveCorruptionContinuation( Q_File &file ) {
	{
		// The flush puts the version and flag in the file ahead of the free lists, which
		// SaveFreeOrders writes to it directly.
		Q_ByteWriter out( file );
		out.WriteS32( CORRUPTION_CONTINUATION_VERSION );
		out.WriteBool( g_CorruptionSystem.IsInitialised() );
		if ( !out.Flush() ) {
			return false;
		}
	}
	return !g_CorruptionSystem.IsInitialised() || g_CorruptionSystem.SaveFreeOrders( file );
}

bool LoadCorruptionContinuation( Q_File &file ) {
	int32_t version;
	bool	initialised;
	{
		Q_ByteReader in( file );
		// The saved flag must match the running system, so the corruption state has to be in place
		// before this call. A record saved with true is refused while the system is uninitialised,
		// before any free list is read.
		if ( !in.ReadS32( version ) || version != CORRUPTION_CONTINUATION_VERSION || !in.ReadBool( initialised ) ||
			 initialised != g_CorruptionSystem.IsInitialised() ) {
			return false;
		}
	}
	return !initialised || g_CorruptionSystem.LoadFreeOrders( file );
}

bool SavePlayersContinuation( Q_File &file ) {
	return g_PlayerManager.SaveContinuation( file );
}

bool LoadPlayersContinuation( Q_File &file ) {
	return g_PlayerManager.LoadContinuation( file );
}

bool SaveFogContinuation( Q_File &file ) {
	Q_ByteWriter out( file );
	if ( !g_FogOfWar.IsInitialised() ) {
		out.WriteS32( 0 ); // nothing to carry
		return out.Flush();
	}
	// Nothing is queued in the writer on this path.
	return out.Flush() && g_FogOfWar.SaveContinuation( file );
}

bool LoadFogContinuation( Q_File &file ) {
	// The running fog, not the file, picks the branch: uninitialised fog accepts a leading 0 and
	// refuses a 1.
	if ( !g_FogOfWar.IsInitialised() ) {
		Q_ByteReader in( file );
		int32_t		 version;
		return in.ReadS32( version ) && version == 0;
	}
	return g_FogOfWar.LoadContinuation( file );
}
