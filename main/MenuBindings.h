#ifndef MAIN_MENUBINDINGS_H
#define MAIN_MENUBINDINGS_H

// The menus in the running game: the shell's menu entries, the game interface's menu calls, the loading screen
// and the menus' own services.
void BindMenus();
void UnbindMenus();

#endif
