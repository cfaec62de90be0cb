#ifndef MAIN_APPBINDINGS_H
#define MAIN_APPBINDINGS_H

/*
===============================================================================

	The executable's bindings of the shell's services

	BindAppServices fills g_AppServices with the managers of the subsystems
	above the shell and the rasterizer, so that start-up, shutdown, the window
	procedure and the frame reach them. UnbindAppServices empties the table.

===============================================================================
*/

void BindAppServices();
void UnbindAppServices();

#endif
