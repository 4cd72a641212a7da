#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, 24-bit colour; 1600x1000 unless
# VELLOMIRA_SCREEN names another size, as 3200x2000), for the window tests and the benchmarks.
#
# -noreset: by default Xvfb resets whenever its last client disconnects, and a client that
# connects during that reset is turned away ("cannot open a display"). Readers started one
# after another hit that window now and then; tests/window/virtual_display_test.sh shows it.
exec xvfb-run -a -s "-screen 0 ${VELLOMIRA_SCREEN:-1600x1000}x24 -noreset" "$@"
