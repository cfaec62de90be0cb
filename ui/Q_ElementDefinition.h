#ifndef UI_Q_ELEMENTDEFINITION_H
#define UI_Q_ELEMENTDEFINITION_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_List.h"
#include "base/Q_ValueList.h"
#include "base/Q_Vector.h"
#include "effects/engine/Q_KeyframeTrack.h"
#include "ui/Q_ElementKey.h"

class Q_ByteReader;

/*
===============================================================================

	Element definitions

	Every control of a screen template is described by a definition that
	the window hands to the control it creates. All kinds share a common
	part (ids, tag, focus order, tooltip, text ids and event bindings) and
	an animation: an array of keys of the kind's key class, filed by time in
	`Track`. A lookup at time t takes the last key at or before t and the
	one after it; the helpers interpolate between the two and leave their
	output alone when no key lies at or before t.

	Record form (little-endian), by format version:
	  1.00, 1.01  a string (read and dropped); Id, Tag, FocusOrder,
	              TooltipId; text ids. UniqueId comes from one process-wide
	              counter (the first such definition gets 1).
	  1.02        UniqueId, Id, Tag, FocusOrder, TooltipId; text ids.
	  1.03, 1.04  as 1.02, then the event bindings.
	  1.05 on     UniqueId, Id, Tag, a 4-byte word whose first byte is
	              MouseTransparent, FocusOrder, TooltipId; text ids;
	              bindings.
	Text ids are a u32 count and u32 ids; bindings a u32 count of {int32
	EventCode, u32 action count, 12-byte actions}. The kind's own block and
	keys follow (Q_ControlDefinitions.h). Every count is checked against
	the bytes left before anything is allocated for it.

	Copying takes every field but `Children` (each object lists its own
	embedded definitions) and rebuilds the track from the copied keys.

===============================================================================
*/

// One action run for a notification or a timed event: 0 go to label, 1 stop the timeline, 2 play a
// sound, 3 stop every sound; other kinds do nothing. 12 bytes in memory and in files.
struct UiAction {
	int32_t Kind = 0;
	int32_t Label = 0;
	int32_t SoundId = 0;

	bool operator==( const UiAction &o ) const { return Kind == o.Kind && Label == o.Label && SoundId == o.SoundId; }
};
static_assert( sizeof( UiAction ) == 12, "UiAction is three words" );

constexpr uint32_t UI_ACTION_SIZE = 12;

// The actions a definition runs when its control reports `EventCode`.
struct EventBinding {
	int32_t				  EventCode = -1;
	Q_ValueList<UiAction> Actions;

	EventBinding() { Actions.Init( 128, 128 ); }
};

// Reads `count` actions appended to `out`; the count is checked against the bytes left first.
bool Q_ReadActions( Q_ByteReader &file, Q_ValueList<UiAction> &out );

/*
	A kind's block, read in one piece and taken apart by byte offset. Values past the block read as 0.
*/
class Q_RecordBlock {
public:
	static constexpr uint32_t MAX_SIZE = 128;

	bool	 Read( Q_ByteReader &file, uint32_t size );
	uint8_t	 U8( uint32_t offset ) const;
	uint32_t U32( uint32_t offset ) const;
	int32_t	 S32( uint32_t offset ) const { return static_cast<int32_t>( U32( offset ) ); }
	float	 F32( uint32_t offset ) const;
	Q_Color	 Color( uint32_t offset ) const { return Q_Color( U32( offset ) ); }

private:
	uint8_t	 bytes[MAX_SIZE] = {};
	uint32_t size = 0;
};

class Q_ElementDefinition {
public:
	int32_t						UniqueId;
	int32_t						Id;
	int32_t						Tag;
	uint8_t						MouseTransparent;
	int32_t						FocusOrder;
	int32_t						TooltipId;
	Q_ValueList<uint32_t>		TextIds;
	Q_ValueList<EventBinding>	EventBindings;
	Q_KeyframeTrack				Track;
	Q_List<Q_ElementDefinition> Children;

	Q_ElementDefinition();
	virtual ~Q_ElementDefinition();
	Q_ElementDefinition( const Q_ElementDefinition & ) = delete;
	// Copies the common fields (not `Children`, not the track: the kinds rebuild it from their keys).
	Q_ElementDefinition &operator=( const Q_ElementDefinition &other );

	// The control type of the kind; -1 for the base.
	virtual int32_t				GetType() const { return -1; }
	// Every field back to its default, the keys freed, the track emptied (length 1.0).
	virtual void				Reset();
	// The animated state at the time into out (of the kind's key class; the base fields for any
	// other); out is left alone when no key lies at or before the time.
	virtual void				Evaluate( Q_ElementKey &out, float time );
	// Adds a key at the time that reproduces the animation there; false when a key has that time.
	virtual bool				AddKey( const Q_ElementKey &key, float time );
	// Removes that key of this definition; a key it does not hold changes nothing.
	virtual void				RemoveKey( const Q_ElementKey *key );
	// Reads the whole record in the form of the version; false on a short or refused record.
	virtual bool				Read( Q_ByteReader &file, float version );
	virtual uint32_t			GetKeyCount() const { return 0; }
	virtual const Q_ElementKey *GetKey( uint32_t ) const { return nullptr; }

	// Reset, then the common part of the version.
	bool ReadCommon( Q_ByteReader &file, float version );

	// Interpolated fields of the track at the time; false with the output untouched before the first key.
	bool EvaluatePosition( float time, Q_Vector &out );
	bool EvaluateSize( float time, float &width, float &height );
	bool EvaluateColor( float time, Q_Color &out );
	bool EvaluateSecondaryColor( float time, Q_Color &out );
	// Extra colour `index` of the kind's key class (Q_ElementKey.h numbering).
	bool EvaluateExtraColor( uint32_t index, float time, Q_Color &out );

	// The smallest common part of the version, for bounding counts by the bytes left.
	static uint32_t GetCommonMinimumSize( float version );
	// The value the next definition of a 1.00 or 1.01 file takes.
	static int32_t	TakeUniqueId();

protected:
	// The keys current at the time: false before the first key.
	bool LookupKeys( float time, const Q_ElementKey *&current, const Q_ElementKey *&next, float &factor );
	void ResetTrack();
};

/*
	The key array of a kind, its track filing, key edits and copy. BASE is the definition it extends;
	a kind that derives another kind brings its own array (the one it inherits stays as read),
	and only its own keys are filed in the track. EXTRAS is how many extra colours Evaluate fills.
*/
template <class K, class BASE, uint32_t EXTRAS>
class Q_KeyedDefinition : public BASE {
public:
	typedef K KeyType;

	K		*Keys = nullptr;
	uint32_t KeyCount = 0;

	Q_KeyedDefinition() = default;
	~Q_KeyedDefinition() override { FreeKeys(); }
	Q_KeyedDefinition &operator=( const Q_KeyedDefinition &other ) {
		if ( this != &other ) {
			BASE::operator=( other );
			CopyKeys( other );
		}
		return *this;
	}

	void Reset() override {
		BASE::Reset();
		FreeKeys();
		this->ResetTrack();
	}
	uint32_t			GetKeyCount() const override { return KeyCount; }
	const Q_ElementKey *GetKey( uint32_t i ) const override { return i < KeyCount ? &Keys[i] : nullptr; }

	void Evaluate( Q_ElementKey &out, float time ) override {
		const Q_ElementKey *current, *next;
		float				factor;
		if ( this->LookupKeys( time, current, next, factor ) ) {
			out.Interpolate( *current, next, factor, EXTRAS );
		}
	}

	bool AddKey( const Q_ElementKey &key, float time ) override {
		K *grown = new K[KeyCount + 1];
		for ( uint32_t i = 0; i < KeyCount; i++ ) {
			grown[i] = Keys[i];
		}
		K &slot = grown[KeyCount];
		slot.CopyFrom( key );
		slot.Time = time;
		FileKeys( grown, KeyCount );
		if ( KeyCount > 0 ) {
			Evaluate( slot, time );
			slot.Time = time;
		}
		if ( !this->Track.Insert( static_cast<Q_ElementKey *>( &slot ), time ) ) {
			delete[] grown;
			FileKeys( Keys, KeyCount );
			return false;
		}
		delete[] Keys;
		Keys = grown;
		KeyCount++;
		return true;
	}

	void RemoveKey( const Q_ElementKey *key ) override {
		uint32_t index = KeyCount;
		for ( uint32_t i = 0; i < KeyCount; i++ ) {
			if ( static_cast<const Q_ElementKey *>( &Keys[i] ) == key ) {
				index = i;
			}
		}
		if ( index == KeyCount ) {
			return;
		}
		K *shrunk = KeyCount > 1 ? new K[KeyCount - 1] : nullptr;
		for ( uint32_t i = 0, j = 0; i < KeyCount; i++ ) {
			if ( i != index ) {
				shrunk[j++] = Keys[i];
			}
		}
		delete[] Keys;
		Keys = shrunk;
		KeyCount--;
		FileKeys( Keys, KeyCount );
	}

protected:
	// The u32 key count and the keys of the version; before 1.06 `older` (when given) lands in extra
	// colours first .. first + count - 1 of every key. The keys are filed in the track.
	bool ReadKeys( Q_ByteReader &file, float version, const Q_Color *older = nullptr, uint32_t first = 0,
				   uint32_t count = 0 );
	void CopyKeys( const Q_KeyedDefinition &other ) {
		FreeKeys();
		if ( other.KeyCount > 0 ) {
			Keys = new K[other.KeyCount];
			KeyCount = other.KeyCount;
			for ( uint32_t i = 0; i < KeyCount; i++ ) {
				Keys[i] = other.Keys[i];
			}
		}
		FileKeys( Keys, KeyCount );
	}
	void FreeKeys() {
		delete[] Keys;
		Keys = nullptr;
		KeyCount = 0;
	}
	// A reset track holding the keys of the array (a repeated time is left out).
	void FileKeys( K *keys, uint32_t count ) {
		this->ResetTrack();
		for ( uint32_t i = 0; i < count; i++ ) {
			this->Track.Insert( static_cast<Q_ElementKey *>( &keys[i] ), keys[i].Time );
		}
	}
};

bool Q_ReadKeyCount( Q_ByteReader &file, uint32_t &count );

template <class K, class BASE, uint32_t EXTRAS>
bool Q_KeyedDefinition<K, BASE, EXTRAS>::ReadKeys( Q_ByteReader &file, float version, const Q_Color *older,
												   uint32_t first, uint32_t count ) {
	FreeKeys();
	uint32_t n = 0;
	if ( !Q_ReadKeyCount( file, n ) ) {
		FileKeys( nullptr, 0 );
		return false;
	}
	bool ok = true;
	if ( n > 0 ) {
		Keys = new K[n];
		KeyCount = n;
		for ( uint32_t i = 0; i < n && ok; i++ ) {
			ok = Keys[i].Read( file, version );
			if ( ok && older != nullptr && version < 1.06f ) {
				for ( uint32_t c = 0; c < count; c++ ) {
					*Keys[i].GetExtraColor( first + c ) = older[c];
				}
			}
		}
	}
	FileKeys( Keys, KeyCount );
	return ok;
}

#endif
