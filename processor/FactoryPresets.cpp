#include "Halvane2AudioProcessor.h"
