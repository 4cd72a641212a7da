#pragma once
// libzip, opened when an update archive is unpacked: linked with the program, it (and the
// cryptography library it brings) was loaded before every first page.

#include <zip.h>

#include "updater/error.h"

namespace vellomira::updater {

struct ZipLibrary {
  decltype(&::zip_error_init) error_init = nullptr;
  decltype(&::zip_error_fini) error_fini = nullptr;
  decltype(&::zip_error_strerror) error_strerror = nullptr;
  decltype(&::zip_source_buffer_create) source_buffer_create = nullptr;
  decltype(&::zip_source_free) source_free = nullptr;
  decltype(&::zip_open_from_source) open_from_source = nullptr;
  decltype(&::zip_discard) discard = nullptr;
  decltype(&::zip_get_num_entries) get_num_entries = nullptr;
  decltype(&::zip_get_name) get_name = nullptr;
  decltype(&::zip_strerror) strerror = nullptr;
  decltype(&::zip_stat_index) stat_index = nullptr;
  decltype(&::zip_fopen_index) fopen_index = nullptr;
  decltype(&::zip_fclose) fclose = nullptr;
  decltype(&::zip_fread) fread = nullptr;
  decltype(&::zip_file_get_error) file_get_error = nullptr;
};

// Opened once per process (thread-safe); an ErrorKind::Zip error when it cannot be loaded.
Expected<const ZipLibrary*> zip_library();

}  // namespace vellomira::updater
