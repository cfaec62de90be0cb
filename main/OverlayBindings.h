#ifndef MAIN_OVERLAYBINDINGS_H
#define MAIN_OVERLAYBINDINGS_H

// The game's 2D overlays: the frame's bar passes and primitive flushes, the units' bar and icon drawers and
// their screen projection, the buildings' status bars and fog shade, the weather's flash quad.
void BindOverlays();
void UnbindOverlays();

#endif
