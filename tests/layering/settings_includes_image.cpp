// Builds only if the settings layer could see its sibling, the image layer:
// the test that builds this expects the build to fail.
#include "image/scanner.h"
