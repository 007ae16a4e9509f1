#pragma once

namespace orvandel {

// How a use case that may change the game ended; each failure has been
// reported by then.
enum class Outcome {
  kDone,            // written as asked, or nothing needed writing but the run
  kAlreadyDone,     // the game already held what was asked; nothing written
  kCannotUseInput,  // a file cannot be read or used, or the write is refused; nothing written
  kCannotWrite,     // a file cannot be written, or its folder cannot be locked; unchanged
  // Another program held the game (its folder's lock past the wait, or on
  // Windows the file open past the retries); nothing changed: try again.
  kBusy,
  kReplaceFailed,  // the replace itself failed: the game keeps its content, a backup made stays
  // The game is replaced, but the system did not confirm that the change is
  // on the disk: changed, not undone, and not to be taken for either.
  kChangedUnconfirmed,
};

// True for the two ways a use case can end well.
constexpr bool Succeeded(Outcome outcome) {
  return outcome == Outcome::kDone || outcome == Outcome::kAlreadyDone;
}

}  // namespace orvandel
