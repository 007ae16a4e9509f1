#pragma once

namespace orvandel::cli {

// What a script calling the program can rely on.
enum ExitStatus : int {
  kDone = 0,
  kProblemsFound = 1,  // check only
  kUsageError = 2,
  kCannotUseInput = 3,  // game executable, backup or settings file; an output that is one of them
  kCannotWrite = 4,     // a file, which keeps its old content, or standard output
};

}  // namespace orvandel::cli
