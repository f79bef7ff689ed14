// Must not build: core has no I/O, so it cannot see the SSH adapter.
#include "ssh/ssh_device.h"
