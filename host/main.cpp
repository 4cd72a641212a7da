// The reader's entry: everything happens in the run operation.
#include "host/startup/run_application.h"

int main(int argc, char** argv) {
  vellomira::host::RunOptions options;
  options.process_args.assign(argv, argv + argc);  // only ever passed on to an installer
  return vellomira::host::run_application(options);
}
