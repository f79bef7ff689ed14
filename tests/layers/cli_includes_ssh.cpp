// Must not build: the command line reaches SSH only through wiring/.
#include "ssh/ssh_device.h"
