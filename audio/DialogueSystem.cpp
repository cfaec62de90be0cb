/*
 * Plays the spoken lines of mission actors: finds a line's voice and text, shows the subtitle and
 * streams the voice. Reset builds the sorted line lists from the tables and has to run before a
 * line can be found; LoadActor then claims the actor's text, which ShowSubtitle needs. A started
 * voice is tracked by a PlayingLine record, which moves to the playing list and back to the spare
 * list once OnLineEnded reports the end. The counts kept with these records decide when
 * CollectReleasedActors frees a slot given up by UnloadActor.
 */
#include "audio/DialogueSystem.h"

#include <cmath>
#include <vector>

#include "app/ResourceArchives.h"
#include "audio/AudioManager.h"
#include "audio/SubtitleSink.h"
#include "base/Q_Color.h"
#include "base/Q_Registry.h"
#include "database/DatLoader.h"
#include "units/UnitTypeFields.h"

namespace {

constexpr int32_t  TABLE_DIALOGUE_LINES = 9;
constexpr int32_t  TABLE_DIALOGUE_ACTORS = 23;
constexpr uint32_t RECORD_BLOCK = 2;

// Defined before the dialogue system, whose destructor still uses them.
int32_t				s_LineCounts[DIALOGUE_ACTORS];
// A record is allocated only when the spare list is empty and deleted only by the destructor, so
// the address handed to a voice stays valid for a late end notification.
Q_List<PlayingLine> s_PlayingLines( RECORD_BLOCK, RECORD_BLOCK );
Q_List<PlayingLine> s_FreePlayingLines( RECORD_BLOCK, RECORD_BLOCK );

} // namespace

// Constructed before the dialogue system, which initialises it.
Q_CriticalSection g_DialogueLock;
DialogueSystem	  g_DialogueSystem;
SubtitleSink	  g_SubtitleSink = {};

namespace {

struct ScopedDialogueLock {
	ScopedDialogueLock() { g_DialogueLock.Enter(); }
	~ScopedDialogueLock() { g_DialogueLock.Leave(); }
	ScopedDialogueLock( const ScopedDialogueLock & ) = delete;
	ScopedDialogueLock &operator=( const ScopedDialogueLock & ) = delete;
};

float Clamp01( float v ) {
	return v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v );
}

Q_ArchiveHandle DialogueArchive() {
	return g_ResourceArchives[ARCHIVE_DIALOGUE];
}

// The records' voices, read under the lock, so that they can be stopped outside it.
std::vector<uint32_t> PlayingVoices() {
	std::vector<uint32_t> voices;
	ScopedDialogueLock	  lock;
	for ( Q_List<PlayingLine>::Node *n = s_PlayingLines.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->voice != 0 ) {
			voices.push_back( n->data->voice );
		}
	}
	return voices;
}

// Under the lock: the record back to the spare list and its actor's count down (never below 0).
void EndRecord( Q_List<PlayingLine>::Node *node ) {
	PlayingLine *record = node->data;
	s_PlayingLines.Remove( node );
	s_FreePlayingLines.Append( record );
	if ( record->actor < DIALOGUE_ACTORS && s_LineCounts[record->actor] > 0 ) {
		s_LineCounts[record->actor]--;
	}
}

} // namespace

DialogueSystem::DialogueSystem()
	: speechOn( false ), subtitlesOn( false ), initialised( false ), references(), textTables(), releasePending(),
	  entries(), volume( 1.0f ), savedVolume( 1.0f ), muted( false ) {
	g_DialogueLock.Init();
}

DialogueSystem::~DialogueSystem() {
	// Comes before the lock, as it calls the audio manager and takes the lock itself.
	StopAll();
	ScopedDialogueLock lock;
	for ( PlayingLine *r = s_FreePlayingLines.PopFront(); r != nullptr; r = s_FreePlayingLines.PopFront() ) {
		delete r;
	}
}

/*
================
DialogueSystem::Reset

Text tables held before the call are not released.
================
*/
void DialogueSystem::Reset() {
	speechOn = false;
	subtitlesOn = false;
	for ( uint32_t a = 0; a < DIALOGUE_ACTORS; a++ ) {
		references[a] = 0;
		textTables[a] = nullptr;
		releasePending[a] = false;
		names[a].Clear();
		lineLists[a].RemoveAll();
	}
	// Cleared before SetVolume, which would otherwise store the level in savedVolume and leave
	// volume as it was.
	muted = false;
	savedVolume = 1.0f;
	SetVolume( 1.0f );
	{
		ScopedDialogueLock lock;
		for ( PlayingLine *r = s_PlayingLines.PopFront(); r != nullptr; r = s_PlayingLines.PopFront() ) {
			s_FreePlayingLines.Append( r );
		}
		for ( int32_t &c : s_LineCounts ) {
			c = 0;
		}
	}
	float dialogVolume = 0.0f;
	if ( Q_Registry::ReadFloat( Q_String( "DialogVolume" ), dialogVolume ) && !std::isnan( dialogVolume ) ) {
		SetVolume( dialogVolume );
	}
	int32_t dialogMute = 0;
	if ( Q_Registry::ReadInt( Q_String( "DialogMute" ), dialogMute ) ) {
		SetMuted( dialogMute != 0 );
	}
	for ( uint32_t n = 0; n < DIALOGUE_LINES; n++ ) {
		// A row that is missing, or whose actor is out of range, joins no list, so FindLine cannot
		// return it.
		entries[n] = DialogueLineEntry{ 0, 0 };
		const TwoValueNameThreeValueRecord *row = DbRowChecked<TwoValueNameThreeValueRecord>( TABLE_DIALOGUE_LINES, (int32_t)n );
		if ( row == nullptr ) {
			continue;
		}
		entries[n] = DialogueLineEntry{ (uint32_t)row->value2, n };
		if ( row->value1 >= 0 && row->value1 < (int32_t)DIALOGUE_ACTORS ) {
			lineLists[row->value1].Append( &entries[n] );
		}
	}
	for ( Q_List<DialogueLineEntry> &list : lineLists ) {
		// FindLine's binary search depends on this order by line id, the key supplied by
		// Q_SortKey.
		list.Sort( 1 );
	}
	initialised = true;
}

void DialogueSystem::Shutdown() {
	if ( !initialised ) {
		return;
	}
	// Has to run while the flag is still set, since StopAll does nothing without it.
	StopAll();
	initialised = false;
}

/*
================
DialogueSystem::StopAll

Every voice is stopped at once outside the lock; records whose voice could not be stopped (the engine is
gone) are taken back all the same, so nothing counts as playing afterwards.
================
*/
void DialogueSystem::StopAll() {
	if ( !initialised ) {
		return;
	}
	// Works on a copy of the ids: stopping a voice can run OnLineEnded, which takes the lock and
	// removes records from the list.
	for ( uint32_t voice : PlayingVoices() ) {
		g_AudioManager.StopStream( voice, 0.0f );
	}
	for ( uint32_t a = 0; a < DIALOGUE_ACTORS; a++ ) {
		if ( textTables[a] != nullptr ) {
			Q_TextTable::Release( textTables[a] );
		}
		textTables[a] = nullptr;
		references[a] = 0;
		releasePending[a] = false;
		names[a].Clear();
	}
	speechOn = false;
	subtitlesOn = false;
	ScopedDialogueLock lock;
	while ( s_PlayingLines.GetHeadNode() != nullptr ) {
		EndRecord( s_PlayingLines.GetHeadNode() );
	}
	for ( int32_t &c : s_LineCounts ) {
		c = 0;
	}
}

/*
================
DialogueSystem::FindLine

Binary search over the sorted list by node position: lo walks forward, never back.
================
*/
const DialogueLineEntry *DialogueSystem::FindLine( uint32_t actor, uint32_t lineId ) {
	if ( actor >= DIALOGUE_ACTORS ) {
		return nullptr;
	}
	Q_List<DialogueLineEntry> &list = lineLists[actor];
	// An empty list must leave here, as its count minus one would wrap to a huge unsigned hi.
	if ( list.IsEmpty() ) {
		return nullptr;
	}
	uint32_t						 lo = 0, hi = list.GetCount() - 1;
	Q_List<DialogueLineEntry>::Node *loNode = list.GetHeadNode();
	// Both ends are inclusive, and the loop stops once they are neighbours, leaving two
	// candidates. With ids 10, 20, 30, 40, 50 and a search for 50, lo goes 0, 2, 3 while hi stays
	// 4; the node at lo holds 40, so the last step to hi finds 50.
	while ( hi - lo > 1 ) {
		const uint32_t					 mid = ( lo + hi ) / 2;
		Q_List<DialogueLineEntry>::Node *midNode = loNode;
		for ( uint32_t i = lo; i < mid; i++ ) {
			midNode = midNode->next;
		}
		const uint32_t key = midNode->data->lineId;
		if ( key == lineId ) {
			return midNode->data;
		}
		if ( lineId < key ) {
			hi = mid;
		} else {
			lo = mid;
			loNode = midNode;
		}
	}
	if ( loNode->data->lineId == lineId ) {
		return loNode->data;
	}
	Q_List<DialogueLineEntry>::Node *hiNode = loNode;
	for ( uint32_t i = lo; i < hi; i++ ) {
		hiNode = hiNode->next;
	}
	return hiNode->data->lineId == lineId ? hiNode->data : nullptr;
}

float DialogueSystem::GetLineDuration( uint32_t actor, uint32_t lineId ) {
	const DialogueLineEntry *entry = FindLine( actor, lineId );
	// An unknown line has length 0. speechOn plays no part, so a script waits equally long with
	// speech off.
	return entry != nullptr ? ReadArchiveSoundLength( entry->lineRow, DialogueArchive() ) : 0.0f;
}

/*
================
DialogueSystem::PlayLine

Both the subtitle and the voice are tried in every case. The extra time lengthens only the subtitle.
================
*/
bool DialogueSystem::PlayLine( uint32_t actor, uint32_t lineId, uint32_t extraMs, bool showName, uint32_t &ms ) {
	ms = 0;
	if ( actor >= DIALOGUE_ACTORS ) {
		return false;
	}
	CollectReleasedActors();
	// Seconds become whole milliseconds with the fraction cut off: 2.3456 s gives 2345. With
	// extraMs 500 the subtitle stays for 2845 ms while the caller is told 2345.
	ms = (uint32_t)( GetLineDuration( actor, lineId ) * 1000.0f );
	const bool shown = ShowSubtitle( actor, lineId, ms + extraMs, showName );
	const bool voiced = StartLineSound( actor, lineId );
	return shown && voiced;
}

bool DialogueSystem::ShowSubtitle( uint32_t actor, uint32_t lineId, uint32_t ms, bool showName ) {
	if ( actor >= DIALOGUE_ACTORS || textTables[actor] == nullptr || textTables[actor]->data == nullptr ) {
		return false;
	}
	Q_String text;
	// The text is looked up before subtitlesOn is tested, so a missing text is reported even with
	// subtitles off.
	if ( !textTables[actor]->data->GetText( lineId, text ) ) {
		return false;
	}
	if ( !subtitlesOn ) {
		return true;
	}
	const DialogueActorRecord *record = DbRowChecked<DialogueActorRecord>( TABLE_DIALOGUE_ACTORS, (int32_t)actor );
	if ( record == nullptr ) {
		return false;
	}
	Q_String shown;
	if ( showName ) {
		shown = record->string1;
		shown.Append( Q_String( ": " ) );
		shown.Append( text );
	} else {
		shown = text;
	}
	Q_Color colour;
	// Table channels are scaled from 0..255 and then clamped: 255 gives 1, 300 also gives 1 and
	// -10 gives 0. Alpha is fixed at opaque.
	colour.SetFloats( Clamp01( (float)record->value2 / 255.0f ), Clamp01( (float)record->value3 / 255.0f ),
					  Clamp01( (float)record->value4 / 255.0f ), 1.0f );
	if ( g_SubtitleSink.addCinematicText != nullptr ) {
		g_SubtitleSink.addCinematicText( shown, ms, colour.value );
	}
	if ( g_SubtitleSink.addGameText != nullptr ) {
		g_SubtitleSink.addGameText( shown, ms, colour.value );
	}
	return true;
}

/*
================
DialogueSystem::StartLineSound

The record is counted under the lock, the voice started outside it: its end notification takes the lock.
================
*/
bool DialogueSystem::StartLineSound( uint32_t actor, uint32_t lineId ) {
	// Speech that is switched off counts as success, so PlayLine's answer then rests on the
	// subtitle alone.
	if ( !speechOn ) {
		return true;
	}
	const DialogueLineEntry *entry = FindLine( actor, lineId );
	if ( entry == nullptr ) {
		return false;
	}
	PlayingLine *record = nullptr;
	{
		ScopedDialogueLock lock;
		record = s_FreePlayingLines.PopFront();
		if ( record == nullptr ) {
			record = new PlayingLine();
		}
		record->actor = actor;
		// Listed and counted with voice 0 before the stream starts, so that an end notification
		// arriving before PlayStreamFromArchive returns still finds the record.
		record->voice = 0;
		s_PlayingLines.Append( record );
		s_LineCounts[actor]++;
	}
	const uint32_t voice =
		g_AudioManager.PlayStreamFromArchive( entry->lineRow, DialogueArchive(), DIALOGUE_LINE_PRIORITY, false, volume,
											  OnLineEnded, reinterpret_cast<uintptr_t>( record ) );
	ScopedDialogueLock		   lock;
	// Looked up again because the line may have ended, and its record gone back to the spare list,
	// while the lock was free.
	Q_List<PlayingLine>::Node *node = s_PlayingLines.FindNode( record );
	// A voice that failed to start gives back its record and count here; a count left behind would
	// hold up the actor's release.
	if ( voice == 0 ) {
		if ( node != nullptr ) {
			EndRecord( node );
		}
		return false;
	}
	if ( node != nullptr ) {
		record->voice = voice;
	}
	return true;
}

/*
================
DialogueSystem::OnLineEnded

Once per voice, whatever stopped it. A record already taken back (StopAll) or reused for another voice
is left alone.
================
*/
void DialogueSystem::OnLineEnded( uint32_t voice, uintptr_t user ) {
	PlayingLine				  *record = reinterpret_cast<PlayingLine *>( user );
	ScopedDialogueLock		   lock;
	Q_List<PlayingLine>::Node *node = s_PlayingLines.FindNode( record );
	// The list is searched before the record is read. A stored voice of 0 is accepted, as the end
	// can come before StartLineSound stores the id; a record now holding voice 12 ignores a late
	// end of voice 7.
	if ( node == nullptr || ( record->voice != 0 && record->voice != voice ) ) {
		return;
	}
	EndRecord( node );
}

void DialogueSystem::DisableSpeech() {
	speechOn = false;
	for ( uint32_t voice : PlayingVoices() ) {
		g_AudioManager.StopStream( voice, DIALOGUE_SPEECH_FADE );
	}
}

bool DialogueSystem::LoadActor( uint32_t actor ) {
	if ( actor >= DIALOGUE_ACTORS ) {
		return false;
	}
	CollectReleasedActors();
	if ( IsActorInUse( actor ) ) {
		references[actor]++;
		// Revives a slot waiting for release: its references go from 0 to 1 and the text table
		// already held is kept.
		releasePending[actor] = false;
		return true;
	}
	const DialogueActorRecord *record = DbRowChecked<DialogueActorRecord>( TABLE_DIALOGUE_ACTORS, (int32_t)actor );
	if ( record == nullptr || record->value1 < 0 ) {
		return false;
	}
	const Q_TextTableHandle table = Q_TextTable::Acquire( (uint32_t)record->value1 );
	if ( table == nullptr ) {
		return false;
	}
	references[actor] = 1;
	textTables[actor] = table;
	names[actor] = record->string1;
	ScopedDialogueLock lock;
	s_LineCounts[actor] = 0;
	return true;
}

/*
================
DialogueSystem::UnloadActor

Returns at once: a script holding the main thread must not wait for voices. The slot is freed now when
none of the actor's lines plays, else by the first call after its last line has ended.
================
*/
void DialogueSystem::UnloadActor( uint32_t actor ) {
	// A slot waiting for release is in use with 0 references; another unload must not take the
	// count to -1.
	if ( actor >= DIALOGUE_ACTORS || !IsActorInUse( actor ) || references[actor] == 0 ) {
		return;
	}
	if ( --references[actor] != 0 ) {
		return;
	}
	releasePending[actor] = true;
	CollectReleasedActors();
}

void DialogueSystem::UnloadAllActors() {
	for ( uint32_t a = 0; a < DIALOGUE_ACTORS; a++ ) {
		// Drops one reference per actor, so an actor loaded twice stays loaded.
		UnloadActor( a );
	}
}

void DialogueSystem::CollectReleasedActors() {
	for ( uint32_t a = 0; a < DIALOGUE_ACTORS; a++ ) {
		if ( !releasePending[a] ) {
			continue;
		}
		bool done = false;
		{
			ScopedDialogueLock lock;
			done = s_LineCounts[a] == 0;
		}
		if ( done ) {
			ReleaseSlot( a );
		}
	}
}

void DialogueSystem::ReleaseSlot( uint32_t actor ) {
	if ( textTables[actor] != nullptr ) {
		Q_TextTable::Release( textTables[actor] );
	}
	textTables[actor] = nullptr;
	references[actor] = 0;
	releasePending[actor] = false;
	names[actor].Clear();
}

bool DialogueSystem::IsActorInUse( uint32_t actor ) {
	if ( actor >= DIALOGUE_ACTORS ) {
		return false;
	}
	CollectReleasedActors();
	// A slot waiting for its lines to end has no references but still holds its table, and so
	// still counts as in use.
	return references[actor] != 0 || textTables[actor] != nullptr || !names[actor].IsEmpty();
}

void DialogueSystem::SetVolume( float v ) {
	v = std::isnan( v ) ? 0.0f : Clamp01( v );
	// While muted, the level goes to savedVolume: setting 0.4 leaves GetVolume at 0 until unmuting
	// brings 0.4 back.
	if ( muted ) {
		savedVolume = v;
	} else {
		volume = v;
	}
}

void DialogueSystem::SetMuted( bool mute ) {
	// A second mute must stop here, or it would save the muted 0 over the real level.
	if ( mute == muted ) {
		return;
	}
	if ( mute ) {
		savedVolume = volume;
		volume = 0.0f;
		muted = true;
	} else {
		muted = false;
		volume = savedVolume;
	}
}

int32_t DialogueSystem::GetLineCount( uint32_t actor ) const {
	if ( actor >= DIALOGUE_ACTORS ) {
		return 0;
	}
	ScopedDialogueLock lock;
	return s_LineCounts[actor];
}

uint32_t DialogueSystem::GetPlayingLineCount() const {
	ScopedDialogueLock lock;
	return s_PlayingLines.GetCount();
}
