// regsim: a Modbus RTU slave that plays the regulator's controller.
#include <cstdio>

#include "event_loop.h"
#include "options.h"

int main(int argc, char** argv) {
  regsim::Options options;
  char error[256];
  if (!regsim::ParseOptions(argc, argv, &options, error, sizeof error)) {
    std::fprintf(stderr, "regsim: %s\n%s", error, regsim::kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(regsim::kUsage, stdout);
    return 0;
  }
  return regsim::RunRegsim(options);
}
