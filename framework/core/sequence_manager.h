#pragma once
// A singleton queue that runs sequenced items (popups, achievement notices,
// sequence displays, global events) one at a time, by priority. Index 0 is
// the running item; higher priority runs earlier, equal priorities keep
// arrival order, and the running item is never displaced.
#include <optional>
#include <vector>

#include "engine/routine/routine.h"
#include "framework/core/singleton.h"

namespace Quillon {

class ISequenced {
 public:
  virtual ~ISequenced() = default;
  virtual int Priority() const = 0;
  virtual bool Complete() const = 0;
  virtual void BeforeTask() = 0;
  virtual void SkipTask() = 0;
  // The item's work, run on the manager; none when it has nothing to wait for.
  virtual std::optional<engine::Routine> StartTask() = 0;
};

class SequenceManager : public engine::ComponentOf<SequenceManager, Singleton<SequenceManager>> {
 public:
  std::vector<ISequenced*> queue;

  void Queue(ISequenced& item);
  // Items call StartNext(*this) when they finish: removes `previous` if it is
  // the running item, then starts the new head.
  void StartNext(ISequenced& previous);

 private:
  void Run(ISequenced& head);
};

}  // namespace Quillon
