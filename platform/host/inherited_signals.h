#pragma once
// The signal state a process inherits across exec: dispositions set to
// "ignore" and a mask of blocked signals stay as the parent left them.  A
// CI runner or a daemon that ignores SIGCHLD, or a supervisor that starts
// its children with the stop signals blocked, would otherwise change what
// the programs do: children that cannot be waited for, a SIGTERM that
// never arrives.
namespace zembench {

// Called first in main by each of the three programs.  Unblocks every
// signal; sets SIGCHLD, SIGTERM and SIGPIPE back to their default actions
// (each program then installs what it needs); ignores SIGXFSZ, so that a
// file-size limit makes a write fail with EFBIG, an error the programs
// report as they do a full disk, instead of ending the process.  SIGHUP,
// SIGINT and SIGQUIT that arrive ignored stay ignored: that is how nohup
// and a shell's background jobs ask not to be ended by the terminal's
// hang-up and interrupt keys.
void reset_inherited_signals();

}  // namespace zembench
