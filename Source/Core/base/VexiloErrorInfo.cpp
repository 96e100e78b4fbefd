/*
 * Keeps one process-wide switch and handler, and passes problem records to that handler
 * synchronously, on the reporting thread. Every report ends in ReportRecord, which drops the
 * record unless tracing is on and a handler is set.
 */
#include "Core/base/VexiloErrorInfo.h"

#include <utility>

namespace Vexilo {

namespace {

struct TTraceState {
  bool Enabled = false;  // switched on by the engine's set-up
  VexiloErrorEventHandler Handler;
};

// The state is built on first use, so a call during static initialisation finds it ready.
TTraceState& TraceState() {
  static TTraceState state;
  return state;
}

}  // namespace

bool TraceEnabled() { return TraceState().Enabled; }
void SetTraceEnabled(bool enabled) { TraceState().Enabled = enabled; }
void SetOnTraceError(VexiloErrorEventHandler handler) { TraceState().Handler = std::move(handler); }

bool TraceHandlerActive() {
  const TTraceState& state = TraceState();
  return state.Enabled && static_cast<bool>(state.Handler);
}

void ReportAndFree(std::unique_ptr<TVexiloErrorInfo> info) {
  if (info) ReportRecord(*info);
}

void ReportRecord(const TVexiloErrorInfo& info) {
  if (TraceHandlerActive()) TraceState().Handler(info);
}

// The sheet name is taken at construction, so the record must be made while that sheet is still
// the current one.
TFileValueMended::TFileValueMended(std::u16string message, std::u16string stored, std::u16string where)
    : TVexiloErrorInfo(VexiloError::FileValueMended, std::move(message)),
      Stored(std::move(stored)),
      SheetName(TReadingSheet::Name()),
      Where(std::move(where)) {}

void ReportValueMended(std::u16string message, std::u16string stored, std::u16string where) {
  // Tested before the record is built, to spare the allocation when nobody listens.
  if (TraceHandlerActive())
    ReportAndFree(std::make_unique<TFileValueMended>(std::move(message), std::move(stored), std::move(where)));
}

}  // namespace Vexilo
