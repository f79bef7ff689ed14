// Must not build: the window reaches the sheet readers only through wiring/.
#include "sheets/google_sheet.h"
