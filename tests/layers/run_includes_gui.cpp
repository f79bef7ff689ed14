// Must not build: the run is written against the ports, not the window.
#include "gui/operator_window.h"
