#pragma once

#include "checks/screen/phrase_matching.h"

#include <QString>

#include <vector>

namespace plomvex {

struct TrackingData;
struct WorkItem;

// The selected item's phrase list: the non-empty contexts of the weekly goals set
// for that item or for its whole work group, then its name, then its recognition phrases.
QString contextPhrases(const TrackingData& data, const WorkItem& item);

// An item as another candidate: only goals scoped to that very item count.
ContextCandidate contextCandidate(const TrackingData& data, const WorkItem& item);

// One candidate per work item, in stored order, the active item included.
std::vector<ContextCandidate> contextCandidates(const TrackingData& data);

} // namespace plomvex
