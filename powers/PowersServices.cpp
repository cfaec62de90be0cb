/*
 * Holds the shared table of presentation callbacks, with all entries null at first.
 */
#include "powers/PowersServices.h"

PowersServices g_PowersServices = {};
