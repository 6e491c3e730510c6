// FST declares the whole interface in one header; see aeffect.h.
#pragma once

#include "aeffect.h"
