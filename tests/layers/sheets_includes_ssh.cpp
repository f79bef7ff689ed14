// Must not build: one adapter does not reach into another.
#include "ssh/ssh_device.h"
