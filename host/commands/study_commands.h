// The study record's page commands. The record itself is the host's (study/); the schedule
// is computed in the page, which hands the host the card's new state and the review's entry.
//
//   study_record {}                                  -> { record, problem }
//   study_mark   { day, kind: "read" | "done" }      -> the day's marks as stored
//   study_grade  { card, grade: 1–4, state, log }    -> the card as stored
//
// A mark or a grade is answered only after the file is on disk.
#pragma once

#include "shell/window_shell.h"

namespace vellomira::host {

void study_record(const shell::Application& app, const shell::Invocation& call);
void study_mark(const shell::Application& app, const shell::Invocation& call);
void study_grade(const shell::Application& app, const shell::Invocation& call);

}  // namespace vellomira::host
