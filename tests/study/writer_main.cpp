// Test helper: grades cards "卡0", "卡1", ... in the study record named by argv[1], printing
// "graded <card>" once each is on disk, until argv[2] cards or until it is killed.
#include <cstdio>
#include <string>

#include "common/user_data_file.h"
#include "study/study_file.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  vellomira::study::StudyFile file(argv[1]);
  const int count = std::stoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    const std::string card = "卡" + std::to_string(i);
    auto written = file.update([&](vellomira::study::Json& record) -> vellomira::Result<bool> {
      auto graded = vellomira::study::grade_card(record, card, 3, {{"due", "2027-01-01T00:00:00.000Z"}},
                                                 {{"state", 0}}, vellomira::utc_now());
      if (!graded) return graded.error();
      return true;
    });
    if (!written) return 1;
    std::printf("graded %s\n", card.c_str());
    std::fflush(stdout);
  }
  return 0;
}
