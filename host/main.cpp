// The reader's entry: everything happens in the run operation.
#include "host/startup/run_application.h"

int main() { return vellomira::host::run_application(); }
