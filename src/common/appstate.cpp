/*
 * Defines the shared record, its handles and pointers starting at zero.
 */
#include "common/appstate.h"

AppState app;
