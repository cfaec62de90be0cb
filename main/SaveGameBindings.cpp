/*
 * Connects the game's systems to the saved-game file. Binding installs a writer and a reader for
 * each section, registers the tagged continuation entries and gives the game initialisation its
 * load and finish calls; unbinding empties all of these again. Within a pair, the reader takes the
 * fields in the order in which the writer put them, so the two must be changed together. Loading
 * has two stages: the readers bring back the state of one system at a time, and the finish call
 * then resolves what depends on several of them.
 */
#include "main/SaveGameBindings.h"

#include <map>
#include <memory>
#include <vector>

#include "ai/ComputerSave.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/SavedClassVersions.h"
#include "app/TurnController.h"
#include "audio/AudioManager.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingSave.h"
#include "effects/DecalPool.h"
#include "hud/GameCamera.h"
#include "hud/GameMouse.h"
#include "hud/IconSpritePool.h"
#include "hud/Objectives.h"
#include "hud/ScriptCamera.h"
#include "hud/SelectionManager.h"
#include "orders/OrderPool.h"
#include "orders/UnitState.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "pathing/PathingSection.h"
#include "persist/SaveSections.h"
#include "powers/BattleGearManager.h"
#include "powers/PowersSave.h"
#include "units/LevelSpawners.h"
#include "units/ProjectileManager.h"
#include "units/ScriptUnitGenerators.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "terrain/MatteBoxList.h"
#include "terrain/Sky.h"
#include "terrain/WeatherSystem.h"
#include "world/SpatialIndexes.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/WorldModelInstance.h"
#include "world/WorldSaveSections.h"
#include "world/DynamicModelAttachmentManager.h"

namespace {

bool SaveIconSprites( Q_File &file ) {
	return g_IconSpritePool.SaveState( file );
}

bool LoadIconSprites( Q_File &file ) {
	// The callback puts the saved icon word back on the battle gear it belongs to. Gear the
	// manager cannot find at this moment gets no word, and the load carries on.
	return g_IconSpritePool.LoadState( file, []( int32_t gear, uint32_t word ) {
		if ( BattleGear *g = g_BattleGearManager.FindBattleGear( gear ) ) {
			g->SetRechargeIcon( word );
		}
	} );
}

bool SaveUnitGenerators( Q_File &file ) {
	std::vector<uint8_t> bytes;
	WriteUnitGenerators( bytes );
	// With no bytes to write the section counts as saved, and Write is not called with a size of
	// zero.
	return bytes.empty() || file.Write( bytes.data(), 1, static_cast<unsigned int>( bytes.size() ), false );
}

bool LoadUnitGenerators( Q_File &file ) {
	Q_ByteReader in( file );
	return ReadUnitGenerators( in );
}

// The audio manager reads its section from memory: the count, then the sources and the version's speech byte.
bool SaveAudio( Q_File &file ) {
	std::vector<uint8_t> bytes;
	g_AudioManager.WriteSaveSection( bytes );
	return file.Write( bytes.data(), 1, static_cast<unsigned int>( bytes.size() ), false );
}

// The section carries no length of its own, so its size is worked out from the source count and
// the saved class version. The block is then put together in memory, in the form WriteSaveSection
// produced, and parsed there.
bool LoadAudio( Q_File &file ) {
	const int32_t version = GetSavedClassVersion( SAVED_AUDIO_MANAGER );
	Q_ByteReader  in( file );
	uint32_t	  count = 0;
	if ( !in.ReadCount( count, 5 ) ) {
		return false;
	}
	// Four bytes for the count, five for each source and one more from version 2 on: three sources
	// in version 2 make 4 + 15 + 1 = 20 bytes. The 64-bit factor keeps a large count from wrapping
	// the sum.
	std::vector<uint8_t> bytes( 4 + 5ull * count + ( version > 1 ? 1u : 0u ) );
	for ( int32_t b = 0; b < 4; b++ ) {
		// The count has already been taken from the file, so it is put back at the front, lowest
		// byte first, for the parser that starts with it.
		bytes[static_cast<size_t>( b )] = static_cast<uint8_t>( count >> ( 8 * b ) );
	}
	return in.ReadBytes( bytes.data() + 4, static_cast<uint32_t>( bytes.size() - 4 ) ) &&
		   g_AudioManager.ReadSaveSection( bytes.data(), static_cast<uint32_t>( bytes.size() ), static_cast<uint32_t>( version ) );
}

// ---- the world models' step state ----
// The unit, object and building records rebuild their models from the type and replay the animation; what
// the state hash takes of a model beyond that (clocks, event bits, roots) follows here, per model by unit
// slot, object handle and building handle, and is read after every other entry of the world.
constexpr uint32_t MODEL_STATES_VERSION = 1;

// The cast yields null both for a null model and for a model of another class, so the callers have
// one case to test.
Q_ModelInstance *InstanceOf( WorldModel *model ) {
	WorldModelInstance *i = dynamic_cast<WorldModelInstance *>( model );
	return i != nullptr ? &i->GetInstance() : nullptr;
}

// The one walk over all models, shared by the counting, writing and loading passes so that they
// agree on the keys: kind 0 with the unit's slot, 1 with the object's handle, 2 with the
// building's. These kinds are stored in the file, so renumbering them would misread older saves.
// An owner without a model is passed on too, with a null pointer, and the callback has to test for
// it.
template <class EACH>
void ForEachModel( EACH each ) {
	// Active and stored units share kind 0, so a slot number has to be unique across both lists.
	for ( const UnitManagerClass::UnitList *list : { &g_UnitManager.GetActiveUnits(), &g_UnitManager.GetStoredUnits() } ) {
		for ( Unit *u = list->head; u != nullptr; u = u->listNext ) {
			each( 0, u->GetSlot(), InstanceOf( u->GetModel() ) );
		}
	}
	if ( g_ObjectManager.IsInitialised() ) {
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			each( 1, o->GetHandle().word, InstanceOf( o->GetModelInstance() ) );
		}
	}
	Q_List<Building>::Node *it = nullptr;
	// The call is made for the node it stores in it; the returned building is not needed, as the
	// loop reads it from the node.
	g_BuildingManager.GetFirstBuilding( &it );
	for ( ; it != nullptr; it = it->next ) {
		each( 2, it->data->GetHandle().word, InstanceOf( it->data->GetModelInstance() ) );
	}
}

bool SaveModelStates( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteU32( MODEL_STATES_VERSION );
	uint32_t count = 0;
	// The count stands ahead of the records, so a first walk counts and a second one writes. Both
	// leave out null models, and no model may come or go between them, or the count would not
	// match what follows.
	ForEachModel( [&count]( uint32_t, uint32_t, Q_ModelInstance *m ) { count += m != nullptr ? 1 : 0; } );
	out.WriteU32( count );
	ForEachModel( [&out]( uint32_t kind, uint32_t id, Q_ModelInstance *m ) {
		if ( m != nullptr ) {
			out.WriteU8( static_cast<uint8_t>( kind ) );
			out.WriteU32( id );
			m->WriteStepState( out );
		}
	} );
	return out.Flush();
}

// A model the loaded world does not hold (its owner died in the replay, say) is read past.
bool LoadModelStates( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0, count = 0;
	in.ReadU32( version );
	// A count above 65536 is refused before a single record is read.
	if ( !in.IsOk() || version != MODEL_STATES_VERSION || !in.ReadCountMax( count, 1u << 16, 6 ) ) {
		return false;
	}
	// The key holds the kind as well as the id, so an object and a building with the same handle
	// word stay apart.
	std::map<std::pair<uint32_t, uint32_t>, Q_ModelInstance *> models;
	ForEachModel( [&models]( uint32_t kind, uint32_t id, Q_ModelInstance *m ) {
		if ( m != nullptr ) {
			models[{ kind, id }] = m;
		}
	} );
	// No length is written ahead of a model's state, so a state without an owner is passed over by
	// reading it into this spare instance. One is enough for all of them, since nothing looks at
	// what it holds.
	const auto scratch = std::make_unique<Q_ModelInstance>();
	for ( uint32_t i = 0; i < count; i++ ) {
		uint8_t	 kind = 0;
		uint32_t id = 0;
		in.ReadU8( kind );
		in.ReadU32( id );
		// The two reads above are checked together here. Kinds above 2 are not written by the
		// walk, so such a value means the reader has lost its place, and the load fails.
		if ( !in.IsOk() || kind > 2 ) {
			return false;
		}
		const auto		 found = models.find( { kind, id } );
		Q_ModelInstance *m = found != models.end() ? found->second : scratch.get();
		if ( !m->ReadStepState( in ) ) {
			return false;
		}
	}
	return in.IsOk();
}

} // namespace

// ---- the synchronised selections ----
// Per player slot the unit handles in order, the building and the object; a unit handle that no longer
// resolves is left out.
constexpr uint32_t SELECTIONS_VERSION = 2; // 2: each slot's building groups

// ---- section 19: the weather (the form of its continuation entry, which a file of format 5 restores again
// after every section), the sky dome and the matte boxes ----
bool SaveWeatherSection( Q_File &file ) {
	Q_ByteWriter out( file );
	g_WeatherSystem.WriteContinuation( out );
	// The flush comes first because the sky dome and the matte boxes write to the file themselves:
	// the weather's bytes have to be in front of theirs, where the loader looks for them.
	return out.Flush() && g_SkyDome.SaveState( file ) && g_MatteBoxList.SaveState( file );
}

bool LoadWeatherSection( Q_File &file ) {
	{
		// The inner block ends this reader's life before the sky dome starts to read from the same
		// file.
		Q_ByteReader in( file );
		if ( !g_WeatherSystem.ReadContinuation( in ) ) {
			return false;
		}
	}
	return g_SkyDome.LoadState( file ) && g_MatteBoxList.LoadState( file );
}

// Writes the version and then, for each slot, the unit count with its handles, the building, the
// object, and the group count with its pairs of building and group. A slot with nothing selected
// still writes its counts, so the loader needs no slot numbers.
bool SaveSelections( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteU32( SELECTIONS_VERSION );
	for ( int32_t slot = 0; slot < SelectionManager::NUM_SLOTS; slot++ ) {
		const uint32_t count = g_SelectionManager.GetPlayerUnitCount( slot );
		out.WriteU32( count );
		for ( uint32_t i = 0; i < count; i++ ) {
			out.WriteU32( g_SelectionManager.GetPlayerUnitHandle( slot, i ) );
		}
		out.WriteU32( g_SelectionManager.GetPlayerBuilding( slot ).word );
		out.WriteU32( g_SelectionManager.GetPlayerObject( slot ).word );
		const uint32_t groups = g_SelectionManager.GetBuildingGroupCount( slot );
		out.WriteU32( groups );
		for ( uint32_t i = 0; i < groups; i++ ) {
			uint32_t building = 0;
			int32_t	 group = 0;
			g_SelectionManager.GetBuildingGroupAt( slot, i, building, group );
			out.WriteU32( building );
			out.WriteS32( group );
		}
	}
	return out.Flush();
}

// Reads the whole entry into local arrays and replaces the selections only after that has
// succeeded. A file that ends early or has a bad count therefore leaves the present selections as
// they were.
bool LoadSelections( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0;
	if ( !in.ReadU32( version ) || version < 1 || version > SELECTIONS_VERSION ) {
		return false;
	}
	std::vector<uint32_t>					  units[SelectionManager::NUM_SLOTS];
	std::vector<std::pair<uint32_t, int32_t>> groups[SelectionManager::NUM_SLOTS];
	uint32_t								  building[SelectionManager::NUM_SLOTS] = {}, object[SelectionManager::NUM_SLOTS] = {};
	for ( int32_t slot = 0; slot < SelectionManager::NUM_SLOTS; slot++ ) {
		uint32_t count = 0;
		// The count is checked against the selection's limit before it sizes the vector, so a
		// damaged value cannot ask for a huge allocation.
		if ( !in.ReadCountMax( count, SelectionManager::MAX_UNITS, 4 ) ) {
			return false;
		}
		units[slot].resize( count );
		for ( uint32_t &h : units[slot] ) {
			in.ReadU32( h );
		}
		in.ReadU32( building[slot] );
		in.ReadU32( object[slot] );
		// Version 1 has no groups: the count then stays 0, the read is skipped and the group list
		// below is empty.
		uint32_t groupCount = 0;
		if ( version >= 2 && !in.ReadCountMax( groupCount, SelectionManager::MAX_UNITS, 8 ) ) {
			return false;
		}
		groups[slot].resize( groupCount );
		for ( auto &[b, g] : groups[slot] ) {
			in.ReadU32( b );
			in.ReadS32( g );
		}
	}
	if ( !in.IsOk() ) {
		return false;
	}
	// The restoring flag covers the whole replacement. There is no return between this call and
	// the one that clears it, and an early exit added here would have to clear it as well.
	g_SelectionManager.SetRestoring( true );
	for ( int32_t slot = 0; slot < SelectionManager::NUM_SLOTS; slot++ ) {
		// Units are added one by one below, so the slot is emptied first; otherwise the saved
		// units would join those already selected.
		g_SelectionManager.ClearPlayerUnits( slot );
		for ( uint32_t h : units[slot] ) {
			if ( Unit *u = g_UnitManager.GetUnitByHandleWord( h ) ) {
				g_SelectionManager.AddPlayerUnit( slot, u );
			}
		}
		g_SelectionManager.SetPlayerBuilding( slot, ObjectHandle( building[slot] ) );
		g_SelectionManager.SetPlayerObject( slot, ObjectHandle( object[slot] ) );
		for ( const auto &[b, g] : groups[slot] ) {
			g_SelectionManager.RestoreBuildingGroup( slot, b, g );
		}
	}
	g_SelectionManager.SetRestoring( false );
	return true;
}

namespace {

// ---- the order pools' free lists ----
constexpr uint32_t ORDER_POOLS_VERSION = 1;

bool SaveOrderPools( Q_File &file ) {
	Q_ByteWriter out( file );
	out.WriteU32( ORDER_POOLS_VERSION );
	g_OrderPool.WriteFreeList( out );
	g_SuborderPool.WriteFreeList( out );
	return out.Flush();
}

// Another version is turned down before either free list is touched. Bytes left over after the
// second list also count as a failure, since they show that writer and reader disagree about the
// layout.
bool LoadOrderPools( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0;
	return in.ReadU32( version ) && version == ORDER_POOLS_VERSION && g_OrderPool.ReadFreeList( in ) && g_SuborderPool.ReadFreeList( in ) &&
		   in.GetRemaining() == 0;
}

// ---- the local turn messages sent and not yet executed, and the commands not yet sent ----
constexpr uint32_t TURNS_IN_FLIGHT_VERSION = 1;
// The loader refuses an entry that lists more turns than this, before it sizes its vector.
constexpr uint32_t MAX_TURNS_IN_FLIGHT = 16;

// Writes a length followed by the bytes. Each turn and the queue of unsent commands use this form,
// and ReadCommandBytes is its counterpart.
void WriteCommandBytes( Q_ByteWriter &out, const uint8_t *bytes, uint32_t count ) {
	out.WriteU32( count );
	out.WriteBytes( bytes, count );
}

bool ReadCommandBytes( Q_ByteReader &in, std::vector<uint8_t> &bytes ) {
	uint32_t count = 0;
	if ( !in.ReadCountMax( count, GameCommandQueue::CAPACITY, 1 ) ) {
		return false;
	}
	bytes.resize( count );
	// An empty block succeeds without a read, as data() of an empty vector may be null.
	return count == 0 || in.ReadBytes( bytes.data(), count );
}

// The unsent commands follow the turns as one more block that the turn count does not include.
// With two turns the entry holds the version, the number 2, both turns and then the queue.
bool SaveTurnsInFlight( Q_File &file ) {
	std::vector<std::vector<uint8_t>> turns;
	g_NetworkSession.CollectTurnsInFlight( turns );
	Q_ByteWriter out( file );
	out.WriteU32( TURNS_IN_FLIGHT_VERSION );
	out.WriteU32( static_cast<uint32_t>( turns.size() ) );
	for ( const std::vector<uint8_t> &t : turns ) {
		WriteCommandBytes( out, t.data(), static_cast<uint32_t>( t.size() ) );
	}
	WriteCommandBytes( out, g_GameCommandQueue.GetBuffer(), g_GameCommandQueue.GetUsed() );
	return out.Flush();
}

// The commands are executed at their turns after the load, as they would have been; their bytes are checked
// when they are executed, like any turn message's.
bool LoadTurnsInFlight( Q_File &file ) {
	Q_ByteReader in( file );
	uint32_t	 version = 0, count = 0;
	if ( !in.ReadU32( version ) || version != TURNS_IN_FLIGHT_VERSION || !in.ReadCountMax( count, MAX_TURNS_IN_FLIGHT, 4 ) ) {
		return false;
	}
	std::vector<std::vector<uint8_t>> turns( count );
	std::vector<uint8_t>			  queued;
	for ( std::vector<uint8_t> &t : turns ) {
		if ( !ReadCommandBytes( in, t ) ) {
			return false;
		}
	}
	// The entry has to end exactly after the queue. Up to here nothing but local vectors has been
	// filled, so a failure leaves the network session alone.
	if ( !ReadCommandBytes( in, queued ) || in.GetRemaining() != 0 ) {
		return false;
	}
	g_NetworkSession.ResumeTurnsInFlight( turns, queued );
	return true;
}

// The units, then the models fastened to them.
bool SaveUnitsSection( Q_File &file ) {
	return g_UnitManager.SaveState( file ) && g_DynamicModelAttachmentManager.SaveState( file );
}

bool LoadUnitsSection( Q_File &file ) {
	return g_UnitManager.LoadState( file ) && g_DynamicModelAttachmentManager.LoadState( file );
}

} // namespace

// Sections are installed under fixed identifiers, continuation entries under tags. The lambdas
// look up the global managers when they run, so binding does not need a game to be loaded.
void BindSaveGame() {
	g_GameInitServices.loadSection = []( GameSaveSection section ) { return LoadSavedGameSection( section ); };
	// These steps run after the sections have been read, and their order matters: units come
	// before the camera bound to one of them, and buildings follow the continued state they are
	// laid over.
	g_GameInitServices.finishSavedGame = []() {
		g_UnitManager.FinishLoad(); // every section is read: links to buildings resolve
		g_GameCamera.FinishLoad();	// the bound unit, once the units are back
		ResolveLoadedChainTargets();
		FinishPowersLoad(); // gear carried by map objects
		FinishSavedGameLoad();
		FinishBuildingsLoad(); // images and weapon callbacks, over the continued state
		// last: passive gear that came back on shows its visuals again; it switches nothing on or off
		g_BattleGearManager.ReapplyPassiveUnitGear();
	};
	RegisterRandomGeneratorsEntry();
	SetSaveSection(
		SECTION_GAME_TIME, []( Q_File &file ) { return g_GameClock.SaveState( file ); }, []( Q_File &file ) { return g_GameClock.LoadState( file ); } );
	SetSaveSection(
		SECTION_TURN_SYSTEM, []( Q_File &file ) { return g_TurnController.SaveState( file ); },
		[]( Q_File &file ) { return g_TurnController.LoadState( file ); } );
	SetSaveSection( SECTION_UNIT_GENERATORS, SaveUnitGenerators, LoadUnitGenerators );
	SetSaveSection( SECTION_AUDIO, SaveAudio, LoadAudio );
	SetSaveSection( SECTION_LEVEL_DATA, SaveLevelDataSection, LoadLevelDataSection );
	// The building image decals are collected inside the lambda, so the list reflects the
	// buildings at the moment of saving, not of binding.
	SetSaveSection(
		SECTION_DECALS, []( Q_File &file ) { return g_DecalPool.SaveState( file, CollectBuildingImageDecals() ); }, []( Q_File &file ) { return g_DecalPool.LoadState( file ); } );
	SetSaveSection(
		SECTION_PROJECTILES, []( Q_File &file ) { return g_ProjectileManager.SaveState( file ); },
		[]( Q_File &file ) { return g_ProjectileManager.LoadState( file ); } );
	SetSaveSection( SECTION_PATHING, WritePathingSection, ReadPathingSection );
	SetSaveSection( SECTION_PLAYERS, SavePlayersSection, LoadPlayersSection );
	// The icon sprites have no section identifier: they are installed through their own setter,
	// which is why unbinding has to clear them separately.
	SetIconSpriteBlock( SaveIconSprites, LoadIconSprites );
	SetSaveSection( SECTION_MAGIC, SavePowersSection, LoadPowersSection );
	SetSaveSection( SECTION_FOG_OF_WAR, SaveFogOfWarSection, LoadFogOfWarSection );
	SetSaveSection( SECTION_OBJECTS, SaveObjectsSection, LoadObjectsSection );
	SetSaveSection( SECTION_UNITS, SaveUnitsSection, LoadUnitsSection );
	SetSaveSection( SECTION_BUILDINGS, SaveBuildingsSection, LoadBuildingsSection );
	SetSaveSection( SECTION_AI, SaveComputerSection, LoadComputerSection );
	// Two cameras share this section, the game camera first, both when writing and when reading.
	SetSaveSection(
		SECTION_CAMERAS, []( Q_File &file ) { return g_GameCamera.SaveState( file ) && g_ScriptCamera.SaveState( file ); },
		[]( Q_File &file ) { return g_GameCamera.LoadState( file ) && g_ScriptCamera.LoadState( file ); } );
	SetSaveSection( SECTION_WEATHER, SaveWeatherSection, LoadWeatherSection );
	// The slot count belongs to the saved game, and the lambda picks it up when the section is
	// loaded.
	SetSaveSection(
		SECTION_SELECTIONS, []( Q_File &file ) { return g_SelectionManager.SaveState( file ); },
		[]( Q_File &file ) { return g_SelectionManager.LoadState( file, g_SavedArrayCounts.playerSlots ); } );
	SetSaveSection(
		SECTION_MOUSE, []( Q_File &file ) { return g_GameMouse.SaveState( file ); },
		[]( Q_File &file ) {
			// The mouse receives the saved class version and a test that tells it whether a gear
			// number from the file stands for gear that exists now.
			return g_GameMouse.LoadState( file, GetSavedClassVersion( SAVED_GAME_MOUSE ),
										  []( int32_t gear ) { return g_BattleGearManager.FindBattleGear( gear ) != nullptr; } );
		} );
	SetSaveSection(
		SECTION_CONSOLE, []( Q_File &file ) { return g_Objectives.SaveState( file ); },
		[]( Q_File &file ) { return g_Objectives.LoadState( file ); } );
	RegisterContinuationEntry( SAVE_TAG_CORRUPTION, SaveCorruptionContinuation, LoadCorruptionContinuation );
	RegisterContinuationEntry(
		SAVE_TAG_PROJECTILE_SLOTS, []( Q_File &file ) { return g_ProjectileManager.SaveContinuation( file ); },
		[]( Q_File &file ) { return g_ProjectileManager.LoadContinuation( file ); } );
	RegisterContinuationEntry( SAVE_TAG_PATHING, WritePathingContinuation, ReadPathingContinuation );
	RegisterContinuationEntry( SAVE_TAG_PLAYERS, SavePlayersContinuation, LoadPlayersContinuation );
	RegisterContinuationEntry(
		SAVE_TAG_LEVEL_SPAWNERS,
		[]( Q_File &file ) {
			Q_ByteWriter out( file );
			g_UnitSpawnerManager.WriteContinuation( out );
			return out.Flush();
		},
		[]( Q_File &file ) {
			Q_ByteReader in( file );
			return g_UnitSpawnerManager.ReadContinuation( in );
		} );
	RegisterContinuationEntry( SAVE_TAG_POWERS, SavePowersContinuation, LoadPowersContinuation );
	RegisterContinuationEntry( SAVE_TAG_FOG_OF_WAR, SaveFogContinuation, LoadFogContinuation );
	RegisterContinuationEntry( SAVE_TAG_OBJECTS, SaveObjectsContinuation, LoadObjectsContinuation );
	RegisterContinuationEntry(
		SAVE_TAG_UNITS, []( Q_File &file ) { return g_UnitManager.SaveContinuation( file ); },
		[]( Q_File &file ) { return g_UnitManager.LoadContinuation( file ); } );
	RegisterContinuationEntry( SAVE_TAG_BUILDINGS, SaveBuildingsContinuation, LoadBuildingsContinuation );
	// Registered behind the units, objects and buildings, whose models have to exist before their
	// step state can be laid over them. Keep it after those entries.
	RegisterContinuationEntry( SAVE_TAG_MODEL_STATES, SaveModelStates, LoadModelStates );
	RegisterContinuationEntry( SAVE_TAG_COMPUTER_PLAYERS, SaveComputerContinuation, LoadComputerContinuation );
	RegisterContinuationEntry( SAVE_TAG_SELECTIONS, SaveSelections, LoadSelections );
	RegisterContinuationEntry( SAVE_TAG_ORDER_POOLS, SaveOrderPools, LoadOrderPools );
	RegisterContinuationEntry( SAVE_TAG_PROXIMITY, WriteProximityContinuation, ReadProximityContinuation );
	RegisterContinuationEntry( SAVE_TAG_TURNS_IN_FLIGHT, SaveTurnsInFlight, LoadTurnsInFlight );
	RegisterContinuationEntry(
		SAVE_TAG_WEATHER,
		[]( Q_File &file ) {
			Q_ByteWriter out( file );
			g_WeatherSystem.WriteContinuation( out );
			return out.Flush();
		},
		[]( Q_File &file ) {
			Q_ByteReader in( file );
			return g_WeatherSystem.ReadContinuation( in );
		} );
}

// The two clear calls take no tag or identifier, so they empty the registries as a whole,
// including sections and entries that other bindings put there.
void UnbindSaveGame() {
	g_GameInitServices.loadSection = nullptr;
	g_GameInitServices.finishSavedGame = nullptr;
	SetIconSpriteBlock( nullptr, nullptr );
	ClearContinuationEntries();
	ClearSaveSections();
}
