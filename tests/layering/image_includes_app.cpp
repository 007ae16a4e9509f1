// Builds only if the image layer could see the use cases above it: the test
// that builds this expects the build to fail.
#include "app/apply.h"
