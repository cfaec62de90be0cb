#ifndef MAIN_PLACESOFPOWERBINDINGS_H
#define MAIN_PLACESOFPOWERBINDINGS_H

#include <cstdint>

class FogSightVisitor;
class Object;

// The places of power's and the techniques' entries in the services of units, players, buildings, map objects,
// game initialisation and the render frame; their step and state hash.
void BindPlacesOfPowerGame();
void UnbindPlacesOfPowerGame();

// The fog's seers among the places of power: the host of every place the slot owns.
void ForEachOwnedPlaceOfPower( int32_t slot, FogSightVisitor &visitor );

// The object's first place of power has no owner or one that is no ally of the slot: its gear is not the slot's
// to use. False for an object without a place of power.
bool PlaceOfPowerDeniesObject( const Object &object, int32_t slot );

#endif
