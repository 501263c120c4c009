// Holding the worker's loops to one part of the session while it works on something nothing else may join.
#pragma once

namespace orv::web {

class Control;

// While it lives, the worker's nested loops (RunUntil behind modal waits, questions and progress
// pushes) serve only the events of controls within `scope` and of the forms standing on their own
// (dialogs, messages, windows) but for those that go with a form outside `scope`; the other events of the
// session (its other tabs), the work posted for them (an upload's completion) or for no control, and its
// timers wait, in their order, until it goes.
class ServeOnlyWithin {
 public:
  explicit ServeOnlyWithin(const Control& scope);
  ~ServeOnlyWithin();
  ServeOnlyWithin(const ServeOnlyWithin&) = delete;
  ServeOnlyWithin& operator=(const ServeOnlyWithin&) = delete;

 private:
  const Control* previous_;
};

}  // namespace orv::web
