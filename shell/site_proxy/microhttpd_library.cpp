/*
 * Fills one table of libmicrohttpd function pointers by symbol name; the background warm-up and
 * later callers go through the same accessor, so they share its result.
 */
#include "shell/site_proxy/microhttpd_library.h"

#include <thread>

#include "common/shared_library.h"

namespace vellomira::shell {

namespace {

// The chain stops at the first symbol that fails to bind, leaving the later pointers null, so the
// table is complete only when this returns true.
bool bind_all(SharedLibrary& lib, MicrohttpdLibrary& mhd) {
  return lib.bind(mhd.start_daemon, "MHD_start_daemon") && lib.bind(mhd.stop_daemon, "MHD_stop_daemon") &&
         lib.bind(mhd.get_daemon_info, "MHD_get_daemon_info") &&
         lib.bind(mhd.get_connection_info, "MHD_get_connection_info") &&
         lib.bind(mhd.get_connection_values, "MHD_get_connection_values") &&
         lib.bind(mhd.lookup_connection_value, "MHD_lookup_connection_value") &&
         lib.bind(mhd.suspend_connection, "MHD_suspend_connection") &&
         lib.bind(mhd.resume_connection, "MHD_resume_connection") &&
         lib.bind(mhd.create_response_from_buffer_with_free_callback_cls,
                  "MHD_create_response_from_buffer_with_free_callback_cls") &&
         lib.bind(mhd.add_response_header, "MHD_add_response_header") &&
         lib.bind(mhd.queue_response, "MHD_queue_response") && lib.bind(mhd.destroy_response, "MHD_destroy_response");
}

}  // namespace

const Result<const MicrohttpdLibrary*>& microhttpd_library() {
  // The number in the name is the library's ABI version, which has to agree with the header that
  // gives the pointers their types.
  return shared_library_table<MicrohttpdLibrary>("libmicrohttpd.so.12", bind_all);
}

void begin_loading_microhttpd() {
  // The result can be dropped here because a caller that needs the library gets the table or the
  // error from microhttpd_library() itself.
  std::thread([] { (void)microhttpd_library(); }).detach();
}

}  // namespace vellomira::shell
