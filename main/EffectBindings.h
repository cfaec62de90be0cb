#ifndef MAIN_EFFECTBINDINGS_H
#define MAIN_EFFECTBINDINGS_H

// The effect instances' services of the world, units, buildings, projectiles, orders, powers, fire, land
// corruption, weather and the time of day; the frame's visible bits and the game start's reset.
void BindEffects();
void UnbindEffects();

#endif
