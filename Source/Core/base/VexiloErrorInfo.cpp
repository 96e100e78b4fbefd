#include "Core/base/VexiloErrorInfo.h"

namespace Vexilo {

namespace {

struct TTraceState {
  bool Enabled = false;  // switched on by the engine's set-up
  VexiloErrorEventHandler Handler;
};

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

void ReportValueMended(std::u16string message, std::u16string stored) {
  if (TraceHandlerActive()) ReportAndFree(std::make_unique<TFileValueMended>(std::move(message), std::move(stored)));
}

}  // namespace Vexilo
