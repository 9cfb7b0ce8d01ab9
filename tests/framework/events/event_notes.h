#pragma once
// A component whose registered operation "Note" records, in order, what the
// reactions of event tests pass it (registered in state_and_overlap_events_test.cpp).
#include <string>
#include <vector>

#include "engine/scene/component.h"

struct EventNotes : engine::ComponentOf<EventNotes> {
  std::vector<std::string> notes;
  void Note(const std::string& what) { notes.push_back(what); }
};
