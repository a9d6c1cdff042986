#pragma once

#include "model/focus_blocker_preferences.h"
#include "model/outcome.h"
#include "model/session_text_cache.h"
#include "model/tracking_data.h"
#include "model/wellness_records.h"

#include "json/json_reading.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <string_view>
#include <vector>

namespace plomvex {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The parse flags every stored or received JSON text is read with (through
// json::parse, which also converts its numbers): strict, UTF-8 validated so that texts
// keep their exact bytes, and iterative so that deeply nested input cannot exhaust the
// stack.
inline constexpr unsigned kJsonParseFlags = json::kStrictFlags;

// Coding conventions for every record:
// - keys are the field names; required fields must be present and not null; an optional
//   field that is missing or null is absent, and an absent field is not written;
// - unknown keys are skipped; when a key occurs more than once, the last one wins;
// - enumerations are their exact stored texts; UUIDs are written upper case (lower case
//   reads); dates and real numbers are JSON numbers; counts are JSON integers (a whole
//   number written with a fraction part, like 3.0, reads; 3.5 or a value outside 64 bits
//   fails);
// - the first fault fails the whole record; the error text names the path, e.g.
//   `completed[3].endReason: unknown value "Foo"`;
// - encoding fails on any non-finite number, naming its path.

// The data file's content.
Outcome<TrackingData> decodeTrackingData(std::string_view bytes);
// As above without a copy of the text: `text` is parsed in place and left changed.
Outcome<TrackingData> decodeTrackingDataInPlace(std::string& text);
Outcome<std::string> encodeTrackingData(const TrackingData& data); // compact, table order

// As `encodeTrackingData(data)`, taking the texts of sessions from `cache` where it holds
// them and leaving the texts of this record's sessions in it.
Outcome<EncodedPieces> encodeTrackingData(const TrackingData& data, SessionTextCache& cache);

// Puts the texts of up to `count` more of `sessions` (the completed sessions of the record
// the cache serves) in the cache, in list order, for the next encoding to take: a history
// just loaded can be encoded a slice at a time while the program is idle rather than all at
// once by the first save. True while some remain. It stops, leaving the rest to the next
// encoding, when the cache already follows another list or a session cannot be written.
bool prepareSessionTexts(const SharedList<Session>& sessions, SessionTextCache& cache, std::size_t count);
// The slice the program makes at a time: about a millisecond on a long history, too short
// to be felt.
inline constexpr std::size_t kSessionTextsPerSlice = 800;

// Single records, for the blocker's lease file and the phone link. A writer fails
// (returns false with `error` set) only on a non-finite number.
bool writeJson(JsonWriter& writer, const FocusBlockerPreferences& value, QString* error = nullptr);
bool writeJson(JsonWriter& writer, const WellnessEntry& value, QString* error = nullptr);
bool writeJson(JsonWriter& writer, const std::vector<WellnessEntry>& values,
               QString* error = nullptr);
Outcome<FocusBlockerPreferences> readFocusBlockerPreferences(const rapidjson::Value& value);
Outcome<WellnessEntry> readWellnessEntry(const rapidjson::Value& value);
Outcome<std::vector<WellnessEntry>> readWellnessEntries(const rapidjson::Value& value);

} // namespace plomvex
