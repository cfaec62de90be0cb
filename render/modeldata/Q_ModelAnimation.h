#ifndef RENDER_MODELDATA_Q_MODELANIMATION_H
#define RENDER_MODELDATA_Q_MODELANIMATION_H

#include <cstdint>
#include <vector>

#include "base/Q_Color.h"
#include "render/modeldata/Q_ModelResources.h"

class Q_ByteReader;

/*
===============================================================================

	Model animations, variants and events

	An animation entry has one or more variants, drawn by weight when the
	entry asks for it. A variant names the skeletal animation, each mesh's
	vertex animation (-1 hides the mesh), the masks of child models, effects
	and cloth that are on, key lists that change their colours and switches
	over the animation, the events it fires and the parameters that apply.
	Key times run from 0.0 to 1.0 like the animation clock's.

	Events hold a tool-script opcode and the place of their command in the
	model's operand pool; the event read hook (one global function, set by
	the game) sees every event right after it is read. Indices stored in the
	file are checked where they are used: out of range answers none.

===============================================================================
*/

struct Q_ColorState {
	uint8_t flags[11]; // colour i fully / alpha only for i 0..4, then the value
	Q_Color colors[5]; // opaque white at start
	float	value;
};

struct Q_EffectState {
	uint8_t flags[5]; // colour 0 fully / alpha, colour 1 fully / alpha, value
	Q_Color colors[2];
	float	value; // 1 at start
};

struct Q_MeshKey { // also the cloth key
	uint8_t		 switchPresent;
	uint8_t		 colorsPresent;
	uint8_t		 shown;
	Q_ColorState colors;
};

struct Q_ChildKey {
	uint8_t		 switchPresent;
	uint8_t		 triggerPresent;
	uint8_t		 colorsPresent;
	uint8_t		 on;
	uint8_t		 trigger;
	Q_ColorState colors;
};

struct Q_EffectKey {
	uint8_t		  switchPresent;
	uint8_t		  triggerPresent;
	uint8_t		  colorsPresent;
	uint8_t		  on;
	uint8_t		  trigger;
	Q_EffectState state;
};

struct Q_MaskKey {
	uint8_t present;
	uint8_t value;
};

struct Q_MaterialKey {
	int32_t materialSet; // -1 none
	uint8_t children;
};

struct Q_StageKey {
	uint8_t stageFlags[16];
	int32_t textureSets[16]; // -1 none
	uint8_t children[16];
};

void ResetColorState( Q_ColorState &state );
void ResetEffectState( Q_EffectState &state );
void ResetMeshKey( Q_MeshKey &key );
void ResetChildKey( Q_ChildKey &key );
void ResetEffectKey( Q_EffectKey &key );
void ResetStageKey( Q_StageKey &key );

template <class KEY>
struct Q_KeyList {
	std::vector<float> times;
	std::vector<KEY>   keys;

	uint32_t GetCount() const { return static_cast<uint32_t>( times.size() ); }
};

class Q_AnimationVariant {
public:
	int32_t								weight;
	int32_t								skeletalAnimation; // -1 none
	std::vector<int32_t>				meshTracks;		   // per mesh slot; -1 hidden
	std::vector<int32_t>				events;			   // indices into the model's events
	std::vector<int32_t>				parameters;		   // indices into the model's parameters
	Q_ModelBits							meshKeyMask;	   // version 2
	Q_ModelBits							childMask;
	Q_ModelBits							effectMask;
	Q_ModelBits							clothMask;
	std::vector<Q_KeyList<Q_MeshKey>>	meshKeys;
	std::vector<Q_KeyList<Q_MaskKey>>	maskKeys;
	std::vector<Q_KeyList<Q_ChildKey>>	childKeys;
	std::vector<Q_KeyList<Q_EffectKey>> effectKeys;
	std::vector<Q_KeyList<Q_MeshKey>>	clothKeys;
	Q_KeyList<Q_MaterialKey>			materialKeys;
	Q_KeyList<Q_StageKey>				stageKeys;

	Q_AnimationVariant();
	bool Read( Q_ByteReader &in );

	uint32_t					  GetMeshCount() const { return static_cast<uint32_t>( meshTracks.size() ); }
	uint32_t					  GetEventCount() const { return static_cast<uint32_t>( events.size() ); }
	uint32_t					  GetParameterCount() const { return static_cast<uint32_t>( parameters.size() ); }
	// -1 for a mesh beyond the map.
	int32_t						  GetMeshTrack( uint32_t mesh ) const { return mesh < meshTracks.size() ? meshTracks[mesh] : -1; }
	bool						  HasMeshTrack( uint32_t mesh ) const { return GetMeshTrack( mesh ) != -1; }
	bool						  IsChildOn( uint32_t child ) const { return childMask.GetBit( child ); }
	bool						  IsEffectOn( uint32_t effect ) const { return effectMask.GetBit( effect ); }
	bool						  IsClothOn( uint32_t cloth ) const { return clothMask.GetBit( cloth ); }
	// Key list i of a group; null for a list the variant does not store (read as empty).
	const Q_KeyList<Q_MeshKey>	 *GetMeshKeys( uint32_t i ) const { return i < meshKeys.size() ? &meshKeys[i] : nullptr; }
	const Q_KeyList<Q_MaskKey>	 *GetMaskKeys( uint32_t i ) const { return i < maskKeys.size() ? &maskKeys[i] : nullptr; }
	const Q_KeyList<Q_ChildKey>	 *GetChildKeys( uint32_t i ) const { return i < childKeys.size() ? &childKeys[i] : nullptr; }
	const Q_KeyList<Q_EffectKey> *GetEffectKeys( uint32_t i ) const { return i < effectKeys.size() ? &effectKeys[i] : nullptr; }
	const Q_KeyList<Q_MeshKey>	 *GetClothKeys( uint32_t i ) const { return i < clothKeys.size() ? &clothKeys[i] : nullptr; }
};

class Q_ModelAnimation {
public:
	static constexpr uint32_t FLAG_LOOPS = 1;
	static constexpr uint32_t FLAG_RANDOM_VARIANT = 2;
	static constexpr uint32_t MINIMUM_BYTES = 20;

	int32_t							identifier;
	uint32_t						totalWeight;
	uint32_t						flags;
	std::vector<Q_AnimationVariant> variants;

	Q_ModelAnimation();
	bool	 Read( Q_ByteReader &in );
	uint32_t GetVariantCount() const { return static_cast<uint32_t>( variants.size() ); }
	bool	 Loops() const { return ( flags & FLAG_LOOPS ) != 0; }
};

struct Q_ModelEvent {
	static constexpr uint32_t STORED_BYTES = 22;

	int32_t	 opcode;		// -1 none
	float	 time;			// position at which the event fires
	uint32_t operandSize;	// bytes of the command, opcode included
	uint32_t operandOffset; // in the model's operand pool
	uint8_t	 flagA;			// a check that fires it reports a flagged event
	uint8_t	 flagB;			// fires in a check for marked events only
};

// Called with every event right after it is read; none by default.
typedef void ( *Q_ModelEventReadHook )( Q_ModelEvent &event );

void				 Q_SetModelEventReadHook( Q_ModelEventReadHook hook );
Q_ModelEventReadHook Q_GetModelEventReadHook();

#endif
