#ifndef MAIN_WORLDBINDINGS_H
#define MAIN_WORLDBINDINGS_H

// The players', map objects' and companions' hooks that the building and unit managers answer, and the
// grass grid's building feed.
void BindWorldGame();
void UnbindWorldGame();

#endif
