/*
 * Ignores SIGXFSZ process-wide, and does nothing where that signal is undefined.
 */
#include "files/process_setup.h"

#include <csignal>

namespace orvandel {

void PrepareProcessForFileWrites() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace orvandel
