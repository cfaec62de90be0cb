#ifndef MAIN_KEYBINDINGS_H
#define MAIN_KEYBINDINGS_H

// The key-binding table and the hotkey binder in the shell: start-up's defaults and first build, the profile's
// defaults hook, the game set-up's copy of the profile's bindings with the rebuild, and the hotkey actions'
// services.
void BindKeyBindings();
void UnbindKeyBindings();

// The profile's table into g_KeyBindingTable, then every context record rebuilt (no context is activated).
void CopyProfileKeysAndBuild();

#endif
