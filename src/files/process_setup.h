#pragma once

namespace orvandel {

// Makes a write past the process's file-size limit fail with its error, which
// is reported and leaves the old file whole, instead of ending the process.
// Called first thing by each program.
void PrepareProcessForFileWrites();

}  // namespace orvandel
