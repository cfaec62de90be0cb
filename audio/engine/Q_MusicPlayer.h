#ifndef AUDIO_ENGINE_Q_MUSICPLAYER_H
#define AUDIO_ENGINE_Q_MUSICPLAYER_H

#include <cstdint>

#include "base/Q_File.h"

class Q_CriticalSection;

/*
===============================================================================

	Q_MusicPlayer

	Walks a playlist of themes from the music archive, one streamed track at
	a time, process-wide and static. Every theme exists in up to V variants
	(the caller's T x V table of archive entries, -1 where one is missing);
	a variant change waits for its delay, then crossfades over two seconds
	into the other variant's file at the same fraction of its length. The
	music lock guards the player: track voices report their end from the
	stream timer's thread.

===============================================================================
*/

class Q_MusicPlayer {
public:
	// The table stays the caller's: themeCount rows of variantCount entries.
	static bool Init( uint32_t variantCount, uint32_t themeCount, const int32_t *table, Q_ArchiveHandle archive );
	static void Kill();
	static bool IsInitialised();

	static void Start( float volume, float fade );
	// True when it started a stop.
	static bool Stop( float fade );
	static bool Pause( float fade );
	static bool Resume( float fade );
	static bool IsPlaying();

	// False for a variant outside the table.
	static bool SetVariant( int32_t variant, float delay );

	static void	 SetVolume( float volume, float fade );
	static void	 SetVariantVolume( uint32_t variant, float volume );
	static void	 SetSystemVolume( float volume, float fade );
	static float GetSystemVolume();
	static void	 Mute( bool mute, float fade );

	static void ClearPlaylist();
	// False for a theme outside the table or one already listed.
	static bool AddToPlaylist( int32_t theme );
	static void SetShuffle( bool on );
	static void Shuffle();

	static void Update();

	// The end callback of every track voice.
	static void OnTrackFinished( uint32_t voice, uintptr_t user );

	// ---- state (tests and the sound check)
	static int32_t			  GetCurrentTheme();
	static int32_t			  GetCurrentVariant();
	static int32_t			  GetPendingVariant();
	static uint32_t			  GetCurrentVoice();
	static uint32_t			  GetIncomingVoice();
	static uint32_t			  GetPlaylistCount();
	static int32_t			  GetPlaylistEntry( uint32_t i );
	static int32_t			  GetPlaylistPosition();
	static Q_CriticalSection &GetLock();

private:
	static bool StartTrack( float fade, float startTime );
	static void SwitchVariant( int32_t variant );
};

#endif
