#ifndef TESTS_APP_GAMEPORTSLOCK_H
#define TESTS_APP_GAMEPORTSLOCK_H

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

// The game's own UDP ports (7174 to 7177) held for the life of the object: tests that open a real session on them
// run one at a time on the machine. A lock file of its own names other ports a test holds so.
class GamePortsLock {
public:
	GamePortsLock() : GamePortsLock( "/tmp/qz_game_ports.lock" ) {}
	explicit GamePortsLock( const std::string &path ) : fd( open( path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666 ) ) {
		if ( fd >= 0 ) {
			flock( fd, LOCK_EX );
		}
	}
	~GamePortsLock() {
		if ( fd >= 0 ) {
			close( fd );
		}
	}
	GamePortsLock( const GamePortsLock & ) = delete;
	GamePortsLock &operator=( const GamePortsLock & ) = delete;

private:
	int fd;
};

#endif
