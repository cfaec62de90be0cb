/*
 * Reads a screen's data from an archive entry or a file, copies it between templates and empties
 * it. Both load calls go through ReadChunk, which accepts the header before ReadBody takes the
 * sections in a fixed order, with version thresholds deciding which are present. Timed events are
 * held twice: the array owns them, while EventTrack orders pointers into that array by time. The
 * array and the track are therefore emptied and rebuilt together, and the array is not resized
 * while the track is in use.
 */
#include "ui/Q_ScreenTemplate.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "base/Q_String.h"
#include "ui/Q_ScreenVersion.h"

static const uint32_t kGroupBlock = 32;
static const uint32_t kRegionBlock = 64;

/*
================
Q_ScreenTemplate::Q_ScreenTemplate
================
*/
Q_ScreenTemplate::Q_ScreenTemplate()
	: LayoutId( -1 ), TextTableId( -1 ), TimelineDuration( 0 ), TimedEventCount( 0 ), TimedEvents( nullptr ) {
	ControlGroups.Init( kGroupBlock, kGroupBlock );
	InputRegions.Init( kRegionBlock, kRegionBlock );
	ResetEventTrack();
}

Q_ScreenTemplate::~Q_ScreenTemplate() {
	FreeTimedEvents();
}

void Q_ScreenTemplate::ResetEventTrack() {
	EventTrack.SetLooping( false );
	EventTrack.Reset( 1.0f, EVENT_TRACK_SIZE, 0 );
}

// Every pointer in EventTrack refers to this array, so callers pair this with ResetEventTrack.
// Nulling the pointer and count makes a repeated call harmless, as when the destructor follows
// Clear.
void Q_ScreenTemplate::FreeTimedEvents() {
	delete[] TimedEvents;
	TimedEvents = nullptr;
	TimedEventCount = 0;
}

/*
================
Q_ScreenTemplate::LoadByIndex
================
*/
bool Q_ScreenTemplate::LoadByIndex( uint32_t index, Q_ArchiveHandle archive ) {
	if ( archive == nullptr ) {
		return false;
	}
	Q_File file;
	if ( !file.OpenArchiveEntry( index, archive ) ) {
		return false;
	}
	const bool read = ReadChunk( file );
	file.Close();
	// LayoutId is the key returned by GetEntryIndex, so it takes the index only once the whole
	// body has been read.
	if ( read ) {
		LayoutId = static_cast<int32_t>( index );
	}
	return read;
}

/*
================
Q_ScreenTemplate::LoadFromFile
================
*/
bool Q_ScreenTemplate::LoadFromFile( const Q_String &path ) {
	Q_File file;
	if ( !file.OpenRead( path ) ) {
		return false;
	}
	const bool read = ReadChunk( file );
	file.Close();
	return read;
}

/*
================
Q_ScreenTemplate::ReadChunk
================
*/
bool Q_ScreenTemplate::ReadChunk( Q_File &file ) {
	Q_ChunkHeader header;
	// The tests run left to right: the tag and version are looked at only after the header was
	// read in full.
	if ( !header.Read( file ) || !header.IsValid( Q_TAG_SCREEN ) || !Q_IsScreenVersion( header.GetVersion() ) ) {
		return false;
	}
	Q_ByteReader reader( file );
	return ReadBody( reader, header.GetVersion() );
}

/*
================
Q_ScreenTemplate::ReadBody

The parts of the version's body in file order; the first failure ends the read.
================
*/
bool Q_ScreenTemplate::ReadBody( Q_ByteReader &file, float version ) {
	// The sections carry no markers here, so the order of these calls is the format: moving one
	// makes each later section start at the wrong byte. Version 1.05, for example, reads
	// TimelineDuration, Tables, ModelViews, tooltips, groups, regions and events, but no Effects.
	// A section the version lacks is not touched, so a template that already holds data needs
	// Clear or FreePools before it is loaded again.
	if ( !file.ReadS32( TextTableId ) ) {
		return false;
	}
	if ( version >= 1.03f && !file.ReadS32( TimelineDuration ) ) {
		return false;
	}
	if ( !Images.Read( file, version ) || !Buttons.Read( file, version ) || !CheckBoxes.Read( file, version ) ||
		 !OptionLists.Read( file, version ) || !Texts.Read( file, version ) || !Edits.Read( file, version ) ||
		 !Lists.Read( file, version ) ) {
		return false;
	}
	if ( version >= 1.04f && !Tables.Read( file, version ) ) {
		return false;
	}
	if ( !Combos.Read( file, version ) || !ProgressBars.Read( file, version ) || !Sliders.Read( file, version ) ) {
		return false;
	}
	if ( version >= 1.02f && !ModelViews.Read( file, version ) ) {
		return false;
	}
	if ( version >= 1.08f && !Effects.Read( file, version ) ) {
		return false;
	}
	if ( version >= 1.01f && !Tooltips.Read( file, version ) ) {
		return false;
	}
	if ( version >= 1.02f && !ReadControlGroups( file, version ) ) {
		return false;
	}
	if ( version >= 1.01f && !ReadInputRegions( file ) ) {
		return false;
	}
	if ( version >= 1.03f && !ReadTimedEvents( file ) ) {
		return false;
	}
	return true;
}

/*
================
Q_ScreenTemplate::ReadControlGroups
================
*/
bool Q_ScreenTemplate::ReadControlGroups( Q_ByteReader &file, float version ) {
	ControlGroups.Reinitialize( kGroupBlock, kGroupBlock );
	// Smallest size of one group, used to bound the count: GroupId (4) and member count (4) make 8
	// bytes, and the Flag byte from 1.04 on makes 9.
	const uint32_t minimum = version >= 1.04f ? 9 : 8;
	uint32_t	   count = 0;
	if ( !file.ReadCount( count, minimum ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		ControlGroup group;
		uint32_t	 members = 0;
		if ( !file.ReadS32( group.GroupId ) || ( version >= 1.04f && !file.ReadU8( group.Flag ) ) ||
			 !file.ReadCount( members, 4 ) ) {
			return false;
		}
		for ( uint32_t m = 0; m < members; m++ ) {
			uint32_t member = 0;
			if ( !file.ReadU32( member ) ) {
				return false;
			}
			group.Members.Append( member );
		}
		// Appended only when all its members were read, so a failure midway leaves no partial
		// group in the list.
		ControlGroups.Append( group );
	}
	return true;
}

/*
================
Q_ScreenTemplate::ReadInputRegions
================
*/
bool Q_ScreenTemplate::ReadInputRegions( Q_ByteReader &file ) {
	InputRegions.Reinitialize( kRegionBlock, kRegionBlock );
	uint32_t count = 0;
	if ( !file.ReadCount( count, InputRegion::FILE_SIZE ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		// Offsets below are within one 24-byte record: Id at 0, four floats at 4 to 19, Disabled
		// at 20, then three bytes kept as they are.
		Q_RecordBlock block;
		if ( !block.Read( file, InputRegion::FILE_SIZE ) ) {
			return false;
		}
		InputRegion region;
		region.Id = block.S32( 0 );
		region.Rect.left = block.F32( 4 );
		region.Rect.top = block.F32( 8 );
		region.Rect.right = block.F32( 12 );
		region.Rect.bottom = block.F32( 16 );
		region.Disabled = block.U8( 20 );
		region.Unused[0] = block.U8( 21 );
		region.Unused[1] = block.U8( 22 );
		region.Unused[2] = block.U8( 23 );
		InputRegions.Append( region );
	}
	return true;
}

/*
================
Q_ScreenTemplate::ReadTimedEvents
================
*/
bool Q_ScreenTemplate::ReadTimedEvents( Q_ByteReader &file ) {
	// The track is emptied before the array it points into is deleted.
	ResetEventTrack();
	FreeTimedEvents();
	uint32_t count = 0;
	if ( !file.ReadCount( count, TimedEvent::MINIMUM_SIZE ) ) {
		return false;
	}
	if ( count > 0 ) {
		// Allocated once at full size because the track keeps the address of each element. The
		// count is set before any record is read, so after a failure the remaining events are
		// present with their default values.
		TimedEvents = new TimedEvent[count];
		TimedEventCount = count;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		TimedEvent	 &event = TimedEvents[i];
		Q_RecordBlock block;
		// Twelve fixed bytes come before the variable action list, whose own 4-byte count brings
		// the smallest event to the 16 bytes of MINIMUM_SIZE. Bytes 10 and 11 are read but not
		// used.
		if ( !block.Read( file, 12 ) || !Q_ReadActions( file, event.Actions ) ) {
			return false;
		}
		event.Time = block.F32( 0 );
		event.Label = block.S32( 4 );
		event.BlockInput = block.U8( 8 );
		event.NoSkip = block.U8( 9 );
		EventTrack.Insert( &event, event.Time ); // a repeated time or a full track keeps it out
	}
	return true;
}

/*
================
Q_ScreenTemplate::Clear
================
*/
void Q_ScreenTemplate::Clear() {
	LayoutId = -1;
	TextTableId = -1;
	TimelineDuration = 0;
	Images.Clear();
	Buttons.Clear();
	CheckBoxes.Clear();
	OptionLists.Clear();
	Texts.Clear();
	Edits.Clear();
	Lists.Clear();
	Tables.Clear();
	Combos.Clear();
	ProgressBars.Clear();
	Sliders.Clear();
	ModelViews.Clear();
	Effects.Clear();
	Tooltips.Clear();
	ControlGroups.Clear();
	InputRegions.Clear();
	FreeTimedEvents();
	ResetEventTrack();
}

/*
================
Q_ScreenTemplate::FreePools
================
*/
void Q_ScreenTemplate::FreePools() {
	// Destroy sets each pool's Capacity to 0, so the Clear at the end finds no elements to put
	// back on the free lists and only has the ids, groups, regions and events left to reset.
	Images.Destroy();
	Buttons.Destroy();
	CheckBoxes.Destroy();
	OptionLists.Destroy();
	Texts.Destroy();
	Edits.Destroy();
	Lists.Destroy();
	Tables.Destroy();
	Combos.Destroy();
	ProgressBars.Destroy();
	Sliders.Destroy();
	ModelViews.Destroy();
	Effects.Destroy();
	Tooltips.Destroy();
	Clear();
}

/*
================
Q_ScreenTemplate::CopyFrom
================
*/
void Q_ScreenTemplate::CopyFrom( const Q_ScreenTemplate &source ) {
	// Without this test, Clear would empty the source before anything was copied.
	if ( &source == this ) {
		return;
	}
	Clear();
	TextTableId = source.TextTableId;
	TimelineDuration = source.TimelineDuration;
	Images.CopyFrom( source.Images );
	Buttons.CopyFrom( source.Buttons );
	CheckBoxes.CopyFrom( source.CheckBoxes );
	OptionLists.CopyFrom( source.OptionLists );
	Texts.CopyFrom( source.Texts );
	Edits.CopyFrom( source.Edits );
	Lists.CopyFrom( source.Lists );
	Tables.CopyFrom( source.Tables );
	Combos.CopyFrom( source.Combos );
	ProgressBars.CopyFrom( source.ProgressBars );
	Sliders.CopyFrom( source.Sliders );
	ModelViews.CopyFrom( source.ModelViews );
	Effects.CopyFrom( source.Effects );
	Tooltips.CopyFrom( source.Tooltips );
	ControlGroups = source.ControlGroups;
	InputRegions = source.InputRegions;
	if ( source.TimedEventCount > 0 ) {
		// Clear left TimedEvents null, so nothing is overwritten here; a source without events
		// leaves it null and the loop below does not run.
		TimedEvents = new TimedEvent[source.TimedEventCount];
		TimedEventCount = source.TimedEventCount;
	}
	for ( uint32_t i = 0; i < TimedEventCount; i++ ) {
		TimedEvent		 &to = TimedEvents[i];
		const TimedEvent &from = source.TimedEvents[i];
		to.Time = from.Time;
		to.Label = from.Label;
		to.BlockInput = from.BlockInput;
		to.NoSkip = from.NoSkip;
		to.Actions = from.Actions;
		// The source's track points into the source's array, so it is not copied. Inserting this
		// template's own elements in array order builds a track that stays valid after the source
		// is gone, and repeated times are settled in the same order as on reading.
		EventTrack.Insert( &to, to.Time );
	}
}

/*
================
Q_ScreenTemplate::GetControlCount
================
*/
uint32_t Q_ScreenTemplate::GetControlCount() const {
	// Sums the declared counts, not the used lists: if a list of 10 fails at its third record, it
	// still adds 10.
	return Images.Count + Buttons.Count + CheckBoxes.Count + OptionLists.Count + Texts.Count + Edits.Count +
		   Lists.Count + Tables.Count + Combos.Count + ProgressBars.Count + Sliders.Count + ModelViews.Count +
		   Effects.Count;
}

/*
================
Q_ScreenTemplate::FindEventByLabel
================
*/
const TimedEvent *Q_ScreenTemplate::FindEventByLabel( int32_t label ) const {
	// Walks the track, not the array, so an event kept out by a repeated time or a full track is
	// not found. When labels repeat, the one that comes first in the track wins.
	for ( const Q_KeyframeTrack::KeyNode *n = EventTrack.GetFirstKey(); n != nullptr; n = n->next ) {
		const TimedEvent *event = static_cast<const TimedEvent *>( n->data );
		if ( event->Label == label ) {
			return event;
		}
	}
	return nullptr;
}
