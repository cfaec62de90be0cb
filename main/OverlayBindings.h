#ifndef MAIN_OVERLAYBINDINGS_H
#define MAIN_OVERLAYBINDINGS_H

#include "base/Q_Vector.h"

// The game's 2D overlays: the frame's bar passes and primitive flushes, the units' bar and icon drawers and
// their screen projection, the buildings' status bars and fog shade, the weather's flash quad.
void BindOverlays();
void UnbindOverlays();

// A world point in screen pixels through the frame's view and viewport; false behind the eye or without a device.
bool ProjectToScreen( const Q_Vector &point, float &x, float &y );

#endif
