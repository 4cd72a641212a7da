// One reader per user: the first start owns the application identifier on the session bus;
// a later start asks it to present its window and ends. Without a session bus every start
// runs on its own, as a program without such a bus always has.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vellomira::shell::gtk {

class SingleInstance {
 public:
  // Claims `identifier`; `on_activate` runs on the UI thread each time a later start asks
  // this one to come forward. With `unique` false (tests that run several readers on one
  // bus on purpose) nothing is claimed.
  static std::unique_ptr<SingleInstance> claim(const std::string& identifier, bool unique,
                                               std::function<void()> on_activate);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Another reader of this user owns the identifier.
  bool another_runs() const;
  // Asks that reader to present its window, and waits until the request has left.
  void present_other();

 private:
  struct State;
  explicit SingleInstance(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vellomira::shell::gtk
