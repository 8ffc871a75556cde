// The registered uninstall string, taken apart by the set-up kind.
#pragma once

#include "launcher/SetupKind.h"
#include "vcl/AnsiString.h"

namespace launcher {

struct UninstallCommand {
    vcl::AnsiString path;          // the program to run
    vcl::AnsiString args;          // its parameters
    vcl::AnsiString enablingFile;  // the file whose existence enables Uninstall
};

// Kind 2008: "\"path\" args"; fewer than two double quotes give nothing. Other kinds: "path args" split at
// the first blank, and the enabling file is the first double-quoted text of args (none without one).
UninstallCommand ParseUninstallString(TSetupKind setupKind, const vcl::AnsiString& uninstallString);

}  // namespace launcher
