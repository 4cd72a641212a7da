#include "local_voice/voice_worker.h"

#include <utility>

#include "local_voice/synthesize.h"

namespace vellomira::local_voice {

VoiceWorker::VoiceWorker() : thread_([this] { run(); }) {}

VoiceWorker::~VoiceWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void VoiceWorker::submit(std::string text, std::string voice, Done done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(text), std::move(voice), std::move(done)});
  }
  wake_.notify_one();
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
    job.done(synthesize_wav(job.text, job.voice, &stopping_));
  }
}

}  // namespace vellomira::local_voice
