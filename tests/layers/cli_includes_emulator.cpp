// Must not build: the command line reaches the router model only through wiring/.
#include "emulator/emulator_device.h"
