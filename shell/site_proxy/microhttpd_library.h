#pragma once
// libmicrohttpd, opened at run time rather than linked: linked, it and the TLS libraries it
// brings (which the loopback server never uses) were loaded and initialised before main()
// on every start, ahead of the first page. `begin_loading_microhttpd()` opens it on a
// thread of its own while the display is being opened, so the server is ready when the
// first page asks for it.

#include <microhttpd.h>

#include "common/result.h"

namespace vellomira::shell {

struct MicrohttpdLibrary {
  decltype(&::MHD_start_daemon) start_daemon = nullptr;
  decltype(&::MHD_stop_daemon) stop_daemon = nullptr;
  decltype(&::MHD_get_daemon_info) get_daemon_info = nullptr;
  decltype(&::MHD_get_connection_info) get_connection_info = nullptr;
  decltype(&::MHD_get_connection_values) get_connection_values = nullptr;
  decltype(&::MHD_lookup_connection_value) lookup_connection_value = nullptr;
  decltype(&::MHD_suspend_connection) suspend_connection = nullptr;
  decltype(&::MHD_resume_connection) resume_connection = nullptr;
  decltype(&::MHD_create_response_from_buffer_with_free_callback_cls) create_response_from_buffer_with_free_callback_cls =
      nullptr;
  decltype(&::MHD_add_response_header) add_response_header = nullptr;
  decltype(&::MHD_queue_response) queue_response = nullptr;
  decltype(&::MHD_destroy_response) destroy_response = nullptr;
};

// The library's entry points, opened once per process (thread-safe; a call while another
// thread opens it waits for that one); the missing library or symbol otherwise.
const Result<const MicrohttpdLibrary*>& microhttpd_library();

// Starts opening the library on a background thread and returns at once.
void begin_loading_microhttpd();

}  // namespace vellomira::shell
