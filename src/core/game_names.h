#pragma once

namespace orvandel {

// The game executable in its folder, found in any letter case and created
// under this name, and the one-time backup beside it.
inline constexpr char kGameExe[] = "EU2.exe";
inline constexpr char kGameBackup[] = "EU2.backup.exe";

}  // namespace orvandel
