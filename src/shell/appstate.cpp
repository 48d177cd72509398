/*
 * Holds the program-wide state, which TalveroMain resets at each start.
 */
#include "shell/appstate.h"

AppState app;
