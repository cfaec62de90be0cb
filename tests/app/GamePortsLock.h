#ifndef TESTS_APP_GAMEPORTSLOCK_H
#define TESTS_APP_GAMEPORTSLOCK_H

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The game's own UDP ports (7174 to 7177) held for the life of the object: tests that open a real session on them
// run one at a time on the machine.
class GamePortsLock {
public:
	GamePortsLock() : fd( open( "/tmp/qz_game_ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666 ) ) {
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
