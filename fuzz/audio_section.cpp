// The audio section of a saved game: the first byte picks the recorded version (0 to 3), the rest is the
// section, read by a manager with three ambient sources (keys 1, 2 and 1 again) and no sound engine.
// What reads must write a section that reads again; a refused section changes nothing.

#include <cstdlib>
#include <vector>

#include "audio/AudioManager.h"

namespace {

AudioManager &Manager() {
	static AudioManager *manager = [] {
		AudioManager			 *m = new AudioManager();
		const AmbientSourceRecord records[3] = { { 1, 2, 0, 1, -1.0f, 20.0f, 40.0f, 1.0f },
												 { 2, 1, 1, 1, 0.5f, 10.0f, 30.0f, 2.0f },
												 { 1, 1, 0, 0, -1.0f, 5.0f, 10.0f, 0.0f } };
		const Q_Vector			  points[4] = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ),
												Q_Vector( 5.0f, 5.0f, 0.0f ), Q_Vector( 9.0f, 9.0f, 0.0f ) };
		m->SetUpAmbientSources( records, 3, points, 4 );
		return m;
	}();
	return *manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size == 0 || size > 0xFFFFFFFFu ) {
		return 0;
	}
	AudioManager &m = Manager();
	for ( AmbientSource &s : m.GetAmbientSources() ) {
		s.disabled = 0;
	}
	m.SetSpeechEnabled( true );
	const uint32_t version = data[0] & 3u;
	if ( m.ReadSaveSection( data + 1, static_cast<uint32_t>( size - 1 ), version ) ) {
		std::vector<uint8_t> written;
		m.WriteSaveSection( written );
		if ( !m.ReadSaveSection( written.data(), static_cast<uint32_t>( written.size() ), 2 ) ) {
			abort(); // what is written reads again
		}
	} else {
		for ( const AmbientSource &s : m.GetAmbientSources() ) {
			if ( s.disabled != 0 ) {
				abort(); // a refused section changes nothing
			}
		}
		if ( !m.IsSpeechEnabled() ) {
			abort();
		}
	}
	return 0;
}
