// The study record's files and its notice. The record is the host's (study/); the passages
// for the note file come from the built site's list of days.
//
//   study_notice {}                               -> { notice }: a damaged record's notice, given
//                                                 once per run (null before and after)
//   study_export { format: "json" | "csv" | "anki" } -> { saved, path } after the save dialog
//   study_import { text }                         -> { cardsAdded, cardsUpdated, reviewsAdded,
//                                                 daysChanged }, merged and on disk
#pragma once

#include "shell/window_shell.h"

namespace vellomira::host {

void study_notice(const shell::Application& app, const shell::Invocation& call);
void study_export(const shell::Application& app, const shell::Invocation& call);
void study_import(const shell::Application& app, const shell::Invocation& call);

}  // namespace vellomira::host
