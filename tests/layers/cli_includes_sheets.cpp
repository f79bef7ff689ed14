// Must not build: the command line reaches the sheet readers only through wiring/.
#include "sheets/csv_sheet.h"
