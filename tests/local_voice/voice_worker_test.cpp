#include "local_voice/voice_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "local_voice/synthesize.h"

namespace vellomira::local_voice {
namespace {

struct Outcome {
  bool ok = false;
  std::size_t size = 0;
  std::string error;
  std::thread::id thread;
};

std::future<Outcome> speak(VoiceWorker& worker, std::string text, std::string voice = std::string(kMandarinVoice)) {
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  worker.submit(std::move(text), std::move(voice), [promise](Result<std::vector<std::uint8_t>> wav) {
    Outcome o;
    o.ok = wav.ok();
    o.size = wav.ok() ? wav->size() : 0;
    o.error = wav.ok() ? "" : wav.error().message;
    o.thread = std::this_thread::get_id();
    promise->set_value(o);
  });
  return future;
}

TEST(VoiceWorker, AnswersOnItsOwnThreadInOrderWithResultsAndErrors) {
  VoiceWorker worker;
  auto first = speak(worker, "温故而知新，可以为师矣。");
  auto failed = speak(worker, "   ");
  auto last = speak(worker, "三人行，必有我师焉。");

  const Outcome a = first.get(), b = failed.get(), c = last.get();
  EXPECT_TRUE(a.ok);
  EXPECT_GT(a.size, 1000u);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.error, "no text to speak");
  EXPECT_TRUE(c.ok);
  EXPECT_NE(a.thread, std::this_thread::get_id());
  EXPECT_EQ(a.thread, c.thread);
}

TEST(VoiceWorker, TwoWorkersShareTheSynthesizerWithoutMixingTheirAudio) {
  const std::string text = "知之为知之，不知为不知，是知也。";
  const std::size_t alone = synthesize_wav(text, kMandarinVoice)->size();
  VoiceWorker one, two;
  std::vector<std::future<Outcome>> all;
  for (int i = 0; i < 3; ++i) {
    all.push_back(speak(one, text));
    all.push_back(speak(two, text));
  }
  for (auto& f : all) {
    const Outcome o = f.get();
    EXPECT_TRUE(o.ok);
    // libespeak-ng varies a text's length by a few milliseconds from call to call;
    // samples of another call slipping in would add a whole sentence.
    EXPECT_NEAR(static_cast<double>(o.size), static_cast<double>(alone), alone * 0.05);
  }
}

TEST(VoiceWorker, DestroyingItCutsTheRunningSynthesisShortAndDropsTheWaitingOnes) {
  std::string lesson;
  while (lesson.size() < 60000) lesson += "子曰：学而时习之，不亦说乎？有朋自远方来，不亦乐乎？";
  std::promise<std::string> first;
  std::atomic<int> others{0};
  {
    VoiceWorker worker;
    worker.submit(lesson, std::string(kMandarinVoice), [&first](Result<std::vector<std::uint8_t>> wav) {
      first.set_value(wav.ok() ? "spoken" : wav.error().message);
    });
    for (int i = 0; i < 5; ++i) {
      worker.submit("学而不思则罔。", std::string(kMandarinVoice),
                    [&others](Result<std::vector<std::uint8_t>>) { ++others; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the long one is under way
  }
  // Spoken whole, 60 kB of text takes many seconds; cut short, it ends at once.
  EXPECT_EQ(first.get_future().get(), "speech synthesis cancelled");
  EXPECT_EQ(others.load(), 0);
}

TEST(VoiceWorker, AFullQueueRefusesMoreWorkAndNeverCallsBack) {
  // The running job signals once it has started (its first "abandoned" question), then
  // stays under way until the test lets it go.
  std::promise<void> started;
  std::atomic<bool> started_once{false}, release{false};
  std::string lesson;
  while (lesson.size() < 60000) lesson += "xue2 er2 shi2 xi2 zhi1, bu4 yi4 yue4 hu1. ";
  std::promise<std::string> first;
  std::atomic<int> refused_calls{0};
  VoiceWorker worker(2);
  ASSERT_TRUE(worker.submit(
      lesson, std::string(kMandarinVoice),
      [&first](Result<std::vector<std::uint8_t>> wav) { first.set_value(wav.ok() ? "spoken" : wav.error().message); },
      [&] {
        if (!started_once.exchange(true)) started.set_value();
        return release.load();
      }));
  started.get_future().wait();
  // Two may wait; the third is refused at once.
  auto waiting_one = speak(worker, "xue2 er2.");
  auto waiting_two = speak(worker, "shi2 xi2.");
  EXPECT_FALSE(worker.submit("zhi1.", std::string(kMandarinVoice),
                             [&refused_calls](Result<std::vector<std::uint8_t>>) { ++refused_calls; }));
  release = true;  // the long one is abandoned: cut short
  EXPECT_EQ(first.get_future().get(), "the client has gone");
  EXPECT_TRUE(waiting_one.get().ok);
  EXPECT_TRUE(waiting_two.get().ok);
  EXPECT_EQ(refused_calls.load(), 0);
}

TEST(VoiceWorker, AJobWhoseClientHasGoneIsNotSynthesized) {
  VoiceWorker worker;
  std::atomic<int> asked{0};
  std::promise<std::string> gone;
  worker.submit(
      "xue2 er2 shi2 xi2 zhi1.", std::string(kMandarinVoice),
      [&gone](Result<std::vector<std::uint8_t>> wav) { gone.set_value(wav.ok() ? "spoken" : wav.error().message); },
      [&asked] {
        ++asked;
        return true;
      });
  EXPECT_EQ(gone.get_future().get(), "the client has gone");
  EXPECT_EQ(asked.load(), 1) << "asked once, before any synthesis";
  // The worker goes on with the next one.
  EXPECT_TRUE(speak(worker, "xue2 er2.").get().ok);
}

}  // namespace
}  // namespace vellomira::local_voice
