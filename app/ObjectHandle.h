#ifndef APP_OBJECTHANDLE_H
#define APP_OBJECTHANDLE_H

#include <cstdint>

/*
===============================================================================

	ObjectHandle

	Every pooled game object is referred to by a 32-bit handle word, never by a
	pointer that outlives the current call:

		bits  0-15	pool slot index
		bits 16-19	generation, 0 to 14 (advancing from 14 gives 0; 15 is unused)
		bit  20		released: set while the slot's object is not in use
		bits 21-27	kind (ObjectKind)
		bits 28-31	always 0

	The word 0xFFFFFFFF means no object; every stored handle field starts so.
	A slot's object is created with Make( slot, kind ) and the released bit set;
	each activation advances the generation and clears the released bit, and
	releasing sets the bit again. A handle kept from an earlier activation thus
	differs from the object's own word and resolves to nothing.

===============================================================================
*/

enum ObjectKind : uint32_t {
	OBJECT_KIND_UNIT = 0,
	OBJECT_KIND_BUILDING = 1,
	OBJECT_KIND_MAP_OBJECT = 2,
	OBJECT_KIND_EFFECT_INSTANCE = 3,
	OBJECT_KIND_VISUAL_BUILDING = 4,
	OBJECT_KIND_VISUAL_OBJECT = 5,
	OBJECT_KIND_DECAL = 6,
	OBJECT_KIND_GHOST_BUILDING = 7,
	OBJECT_KIND_LIGHT = 8
};

struct ObjectHandle {
	static constexpr uint32_t NONE = 0xFFFFFFFFu;
	static constexpr uint32_t SLOT_MASK = 0x0000FFFFu;
	static constexpr uint32_t GENERATION_SHIFT = 16;
	static constexpr uint32_t GENERATION_MASK = 0x000F0000u;
	static constexpr uint32_t MAX_GENERATION = 14;
	static constexpr uint32_t RELEASED_BIT = 0x00100000u;
	static constexpr uint32_t KIND_SHIFT = 21;
	static constexpr uint32_t KIND_BITS = 0x7Fu;

	uint32_t word = NONE;

	constexpr ObjectHandle() = default;
	constexpr explicit ObjectHandle( uint32_t w ) : word( w ) {}

	// Handle of slot of kind, generation 0, released bit clear.
	static constexpr ObjectHandle Make( uint32_t slot, ObjectKind kind );
	static constexpr ObjectHandle None() { return ObjectHandle(); }

	// Same handle with the generation advanced (14 wraps to 0).
	constexpr ObjectHandle NextGeneration() const;
	// Same handle with the released bit set or cleared.
	constexpr ObjectHandle SetReleased( bool released ) const;

	constexpr bool	   IsNone() const { return word == NONE; }
	constexpr uint32_t GetSlot() const { return word & SLOT_MASK; }
	constexpr uint32_t GetGeneration() const { return ( word & GENERATION_MASK ) >> GENERATION_SHIFT; }
	constexpr bool	   IsReleased() const { return ( word & RELEASED_BIT ) != 0; }
	constexpr uint32_t GetKind() const { return ( word >> KIND_SHIFT ) & KIND_BITS; }

	constexpr bool operator==( const ObjectHandle &other ) const { return word == other.word; }
	constexpr bool operator!=( const ObjectHandle &other ) const { return word != other.word; }
};

/*
================
ObjectHandle::Make
================
*/
constexpr ObjectHandle ObjectHandle::Make( uint32_t slot, ObjectKind kind ) {
	return ObjectHandle( ( slot & SLOT_MASK ) | ( ( static_cast<uint32_t>( kind ) & KIND_BITS ) << KIND_SHIFT ) );
}

/*
================
ObjectHandle::NextGeneration
================
*/
constexpr ObjectHandle ObjectHandle::NextGeneration() const {
	uint32_t generation = GetGeneration();
	generation = ( generation >= MAX_GENERATION ) ? 0 : generation + 1;
	return ObjectHandle( ( word & ~GENERATION_MASK ) | ( generation << GENERATION_SHIFT ) );
}

/*
================
ObjectHandle::SetReleased
================
*/
constexpr ObjectHandle ObjectHandle::SetReleased( bool released ) const {
	return ObjectHandle( released ? ( word | RELEASED_BIT ) : ( word & ~RELEASED_BIT ) );
}

#endif
