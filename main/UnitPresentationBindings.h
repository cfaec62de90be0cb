#ifndef MAIN_UNITPRESENTATIONBINDINGS_H
#define MAIN_UNITPRESENTATIONBINDINGS_H

// The units' presentation services over the running game's fog, camera, map objects, buildings, terrain,
// water, models, input and local selection.
void BindUnitPresentation();
void UnbindUnitPresentation();

#endif
