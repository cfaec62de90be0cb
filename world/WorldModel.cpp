/*
 * Defines the model factory table, empty until BindWorldModels fills it.
 */
#include "world/WorldModel.h"

WorldModelServices g_WorldModelServices = {};
