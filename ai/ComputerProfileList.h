#ifndef AI_COMPUTERPROFILELIST_H
#define AI_COMPUTERPROFILELIST_H

#include <cstdint>
#include <vector>

#include "app/ReplayProfileList.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"

class Q_ByteReader;
class Q_ByteWriter;

/*
===============================================================================

	ComputerProfileList

	The computer opponents' personalities: a name and eleven values from 0
	to 100 each. Entry 0 is the built-in default (all 50); Load appends one
	entry per ".ini" file of the folder "AIProfiles" under the base
	directory, read in name order (ASCII case folded, then exact) so that
	every machine numbers the profiles alike. Profiles of computer players
	set up on another machine are appended by AddProfile.

	The list's record: the list's first word, the count, then per profile
	its file name, name and eleven values. A replay stores it with version
	words (1 before the list and before each profile); a saved game without.
	Reading replaces the whole list, so a computer player's profile index
	names the same profile as where the record was written.

===============================================================================
*/

enum ComputerProfileValue : int32_t {
	PROFILE_AGGRESSIVENESS = 0,
	PROFILE_CLEVERNESS,
	PROFILE_EXPLORATION,
	PROFILE_HARASSMENT,
	PROFILE_INTELLIGENCE,
	PROFILE_ATTENTION_SPAN,
	PROFILE_BATTLE_GEAR_USAGE,
	PROFILE_MEMORY,
	PROFILE_HORSE_USAGE,
	PROFILE_HERO_USAGE,
	PROFILE_HEALER_USAGE,
	NUM_PROFILE_VALUES
};

struct ComputerProfile {
	Q_PathString fileName; // with its extension, no folder; "No FileName" for entry 0, empty when received
	Q_String	 name;
	float		 values[NUM_PROFILE_VALUES] = {};
};

class ComputerProfileList : public ReplayProfileList {
public:
	// A record's profile: a version word, two empty strings and eleven floats at least.
	static constexpr uint32_t MIN_RECORD_BYTES = 4 + 5 + 5 + 4 * NUM_PROFILE_VALUES;

	static constexpr const char *FOLDER = "AIProfiles";
	static constexpr const char *SECTION = "AIPlayerSettings";

	ComputerProfileList() = default;

	// Start-up's entry: Load.
	bool Init() { return Load(); }
	// Shutdown's entry: Clear.
	void Kill() { Clear(); }
	bool IsInitialised() const { return !profiles.empty(); }

	// Entry 0, then the profiles of the base directory's folder; always true (a missing folder is no error).
	bool Load();
	// Entry 0, then the ".ini" files of the folder (engine path); always true.
	bool LoadFolder( const char *folder );
	// Empties the list and sets the flag word.
	void Clear();

	uint32_t			   GetCount() const { return static_cast<uint32_t>( profiles.size() ); }
	// Null when index is out of range.
	const ComputerProfile *GetProfile( int32_t index ) const;
	// Nothing for a missing profile or a value index outside 0..10; the value is clamped to 0..100.
	void				   SetValue( int32_t index, int32_t valueIndex, float value );
	void				   SetDefaultValue( int32_t valueIndex, float value ) { SetValue( 0, valueIndex, value ); }
	// Entry 0's intelligence: 15, 30 or 45 for difficulty 0, 1 or 2; other difficulties change nothing.
	void				   ApplyDifficulty( int32_t difficulty );
	// Appends a received profile (values as given, empty file name); its index.
	int32_t				   AddProfile( const char *name, const float values[NUM_PROFILE_VALUES] );
	uint32_t			   GetFlags() const { return flags; }

	// The record, with or without version words; false when the writer failed.
	bool SaveState( Q_ByteWriter &out, bool withVersion ) const;
	// Replaces the list with the record's profiles. The version words are read and not checked. A record
	// that cannot be read whole leaves the list as it was and gives false.
	bool LoadState( Q_ByteReader &in, bool withVersion );
	// The replay's block: the record with version words.
	bool WriteWithVersion( Q_File &file ) const override;
	bool ReadWithVersion( Q_File &file ) override;

	// The key of a value index; null outside 0..10.
	static const char *GetValueKey( int32_t valueIndex );
	// The text of a value as read: the longest leading decimal number (0 for none), clamped to 0..100.
	static float	   ParseValue( const char *text );

private:
	void ReadFile( const char *path, const char *fileName );

	uint32_t					 flags = 1;
	std::vector<ComputerProfile> profiles;
};

extern ComputerProfileList g_ComputerProfileList;

#endif
