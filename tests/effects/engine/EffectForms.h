#ifndef TESTS_EFFECTS_ENGINE_EFFECTFORMS_H
#define TESTS_EFFECTS_ENGINE_EFFECTFORMS_H

#include "effects/engine/Q_EffectDefinition.h"
#include "tools/EffectWriter.h"

// A form of every record with values off the start values everywhere (one record of each kind, two keys
// each, the newest versions); `seed` shifts every value.
EffectForm RichEffectForm( float seed );

// Non-fatal checks that the definition holds what the form wrote (fields a version does not store: their
// start values).
void ExpectEffectMatches( const EffectForm &form, const Q_EffectDefinition &d );

#endif
