// The word list's page commands. The list itself is the host's (wordlist/); these read the
// page's arguments, run one change and answer with what the page shows.
//
//   wordlist_entries  {}                               -> { entries, problem }
//   wordlist_notice   {}                               -> { notice }: a damaged file's notice, given
//                                                      once per run (null before and after)
//   wordlist_save     { word, reading, senses, before, marked, after, lesson, address }
//                                                      -> the entry as stored
//   wordlist_remove   { guid }                         -> true, or false when there was none
//   wordlist_clear    {}                               -> null
//   wordlist_export   { format: "anki" | "csv" }       -> { saved, path } after the save dialog
//   wordlist_import   { text }                         -> { added, updated }
//
// A save is answered only after the file is on disk.
#pragma once

#include "shell/window_shell.h"

namespace vellomira::host {

void wordlist_entries(const shell::Application& app, const shell::Invocation& call);
void wordlist_notice(const shell::Application& app, const shell::Invocation& call);
void wordlist_save(const shell::Application& app, const shell::Invocation& call);
void wordlist_remove(const shell::Application& app, const shell::Invocation& call);
void wordlist_clear(const shell::Application& app, const shell::Invocation& call);
void wordlist_export(const shell::Application& app, const shell::Invocation& call);
void wordlist_import(const shell::Application& app, const shell::Invocation& call);

}  // namespace vellomira::host
