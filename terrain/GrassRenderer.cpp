#include "terrain/GrassRenderer.h"

GrassRenderer g_GrassRenderer;

/*
================
GrassRenderer::Init
================
*/
bool GrassRenderer::Init() {
	initialised = true;
	return true;
}

/*
================
GrassRenderer::Kill
================
*/
void GrassRenderer::Kill() {
	initialised = false;
}
