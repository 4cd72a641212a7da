/*
 * Makes the process's one study record file under call_once, so simultaneous first calls share one
 * object, its path fixed by that first call.
 */
#include "host/commands/study_record_file.h"

#include <memory>
#include <mutex>

namespace vellomira::host {

study::StudyFile& study_record_file(const shell::Application& app) {
  static std::once_flag made;
  static std::unique_ptr<study::StudyFile> file;
  std::call_once(made, [&] {
    file = std::make_unique<study::StudyFile>(study::StudyFile::default_path(app->context().config->identifier));
  });
  return *file;
}

}  // namespace vellomira::host
