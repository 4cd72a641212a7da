#include "updater/zip_library.h"

#include "common/shared_library.h"

namespace vellomira::updater {

namespace {

bool bind_all(SharedLibrary& lib, ZipLibrary& zip) {
  return lib.bind(zip.error_init, "zip_error_init") && lib.bind(zip.error_fini, "zip_error_fini") &&
         lib.bind(zip.error_strerror, "zip_error_strerror") &&
         lib.bind(zip.source_buffer_create, "zip_source_buffer_create") && lib.bind(zip.source_free, "zip_source_free") &&
         lib.bind(zip.open_from_source, "zip_open_from_source") && lib.bind(zip.discard, "zip_discard") &&
         lib.bind(zip.get_num_entries, "zip_get_num_entries") && lib.bind(zip.get_name, "zip_get_name") &&
         lib.bind(zip.strerror, "zip_strerror") && lib.bind(zip.stat_index, "zip_stat_index") &&
         lib.bind(zip.fopen_index, "zip_fopen_index") && lib.bind(zip.fclose, "zip_fclose") &&
         lib.bind(zip.fread, "zip_fread") && lib.bind(zip.file_get_error, "zip_file_get_error");
}

}  // namespace

Expected<const ZipLibrary*> zip_library() {
  const auto& loaded = shared_library_table<ZipLibrary>("libzip.so.4", bind_all);
  if (!loaded) return make_error(ErrorKind::Zip, loaded.error().message);
  return *loaded;
}

}  // namespace vellomira::updater
