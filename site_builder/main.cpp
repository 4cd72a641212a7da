// Builds the book's site folder from the content source, the page frame and the assets.
//   vellomira-site-builder pages --content DIR --settings FILE --template FILE --assets FILE
//                                --node-modules DIR --out DIR
//   vellomira-site-builder mirror FROM TO
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "site_builder/course_loader.h"
#include "site_builder/page_template.h"
#include "common/read_file.h"
#include "site_builder/site_assets.h"
#include "site_builder/site_folder.h"
#include "site_builder/site_pages.h"
#include "site_builder/site_settings.h"

namespace sb = vellomira::site_builder;
namespace fs = std::filesystem;

namespace {
// Returns the exit status, so callers can report and leave in one statement: 1 for a failed run, 2
// from usage() for a wrong command line.
int fail(const std::string& message) {
  std::fprintf(stderr, "vellomira-site-builder: %s\n", message.c_str());
  return 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: vellomira-site-builder pages --content DIR --settings FILE --template FILE --assets FILE "
               "--node-modules DIR --out DIR\n"
               "       vellomira-site-builder mirror FROM TO\n");
  return 2;
}

void print_report(const char* what, const sb::WriteReport& report) {
  std::printf("%s: %zu written, %zu unchanged, %zu removed\n", what, report.written, report.unchanged, report.removed);
}

// Loads every input and renders every page in memory first. The output folder is passed on only in
// the last step, so an error in the content, settings, template or assets is reported before
// write_site_folder is called.
int build_pages(const std::map<std::string, std::string>& options) {
  // The at() calls below rely on this check, since they throw for a missing key. Options outside
  // this list are accepted and ignored.
  for (const char* key : {"--content", "--settings", "--template", "--assets", "--node-modules", "--out"}) {
    if (!options.contains(key)) return usage();
  }
  const auto started = std::chrono::steady_clock::now();
  auto settings = sb::load_site_settings(options.at("--settings"));
  if (!settings) return fail(settings.error().message);
  auto course = sb::load_course(options.at("--content"));
  if (!course) return fail(course.error().message);
  auto template_text = vellomira::read_file(options.at("--template"));
  if (!template_text) return fail("cannot read page template " + options.at("--template"));
  auto frame = sb::PageTemplate::parse(std::move(template_text).value());
  if (!frame) return fail(frame.error().message);

  // Takes the parsed course, settings and frame together, so all three must have loaded by now.
  auto pages = sb::render_site_pages(*course, *settings, *frame);
  if (!pages) return fail(pages.error().message);
  auto assets = sb::load_site_assets(options.at("--assets"), options.at("--node-modules"));
  if (!assets) return fail(assets.error().message);

  std::vector<sb::RenderedFile> files = std::move(*pages);
  // Must be taken before the assets are appended: with 300 pages and 40 assets, the summary
  // subtracts 300 from 340 to report the other files.
  const size_t page_count = files.size();
  for (auto& file : assets->files) files.push_back(std::move(file));
  auto report = sb::write_site_folder(options.at("--out"), files, assets->external);
  if (!report) return fail(report.error().message);
  // The time covers loading, rendering and writing. A steady clock keeps it right even if the
  // system time is changed meanwhile.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf("%zu pages, %zu other files in %lld ms\n", page_count, files.size() - page_count,
              static_cast<long long>(elapsed.count()));
  print_report("site", *report);
  std::printf("pages changed: %zu\n", report->pages_changed);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Comes before any command because the element classes of marked paragraphs are hashed with
  // libsodium. A repeated initialisation returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) return fail("libsodium failed to start");
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "mirror") {
    // Four arguments are the program name, the command and the two folders.
    if (argc != 4) return usage();
    auto report = sb::mirror_folder(argv[2], argv[3]);
    if (!report) return fail(report.error().message);
    print_report("mirror", *report);
    return 0;
  }
  if (command == "pages") {
    std::map<std::string, std::string> options;
    // Options are read as name and value pairs from the third argument on. A name without a value
    // ends in the usage text, and a repeated option keeps its last value.
    for (int i = 2; i < argc; i += 2) {
      if (i + 1 >= argc) return usage();
      options[argv[i]] = argv[i + 1];
    }
    return build_pages(options);
  }
  return usage();
}
