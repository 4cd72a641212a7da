// The one study record of this process, shared by the study commands.
#pragma once

#include "shell/window_shell.h"
#include "study/study_file.h"

namespace vellomira::host {

// The record in the data folder named after the app's identifier, made on first use.
study::StudyFile& study_record_file(const shell::Application& app);

}  // namespace vellomira::host
