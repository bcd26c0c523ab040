#pragma once
// What the two programs' main functions share: the command line decides
// whether to print a text or to build the host machine and run.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_pc.h"
#include "platform/host/inherited_signals.h"
#include "shell/program_arguments.h"

namespace zembench {

template <class Run>
int edition_main(int argc, char** argv, const ProgramTexts& texts, DisplayPolicy display, Run run) {
  reset_inherited_signals();
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ArgumentDecision decision = decide_arguments(arguments, texts);
  switch (decision.action) {
    case ProgramAction::kHelp:
    case ProgramAction::kVersion:
      std::fputs(decision.message.c_str(), stdout);
      return std::fflush(stdout) == 0 ? decision.exit_status : 1;
    case ProgramAction::kUsageError:
      std::fputs(decision.message.c_str(), stderr);
      return decision.exit_status;
    case ProgramAction::kRun: break;
  }
  std::unique_ptr<HostPc> host = HostPc::create(HostOptions{display, std::string(texts.name)});
  run(host->pc(), host->printed_lines());
  // The program ends through the machine's terminate; coming back here is a
  // fault, and it must not look like success.
  return 1;
}

}  // namespace zembench
