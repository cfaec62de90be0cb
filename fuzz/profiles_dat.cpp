// "profiles.dat" beside a profile folder of one profile: the list loads, and the current profile is that one or
// the default.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Q_PathString.h"
#include "fuzz/FuzzSupport.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "tools/ProfileWriter.h"

// Only "profiles.dat" changes from input to input; the folder and its one profile are made on the
// first call. The working directory moves before RefreshBaseDirectory, and both come before the
// first load.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const std::string folder = [] {
		const std::string base = FuzzHostPath( "base" );
		std::filesystem::create_directories( base + "/PlayerProfiles" );
		if ( !FuzzWriteFile( base + "/PlayerProfiles/profileAnna.svk", WriteProfileFile( ProfileFileContents() ).data(),
							 WriteProfileFile( ProfileFileContents() ).size() ) ) {
			abort();
		}
		std::filesystem::current_path( base );
		RefreshBaseDirectory();
		return base + "/PlayerProfiles";
	}();
	if ( !FuzzWriteFile( folder + "/profiles.dat", data, size ) ) {
		return 0;
	}
	ProfileManager::LoadAllProfiles();
	const Q_String &name = ProfileManager::GetCurrentProfileName();
	// Whatever the bytes say, the count must match the single profile in the folder and some name
	// must be current.
	if ( name.IsEmpty() || ProfileManager::GetProfileCount() != 1 ) {
		abort();
	}
	// Drops the loaded list so the next input does not start from this one's.
	ProfileManager::Clear();
	return 0;
}
