#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "report/app.h"

int main(int argc, char** argv) {
  try {
    return zembench::report::report_main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembench-report: %s\n", e.what());
    return 1;
  }
}
