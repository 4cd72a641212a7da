/*
 * Hands queued jobs to a single worker thread, which speaks them one at a time and reports through
 * each job's `done`. `mutex_` guards the queue, and synthesis and callbacks run with it released,
 * so submit is not held up by speech.
 */
#include "local_voice/voice_worker.h"

#include <utility>

#include "local_voice/synthesize.h"

namespace vellomira::local_voice {

VoiceWorker::VoiceWorker(std::size_t max_waiting) : max_waiting_(max_waiting), thread_([this] { run(); }) {}

VoiceWorker::~VoiceWorker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the worker cannot test its wait condition, miss this change and then
    // sleep through the notify.
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

bool VoiceWorker::submit(std::string text, std::string voice, Done done, Abandoned abandoned) {
  {
    std::lock_guard lock(mutex_);
    if (jobs_.size() >= max_waiting_) return false;
    jobs_.push_back(Job{std::move(text), std::move(voice), std::move(done), std::move(abandoned)});
  }
  wake_.notify_one();
  return true;
}

void VoiceWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.abandoned && job.abandoned()) {
      job.done(Error{"the client has gone"});
      continue;
    }
    const std::function<bool()> stop = [this, &job] {
      return stopping_.load(std::memory_order_relaxed) || (job.abandoned && job.abandoned());
    };
    auto wav = synthesize_wav(job.text, job.voice, stop);
    // A finished WAV is still delivered after the client leaves; during shutdown the synthesizer's
    // own error stays.
    if (!wav.ok() && job.abandoned && job.abandoned() && !stopping_) wav = Error{"the client has gone"};
    job.done(std::move(wav));
  }
}

}  // namespace vellomira::local_voice
