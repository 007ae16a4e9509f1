#pragma once

// Only gathers the headers it was split into, for code that still includes it.
#include "files/copy.h"
#include "files/paths.h"
#include "files/replace.h"
#include "files/whole_read.h"
