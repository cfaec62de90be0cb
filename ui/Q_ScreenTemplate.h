#ifndef UI_Q_SCREENTEMPLATE_H
#define UI_Q_SCREENTEMPLATE_H

#include <cstdint>

#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "base/Q_List.h"
#include "base/Q_Rect.h"
#include "base/Q_ValueList.h"
#include "effects/engine/Q_KeyframeTrack.h"
#include "ui/Q_ControlDefinitions.h"

class Q_String;

/*
===============================================================================

	Q_ScreenTemplate

	The data a window is built from: its text table, the length of its
	timeline, the definitions of its controls in fourteen typed lists, its
	tooltips, control groups, input regions and the timed events that play
	along the timeline.

	File: the chunk header ("TSMR", "SCRN", float32 version 1.00 to 1.09),
	then the body of the version:
	  1.00  TextTableId; lists 1-7, 9-11
	  1.01  + tooltip list, input regions
	  1.02  + list 12, control groups (before the regions)
	  1.03  + TimelineDuration after TextTableId, timed events at the end
	  1.04  + list 8 between lists 7 and 9
	  1.08  + list 13 between list 12 and the tooltips
	A version between two of these reads as the lower one. A list is a u32
	count and the records; every count is bounded by the bytes left before
	its pool is allocated. Groups: GroupId, Flag (1.04 on), u32 member
	count, members. Regions: 24 bytes (Id, Rect, Disabled in byte 20).
	Events: Time, Label, BlockInput and NoSkip bytes, 2 unused bytes, u32
	action count and 12-byte actions.

	Each list lives in one pool array sized to the file's count, with a
	used list (the definitions in file order) and a free list, so windows
	may keep pointers to definitions while the template is shared. The
	event track holds up to 32 events, one per distinct time; later events
	and repeated times stay in the event array only.

===============================================================================
*/

// The definitions of one list: an array of `Capacity` objects, `Used` in file order, the rest `Free`.
template <class D>
class Q_DefinitionPool {
public:
	uint32_t  Count = 0; // the count the file (or the copied template) declared
	uint32_t  Capacity = 0;
	D		 *Array = nullptr;
	Q_List<D> Used;
	Q_List<D> Free;

	Q_DefinitionPool() : Used( 1, 1 ), Free( 1, 1 ) {}
	~Q_DefinitionPool() { Destroy(); }
	Q_DefinitionPool( const Q_DefinitionPool & ) = delete;
	Q_DefinitionPool &operator=( const Q_DefinitionPool & ) = delete;

	// A fresh array of `count` default definitions, every one on the free list.
	void Allocate( uint32_t count );
	// The array freed, both lists empty.
	void Destroy();
	// Every element back on the free list; the array stays.
	void Clear();
	// The u32 count and the records of the version, appended in file order.
	bool Read( Q_ByteReader &file, float version );
	// Copies of the source's definitions in order (a larger array when this one is too small).
	void CopyFrom( const Q_DefinitionPool &source );
	// The definitions in file order.
	D	*GetFirst( typename Q_List<D>::Node **node ) const;
	D	*GetNext( typename Q_List<D>::Node **node ) const;
};

struct ControlGroup {
	int32_t				  GroupId = -1;
	uint8_t				  Flag = 0;
	Q_ValueList<uint32_t> Members;										   // UniqueIds of the member controls
	float				  X = 0.0f, Y = 0.0f, Width = 0.0f, Height = 0.0f; // members' bounds, set by the window

	ControlGroup() { Members.Init( 32, 32 ); }
};

struct InputRegion {
	static constexpr uint32_t FILE_SIZE = 24;

	int32_t Id = 0;
	Q_Rect	Rect;
	uint8_t Disabled = 0;
	uint8_t Unused[3] = {}; // bytes 21 to 23, kept
};

struct TimedEvent {
	static constexpr uint32_t MINIMUM_SIZE = 16;

	float				  Time = 0.0f;
	int32_t				  Label = 0;
	uint8_t				  BlockInput = 0;
	uint8_t				  NoSkip = 0;
	Q_ValueList<UiAction> Actions;

	TimedEvent() { Actions.Init( 4, 4 ); }
};

class Q_ScreenTemplate {
public:
	static constexpr uint32_t EVENT_TRACK_SIZE = 32;

	int32_t										LayoutId;
	int32_t										TextTableId;
	int32_t										TimelineDuration;
	Q_DefinitionPool<Q_ImageDefinition>			Images;		  // list 1
	Q_DefinitionPool<Q_ButtonDefinition>		Buttons;	  // list 2
	Q_DefinitionPool<Q_CheckBoxDefinition>		CheckBoxes;	  // list 3
	Q_DefinitionPool<Q_OptionListDefinition>	OptionLists;  // list 4
	Q_DefinitionPool<Q_TextDefinition>			Texts;		  // list 5
	Q_DefinitionPool<Q_EditDefinition>			Edits;		  // list 6
	Q_DefinitionPool<Q_ListDefinition>			Lists;		  // list 7
	Q_DefinitionPool<Q_TableDefinition>			Tables;		  // list 8
	Q_DefinitionPool<Q_ComboDefinition>			Combos;		  // list 9
	Q_DefinitionPool<Q_ProgressBarDefinition>	ProgressBars; // list 10
	Q_DefinitionPool<Q_SliderDefinition>		Sliders;	  // list 11
	Q_DefinitionPool<Q_ModelViewDefinition>		ModelViews;	  // list 12
	Q_DefinitionPool<Q_EffectControlDefinition> Effects;	  // list 13
	Q_DefinitionPool<Q_TooltipDefinition>		Tooltips;	  // list 14
	Q_ValueList<ControlGroup>					ControlGroups;
	Q_ValueList<InputRegion>					InputRegions;
	uint32_t									TimedEventCount;
	TimedEvent								   *TimedEvents;
	Q_KeyframeTrack								EventTrack; // the events by time (data: TimedEvent *)

	Q_ScreenTemplate();
	~Q_ScreenTemplate();
	Q_ScreenTemplate( const Q_ScreenTemplate & ) = delete;
	Q_ScreenTemplate &operator=( const Q_ScreenTemplate & ) = delete;

	// Reads entry `index` of the archive; on success LayoutId becomes the index. False for a null
	// archive, an entry that does not open or a failed read.
	bool			  LoadByIndex( uint32_t index, Q_ArchiveHandle archive );
	// Reads the file at the engine path; LayoutId stays.
	bool			  LoadFromFile( const Q_String &path );
	// The chunk header and the body; false on a short read, a wrong magic or tag, a version outside
	// 1.00 to 1.09 or a bad record. What was read before a failure stays.
	bool			  ReadChunk( Q_File &file );
	// Ids -1, duration 0, every definition back on its free list, groups, regions and events emptied.
	void			  Clear();
	// Frees every pool array, then Clear.
	void			  FreePools();
	// This template becomes a copy of the source (LayoutId -1).
	void			  CopyFrom( const Q_ScreenTemplate &source );
	// The definitions of lists 1 to 13 together (tooltips not counted).
	uint32_t		  GetControlCount() const;
	// The first event in track order with the label; null when none.
	const TimedEvent *FindEventByLabel( int32_t label ) const;
	// Where the resource cache keys this template (LayoutId).
	int32_t			  GetEntryIndex() const { return LayoutId; }
	// The cache's load and reset.
	bool			  Load( uint32_t index, Q_ArchiveHandle archive ) { return LoadByIndex( index, archive ); }
	void			  Reset() { FreePools(); }

private:
	bool ReadBody( Q_ByteReader &file, float version );
	bool ReadControlGroups( Q_ByteReader &file, float version );
	bool ReadInputRegions( Q_ByteReader &file );
	bool ReadTimedEvents( Q_ByteReader &file );
	void ResetEventTrack();
	void FreeTimedEvents();
};

/*
================
Q_DefinitionPool
================
*/
template <class D>
void Q_DefinitionPool<D>::Allocate( uint32_t count ) {
	Destroy();
	const uint32_t block = count > 0 ? count : 1;
	Used.Init( block, block );
	Free.Init( block, block );
	if ( count > 0 ) {
		Array = new D[count];
		Capacity = count;
	}
	for ( uint32_t i = 0; i < Capacity; i++ ) {
		Free.Append( &Array[i] );
	}
}

template <class D>
void Q_DefinitionPool<D>::Destroy() {
	Used.RemoveAll();
	Free.RemoveAll();
	delete[] Array;
	Array = nullptr;
	Capacity = 0;
	Count = 0;
}

template <class D>
void Q_DefinitionPool<D>::Clear() {
	Used.ClearNodes();
	Free.ClearNodes();
	for ( uint32_t i = 0; i < Capacity; i++ ) {
		Free.Append( &Array[i] );
	}
	Count = 0;
}

template <class D>
bool Q_DefinitionPool<D>::Read( Q_ByteReader &file, float version ) {
	uint32_t count = 0;
	if ( !file.ReadCount( count, D::GetMinimumSize( version ) ) ) {
		return false;
	}
	Allocate( count );
	Count = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		D record;
		if ( !record.Read( file, version ) ) {
			return false;
		}
		D *element = Free.PopFront();
		if ( element == nullptr ) {
			return false;
		}
		*element = record;
		Used.Append( element );
	}
	return true;
}

template <class D>
void Q_DefinitionPool<D>::CopyFrom( const Q_DefinitionPool &source ) {
	const uint32_t need = source.Used.GetCount();
	if ( Capacity < need ) {
		Allocate( need );
	} else {
		Clear();
	}
	Count = source.Count;
	for ( typename Q_List<D>::Node *n = source.Used.GetHeadNode(); n != nullptr; n = n->next ) {
		D *element = Free.PopFront();
		*element = *n->data;
		Used.Append( element );
	}
}

template <class D>
D *Q_DefinitionPool<D>::GetFirst( typename Q_List<D>::Node **node ) const {
	*node = Used.GetHeadNode();
	return *node != nullptr ? ( *node )->data : nullptr;
}

template <class D>
D *Q_DefinitionPool<D>::GetNext( typename Q_List<D>::Node **node ) const {
	*node = *node != nullptr ? ( *node )->next : nullptr;
	return *node != nullptr ? ( *node )->data : nullptr;
}

#endif
