/*
 * Replays held reports, choosing the reporter's method by each one's recorded kind.
 */
#include "core/reporter.h"

namespace orvandel {

void HeldReports::TellTo(Reporter& reporter) {
  std::vector<Held> held;
  // Emptying held_ first means a report added during the replay waits for the next call and cannot
  // upset the loop.
  held.swap(held_);
  for (const Held& h : held) {
    switch (h.call) {
      case Call::kError:
        if (h.details.isEmpty()) {
          reporter.Error(h.text);
        } else {
          reporter.ErrorWithDetails(h.text, h.details);
        }
        break;
      case Call::kInformation:
        reporter.Information(h.text);
        break;
      case Call::kFail:
        reporter.Fail(*h.failure);
        break;
    }
  }
}

}  // namespace orvandel
