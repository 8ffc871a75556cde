// The kind of the disc's set-up program, by the version the INI file names ([MAIN] INSVER).
#pragma once

namespace launcher {

enum class TSetupKind : int {
    Missing = 0,  // not given: the launcher does not start
    Version5 = 5,
    Version6 = 6,
    Version2008 = 2008,
};

// INSVER as stored. Every number is kept; one without a name gives no set-up or uninstall action.
inline TSetupKind SetupKindFromIni(int stored) { return static_cast<TSetupKind>(stored); }

}  // namespace launcher
