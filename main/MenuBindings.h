#ifndef MAIN_MENUBINDINGS_H
#define MAIN_MENUBINDINGS_H

// The menus in the running game: the shell's menu entries, the game interface's menu calls, the loading screen
// and the menus' own services.
void BindMenus();
void UnbindMenus();
// The play trace's statistics fields ("stats=<panel> counted=<0|1> result=<victory|defeat>"), empty while the
// statistics are not shown.
void FormatMenusTrace( char *out, unsigned int size );

#endif
