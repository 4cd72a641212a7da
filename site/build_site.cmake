# The site build's steps, run with `cmake -P` by the `site` target:
#   1. the site builder writes pages, styles and static files (only files whose bytes change);
#   2. assemble.mjs writes the page scripts;
#   3. the search indexer runs only when a page changed, the indexer was reinstalled, or
#      there is no finished index yet; its bundle is mirrored in, unchanged files untouched;
#   4. build_readings.mjs writes the classical readings table for pinyin;
#   5. build_phrase_index.mjs writes the search's exact-phrase table and page modules;
#   6. build_lookup.mjs writes the word lookup's dictionary, its credits page and the
#      coverage report (and fails when a character of the course has no entry);
#   7. build_days.mjs writes the study days (every day section of every lesson);
#   8. the stamp is touched.
foreach(name BUILDER NODE INDEXER SOURCE SITE NODE_MODULES WORK STAMP)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "build_site.cmake: -D${name}=... is required")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ECHO_OUTPUT_VARIABLE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status})")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

run("The site builder" "${BUILDER}" pages
    --content "${SOURCE}/content" --settings "${SOURCE}/settings.json"
    --template "${SOURCE}/template/page.html" --assets "${SOURCE}/assets.json"
    --node-modules "${NODE_MODULES}" --out "${SITE}")
string(REGEX MATCH "pages changed: ([0-9]+)" pages_line "${run_output}")
if(NOT pages_line)
  message(FATAL_ERROR "The site builder did not report its changed pages")
endif()
set(pages_changed "${CMAKE_MATCH_1}")

run("assemble.mjs" "${NODE}" "${SOURCE}/scripts/assemble.mjs" "${NODE_MODULES}" "${SOURCE}/settings.json"
    "${SITE}/static/themes/o/js")

# Touched once an index run has finished; absent after a failed or interrupted one.
set(indexed "${WORK}.indexed")
if(pages_changed GREATER 0 OR NOT EXISTS "${indexed}" OR "${INDEXER}" IS_NEWER_THAN "${indexed}"
   OR NOT EXISTS "${SITE}/pagefind/pagefind-entry.json")
  file(REMOVE "${indexed}")
  file(REMOVE_RECURSE "${WORK}")
  # The book's pages only: the lookup's credits page is not part of the book.
  run("The search indexer" "${INDEXER}" --site "${SITE}" --output-path "${WORK}" --quiet
      --glob "{index.html,vellomiratheon/**/*.html}")
  run("Mirroring the search index" "${BUILDER}" mirror "${WORK}" "${SITE}/pagefind")
  file(TOUCH "${indexed}")
else()
  message(STATUS "No page changed; the search index is kept")
endif()

run("build_readings.mjs" "${NODE}" "${SOURCE}/pinyin/build_readings.mjs" "${SOURCE}/content" "${SITE}")
run("build_phrase_index.mjs" "${NODE}" "${SOURCE}/search/build_phrase_index.mjs" "${SITE}" "${SOURCE}/content")
get_filename_component(work_parent "${WORK}" DIRECTORY)
run("build_lookup.mjs" "${NODE}" "${SOURCE}/lookup/build_lookup.mjs" "${SOURCE}/content" "${SITE}" "${NODE_MODULES}"
    /usr/share/unicode "${work_parent}/lookup-coverage.txt")
run("build_days.mjs" "${NODE}" "${SOURCE}/study/build_days.mjs" "${SOURCE}/content" "${SITE}")

file(TOUCH "${STAMP}")
