// Runs speech synthesis off the calling thread: a server thread hands a text over and
// goes on serving; the answer comes back through a callback when the WAV is ready.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"

namespace vellomira::local_voice {

class VoiceWorker {
 public:
  using Done = std::function<void(Result<std::vector<std::uint8_t>>)>;
  // Asked before and during a synthesis: true when nobody waits for it any more.
  using Abandoned = std::function<bool()>;

  // A page asks for the group it plays and the next one; a few more wait at most, so a
  // client that floods the voice cannot grow the queue.
  static constexpr std::size_t kDefaultMaxWaiting = 4;

  explicit VoiceWorker(std::size_t max_waiting = kDefaultMaxWaiting);
  // Cuts the synthesis under way short (its callback gets "speech synthesis cancelled"),
  // drops the ones still waiting (their callbacks are not called) and joins the thread.
  ~VoiceWorker();
  VoiceWorker(const VoiceWorker&) = delete;
  VoiceWorker& operator=(const VoiceWorker&) = delete;

  // Queues one synthesis and returns at once. `done` runs on the worker thread with the
  // WAV file or the error of synthesize_wav; it must hand its result back to the
  // caller's own thread itself. Requests are served in the order they were submitted.
  // Returns false, and never calls `done`, when `max_waiting` syntheses already wait.
  // A job whose `abandoned` turns true is not synthesized, or is cut short: `done` gets
  // "the client has gone".
  bool submit(std::string text, std::string voice, Done done, Abandoned abandoned = {});

 private:
  struct Job {
    std::string text;
    std::string voice;
    Done done;
    Abandoned abandoned;
  };

  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::size_t max_waiting_;
  std::deque<Job> jobs_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace vellomira::local_voice
