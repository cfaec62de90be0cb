#ifndef EFFECTS_ENGINE_Q_EFFECTDEFINITION_H
#define EFFECTS_ENGINE_Q_EFFECTDEFINITION_H

#include <cstdint>
#include <memory>

#include "base/Q_File.h"
#include "base/Q_List.h"
#include "base/Q_ListNode.h"
#include "effects/engine/Q_EffectRecords.h"

/*
===============================================================================

	Q_EffectDefinition

	One effect as its "EFTD" file describes it: duration and looping, the
	path and moving emitter definitions that the playing effect turns into
	emitters, and the particle, trail segment, trail and light element
	definitions the emitters spawn from. Shared read-only by everything
	that plays it.

	Read checks every count against the bytes left before allocating, and
	a failed read (bad header, low version, short data, a failing embedded
	"UVAD" chunk) leaves the definition cleared. Clear frees every record
	and gives back what their keys hold: the textures of the embedded UV
	animations and the model instances of model keys.

	The cache: a pool of definitions with used and free lists and a table of
	(reference count, handle) per entry of the effects archive, as the UV
	animations have. A blank definition (AcquireBlank, index -1) is filled
	by its taker and goes back on Release without touching the table.

===============================================================================
*/

class Q_EffectDefinition;
typedef Q_ListNode<Q_EffectDefinition *> *HQEFFECTDEFINITION;

class Q_EffectDefinition {
public:
	static constexpr uint32_t HEADER_BYTES = 40;

	Q_EffectDefinition() = default;
	~Q_EffectDefinition() { Clear(); }
	Q_EffectDefinition( const Q_EffectDefinition & ) = delete;
	Q_EffectDefinition &operator=( const Q_EffectDefinition & ) = delete;

	// Reads archive entry index; on success the definition keeps the index. False without an archive or
	// entry, or when the read fails.
	bool		Load( uint32_t index, Q_ArchiveHandle archive );
	// Reads one "EFTD" chunk at the file's position; false (and cleared) on any failure.
	static bool Read( Q_EffectDefinition &definition, Q_File &file );
	// Every record freed with what its keys hold; the start values back (index -1).
	void		Clear();

	uint32_t				   GetPathEmitterCount() const { return pathEmitterCount; }
	uint32_t				   GetMovingEmitterCount() const { return movingEmitterCount; }
	uint32_t				   GetParticleCount() const { return particleCount; }
	uint32_t				   GetTrailSegmentCount() const { return trailSegmentCount; }
	uint32_t				   GetTrailCount() const { return trailCount; }
	uint32_t				   GetLightCount() const { return lightCount; }
	// Record i, null past the count.
	Q_PathEmitterDefinition	  *GetPathEmitter( uint32_t i ) const { return i < pathEmitterCount ? &pathEmitters[i] : nullptr; }
	Q_MovingEmitterDefinition *GetMovingEmitter( uint32_t i ) const { return i < movingEmitterCount ? &movingEmitters[i] : nullptr; }
	Q_ParticleDefinition	  *GetParticle( uint32_t i ) const { return i < particleCount ? &particles[i] : nullptr; }
	Q_TrailSegmentDefinition  *GetTrailSegment( uint32_t i ) const { return i < trailSegmentCount ? &trailSegments[i] : nullptr; }
	Q_TrailDefinition		  *GetTrail( uint32_t i ) const { return i < trailCount ? &trails[i] : nullptr; }
	Q_LightElementDefinition  *GetLight( uint32_t i ) const { return i < lightCount ? &lights[i] : nullptr; }

	// Cache.
	// The table of count effects-archive entries and its archive; an earlier table is freed.
	static void				   SetSource( uint32_t count, Q_ArchiveHandle archive );
	static void				   FreeTable();
	// The pool of count definitions (kills an earlier one first); none for 0.
	static void				   InitPool( uint32_t count );
	// Every used definition cleared (giving back what it holds) and unlisted; the records freed.
	static void				   KillPool();
	// The definition of an entry with one more reference, read on its first; null past the table,
	// without a source, with no free record or when the read fails.
	static HQEFFECTDEFINITION  Acquire( uint32_t index );
	// One reference less; the last clears the definition and returns it to the pool.
	static void				   Release( HQEFFECTDEFINITION handle );
	// A free definition, cleared (index -1), listed as used; null when none is free.
	static HQEFFECTDEFINITION  AcquireBlank();
	static Q_EffectDefinition *Get( HQEFFECTDEFINITION handle ) { return Q_List<Q_EffectDefinition>::GetData( handle ); }
	// The handle a listed definition was handed out under; null when it is not in use.
	HQEFFECTDEFINITION		   GetHandle() const { return inUse ? handle : nullptr; }
	static uint32_t			   GetReferenceCount( uint32_t index );
	static uint32_t			   GetFreeCount();
	static uint32_t			   GetUsedCount();

	int32_t	 index = -1;	  // archive entry; -1 outside the table
	uint32_t duration = 1000; // ms
	uint32_t durationRange = 0;
	bool	 looping = false;

private:
	template <class T>
	friend class Q_IndexCache;
	friend class Q_EffectDefinitionReader;

	void Discard() { Clear(); }

	uint32_t									 pathEmitterCount = 0;
	uint32_t									 movingEmitterCount = 0;
	uint32_t									 particleCount = 0;
	uint32_t									 trailSegmentCount = 0;
	uint32_t									 trailCount = 0;
	uint32_t									 lightCount = 0;
	std::unique_ptr<Q_PathEmitterDefinition[]>	 pathEmitters;
	std::unique_ptr<Q_MovingEmitterDefinition[]> movingEmitters;
	std::unique_ptr<Q_ParticleDefinition[]>		 particles;
	std::unique_ptr<Q_TrailSegmentDefinition[]>	 trailSegments;
	std::unique_ptr<Q_TrailDefinition[]>		 trails;
	std::unique_ptr<Q_LightElementDefinition[]>	 lights;
	HQEFFECTDEFINITION							 handle = nullptr;
	bool										 inUse = false; // listed as used by the cache
};

#endif
